// The system command executor: command events, created and cloned objects,
// level-wide variable operations, dialogs from templates, rule events and
// system commands. Kinds and commands are dispatched through tables.

#include <cmath>
#include <iterator>

#include "core/chanel_data.h"
#include "core/crt.h"
#include "effects/particle_system.h"
#include "level/cmd_listener.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/logic_vm_names.h"
#include "level/object_interfaces.h"
#include "level/replace_events.h"
#include "level/sys_command.h"
#include "level/sys_handler.h"
#include "level/target_string.h"
#include "level/user_handler.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// What a sub-routine's letters need of the objects.
constexpr uint32_t kSubRoutineMask = kFlagAutoLogic | kFlagEnable;
// The cursor the UI logic leaves behind when it is switched off.
constexpr const char16_t* kDefaultCursor = u"default";

// Gives the logs a printable name: a null event logs as an empty name.
const char16_t* EventName(const CGLevelEvent* event) { return event ? event->m_strEventName.c_str() : u""; }

// Everything one executed event needs.
struct ExecCall {
    // The engine the event runs in; every command handler reaches the level's state and calls
    // through it.
    CGLogicVM& vm;
    // For a created object this is the frame it goes into, and the frame its position source is
    // looked up in.
    CGLevelFrame* frame;      // the frame the event was executed through (held)
    CGLevelEvent* event;      // held
    // Handlers that load files or change the cursor test it for null before use.
    CQXRenderer* renderer;    // held for the call; may be null
    // Both helpers may return null before the engine is bound or after a reset, so every handler
    // checks before using them.
    CGLevelFrame* Root() const { return vm.PeekRootFrame(); }
    CGLevel* Level() const { return Root() ? Root()->PeekLevel() : nullptr; }
};

// ---------------------------------------------------------------- commands

using CmdHandler = bool (*)(ExecCall& call, CGCmdEvent* cmd);

// Switches the active frame by the command's path and returns true even when the switch fails, so
// the command is always marked processed. The failure shows only in the log.
bool CmdSetActiveFrame(ExecCall& c, CGCmdEvent* cmd)
{
    // Counted copies keep the root and the level alive while the switch sends close and activation
    // events that may run level logic.
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(c.Root());
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(c.Level());
    if (!root || !level)
        return false;
    // Hints are hidden in the root and in the frame being left before the switch, so no highlight
    // from the old frame stays on screen.
    c.vm.HideHintObjects(root.Get());
    c.vm.HideHintObjects(c.vm.PeekActiveFrame());
    const bool switched = level->SetActiveFrameByPath(cmd->m_strFrameID.c_str());
    CGLevelFrame* active = c.vm.PeekActiveFrame();
    // The active frame is read again after the switch. A locked frame shows its lock only outside
    // advanced mode and only when the switch succeeded.
    if (switched && !c.vm.IsAdvancedMode() && active && (active->m_nFlags & kFrameLocked))
        active->ShowLock();
    // Listeners hear of the switch even when it failed.
    root->NotifyCmdListeners(EGLC_ActiveFrameSwitched);
    if (switched)
        c.vm.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) succeded: Active frame = <%s>...",
              EventName(cmd), cmd->m_strFrameID.c_str());
    else
        c.vm.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetActiveFrame ) FAILED: Can't set active frame to <%s>...",
              EventName(cmd), cmd->m_strFrameID.c_str());
    return true;
}

// The command's object id field carries the cursor id here.
bool CmdSetMouseCursor(ExecCall& c, CGCmdEvent* cmd)
{
    if (CGLevelFrame* root = c.Root())
        root->SetMouseCursor(cmd->m_strLOID.c_str());
    c.vm.Log(u"\t\tExecSystemEvent( <%s>, CmdEvent, SetMouseCursor ) CursorID = <%s>...", EventName(cmd),
          cmd->m_strLOID.c_str());
    return true;
}

// Has no processed mark in the table, because ExecDeleteObjectEventLOID marks the event once per
// object it really deletes.
bool CmdDeleteObject(ExecCall& c, CGCmdEvent* cmd) { return c.vm.ExecDeleteObjectEvent(c.frame, cmd); }

// Ends the level only through the user handler; without one the command is still marked processed.
bool CmdLevelComplete(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: EGCEC_LevelComplete event, redirected to client code part...",
          EventName(cmd));
    if (IUserHandler* handler = c.vm.GetUserHandler())
        handler->HandleEvent(cmd);
    return true;
}

// Puts the held object back where it came from; with nothing held this does nothing and the
// command still counts as done.
bool CmdDropDraggedObject(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: EGCEC_DropDraggedObjectToInventory event...", EventName(cmd));
    c.vm.DetachCursorObject();
    return true;
}

bool CmdAddTarget(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.ExecAddTargetEvent(c.Root(), cmd);
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: AddTarget( <%s> ) ", EventName(cmd), cmd->m_strLOID.c_str());
    return true;
}

bool CmdDelTarget(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.ExecDelTargetEvent(c.Root(), cmd);
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DelTarget( <%s> ) ", EventName(cmd), cmd->m_strLOID.c_str());
    return true;
}

// Switching off the UI logic also puts the root frame's cursor back to the default and stops the
// renderer's cursor changes. Switching it on again does not bring the earlier cursor name back.
bool CmdDisableUILogic(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.m_blUILogicEnabled = false;
    if (CGLevelFrame* root = c.Root())
        root->SetMouseCursorName(kDefaultCursor);
    if (c.renderer)
        c.renderer->SetCursorChangeEnabled(false);
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DisableUILogic", EventName(cmd));
    return true;
}

