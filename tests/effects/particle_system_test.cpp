// Particle systems: the order of random draws, emission, the alive rules,
// the three kinds' life steps, records and emitter files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "render/exp_test_records.h"
#include "support/core_records.h"
#include "support/record_files.h"

namespace {

using namespace QX20;
using qxtest::LeRecord;

// The program-wide generator replayed by hand: the u of each draw.
class Draws {
public:
    // The seed has to be the one given to SeedRandom so that this copy's sequence lines up draw
    // for draw with the one the particle code consumes.
    explicit Draws(uint32_t seed) : m_state(seed) {}
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32 by the language rules. For example, from state 0
        // the next state is 2531011, and (2531011 >> 16) & 0x7FFF is 38, so the draw is 38/32768,
        // about 0.00116.
        m_state = m_state * 214013u + 2531011u;
        // Only bits 16 to 30 are kept, so u runs from 0 to 32767/32768 and never reaches 1.
        return static_cast<float>((m_state >> 16) & 0x7FFF) / 32768.0f;
    }
    void Skip(int n)
    {
        for (int i = 0; i < n; ++i)
            Next();
    }

private:
    // The whole generator state; copying a Draws forks the sequence from that point.
    uint32_t m_state;
};

template <class T>
CRefPtr<T> Make()
{
    // Every object this file builds is taken into a CRefPtr with Adopt, whether it comes from new
    // or from a Create, Clone or getter call. T must be constructible from nullptr, which all
    // three system kinds here are.
    return CRefPtr<T>::Adopt(new T(nullptr));
}

// A general system whose particles neither move by chance nor change size.
CRefPtr<CGeneralParticleSystem> Still(int count)
{
    // After birth a particle's position depends only on its initial velocity and its size stays at
    // the start size, so later steps can be predicted exactly.
    auto ps = Make<CGeneralParticleSystem>();
    ps->m_nParticlesCount = count;
    ps->m_vInitVelocityDisp = {};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {};
    ps->m_vGlobalForce = {};
    ps->m_fInitSizeVelocity = 0.0f;
    ps->m_fInitSizeVelocityDisp = 0.0f;
    ps->m_fInitSizeAccel = 0.0f;
    ps->m_fInitSizeAccelDisp = 0.0f;
    // A fixed 100 s life keeps age from killing any particle within the few short steps these
    // cases take.
    ps->m_vLifeTime = {100.0f, 100.0f};
    return ps;
}

int CountState(const CGParticleSystemKind& ps, EGParticleState state)
{
    // Walks the whole pool, not just the live part, so waiting and dead particles are counted too.
    int n = 0;
    for (const CGParticle& p : ps.GetParticles())
        n += p.nState == state ? 1 : 0;
    return n;
}

struct Events {
    // Holds every born or dead event in arrival order, so cases can check both counts and the
    // position reported with each event.
    std::vector<CGParticleEventRecord> list;
    int Count(int32_t kind) const
    {
        int n = 0;
        for (const auto& e : list)
            n += e.nEvent == kind ? 1 : 0;
        return n;
    }
    // Static, so it can be passed as a plain callback pointer; the user pointer must be the Events
    // object that was passed along with it.
    static void Callback(const CGParticleEventRecord& e, void* user) { static_cast<Events*>(user)->list.push_back(e); }
};

// ---------------------------------------------------------------- draw order

TEST(ParticleDrawOrder, BirthTakesTileThenPositionThenVelocityZYXThenAccelerationZYX)
{
    // Reset draws from the program-wide generator, so it is seeded here and replayed below with
    // the same seed.
    SeedRandom(12345);
    auto ps = Make<CGeneralParticleSystem>();
    ps->m_nParticlesCount = 1;
    ps->m_rcBornArea = {10.0f, 20.0f, 110.0f, 220.0f, 0.0f};
    ps->SetEmitterPos({5.0f, 7.0f, 0.0f});
    ps->m_vInitVelocity = {1.0f, 2.0f, 3.0f};
    ps->m_vInitVelocityDisp = {10.0f, 20.0f, 30.0f};
    ps->m_vInitAccel = {4.0f, 5.0f, 6.0f};
    ps->m_vInitAccelDisp = {40.0f, 50.0f, 60.0f};
    ps->m_fInitAngelVelocity = 0.0f;  // no angle or spin draws
    ps->m_vBornWaiting = {0.0f, 10.0f};
    // Reset already gives each particle its initial values, so the particle can be checked without
    // any Update.
    ps->Reset();

    // The replay follows the order the particle code consumes draws: tile, two for position,
    // velocity z, y, x, acceleration z, y, x, three size draws, two size-range draws, and then the
    // waiting time.
    Draws d(12345);
    // The tile draw is consumed even though only one tile is set; its value affects nothing
    // checked here.
    const float tile = d.Next();
    (void)tile;
    // The first position draw a scales the area's height and the second draw b scales its width.
    const float a = d.Next(), b = d.Next();
    const float vz = d.Next(), vy = d.Next(), vx = d.Next();
    const float az = d.Next(), ay = d.Next(), ax = d.Next();
    d.Skip(3);  // size speed, size acceleration spread and scale
    d.Skip(2);  // start size, max size
    const float wait = d.Next();

    const CGParticle& p = ps->GetParticles()[0];
    // The born area spans x 10 to 110 and y 20 to 220 around the emitter at (5, 7). With b = 0.5,
    // x would be 5 + 10 + 50 = 65.
    EXPECT_FLOAT_EQ(p.vPos.x, 5.0f + 10.0f + 100.0f * b);
    EXPECT_FLOAT_EQ(p.vPos.y, 7.0f + 20.0f + 200.0f * a);
    // Each spread maps u to 2u - 1, which lies in [-1, 1). With vx = 0.75 the velocity x is 1 + 10
    // * 0.5 = 6.
    EXPECT_FLOAT_EQ(p.vVelocity.x, 1.0f + 10.0f * (2.0f * vx - 1.0f));
    EXPECT_FLOAT_EQ(p.vVelocity.y, 2.0f + 20.0f * (2.0f * vy - 1.0f));
    EXPECT_FLOAT_EQ(p.vVelocity.z, 3.0f + 30.0f * (2.0f * vz - 1.0f));
    EXPECT_FLOAT_EQ(p.vAccel.x, 4.0f + 40.0f * (2.0f * ax - 1.0f));
    EXPECT_FLOAT_EQ(p.vAccel.y, 5.0f + 50.0f * (2.0f * ay - 1.0f));
    EXPECT_FLOAT_EQ(p.vAccel.z, 6.0f + 60.0f * (2.0f * az - 1.0f));
    // The waiting range 0 to 10 is scaled by one draw; with wait = 0.3 the particle waits 3 s
    // before it is born.
    EXPECT_FLOAT_EQ(p.fDuration, 10.0f * wait);
    EXPECT_EQ(p.fAngle, 0.0f);
    EXPECT_EQ(p.fSpin, 0.0f);
}

TEST(ParticleDrawOrder, SpinTakesTwoDrawsOnlyWhenThereIsAnAngularVelocity)
{
    // With angular velocity 0 the two spin draws are skipped entirely, which shifts every later
    // draw by two.
    for (float spin : {0.0f, 12.0f}) {
        SeedRandom(7);
        auto ps = Make<CGeneralParticleSystem>();
        ps->m_nParticlesCount = 1;
        ps->m_fInitAngelVelocity = spin;
        ps->m_vStartSize = {0.0f, 100.0f};
        ps->Reset();
        Draws d(7);
        // The 9 draws are the tile, 2 for position, 3 for velocity and 3 for acceleration. The 3
        // size draws follow them, and the next draw is the start size, scaled by the range 0 to
        // 100.
        d.Skip(9 + (spin != 0.0f ? 2 : 0) + 3);
        EXPECT_FLOAT_EQ(ps->GetParticles()[0].fStartSize, 100.0f * d.Next()) << "spin " << spin;
    }
}

