// The level object's logic: flag changes and the fades and pulses they start,
// the per-tick update, the events every object understands, the click
// accessors, copying and clearing.

#include <new>

#include "level/appear_event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "level/object_interfaces.h"

namespace QX20 {

namespace {

// Scale at the top of each pulse swing. Update clamps the scale here and counts one half swing
// done.
constexpr float kPulsePeak = 1.2f;
// Three swells up and down.
constexpr int32_t kPulseHalfSwings = 6;

// Empties the array's events before dropping this slot's reference, so the events are gone even
// while another holder keeps the array. A null slot is just set to null.
void DropEventArray(CGEventArray*& slot)
{
    if (slot)
        slot->m_arrEvents.Clear();
    AssignRef<CGEventArray>(slot, nullptr);
}

// The object's array replaced by clones of the source's events.
void CloneEventArray(CGEventArray*& slot, const CGEventArray* source)
{
    // A null source leaves this object's own array untouched rather than dropping it.
    if (!source)
        return;
    DropEventArray(slot);
    slot = CGEventArray::Clone(source);
}

// Turns an empty string into null, so callers of the click accessors only need to test for null.
const char16_t* NonEmpty(const CGString& s) { return s.HasText() ? s.c_str() : nullptr; }

// The level's appear template, when its templates frame has one: the first
// direct child of that name that is an appear effect.
constexpr const char16_t* kAppearTemplateName = u"appear_default";

// After an appear event's flag change: the template decorates the change; an
// object of the inventory (root) frame first tells the root's listeners.
void RunAppearTemplate(CGLevelObject* object, bool appear)
{
    // The VM comes in through Adopt, so the reference GetLogicVM hands back is released when vm
    // leaves scope.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(object->GetLogicVM());
    CGLevelFrame* templates = vm ? vm->PeekTemplatesFrame() : nullptr;
    if (!templates)
        return;
    CRefPtr<CGLevelObject> holder;
    IGAppearEffect* effect = nullptr;
    // Stops at the first child with the template name that is also an appear effect. A child with
    // that name but without the interface is passed over, and the search goes on. holder keeps the
    // found child referenced while effect is used.
    for (int i = 0; i < templates->GetChildCount() && !effect; ++i) {
        holder = CRefPtr<CGLevelObject>::Adopt(templates->GetChild(i));
        const char16_t* name = holder ? holder->GetName() : nullptr;
        if (name && CGString(name).Equals(kAppearTemplateName))
            effect = AsAppearEffect(holder.Get());
    }
    if (!effect)
        return;
    // Only an object whose frame is the VM's root frame notifies the root's listeners, and that
    // happens before the effect runs.
    if (vm->IsRootFrame(dynamic_cast<CGLevelFrame*>(object->GetLevelFrame())))
        vm->NotifyRootListeners();
    effect->RunAppearEffect(object, appear);
}

} // namespace

// ---------------------------------------------------------------- flags

uint32_t SetLogicFlags(CGLevelObject* object, uint32_t set, uint32_t clear)
{
    // A null object changes nothing and answers 0.
    if (!object)
        return 0;
    const uint32_t available = object->m_nAvailableFlags;
    const uint32_t before = object->m_nFlags;
    // Only bits in m_nAvailableFlags can move, and a bit in both masks ends cleared. Example:
    // available 0110, before 0010, set 0101, clear 0010 gives (0010|0100)&~0010 = 0100.
    object->m_nFlags = (before | (set & available)) & ~(clear & available);
    // Reports only real edges. A set bit that was already on is not in newlySet, and a cleared bit
    // that was already off is not in newlyCleared.
    object->OnFlagsChanged(set & available & ~before, clear & available & before);
    return object->m_nFlags;
}

// Reacts only to kFlagVisible edges. It starts the alpha fade and the scale pulse that fit the
// available bits, then runs Update at once so the first step shows without waiting for the next
// tick.
void CGLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared)
{
    const uint32_t available = m_nAvailableFlags;
    bool changed = false;
    // Showing: alpha starts at its minimum when a fade-in is available, otherwise it jumps to its
    // maximum. Any fade-out still running stops.
    if (newlySet & kFlagVisible) {
        if (available & kFlagAlphaFadeIn) {
            m_nFlags |= kFlagAlphaFadeIn;
            m_fCurAlpha = m_fMinAlphaValue;
        } else {
            m_fCurAlpha = m_fMaxAlphaValue;
        }
        m_nFlags &= ~kFlagAlphaFadeOut;
        if (available & kFlagScaleFadeIn) {
            m_fCurScale = 1.0f;
            m_nFlags = (m_nFlags & ~kFlagScaleFadeOut) | kFlagScaleFadeIn;
            // Six half swings, counted down by Update: 1.0 to peak, back to 1.0, three times.
            m_nScalePulseCount = kPulseHalfSwings;
        }
        changed = true;
    }
    // Hiding: alpha restarts from its maximum so a fade-out covers the full span down to the
    // minimum.
    if (newlyCleared & kFlagVisible) {
        m_fCurAlpha = m_fMaxAlphaValue;
        if (available & kFlagAlphaFadeOut)
            m_nFlags |= kFlagAlphaFadeOut;
        m_nFlags &= ~kFlagAlphaFadeIn;
        if (available & kFlagScaleFadeOut) {
            m_fCurScale = 1.0f;
            m_nFlags = (m_nFlags & ~kFlagScaleFadeIn) | kFlagScaleFadeOut;
            m_nScalePulseCount = kPulseHalfSwings;
        }
        changed = true;
    }
    // A stamp other than the last one, so the update is not skipped.
    if (changed)
        Update(static_cast<int32_t>(static_cast<uint32_t>(m_nLastUpdateStamp) - 2u), 0.0f);
}

