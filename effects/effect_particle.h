#pragma once
// A leaf of an effect tree that wraps one particle emitter: it places the
// emitter in the tree (or makes it follow the node's world position, so
// particles stay behind as it moves), turns births and deaths of particles
// into the handlers "OnBornParticle" and "OnDeadParticle", pauses itself and
// runs "OnDeadPS" when the emitter dies, and answers "EnableBorn" and
// "DisableBorn".
//
// Record part after the base part: int32 version (1); int32 move-emitter flag
// (non-zero reads as set); int32 system presence and the particle system
// record (kind first) when not 0.

#include <cstdint>

#include "effects/effect.h"
#include "effects/particle_system.h"

namespace QX20 {

class CGParticleEffect : public CGEffect, private IGParticleSystemWatcher {
public:
    static constexpr int32_t kVersion = 1;

    CGParticleEffect();
    ~CGParticleEffect() override;

    void Clear() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    void CreateDeviceResources() override;
    CGParticleEffect* Clone() const override;
    // Without a system, while it lives, Immortal or in edit mode.
    bool IsAlive() override;
    // The system restarted, then the base reset.
    bool Reset() override;
    bool Draw() override;
    void UpdateParams(float dt) override;
    // The birth switches; clone and sound requests are ignored.
    void ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context) override;
    bool CollectUnhandledEventNames(CGStringArray* names) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(const CGEffect* source) override;
    bool Serialize(CGRecord& r) override;

    // Without a new reference.
    CParticleSystem* GetSystem() const { return m_pPS; }
    // Keeps the system with a reference; the old one is let go.
    void SetSystem(CParticleSystem* system);
    // "m_pPS": the old system let go, a new one of the kind made when there is a renderer.
    bool CreateParamObject(const char16_t* name, int kind) override;
    const char16_t* GetObjectKindName(const char16_t* name, int index) const override;

    bool m_blMoveEmitterPos = false;
    // An editing switch: the node stays alive and unpaused when its system dies.
    bool m_blEditMode = false;

    QX_DECLARE_EDIT_PARAMS();

private:
    static void OnParticleEvent(const CGParticleEventRecord& event, void* user);
    // The system's pool or alive flag changed: the tree's counts again.
    void OnParticleSystemChanged(CParticleSystem* system) override;

    CParticleSystem* m_pPS = nullptr;  // counted
};

} // namespace QX20