// ---------------------------------------------------------------- emission

class CountingSystem : public CGeneralParticleSystem {
public:
    // Records the dt of every Update call before forwarding it, so the pre-warm steps of Reset and
    // the steps of ForceTimeUpdate can be counted and compared.
    CountingSystem() : CGeneralParticleSystem(nullptr) {}
    bool Update(float dt, PSBornDeadCallback cb, void* user) override
    {
        steps.push_back(dt);
        return CGeneralParticleSystem::Update(dt, cb, user);
    }
    std::vector<float> steps;
};

TEST(ParticleEmission, PreWarmRunsAQuarterOfItsTimeInHundredthSteps)
{
    // A damaged time is held to the bound of steps instead of running for hours.
    const struct { float t; size_t steps; } cases[] = {{1.0f, 25},   {0.5f, 12},    {0.1f, 2},  {0.0f, 0},
                                                       {-1.0f, 0},   {120.0f, 3000}, {1e30f, 3000}};
    // Expected steps are a quarter of t divided by 0.01, truncated. For 0.5 that gives 0.125 /
    // 0.01 = 12.5, so 12 steps; 120 gives exactly 3000, and 1e30 is held at the same 3000. Zero
    // and negative times give no steps.
    for (const auto& c : cases) {
        auto ps = CRefPtr<CountingSystem>::Adopt(new CountingSystem());
        ps->SetOnResetForceTimeUpdateTime(c.t);
        ps->Reset();
        EXPECT_EQ(ps->steps.size(), c.steps) << c.t;
        // The comparison is exact, so every step must be the same float 0.01, not an accumulated
        // remainder.
        for (float dt : ps->steps)
            EXPECT_EQ(dt, 0.01f);
    }
}

TEST(ParticleEmission, PreWarmOfAHugePoolTakesFewerSteps)
{
    // The asserted values agree with 2^24 divided by the pool size, truncated and held between 1
    // and 3000; for example 16777216 / 100000 truncates to 167, and 2^30 would give less than 1,
    // so it is held at 1. A size of 0 gets the full 3000.
    EXPECT_EQ(CParticleSystem::MaxPrewarmSteps(0), 3000);
    EXPECT_EQ(CParticleSystem::MaxPrewarmSteps(5000), 3000);
    EXPECT_EQ(CParticleSystem::MaxPrewarmSteps(100000), 167);
    EXPECT_EQ(CParticleSystem::MaxPrewarmSteps(1 << 20), 16);
    EXPECT_EQ(CParticleSystem::MaxPrewarmSteps(1 << 30), 1);
    // A pool never holds more than the live bound, so it pre-warms as that size says.
    auto ps = CRefPtr<CountingSystem>::Adopt(new CountingSystem());
    // A count of 2^20 asks for more particles than may live at once.
    ps->m_nParticlesCount = 1 << 20;
    ps->SetOnResetForceTimeUpdateTime(1.0f);
    ps->Reset();
    // Reset builds the pool at kMaxLiveParticles, and the 25 steps for 1 s show the pre-warm bound
    // comes from that clamped size rather than from the requested 2^20.
    EXPECT_EQ(ps->GetParticleCount(), CGParticleSystemKind::kMaxLiveParticles);
    EXPECT_EQ(ps->steps.size(), 25u);
}