// ---------------------------------------------------------------- update

int CGLevelObject::Update(int32_t stamp, float dt)
{
    // A second call with the same stamp does nothing and answers 1. An object reached twice in one
    // tick therefore advances only once.
    if (stamp == m_nLastUpdateStamp)
        return 1;
    m_nLastUpdateStamp = stamp;

    if (m_fVibroTime > 0.0f)
        m_fVibroTime -= dt;

    // A fade-out waits for the pulse that precedes it.
    if ((m_nFlags & kFlagAlphaFadeOut) && !(m_nFlags & kFlagScaleFadeOut)) {
        // Alpha drops by speed times dt, for example speed 2 and dt 0.1 give 0.2 per tick. At the
        // minimum it is clamped, and the fade flag is cleared through SetLogicFlags.
        m_fCurAlpha -= dt * m_fFadeAlphaSpeedOut;
        if (m_fCurAlpha < m_fMinAlphaValue) {
            m_fCurAlpha = m_fMinAlphaValue;
            SetLogicFlags(this, 0, kFlagAlphaFadeOut);
        }
    }
    // Alpha rises the same way, clamped at the maximum, and then the fade-in flag is cleared.
    if (m_nFlags & kFlagAlphaFadeIn) {
        m_fCurAlpha += dt * m_fFadeAlphaSpeedIn;
        if (m_fCurAlpha > m_fMaxAlphaValue) {
            m_fCurAlpha = m_fMaxAlphaValue;
            SetLogicFlags(this, 0, kFlagAlphaFadeIn);
        }
    }

    // An appearing object pulses once its alpha has risen.
    const uint32_t pulse = m_nFlags;
    // A scale fade-out pulses at once. A scale fade-in waits until the alpha fade-in has ended.
    if (((pulse & kFlagScaleFadeIn) && !(pulse & kFlagAlphaFadeIn)) || (pulse & kFlagScaleFadeOut)) {
        // An odd count shrinks toward 1.0 and an even count grows toward the peak. From 6: grow to
        // 1.2 (5), shrink to 1.0 (4), and so on until 0.
        if (m_nScalePulseCount & 1) {
            m_fCurScale -= dt * m_fFadeScaleSpeedOut;
            if (m_fCurScale <= 1.0f) {
                m_fCurScale = 1.0f;
                --m_nScalePulseCount;
            }
        } else {
            m_fCurScale += dt * m_fFadeScaleSpeedIn;
            if (m_fCurScale >= kPulsePeak) {
                m_fCurScale = kPulsePeak;
                --m_nScalePulseCount;
            }
        }
        // After the last half swing the scale fade-out hands over to the alpha fade-out in one
        // SetLogicFlags call. That order is what makes the fade-out wait for the pulse.
        if (m_nScalePulseCount < 1) {
            m_fCurScale = 1.0f;
            m_nScalePulseCount = 0;
            if (pulse & kFlagScaleFadeOut)
                SetLogicFlags(this, kFlagAlphaFadeOut, kFlagScaleFadeOut);
            // This tests the current flags, not the snapshot, because the call just above may have
            // changed them.
            if (m_nFlags & kFlagScaleFadeIn)
                SetLogicFlags(this, 0, kFlagScaleFadeIn);
        }
    }

    // The attached object gets the same stamp, and it is detached once it is no longer alive.
    if (m_pAttachedObject) {
        m_pAttachedObject->Update(stamp, dt);
        if (!m_pAttachedObject->IsAlive())
            DetachObject();
    }
    // 0 means the update ran, as opposed to the 1 for a repeated stamp.
    return 0;
}