bool CmdEnableUILogic(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.m_blUILogicEnabled = true;
    if (c.renderer)
        c.renderer->SetCursorChangeEnabled(true);
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: EnableUILogic", EventName(cmd));
    return true;
}

// Reads a number argument. Empty text, text that does not scan, and non-finite values all give the
// fallback: "12.5" gives 12.5, while "" or "inf" gives the fallback.
float NumberOr(const CGString& text, float fallback)
{
    float value = 0.0f;
    return text.HasText() && ScanFloat(text.c_str(), &value) && std::isfinite(value) ? value : fallback;
}

// Fakes a left-button press through the whole input path with no keys held. For example, Arg1
// "320" and an empty Arg2 press at (320, -1000).
bool CmdSendMouseLBtnDown(ExecCall& c, CGCmdEvent* cmd)
{
    const float x = NumberOr(cmd->m_strArg1, -1000.0f);
    const float y = NumberOr(cmd->m_strArg2, -1000.0f);
    c.vm.OnMouseLBtnDown(x, y, 0);
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: SendMouseLBtnDown", EventName(cmd));
    return true;
}

// DoSkip's result is ignored, so the command is marked processed even without a level.
bool CmdSkip(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.DoSkip();
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DoSkip", EventName(cmd));
    return true;
}

bool CmdHint(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.DoHint();
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DoHint", EventName(cmd));
    return true;
}

// The active frame's dialogs close first, then the root's. Counted copies keep both frames alive
// while dialogs close.
bool CmdCloseAllModalDialogs(ExecCall& c, CGCmdEvent* cmd)
{
    CRefPtr<CGLevelFrame> active = CRefPtr<CGLevelFrame>::Share(c.vm.PeekActiveFrame());
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(c.Root());
    if (active)
        active->CloseModalDialogs();
    if (root)
        root->CloseModalDialogs();
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: CloseAllModalDialogs", EventName(cmd));
    return true;
}

// Sets the level's default text hint to the text id in Arg1. There is no processed mark, so the
// event travels on after this.
bool CmdSetTextHint(ExecCall& c, CGCmdEvent* cmd)
{
    if (CGLevel* level = c.Level())
        level->SetDefaultTextHint(cmd->m_strArg1.c_str());
    return true;
}

bool CmdUpdateInventory(ExecCall& c, CGCmdEvent*)
{
    c.vm.UpdateSilhouetteItems();
    return true;
}

// Puts a named direct child of the frame on the cursor. It always answers true, so the command is
// marked processed even when the frame or child is missing.
bool AttachChildOf(ExecCall& c, CGLevelFrame* frame, const CGString& name)
{
    CRefPtr<CGLevelFrame> source = CRefPtr<CGLevelFrame>::Share(frame);
    // FindChild hands back a counted object; Adopt takes over that count.
    CRefPtr<CGLevelObject> object =
        CRefPtr<CGLevelObject>::Adopt(source ? source->FindChild(name.c_str()) : nullptr);
    // AttachCursorObject first drops whatever was already held.
    if (object)
        c.vm.AttachCursorObject(object.Get(), source.Get());
    return true;
}

// The inventory is the root frame, so "from inventory" takes a child of the root.
bool CmdCursorObjectFromInventory(ExecCall& c, CGCmdEvent* cmd) { return AttachChildOf(c, c.Root(), cmd->m_strArg1); }

bool CmdCursorObjectFromActiveFrame(ExecCall& c, CGCmdEvent* cmd)
{
    return AttachChildOf(c, c.vm.PeekActiveFrame(), cmd->m_strArg1);
}

// Both auto-hint switches restart the timer and the glint turn, so re-enabling always waits a
// fresh interval.
bool CmdAutoHintDisable(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.m_fAutoHintTimer = 0.0f;
    c.vm.m_blAutoHintEnabled = false;
    c.vm.m_blGlintTurn = true;
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: AutoHint Disabled", EventName(cmd));
    return true;
}

bool CmdAutoHintEnable(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.m_fAutoHintTimer = 0.0f;
    c.vm.m_blAutoHintEnabled = true;
    c.vm.m_blGlintTurn = true;
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: AutoHint Enabled", EventName(cmd));
    return true;
}

bool CmdArrangeInventory(ExecCall& c, CGCmdEvent*)
{
    if (CGLevelFrame* root = c.Root())
        root->NotifyCmdListeners(EGLC_ArrangeItems);
    return true;
}

bool CmdDoHelp(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.DoHelp();
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DoHelp", EventName(cmd));
    return true;
}

bool CmdBack(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.DoBack();
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: DoBack", EventName(cmd));
    return true;
}

// Goes back to the short first wait without touching the enabled flag. A disabled auto hint stays
// disabled.
bool CmdForceFirstAutoHint(ExecCall& c, CGCmdEvent* cmd)
{
    c.vm.m_fAutoHintTimer = 0.0f;
    c.vm.m_nAutoHintState = kAutoHintWaitShort;
    c.vm.m_blGlintTurn = true;
    c.vm.Log(u"\t\tExecSystemEvent( <%s> ) info: Forced FirstAutoHint Mode", EventName(cmd));
    return true;
}

bool CmdDelTextHint(ExecCall& c, CGCmdEvent* cmd)
{
    if (CGLevel* level = c.Level())
        level->DelTextHint(cmd->m_strArg1.c_str());
    return true;
}

