/*
 * The level event's common part: its editor fields, defaults taken from the event's kind, copying,
 * the versioned record and its address. It also holds helpers that create, read and write nested
 * events and event lists through the generic event factory, keeping only the events that are level
 * events.
 */
#include "level/event.h"

#include "core/record.h"
#include "level/list_params.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// The editor lists the frame addresses and handlers in an order of its own.
constexpr const char16_t* kFrameAddrNames[] = {u"To All Tree", u"To Inventory",  u"To Current",       u"To Parent",
                                               u"To Frame Path", u"To User Handler", u"To System", u"To LVM Handler"};
// Values pair with the names above by index; the count of 8 must match both arrays.
constexpr int32_t kFrameAddrValues[] = {EGEFA_ToAllTree,   EGEFA_ToInventory,     EGEFA_ToCurrent, EGEFA_ToParent,
                                        EGEFA_ToFramePath, EGEFA_ToUserHandler, EGEFA_ToSystem,  EGEFA_ToLVMHandler};
constexpr CEditEnumTable kFrameAddrEnum = {kFrameAddrNames, kFrameAddrValues, 8};

constexpr const char16_t* kHandlerNames[] = {u"To All",    u"To First Handler", u"To LOID",
                                             u"To System", u"To Frame",         u"To Current Object"};
constexpr int32_t kHandlerValues[] = {EGEHT_ToAll,    EGEHT_ToFirstHandler, EGEHT_ToLOID,
                                      EGEHT_ToSystem, EGEHT_ToFrame,        EGEHT_ToCurrentObject};
constexpr CEditEnumTable kHandlerEnum = {kHandlerNames, kHandlerValues, 6};

// Read-only field showing the kind's name; it has no setter.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetEventKindName(static_cast<const CGLevelEvent*>(self)->GetEventID()));
    return true;
}

} // namespace

constinit const CEditParamDesc CGLevelEvent::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nEventID", nEPT_String, u"CLSID", &GetKindName, nullptr),
    EditParam<&CGLevelEvent::m_strEventName>(u"m_strEventName", u"Event name"),
    EditParamEnum<&CGLevelEvent::m_nFrameAddr>(u"m_nFrameAddr", u"Frame Address", &kFrameAddrEnum),
    EditParamEnum<&CGLevelEvent::m_nEventHandler>(u"m_nEventHandler", u"Event Handler", &kHandlerEnum),
    EditParam<&CGLevelEvent::m_strFrameID>(u"m_strFrameID", u"Frame Path").Hint(u"CGString_FramePath"),
    EditParam<&CGLevelEvent::m_strLOID>(u"m_strLOID", u"Address ObjectID").Hint(u"CGString_ObjectName"),
    EditParamArray(u"m_arrStrLOIDS", u"Array of AddrObjID", &kStringListAccess<&CGLevelEvent::m_arrStrLOIDS>)
        .Hint(u"CGStringArray_ObjectsName"),
    EditParam<&CGLevelEvent::m_blLOIDVariable>(u"m_blLOIDVariable", u"Is AddressObjectID variable"),
    EditParam<&CGLevelEvent::m_blAvailableForDisabledLO>(u"m_blAvailableForDisabledLO", u"Available For Disabled LO"),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLevelEvent, nullptr);

// An unknown kind keeps the members' own defaults.
CGLevelEvent::CGLevelEvent(int kind) : m_nEventID(kind)
{
    if (const CGEventKindInfo* info = GetEventKindInfo(kind)) {
        m_strEventName.Assign(info->pszDefaultName);
        m_nFrameAddr = info->nFrameAddr;
        m_nEventHandler = info->nEventHandler;
    }
}

CGLevelEvent::~CGLevelEvent() = default;

// The class id comes from the kind's info, or 0 for an unknown kind.
int CGLevelEvent::GetClassID() const
{
    const CGEventKindInfo* info = GetEventKindInfo(m_nEventID);
    return info ? info->nClassID : 0;
}

