// The flight handler: Start (a scale pulse), Fly (a straight line to the
// target, eased, turning and scaling), Drop (the target, the new object and
// the flying object change as asked), Done.

#include "level/replace_handler.h"

#include <cmath>

#include "core/ref_counter.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "level/object_interfaces.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Easing uses sin(t·kHalfPi), which runs from 0 at t = 0 to 1 at t = 1, so the flying object
// starts fast and slows as it lands.
constexpr float kHalfPi = 1.5707964f;
// Rotation is scaled by sin(t·kPi), which is zero at both ends of the flight and largest halfway,
// so the turn speeds up and then dies out.
constexpr float kPi = 3.1415927f;
// The flags of a shown object.
constexpr uint32_t kShown = kFlagVisible | kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn | kFlagAlphaFadeOut;
// A user flag of a text line: its count reached zero and it stays shown.
constexpr int32_t kLineDoneFlag = 0x2;
// A user flag of a silhouette counter: no object of its name stem is left.
constexpr int32_t kStemGoneFlag = 0x1;

// Any visibility or fade flag counts as shown, but an object in flight does not, because Draw
// already draws in-flight objects for their own reason.
bool IsShown(const CGLevelObject* o) { return (o->m_nFlags & kShown) && !(o->m_nFlags & kFlagInFlight); }

// Takes the object out of its parent and clears it.
void RemoveAndClear(CGLevelObject* object)
{
    // The extra reference keeps the object alive while its parent lets it go, so Clear never runs
    // on a freed object.
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(object);
    // GetParent answers a counted reference, so Adopt takes it over without adding another.
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(object->GetParent());
    if (parent)
        parent->RemoveChild(object);
    object->Clear();
}

} // namespace

CGFlightTemplate* AsFlightTemplate(CGLevelObject* object) { return dynamic_cast<CGFlightTemplate*>(object); }

// Worked cases: "a_b_c" truncates at index 3 to "a_b"; with cutPrefix the remaining underscore at
// 1 leaves "b". An id with no underscore comes back whole, and cutPrefix is then ignored.
void GetIDStem(CGString& out, const char16_t* id, bool cutPrefix)
{
    CGString stem(id);
    int last = stem.ReverseFind(u'_');
    if (last >= 0)
        stem.Truncate(last);
    if (cutPrefix && last >= 0) {
        const int prefix = stem.ReverseFind(u'_');
        if (prefix >= 0) {
            // The tail is copied into its own string first, because it points into stem's buffer,
            // which the assignment replaces.
            CGString rest(stem.c_str() + prefix + 1);
            stem = rest;
        }
    }
    out = stem;
}

CGReplaceHandler::~CGReplaceHandler()
{
    // CleanUp leaves the handler's own event lists alone; only the destructor releases them.
    CGReplaceHandler::CleanUp();
    m_arrOnFlyEvents.ReleaseAll();
    m_arrOnDropEvents.ReleaseAll();
}

void CGReplaceHandler::CleanUp()
{
    AssignRef<CGLevelObject>(m_pTarget, nullptr);
    AssignRef<CGLevelObject>(m_pFlyObject, nullptr);
    AssignRef<IGLVCAPI>(m_pFlyObjectParent, nullptr);
    AssignRef<CGLevelObject>(m_pNewObject, nullptr);
    AssignRef<CGLevelObject>(m_pTemplate, nullptr);
    // m_pSettings holds no reference of its own and points into the template object, so it must go
    // when the template reference goes.
    m_pSettings = nullptr;
    CGSysHandler::CleanUp();
}

void CGReplaceHandler::SetReplacedObject(CGLevelObject* target) { AssignRef(m_pTarget, target); }

void CGReplaceHandler::SetFlyObject(CGLevelObject* object)
{
    AssignRef(m_pFlyObject, object);
    // The parent is adopted from GetParent's counted result; AssignRef then keeps its own
    // reference, and the local one is released on return.
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(object ? object->GetParent() : nullptr);
    AssignRef(m_pFlyObjectParent, parent.Get());
}

void CGReplaceHandler::SetNewObject(CGLevelObject* object) { AssignRef(m_pNewObject, object); }

void CGReplaceHandler::SetSysReplaceObject(CGLevelObject* templateObject)
{
    AssignRef(m_pTemplate, templateObject);
    // Null when the template is not a flight template; Fly then never advances in Update and Drop
    // skips everything but its timer.
    m_pSettings = AsFlightTemplate(m_pTemplate);
}

CGLevelObject* CGReplaceHandler::GetFlyObject() const
{
    // The caller receives a new reference and must release it.
    if (m_pFlyObject)
        m_pFlyObject->AddRef();
    return m_pFlyObject;
}

