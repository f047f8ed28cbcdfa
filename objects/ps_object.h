#pragma once
// A particle emitter placed in a scene: it positions, scales and turns the
// emitter, runs it while shown and not paused, tells the rules of the
// emitter's death through "<name>.OnDead", and obeys the animation commands,
// including switching particle birth off and on. The executor's CreatePSLO
// builds these at run time through CreatePSLevelObject.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"

namespace QX20 {

class CParticleSystem;

class CGPSLevelObject : public CGLevelObject {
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

    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray& list) override;
    CGVector3 GetWorldPos() const override;
    void GetWorldTransform(CGMatrix& out) const override;
    void Clear() override;
    void SetPosition(float x, float y, float z) override;
    CGVector3 GetPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float a) override { m_fAngleZ = a; }
    float GetAngleZ() const override { return m_fAngleZ; }
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Serialize(CGRecord& r) override;

    // The emitter's clip rectangle moved by the world position; false without
    // an emitter or while it does not clip.
    bool GetWorldClipRect(CGRect& rect) const;

    // The local matrix with the current pulse scale.
    CGMatrix GetLocalMatrix() const;
    // Without a new reference.
    CParticleSystem* GetParticleSystem() const { return m_pPS; }
    // Keeps the emitter with a reference of its own (null: none).
    void SetParticleSystem(CParticleSystem* system);

    CGString m_strID{u"ps_"};
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    bool m_blPaused = false;
    bool m_blMoveEmitterPos = false;
    bool m_blImmortal = false;
    bool m_blOnDeadSetPaused = true;

    QX_DECLARE_EDIT_PARAMS();

private:
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CParticleSystem* m_pPS = nullptr;    // counted
};

// A new object (count 1) holding the system (a new reference), reset; null for
// a null system. The caller names, places and inserts it.
CGLevelObject* CreatePSLevelObject(CParticleSystem* system);

} // namespace QX20
