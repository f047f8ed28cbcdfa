// Event routing: by frame address to frames, the user handler, the system
// executor or a running system handler; within a frame by handler type; the
// unprocessed fallback to the user handler; channels to and from the GUI.

#include <vector>

#include "core/chanel_data.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_vm.h"
#include "level/logic_vm_names.h"
#include "level/sys_handler.h"
#include "level/user_handler.h"

namespace QX20 {

namespace {

// The event's name for the log lines, or empty text when the event is not a level event, so no log
// line prints a null.
const char16_t* EventName(const CGEvent* event)
{
    const CGLevelEvent* e = AsLevelEvent(event);
    return e ? e->m_strEventName.c_str() : u"";
}

// The frame's objects, each held, so receivers may change the list.
std::vector<CRefPtr<CGLevelObject>> SnapshotObjects(const CGLevelFrame* frame)
{
    std::vector<CRefPtr<CGLevelObject>> out;
    const int n = frame->GetChildCount();
    out.reserve(static_cast<size_t>(n));
    // Null children are left out, so every entry of the snapshot can be dereferenced by the loop
    // in SendEventToFrame without a check.
    for (int i = 0; i < n; ++i)
        if (CGLevelObject* object = frame->GetChild(i))
            out.push_back(CRefPtr<CGLevelObject>::Adopt(object));
    return out;
}

// One level of nested sends while it lives.
class SendDepth {
public:
    explicit SendDepth(int& depth) : m_depth(depth) { ++m_depth; }
    // This runs on every return out of SendEvent, including the early return for channel data, so
    // the depth always goes back down by the one it was raised.
    ~SendDepth() { --m_depth; }
    // Copying is deleted so that one increment can never be undone twice by two guards.
    SendDepth(const SendDepth&) = delete;
    SendDepth& operator=(const SendDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

// Routes a level event by its frame address and returns whether some receiver was reached.
// Afterwards, any event still not marked processed is also handed to the user handler. Non-level
// events return false without any logging.
bool CGLogicVM::SendEvent(CGEvent* event, CGLevelFrame* frame)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!e)
        return false;
    // A receiver that sends again from its handler adds one level here. Once kMaxSendDepth nested
    // sends are open, the event is logged and dropped with false, so chains of handlers cannot
    // recurse without bound.
    if (m_nSendDepth >= kMaxSendDepth) {
        Log(u"\t\tSendEvent( <%s> ) FAILED: events nest too deep, the event is dropped...", EventName(event));
        return false;
    }
    SendDepth depth(m_nSendDepth);
    // The event and the frame are held for the whole routing, so a receiver that lets go of them
    // does not free them in mid-send.
    CRefPtr<CGEvent> keepEvent = CRefPtr<CGEvent>::Share(event);
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);

    // Channel-data events skip frame addressing and also skip the unprocessed fallback below.
    if (e->GetEventID() == EGLEID_ChanelDataEvent)
        return SendChanelDataEvent(event);

    bool done = false;
    switch (e->m_nFrameAddr) {
    case EGEFA_ToAllTree:
        done = SendEventToTree(m_pRootFrame, event);
        break;
    case EGEFA_ToCurrent:
        // A null frame falls back to the active frame. If both are null, DeliverToFrame returns
        // false.
        done = DeliverToFrame(frame ? frame : m_pActiveFrame, event);
        break;
    case EGEFA_ToParent: {
        // Here the parent is looked up from the given frame, or from the active frame. When there
        // is no base or no parent, the failure is logged and done stays false.
        CRefPtr<CGLevelFrame> base = CRefPtr<CGLevelFrame>::Share(frame ? frame : m_pActiveFrame);
        CRefPtr<CGLevelFrame> parent = CRefPtr<CGLevelFrame>::Adopt(base ? base->GetParentFrame() : nullptr);
        if (parent)
            done = DeliverToFrame(parent.Get(), event);
        else
            Log(u"\t\tSendEvent( <%s> ) FAILED: Parent frame of <%s> is not found...\n", EventName(event),
                PathOf(base.Get()).c_str());
        break;
    }
    case EGEFA_ToFramePath: {
        // The path is resolved from the root frame. With no root, the lookup is treated as not
        // found and logged.
        CRefPtr<CGLevelFrame> target =
            CRefPtr<CGLevelFrame>::Adopt(m_pRootFrame ? m_pRootFrame->FindFrame(e->m_strFrameID.c_str()) : nullptr);
        if (target)
            done = DeliverToFrame(target.Get(), event);
        else
            Log(u"\t\tSendEvent( <%s> ) FAILED: Can't find frame <%s>...\n", EventName(event), e->m_strFrameID.c_str());
        break;
    }
    // This case only counts as done when a user handler exists. If the handler leaves the event
    // unprocessed, the fallback below calls it a second time.
    case EGEFA_ToUserHandler:
        if (m_pUserHandler) {
            m_pUserHandler->HandleEvent(event);
            done = true;
        }
        break;
    case EGEFA_ToSystem:
        done = ExecSystemEvent(frame, event);
        break;
    case EGEFA_ToInventory:
        done = DeliverToFrame(m_pRootFrame, event);
        break;
    // The system handler at the given index gets the event first. ExecSystemEvent then always runs
    // too, because it sits on the left of the ||, and done is true if either one acted.
    case EGEFA_ToLVMHandler:
        if (CGSysHandler* handler = GetSysHandler(e->m_nLVMHandlerIndex)) {
            handler->OnEvent(event);
            done = true;
        }
        done = ExecSystemEvent(frame, event) || done;
        break;
    // An unknown address reaches nobody and returns false, but the unprocessed fallback still
    // runs.
    default:
        break;
    }