TEST(ParticleEmission, ForcedUpdatesTakeATenthForNoTimeAndAnswerTrueForNoSteps)
{
    auto ps = CRefPtr<CountingSystem>::Adopt(new CountingSystem());
    ps->Reset();
    // Reset's own pre-warm steps are cleared so that only the forced steps are counted.
    ps->steps.clear();
    // A time of 0 means each of the three steps takes the 0.1 s default.
    ps->ForceTimeUpdate(3, 0.0f);
    EXPECT_EQ(ps->steps, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    // Zero steps run nothing and still report true.
    EXPECT_TRUE(ps->ForceTimeUpdate(0, 0.5f));
}

TEST(ParticleEmission, BurstSizesRunFromMinimumToBelowMaximumUnlessTheyAreEqual)
{
    SeedRandom(99);
    auto ps = Make<CGeneralParticleSystem>();
    std::set<int> seen;
    ps->SetBornCountRange(2, 5);
    // The range 2 to 5 excludes its maximum, so the 500 seeded rolls are expected to hit exactly
    // 2, 3 and 4.
    for (int i = 0; i < 500; ++i) {
        ps->RollEmission();
        seen.insert(ps->GetBornCount());
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    // With equal bounds the burst is that value on every roll.
    ps->SetBornCountRange(5, 5);
    for (int i = 0; i < 50; ++i) {
        ps->RollEmission();
        EXPECT_EQ(ps->GetBornCount(), 5);
    }
}

TEST(ParticleEmission, ADelayedBurstOfThreeWaitsForTheDelayThenRollsAgain)
{
    // Ten still particles of 100 s life, so every event in the loop below is a birth.
    auto ps = Still(10);
    ps->SetBornCountRange(3, 3);
    ps->SetEmissionDelay(0.5f, 0.5f);
    ps->Reset();
    Events ev;
    std::vector<int> bornPerStep;
    for (int step = 0; step < 10; ++step) {
        const size_t before = ev.list.size();
        // The number of births in each step is the growth of the event list during that step.
        ps->Update(0.125f, &Events::Callback, &ev);
        bornPerStep.push_back(static_cast<int>(ev.list.size() - before));
    }
    // 0.5 s of delay are four steps of 0.125 s; the fifth starts at 0.
    EXPECT_EQ(bornPerStep, (std::vector<int>{0, 0, 0, 0, 3, 0, 0, 0, 0, 3}));
    // Two bursts of three are alive, and the other four of the ten are still waiting.
    EXPECT_EQ(CountState(*ps, nEPS_Alive), 6);
}

// ---------------------------------------------------------------- alive rules and life

TEST(ParticleLife, SurvivorRuleCountsOnlyParticlesAliveBeforeTheStep)
{
    auto ps = Make<CGeneralParticleSystem>();
    ps->SetDeadIfNoAliveParticles(true);
    ps->Reset();
    Events ev;
    // The default pool is 32 and all of them are born in this first step. Because none was alive
    // before the step, the survivor rule declares the system dead.
    ps->Update(0.01f, &Events::Callback, &ev);
    EXPECT_EQ(ev.Count(nEPE_Born), 32);
    EXPECT_FALSE(ps->IsAlive());
    // The next step does see the 32 particles alive beforehand, so the flag is recomputed and the
    // system is alive again.
    ps->Update(0.01f, nullptr, nullptr);
    EXPECT_TRUE(ps->IsAlive());
}

TEST(ParticleLife, PoolRuleEndsTheSystemOnlyWhenEveryParticleUsedItsLives)
{
    auto ps = Still(4);
    // With a 0.25 s life and one cycle, each particle is born, dies and is never born again.
    ps->m_vLifeTime = {0.25f, 0.25f};
    ps->m_nMaxLifeCycles = 1;
    ps->Reset();
    Events ev;
    bool allDead = false;
    for (int i = 0; i < 4 && !allDead; ++i)
        allDead = ps->Update(0.125f, &Events::Callback, &ev);
    EXPECT_TRUE(allDead);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(ev.Count(nEPE_Born), 4);
    EXPECT_EQ(ev.Count(nEPE_Dead), 4);
    EXPECT_EQ(CountState(*ps, nEPS_Dead), 4);
    // Births disabled: waiting particles keep the system alive.
    ps->Reset();
    // Births are turned off after Reset, so the four particles stay waiting and Update keeps
    // returning false through ten steps of 0.5 s.
    ps->SetEnableParticleBorn(false);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(ps->Update(0.5f, nullptr, nullptr));
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(CountState(*ps, nEPS_Waiting), 4);
}

TEST(ParticleLife, AShrinkingParticleDiesAtZeroSizeOnlyWhenZeroSizeDeathIsOn)
{
    for (int smallDead : {1, 0}) {
        auto ps = Still(1);
        ps->m_vStartSize = {10.0f, 10.0f};
        ps->m_vMaxSize = {12.0f, 12.0f};
        // A size velocity of 100 per second changes the size by 10 in each step of 0.1 s.
        ps->m_fInitSizeVelocity = 100.0f;
        ps->m_nEnableSmallSizeDead = smallDead;
        ps->Reset();
        Events ev;
        ps->Update(0.1f, &Events::Callback, &ev);  // born
        std::vector<float> sizes;
        for (int i = 0; i < 3; ++i) {
            ps->Update(0.1f, &Events::Callback, &ev);
            sizes.push_back(ps->GetParticles()[0].fSize);
        }
        // With zero-size death on, the trace of 12, 2 and then -8 ends in exactly one death. With
        // it off, every recorded size stays between the start size and the max size.
        if (smallDead) {
            EXPECT_EQ(ev.Count(nEPE_Dead), 1);  // 12, 2, then -8
        } else {
            EXPECT_EQ(ev.Count(nEPE_Dead), 0);
            for (float s : sizes) {
                EXPECT_GE(s, 10.0f);
                EXPECT_LE(s, 12.0f);
            }
        }
    }
}

TEST(ParticleLife, ClippingKillsAParticleThatLeavesTheRectangleAndReportsWhere)
{
    auto ps = Still(1);
    // A zero-sized born area puts the particle exactly at the emitter's position.
    ps->m_rcBornArea = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // At 100 units per second and steps of 0.05 s, the particle moves 5 along x in each step after
    // its birth.
    ps->m_vInitVelocity = {100.0f, 0.0f, 0.0f};
    ps->m_nClipRectEnable = 1;
    // A single cycle keeps the particle from being born again after it is clipped, so exactly two
    // events are recorded.
    ps->m_nMaxLifeCycles = 1;
    ps->Reset();
    Events ev;
    ps->Update(0.05f, &Events::Callback, &ev);  // born at the emitter
    ps->Update(0.05f, &Events::Callback, &ev);  // x 5: inside
    EXPECT_EQ(ev.Count(nEPE_Dead), 0);
    ps->Update(0.05f, &Events::Callback, &ev);  // x 10: outside
    ASSERT_EQ(ev.list.size(), 2u);
    EXPECT_EQ(ev.list[0].nEvent, nEPE_Born);
    EXPECT_EQ(ev.list[0].vPos, (CGVector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ev.list[1].nEvent, nEPE_Dead);
    // The death is reported at the position the particle had already moved to, x = 10, not at its
    // last position inside.
    EXPECT_FLOAT_EQ(ev.list[1].vPos.x, 10.0f);
}

TEST(ParticleLife, ThreeStateSizePassesThroughItsMiddleValue)
{
    auto ps = Make<C3StateParticleSystem>();
    ps->m_nParticlesCount = 1;
    ps->m_vStartSize = {10.0f, 10.0f};
    ps->m_vMidSize = {24.0f, 24.0f};
    ps->m_vEndSize = {32.0f, 32.0f};
    ps->m_vLifeTime = {4.0f, 4.0f};
    ps->Reset();
    ps->Update(1.0f, nullptr, nullptr);  // born
    std::vector<float> sizes;
    for (int i = 0; i < 3; ++i) {
        ps->Update(1.0f, nullptr, nullptr);
        sizes.push_back(ps->GetParticles()[0].fSize);
    }
    // These values fit a linear blend from 10 to 24 over the first half of the 4 s life and from
    // 24 to 32 over the second half. At ages 1, 2 and 3 that gives 17, 24 and 24 + 8/2 = 28.
    EXPECT_EQ(sizes, (std::vector<float>{17.0f, 24.0f, 28.0f}));
}

TEST(ParticleLife, OneDirectionSpinKeepsTheSignOfTheAngularVelocity)
{
    SeedRandom(3);
    auto ps = Make<C3StateParticleSystem>();
    ps->m_nParticlesCount = 200;
    ps->m_fInitAngelVelocity = -3.0f;
    ps->m_blAngelVelocityOneDirection = true;
    ps->Reset();
    // Each of the 200 seeded spins must lie in (-3, 0]: it keeps the sign of -3, is never larger
    // in size than 3, and may be zero.
    for (const CGParticle& p : ps->GetParticles()) {
        EXPECT_GT(p.fSpin, -3.0f);
        EXPECT_LE(p.fSpin, 0.0f);
    }
}

TEST(ParticleLife, ExtendedParticleWithoutWaitingIsBornAgainInTheStepItDies)
{
    auto ps = Make<CExtParticleSystem>();
    ps->m_nParticlesCount = 1;
    ps->m_vLifeTime = {0.1f, 0.1f};
    // Bursts and the emission delay are set to show that the extended kind ignores both and always
    // has its single particle going.
    ps->SetBornCountRange(2, 2);  // bursts do not apply to this kind
    ps->SetEmissionDelay(1.0f, 1.0f);
    ps->SetDeadIfNoAliveParticles(true);
    ps->Reset();
    Events ev;
    ps->Update(0.05f, &Events::Callback, &ev);
    EXPECT_EQ(ev.Count(nEPE_Born), 1);
    // The 0.2 s step passes the 0.1 s life, so the particle dies and is born again in the same
    // step.
    ps->Update(0.2f, &Events::Callback, &ev);
    EXPECT_EQ(ev.Count(nEPE_Dead), 1);
    EXPECT_EQ(ev.Count(nEPE_Born), 1);  // the rebirth is not reported
    EXPECT_EQ(ps->GetParticles()[0].nState, nEPS_Alive);
    // The life-cycle count is 1 after that single death.
    EXPECT_EQ(ps->GetParticles()[0].nLifeCycles, 1);
    // Because the particle is alive again before the next step, the survivor rule keeps the system
    // alive.
    EXPECT_TRUE(ps->IsAlive());
}

TEST(ParticleLife, ExtendedColourFollowsTheColourLineAndIsZeroWithoutKeys)
{
    auto ps = Make<CExtParticleSystem>();
    ps->m_nParticlesCount = 1;
    ps->Reset();
    ps->Update(0.1f, nullptr, nullptr);
    ps->Update(0.1f, nullptr, nullptr);
    // With no keys on the colour line, the particle's packed colour is 0 after its birth and one
    // more step.
    EXPECT_EQ(ps->GetParticles()[0].dwColor, 0u);
}

// ---------------------------------------------------------------- quads

TEST(ParticleQuad, CornersAreHalfAUnitOffAndTheSizeIsTruncated)
{
    auto ps = Make<CGeneralParticleSystem>();
    CGParticle p;
    p.vPos = {100.0f, 50.0f, 3.0f};
    // The size 4.7 is truncated to 4 and then used as the half-extent of the quad on each side.
    p.fSize = 4.7f;
    p.dwColor = 0x80FF0000u;
    p.fTexLeft = 0.25f;
    p.fTexRight = 0.5f;
    p.fTexTop = 0.0f;
    p.fTexBottom = 0.5f;
    CVertexCT1 v[6];
    // The quad is written as two triangles, the first three vertices at v and the next three at v
    // + 3. The order is bottom-left, top-left, bottom-right, then top-left, top-right,
    // bottom-right, where bottom is the larger y and gets fTexBottom.
    ps->FillParticleVertices(p, v, v + 3);
    // A = 0.5 - 4, B = 0.5 + 4.
    const float want[6][4] = {{96.5f, 54.5f, 0.25f, 0.5f}, {96.5f, 46.5f, 0.25f, 0.0f}, {104.5f, 54.5f, 0.5f, 0.5f},
                              {96.5f, 46.5f, 0.25f, 0.0f}, {104.5f, 46.5f, 0.5f, 0.0f}, {104.5f, 54.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].z, 3.0f);
        EXPECT_EQ(v[i].u, want[i][2]) << i;
        EXPECT_EQ(v[i].v, want[i][3]) << i;
        EXPECT_EQ(v[i].color, 0x80FF0000u);
    }
}

TEST(ParticleQuad, TilesPickTheirPartOfTheTextureRectangle)
{
    SeedRandom(5);
    auto ps = Make<CGeneralParticleSystem>();
    ps->m_nParticlesCount = 64;
    // The arguments are the left, right, top and bottom edges, so the picture spans u 0 to 1 and v
    // 0 to 0.5.
    ps->SetImgTURect(0.0f, 1.0f, 0.0f, 0.5f);
    // Four tiles in a 2 by 2 grid make each tile 0.5 wide and 0.25 tall within that rectangle.
    ps->SetTiles(4, 2, 2);
    ps->Reset();
    std::set<std::pair<float, float>> corners;
    for (const CGParticle& p : ps->GetParticles()) {
        EXPECT_FLOAT_EQ(p.fTexRight - p.fTexLeft, 0.5f);
        EXPECT_FLOAT_EQ(p.fTexBottom - p.fTexTop, 0.25f);
        corners.insert({p.fTexLeft, p.fTexTop});
    }
    // The 64 seeded particles are expected to land on all four tiles.
    EXPECT_EQ(corners.size(), 4u);
}

TEST(ParticleQuad, TileWidthsAndHeightsBelowOneAreTakenAsOne)
{
    auto ps = Make<CGeneralParticleSystem>();
    // A count of 3 is accepted as given, while a width of 0 and a height of -2 are both raised to
    // 1.
    ps->SetTiles(3, 0, -2);
    EXPECT_EQ(ps->GetTilesW(), 1);
    EXPECT_EQ(ps->GetTilesH(), 1);
}

// ---------------------------------------------------------------- born region

CRefPtr<CGExpSimpleGeometry> Triangle(float x0, float y0, float x1, float y1, float x2, float y2)
{
    // Builds one triangle in the xy plane with z left at 0 and an identity matrix, so the region's
    // position alone places the points.
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    auto group = CRefPtr<TVFG>::Adopt(new TVFG());
    CGExpFace f{};
    f.v[0].x = x0; f.v[0].y = y0;
    f.v[1].x = x1; f.v[1].y = y1;
    f.v[2].x = x2; f.v[2].y = y2;
    group->AddFace(f);
    CGExpMaterial* m = CreateExpMaterial(nEMK_Simple);
    group->SetMaterial(m);
    // The group has already been given the material, so this function drops its own reference.
    m->Release();
    g->SetFaceGroup(group.Get());
    CGMatrix id;
    id.SetIdentity();
    g->SetMatrix(id);
    return g;
}

TEST(ParticleBornRegion, PointsLieOnTheGeometryPlacedByTheRegion)
{
    SeedRandom(11);
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    auto g = Triangle(0, 0, 10, 0, 0, 10);
    region->SetGeometry(g.Get());
    // The right triangle with legs of 10 has an area of 10 * 10 / 2 = 50.
    EXPECT_FLOAT_EQ(region->GetTotalArea(), 50.0f);
    auto group = CRefPtr<TVFG>::Adopt(g->GetFaceGroup());
    // The face group reports no material after SetGeometry, even though Triangle gave it one.
    EXPECT_EQ(group->GetMaterial(), nullptr);  // only a shape
    region->SetPos({100.0f, 200.0f, 0.0f});
    // Each point, taken relative to the region at (100, 200), must lie inside the triangle x >= 0,
    // y >= 0, x + y <= 10, within a tolerance of 1e-4.
    for (int i = 0; i < 100; ++i) {
        CGVector3 p;
        region->GetRandomPoint(p);
        const float x = p.x - 100.0f, y = p.y - 200.0f;
        EXPECT_GE(x, -1e-4f);
        EXPECT_GE(y, -1e-4f);
        EXPECT_LE(x + y, 10.0f + 1e-4f);
    }
    // A clone moves by itself and shares the geometry.
    auto copy = CRefPtr<CGPSBornRegion>::Adopt(region->Clone());
    copy->SetPos({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(region->GetPos().x, 100.0f);
    EXPECT_EQ(static_cast<CGGeometryPSBornRegion*>(copy.Get())->GetGeometry(), g.Get());
}

TEST(ParticleBornRegion, ARegionWithoutGeometryYieldsItsPosition)
{
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    region->SetPos({3.0f, 4.0f, 5.0f});
    CGVector3 p;
    region->GetRandomPoint(p);
    // A region with no geometry returns its position exactly, with no random offset.
    EXPECT_EQ(p, (CGVector3{3.0f, 4.0f, 5.0f}));
}

// ---------------------------------------------------------------- records

class ParticleRecordTest : public qxtest::FileLayerTest {
protected:
    std::string WrittenBy(const CParticleSystem& ps)
    {
        // Writes the record into a file under m_dir and returns that file's bytes.
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(ps, *f); });
    }
    CRefPtr<CParticleSystem> ReadBack(const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        // ReadParticleSystem yields null for a record it refuses; the cases below rely on that.
        return CRefPtr<CParticleSystem>::Adopt(qxtest::ReadOn(in.f, &ReadParticleSystem));
    }
};

// Kind, version, pre-warm, bursts, delay, region presence, dynamic switch.
constexpr size_t kBaseRecordBytes = 4 * 5 + 8 + 4 + 1;

// The little-endian image of a default general system: a version-4 base record of 33 bytes, a
// version-2 kind record, then the parameter record. It serves both as the expected output and as
// input.
LeRecord DefaultGeneralRecord()
{
    LeRecord r;
    // Base record.
    r.I32(0).I32(4).F32(-1.0f).I32(-1).I32(-1).F32(-1.0f).F32(-1.0f).I32(0).U8(0);
    // Kind record: texture left, top, right, bottom; tiles; no material.
    r.I32(2).F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f).I32(1).I32(1).I32(1).I32(0);
    // Parameter record.
    r.I32(1).I32(32).F32(7.0f).F32(16.0f).F32(0.0f).I32(100000);
    r.F32(10.0f).F32(12.0f).F32(32.0f).F32(32.0f).Color(1, 1, 1, 1).Color(1, 1, 1, 1);
    r.F32(12.0f).F32(48.0f).F32(16.0f).F32(8.0f).F32(4.0f);
    r.F32(0).F32(0).F32(0).F32(80).F32(80).F32(0).F32(16).F32(16).F32(0).F32(8).F32(8).F32(0);
    r.F32(-8).F32(-8).F32(8).F32(8).F32(0).I32(0).F32(-8).F32(-8).F32(8).F32(8).F32(0);
    r.F32(0).F32(80).F32(0).F32(0.0f).I32(1);
    return r;
}

TEST_F(ParticleRecordTest, GeneralDefaultsWriteTheRecordByteForByte)
{
    auto ps = Make<CGeneralParticleSystem>();
    // Writing a fresh general system must reproduce this image exactly, byte for byte.
    EXPECT_EQ(WrittenBy(*ps), DefaultGeneralRecord().bytes);
    auto back = ReadBack(DefaultGeneralRecord().bytes);
    ASSERT_NE(back.Get(), nullptr);
    EXPECT_EQ(back->GetKind(), nEPSK_General);
    // The pool stays empty after reading because only Reset builds it.
    EXPECT_EQ(back->GetParticleCount(), 0);  // reading does not reset
}

TEST_F(ParticleRecordTest, EachKindReadsBackWhatItWrote)
{
    auto g = Make<CGeneralParticleSystem>();
    g->m_vBornWaiting = {0.25f, 0.75f};
    g->m_nEnableSmallSizeDead = 0;
    g->SetTiles(6, 3, 2);
    // With dynamic saving on, the births switch and the emitter position are written, and the
    // checks after reading depend on that.
    g->SetSaveDynamicParams(true);
    g->SetEnableParticleBorn(false);
    g->SetEmitterPos({1, 2, 3});
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    region->SetGeometry(Triangle(0, 0, 4, 0, 0, 4).Get());
    region->SetAngleZ(0.5f);
    g->SetBornRegion(region.Get());
    // The material's record needs a renderer to be read back: see the drawing tests.
    const std::string gb = WrittenBy(*g);
    auto gr = ReadBack(gb);
    ASSERT_NE(gr.Get(), nullptr);
    auto* gg = static_cast<CGeneralParticleSystem*>(gr.Get());
    EXPECT_EQ(gg->m_vBornWaiting, (CGVector2{0.25f, 0.75f}));
    EXPECT_EQ(gg->m_nEnableSmallSizeDead, 0);
    EXPECT_EQ(gg->GetTilesCount(), 6);
    EXPECT_FALSE(gg->GetEnableParticleBorn());
    EXPECT_EQ(gg->GetEmitterPos(), (CGVector3{1, 2, 3}));
    ASSERT_NE(gg->GetBornRegion(), nullptr);
    EXPECT_FLOAT_EQ(gg->GetBornRegion()->GetAngleZ(), 0.5f);
    // Writing the read-back object again must give the same bytes, so every field written is also
    // read back.
    EXPECT_EQ(WrittenBy(*gr), gb);

    auto t = Make<C3StateParticleSystem>();
    t->m_vColorMid = {0.5f, 0.25f, 0.125f, 0.75f};
    t->m_vMass = {2.0f, 3.0f};
    t->m_blAngelVelocityOneDirection = true;
    const std::string tb = WrittenBy(*t);
    auto tr = ReadBack(tb);
    ASSERT_NE(tr.Get(), nullptr);
    EXPECT_EQ(tr->GetKind(), nEPSK_3State);
    EXPECT_EQ(WrittenBy(*tr), tb);

    auto e = Make<CExtParticleSystem>();
    e->m_vColorLine.AddKey(0.0f, {1, 0, 0, 1});
    e->m_vColorLine.AddKey(1.0f, {0, 0, 1, 0});
    e->SetImgTURect(0.1f, 0.9f, 0.2f, 0.8f);
    const std::string eb = WrittenBy(*e);
    auto er = ReadBack(eb);
    ASSERT_NE(er.Get(), nullptr);
    EXPECT_EQ(er->GetKind(), nEPSK_Ext);
    EXPECT_EQ(static_cast<CExtParticleSystem*>(er.Get())->GetImgTURect()[1], 0.9f);
    // The extended kind's round trip keeps its colour-line keys and its texture rectangle; index 1
    // of the rectangle is the right edge.
    EXPECT_EQ(WrittenBy(*er), eb);
}

TEST_F(ParticleRecordTest, APoolCountAboveTheLiveBoundIsKeptButHoldsTheBoundAlive)
{
    // A flame (extended kind) whose record asks for a pool of 2^20: every
    // particle is updated and drawn each frame, so the pool holds the bound,
    // a log line says so, and the count is written back as it was read.
    static std::vector<std::u16string> lines;
    // The vector is static because the observer is a capture-less lambda that must convert to a
    // plain function pointer.
    lines.clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { lines.emplace_back(line ? line : u""); });
    for (int32_t count : {CGParticleSystemKind::kMaxParticles, CGParticleSystemKind::kMaxLiveParticles + 1,
                          CGParticleSystemKind::kMaxLiveParticles}) {
        SCOPED_TRACE(count);
        lines.clear();
        auto e = Make<CExtParticleSystem>();
        e->m_vColorLine.AddKey(0.0f, {1, 0.5f, 0, 1});
        e->m_nParticlesCount = count;
        const std::string bytes = WrittenBy(*e);
        auto back = ReadBack(bytes);
        ASSERT_NE(back.Get(), nullptr);
        const bool over = count > CGParticleSystemKind::kMaxLiveParticles;
        // Only counts above the live bound log anything, and then exactly one line.
        ASSERT_EQ(lines.size(), over ? 1u : 0u);
        if (over) {
            EXPECT_NE(lines[0].find(u"live at most"), std::u16string::npos);
        }
        back->Reset();
        // Even a count exactly at the bound fills the pool to kMaxLiveParticles, the same as the
        // larger counts do.
        EXPECT_EQ(back->GetParticleCount(), CGParticleSystemKind::kMaxLiveParticles);
        for (int i = 0; i < 5; ++i)
            back->Update(0.05f, nullptr, nullptr);
        // The requested count survives reset and update unchanged, so the record written
        // afterwards matches what was read.
        EXPECT_EQ(static_cast<CGParticleSystemKind*>(back.Get())->m_nParticlesCount, count);
        EXPECT_EQ(WrittenBy(*back), bytes);
    }
    // Removes the observer so later code does not append to this vector.
    SetLogLineObserver(nullptr);
}

