#include "platform/video/video_manager.h"
#include "platform/time.h"

#include "platform/video/theora_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace qxplat {

// ---- memory source ----

VideoMemorySource::VideoMemorySource(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? size : 0)) {}

int VideoMemorySource::read(void* dst, int n) {
    if (n <= 0 || m_pos >= m_data.size()) return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), m_data.size() - m_pos);
    std::memcpy(dst, m_data.data() + m_pos, count);
    m_pos += count;
    return static_cast<int>(count);
}

void VideoMemorySource::seek(uint64_t pos) { m_pos = std::min<uint64_t>(pos, m_data.size()); }

// ---- clip ----

VideoFrame::VideoFrame() : m_yuv(std::make_unique<YuvPicture>()) {}
VideoFrame::~VideoFrame() = default;

VideoClip::VideoClip(VideoManager* owner) : m_owner(owner) {}
VideoClip::~VideoClip() {
    // The stream reads through the source: it goes first.
    m_stream.reset();
    m_source.reset();
}

bool VideoClip::Open(VideoDataSource* source, VideoOutputMode mode, int precached, bool pow2Stride) {
    auto stream = std::make_unique<TheoraStream>();
    if (!stream->Open(source)) return false;
    m_mode = mode;
    m_bpp = (mode == kVideoOutputBGRA) ? 4 : 3;
    m_width = stream->PictureWidth();
    m_height = stream->PictureHeight();
    m_stride = m_width;
    if (pow2Stride) {
        m_stride = 1;
        while (m_stride < m_width) m_stride <<= 1;
    }
    m_numFrames = stream->FrameCount();
    m_fps = stream->Fps();
    m_duration = m_numFrames / m_fps;
    m_audioChannels = stream->AudioChannels();
    m_audioRate = stream->AudioRate();
    m_quickConvert = stream->ConvertsQuickly();
    m_name = source->repr();
    const int count = std::clamp(precached > 0 ? precached : VideoManager::kDefaultPrecached, 2, 64);
    const size_t bytes = static_cast<size_t>(m_stride) * m_height * m_bpp;
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<VideoFrame>();
        // Left unfilled: the decoder writes every picture pixel before a frame is shown,
        // and clearing megabytes up front costs more than opening the clip.
        // On a cache-line boundary, so that the converter can stream whole lines.
        constexpr size_t kAlign = 64;
        f->m_storage.reset(new (std::nothrow) uint8_t[bytes + kAlign - 1]);
        if (!f->m_storage) return false;  // a picture too large for memory
        const auto at = reinterpret_cast<uintptr_t>(f->m_storage.get());
        f->m_pixels = f->m_storage.get() + ((kAlign - at % kAlign) % kAlign);
        if (m_stride > m_width)
            for (int row = 0; row < m_height; ++row)
                std::memset(f->m_pixels + (static_cast<size_t>(row) * m_stride + m_width) * m_bpp, 0,
                            static_cast<size_t>(m_stride - m_width) * m_bpp);
        f->m_width = m_width;
        f->m_height = m_height;
        f->m_stride = m_stride;
        m_free.push_back(f.get());
        m_frames.push_back(std::move(f));
    }
    m_stream = std::move(stream);
    m_source.reset(source);
    return true;
}

double VideoClip::GetTimePosition() const {
    std::lock_guard lk(m_owner->m_mutex);
    if (m_duration <= 0) return 0;
    if (m_autoRestart) return std::fmod(m_clock, m_duration);
    return std::min(m_clock, m_duration);
}

void VideoClip::ReturnReadyLocked() {
    for (VideoFrame* f : m_ready) m_free.push_back(f);
    m_ready.clear();
    // A frame being converted stays with its worker and comes back when it is done.
    for (VideoFrame* f : m_pipeline)
        if (f->m_state != VideoFrame::State::Converting) m_free.push_back(f);
    m_pipeline.clear();
}

VideoFrame* VideoClip::GetNextFrame() {
    std::lock_guard lk(m_owner->m_mutex);
    const bool noneFree = m_free.empty();
    bool freed = false;
    // Lateness counts from the end of a frame's own time on screen, so the frame
    // that covers the clock (after a seek, say) is never dropped. A late frame
    // goes only for a newer one: a program too slow for the clip (or a clock
    // gone past its end in one step) still shows its latest picture, the last
    // one included, instead of nothing.
    const double frameTime = 1.0 / m_fps;
    while (m_ready.size() > 1 && m_clock - (m_ready.front()->m_time + frameTime) > kDropLateness) {
        m_free.push_back(m_ready.front());
        m_ready.pop_front();
        ++m_dropped;
        freed = true;
    }
    if (freed) FramesFreedLocked(noneFree);
    if (m_ready.empty() || m_ready.front()->m_time > m_clock) return nullptr;
    return m_ready.front();
}

