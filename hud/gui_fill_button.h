#pragma once
// The recharging button of the HUD (the hint and skip buttons): after a click
// it is disabled while a bar fills over its picture; once full it is
// clickable again. Its picture is one texture of four looks in 2 x 2
// quadrants. Only the frame update reports a completed fill, so a button
// filled by a command or a direct time setting stays silent.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_labelled.h"

namespace QX20 {

class CGChanelData;
class CGUIMessageArray;
class CQXRTexture;

// Directions of the fill bar (m_nFillMode).
enum EGUIFillMode : int32_t {
    nGUIFill_LeftToRight = 0,
    nGUIFill_RightToLeft = 1,
    nGUIFill_TopToBottom = 2,
    nGUIFill_BottomToTop = 3,
};

// Type 1: the fill button's channel, in the push button's record.
class CGUIFillButtonDataBlock : public CGUIButtonDataBlock {
public:
    CGUIFillButtonDataBlock() : CGUIButtonDataBlock(nGUIDB_FillButton) {}
};

// The part of the picture's normal quadrant (u 0..U/2, v 0..V/2) that a fill
// fraction f shows over rc, for a fill mode: the cut rectangle (its moving
// edge truncated toward zero, its other edges and z kept) and its texture
// rectangle. False, nothing set, for an unknown mode. A side of no size
// divides as 1.
bool FillBarPart(int32_t mode, const CGRect& rc, float f, float texU, float texV, CGRect& cut, CGRect& uv);

class CGUIFillButton3 : public CGUIControlClone<CGUIFillButton3, CGUILabelled3<CGUIControl3>> {
public:
    static constexpr int32_t kRecordVersion = 4;

    CGUIFillButton3();
    ~CGUIFillButton3() override;

    int GetClassID() const override { return 0x70f; }

    // Lets go of both lists, the channel, the texture and the label; the
    // button rect, fill mode and fill time go back to their defaults.
    void Clear() override;
    // The common record, then the button's fields up to version 4; reading
    // ends by loading the picture.
    bool Serialize(CGRecord& r) override;
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    void OnDeactivate() override;
    // Kind 2 only: "Set Visible", "Set Chanel Data" and "Reset".
    bool OnLevelCommand(CGChanelData* chanel) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The click: the command message, the on-command list, the channel to the level.
    virtual void OnCommand(uint32_t keys);
    // A fill completed in the update: the message and the fill-complete list.
    virtual void OnFillComplete();

    // Sets the recharge time and the elapsed time (raised to the minimum
    // fill) and the state; true only when the button has just turned full.
    // A total of 0 or less makes the button full at once.
    bool SetFillTime(float elapsed, float total);
    bool SetFillFraction(float fraction);
    // Holds the channel (counted); null drops it.
    void SetChanelData(CGChanelData* chanel);
    // The picture through the manager's renderer; without one the texture stays.
    void LoadTexture();
    // A one-time button's used mark cleared and the recharge started over.
    void Reset();
    // The label made with the colour of the state, or dropped.
    bool EnableLabel(bool on);

    float GetFillTime() const { return m_fFillTime; }
    bool IsUsed() const { return m_blUsed; }
    bool IsPressed() const { return m_blPressed; }
    CGChanelData* PeekChanelData() const { return m_pChanelCmd; }
    CQXRTexture* PeekTexture() const { return m_pTexture; }
    CGUIMessageArray* PeekOnCmdMsgArray() const { return m_pOnCmdMsgArray; }
    CGUIMessageArray* PeekOnFillCompleteMsgArray() const { return m_pOnFillCompleteMsgArray; }
    const CGVector2& GetTexScale() const { return m_vTexScale; }

    bool m_blActiveAreaEnable = false;
    bool m_blOnlyActiveAreaCollision = false;
    CGRect m_rcActiveArea;
    CGRect m_rcButtonRect;
    CGString m_strTexFilename;
    float m_fDelayTime = 10.0f;
    int32_t m_nFillMode = nGUIFill_BottomToTop;
    float m_fMinFillPercent = 0.0f;
    float m_fMaxFillPercent = 1.0f;
    float m_fFillAlpha = 0.8f;
    uint32_t m_dwTextColorN = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMO = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMC = 0xFFFFFFFFu;
    uint32_t m_dwTextColorDis = 0xFF808080u;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;
    bool m_blOneTime = false;
    CGString m_strChanelID;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Normal while the button takes input and is not recharging.
    void ResetToNormal();
    void UpdateLabelColor();

    friend struct GUIFillButtonAccess;

    CGChanelData* m_pChanelCmd = nullptr;               // counted
    CGUIMessageArray* m_pOnCmdMsgArray = nullptr;       // counted
    CGUIMessageArray* m_pOnFillCompleteMsgArray = nullptr;  // counted
    CQXRTexture* m_pTexture = nullptr;                  // counted
    CGVector2 m_vTexScale{1.0f, 1.0f};
    float m_fFillTime = 0.0f;
    bool m_blUsed = false;
    bool m_blPressed = false;
};

} // namespace QX20
