/*
 * Tests the video system's user count, which decides the number of decode workers and creates and
 * frees the manager. They also cover opening clips from the file layer by name, the sorted
 * registry of handles that every guarded call checks, the memory data source, and how a stream's
 * frame rate becomes whole frames. Each test writes its files into the temporary folder and calls
 * VideoSystemAddRef before opening. TearDown releases every remaining user so the next test starts
 * without a manager.
 */
#include "render/video/video_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/scramble.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "platform/video/video_encode.h"
#include "support/core_records.h"
#include "support/temp_dir.h"
#include "support/theora_header.h"

namespace {

using namespace QX20;

// Six frames at 12 a second give the 0.5 s duration the open reports.
constexpr int kClipW = 32, kClipH = 16, kFrames = 6;

// Frame i: left half red rising with i, right half a grey level (the alpha half a holder would split off).
std::vector<uint8_t> MakeSystemClip() {
    qxplat::VideoEncodeSettings s;
    s.width = kClipW;
    s.height = kClipH;
    s.fpsNumerator = 12;
    s.quality = 63;
    s.withAudio = true;
    std::vector<uint8_t> out;
    // Frame 0 has left red 60 and frame 2 has 120; tests read the left red to tell frames apart.
    EXPECT_TRUE(qxplat::EncodeTheoraClip(s, kFrames, [](int i, uint8_t* rgb) {
        for (int p = 0; p < kClipW * kClipH; ++p) {
            const bool left = (p % kClipW) < kClipW / 2;
            rgb[p * 3] = static_cast<uint8_t>(left ? 60 + 30 * i : 200);
            rgb[p * 3 + 1] = static_cast<uint8_t>(left ? 40 : 200);
            rgb[p * 3 + 2] = static_cast<uint8_t>(left ? 40 : 200);
        }
    }, &out));
    return out;
}

class VideoSystemTest : public qxtest::FileLayerTest {
protected:
    VideoSystemTest() : FileLayerTest(true) {}
    void TearDown() override {
        while (VideoSystemGetUserCount() > 0)
            VideoSystemRelease();
        FileLayerTest::TearDown();
    }
    // Writes through CGFile with scrambling on, so VideoClipOpen must read the scrambled form
    // back. A short write fails the test.
    void PutScrambled(const char16_t* name, const std::vector<uint8_t>& bytes) {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.Create(name));
        ASSERT_EQ(f.Write(static_cast<uint32_t>(bytes.size()), bytes.data()), bytes.size());
    }
    // Waits for the worker, then the frame due now.
    static bool DueFrame(VideoClipHandle clip, VideoFrameInfo* frame) {
        // Waits for the default number of precached frames or the 10000 limit, so a slow decode is
        // not mistaken for no frame.
        clip->WaitForFrames(qxplat::VideoManager::kDefaultPrecached, 10000);
        return VideoClipGetFrame(clip, frame);
    }
};

} // namespace

