/*
 * Defines GUI messages, their counted list and the editor bindings for both. Each CGUIMessage3CPI
 * wraps one CGUIMsg3. CGUIMessageArray holds these in a CGRefArray and adds, removes, swaps,
 * copies, serializes and fires them. The edit parameter tables route the editor's field and array
 * operations through GUIMessageAccess, which casts the CEditParams pointer to the class whose
 * table registered it. Firing copies every message first and then posts each one through an
 * IGUIMessagePoster.
 */
#include "core/gui_message_array.h"

#include <new>
#include <vector>

#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// Names for message ids, in EGUIMsg3 order so that an id is its index. The array is sized by
// kGUIMsg3Count, so a count raised without a name added here leaves the last entries as null
// pointers.
constexpr const char16_t* kMsgIDNames[kGUIMsg3Count] = {
    u"c_nGUIMsg3_None",
    u"c_nGUIMsg3_MouseMoved",
    u"c_nGUIMsg3_MouseClicked",
    u"c_nGUIMsg3_MouseRClicked",
    u"c_nGUIMsg3_KeyEsc",
    u"c_nGUIMsg3_KeyReturn",
    u"c_nGUIMsg3_Command",
    u"c_nGUIMsg3_RangeCtrlChangePos",
    u"c_nGUIMsg3_RangeCtrlChangePosMouseUp",
    u"c_nGUIMsg3_MovieCtrlPlayEnd",
    u"c_nGUIMsg3_Anim3DEndCycle",
    u"c_nGUIMsg3_MapOnAddZoomPercent",
    u"c_nGUIMsg3_FillComplete",
    u"c_nGUIMsg3_CloseWnd",
    u"c_nGUIMsg3_CreateWnd",
    u"c_nGUIMsg3_SetText",
    u"c_nGUIMsg3_PlayMusic",
    u"c_nGUIMsg3_PlayFx",
    u"c_nGUIMsg3_StopSound",
};

// Display texts for system commands, indexed by command number. Unlike kMsgIDNames, these are not
// the constant names.
constexpr const char16_t* kSysCmdNames[kGUISysCmdCount] = {
    u"None",          u"UserCommand",       u"FixHidePanel",      u"SetTabPanelSheet",
    u"DoFill",        u"Show",              u"Hide",              u"RecalcLayout",
    u"ShowTabPanelSheet", u"Set FullScreenRect", u"Set NormalRect", u"Invert Show//Hide",
    u"Reset",         u"Scroll Left",       u"Scroll Right",      u"Scroll Up",
    u"Scroll Down",   u"Set Blink Mode On", u"Set Blink Mode Off", u"Command <On>",
    u"Command <Off>", u"Visible",           u"Enable",            u"Disable",
    u"AnimStop",      u"AnimPlay",          u"AnimReverse",       u"AnimResetAndPlay",
    u"WantUI_On",     u"WantUI_Off",        u"WantTU_On",         u"WantTU_Off",
};

// Both enum tables share this value list. Entry i holds i, so each name maps to its own position:
// 0..18 for message ids, which read only the first kGUIMsg3Count entries, and 0..31 for system
// commands.
constexpr int32_t kZeroTo31[kGUISysCmdCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The smallest message record: three int32 and two empty strings.
constexpr uint32_t kMinMessageBytes = 20;

} // namespace

// Used by the Message ID field of CGUIMessage3CPI's parameter table.
const CEditEnumTable g_GUIMsgIDEnum = {kMsgIDNames, kZeroTo31, kGUIMsg3Count};
// Used by the System Command field of CGUIMessage3CPI's parameter table.
const CEditEnumTable g_GUISysCmdEnum = {kSysCmdNames, kZeroTo31, kGUISysCmdCount};

// ---------------------------------------------------------------- reflection accessors

