/*
 * Implements the four channel kinds, their editor parameter tables and the functions that create,
 * read and route channels. A read enters through ReadChanelData, which counts one nesting level
 * and lets ReadKindAndRecord take the kind and build the object with CreateChanelData. The
 * object's Serialize then moves the base part and calls the kind's SerializeKind, which for kinds
 * 1 and 2 reads nested events or a nested channel through the same record. Writes also go through
 * Serialize and start with the kind word. The editor reaches kind-specific fields through
 * ChanelDataAccess, whose casts rely on each accessor being listed only in its own kind's table.
 */
#include "core/chanel_data.h"

#include <new>

#include "core/event_base.h"
#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// Parallel to kKindIDs: the name at index i belongs to kind i + 1, which GetChanelDataKindName and
// GetChanelDataKindByIndex rely on.
constexpr const char16_t* kKindNames[] = {u"LVM Events", u"GUI Button", u"Command String", u"GUI Message"};
constexpr int32_t kKindIDs[] = {1, 2, 3, 4};

constexpr const char16_t* kMethodNames[] = {u"Do Noting", u"Method Send", u"Method Post"};
constexpr int32_t kMethodValues[] = {0, 1, 2};
// The count given to each table must match its two arrays; here there are three names for the
// three EGChanelMethod values.
constexpr CEditEnumTable kMethodEnum = {kMethodNames, kMethodValues, 3};

constexpr const char16_t* kHandlerNames[] = {u"To System", u"To Object"};
constexpr int32_t kHandlerValues[] = {0, 1};
constexpr CEditEnumTable kHandlerEnum = {kHandlerNames, kHandlerValues, 2};

constexpr const char16_t* kCmdFlagNames[] = {u"Set Visible", u"Set Chanel Data", u"Reset"};
// Single-bit values, so the editor's flag field can combine them; Set Visible plus Reset is 5.
constexpr int32_t kCmdFlagValues[] = {nCDF_SetVisible, nCDF_SetChanelData, nCDF_Reset};
constexpr CEditEnumTable kCmdFlagTable = {kCmdFlagNames, kCmdFlagValues, 3};

// Lets the editor's kind table build a channel from a kind id; an unknown id gives null.
CEditParams* CreateChanelDataParam(int32_t kind) { return CreateChanelData(kind); }

// An event record takes at least its kind word.
constexpr uint32_t kMinEventBytes = 4;

} // namespace

const CEditKindTable g_ChanelDataKinds = {kKindIDs, kKindNames, 4, &CreateChanelDataParam};

// ---------------------------------------------------------------- reflection accessors

struct ChanelDataAccess {
    // Unchecked downcasts: these are reached only through the kind-1 array access and the kind-2
    // custom parameters, so the object is of that kind.
    static CGLVMEventChanelData* Events(CEditParams* p) { return static_cast<CGLVMEventChanelData*>(p); }
    static const CGLVMEventChanelData* Events(const CEditParams* p)
    {
        return static_cast<const CGLVMEventChanelData*>(p);
    }
    static CGGUIButtonChanelData* Button(CEditParams* p) { return static_cast<CGGUIButtonChanelData*>(p); }
    static const CGGUIButtonChanelData* Button(const CEditParams* p)
    {
        return static_cast<const CGGUIButtonChanelData*>(p);
    }

    static int EventCount(const CEditParams* p) { return Events(p)->GetEventCount(); }
    static bool GetEventElem(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGEvent* e = Events(p)->GetEvent(i);
        if (!e)
            return false;
        out.SetObject(e);
        return true;
    }
    // The value must hold an event. AddEvent takes its own reference, so the caller's reference
    // stays with the caller. Answers the new last index, or -1.
    static int AddEventElem(CEditParams* p, const CEditParamValue* value)
    {
        auto* e = value ? dynamic_cast<CGEvent*>(value->PeekObject()) : nullptr;
        if (!e || !Events(p)->AddEvent(e))
            return -1;
        return Events(p)->GetEventCount() - 1;
    }
    // The creation reference is released whether or not AddEvent succeeded, so on success only the
    // list holds the event.
    static int AddEventOfKind(CEditParams* p, int32_t kind)
    {
        CGEvent* e = CreateEvent(kind);
        if (!e)
            return -1;
        const bool ok = Events(p)->AddEvent(e);
        e->Release();
        return ok ? Events(p)->GetEventCount() - 1 : -1;
    }
    static bool RemoveEventElem(CEditParams* p, int i) { return Events(p)->RemoveEvent(i); }
    static bool ClearEventElems(CEditParams* p)
    {
        Events(p)->ReleaseEvents();
        return true;
    }
    static bool SwapEventElems(CEditParams* p, int i, int j) { return Events(p)->SwapEvents(i, j); }

