#pragma once
// A container whose whole content slides between a hidden and a shown
// position while its alpha blends between two values. It shows on a click, a
// hover or a command, stays shown for a delay and slides back by itself
// unless fixed, and fires message lists as it arrives at either end.

#include <cstdint>

#include "core/gui_message_array.h"
#include "gui/gui_container.h"
#include "gui/gui_data_block.h"

namespace QX20 {

// Slide states.
enum EGUIHidePanelState : int32_t {
    nGUIHP_Hidden = -2,
    nGUIHP_Hiding = -1,
    nGUIHP_Idle = 0,
    nGUIHP_Showing = 1,
    nGUIHP_Shown = 2,
};

// m_nUIMask
inline constexpr uint32_t kGUIHidePanel_LBtnActivate = 0x1;
inline constexpr uint32_t kGUIHidePanel_LBtnInvert = 0x2;
inline constexpr uint32_t kGUIHidePanel_MoveActivate = 0x4;

// The container block with the slide after it.
class CGUIHidePanelDataBlock : public CGUIContainerDataBlock {
public:
    CGUIHidePanelDataBlock() : CGUIContainerDataBlock(nGUIDB_HidePanel) {}
    // The container block, then int32 version 1, the slide value, the fixed
    // byte, the state and the auto-hide timer.
    bool Serialize(CGRecord& r) override;

    float m_fSlide = 1.0f;
    bool m_blFixed = false;
    int32_t m_nState = nGUIHP_Idle;
    float m_fTimer = -1.0f;
};

class CGUIHidePanel3 : public CGUIControlClone<CGUIHidePanel3, CGUIContainer3> {
public:
    static constexpr int32_t kRecordVersion = 7;

    CGUIHidePanel3();
    ~CGUIHidePanel3() override;

    int GetClassID() const override { return 0x70A; }
    // Empties and releases both lists (none until a load or a copy makes them).
    void Clear() override;
    // The container record, then version 7 and the fields of each version;
    // a read ends with Refresh and a slide in (out when it starts hidden).
    bool Serialize(CGRecord& r) override;
    // The container rectangle, then the anchor offsets.
    void Refresh() override;
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    // The slide comes back; the panel stands at its unshifted place until it
    // next moves.
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    // "FixHidePanel", "Show", "Hide" and "Invert Show//Hide" slide the panel.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void Update(float dt) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    float GetWorldAlpha() const override;
    bool CopyFrom(const CGUIControl3* other) override;

    void StartSlide(bool show);
    void Toggle();
    void Show();

    float GetSlide() const { return m_fSlide; }
    int32_t GetState() const { return m_nState; }
    float GetAutoHideTimer() const { return m_fTimer; }
    const CGVector3& GetActiveOffset() const { return m_vActiveOffset; }
    const CGVector3& GetHideOffset() const { return m_vHideOffset; }
    CGUIMessageArray* PeekOnShowMessages() const { return m_pOnShowCmdMsgArray; }
    CGUIMessageArray* PeekOnHideMessages() const { return m_pOnHideCmdMsgArray; }
    // Makes both lists when missing; false when one cannot be made.
    bool MakeMessageLists();

    CGVector3 m_vPosActive;
    CGVector3 m_vPosHide;
    float m_fAlphaActive = 1.0f;
    float m_fAlphaHide = 1.0f;
    bool m_blFixed = false;
    float m_fHideSpeed = 8.0f;
    float m_fShowDelay = 0.8f;
    int32_t m_nAnchorActiveV = 0;
    int32_t m_nAnchorHideV = 0;
    int32_t m_nAnchorActiveH = 0;
    int32_t m_nAnchorHideH = 0;
    int32_t m_nOnHideSysCmdID = 0;
    CGString m_strOnHideUserCmdID;
    bool m_blFirstHide = false;
    uint32_t m_nUIMask = kGUIHidePanel_LBtnActivate | kGUIHidePanel_LBtnInvert;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Fires a list through the panel, held meanwhile.
    void FireList(CGUIMessageArray* list);
    // The panel's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);

    float m_fSlide = 1.0f;
    int32_t m_nState = nGUIHP_Idle;
    float m_fTimer = -1.0f;
    CGVector3 m_vActiveOffset;
    CGVector3 m_vHideOffset;
    CGUIMessageArray* m_pOnHideCmdMsgArray = nullptr;  // counted
    CGUIMessageArray* m_pOnShowCmdMsgArray = nullptr;  // counted

    friend struct GUIHidePanelAccess;
};

} // namespace QX20
