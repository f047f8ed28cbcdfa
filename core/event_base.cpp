/*
 * Keeps the one process-wide event factory and sends every creation of an event through it: by
 * kind number, from a record, or from the editor's kind table. Reading and writing an event each
 * hold one level of the record's events nesting for their whole span, so a refused level fails
 * before any event is created or written. Until SetEventFactory installs a factory, CreateEvent
 * answers null for every kind, and so do ReadEvent and the editor table.
 */
#include "core/event_base.h"

#include "core/record.h"

namespace QX20 {

namespace {

// Checked on every CreateEvent call, so replacing it affects only events created afterwards.
PFNCreateEvent g_pfnCreateEvent = nullptr;

constexpr const char16_t* kEventKindNames[kEventKindCount] = {
    u"CmdEvent",         u"LogicEvent",           u"SoundEvent",          u"AnimationEvent",
    u"CmdStringEvent",   u"CreatePSLOEvent",      u"CounterEvent",        u"LogicVarEvent",
    u"MoveEvent",        u"CloneTemplateLOEvent", u"ReplaceLOEvent",      u"AddToInventoryEvent",
    u"AppearLO Event",   u"ChangePropertyEvent",  u"ShowDialogEvent",     u"SetHintRuleEvent",
    u"AutoReplaceLOEvent", u"AutoAddToInventoryEvent", u"RuleParamsEvent", u"ChanelDataEvent",
    u"TargetList Event", u"ISpy Event",           u"Color Event",         u"SysCommand Event",
};

// Each id equals its index, so an editor id, an index into the names and an event kind number are
// the same value.
constexpr int32_t kEventKindIDs[kEventKindCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// Adapts CreateEvent to the table's creator type; a CGEvent pointer converts because CGEvent
// derives from CEditParams.
CEditParams* CreateEventParam(int32_t kind) { return CreateEvent(kind); }

} // namespace

const CEditKindTable g_EventKinds = {kEventKindIDs, kEventKindNames, kEventKindCount, &CreateEventParam};

PFNCreateEvent SetEventFactory(PFNCreateEvent factory)
{
    // The previous factory is answered so a caller can put it back later.
    PFNCreateEvent previous = g_pfnCreateEvent;
    g_pfnCreateEvent = factory;
    return previous;
}

PFNCreateEvent GetEventFactory() { return g_pfnCreateEvent; }

CGEvent* CreateEvent(int kind)
{
    // The range check comes first, so the factory never sees a kind outside 0-23.
    if (kind < 0 || kind >= kEventKindCount || !g_pfnCreateEvent)
        return nullptr;
    return g_pfnCreateEvent(kind);
}

CGEvent* ReadEvent(CGRecord& r)
{
    // The guard lives until the function returns, so the level also covers every event or channel
    // read while this event reads its body.
    CGRecordDepth depth(r, ERecordNesting::Events, kEventNestingRefusal);
    if (depth.TooDeep())
        return nullptr;
    // CreateEvent is the creator, so a kind outside 0-23 or a missing factory yields null instead
    // of an event.
    return ReadKindAndRecord(r, &CreateEvent);
}

bool WriteEvent(CGRecord& r, const CGEvent* event)
{
    CGRecordDepth depth(r, ERecordNesting::Events, kEventNestingRefusal);
    if (depth.TooDeep())
        return false;
    // A null event marks the record failed rather than writing a kind with no body.
    if (!event)
        return r.Fail();
    // The kind goes out before the body so a reader can build the right event before it reads the
    // rest; if any step fails, r.Fail() marks the whole record failed.
    int32_t kind = event->GetEventID();
    // Writing only reads the event's fields.
    return (r.Int32(kind) && const_cast<CGEvent*>(event)->Serialize(r) && r.Ok()) || r.Fail();
}

int GetEventKindCount() { return kEventKindCount; }

const char16_t* GetEventKindName(int kind)
{
    // Answers null rather than reading past the table for negative or too-large kinds.
    return (kind >= 0 && kind < kEventKindCount) ? kEventKindNames[kind] : nullptr;
}

} // namespace QX20
