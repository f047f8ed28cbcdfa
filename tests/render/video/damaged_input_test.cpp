// Video clips, a valid one encoded here, then cut and corrupted: opening
// succeeds or fails with an empty info, an opened clip decodes on the workers
// and closes, and nothing leaks or overruns (the sanitizers check).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/file.h"
#include "platform/video/video_encode.h"
#include "render/video/video_system.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

constexpr int kW = 32, kH = 16;

struct Variant {
    std::vector<uint8_t> bytes;
    std::string what;
};

// About 100 prefixes, sixteen seeded byte flips, and at int32 positions (every
// one in the first 96 bytes, where the stream headers start, a stride after)
// huge, negative and just-too-large sizes. Each open starts decoding on the
// workers, so the set is kept small.
std::vector<Variant> Damaged(const std::vector<uint8_t>& valid, uint32_t seed = 20240601)
{
    std::vector<Variant> out;
    const size_t n = valid.size();
    for (size_t len = 0; len < n; len += std::max<size_t>(1, n / 100))
        out.push_back({std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(len)),
                       "cut at " + std::to_string(len)});
    std::mt19937 rng(seed);
    for (int i = 0; i < 16 && n > 0; ++i) {
        std::vector<uint8_t> b = valid;
        const size_t at = rng() % n;
        b[at] = static_cast<uint8_t>(b[at] ^ (1 + rng() % 255));
        out.push_back({std::move(b), "flip at " + std::to_string(at)});
    }
    for (size_t at = 0; at + 4 <= n; at += at < 96 ? 1 : std::max<size_t>(1, n / 32)) {
        const uint32_t left = static_cast<uint32_t>(n - at - 4);
        for (uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, left + 1}) {
            std::vector<uint8_t> b = valid;
            for (int k = 0; k < 4; ++k)
                b[at + k] = static_cast<uint8_t>(v >> (8 * k));
            out.push_back({std::move(b), "int32 " + std::to_string(v) + " at " + std::to_string(at)});
        }
    }
    return out;
}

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
    for (const Variant& v : Damaged(clip)) {
        Put("clip.ogv", v.bytes);
        OpenPlayAndClose((++alternate & 1) != 0, v.what, false);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