// Commands the executor leaves to frames (Close, Lock, Unlock Frame) or that
// do nothing have no row; nor does a row mark what its handler answers false.
struct CmdRow {
    int32_t nCmd;
    CmdHandler pfn;
    bool blMarks;
};

// ExecCmd uses the first row whose id matches, so each command id should appear only once.
constexpr CmdRow kCmdTable[] = {
    {EGCEC_SetActiveFrame, &CmdSetActiveFrame, true},
    {EGCEC_SetMouseCursor, &CmdSetMouseCursor, true},
    {EGCEC_DeleteObject, &CmdDeleteObject, false},  // marks per deleted object
    {EGCEC_LevelComplete, &CmdLevelComplete, true},
    {EGCEC_DropDraggedObject, &CmdDropDraggedObject, true},
    {EGCEC_AddTarget, &CmdAddTarget, true},
    {EGCEC_DelTarget, &CmdDelTarget, true},
    {EGCEC_DisableUILogic, &CmdDisableUILogic, true},
    {EGCEC_EnableUILogic, &CmdEnableUILogic, true},
    {EGCEC_SendMouseLBtnDown, &CmdSendMouseLBtnDown, true},
    {EGCEC_Skip, &CmdSkip, true},
    {EGCEC_Hint, &CmdHint, true},
    {EGCEC_CloseAllModalDialogs, &CmdCloseAllModalDialogs, true},
    {EGCEC_SetTextHint, &CmdSetTextHint, true},
    {EGCEC_UpdateInventory, &CmdUpdateInventory, false},
    {EGCEC_SetCursorObjectFromInventory, &CmdCursorObjectFromInventory, true},
    {EGCEC_SetCursorObjectFromActiveFrame, &CmdCursorObjectFromActiveFrame, true},
    {EGCEC_AutoHintDisable, &CmdAutoHintDisable, true},
    {EGCEC_AutoHintEnable, &CmdAutoHintEnable, true},
    {EGCEC_ArrangeInventoryObjects, &CmdArrangeInventory, false},
    {EGCEC_DoHelp, &CmdDoHelp, true},
    {EGCEC_Back, &CmdBack, true},
    {EGCEC_ForceFirstAutoHintMode, &CmdForceFirstAutoHint, true},
    {EGCEC_DelTextHint, &CmdDelTextHint, false},
};

// ---------------------------------------------------------------- kinds

using KindHandler = bool (*)(ExecCall& call);

// Runs the first matching row. The event is marked only when the handler answered true and the row
// marks. An id with no row answers false and stays unmarked, so routing can hand it on.
bool ExecCmd(ExecCall& c)
{
    auto* cmd = static_cast<CGCmdEvent*>(c.event);
    for (const CmdRow& row : kCmdTable) {
        if (row.nCmd != cmd->m_nCmdID)
            continue;
        const bool acted = row.pfn(c, cmd);
        if (acted && row.blMarks)
            cmd->SetProcessed(true);
        return acted;
    }
    return false;
}

// Names the new object, places it and puts it in the frame, or hands it to
// the running handler it is meant for; then lets it appear. A clone meant for
// a handler starts where the handler's flying object is (else at the origin)
// instead of at its position source.
void InsertCreated(ExecCall& c, CGLevelObject* object, int32_t posSrc, const CGVector3& pos, bool sortByZ,
                   const char16_t* createdName, const char16_t* failLine, bool isClone)
{
    // The name is set before placement, so the object carries its new name when it is positioned
    // and added.
    object->SetName(createdName);
    const bool toHandler = c.event->m_nFrameAddr == EGEFA_ToLVMHandler;
    // The handler index comes from the event; it is looked up only for events addressed to a
    // running handler.
    CGSysHandler* handler = toHandler ? c.vm.GetSysHandler(c.event->m_nLVMHandlerIndex) : nullptr;
    // A clone sent to a handler ignores the event's position source. It starts where a Replace
    // handler's flying object is, or at the default point when there is none.
    if (toHandler && isClone) {
        CGVector3 at;
        CRefPtr<CGLevelObject> flying = CRefPtr<CGLevelObject>::Adopt(
            handler && handler->GetKind() == EGSHK_Replace ? handler->GetFlyObject() : nullptr);
        if (flying)
            at = flying->GetPosition();
        object->SetPosition(at.x, at.y, at.z);
    } else if (!c.vm.ExecSysEventSetObjectPos(posSrc, c.frame, object, pos.x, pos.y, pos.z,
                                              c.event->m_strLOID.c_str())) {
        c.vm.Log(failLine, EventName(c.event), PathOf(c.frame).c_str());
    }
    // Neither the frame nor the handler gets the object, so it is released with the caller's
    // reference once the call ends.
    if (toHandler) {
        // Without that handler the object belongs to nobody and goes with the call.
        if (handler)
            handler->AddObject(object);
    } else {
        // A frame takes the object as a child and re-sorts by depth only when the event asks for
        // it.
        c.frame->AddChild(object);
        if (sortByZ)
            c.frame->SortByZ(false);
    }
    // The visible flag is set through both calls, in this order, so the new object goes through
    // the appear step described above.
    SetLogicFlags(object, 0, kFlagVisible);
    SetLogicFlags(object, kFlagVisible, 0);
}

