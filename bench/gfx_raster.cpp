// The reference 2D scene: a 1024 x 768 virtual screen cleared, six full-screen
// textured quads alpha-blended with bilinear filtering, then 2,000 additive
// 16 x 16 particles. At 1024 x 768 on one thread it is drawn through the
// software device with its fast paths, through its general path, and through
// SDL2's own software renderer. Full screen on a 1920 x 1080 display, the
// virtual screen maps onto a 1440 x 1080 viewport (every picture scaled by
// 1.40625): the device draws it on 1, 2 and 4 raster threads, SDL's software
// renderer draws the same scaled triangles. Each figure is printed with its
// ratio to SDL's time for the same picture; the last line, the ratio at 1024 x 768.
// The particles turned, each by an angle of its own, are timed alone as well.
// The device runs with the widest span loops the processor has; each narrower
// variant is timed as well, to show what the dispatch is worth.

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_span.h"
#include "tests/support/gfx_harness.h"

using namespace qxplat;

namespace {

constexpr int kW = 1024, kH = 768, kLayers = 6, kParticles = 2000, kP = 16;

// Where the virtual screen lands: a target and the viewport within it.
struct Screen {
    int targetW, targetH;
    int x, y, w, h;
    float Scale() const { return static_cast<float>(w) / kW; }
};
constexpr Screen kWindowed{kW, kH, 0, 0, kW, kH};
constexpr Screen kFullScreen{1920, 1080, 240, 0, 1440, 1080};

struct Particle {
    int x, y;
    uint32_t color;
};

std::vector<Particle> MakeParticles() {
    std::vector<Particle> p;
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 214013u + 2531011u;
        return (s >> 16) & 0x7FFF;
    };
    for (int i = 0; i < kParticles; ++i) {
        int x = static_cast<int>(next() % (kW - kP)), y = static_cast<int>(next() % (kH - kP));
        p.push_back({x, y, 0xC0000000u | (next() & 0xFF) << 16 | (next() & 0xFF) << 8 | 0xFF});
    }
    return p;
}

std::vector<uint32_t> LayerPixels(int w, int h, int seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(((x + seed * 37) & 0xFF) << 24 |
                                                                       ((x ^ y) & 0xFF) << 16 | (y & 0xFF) << 8 | seed);
    return px;
}

std::vector<uint32_t> ParticlePixels() {
    std::vector<uint32_t> px(kP * kP);
    for (int y = 0; y < kP; ++y)
        for (int x = 0; x < kP; ++x) {
            int dx = 2 * x - kP + 1, dy = 2 * y - kP + 1;
            int a = std::max(0, 255 - (dx * dx + dy * dy) * 255 / (kP * kP));
            px[y * kP + x] = static_cast<uint32_t>(a) << 24 | 0xFFFFFF;
        }
    return px;
}

// What the device's scenes share: the virtual screen's viewport on the target,
// the raster threads, the particle texture, the states a frame starts from and
// the particles added at its end.
class SceneDevice {
protected:
    SceneDevice(const Screen& screen, int threads)
        : m_h(static_cast<UINT>(screen.targetW), static_cast<UINT>(screen.targetH)) {
        m_dev = m_h.Dev();
        m_dev->SetRasterThreads(threads);
        const D3DVIEWPORT9 viewport{static_cast<DWORD>(screen.x), static_cast<DWORD>(screen.y),
                                    static_cast<DWORD>(screen.w), static_cast<DWORD>(screen.h), 0.0f, 1.0f};
        m_dev->SetViewport(&viewport);
        // Positions stay in virtual-screen pixels; the projection maps them onto the viewport.
        m_h.SetPixelProjection(kW, kH);
        m_particle = m_h.Texture(kP, kP, ParticlePixels());
    }
    ~SceneDevice() {
        m_dev->SetTexture(0, nullptr);
        m_particle->Release();
    }
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;

    // The target cleared; the texture times the diffuse colour, bilinear
    // filtering and blending by the source's alpha.
    void BeginFrame(bool fast) {
        m_dev->SetFastPaths(fast);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_dev->BeginScene();
        m_h.TextureTimesDiffuse();
        m_dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        m_dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
        m_dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    }
    // The particles (a triangle list) added over what is drawn; returns once the frame is drawn.
    void EndFrameWithParticles(const std::vector<CVertexCT1>& verts) {
        m_dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        m_dev->SetTexture(0, m_particle);
        m_dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(verts.size() / 3), verts.data(),
                               sizeof(CVertexCT1));
        m_dev->EndScene();
        m_h.WaitForFrame();
    }

    qxtest::GfxHarness m_h;
    GfxDevice* m_dev = nullptr;
    GfxTexture* m_particle = nullptr;
};

