#pragma once
// The scene button that lets the player give up a puzzle after a while: it
// charges over a delay, showing a progress fill over its disabled picture,
// and once charged it is a plain button whose press sends its click events.
// Its picture is one texture of four equal cells; "skip_btn" restarts the charge.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level_object.h"

namespace QX20 {

class CQXRTexture;

class CGSkipButtonLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 5;
    static constexpr uint32_t kDefaultFillColor = 0xC8DDDDDDu;
    enum : int32_t { kStateNormal = 0, kStateOver = 1, kStatePressed = 2, kStateCharging = 3 };
    enum : int32_t { kFillLeftToRight = 0, kFillRightToLeft = 1, kFillTopToBottom = 2, kFillBottomToTop = 3 };

    CGSkipButtonLevelObject();
    ~CGSkipButtonLevelObject() override;

    int GetClassID() const override { return 1032; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override;
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    float GetRealZ() const override { return m_rcButtonRect.z + m_vPos.z; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    // Reading keeps the record's renderer; a button read whole starts charging.
    bool Serialize(CGRecord& r) override;

    // Lets go of the texture held and loads the file's; whether one is held.
    bool LoadTexture();
    bool HasTexture() const { return m_pTexture != nullptr; }
    int32_t GetState() const { return m_nState; }
    float GetElapsed() const { return m_fElapsed; }

    // The rectangle and texture coordinates of the progress fill drawn at the
    // charge f (elapsed over delay) within the button rectangle R; false for a
    // fill mode that draws none. uvScale is the texture's (U, V).
    static bool ComputeFill(int32_t fillMode, const CGRect& R, float f, float u, float v, CGRect& fill,
                            CGRect& uv);

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName{u"skipbtn_"};
    CGString m_strTexFilename;
    CGVector3 m_vPos{100.0f, 100.0f, 100.0f};
    CGRect m_rcButtonRect;
    float m_fDelayTime = 0.0f;
    int32_t m_nFillMode = kFillLeftToRight;
    float m_fMinFillPercent = 0.0f;
    float m_fMaxFillPercent = 0.75f;
    uint32_t m_dwFillColor = kDefaultFillColor;
    CGEventList m_arrEvents;

private:
    int32_t m_nState = kStateCharging;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CQXRTexture* m_pTexture = nullptr;   // counted
    float m_fTexScaleU = 1.0f;
    float m_fTexScaleV = 1.0f;
    float m_fElapsed = 0.0f;
};

} // namespace QX20
