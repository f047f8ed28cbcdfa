// The global mixer behind audio.h. One lock guards all mixer state; the SDL
// callback (or AudioRender) mixes under it and then, with the lock released,
// calls the syncs that became due. A second, recursive lock is held while
// syncs run and is taken before anything that frees a channel, so a sync's
// user data cannot be freed under a running callback while a callback may
// still stop, seek or even free its own channel.

#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_decoder.h"
#include "platform/platform_log.h"

namespace qxplat {

namespace {

thread_local int32_t t_error = kAudioOk;
thread_local bool t_inSync = false;

bool Fail(int32_t code) {
    t_error = code;
    return false;
}
bool Ok() {
    t_error = kAudioOk;
    return true;
}

// Decoded frames (as stereo) held per read from a source.
constexpr size_t kBufFrames = 512;
// A sample is decoded whole; longer data would be music and belongs in a stream.
constexpr uint64_t kMaxSampleFrames = uint64_t{1} << 26;
constexpr uint32_t kMaxPlaybacksLimit = 65535;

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
void ToStereo(const float* in, uint32_t channels, float* out, size_t frames) {
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] = in[i];
    } else {
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] = in[i * channels];
            out[2 * i + 1] = in[i * channels + 1];
        }
    }
}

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
    SDL_AudioDeviceID device = 0;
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

Mixer& TheMixer() {
    static Mixer* s_mixer = new Mixer;  // never destroyed: the device thread may outlive statics
    return *s_mixer;
}

void Mixer::Refill(Channel& ch) {
    size_t skip = 0;
    if (ch.bufPos >= ch.bufCount) {
        skip = ch.bufPos - ch.bufCount;
        ch.bufCount = 0;
    } else {
        std::memmove(ch.buf.data(), ch.buf.data() + ch.bufPos * 2, (ch.bufCount - ch.bufPos) * 2 * sizeof(float));
        ch.bufCount -= ch.bufPos;
    }
    ch.bufPos = 0;
    int emptyWraps = 0;
    while (ch.bufCount < kBufFrames) {
        float* dst = ch.buf.data() + ch.bufCount * 2;
        size_t got = ch.src->Read(dst, kBufFrames - ch.bufCount);
        const size_t raw = got;
        if (skip && got) {
            const size_t drop = std::min(skip, got);
            std::memmove(dst, dst + drop * 2, (got - drop) * 2 * sizeof(float));
            got -= drop;
            skip -= drop;
        }
        ch.bufCount += got;
        if (raw != 0) {
            emptyWraps = 0;
            continue;
        }
        // The source is exhausted: a looping channel goes on from the start
        // within the same buffer, so the seam is as smooth as the data.
        if ((ch.flags & kAudioChannelLoop) && ch.src->Length() > 0 && ++emptyWraps < 3 && ch.src->Seek(0))
            continue;
        ch.eof = true;
        ch.dataEnd = ch.bufCount;
        ch.buf[ch.bufCount * 2] = ch.buf[ch.bufCount * 2 + 1] = 0.0f;
        ++ch.bufCount;
        break;
    }
}