// Creates a particle-system object from an emitter file. Without a renderer it answers false and
// leaves the event unmarked. Otherwise the event is marked processed whether or not the object was
// made.
bool ExecCreatePSLO(ExecCall& c)
{
    auto* e = static_cast<CGCreatePSLOEvent*>(c.event);
    if (!c.renderer)
        return false;
    // Sets the renderer's data folder before the emitter file is loaded.
    c.renderer->SetDataFolder();
    CRefPtr<CParticleSystem> system =
        CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(e->m_strEmitterFilename.c_str(), c.renderer));
    CRefPtr<CGLevelObject> object;
    if (!system) {
        c.vm.Log(u"\t\tExecSystemEvent( <%s>, CreatePSLOEvent ) FAILED: Can't find emitter file <%s>...",
              EventName(e), e->m_strEmitterFilename.c_str());
    } else {
        object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_PS));
        // The object is kept only if it can host a particle system and accepts this one. Otherwise
        // it is dropped, and the result is false.
        IGParticleHost* host = AsParticleHost(object.Get());
        if (host && host->HostParticleSystem(system.Get()))
            host->SetPaused(e->m_blPaused);
        else
            object.Reset();
    }
    if (object) {
        InsertCreated(c, object.Get(), e->m_nPosSrc, e->m_vPos, e->m_blSortFrameObjByZ, e->m_strCreatedLOID.c_str(),
                      u"\t\tExecSystemEvent( <%s>, CreatePSLOEvent ) FAILED: in frame <%s>...", false);
    }
    e->SetProcessed(true);
    return static_cast<bool>(object);
}

// Clones a direct child of the templates frame by id. The clone is placed by InsertCreated with
// its clone rule, so clones sent to a handler start at the flying object.
bool ExecCloneTemplate(ExecCall& c)
{
    auto* e = static_cast<CGCloneTemplateLOEvent*>(c.event);
    if (!c.renderer)
        return false;
    c.renderer->SetDataFolder();
    CGLevelFrame* templates = c.vm.PeekTemplatesFrame();
    CRefPtr<CGLevelObject> source =
        CRefPtr<CGLevelObject>::Adopt(templates ? templates->FindChild(e->m_strTemplateID.c_str()) : nullptr);
    // A missing templates frame, a missing template, or a failed clone all end in the same log
    // line and a false result.
    CRefPtr<CGLevelObject> clone = CRefPtr<CGLevelObject>::Adopt(source ? source->Clone() : nullptr);
    if (!clone) {
        c.vm.Log(u"\t\tExecSystemEvent( <%s>, EGLEID_CloneTemplateLOEvent ) FAILED: Can't clone template object <%s>...",
              EventName(e), e->m_strTemplateID.c_str());
    } else {
        InsertCreated(c, clone.Get(), e->m_nPosSrc, e->m_vPos, e->m_blSortFrameObjByZ, e->m_strCreatedLOID.c_str(),
                      u"\t\tExecSystemEvent( <%s>, CloneTemplateLOEvent ) FAILED: in frame <%s>...", true);
    }
    e->SetProcessed(true);
    return static_cast<bool>(clone);
}

// Applies one operation to a level-wide variable. An unknown operation leaves the value alone but
// still counts the variable as found.
bool ApplyLevelVariableOp(CGLevel* level, const char16_t* name, int32_t op, bool value)
{
    CRefPtr<CGBasicLogicVariable> v = CRefPtr<CGBasicLogicVariable>::Adopt(level->FindVariable(name));
    if (!v)
        return false;
    switch (op) {
    case EGLVO_Set: v->SetValue(value); break;
    case EGLVO_OR: v->Or(value); break;
    case EGLVO_AND: v->And(value); break;
    case EGLVO_XOR: v->Xor(value); break;
    case EGLVO_NOT: v->Not(); break;
    default: break;
    }
    return true;
}

bool ExecLogicVar(ExecCall& c)
{
    auto* e = static_cast<CGLogicVarEvent*>(c.event);
    CGLevel* level = c.Level();
    // Runs only through a frame whose class id is 1024; any other frame leaves the event to
    // routing.
    if (!level || c.frame->GetClassID() != 1024)
        return false;
    // The call comes before the "|| found" test, so the operation reaches every listed name, not
    // just the names up to the first found one.
    bool found = ApplyLevelVariableOp(level, e->m_strLOID.c_str(), e->m_nCmdID, e->m_blValue);
    for (uint32_t i = 0; i < e->m_arrStrLOIDS.GetCount(); ++i)
        found = ApplyLevelVariableOp(level, e->m_arrStrLOIDS.GetText(i), e->m_nCmdID, e->m_blValue) || found;
    if (found)
        e->SetProcessed(true);
    // Always answers false. Success shows only as the processed mark, set when at least one
    // variable existed.
    return false;
}

// The flight executors' results are ignored. A handled kind always marks the event processed, even
// when no template was found.
bool ExecFlight(ExecCall& c)
{
    switch (c.event->GetEventID()) {
    case EGLEID_ReplaceLOEvent: c.vm.ExecReplaceLOEvent(static_cast<CGReplaceLOEvent*>(c.event)); break;
    case EGLEID_AddToInventoryEvent: c.vm.ExecAddToInventoryEvent(static_cast<CGAddToInventoryEvent*>(c.event)); break;
    case EGLEID_AutoReplaceLOEvent: c.vm.ExecAutoReplaceLOEvent(static_cast<CGAutoReplaceLOEvent*>(c.event)); break;
    case EGLEID_AutoAddToInventoryEvent:
        c.vm.ExecAutoAddToInventoryEvent(static_cast<CGAutoAddToInventoryEvent*>(c.event));
        break;
    default: return false;
    }
    c.event->SetProcessed(true);
    return true;
}

