// One frame of 10,000 general particles (update, then draw through the shared
// vertex buffer in chunks; a system holds at most kMaxLiveParticles, so they
// are split over as many systems as that takes) against a plain loop that
// moves as many points and draws their quads in one device call, in one run;
// the last line prints the ratio, what the particle system costs over the bare
// work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/log.h"
#include "effects/particle_systems.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/renderer.h"

using namespace QX20;
using namespace qxplat;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSize = 4.0f;

struct Point {
    float x, y, vx, vy;
};

struct World {
    qxbench::BenchRenderer bench{kW, kH};
    std::vector<CGeneralParticleSystem*> systems;
    std::vector<Point> points;
    std::vector<CVertexCT1> quads;
};
World g_world;
qxbench::Ratio g_ratio{"10,000 particles per frame", "particle system", "plain loop"};

// Every particle alive for the whole run, spread over the screen, drifting
// under a small force, of a fixed size.
CGeneralParticleSystem* MakeSystem(CQXRenderer* renderer, int count) {
    auto* ps = new CGeneralParticleSystem(renderer);
    ps->m_nParticlesCount = count;
    ps->m_vLifeTime = {1e6f, 1e6f};
    ps->m_vBornWaiting = {0.0f, 0.0f};
    ps->m_rcBornArea = {0.0f, 0.0f, static_cast<float>(kW), static_cast<float>(kH), 0.0f};
    ps->m_vInitVelocity = {};
    ps->m_vInitVelocityDisp = {20.0f, 20.0f, 0.0f};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {};
    ps->m_vGlobalForce = {0.0f, 1.0f, 0.0f};
    ps->m_fInitAngelVelocity = 0.0f;
    ps->m_vStartSize = {kSize, kSize};
    ps->m_vMaxSize = {kSize, kSize};
    ps->m_fInitSizeVelocity = ps->m_fInitSizeVelocityDisp = 0.0f;
    ps->m_fInitSizeAccel = ps->m_fInitSizeAccelDisp = 0.0f;
    auto* m = new qxbench::VertexColourMaterial(renderer);
    ps->SetMaterial(m);
    m->Release();
    ps->Reset();
    ps->Update(kStep, nullptr, nullptr);  // every particle born
    return ps;
}

bool SetUp() {
    World& w = g_world;
    if (!w.bench.Start("particles"))
        return false;
    for (int left = kParticles; left > 0; left -= CGParticleSystemKind::kMaxLiveParticles)
        w.systems.push_back(MakeSystem(w.bench.renderer, std::min(left, CGParticleSystemKind::kMaxLiveParticles)));
    uint32_t s = 777;
    auto next = [&s] {
        s = s * 214013u + 2531011u;
        return static_cast<float>((s >> 16) & 0x7FFF) / 32768.0f;
    };
    for (int i = 0; i < kParticles; ++i)
        w.points.push_back({next() * kW, next() * kH, next() * 40.0f - 20.0f, next() * 40.0f - 20.0f});
    w.quads.resize(static_cast<size_t>(kParticles) * 6);
    return true;
}

void TearDown() {
    for (CGeneralParticleSystem* system : g_world.systems)
        system->Release();
    g_world.systems.clear();
    g_world.bench.Stop();
}

// One timed frame around the work.
template <class Work>
void Frames(benchmark::State& state, double* perFrame, Work&& work) {
    CQXRenderer* r = g_world.bench.renderer;
    qxbench::Timed(state, perFrame, [&] { qxbench::DrawFrame(r, work); });
}

void ParticleSystemFrame(benchmark::State& state) {
    Frames(state, &g_ratio.fFirstSeconds, [](CQXRenderer*) {
        for (CGeneralParticleSystem* system : g_world.systems) {
            system->Update(kStep, nullptr, nullptr);
            system->Draw();
        }
    });
}

void PlainLoopFrame(benchmark::State& state) {
    Frames(state, &g_ratio.fSecondSeconds, [](CQXRenderer* r) {
        CVertexCT1* v = g_world.quads.data();
        for (Point& p : g_world.points) {
            p.vy += 1.0f * kStep;
            p.x += p.vx * kStep;
            p.y += p.vy * kStep;
            const float h = kSize * 0.5f;
            const CVertexCT1 a{p.x - h, p.y - h, 0, 0xFFFFFFFFu, 0, 0}, b{p.x + h, p.y - h, 0, 0xFFFFFFFFu, 1, 0},
                c{p.x + h, p.y + h, 0, 0xFFFFFFFFu, 1, 1}, d{p.x - h, p.y + h, 0, 0xFFFFFFFFu, 0, 1};
            v[0] = a; v[1] = b; v[2] = c;
            v[3] = a; v[4] = c; v[5] = d;
            v += 6;
        }
        r->SetVertexFmt();
        r->SetTextureStates(nullptr);
        r->GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(kParticles * 2), g_world.quads.data(),
                                        sizeof(CVertexCT1));
    });
}

BENCHMARK(ParticleSystemFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainLoopFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return qxbench::RunBenchmarks(argc, argv, "particles", &SetUp, &TearDown, g_ratio);
}