void Mixer::MixChannel(Channel& ch, float* out, size_t frames) {
    size_t i = 0;
    while (i < frames) {
        if (!ch.eof && ch.bufPos + 1 >= ch.bufCount)
            Refill(ch);
        const size_t limit = ch.eof ? ch.dataEnd : ch.bufCount - 1;
        if (ch.bufPos >= limit) {
            if (ch.eof) {
                ch.state = ChanState::Stopped;
                ch.ended = true;
                events.push_back({ch.handle, kAudioSyncEnd});
                return;
            }
            continue;  // refill again (the source rate outruns one buffer)
        }
        const float* buf = ch.buf.data();
        if (!ch.sliding && ch.step == kFxOne && ch.frac == 0) {
            // Same rate, steady volume: a straight run the compiler vectorises.
            const size_t n = std::min(frames - i, limit - ch.bufPos);
            const float vol = ch.volume;
            const float* src = buf + ch.bufPos * 2;
            float* dst = out + i * 2;
            for (size_t k = 0; k < n * 2; ++k)
                dst[k] += src[k] * vol;
            ch.bufPos += n;
            ch.played += n;
            i += n;
            continue;
        }
        // Linear interpolation between neighbouring source frames.
        size_t pos = ch.bufPos;
        uint64_t frac = ch.frac;
        const size_t start = i;
        while (i < frames && pos < limit) {
            float vol = ch.volume;
            if (ch.sliding) {
                ++ch.slideDone;
                if (ch.slideDone >= ch.slideTotal) {
                    ch.sliding = false;
                    ch.volume = vol = ch.slideTo;
                    events.push_back({ch.handle, kAudioSyncSlide});
                } else {
                    vol = ch.slideFrom + (ch.slideTo - ch.slideFrom) *
                                             static_cast<float>(static_cast<double>(ch.slideDone) / ch.slideTotal);
                    ch.volume = vol;
                }
            }
            const float* a = buf + pos * 2;
            const float f = static_cast<float>(static_cast<int32_t>(frac >> 8)) * (1.0f / 16777216.0f);
            out[2 * i] += (a[0] + (a[2] - a[0]) * f) * vol;
            out[2 * i + 1] += (a[1] + (a[3] - a[1]) * f) * vol;
            frac += ch.step;
            pos += static_cast<size_t>(frac >> 32);
            frac &= kFxOne - 1;
            ++i;
        }
        ch.bufPos = pos;
        ch.frac = frac;
        ch.played += i - start;
    }
}

void Mixer::Render(float* out, size_t frames) {
    std::vector<Event> due;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::fill(out, out + frames * 2, 0.0f);
        if (!initialised)
            return;
        for (auto& [handle, ch] : channels) {
            if (!paused && ch->state == ChanState::Playing)
                MixChannel(*ch, out, frames);
        }
        for (size_t i = 0; i < frames * 2; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        due.swap(events);
    }
    Dispatch(due);
}

void Mixer::Dispatch(std::vector<Event>& due) {
    if (due.empty())
        return;
    std::lock_guard<std::recursive_mutex> syncGuard(syncLock);
    const bool outer = t_inSync;
    t_inSync = true;
    for (const Event& e : due) {
        std::vector<Sync> calls;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (Channel* ch = FindChannel(e.channel))
                for (const Sync& s : ch->syncs)
                    if ((s.type & ~kAudioSyncMixTime) == e.type && (e.sync == 0 || e.sync == s.id))
                        calls.push_back(s);
        }
        for (const Sync& s : calls) {
            // An earlier callback may have freed the channel or removed the sync.
            bool alive = false;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (Channel* ch = FindChannel(e.channel))
                    alive = std::any_of(ch->syncs.begin(), ch->syncs.end(),
                                        [&](const Sync& x) { return x.id == s.id; });
            }
            if (alive)
                s.proc(s.id, e.channel, 0, s.user);
        }
    }
    t_inSync = outer;
}

uint64_t Mixer::PositionFrames(const Channel& ch) const {
    const int64_t ahead = static_cast<int64_t>(ch.eof ? ch.dataEnd : ch.bufCount) - static_cast<int64_t>(ch.bufPos);
    int64_t pos = static_cast<int64_t>(ch.src->Position()) - ahead;
    const int64_t len = static_cast<int64_t>(ch.src->Length());
    if (pos < 0 && len > 0)
        pos = ((pos % len) + len) % len;  // the read-ahead has wrapped round a loop
    if (pos < 0)
        pos = 0;
    if (len > 0 && pos > len)
        pos = len;  // the last step ran past the end
    return static_cast<uint64_t>(pos);
}