class DeviceScene : SceneDevice {
public:
    explicit DeviceScene(const Screen& screen = kWindowed, int threads = 1) : SceneDevice(screen, threads) {
        for (int i = 0; i < kLayers; ++i) m_layers.push_back(m_h.Texture(1024, 1024, LayerPixels(1024, 1024, i)));
        for (const Particle& p : MakeParticles()) {
            float l = p.x - 0.5f, t = p.y - 0.5f, r = l + kP, b = t + kP;
            CVertexCT1 q[6] = {{l, b, 0, p.color, 0, 1}, {l, t, 0, p.color, 0, 0}, {r, b, 0, p.color, 1, 1},
                               {l, t, 0, p.color, 0, 0}, {r, t, 0, p.color, 1, 0}, {r, b, 0, p.color, 1, 1}};
            m_particleVerts.insert(m_particleVerts.end(), q, q + 6);
        }
    }
    ~DeviceScene() {
        m_dev->SetTexture(0, nullptr);
        for (GfxTexture* t : m_layers) t->Release();
    }

    void Frame(bool fast) {
        BeginFrame(fast);
        m_dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        const float l = -0.5f, t = -0.5f, r = kW - 0.5f, b = kH - 0.5f, vmax = float(kH) / 1024;
        CVertexCT1 quad[4] = {{l, b, 0, 0xFFFFFFFF, 0, vmax}, {l, t, 0, 0xFFFFFFFF, 0, 0},
                              {r, b, 0, 0xFFFFFFFF, 1, vmax}, {r, t, 0, 0xFFFFFFFF, 1, 0}};
        for (GfxTexture* layer : m_layers) {
            m_dev->SetTexture(0, layer);
            m_dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CVertexCT1));
        }
        EndFrameWithParticles(m_particleVerts);
    }

private:
    std::vector<GfxTexture*> m_layers;
    std::vector<CVertexCT1> m_particleVerts;
};

class SdlScene {
public:
    explicit SdlScene(const Screen& screen = kWindowed) : m_screen(screen) {
        m_target = SDL_CreateRGBSurfaceWithFormat(0, screen.targetW, screen.targetH, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = SDL_CreateSoftwareRenderer(m_target);
        for (int i = 0; i < kLayers; ++i) m_layers.push_back(Texture(1024, 1024, LayerPixels(1024, 1024, i)));
        m_particle = Texture(kP, kP, ParticlePixels());
        SDL_SetTextureBlendMode(m_particle, SDL_BLENDMODE_ADD);
        for (const Particle& p : MakeParticles()) {
            const float k = screen.Scale();
            float l = screen.x + p.x * k, t = screen.y + p.y * k, r = l + kP * k, b = t + kP * k;
            SDL_Color c{static_cast<Uint8>(p.color >> 16), static_cast<Uint8>(p.color >> 8),
                        static_cast<Uint8>(p.color), static_cast<Uint8>(p.color >> 24)};
            SDL_Vertex q[6] = {{{l, b}, c, {0, 1}}, {{l, t}, c, {0, 0}}, {{r, b}, c, {1, 1}},
                               {{l, t}, c, {0, 0}}, {{r, t}, c, {1, 0}}, {{r, b}, c, {1, 1}}};
            m_particleVerts.insert(m_particleVerts.end(), q, q + 6);
        }
    }
    ~SdlScene() {
        for (SDL_Texture* t : m_layers) SDL_DestroyTexture(t);
        SDL_DestroyTexture(m_particle);
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_target);
    }
    bool Ok() const { return m_renderer != nullptr; }

