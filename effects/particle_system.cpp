/*
 * Base of the particle systems: the watcher list, the emission rolls, the bounded and budgeted
 * pre-warm that a reset runs, copying, the base record, and the factory and readers that build a
 * kind from its record. A reset rolls a new emission and hands its pre-warm to RunPrewarm. Under
 * an open CPrewarmScope, RunPrewarm takes only what the shared budget allows and leaves the rest
 * in m_nPrewarmStepsLeft for ContinuePrewarm at later updates. The scope count and the budget are
 * file-level state shared by every system. Changes to the pool or the alive flag reach watchers
 * through NotifyWatchers.
 */
#include "effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "core/crt.h"
#include "core/file.h"
#include "core/record.h"
#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/renderer.h"

namespace QX20 {

CParticleSystem::CParticleSystem(int32_t kind, CQXRenderer* renderer) : m_nClassID(kind)
{
    AssignRef(m_pRenderer, renderer);
}

CParticleSystem::~CParticleSystem()
{
    SetBornRegion(nullptr);
    AssignRef(m_pRenderer, nullptr);
}

// The same pointer returns early; otherwise the region would be cleared while it stays set. The
// old region is cleared before it is let go.
void CParticleSystem::SetBornRegion(CGPSBornRegion* region)
{
    if (region == m_pBornRegion)
        return;
    if (m_pBornRegion)
        m_pBornRegion->Clear();
    AssignRef(m_pBornRegion, region);
}

void CParticleSystem::Clear()
{
    // Steps left over are dropped so that a later update does not run a pre-warm over an emptied
    // system.
    m_nPrewarmStepsLeft = 0;
    SetBornRegion(nullptr);
    // The kinds have freed their pool.
    NotifyWatchers();
}

void CParticleSystem::AddWatcher(IGParticleSystemWatcher* watcher)
{
    // The scan runs before the null check, so a null watcher is never stored and a repeated one
    // keeps its single entry.
    for (uint32_t i = 0; i < m_arrWatchers.GetCount(); ++i)
        if (m_arrWatchers.GetAt(i) == watcher)
            return;
    if (watcher)
        m_arrWatchers.Add(watcher);
}

void CParticleSystem::RemoveWatcher(IGParticleSystemWatcher* watcher)
{
    // Only the first match is removed, and AddWatcher allows no second one; a watcher that was
    // never added is ignored.
    for (uint32_t i = 0; i < m_arrWatchers.GetCount(); ++i)
        if (m_arrWatchers.GetAt(i) == watcher) {
            m_arrWatchers.RemoveAt(i);
            return;
        }
}

void CParticleSystem::NotifyWatchers()
{
    // The array holds untyped pointers, cast back here; watchers are called in the order they were
    // added.
    for (uint32_t i = 0; i < m_arrWatchers.GetCount(); ++i)
        static_cast<IGParticleSystemWatcher*>(m_arrWatchers.GetAt(i))->OnParticleSystemChanged(this);
}

void CParticleSystem::SetAliveFlag(bool alive)
{
    // Only a real change notifies, so updates that keep the flag do not wake the watchers every
    // step.
    if (alive == m_blAlive)
        return;
    m_blAlive = alive;
    NotifyWatchers();
}

void CParticleSystem::RollEmission()
{
    // Uniform between the two delay ends: a delay of (0.5, 1.5) with a fraction of 0.25 gives 0.75
    // s.
    m_fEmissionDelayLeft = m_vEmissionDelay.x + (m_vEmissionDelay.y - m_vEmissionDelay.x) * RandomFraction();
    // The difference is taken in 32-bit integers, wrapping as stored files expect.
    const auto spread = static_cast<int32_t>(static_cast<uint32_t>(m_nMaxBornParticlesCount) -
                                             static_cast<uint32_t>(m_nMinBornParticlesCount));
    // For a burst range of 10 to 30 and a fraction of 0.5, the spread is 20 and the count is 20.
    // The defaults (-1, -1) give a spread of 0 and a count of -1.
    const float count = static_cast<float>(m_nMinBornParticlesCount) + static_cast<float>(spread) * RandomFraction();
    // Counts beyond int32 (only from damaged files) are held at its ends.
    m_nBornCount = static_cast<int32_t>(std::clamp(count, -2147483648.0f, 2147483520.0f));
}

int CParticleSystem::MaxPrewarmSteps(int poolSize)
{
    // A pool of 0 or less counts as 1. A pool of 10000 gives 16777216 / 10000 = 1677 steps, a pool
    // of 100 gives 167772, held to 3000, and a pool of 2^25 gives 0, raised to 1.
    const int64_t pool = std::max(poolSize, 1);
    return static_cast<int>(std::clamp<int64_t>(kMaxPrewarmParticleSteps / pool, 1, kMaxPrewarmSteps));
}

namespace {

// Open pre-warm scopes and the particle updates their budget has left.
int g_nPrewarmScopes = 0;
int64_t g_nPrewarmBudget = 0;
int64_t g_nPrewarmBudgetPerScope = CParticleSystem::kPrewarmParticleStepsPerScope;

} // namespace

CPrewarmScope::CPrewarmScope()
{
    // Only the outermost scope refills the budget; nested scopes draw on what is left of it.
    if (g_nPrewarmScopes++ == 0)
        g_nPrewarmBudget = g_nPrewarmBudgetPerScope;
}

int64_t CPrewarmScope::SetBudget(int64_t particleSteps)
{
    const int64_t before = g_nPrewarmBudgetPerScope;
    // A negative budget becomes 0. The new value takes effect when the next outermost scope opens,
    // not in one already open.
    g_nPrewarmBudgetPerScope = std::max<int64_t>(particleSteps, 0);
    return before;
}

CPrewarmScope::~CPrewarmScope()
{
    // The budget is not reset here; the next outermost scope refills it.
    --g_nPrewarmScopes;
}

void CParticleSystem::Reset()
{
    m_blAlive = true;
    m_nPrewarmStepsLeft = 0;
    RollEmission();
    const float t = m_fOnResetForceTimeUpdateTime;
    // The default time of -1, or any time at or below zero, runs no pre-warm.
    if (t > 0.0f) {
        // A quarter of the time, in steps of 0.01 s.
        const double n = static_cast<double>(t) / static_cast<double>(0.04f);
        // A very large time is held below the int limit before the cast.
        const int steps = n >= 2147483647.0 ? 2147483647 : static_cast<int>(n);
        RunPrewarm(std::min(steps, MaxPrewarmSteps(GetParticleCount())));
    }
    // The kinds have rebuilt their pool; the pre-warm may have ended the system.
    NotifyWatchers();
}

void CParticleSystem::RunPrewarm(int steps)
{
    int granted = steps;
    if (g_nPrewarmScopes > 0 && steps > 0) {
        const int64_t pool = std::max(GetParticleCount(), 1);
        // With a pool of 1000 and a full budget of 4194304, 4194 steps fit. A request for 3000 is
        // granted whole and leaves 1194304, so the next system of 1000 particles gets 1194 steps.
        granted = static_cast<int>(std::min<int64_t>(steps, g_nPrewarmBudget / pool));
        g_nPrewarmBudget -= granted * pool;
    }
    // Nothing is left while the steps run: their updates must not start them again.
    m_nPrewarmStepsLeft = 0;
    ForceTimeUpdate(granted, 0.01f);
    // Outside any scope, granted equals steps and nothing is left.
    m_nPrewarmStepsLeft = steps - granted;
}

void CParticleSystem::ContinuePrewarm()
{
    if (m_nPrewarmStepsLeft > 0)
        RunPrewarm(m_nPrewarmStepsLeft);
}

bool CParticleSystem::ForceTimeUpdate(int steps, float dt)
{
    // A near-zero dt would run steps that do nothing, so 0.1 is used instead.
    if (dt >= -0.00001f && dt <= 0.00001f)
        dt = 0.1f;
    bool result = true;
    for (int i = 0; i < steps; ++i)
        result = Update(dt, nullptr, nullptr) && result;
    return result;
}

bool CParticleSystem::CopyFrom(const CParticleSystem* other)
{
    if (!other)
        return false;
    // This goes through SetAliveFlag so that watchers hear of a changed flag.
    SetAliveFlag(other->m_blAlive);
    m_fOnResetForceTimeUpdateTime = other->m_fOnResetForceTimeUpdateTime;
    m_vColor = other->m_vColor;
    m_vEmitterPos = other->m_vEmitterPos;
    m_blEnableParticleBorn = other->m_blEnableParticleBorn;
    m_blDeadIfNoAliveParticles = other->m_blDeadIfNoAliveParticles;
    m_nMinBornParticlesCount = other->m_nMinBornParticlesCount;
    m_nMaxBornParticlesCount = other->m_nMaxBornParticlesCount;
    m_nBornCount = other->m_nBornCount;
    m_vEmissionDelay = other->m_vEmissionDelay;
    m_fEmissionDelayLeft = other->m_fEmissionDelayLeft;
    m_blSaveDynamicParams = other->m_blSaveDynamicParams;
    // The region is dropped first, so a source without a region leaves none here.
    SetBornRegion(nullptr);
    if (other->m_pBornRegion) {
        // The clone arrives with a count of 1. SetBornRegion adds its own reference, and Release
        // gives back the clone's, leaving this system as the only holder.
        CGPSBornRegion* copy = other->m_pBornRegion->Clone();
        SetBornRegion(copy);
        copy->Release();
    }
    return true;
}

bool CParticleSystem::Serialize(CGRecord& r)
{
    if (r.IsWriting()) {
        // Only writing emits the kind; when reading, ReadParticleSystem has already taken it to
        // choose the class.
        int32_t kind = m_nClassID;
        r.Int32(kind);
    }
    int32_t version = 0;
    if (!r.Version(version, kVersion))
        return false;
    r.Float(m_fOnResetForceTimeUpdateTime);
    // Older records leave the burst range and delay as they were.
    if (version >= 2) {
        r.Int32(m_nMinBornParticlesCount);
        r.Int32(m_nMaxBornParticlesCount);
        r.Bytes(&m_vEmissionDelay, sizeof(m_vEmissionDelay));
    }
    if (version >= 3) {
        int32_t present = m_pBornRegion ? 1 : 0;
        if (!r.Int32(present))
            return false;
        if (present) {
            // When reading, the slot starts null and SerializeBornRegion fills it with a new
            // region of count 1, which SetBornRegion keeps before the reading reference is
            // released.
            CGPSBornRegion* region = r.IsWriting() ? m_pBornRegion : nullptr;
            if (!SerializeBornRegion(r, region))
                return false;
            if (r.IsReading()) {
                SetBornRegion(region);
                region->Release();
            }
        } else if (r.IsReading()) {
            // A record without a region removes any region already set, so the read state matches
            // the record.
            SetBornRegion(nullptr);
        }
    }
    if (version >= 4) {
        r.Bool8(m_blSaveDynamicParams);
        if (m_blSaveDynamicParams) {
            // A local copy is used so that the read value goes through SetAliveFlag and notifies.
            bool alive = m_blAlive;
            r.Bool8(alive);
            SetAliveFlag(alive);
            r.Bytes(&m_vEmitterPos, sizeof(m_vEmitterPos));
            r.Bytes(&m_vColor, sizeof(m_vColor));
            r.Bool8(m_blEnableParticleBorn);
            r.Bool8(m_blDeadIfNoAliveParticles);
            r.Int32(m_nBornCount);
            r.Float(m_fEmissionDelayLeft);
        } else if (r.IsReading()) {
            // The switches travel only in the dynamic block.
            m_blEnableParticleBorn = true;
            m_blDeadIfNoAliveParticles = false;
            m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};
        }
    }
    // The calls above are not checked one by one; Ok reports any failure among them.
    if (!r.Ok())
        return false;
    return SerializeKind(r);
}