void SDLCALL DeviceCallback(void*, Uint8* stream, int len) {
    TheMixer().Render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

uint32_t BytesPerFrame(const Channel& ch) { return ch.src->Channels() * 2; }

std::unique_ptr<AudioDecoder> OpenData(bool memory, const void* data, uint64_t offset, uint64_t length) {
    if (!memory) {
        Fail(kAudioErrNotAvail);  // the engine hands every file over in memory
        return nullptr;
    }
    if (!data || length == 0 || offset > UINT64_MAX - length) {
        Fail(kAudioErrIllParam);
        return nullptr;
    }
    auto dec = AudioDecoder::Open(static_cast<const uint8_t*>(data) + offset, static_cast<size_t>(length));
    if (!dec)
        Fail(kAudioErrFormat);
    return dec;
}

bool ValidChannelHandle(Mixer& m, AudioHandle h, Channel** out) {
    *out = m.FindChannel(h);
    if (!*out)
        return Fail(m.initialised ? kAudioErrHandle : kAudioErrInit);
    return true;
}

} // namespace

// ---- Output ---------------------------------------------------------------

void AudioSetFailInit(bool fail) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.failInit = fail;
}

static bool InitCommon(uint32_t freq, bool withDevice, int32_t device) {
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (m.initialised)
            return Fail(kAudioErrAlready);
        if (freq < AudioDecoder::kMinRate || freq > AudioDecoder::kMaxRate)
            return Fail(kAudioErrIllParam);
        if (withDevice && (device < -1 || device > 1))
            return Fail(kAudioErrDevice);  // only the default device exists here
        if (withDevice && m.failInit)
            return Fail(kAudioErrDevice);
    }
    SDL_AudioDeviceID dev = 0;
    if (withDevice) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            PlatformLog("audio: no audio system: %s", SDL_GetError());
            return Fail(kAudioErrDevice);
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(freq);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = DeviceCallback;
        SDL_AudioSpec have{};
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device's format
        if (dev == 0) {
            PlatformLog("audio: no output device: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Fail(kAudioErrDevice);
        }
    }
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.initialised = true;
        m.device = dev;
        m.rate = freq;
        m.paused = false;
    }
    if (dev)
        SDL_PauseAudioDevice(dev, 0);
    return Ok();
}

bool AudioInit(int32_t device, uint32_t freq, uint32_t, HWND, const void*) {
    return InitCommon(freq, true, device);
}

bool AudioInitNoDevice(uint32_t freq) { return InitCommon(freq, false, 0); }

bool AudioRender(float* out, uint32_t frames) {
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!m.initialised)
            return Fail(kAudioErrInit);
        if (m.device)
            return Fail(kAudioErrNotAvail);
        if (!out)
            return Fail(kAudioErrIllParam);
    }
    m.Render(out, frames);
    return Ok();
}

bool AudioFree() {
    Mixer& m = TheMixer();
    if (t_inSync)
        return Fail(kAudioErrNotAvail);  // closing the device would wait for this very thread
    SDL_AudioDeviceID dev = 0;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!m.initialised)
            return Fail(kAudioErrInit);
        dev = m.device;
    }
    if (dev) {
        SDL_CloseAudioDevice(dev);  // waits for the callback thread: no lock may be held here
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    m.channels.clear();
    m.samples.clear();
    m.events.clear();
    m.initialised = false;
    m.device = 0;
    m.paused = false;
    return Ok();
}

bool AudioStart() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.initialised)
        return Fail(kAudioErrInit);
    m.paused = false;
    return Ok();
}

bool AudioPause() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.initialised)
        return Fail(kAudioErrInit);
    m.paused = true;
    return Ok();
}

int32_t AudioErrorGetCode() { return t_error; }

// ---- Samples -------------------------------------------------------------