CGVector3 CGReplaceHandler::Destination(const CGLevelObject* fly) const
{
    // Where the target is drawn, in the space the flying object is placed in:
    // either may hang in a container away from the frame's origin (a list's
    // line, a group's item), where its own position alone would miss it.
    CGVector3 at = m_pTarget->GetWorldPos();
    // Removes the flying object's parent offset. Target world (100,50), fly world (30,20), fly
    // local (10,0): offset (20,20), result (80,30).
    if (fly)
        at = at - (fly->GetWorldPos() - fly->GetPosition());
    return at;
}

CGLogicVM* CGReplaceHandler::FindVM() const { return m_pTarget ? m_pTarget->GetLogicVM() : nullptr; }

void CGReplaceHandler::SendEvents(const CGRefArray<CGEvent>& list, int index)
{
    // FindVM answers counted, so Adopt takes over that reference.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(FindVM());
    if (!vm)
        return;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        // Null entries are skipped; the shared reference keeps each event alive while the VM
        // handles it.
        CRefPtr<CGEvent> event = CRefPtr<CGEvent>::Share(list.ObjectAt(i));
        if (!event)
            continue;
        // Level events are stamped with this handler's index before they go to the VM's active
        // frame.
        if (auto* level = dynamic_cast<CGLevelEvent*>(event.Get()))
            level->m_nLVMHandlerIndex = index;
        vm->SendEvent(event.Get(), vm->PeekActiveFrame());
    }
}

void CGReplaceHandler::SendByMode(int mode, const CGRefArray<CGEvent>& own, const CGRefArray<CGEvent>* templateList,
                                  int index)
{
    // Modes follow ExtEventsExecType. Mode 0 sends only the template's list, 1 sends the own list
    // then the template's, and 2 sends only the own list. Any other value acts like 0.
    if (mode == 1 || mode == 2)
        SendEvents(own, index);
    if (mode != 2 && templateList)
        SendEvents(*templateList, index);
}

void CGReplaceHandler::SetStage(int stage, int index)
{
    // A template with m_blFly off skips the flight, so m_nStage records Drop and EnterDrop runs in
    // its place.
    if (stage == EGRS_Fly && m_pSettings && !m_pSettings->m_blFly)
        stage = EGRS_Drop;
    m_nStage = stage;
    switch (stage) {
    case EGRS_Start: EnterStart(); break;
    case EGRS_Fly: EnterFly(index); break;
    case EGRS_Drop: EnterDrop(index); break;
    case EGRS_Done: EnterDone(); break;
    default: break;
    }
}

void CGReplaceHandler::EnterStart()
{
    CGLevelObject* fly = m_pFlyObject;
    if (!fly)
        return;
    // The in-flight bit is made available before it is set; otherwise the mask at 270 would drop
    // it again.
    fly->m_nAvailableFlags |= kFlagInFlight;
    fly->m_nFlags |= kFlagInFlight;
    // Alpha fades stop being available and the scale fade-out becomes available, so the start
    // pulse is a scale change. Update leaves Start only once kFlagScaleFadeOut clears.
    fly->m_nAvailableFlags = (fly->m_nAvailableFlags & ~(kFlagAlphaFadeIn | kFlagAlphaFadeOut)) | kFlagScaleFadeOut;
    // Drops any current flag that is no longer available, here the alpha fades.
    fly->m_nFlags &= fly->m_nAvailableFlags;
    SetLogicFlags(fly, kFlagScaleFadeOut | kFlagVisible, 0);
    SetLogicFlags(fly, 0, kFlagVisible);
}

void CGReplaceHandler::EnterFly(int index)
{
    if (m_pFlyObject) {
        m_pFlyObject->m_nAvailableFlags |= kFlagInFlight;
        m_pFlyObject->m_nFlags |= kFlagInFlight;
        SetLogicFlags(m_pFlyObject, kFlagVisible, 0);
    }
    // Flight lists are sent as the stage is entered, once per flight.
    SendByMode(m_nOnFlyEventExec, m_arrOnFlyEvents, m_pSettings ? &m_pSettings->m_arrOnFlyEvents : nullptr, index);
}