    void Frame() {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_Color white{255, 255, 255, 255};
        const float vmax = float(kH) / 1024;
        const float l = static_cast<float>(m_screen.x), t = static_cast<float>(m_screen.y);
        const float r = l + static_cast<float>(m_screen.w), b = t + static_cast<float>(m_screen.h);
        SDL_Vertex quad[6] = {{{l, b}, white, {0, vmax}}, {{l, t}, white, {0, 0}}, {{r, b}, white, {1, vmax}},
                              {{l, t}, white, {0, 0}},    {{r, t}, white, {1, 0}}, {{r, b}, white, {1, vmax}}};
        for (SDL_Texture* layer : m_layers) SDL_RenderGeometry(m_renderer, layer, quad, 6, nullptr, 0);
        SDL_RenderGeometry(m_renderer, m_particle, m_particleVerts.data(), static_cast<int>(m_particleVerts.size()),
                           nullptr, 0);
        SDL_RenderFlush(m_renderer);
    }

private:
    SDL_Texture* Texture(int w, int h, const std::vector<uint32_t>& px) {
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    }

    Screen m_screen;
    SDL_Surface* m_target = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::vector<SDL_Texture*> m_layers;
    SDL_Texture* m_particle = nullptr;
    std::vector<SDL_Vertex> m_particleVerts;
};

// A figure: the mean time of a frame, and the best one (what the machine gives
// when the other programs on it leave it alone for a frame).
struct Timing {
    double mean = 0, best = 0;
};

Timing g_fastMs, g_generalMs, g_sdlMs, g_sdlFullMs;
// Full screen by raster threads: 1, 2 and 4.
constexpr int kThreadCounts[] = {1, 2, 4};
Timing g_fullMs[3];

template <class F>
Timing TimeFrames(benchmark::State& state, F frame) {
    double total = 0, best = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        best = n == 0 ? ms : std::min(best, ms);
        ++n;
    }
    Timing t{n ? total / static_cast<double>(n) : 0, best};
    state.counters["ms_per_frame"] = t.mean;
    state.counters["best_ms"] = t.best;
    return t;
}

void BM_SceneFastPaths(benchmark::State& state) {
    DeviceScene scene;
    g_fastMs = TimeFrames(state, [&] { scene.Frame(true); });
}
BENCHMARK(BM_SceneFastPaths)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SceneGeneralPath(benchmark::State& state) {
    DeviceScene scene;
    g_generalMs = TimeFrames(state, [&] { scene.Frame(false); });
}
BENCHMARK(BM_SceneGeneralPath)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SceneSdlSoftware(benchmark::State& state) {
    SdlScene scene;
    if (!scene.Ok()) {
        state.SkipWithError("SDL software renderer unavailable");
        return;
    }
    g_sdlMs = TimeFrames(state, [&] { scene.Frame(); });
}
BENCHMARK(BM_SceneSdlSoftware)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FullScreen(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    DeviceScene scene(kFullScreen, kThreadCounts[i]);
    g_fullMs[i] = TimeFrames(state, [&] { scene.Frame(true); });
}
BENCHMARK(BM_FullScreen)->DenseRange(0, 2)->ArgName("threads_index")->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FullScreenSdlSoftware(benchmark::State& state) {
    SdlScene scene(kFullScreen);
    if (!scene.Ok()) {
        state.SkipWithError("SDL software renderer unavailable");
        return;
    }
    g_sdlFullMs = TimeFrames(state, [&] { scene.Frame(); });
}
BENCHMARK(BM_FullScreenSdlSoftware)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Small turned sprites, as a level's sparkles: the particles, each turned by an
// angle of its own, added over a cleared full screen on one raster thread, with
// the fast paths (in-texture runs a vector at a time) and through the general
// sampler alone.
class TurnedSparks : SceneDevice {
public:
    TurnedSparks() : SceneDevice(kFullScreen, 1) {
        int i = 0;
        for (const Particle& p : MakeParticles()) {
            const float angle = 0.37f * static_cast<float>(i++), c = std::cos(angle), s = std::sin(angle);
            const float cx = p.x + kP / 2.0f, cy = p.y + kP / 2.0f, h = kP / 2.0f;
            auto at = [&](float x, float y, float u, float v) {
                return CVertexCT1{cx + c * x - s * y, cy + s * x + c * y, 0, p.color, u, v};
            };
            CVertexCT1 q[6] = {at(-h, h, 0, 1), at(-h, -h, 0, 0), at(h, h, 1, 1),
                               at(-h, -h, 0, 0), at(h, -h, 1, 0), at(h, h, 1, 1)};
            m_verts.insert(m_verts.end(), q, q + 6);
        }
    }

