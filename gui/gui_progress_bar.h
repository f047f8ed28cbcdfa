#pragma once
// The progress bar: a bar filled to a fraction in one of six directions,
// plain or as the matching part of a picture cut from a texture (the filled
// part shows what it would show when full), with an optional outline.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"

namespace QX20 {

class CQXRTexture;

class CGUIProgressBar3 : public CGUIControlClone<CGUIProgressBar3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    enum EFillMode : int32_t {
        nFill_LeftToRight = 0,
        nFill_RightToLeft = 1,
        nFill_TopToBottom = 2,
        nFill_BottomToTop = 3,
        nFill_CenterToLR = 4,
        nFill_CenterToTB = 5,
    };

    CGUIProgressBar3();
    ~CGUIProgressBar3() override;

    int GetClassID() const override { return 0x71D; }

    void Clear() override;
    // The common record, then the bar's fields; reading loads the texture.
    bool Serialize(CGRecord& r) override;
    // "DoFill" fills, "Reset" empties.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The fraction raised to the range's minimum, then lowered to its maximum.
    void SetPos(float fraction);
    float GetPos() const { return m_fCurFillPercent; }
    // Loads m_strTexFilename on the renderer (the manager's when null) and
    // recomputes the texture coordinates; nothing without a renderer.
    void LoadTexture(CQXRenderer* renderer);
    CQXRTexture* PeekTexture() const { return m_pTexture; }
    // u0, v0, u1, v1 as left, top, right, bottom.
    const CGRect& GetTexCoords() const { return m_rcTexCoords; }

    CGString m_strTexFilename;
    CGRect m_rcBarRect{-128.0f, -4.0f, 128.0f, 4.0f, 0.0f};
    CEditIntRect m_rcTexCoordInPixels;
    int32_t m_nFillMode = nFill_LeftToRight;
    float m_fCurFillPercent = 0.0f;
    float m_fFillMin = 0.0f;
    float m_fFillMax = 1.0f;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    bool m_blShowBorder = true;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The bar's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
    friend struct GUIProgressBarAccess;

    void UpdateTexCoords();

    CQXRTexture* m_pTexture = nullptr;  // counted
    CGRect m_rcTexCoords;
};

} // namespace QX20
