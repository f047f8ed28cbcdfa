/*
 * Defines the editor property tables and the record layouts of four fly-object events: replace,
 * auto replace, add to inventory and auto add. The CGFlyEvent<Kind> helpers move the parts all
 * four share: four switches, the fly and drop exec types with their lists, and the start list with
 * the template address and id. Each kind's Serialize writes CGLevelEvent's fields and a version
 * word first, then calls these helpers in its own order and gates later parts on the version. The
 * macros give every property table the shared entries in one order.
 */
#include "level/replace_events.h"

#include "core/record.h"
#include "level/list_params.h"

namespace QX20 {

namespace {

// Each name is paired by index with the value beside it, and the count 3 must match both arrays.
constexpr const char16_t* kExecNames[] = {u"Not Execute", u"Add Events", u"Replace Events"};
constexpr int32_t kExecValues[] = {EEET_NotExecute, EEET_AddEvents, EEET_ReplaceEvents};
constexpr CEditEnumTable kExecEnum = {kExecNames, kExecValues, 3};

// Object addressing choices for the template replace: default, or by the object id stored in
// m_strSysReplaceLOID.
constexpr const char16_t* kAddrNames[] = {u"Default", u"By Object ID"};
constexpr int32_t kAddrValues[] = {SOAT_Default, SOAT_ByObjectID};
constexpr CEditEnumTable kAddrEnum = {kAddrNames, kAddrValues, 2};

// Where in the inventory the new object goes: first, centre or last.
constexpr const char16_t* kInvPosNames[] = {u"First", u"Center", u"Last"};
constexpr int32_t kInvPosValues[] = {IPT_First, IPT_Center, IPT_Last};
constexpr CEditEnumTable kInvPosEnum = {kInvPosNames, kInvPosValues, 3};

} // namespace

// ---------------------------------------------------------------- shared parts

template <class Kind>
bool CGFlyEvent<Kind>::SerializeSwitches(CGRecord& r)
{
    // There is one byte per switch in this fixed order. Changing the order would misread records
    // already stored.
    r.Bool8(m_blDelFlyLO);
    r.Bool8(m_blCloneFlyLO);
    r.Bool8(m_blRotateFlyLO);
    r.Bool8(m_blScaleFlyLO);
    return r.Ok();
}

template <class Kind>
bool CGFlyEvent<Kind>::SerializeFlyAndDrop(CGRecord& r)
{
    // Both exec types come before both lists; they are not interleaved.
    r.Int32(m_nOnFlyEventExec);
    r.Int32(m_nOnDropEventExec);
    SerializeEventList(r, m_arrOnFlyEventsExt, false);
    SerializeEventList(r, m_arrOnDropEventsExt, false);
    return r.Ok();
}

template <class Kind>
bool CGFlyEvent<Kind>::SerializeStartAndTemplate(CGRecord& r)
{
    // The start exec type and its list come first, then the replace address and the template id.
    r.Int32(m_nOnStartEventExec);
    SerializeEventList(r, m_arrOnStartEventsExt, false);
    r.Int32(m_nSysReplaceLOAddr);
    r.String(m_strSysReplaceLOID);
    return r.Ok();
}

// The property entries every kind lists in the same order after its own names.
#define QX_FLY_EVENT_SWITCHES(Kind)                                                                  \
    EditParam<&Kind::m_blDelFlyLO>(u"m_blDelFlyLO", u"Delete Flying Object"),                        \
        EditParam<&Kind::m_blCloneFlyLO>(u"m_blCloneFlyLO", u"Clone Flying Object"),                 \
        EditParam<&Kind::m_blRotateFlyLO>(u"m_blRotateFlyLO", u"Rotate Flying Object"),              \
        EditParam<&Kind::m_blScaleFlyLO>(u"m_blScaleFlyLO", u"Scale Flying Object")

// In the editor the start list is shown first, although records store it after the fly and drop
// parts.
#define QX_FLY_EVENT_LISTS(Kind)                                                                              \
    EditParamEnum<&Kind::m_nOnStartEventExec>(u"m_nOnStartEventExec", u"Extended OnStartEvents Exec Type",    \
                                              &kExecEnum),                                                    \
        EditParamArray(u"m_arrOnStartEventsExt", u"Extended OnStartEvents",                                   \
                       &kEventListAccess<&Kind::m_arrOnStartEventsExt>),                                      \
        EditParamEnum<&Kind::m_nOnFlyEventExec>(u"m_nOnFlyEventExec", u"Extended OnFlyEvents Exec Type",      \
                                                &kExecEnum),                                                  \
        EditParamArray(u"m_arrOnFlyEventsExt", u"Extended OnFlyEvents", &kEventListAccess<&Kind::m_arrOnFlyEventsExt>), \
        EditParamEnum<&Kind::m_nOnDropEventExec>(u"m_nOnDropEventExec", u"Extended OnDropEvents Exec Type",   \
                                                 &kExecEnum),                                                 \
        EditParamArray(u"m_arrOnDropEventsExt", u"Extended OnDropEvents",                                     \
                       &kEventListAccess<&Kind::m_arrOnDropEventsExt>),                                       \
        EditParamEnum<&Kind::m_nSysReplaceLOAddr>(u"m_nSysReplaceLOAddr", u"Sys ReplaceLO Addr", &kAddrEnum), \
        EditParam<&Kind::m_strSysReplaceLOID>(u"m_strSysReplaceLOID", u"SysReplaceLOID")                     \
            .Hint(u"CGString_TemplateObjectName")

// ---------------------------------------------------------------- replace

constinit const CEditParamDesc CGReplaceLOEvent::s_arrEditParams[] = {
    EditParamGroup(u"ReplaceLO properties"),
    EditParam<&CGReplaceLOEvent::m_strReplacedLOID>(u"m_strReplacedLOID", u"Replaced ObjID").Hint(u"CGString_ObjectName"),
    EditParam<&CGReplaceLOEvent::m_strNewLOID>(u"m_strNewLOID", u"New ObjID").Hint(u"CGString_ObjectName"),
    EditParam<&CGReplaceLOEvent::m_strFlyLOID>(u"m_strFlyLOID", u"Flying ObjID").Hint(u"CGString_ObjectName"),
    EditParam<&CGReplaceLOEvent::m_blDelReplacedLO>(u"m_blDelReplacedLO", u"Delete Replaced Object"),
    QX_FLY_EVENT_SWITCHES(CGReplaceLOEvent),
    QX_FLY_EVENT_LISTS(CGReplaceLOEvent),
    QX_EDIT_GROUP_END(u"ReplaceLO properties"),
};
QX_DEFINE_EDIT_PARAMS(CGReplaceLOEvent, &CGLevelEvent::s_EditParams);

// Version 1 holds the three ids, the delete flag and the switches. Version 2 adds fly and drop,
// and version 3 adds start and template. For example, reading a version-2 record leaves the start
// and template fields as they were.
bool CGReplaceLOEvent::Serialize(CGRecord& r)
{
    int32_t version = 3;
    // The base event's fields come first. A failure there, or in the version word, returns false
    // before anything of this kind is moved.
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 3))
        return false;
    r.String(m_strReplacedLOID);
    r.String(m_strNewLOID);
    r.String(m_strFlyLOID);
    r.Bool8(m_blDelReplacedLO);
    SerializeSwitches(r);
    if (version > 1)
        SerializeFlyAndDrop(r);
    if (version > 2)
        SerializeStartAndTemplate(r);
    return r.Ok();
}