struct GUIMessageAccess {
    // The static_cast is valid only because these field accessors are registered only in
    // CGUIMessage3CPI::s_arrEditParams.
    static CGUIMsg3& Msg(CEditParams* p) { return static_cast<CGUIMessage3CPI*>(p)->m_Msg; }
    static const CGUIMsg3& Msg(const CEditParams* p) { return static_cast<const CGUIMessage3CPI*>(p)->m_Msg; }

    static bool GetCtrlID(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetString(Msg(p).m_strCtrlID.c_str());
        return true;
    }
    static bool SetCtrlID(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Whatever Load reports is passed back to the editor as the setter's success.
        return editparam_detail::Load(in, Msg(p).m_strCtrlID);
    }
    static bool GetUserCmd(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetString(Msg(p).m_strUserCmdID.c_str());
        return true;
    }
    static bool SetUserCmd(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        return editparam_detail::Load(in, Msg(p).m_strUserCmdID);
    }
    static bool GetMsgID(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(Msg(p).m_nMsgID);
        return true;
    }
    static bool SetMsgID(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Any integer is stored; it is not checked against g_GUIMsgIDEnum.
        Msg(p).m_nMsgID = in.m_nValue;
        return true;
    }
    static bool GetSysCmd(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(Msg(p).m_nSysCmdID);
        return true;
    }
    static bool SetSysCmd(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        // As with the message id, the value is not checked against g_GUISysCmdEnum's 0..31.
        Msg(p).m_nSysCmdID = in.m_nValue;
        return true;
    }
    static bool GetFlags(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(Msg(p).m_nFlags);
        return true;
    }
    static bool SetFlags(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Msg(p).m_nFlags = in.m_nValue;
        return true;
    }

    // These list accessors are reached only through kMessageArrayAccess, which only
    // CGUIMessageArray's table uses.
    static CGUIMessageArray* Array(CEditParams* p) { return static_cast<CGUIMessageArray*>(p); }
    static const CGUIMessageArray* Array(const CEditParams* p) { return static_cast<const CGUIMessageArray*>(p); }
    static int Count(const CEditParams* p) { return Array(p)->GetCount(); }
    // An index out of range gives a null message here, so the editor gets false instead of an
    // object.
    static bool GetElem(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGUIMessage3CPI* m = Array(p)->GetMessage(i);
        if (!m)
            return false;
        out.SetObject(m);
        return true;
    }
    // With a value, only a CGUIMessage3CPI object is accepted, and the list takes its own
    // reference to it; any other object gives -1. Without a value, a new message with zero ids and
    // flags and null texts is appended.
    static int AddElem(CEditParams* p, const CEditParamValue* value)
    {
        if (value) {
            auto* m = dynamic_cast<CGUIMessage3CPI*>(value->PeekObject());
            return m ? Array(p)->AddMessageObject(m) : -1;
        }
        return Array(p)->AddMessage(nullptr, 0, 0, nullptr, 0);
    }
    static bool RemoveElem(CEditParams* p, int i) { return Array(p)->RemoveMessage(i); }
    static bool ClearElems(CEditParams* p)
    {
        Array(p)->Clear();
        return true;
    }
    static bool SwapElems(CEditParams* p, int i, int j) { return Array(p)->SwapMessages(i, j); }
};

namespace {

// Routes the editor's operations on the Messages array to the GUIMessageAccess list functions,
// with elements passed as objects.
constexpr CEditArrayAccess kMessageArrayAccess = {
    nEPT_Object,
    &GUIMessageAccess::Count,
    &GUIMessageAccess::GetElem,
    nullptr,
    &GUIMessageAccess::AddElem,
    nullptr,
    &GUIMessageAccess::RemoveElem,
    &GUIMessageAccess::ClearElems,
    &GUIMessageAccess::SwapElems,
    nullptr,
    nullptr,
};

} // namespace

