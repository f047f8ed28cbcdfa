// The worst cases of particle work in one frame: an effect tree whose
// reset clones a pre-warmed emitter 64 times (the reset's processor time,
// then the slowest of the updates after it), one draw of 4,096 particles
// whose quads each cover the whole target (wall time: the raster threads do
// the work), the read of a tree of many long pre-warmed flames (with the
// pre-warm bound and, for comparison, with every pre-warm run whole), 300
// updates of a tree whose reset sends 256 clone events, the reset of a tree
// whose reset asks for tens of thousands of clones of a template that adds
// no particle record (an emitter with an empty pool, an empty container),
// the update in which tens of thousands of children die at once, the reset
// of a tree held one record short of its particle bound that asks for
// 65,536 clones of an emitter (each refused), and the update in which
// thousands of children die and a death handler clones for each, sorting
// the children by depth or not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/bench_support.h"
#include "core/crt.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_container.h"
#include "effects/effect_event.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_particle.h"
#include "effects/effect_static.h"
#include "effects/particle_systems.h"
#include "render/material.h"
#include "render/renderer.h"
#include "tools/sample_data/flame_emitter.h"

using namespace QX20;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kPool = 4096;

qxbench::BenchRenderer g_bench{kW, kH};

CGeneralParticleSystem* MakeSystem(CQXRenderer* renderer, float size, float prewarm)
{
    auto* ps = new CGeneralParticleSystem(renderer);
    ps->m_nParticlesCount = kPool;
    ps->m_vLifeTime = {1.0f, 2.0f};
    ps->m_vBornWaiting = {0.0f, 0.5f};
    ps->m_rcBornArea = {400.0f, 300.0f, 600.0f, 450.0f, 0.0f};
    ps->m_vInitVelocityDisp = {20.0f, 20.0f, 0.0f};
    ps->m_vStartSize = {size, size};
    ps->m_vMaxSize = {size, size};
    ps->m_fInitSizeVelocity = ps->m_fInitSizeVelocityDisp = 0.0f;
    ps->m_fInitSizeAccel = ps->m_fInitSizeAccelDisp = 0.0f;
    ps->m_vColorStart = {1.0f, 0.5f, 0.1f, 0.05f};
    ps->m_vColorEnd = {1.0f, 0.5f, 0.1f, 0.05f};
    ps->SetOnResetForceTimeUpdateTime(prewarm);
    auto* m = new qxbench::VertexColourMaterial(renderer);
    ps->SetMaterial(m);
    m->Release();
    return ps;
}

// An emitter node of one particle, born at once, that dies after half a
// second: a child that dies in the update that follows it.
CRefPtr<CGParticleEffect> MakeOneShotEmitter()
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(nullptr, 4.0f, 0.0f));
    ps->m_nParticlesCount = 1;
    ps->m_vBornWaiting = {0.0f, 0.0f};
    ps->m_vLifeTime = {0.5f, 0.5f};
    ps->m_nMaxLifeCycles = 1;
    ps->Reset();
    auto fx = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
    fx->SetSystem(ps.Get());
    return fx;
}

// A container whose OnReset clones its child `tpl`, made a visible template
// named "flame", `clones` times.
CGEffectContainer* MakeCloningTree(CGEffect* tpl, int clones)
{
    auto* box = new CGEffectContainer;
    box->SetID(u"box");
    tpl->SetID(u"flame");
    tpl->SetFlags(CGEffect::kFlagTemplate | CGEffect::kFlagVisible);
    box->AddChild(tpl);
    box->UpdateFullID();
    auto handler = CRefPtr<CGEffectEventHandler>::Adopt(box->GetOrCreateHandler(u"OnReset"));
    handler->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    for (int i = 0; i < clones; ++i) {
        auto* clone = new CGCloneEffectEvent;
        clone->m_strTemplateSrcID.Assign(u"flame");
        clone->m_nAddrType = CGEffectEvent::kAddrToSelf;
        handler->GetEvents()->Add(clone);
    }
    return box;
}

// The same with an emitter template that runs `system`.
CGEffectContainer* MakeCloningTree(CParticleSystem* system, int clones)
{
    auto flame = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
    flame->SetSystem(system);
    return MakeCloningTree(flame.Get(), clones);
}

