/*
 * Mixes every playing channel into the stereo float buffer the audio device asks for, then runs
 * the syncs that mixing made due. Render takes the mixer lock and has MixChannel pull each
 * channel's frames from its read-ahead buffer. Refill tops that buffer up from the channel's
 * source, rewinding looping channels, while end and slide events are queued. With the lock
 * released, Dispatch calls the matching sync procedures under the recursive sync lock, rechecking
 * each one before its call. LockedChannel takes the same two locks in the same order for API
 * calls.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

namespace qxplat::mixer {

thread_local int32_t t_error = kAudioOk;
thread_local bool t_inSync = false;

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

Mixer& TheMixer() {
    static Mixer* s_mixer = new Mixer;
    return *s_mixer;
}

void Mixer::Refill(Channel& ch) {
    size_t skip = 0;
    // bufPos past bufCount means the last step jumped over frames not yet read, so that many are
    // dropped from the next reads instead of played; bufCount 512 with bufPos 515 gives skip 3.
    if (ch.bufPos >= ch.bufCount) {
        skip = ch.bufPos - ch.bufCount;
        ch.bufCount = 0;
    } else {
        std::memmove(ch.buf.data(), ch.buf.data() + ch.bufPos * 2, (ch.bufCount - ch.bufPos) * 2 * sizeof(float));
        ch.bufCount -= ch.bufPos;
    }
    ch.bufPos = 0;
    // Counts rewinds with no data in between; a looping source that still returns nothing after
    // Seek(0) ends on the third try instead of spinning.
    int emptyWraps = 0;
    while (ch.bufCount < kBufFrames) {
        float* dst = ch.buf.data() + ch.bufCount * 2;
        size_t got = ch.src->Read(dst, kBufFrames - ch.bufCount);
        // raw is the count before skipping, so a read that the skip swallows whole still counts as
        // data and starts neither the loop nor the end.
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
        // Appends one silent frame after the real data; buf holds kBufFrames + 1 frames, so it
        // always fits and the last real frame interpolates towards zero.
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
        // Interpolation also reads frame pos + 1. Before eof the last buffered frame serves only
        // as that neighbour, and a refill comes once fewer than two frames remain. At eof the
        // guard frame fills that role, so every real frame plays.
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
                // slideDone counts output frames; slideTotal 4 gives 1/4, 2/4 and 3/4 of the way,
                // then exactly slideTo and one kAudioSyncSlide event.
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
            // frac is a 32-bit fraction; the low 8 bits are dropped so a float holds the rest
            // exactly, giving f in [0, 1); frac 0x80000000 gives 0.5.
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
        // Events leave under the lock and are dispatched after it is released, so sync procedures
        // can call mixer functions that take the lock.
        due.swap(events);
    }
    Dispatch(due);
}

void Mixer::Dispatch(std::vector<Event>& due) {
    if (due.empty())
        return;
    // The recursive lock and the saved t_inSync let a sync procedure on this thread render or free
    // channels and re-enter Dispatch.
    std::lock_guard<std::recursive_mutex> syncGuard(syncLock);
    const bool outer = t_inSync;
    t_inSync = true;
    for (const Event& e : due) {
        std::vector<Sync> calls;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Matching ignores the kAudioSyncMixTime bit, and sync 0 selects every sync of the
            // type. Copies are called without the lock held.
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
    // Length 1000, source at 100 after a wrap, 300 frames ahead: pos -200 wraps to 800.
    if (pos < 0 && len > 0)
        pos = ((pos % len) + len) % len;  // the read-ahead has wrapped round a loop
    if (pos < 0)
        pos = 0;
    if (len > 0 && pos > len)
        pos = len;  // the last step ran past the end
    return static_cast<uint64_t>(pos);
}

void DeviceCallback(void*, uint8_t* stream, int len) {
    // len is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
    TheMixer().Render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

LockedChannel::LockedChannel(AudioHandle handle, bool mayFree) : m_mixer(TheMixer()) {
    // Taken before the mixer lock, the order Dispatch uses, so the two paths cannot deadlock.
    if (mayFree)
        m_syncGuard = std::unique_lock<std::recursive_mutex>(m_mixer.syncLock);
    m_guard = std::unique_lock<std::mutex>(m_mixer.lock);
    m_channel = m_mixer.FindChannel(handle);
    if (!m_channel)
        Fail(m_mixer.initialised ? kAudioErrHandle : kAudioErrInit);
}

} // namespace qxplat::mixer