// Shows a dialog at a point found through the event's position source.
bool ExecShowDialog(ExecCall& c)
{
    auto* e = static_cast<CGShowDialogEvent*>(c.event);
    // The point comes from a rectangle placed as any created object would be.
    CGVector3 at;
    // The point comes from a throw-away active rectangle placed like a created object. If the
    // rectangle cannot be made, the default-built point is used.
    CRefPtr<CGLevelObject> probe = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_ActiveRect));
    if (probe) {
        c.vm.ExecSysEventSetObjectPos(e->m_nPosSrc, c.frame, probe.Get(), e->m_vPos.x, e->m_vPos.y, e->m_vPos.z,
                                      e->m_strLOID.c_str());
        at = probe->GetPosition();
    }
    // Passes no object name, so the balloon keeps its template's name; the result is ignored and
    // the event counts as handled.
    c.vm.ShowDefaultDialog(e->m_strLocID.c_str(), e->m_strTemplateDlgName.c_str(), at.x, at.y,
                           e->m_strOnCloseVarName.c_str(), false, e->m_blPosByAppendix, nullptr);
    e->SetProcessed(true);
    return true;
}

// Rule events act only through a frame whose class id is 1024.
bool ExecRule(ExecCall& c) { return c.frame->GetClassID() == 1024 && c.vm.ExecRuleEvent(c.frame, c.event); }

// Runs a system command event against the root frame. Set, merge and delete answer with the root's
// own result. A sub-routine runs one named rule as if it were ready.
bool ExecSysCommand(ExecCall& c)
{
    auto* e = static_cast<CGSysCommandEvent*>(c.event);
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(c.Root());
    if (!root || !e->m_pSysCmd)
        return false;
    // The counted copy keeps the command alive while the root stores, merges or deletes it.
    CRefPtr<CGSysCommand> command = CRefPtr<CGSysCommand>::Share(e->m_pSysCmd);
    switch (e->m_nOpCode) {
    case CGSysCommandEvent::kOpSetSysCommand: return root->AddSysCommand(command.Get());
    case CGSysCommandEvent::kOpAddSysCommandEvents: return root->MergeSysCommand(command.Get());
    case CGSysCommandEvent::kOpDeleteSysCommand: return root->DeleteSysCommand(command->m_strCmdID.c_str());
    case CGSysCommandEvent::kOpExecSubRoutine: break;
    default: return false;
    }
    CRefPtr<CGLevelFrame> active = CRefPtr<CGLevelFrame>::Share(c.vm.PeekActiveFrame());
    if (!active)
        return false;
    // Resolves a frame path from the root. An empty path, or a path that is not found, falls back
    // to the active frame.
    auto frameAt = [&](const CGString& path) {
        CGLevelFrame* found = path.HasText() ? root->FindFrame(path.c_str()) : nullptr;
        return found ? CRefPtr<CGLevelFrame>::Adopt(found) : active;
    };
    CRefPtr<CGLevelFrame> ruleFrame = frameAt(e->m_strSubRoutineFrame);
    // The rule is looked up in its own frame, but its letters are bound in the call frame. So one
    // frame's rule can run against another frame's objects.
    CGLogicPredicate* rule = ruleFrame->FindPredicate(e->m_strSubRoutineID.c_str());
    if (!rule || !rule->IsEnabled())
        return false;
    CRefPtr<CGLevelFrame> callFrame = frameAt(e->m_strCallFrame);
    // Each left letter must bind to an object with auto-logic and enable set. The first failure
    // unbinds all letters, so no partial binding is left on the rule.
    for (int i = 0; i < rule->GetLeftCount(); ++i) {
        if (!rule->GetLeft(i)->Resolve(callFrame.Get(), kSubRoutineMask, true)) {
            rule->ResetLetters();
            return false;
        }
    }
    // The right part runs in the call frame, with the letters bound above.
    return c.vm.ExecPredicate(callFrame.Get(), rule);
}

struct KindRow {
    int32_t nKind;
    KindHandler pfn;
};

// ExecSystemEvent runs the first row matching the event's kind; a kind with no row answers false.
constexpr KindRow kKindTable[] = {
    {EGLEID_CmdEvent, &ExecCmd},
    {EGLEID_CreatePSLOEvent, &ExecCreatePSLO},
    {EGLEID_LogicVarEvent, &ExecLogicVar},
    {EGLEID_CloneTemplateLOEvent, &ExecCloneTemplate},
    {EGLEID_ReplaceLOEvent, &ExecFlight},
    {EGLEID_AddToInventoryEvent, &ExecFlight},
    {EGLEID_ShowDialogEvent, &ExecShowDialog},
    {EGLEID_SetHintRuleEvent, &ExecRule},
    {EGLEID_AutoReplaceLOEvent, &ExecFlight},
    {EGLEID_AutoAddToInventoryEvent, &ExecFlight},
    {EGLEID_RuleParamsEvent, &ExecRule},
    {EGLEID_ISpyEvent, &ExecRule},
    {EGLEID_SysCommandEvent, &ExecSysCommand},
};

// The default template names by type id.
struct TemplateDefault {
    int32_t nTypeId;
    const char16_t* pszName;
};