TEST_F(ParticleRecordTest, AVersionOneBaseRecordCarriesOnlyThePreWarmTime)
{
    LeRecord r;
    // Kind 0, version 1 and the pre-warm time are all that a version-1 base record holds.
    r.I32(0).I32(1).F32(2.5f);
    const std::string all = DefaultGeneralRecord().bytes;
    // The bytes from offset 33 onward are the kind record and everything after it.
    r.Raw(all.substr(kBaseRecordBytes));  // the kind record after the version-4 base record
    auto ps = ReadBack(r.bytes);
    ASSERT_NE(ps.Get(), nullptr);
    EXPECT_EQ(ps->GetOnResetForceTimeUpdateTime(), 2.5f);
    // The emission delay, absent from version 1, takes its default of -1 for both ends.
    EXPECT_EQ(ps->GetEmissionDelay(), (CGVector2{-1.0f, -1.0f}));
}

TEST_F(ParticleRecordTest, AThreeStateRecordBelowVersionFourReadsAnOpaqueMiddleColour)
{
    auto t = Make<C3StateParticleSystem>();
    std::string bytes = WrittenBy(*t);
    // Parameter record: version at the start of the last part; rebuild as version 3.
    LeRecord r;
    // The subtracted sum is 241 bytes, the size of the current three-state parameter record, so
    // only the base and kind records are kept.
    r.Raw(bytes.substr(0, bytes.size() - (4 + 4 + 8 + 4 + 4 + 8 + 8 + 16 + 16 + 4 + 48 + 20 + 4 + 20 + 12 + 4 + 16 + 8 +
                                           8 + 8 + 8 + 8 + 1)));
    // Written as version 3 with a count of 5; the values after that follow the field order of the
    // current record.
    r.I32(3).I32(5).F32(1).F32(2).F32(0).I32(7).F32(10).F32(12).F32(32).F32(32).Color(1, 1, 1, 1).Color(1, 1, 1, 1);
    r.F32(12);
    for (int i = 0; i < 12; ++i)
        r.F32(0);
    r.F32(-8).F32(-8).F32(8).F32(8).F32(0).I32(0).F32(-8).F32(-8).F32(8).F32(8).F32(0).F32(0).F32(80).F32(0);
    r.F32(0);                               // waiting minimum
    r.F32(0.5f).F32(0.25f).F32(0.125f);     // middle colour without alpha
    r.F32(0.0f).F32(1.0f);                  // colour mid points out of range
    r.F32(24).F32(24).F32(0.5f).F32(0.5f);  // middle size, size mid points
    r.F32(2).F32(3).F32(0.5f).F32(0.5f);    // mass, viscosity
    auto ps = ReadBack(r.bytes);
    ASSERT_NE(ps.Get(), nullptr);
    auto* s = static_cast<C3StateParticleSystem*>(ps.Get());
    EXPECT_EQ(s->m_nParticlesCount, 5);
    // A version-3 middle colour has no alpha, so alpha reads as 1 while its other channels are
    // kept.
    EXPECT_EQ(s->m_vColorMid.a, 1.0f);
    EXPECT_EQ(s->m_vColorMid.g, 0.25f);
    // Mid points of 0 and 1 are clamped to 0.001 and 0.999 when read.
    EXPECT_EQ(s->m_vColorMidPercent, (CGVector2{0.001f, 0.999f}));
    // The one-direction flag does not exist before version 5, so it reads as false.
    EXPECT_FALSE(s->m_blAngelVelocityOneDirection);
}

