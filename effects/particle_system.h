#pragma once
// The particle system base: an emitter with a fixed pool of particles that
// wait, are born in the born area, live, die and may be born again. It holds
// the emission parameters (bursts and the pause between them), reset with
// pre-warm, the alive flag by which holders learn that an emitter has
// finished, the system colour, the born region, the base record and the
// factory and readers of the three kinds.
//
// Base record (little-endian): int32 kind (0 general, 1 three-state, 2
// extended; taken by ReadParticleSystem); int32 version (4); float32 pre-warm
// seconds; version 2+: int32 minimum and maximum burst, 2 x float32 emission
// delay; version 3+: int32 born-region presence, then the region object
// (particle_born_region.h); version 4+: uint8 save dynamic block and, when
// set, uint8 alive, 3 x float32 emitter position, 4 x float32 colour, uint8
// births enabled, uint8 dead if no alive particles, int32 births left,
// float32 delay left. The kind's record follows.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ptr_array.h"
#include "render/render_callback.h"

namespace QX20 {

class CGRecord;
class CGPSBornRegion;
class CParticleSystem;
class CQXRenderer;

// A holder that keeps counts of a system's pool and alive flag (an effect
// node and its tree) hears of every change to them, whoever made it: a
// reset, the editor's setters, an update in which the system dies, a read.
// Watchers are not counted: each stops watching before it lets go.
class IGParticleSystemWatcher {
public:
    virtual void OnParticleSystemChanged(CParticleSystem* system) = 0;

protected:
    ~IGParticleSystemWatcher() = default;
};

enum EGParticleSystemKind : int32_t {
    nEPSK_General = 0,
    nEPSK_3State = 1,
    nEPSK_Ext = 2,
};

enum EGParticleState : int32_t {
    nEPS_Alive = 0,
    nEPS_Waiting = 1,
    nEPS_Dead = 2,
};

enum EGParticleEvent : int32_t {
    nEPE_Born = 0,
    nEPE_Dead = 1,
};

// What a birth or death callback receives: the event and the particle's position.
struct CGParticleEventRecord {
    int32_t nEvent = nEPE_Born;
    CGVector3 vPos;
};
using PSBornDeadCallback = void (*)(const CGParticleEventRecord& event, void* user);

class CParticleSystem : public CEditParams {
public:
    static constexpr int32_t kVersion = 4;

    ~CParticleSystem() override;
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // Drops the born region; the kinds first drop their material and pool.
    virtual void Clear();
    // Alive flag, a new emission roll, then the pre-warm; the kinds first rebuild their pool.
    virtual void Reset();
    // One step of dt seconds; true when no particle is alive or waiting after it.
    virtual bool Update(float dt, PSBornDeadCallback callback, void* user) = 0;
    virtual bool Draw() = 0;
    // Runs `steps` updates of dt (0.1 for |dt| <= 1e-5) without callbacks; true
    // when every step answered true.
    virtual bool ForceTimeUpdate(int steps, float dt);
    // The pre-warm of a reset is bounded, so that a damaged file cannot hold
    // the loader for hours: at most kMaxPrewarmSteps steps (a pre-warm time of
    // 120 s), fewer for a pool so large that the steps would pass
    // kMaxPrewarmParticleSteps particle updates; at least one.
    static constexpr int kMaxPrewarmSteps = 3000;
    static constexpr int64_t kMaxPrewarmParticleSteps = int64_t{1} << 24;
    static int MaxPrewarmSteps(int poolSize);
    // The particle updates that the pre-warms within one CPrewarmScope run
    // at most; one emitter's ordinary pre-warm fits. Some 0.2 s of work at
    // about 50 ns a particle update (the benchmark's slowest update after
    // reading a tree of long pre-warmed flames: 0.2 to 0.26 s): a stall of a
    // few frames once, where running every pre-warm whole took seconds.
    static constexpr int64_t kPrewarmParticleStepsPerScope = int64_t{1} << 22;
    // Steps of the last reset's pre-warm still to run (CPrewarmScope): the
    // next updates run them first, as their scopes allow.
    int GetPrewarmStepsLeft() const { return m_nPrewarmStepsLeft; }
    virtual bool GetBornArea(CGRect& out) const = 0;
    // Whether clipping is on.
    virtual bool GetClipRect(CGRect& out) const = 0;
    virtual int GetParticleCount() const = 0;
    virtual bool SetParticlesCount(int n) = 0;
    CParticleSystem* Clone() const override = 0;
    virtual void SetAlpha(float a) { m_vColor.a = a; }
    virtual float GetAlpha() const { return m_vColor.a; }
    virtual void SetColor(const CGColor& c) { m_vColor = c; }
    virtual CGColor GetColor() const { return m_vColor; }
    // The material's resources made again (after the owner's own device step).
    virtual void CreateDeviceResources() = 0;
    // Device events, passed on to the material; the born region's geometry takes no part.
    virtual void OnCreateResources(EDXResourceType type) = 0;
    virtual void OnReleaseResources(EDXResourceType type) = 0;
    virtual void SetEnableParticleBorn(bool on) { m_blEnableParticleBorn = on; }
    virtual bool GetEnableParticleBorn() const { return m_blEnableParticleBorn; }
    virtual void SetDeadIfNoAliveParticles(bool on) { m_blDeadIfNoAliveParticles = on; }
    virtual bool GetDeadIfNoAliveParticles() const { return m_blDeadIfNoAliveParticles; }
    // The base record then the kind's; writing puts the kind first, reading
    // starts after it. A material read with the system is made on the
    // system's renderer and creates its device resources at once when the
    // record loads now.
    virtual bool Serialize(CGRecord& r);
    // Base fields and a clone of the other's region; not the kind or its parameters.
    virtual bool CopyFrom(const CParticleSystem* other);