void VideoClip::PopFrame() {
    std::lock_guard lk(m_owner->m_mutex);
    if (m_ready.empty()) return;
    const bool noneFree = m_free.empty();
    m_free.push_back(m_ready.front());
    m_ready.pop_front();
    FramesFreedLocked(noneFree);
}

void VideoClip::FramesFreedLocked(bool noneFreeBefore) {
    // With frames free already, the decoder is busy or has nothing to do: the
    // worker finds these when it comes back, and nobody needs waking.
    if (noneFreeBefore && !m_decoding) m_owner->m_wake.notify_all();
}

int VideoClip::GetReadyFrameCount() const {
    std::lock_guard lk(m_owner->m_mutex);
    return static_cast<int>(m_ready.size());
}

int VideoClip::GetDroppedFrameCount() const {
    std::lock_guard lk(m_owner->m_mutex);
    return m_dropped;
}

bool VideoClip::WaitForFrames(int count, int timeoutMs) {
    std::unique_lock lk(m_owner->m_mutex);
    count = std::min(count, static_cast<int>(m_frames.size()));
    return m_owner->m_done.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        return !m_seekPending && (static_cast<int>(m_ready.size()) >= count ||
                                  (m_ended && !m_decoding && m_pipeline.empty()));
    });
}

void VideoClip::Play() {
    std::lock_guard lk(m_owner->m_mutex);
    m_paused = false;
}

void VideoClip::Pause() {
    std::lock_guard lk(m_owner->m_mutex);
    m_paused = true;
}

bool VideoClip::IsPaused() const {
    std::lock_guard lk(m_owner->m_mutex);
    return m_paused;
}

bool VideoClip::IsDone() const {
    std::lock_guard lk(m_owner->m_mutex);
    return m_ended && !m_autoRestart && !m_seekPending && !m_decoding && m_pipeline.empty() && m_ready.empty() &&
           m_clock >= m_endTime;
}

void VideoClip::SetAutoRestart(bool on) {
    std::lock_guard lk(m_owner->m_mutex);
    m_autoRestart = on;
    m_owner->m_wake.notify_all();
}

bool VideoClip::GetAutoRestart() const {
    std::lock_guard lk(m_owner->m_mutex);
    return m_autoRestart;
}

void VideoClip::SetPlaybackSpeed(float speed) {
    std::lock_guard lk(m_owner->m_mutex);
    m_speed = std::isfinite(speed) && speed > 0 ? speed : 0.0f;
}

float VideoClip::GetPlaybackSpeed() const {
    std::lock_guard lk(m_owner->m_mutex);
    return m_speed;
}

void VideoClip::SeekLocked(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    seconds = std::min(seconds, m_duration);
    ReturnReadyLocked();
    m_clock = seconds;
    m_seekFrame = std::min(static_cast<int>(std::floor(seconds * m_fps + 1e-9)), m_numFrames);
    m_seekPending = true;
    ++m_generation;  // a frame being decoded now belongs to the old position
    m_ended = false;
    m_stuck = false;
    m_owner->m_wake.notify_all();
}

void VideoClip::Seek(double seconds) {
    std::lock_guard lk(m_owner->m_mutex);
    SeekLocked(seconds);
}

void VideoClip::Stop() {
    std::lock_guard lk(m_owner->m_mutex);
    m_paused = true;
    SeekLocked(0);
}

void VideoClip::Restart() {
    std::lock_guard lk(m_owner->m_mutex);
    SeekLocked(0);
}

bool VideoClip::CanDecodeLocked() const {
    if (m_decoding) return false;
    if (m_seekPending) return true;
    return !m_free.empty() && (!m_ended || (m_autoRestart && !m_stuck));
}

VideoFrame* VideoClip::ConvertibleLocked() const {
    for (VideoFrame* f : m_pipeline)
        if (f->m_state == VideoFrame::State::Decoded) return f;
    return nullptr;
}

int VideoClip::PriorityLocked() const {
    // The clip with the fewest frames in hand is served first.
    return m_seekPending ? -1 : static_cast<int>(m_ready.size() + m_pipeline.size());
}