// The sample flame's emitter with a pool of 4,096 and a long pre-warm.
CExtParticleSystem* MakeFlame(float prewarm)
{
    auto* ps = new CExtParticleSystem(nullptr);
    ps->m_nParticlesCount = kPool;
    sampledata::SetFlameEmitter(*ps);
    ps->SetOnResetForceTimeUpdateTime(prewarm);
    return ps;
}

// The record of a container holding `copies` of the flame.
void WriteFlameTree(CGMemBuffer& out, int copies, float prewarm)
{
    auto box = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
    box->SetID(u"flames");
    for (int i = 0; i < copies; ++i) {
        auto flame = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
        flame->SetID(u"flame");
        auto ps = CRefPtr<CExtParticleSystem>::Adopt(MakeFlame(prewarm));
        flame->SetSystem(ps.Get());
        box->AddChild(flame.Get());
    }
    out.Reserve(4096);
    out.SetSize(0);
    {
        CGRecord w(out, CGRecord::Mode::Write);
        box->Serialize(w);
    }
    box->Clear();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The tree's work runs on this thread alone: its processor time is the
// figure that other loads on the machine do not stretch.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void CloneResetOfPreWarmedEmitters(benchmark::State& state)
{
    double slowestUpdate = 0.0;
    for (auto _ : state) {
        auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(nullptr, 4.0f, 30.0f));
        auto box = CRefPtr<CGEffectContainer>::Adopt(MakeCloningTree(ps.Get(), 64));
        const double t0 = ThreadSeconds();
        box->Reset();
        state.SetIterationTime(ThreadSeconds() - t0);
        for (int i = 0; i < 60; ++i) {
            const double t1 = ThreadSeconds();
            box->Update(1.0f / 60.0f);
            slowestUpdate = std::max(slowestUpdate, ThreadSeconds() - t1);
        }
        box->Clear();
    }
    state.counters["slowest_update_ms"] = slowestUpdate * 1000.0;
}

void DrawOfHugeQuads(benchmark::State& state)
{
    CQXRenderer* r = g_bench.renderer;
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(r, 5000.0f, 0.0f));
    ps->m_vBornWaiting = {0.0f, 0.0f};
    ps->m_vLifeTime = {1e6f, 1e6f};
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qxbench::DrawFrame(r, [&](CQXRenderer*) { ps->Draw(); });
        state.SetIterationTime(Seconds(t0));
    }
    ps->Clear();
}

// Arguments: flame copies, pre-warm seconds, 1 to run every pre-warm whole
// (as reading did before it was bounded).
void ReadOfWarmFlameTree(benchmark::State& state)
{
    CGMemBuffer bytes;
    WriteFlameTree(bytes, static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
    const int64_t budget = CPrewarmScope::SetBudget(state.range(2) ? INT64_MAX
                                                                   : CParticleSystem::kPrewarmParticleStepsPerScope);
    double slowestUpdate = 0.0;
    for (auto _ : state) {
        SeedRandom(1);
        bytes.SetReadPos(0);
        CGRecord r(bytes, CGRecord::Mode::Read);
        const double t0 = ThreadSeconds();
        auto tree = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
        state.SetIterationTime(ThreadSeconds() - t0);
        for (int i = 0; tree && i < 10; ++i) {
            const double t1 = ThreadSeconds();
            tree->Update(1.0f / 60.0f);
            slowestUpdate = std::max(slowestUpdate, ThreadSeconds() - t1);
        }
        if (tree)
            tree->Clear();
    }
    CPrewarmScope::SetBudget(budget);
    state.counters["record_kb"] = static_cast<double>(bytes.GetSize()) / 1024.0;
    state.counters["slowest_update_ms"] = slowestUpdate * 1000.0;
}

// A container whose reset sends 256 clone events for its flame template;
// then 300 updates. The figures: the mean and slowest update and the live
// particle records the tree ends with.
void UpdatesAfter256CloneEvents(benchmark::State& state)
{
    double slowestUpdate = 0.0, total = 0.0;
    int64_t particles = 0, updates = 0;
    for (auto _ : state) {
        auto ps = CRefPtr<CExtParticleSystem>::Adopt(MakeFlame(0.0f));
        ps->Reset();
        auto box = CRefPtr<CGEffectContainer>::Adopt(MakeCloningTree(ps.Get(), 256));
        box->Reset();
        const double t0 = ThreadSeconds();
        for (int i = 0; i < 300; ++i) {
            const double t1 = ThreadSeconds();
            box->Update(1.0f / 60.0f);
            slowestUpdate = std::max(slowestUpdate, ThreadSeconds() - t1);
        }
        const double spent = ThreadSeconds() - t0;
        state.SetIterationTime(spent);
        total += spent;
        updates += 300;
        particles = 0;
        for (int i = 0; i < box->GetChildCount(); ++i) {
            auto child = CRefPtr<CGEffect>::Adopt(box->GetChild(i));
            if (auto* system = static_cast<CGParticleEffect*>(child.Get())->GetSystem(); system && !child->IsTemplate())
                particles += system->GetParticleCount();
        }
        box->Clear();
    }
    state.counters["mean_update_ms"] = updates ? total / static_cast<double>(updates) * 1000.0 : 0.0;
    state.counters["slowest_update_ms"] = slowestUpdate * 1000.0;
    state.counters["live_particle_records"] = static_cast<double>(particles);
}

// The nodes of the tree, the root included.
int64_t CountNodes(CGEffect* node)
{
    int64_t n = 1;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i));
        if (child)
            n += CountNodes(child.Get());
    }
    return n;
}