AudioHandle AudioSampleLoad(bool memory, const void* data, uint64_t offset, uint32_t length, uint32_t maxPlaybacks,
                            uint32_t flags) {
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!m.initialised)
            return Fail(kAudioErrInit), 0;
    }
    if (maxPlaybacks < 1 || maxPlaybacks > kMaxPlaybacksLimit)
        return Fail(kAudioErrIllParam), 0;
    auto dec = OpenData(memory, data, offset, length);
    if (!dec)
        return 0;
    // Decoding happens outside the lock so that playback goes on meanwhile.
    auto pcm = std::make_shared<PcmData>();
    try {
        const uint32_t ch = dec->Channels();
        if (dec->Length() > kMaxSampleFrames)
            return Fail(kAudioErrMem), 0;
        // The stated length is only a hint: a damaged header can claim millions
        // of frames for a few bytes, so the reservation is bounded by what the
        // data could hold (no codec we read gives 16 frames a byte); the
        // block still grows for whatever really decodes.
        const uint64_t hint = std::min<uint64_t>(dec->Length(), uint64_t{length} * 16 + kBufFrames);
        pcm->frames.reserve(static_cast<size_t>(hint) * 2);
        std::vector<float> tmp(kBufFrames * ch);
        for (;;) {
            const size_t n = dec->Read(tmp.data(), kBufFrames);
            if (n == 0)
                break;
            const size_t at = pcm->frames.size();
            if (at / 2 + n > kMaxSampleFrames)
                return Fail(kAudioErrMem), 0;
            pcm->frames.resize(at + n * 2);
            ToStereo(tmp.data(), ch, pcm->frames.data() + at, n);
        }
        pcm->frames.push_back(0.0f);  // keeps an empty sample's frame pointer valid
        pcm->frames.push_back(0.0f);
        pcm->length = pcm->frames.size() / 2 - 1;
        pcm->rate = dec->Rate();
        pcm->channels = ch;
    } catch (const std::bad_alloc&) {
        return Fail(kAudioErrMem), 0;
    }
    if (pcm->length == 0)
        return Fail(kAudioErrFormat), 0;
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.initialised)
        return Fail(kAudioErrInit), 0;
    const AudioHandle h = m.NewHandle();
    Sample& s = m.samples[h];
    s.pcm = std::move(pcm);
    s.maxPlaybacks = maxPlaybacks;
    s.flags = flags;
    Ok();
    return h;
}

bool AudioSampleFree(AudioHandle sample) {
    Mixer& m = TheMixer();
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.samples.find(sample);
    if (it == m.samples.end())
        return Fail(m.initialised ? kAudioErrHandle : kAudioErrInit);
    for (AudioHandle c : it->second.channels)
        m.channels.erase(c);
    m.samples.erase(it);
    return Ok();
}

AudioHandle AudioSampleGetChannel(AudioHandle sample, bool onlyNew) {
    Mixer& m = TheMixer();
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.samples.find(sample);
    if (it == m.samples.end())
        return Fail(m.initialised ? kAudioErrHandle : kAudioErrInit), 0;
    Sample& s = it->second;
    const uint32_t loop = s.flags & kAudioChannelLoop;

    // An idle playback is handed out again, as new.
    if (!onlyNew) {
        for (AudioHandle c : s.channels) {
            Channel* ch = m.FindChannel(c);
            if (ch && ch->state == ChanState::Stopped) {
                auto fresh = m.MakeChannel(std::make_unique<SampleSource>(s.pcm), sample, loop);
                fresh->handle = c;
                m.channels[c] = std::move(fresh);
                Ok();
                return c;
            }
        }
    }
    size_t slot = s.channels.size();
    if (s.channels.size() >= s.maxPlaybacks) {
        const uint32_t over = s.flags & (kAudioSampleOverVol | kAudioSampleOverPos);
        if (over != kAudioSampleOverVol && over != kAudioSampleOverPos)
            return Fail(kAudioErrNoChan), 0;
        // Idle playbacks go first; then the longest-playing or the quietest one.
        auto better = [over](const Channel& a, const Channel& b) {
            const bool aIdle = a.state == ChanState::Stopped;
            const bool bIdle = b.state == ChanState::Stopped;
            if (aIdle != bIdle)
                return aIdle;
            return over == kAudioSampleOverPos ? a.played > b.played : a.volume < b.volume;
        };
        const Channel* best = nullptr;
        for (size_t i = 0; i < s.channels.size(); ++i) {
            const Channel* ch = m.FindChannel(s.channels[i]);
            if (ch && (!best || better(*ch, *best))) {
                best = ch;
                slot = i;
            }
        }
        if (slot >= s.channels.size())
            return Fail(kAudioErrNoChan), 0;
        m.channels.erase(s.channels[slot]);  // the old handle becomes invalid
    }
    auto ch = m.MakeChannel(std::make_unique<SampleSource>(s.pcm), sample, loop);
    const AudioHandle h = ch->handle;
    m.channels[h] = std::move(ch);
    if (slot < s.channels.size())
        s.channels[slot] = h;
    else
        s.channels.push_back(h);
    Ok();
    return h;
}

