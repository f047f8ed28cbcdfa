#pragma once
// The push button: four looks (normal, over, pressed, disabled), an optional
// label, a click that posts its command, fires its list and hands its channel
// to the hosted level, a hover list after a rest and a leave list, blinking
// and a fade-out of the over look. A click is a press and a release on the
// button without the cursor leaving in between.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_labelled.h"
#include "gui/gui_press_control.h"

namespace QX20 {

class CGChanelData;
class CGExpSimpleGeometryR;
class CGUIMessageArray;

class CGUIButton3 : public CGUIControlClone<CGUIButton3, CGUILabelled3<CGUIPressControl3>> {
public:
    static constexpr int32_t kRecordVersion = 9;
    static constexpr int kLookCount = 4;

    CGUIButton3();
    ~CGUIButton3() override;

    int GetClassID() const override { return 0x704; }

    void Clear() override;
    // The common record, then the button's fields up to version 9 (the
    // leave list of version 9 stands before the blink speed of version 8).
    bool Serialize(CGRecord& r) override;
    // A type-2 block keeps the channel a level order may have set.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    // Kind 2 only: "Set Visible" and "Set Chanel Data"; "Reset" does nothing here.
    bool OnLevelCommand(CGChanelData* chanel) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The click: the command message, the on-command list, the channel to the level.
    virtual void OnCommand(uint32_t keys);
    virtual void OnMouseOverCommand(uint32_t keys);

    bool SetBlinkMode(bool on, float speed);
    // Holds the channel (counted); null drops it.
    void SetChanelCmd(CGChanelData* chanel);
    CGChanelData* PeekChanelCmd() const { return m_pChanelCmd; }
    // 0..3 for the four looks by the state's priority; -1 when none applies.
    int GetLookIndex() const;
    // The look of an index without a new reference; null when none.
    CGExpSimpleGeometryR* PeekLook(int index) const;
    // Holds the geometry as the look of an index (counted; null drops it).
    void SetLook(int index, CGExpSimpleGeometryR* geometry);
    CGUIMessageArray* PeekOnCmdMsgArray() const { return m_pOnCmdMsgArray; }
    CGUIMessageArray* PeekOnMouseOverCmdMsgArray() const { return m_pOnMouseOverCmdMsgArray; }
    CGUIMessageArray* PeekOnMouseLeaveCmdMsgArray() const { return m_pOnMouseLeaveCmdMsgArray; }
    bool IsPressed() const { return m_blPressed; }
    bool GetBlinkMode() const { return m_blBlinkMode; }
    float GetBlinkValue() const { return m_fBlinkValue; }
    float GetFadeRemaining() const { return m_fFadeRemaining; }
    int32_t GetMouseOverStage() const { return m_nMouseOverStage; }
    float GetMouseOverTimer() const { return m_fMouseOverTimer; }

    bool m_blActiveAreaEnable = false;
    bool m_blOnlyActiveAreaCollision = false;
    CGRect m_rcActiveArea;
    bool m_blDrawActiveRect = false;
    uint32_t m_dwTextColorN = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMO = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMC = 0xFFFFFFFFu;
    uint32_t m_dwTextColorDis = 0xFF808080u;
    float m_fDA = 1.0f;
    bool m_blEnableFadeMouseOver = false;
    float m_fFadeMouseOverTime = 0.0f;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;
    CGString m_strChanelID;
    float m_fOnMouseOverExecCmdDelay = 0.55f;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGUILooks Looks() const override;
    // The button sets its state whole: pressed on a press or a drag over it,
    // over otherwise; the release after its own press is the click, and a
    // rest over it fires the hover list. Each ends with the label's colour.
    int OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result) override;
    // Back to normal; a leave also drops the press and fires the leave list.
    void OnPointerMiss(EGUIPointer event) override;

private:
    // Back to the normal look (starting the over look's fade) while the
    // button takes input and is not disabled.
    void ResetToNormal();
    // The label's colour from the state.
    void UpdateLabelColor();
    uint32_t StateTextColor() const;

    friend struct GUIButtonAccess;

    bool m_blPressed = false;
    CGExpSimpleGeometryR* m_pNormalGeometry = nullptr;   // counted
    CGExpSimpleGeometryR* m_pOverGeometry = nullptr;     // counted
    CGExpSimpleGeometryR* m_pPressGeometry = nullptr;    // counted
    CGExpSimpleGeometryR* m_pDisableGeometry = nullptr;  // counted
    bool m_blBlinkMode = false;
    float m_fBlinkValue = 1.0f;
    float m_fFadeRemaining = 0.0f;
    CGChanelData* m_pChanelCmd = nullptr;                   // counted
    CGUIMessageArray* m_pOnCmdMsgArray = nullptr;           // counted
    CGUIMessageArray* m_pOnMouseOverCmdMsgArray = nullptr;  // counted
    CGUIMessageArray* m_pOnMouseLeaveCmdMsgArray = nullptr; // counted
    float m_fMouseOverTimer = 0.0f;
    int32_t m_nMouseOverStage = 0;
};

} // namespace QX20
