#pragma once
// A particle emitter placed in a scene: it positions, scales and turns the
// emitter, runs it while shown and not paused, tells the rules of the
// emitter's death through "<name>.OnDead", and obeys the animation commands,
// including switching particle birth off and on. The executor's CreatePSLO
// builds these at run time as the particle host of the type-id factory.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "level/object_interfaces.h"
#include "objects/resource_host.h"

namespace QX20 {

class CParticleSystem;

extern template class CGResourceHost<CParticleSystem>;

class CGPSLevelObject : public CGResourceHost<CParticleSystem>, public IGParticleHost {
public:
    static constexpr int32_t kClassID = 1045;
    static constexpr int32_t kVersion = 5;

    CGPSLevelObject();
    ~CGPSLevelObject() override;

    int GetClassID() const override { return kClassID; }
    CEditParams* QueryInterface(int id) override;
    bool CreateParamObject(const char16_t* name, int kind) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }

    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray& list) override;
    void Clear() override;
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    // A moving emitter already sits at the position: only the pulse remains.
    CGMatrix GetDrawMatrix() const override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Serialize(CGRecord& r) override;

    // The emitter's clip rectangle moved by the world position; false without
    // an emitter or while it does not clip.
    bool GetWorldClipRect(CGRect& rect) const;

    // Without a new reference.
    CParticleSystem* GetParticleSystem() const { return m_pPS; }
    // Keeps the emitter with a reference of its own (null: none).
    void SetParticleSystem(CParticleSystem* system);
    // The emitter kept and reset, for a system made at run time.
    bool HostParticleSystem(CParticleSystem* system) override;
    void SetPaused(bool paused) override { m_blPaused = paused; }

    bool m_blPaused = false;
    bool m_blMoveEmitterPos = false;
    bool m_blImmortal = false;
    bool m_blOnDeadSetPaused = true;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CParticleSystem* GetHostedResource() const override { return m_pPS; }

private:
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CParticleSystem* m_pPS = nullptr;    // counted
};

} // namespace QX20
