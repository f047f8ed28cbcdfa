// Click, drag, hover and the cursor choice. Every pass runs over the active
// frame and then over the root (inventory) frame, unless a HUD control hosts
// the root frame's input; a left-button press turns into click rules, pair
// rules, taking an object onto the cursor or dropping the held one, default
// dialogs and click sounds, and is reported to the user handler.

#include <vector>

#include "core/log.h"
#include "core/math.h"
#include "core/ptr_array.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/logic_vm_names.h"
#include "level/user_handler.h"

namespace QX20 {

namespace {

// What a single-object hit test asks for.
constexpr uint32_t kHitMask = kFlagWantUI | kFlagVisible | kFlagEnable;
// Cursor name set when no object under the pointer chose a cursor and nothing is held on the
// cursor.
constexpr const char16_t* kCursorDefault = u"default";
// Cursor name used in place of the default while an object is held on the cursor (m_pCursorObject
// set).
constexpr const char16_t* kCursorDragObject = u"drag_object";

// The frame's objects at the point with the flags, topmost first, each held.
std::vector<CRefPtr<CGLevelObject>> ObjectsAt(CGLevelFrame* frame, float x, float y, uint32_t mask)
{
    // Raw pointer array that CollectChildrenAtPoint fills with the matching children, topmost
    // first.
    CGPtrArray found;
    frame->CollectChildrenAtPoint(found, x, y, mask);
    std::vector<CRefPtr<CGLevelObject>> out;
    out.reserve(found.GetCount());
    for (uint32_t i = 0; i < found.GetCount(); ++i)
        out.push_back(CRefPtr<CGLevelObject>::Share(static_cast<CGLevelObject*>(found.GetAt(i))));
    found.ReleaseAll();
    return out;
}

// Positions may come from data (events that click at an object): saturated.
inline int Whole(float v) { return SaturatedInt(v); }

// One pass of a mouse event: the active frame, then the root frame when it is
// another one and no HUD control hosts its input; the results or-ed. Both
// frames are held for the pass, which may change them.
template <class PerFrame>
auto ActiveThenRoot(CGLevelFrame* activeFrame, CGLevelFrame* rootFrame, bool rootHosted, PerFrame&& perFrame)
{
    // Both frames are held before any handler runs, so a handler that switches or drops a frame
    // cannot free it mid-pass.
    CRefPtr<CGLevelFrame> active = CRefPtr<CGLevelFrame>::Share(activeFrame);
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(rootFrame);
    // The active frame always runs, even when null; every per-frame handler checks for a null
    // frame itself. The result type follows the handler: bool for most passes, a uint32_t press
    // mask for the left-button press.
    auto result = perFrame(active.Get());
    // Skipping the root when it is the active frame keeps one frame from handling the same event
    // twice.
    if (root && root.Get() != active.Get() && !rootHosted)
        result |= perFrame(root.Get());
    return result;
}

} // namespace

// ---------------------------------------------------------------- passes

bool CGLogicVM::OnMouseMove(float x, float y, uint32_t keys)
{
    // Each mouse event gets a new count; SetHoverObject stamps hovered objects with it, so a miss
    // in the root pass does not clear what the active frame hovered in the same event.
    ++m_nMouseEventCount;
    // Cleared so that the first frame in this event that settles a cursor wins and the root pass
    // does not override it.
    m_blCursorChosen = false;
    const bool result = ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                                       [&](CGLevelFrame* frame) { return FrameMouseMove(frame, x, y, keys); });
    // While an object is held it is moved to the pointer, and the move counts as handled whatever
    // the frames returned.
    if (m_pCursorObject) {
        SetMousePos(x, y);
        return true;
    }
    return result;
}

bool CGLogicVM::OnMouseHover(float x, float y, uint32_t keys)
{
    // Hover runs the same two-frame pass but calls OnMouseMoveUnderGUI on the hit object instead
    // of OnMouseMove.
    ++m_nMouseEventCount;
    return ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                          [&](CGLevelFrame* frame) { return FrameMouseHover(frame, x, y, keys); });
}