// Arguments: the template (0: an emitter whose pool is empty, 1: an empty
// container), the clone events the reset sends. The figures: the reset's
// processor time, the nodes the tree ends with and the update after.
void ResetOfACloneStorm(benchmark::State& state)
{
    const bool container = state.range(0) != 0;
    const int clones = static_cast<int>(state.range(1));
    int64_t nodes = 0;
    double update = 0.0;
    for (auto _ : state) {
        CRefPtr<CGEffect> tpl;
        if (container) {
            tpl = CRefPtr<CGEffect>::Adopt(new CGEffectContainer);
        } else {
            auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(nullptr, 4.0f, 0.0f));
            ps->m_nParticlesCount = 0;
            auto flame = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
            flame->SetSystem(ps.Get());
            tpl = CRefPtr<CGEffect>::Adopt(flame.Detach());
        }
        auto box = CRefPtr<CGEffectContainer>::Adopt(MakeCloningTree(tpl.Get(), clones));
        const double t0 = ThreadSeconds();
        box->Reset();
        state.SetIterationTime(ThreadSeconds() - t0);
        nodes = CountNodes(box.Get());
        const double t1 = ThreadSeconds();
        box->Update(1.0f / 60.0f);
        update = ThreadSeconds() - t1;
        box->Clear();
    }
    state.counters["tree_nodes"] = static_cast<double>(nodes);
    state.counters["update_after_ms"] = update * 1000.0;
}

// Two updates of the box: in the first its one-shot emitters' particles are
// born, in the second they all die; that one's processor time is the
// iteration's. Answers the children left, the box cleared.
int64_t TimeTheDeaths(benchmark::State& state, CGEffectContainer& box)
{
    box.Update(0.01f);
    const double t0 = ThreadSeconds();
    box.Update(1.0f);
    state.SetIterationTime(ThreadSeconds() - t0);
    const int64_t left = box.GetChildCount();
    box.Clear();
    return left;
}

// Arguments: children, 1 when every other one is a static effect that lives
// on. The others are emitters of one particle that all die in the same
// update; the figure is that update's processor time.
void UpdateInWhichManyChildrenDie(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    const bool interleaved = state.range(1) != 0;
    int64_t left = 0;
    for (auto _ : state) {
        auto box = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
        box->SetFlags(box->GetFlags() | CGEffect::kFlagImmortal);
        for (int i = 0; i < children; ++i) {
            CRefPtr<CGEffect> child;
            if (interleaved && i % 2)
                child = CRefPtr<CGEffect>::Adopt(new CGStaticEffect);
            else
                child = CRefPtr<CGEffect>::Adopt(MakeOneShotEmitter().Detach());
            box->AddChild(child.Get());
        }
        left = TimeTheDeaths(state, *box);
    }
    state.counters["children_left"] = static_cast<double>(left);
}

