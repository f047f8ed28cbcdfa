#pragma once
// The check box: a two-state toggle kept in the Checked bit of the state
// flags. It toggles on the press (not the release), draws its check look over
// the normal or over look, and every change posts its command with the
// Checked bit as flags and fires the check or uncheck list.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_labelled.h"
#include "gui/gui_press_control.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGUIMessageArray;

class CGUICheckBox3 : public CGUIControlClone<CGUICheckBox3, CGUILabelled3<CGUIPressControl3>> {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGUICheckBox3();
    ~CGUICheckBox3() override;

    int GetClassID() const override { return 0x709; }

    void Clear() override;
    bool Serialize(CGRecord& r) override;
    // "Command <On>" / "Command <Off>" set or clear the check and always notify.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    bool Draw(CQXRenderer* renderer) override;
    // The active area alone decides.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // Notifies only when the bit changes.
    void SetCheck(bool checked);
    bool IsChecked() const { return (m_nCtrlStateFlags & kGUIState_Checked) != 0; }
    // The change message (flags: the Checked bit) and the matching list.
    void NotifyCheck();

    CGExpSimpleGeometryR* PeekCheckGeometry() const { return m_pCheckGeometry; }
    CGExpSimpleGeometryR* PeekNormalGeometry() const { return m_pNormalGeometry; }
    CGExpSimpleGeometryR* PeekOverGeometry() const { return m_pOverGeometry; }
    // Held with a reference; null drops it.
    void SetGeometries(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, CGExpSimpleGeometryR* check);
    CGUIMessageArray* PeekOnCheckMsgArray() const { return m_pOnCheckMsgArray; }
    CGUIMessageArray* PeekOnUncheckMsgArray() const { return m_pOnUncheckMsgArray; }

    bool m_blEnableUncheckByUI = true;
    CGRect m_rcActiveArea;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGUILooks Looks() const override;
    // The press toggles; the release is the control's plain answer.
    int OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result) override;
    void OnPointerMiss(EGUIPointer event) override;

private:
    CGExpSimpleGeometryR* m_pCheckGeometry = nullptr;   // counted
    CGExpSimpleGeometryR* m_pNormalGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pOverGeometry = nullptr;    // counted
    CGUIMessageArray* m_pOnCheckMsgArray = nullptr;     // counted
    CGUIMessageArray* m_pOnUncheckMsgArray = nullptr;   // counted
};

} // namespace QX20
