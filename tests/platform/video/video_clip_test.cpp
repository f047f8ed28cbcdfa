#include "platform/video/video_encode.h"
#include "platform/video/video_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/theora_header.h"

using qxplat::VideoClip;
using qxplat::VideoEncodeSettings;
using qxplat::VideoFrame;
using qxplat::VideoManager;
using qxplat::VideoMemorySource;

namespace {

struct Rgb {
    int r, g, b;
};

// Ten clearly different colours, one per frame, so a frame shows which one it is.
const std::array<Rgb, 10> kColours = {{{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {235, 235, 235},
                                       {20, 20, 20}, {230, 220, 40}, {40, 210, 220}, {210, 40, 200},
                                       {128, 128, 128}, {240, 140, 30}}};
constexpr int kTolerance = 10;

// Left half the frame's colour, right half a grey level that a holder would read as alpha.
int AlphaOf(int frame) { return 25 * frame; }

std::vector<uint8_t> MakeClip(VideoEncodeSettings s, int frames) {
    std::vector<uint8_t> bytes;
    const bool ok = qxplat::EncodeTheoraClip(s, frames, [&](int i, uint8_t* rgb) {
        const Rgb c = kColours[static_cast<size_t>(i) % kColours.size()];
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                uint8_t* p = rgb + (static_cast<size_t>(y) * s.width + x) * 3;
                const bool left = x < s.width / 2;
                p[0] = static_cast<uint8_t>(left ? c.r : AlphaOf(i % 10));
                p[1] = static_cast<uint8_t>(left ? c.g : AlphaOf(i % 10));
                p[2] = static_cast<uint8_t>(left ? c.b : AlphaOf(i % 10));
            }
    }, &bytes);
    EXPECT_TRUE(ok);
    return bytes;
}

VideoEncodeSettings Settings(int w, int h, int fpsNum, int fpsDen = 1, bool audio = false, int keyInterval = 64) {
    VideoEncodeSettings s;
    s.width = w;
    s.height = h;
    s.fpsNumerator = fpsNum;
    s.fpsDenominator = fpsDen;
    s.quality = 63;
    s.keyframeInterval = keyInterval;
    s.withAudio = audio;
    return s;
}

Rgb PixelAt(const VideoFrame* f, int bpp, int x, int y) {
    const uint8_t* p = f->GetBuffer() + (static_cast<size_t>(y) * f->GetStride() + x) * bpp;
    return {p[2], p[1], p[0]};
}

void ExpectNear(Rgb got, Rgb want, const char* where, int tolerance = kTolerance) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << where;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << where;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << where;
}

class VideoClipTest : public ::testing::Test {
protected:
    VideoClip* Open(const std::vector<uint8_t>& bytes, qxplat::VideoOutputMode mode = qxplat::kVideoOutputBGR,
                    bool pow2 = false) {
        auto* src = new VideoMemorySource(bytes.data(), bytes.size());
        VideoClip* clip = m_manager.CreateVideoClip(src, mode, 0, pow2);
        if (!clip) delete src;  // a refused source stays the caller's
        return clip;
    }
    // Waits until the queue holds all it can, so what follows does not depend on the worker's pace.
    static void Settle(VideoClip* clip) { ASSERT_TRUE(clip->WaitForFrames(VideoManager::kDefaultPrecached, 10000)); }
    // The frame number due now, -1 for none.
    static int Due(VideoClip* clip) {
        Settle(clip);
        VideoFrame* f = clip->GetNextFrame();
        return f ? f->GetFrameNumber() : -1;
    }

    VideoManager m_manager{1};
};

} // namespace