// Field order here is the order the editor lists them in. Every field goes through custom
// accessors because the values live in the nested m_Msg.
constinit const CEditParamDesc CGUIMessage3CPI::s_arrEditParams[] = {
    EditParamCustom(u"m_strCtrlID", nEPT_String, u"Ctrl ID", &GUIMessageAccess::GetCtrlID, &GUIMessageAccess::SetCtrlID),
    EditParamEnumCustom(u"m_nMsgID", u"Message ID", &GUIMessageAccess::GetMsgID, &GUIMessageAccess::SetMsgID,
                        &g_GUIMsgIDEnum),
    EditParamEnumCustom(u"m_nSysCmdID", u"System Command", &GUIMessageAccess::GetSysCmd, &GUIMessageAccess::SetSysCmd,
                        &g_GUISysCmdEnum),
    EditParamCustom(u"m_strUserCmdID", nEPT_String, u"User Command", &GUIMessageAccess::GetUserCmd,
                    &GUIMessageAccess::SetUserCmd),
    EditParamCustom(u"m_nFlags", nEPT_Int, u"Flags", &GUIMessageAccess::GetFlags, &GUIMessageAccess::SetFlags),
};
QX_DEFINE_EDIT_PARAMS(CGUIMessage3CPI, nullptr);

constinit const CEditParamDesc CGUIMessageArray::s_arrEditParams[] = {
    EditParamArray(u"m_arrMessages", u"Messages", &kMessageArrayAccess),
};
QX_DEFINE_EDIT_PARAMS(CGUIMessageArray, nullptr);

// ---------------------------------------------------------------- message

void CGUIMsg3::Init()
{
    // Brings a message back to the state of a freshly constructed one: zero ids and flags, empty
    // texts.
    m_nMsgID = 0;
    m_nSysCmdID = 0;
    m_nFlags = 0;
    m_strCtrlID.Free();
    m_strUserCmdID.Free();
}

void CGUIMsg3::CopyTo(CGUIMsg3& target) const
{
    // A self-copy returns at once rather than assigning each string to itself.
    if (&target == this)
        return;
    target.m_nMsgID = m_nMsgID;
    target.m_nSysCmdID = m_nSysCmdID;
    target.m_nFlags = m_nFlags;
    target.m_strCtrlID = m_strCtrlID;
    target.m_strUserCmdID = m_strUserCmdID;
}

CGUIMessage3CPI* CGUIMessage3CPI::Clone() const
{
    // Null when allocation fails. Only the message values are copied.
    auto* copy = new (std::nothrow) CGUIMessage3CPI();
    if (copy)
        m_Msg.CopyTo(copy->m_Msg);
    return copy;
}

// The same calls read or write depending on the record's direction, so this order is the stored
// format. kMinMessageBytes (three int32 and two empty strings) assumes this layout.
bool CGUIMessage3CPI::Serialize(CGRecord& r)
{
    r.Int32(m_Msg.m_nMsgID);
    r.Int32(m_Msg.m_nSysCmdID);
    r.Int32(m_Msg.m_nFlags);
    r.String(m_Msg.m_strCtrlID);
    return r.String(m_Msg.m_strUserCmdID);
}

// ---------------------------------------------------------------- list