    void Frame(bool fast) {
        BeginFrame(fast);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        EndFrameWithParticles(m_verts);
    }

private:
    std::vector<CVertexCT1> m_verts;
};

Timing g_turnedMs[2];

void BM_TurnedSparks(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    TurnedSparks scene;
    g_turnedMs[fast ? 1 : 0] = TimeFrames(state, [&] { scene.Frame(fast); });
}
BENCHMARK(BM_TurnedSparks)->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMillisecond)->MinTime(1.0);

// SDL's time over ours: above 1, we are faster.
double Ratio(double sdl, double ours) { return ours > 0 ? sdl / ours : 0.0; }
double Ratio(const Timing& sdl, const Timing& ours) { return Ratio(sdl.mean, ours.mean); }

struct Variant {
    gfxspan::SpanIsa isa;
    Timing fastMs, generalMs;
};
std::vector<Variant> g_variants;

// The same two scenes with each other span-loop variant this processor can run.
void RegisterVariants() {
    const gfxspan::SpanIsa best = gfxspan::ActiveSpanIsa();
    for (gfxspan::SpanIsa isa : {gfxspan::SpanIsa::kSse2, gfxspan::SpanIsa::kAvx2, gfxspan::SpanIsa::kAvx512}) {
        if (isa == best || !gfxspan::SelectSpanIsa(isa)) continue;
        gfxspan::SelectSpanIsa(best);
        g_variants.push_back({isa, {}, {}});
        size_t i = g_variants.size() - 1;
        std::string name = gfxspan::SpanIsaName(isa);
        for (bool fast : {true, false}) {
            std::string full = (fast ? "BM_SceneFastPaths/" : "BM_SceneGeneralPath/") + name;
            benchmark::RegisterBenchmark(full.c_str(),
                                         [i, fast, best](benchmark::State& state) {
                                             gfxspan::SelectSpanIsa(g_variants[i].isa);
                                             DeviceScene scene;
                                             Timing ms = TimeFrames(state, [&] { scene.Frame(fast); });
                                             (fast ? g_variants[i].fastMs : g_variants[i].generalMs) = ms;
                                             gfxspan::SelectSpanIsa(best);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterVariants();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Variant& v : g_variants)
        std::printf("with %s span loops: fast paths %.3f ms (best %.3f), general path %.3f ms (best %.3f) per frame\n",
                    gfxspan::SpanIsaName(v.isa), v.fastMs.mean, v.fastMs.best, v.generalMs.mean, v.generalMs.best);
    std::printf("span loops: %s\n", gfxspan::SpanIsaName(gfxspan::ActiveSpanIsa()));
    std::printf("full screen 1920 x 1080 (1440 x 1080 viewport, scale 1.40625), SDL software renderer: %.3f ms per frame"
                " (best %.3f)\n",
                g_sdlFullMs.mean, g_sdlFullMs.best);
    const char* fullTargets[] = {" (target < 12)", "", " (target < 5)"};
    for (int i = 0; i < 3; ++i)
        std::printf("full screen, %d thread%s: %.3f ms per frame (best %.3f)%s, ratio SDL software / ours %.2f\n",
                    kThreadCounts[i], kThreadCounts[i] > 1 ? "s" : "", g_fullMs[i].mean, g_fullMs[i].best,
                    fullTargets[i], Ratio(g_sdlFullMs, g_fullMs[i]));
    std::printf("general path: %.3f ms per frame (best %.3f) (target < 8), ratio SDL software / general path %.2f\n",
                g_generalMs.mean, g_generalMs.best, Ratio(g_sdlMs, g_generalMs));
    std::printf("fast paths: %.3f ms per frame (best %.3f) (target < 2.5)\n", g_fastMs.mean, g_fastMs.best);
    std::printf("SDL software renderer: %.3f ms per frame (best %.3f)\n", g_sdlMs.mean, g_sdlMs.best);
    std::printf("turned sparks, full screen, 1 thread: fast paths %.3f ms per frame (best %.3f), general sampler %.3f"
                " (best %.3f)\n",
                g_turnedMs[1].mean, g_turnedMs[1].best, g_turnedMs[0].mean, g_turnedMs[0].best);
    std::printf("ratio SDL software / fast paths: %.2f\n", Ratio(g_sdlMs, g_fastMs));
    return 0;
}