TEST_F(VideoClipTest, ClipInformationComesFromTheStream) {
    struct Case {
        int w, h, fpsNum, fpsDen, frames;
        bool audio;
        bool pow2;
        int stride;
    };
    const Case cases[] = {
        {64, 48, 10, 1, 10, false, false, 64},
        {64, 48, 25, 1, 5, true, false, 64},     // the Vorbis track's headers are read, its sound ignored
        {33, 17, 30000, 1001, 3, false, true, 64},  // picture smaller than the coded frame, power-of-two rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " audio " << c.audio);
        VideoClip* clip = Open(MakeClip(Settings(c.w, c.h, c.fpsNum, c.fpsDen, c.audio), c.frames),
                               qxplat::kVideoOutputBGR, c.pow2);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetWidth(), c.w);
        EXPECT_EQ(clip->GetHeight(), c.h);
        EXPECT_EQ(clip->GetStride(), c.stride);
        EXPECT_EQ(clip->GetNumFrames(), c.frames);
        EXPECT_DOUBLE_EQ(clip->GetFPS(), static_cast<double>(c.fpsNum) / c.fpsDen);
        EXPECT_DOUBLE_EQ(clip->GetDuration(), c.frames * static_cast<double>(c.fpsDen) / c.fpsNum);
        EXPECT_EQ(clip->HasAudio(), c.audio);
        EXPECT_EQ(clip->GetAudioChannels(), c.audio ? 1 : 0);
        m_manager.DestroyVideoClip(clip);
    }
    EXPECT_EQ(m_manager.GetClipCount(), 0);
}

TEST_F(VideoClipTest, FramesDecodeToTheirColoursInEveryLayout) {
    struct Coding {
        const char* what;
        int shiftX, shiftY, picX, picY;
    };
    const Coding codings[] = {
        {"4:2:0", 1, 1, 0, 0},
        {"4:2:0, picture at an odd offset", 1, 1, 3, 5},
        {"4:2:2", 1, 0, 0, 0},
        {"4:4:4, picture offset", 0, 0, 7, 2},
    };
    for (const Coding& c : codings) {
        VideoEncodeSettings s = Settings(64, 48, 10, 1, false, 4);
        s.chromaShiftX = c.shiftX;
        s.chromaShiftY = c.shiftY;
        s.pictureX = c.picX;
        s.pictureY = c.picY;
        const std::vector<uint8_t> bytes = MakeClip(s, 10);
        // One worker converts each picture as it decodes it; with several, pictures
        // the vector converters do not take are copied and converted by another worker.
        for (auto [mode, workers] : {std::pair{qxplat::kVideoOutputBGR, 1}, std::pair{qxplat::kVideoOutputBGRA, 1},
                                     std::pair{qxplat::kVideoOutputBGR, 3}}) {
            m_manager.SetNumWorkerThreads(workers);
            const int bpp = mode == qxplat::kVideoOutputBGRA ? 4 : 3;
            SCOPED_TRACE(testing::Message() << c.what << ", " << bpp << " bytes, " << workers << " workers");
            VideoClip* clip = Open(bytes, mode);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->GetBytesPerPixel(), bpp);
            for (int i = 0; i < 10; ++i) {
                SCOPED_TRACE(i);
                Settle(clip);
                VideoFrame* f = clip->GetNextFrame();
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->GetFrameNumber(), i);
                EXPECT_EQ(f->GetWidth(), 64);
                EXPECT_EQ(f->GetHeight(), 48);
                // Corners and the middle of each half.
                for (auto [x, y] : {std::pair{0, 0}, std::pair{20, 30}, std::pair{24, 47}})
                    ExpectNear(PixelAt(f, bpp, x, y), kColours[static_cast<size_t>(i)], "colour half");
                const int a = AlphaOf(i);
                for (auto [x, y] : {std::pair{40, 0}, std::pair{63, 47}})
                    ExpectNear(PixelAt(f, bpp, x, y), {a, a, a}, "alpha half");
                // Two pixels either side of the seam: a picture offset left unapplied moves
                // the seam further than that. Coding ringing there needs a looser bound.
                ExpectNear(PixelAt(f, bpp, 29, 20), kColours[static_cast<size_t>(i)], "left of seam", 28);
                ExpectNear(PixelAt(f, bpp, 34, 20), {a, a, a}, "right of seam", 28);
                if (bpp == 4) {
                    EXPECT_EQ(f->GetBuffer()[3 + 4 * 40], 255);
                }
                clip->PopFrame();
                m_manager.Update(0.1f);
            }
            m_manager.DestroyVideoClip(clip);
        }
    }
}