bool CGLogicVM::UpdateMouseCursor(float x, float y, uint32_t keys)
{
    m_blCursorChosen = false;
    CRefPtr<CGLevelFrame> active = CRefPtr<CGLevelFrame>::Share(m_pActiveFrame);
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(m_pRootFrame);
    // While an object is held, objects in the active frame get no say, so the drag cursor below
    // applies.
    if (active && !m_pCursorObject)
        m_blCursorChosen = UpdateFrameMouseCursor(active.Get(), x, y, keys);
    // The root frame is asked only when the active frame chose nothing, under the same hosting
    // rule as the other passes.
    if (root && root.Get() != active.Get() && !m_blRootInputHosted && !m_blCursorChosen && !m_pCursorObject)
        m_blCursorChosen = UpdateFrameMouseCursor(root.Get(), x, y, keys);
    const bool chosen = m_blCursorChosen;
    // Fallback: when no object chose, the name is set on the root frame. m_blCursorChosen ends
    // true either way, but the return value says only whether an object chose.
    if (!chosen) {
        m_blCursorChosen = true;
        if (root)
            root->SetMouseCursorName(m_pCursorObject ? kCursorDragObject : kCursorDefault);
    }
    return chosen;
}

bool CGLogicVM::OnMouseLBtnDown(float x, float y, uint32_t keys)
{
    ++m_nMouseEventCount;
    // The result is the or-ed kPress* bits of both frames, so the user handler sees which kinds of
    // action the press caused.
    const uint32_t result = ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                                           [&](CGLevelFrame* frame) { return FrameMouseLBtnDown(frame, x, y, keys); });
    // The user handler is told of every press, including presses with a zero result.
    if (m_pUserHandler)
        m_pUserHandler->OnMouseClick(result, x, y, keys);
    return result != 0;
}

bool CGLogicVM::OnMouseLBtnUp(float x, float y, uint32_t keys)
{
    ++m_nMouseEventCount;
    return ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                          [&](CGLevelFrame* frame) { return FrameMouseLBtnUp(frame, x, y, keys); });
}

bool CGLogicVM::OnMouseRBtnDown(float x, float y, uint32_t keys)
{
    ++m_nMouseEventCount;
    const bool result = ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                                       [&](CGLevelFrame* frame) { return FrameMouseRBtnDown(frame, x, y, keys); });
    // A right click cancels a drag.
    DetachCursorObject();
    return result;
}

bool CGLogicVM::OnMouseRBtnUp(float x, float y, uint32_t keys)
{
    ++m_nMouseEventCount;
    return ActiveThenRoot(m_pActiveFrame, m_pRootFrame, m_blRootInputHosted,
                          [&](CGLevelFrame* frame) { return FrameMouseRBtnUp(frame, x, y, keys); });
}

// Also called on each move while an object is held. Only x and y follow the pointer; z is kept so
// the held object keeps its depth.
void CGLogicVM::SetMousePos(float x, float y)
{
    m_vMousePos = {x, y};
    if (m_pCursorObject) {
        const CGVector3 p = m_pCursorObject->GetPosition();
        m_pCursorObject->SetPosition(x, y, p.z);
    }
}

// ---------------------------------------------------------------- per frame

void CGLogicVM::SetHoverObject(CGLevelObject* object, float x, float y, uint32_t keys)
{
    // A non-null object becomes the hover object. The old one is held through AssignRef so it
    // still exists when it gets OnMouseLeave.
    if (object) {
        if (object != m_pHoverObject) {
            CRefPtr<CGLevelObject> old = CRefPtr<CGLevelObject>::Share(m_pHoverObject);
            AssignRef(m_pHoverObject, object);
            if (old)
                old->OnMouseLeave(x, y, keys);
        }
        // The stamp is refreshed even when the object is unchanged, marking it as hovered during
        // this event.
        m_nHoverStamp = m_nMouseEventCount;
        return;
    }
    // What the active frame hovered during this pass stays.
    if (m_pHoverObject && m_nHoverStamp != m_nMouseEventCount) {
        // Adopt takes over the VM's reference, so the old object is released only after its
        // OnMouseLeave returns.
        CRefPtr<CGLevelObject> old = CRefPtr<CGLevelObject>::Adopt(m_pHoverObject);
        m_pHoverObject = nullptr;
        old->OnMouseLeave(x, y, keys);
    }
}

bool CGLogicVM::FrameMouseMove(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    // The position is stored even when the frame is null.
    m_vMousePos = {x, y};
    if (!frame)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    bool result = false;
    // Adopt takes the reference ChildAtPoint returns. Only the topmost object with UI, visible and
    // enable flags is hit.
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kHitMask));
    if (hit) {
        result = hit->OnMouseMove(x, y, keys);
        SetHoverObject(hit.Get(), x, y, keys);
    } else {
        SetHoverObject(nullptr, x, y, keys);
    }
    // No cursor is chosen when hosted by a GUI, and a cursor chosen earlier in this event, such as
    // by the active frame, is left alone.
    if (!m_blHostedByGUI && !m_blCursorChosen) {
        if (!m_pCursorObject)
            m_blCursorChosen = UpdateFrameMouseCursor(frame, x, y, keys);
        // The same fallback as UpdateMouseCursor, but applied to this frame rather than the root.
        if (!m_blCursorChosen) {
            m_blCursorChosen = true;
            frame->SetMouseCursorName(m_pCursorObject ? kCursorDragObject : kCursorDefault);
        }
    }
    return result;
}