// ---------------------------------------------------------------- events

void CGLevelObject::OnEvent(CGEvent* event)
{
    // A null event is ignored.
    if (!event)
        return;
    switch (event->GetEventID()) {
    case EGLEID_LogicEvent:
    // An event whose id says logic but whose type is not a logic event returns without being
    // marked processed.
    case EGLEID_AppearLOEvent: {
        // Both kinds carry the logic event's masks.
        auto* logic = dynamic_cast<CGLogicEvent*>(event);
        if (!logic)
            return;
        // The on-mask adds available bits and the off-mask removes them, with off winning. Current
        // flags are cut to the new mask before on/off are applied, so a bit dropped this way never
        // reaches OnFlagsChanged.
        m_nAvailableFlags = (m_nAvailableFlags | static_cast<uint32_t>(logic->m_nAvailableOn)) &
                            ~static_cast<uint32_t>(logic->m_nAvailableOff);
        m_nFlags &= m_nAvailableFlags;
        SetLogicFlags(this, static_cast<uint32_t>(logic->m_nOn), static_cast<uint32_t>(logic->m_nOff));
        // The appear template runs only after the flags, and so any fade they start, are in place.
        if (auto* appear = dynamic_cast<CGAppearLOEvent*>(event))
            RunAppearTemplate(this, appear->m_blAppear);
        event->SetProcessed(true);
        break;
    }
    case EGLEID_MoveEvent: {
        auto* move = dynamic_cast<CGMoveEvent*>(event);
        if (!move)
            return;
        // Command 0 sets each masked field and command 1 adds to the current value. Any other
        // command changes no field, yet the Z sort and the processed mark still happen.
        const bool add = move->m_nCmdID == 1;
        if (move->m_nCmdID == 0 || add) {
            if (move->m_nFieldMask & CGMoveEvent::kFieldPos) {
                const CGVector3 p = add ? GetPosition() + move->m_vPos : move->m_vPos;
                SetPosition(p.x, p.y, p.z);
            }
            if (move->m_nFieldMask & CGMoveEvent::kFieldScale) {
                const CGVector3 s = add ? GetScale() + move->m_vScale : move->m_vScale;
                SetScale(s.x, s.y, s.z);
            }
            if (move->m_nFieldMask & CGMoveEvent::kFieldAngleZ)
                SetAngleZ(add ? GetAngleZ() + move->m_fAngleZ : move->m_fAngleZ);
            if (move->m_nFieldMask & CGMoveEvent::kFieldVibroTime)
                m_fVibroTime = add ? m_fVibroTime + move->m_fVibroTime : move->m_fVibroTime;
        }
        // Re-sorting is left to the parent, fetched through GetParent and adopted.
        if (move->m_blSortByZ) {
            CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
            if (parent)
                parent->SortByZ(false);
        }
        event->SetProcessed(true);
        break;
    }
    case EGLEID_ChangePropertyEvent: {
        auto* change = dynamic_cast<CGChangePropertyEvent*>(event);
        if (!change)
            return;
        using E = CGChangePropertyEvent;
        // Pairs each change-event field bit with the matching string member on the object and on
        // the event, so one loop handles all eight.
        const struct {
            int32_t nBit;
            CGString CGLevelObject::*pTarget;
            CGString E::*pSource;
        } kFields[] = {
            {E::kFieldMouseCur, &CGLevelObject::m_strMouseCur, &E::m_strMouseCur},
            {E::kFieldMouseCurDisable, &CGLevelObject::m_strMouseCurDisable, &E::m_strMouseCurDisable},
            {E::kFieldEnableModalDialog, &CGLevelObject::m_strEnableModalDialog, &E::m_strEnableModalDialog},
            {E::kFieldDisableModalDialog, &CGLevelObject::m_strDisableModalDialog, &E::m_strDisableModalDialog},
            {E::kFieldEnableModalDlgVar, &CGLevelObject::m_strEnableModalDlgOnCloseVarName,
             &E::m_strEnableModalDlgOnCloseVarName},
            {E::kFieldDisableModalDlgVar, &CGLevelObject::m_strDisableModalDlgOnCloseVarName,
             &E::m_strDisableModalDlgOnCloseVarName},
            {E::kFieldEnableSound, &CGLevelObject::m_strEnableSound, &E::m_strEnableSound},
            {E::kFieldDisableSound, &CGLevelObject::m_strDisableSound, &E::m_strDisableSound},
        };
        for (const auto& field : kFields) {
            if (!(change->m_nFieldMask & field.nBit))
                continue;
            CGString& target = this->*field.pTarget;
            // Command 0 overwrites. Command 1 fills the field only when the object's string is
            // empty. Other commands leave it as it is.
            if (change->m_nCmdID == 0 || (change->m_nCmdID == 1 && !target.HasText()))
                target = change->*field.pSource;
        }
        // Stored as it stands: no frame path is recorded here.
        if (change->m_nFieldMask & E::kFieldInventoryCategory)
            m_nInventoryCategory = change->m_nInventoryCategory;
        event->SetProcessed(true);
        break;
    }
    default:
        break;
    }
}

