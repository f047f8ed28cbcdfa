/*
 * Keeps a process-wide video system alive while it has users. The first user creates the video
 * manager, and every change in the user count resets its worker threads to at most four. Each clip
 * opened here reads its whole file into a memory data source and is registered by handle in a
 * sorted registry. Every clip call checks the handle against that registry before touching the
 * clip. Releasing the last user deletes the manager and empties the registry.
 */
#include "render/video/video_system.h"

#include <climits>
#include <cstring>

#include "core/file.h"
#include "core/typed_array.h"

namespace QX20 {

namespace {

// Orders registry slots by the handle value they hold.
int CompareHandles(const void* keySlot, const void* itemSlot) {
    // The slots hold the clip pointers themselves, and these are compared as plain addresses
    // without being dereferenced.
    const auto a = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(keySlot));
    const auto b = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(itemSlot));
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t g_nVideoUsers = 0;
qxplat::VideoManager* g_pVideoManager = nullptr;
// The clips opened here; the video manager owns them.
CGBorrowedArray<qxplat::VideoClip, CGSortedPtrArray> g_VideoClips(CompareHandles);

// Example: two users get two workers, and seven users get four.
int WorkerCountFor(int users) { return users < 4 ? users : 4; }

} // namespace

// ---- memory data source ----

CSFVMemoryDataSource::~CSFVMemoryDataSource() { m_Buffer.Free(); }

int CSFVMemoryDataSource::read(void* dst, int n) {
    const uint64_t size = m_Buffer.GetSize();
    // An empty buffer, a non-positive count, or a position at or past the end all read nothing.
    if (!dst || n <= 0 || m_nPos >= size || !m_Buffer.GetData())
        return 0;
    const uint64_t left = size - m_nPos;
    // The copy is clamped to what remains. Example: with size 100, position 90 and n 32, ten bytes
    // are copied and the position becomes 100.
    const uint32_t count = static_cast<uint32_t>(left < static_cast<uint64_t>(n) ? left : static_cast<uint64_t>(n));
    std::memcpy(dst, m_Buffer.GetData() + m_nPos, count);
    m_nPos += count;
    return static_cast<int>(count);
}

void CSFVMemoryDataSource::seek(uint64_t pos) {
    // A position at or past the end leaves nothing to read rather than staying where it was.
    const uint64_t size = m_Buffer.GetSize();
    m_nPos = pos < size ? pos : size;
    if (pos < size)
        m_Buffer.SetReadPos(static_cast<uint32_t>(pos));
}

void CSFVMemoryDataSource::Empty() {
    // The whole capacity is zeroed before the buffer is freed, not just the used size.
    if (m_Buffer.GetData())
        std::memset(m_Buffer.GetData(), 0, m_Buffer.GetCapacity());
    m_Buffer.Free();
    m_nPos = 0;
}

bool CSFVMemoryDataSource::LoadFromMemory(const void* bytes, uint32_t count) {
    Empty();
    if (!m_Buffer.Reserve(count))
        return false;
    // The size is reset after reserving, so Append writes from the start. The load succeeds only
    // if all count bytes were appended.
    m_Buffer.SetSize(0);
    return m_Buffer.Append(bytes, count) == count;
}

bool CSFVMemoryDataSource::LoadFromFile(CGFile& file) {
    // Emptying comes first, so a file that is not open leaves the source empty instead of holding
    // older data.
    Empty();
    if (!file.IsOpen())
        return false;
    return file.ReadAll(m_Buffer);
}

// ---- video system ----

void VideoSystemAddRef() {
    // At INT32_MAX the count restarts at 1 instead of overflowing.
    g_nVideoUsers = (g_nVideoUsers == INT32_MAX) ? 1 : g_nVideoUsers + 1;
    const int workers = WorkerCountFor(g_nVideoUsers);
    if (!g_pVideoManager)
        g_pVideoManager = new qxplat::VideoManager(workers);
    else
        g_pVideoManager->SetNumWorkerThreads(workers);
}

void VideoSystemRelease() {
    const int32_t before = g_nVideoUsers;
    // A count of 1 or lower, including 0, tears everything down. This makes an unmatched release
    // harmless.
    if (before <= 1) {
        g_nVideoUsers = 0;
        // Stops the workers and frees every clip still open; their handles leave the registry too.
        delete g_pVideoManager;
        g_pVideoManager = nullptr;
        g_VideoClips.Free();
        return;
    }
    g_nVideoUsers = before - 1;
    if (g_pVideoManager)
        g_pVideoManager->SetNumWorkerThreads(WorkerCountFor(g_nVideoUsers));
}

int VideoSystemGetUserCount() { return g_nVideoUsers; }

qxplat::VideoManager* GetVideoManager() { return g_pVideoManager; }

