#pragma once
// A frame-by-frame sprite animation placed in a scene: it positions, scales
// and turns the animation, runs it with a time factor, counts its life
// cycles (the object dies after a maximum), obeys the animation commands and
// turns frame markers into "<name>.OnFrameMarker.<marker>" reports.

#include <cstdint>

#include "core/math.h"
#include "level/level_object.h"

namespace QX20 {

class CGSpriteAnimation;

class CGAnimLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kClassID = 1026;
    static constexpr int32_t kVersion = 5;

    CGAnimLevelObject();
    ~CGAnimLevelObject() override;

    int GetClassID() const override { return kClassID; }
    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }

    // The animation's ID: null without an animation, and setting it then does nothing.
    const char16_t* GetName() const override;
    void SetName(const char16_t* name) override;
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
    // Rewinds a running animation (a paused one stays where it stands), then
    // jumps to the forced start frame when one is set.
    void Reset() override;
    void PauseSounds() override;
    void ResumeSounds() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    // Reading makes the animation's drawables on the record's renderer, built
    // at once when the record loads now.
    bool Serialize(CGRecord& r) override;

    // The local matrix with pulse factor k (z is never pulsed).
    CGMatrix GetLocalMatrix(float k) const;
    // Without a new reference.
    CGSpriteAnimation* GetAnimation() const { return m_pAnim; }
    // Keeps the animation with a reference of its own (null: none).
    void SetAnimation(CGSpriteAnimation* animation);
    // The editor's Reset button: as Reset, but a paused animation rewinds too.
    void PressReset();

    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    int32_t m_nMaxLifeCycles = -1;
    int32_t m_nLifeCycleCount = 0;
    bool m_blDrawFiltered = false;
    int32_t m_nSavedAnimFrame = -1;
    float m_fTimeFactor = 1.0f;
    int32_t m_nOnResetForcedAnimFrame = -1;

    QX_DECLARE_EDIT_PARAMS();

private:
    static void OnFrameMarker(void* user);

    CGSpriteAnimation* m_pAnim = nullptr;  // counted
};

} // namespace QX20
