// The check box: record, toggling on the press, the change notification and
// its looks.

#include "gui/gui_check_box.h"

#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

// The editor's rows for the box, shown under one heading. The two message lists and the three
// looks are edited as held objects. The label rows come from the shared label helpers.
constinit const CEditParamDesc CGUICheckBox3::s_arrEditParams[] = {
    EditParamGroup(u"Checkbox properties"),
    EditParam<&CGUICheckBox3::m_blEnableUncheckByUI>(u"m_blEnableUncheckByUI", u"Enable uncheck by UI"),
    EditParam<&CGUICheckBox3::m_rcActiveArea>(u"m_rcActiveArea", u"Active Area"),
    EditParamSysCmd<&CGUICheckBox3::m_nSysCmdID>(),
    EditParam<&CGUICheckBox3::m_strUserCmdID>(u"m_strUserCmdID", u"User Command ID"),
    EditParamObject<&CGUICheckBox3::m_pOnCheckMsgArray>(u"m_pOnCheckMsgArray", u"OnCheck GUIMsg Array",
                                                        kEditFlagsHeldClass),
    EditParamObject<&CGUICheckBox3::m_pOnUncheckMsgArray>(u"m_pOnUncheckMsgArray", u"OnUncheck GUIMsg Array",
                                                          kEditFlagsHeldClass),
    EditParamLabelEnable<CGUICheckBox3>(),
    EditParamLabel<CGUICheckBox3>(),
    EditParamObject<&CGUICheckBox3::m_pNormalGeometry>(u"m_pNormalGeometry", u"Normal Geometry",
                                                       kEditFlagsHeldClass),
    EditParamObject<&CGUICheckBox3::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUICheckBox3::m_pCheckGeometry>(u"m_pCheckGeometry", u"Check Geometry", kEditFlagsHeldClass),
    QX_EDIT_GROUP_END(u"Checkbox properties"),
};
// The box's table is joined to CGUIControl3's common table, so the editor shows both.
QX_DEFINE_EDIT_PARAMS(CGUICheckBox3, &CGUIControl3::s_EditParams);

CGUICheckBox3::CGUICheckBox3()
{
    m_nCLSID = GUICLSID_CheckBox;
    m_strID.Assign(u"chkbox_");
    // Without WantUI the container's ChildAtLocalPoint skips the box when it routes mouse buttons,
    // and the box would never see a press.
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    // Both lists exist from construction, so a record read or a CopyFrom has a list to fill.
    MakeInto(m_pOnCheckMsgArray);
    MakeInto(m_pOnUncheckMsgArray);
}

// The call is qualified so the destructor runs this class's Clear: the looks, lists and label are
// let go while the box is still whole.
CGUICheckBox3::~CGUICheckBox3() { CGUICheckBox3::Clear(); }

void CGUICheckBox3::Clear()
{
    // Each list is emptied while it is let go. Once Clear has run, a list pointer may be null,
    // which is why CopyFrom recreates it with MakeInto.
    for (CGUIMessageArray** list : {&m_pOnCheckMsgArray, &m_pOnUncheckMsgArray})
        ReleaseBackLinked(*list, [](CGUIMessageArray& l) { l.Clear(); });
    m_strUserCmdID.Free();
    // Null for all three drops the references held on the looks.
    SetGeometries(nullptr, nullptr, nullptr);
    // The label and the common part go last, after the box's own fields.
    CGUILabelled3::Clear();
}

bool CGUICheckBox3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    // On a read, version takes the stored value. Fields newer than that value are skipped and keep
    // their current values, so a version 1 record loads without lists.
    if (!r.Version(version, kRecordVersion))
        return false;
    RectAsFiveFloats(r, m_rcActiveArea);
    r.Int32(m_nSysCmdID);
    r.String(m_strUserCmdID);
    // The record order is check, normal, over, which differs from SetGeometries' argument order.
    // Once the record has failed, each later slot is skipped.
    for (CGExpSimpleGeometryR** look : {&m_pCheckGeometry, &m_pNormalGeometry, &m_pOverGeometry})
        if (r.Ok())
            SerializeLookSlot(r, *look);
    if (r.Ok())
        SerializeLabelSlot(r, this, m_pStaticText);
    // The check and uncheck lists come in version 2, each behind its presence mark.
    if (version >= 2) {
        if (r.Ok())
            PresenceThenRecord(r, m_pOnCheckMsgArray);
        if (r.Ok())
            PresenceThenRecord(r, m_pOnUncheckMsgArray);
    }
    // A record older than version 3 leaves m_blEnableUncheckByUI at its current value, which is
    // true on a fresh box.
    if (version >= 3)
        r.Bool8(m_blEnableUncheckByUI);
    // The fields written without a check above (system command, user command) make their failure
    // known here.
    return r.Ok();
}

