// The builder's showcase movie: read and written again it keeps its bytes,
// and played twice headless at fixed ticks it draws the same pictures, its
// chunks change and it ends on the ticks its durations and skip counters give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "core/crt.h"
#include "core/string.h"
#include "movie_media_support.h"
#include "objects/sample_renderer.h"
#include "platform/gfx/gfx_resources.h"
#include "render/renderer.h"
#include "render/video/video_system.h"
#include "support/record_files.h"

using namespace movietest;

namespace {

constexpr float kTick = 1.0f / 64.0f;  // exact in binary: the chunk clocks add up without drift

class ShowcaseMovie : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        objtest::SampleRendererTest::SetUp();
        ASSERT_NE(StartOnSampleData(), nullptr);
        m_r->SetDataFolder();
    }

    CRefPtr<CGMovie> Load()
    {
        return CRefPtr<CGMovie>::Adopt(LoadMovieFile(u"showcase_movie.vs", m_r, nullptr, nullptr, nullptr, nullptr));
    }
    // The CRC-32 of the back buffer's pixels.
    uint32_t FrameCrc() const
    {
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return 0;
        const qxplat::GfxImage& image = back->Image();
        const uint32_t crc = Crc32(image.Argb(), static_cast<size_t>(image.width) * image.height * 4u);
        back->Release();
        return crc;
    }
    uint32_t DrawFrame(CGMovie* movie)
    {
        EXPECT_EQ(m_r->Clear(1.0f), S_OK);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        if (movie) {
            EXPECT_TRUE(movie->DrawInRect(m_r, CGRect{0, 0, 1024, 768}));
        }
        EXPECT_EQ(m_r->EndScene(), S_OK);
        return FrameCrc();
    }
    // Decoder threads must not change a picture: the clip of the current
    // chunk has its coming frames ready before the tick runs.
    static void WaitForClip(CGMovie* movie)
    {
        CGMovieChunk* chunk = movie->PeekChunk(movie->GetCurrentChunkIndex());
        auto* video = chunk ? dynamic_cast<CGVideoMovieLayer*>(chunk->FindLayer(u"clip")) : nullptr;
        if (video && VideoClipIsValid(video->GetClip()))
            video->GetClip()->WaitForFrames(qxplat::VideoManager::kDefaultPrecached, 2000);
    }

    struct Run {
        int changeTick = -1;
        int endTick = -1;
        int expectedChange = -1;
        int expectedEnd = -1;
        std::map<int, uint32_t> crcs;  // by offset: chunk 0 from its first tick, chunk 1 + 1000
    };

    Run Play()
    {
        Run run;
        SeedRandom(1);
        std::srand(1);
        CRefPtr<CGMovie> movie = Load();
        EXPECT_TRUE(movie);
        if (!movie)
            return run;
        movie->Play();
        auto skipped = [&](int chunk) {
            return movie->GetSkipCounter() + movie->PeekChunk(chunk)->GetSkipCounter();
        };
        const int first = skipped(0);
        run.expectedChange = first + static_cast<int>(std::ceil(movie->PeekChunk(0)->GetDuration() / kTick)) + 1;
        int second = 0;
        for (int tick = 1; tick <= 1000 && run.endTick < 0; ++tick) {
            WaitForClip(movie.Get());
            m_r->Update(kTick);
            const int status = movie->Update(kTick);
            if (run.changeTick < 0 && movie->GetCurrentChunkIndex() == 1) {
                run.changeTick = tick;
                second = skipped(1);
                run.expectedEnd = tick + second + static_cast<int>(std::ceil(movie->PeekChunk(1)->GetDuration() / kTick)) + 1;
            }
            if (status == nMS_Over)
                run.endTick = tick;
            const int offset0 = tick - first;
            const int offset1 = run.changeTick < 0 ? -1 : tick - run.changeTick - second;
            if (run.changeTick < 0 && (offset0 == 40 || offset0 == 200))
                run.crcs[offset0] = DrawFrame(movie.Get());
            if (offset1 == 20 || offset1 == 72 || offset1 == 150)
                run.crcs[1000 + offset1] = DrawFrame(movie.Get());
        }
        movie->Clear();
        return run;
    }
};

} // namespace

TEST_F(ShowcaseMovie, ReadAndWrittenAgainItKeepsTheBuildersBytes)
{
    const std::string original = qxtest::ReadFileBytes(QX_SAMPLE_DATA_DIR "/Common/data/showcase_movie.vs");
    ASSERT_FALSE(original.empty());
    CRefPtr<CGMovie> movie = Load();
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->GetChunkCount(), 2);
    // Every layer and controller kind is there.
    int layerKinds = 0, controllerKinds = 0;
    for (int c = 0; c < 2; ++c) {
        CGMovieChunk* chunk = movie->PeekChunk(c);
        for (int i = 0; i < chunk->GetChildCount(); ++i) {
            CRefPtr<CGMovieLayer> layer = CRefPtr<CGMovieLayer>::Adopt(chunk->GetChild(i));
            layerKinds |= 1 << layer->GetKind();
            for (int k = 0; k < layer->GetChildCount(); ++k)
                layerKinds |= 1 << CRefPtr<CGMovieLayer>::Adopt(layer->GetChild(k))->GetKind();
        }
        for (int i = 0; i < chunk->GetControllerCount(); ++i)
            controllerKinds |= 1 << chunk->PeekController(i)->GetKind();
        EXPECT_EQ(chunk->m_arrTimeMarkers.size(), 2u);
    }
    EXPECT_EQ(layerKinds, 0xFF);
    EXPECT_EQ(controllerKinds, 0x3FF);
    // The star inside the box is bound by its path.
    CRefPtr<CGControlable> star = CRefPtr<CGControlable>::Adopt(movie->PeekChunk(0)->FindControllable(u"box\\star"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->GetLinkCount(), 1);
    qxtest::TempDir out;
    EXPECT_EQ(BytesOf(*movie, out), original);
    movie->Clear();
}

TEST_F(ShowcaseMovie, TwoHeadlessRunsDrawTheSamePicturesOnTheMovieClock)
{
    const uint32_t cleared = DrawFrame(nullptr);
    const Run a = Play();
    const Run b = Play();
    EXPECT_EQ(a.changeTick, a.expectedChange);
    EXPECT_EQ(a.endTick, a.expectedEnd);
    EXPECT_EQ(b.changeTick, a.changeTick);
    EXPECT_EQ(b.endTick, a.endTick);
    ASSERT_EQ(a.crcs.size(), 5u);
    EXPECT_EQ(a.crcs, b.crcs);
    for (const auto& [offset, crc] : a.crcs)
        EXPECT_NE(crc, cleared) << offset;
    // The chunks differ, and so do the clip's frames within chunk 1.
    EXPECT_NE(a.crcs.at(200), a.crcs.at(1020));
    EXPECT_NE(a.crcs.at(40), a.crcs.at(200));
    EXPECT_NE(a.crcs.at(1020), a.crcs.at(1150));
}