bool CGLogicVM::FrameMouseHover(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!frame)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kHitMask));
    if (!hit) {
        SetHoverObject(nullptr, x, y, keys);
        return false;
    }
    const bool result = hit->OnMouseMoveUnderGUI(x, y, keys);
    SetHoverObject(hit.Get(), x, y, keys);
    return result;
}

bool CGLogicVM::UpdateFrameMouseCursor(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!frame)
        return false;
    // Only visibility is required here, so disabled objects can still pick the cursor. Objects are
    // tried topmost first.
    for (const CRefPtr<CGLevelObject>& object : ObjectsAt(frame, x, y, kFlagVisible)) {
        const uint32_t flags = object->m_nFlags;
        // In advanced mode such an object keeps the cursor as it is.
        if ((flags & kFlagChangeMouseCursor) && m_blAdvancedMode && (flags & kFlagAdvModeIgnoreChangeMC))
            return true;
        if (object->UpdateMouseCursor(x, y, keys))
            return true;
        // A catching object hides everything beneath it from the cursor search, leaving the
        // caller's fallback cursor.
        if (object->m_nFlags & kFlagCatchUI)
            break;
    }
    return false;
}

uint32_t CGLogicVM::FrameMouseLBtnDown(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    // The click position is recorded before the null and disabled checks, so it updates even when
    // nothing is handled.
    m_vMousePos = {x, y};
    m_vLastClickPos = {x, y};
    if (!frame || !m_blUILogicEnabled)
        return 0;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);

    // The held object is never under the mouse.
    CRefPtr<CGLevelObject> held = CRefPtr<CGLevelObject>::Share(m_pCursorObject);
    // Clears the held object's visible and enable bits, limited to m_nAvailableFlags, so the
    // visibility filter below skips it. Example: flags Visible|Enable with only Visible available
    // give hidden = Visible, and only that bit is cleared and restored.
    uint32_t hidden = 0;
    if (held) {
        hidden = held->m_nFlags & (kFlagVisible | kFlagEnable) & held->m_nAvailableFlags;
        held->m_nFlags &= ~hidden;
    }
    const std::vector<CRefPtr<CGLevelObject>> objects = ObjectsAt(frame, x, y, kFlagVisible);
    if (held)
        held->m_nFlags |= hidden;

    // Taken before the loop because a drop inside the loop can detach the object. The per-object
    // check then turns later objects back into plain clicks.
    const bool holding = m_pCursorObject != nullptr;
    uint32_t result = 0;
    for (const CRefPtr<CGLevelObject>& object : objects) {
        // With kFlagConvertDropToClick, an object is clicked even while something is held.
        const bool drop = holding && m_pCursorObject && !(object->m_nFlags & kFlagConvertDropToClick);
        const uint32_t r = drop ? DropObjectOn(object.Get(), frame, x, y, keys) : ClickObject(object.Get(), frame, x, y, keys);
        result |= r;
        const uint32_t flags = object->m_nFlags;
        // A press that stopped on a glinting object ends the glint when the object is flagged to
        // stop on any click, or to stop on drag when a drag rule ran.
        if ((r & kPressStopBits) && (flags & kFlagGlint)) {
            if ((flags & kFlagGlintOffOnClick) || ((flags & kFlagGlintOffOnDrag) && (r & kPressDragRule)))
                SetLogicFlags(object.Get(), 0, kFlagGlint);
        }
        // Objects under an enabled catching object, or under any object that returned a stop bit,
        // see nothing of this press.
        if (((flags & kFlagEnable) && (flags & kFlagCatchUI)) || (r & kPressStopBits))
            break;
    }

    // A held object that hit objects in a non-root frame without any stopping result gets the
    // default dialog, and the drag ends. Presses on the root frame never trigger this.
    if (!objects.empty() && holding && !(result & kPressStopBits) && !IsRootFrame(frame)) {
        ShowDefaultDialog(nullptr, nullptr, x, y, nullptr, true, true, nullptr);
        result |= kPressDialog;
        DetachCursorObject();
    }
    // Any activity bit restarts the auto-hint countdown from zero.
    if (result & kPressActivityBits)
        m_fAutoHintTimer = 0.0f;
    return result;
}