// ---------------------------------------------------------------- auto replace

constinit const CEditParamDesc CGAutoReplaceLOEvent::s_arrEditParams[] = {
    EditParamGroup(u"AutoReplaceLO properties"),
    EditParam<&CGAutoReplaceLOEvent::m_strReplacedLOIDSuff>(u"m_strReplacedLOIDSuff", u"Replaced Obj Suffix"),
    EditParam<&CGAutoReplaceLOEvent::m_strNewLOIDSuff>(u"m_strNewLOIDSuff", u"New Obj Suffix"),
    EditParam<&CGAutoReplaceLOEvent::m_blCutPrefix>(u"m_blCutPrefix", u"Cut Prefix"),
    EditParam<&CGAutoReplaceLOEvent::m_blDelReplacedLO>(u"m_blDelReplacedLO", u"Delete Replaced Object"),
    QX_FLY_EVENT_SWITCHES(CGAutoReplaceLOEvent),
    QX_FLY_EVENT_LISTS(CGAutoReplaceLOEvent),
    EditParam<&CGAutoReplaceLOEvent::m_strISpyListContainerID>(u"m_strISpyListContainerID", u"ISpyList Container")
        .Hint(u"CGString_ObjectName"),
    QX_EDIT_GROUP_END(u"AutoReplaceLO properties"),
};
QX_DEFINE_EDIT_PARAMS(CGAutoReplaceLOEvent, &CGLevelEvent::s_EditParams);

