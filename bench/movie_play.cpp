// The sample data's showcase movie played full screen at 1024 x 768 (its
// layers, controllers, particles, animation and clip updated, its chunk
// drawn through the camera, presented) against a bare frame (clear and
// present) in the same run; the last line prints the ratio. The movie starts
// over when it runs out, so every chunk takes its share. Frames are waited for.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "core/file.h"
#include "core/ref_counter.h"
#include "movie/movie.h"
#include "platform/text_convert.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr float kStep = 1.0f / 60.0f;

// The sample data's folders as the game's host makes them current.
class SampleHost : public qxbench::BenchHost {
public:
    SampleHost() : BenchHost(kW, kH) {}
    void SetEffectFolder(bool) override { SetCurrentFolder(m_strEffects.c_str(), true); }
    void SetDataFolder() override { SetCurrentFolder(m_strData.c_str(), true); }

    std::u16string m_strEffects = qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR "/Common/csh");
    std::u16string m_strData = qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR "/Common/data");
};

struct World {
    SampleHost host;
    qxbench::BenchRenderer bench{kW, kH};
    CGMovie* movie = nullptr;
};

World g_world;
qxbench::Ratio g_ratio{"showcase movie at 1024 x 768", "movie frame", "bare clear + present"};

bool SetUp()
{
    World& w = g_world;
    if (!w.bench.MakeFolder("movie"))
        return false;
    // The renderer on the sample host instead of the bench's own.
    const std::u16string folder16 = qxplat::Utf8ToUtf16(w.bench.folder);
    if (!qxplat::InitPlatform())
        return false;
    qxplat::WNDCLASS wc;
    wc.lpfnWndProc = qxplat::DefWindowProc;
    wc.lpszClassName = u"QX_BENCH";
    qxplat::RegisterClass(&wc);
    w.bench.window = qxplat::CreateWindow(u"QX_BENCH", u"bench", qxplat::WS_OVERLAPPEDWINDOW, 0, 0, kW, kH, nullptr);
    w.bench.renderer = QXRender_CreateQXRenderer(&w.host, nullptr, w.bench.window);
    if (!w.bench.renderer)
        return false;
    w.bench.renderer->SetDataFolder();
    w.movie = LoadMovieFile(u"showcase_movie.vs", w.bench.renderer, nullptr, nullptr, nullptr, nullptr);
    if (!w.movie)
        return false;
    w.movie->Play();
    return true;
}

void TearDown()
{
    if (g_world.movie) {
        g_world.movie->Clear();
        g_world.movie->Release();
    }
    g_world.movie = nullptr;
    g_world.bench.Stop();
}

template <class Draw>
void Frames(benchmark::State& state, double* perFrame, Draw&& draw)
{
    CQXRenderer* r = g_world.bench.renderer;
    qxbench::Timed(state, perFrame, [&] {
        r->Clear(1.0f);
        r->BeginScene();
        draw(r);
        r->EndScene();
        r->Present(false);
        qxbench::FinishFrame(r, kW / 2, kH / 2);
    });
}

void MovieFrame(benchmark::State& state)
{
    Frames(state, &g_ratio.fFirstSeconds, [](CQXRenderer* r) {
        CGMovie* movie = g_world.movie;
        r->Update(kStep);
        if (movie->Update(kStep) == nMS_Over) {
            movie->Stop();
            movie->Play();
        }
        movie->DrawInRect(r, CGRect{0, 0, kW, kH});
    });
}

void BareFrame(benchmark::State& state)
{
    Frames(state, &g_ratio.fSecondSeconds, [](CQXRenderer*) {});
}

BENCHMARK(MovieFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qxbench::RunBenchmarks(argc, argv, "movie_play", &SetUp, &TearDown, g_ratio);
}