VideoClip::Task VideoClip::TakeTaskLocked(bool convert) {
    Task t;
    t.generation = m_generation;
    ++m_tasks;
    if (convert) {
        t.kind = Task::Convert;
        t.frame = ConvertibleLocked();
        t.frame->m_state = VideoFrame::State::Converting;
        return t;
    }
    m_decoding = true;
    if (m_seekPending) {
        t.kind = Task::Seek;
        t.seekFrame = m_seekFrame;
        m_seekPending = false;
        return t;
    }
    t.kind = Task::Decode;
    t.loop = m_autoRestart;
    t.fused = m_owner->m_wantedWorkers == 1 || m_quickConvert;
    t.frame = m_free.back();
    m_free.pop_back();
    return t;
}

void VideoClip::RunTask(Task& t) {
    switch (t.kind) {
    case Task::Seek:
        m_stream->SeekToFrame(t.seekFrame);
        m_passStart = 0;
        return;
    case Task::Convert:
        ConvertYuvPicture(*t.frame->m_yuv, t.frame->m_pixels, m_stride, m_bpp);
        return;
    case Task::Decode:
        break;
    }
    const bool copy = !t.fused;
    bool got = m_stream->DecodeNext(t.frame->m_yuv.get(), copy);
    if (!got && t.loop) {
        // Looping continues the clock: the next pass starts where this one ended.
        m_passStart += m_stream->NextFrameIndex() / m_fps;
        m_stream->SeekToFrame(0);
        got = m_stream->DecodeNext(t.frame->m_yuv.get(), copy);
    }
    if (!got) {
        t.ended = true;
        t.endTime = m_passStart + m_stream->NextFrameIndex() / m_fps;
        return;
    }
    const int index = m_stream->NextFrameIndex() - 1;
    t.frame->m_number = index;
    t.frame->m_time = m_passStart + index / m_fps;
    if (t.fused) {
        ConvertYuvPicture(*t.frame->m_yuv, t.frame->m_pixels, m_stride, m_bpp);
        // The planes belong to the decoder again.
        t.frame->m_yuv->blank = true;
    }
}

void VideoClip::FlushPipelineLocked() {
    while (!m_pipeline.empty() && m_pipeline.front()->m_state == VideoFrame::State::Converted) {
        m_ready.push_back(m_pipeline.front());
        m_pipeline.pop_front();
    }
}

bool VideoClip::FinishTaskLocked(Task& t) {
    --m_tasks;
    const bool current = t.generation == m_generation;
    if (t.kind == Task::Convert) {
        if (!current) {
            // Its position was dropped by a seek while it was converted.
            t.frame->m_state = VideoFrame::State::Free;
            m_free.push_back(t.frame);
            return m_tasks == 0;
        }
        t.frame->m_state = VideoFrame::State::Converted;
        const size_t before = m_ready.size();
        FlushPipelineLocked();
        return m_ready.size() != before || m_tasks == 0;
    }
    m_decoding = false;
    if (!t.frame) return m_tasks == 0;
    if (!current || t.ended) {
        m_free.push_back(t.frame);
        if (current) {
            m_ended = true;
            m_endTime = t.endTime;
            // Starting over gave nothing either: stop asking until the next seek.
            m_stuck = t.loop;
        }
        return true;
    }
    t.frame->m_generation = m_generation;
    m_pipeline.push_back(t.frame);
    m_ended = false;
    if (t.fused) {
        t.frame->m_state = VideoFrame::State::Converted;
        const size_t before = m_ready.size();
        FlushPipelineLocked();
        return m_ready.size() != before || m_tasks == 0;
    }
    t.frame->m_state = VideoFrame::State::Decoded;
    // Only conversion makes the frame visible; a waiter has nothing new yet.
    return m_tasks == 0;
}

// ---- manager ----

VideoManager::VideoManager(int workerCount) { ResizeWorkers(workerCount); }