// The copy is made through the factory for the same kind, and is null if that kind cannot be made.
CGLevelEvent* CGLevelEvent::Clone() const
{
    CGLevelEvent* copy = NewLevelEvent(m_nEventID);
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

void CGLevelEvent::CopyFrom(const CGEvent* source)
{
    // Copying from itself or from an event that is not a level event does nothing. The kind is
    // never copied.
    const CGLevelEvent* src = AsLevelEvent(source);
    if (!src || src == this)
        return;
    m_nFrameAddr = src->m_nFrameAddr;
    m_nEventHandler = src->m_nEventHandler;
    m_blLOIDVariable = src->m_blLOIDVariable;
    m_strFrameID = src->m_strFrameID;
    m_strLOID = src->m_strLOID;
    m_strEventName = src->m_strEventName;
    m_blAvailableForDisabledLO = src->m_blAvailableForDisabledLO;
    m_nLVMHandlerIndex = src->m_nLVMHandlerIndex;
    // The source's ids are appended to this event's list rather than replacing it.
    for (uint32_t i = 0; i < src->m_arrStrLOIDS.GetCount(); ++i)
        m_arrStrLOIDS.Add(src->m_arrStrLOIDS.GetText(i));
}

bool CGLevelEvent::Serialize(CGRecord& r)
{
    // Version 3 is written. Older records lack the disabled-object flag (version 2) and the id
    // array (version 3).
    int32_t version = 3;
    r.Version(version, 3);
    r.Bool32(m_blLOIDVariable);
    r.Int32(m_nFrameAddr);
    r.Int32(m_nEventHandler);
    r.String(m_strFrameID);
    r.String(m_strLOID);
    r.String(m_strEventName);
    if (version >= 2)
        r.Bool32(m_blAvailableForDisabledLO);
    if (version >= 3)
        CountedPresentStrings(r, m_arrStrLOIDS);
    return r.Ok();
}

// Copies the five addressing fields.
void CGLevelEvent::GetAddress(CGEventAddress& out) const
{
    out.m_nFrameAddr = m_nFrameAddr;
    out.m_nEventHandler = m_nEventHandler;
    out.m_blLOIDVariable = m_blLOIDVariable;
    out.m_strFrameID = m_strFrameID;
    out.m_strLOID = m_strLOID;
}

// Addresses the named object in the inventory. The frame path is cleared and the id is fixed, not
// variable.
void CGLevelEvent::SetInventoryAddress(const char16_t* objectName)
{
    m_nFrameAddr = EGEFA_ToInventory;
    m_nEventHandler = EGEHT_ToLOID;
    m_strFrameID.Free();
    m_strLOID.Assign(objectName);
    m_blLOIDVariable = false;
}

// ---------------------------------------------------------------- nested records

CGLevelEvent* CreateLevelEvent(int32_t kind)
{
    // An event that is not a level event is released, so the caller gets a level event or null.
    CGEvent* event = CreateEvent(kind);
    CGLevelEvent* level = AsLevelEvent(event);
    if (event && !level)
        event->Release();
    return level;
}

bool SerializeEventRecord(CGRecord& r, CGLevelEvent*& event)
{
    // A record that has already failed stops here.
    if (!r.Ok())
        return false;
    if (r.IsWriting())
        return WriteEvent(r, event);
    // An event read that is not a level event is released. Reading nothing valid marks the record
    // failed.
    CGEvent* read = ReadEvent(r);
    event = AsLevelEvent(read);
    if (read && !event)
        read->Release();
    return event || r.Fail();
}

bool SerializeEventList(CGRecord& r, CGEventList& list, bool withPresence)
{
    int32_t count = list.GetCount();
    // Every entry takes at least its kind or presence word.
    if (!r.Count(count, 4))
        return false;
    // The loop stops as soon as the record fails.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t present = 1;
        // With presence words, each entry is preceded by one, and an entry whose word is 0 is
        // skipped. Writing always stores 1.
        if (withPresence && (!r.Int32(present) || present == 0))
            continue;
        // Writing takes the list's entry; reading starts from null and fills it.
        CGLevelEvent* event = r.IsWriting() ? list.GetAt(i) : nullptr;
        // If the list cannot adopt a read event, the record is marked failed.
        if (SerializeEventRecord(r, event) && r.IsReading() && !list.Adopt(event))
            return r.Fail();
    }
    return r.Ok();
}

} // namespace QX20
