#pragma once
// The balloon message: a word-wrapped text (and an optional icon control at
// its left) in a body drawn as a speech balloon from the 4 x 4 tile sheet.
// It stands in windows like any control and is every control's tooltip: the
// control base owns one and places it under the pointer after a delay.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"
#include "hud/balloon_frame.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

class CGUIBalonMsg3 : public CGUIControlClone<CGUIBalonMsg3, CGUIControl3>, public IGUIToolTipBalloon {
public:
    static constexpr int32_t kRecordVersion = 3;
    // The depth of a balloon that takes every point of the screen.
    static constexpr float kFullScreenDepth = -10000.0f;
    // The narrowest wrap width.
    static constexpr float kMinWrapWidth = 16.0f;

    CGUIBalonMsg3();
    ~CGUIBalonMsg3() override;

    int GetClassID() const override { return 0x710; }

    // Lets go of the texture, the font and the icon and resets the layout
    // settings; colours, the vertical and icon margins, the text width, the
    // full-screen switch and the three names stay.
    void Clear() override;
    // The common record, then int32 version 3 and the balloon's fields (the
    // icon as a whole control record); older versions leave the later fields.
    // Reading ends with the font, the layout and the texture.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    // Lays the given text out.
    bool SetText(const char16_t* text) override;
    // The text last laid out.
    const char16_t* GetText() const override { return m_strText.c_str(); }
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    void Relocalise() override;
    // A release over the balloon posts a command with its id.
    int OnLButtonUp(float x, float y, uint32_t keys) override;

    // The one child is the icon; adding replaces it and lays out again.
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return m_pIcon ? 1 : 0; }
    CGUIControl3* GetChild(int index) const override;
    bool AddChild(CGUIControl3* child) override;
    bool InsertChild(int index, CGUIControl3* child) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGUIControl3* child) override;
    int IndexOfChild(const CGUIControl3* child) const override;
    CGUIControl3* FindChild(const char16_t* id) const override;

    // Full-screen: every point at depth -10000; else the frame rectangle.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    // The frame rectangle through the local transform (the band not included).
    bool GetRect(CGRect& out) const override;

    // ---- the tooltip
    void SetBalloonPosition(const CGVector3& position) override { m_vPos = position; }
    // Moves the balloon so its frame band lies on the manager's screen; a
    // balloon wider than the screen moves by both corrections.
    void FitToScreen() override;

    // The font, the layout of the key's text and the texture, through the manager.
    void LoadResources();
    // The key's text laid out again.
    void Relayout();
    // Sizes the body around the wrapped text and the icon, centred on the origin.
    void Layout(const char16_t* text);
    // The frame's tile quads with colours scaled by the alpha, in drawing order.
    void CollectFrameQuads(float alpha, std::vector<CGBalloonQuad>& out) const;

    const CGRect& GetFrameRect() const { return m_rcFrame; }
    const CGRect& GetTextRect() const { return m_rcText; }
    const CGTextLayout& GetLayout() const { return m_Layout; }
    // Without new references.
    CGUIControl3* PeekIcon() const { return m_pIcon; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    const CGBalloonTileSheet& GetTileSheet() const { return m_Sheet; }

    // The property "m_fAlpha": the balloon's own value, not the control's.
    float m_fBalonAlpha = 1.0f;
    float m_fDelayComplete = 0.0f;
    int32_t m_nTileSize = 32;
    CGString m_strTexName;
    CGString m_strFontName;
    CGString m_strLocID;
    float m_fTextWidth = 100.0f;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    uint32_t m_dwBackColor = 0xFFFFFFFFu;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    float m_fBorderMarginH = 0.0f;
    float m_fBorderMarginV = 0.0f;
    float m_fIconMargin = 0.0f;
    bool m_blEnableAddCorner = false;
    int32_t m_nAddCornerDX = 0;
    int32_t m_nAddCornerDY = 0;
    bool m_blFullScreenRect = true;
    int32_t m_nAppendixType = nBalloonAppendix_None;
    float m_fAppendixPos = 0.5f;
    bool m_blEnableTopCenter = false;
    bool m_blEnableBtmCenter = false;
    int32_t m_nCenterDX = 0;
    int32_t m_nCenterDY = 0;
    bool m_blFixedWidth = true;

    QX_DECLARE_EDIT_PARAMS();
    // The texture name also as a plain string.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

private:
    void SetIcon(CGUIControl3* icon);
    void DropIcon();

    CGImgFontR* m_pFont = nullptr;  // counted
    CGTextLayout m_Layout;
    CGUIControl3* m_pIcon = nullptr;  // counted; its parent is the balloon
    CGBalloonTileSheet m_Sheet;
    CGString m_strText;
    CGRect m_rcFrame;
    CGRect m_rcText;

    friend struct GUIBalonMsgAccess;
};

} // namespace QX20
