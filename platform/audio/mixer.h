#pragma once
// The mixer behind audio.h: its channels, samples and the sources that feed
// them (decoded sample data or a decoder read as it plays), the mixing itself
// and the dispatch of syncs. One lock guards all mixer state; the SDL callback
// (or AudioRender) mixes under it and then, with the lock released, calls the
// syncs that became due. A second, recursive lock is held while syncs run and
// is taken before anything that frees a channel, so a sync's user data cannot
// be freed under a running callback while a callback may still stop, seek or
// even free its own channel.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_decoder.h"

namespace qxplat::mixer {

// The calling thread's last error (AudioErrorGetCode), and whether it is
// running syncs.
extern thread_local int32_t t_error;
extern thread_local bool t_inSync;

inline bool Fail(int32_t code) {
    t_error = code;
    return false;
}
inline bool Ok() {
    t_error = kAudioOk;
    return true;
}

// Decoded frames (as stereo) held per read from a source.
constexpr size_t kBufFrames = 512;
constexpr uint64_t kFxOne = uint64_t{1} << 32;

// Stereo PCM of a decoded sample.
struct PcmData {
    std::vector<float> frames;  // interleaved L R
    uint64_t length = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;      // of the source, for byte positions
};

// Where a channel's frames come from, always delivered as stereo.
class Source {
public:
    virtual ~Source() = default;
    virtual size_t Read(float* stereo, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Length() const = 0;
    virtual uint32_t Rate() const = 0;
    virtual uint32_t Channels() const = 0;
};

class SampleSource final : public Source {
public:
    explicit SampleSource(std::shared_ptr<const PcmData> pcm) : m_pcm(std::move(pcm)) {}
    size_t Read(float* stereo, size_t frames) override {
        const uint64_t left = m_pcm->length - m_pos;
        const size_t n = frames < left ? frames : static_cast<size_t>(left);
        std::memcpy(stereo, m_pcm->frames.data() + m_pos * 2, n * 2 * sizeof(float));
        m_pos += n;
        return n;
    }
    bool Seek(uint64_t frame) override {
        if (frame > m_pcm->length)
            return false;
        m_pos = frame;
        return true;
    }
    uint64_t Position() const override { return m_pos; }
    uint64_t Length() const override { return m_pcm->length; }
    uint32_t Rate() const override { return m_pcm->rate; }
    uint32_t Channels() const override { return m_pcm->channels; }

private:
    std::shared_ptr<const PcmData> m_pcm;
    uint64_t m_pos = 0;
};

// Folds any channel layout onto stereo: mono to both sides, more than two
// channels keep their first two.
void ToStereo(const float* in, uint32_t channels, float* out, size_t frames);

class StreamSource final : public Source {
public:
    explicit StreamSource(std::unique_ptr<AudioDecoder> dec) : m_dec(std::move(dec)) {}
    size_t Read(float* stereo, size_t frames) override {
        const uint32_t ch = m_dec->Channels();
        if (ch == 2) {
            const size_t n = m_dec->Read(stereo, frames);
            m_pos += n;
            return n;
        }
        m_tmp.resize(frames * ch);
        const size_t n = m_dec->Read(m_tmp.data(), frames);
        ToStereo(m_tmp.data(), ch, stereo, n);
        m_pos += n;
        return n;
    }
    bool Seek(uint64_t frame) override {
        if (!m_dec->Seek(frame))
            return false;
        m_pos = frame;
        return true;
    }
    uint64_t Position() const override { return m_pos; }
    uint64_t Length() const override { return m_dec->Length(); }
    uint32_t Rate() const override { return m_dec->Rate(); }
    uint32_t Channels() const override { return m_dec->Channels(); }

private:
    std::unique_ptr<AudioDecoder> m_dec;
    std::vector<float> m_tmp;
    uint64_t m_pos = 0;
};

struct Sync {
    uint32_t id = 0;
    uint32_t type = 0;
    AudioSyncProc proc = nullptr;
    void* user = nullptr;
};

enum class ChanState { Stopped, Playing, Paused };

struct Channel {
    AudioHandle handle = 0;
    AudioHandle sample = 0;  // 0 for a stream
    std::unique_ptr<Source> src;
    uint32_t flags = 0;
    ChanState state = ChanState::Stopped;
    bool ended = false;       // played to its end (a new play starts over)
    float volume = 1.0f;
    bool sliding = false;
    float slideFrom = 0.0f;
    float slideTo = 0.0f;
    uint64_t slideTotal = 0;
    uint64_t slideDone = 0;
    uint64_t played = 0;           // output frames since the last start
    uint64_t step = kFxOne;        // source frames per output frame, 32.32 fixed point
    // Read-ahead: frames [bufPos, bufCount) are still to play; bufPos may run
    // past bufCount when the source rate is far above the output rate.
    std::vector<float> buf;
    size_t bufCount = 0;
    size_t bufPos = 0;
    uint64_t frac = 0;             // below kFxOne
    bool eof = false;     // the source is exhausted; buf[dataEnd] is a silent guard frame
    size_t dataEnd = 0;
    std::vector<Sync> syncs;