    static bool GetReturnChanel(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(Button(p)->GetReturnChanelData());
        return true;
    }
    // A null value removes the return channel. An object that is not a channel is refused, and a
    // cycle is refused by SetReturnChanelData.
    static bool SetReturnChanel(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        CEditParams* given = in.PeekObject();
        auto* chanel = given ? dynamic_cast<CGChanelData*>(given) : nullptr;
        if (given && !chanel)
            return false;
        return Button(p)->SetReturnChanelData(chanel);
    }
    // The editor button drops the return channel and answers false.
    static bool PressDelChanel(CEditParams* p, const CEditParamDesc&, const CEditParamValue&)
    {
        Button(p)->DeleteReturnChanelData();
        return false;
    }
    // The button's own value is always true.
    static bool GetDelChanel(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    // No setter is given, so the editor can inspect the message list but not replace it.
    static bool GetMessageArray(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGGUIMsgChanelData*>(p)->GetMessageArray());
        return true;
    }
};

namespace {

// Event list access for the editor. The two null slots are operations this list does not offer,
// and new elements can also be made by event kind through g_EventKinds.
constexpr CEditArrayAccess kEventArrayAccess = {
    nEPT_Object,
    &ChanelDataAccess::EventCount,
    &ChanelDataAccess::GetEventElem,
    nullptr,
    &ChanelDataAccess::AddEventElem,
    nullptr,
    &ChanelDataAccess::RemoveEventElem,
    &ChanelDataAccess::ClearEventElems,
    &ChanelDataAccess::SwapEventElems,
    &g_EventKinds,
    &ChanelDataAccess::AddEventOfKind,
};

} // namespace

constinit const CEditParamDesc CGChanelData::s_arrEditParams[] = {
    EditParamGroup(u"Chanel Data"),
    EditParamEnum<&CGChanelData::m_nMethod>(u"m_nMethod", u"Send Method", &kMethodEnum),
    EditParamEnum<&CGChanelData::m_nHdl>(u"m_nHdl", u"Chanel Handler", &kHandlerEnum),
    EditParam<&CGChanelData::m_strAddrPath>(u"m_strAddrPath", u"Address Path"),
    EditParam<&CGChanelData::m_strAddrObj>(u"m_strAddrObj", u"Address Object"),
    QX_EDIT_GROUP_END(u"Chanel Data"),
};
// Null parent: the base table ends the chain that each kind's table below extends.
QX_DEFINE_EDIT_PARAMS(CGChanelData, nullptr);