CGUIMessageArray* CGUIMessageArray::Clone() const
{
    // A CopyFrom that fails partway leaves the copy holding the messages cloned so far; it is
    // still returned.
    auto* copy = new (std::nothrow) CGUIMessageArray();
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

void CGUIMessageArray::Clear() { m_arrMessages.ReleaseAll(); }

bool CGUIMessageArray::CopyFrom(const CGUIMessageArray* other)
{
    // Without this check, the Clear below would empty the source before it was read.
    if (other == this)
        return true;
    // Clearing comes before the null test, so a null source leaves this list empty.
    Clear();
    if (!other)
        return false;
    for (int i = 0; i < other->GetCount(); ++i) {
        // i stays below the source's count, so GetMessage cannot return null here.
        CGUIMessage3CPI* copy = other->GetMessage(i)->Clone();
        if (!copy)
            return false;
        // AddObject takes the list's own reference, so the reference held from Clone is dropped
        // and the list alone keeps the copy.
        m_arrMessages.AddObject(copy);
        copy->Release();
    }
    return true;
}

bool CGUIMessageArray::Fire(IGUIMessagePoster* poster) const
{
    if (!poster)
        return false;
    // Copies first: a handler reached by a post may clear this list or free
    // the control that owns it.
    std::vector<CGUIMsg3> messages(static_cast<size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i)
        GetMessage(i)->m_Msg.CopyTo(messages[static_cast<size_t>(i)]);
    // |= does not short-circuit, so every message is posted even after a post answers true. Posts
    // answering false, true, false give true.
    bool any = false;
    for (const CGUIMsg3& m : messages)
        any |= poster->PostMessage(m.m_strCtrlID.c_str(), m.m_nMsgID, m.m_nSysCmdID, m.m_strUserCmdID.c_str(),
                                   m.m_nFlags);
    return any;
}

CGUIMessage3CPI* CGUIMessageArray::GetMessage(int index) const
{
    // Negative indexes are refused before the unsigned cast: -1 would otherwise become 4294967295.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrMessages.GetCount())
        return nullptr;
    return m_arrMessages.ObjectAt(static_cast<uint32_t>(index));
}

int CGUIMessageArray::AddMessageObject(CGUIMessage3CPI* message)
{
    if (!message || !m_arrMessages.AddObject(message))
        return -1;
    // After a successful append the new message is last, at GetCount() - 1.
    return GetCount() - 1;
}

int CGUIMessageArray::AddMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                 int32_t flags)
{
    // The message is released after the add either way. On success, the list's reference keeps it
    // alive.
    auto* m = new (std::nothrow) CGUIMessage3CPI();
    if (!m)
        return -1;
    m->m_Msg.m_nMsgID = msgID;
    m->m_Msg.m_nSysCmdID = sysCmdID;
    m->m_Msg.m_nFlags = flags;
    m->m_Msg.m_strCtrlID.Assign(ctrlID);
    m->m_Msg.m_strUserCmdID.Assign(userCmd);
    const int at = AddMessageObject(m);
    m->Release();
    return at;
}

bool CGUIMessageArray::RemoveMessage(int index)
{
    // Same bounds as GetMessage. The cast is only reached with a non-negative index.
    if (index < 0 || index >= GetCount())
        return false;
    return m_arrMessages.RemoveObjectAt(static_cast<uint32_t>(index));
}

bool CGUIMessageArray::SwapMessages(int i, int j)
{
    // Both indexes must be in range; equal indexes pass on to Swap.
    if (i < 0 || j < 0 || i >= GetCount() || j >= GetCount())
        return false;
    return m_arrMessages.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

bool CGUIMessageArray::Serialize(CGRecord& r)
{
    // Writes 1. On reading, the stored word is consumed and not checked.
    AnyVersionWord(r, 1);
    int32_t count = GetCount();
    // On writing, the list's count is stored. On reading, count takes the stored value, which is
    // passed together with the smallest message size of 20 bytes.
    if (!r.Count(count, kMinMessageBytes))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i)
            if (!GetMessage(i)->Serialize(r))
                return false;
        return true;
    }
    // Read messages are appended; one growth for the whole record, then the usual step again.
    m_arrMessages.SetGrowStep(count > 8 ? count : 8);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        auto* m = new (std::nothrow) CGUIMessage3CPI();
        // Short-circuiting means a message that fails to read is never added. The loop stops at
        // the first failure, and messages read before it stay appended.
        ok = m && m->Serialize(r) && m_arrMessages.AddObject(m);
        if (m)
            m->Release();
        m_arrMessages.SetGrowStep(8);
    }
    // Also restores the step when the count is 0 and the loop never runs.
    m_arrMessages.SetGrowStep(8);
    // A failed read answers with whatever r.Fail() gives.
    return ok || r.Fail();
}


} // namespace QX20