// Answers false when there is no VM or no array. keep holds a reference on the array for the whole
// loop, and the count is read again on each pass.
bool CGLevelObject::FireEvents(CGEventArray* events)
{
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(GetLogicVM());
    if (!vm || !events)
        return false;
    auto* frame = dynamic_cast<CGLevelFrame*>(m_pLevelFrame);
    CRefPtr<CGEventArray> keep = CRefPtr<CGEventArray>::Share(events);
    for (int i = 0; i < events->GetCount(); ++i) {
        CRefPtr<CGLevelEvent> event = CRefPtr<CGLevelEvent>::Share(events->GetEvent(i));
        if (!event)
            continue;
        // The change stays in the event: commands that act on the object name
        // act on this object.
        if (event->m_nEventHandler == EGEHT_ToCurrentObject)
            event->m_strLOID.Assign(GetName());
        // Every event is sent with this object's frame as its context, and null entries are
        // skipped.
        vm->SendEvent(event.Get(), frame);
    }
    return true;
}

// Null when the object's frame is absent or is not a CGLevelFrame.
CGLogicVM* CGLevelObject::GetLogicVM() const
{
    auto* frame = dynamic_cast<CGLevelFrame*>(m_pLevelFrame);
    return frame ? frame->GetLogicVM() : nullptr;
}

// The position and keys are not used. An enabled object always sets its enabled cursor. A disabled
// one sets its disable cursor only when that string has text, and answers false otherwise.
bool CGLevelObject::UpdateMouseCursor(float, float, uint32_t)
{
    auto* frame = dynamic_cast<CGLevelFrame*>(m_pLevelFrame);
    if (!(m_nFlags & kFlagChangeMouseCursor) || !frame)
        return false;
    if (m_nFlags & kFlagEnable) {
        frame->SetMouseCursor(m_strMouseCur.c_str());
        return true;
    }
    if (!m_strMouseCurDisable.HasText())
        return false;
    frame->SetMouseCursor(m_strMouseCurDisable.c_str());
    return true;
}

// ---------------------------------------------------------------- click accessors

const char16_t* CGLevelObject::GetModalDialogTemplateName() const
{
    // The enabled flag picks which of the pair is answered, and an empty choice gives null.
    return NonEmpty((m_nFlags & kFlagEnable) ? m_strEnableModalDialog : m_strDisableModalDialog);
}

const char16_t* CGLevelObject::GetClickSoundName() const
{
    return NonEmpty((m_nFlags & kFlagEnable) ? m_strEnableSound : m_strDisableSound);
}

const char16_t* CGLevelObject::GetModalDlgOnCloseVarName() const
{
    return NonEmpty((m_nFlags & kFlagEnable) ? m_strEnableModalDlgOnCloseVarName : m_strDisableModalDlgOnCloseVarName);
}