TEST_F(VideoClipTest, ClockDecidesWhichFrameIsDueAndDropsLateOnes) {
    // 8 frames per second: every frame time and step below is exact in binary.
    VideoClip* clip = Open(MakeClip(Settings(32, 32, 8), 10));
    ASSERT_NE(clip, nullptr);
    struct Step {
        enum Op { Advance, Pause, Play, Speed } op;
        float value;
        int due;     // frame expected after the step, -1 none
        bool pop;    // pop it
        int dropped; // total dropped so far
    };
    const Step steps[] = {
        {Step::Advance, 0, 0, true, 0},
        {Step::Advance, 0.0625f, -1, false, 0},  // frame 1 is due at 0.125
        {Step::Advance, 0.0625f, 1, true, 0},
        // Clock 0.625: frames 2 and 3 ended over 0.1 s ago; 4 just ended and still shows.
        {Step::Advance, 0.5f, 4, true, 2},
        {Step::Advance, 0, 5, true, 2},          // one frame per update catches up
        {Step::Pause, 0, -1, false, 2},
        {Step::Advance, 1.0f, -1, false, 2},     // a paused clock stands still
        {Step::Play, 0, -1, false, 2},
        {Step::Speed, 2, -1, false, 2},
        {Step::Advance, 0.0625f, 6, true, 2},    // twice as fast: 0.75
        {Step::Speed, 1, -1, false, 2},
        {Step::Advance, 0.0625f, -1, false, 2},  // 0.8125: frame 7 at 0.875 not yet
        {Step::Advance, 0.0625f, 7, true, 2},
        {Step::Advance, 0.125f, 8, true, 2},
        {Step::Advance, 0.125f, 9, true, 2},     // the last frame, shown until 1.25
    };
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::Advance: m_manager.Update(s.value); break;
        case Step::Pause: clip->Pause(); break;
        case Step::Play: clip->Play(); break;
        case Step::Speed: clip->SetPlaybackSpeed(s.value); break;
        }
        ASSERT_EQ(Due(clip), s.due);
        if (s.pop) clip->PopFrame();
        EXPECT_EQ(clip->GetDroppedFrameCount(), s.dropped);
        EXPECT_FALSE(clip->IsDone());
    }
    m_manager.Update(0.125f);
    Settle(clip);
    EXPECT_TRUE(clip->IsDone());
    EXPECT_DOUBLE_EQ(clip->GetTimePosition(), 1.25);
    m_manager.DestroyVideoClip(clip);
}

// A program too slow for the clip: its clock passes the clip's end in one
// step. The late frames go, but each time the newest one queued is shown, so
// the clip ends on its last picture instead of showing nothing at all.
TEST_F(VideoClipTest, AClockPastTheEndStillShowsTheLastPicture) {
    VideoClip* clip = Open(MakeClip(Settings(32, 32, 8), 10));
    ASSERT_NE(clip, nullptr);
    m_manager.Update(0);
    ASSERT_EQ(Due(clip), 0);
    clip->PopFrame();
    m_manager.Update(2.0f);  // the clip lasts 1.25 s
    int last = -1, shown = 0;
    for (int i = 0; i < 20 && !clip->IsDone(); ++i) {
        const int due = Due(clip);
        if (due < 0)
            break;
        EXPECT_GT(due, last) << "frames come in order";
        last = due;
        ++shown;
        clip->PopFrame();
    }
    EXPECT_EQ(last, 9);
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, 9) << "late frames are still dropped";
    Settle(clip);
    EXPECT_TRUE(clip->IsDone());
    m_manager.DestroyVideoClip(clip);
}

