// Video clips through the clip layer: the file is read through the file layer
// into the engine's memory data source, opened (the first byte picks alpha
// output), played for a frame and closed.

#include "core/file.h"
#include "fuzz/fuzz_common.h"
#include "platform/video/video_manager.h"
#include "render/video/video_system.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const bool alpha = (in.TakeByte() & 1) != 0;
    if (!qxfuzz::PutFile(u"clip.ogv", in.data, in.size))
        return 0;
    VideoSystemAddRef();
    VideoClipInfo info;
    if (VideoClipOpen(&info, u"clip.ogv", alpha)) {
        VideoClipPlay(info.clip);
        info.clip->WaitForFrames(1, 100);
        VideoSystemUpdate(0.05f);
        VideoFrameInfo frame;
        if (VideoClipGetFrame(info.clip, &frame)) {
            if (frame.pPixels && frame.nHeight > 0 && frame.nWidth > 0) {
                const size_t bpp = alpha ? 4 : 3;
                const size_t last =
                    (static_cast<size_t>(frame.nHeight - 1) * frame.nStride + frame.nWidth) * bpp - 1;
                volatile uint8_t touch = frame.pPixels[last];
                (void)touch;
            }
            VideoClipPopFrame(info.clip);
        }
        VideoClipClose(info.clip);
    }
    VideoSystemRelease();
    return 0;
}
