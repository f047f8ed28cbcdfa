// The public calls of the audio output (audio.h) over the mixer.

#include "platform/audio/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/platform_log.h"

namespace qxplat {

using namespace mixer;

namespace {

// A sample is decoded whole, as stereo floats; longer data would be music and
// belongs in a stream.
constexpr uint64_t kMaxSampleFrames = kAudioMaxSampleBytes / (2 * sizeof(float));
constexpr uint32_t kMaxPlaybacksLimit = 65535;

// Byte positions count two bytes per source channel in each frame, whatever the stored format: a
// stereo source gives 4 bytes a frame and a mono one 2, so byte 4410 of a mono clip is frame 2205.
uint32_t BytesPerFrame(const Channel& ch) { return ch.src->Channels() * 2; }

// Accepts in-memory data only. It rejects a null pointer, a zero length and a range whose end
// overflows, and sets the error code before returning nullptr; otherwise the decoder reads length
// bytes starting at data + offset.
std::unique_ptr<AudioDecoder> OpenData(bool memory, const void* data, uint64_t offset, uint64_t length) {
    if (!memory) {
        Fail(kAudioErrNotAvail);  // the engine hands every file over in memory
        return nullptr;
    }
    // The subtraction form detects an offset + length sum that would wrap: with length 16, any
    // offset above UINT64_MAX - 16 is refused.
    if (!data || length == 0 || offset > UINT64_MAX - length) {
        Fail(kAudioErrIllParam);
        return nullptr;
    }
    auto dec = AudioDecoder::Open(static_cast<const uint8_t*>(data) + offset, static_cast<size_t>(length));
    if (!dec)
        Fail(kAudioErrFormat);
    return dec;
}

// ALSA prints its own errors to standard error (eight lines and more on a
// machine without a sound card) before SDL can answer that there is no device.
// Our log says that once; the library's own reports are silenced. SDL loads the
// library by the same name at run time, so its handler is the one set here.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Runs its body at most once per process. If the library or the symbol is not found, nothing is
// set and ALSA's own messages still print.
void SilenceAlsaErrors() {
    static bool done = false;
    if (done)
        return;
    done = true;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    // Kept loaded: SDL opens the same library and keeps the handler with it.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
}

// Checks run under the lock, the device is opened without it, and the mixer is marked initialised
// only afterwards. A failed device therefore leaves the mixer uninitialised, and a later init can
// try again.
bool InitCommon(uint32_t freq, bool withDevice, int32_t device) {
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (m.initialised)
            return Fail(kAudioErrAlready);
        if (freq < AudioDecoder::kMinRate || freq > AudioDecoder::kMaxRate)
            return Fail(kAudioErrIllParam);
        // -1, 0 and 1 are accepted; all of them mean the same default device.
        if (withDevice && (device < -1 || device > 1))
            return Fail(kAudioErrDevice);  // only the default device exists here
        // The forced failure set by AudioSetFailInit applies only when a device is wanted, so
        // AudioInitNoDevice ignores it.
        if (withDevice && m.failInit)
            return Fail(kAudioErrDevice);
    }
    SDL_AudioDeviceID dev = 0;
    if (withDevice) {
        SilenceAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            PlatformLog("audio: no audio system: %s", SDL_GetError());
            return Fail(kAudioErrDevice);
        }
        // Requests interleaved stereo floats at the chosen rate in 1024-frame buffers;
        // allowed-changes 0 makes SDL convert to whatever the hardware uses.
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
            // Balances the SDL_InitSubSystem above so that a later attempt starts from a clean
            // state.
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
    // SDL opens devices paused; unpausing after the state is stored means the callback's first run
    // already finds the mixer initialised with its rate.
    if (dev)
        SDL_PauseAudioDevice(dev, 0);
    return Ok();
}

} // namespace

// ---- Output ---------------------------------------------------------------

void AudioSetFailInit(bool fail) {
    // Only affects later AudioInit calls; a mixer that is already running is left alone.
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.failInit = fail;
}

