#pragma once
// A frame-by-frame sprite animation placed in a scene: it positions, scales
// and turns the animation, runs it with a time factor, counts its life
// cycles (the object dies after a maximum), obeys the animation commands and
// turns frame markers into "<name>.OnFrameMarker.<marker>" reports.

#include <cstdint>

#include "core/math.h"
#include "level/level_object.h"
#include "objects/resource_host.h"

namespace QX20 {

class CGSpriteAnimation;

extern template class CGResourceHost<CGSpriteAnimation>;

class CGAnimLevelObject : public CGResourceHost<CGSpriteAnimation> {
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
    // Without the pulse: bounds and hits stay still while the animation pulses.
    void GetWorldTransform(CGMatrix& out) const override;
    void Clear() override;
    CGLevelObject* Clone() const override;
    // Rewinds a running animation (a paused one stays where it stands), then
    // jumps to the forced start frame when one is set.
    void Reset() override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    // Reading makes the animation's drawables on the record's renderer, built
    // at once when the record loads now.
    bool Serialize(CGRecord& r) override;

    // Without a new reference.
    CGSpriteAnimation* GetAnimation() const { return m_pAnim; }
    // Keeps the animation with a reference of its own (null: none).
    void SetAnimation(CGSpriteAnimation* animation);
    // The editor's Reset button: as Reset, but a paused animation rewinds too.
    void PressReset();

    int32_t m_nMaxLifeCycles = -1;
    int32_t m_nLifeCycleCount = 0;
    bool m_blDrawFiltered = false;
    int32_t m_nSavedAnimFrame = -1;
    float m_fTimeFactor = 1.0f;
    int32_t m_nOnResetForcedAnimFrame = -1;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGSpriteAnimation* GetHostedResource() const override { return m_pAnim; }

private:
    static void OnFrameMarker(void* user);

    CGSpriteAnimation* m_pAnim = nullptr;  // counted
};

} // namespace QX20
