// The replace and fly-to-inventory executors: each finds a template and its
// objects, builds a flight handler, appends it to the engine's handlers,
// enters its first stage and sends the start events.

#include <algorithm>
#include <cmath>

#include "core/edit_params.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "level/cmd_listener.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "level/replace_events.h"
#include "level/replace_handler.h"

namespace QX20 {

namespace {

// Counted: the templates frame's flight template of the name; by object id
// the event must name it, otherwise "replace_default" stands in.
CGLevelObject* FindReplaceTemplate(const CGLogicVM* vm, int32_t addr, const CGString& name)
{
    // Adopt takes over the counted reference that FindTemplateObject returns. The search is by
    // object id only when the address kind is SOAT_ByObjectID, and an empty name is passed as
    // null.
    auto found = CRefPtr<CGLevelObject>::Adopt(vm->FindTemplateObject(
        LOTID_Replace, addr == SOAT_ByObjectID, name.GetLength() > 0 ? name.c_str() : nullptr));
    // A found object that is not a flight template is released when the pointer leaves scope. Only
    // a flight template is detached and handed to the caller as a counted reference.
    return found && AsFlightTemplate(found.Get()) ? found.Detach() : nullptr;
}

// Counted: by name in the active frame, then in the root frame.
CGLevelObject* FindInFrames(const CGLogicVM* vm, const char16_t* name)
{
    // A match in the active frame wins, even when the root frame also holds an object of the same
    // name.
    if (CGLevelFrame* active = vm->PeekActiveFrame())
        if (CGLevelObject* found = active->FindChild(name))
            return found;
    if (CGLevelFrame* root = vm->PeekRootFrame())
        return root->FindChild(name);
    return nullptr;
}

// The new object of the replace kinds: the active frame, then (after telling
// the root frame's listeners a flight begins) the root frame.
CGLevelObject* FindNewObject(const CGLogicVM* vm, const char16_t* name, bool searchActive)
{
    // The root listeners hear EGLC_HighlightItem whenever a root frame exists, even when the
    // active frame already supplied the object.
    CGLevelObject* found = nullptr;
    if (searchActive && vm->PeekActiveFrame())
        found = vm->PeekActiveFrame()->FindChild(name);
    if (CGLevelFrame* root = vm->PeekRootFrame()) {
        root->NotifyCmdListeners(EGLC_HighlightItem);
        if (!found)
            found = root->FindChild(name);
    }
    return found;
}

// Null entries in the source list are skipped, so the handler's arrays hold only real events.
void ShareEvents(CGRefArray<CGEvent>& to, const CGEventList& from)
{
    for (int i = 0; i < from.GetCount(); ++i)
        if (CGEvent* event = from.GetAt(i))
            to.AddObject(event);
}

// Smaller of the width and height ratios (the height's on a tie); 1 when the
// flying object has no extent, so it neither vanishes nor grows to infinity.
float TargetScale(const CGRect& target, const CGRect& fly)
{
    // Example: a 200 x 200 flying object and a 100 x 50 target give sx 0.5 and sy 0.25, so the
    // flight scales to 0.25.
    const float w = fly.right - fly.left;
    const float h = fly.bottom - fly.top;
    // Written as negated comparisons so a NaN width or height also falls back to 1.
    if (!(w > 0.0f) || !(h > 0.0f))
        return 1.0f;
    const float sx = (target.right - target.left) / w;
    const float sy = (target.bottom - target.top) / h;
    return sx < sy ? sx : sy;
}

// What an executor hands over to the set-up of its flight.
struct FlightPlan {
    // Always a flight template, because every executor takes it from FindReplaceTemplate, which
    // rejects anything else.
    CGLevelObject* templ = nullptr;     // the template object
    CGLevelObject* found = nullptr;     // the object found to fly
    CGLevelObject* replaced = nullptr;  // replace kinds: the target
    CGLevelObject* newObject = nullptr;
    // False for the inventory kinds. With false, replaced and delReplaced go unused and the target
    // comes from the inventory instead.
    bool replaceKind = true;
    bool delReplaced = false;
    // Read only by the inventory branch, where it becomes the position type of the place query.
    int32_t invPosType = IPT_First;
    const char16_t* eventName = u"";
};

template <class Event>
bool SetUpFlight(CGLogicVM* vm, Event* event, const FlightPlan& plan)
{
    // Never null here, since plan.templ passed the AsFlightTemplate check in FindReplaceTemplate.
    CGFlightTemplate* settings = AsFlightTemplate(plan.templ);
    // The handler is raw-allocated and given to the engine through AddSysHandler further down.
    auto* handler = new CGReplaceHandler;
    handler->SetSysReplaceObject(plan.templ);

    // The flying object.
    CRefPtr<CGLevelObject> fly;
    if (event->m_blCloneFlyLO) {
        // For the replace kinds the clone is added to the same parent as the original. For the
        // inventory kinds the clone goes into no parent.
        fly = CRefPtr<CGLevelObject>::Adopt(plan.found->Clone());
        if (fly && plan.replaceKind) {
            CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(plan.found->GetParent());
            if (parent)
                parent->AddChild(fly.Get());
        }
    } else {
        fly = CRefPtr<CGLevelObject>::Share(plan.found);
    }
    // Replace kinds switch off the flying object's enable bit, but only when the object allows
    // that bit. The change is reported through OnFlagsChanged.
    if (fly && plan.replaceKind && (fly->m_nAvailableFlags & kFlagEnable)) {
        const uint32_t had = fly->m_nFlags & kFlagEnable;
        fly->m_nFlags &= ~kFlagEnable;
        fly->OnFlagsChanged(0, had ? had : kFlagEnable);
    }
    handler->SetFlyObject(fly.Get());
    handler->SetNewObject(plan.newObject);
    if (plan.replaceKind)
        handler->SetReplacedObject(plan.replaced);

    handler->m_blDelFlyObject = event->m_blDelFlyLO;
    handler->m_blFlyObjectIsClone = event->m_blCloneFlyLO;
    handler->m_blRotate = event->m_blRotateFlyLO;
    handler->m_blScale = event->m_blScaleFlyLO;
    handler->m_nOnFlyEventExec = event->m_nOnFlyEventExec;
    handler->m_nOnDropEventExec = event->m_nOnDropEventExec;
    ShareEvents(handler->m_arrOnFlyEvents, event->m_arrOnFlyEventsExt);
    ShareEvents(handler->m_arrOnDropEvents, event->m_arrOnDropEventsExt);
    if (plan.replaceKind)
        handler->m_blDelTarget = plan.delReplaced;

    // The target rectangle feeds TargetScale. For the replace kinds it is the replaced object's
    // bounding box. For the inventory kinds it is the visible icon's box or else the slot the
    // inventory reports.
    CGRect targetRect{};
    if (plan.replaceKind) {
        plan.replaced->GetBoundingRect(targetRect, false);
    } else if (CGLevelFrame* root = vm->PeekRootFrame()) {
        InventoryPlaceQuery query;
        query.m_nPosType = plan.invPosType;
        query.m_nQueryKind = 2;
        // Root listeners are told of the item before the target is chosen, with no object
        // attached.
        root->NotifyCmdListeners(EGLC_HighlightItem);
        // A visible inventory icon becomes the landing target. It is kept, not deleted, and its
        // listeners learn that it receives the flight.
        if (plan.newObject && (plan.newObject->m_nFlags & kFlagVisible)) {
            handler->SetReplacedObject(plan.newObject);
            handler->m_blDelTarget = false;
            root->NotifyCmdListeners(EGLC_ItemReceivesFlight, plan.newObject);
            plan.newObject->GetBoundingRect(targetRect, true);
        } else {
            // The inventory fills the query with the slot rectangle, the child index and the
            // order. The placeholder built from these is disabled, never drawn, unnamed, and
            // deleted once the flight ends.
            root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &query);
            CRefPtr<CGLevelObject> place = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_ActiveRect));
            if (place) {
                place->SetInventoryCategory(InvCat_InventoryItems);
                const uint32_t had = place->m_nFlags & kFlagEnable;
                place->m_nFlags &= ~kFlagEnable;
                place->OnFlagsChanged(0, had);
                CEditParamValue off;
                off.SetBool(false);
                place->SetParamValue(u"m_blEnableDrawing", off);
                place->SetName(u"");
                handler->SetReplacedObject(place.Get());
                handler->m_blDelTarget = true;
                // Keeps the insertion point inside the child list. With 5 children, an answer of
                // -1 inserts at 0 and an answer of 9 appends at 5.
                const int index = std::clamp(query.m_nChildIndex, 0, root->GetChildCount());
                place->m_nOrder = query.m_nOrder;
                root->InsertChild(index, place.Get());
                // The frame renumbers what it inserts; the inventory's answer
                // is the order the item sorts by.
                place->m_nOrder = query.m_nOrder;
            }
            // The slot rectangle is used even when the placeholder could not be created.
            targetRect = query.m_rcSlot;
        }
    }

    CGRect flyRect{};
    // Measured on the found object, not on its clone, along with its start position.
    plan.found->GetBoundingRect(flyRect, false);
    handler->m_fTargetScale = TargetScale(targetRect, flyRect);
    handler->m_vStartPos = plan.found->GetPosition();

    // On failure nothing is sent and no stage is entered. The index is the last one because the
    // handler was just appended.
    if (!vm->AddSysHandler(handler))
        return false;
    const int index = vm->GetSysHandlerCount() - 1;
    // Template scaling starts at EGRS_Start. Otherwise template flight or any inventory kind
    // starts at EGRS_Fly, and a replace with neither setting drops at once. Example: a replace
    // template without scale or fly enters EGRS_Drop.
    int first = EGRS_Drop;
    if (settings->m_blScale)
        first = EGRS_Start;
    else if (settings->m_blFly || !plan.replaceKind)
        first = EGRS_Fly;
    handler->SetStage(first, index);

    // Start events: the template's first, then the event's own.
    auto send = [&](CGEvent* e) {
        // Holds a reference for the length of SendEvent.
        CRefPtr<CGEvent> keep = CRefPtr<CGEvent>::Share(e);
        // Level events learn which system handler they belong to.
        if (auto* level = dynamic_cast<CGLevelEvent*>(e))
            level->m_nLVMHandlerIndex = index;
        vm->SendEvent(e, vm->PeekActiveFrame());
    };
    // With EEET_ReplaceEvents only the event's own start events go out. With EEET_AddEvents the
    // template's go first, then the event's. With any other mode only the template's are sent.
    if (event->m_nOnStartEventExec != EEET_ReplaceEvents) {
        // Keeps the template alive while its events run.
        CRefPtr<CGLevelObject> keepTemplate = CRefPtr<CGLevelObject>::Share(plan.templ);
        for (uint32_t i = 0; i < settings->m_arrOnStartEvents.GetCount(); ++i)
            if (CGEvent* e = settings->m_arrOnStartEvents.ObjectAt(i))
                send(e);
    }
    if (event->m_nOnStartEventExec == EEET_AddEvents || event->m_nOnStartEventExec == EEET_ReplaceEvents) {
        for (int i = 0; i < event->m_arrOnStartEventsExt.GetCount(); ++i)
            if (CGEvent* e = event->m_arrOnStartEventsExt.GetAt(i))
                send(e);
    }
    return true;
}

} // namespace

