// The kind table: one row per kind, from which the factory, the constructors'
// defaults, the class ids and the clones are answered.

#include <new>

#include "level/appear_event.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/replace_events.h"
#include "level/sys_command.h"

namespace QX20 {

namespace {

// Builds one kind with nothrow new, so a failed allocation gives null, which NewLevelEvent passes
// on unchanged.
template <class T>
CGLevelEvent* New()
{
    return new (std::nothrow) T();
}

// Row i holds kind i, its class id, its default name, its default frame address and handler, and
// its creator. Class ids do not follow kind order: kind 13 reports 1061, while kind 10 reports
// 1065. Example: kind 14 builds a CGShowDialogEvent with the default name "show_dialog_event_",
// addressed EGEFA_ToSystem and EGEHT_ToSystem.
constexpr CGEventKindInfo kEventKinds[kEventKindCount] = {
    {EGLEID_CmdEvent, 1052, u"cmd_event_", EGEFA_ToSystem, EGEHT_ToSystem, &New<CGCmdEvent>},
    {EGLEID_LogicEvent, 1053, u"logic_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGLogicEvent>},
    {EGLEID_SoundEvent, 1054, u"snd_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGSoundEvent>},
    {EGLEID_AnimationEvent, 1055, u"anim_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGAnimationEvent>},
    {EGLEID_CmdStringEvent, 1056, u"cmdstr_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGCmdStringEvent>},
    {EGLEID_CreatePSLOEvent, 1057, u"create_ps_event_", EGEFA_ToCurrent, EGEHT_ToSystem, &New<CGCreatePSLOEvent>},
    {EGLEID_CounterEvent, 1058, u"counter_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGCounterEvent>},
    {EGLEID_LogicVarEvent, 1059, u"logicvar_event_", EGEFA_ToCurrent, EGEHT_ToFrame, &New<CGLogicVarEvent>},
    {EGLEID_MoveEvent, 1060, u"move_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGMoveEvent>},
    {EGLEID_CloneTemplateLOEvent, 1064, u"clone_obj_event_", EGEFA_ToCurrent, EGEHT_ToSystem,
     &New<CGCloneTemplateLOEvent>},
    {EGLEID_ReplaceLOEvent, 1065, u"replace_obj_event_", EGEFA_ToCurrent, EGEHT_ToSystem, &New<CGReplaceLOEvent>},
    {EGLEID_AddToInventoryEvent, 1067, u"add_to_inv_obj_event_", EGEFA_ToCurrent, EGEHT_ToSystem,
     &New<CGAddToInventoryEvent>},
    {EGLEID_AppearLOEvent, 1069, u"appear_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGAppearLOEvent>},
    {EGLEID_ChangePropertyEvent, 1061, u"change_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGChangePropertyEvent>},
    {EGLEID_ShowDialogEvent, 1062, u"show_dialog_event_", EGEFA_ToSystem, EGEHT_ToSystem, &New<CGShowDialogEvent>},
    {EGLEID_SetHintRuleEvent, 1063, u"hint_event_", EGEFA_ToCurrent, EGEHT_ToSystem, &New<CGSetHintRuleEvent>},
    {EGLEID_AutoReplaceLOEvent, 1066, u"autoreplace_obj_event_", EGEFA_ToCurrent, EGEHT_ToSystem,
     &New<CGAutoReplaceLOEvent>},
    {EGLEID_AutoAddToInventoryEvent, 1068, u"autoadd_to_inv_obj_event_", EGEFA_ToCurrent, EGEHT_ToSystem,
     &New<CGAutoAddToInventoryEvent>},
    {EGLEID_RuleParamsEvent, 1070, u"rule_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGRuleParamsEvent>},
    {EGLEID_ChanelDataEvent, 1071, u"chanel_event_", EGEFA_ToSystem, EGEHT_ToSystem, &New<CGChanelDataEvent>},
    {EGLEID_TargetListEvent, 1072, u"targetlist_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGTargetListEvent>},
    // The hidden-object kind reports the rule-params class id; nothing tells kinds apart by it.
    {EGLEID_ISpyEvent, 1070, u"ispy_event_", EGEFA_ToCurrent, EGEHT_ToFrame, &New<CGISpyEvent>},
    {EGLEID_ColorEvent, 1073, u"color_event_", EGEFA_ToCurrent, EGEHT_ToLOID, &New<CGColorEvent>},
    {EGLEID_SysCommandEvent, 1077, u"syscmd_event_", EGEFA_ToSystem, EGEHT_ToSystem, &New<CGSysCommandEvent>},
};

// Runs at compile time, so a row moved out of kind order fails the build instead of making
// GetEventKindInfo return another kind's row.
constexpr bool RowsInKindOrder()
{
    for (int i = 0; i < kEventKindCount; ++i)
        if (kEventKinds[i].nKind != i)
            return false;
    return true;
}
static_assert(RowsInKindOrder(), "row i holds kind i");

// Adapts the level factory to the core factory's signature and returns the event as its core base.
CGEvent* CreateLevelEventForCore(int kind) { return NewLevelEvent(kind); }

} // namespace

const CGEventKindInfo* GetEventKindInfo(int kind)
{
    // Checks the bounds before indexing, so -1 or 24 gives null. The index equals the kind because
    // of the static_assert above.
    return (kind >= 0 && kind < kEventKindCount) ? &kEventKinds[kind] : nullptr;
}

CGLevelEvent* NewLevelEvent(int kind)
{
    const CGEventKindInfo* info = GetEventKindInfo(kind);
    // Null for a kind outside the table. Otherwise it returns what the row's creator returns,
    // which is also null when allocation fails.
    return info ? info->pfnCreate() : nullptr;
}

// After this, core's CreateEvent builds kinds 0-23 from this table through
// CreateLevelEventForCore.
void RegisterEventKinds() { SetEventFactory(&CreateLevelEventForCore); }

} // namespace QX20