    // The fallback runs whatever done is. It does not change the result, and it logs even when
    // there is no user handler to take the event.
    if (!event->IsProcessed()) {
        Log(u"\t\tSendEvent( <%s> ) info: event was not processed, and redirected to client code part...",
            EventName(event));
        if (m_pUserHandler)
            m_pUserHandler->HandleEvent(event);
    }
    return done;
}

// A null frame or event gives false. For an appear event, a copy made by MakeLogicEventCopy is
// sent to the frame before the original. The result is true if either send reached something. If
// the copy cannot be made, only the original is sent.
bool CGLogicVM::DeliverToFrame(CGLevelFrame* frame, CGEvent* event)
{
    if (!frame || !event)
        return false;
    bool done = false;
    if (event->GetEventID() == EGLEID_AppearLOEvent) {
        CRefPtr<CGLogicEvent> copy = CRefPtr<CGLogicEvent>::Adopt(MakeLogicEventCopy(event));
        if (copy)
            done = SendEventToFrame(frame, copy.Get());
    }
    return SendEventToFrame(frame, event) || done;
}

// Delivers inside one frame according to the event's handler type. Any event still unprocessed
// afterwards goes to the frame itself, which also counts as done. For example, a ToAll event in a
// frame with no enabled objects still returns true through frame->OnEvent.
bool CGLogicVM::SendEventToFrame(CGLevelFrame* frame, CGEvent* event)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e)
        return false;
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGEvent> keepEvent = CRefPtr<CGEvent>::Share(event);
    bool done = false;
    switch (e->m_nEventHandler) {
    case EGEHT_ToAll:
    case EGEHT_ToFirstHandler: {
        // ToFirstHandler stops at the first object that marks the event processed. An event that
        // arrives already processed reaches no object at all.
        const bool first = e->m_nEventHandler == EGEHT_ToFirstHandler;
        if (first && event->IsProcessed())
            break;
        // The loop runs over a snapshot, so objects a receiver adds or removes do not disturb the
        // walk.
        for (const CRefPtr<CGLevelObject>& object : SnapshotObjects(frame)) {
            // An object is served when its enable flag is set, or when the event allows disabled
            // objects. A ToAll event keeps going past every object whatever it does with the
            // event.
            if ((object->m_nFlags & kFlagEnable) || e->m_blAvailableForDisabledLO) {
                object->OnEvent(event);
                done = true;
                if (first && event->IsProcessed())
                    break;
            } else if (first) {
                Log(u"\t\tSendEventToFrame( <%s>, ToFirstHandler ) FAILED: Object <%s\\%s> is disabled...",
                    EventName(event), PathOf(frame).c_str(), NameOf(object.Get()));
            } else {
                Log(u"\t\tSendEventToFrame( <%s>, ToAll ) FAILED: Object <%s\\%s> is disabled...", EventName(event),
                    PathOf(frame).c_str(), NameOf(object.Get()));
            }
        }
        break;
    }
    case EGEHT_ToLOID: {
        // The names are copied: a receiver may change the event's list.
        CGString name = e->m_strLOID;
        // The single id is served first, then each id of the list in order. Done becomes true if
        // any one of them was found, enabled and reached.
        done = SendEventToFrameLOID(frame, event, name.c_str());
        CGStringArray names;
        for (uint32_t i = 0; i < e->m_arrStrLOIDS.GetCount(); ++i)
            names.Add(e->m_arrStrLOIDS.GetText(i));
        for (uint32_t i = 0; i < names.GetCount(); ++i)
            done = SendEventToFrameLOID(frame, event, names.GetText(i)) || done;
        break;
    }
    case EGEHT_ToSystem:
        done = ExecSystemEvent(frame, event);
        break;
    case EGEHT_ToFrame:
        frame->OnEvent(event);
        done = true;
        break;
    default:
        break;
    }
    // This runs after every handler type, including EGEHT_ToFrame. So a frame whose OnEvent leaves
    // the event unprocessed gets it twice.
    if (!event->IsProcessed()) {
        frame->OnEvent(event);
        done = true;
    }
    return done;
}

