/*
 * Implements the three event kinds: their editor tables, copying, record reading and writing, and
 * the factory behind ReadEffectEvent. The base class handles the common part. It holds the name,
 * address type, handler route and address list, and its Serialize writes the kind word (only when
 * writing), a version word and those fields. Each subclass calls the base first and then appends
 * its own version word and fields. CopyFrom works the same way, but a subclass copies its own
 * fields only when the source reports the same kind. The editor reaches the IDs through an Access
 * table, and reaches the kinds through kEffectEventKinds and CreateEffectEvent.
 */
#include "effects/effect_event.h"

#include <new>

#include "core/record_fields.h"
#include "effects/effect_record.h"

namespace QX20 {

namespace {

// Getter for the CLSID row: it shows the kind's name taken from GetEventID instead of the number,
// and it always reports success.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetEffectEventKindName(static_cast<const CGEffectEvent*>(self)->GetEventID()));
    return true;
}

// Names pair with values by index, and the values 0..5 equal the kAddr* constants in the header.
constexpr const char16_t* kAddrNames[] = {u"By ID",     u"By Path",   u"To Self",
                                          u"To Parent", u"To Childs", u"To Childs recursive"};
constexpr int32_t kAddrValues[] = {0, 1, 2, 3, 4, 5};
constexpr CEditEnumTable kAddrTable = {kAddrNames, kAddrValues, 6};

constexpr const char16_t* kRouteNames[] = {u"To Object", u"To External Handler"};
constexpr int32_t kRouteValues[] = {0, 1};
constexpr CEditEnumTable kRouteTable = {kRouteNames, kRouteValues, 2};

constexpr const char16_t* kCmdNames[] = {u"Complete",    u"None",  u"Show",         u"Hide",         u"Visible On",
                                         u"Visible Off", u"Reset", u"Play",         u"Pause",        u"ResetAndPlay",
                                         u"Kill",        u"ExecHandler", u"EnableBorn", u"DisableBorn"};
// Display order differs from value order: "Visible On" and "Visible Off" sit at indices 4 and 5
// but carry values 11 and 12. The 14 in the table must match the length of both arrays.
constexpr int32_t kCmdValues[] = {-1, 0, 1, 2, 11, 12, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr CEditEnumTable kCmdTable = {kCmdNames, kCmdValues, 14};

// Position sources start at 1, matching the kPos* constants; there is no entry for 0.
constexpr const char16_t* kPosNames[] = {u"FromContext", u"Coords", u"LastMousePos", u"LastMouseClick", u"Default"};
constexpr int32_t kPosValues[] = {1, 2, 3, 4, 5};
constexpr CEditEnumTable kPosTable = {kPosNames, kPosValues, 5};

// Values 1 and 2 equal CGSoundEffectEvent::kCmdPlay and kCmdStop.
constexpr const char16_t* kSoundCmdNames[] = {u"Play", u"Stop"};
constexpr int32_t kSoundCmdValues[] = {1, 2};
constexpr CEditEnumTable kSoundCmdTable = {kSoundCmdNames, kSoundCmdValues, 2};

// Ids equal the indices into kEventKindNames, which GetEffectEventKindName also indexes by kind.
constexpr int32_t kEventKindIDs[] = {0, 1, 2};
constexpr const char16_t* kEventKindNames[] = {u"CmdEvent", u"CloneEffectEvent", u"SoundEvent"};

// Adapts the event factory to the editor's kind-table signature. An unknown kind yields null, and
// AddOfKind treats that as adding nothing.
CEditParams* CreateEventForEditor(int32_t kind)
{
    return CreateEffectEvent(kind);
}

} // namespace

const CEditKindTable kEffectEventKinds = {kEventKindIDs, kEventKindNames, 3, &CreateEventForEditor};

// ---------------------------------------------------------------- base

CGEffectEvent::CGEffectEvent(int32_t kind, const char16_t* name) : m_nCLSID(kind)
{
    m_arrAddrID.SetGrowStep(8);
    // The default name depends on the kind, e.g. "cmd_event_" for a command.
    m_strEventName.Assign(name);
}

CGEffectEvent::~CGEffectEvent() = default;

bool CGEffectEvent::SetProcessed(bool processed)
{
    // Always succeeds.
    m_blProcessed = processed;
    return true;
}

void CGEffectEvent::CopyFrom(const CGEffectEvent* other)
{
    // A null source leaves this event untouched.
    if (!other)
        return;
    m_strEventName = other->m_strEventName;
    m_nAddrType = other->m_nAddrType;
    m_nEventHandler = other->m_nEventHandler;
    // The source's IDs are appended after any IDs already held, not put in their place. Null slots
    // are skipped, so two IDs plus one null slot appended to an empty list give a count of 2. The
    // processed flag and the class id are never copied.
    for (uint32_t i = 0; i < other->m_arrAddrID.GetCount(); ++i)
        if (const char16_t* id = other->m_arrAddrID.GetText(i))
            m_arrAddrID.Add(id);
}

bool CGEffectEvent::Serialize(CGRecord& r)
{
    // When reading, the kind word is absent here because ReadKindAndRecord has already consumed
    // it. Field order is the record layout, and every subclass record continues right after
    // CountedPresentStrings.
    KindWordOnWrite(r, m_nCLSID);
    return AnyVersionWord(r, 1) && r.String(m_strEventName) && r.Int32(m_nAddrType) && r.Int32(m_nEventHandler) &&
           CountedPresentStrings(r, m_arrAddrID);
}

const char16_t* CGEffectEvent::GetParamCaption(const char16_t* name) const
{
    return CaptionOrName(*this, name);
}

// The address list's picker follows the address type. By ID gives the full-ID picker and By Path
// gives the path picker; the other four types get no hint. Any other row falls through to the base
// hint.
const char16_t* CGEffectEvent::GetParamEditHint(const char16_t* name) const
{
    if (name && CGString(name).Equals(u"m_arrAddrID")) {
        if (m_nAddrType == kAddrByID)
            return u"CGStringArray_AddrFullID";
        if (m_nAddrType == kAddrByPath)
            return u"CGStringArray_AddrPath";
        return nullptr;
    }
    return CEditParams::GetParamEditHint(name);
}

// The address list, edited element by element as strings.
struct CGEffectEvent::Access {
    static CGStringArray& IDs(CEditParams* p) { return static_cast<CGEffectEvent*>(p)->m_arrAddrID; }
    static const CGStringArray& IDs(const CEditParams* p) { return static_cast<const CGEffectEvent*>(p)->m_arrAddrID; }