const char16_t* CParticleSystem::GetBornRegionKindName(int kind)
{
    switch (kind) {
    case nEBRK_Geometry: return u"Geometry";
    case nEBRK_Spline: return u"Spline";
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- module functions

CParticleSystem* CreateParticleSystem(int kind, CQXRenderer* renderer)
{
    switch (kind) {
    case nEPSK_General: return new CGeneralParticleSystem(renderer);
    case nEPSK_3State: return new C3StateParticleSystem(renderer);
    case nEPSK_Ext: return new CExtParticleSystem(renderer);
    default: return nullptr;
    }
}

int GetParticleSystemKindID(int index)
{
    // An index of 3 or -1 gives 4.
    return index >= 0 && index <= 2 ? index : 4;
}

const char16_t* GetParticleSystemKindName(int kind)
{
    switch (kind) {
    case nEPSK_General: return u"General particle system";
    case nEPSK_3State: return u"3-State particle system";
    case nEPSK_Ext: return u"Extended particle system";
    default: return nullptr;
    }
}

CParticleSystem* ReadParticleSystem(CGRecord& r)
{
    int32_t kind = 0;
    // Only a reading record is accepted; the kind comes first.
    if (!r.IsReading() || !r.Int32(kind))
        return nullptr;
    CParticleSystem* system = CreateParticleSystem(kind, r.Renderer());
    if (!system) {
        // An unknown kind fails the record, because the object that follows carries no length and
        // cannot be skipped.
        r.Fail();
        return nullptr;
    }
    if (!system->Serialize(r) || !r.Ok()) {
        // Releasing the count from CreateParticleSystem frees the half-read system. The record is
        // failed even when Serialize answered false without failing it.
        system->Release();
        r.Fail();
        return nullptr;
    }
    return system;
}

CParticleSystem* LoadParticleSystemFile(const char16_t* path, CQXRenderer* renderer)
{
    if (!path || !CheckDataFileName(path))
        return nullptr;
    CParticleSystem* system = nullptr;
    // blLoadNow makes the material's resources at once. The callback's answer tells the reader
    // whether the read succeeded, and system stays null when the file cannot be opened.
    ReadRecordFile(path, {.pRenderer = renderer, .blLoadNow = true}, [&system](CGRecord& r) {
        system = ReadParticleSystem(r);
        return system != nullptr;
    });
    return system;
}

} // namespace QX20