VideoManager::~VideoManager() {
    {
        std::lock_guard lk(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
    m_workers.clear();
    for (VideoClip* c : m_clips) delete c;
    m_clips.clear();
}

VideoClip* VideoManager::CreateVideoClip(VideoDataSource* source, VideoOutputMode mode, int precachedFrames,
                                         bool pow2Stride) {
    if (!source || (mode != kVideoOutputBGR && mode != kVideoOutputBGRA)) return nullptr;
    // Reading the headers happens here, before any worker can see the clip.
    auto* clip = new VideoClip(this);
    if (!clip->Open(source, mode, precachedFrames, pow2Stride)) {
        delete clip;
        return nullptr;
    }
    {
        std::lock_guard lk(m_mutex);
        m_clips.push_back(clip);
    }
    m_wake.notify_all();
    return clip;
}

void VideoManager::DestroyVideoClip(VideoClip* clip) {
    if (!clip) return;
    {
        std::unique_lock lk(m_mutex);
        auto it = std::find(m_clips.begin(), m_clips.end(), clip);
        if (it == m_clips.end()) return;
        m_clips.erase(it);
        // A worker may be decoding it right now; it no longer finds the clip afterwards.
        m_done.wait(lk, [&] { return clip->m_tasks == 0; });
    }
    delete clip;
}

int VideoManager::GetClipCount() const {
    std::lock_guard lk(m_mutex);
    return static_cast<int>(m_clips.size());
}

void VideoManager::Update(float elapsedSeconds) {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds <= 0) return;
    std::lock_guard lk(m_mutex);
    for (VideoClip* c : m_clips)
        if (!c->m_paused) c->m_clock += static_cast<double>(elapsedSeconds) * c->m_speed;
}

void VideoManager::SetNumWorkerThreads(int count) { ResizeWorkers(count); }

int VideoManager::GetNumWorkerThreads() const {
    std::lock_guard lk(m_mutex);
    return m_wantedWorkers;
}

void VideoManager::ResizeWorkers(int count) {
    count = std::clamp(count, 1, kMaxWorkers);
    std::vector<std::thread> leaving;
    {
        std::lock_guard lk(m_mutex);
        m_wantedWorkers = count;
        while (static_cast<int>(m_workers.size()) > count) {
            leaving.push_back(std::move(m_workers.back()));
            m_workers.pop_back();
        }
        while (static_cast<int>(m_workers.size()) < count) {
            const int index = static_cast<int>(m_workers.size());
            m_workers.emplace_back([this, index] {
                qxplat::EnterProcessAffinity();  // not the pinned main thread's one processor
                WorkerMain(index);
            });
        }
    }
    m_wake.notify_all();
    // Workers above the wanted count leave after their current task.
    for (std::thread& t : leaving) t.join();
}

bool VideoManager::AnyWorkLocked() const {
    for (const VideoClip* c : m_clips)
        if (c->CanDecodeLocked() || c->ConvertibleLocked()) return true;
    return false;
}

void VideoManager::WorkerMain(int index) {
    std::unique_lock lk(m_mutex);
    for (;;) {
        if (m_stopping || index >= m_wantedWorkers) {
            // What this worker would have done next falls to the others.
            m_wake.notify_all();
            return;
        }
        // With several workers a clip keeps decoding on the worker that decoded it
        // last, where its reference pictures are still in cache; the others convert.
        VideoClip* best = nullptr;
        bool convert = false;
        if (m_wantedWorkers > 1)
            for (VideoClip* c : m_clips)
                if (c->m_lastDecoder == index && c->CanDecodeLocked() &&
                    (!best || c->PriorityLocked() < best->PriorityLocked()))
                    best = c;
        // Otherwise converting comes first: it turns decoded pictures into frames the
        // main thread is waiting for. Then decoding, for the clip with the fewest in hand.
        if (!best) {
            for (VideoClip* c : m_clips) {
                if (c->ConvertibleLocked()) {
                    if (!convert || c->PriorityLocked() < best->PriorityLocked()) best = c;
                    convert = true;
                } else if (!convert && c->CanDecodeLocked() &&
                           (!best || c->PriorityLocked() < best->PriorityLocked())) {
                    best = c;
                }
            }
        }
        if (!best) {
            ++m_idle;
            m_wake.wait(lk);
            --m_idle;
            continue;
        }
        VideoClip::Task task = best->TakeTaskLocked(convert);
        if (!convert) best->m_lastDecoder = index;
        // Workers wake one another only while work is left over (a decoded frame
        // to convert beside the next decode, say), not on every task.
        if (m_idle > 0 && AnyWorkLocked()) m_wake.notify_one();
        lk.unlock();
        best->RunTask(task);
        lk.lock();
        // Work a task opens up is this worker's to find on its next pass; what it
        // cannot take then wakes another worker there.
        if (best->FinishTaskLocked(task)) {
            // Woken under the lock, the waiter would only block again on it.
            lk.unlock();
            m_done.notify_all();
            lk.lock();
        }
    }
}

} // namespace qxplat