void CGReplaceHandler::EnterDrop(int index)
{
    // The drop timer is set before the settings check, so Drop lasts kDropTime even without a
    // template.
    m_fDropTimer = kDropTime;
    if (!m_pSettings)
        return;
    // The template is held because the sent events may release the handler's reference;
    // m_pSettings points into it.
    CRefPtr<CGLevelObject> keepTemplate = CRefPtr<CGLevelObject>::Share(m_pTemplate);
    SendByMode(m_nOnDropEventExec, m_arrOnDropEvents, &m_pSettings->m_arrOnDropEvents, index);
    // Checked again, since handling the events may have cleared m_pSettings.
    if (!m_pSettings)
        return;

    if (CGLevelObject* fly = m_pFlyObject) {
        // Available flags: current flags plus the template's on-set and alpha fade-out, minus its
        // off-set. Current flags are then masked by this and adjusted by the template's on and off
        // flags, but only within available bits.
        uint32_t available = (fly->m_nAvailableFlags | m_pSettings->m_nFlyLOAvailableFlagsOn | kFlagAlphaFadeOut) &
                             ~m_pSettings->m_nFlyLOAvailableFlagsOff;
        fly->m_nAvailableFlags = available;
        fly->m_nFlags &= available;
        fly->m_nFlags = (((m_pSettings->m_nFlyLOFlagsOn | kFlagVisible) & available) | fly->m_nFlags) &
                        ~(m_pSettings->m_nFlyLOFlagsOff & available);
        // Shown for an instant, then hidden with a notice.
        const uint32_t cleared = available & kFlagVisible;
        fly->m_nFlags &= ~cleared;
        fly->OnFlagsChanged(0, cleared);
    }

    if (!m_pTarget)
        return;
    CRefPtr<CGLevelObject> target = CRefPtr<CGLevelObject>::Share(m_pTarget);
    bool hideTarget = true;
    // A silhouette counter is decremented. Only the last one (1 to 0) goes on to hide, show, swap
    // or delete; for example, 3 becomes 2 and returns, leaving the target in place.
    if (target->GetTypeID() == LOTID_Counter && target->m_nInventoryCategory == InvCat_SilhouetteItems) {
        const int32_t v = GetCounterObjectValue(target.Get());
        SetCounterObjectValue(target.Get(), v - 1);
        if (v != 1)
            return;
    } else if (target->GetTypeID() == LOTID_TextString) {
        const int32_t left = GetTextLineCounter(target.Get()) - 1;
        SetTextLineCounter(target.Get(), left);
        if (left > 0)
            return;
        target->m_nUserExecFlags |= kLineDoneFlag;
        hideTarget = false;
    }
    // A target that is also the new object is not hidden.
    if (hideTarget && target.Get() != m_pNewObject)
        SetLogicFlags(target.Get(), 0, kFlagVisible);
    if (CGLevelObject* fresh = m_pNewObject) {
        if (fresh != target.Get() && !(fresh->m_nFlags & kFlagVisible))
            SetLogicFlags(fresh, kFlagVisible, 0);
        CRefPtr<IGLVCAPI> parentA = CRefPtr<IGLVCAPI>::Adopt(target->GetParent());
        CRefPtr<IGLVCAPI> parentB = CRefPtr<IGLVCAPI>::Adopt(fresh->GetParent());
        // When both share a parent, their child slots are swapped so the new object takes the
        // target's place. For example, a target at 2 and a new object at 5 change places.
        if (parentA && parentA.Get() == parentB.Get() && fresh != target.Get()) {
            const int a = parentA->IndexOfChild(target.Get());
            const int b = parentA->IndexOfChild(fresh);
            if (a >= 0 && b >= 0)
                parentA->SwapChildren(a, b);
        }
        if (fresh->GetTypeID() == LOTID_Counter)
            SetCounterObjectValue(fresh, GetCounterObjectValue(fresh) + 1);
    }
    // The target is deleted only after the swap has used its slot.
    if (m_blDelTarget && m_pTarget) {
        RemoveAndClear(m_pTarget);
        AssignRef<CGLevelObject>(m_pTarget, nullptr);
    }
}

void CGReplaceHandler::EnterDone()
{
    // With the target deleted in Drop, m_pTarget is null here and this check is skipped.
    if (m_pTarget && m_pTarget->GetTypeID() == LOTID_Counter &&
        m_pTarget->m_nInventoryCategory == InvCat_SilhouetteItems) {
        CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(FindVM());
        if (vm) {
            // If no object whose name starts with the counter's name is left, the counter is
            // flagged as stem-gone.
            CRefPtr<CGLevelObject> found =
                CRefPtr<CGLevelObject>::Adopt(vm->FindObjectByPrefix(nullptr, m_pTarget->GetName()));
            if (!found)
                m_pTarget->m_nUserExecFlags |= kStemGoneFlag;
        }
    }
    if (CGLevelObject* fly = m_pFlyObject) {
        fly->m_nFlags &= ~kFlagInFlight;
        fly->m_nAvailableFlags &= ~kFlagInFlight;
        // A clone is removed even when deletion was not asked for.
        if (m_blDelFlyObject || m_blFlyObjectIsClone)
            RemoveAndClear(fly);
    }
}