// Used by FindTemplateObject when no name is given; a type without a row finds no template.
constexpr TemplateDefault kTemplateDefaults[] = {
    {LOTID_TextString, u"str_ispy_default"},
    {LOTID_BalonMsg, u"blmsg_default"},
    {LOTID_Replace, u"replace_default"},
    {LOTID_AppearEffect, u"appear_default"},
    {LOTID_SendMsgToBlackBar, u"SendToBlackBar_default"},
};

// Moves the rectangle's offsets into the area: the left (top) edge wins when
// both sides stick out.
float FitOffset(float lo, float hi, float areaLo, float areaHi)
{
    if (lo < areaLo)
        return areaLo - lo;
    if (hi > areaHi)
        return areaHi - hi;
    return 0.0f;
}

} // namespace

// ---------------------------------------------------------------- the executor

bool CGLogicVM::ExecSystemEvent(CGLevelFrame* frame, CGEvent* event)
{
    // Only level events are executed; any other event, or a null frame, answers false.
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e)
        return false;
    // Counted copies keep the frame and event alive for the whole call, since a handler may switch
    // frames, delete objects or run rules that release them.
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGEvent> keepEvent = CRefPtr<CGEvent>::Share(event);
    // GetRenderer hands back a counted renderer, adopted here. The renderer is null when the
    // engine has no root frame.
    CRefPtr<CQXRenderer> renderer = CRefPtr<CQXRenderer>::Adopt(m_pRootFrame ? m_pRootFrame->GetRenderer() : nullptr);
    ExecCall call{*this, frame, e, renderer.Get()};
    for (const KindRow& row : kKindTable)
        if (row.nKind == e->GetEventID())
            return row.pfn(call);
    return false;
}

// Deletes every named object from the frame the event addresses. It answers true when at least one
// object was removed.
bool CGLogicVM::ExecDeleteObjectEvent(CGLevelFrame* frame, CGEvent* event)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e)
        return false;
    CRefPtr<CGLevelFrame> target;
    switch (e->m_nFrameAddr) {
    // An event addressed to the current frame or to the system deletes from the frame it came
    // through.
    case EGEFA_ToCurrent:
    case EGEFA_ToSystem:
        target = CRefPtr<CGLevelFrame>::Share(frame);
        break;
    case EGEFA_ToParent:
        target = CRefPtr<CGLevelFrame>::Adopt(frame->GetParentFrame());
        if (!target)
            Log(u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Parent frame of <%s> is not found...\n", EventName(e),
                PathOf(frame).c_str());
        break;
    case EGEFA_ToFramePath:
        // A frame path is resolved from the root; without a root nothing is found.
        target = CRefPtr<CGLevelFrame>::Adopt(m_pRootFrame ? m_pRootFrame->FindFrame(e->m_strFrameID.c_str()) : nullptr);
        if (!target)
            Log(u"\t\tExecDeleteObjectEvent( <%s> ) FAILED: Can't find frame <%s>...\n", EventName(e),
                e->m_strFrameID.c_str());
        break;
    case EGEFA_ToInventory:
        target = CRefPtr<CGLevelFrame>::Share(m_pRootFrame);
        break;
    // Any other address, such as one for a handler, has no frame to delete from and answers false.
    default:
        break;
    }
    if (!target)
        return false;
    CGStringArray names;
    // The event's own object id comes first, then the extra ids in their listed order.
    names.Add(e->m_strLOID.c_str());
    for (uint32_t i = 0; i < e->m_arrStrLOIDS.GetCount(); ++i)
        names.Add(e->m_arrStrLOIDS.GetText(i));
    bool removed = false;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        removed = ExecDeleteObjectEventLOID(target.Get(), event, names.GetText(i)) || removed;
    return removed;
}

bool CGLogicVM::ExecDeleteObjectEventLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* name)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e || !name)
        return false;
    // The path is taken before removal, so the log lines can still name the frame afterwards.
    const CGString path = PathOf(frame);
    CRefPtr<CGLevelObject> object;
    // Names are compared exactly, and the first child with the name is the one deleted.
    for (int i = 0; i < frame->GetChildCount() && !object; ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        const char16_t* own = child ? child->GetName() : nullptr;
        if (own && CGString(own).Compare(name) == 0)
            object = child;
    }
    if (!object) {
        Log(u"\t\tExecDeleteObjectEventLOID( <%s> ) FAILED: Object <%s> not found in frame <%s>...\n", EventName(e),
            name, path.c_str());
        return false;
    }
    // An object that stays in its frame leaves the event unprocessed, so the
    // client hears of it.
    if (!frame->RemoveChild(object.Get())) {
        Log(u"\t\tExecDeleteObjectEventLOID( <%s> ) FAILED: Can't delete object <%s> from frame <%s>...\n",
            EventName(e), name, path.c_str());
        return false;
    }
    // Deleted for good: children that count the object as their parent would
    // otherwise keep it alive.
    object->Clear();
    // The event is marked per object actually deleted. A name that is not found leaves it unmarked
    // unless another name succeeded.
    event->SetProcessed(true);
    Log(u"\t\tExecDeleteObjectEventLOID( <%s> ) succeded: Object <%s> was deleted from frame <%s>...\n", EventName(e),
        name, path.c_str());
    return true;
}

