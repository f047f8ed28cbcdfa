#pragma once
// The engine's video clips: a counted start and stop of the video manager, a
// registry of open clips so that every clip call can check its handle, opening
// a clip from a whole file read through the file layer, and guarded play,
// pause, stop, rewind and frame access. Main thread only; the manager's
// workers see nothing but each clip's memory source.

#include <cstdint>

#include "core/mem_buffer.h"
#include "core/string.h"
#include "platform/video/video_manager.h"

namespace QX20 {

class CGFile;

using VideoClipHandle = qxplat::VideoClip*;

// Filled by VideoClipOpen; all zero and a null clip when opening failed.
struct VideoClipInfo {
    VideoClipHandle clip = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nFrames = 0;
    int32_t nFrameRate = 0;
    float fDuration = 0.0f;
};

// Filled by VideoClipGetFrame. Pixels point into the clip's frame and stay
// valid until VideoClipPopFrame: 3 bytes (blue, green, red) per pixel, or 4
// (an ARGB word) for a clip opened with alpha.
struct VideoFrameInfo {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nStride = 0;  // pixels per row
    const uint8_t* pPixels = nullptr;
};

// A whole clip file in memory, served to the decoder. Owned by its clip once
// the clip exists and used by a worker thread only from then on.
class CSFVMemoryDataSource : public qxplat::VideoDataSource {
public:
    CSFVMemoryDataSource() = default;
    ~CSFVMemoryDataSource() override;

    int read(void* dst, int n) override;
    std::string repr() override { return "SFVMEM:"; }
    void seek(uint64_t pos) override;
    uint64_t size() override { return m_Buffer.GetSize(); }
    uint64_t tell() override { return m_nPos; }

    bool LoadFromMemory(const void* bytes, uint32_t count);
    bool LoadFromFile(CGFile& file);

    CGString m_strName;

private:
    void Empty();

    CGMemBuffer m_Buffer;
    // Kept apart from the buffer's read position, which cannot stand at the end.
    uint64_t m_nPos = 0;
};

// Output modes the engine asks for.
constexpr int kVideoModeBGR = qxplat::kVideoOutputBGR;
constexpr int kVideoModeBGRA = qxplat::kVideoOutputBGRA;

void VideoSystemAddRef();
void VideoSystemRelease();
int VideoSystemGetUserCount();
// The running manager, null while the video system has no users.
qxplat::VideoManager* GetVideoManager();
// Advances every playing clip; the renderer calls it once per frame.
void VideoSystemUpdate(float elapsedSeconds);

bool VideoClipOpen(VideoClipInfo* info, const char16_t* fileName, bool withAlpha);
bool VideoClipIsValid(VideoClipHandle clip);
int VideoClipFindIndex(VideoClipHandle clip);
bool VideoClipUnregisterAt(int index);
// What a holder does to close its clip: destroy it through the manager and unregister it.
bool VideoClipClose(VideoClipHandle clip);

bool VideoClipGetFrame(VideoClipHandle clip, VideoFrameInfo* frame);
bool VideoClipPopFrame(VideoClipHandle clip);
bool VideoClipPlay(VideoClipHandle clip);
bool VideoClipPause(VideoClipHandle clip);
bool VideoClipStop(VideoClipHandle clip);
bool VideoClipRewind(VideoClipHandle clip);
// Moves the clip's clock to the given second (play state kept); false for a
// handle that is not registered.
bool VideoClipSeek(VideoClipHandle clip, float seconds);
// The end-of-clip test, false for a handle that is not registered.
bool VideoClipIsDone(VideoClipHandle clip);

} // namespace QX20