bool CGLogicVM::FrameMouseLBtnUp(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!frame || !m_blUILogicEnabled)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kHitMask));
    if (!hit)
        return false;
    Log(u"Call [%s]->OnMouseLBtnUp( %d, %d )...", NameOf(hit.Get()), Whole(x), Whole(y));
    // Only the topmost hit object gets the release; it is not turned into rules.
    return hit->OnMouseLBtnUp(x, y, keys);
}

bool CGLogicVM::FrameMouseRBtnDown(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    m_vMousePos = {x, y};
    // The right button also updates the last click position, before the frame checks.
    m_vLastClickPos = {x, y};
    if (!frame || !m_blUILogicEnabled)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kHitMask));
    if (!hit)
        return false;
    Log(u"Call [%s]->OnMouseRBtnDown( %d, %d )...", NameOf(hit.Get()), Whole(x), Whole(y));
    return hit->OnMouseRBtnDown(x, y, keys);
}

bool CGLogicVM::FrameMouseRBtnUp(CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!frame || !m_blUILogicEnabled)
        return false;
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kHitMask));
    if (!hit)
        return false;
    Log(u"Call [%s]->OnMouseRBtnUp( %d, %d )...", NameOf(hit.Get()), Whole(x), Whole(y));
    return hit->OnMouseRBtnUp(x, y, keys);
}

// ---------------------------------------------------------------- click and drop

uint32_t CGLogicVM::ClickObject(CGLevelObject* object, CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!object)
        return 0;
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(object);
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    uint32_t result = 0;

    // The on-click events fire first, on every press of an enabled object, before its UI, rules or
    // dialog run. The array is held because SendAll may change the object.
    if ((object->m_nFlags & kFlagEnable) && object->m_pArrOnClickEvents) {
        CRefPtr<CGEventArray> events = CRefPtr<CGEventArray>::Share(object->m_pArrOnClickEvents);
        events->SendAll(this, frame);
    }
    if ((object->m_nFlags & kFlagEnable) && (object->m_nFlags & kFlagWantUI)) {
        Log(u"Call [%s]->OnMouseLBtnDown( %d, %d )...", NameOf(object), Whole(x), Whole(y));
        object->OnMouseLBtnDown(x, y, keys);
        // Assigned rather than or-ed because result is still zero here. A UI that becomes active
        // blocks the rule, drag and dialog below.
        result = kPressWantUI | (object->IsUIActive() ? kPressUIActive : 0u);
    }

    if (!(result & kPressUIActive)) {
        const uint32_t flags = object->m_nFlags;
        // A clickable object runs its click rule and is never taken onto the cursor; drag-and-drop
        // applies only without kFlagClick.
        if ((flags & kFlagEnable) && (flags & kFlagClick)) {
            Log(u"Object <%s> mouse click, find production ...", NameOf(object));
            CGLevelFrame* found = nullptr;
            if (CGLogicPredicate* rule = FindClickPredicate(object, &found)) {
                // Adopt releases the reference FindClickPredicate left on the frame that owns the
                // rule.
                CRefPtr<CGLevelFrame> ruleFrame = CRefPtr<CGLevelFrame>::Adopt(found);
                SetHoverObject(object, x, y, keys);
                ExecPredicate(ruleFrame.Get(), rule);
                HideHintObjects(frame);
                result |= kPressClickRule;
            }
        } else if ((flags & kFlagEnable) && (flags & kFlagDragAndDrop)) {
            SetHoverObject(object, x, y, keys);
            result |= kPressTakenToCursor;
            AttachCursorObject(object, frame);
            HideHintObjects(frame);
            Log(u"Object <%s> attach to mouse cursor...", NameOf(object));
        } else if (flags & kFlagEnable) {
            Log(u"Object <%s> are not available for UI-operations...", NameOf(object));
        }
        // The dialog opens only when nothing else happened, including a plain UI call. It then
        // replaces the result with kPressDialog alone.
        if ((object->m_nFlags & kFlagOnClickShowModalDialog) && result == 0) {
            SetHoverObject(object, x, y, keys);
            const CGString textId = object->MakeModalDialogTextID();
            Log(u"Object <%s> mouse click, show modal dialog StrID=<%s> ...", NameOf(object), textId.c_str());
            ShowDefaultDialog(textId.c_str(), object->GetModalDialogTemplateName(), x, y,
                              object->GetModalDlgOnCloseVarName(), false, true, nullptr);
            result = kPressDialog;
        }
    }

    // The sound plays even for disabled objects. A separate bit tells the caller whether the
    // object was enabled.
    if (const char16_t* sound = object->GetClickSoundName()) {
        result |= (object->m_nFlags & kFlagEnable) ? kPressSoundEnabled : kPressSoundDisabled;
        CRefPtr<CGLevelEvent> event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_SoundEvent));
        // The cast guards against CreateLevelEvent returning a different event type; in that case
        // nothing plays.
        if (auto* play = dynamic_cast<CGSoundEvent*>(event.Get())) {
            play->m_nCmdID = GSound_Cmd_Play;
            play->SetInventoryAddress(sound);
            SendEvent(play, nullptr);
        }
    }
    return result;
}