// Finds the object by path in the frame, treating a null name as empty text. It logs and returns
// false when the object is missing, or when it is disabled and the event does not allow disabled
// objects.
bool CGLogicVM::SendEventToFrameLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* name)
{
    CGLevelEvent* e = AsLevelEvent(event);
    if (!frame || !e)
        return false;
    CRefPtr<CGLevelObject> object = CRefPtr<CGLevelObject>::Adopt(frame->FindByPath(name ? name : u""));
    if (!object) {
        Log(u"\t\tSendEventToFrameLOID( <%s> ) FAILED: Object <%s> not found in frame <%s>...", EventName(event),
            name ? name : u"", PathOf(frame).c_str());
        return false;
    }
    if (!(object->m_nFlags & kFlagEnable) && !e->m_blAvailableForDisabledLO) {
        // The parent is fetched only to print the disabled object's full path in the log.
        CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(object->GetParent());
        Log(u"\t\tSendEventToFrameLOID( <%s>, ToLOID ) FAILED: Object <%s\\%s> is disabled...", EventName(event),
            PathOf(parent.Get()).c_str(), NameOf(object.Get()));
        return false;
    }
    object->OnEvent(event);
    return true;
}

// Sends depth-first, child frames before their parent. For a root with child A, which has child B,
// the order is B, A, then root. The child list is taken first, so frames added during delivery are
// not visited in this pass.
bool CGLogicVM::SendEventToTree(CGLevelFrame* frame, CGEvent* event)
{
    if (!frame || !event)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    std::vector<CRefPtr<CGLevelFrame>> children;
    for (int i = 0; i < frame->GetFrameCount(); ++i)
        children.push_back(CRefPtr<CGLevelFrame>::Adopt(frame->GetFrame(i)));
    bool done = false;
    for (const CRefPtr<CGLevelFrame>& child : children)
        done = SendEventToTree(child.Get(), event) || done;
    return DeliverToFrame(frame, event) || done;
}

// Sends straight to one object, without frame routing, the depth count or the unprocessed
// fallback. When the LOID is marked variable, the object's name is put in for this call and the
// old text is restored afterwards. This lets one event be sent to several objects in turn.
bool CGLogicVM::SendEventToObject(CGEvent* event, CGLevelObject* object)
{
    CGLevelEvent* levelEvent = AsLevelEvent(event);
    if (!levelEvent || !object)
        return false;
    CRefPtr<CGEvent> keep = CRefPtr<CGEvent>::Share(event);
    CRefPtr<CGLevelObject> target = CRefPtr<CGLevelObject>::Share(object);
    CGString saved;
    if (levelEvent->m_blLOIDVariable) {
        saved = levelEvent->m_strLOID;
        levelEvent->m_strLOID.Assign(object->GetName());
    }
    bool done = true;
    // A system-addressed event goes to the executor with the active frame, and done takes its
    // result. Any other address counts as done once the object's OnEvent has run.
    if (levelEvent->m_nFrameAddr == EGEFA_ToSystem)
        done = ExecSystemEvent(m_pActiveFrame, event);
    else
        object->OnEvent(event);
    if (levelEvent->m_blLOIDVariable)
        levelEvent->m_strLOID = saved;
    return done;
}

// Forwards the channel to the GUI of the level reached through the root frame, with argument 0. It
// returns false for a non-channel event, a missing root or level, or a channel that has an id.
bool CGLogicVM::SendChanelDataEvent(CGEvent* event)
{
    auto* e = dynamic_cast<CGChanelDataEvent*>(event);
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    if (!e || !level)
        return false;
    // The GUI takes only channels without an id.
    if (e->m_strChanelID.HasText())
        return false;
    CRefPtr<CGEvent> keep = CRefPtr<CGEvent>::Share(event);
    CRefPtr<CGChanelData> chanel = CRefPtr<CGChanelData>::Share(e->m_pChanelData);
    return level->SendChanelDataToGUI(chanel.Get(), 0);
}

// This is the GUI-to-engine direction. It accepts only argument 0. A channel that is not a
// level-event order is accepted as true without acting.
bool CGLogicVM::ExecChanelData(CGChanelData* chanel, int32_t argument)
{
    if (!chanel || argument != 0)
        return false;
    if (!IsLevelEventOrder(chanel))
        return true;
    CRefPtr<CGChanelData> keep = CRefPtr<CGChanelData>::Share(chanel);
    // The static_cast relies on the IsLevelEventOrder check just above.
    const auto* events = static_cast<const CGLVMEventChanelData*>(chanel);
    // The events are collected and held before any is sent, so a receiver that changes the
    // channel's list does not disturb the loop. Each event goes through SendEvent with the active
    // frame, and the send results are not collected.
    std::vector<CRefPtr<CGEvent>> list;
    for (int i = 0; i < events->GetEventCount(); ++i)
        list.push_back(CRefPtr<CGEvent>::Share(events->GetEvent(i)));
    for (const CRefPtr<CGEvent>& event : list)
        SendEvent(event.Get(), m_pActiveFrame);
    return true;
}

} // namespace QX20