// The third argument, the window and the last pointer are accepted but not used.
bool AudioInit(int32_t device, uint32_t freq, uint32_t, HWND, const void*) {
    return InitCommon(freq, true, device);
}

// Without a device nothing mixes on its own: the caller pulls output through AudioRender.
bool AudioInitNoDevice(uint32_t freq) { return InitCommon(freq, false, 0); }

// Only allowed in device-less mode. With a device open it fails, so the SDL callback stays the
// only thing that renders. Render runs after the lock is released.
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

// While t_inSync is set on the calling thread, the call is refused; otherwise the device is closed
// first and the mixer state is cleared afterwards.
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
    // Takes syncLock before lock, the same order AudioSampleFree and AudioSampleGetChannel use.
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    // Every sample, stream and channel handle becomes invalid; the sync id counter keeps counting.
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
    // Only the mixer-wide flag changes; each channel keeps its own state.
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

// Returns false for an uninitialised mixer without touching the error code.
bool AudioIsPaused() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.initialised && m.paused;
}

// Returns the code stored by the most recent Fail or Ok.
int32_t AudioErrorGetCode() { return t_error; }

// Opens a decoder only to read its length and rate, and needs no initialised mixer: 441000 frames
// at 44100 Hz gives 10.0 seconds. Returns -1 on failure; a zero rate leaves the error code as it
// was.
double AudioDataSeconds(const void* data, uint64_t length) {
    auto dec = OpenData(true, data, 0, length);
    if (!dec || dec->Rate() == 0)
        return -1.0;
    Ok();
    return static_cast<double>(dec->Length()) / dec->Rate();
}

// ---- Samples -------------------------------------------------------------

AudioHandle AudioSampleLoad(bool memory, const void* data, uint64_t offset, uint32_t length, uint32_t maxPlaybacks,
                            uint32_t flags) {
    // Checks initialisation here, decodes without the lock, then checks again before storing. An
    // AudioFree that ran during decoding makes the load fail instead of adding a sample to a freed
    // mixer.
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!m.initialised)
            return Fail(kAudioErrInit), 0;
    }
    // Allows between 1 and 65535 simultaneous playbacks of the sample.
    if (maxPlaybacks < 1 || maxPlaybacks > kMaxPlaybacksLimit)
        return Fail(kAudioErrIllParam), 0;
    auto dec = OpenData(memory, data, offset, length);
    if (!dec)
        return 0;
    // Decoding happens outside the lock so that playback goes on meanwhile.
    auto pcm = std::make_shared<PcmData>();
    try {
        const uint32_t ch = dec->Channels();
        // Rejects by declared length first; the loop below enforces the same cap on the frames
        // actually decoded.
        if (dec->Length() > kMaxSampleFrames)
            return Fail(kAudioErrMem), 0;
        // The stated length is only a hint: a damaged header can claim millions
        // of frames for a few bytes, so the reservation is bounded by what
        // ordinary data holds; the block still grows for whatever really
        // decodes. Bytes say little about frames (Vorbis silence gives some 900
        // frames a byte), so only the fixed cap bounds what a small file
        // decodes to.
        const uint64_t hint = std::min<uint64_t>(dec->Length(), uint64_t{length} * 16 + kBufFrames);
        // Reserves two floats per frame because the stored data is always stereo.
        pcm->frames.reserve(static_cast<size_t>(hint) * 2);
        std::vector<float> tmp(kBufFrames * ch);
        for (;;) {
            const size_t n = dec->Read(tmp.data(), kBufFrames);
            if (n == 0)
                break;
            const size_t at = pcm->frames.size();
            // at / 2 is the number of frames already stored; the check runs before the resize, so
            // the block never holds more than kMaxSampleFrames frames.
            if (at / 2 + n > kMaxSampleFrames)
                return Fail(kAudioErrMem), 0;
            pcm->frames.resize(at + n * 2);
            ToStereo(tmp.data(), ch, pcm->frames.data() + at, n);
        }
        pcm->frames.push_back(0.0f);  // keeps an empty sample's frame pointer valid
        pcm->frames.push_back(0.0f);
        // The two trailing zeros are excluded: 100 decoded frames give 202 floats, and 202 / 2 - 1
        // = 100.
        pcm->length = pcm->frames.size() / 2 - 1;
        pcm->rate = dec->Rate();
        pcm->channels = ch;
    } catch (const std::bad_alloc&) {
        return Fail(kAudioErrMem), 0;
    }
    // A source that decodes to no frames counts as a format error.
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