// The depth given is used for every source that moves the object, so mouse-based positions keep
// the event's z.
bool CGLogicVM::ExecSysEventSetObjectPos(int32_t posSrc, CGLevelFrame* frame, CGLevelObject* object, float x, float y,
                                         float z, const char16_t* name)
{
    if (!frame || !object)
        return false;
    switch (posSrc) {
    case vPos_Coords:
        object->SetPosition(x, y, z);
        return true;
    case vPos_LastMousePos:
        object->SetPosition(m_vMousePos.x, m_vMousePos.y, z);
        return true;
    case vPos_LastMouseClick:
        object->SetPosition(m_vLastClickPos.x, m_vLastClickPos.y, z);
        return true;
    // Centres the object on the named child's bounding rectangle. For example, a rectangle from
    // (100, 40) to (300, 140) puts it at (200, 90).
    case vPos_ObjectCenter: {
        CRefPtr<CGLevelObject> anchor = CRefPtr<CGLevelObject>::Adopt(name && *name ? frame->FindChild(name) : nullptr);
        CGRect rect;
        if (anchor && anchor->GetBoundingRect(rect, true)) {
            object->SetPosition((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, z);
            return true;
        }
        // Without that child, the object still takes the given coordinates, but the answer is
        // false.
        object->SetPosition(x, y, z);
        if (name && *name)
            Log(u"\t\tExecSysEventSetObjectPos( vPos_ObjectCenter ) FAILED: Object <%s> not found in frame <%s>...",
                name, PathOf(frame).c_str());
        else
            Log(u"\t\tExecSysEventSetObjectPos( vPos_ObjectCenter ) FAILED: Object <NULL> not found in frame <%s>...",
                PathOf(frame).c_str());
        return false;
    }
    // The object stays where it already is, and this counts as success.
    case vPos_Default:
        return true;
    // An unknown source moves nothing and answers false.
    default:
        return false;
    }
}

// Adds a level target whose text id is the event's object id and whose text is the level's
// localized string for it.
bool CGLogicVM::ExecAddTargetEvent(CGLevelFrame* rootFrame, CGEvent* event)
{
    CGLevelEvent* e = AsLevelEvent(event);
    CGLevel* level = rootFrame ? rootFrame->PeekLevel() : nullptr;
    if (!level || !e)
        return false;
    CRefPtr<CGTargetString> existing = CRefPtr<CGTargetString>::Adopt(level->FindTarget(e->m_strLOID.c_str()));
    // A target that already exists is not added again. Both this case and a failed allocation
    // still answer true.
    if (existing)
        return true;
    CRefPtr<CGTargetString> target = CRefPtr<CGTargetString>::Adopt(new (std::nothrow) CGTargetString());
    if (!target)
        return true;
    target->m_strTextID = e->m_strLOID;
    target->m_strText.Assign(level->GetLocString(e->m_strLOID.c_str()));
    level->AddTarget(target.Get(), true);
    return true;
}

// Removes the level target with the event's object id. A missing target still answers true.
bool CGLogicVM::ExecDelTargetEvent(CGLevelFrame* rootFrame, CGEvent* event)
{
    CGLevelEvent* e = AsLevelEvent(event);
    CGLevel* level = rootFrame ? rootFrame->PeekLevel() : nullptr;
    if (!level || !e)
        return false;
    CRefPtr<CGTargetString> target = CRefPtr<CGTargetString>::Adopt(level->FindTarget(e->m_strLOID.c_str()));
    if (target)
        level->RemoveTarget(target.Get());
    return true;
}

// Sets hint flags, changes rule parameters, or passes an I-spy event to each named rule of this
// frame only. Parent frames are not searched.
bool CGLogicVM::ExecRuleEvent(CGLevelFrame* frame, CGEvent* event)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e)
        return false;
    const int kind = e->GetEventID();
    if (kind != EGLEID_SetHintRuleEvent && kind != EGLEID_RuleParamsEvent && kind != EGLEID_ISpyEvent)
        return false;
    // Keeps the event alive while rules handle it; an I-spy rule gets the event itself.
    CRefPtr<CGEvent> keep = CRefPtr<CGEvent>::Share(event);
    CGStringArray names;
    names.Add(e->m_strLOID.c_str());
    for (uint32_t i = 0; i < e->m_arrStrLOIDS.GetCount(); ++i)
        names.Add(e->m_arrStrLOIDS.GetText(i));
    for (uint32_t i = 0; i < names.GetCount(); ++i) {
        CGLogicPredicate* rule = frame->FindPredicate(names.GetText(i));
        // Names without a rule in this frame are skipped silently.
        if (!rule)
            continue;
        if (kind == EGLEID_SetHintRuleEvent)
            rule->SetHint(static_cast<CGSetHintRuleEvent*>(e)->m_blValue);
        else if (kind == EGLEID_RuleParamsEvent)
            rule->ModifyFlags(static_cast<CGRuleParamsEvent*>(e)->m_nOff, static_cast<CGRuleParamsEvent*>(e)->m_nOn);
        else
            rule->OnISpyEvent(this, event);
    }
    // The event is marked processed even when no named rule was found.
    event->SetProcessed(true);
    return true;
}