// ---- Streams -------------------------------------------------------------

AudioHandle AudioStreamCreateFile(bool memory, const void* data, uint64_t offset, uint64_t length, uint32_t flags) {
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!m.initialised)
            return Fail(kAudioErrInit), 0;
    }
    auto dec = OpenData(memory, data, offset, length);
    if (!dec)
        return 0;
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.initialised)
        return Fail(kAudioErrInit), 0;
    auto ch = m.MakeChannel(std::make_unique<StreamSource>(std::move(dec)), 0, flags);
    const AudioHandle h = ch->handle;
    m.channels[h] = std::move(ch);
    Ok();
    return h;
}

bool AudioStreamFree(AudioHandle stream) {
    Mixer& m = TheMixer();
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch = m.FindChannel(stream);
    if (!ch || ch->sample)
        return Fail(m.initialised ? kAudioErrHandle : kAudioErrInit);
    m.channels.erase(stream);
    return Ok();
}

// ---- Channels ------------------------------------------------------------

bool AudioChannelPlay(AudioHandle channel, bool restart) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    if (restart || ch->ended) {
        if (!ch->src->Seek(0))
            return Fail(kAudioErrFormat);
        ch->ResetBuffer();
        ch->ended = false;
    }
    if (restart || ch->state == ChanState::Stopped)
        ch->played = 0;
    ch->state = ChanState::Playing;
    return Ok();
}

bool AudioChannelStop(AudioHandle channel) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    ch->state = ChanState::Stopped;
    return Ok();
}

bool AudioChannelPause(AudioHandle channel) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    if (ch->state != ChanState::Playing)
        return Fail(kAudioErrNotAvail);
    ch->state = ChanState::Paused;
    return Ok();
}

bool AudioChannelSetPosition(AudioHandle channel, uint64_t pos, uint32_t mode) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail);
    const uint64_t frame = pos / BytesPerFrame(*ch);
    if (frame > ch->src->Length() || !ch->src->Seek(frame))
        return Fail(kAudioErrPosition);
    ch->ResetBuffer();
    ch->ended = false;
    return Ok();
}

uint64_t AudioChannelGetPosition(AudioHandle channel, uint32_t mode) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return UINT64_MAX;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail), UINT64_MAX;
    Ok();
    return m.PositionFrames(*ch) * BytesPerFrame(*ch);
}

uint64_t AudioChannelGetLength(AudioHandle channel, uint32_t mode) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return UINT64_MAX;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail), UINT64_MAX;
    Ok();
    return ch->src->Length() * BytesPerFrame(*ch);
}

uint64_t AudioChannelSeconds2Bytes(AudioHandle channel, double seconds) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return UINT64_MAX;
    Ok();
    // Whole frames only; nonsense times mean the start.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return 0;
    const double frames = std::floor(seconds * ch->src->Rate());
    if (frames >= 9.0e15)
        return UINT64_MAX;
    return static_cast<uint64_t>(frames) * BytesPerFrame(*ch);
}