TEST_F(VideoSystemTest, UsersDecideWorkersAndTheLastOneTakesEverythingDown) {
    Put("clip.ogv", MakeSystemClip());
    VideoClipInfo info;
    info.nWidth = 99;
    info.clip = reinterpret_cast<VideoClipHandle>(&info);
    // The failed open clears the info, overwriting the width of 99 and the non-null handle set
    // beforehand.
    EXPECT_FALSE(VideoClipOpen(&info, u"clip.ogv", false));  // no video system yet
    EXPECT_EQ(info.clip, nullptr);
    EXPECT_EQ(info.nWidth, 0);
    EXPECT_EQ(GetVideoManager(), nullptr);

    const struct {
        bool add;
        int users, workers;
    } steps[] = {{true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {true, 4, 4}, {true, 5, 4}, {false, 4, 4}, {false, 3, 3}};
    for (const auto& s : steps) {
        s.add ? VideoSystemAddRef() : VideoSystemRelease();
        EXPECT_EQ(VideoSystemGetUserCount(), s.users);
        ASSERT_NE(GetVideoManager(), nullptr);
        EXPECT_EQ(GetVideoManager()->GetNumWorkerThreads(), s.workers);
    }
    ASSERT_TRUE(VideoClipOpen(&info, u"clip.ogv", false));
    const VideoClipHandle stale = info.clip;
    EXPECT_EQ(VideoClipFindIndex(stale), 0);
    while (VideoSystemGetUserCount() > 0)
        VideoSystemRelease();
    // The manager freed the clip with itself; the old handle is refused everywhere.
    EXPECT_EQ(GetVideoManager(), nullptr);
    EXPECT_FALSE(VideoClipIsValid(stale));
    EXPECT_EQ(VideoClipFindIndex(stale), -1);
    EXPECT_FALSE(VideoClipPlay(stale));
    EXPECT_FALSE(VideoClipClose(stale));
    // One release too many stays at zero.
    VideoSystemRelease();
    EXPECT_EQ(VideoSystemGetUserCount(), 0);
}

// One clip is stored plainly, only under the fallback .vd, scrambled, and in a search-path folder;
// each opens with the same info. A missing file, 3000 bytes of 0x11, an empty file, an empty name
// and a null name fail with a null clip.
TEST_F(VideoSystemTest, ClipsAreFoundAndReadTheWaysTheFileLayerKeepsThem) {
    const std::vector<uint8_t> clip = MakeSystemClip();
    const std::vector<uint8_t> garbage(3000, 0x11);
    Put("plain.ogv", clip);
    Put("hidden.vd", clip);  // only under the fallback extension
    PutScrambled(u"scrambled.ogv", clip);
    ASSERT_TRUE(qxplat::CreateDirectory(qxplat::Utf8ToUtf16(m_dir / "lang").c_str()));
    Put("lang/searched.ogv", clip);
    ASSERT_TRUE(AddSearchPath(qxplat::Utf8ToUtf16(m_dir / "lang").c_str()));
    Put("garbage.ogv", garbage);
    Put("empty.ogv", {});
    VideoSystemAddRef();

    const struct {
        const char16_t* name;
        bool ok;
    } cases[] = {{u"plain.ogv", true},    {u"hidden.ogv", true},   {u"scrambled.ogv", true},
                 {u"searched.ogv", true}, {u"missing.ogv", false}, {u"garbage.ogv", false},
                 {u"empty.ogv", false},   {u"", false},            {nullptr, false}};
    for (const auto& c : cases) {
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(qxplat::Utf16ToUtf8(c.name ? c.name : u"(null)") + (alpha ? " alpha" : ""));
            VideoClipInfo info;
            ASSERT_EQ(VideoClipOpen(&info, c.name, alpha), c.ok);
            if (!c.ok) {
                EXPECT_EQ(info.clip, nullptr);
                continue;
            }
            EXPECT_EQ(info.nWidth, kClipW);
            EXPECT_EQ(info.nHeight, kClipH);
            EXPECT_EQ(info.nFrames, kFrames);
            EXPECT_EQ(info.nFrameRate, 12);
            EXPECT_FLOAT_EQ(info.fDuration, 0.5f);
            EXPECT_TRUE(VideoClipIsValid(info.clip));

            VideoFrameInfo frame;
            ASSERT_TRUE(DueFrame(info.clip, &frame));
            EXPECT_EQ(frame.nWidth, kClipW);
            EXPECT_EQ(frame.nStride, kClipW);
            // Frame bytes run blue, green, red, plus an alpha byte when asked for. The stride
            // counts pixels, so offsets are multiplied by bytes per pixel. Columns 2 and 29 of row
            // 4 lie well inside the two halves.
            const int bpp = alpha ? 4 : 3;
            const uint8_t* left = frame.pPixels + (4 * kClipW + 2) * bpp;
            const uint8_t* right = frame.pPixels + (4 * kClipW + kClipW - 3) * bpp;
            EXPECT_NEAR(left[2], 60, 10);   // red of a blue, green, red pixel
            EXPECT_NEAR(left[0], 40, 10);
            EXPECT_NEAR(right[1], 200, 10);
            EXPECT_EQ(alpha ? left[3] : 255, 255);
            EXPECT_TRUE(VideoClipPopFrame(info.clip));
            EXPECT_TRUE(VideoClipClose(info.clip));
            EXPECT_FALSE(VideoClipIsValid(info.clip));
        }
    }
    EXPECT_EQ(GetVideoManager()->GetClipCount(), 0);
}