    void ResetBuffer() {
        bufCount = bufPos = 0;
        frac = 0;
        eof = false;
        dataEnd = 0;
    }
};

struct Event {
    AudioHandle channel;
    uint32_t type;
    uint32_t sync = 0;  // 0: every sync of the type
};

struct Sample {
    std::shared_ptr<const PcmData> pcm;
    uint32_t maxPlaybacks = 0;
    uint32_t flags = 0;
    std::vector<AudioHandle> channels;
};

class Mixer {
public:
    std::mutex lock;
    std::recursive_mutex syncLock;  // held while syncs run; taken before freeing

    bool initialised = false;
    bool failInit = false;
    uint32_t device = 0;  // SDL's device id; 0 without a device
    uint32_t rate = 44100;
    bool paused = false;
    uint32_t nextHandle = 1;
    uint32_t nextSync = 1;
    std::unordered_map<AudioHandle, Sample> samples;
    std::unordered_map<AudioHandle, std::unique_ptr<Channel>> channels;
    std::vector<Event> events;   // filled while mixing, under the lock

    AudioHandle NewHandle() {
        for (;;) {
            const AudioHandle h = nextHandle++;
            if (h != 0 && !samples.count(h) && !channels.count(h))
                return h;
        }
    }

    Channel* FindChannel(AudioHandle h) {
        auto it = channels.find(h);
        return it == channels.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<Channel> MakeChannel(std::unique_ptr<Source> src, AudioHandle sample, uint32_t flags) {
        auto ch = std::make_unique<Channel>();
        ch->handle = NewHandle();
        ch->sample = sample;
        ch->flags = flags & kAudioChannelLoop;
        ch->step = static_cast<uint64_t>(std::llround(static_cast<double>(src->Rate()) / rate * kFxOne));
        ch->src = std::move(src);
        ch->buf.resize((kBufFrames + 1) * 2);
        return ch;
    }

    void Refill(Channel& ch);
    void MixChannel(Channel& ch, float* out, size_t frames);
    void Render(float* out, size_t frames);
    void Dispatch(std::vector<Event>& due);
    uint64_t PositionFrames(const Channel& ch) const;
};

// The one mixer; never destroyed, since the device thread may outlive statics.
Mixer& TheMixer();

// SDL's audio callback: renders into the device's buffer.
void DeviceCallback(void* user, uint8_t* stream, int len);

// The opening of every channel call: the mixer's lock (after the sync lock
// for calls that may free what a sync uses) and the channel the handle names.
// False, with the error code set, when there is no such channel.
class LockedChannel {
public:
    explicit LockedChannel(AudioHandle handle, bool mayFree = false);
    explicit operator bool() const { return m_channel != nullptr; }
    Channel* operator->() const { return m_channel; }
    Channel& operator*() const { return *m_channel; }
    Mixer& Owner() const { return m_mixer; }

private:
    Mixer& m_mixer;
    std::unique_lock<std::recursive_mutex> m_syncGuard;
    std::unique_lock<std::mutex> m_guard;
    Channel* m_channel = nullptr;
};

} // namespace qxplat::mixer
