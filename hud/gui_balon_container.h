#pragma once
// A container drawn as a balloon: its children stand on a body sized to
// their bounding box (never below a minimum), framed from the same tile sheet
// as the balloon message. A click on it posts a command and fires its list,
// on the press and again on the release.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_container.h"
#include "hud/balloon_frame.h"

namespace QX20 {

class CGUIMessageArray;

// System commands the balloon container answers.
inline constexpr int32_t kBalonSysCmd_SetFullScreenRect = 9;
inline constexpr int32_t kBalonSysCmd_SetNormalRect = 10;

class CGUIBalonContainer3 : public CGUIControlClone<CGUIBalonContainer3, CGUIContainer3> {
public:
    static constexpr int32_t kRecordVersion = 5;

    CGUIBalonContainer3();
    ~CGUIBalonContainer3() override;

    int GetClassID() const override { return 0x716; }

    // Lets go of the texture and the list and resets the frame settings;
    // colours, the vertical margin, the minimum size, the full-screen switch
    // and the texture name stay.
    void Clear() override;
    // The container record, then int32 version 5 and the balloon's fields
    // (the control's alpha a second time). Reading ends with the texture and
    // the rectangle.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    // "Set FullScreenRect" and "Set NormalRect" addressed to this container
    // (or to no one); commands for another id are refused.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    // A hit fires and is consumed.
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    // A hit fires.
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    // Full-screen: every point at the container's depth; else through a child.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    // The body through the local transform.
    bool GetRect(CGRect& out) const override;
    // The children's union, at least the minimum size, on the union's centre.
    void RecalcRect() override;

    // Posts a command with the container's id, then fires the list.
    void Fire();
    // The texture through the manager's renderer, then the rectangle.
    void LoadResources();
    // The container's rectangle grown by the margins.
    CGRect GetBodyRect() const;
    // The frame's tile quads with colours scaled by the alpha.
    void CollectFrameQuads(float alpha, std::vector<CGBalloonQuad>& out) const;
    const CGBalloonTileSheet& GetTileSheet() const { return m_Sheet; }

    float m_fDelayComplete = 0.0f;
    int32_t m_nTileSize = 32;
    CGString m_strTexName;
    CGUIMessageArray* m_pOnCmdMsgArray = nullptr;  // counted
    float m_fMinWidth = 0.0f;
    float m_fMinHeight = 0.0f;
    uint32_t m_dwBackColor = 0xFFFFFFFFu;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    float m_fBorderMarginH = 0.0f;
    float m_fBorderMarginV = 0.0f;
    bool m_blEnableAddCorner = false;
    int32_t m_nAddCornerDX = 0;
    int32_t m_nAddCornerDY = 0;
    int32_t m_nAppendixType = nBalloonAppendix_None;
    float m_fAppendixPos = 0.5f;
    bool m_blFullScreenRect = true;
    bool m_blEnableTopCenter = false;
    bool m_blEnableBtmCenter = false;
    int32_t m_nCenterDX = 0;
    int32_t m_nCenterDY = 0;

    QX_DECLARE_EDIT_PARAMS();
    // The texture name also as a plain string.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

private:
    CGBalloonTileSheet m_Sheet;
};

} // namespace QX20