double AudioChannelBytes2Seconds(AudioHandle channel, uint64_t bytes) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return -1.0;
    Ok();
    return static_cast<double>(bytes / BytesPerFrame(*ch)) / ch->src->Rate();
}

uint32_t AudioChannelFlags(AudioHandle channel, uint32_t flags, uint32_t mask) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return 0xFFFFFFFFu;
    mask &= kAudioChannelLoop;
    ch->flags = (ch->flags & ~mask) | (flags & mask);
    // Looping switched on after the read-ahead met the end: take back the end.
    if ((ch->flags & kAudioChannelLoop) && ch->eof) {
        ch->bufCount = ch->dataEnd;
        ch->eof = false;
    }
    Ok();
    return ch->flags;
}

uint32_t AudioChannelIsActive(AudioHandle channel) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return kAudioActiveStopped;
    Ok();
    switch (ch->state) {
    case ChanState::Playing: return kAudioActivePlaying;
    case ChanState::Paused: return kAudioActivePaused;
    default: return kAudioActiveStopped;
    }
}

bool AudioChannelSetAttribute(AudioHandle channel, uint32_t attrib, float value) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    if (attrib != kAudioAttribVolume || std::isnan(value))
        return Fail(kAudioErrIllParam);
    ch->volume = std::clamp(value, 0.0f, 1.0f);
    ch->sliding = false;
    return Ok();
}

bool AudioChannelGetAttribute(AudioHandle channel, uint32_t attrib, float* value) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    if (attrib != kAudioAttribVolume || !value)
        return Fail(kAudioErrIllParam);
    *value = ch->volume;
    return Ok();
}

bool AudioChannelSlideAttribute(AudioHandle channel, uint32_t attrib, float value, uint32_t milliseconds) {
    Mixer& m = TheMixer();
    std::vector<Event> due;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        Channel* ch;
        if (!ValidChannelHandle(m, channel, &ch))
            return false;
        if (attrib != kAudioAttribVolume || std::isnan(value))
            return Fail(kAudioErrIllParam);
        value = std::clamp(value, 0.0f, 1.0f);
        const uint64_t frames = static_cast<uint64_t>(milliseconds) * m.rate / 1000;
        if (frames > 0) {
            ch->sliding = true;
            ch->slideFrom = ch->volume;
            ch->slideTo = value;
            ch->slideTotal = frames;
            ch->slideDone = 0;
            return Ok();
        }
        // Set at once, ending any running slide: the syncs registered now fire
        // before this call returns.
        ch->volume = value;
        ch->sliding = false;
        for (const Sync& s : ch->syncs)
            if ((s.type & ~kAudioSyncMixTime) == kAudioSyncSlide)
                due.push_back({channel, kAudioSyncSlide, s.id});
    }
    m.Dispatch(due);
    return Ok();
}

uint32_t AudioChannelSetSync(AudioHandle channel, uint32_t type, uint64_t, AudioSyncProc proc, void* user) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return 0;
    const uint32_t kind = type & ~kAudioSyncMixTime;
    if (!proc || (kind != kAudioSyncSlide && kind != kAudioSyncEnd))
        return Fail(kAudioErrIllParam), 0;
    if (m.nextSync == 0)
        m.nextSync = 1;
    const uint32_t id = m.nextSync++;
    ch->syncs.push_back({id, type, proc, user});
    Ok();
    return id;
}

bool AudioChannelRemoveSync(AudioHandle channel, uint32_t sync) {
    Mixer& m = TheMixer();
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    Channel* ch;
    if (!ValidChannelHandle(m, channel, &ch))
        return false;
    const size_t removed = std::erase_if(ch->syncs, [&](const Sync& s) { return s.id == sync; });
    return removed ? Ok() : Fail(kAudioErrHandle);
}

} // namespace qxplat
