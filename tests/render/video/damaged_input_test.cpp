// Video clips, a valid one encoded here, then cut and corrupted: opening
// succeeds or fails with an empty info, an opened clip decodes on the workers
// and closes, and nothing leaks or overruns (the sanitizers check).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file.h"
#include "platform/video/video_encode.h"
#include "render/video/video_system.h"
#include "support/core_records.h"
#include "support/damaged_input.h"

namespace {

using namespace QX20;

constexpr int kW = 32, kH = 16;

using Variant = qxtest::DamagedVariant<std::vector<uint8_t>>;

std::vector<uint8_t> MakeClip()
{
    qxplat::VideoEncodeSettings s;
    s.width = kW;
    s.height = kH;
    s.fpsNumerator = 12;
    s.quality = 40;
    s.withAudio = true;
    std::vector<uint8_t> out;
    EXPECT_TRUE(qxplat::EncodeTheoraClip(s, 4, [](int i, uint8_t* rgb) {
        for (int p = 0; p < kW * kH; ++p) {
            rgb[p * 3] = static_cast<uint8_t>(40 * i + p);
            rgb[p * 3 + 1] = static_cast<uint8_t>(p * 3);
            rgb[p * 3 + 2] = 90;
        }
    }, &out));
    return out;
}

class DamagedClip : public qxtest::FileLayerTest {
protected:
    DamagedClip() : FileLayerTest(true) {}
    void SetUp() override
    {
        FileLayerTest::SetUp();
        VideoSystemAddRef();
    }
    void TearDown() override
    {
        while (VideoSystemGetUserCount() > 0)
            VideoSystemRelease();
        FileLayerTest::TearDown();
    }
};

// Opens "clip.ogv" as a clip, lets the workers decode, reads what frame there
// is to its last byte, and closes it. Answers whether the clip opened.
bool OpenPlayAndClose(bool alpha, const std::string& what, bool waitForFrame)
{
    VideoClipInfo info;
    info.nWidth = -1;
    if (!VideoClipOpen(&info, u"clip.ogv", alpha)) {
        EXPECT_TRUE(info.clip == nullptr && info.nWidth == 0 && info.nHeight == 0 && info.nFrames == 0) << what;
        return false;
    }
    EXPECT_TRUE(VideoClipIsValid(info.clip)) << what;
    EXPECT_GT(info.nWidth, 0) << what;
    EXPECT_GT(info.nHeight, 0) << what;
    EXPECT_TRUE(VideoClipPlay(info.clip)) << what;
    if (waitForFrame)
        info.clip->WaitForFrames(1, 5000);
    VideoSystemUpdate(0.05f);
    VideoFrameInfo frame;
    if (VideoClipGetFrame(info.clip, &frame)) {
        EXPECT_NE(frame.pPixels, nullptr) << what;
        EXPECT_GE(frame.nStride, frame.nWidth) << what;
        if (frame.pPixels && frame.nHeight > 0 && frame.nWidth > 0) {
            const size_t bpp = alpha ? 4 : 3;
            const size_t last = (static_cast<size_t>(frame.nHeight - 1) * frame.nStride + frame.nWidth) * bpp - 1;
            volatile uint8_t touch = frame.pPixels[last];
            (void)touch;
        }
        VideoClipPopFrame(info.clip);
    }
    EXPECT_TRUE(VideoClipClose(info.clip)) << what;
    EXPECT_FALSE(VideoClipIsValid(info.clip)) << what;
    return true;
}

TEST_F(DamagedClip, ClipsOpenWholeOrFailEmptyAndCloseCleanly)
{
    const std::vector<uint8_t> clip = MakeClip();
    ASSERT_FALSE(clip.empty());
    Put("clip.ogv", clip);
    for (bool alpha : {false, true})
        ASSERT_TRUE(OpenPlayAndClose(alpha, "valid", true));
    int alternate = 0;
    for (const Variant& v : qxtest::Damaged(clip, {.maxCuts = 100, .denseInts = 96, .intPositions = 32})) {
        Put("clip.ogv", v.bytes);
        OpenPlayAndClose((++alternate & 1) != 0, v.what, false);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