TEST_F(ParticleRecordTest, AVersionOneKindRecordHasNoTilesAndReadsOneTile)
{
    auto g = Make<CGeneralParticleSystem>();
    auto t = Make<C3StateParticleSystem>();
    for (CGParticleSystemKind* ps : {static_cast<CGParticleSystemKind*>(g.Get()), static_cast<CGParticleSystemKind*>(t.Get())}) {
        SCOPED_TRACE(ps->GetKind());
        ps->SetTiles(6, 3, 2);
        ps->m_nParticlesCount = 9;
        std::string bytes = WrittenBy(*ps);
        // Kind record: version, four texture floats, then the three tile words go.
        LeRecord version;
        version.I32(1);
        // The kind record's version word sits right after the 33-byte base record.
        bytes.replace(kBaseRecordBytes, 4, version.bytes);
        // Removes the three tile words that follow the version and the four texture floats, 4 + 16
        // bytes after the kind record starts.
        bytes.erase(kBaseRecordBytes + 4 + 16, 12);
        auto back = ReadBack(bytes);
        ASSERT_NE(back.Get(), nullptr);
        auto* k = static_cast<CGParticleSystemKind*>(back.Get());
        EXPECT_EQ(k->GetTilesCount(), 1);
        EXPECT_EQ(k->GetTilesW(), 1);
        EXPECT_EQ(k->GetTilesH(), 1);
        // A count of 9 coming through intact shows the reader did not look for tile words in a
        // version-1 kind record.
        EXPECT_EQ(k->m_nParticlesCount, 9) << "the parameters follow the texture rectangle";
    }
}