// The clip is paused at 0, so only frame 0 is due. After play and 0.34 s at 12 frames a second,
// frame 2 spans 0.167 to 0.25 s, so red 60 + 30 * 2 = 120 is expected. Stop pauses at the start,
// making frame 0 due again.
TEST_F(VideoSystemTest, GuardedCallsAnswerForRegisteredClipsOnly) {
    Put("clip.ogv", MakeSystemClip());
    VideoSystemAddRef();
    VideoClipInfo a, b;
    ASSERT_TRUE(VideoClipOpen(&a, u"clip.ogv", false));
    ASSERT_TRUE(VideoClipOpen(&b, u"clip.ogv", true));
    // The registry stays sorted by handle, whatever order the clips came in.
    const int ia = VideoClipFindIndex(a.clip), ib = VideoClipFindIndex(b.clip);
    // Index 0 goes to the lower handle address, whichever clip was opened first.
    EXPECT_EQ(ia, a.clip < b.clip ? 0 : 1);
    EXPECT_EQ(ib, 1 - ia);

    VideoClipPause(a.clip);
    VideoFrameInfo frame;
    EXPECT_FALSE(VideoClipGetFrame(a.clip, nullptr));
    ASSERT_TRUE(DueFrame(a.clip, &frame));
    EXPECT_TRUE(VideoClipPopFrame(a.clip));
    EXPECT_FALSE(DueFrame(a.clip, &frame));  // paused at 0: frame 1 is not due
    EXPECT_TRUE(VideoClipPlay(a.clip));
    VideoSystemUpdate(0.34f);
    ASSERT_TRUE(DueFrame(a.clip, &frame));
    // Frame 1 ended over 0.1 s ago and was dropped; frame 2 ended under 0.1 s ago and shows.
    EXPECT_NEAR(frame.pPixels[2], 60 + 30 * 2, 12);
    EXPECT_TRUE(VideoClipStop(a.clip));
    EXPECT_TRUE(a.clip->IsPaused());
    ASSERT_TRUE(DueFrame(a.clip, &frame));
    EXPECT_NEAR(frame.pPixels[2], 60, 12);
    EXPECT_TRUE(VideoClipPlay(a.clip));
    VideoSystemUpdate(1.0f);
    EXPECT_TRUE(VideoClipRewind(a.clip));
    EXPECT_TRUE(a.clip->IsPaused());
    EXPECT_DOUBLE_EQ(a.clip->GetTimePosition(), 0.0);
    EXPECT_FALSE(VideoClipIsDone(a.clip));

    int other = 0;
    const auto bogus = reinterpret_cast<VideoClipHandle>(&other);
    EXPECT_FALSE(VideoClipIsValid(bogus));
    EXPECT_FALSE(VideoClipGetFrame(bogus, &frame));
    EXPECT_FALSE(VideoClipPopFrame(bogus));
    EXPECT_FALSE(VideoClipPlay(bogus));
    EXPECT_FALSE(VideoClipPause(bogus));
    EXPECT_FALSE(VideoClipStop(bogus));
    EXPECT_FALSE(VideoClipRewind(bogus));
    // With two clips registered the valid indexes are 0 and 1.
    EXPECT_FALSE(VideoClipUnregisterAt(-1));
    EXPECT_FALSE(VideoClipUnregisterAt(2));

    // A holder's close: destroy through the manager, then unregister.
    GetVideoManager()->DestroyVideoClip(b.clip);
    // With b gone, a is the only entry and sits at index 0.
    EXPECT_TRUE(VideoClipUnregisterAt(VideoClipFindIndex(b.clip)));
    EXPECT_FALSE(VideoClipIsValid(b.clip));
    EXPECT_TRUE(VideoClipIsValid(a.clip));
    EXPECT_EQ(VideoClipFindIndex(a.clip), 0);
}