uint32_t CGLogicVM::DropObjectOn(CGLevelObject* target, CGLevelFrame* frame, float x, float y, uint32_t keys)
{
    if (!target || !m_pCursorObject)
        return 0;
    CRefPtr<CGLevelObject> keepTarget = CRefPtr<CGLevelObject>::Share(target);
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    // The root frame is held so its listener switch and the reattachment below use the same frame.
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(m_pRootFrame);

    // The held object sits in its place while the target and the rules see it.
    if (root)
        root->m_blNotifyListeners = false;
    CRefPtr<CGLevelObject> held = CRefPtr<CGLevelObject>::Share(m_pCursorObject);
    DetachCursorObject();
    // Marks that this drop may put the object back on the cursor. The flag is checked, then reset,
    // at the end.
    m_blReattachCursorObject = true;
    if (root)
        root->m_blNotifyListeners = true;

    uint32_t result = 0;
    // A disabled target gets no calls at all; only the reattachment check below runs.
    if (target->m_nFlags & kFlagEnable) {
        if (target->m_nFlags & kFlagWantDropObjects) {
            Log(u"Call [%s]->OnDropObject( <%s>, %d, %d )...", NameOf(target), NameOf(held.Get()), Whole(x), Whole(y));
            // The target's answer picks whether the click rule, the pair rule or a return to the
            // inventory follows.
            const int answer = target->OnDropObject(held.Get(), x, y, keys);
            CGLevelFrame* found = nullptr;
            switch (answer) {
            case EGLevObjOnDropRet_FindClickPredicate:
                Log(u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_FindClickPredicate...", NameOf(target));
                if (CGLogicPredicate* rule = FindClickPredicate(target, &found)) {
                    CRefPtr<CGLevelFrame> ruleFrame = CRefPtr<CGLevelFrame>::Adopt(found);
                    ExecPredicate(ruleFrame.Get(), rule);
                    HideHintObjects(frame);
                    result |= kPressClickRule;
                }
                break;
            case EGLevObjOnDropRet_FindDragPredicate:
                Log(u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_FindDragPredicate...", NameOf(target));
                if (CGLogicPredicate* rule = FindDragPredicate(target, held.Get(), &found)) {
                    CRefPtr<CGLevelFrame> ruleFrame = CRefPtr<CGLevelFrame>::Adopt(found);
                    ExecPredicate(ruleFrame.Get(), rule);
                    HideHintObjects(frame);
                    result |= kPressDragRule;
                }
                break;
            case EGLevObjOnDropRet_DropCursorObjectToInventory:
                Log(u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_DropCursorObjectToInventory...", NameOf(target));
                DetachCursorObject();
                break;
            default:
                break;
            }
            // Drop-target bits are added whatever the answer was, including when no rule was
            // found.
            result |= kPressDropTarget | (target->IsUIActive() ? kPressUIActive : 0u);
            SetHoverObject(target, x, y, keys);
        }
        // A target that wants both drops and UI gets both calls. Either can make the UI active and
        // block the pair search.
        if (target->m_nFlags & kFlagWantUI) {
            Log(u"Call [%s]->OnMouseLBtnDown( %d, %d )...", NameOf(target), Whole(x), Whole(y));
            target->OnMouseLBtnDown(x, y, keys);
            result |= kPressWantUI | (target->IsUIActive() ? kPressUIActive : 0u);
            SetHoverObject(target, x, y, keys);
        }
        if (!(result & kPressUIActive)) {
            // The pair rule is looked up with the held object and the target. It is logged before
            // it runs so the log shows the rule even if it changes state.
            if (target->m_nFlags & kFlagDragPair) {
                CGLevelFrame* found = nullptr;
                if (CGLogicPredicate* rule = FindDragPredicate(target, held.Get(), &found)) {
                    CRefPtr<CGLevelFrame> ruleFrame = CRefPtr<CGLevelFrame>::Adopt(found);
                    LogDragRule(ruleFrame.Get(), rule);
                    SetHoverObject(target, x, y, keys);
                    result |= kPressDragRule;
                    ExecPredicate(ruleFrame.Get(), rule);
                    HideHintObjects(frame);
                }
            } else {
                Log(u"Object <%s> can't be a pair for <%s> ...", NameOf(target), NameOf(held.Get()));
            }
        }
    }

    // A rule that used the held object ends the drag (not for MultiAction
    // objects); a rule that hid it consumed it.
    if ((held->m_nFlags & kFlagVisible) && !m_pCursorObject && m_blReattachCursorObject &&
        ((held->m_nFlags & kFlagMultiAction) || !(result & (kPressClickRule | kPressDragRule)))) {
        if (root)
            root->m_blNotifyListeners = false;
        // Reattached to the root frame, with its listeners muted as during the detach.
        AttachCursorObject(held.Get(), root.Get());
        if (root)
            root->m_blNotifyListeners = true;
    }
    m_blReattachCursorObject = false;
    return result;
}

void CGLogicVM::LogDragRule(CGLevelFrame* frame, CGLogicPredicate* rule)
{
    if (!m_blLogging || !frame || !rule)
        return;
    // The counter is post-incremented, so a counter of 3 gives key "txt_help_3" and leaves 4 for
    // the next rule.
    CGString key(u"txt_help_");
    key.AppendInt(m_nTextHelpCounter++);
    CGString path;
    frame->GetPath(path);
    // The drag log maps the key to the path and rule; the text-help log records the same pair in
    // the other direction.
    WriteLogLine(kDragLogicLog, u"\n\n");
    WriteLogLine(kDragLogicLog, u"%s=%s{%s}", key.c_str(), path.c_str(), rule->GetName());
    WriteLogLine(kTextHelpLog, u"%s{%s}=%s", path.c_str(), rule->GetName(), key.c_str());
    // Lists the rule's left-hand letters by variable or object name. Letters with neither are
    // skipped.
    for (int i = 0; i < rule->GetLeftCount(); ++i) {
        CGLetter* letter = rule->GetLeft(i);
        if (CGBasicLogicVariable* variable = letter->GetVariable())
            WriteLogLine(kDragLogicLog, u"\tvariable [%s]", variable->GetName().c_str());
        else if (CGLevelObject* object = letter->GetObject())
            WriteLogLine(kDragLogicLog, u"\tobject [%s]", NameOf(object));
    }
}

// ---------------------------------------------------------------- rule searches

CGLogicPredicate* CGLogicVM::FindClickPredicate(CGLevelObject* object, CGLevelFrame** outFrame)
{
    // Cleared first so a caller sees null whenever no rule is found.
    if (outFrame)
        *outFrame = nullptr;
    if (!object)
        return nullptr;
    CGLevelFrame* walk = m_pActiveFrame;
    // NextFrameUp starts from the active frame and returns each frame with a reference. Frames
    // without a matching rule are released at once.
    while (CGLevelFrame* frame = NextFrameUp(walk)) {
        if (CGLogicPredicate* rule = frame->FindClickPredicate(object)) {
            // The reference is handed to the caller, who must release it; the callers in this file
            // Adopt it.
            if (outFrame)
                *outFrame = frame;
            else
                frame->Release();
            return rule;
        }
        frame->Release();
    }
    return nullptr;
}

CGLogicPredicate* CGLogicVM::FindDragPredicate(CGLevelObject* target, CGLevelObject* held, CGLevelFrame** outFrame)
{
    if (outFrame)
        *outFrame = nullptr;
    // No rule exists for a missing object, or for an object dropped on itself.
    if (!target || !held || target == held)
        return nullptr;
    CGLevelFrame* walk = m_pActiveFrame;
    while (CGLevelFrame* frame = NextFrameUp(walk)) {
        // The frame's search takes the held object first, then the target.
        if (CGLogicPredicate* rule = frame->FindDragPredicate(held, target)) {
            if (outFrame)
                *outFrame = frame;
            else
                frame->Release();
            return rule;
        }
        frame->Release();
    }
    return nullptr;
}

} // namespace QX20