void VideoSystemUpdate(float elapsedSeconds) {
    if (g_pVideoManager)
        g_pVideoManager->Update(elapsedSeconds);
}

bool VideoClipOpen(VideoClipInfo* info, const char16_t* fileName, bool withAlpha) {
    if (!info)
        return false;
    *info = VideoClipInfo{};
    if (!g_pVideoManager || !fileName || !fileName[0] || !CheckDataFileName(fileName))
        return false;

    CGFile file;
    if (!file.OpenWithFallback(fileName))
        return false;
    // On success the source goes to the clip and is not deleted here.
    auto* source = new CSFVMemoryDataSource;
    const bool loaded = source->LoadFromFile(file);
    file.Close();
    if (!loaded) {
        // Nothing else will ever own the source.
        delete source;
        return false;
    }
    source->m_strName = fileName;
    qxplat::VideoClip* clip = g_pVideoManager->CreateVideoClip(
        source, withAlpha ? qxplat::kVideoOutputBGRA : qxplat::kVideoOutputBGR, 0, false);
    if (!clip) {
        delete source;
        return false;
    }
    if (g_VideoClips.Insert(clip) < 0) {
        // An unregistered clip could never be closed through the registry.
        g_pVideoManager->DestroyVideoClip(clip);
        return false;
    }
    info->clip = clip;
    info->nWidth = clip->GetWidth();
    info->nHeight = clip->GetHeight();
    info->nFrames = clip->GetNumFrames();
    // Whole frames a second, the conversion defined for any rate the layer hands over.
    const double fps = clip->GetFPS();
    // The rate is clamped to between 0 and kMaxFps and then truncated. Example: 29.97 becomes 29,
    // and a negative rate or NaN becomes 0.
    info->nFrameRate = static_cast<int32_t>(fps > qxplat::VideoClip::kMaxFps ? qxplat::VideoClip::kMaxFps : (fps > 0.0 ? fps : 0.0));
    info->fDuration = static_cast<float>(clip->GetDuration());
    return true;
}

bool VideoClipIsValid(VideoClipHandle clip) { return VideoClipFindIndex(clip) >= 0; }

int VideoClipFindIndex(VideoClipHandle clip) {
    // A null handle or an empty registry gives -1 without a lookup.
    if (!clip || g_VideoClips.GetCount() == 0)
        return -1;
    return g_VideoClips.FindIndex(clip);
}

bool VideoClipUnregisterAt(int index) {
    if (index < 0)
        return false;
    return g_VideoClips.RemoveAt(static_cast<uint32_t>(index));
}

bool VideoClipClose(VideoClipHandle clip) {
    if (!g_pVideoManager || !VideoClipIsValid(clip))
        return false;
    g_pVideoManager->DestroyVideoClip(clip);
    // The lookup after destruction compares only the pointer value, so it still finds the slot to
    // unregister.
    return VideoClipUnregisterAt(VideoClipFindIndex(clip));
}

bool VideoClipGetFrame(VideoClipHandle clip, VideoFrameInfo* frame) {
    if (!frame || !VideoClipIsValid(clip))
        return false;
    qxplat::VideoFrame* f = clip->GetNextFrame();
    if (!f)
        return false;
    frame->nWidth = f->GetWidth();
    frame->nHeight = f->GetHeight();
    frame->nStride = f->GetStride();
    // The pixels point into the frame's buffer rather than being copied.
    frame->pPixels = f->GetBuffer();
    return true;
}

bool VideoClipPopFrame(VideoClipHandle clip) {
    if (!VideoClipIsValid(clip))
        return false;
    clip->PopFrame();
    return true;
}

bool VideoClipPlay(VideoClipHandle clip) {
    if (!VideoClipIsValid(clip))
        return false;
    clip->Play();
    return true;
}

bool VideoClipPause(VideoClipHandle clip) {
    if (!VideoClipIsValid(clip))
        return false;
    clip->Pause();
    return true;
}

bool VideoClipStop(VideoClipHandle clip) {
    if (!VideoClipIsValid(clip))
        return false;
    clip->Stop();
    return true;
}

bool VideoClipRewind(VideoClipHandle clip) {
    if (!VideoClipIsValid(clip))
        return false;
    // Stopping first means Restart always begins from a stopped clip.
    clip->Stop();
    clip->Restart();
    return true;
}

bool VideoClipSeek(VideoClipHandle clip, float seconds) {
    if (!VideoClipIsValid(clip))
        return false;
    clip->Seek(seconds);
    return true;
}

// An unknown handle reports the clip as not done.
bool VideoClipIsDone(VideoClipHandle clip) { return VideoClipIsValid(clip) && clip->IsDone(); }

} // namespace QX20