TEST_F(ParticleRecordTest, OlderThreeStateParametersKeepTheDefaultsOfTheirMissingFields)
{
    auto t = Make<C3StateParticleSystem>();
    t->m_vColorMid = {0.5f, 0.25f, 0.125f, 0.75f};
    t->m_vMass = {2.0f, 3.0f};
    t->m_vViscosity = {0.5f, 0.25f};
    t->m_blAngelVelocityOneDirection = true;
    const std::string current = WrittenBy(*t);
    // The parameter record closes the file; from its end: the spin flag (1),
    // viscosity (8), mass (8), the size mid points, middle size and colour mid
    // points (24) and the middle colour (16).
    constexpr size_t kParamsBytes = 4 + 4 + 8 + 4 + 4 + 8 + 8 + 16 + 16 + 4 + 48 + 20 + 4 + 20 + 12 + 4 + 16 + 8 + 8 +
                                    8 + 8 + 8 + 1;
    struct Case {
        int32_t version;
        size_t dropAtEnd;  // bytes of the fields the version lacks
        CGVector2 mass, viscosity;
        float midAlpha;
        bool oneDirection;
    };
    const Case cases[] = {
        {5, 0, {2, 3}, {0.5f, 0.25f}, 0.75f, true},
        {4, 1, {2, 3}, {0.5f, 0.25f}, 0.75f, false},
        {3, 1, {2, 3}, {0.5f, 0.25f}, 1.0f, false},
        {2, 9, {2, 3}, {0, 0}, 1.0f, false},
        {1, 17, {1, 1}, {0, 0}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Dropping from the end works because the parameter record is the last thing in the file.
        std::string bytes = current.substr(0, current.size() - c.dropAtEnd);
        LeRecord version;
        version.I32(c.version);
        // The parameter version word is at the start of the record, kParamsBytes (241) before the
        // end of the full image.
        bytes.replace(current.size() - kParamsBytes, 4, version.bytes);
        if (c.version < 4)
            bytes.erase(current.size() - (1 + 8 + 8 + 24 + 4), 4);  // the middle colour's alpha
        auto back = ReadBack(bytes);
        ASSERT_NE(back.Get(), nullptr);
        auto* s = static_cast<C3StateParticleSystem*>(back.Get());
        // Each version keeps the fields it holds and takes defaults for the rest: mass {1, 1},
        // viscosity {0, 0}, alpha 1 and the spin flag false.
        EXPECT_EQ(s->m_vMass, c.mass);
        EXPECT_EQ(s->m_vViscosity, c.viscosity);
        EXPECT_EQ(s->m_vColorMid.a, c.midAlpha);
        EXPECT_EQ(s->m_vColorMid.g, 0.25f);
        EXPECT_EQ(s->m_blAngelVelocityOneDirection, c.oneDirection);
        // The middle size is present in every version, so it stays at the default of 24 in each
        // case.
        EXPECT_EQ(s->m_vMidSize, (CGVector2{24.0f, 24.0f}));
    }
}

TEST_F(ParticleRecordTest, WithoutTheDynamicBlockBirthsComeBackEnabled)
{
    auto g = Make<CGeneralParticleSystem>();
    g->SetEnableParticleBorn(false);
    g->SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    auto back = ReadBack(WrittenBy(*g));
    ASSERT_NE(back.Get(), nullptr);
    // Dynamic saving is off by default, so the births switch and the colour set at runtime are not
    // written; after reading, births are on and alpha is 1.
    EXPECT_TRUE(back->GetEnableParticleBorn());
    EXPECT_EQ(back->GetAlpha(), 1.0f);
}

TEST_F(ParticleRecordTest, DamagedRecordsAreRefusedWithoutALeak)
{
    const std::string good = DefaultGeneralRecord().bytes;
    // Every strict prefix of the good image, down to the empty one, must be refused.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(ReadBack(good.substr(0, n)).Get(), nullptr) << n;

    // Overwrites four bytes at offset with v in little-endian order.
    auto patched = [&](size_t offset, int32_t v) {
        std::string b = good;
        for (int k = 0; k < 4; ++k)
            b[offset + k] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
        return b;
    };
    // Kind 7 and base version 5 are both refused.
    EXPECT_EQ(ReadBack(patched(0, 7)).Get(), nullptr);
    EXPECT_EQ(ReadBack(patched(4, 5)).Get(), nullptr);
    // The count sits at 73: the 33-byte base record, the 9 words of the kind record, and then the
    // parameter version word.
    const size_t countAt = kBaseRecordBytes + 9 * 4 + 4;
    EXPECT_EQ(ReadBack(patched(countAt, -1)).Get(), nullptr);
    // A count of -1 is refused, and so is 2^20 + 1.
    EXPECT_EQ(ReadBack(patched(countAt, (1 << 20) + 1)).Get(), nullptr);
    // A region of an unknown kind: its bytes cannot be skipped.
    LeRecord r;
    // The region-presence word is 1 and is followed by region kind 1, which CreateBornRegion does
    // not make, so the reader cannot know how many bytes to skip.
    r.I32(0).I32(4).F32(-1.0f).I32(-1).I32(-1).F32(-1.0f).F32(-1.0f).I32(1).I32(1);
    // Resumes at the dynamic-switch byte, offset 32 of the good image.
    r.Raw(good.substr(kBaseRecordBytes - 1));
    EXPECT_EQ(ReadBack(r.bytes).Get(), nullptr);
}

TEST_F(ParticleRecordTest, EmitterFilesAreLoadedByNameWithoutFallback)
{
    Put("fx/sparks.psf2", DefaultGeneralRecord().bytes);
    // The file is stored with a forward slash and loaded with a backslash path, so the loader is
    // expected to treat the two separators alike.
    auto ps = CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"fx\\sparks.psf2", nullptr));
    ASSERT_NE(ps.Get(), nullptr);
    EXPECT_EQ(ps->GetKind(), nEPSK_General);
    EXPECT_EQ(LoadParticleSystemFile(u"fx\\missing.psf2", nullptr), nullptr);
    Put("fx/cut.psf2", DefaultGeneralRecord().bytes.substr(0, 20));
    // A truncated file gives null, just as a missing file does; there is no default system in
    // either case.
    EXPECT_EQ(LoadParticleSystemFile(u"fx\\cut.psf2", nullptr), nullptr);
}