// Takes every playback of the sample with it, so channel handles obtained from it stop working.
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

// A stopped playback is reused under its old handle unless onlyNew is set. Otherwise a new
// playback is added while under maxPlaybacks, and at the limit one is replaced as the override
// flags choose.
AudioHandle AudioSampleGetChannel(AudioHandle sample, bool onlyNew) {
    Mixer& m = TheMixer();
    std::lock_guard<std::recursive_mutex> syncGuard(m.syncLock);
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.samples.find(sample);
    if (it == m.samples.end())
        return Fail(m.initialised ? kAudioErrHandle : kAudioErrInit), 0;
    Sample& s = it->second;
    // Playbacks take only the loop bit from the sample's flags.
    const uint32_t loop = s.flags & kAudioChannelLoop;

    // An idle playback is handed out again, as new.
    if (!onlyNew) {
        for (AudioHandle c : s.channels) {
            Channel* ch = m.FindChannel(c);
            if (ch && ch->state == ChanState::Stopped) {
                // A fresh channel built from the shared PCM replaces the stopped one under the
                // same handle c, so the caller's handle stays valid while the old channel object
                // is dropped.
                auto fresh = m.MakeChannel(std::make_unique<SampleSource>(s.pcm), sample, loop);
                fresh->handle = c;
                m.channels[c] = std::move(fresh);
                Ok();
                return c;
            }
        }
    }
    // A slot equal to the size means the new handle is appended.
    size_t slot = s.channels.size();
    if (s.channels.size() >= s.maxPlaybacks) {
        const uint32_t over = s.flags & (kAudioSampleOverVol | kAudioSampleOverPos);
        // Exactly one override flag must be set; with both or neither the limit simply refuses a
        // new playback.
        if (over != kAudioSampleOverVol && over != kAudioSampleOverPos)
            return Fail(kAudioErrNoChan), 0;
        // Idle playbacks go first; then the longest-playing or the quietest one.
        auto better = [over](const Channel& a, const Channel& b) {
            const bool aIdle = a.state == ChanState::Stopped;
            const bool bIdle = b.state == ChanState::Stopped;
            if (aIdle != bIdle)
                return aIdle;
            // With OverPos, playbacks at 500 and 2000 played frames give the 2000 one; with
            // OverVol, volumes 0.3 and 0.8 give the 0.3 one.
            return over == kAudioSampleOverPos ? a.played > b.played : a.volume < b.volume;
        };
        const Channel* best = nullptr;
        for (size_t i = 0; i < s.channels.size(); ++i) {
            const Channel* ch = m.FindChannel(s.channels[i]);
            // The comparison is strict, so on a tie the earliest slot wins.
            if (ch && (!best || better(*ch, *best))) {
                best = ch;
                slot = i;
            }
        }
        // No handle in the list still named a live channel, so there is nothing to replace.
        if (slot >= s.channels.size())
            return Fail(kAudioErrNoChan), 0;
        m.channels.erase(s.channels[slot]);  // the old handle becomes invalid
    }
    auto ch = m.MakeChannel(std::make_unique<SampleSource>(s.pcm), sample, loop);
    const AudioHandle h = ch->handle;
    m.channels[h] = std::move(ch);
    // Reusing the slot keeps the handle list no longer than maxPlaybacks.
    if (slot < s.channels.size())
        s.channels[slot] = h;
    else
        s.channels.push_back(h);
    Ok();
    return h;
}