// Here fly, drop, start and template are never gated. Version 2 appends the cut-prefix flag after
// them, and version 3 appends the container id.
bool CGAutoReplaceLOEvent::Serialize(CGRecord& r)
{
    int32_t version = 3;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 3))
        return false;
    r.String(m_strReplacedLOIDSuff);
    r.String(m_strNewLOIDSuff);
    r.Bool8(m_blDelReplacedLO);
    SerializeSwitches(r);
    SerializeFlyAndDrop(r);
    SerializeStartAndTemplate(r);
    if (version > 1)
        r.Bool8(m_blCutPrefix);
    if (version > 2)
        r.String(m_strISpyListContainerID);
    return r.Ok();
}

// ---------------------------------------------------------------- add to inventory

constinit const CEditParamDesc CGAddToInventoryEvent::s_arrEditParams[] = {
    EditParamGroup(u"AddToInventory properties"),
    EditParam<&CGAddToInventoryEvent::m_strNewLOID>(u"m_strNewLOID", u"New ObjID").Hint(u"CGString_ObjectName"),
    EditParam<&CGAddToInventoryEvent::m_strFlyLOID>(u"m_strFlyLOID", u"Flying ObjID").Hint(u"CGString_ObjectName"),
    QX_FLY_EVENT_SWITCHES(CGAddToInventoryEvent),
    EditParamEnum<&CGAddToInventoryEvent::m_nInvPosType>(u"m_nInvPosType", u"Pos Type", &kInvPosEnum),
    QX_FLY_EVENT_LISTS(CGAddToInventoryEvent),
    QX_EDIT_GROUP_END(u"AddToInventory properties"),
};
QX_DEFINE_EDIT_PARAMS(CGAddToInventoryEvent, &CGLevelEvent::s_EditParams);

// The inventory position sits between the switches and the fly and drop parts. The version gates
// match the replace event's.
bool CGAddToInventoryEvent::Serialize(CGRecord& r)
{
    int32_t version = 3;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 3))
        return false;
    r.String(m_strNewLOID);
    r.String(m_strFlyLOID);
    SerializeSwitches(r);
    r.Int32(m_nInvPosType);
    if (version > 1)
        SerializeFlyAndDrop(r);
    if (version > 2)
        SerializeStartAndTemplate(r);
    return r.Ok();
}

// ---------------------------------------------------------------- auto add

constinit const CEditParamDesc CGAutoAddToInventoryEvent::s_arrEditParams[] = {
    EditParamGroup(u"AutoAddToInventory properties"),
    EditParam<&CGAutoAddToInventoryEvent::m_strNewLOIDSuff>(u"m_strNewLOIDSuff", u"New Obj Suffix")
        .Hint(u"CGString_ObjectName"),
    QX_FLY_EVENT_SWITCHES(CGAutoAddToInventoryEvent),
    EditParamEnum<&CGAutoAddToInventoryEvent::m_nInvPosType>(u"m_nInvPosType", u"Pos Type", &kInvPosEnum),
    QX_FLY_EVENT_LISTS(CGAutoAddToInventoryEvent),
    QX_EDIT_GROUP_END(u"AutoAddToInventory properties"),
};
QX_DEFINE_EDIT_PARAMS(CGAutoAddToInventoryEvent, &CGLevelEvent::s_EditParams);

// Version 1 is the only layout, so every part is moved unconditionally.
bool CGAutoAddToInventoryEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    r.String(m_strNewLOIDSuff);
    SerializeSwitches(r);
    r.Int32(m_nInvPosType);
    SerializeFlyAndDrop(r);
    SerializeStartAndTemplate(r);
    return r.Ok();
}

// The helper templates are defined only in this file, so each kind's instantiation is made here
// for the code that calls them from elsewhere.
template class CGFlyEvent<CGReplaceLOEvent>;
template class CGFlyEvent<CGAutoReplaceLOEvent>;
template class CGFlyEvent<CGAddToInventoryEvent>;
template class CGFlyEvent<CGAutoAddToInventoryEvent>;

} // namespace QX20