bool CGLogicVM::ExecReplaceLOEvent(CGReplaceLOEvent* event)
{
    // A null event fails at once with nothing logged.
    if (!event)
        return false;
    const char16_t* name = event->m_strEventName.c_str();
    CRefPtr<CGLevelObject> templ =
        CRefPtr<CGLevelObject>::Adopt(FindReplaceTemplate(this, event->m_nSysReplaceLOAddr, event->m_strSysReplaceLOID));
    if (!templ) {
        WriteLogLine(kScenarioLog, u"\t\tExecReplaceLOEvent( <%s> ) FAILED: SysReplace Object is not found...", name);
        return false;
    }
    // Both objects are looked up before either failure returns, so the log names every missing
    // one.
    CRefPtr<CGLevelObject> fly = CRefPtr<CGLevelObject>::Adopt(FindInFrames(this, event->m_strFlyLOID.c_str()));
    CRefPtr<CGLevelObject> replaced =
        CRefPtr<CGLevelObject>::Adopt(FindInFrames(this, event->m_strReplacedLOID.c_str()));
    if (!fly)
        Log(u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Fly Object <%s> is not found...", name,
            event->m_strFlyLOID.c_str());
    if (!replaced)
        Log(u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Replaced Object <%s> is not found...", name,
            event->m_strReplacedLOID.c_str());
    if (!fly || !replaced)
        return false;
    // A missing new object does not stop the replace; the handler is simply given a null new
    // object.
    CRefPtr<CGLevelObject> fresh =
        CRefPtr<CGLevelObject>::Adopt(FindNewObject(this, event->m_strNewLOID.c_str(), true));
    FlightPlan plan;
    plan.templ = templ.Get();
    plan.found = fly.Get();
    plan.replaced = replaced.Get();
    plan.newObject = fresh.Get();
    // Decides whether the replaced target is deleted once the flight ends.
    plan.delReplaced = event->m_blDelReplacedLO;
    if (!SetUpFlight(this, event, plan))
        return false;
    Log(u"\t\tExecReplaceLOEvent( <%s> ) succeded ", name);
    return true;
}