// For an object named "door", enabled gives "door_e" and disabled gives "door_d".
CGString CGLevelObject::MakeModalDialogTextID() const
{
    CGString id(GetName());
    id.Append((m_nFlags & kFlagEnable) ? u"_e" : u"_d");
    return id;
}

void CGLevelObject::MoveToInitialPos() { SetPosition(m_vInitialPos.x, m_vInitialPos.y, m_vInitialPos.z); }

// Only the initial-place category records the frame's path. Other categories keep whatever path
// was stored before.
void CGLevelObject::SetInventoryCategory(int category)
{
    m_nInventoryCategory = category;
    if (category == InvCat_InitialPlaceItems && m_pLevelFrame) {
        CGString path;
        m_pLevelFrame->GetPath(path);
        m_strInitialPosFramePath = path;
    }
}

// ---------------------------------------------------------------- clearing and copying

void CGLevelObject::Clear()
{
    // Releases the event arrays, parent, frame and attached object, and resets position, hint and
    // flag state. Strings and fade speeds are left as they are.
    DropEventArray(m_pArrOnClickEvents);
    DropEventArray(m_pArrOnSetToCursorEvents);
    DropEventArray(m_pArrOnDropFromCursorEvents);
    AssignRef<CGLevelObject>(m_pParentObject, nullptr);
    AssignRef<IGLVCAPI>(m_pLevelFrame, nullptr);
    DetachObject();
    m_strInitialPosFramePath.Clear();
    m_vDragPosDelta = CGVector3{};
    m_vInitialPos = CGVector3{-10000.0f, -10000.0f, 0.0f};
    m_nInventoryCategory = InvCat_Default;
    m_fMinAlphaValue = 0.0f;
    m_nFlags = 0;
    m_fMaxAlphaValue = 1.0f;
    m_fVibroTime = 0.0f;
    m_vHintPos = CGVector3{};
    m_blHintPosEnable = false;
    m_nAvailableFlags = kDefaultAvailableFlags;
}

// Null or self is ignored. Event arrays are cloned, and a source without an array leaves this
// object's array in place.
void CGLevelObject::CopyCommonProperties(const CGLevelObject* source)
{
    if (!source || source == this)
        return;
    m_nFlags = source->m_nFlags;
    m_nAvailableFlags = source->m_nAvailableFlags;
    m_fCurAlpha = source->m_fCurAlpha;
    m_fFadeAlphaSpeedIn = source->m_fFadeAlphaSpeedIn;
    m_fFadeAlphaSpeedOut = source->m_fFadeAlphaSpeedOut;
    m_fCurScale = source->m_fCurScale;
    m_fFadeScaleSpeedIn = source->m_fFadeScaleSpeedIn;
    m_fFadeScaleSpeedOut = source->m_fFadeScaleSpeedOut;
    m_nScalePulseCount = source->m_nScalePulseCount;
    m_fMaxAlphaValue = source->m_fMaxAlphaValue;
    m_fMinAlphaValue = source->m_fMinAlphaValue;
    m_fVibroTime = source->m_fVibroTime;
    m_nInventoryCategory = source->m_nInventoryCategory;
    m_strMouseCur = source->m_strMouseCur;
    m_strMouseCurDisable = source->m_strMouseCurDisable;
    m_strDisableModalDialog = source->m_strDisableModalDialog;
    m_strEnableModalDialog = source->m_strEnableModalDialog;
    m_strEnableModalDlgOnCloseVarName = source->m_strEnableModalDlgOnCloseVarName;
    m_strDisableModalDlgOnCloseVarName = source->m_strDisableModalDlgOnCloseVarName;
    m_strDisableSound = source->m_strDisableSound;
    m_strEnableSound = source->m_strEnableSound;
    m_nViewMode = source->m_nViewMode;
    m_vHintPos = source->m_vHintPos;
    m_blHintPosEnable = source->m_blHintPosEnable;
    m_vDragPosDelta = source->m_vDragPosDelta;
    m_vInitialPos = source->m_vInitialPos;
    m_strInitialPosFramePath = source->m_strInitialPosFramePath;
    CloneEventArray(m_pArrOnClickEvents, source->m_pArrOnClickEvents);
    CloneEventArray(m_pArrOnSetToCursorEvents, source->m_pArrOnSetToCursorEvents);
    CloneEventArray(m_pArrOnDropFromCursorEvents, source->m_pArrOnDropFromCursorEvents);
}

} // namespace QX20