// A name given as text is always used as is. Only a missing name with nameGiven false falls back
// to the type's default.
CGLevelObject* CGLogicVM::FindTemplateObject(int32_t typeId, bool nameGiven, const char16_t* name) const
{
    if (!m_pTemplatesFrame)
        return nullptr;
    if ((!name || !*name) && !nameGiven) {
        name = nullptr;
        for (const TemplateDefault& row : kTemplateDefaults)
            if (row.nTypeId == typeId)
                name = row.pszName;
    }
    if (!name)
        return nullptr;
    // Only direct children are searched, and the type must match as well as the name. A same-named
    // template of another type is passed over.
    for (int i = 0; i < m_pTemplatesFrame->GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(m_pTemplatesFrame->GetChild(i));
        const char16_t* own = child ? child->GetName() : nullptr;
        if (child && child->GetTypeID() == typeId && own && CGString(own).Compare(name) == 0)
            return child.Detach();
    }
    return nullptr;
}

// Every path returns false, so callers learn nothing about whether the dialog was shown.
bool CGLogicVM::ShowDefaultDialog(const char16_t* textId, const char16_t* templateName, float x, float y,
                                  const char16_t* onCloseVarName, bool dragDialog, bool posByAppendix,
                                  const char16_t* objectName)
{
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr);
    if (!level)
        return false;

    // 1. The text.
    CGString key;
    const char16_t* text = nullptr;
    // Picks a random default text. A count of 3 builds keys from "_0" to "_2"; if Random() gives
    // 7, the key ends "_1". A count of 0 or less picks nothing.
    auto pickDefault = [&](const char16_t* countKey, const char16_t* prefix) {
        const int32_t n = level->GetLocInt(countKey);
        if (n > 0) {
            key.Assign(prefix);
            key.AppendInt(Random() % n);
            text = level->FindLocString(key.c_str());
        }
    };
    // A drag dialog always takes a random drag text. A click dialog takes the given text id first
    // and falls back to a random click text.
    if (dragDialog) {
        pickDefault(u"def_dlg_drag_count", u"def_dlg_drag_");
    } else {
        text = textId ? level->FindLocString(textId) : nullptr;
        if (!text)
            pickDefault(u"def_dlg_click_count", u"def_dlg_click_");
    }
    if (!text)
        return false;
    const CGString shown(text);
    // When a random default was picked, the dialog is tied to that default key rather than to the
    // id asked for.
    const CGString id(key.HasText() ? key.c_str() : (textId ? textId : u""));

    // 2, 3. The area and the frames.
    const CGRect area = level->m_rcScreen;
    CRefPtr<CGLevelFrame> active = CRefPtr<CGLevelFrame>::Share(m_pActiveFrame);
    if (!m_pTemplatesFrame || !active)
        return false;

    // 4. A balloon from its template.
    const bool named = templateName && *templateName;
    // With no template name, the default balloon template is looked for.
    CRefPtr<CGLevelObject> balloon =
        CRefPtr<CGLevelObject>::Adopt(FindTemplateObject(LOTID_BalonMsg, false, named ? templateName : nullptr));
    if (balloon) {
        CRefPtr<CGLevelObject> clone = CRefPtr<CGLevelObject>::Adopt(balloon->Clone());
        if (!clone)
            return false;
        // An object name, when given, replaces the template's name on the clone.
        if (objectName && *objectName)
            clone->SetName(objectName);
        CGBalloonDialogSetup setup;
        setup.pszTextID = id.c_str();
        setup.pszText = shown.c_str();
        setup.x = x;
        setup.y = y;
        setup.pszOnCloseVarName = onCloseVarName;
        setup.blPosByAppendix = posByAppendix;
        SetupBalloonDialog(clone.Get(), setup);
        CGRect rect;
        // The balloon is shifted after setup, once its size is known, so the whole rectangle lies
        // inside the screen area when it fits.
        if (clone->GetBoundingRect(rect, true)) {
            const float dx = FitOffset(rect.left, rect.right, area.left, area.right);
            const float dy = FitOffset(rect.top, rect.bottom, area.top, area.bottom);
            if (dx != 0.0f || dy != 0.0f) {
                const CGVector3 p = clone->GetPosition();
                clone->SetPosition(p.x + dx, p.y + dy, p.z);
            }
        }
        // Open modal dialogs of the active frame are closed before the new balloon is added, so
        // only one stays open.
        active->CloseModalDialogs();
        active->AddChild(clone.Get());
        return false;
    }

    // 5. Else the black bar.
    CRefPtr<CGLevelObject> sender = CRefPtr<CGLevelObject>::Adopt(
        FindTemplateObject(LOTID_SendMsgToBlackBar, false, named ? templateName : nullptr));
    IGBlackBarSender* bar = AsBlackBarSender(sender.Get());
    if (!bar)
        return false;
    // The black-bar template's channel event carries the text. Its processed mark is cleared
    // before sending, so a mark left from an earlier send does not stop this one.
    CRefPtr<CGChanelDataEvent> event = CRefPtr<CGChanelDataEvent>::Adopt(bar->GetChanelData());
    if (!event)
        return false;
    event->ResetProcessed();
    // Only a command-string channel gets the text; any other kind of channel is sent unchanged.
    if (event->m_pChanelData && event->m_pChanelData->GetKind() == nCDK_CmdString)
        static_cast<CGCmdStringChanelData*>(event->m_pChanelData)->m_strCmd = shown;
    SendChanelDataEvent(event.Get());
    return false;
}

// Skip, help and back go straight to the root frame's level, and answer false when there is no
// root or level.
bool CGLogicVM::DoSkip()
{
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    return level && level->DoSkip();
}

bool CGLogicVM::DoHelp()
{
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    return level && level->DoHelp();
}

bool CGLogicVM::DoBack()
{
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    return level && level->DoBack();
}

} // namespace QX20