constinit const CEditParamDesc CGLVMEventChanelData::s_arrEditParams[] = {
    EditParamGroup(u"EventChanelData properties"),
    EditParamArray(u"m_arrEvents", u"Events", &kEventArrayAccess),
    QX_EDIT_GROUP_END(u"EventChanelData properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLVMEventChanelData, &CGChanelData::s_EditParams);

// The return-channel entry is limited to channel kinds by g_ChanelDataKinds; the delete entry is a
// button handled by PressDelChanel.
constinit const CEditParamDesc CGGUIButtonChanelData::s_arrEditParams[] = {
    EditParamGroup(u"GUIBtnChanelData properties"),
    EditParam<&CGGUIButtonChanelData::m_strChanelID>(u"m_strChanelID", u"Chanel ID"),
    EditParamFlags<&CGGUIButtonChanelData::m_nCmdFlags>(u"m_nCmdFlags", u"Command Flags", &kCmdFlagTable),
    EditParam<&CGGUIButtonChanelData::m_blVisible>(u"m_blVisible", u"Visible"),
    EditParamCustom(u"cmd_del_chanel", nEPT_Button, u"Del Return Canel Data", &ChanelDataAccess::GetDelChanel,
                    &ChanelDataAccess::PressDelChanel),
    EditParamCustom(u"m_pReturnChanelData", nEPT_Object, u"Return Chanel Data", &ChanelDataAccess::GetReturnChanel,
                    &ChanelDataAccess::SetReturnChanel)
        .EditFlags(kEditFlagsHeldClass)
        .Kinds(&g_ChanelDataKinds),
    QX_EDIT_GROUP_END(u"GUIBtnChanelData properties"),
};
QX_DEFINE_EDIT_PARAMS(CGGUIButtonChanelData, &CGChanelData::s_EditParams);

constinit const CEditParamDesc CGCmdStringChanelData::s_arrEditParams[] = {
    EditParamGroup(u"Command string properties"),
    EditParam<&CGCmdStringChanelData::m_strCmd>(u"m_strCmd", u"Command String"),
    EditParam<&CGCmdStringChanelData::m_strCmd2>(u"m_strCmd2", u"Command String 2"),
    QX_EDIT_GROUP_END(u"Command string properties"),
};
QX_DEFINE_EDIT_PARAMS(CGCmdStringChanelData, &CGChanelData::s_EditParams);

constinit const CEditParamDesc CGGUIMsgChanelData::s_arrEditParams[] = {
    EditParamGroup(u"GUIMsg properties"),
    EditParamCustom(u"m_parrGUIMsg", nEPT_Object, u"GUI Message Array", &ChanelDataAccess::GetMessageArray, nullptr)
        .EditFlags(kEditFlagsHeldClass),
    QX_EDIT_GROUP_END(u"GUIMsg properties"),
};
QX_DEFINE_EDIT_PARAMS(CGGUIMsgChanelData, &CGChanelData::s_EditParams);

// ---------------------------------------------------------------- base

CGChanelData::~CGChanelData() { CGChanelData::Clear(); }

// Self-copy answers true without touching anything.
bool CGChanelData::CopyFrom(const CGChanelData* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    m_nMethod = other->m_nMethod;
    m_nHdl = other->m_nHdl;
    m_strAddrPath = other->m_strAddrPath;
    m_strAddrObj = other->m_strAddrObj;
    return true;
}

void CGChanelData::Clear()
{
    m_strAddrPath.Free();
    m_strAddrObj.Free();
}

bool CGChanelData::Serialize(CGRecord& r)
{
    // Channels count their depth together with the events they carry and are
    // carried by. A read is counted by ReadChanelData, which every nested
    // channel goes through; a write only by the kinds that hold records (a
    // channel that holds none cannot recurse).
    if (r.IsWriting() && HoldsRecords()) {
        CGRecordDepth depth(r, ERecordNesting::Events, kEventNestingRefusal);
        // Too deep answers false before any word of this channel is written.
        return !depth.TooDeep() && SerializeRecord(r);
    }
    return SerializeRecord(r);
}

bool CGChanelData::SerializeRecord(CGRecord& r)
{
    // The kind leads the record; a reader has taken it before the object existed.
    if (r.IsWriting())
        r.Int32(m_nKind);
    // The base part and each kind's part carry their own version word.
    AnyVersionWord(r, 1);
    r.Int32(m_nMethod);
    r.Int32(m_nHdl);
    r.String(m_strAddrPath);
    // Only the last call's answer is tested here; the earlier fields are moved without a check of
    // their own.
    return r.String(m_strAddrObj) && SerializeKind(r);
}

bool CGChanelData::SerializeKind(CGRecord&) { return true; }

// ---------------------------------------------------------------- kind 1

CGLVMEventChanelData::~CGLVMEventChanelData() { CGLVMEventChanelData::Clear(); }

CGEvent* CGLVMEventChanelData::GetEvent(int index) const
{
    if (index < 0 || index >= GetEventCount())
        return nullptr;
    return m_arrEvents.ObjectAt(static_cast<uint32_t>(index));
}

bool CGLVMEventChanelData::AddEvent(CGEvent* event) { return event && m_arrEvents.AddObject(event); }

bool CGLVMEventChanelData::RemoveEvent(int index)
{
    if (index < 0 || index >= GetEventCount())
        return false;
    return m_arrEvents.RemoveObjectAt(static_cast<uint32_t>(index));
}

void CGLVMEventChanelData::ReleaseEvents() { m_arrEvents.ReleaseObjects(); }

bool CGLVMEventChanelData::SwapEvents(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetEventCount() || j >= GetEventCount())
        return false;
    return m_arrEvents.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// From another kind only the base fields are copied, and the answer is still true, unlike the
// other kinds' CopyFrom, which answer false.
bool CGLVMEventChanelData::CopyFrom(const CGChanelData* other)
{
    if (!CGChanelData::CopyFrom(other))
        return false;
    if (other == this || other->GetKind() != nCDK_LVMEvents)
        return true;
    // The event objects are shared; the list is not emptied first.
    const auto* src = static_cast<const CGLVMEventChanelData*>(other);
    // Self-copy has returned already, so this loop never walks a list it is appending to. Example:
    // copying a channel with two events into one with one event leaves three.
    for (int i = 0; i < src->GetEventCount(); ++i)
        AddEvent(src->GetEvent(i));
    return true;
}

void CGLVMEventChanelData::Clear()
{
    CGChanelData::Clear();
    // ReleaseAll here, where ReleaseEvents would keep the list's block.
    m_arrEvents.ReleaseAll();
}

bool CGLVMEventChanelData::SerializeKind(CGRecord& r)
{
    AnyVersionWord(r, 1);
    int32_t count = GetEventCount();
    // The count is refused when that many events could not fit in the bytes still left at four
    // bytes each. For example, with 12 bytes left a count of 4 is refused before anything is
    // allocated.
    if (!r.Count(count, kMinEventBytes))
        return false;
    if (r.IsWriting()) {
        // Readers fail on a kind they do not know, so none is stored.
        for (int32_t i = 0; i < count; ++i) {
            const int kind = GetEvent(i)->GetEventID();
            if (kind < 0 || kind >= kEventKindCount || !WriteEvent(r, GetEvent(i)))
                return r.Fail();
        }
        return true;
    }
    // One growth for the whole record, then the usual step again.
    m_arrEvents.SetGrowStep(count > 8 ? count : 8);
    for (int32_t i = 0; i < count; ++i) {
        // Records carry no length: after an event of an unknown kind, or one
        // that cannot be read, the rest cannot be found, so the channel fails.
        CGEvent* e = ReadEvent(r);
        // ReadEvent hands over a reference and AddEvent takes another, so the read one is released
        // either way.
        const bool added = e && AddEvent(e);
        if (e)
            e->Release();
        // Resetting after the first add means that an early return below leaves the usual step
        // behind.
        m_arrEvents.SetGrowStep(8);
        if (!added)
            return false;
    }
    // Also covers a count of 0, where the loop never ran.
    m_arrEvents.SetGrowStep(8);
    return true;
}

// ---------------------------------------------------------------- kind 2

CGGUIButtonChanelData::~CGGUIButtonChanelData() { CGGUIButtonChanelData::Clear(); }

bool CGGUIButtonChanelData::SetReturnChanelData(CGChanelData* chanel)
{
    // A channel inside its own return chain would clone, write and free forever.
    for (const CGChanelData* c = chanel; c;) {
        if (c == this)
            return false;
        // Only button channels have a return channel, so any other kind ends the walk. Example:
        // with A's return set to B, B.SetReturnChanelData(A) walks A, then B, meets itself and
        // refuses.
        c = c->GetKind() == nCDK_GUIButton ? static_cast<const CGGUIButtonChanelData*>(c)->m_pReturnChanelData
                                           : nullptr;
    }
    AssignRef(m_pReturnChanelData, chanel);
    return true;
}

void CGGUIButtonChanelData::DeleteReturnChanelData()
{
    AssignRef(m_pReturnChanelData, nullptr);
}

// The base fields are copied before the kind is checked, so a channel of another kind still passes
// on its method, handler and address while the answer is false.
bool CGGUIButtonChanelData::CopyFrom(const CGChanelData* other)
{
    if (!CGChanelData::CopyFrom(other))
        return false;
    if (other->GetKind() != nCDK_GUIButton)
        return false;
    if (other == this)
        return true;
    const auto* src = static_cast<const CGGUIButtonChanelData*>(other);
    m_nCmdFlags = src->m_nCmdFlags;
    m_blVisible = src->m_blVisible;
    // The old return channel goes first. A source without one leaves none, and so does a Clone
    // that returns null.
    DeleteReturnChanelData();
    if (src->m_pReturnChanelData)
        m_pReturnChanelData = src->m_pReturnChanelData->Clone();
    return true;
}

void CGGUIButtonChanelData::Clear() { DeleteReturnChanelData(); }

bool CGGUIButtonChanelData::SerializeKind(CGRecord& r)
{
    // The return channel is a whole channel record, kind first.
    AnyVersionWord(r, 1);
    r.String(m_strChanelID);
    r.Int32(m_nCmdFlags);
    r.Bool8(m_blVisible);
    // A presence word, 1 or 0, precedes the nested channel.
    int32_t present = m_pReturnChanelData ? 1 : 0;
    // With no nested channel, the answer is the record's state after the fields above.
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsWriting())
        return m_pReturnChanelData->Serialize(r) || r.Fail();
    // A return channel of an unknown kind is left out.
    DeleteReturnChanelData();
    // A null for an unknown kind leaves no return channel, while an unreadable nested record shows
    // in r.Ok().
    m_pReturnChanelData = ReadChanelData(r);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 3

CGCmdStringChanelData::~CGCmdStringChanelData() { CGCmdStringChanelData::Clear(); }

bool CGCmdStringChanelData::CopyFrom(const CGChanelData* other)
{
    if (!CGChanelData::CopyFrom(other))
        return false;
    if (other->GetKind() != nCDK_CmdString)
        return false;
    if (other == this)
        return true;
    const auto* src = static_cast<const CGCmdStringChanelData*>(other);
    m_strCmd = src->m_strCmd;
    m_strCmd2 = src->m_strCmd2;
    return true;
}

void CGCmdStringChanelData::Clear()
{
    CGChanelData::Clear();
    m_strCmd.Free();
    m_strCmd2.Free();
}

bool CGCmdStringChanelData::SerializeKind(CGRecord& r)
{
    AnyVersionWord(r, 1);
    r.String(m_strCmd);
    return r.String(m_strCmd2);
}

// ---------------------------------------------------------------- kind 4

CGGUIMsgChanelData::CGGUIMsgChanelData() : CGChanelData(nCDK_GUIMessage)
{
    // Built with nothrow, so the list can be null; CopyFrom and Clear check for that.
    m_parrGUIMsg = new (std::nothrow) CGUIMessageArray();
}

CGGUIMsgChanelData::~CGGUIMsgChanelData() { CGGUIMsgChanelData::Clear(); }

bool CGGUIMsgChanelData::CopyFrom(const CGChanelData* other)
{
    if (!CGChanelData::CopyFrom(other))
        return false;
    if (other->GetKind() != nCDK_GUIMessage)
        return false;
    if (other == this)
        return true;
    if (m_parrGUIMsg)
        m_parrGUIMsg->CopyFrom(static_cast<const CGGUIMsgChanelData*>(other)->m_parrGUIMsg);
    return true;
}

void CGGUIMsgChanelData::Clear()
{
    CGChanelData::Clear();
    if (m_parrGUIMsg) {
        // The member is nulled before the list is emptied and released, so a second Clear, such as
        // the destructor's after an explicit one, finds nothing.
        CGUIMessageArray* list = m_parrGUIMsg;
        m_parrGUIMsg = nullptr;
        list->Clear();
        list->Release();
    }
}

bool CGGUIMsgChanelData::SerializeKind(CGRecord& r)
{
    AnyVersionWord(r, 1);
    return PresenceThenRecord(r, m_parrGUIMsg);
}

// ---------------------------------------------------------------- module

CGChanelData* CreateChanelData(int kind)
{
    switch (kind) {
    case nCDK_LVMEvents:
        return new (std::nothrow) CGLVMEventChanelData();
    case nCDK_GUIButton:
        return new (std::nothrow) CGGUIButtonChanelData();
    case nCDK_CmdString:
        return new (std::nothrow) CGCmdStringChanelData();
    case nCDK_GUIMessage:
        return new (std::nothrow) CGGUIMsgChanelData();
    default:
        return nullptr;
    }
}

CGChanelData* ReadChanelData(CGRecord& r)
{
    // Every read, the outermost one included, counts one level; past the bound nothing is created.
    CGRecordDepth depth(r, ERecordNesting::Events, kEventNestingRefusal);
    if (depth.TooDeep())
        return nullptr;
    return ReadKindAndRecord(r, &CreateChanelData);
}

// Example: index 2 gives kind 3.
int GetChanelDataKindByIndex(int index) { return (index >= 0 && index < 4) ? index + 1 : -1; }

// Example: kind 3 gives kKindNames[2], "Command String".
const char16_t* GetChanelDataKindName(int kind) { return (kind >= 1 && kind <= 4) ? kKindNames[kind - 1] : nullptr; }

bool IsLevelEventOrder(const CGChanelData* chanel)
{
    // A kind-1 channel that is posted, or set to do nothing, is not an order; nor is one sent to
    // an object.
    return chanel && chanel->GetKind() == nCDK_LVMEvents && chanel->m_nHdl == nCDH_ToSystem &&
           chanel->m_nMethod == nCDM_Send;
}

EGChanelGUIRoute GetChanelGUIRoute(const CGChanelData* chanel)
{
    if (!chanel)
        return nCGR_Ignore;
    // The handler is tested before the kind, so a channel of any kind sent to an object reaches a
    // control: Send gives nCGR_ToControl, and Post or Do Noting gives nCGR_ToControlNoSend.
    if (chanel->m_nHdl == nCDH_ToObject)
        return chanel->m_nMethod == nCDM_Send ? nCGR_ToControl : nCGR_ToControlNoSend;
    // To the system only a GUI-message channel routes; a kind-3 channel sent to the system is
    // ignored.
    if (chanel->m_nHdl == nCDH_ToSystem && chanel->GetKind() == nCDK_GUIMessage)
        return nCGR_MessagesToControls;
    return nCGR_Ignore;
}

} // namespace QX20