// Reads stop at the end: from 8, only 2 of 4 bytes come back, and after a seek to 25 the position
// reads 10. Only the first got bytes of out are compared, so stale bytes after them do not matter.
TEST(VideoMemorySourceTest, ServesItsBytesAndStopsAtTheEnd) {
    CSFVMemoryDataSource src;
    const char bytes[] = "0123456789";
    ASSERT_TRUE(src.LoadFromMemory(bytes, 10));
    EXPECT_EQ(src.size(), 10u);
    EXPECT_EQ(src.repr(), "SFVMEM:");
    char out[16] = {};
    const struct {
        uint64_t seekTo;
        int ask, got;
        const char* text;
        uint64_t tell;
    } cases[] = {{0, 4, 4, "0123", 4}, {8, 4, 2, "89", 10}, {10, 4, 0, "", 10}, {25, 4, 0, "", 10}, {3, 0, 0, "", 3}};
    for (const auto& c : cases) {
        src.seek(c.seekTo);
        EXPECT_EQ(src.read(out, c.ask), c.got) << c.seekTo;
        EXPECT_EQ(std::string(out, static_cast<size_t>(c.got)), c.text);
        EXPECT_EQ(src.tell(), c.tell);
    }
    // Reloading replaces everything, position included.
    ASSERT_TRUE(src.LoadFromMemory("ab", 2));
    EXPECT_EQ(src.size(), 2u);
    EXPECT_EQ(src.read(out, 8), 2);
    CGFile closed;
    // A failed load from an unopened CGFile leaves the source empty, dropping the two bytes loaded
    // before.
    EXPECT_FALSE(src.LoadFromFile(closed));
    EXPECT_EQ(src.size(), 0u);
}

TEST_F(VideoSystemTest, FrameRatesComeInWholeFramesAndAbsurdOnesAreRefused) {
    // The rate a clip states is the stream's own ratio: an absurd one (some
    // four billion frames a second) is refused instead of overflowing the
    // whole-frames conversion.
    const struct {
        uint32_t numerator, denominator;
        bool opens;
        int32_t frameRate;
    } cases[] = {{12, 1, true, 12},   {30000, 1001, true, 29}, {1000, 1, true, 1000},
                 {1, 3, true, 0},     {0xFFFFFFFFu, 1, false, 0}, {0xFFFFFFFFu, 2, false, 0}};
    VideoSystemAddRef();
    const std::vector<uint8_t> clip = MakeSystemClip();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        // Each case patches the rate fields in a fresh copy of the valid clip's Theora header.
        std::vector<uint8_t> bytes = clip;
        ASSERT_TRUE(qxtest::SetTheoraField(bytes, qxtest::kTheoraFpsNumerator, c.numerator));
        ASSERT_TRUE(qxtest::SetTheoraField(bytes, qxtest::kTheoraFpsDenominator, c.denominator));
        Put("rate.ogv", bytes);
        VideoClipInfo info;
        ASSERT_EQ(VideoClipOpen(&info, u"rate.ogv", false), c.opens);
        EXPECT_EQ(info.nFrameRate, c.frameRate);
        if (c.opens) {
            EXPECT_TRUE(VideoClipClose(info.clip));
        } else {
            EXPECT_EQ(info.clip, nullptr);
        }
    }
}
