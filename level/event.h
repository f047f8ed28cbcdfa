#pragma once
// The level's events: the common part that every one of the twenty-four kinds
// carries (where the event goes, its name, the objects it names), its record
// and its editor properties, copying and cloning, and the kind table from
// which the factory builds events by number. The kinds' payloads live in
// event_kinds.h, replace_events.h, appear_event.h and sys_command.h.

#include <cstdint>

#include "core/event_base.h"
#include "core/string.h"
#include "level/ref_list.h"

namespace QX20 {

class CGRecord;

// The kind numbers; they are file data.
enum EGLEID : int32_t {
    EGLEID_CmdEvent = 0,
    EGLEID_LogicEvent = 1,
    EGLEID_SoundEvent = 2,
    EGLEID_AnimationEvent = 3,
    EGLEID_CmdStringEvent = 4,
    EGLEID_CreatePSLOEvent = 5,
    EGLEID_CounterEvent = 6,
    EGLEID_LogicVarEvent = 7,
    EGLEID_MoveEvent = 8,
    EGLEID_CloneTemplateLOEvent = 9,
    EGLEID_ReplaceLOEvent = 10,
    EGLEID_AddToInventoryEvent = 11,
    EGLEID_AppearLOEvent = 12,
    EGLEID_ChangePropertyEvent = 13,
    EGLEID_ShowDialogEvent = 14,
    EGLEID_SetHintRuleEvent = 15,
    EGLEID_AutoReplaceLOEvent = 16,
    EGLEID_AutoAddToInventoryEvent = 17,
    EGLEID_RuleParamsEvent = 18,
    EGLEID_ChanelDataEvent = 19,
    EGLEID_TargetListEvent = 20,
    EGLEID_ISpyEvent = 21,
    EGLEID_ColorEvent = 22,
    EGLEID_SysCommandEvent = 23,
};

// Which frame or service an event goes to.
enum EGEventFrameAddr : int32_t {
    EGEFA_ToAllTree = 0,
    EGEFA_ToCurrent = 1,
    EGEFA_ToParent = 2,
    EGEFA_ToFramePath = 3,
    EGEFA_ToUserHandler = 4,
    EGEFA_ToSystem = 5,
    EGEFA_ToInventory = 6,
    EGEFA_ToLVMHandler = 7,
};

// Which receivers within that frame.
enum EGEventHandlerType : int32_t {
    EGEHT_ToAll = 0,
    EGEHT_ToLOID = 1,
    EGEHT_ToFirstHandler = 2,
    EGEHT_ToSystem = 3,
    EGEHT_ToFrame = 4,
    EGEHT_ToCurrentObject = 5,
};

// The address part that the routing reads.
struct CGEventAddress {
    int32_t m_nFrameAddr = EGEFA_ToCurrent;
    int32_t m_nEventHandler = EGEHT_ToLOID;
    bool m_blLOIDVariable = false;
    CGString m_strFrameID;
    CGString m_strLOID;
};

// The common part of every level event.
class CGLevelEvent : public CGEvent {
public:
    ~CGLevelEvent() override;

    // From the kind table.
    int GetClassID() const override;
    int GetEventID() const final { return m_nEventID; }
    // A new event of this kind with this one's content: count 1, not processed.
    CGLevelEvent* Clone() const override;
    // The common part: address, names, the disabled-object switch and the
    // handler index; the LOID entries of the source are appended. Never the
    // kind or the processed flag. Kinds add their own fields from a source of
    // their own kind.
    void CopyFrom(const CGEvent* source) override;

    // The record after the kind: the common part, then each class its own part,
    // base first. Nested events and channels are moved through the same record.
    bool Serialize(CGRecord& r) override;

    void GetAddress(CGEventAddress& out) const;
    // Readdresses the event at one object of the inventory frame.
    void SetInventoryAddress(const char16_t* objectName);

    int32_t m_nFrameAddr = EGEFA_ToCurrent;
    int32_t m_nEventHandler = EGEHT_ToLOID;
    CGString m_strEventName;
    bool m_blLOIDVariable = false;
    CGString m_strFrameID;
    CGString m_strLOID;
    CGStringArray m_arrStrLOIDS;
    bool m_blAvailableForDisabledLO = false;
    // Set at run time by the replace and fly sequences; never stored.
    int32_t m_nLVMHandlerIndex = -1;

    QX_DECLARE_EDIT_PARAMS();

protected:
    // Name and address defaults come from the kind table.
    explicit CGLevelEvent(int kind);
    // Kinds copy their own fields with their member-wise assignment (see
    // CGEventKind); the common part is copied by CopyFrom only.
    CGLevelEvent& operator=(const CGLevelEvent&) { return *this; }

private:
    int32_t m_nEventID;
};

// The base of a kind: copies the kind's own fields from a source of the same
// class (or a class derived from it) with the kind's member-wise assignment,
// so each kind lists its fields once, in its class. Members that hold lists
// copy as clones (CGRefList).
template <class Kind, class Base = CGLevelEvent>
class CGEventKind : public Base {
public:
    void CopyFrom(const CGEvent* source) override
    {
        Base::CopyFrom(source);
        const auto* same = dynamic_cast<const Kind*>(source);
        if (same && same != this)
            static_cast<Kind&>(*this) = *same;
    }

protected:
    explicit CGEventKind(int kind) : Base(kind) {}
};

// The level event in a core event; null for an event of another layer.
inline CGLevelEvent* AsLevelEvent(CGEvent* event) { return dynamic_cast<CGLevelEvent*>(event); }
inline const CGLevelEvent* AsLevelEvent(const CGEvent* event) { return dynamic_cast<const CGLevelEvent*>(event); }

// One row of the kind table.
struct CGEventKindInfo {
    int32_t nKind;
    int32_t nClassID;
    const char16_t* pszDefaultName;
    int32_t nFrameAddr;
    int32_t nEventHandler;
    CGLevelEvent* (*pfnCreate)();
};

// The row of kind 0-23; null otherwise.
const CGEventKindInfo* GetEventKindInfo(int kind);
// A new event (count 1) of kind 0-23 from the level's own table; null otherwise.
CGLevelEvent* NewLevelEvent(int kind);
// A new level event of a kind through the installed factory (CreateEvent);
// null for an unknown kind or an event of another layer.
CGLevelEvent* CreateLevelEvent(int32_t kind);
// Installs the level's kind table as core's event factory. Called once at
// program start, by the sample builder and by test mains.
void RegisterEventKinds();

// A list of counted events.
using CGEventList = CGRefList<CGLevelEvent>;

// An event record (int32 kind, then the record): writing stores the event
// through WriteEvent; reading makes the event (count 1) through ReadEvent.
// Fails the record for an unknown kind or an event of another layer, a record
// that cannot be moved and a record past the nesting bound.
bool SerializeEventRecord(CGRecord& r, CGLevelEvent*& event);
// An event list: int32 count, then the event records, each after an int32
// presence word when withPresence (a zero word is an empty entry). Reading
// appends.
bool SerializeEventList(CGRecord& r, CGEventList& list, bool withPresence);

} // namespace QX20