bool CGLogicVM::ExecAutoReplaceLOEvent(CGAutoReplaceLOEvent* event)
{
    if (!event)
        return false;
    const char16_t* name = event->m_strEventName.c_str();
    CRefPtr<CGLevelObject> templ =
        CRefPtr<CGLevelObject>::Adopt(FindReplaceTemplate(this, event->m_nSysReplaceLOAddr, event->m_strSysReplaceLOID));
    if (!templ) {
        Log(u"\t\tExecReplaceLOEvent( <%s> ) FAILED: SysReplace Object is not found...", name);
        return false;
    }
    CGString stem;
    // The stem of the flying id is shared by the target and the new object. With stem S and suffix
    // "_r", the target id is S followed by "_r".
    GetIDStem(stem, event->m_strLOID.c_str(), event->m_blCutPrefix);
    CGString replacedId(stem);
    replacedId.Append(event->m_strReplacedLOIDSuff.c_str());
    CGString newId(stem);
    newId.Append(event->m_strNewLOIDSuff.c_str());

    CRefPtr<CGLevelObject> fly = CRefPtr<CGLevelObject>::Adopt(FindInFrames(this, event->m_strLOID.c_str()));
    CRefPtr<CGLevelObject> replaced;
    // The target is searched in the active frame first. Next comes the named list container in the
    // root, when the id is given and the object really is a container. The root frame itself is
    // searched last.
    if (CGLevelFrame* active = PeekActiveFrame())
        replaced = CRefPtr<CGLevelObject>::Adopt(active->FindChild(replacedId.c_str()));
    if (!replaced && PeekRootFrame()) {
        if (event->m_strISpyListContainerID.GetLength() > 0) {
            CRefPtr<CGLevelObject> list =
                CRefPtr<CGLevelObject>::Adopt(PeekRootFrame()->FindChild(event->m_strISpyListContainerID.c_str()));
            if (list && list->GetTypeID() == LOTID_Container)
                replaced = CRefPtr<CGLevelObject>::Adopt(list->FindChild(replacedId.c_str()));
        }
        if (!replaced)
            replaced = CRefPtr<CGLevelObject>::Adopt(PeekRootFrame()->FindChild(replacedId.c_str()));
    }
    if (!fly)
        Log(u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Fly Object <%s> is not found...", name, event->m_strLOID.c_str());
    if (!replaced)
        Log(u"\t\tExecReplaceLOEvent( <%s> ) FAILED: Replaced Object <%s> is not found...", name, replacedId.c_str());
    if (!fly || !replaced)
        return false;
    // A text string target also counts as a found hidden object for the test report.
    if (replaced->GetTypeID() == LOTID_TextString)
        ReportHOTestFind(replaced.Get());
    CRefPtr<CGLevelObject> fresh =
        CRefPtr<CGLevelObject>::Adopt(FindNewObject(this, newId.c_str(), newId.GetLength() > 0));
    FlightPlan plan;
    plan.templ = templ.Get();
    plan.found = fly.Get();
    plan.replaced = replaced.Get();
    plan.newObject = fresh.Get();
    plan.delReplaced = event->m_blDelReplacedLO;
    if (!SetUpFlight(this, event, plan))
        return false;
    Log(u"\t\tExecReplaceLOEvent( <%s> ) succeded ", name);
    return true;
}

namespace {

// The two add kinds after their names are known.
template <class Event>
bool AddToInventory(CGLogicVM* vm, Event* event, const char16_t* flyName, const char16_t* newName)
{
    const char16_t* name = event->m_strEventName.c_str();
    CRefPtr<CGLevelObject> templ =
        CRefPtr<CGLevelObject>::Adopt(FindReplaceTemplate(vm, event->m_nSysReplaceLOAddr, event->m_strSysReplaceLOID));
    if (!templ) {
        vm->Log(u"\t\tExecAddToInventoryEvent( <%s> ) FAILED: SysReplace Object is not found...", name);
        return false;
    }
    CRefPtr<CGLevelObject> fly = CRefPtr<CGLevelObject>::Adopt(FindInFrames(vm, flyName));
    if (!fly) {
        vm->Log(u"\t\tExecAddToInventoryEvent( <%s> ) FAILED: Fly Object <%s> is not found...", name, flyName);
        return false;
    }
    // Unlike the fly object, a missing new object is logged but does not end the call.
    CRefPtr<CGLevelObject> fresh = CRefPtr<CGLevelObject>::Adopt(FindInFrames(vm, newName));
    // Without its icon the item still flies, into a placeholder.
    if (!fresh)
        vm->Log(u"\t\tExecAddToInventoryEvent( <%s> ) FAILED: New Object <%s> is not found...", name, newName);
    FlightPlan plan;
    plan.templ = templ.Get();
    plan.found = fly.Get();
    plan.newObject = fresh.Get();
    // Marks an inventory kind, so SetUpFlight takes the inventory target path and always starts at
    // EGRS_Fly or EGRS_Start.
    plan.replaceKind = false;
    plan.invPosType = event->m_nInvPosType;
    if (!SetUpFlight(vm, event, plan))
        return false;
    vm->Log(u"\t\tExecAddToInventoryEvent( <%s> ) succeded ", name);
    return true;
}

} // namespace

bool CGLogicVM::ExecAddToInventoryEvent(CGAddToInventoryEvent* event)
{
    if (!event)
        return false;
    // Both ids are used exactly as the event gives them.
    return AddToInventory(this, event, event->m_strFlyLOID.c_str(), event->m_strNewLOID.c_str());
}

bool CGLogicVM::ExecAutoAddToInventoryEvent(CGAutoAddToInventoryEvent* event)
{
    if (!event)
        return false;
    CGString newId;
    // The prefix is always cut here. The flying object keeps its full id while only the icon id is
    // built from the stem.
    GetIDStem(newId, event->m_strLOID.c_str(), true);
    newId.Append(event->m_strNewLOIDSuff.c_str());
    return AddToInventory(this, event, event->m_strLOID.c_str(), newId.c_str());
}

} // namespace QX20