// ---- Streams -------------------------------------------------------------

AudioHandle AudioStreamCreateFile(bool memory, const void* data, uint64_t offset, uint64_t length, uint32_t flags) {
    // Uses the same check, open unlocked, check again pattern as AudioSampleLoad. The decoder
    // stays with the channel and is read during playback; sample 0 marks it as a stream, and all
    // its flags are kept.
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
    LockedChannel ch(stream, true);
    if (!ch)
        return false;
    // A sample's playbacks are freed only through AudioSampleFree.
    if (ch->sample)
        return Fail(kAudioErrHandle);  // a sample's playback goes with its sample
    ch.Owner().channels.erase(stream);
    return Ok();
}

// ---- Channels ------------------------------------------------------------

bool AudioChannelPlay(AudioHandle channel, bool restart) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    // A restart, or a channel that reached its end, seeks back to frame 0. A paused channel played
    // without restart continues where it stopped.
    if (restart || ch->ended) {
        if (!ch->src->Seek(0))
            return Fail(kAudioErrFormat);
        ch->ResetBuffer();
        ch->ended = false;
    }
    // The played counter, which OverPos uses to pick the oldest playback, starts over on a restart
    // or on leaving Stopped.
    if (restart || ch->state == ChanState::Stopped)
        ch->played = 0;
    ch->state = ChanState::Playing;
    return Ok();
}

bool AudioChannelStop(AudioHandle channel) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    // Only the state changes; the position stays, so a later play without restart continues from
    // it unless the end was reached.
    ch->state = ChanState::Stopped;
    return Ok();
}

bool AudioChannelPause(AudioHandle channel) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    // Only a playing channel can be paused.
    if (ch->state != ChanState::Playing)
        return Fail(kAudioErrNotAvail);
    ch->state = ChanState::Paused;
    return Ok();
}

bool AudioChannelSetPosition(AudioHandle channel, uint64_t pos, uint32_t mode) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail);
    // Rounds down to whole frames: byte 10 of a stereo source is frame 2. A frame equal to the
    // length is accepted.
    const uint64_t frame = pos / BytesPerFrame(*ch);
    if (frame > ch->src->Length() || !ch->src->Seek(frame))
        return Fail(kAudioErrPosition);
    ch->ResetBuffer();
    ch->ended = false;
    return Ok();
}

uint64_t AudioChannelGetPosition(AudioHandle channel, uint32_t mode) {
    LockedChannel ch(channel);
    if (!ch)
        return UINT64_MAX;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail), UINT64_MAX;
    Ok();
    return ch.Owner().PositionFrames(*ch) * BytesPerFrame(*ch);
}

uint64_t AudioChannelGetLength(AudioHandle channel, uint32_t mode) {
    LockedChannel ch(channel);
    if (!ch)
        return UINT64_MAX;
    if (mode != kAudioPosByte)
        return Fail(kAudioErrNotAvail), UINT64_MAX;
    Ok();
    return ch->src->Length() * BytesPerFrame(*ch);
}

uint64_t AudioChannelSeconds2Bytes(AudioHandle channel, double seconds) {
    LockedChannel ch(channel);
    if (!ch)
        return UINT64_MAX;
    Ok();
    // Whole frames only; nonsense times mean the start.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return 0;
    // 1.5 seconds at 44100 Hz on a stereo source gives floor(66150) * 4 = 264600 bytes.
    const double frames = std::floor(seconds * ch->src->Rate());
    // Keeps the frame count in the range where a double holds exact integers before casting; such
    // times are reported as UINT64_MAX.
    if (frames >= 9.0e15)
        return UINT64_MAX;
    return static_cast<uint64_t>(frames) * BytesPerFrame(*ch);
}

double AudioChannelBytes2Seconds(AudioHandle channel, uint64_t bytes) {
    LockedChannel ch(channel);
    if (!ch)
        return -1.0;
    Ok();
    // Bytes are first rounded down to whole frames: 10 bytes of stereo become 2 frames before
    // dividing by the rate.
    return static_cast<double>(bytes / BytesPerFrame(*ch)) / ch->src->Rate();
}