TEST_F(VideoClipTest, SeekStopAndRestartResumeAtTheRightFrame) {
    // Keyframes every 4 frames: seeking to 6 must decode from 4 to get frame 6 right.
    VideoClip* clip = Open(MakeClip(Settings(32, 32, 8, 1, false, 4), 10));
    ASSERT_NE(clip, nullptr);
    clip->Pause();
    struct Case {
        double seconds;
        int frame;  // -1: nothing more to show
        double clock;
    };
    const Case cases[] = {{0.5, 4, 0.5}, {0.8, 6, 0.8}, {0.74, 5, 0.74}, {0.0, 0, 0.0},
                          {1.2, 9, 1.2}, {-3.0, 0, 0.0}, {99.0, -1, 1.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Settle(clip);  // a seek with decoding in flight is the harder one
        clip->Seek(c.seconds);
        EXPECT_DOUBLE_EQ(clip->GetTimePosition(), c.clock);
        Settle(clip);
        VideoFrame* f = clip->GetNextFrame();
        if (c.frame < 0) {
            EXPECT_EQ(f, nullptr);
            EXPECT_TRUE(clip->IsDone());
            continue;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetFrameNumber(), c.frame);
        ExpectNear(PixelAt(f, 3, 4, 4), kColours[static_cast<size_t>(c.frame)], "after seek");
        clip->PopFrame();
    }

    clip->Play();
    clip->Seek(0.5);
    clip->Stop();
    EXPECT_TRUE(clip->IsPaused());
    EXPECT_EQ(Due(clip), 0);

    // Looping goes on past the end with the clock running on; frame numbers start over.
    clip->SetAutoRestart(true);
    clip->Play();
    std::vector<int> shown;
    for (int i = 0; i < 14; ++i) {
        const int due = Due(clip);
        shown.push_back(due);
        if (due >= 0) clip->PopFrame();
        m_manager.Update(0.125f);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(clip->GetTimePosition(), 0.5);
    EXPECT_FALSE(clip->IsDone());

    clip->Restart();
    EXPECT_FALSE(clip->IsPaused());
    EXPECT_EQ(Due(clip), 0);
    m_manager.DestroyVideoClip(clip);
}

TEST_F(VideoClipTest, BrokenOrCutFilesFailCleanly) {
    const std::vector<uint8_t> whole = MakeClip(Settings(32, 32, 8, 1, true), 10);
    // Same headers, one frame: what lies beyond its size in the whole clip is picture data.
    const size_t start = MakeClip(Settings(32, 32, 8, 1, true), 1).size();
    ASSERT_LT(start, whole.size());
    // Garbage and a stream that stops inside the headers are refused.
    const std::vector<uint8_t> garbage(5000, 0x5A);
    EXPECT_EQ(Open({}), nullptr);
    EXPECT_EQ(Open(garbage), nullptr);
    for (size_t cut : {size_t{4}, size_t{27}, size_t{60}, size_t{200}})
        EXPECT_EQ(Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut))), nullptr)
            << cut;
    // Cut in the picture data: whatever frames are whole play, and the clip ends.
    int opened = 0;
    for (size_t cut : {start + (whole.size() - start) / 3, start + (whole.size() - start) * 2 / 3, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        // Damage a byte inside the data as well.
        part[(start + part.size()) / 2] ^= 0xFF;
        VideoClip* clip = Open(part);
        if (!clip) continue;
        ++opened;
        EXPECT_LT(clip->GetNumFrames(), 10);
        EXPECT_GE(clip->GetNumFrames(), 1);
        for (int i = 0; i < 40 && !clip->IsDone(); ++i) {
            if (Due(clip) >= 0) clip->PopFrame();
            m_manager.Update(0.125f);
        }
        EXPECT_TRUE(clip->IsDone());
        m_manager.DestroyVideoClip(clip);
    }
    EXPECT_GE(opened, 2);
    // A mode the layer does not produce is refused without taking the source.
    VideoMemorySource src(whole.data(), whole.size());
    EXPECT_EQ(m_manager.CreateVideoClip(&src, static_cast<qxplat::VideoOutputMode>(2)), nullptr);
    EXPECT_EQ(m_manager.CreateVideoClip(nullptr, qxplat::kVideoOutputBGR), nullptr);
}