    // A new delay and burst size.
    void RollEmission();

    int32_t GetKind() const { return m_nClassID; }
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    bool IsAlive() const { return m_blAlive; }
    const CGVector3& GetEmitterPos() const { return m_vEmitterPos; }
    void SetEmitterPos(const CGVector3& v) { m_vEmitterPos = v; }
    float GetOnResetForceTimeUpdateTime() const { return m_fOnResetForceTimeUpdateTime; }
    void SetOnResetForceTimeUpdateTime(float t) { m_fOnResetForceTimeUpdateTime = t; }
    void SetBornCountRange(int32_t min, int32_t max) { m_nMinBornParticlesCount = min; m_nMaxBornParticlesCount = max; }
    int32_t GetBornCount() const { return m_nBornCount; }
    void SetEmissionDelay(float min, float max) { m_vEmissionDelay = {min, max}; }
    const CGVector2& GetEmissionDelay() const { return m_vEmissionDelay; }
    float GetEmissionDelayLeft() const { return m_fEmissionDelayLeft; }
    // Without a new reference.
    CGPSBornRegion* GetBornRegion() const { return m_pBornRegion; }
    // Keeps the region with a reference; the old one is cleared and let go.
    void SetBornRegion(CGPSBornRegion* region);
    bool GetSaveDynamicParams() const { return m_blSaveDynamicParams; }
    void SetSaveDynamicParams(bool on) { m_blSaveDynamicParams = on; }

    static const char16_t* GetBornRegionKindName(int kind);

    // A watcher is told after each change to the pool or the alive flag;
    // adding one twice keeps one entry.
    void AddWatcher(IGParticleSystemWatcher* watcher);
    void RemoveWatcher(IGParticleSystemWatcher* watcher);

    // "m_pBornRegion": the current region is dropped and one of the kind made
    // (none for "Spline"); always false, as the editor expects.
    bool CreateParamObject(const char16_t* name, int kind) override;
    QX_DECLARE_EDIT_PARAMS();

protected:
    CParticleSystem(int32_t kind, CQXRenderer* renderer);
    // What the open scope allows of the pre-warm steps left; each kind's
    // Update calls it before its own step.
    void ContinuePrewarm();
    // The kind's own record after the base record.
    virtual bool SerializeKind(CGRecord& r) = 0;
    // The alive flag, the watchers told when it changes.
    void SetAliveFlag(bool alive);
    void NotifyWatchers();

    int32_t m_nClassID = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    float m_fOnResetForceTimeUpdateTime = -1.0f;
    bool m_blAlive = true;
    CGVector3 m_vEmitterPos;
    CGColor m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_blEnableParticleBorn = true;
    bool m_blDeadIfNoAliveParticles = false;
    int32_t m_nMinBornParticlesCount = -1;
    int32_t m_nMaxBornParticlesCount = -1;
    int32_t m_nBornCount = 0;
    CGVector2 m_vEmissionDelay{-1.0f, -1.0f};
    float m_fEmissionDelayLeft = -1.0f;
    CGPSBornRegion* m_pBornRegion = nullptr;  // counted
    bool m_blSaveDynamicParams = false;

private:
    // Runs what the open scope allows of `steps` pre-warm steps; the rest are left.
    void RunPrewarm(int steps);

    int m_nPrewarmStepsLeft = 0;
    CGPtrArray m_arrWatchers{2};  // not counted
};

// The pre-warm work of one update of an effect tree: resets within the
// outermost scope share one budget of kPrewarmParticleStepsPerScope particle
// updates (nested scopes join it). A reset whose pre-warm the budget cannot
// take whole runs the rest at its system's next updates, each within its
// own scope's budget: a tree whose events clone pre-warmed emitters again
// and again no longer stalls one update for seconds, and ends up as if every
// pre-warm had run at once. Outside any scope a pre-warm runs whole. Main
// thread only.
class CPrewarmScope {
public:
    CPrewarmScope();
    ~CPrewarmScope();
    CPrewarmScope(const CPrewarmScope&) = delete;
    CPrewarmScope& operator=(const CPrewarmScope&) = delete;

    // The budget that outermost scopes open with from now on
    // (kPrewarmParticleStepsPerScope unless changed); answers the one before.
    // For measuring and checking what the bound changes: INT64_MAX lets
    // every pre-warm run whole.
    static int64_t SetBudget(int64_t particleSteps);
};

// A new system (count 1) of kind 0, 1 or 2; null otherwise.
CParticleSystem* CreateParticleSystem(int kind, CQXRenderer* renderer);
// The choice index itself for 0, 1, 2; 4 otherwise.
int GetParticleSystemKindID(int index);
const char16_t* GetParticleSystemKindName(int kind);
// The kind, then the system's record, the system made on the record's
// renderer; null, and the record failed, when the kind is unknown or the
// record cannot be read whole. The system is not reset.
CParticleSystem* ReadParticleSystem(CGRecord& r);
// An emitter file (".psf2"), searched (else under its fallback name) and
// unscrambled as every data file, its material's resources made at once;
// null when it cannot be opened or read.
CParticleSystem* LoadParticleSystemFile(const char16_t* path, CQXRenderer* renderer);

} // namespace QX20