// By hand: the looks are shared and the label cloned, where a record would
// make new ones.
bool CGUICheckBox3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* box = dynamic_cast<const CGUICheckBox3*>(other);
    // A source of another class gives only the common part; that still counts as a successful
    // copy.
    if (!box)
        return true;
    m_blEnableUncheckByUI = box->m_blEnableUncheckByUI;
    m_rcActiveArea = box->m_rcActiveArea;
    CloneLabel(this, m_pStaticText, box->m_pStaticText);
    SetGeometries(box->m_pNormalGeometry, box->m_pOverGeometry, box->m_pCheckGeometry);
    m_nSysCmdID = box->m_nSysCmdID;
    m_strUserCmdID = box->m_strUserCmdID;
    // The list is recreated if Clear dropped it. If MakeInto fails, the list stays null and that
    // side is not copied.
    if (m_pOnCheckMsgArray || MakeInto(m_pOnCheckMsgArray))
        m_pOnCheckMsgArray->CopyFrom(box->m_pOnCheckMsgArray);
    if (m_pOnUncheckMsgArray || MakeInto(m_pOnUncheckMsgArray))
        m_pOnUncheckMsgArray->CopyFrom(box->m_pOnUncheckMsgArray);
    return true;
}

void CGUICheckBox3::SetGeometries(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over,
                                  CGExpSimpleGeometryR* check)
{
    AssignRef(m_pNormalGeometry, normal);
    AssignRef(m_pOverGeometry, over);
    AssignRef(m_pCheckGeometry, check);
}

// ---------------------------------------------------------------- checking

void CGUICheckBox3::SetCheck(bool checked)
{
    // Setting the state the box already has posts nothing; OnSystemMessage's On and Off always
    // notify.
    if (checked == IsChecked())
        return;
    // The first mask is taken out and the second put in. For example, SetCheck(true) on an
    // unchecked box passes 0 and Checked.
    ModifyCtrlStateFlags(checked ? 0 : kGUIState_Checked, checked ? kGUIState_Checked : 0);
    NotifyCheck();
}

void CGUICheckBox3::NotifyCheck()
{
    // The box holds itself so the post or a fired list can drop it without freeing it mid-call.
    CRefPtr<CGUICheckBox3> self = CRefPtr<CGUICheckBox3>::Share(this);
    // The id and user command are copies, so the pointers passed to PostMessage stay valid even if
    // something run from here changes the members.
    const CGString id = m_strID;
    const CGString userCmd = m_strUserCmdID;
    const bool checked = IsChecked();
    PostMessage(id.c_str(), c_nGUIMsg3_Command, m_nSysCmdID, userCmd.c_str(), checked ? kGUIState_Checked : 0);
    // The list matching the new state is held while it fires: the check list after a check, the
    // uncheck list after an uncheck.
    CRefPtr<CGUIMessageArray> list =
        CRefPtr<CGUIMessageArray>::Share(checked ? m_pOnCheckMsgArray : m_pOnUncheckMsgArray);
    if (list)
        list->Fire(this);
}

bool CGUICheckBox3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID,
                                    const char16_t* userCmd, int32_t flags)
{
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && (sysCmdID == 19 || sysCmdID == 20)) {
        // "Command <On>" checks, "Command <Off>" unchecks; both notify even
        // when nothing changed.
        const bool on = sysCmdID == 19;
        // Unlike SetCheck there is no early return, so an On sent to a checked box still posts and
        // fires the check list again.
        ModifyCtrlStateFlags(on ? 0 : kGUIState_Checked, on ? kGUIState_Checked : 0);
        NotifyCheck();
        return true;
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

// ---------------------------------------------------------------- input

int CGUICheckBox3::OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result)
{
    // The release never reaches the press control, so the box has no click on release; the toggle
    // already happened on the press.
    if (event == nGUIPointer_Release)
        return result;
    // The press control handles the event first. Only a press, not a move, goes on to change the
    // check.
    result = CGUIPressControl3::OnPointerHit(event, x, y, keys, result);
    if (event != nGUIPointer_Press)
        return result;
    // With uncheck allowed, each press flips the bit. Otherwise a press only checks, so pressing a
    // checked box does nothing and only a command or SetCheck(false) clears it.
    if (m_blEnableUncheckByUI) {
        m_nCtrlStateFlags ^= kGUIState_Checked;
        NotifyCheck();
    } else if (!IsChecked()) {
        ModifyCtrlStateFlags(0, kGUIState_Checked);
        NotifyCheck();
    }
    return result;
}

void CGUICheckBox3::OnPointerMiss(EGUIPointer event)
{
    // A release outside the box is ignored too, matching OnPointerHit.
    if (event != nGUIPointer_Release)
        CGUIPressControl3::OnPointerMiss(event);
}

bool CGUICheckBox3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return HitLocalRect(m_rcActiveArea, x, y, depth, visibleOnly);
}

bool CGUICheckBox3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    // The active area is taken through the box's local transform, the same rectangle HitTest uses.
    out = TransformedRect(m_rcActiveArea, local);
    return true;
}

// ---------------------------------------------------------------- device and drawing

CGUILooks CGUICheckBox3::Looks() const { return {m_pCheckGeometry, m_pNormalGeometry, m_pOverGeometry, nullptr}; }

bool CGUICheckBox3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The label is drawn first, inside the same draw scope as the looks.
    CGUIControlDrawScope scope(renderer, *this);
    // The label lies under the looks.
    if (m_pStaticText)
        CRefPtr<CGUIControl3>::Share(m_pStaticText)->Draw(renderer);
    // One world alpha applies to both looks.
    const float a = GetWorldAlpha();
    DrawGeometryAt(renderer, HoverLook(m_nCtrlStateFlags, m_pNormalGeometry, m_pOverGeometry), a);
    // The check look is drawn on top of the normal or over look, and only while the Checked bit is
    // set.
    if (IsChecked())
        DrawGeometryAt(renderer, m_pCheckGeometry, a);
    return true;
}

} // namespace QX20
