#pragma once
// The four kinds that make an object fly: onto a target that then gives way to
// a new object (replace), or into the inventory (add to inventory), each in an
// explicit form that names the objects and an automatic form that derives the
// names from the event's own object id. Each carries start, flight and drop
// event lists with the way each list joins the template's list.

#include <cstdint>

#include "level/event.h"

namespace QX20 {

// How an event's own list joins the template's list.
enum ExtEventsExecType : int32_t { EEET_NotExecute = 0, EEET_AddEvents = 1, EEET_ReplaceEvents = 2 };
// How the replace template is found.
enum SysObjectAddrType : int32_t { SOAT_Default = 0, SOAT_ByObjectID = 1 };
// Where a new inventory item goes.
enum InvPosType : int32_t { IPT_First = 0, IPT_Center = 1, IPT_Last = 2 };

// What the four kinds share: the flight switches, the template and the lists.
// Each kind's record orders them its own way.
template <class Kind>
class CGFlyEvent : public CGEventKind<Kind> {
public:
    bool m_blDelFlyLO = true;
    bool m_blCloneFlyLO = false;
    bool m_blRotateFlyLO = true;
    bool m_blScaleFlyLO = true;
    int32_t m_nSysReplaceLOAddr = SOAT_Default;
    CGString m_strSysReplaceLOID;
    int32_t m_nOnStartEventExec = EEET_NotExecute;
    int32_t m_nOnFlyEventExec = EEET_NotExecute;
    int32_t m_nOnDropEventExec = EEET_NotExecute;
    CGEventList m_arrOnStartEventsExt;
    CGEventList m_arrOnFlyEventsExt;
    CGEventList m_arrOnDropEventsExt;

protected:
    explicit CGFlyEvent(int kind) : CGEventKind<Kind>(kind) {}
    // The four switches after the first (delete, clone, rotate, scale), one byte each.
    bool SerializeSwitches(CGRecord& r);
    // The flight and drop exec types and lists.
    bool SerializeFlyAndDrop(CGRecord& r);
    // The start exec type and list, then the template.
    bool SerializeStartAndTemplate(CGRecord& r);
};

// Kind 10.
class CGReplaceLOEvent : public CGFlyEvent<CGReplaceLOEvent> {
public:
    CGReplaceLOEvent() : CGFlyEvent(EGLEID_ReplaceLOEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strReplacedLOID = u"Silhouette Object";
    CGString m_strNewLOID = u"Icon Object";
    CGString m_strFlyLOID = u"Fly Object";
    bool m_blDelReplacedLO = true;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 16.
class CGAutoReplaceLOEvent : public CGFlyEvent<CGAutoReplaceLOEvent> {
public:
    CGAutoReplaceLOEvent() : CGFlyEvent(EGLEID_AutoReplaceLOEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strReplacedLOIDSuff = u"Silhouette Suffix";
    CGString m_strNewLOIDSuff = u"Icon Suffix";
    bool m_blCutPrefix = true;
    bool m_blDelReplacedLO = true;
    CGString m_strISpyListContainerID;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 11.
class CGAddToInventoryEvent : public CGFlyEvent<CGAddToInventoryEvent> {
public:
    CGAddToInventoryEvent() : CGFlyEvent(EGLEID_AddToInventoryEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strNewLOID = u"Icon Object";
    CGString m_strFlyLOID = u"Fly Object";
    int32_t m_nInvPosType = IPT_First;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 17.
class CGAutoAddToInventoryEvent : public CGFlyEvent<CGAutoAddToInventoryEvent> {
public:
    CGAutoAddToInventoryEvent() : CGFlyEvent(EGLEID_AutoAddToInventoryEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strNewLOIDSuff = u"Icon Obj Suffix";
    int32_t m_nInvPosType = IPT_First;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
