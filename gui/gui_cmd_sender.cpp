// The command sender: two message lists fired by name.

#include "gui/gui_cmd_sender.h"

#include <new>

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"

namespace QX20 {

namespace {

// The editor's buttons: any value pressed runs the action.
template <auto Action>
bool Press(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    (static_cast<CGUICmdSender3*>(self)->*Action)();
    // The button reports success whatever the action returned; FireCmdOn's result is dropped.
    return true;
}

// Reading a button answers true.
bool ReadButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

constexpr CEditParamDesc Button(const char16_t* name, const char16_t* caption, EditParamSetFn press)
{
    // Each button row reads through ReadButton and runs its own action when written.
    return EditParamCustom(name, nEPT_Button, caption, &ReadButton, press);
}

} // namespace

// Each list is followed by the button that fires it; the last button copies the on list into the
// off list.
constinit const CEditParamDesc CGUICmdSender3::s_arrEditParams[] = {
    EditParamGroup(u"CmdSender properties"),
    EditParamObject<&CGUICmdSender3::m_pOnCmdOnMsgArray>(u"m_pOnCmdOnMsgArray", u"Command On", 0x718),
    Button(u"m_cmdOn", u"Command On", &Press<&CGUICmdSender3::FireCmdOn>),
    EditParamObject<&CGUICmdSender3::m_pOnCmdOffMsgArray>(u"m_pOnCmdOffMsgArray", u"Command Off", 0x718),
    Button(u"m_cmdOff", u"Command Off", &Press<&CGUICmdSender3::FireCmdOff>),
    Button(u"m_cmdCopyOnToOff", u"Copy On To Off", &Press<&CGUICmdSender3::CopyOnToOff>),
    QX_EDIT_GROUP_END(u"CmdSender properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUICmdSender3, &CGUIControl3::s_EditParams);

CGUICmdSender3::CGUICmdSender3()
{
    m_nCLSID = GUICLSID_CmdSender;
    m_strID.Assign(u"cmd_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    MakeInto(m_pOnCmdOnMsgArray);
    MakeInto(m_pOnCmdOffMsgArray);
    m_vPos.z = kDepth;
}

CGUICmdSender3::~CGUICmdSender3() { CGUICmdSender3::Clear(); }

void CGUICmdSender3::Clear()
{
    // Each list is emptied, then released and nulled. Clear can run again, for example from the
    // destructor after an explicit Clear, without touching a freed list.
    for (CGUIMessageArray** list : {&m_pOnCmdOnMsgArray, &m_pOnCmdOffMsgArray}) {
        if (*list)
            (*list)->Clear();
        ReleaseAndNull(*list);
    }
    CGUIControl3::Clear();
}

// The sender's own part is read or written only when the common record succeeded.
bool CGUICmdSender3::Serialize(CGRecord& r) { return CGUIControl3::Serialize(r) && SerializeOwn(r); }

bool CGUICmdSender3::SerializeOwn(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The off list is handled only after the on list succeeded; r.Ok() then reports any failure
    // left in the record.
    return PresenceThenRecord(r, m_pOnCmdOnMsgArray) && PresenceThenRecord(r, m_pOnCmdOffMsgArray) && r.Ok();
}

bool CGUICmdSender3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    // The class id decides, not a cast, so only a source with the sender's id gives its lists.
    if (other->GetCLSID() != GUICLSID_CmdSender)
        return true;
    // A read appends to the lists: they are emptied first, so the copy replaces them.
    for (CGUIMessageArray* list : {m_pOnCmdOnMsgArray, m_pOnCmdOffMsgArray})
        if (list)
            list->Clear();
    // Only the sender's part goes through the record; the common part was already copied above.
    return CopyRecordPart(*this, *static_cast<const CGUICmdSender3*>(other), &CGUICmdSender3::SerializeOwn);
}

bool CGUICmdSender3::Fire(CGUIMessageArray* list)
{
    // A missing list fires nothing and answers false.
    if (!list)
        return false;
    // The sender and the list are both held while the messages are posted, so a message that
    // removes the sender or changes its lists cannot free either mid-call.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    return CRefPtr<CGUIMessageArray>::Share(list)->Fire(this);
}

bool CGUICmdSender3::FireCmdOn() { return Fire(m_pOnCmdOnMsgArray); }

bool CGUICmdSender3::FireCmdOff() { return Fire(m_pOnCmdOffMsgArray); }

void CGUICmdSender3::CopyOnToOff()
{
    // With either list missing, nothing is copied.
    if (m_pOnCmdOnMsgArray && m_pOnCmdOffMsgArray)
        m_pOnCmdOffMsgArray->CopyFrom(m_pOnCmdOnMsgArray);
}

bool CGUICmdSender3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                     int32_t flags)
{
    // A message aimed at another control is not handled here.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && sysCmdID == 19) {  // "Command <On>"
        FireCmdOn();
        return true;
    }
    if (msgID == c_nGUIMsg3_Command && sysCmdID == 20) {  // "Command <Off>"
        FireCmdOff();
        return true;
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

bool CGUICmdSender3::OnLevelCommand(CGChanelData* chanel)
{
    // Null and every other record kind answer false, so the caller can tell the command went
    // unused.
    if (!chanel || chanel->GetKind() != nCDK_CmdString)
        return false;
    const CGString& cmd = static_cast<CGCmdStringChanelData*>(chanel)->m_strCmd2;
    // The string comparison takes a missing text as equal: no second string
    // is "CmdOn".
    if (!cmd.HasText() || cmd.Compare(u"CmdOn") == 0)
        FireCmdOn();
    else if (cmd.Compare(u"CmdOff") == 0)
        FireCmdOff();
    // True even when the text named neither list.
    return true;
}

} // namespace QX20