TEST_F(VideoClipTest, AbsurdFrameSizesAndRatesAreRefusedBeforeDecoding) {
    // The decoder sizes its buffers by the coded frame, so a header claiming a
    // huge frame around a small picture must be refused before it allocates;
    // a frame rate far out of reason is no playable clip either.
    struct Case {
        const char* what;
        std::vector<std::pair<qxtest::TheoraField, uint32_t>> fields;
        bool opens;
    };
    const Case cases[] = {
        {"as encoded", {{qxtest::kTheoraFpsNumerator, 10}}, true},
        {"16384 x 16384 frame", {{qxtest::kTheoraFrameBlocksWide, 1024}, {qxtest::kTheoraFrameBlocksHigh, 1024}}, false},
        {"4080 x 1044496 frame", {{qxtest::kTheoraFrameBlocksWide, 255}, {qxtest::kTheoraFrameBlocksHigh, 65281}}, false},
        {"8448 wide frame, the largest", {{qxtest::kTheoraFrameBlocksWide, 528}}, true},
        {"8464 wide frame", {{qxtest::kTheoraFrameBlocksWide, 529}}, false},
        {"4294967295 frames a second", {{qxtest::kTheoraFpsNumerator, 0xFFFFFFFFu}}, false},
        {"1000 frames a second", {{qxtest::kTheoraFpsNumerator, 1000}}, true},
        {"a frame every 4294967295 seconds", {{qxtest::kTheoraFpsNumerator, 1}, {qxtest::kTheoraFpsDenominator, 0xFFFFFFFFu}}, false},
        {"no frames a second", {{qxtest::kTheoraFpsNumerator, 0}}, false},
    };
    const std::vector<uint8_t> clip = MakeClip(Settings(32, 16, 10), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = clip;
        for (const auto& [field, value] : c.fields)
            ASSERT_TRUE(qxtest::SetTheoraField(bytes, field, value));
        VideoClip* opened = Open(bytes);
        EXPECT_EQ(opened != nullptr, c.opens);
        if (opened)
            m_manager.DestroyVideoClip(opened);
    }
}

TEST(VideoManagerWorkers, WorkerCountFollowsRequestsWhileClipsDecode) {
    const std::vector<uint8_t> bytes = MakeClip(Settings(48, 32, 25), 30);
    auto manager = std::make_unique<VideoManager>(0);
    EXPECT_EQ(manager->GetNumWorkerThreads(), 1);
    std::vector<VideoClip*> clips;
    for (int i = 0; i < 3; ++i) {
        auto* src = new VideoMemorySource(bytes.data(), bytes.size());
        clips.push_back(manager->CreateVideoClip(src, qxplat::kVideoOutputBGRA, 3));
        ASSERT_NE(clips.back(), nullptr);
    }
    // Changing the count while the workers are busy; each clip still gets every frame in order.
    const int counts[] = {4, 7, 2, 1, 3};
    const int expected[] = {4, 4, 2, 1, 3};
    std::vector<int> next(clips.size(), 0);
    for (int round = 0; round < 30; ++round) {
        if (round % 6 == 0) {
            manager->SetNumWorkerThreads(counts[round / 6]);
            EXPECT_EQ(manager->GetNumWorkerThreads(), expected[round / 6]);
        }
        manager->Update(0.04f);
        for (size_t c = 0; c < clips.size(); ++c) {
            ASSERT_TRUE(clips[c]->WaitForFrames(3, 10000));
            while (VideoFrame* f = clips[c]->GetNextFrame()) {
                EXPECT_EQ(f->GetFrameNumber(), next[c]);
                next[c] = f->GetFrameNumber() + 1;
                clips[c]->PopFrame();
            }
        }
    }
    for (int n : next) EXPECT_EQ(n, 30);
    // Seeking while several workers decode and convert: pictures of the old position never show.
    for (int round = 0; round < 4; ++round)
        for (size_t c = 0; c < clips.size(); ++c) {
            const int target = static_cast<int>(5 * c + 3 * round);
            clips[c]->Seek(target * 0.04 + 0.01);
            ASSERT_TRUE(clips[c]->WaitForFrames(3, 10000));
            VideoFrame* f = clips[c]->GetNextFrame();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetFrameNumber(), target);
            clips[c]->PopFrame();
        }
    // A clip destroyed while it may be decoding, and two left open for the manager to free.
    manager->DestroyVideoClip(clips[0]);
    EXPECT_EQ(manager->GetClipCount(), 2);
    manager.reset();
}