void CGReplaceHandler::Finish(int index)
{
    // Finish runs the entry step of every remaining stage in order, so lists are sent and the drop
    // effects happen even when the flight is cut short.
    switch (m_nStage) {
    case EGRS_Start:
        SetStage(EGRS_Fly, index);
        // SetStage may already have turned Fly into Drop for a template without flight; this check
        // keeps Drop from being entered twice.
        if (m_nStage != EGRS_Drop)
            SetStage(EGRS_Drop, index);
        SetStage(EGRS_Done, index);
        break;
    case EGRS_Fly:
        SetStage(EGRS_Drop, index);
        SetStage(EGRS_Done, index);
        break;
    case EGRS_Drop: SetStage(EGRS_Done, index); break;
    default: break;
    }
}

bool CGReplaceHandler::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Held objects are drawn after the flying object, over it.
    if (m_pFlyObject &&
        ((m_pFlyObject->m_nFlags & kFlagInFlight) || (m_blFlyObjectIsClone && IsShown(m_pFlyObject))))
        m_pFlyObject->Draw(renderer);
    for (int i = 0; i < GetObjectCount(); ++i)
        GetObjectAt(i)->Draw(renderer);
    return true;
}

int CGReplaceHandler::Update(int32_t stamp, int index, float dt)
{
    // The extra reference keeps the flying object alive through the stage changes below, which may
    // remove and clear it.
    CRefPtr<CGLevelObject> fly = CRefPtr<CGLevelObject>::Share(m_pFlyObject);
    if (fly)
        fly->Update(stamp, dt);
    // The loop runs backwards so removals do not skip entries; the check at 403 covers an update
    // that shrank the array.
    for (int i = GetObjectCount() - 1; i >= 0; --i) {
        if (i >= GetObjectCount())
            continue;
        CRefPtr<CGLevelObject> held = CRefPtr<CGLevelObject>::Share(GetObjectAt(i));
        held->Update(stamp, dt);
        // Dead held objects are cleared and dropped from the array in the same pass.
        if (!held->IsAlive()) {
            held->Clear();
            m_arrObjects.RemoveObjectAt(static_cast<uint32_t>(i));
        }
    }

    switch (m_nStage) {
    case EGRS_Start:
        // Without a flying object there is no pulse to wait for.
        if (!fly || !(fly->m_nFlags & kFlagScaleFadeOut))
            SetStage(EGRS_Fly, index);
        break;
    case EGRS_Fly: {
        if (!m_pSettings)
            break;
        m_fFlyTime += dt;
        // Without a target the destination is the start, so the distance is 0 and the flight lands
        // at once.
        const CGVector3 destination = m_pTarget ? Destination(fly.Get()) : m_vStartPos;
        const CGVector3 d = destination - m_vStartPos;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float speed = m_pSettings->m_fFlyingSpeed;
        // A flight must end: no speed, no distance or a value that is not a
        // number lands at once instead of flying forever or to NaN.
        const float t = (speed > 0.0f && std::isfinite(speed) && distance > 0.0f && std::isfinite(distance))
                            ? m_fFlyTime / (distance / speed)
                            : INFINITY;
        // Written as a negation so that a NaN t also lands.
        if (!(t < 1.0f)) {
            SetStage(EGRS_Drop, index);
            break;
        }
        if (fly) {
            const float g = m_pSettings->m_blFlySin ? std::sin(t * kHalfPi) : t;
            if (m_blScale) {
                const float s = 1.0f + g * (m_fTargetScale - 1.0f);
                fly->SetScale(s, s, 1.0f);
            }
            if (m_blRotate) {
                // The angle accumulates across ticks in m_fAngle; m_blRotate and m_blScale are the
                // handler's own switches, not the template's.
                m_fAngle += std::sin(t * kPi) * m_pSettings->m_fAngleSpeed * dt;
                fly->SetAngleZ(m_fAngle);
            }
            const CGVector3 at = m_vStartPos + d * g;
            fly->SetPosition(at.x, at.y, at.z);
        }
        break;
    }
    case EGRS_Drop:
        m_fDropTimer -= dt;
        if (m_fDropTimer <= 0.0f)
            SetStage(EGRS_Done, index);
        break;
    default: break;
    }

    // Held objects follow the flying object's position on every tick, after it has moved.
    if (m_pFlyObject) {
        const CGVector3 at = m_pFlyObject->GetPosition();
        for (int i = 0; i < GetObjectCount(); ++i)
            GetObjectAt(i)->SetPosition(at.x, at.y, at.z);
    }
    // The answer is the stage after this tick, an EGReplaceStage value.
    return m_nStage;
}

} // namespace QX20