    static int Size(const CEditParams* p) { return static_cast<int>(IDs(p).GetCount()); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out)
    {
        // An index with no text, out of range or an empty slot, reports failure rather than an
        // empty string.
        const char16_t* text = IDs(p).GetText(static_cast<uint32_t>(i));
        if (!text)
            return false;
        out.SetString(text);
        return true;
    }
    static bool Set(CEditParams* p, int i, const CEditParamValue& in)
    {
        // Fails when no string object exists at i; otherwise the stored string is rewritten in
        // place.
        CGString* id = IDs(p).GetString(static_cast<uint32_t>(i));
        if (!id)
            return false;
        id->Assign(in.m_strValue.c_str());
        return true;
    }
    static int Add(CEditParams* p, const CEditParamValue* value)
    {
        CGStringArray& ids = IDs(p);
        // A null value adds an empty string. The result is the new last index, or -1 when the add
        // fails.
        if (!ids.Add(value ? value->m_strValue.c_str() : u""))
            return -1;
        return static_cast<int>(ids.GetCount()) - 1;
    }
    static bool Remove(CEditParams* p, int i)
    {
        CGStringArray& ids = IDs(p);
        // The array owns its strings, so the string object is deleted before its slot is dropped.
        // When GetString yields null, the delete does nothing and RemoveAt's result decides.
        delete ids.GetString(static_cast<uint32_t>(i));
        return ids.RemoveAt(static_cast<uint32_t>(i));
    }
    static bool Clear(CEditParams* p)
    {
        IDs(p).Clear();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j)
    {
        return IDs(p).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

// Elements are plain strings, so there is no kind table or kind-based add. The null entries are
// operations the list does not offer.
constinit const CEditArrayAccess CGEffectEvent::s_AddrIDAccess = {
    nEPT_String,    &Access::Size,  &Access::Get,  &Access::Set, &Access::Add, nullptr,
    &Access::Remove, &Access::Clear, &Access::Swap, nullptr,      nullptr,
};

// Rows between a group-begin marker and its "__"-prefixed end marker form one group. The CLSID row
// has a getter and no setter.
constinit const CEditParamDesc CGEffectEvent::s_arrEditParams[] = {
    EditParamMarker(u"Common properties", nEPT_GroupBegin),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"CLSID", &GetKindName, nullptr),
    EditParam<&CGEffectEvent::m_strEventName>(u"m_strEventName", u"Event name"),
    EditParamEnum<&CGEffectEvent::m_nAddrType>(u"m_nAddrType", u"Addres Type", &kAddrTable),
    EditParamEnum<&CGEffectEvent::m_nEventHandler>(u"m_nEventHandler", u"Handler", &kRouteTable),
    EditParamArray(u"m_arrAddrID", u"Addres objects", &s_AddrIDAccess),
    EditParamMarker(u"__Common properties", nEPT_GroupEnd),
};
// The base table has no parent; each subclass table chains to s_EditParams.
QX_DEFINE_EDIT_PARAMS(CGEffectEvent, nullptr);

// ---------------------------------------------------------------- command

CGCmdEffectEvent* CGCmdEffectEvent::Clone() const
{
    return NewCopyOf<CGCmdEffectEvent>(this);
}

void CGCmdEffectEvent::CopyFrom(const CGEffectEvent* other)
{
    CGEffectEvent::CopyFrom(other);
    // Uses GetEventID to check the kind before the static_cast, so a source of another kind
    // contributes only the common fields.
    if (other && other->GetEventID() == kKindCmd) {
        const auto* o = static_cast<const CGCmdEffectEvent*>(other);
        m_nCmdID = o->m_nCmdID;
        m_strArg1 = o->m_strArg1;
    }
}

bool CGCmdEffectEvent::Serialize(CGRecord& r)
{
    // Starts at kRecordVersion (2), so writing always emits 2 and the argument. When reading, the
    // stored word replaces it. For a version-1 record the function returns true right after
    // m_nCmdID and leaves m_strArg1 as it was.
    int32_t version = kRecordVersion;
    if (!CGEffectEvent::Serialize(r) || !r.Int32(version) || !r.Int32(m_nCmdID))
        return false;
    return version <= 1 || r.String(m_strArg1);
}

constinit const CEditParamDesc CGCmdEffectEvent::s_arrEditParams[] = {
    EditParamMarker(u"Command params", nEPT_GroupBegin),
    EditParamEnum<&CGCmdEffectEvent::m_nCmdID>(u"m_nCmdID", u"Command", &kCmdTable),
    EditParam<&CGCmdEffectEvent::m_strArg1>(u"m_strArg1", u"Arg 1"),
    EditParamHelp(u"str_help", u"Help", u"ExecHandler: Arg 1 = <Handler ID> "),
    EditParamMarker(u"__Command params", nEPT_GroupEnd),
};
// Chaining to the base table makes the editor list the common rows as well as the command group.
QX_DEFINE_EDIT_PARAMS(CGCmdEffectEvent, &CGEffectEvent::s_EditParams);

// ---------------------------------------------------------------- clone

CGCloneEffectEvent::CGCloneEffectEvent() : CGEffectEvent(kKindClone, u"clone_obj_event_")
{
    // Combined with the base name "clone_obj_event_", these are the defaults a new clone event
    // starts with.
    m_strCreatedObjectID.Assign(u"Cloned Object");
}

CGCloneEffectEvent* CGCloneEffectEvent::Clone() const
{
    return NewCopyOf<CGCloneEffectEvent>(this);
}

void CGCloneEffectEvent::CopyFrom(const CGEffectEvent* other)
{
    CGEffectEvent::CopyFrom(other);
    // All six clone fields are copied, but only from another clone event.
    if (other && other->GetEventID() == kKindClone) {
        const auto* o = static_cast<const CGCloneEffectEvent*>(other);
        m_strCreatedObjectID = o->m_strCreatedObjectID;
        m_nTemplateSrcAddrType = o->m_nTemplateSrcAddrType;
        m_strTemplateSrcID = o->m_strTemplateSrcID;
        m_nPosSrc = o->m_nPosSrc;
        m_vPos = o->m_vPos;
        m_blSortEffectsByZ = o->m_blSortEffectsByZ;
    }
}

bool CGCloneEffectEvent::Serialize(CGRecord& r)
{
    // Record order differs from the editor order: the created ID comes before the template ID,
    // then the address type and position source. The position is stored as one 12-byte block and
    // the sort flag as a single byte.
    return CGEffectEvent::Serialize(r) && AnyVersionWord(r, 1) && r.String(m_strCreatedObjectID) &&
           r.String(m_strTemplateSrcID) && r.Int32(m_nTemplateSrcAddrType) && r.Int32(m_nPosSrc) &&
           Vector3As12ByteBlock(r, m_vPos) && r.Bool8(m_blSortEffectsByZ);
}

constinit const CEditParamDesc CGCloneEffectEvent::s_arrEditParams[] = {
    EditParamMarker(u"CloneEffect properties", nEPT_GroupBegin),
    EditParamEnum<&CGCloneEffectEvent::m_nTemplateSrcAddrType>(u"m_nTemplateSrcAddrType", u"Template Addres Type",
                                                               &kAddrTable),
    EditParam<&CGCloneEffectEvent::m_strTemplateSrcID>(u"m_strTemplateSrcID", u"Template Object ID")
        .Hint(u"CGString_TemplateEffectName"),
    EditParam<&CGCloneEffectEvent::m_strCreatedObjectID>(u"m_strCreatedObjectID", u"Created Object ID"),
    EditParamEnum<&CGCloneEffectEvent::m_nPosSrc>(u"m_nPosSrc", u"Position source", &kPosTable),
    EditParam<&CGCloneEffectEvent::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGCloneEffectEvent::m_blSortEffectsByZ>(u"m_blSortEffectsByZ", u"Resort Frame Objects By Z"),
    EditParamMarker(u"__CloneEffect properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGCloneEffectEvent, &CGEffectEvent::s_EditParams);

// ---------------------------------------------------------------- sound

CGSoundEffectEvent* CGSoundEffectEvent::Clone() const
{
    return NewCopyOf<CGSoundEffectEvent>(this);
}

void CGSoundEffectEvent::CopyFrom(const CGEffectEvent* other)
{
    CGEffectEvent::CopyFrom(other);
    if (other && other->GetEventID() == kKindSound) {
        const auto* o = static_cast<const CGSoundEffectEvent*>(other);
        m_strSoundID = o->m_strSoundID;
        m_nCmdID = o->m_nCmdID;
    }
}

bool CGSoundEffectEvent::Serialize(CGRecord& r)
{
    // The command word precedes the sound ID in the record, the reverse of the editor order.
    return CGEffectEvent::Serialize(r) && AnyVersionWord(r, 1) && r.Int32(m_nCmdID) && r.String(m_strSoundID);
}

const char16_t* CGSoundEffectEvent::GetParamCaption(const char16_t* name) const
{
    // Only this kind relabels the handler-route row; all other rows use the base caption.
    if (name && CGString(name).Equals(u"m_nEventHandler"))
        return u"Event Handler";
    return CGEffectEvent::GetParamCaption(name);
}

constinit const CEditParamDesc CGSoundEffectEvent::s_arrEditParams[] = {
    EditParamMarker(u"Sound properties", nEPT_GroupBegin),
    EditParam<&CGSoundEffectEvent::m_strSoundID>(u"m_strSoundID", u"Sound ID"),
    EditParamEnum<&CGSoundEffectEvent::m_nCmdID>(u"m_nCmdID", u"Command", &kSoundCmdTable),
    EditParamMarker(u"__Sound properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGSoundEffectEvent, &CGEffectEvent::s_EditParams);

// ---------------------------------------------------------------- factory

const char16_t* GetEffectEventKindName(int kind)
{
    // The range check guards the array index, so a negative value or one of 3 and above gives
    // null.
    return (kind >= 0 && kind < 3) ? kEventKindNames[kind] : nullptr;
}

CGEffectEvent* CreateEffectEvent(int kind)
{
    // Allocation uses nothrow, so an out-of-memory failure returns null just like an unknown kind,
    // and callers cannot tell the two apart.
    switch (kind) {
    case CGEffectEvent::kKindCmd:
        return new (std::nothrow) CGCmdEffectEvent;
    case CGEffectEvent::kKindClone:
        return new (std::nothrow) CGCloneEffectEvent;
    case CGEffectEvent::kKindSound:
        return new (std::nothrow) CGSoundEffectEvent;
    default:
        return nullptr;
    }
}

CGEffectEvent* ReadEffectEvent(CGRecord& r)
{
    // Reads the kind word, creates the event through CreateEffectEvent, then has it read its own
    // record.
    return ReadKindAndRecord(r, &CreateEffectEvent);
}

} // namespace QX20
