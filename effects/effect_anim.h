#pragma once
// A leaf of an effect tree that wraps one sprite animation: it runs it at a
// time factor, turns its frame markers into handlers named "OnFrameMarker."
// followed by the marker ID, and may die after a number of cycles.
//
// Record part after the base part: int32 version (3); one byte draw-filtered
// flag; float32 time factor; int32 animation presence and the animation
// record when not 0; int32 maximum life cycles (version 3+).
//
// Drawing seam: until the animation draws through the drawable geometry,
// Draw keeps the transform and alpha bookkeeping, and hits and bounds answer
// from the cached bounds.

#include <cstdint>

#include "core/string.h"
#include "effects/effect.h"

namespace QX20 {

class CGSpriteAnimation;

class CGAnimEffect : public CGEffect {
public:
    static constexpr int32_t kVersion = 3;

    CGAnimEffect();
    ~CGAnimEffect() override;

    // Time factor back to 1, the animation let go, no cycle limit, count 0, then the base.
    void Clear() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    void CreateDeviceResources() override;
    CGAnimEffect* Clone() const override;
    // Immortal, no cycle limit, or fewer cycles than the limit.
    bool IsAlive() override;
    // The animation restarted and the cycle count back to 0, then the base reset.
    bool Reset() override;
    bool Draw() override;
    void UpdateParams(float dt) override;
    bool CollectUnhandledEventNames(CGStringArray* names) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(const CGEffect* source) override;
    bool Serialize(CGRecord& r) override;

    // Without a new reference.
    CGSpriteAnimation* GetAnimation() const { return m_pAnim; }
    // Keeps the animation with a reference; the old one is let go.
    void SetAnimation(CGSpriteAnimation* animation);
    int32_t GetCycleCount() const { return m_nCycleCount; }

    float m_fTimeFactor = 1.0f;
    bool m_blDrawFiltered = true;
    int32_t m_nMaxLifeCycles = -1;

    QX_DECLARE_EDIT_PARAMS();

private:
    static void OnFrameMarker(void* user);

    CGSpriteAnimation* m_pAnim = nullptr;  // counted
    int32_t m_nCycleCount = 0;
    CGRect m_rcBounds{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    bool m_blBoundsComputed = false;
    // The handler name of a marker, built in place for every marker met.
    CGString m_strMarkerHandler;
};

} // namespace QX20