TEST(ParticleFactory, KindsAndNames)
{
    // For kinds 0 to 2 the class id is the kind plus 1, and the kind id maps the kind to itself.
    for (int kind = 0; kind < 3; ++kind) {
        auto ps = CRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(kind, nullptr));
        ASSERT_NE(ps.Get(), nullptr);
        EXPECT_EQ(ps->GetKind(), kind);
        EXPECT_EQ(ps->GetClassID(), kind + 1);
        EXPECT_EQ(GetParticleSystemKindID(kind), kind);
    }
    EXPECT_EQ(CreateParticleSystem(3, nullptr), nullptr);
    // Kind 3 cannot be created, yet its kind id is 4.
    EXPECT_EQ(GetParticleSystemKindID(3), 4);
    EXPECT_EQ(std::u16string(GetParticleSystemKindName(1)), u"3-State particle system");
    EXPECT_EQ(GetParticleSystemKindName(-1), nullptr);
    // Region kind 1 has no region to create, which matches the refused-record case above.
    EXPECT_EQ(CreateBornRegion(1), nullptr);
}

TEST(ParticleFactory, CloneCopiesParametersAndRegionAndResets)
{
    auto g = Make<C3StateParticleSystem>();
    g->m_nParticlesCount = 5;
    g->m_vMidSize = {1.0f, 2.0f};
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    g->SetBornRegion(region.Get());
    auto c = CRefPtr<C3StateParticleSystem>::Adopt(g->Clone());
    // The clone comes back already reset, with a pool of the copied count of 5.
    EXPECT_EQ(c->GetParticleCount(), 5);
    EXPECT_EQ(c->m_vMidSize, (CGVector2{1.0f, 2.0f}));
    ASSERT_NE(c->GetBornRegion(), nullptr);
    // The clone gets its own copy of the region rather than the same object.
    EXPECT_NE(c->GetBornRegion(), region.Get());
}

// Each kind's clone takes the shared kind fields and its own, and starts
// reset with a pool of the copied size.
TEST(ParticleFactory, EachKindsCloneTakesTheSharedAndItsOwnFields)
{
    // Generic lambda: source is the CRefPtr from Make, setOwn writes the kind's own fields and
    // checkOwn verifies them on the clone.
    auto check = [](auto source, auto setOwn, auto checkOwn) {
        source->m_nParticlesCount = 6;
        source->m_nMaxLifeCycles = 3;
        source->m_vGlobalForce = {0.5f, -2.0f, 1.0f};
        setOwn(*source);
        // remove_reference_t of decltype(*source) names the concrete system type, so the clone is
        // held as that type. An ASSERT inside the lambda only leaves the lambda, not the test.
        auto copy = CRefPtr<std::remove_reference_t<decltype(*source)>>::Adopt(source->Clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetParticleCount(), 6);
        EXPECT_EQ(copy->m_nMaxLifeCycles, 3);
        EXPECT_EQ(copy->m_vGlobalForce, (CGVector3{0.5f, -2.0f, 1.0f}));
        checkOwn(*copy);
    };
    check(
        Make<CGeneralParticleSystem>(),
        [](CGeneralParticleSystem& ps) {
            ps.m_vMaxSize = {7, 8};
            ps.m_nEnableSmallSizeDead = 0;
            ps.m_fInitSizeAccelDisp = 1.5f;
        },
        [](const CGeneralParticleSystem& ps) {
            EXPECT_EQ(ps.m_vMaxSize, (CGVector2{7, 8}));
            EXPECT_EQ(ps.m_nEnableSmallSizeDead, 0);
            EXPECT_EQ(ps.m_fInitSizeAccelDisp, 1.5f);
        });
    check(
        Make<C3StateParticleSystem>(),
        [](C3StateParticleSystem& ps) {
            ps.m_vEndSize = {3, 4};
            ps.m_vColorMidPercent = {0.25f, 0.75f};
            ps.m_blAngelVelocityOneDirection = true;
        },
        [](const C3StateParticleSystem& ps) {
            EXPECT_EQ(ps.m_vEndSize, (CGVector2{3, 4}));
            EXPECT_EQ(ps.m_vColorMidPercent, (CGVector2{0.25f, 0.75f}));
            EXPECT_TRUE(ps.m_blAngelVelocityOneDirection);
        });
    check(
        Make<CExtParticleSystem>(),
        [](CExtParticleSystem& ps) {
            ps.m_vViscosity = {0.5f, 1.0f};
            ps.m_vColorLine.AddKey(0.5f, CGColor{1, 0, 0, 1});
        },
        [](const CExtParticleSystem& ps) {
            EXPECT_EQ(ps.m_vViscosity, (CGVector2{0.5f, 1.0f}));
            // The clone's colour line must give back the key's exact colour at the key's own time.
            EXPECT_EQ(ps.m_vColorLine.GetColor(0.5f), (CGColor{1, 0, 0, 1}));
        });
}

} // namespace

namespace {

using namespace QX20;

TEST(ParticleEditParams, EachKindListsTheBaseEntriesThenItsOwn)
{
    // Entries 0 to 11 are the base ones. Entry 12 opens the kind's own group with its name, and
    // the last entry closes it with "__" plus the same name.
    const struct { int kind; int count; const char16_t* first; } cases[] = {
        {0, 44, u"GeneralParticleSystem"}, {1, 46, u"3StateParticleSystem"}, {2, 43, u"ExtParticleSystem"}};
    for (const auto& c : cases) {
        auto ps = CRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(c.kind, nullptr));
        EXPECT_EQ(ps->GetParamCount(), c.count) << c.kind;
        EXPECT_EQ(std::u16string(ps->GetParamName(0)), u"General params");
        EXPECT_EQ(std::u16string(ps->GetParamName(12)), c.first);
        EXPECT_EQ(std::u16string(ps->GetParamName(c.count - 1)), std::u16string(u"__") + c.first);
        CEditParamValue v;
        ASSERT_TRUE(ps->GetParamValue(u"m_nClassID", v));
        // The m_nClassID entry shows the kind's name as text rather than a number.
        EXPECT_EQ(std::u16string(v.m_strValue.c_str()), GetParticleSystemKindName(c.kind));
    }
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    // The geometry region lists 10 entries of its own.
    EXPECT_EQ(region->GetParamCount(), 10);
}