// Arguments: the clone requests of the reset. The tree holds a template
// emitter of 4,096 particles and live emitters of one record fewer than its
// particle bound, so that every request is refused; the figure is the
// reset's processor time.
void ResetOfRefusedCloneStorm(benchmark::State& state)
{
    const int requests = static_cast<int>(state.range(0));
    int64_t clones = 0, particles = 0;
    for (auto _ : state) {
        auto flame = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
        auto tpl = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(nullptr, 4.0f, 0.0f));
        flame->SetSystem(tpl.Get());
        auto box = CRefPtr<CGEffectContainer>::Adopt(MakeCloningTree(flame.Get(), requests));
        const int full = static_cast<int>(CGEffect::kMaxTreeParticles / kPool) - 1;
        for (int i = 0; i <= full; ++i) {
            auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(MakeSystem(nullptr, 4.0f, 0.0f));
            ps->m_vLifeTime = {1000.0f, 1000.0f};
            ps->m_nParticlesCount = i < full ? kPool : kPool - 1;
            auto live = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
            live->SetID(u"live");
            live->SetSystem(ps.Get());
            box->AddChild(live.Get());
        }
        const int before = box->GetChildCount();
        const double t0 = ThreadSeconds();
        box->Reset();
        state.SetIterationTime(ThreadSeconds() - t0);
        clones = box->GetChildCount() - before;
        particles = 0;
        for (int i = 0; i < box->GetChildCount(); ++i) {
            auto child = CRefPtr<CGEffect>::Adopt(box->GetChild(i));
            if (auto* system = static_cast<CGParticleEffect*>(child.Get())->GetSystem(); system && !child->IsTemplate())
                particles += system->GetParticleCount();
        }
        box->Clear();
    }
    state.counters["clones_made"] = static_cast<double>(clones);
    state.counters["live_particle_records"] = static_cast<double>(particles);
}

// Arguments: emitters of one particle that all die in the same update
// (between them as many static effects that live on), 1 when the clone
// request that the container's "OnEffectDead" sends for each death asks for
// the children to be sorted by depth. The figure is that update's
// processor time.
void UpdateInWhichDeathsCloneAndSort(benchmark::State& state)
{
    const int deaths = static_cast<int>(state.range(0));
    const bool sort = state.range(1) != 0;
    int64_t left = 0;
    for (auto _ : state) {
        auto box = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
        box->SetID(u"box");
        box->SetFlags(box->GetFlags() | CGEffect::kFlagImmortal);
        // The template first, so that finding it costs nothing.
        auto mark = CRefPtr<CGStaticEffect>::Adopt(new CGStaticEffect);
        mark->SetID(u"mark");
        mark->SetFlags(CGEffect::kFlagTemplate);
        mark->m_vPos.z = 3.5f;
        box->AddChild(mark.Get());
        for (int i = 0; i < deaths; ++i) {
            box->AddChild(MakeOneShotEmitter().Get());
            auto still = CRefPtr<CGStaticEffect>::Adopt(new CGStaticEffect);
            still->m_vPos.z = static_cast<float>(i % 7);
            box->AddChild(still.Get());
        }
        box->UpdateFullID();
        auto handler = CRefPtr<CGEffectEventHandler>::Adopt(box->GetOrCreateHandler(u"OnEffectDead"));
        handler->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
        auto* clone = new CGCloneEffectEvent;
        clone->m_strTemplateSrcID.Assign(u"mark");
        clone->m_nAddrType = CGEffectEvent::kAddrToSelf;
        clone->m_nPosSrc = CGCloneEffectEvent::kPosDefault;
        clone->m_blSortEffectsByZ = sort;
        handler->GetEvents()->Add(clone);
        left = TimeTheDeaths(state, *box);
    }
    state.counters["children_left"] = static_cast<double>(left);
}

BENCHMARK(CloneResetOfPreWarmedEmitters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(DrawOfHugeQuads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ReadOfWarmFlameTree)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Args({128, 30, 0})
    ->Args({128, 30, 1})
    ->Args({8, 120, 0})
    ->Args({8, 120, 1});
BENCHMARK(UpdatesAfter256CloneEvents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(ResetOfACloneStorm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Args({0, 4096})
    ->Args({0, 16384})
    ->Args({0, 65536})
    ->Args({1, 4096})
    ->Args({1, 16384})
    ->Args({1, 65536});
BENCHMARK(UpdateInWhichManyChildrenDie)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Args({16384, 0})
    ->Args({65536, 0})
    ->Args({16384, 1})
    ->Args({65536, 1});
BENCHMARK(ResetOfRefusedCloneStorm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(65536);
BENCHMARK(UpdateInWhichDeathsCloneAndSort)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({8000, 0})
    ->Args({8000, 1});

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!g_bench.Start("particle_bounds")) {
        std::fprintf(stderr, "particle_bounds: the benchmark could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.Stop();
    return 0;
}
