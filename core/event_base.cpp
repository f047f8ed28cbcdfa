#include "core/event_base.h"

#include "core/file.h"
#include "core/log.h"

namespace QX20 {

namespace {

PFNCreateEvent g_pfnCreateEvent = nullptr;

constexpr const char16_t* kEventKindNames[kEventKindCount] = {
    u"CmdEvent",         u"LogicEvent",           u"SoundEvent",          u"AnimationEvent",
    u"CmdStringEvent",   u"CreatePSLOEvent",      u"CounterEvent",        u"LogicVarEvent",
    u"MoveEvent",        u"CloneTemplateLOEvent", u"ReplaceLOEvent",      u"AddToInventoryEvent",
    u"AppearLO Event",   u"ChangePropertyEvent",  u"ShowDialogEvent",     u"SetHintRuleEvent",
    u"AutoReplaceLOEvent", u"AutoAddToInventoryEvent", u"RuleParamsEvent", u"ChanelDataEvent",
    u"TargetList Event", u"ISpy Event",           u"Color Event",         u"SysCommand Event",
};

constexpr int32_t kEventKindIDs[kEventKindCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

CEditParams* CreateEventParam(int32_t kind) { return CreateEvent(kind); }

} // namespace

const CEditKindTable g_EventKinds = {kEventKindIDs, kEventKindNames, kEventKindCount, &CreateEventParam};

PFNCreateEvent SetEventFactory(PFNCreateEvent factory)
{
    PFNCreateEvent previous = g_pfnCreateEvent;
    g_pfnCreateEvent = factory;
    return previous;
}

PFNCreateEvent GetEventFactory() { return g_pfnCreateEvent; }

CGEvent* CreateEvent(int kind)
{
    if (kind < 0 || kind >= kEventKindCount || !g_pfnCreateEvent)
        return nullptr;
    return g_pfnCreateEvent(kind);
}

CGEvent* ReadEvent(CGFile* file)
{
    return CGRecordNesting::ReadLevel([file] { return ReadKindAndRecord(file, &CreateEvent); });
}

namespace {

int g_nNestingDepth[2] = {0, 0};
bool g_blNestingRefused[2] = {false, false};

} // namespace

CGRecordNesting::CGRecordNesting(EDirection direction, bool counted) : m_eDirection(direction), m_blCounted(counted)
{
    if (!counted)
        return;
    if (++g_nNestingDepth[direction] == 1)
        g_blNestingRefused[direction] = false;
    m_blTooDeep = g_nNestingDepth[direction] > kMaxDepth;
    if (m_blTooDeep && !g_blNestingRefused[direction])
        WriteLogLine(nullptr, u"Event records nested deeper than %d levels: the %s fails", kMaxDepth,
                     direction == nReading ? u"read" : u"write");
    if (m_blTooDeep)
        g_blNestingRefused[direction] = true;
}

CGRecordNesting::~CGRecordNesting()
{
    if (m_blCounted)
        --g_nNestingDepth[m_eDirection];
}

bool CGRecordNesting::WasRefused(EDirection direction) { return g_blNestingRefused[direction]; }

int GetEventKindCount() { return kEventKindCount; }

const char16_t* GetEventKindName(int kind)
{
    return (kind >= 0 && kind < kEventKindCount) ? kEventKindNames[kind] : nullptr;
}

} // namespace QX20