uint32_t AudioChannelFlags(AudioHandle channel, uint32_t flags, uint32_t mask) {
    LockedChannel ch(channel);
    if (!ch)
        return 0xFFFFFFFFu;
    // Only the loop bit can be changed here, whatever else the mask holds. The result is the
    // channel's new flags, and 0xFFFFFFFF means an unknown handle.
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
    LockedChannel ch(channel);
    // An unknown handle reads as stopped.
    if (!ch)
        return kAudioActiveStopped;
    Ok();
    switch (ch->state) {
    case ChanState::Playing: return kAudioActivePlaying;
    case ChanState::Paused: return kAudioActivePaused;
    default: return kAudioActiveStopped;
    }
}

bool AudioChannelSetAttribute(AudioHandle channel, uint32_t attrib, float value) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    if (attrib != kAudioAttribVolume || std::isnan(value))
        return Fail(kAudioErrIllParam);
    // Setting the volume directly also ends any running slide.
    ch->volume = std::clamp(value, 0.0f, 1.0f);
    ch->sliding = false;
    return Ok();
}

bool AudioChannelGetAttribute(AudioHandle channel, uint32_t attrib, float* value) {
    LockedChannel ch(channel);
    if (!ch)
        return false;
    if (attrib != kAudioAttribVolume || !value)
        return Fail(kAudioErrIllParam);
    *value = ch->volume;
    return Ok();
}

bool AudioChannelSlideAttribute(AudioHandle channel, uint32_t attrib, float value, uint32_t milliseconds) {
    std::vector<Event> due;
    {
        LockedChannel ch(channel);
        if (!ch)
            return false;
        if (attrib != kAudioAttribVolume || std::isnan(value))
            return Fail(kAudioErrIllParam);
        value = std::clamp(value, 0.0f, 1.0f);
        // Converts milliseconds to frames at the mixer rate, rounded down: 250 ms at 48000 Hz is
        // 12000 frames. Only a zero result sets the volume at once.
        const uint64_t frames = static_cast<uint64_t>(milliseconds) * ch.Owner().rate / 1000;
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
        // Matching ignores the mix-time bit. The collected syncs are dispatched after the block
        // ends, so the LockedChannel has been released by then.
        for (const Sync& s : ch->syncs)
            if ((s.type & ~kAudioSyncMixTime) == kAudioSyncSlide)
                due.push_back({channel, kAudioSyncSlide, s.id});
    }
    TheMixer().Dispatch(due);
    return Ok();
}

// The position argument is ignored. Only slide and end syncs are accepted, and ids come from one
// mixer-wide counter.
uint32_t AudioChannelSetSync(AudioHandle channel, uint32_t type, uint64_t, AudioSyncProc proc, void* user) {
    LockedChannel ch(channel);
    if (!ch)
        return 0;
    const uint32_t kind = type & ~kAudioSyncMixTime;
    if (!proc || (kind != kAudioSyncSlide && kind != kAudioSyncEnd))
        return Fail(kAudioErrIllParam), 0;
    Mixer& m = ch.Owner();
    // Skips 0 after the counter wraps, because 0 is what a failed call returns.
    if (m.nextSync == 0)
        m.nextSync = 1;
    const uint32_t id = m.nextSync++;
    ch->syncs.push_back({id, type, proc, user});
    Ok();
    return id;
}

bool AudioChannelRemoveSync(AudioHandle channel, uint32_t sync) {
    LockedChannel ch(channel, true);
    if (!ch)
        return false;
    // Removes every sync with that id on the channel; if none matched, a handle error is reported.
    const size_t removed = std::erase_if(ch->syncs, [&](const Sync& s) { return s.id == sync; });
    return removed ? Ok() : Fail(kAudioErrHandle);
}

} // namespace qxplat
