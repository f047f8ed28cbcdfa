#pragma once
// Scanner search: the children of this container are hidden targets. A
// scanner window follows the pointer over the active rectangle; a target
// shows only near the scan point, fading in the closer it is, and the
// scanner's animations beep faster as the nearest unfound target nears. A
// click finds every target under the point. Once all are found, after a
// delay the found targets vanish, an effect flies from each to the
// completion point, a last effect plays there, and when every effect has
// died the puzzle reports solved.
//
// The puzzle's origin is the centre of its active rectangle: targets, the
// scan point and the completion point are in that space.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "objects/container.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGBassSound;
class CGEventArray;
class CGExpSimpleGeometryR;
class CGGameScannerLevelObject;
class CGSpriteAnimation;
class CParticleSystem;

// The scanner's local matrix: scale, rotation about z by m_fAngleZ, then the
// move to m_vPos plus the centre of m_rcActiveRect (its depth unused).
void BuildRectCentreTransform(CGMatrix& out, const CGGameScannerLevelObject& scanner);
// The same with k on the in-plane part only (the pulse about the centre).
void BuildRectCentreTransformScaled(CGMatrix& out, const CGGameScannerLevelObject& scanner, float k);

class CGGameScannerLevelObject : public CGContainerLevelObject {
public:
    static constexpr int kClassID = 1118;
    static constexpr int32_t kVersion = 6;
    static constexpr uint32_t kFlags = 0x60008006u;
    static constexpr uint32_t kAvailableFlags = 0x600080C7u;
    static constexpr uint32_t kHintInside = 0x8000u;
    static constexpr uint32_t kFoundBit = 0x80000000u;
    enum : int32_t { kIdle = 0, kSearching = 1, kDelay = 2, kFlight = 4, kWaitEffects = 5 };

    CGGameScannerLevelObject();
    ~CGGameScannerLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray& list) override;
    CGVector3 GetWorldPos() const override;
    void GetWorldTransform(CGMatrix& out) const override;
    void Clear() override;
    bool HasHintInside() const override;
    CGVector3 GetHintInsidePos() const override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool OnMouseMoveUnderGUI(float x, float y, uint32_t flags) override;
    bool OnMouseLeaveUnderGUI(float x, float y, uint32_t flags) override;
    CGLevelObject* Clone() const override;
    void PauseSounds() override;
    void ResumeSounds() override;
    void Reset() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;
    // A particle-system slot answers its system's class, or 1 (the general
    // kind) while empty.
    int GetParamEditFlags(const char16_t* name) const override;

    void SkipGame();
    void CheckAllFound();

    int32_t GetState() const { return m_nState; }
    float GetTimer() const { return m_fTimer; }
    float GetBeepSpeed() const { return m_fBeepSpeed; }
    float GetNearestDist() const { return m_fNearestDist; }
    const CGPSInstanceArray& GetEffects() const { return m_arrEffects; }
    static bool IsTargetShown(const CGLevelObject* child);
    static bool IsTargetFound(const CGLevelObject* child)
    {
        return (static_cast<uint32_t>(child->m_nUserExecFlags) & kFoundBit) != 0;
    }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcActiveRect;
    float m_fScanRadius = 64.0f;
    float m_fMinBeepRadius = 128.0f;
    CGSpriteAnimation* m_pAnimScanner = nullptr;          // owned
    CGSpriteAnimation* m_pAnimScannerBeep = nullptr;      // owned
    CGSpriteAnimation* m_pAnimScannerFound = nullptr;     // owned
    CGSpriteAnimation* m_pAnimScannerDistance = nullptr;  // owned
    CGExpSimpleGeometryR* m_pScannerRectGeom = nullptr;   // counted
    CParticleSystem* m_pScannerBeepPS = nullptr;          // owned
    CParticleSystem* m_pFoundPS = nullptr;                // owned
    CParticleSystem* m_pCompletePS = nullptr;             // owned
    CParticleSystem* m_pPreCompleteActivatePS = nullptr;  // owned
    CParticleSystem* m_pTargetPointPS = nullptr;          // owned
    CGVector2 m_vScannerRectSize{250.0f, 250.0f};
    // Left open by the constructor in the original; off and 0 here.
    bool m_blShadePlaneEnable = false;
    uint32_t m_vShadePlaneColor = 0;
    CGString m_strSndFilename;
    bool m_blFoundAnimRunning = false;
    float m_fDistanceDivider = 10.0f;
    float m_fBeepSpeed = 1.0f;
    float m_fNearestDist = 1e38f;
    CGVector2 m_vScanPos;
    CGVector2 m_vCompletePos;
    bool m_blShowCompletePos = false;
    int32_t m_nState = kIdle;
    float m_fTimer = -1.0f;
    float m_fPreCompleteDelay = 1.5f;
    float m_fCompleteFlyingTime = 3.5f;
    CGEventArray* m_pOnFoundEvents = nullptr;     // owned
    CGEventArray* m_pOnCompleteEvents = nullptr;  // owned
    CGEventArray* m_pOnEndEvents = nullptr;       // owned
    bool m_blMouseOver = true;

private:
    void SetScanPoint(float x, float y);
    void PlaceEffect(const CParticleSystem* templateSystem, const CGVector3& at, const char16_t* name);
    void DrawShadePlane(CQXRenderer* renderer, const CGMatrix& window);

    CGBassSound* m_pSndFound = nullptr;  // counted
    CGPSInstanceArray m_arrEffects;
    // What the device events reach besides the container's objects.
    CGDeviceResourceSet m_Resources;
};

} // namespace QX20