// The general and three-state kinds open their own entries alike: picture,
// tiles and material, then the emitter's count, times and cycles.
TEST(ParticleEditParams, TheTiledKindsOpenWithThePictureAndTheEmittersTimes)
{
    // The loop variable is a copy of each name, compared against group to pick the matching table.
    for (const std::u16string group : {u"GeneralParticleSystem", u"3StateParticleSystem"}) {
        const CEditParamTable& table = group == u"GeneralParticleSystem" ? CGeneralParticleSystem::s_EditParams
                                                                          : C3StateParticleSystem::s_EditParams;
        std::u16string names;
        for (int i = 0; i < 12; ++i)
            names += std::u16string(table.pEntries[i].pszName) + u" ";
        // The first twelve entries are the group name, picture, tiles and material, then the
        // emitter group, the reset button, the count, the times and the cycles.
        EXPECT_EQ(names, group + u" m_fImgTURect m_nTilesCount m_nTilesW m_nTilesH m_pMaterial " + group +
                             u"_emitter btnResetSystem m_nParticlesCount m_fLifeTime m_fBornWaiting m_nMaxLifeCycles ");
    }
}

TEST(ParticleEditParams, SetsClampTheirRangesAndTheCountResetsThePool)
{
    auto ps = CRefPtr<C3StateParticleSystem>::Adopt(new C3StateParticleSystem(nullptr));
    CEditParamValue v;
    v.SetFloatRange(0.0f, 1.0f);
    // Mid points are clamped into 0.001 to 0.999.
    EXPECT_TRUE(ps->SetParamValue(u"m_fSizeMidPercent", v));
    EXPECT_EQ(ps->m_vSizeMidPercent, (CGVector2{0.001f, 0.999f}));
    v.SetFloatRange(-1.0f, 0.0f);
    EXPECT_TRUE(ps->SetParamValue(u"m_fMass", v));
    // Mass is held at 0.00001 or above, so both ends of -1 to 0 become 0.00001.
    EXPECT_EQ(ps->m_vMass, (CGVector2{0.00001f, 0.00001f}));
    v.SetInt(7);
    EXPECT_TRUE(ps->SetParamValue(u"m_nParticlesCount", v));
    // Setting the count resets the pool to that size right away.
    EXPECT_EQ(ps->GetParticleCount(), 7);
    v.SetFloat(1.0f);
    // An int entry refuses a float value.
    EXPECT_FALSE(ps->SetParamValue(u"m_nParticlesCount", v));  // wrong type
    v.SetInt(0);
    EXPECT_TRUE(ps->SetParamValue(u"m_nTilesW", v));
    // A tile width of 0 is raised to 1, the same as through SetTiles.
    EXPECT_EQ(ps->GetTilesW(), 1);
}

TEST(ParticleEditParams, RegionAndMaterialAreChosenByKind)
{
    auto ps = CRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(0, nullptr));
    // The two region kinds are 0 and 1, and kind 1 is named Spline.
    EXPECT_EQ(ps->GetObjectKindCount(u"m_pBornRegion"), 2);
    EXPECT_EQ(std::u16string(ps->GetObjectKindName(u"m_pBornRegion", 1)), u"Spline");
    // Kind 0 reports false even though it does create a region.
    EXPECT_FALSE(ps->CreateParamObject(u"m_pBornRegion", 0));
    ASSERT_NE(ps->GetBornRegion(), nullptr);
    // Kind 1 has no region to create, and asking for it clears the one already there.
    EXPECT_FALSE(ps->CreateParamObject(u"m_pBornRegion", 1));  // no such region: none left
    EXPECT_EQ(ps->GetBornRegion(), nullptr);
    EXPECT_FALSE(ps->CreateParamObject(u"m_pBornRegion", 0));
    CEditParamValue button;
    button.SetButton();
    // The delete button clears the region and reports true.
    EXPECT_TRUE(ps->SetParamValue(u"cmd_BornRegion_delete", button));
    EXPECT_EQ(ps->GetBornRegion(), nullptr);

    EXPECT_EQ(ps->GetObjectKindCount(u"m_pMaterial"), 6);
    // Without a renderer the description makes no material (see the drawing tests).
    EXPECT_TRUE(ps->CreateParamObject(u"m_pMaterial", nEMK_Wave));
    EXPECT_EQ(static_cast<CGParticleSystemKind*>(ps.Get())->GetMaterial(), nullptr);
    EXPECT_FALSE(ps->CreateParamObject(u"m_pMaterial", 7));
    // The reset button rebuilds the default pool of 32 but returns false.
    EXPECT_FALSE(ps->SetParamValue(u"btnResetSystem", button));  // resets, reports failure
    EXPECT_EQ(ps->GetParticleCount(), 32);
}

TEST(ParticleEditParams, TextureRectangleTravelsInPixelsOfA1024Texture)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    CEditParamValue v;
    // Pixels are taken on a 1024-pixel texture: left 256/1024 = 0.25, right (256 + 128)/1024 =
    // 0.375, top 512/1024 = 0.5 and bottom (512 + 256)/1024 = 0.75.
    v.SetIntRect({256, 512, 128, 256});  // left, top, width, height
    EXPECT_TRUE(ps->SetParamValue(u"m_fImgTURect", v));
    EXPECT_EQ(ps->GetImgTURect()[0], 0.25f);
    EXPECT_EQ(ps->GetImgTURect()[1], 0.375f);
    EXPECT_EQ(ps->GetImgTURect()[2], 0.5f);
    EXPECT_EQ(ps->GetImgTURect()[3], 0.75f);
    CEditParamValue back;
    ASSERT_TRUE(ps->GetParamValue(u"m_fImgTURect", back));
    // Reading the entry back converts the edges into the same pixel rectangle.
    EXPECT_EQ(back.m_rcIntValue, (CEditIntRect{256, 512, 128, 256}));
}

TEST(ParticleEditParams, TextureEdgesOutOfIntRangeOrNotNumbersShowSaturated)
{
    // The edges come from the file as they are; the editor's pixel rectangle
    // holds each to int's range (NaN as 0), and so its width and height.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const struct {
        float left, right, top, bottom;
        CEditIntRect shown;  // left, top, width, height
    } cases[] = {
        {nan, 1e30f, -inf, inf, {0, INT32_MIN, INT32_MAX, INT32_MAX}},
        {1e30f, -1e30f, inf, nan, {INT32_MAX, INT32_MAX, INT32_MIN, -INT32_MAX}},
        {0.25f, 0.5f, 0.0f, 1.0f, {256, 0, 256, 1024}},
    };
    for (const auto& c : cases) {
        auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
        // The edges are stored unchecked, including NaN and the infinities.
        ps->SetImgTURect(c.left, c.right, c.top, c.bottom);
        CEditParamValue back;
        ASSERT_TRUE(ps->GetParamValue(u"m_fImgTURect", back));
        // Each edge is scaled by 1024 and saturated, with NaN shown as 0, and the width and height
        // are saturated differences. In the first case the height is inf minus -inf, which gives
        // INT32_MAX; in the second it is 0 - INT32_MAX, which gives -INT32_MAX; and 0.25 to 0.5
        // gives 256 and a width of 256.
        EXPECT_EQ(back.m_rcIntValue, c.shown) << c.left << " " << c.right << " " << c.top << " " << c.bottom;
    }
}

} // namespace
