// What a frame does while its level runs: the tick, drawing, fades, delayed
// closing, the lock with its dialog, the events a frame acts on itself, and
// the operations the level applies to whole trees.

#include "level/level_frame.h"

#include <cmath>
#include <string_view>

#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Objects that need a tick even when nothing else moves them.
constexpr uint32_t kTickFlags =
    kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn | kFlagAlphaFadeOut | kFlagWantTU;
// ShowLock forces these bits on for the lock object; HideLock clears the ones that are both set
// and available.
constexpr uint32_t kLockBits = kFlagVisible | kFlagEnable | kFlagCatchUI;
constexpr int32_t kBalloonTypeId = 29;
constexpr const char16_t* kLockObjectName = u"_lock";
constexpr const char16_t* kLockBalloonName = u"__blmsg_lock";

// A null name never matches. Names are compared by content, not by pointer.
bool IsNamed(const CGLevelObject* object, const char16_t* name)
{
    const char16_t* own = object->GetName();
    return own != nullptr && std::u16string_view(own) == name;
}

// Only objects with a fade or want-tick flag, a running vibration, or an attached object get
// Update in OnTimeUpdate; the rest are skipped.
bool NeedsTick(const CGLevelObject* object)
{
    return (object->m_nFlags & kTickFlags) != 0 || object->m_fVibroTime > 0.0f ||
           object->GetAttachedObject() != nullptr;
}

} // namespace

// ---- whole-tree operations

template <class Fn>
void CGLevelFrame::ForEachObject(Fn&& fn, bool withChildren)
{
    // The frame's own objects are visited first, then each child frame depth-first, which always
    // passes true so the whole subtree is covered.
    for (int i = 0; i < GetChildCount(); ++i) {
        fn(m_arrObjects.ObjectAt(static_cast<uint32_t>(i)));
    }
    if (withChildren) {
        for (int i = 0; i < GetFrameCount(); ++i) {
            PeekFrame(i)->ForEachObject(fn, true);
        }
    }
}

void CGLevelFrame::ResetObjects()
{
    ForEachObject([](CGLevelObject* o) { o->Reset(); }, true);
}

void CGLevelFrame::PauseSounds(bool withChildren)
{
    ForEachObject([](CGLevelObject* o) { o->PauseSounds(); }, withChildren);
}

void CGLevelFrame::ResumeSounds(bool withChildren)
{
    ForEachObject([](CGLevelObject* o) { o->ResumeSounds(); }, withChildren);
}

void CGLevelFrame::RefreshObjects()
{
    ForEachObject([](CGLevelObject* o) { o->Relocalise(); }, true);
}

// An on-demand frame is marked pending so its next Draw reloads it through LoadResources. Child
// frames are always visited, whatever this frame's mode.
void CGLevelFrame::OnFreeResources(CQXRenderer* renderer, EDXResourceType kind)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        m_arrObjects.ObjectAt(static_cast<uint32_t>(i))->OnReleaseResources(renderer, kind);
    }
    if (m_blOnDemandLoading) {
        m_blResourcesPending = true;
    }
    for (int i = 0; i < GetFrameCount(); ++i) {
        PeekFrame(i)->OnFreeResources(renderer, kind);
    }
}

void CGLevelFrame::OnRecreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // An on-demand frame reloads through LoadResources when it is next shown.
    if (!m_blOnDemandLoading) {
        for (int i = 0; i < GetChildCount(); ++i) {
            m_arrObjects.ObjectAt(static_cast<uint32_t>(i))->OnCreateResources(renderer, kind);
        }
    }
    // Child frames decide for themselves, so on-demand children under an eager parent still wait
    // for their own Draw.
    for (int i = 0; i < GetFrameCount(); ++i) {
        PeekFrame(i)->OnRecreateResources(renderer, kind);
    }
}

void CGLevelFrame::LoadResources()
{
    if (!m_blOnDemandLoading || !m_blResourcesPending) {
        return;
    }
    // The pending flag is cleared before loading, so further calls return at once until
    // OnFreeResources sets it again.
    m_blResourcesPending = false;
    // Without a level, CreateDeviceResources is called with a null renderer and a null sound
    // manager.
    CQXRenderer* renderer = m_pLevel != nullptr ? m_pLevel->PeekRenderer() : nullptr;
    CGSndManager* sound = m_pLevel != nullptr ? m_pLevel->PeekSoundManager() : nullptr;
    if (renderer != nullptr) {
        renderer->SetDataFolder();
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        m_arrObjects.ObjectAt(static_cast<uint32_t>(i))->CreateDeviceResources(renderer, sound);
    }
}

// ---- fades, closing, locking

void CGLevelFrame::StartFadeIn(float speed)
{
    // Alpha rises by speed per second in OnTimeUpdate, so a speed of 2 reaches full alpha in 0.5
    // s. Without the fade flag, the frame is opaque at once.
    if ((m_nFlags & kFrameAlphaFadeIn) != 0) {
        m_nFadeState = kFrameFadingIn;
        m_fAlpha = 0.0f;
        m_fFadeInAlphaSpeed = speed;
    } else {
        m_nFadeState = kFrameFadeNone;
        m_fAlpha = 1.0f;
    }
}

void CGLevelFrame::StartFadeOut(float speed)
{
    // Mirrors StartFadeIn: alpha falls from 1 at speed per second, or drops straight to 0 without
    // the fade-out flag.
    if ((m_nFlags & kFrameAlphaFadeOut) != 0) {
        m_nFadeState = kFrameFadingOut;
        m_fAlpha = 1.0f;
        m_fFadeOutAlphaSpeed = speed;
    } else {
        m_nFadeState = kFrameFadeNone;
        m_fAlpha = 0.0f;
    }
}

void CGLevelFrame::CloseNow()
{
    // A negative timer stops the countdown in OnTimeUpdate, so a pending delayed close cannot fire
    // a second time.
    m_fCloseTimer = -1.0f;
    if (m_pLogicVM == nullptr) {
        return;
    }
    // The made event starts with count 1. The VM gets it with the stored path, and this frame
    // drops its own reference afterwards.
    CGCmdEvent* event = CGCmdEvent::MakeSetActiveFrame();
    event->m_strFrameID.Assign(m_strOnCloseSetActiveFramePath.c_str());
    m_pLogicVM->SendEvent(event, this);
    event->Release();
}

void CGLevelFrame::ShowLock()
{
    // FindChild hands back a counted reference, which is released once the flags are set.
    if (CGLevelObject* lock = FindChild(kLockObjectName)) {
        lock->m_nAvailableFlags |= kLockBits;
        const uint32_t before = lock->m_nFlags;
        // Earlier flags survive only where still available, and the lock bits are forced on.
        // OnFlagsChanged receives just the bits newly set: if only Visible was set before, it gets
        // Enable and CatchUI.
        lock->m_nFlags = (before & lock->m_nAvailableFlags) | kLockBits;
        lock->OnFlagsChanged(kLockBits & ~before, 0);
        lock->Release();
    }
    // The dialog waits one fade-in duration: at speed 4, OnTimeUpdate shows it after 0.25 s.
    m_fLockTimer = 1.0f / m_fFadeInAlphaSpeed;
}

void CGLevelFrame::HideLock()
{
    CGLevelObject* lock = FindChild(kLockObjectName);
    if (lock == nullptr) {
        return;
    }
    // Only bits that are set and available are cleared and reported, so OnFlagsChanged never hears
    // of bits that were already off.
    const uint32_t cleared = lock->m_nFlags & kLockBits & lock->m_nAvailableFlags;
    lock->m_nFlags &= ~cleared;
    lock->OnFlagsChanged(0, cleared);
    lock->Release();
}

void CGLevelFrame::ShowLockedDialog()
{
    if (m_pLogicVM == nullptr) {
        return;
    }
    // This fixed point is used when the frame has no lock object.
    CGVector3 point{300.0f, 300.0f, 0.0f};
    if (CGLevelObject* lock = FindChild(kLockObjectName)) {
        point = lock->GetPosition();
        lock->Release();
    }
    // The balloon is named so that OnTimeUpdate can spot its removal and close the frame.
    m_pLogicVM->ShowDefaultDialog(m_strLockedDialogText.c_str(), m_strLockedDialogId.c_str(), point.x, point.y,
                                  nullptr, false, false, kLockBalloonName);
}

// ---- tick and drawing

void CGLevelFrame::OnTimeUpdate(int32_t stamp, float dt, bool recurse, bool dropDead)
{
    // For a hidden frame nothing advances: no objects, variables, child frames, fades or timers.
    if (!m_blVisible || m_pLevel == nullptr) {
        return;
    }
    bool lockBalloonGone = false;
    // Walking backwards means removing the object at i does not shift the indexes still to be
    // visited.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        // The list can shrink under an update that removes objects.
        if (i >= GetChildCount()) {
            continue;
        }
        CGLevelObject* object = m_arrObjects.ObjectAt(static_cast<uint32_t>(i));
        if (NeedsTick(object)) {
            object->Update(stamp, dt);
        }
        // If Update changed the list, the slot may now hold a different object, so the liveness
        // check is skipped for it.
        if (i >= GetChildCount() || m_arrObjects.ObjectAt(static_cast<uint32_t>(i)) != object) {
            continue;
        }
        // Dead objects are removed only when the caller asks for it and the level is enabled.
        if (dropDead && m_pLevel->m_blEnabled && !object->IsAlive()) {
            // Losing the lock balloon closes the frame at the end of this tick, unless a close
            // timer is running.
            if (object->GetTypeID() == kBalloonTypeId && IsNamed(object, kLockBalloonName)) {
                lockBalloonGone = true;
            }
            object->Clear();
            m_arrObjects.RemoveObjectAt(static_cast<uint32_t>(i));
        }
    }
    for (int i = 0; i < GetVariableCount(); ++i) {
        CGBasicLogicVariable* variable = PeekVariable(i);
        if (variable->WantsTimeUpdate()) {
            variable->OnTimeUpdate(stamp, dt);
        }
    }
    if (recurse) {
        for (int i = 0; i < GetFrameCount(); ++i) {
            PeekFrame(i)->OnTimeUpdate(stamp, dt, true, dropDead);
        }
    }
    // Once it expires, the timer is set to -1, so the locked dialog is shown only once per
    // ShowLock.
    if (m_fLockTimer > 0.0f) {
        m_fLockTimer -= dt;
        if (m_fLockTimer <= 0.0f) {
            m_fLockTimer = -1.0f;
            if ((m_nFlags & kFrameLocked) != 0 && m_nFadeState != kFrameFadingOut) {
                ShowLockedDialog();
            }
        }
    }
    // At alpha 0.3, speed 2 and dt 0.1, alpha becomes 0.5. Alpha is clamped at 1, or at 0 when
    // fading out, and the fade then ends.
    if (m_nFadeState == kFrameFadingIn) {
        m_fAlpha += dt * m_fFadeInAlphaSpeed;
        if (m_fAlpha >= 1.0f) {
            m_fAlpha = 1.0f;
            m_nFadeState = kFrameFadeNone;
        }
    } else if (m_nFadeState == kFrameFadingOut) {
        m_fAlpha -= dt * m_fFadeOutAlphaSpeed;
        if (m_fAlpha <= 0.0f) {
            m_fAlpha = 0.0f;
            m_nFadeState = kFrameFadeNone;
        }
    }
    // With a timer of 0.5 and dt 0.2, the frame closes on the third tick (0.3, 0.1, then -0.1).
    // CloseNow resets the timer to -1.
    if (m_fCloseTimer >= 0.0f) {
        m_fCloseTimer -= dt;
        if (m_fCloseTimer <= 0.0f) {
            CloseNow();
        }
    } else if (lockBalloonGone) {
        CloseNow();
    }
}

void CGLevelFrame::Draw(CQXRenderer* renderer)
{
    if (!m_blVisible) {
        return;
    }
    // The parent draws first, underneath this frame, and does the same with its own parent if it
    // is also set to draw with its parent.
    if (m_blDrawWithParent && m_pParentFrame != nullptr) {
        m_pParentFrame->Draw(renderer);
    }
    // This reloads on-demand resources released by OnFreeResources before any object draws.
    if (m_blOnDemandLoading && m_blResourcesPending) {
        LoadResources();
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(static_cast<uint32_t>(i));
        if (IsObjectShown(object)) {
            object->Draw(renderer);
        }
    }
    // Held objects lie over every object of the frame.
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(static_cast<uint32_t>(i));
        if (IsObjectShown(object) && object->GetAttachedObject() != nullptr) {
            object->DrawAttachedObject(renderer);
        }
    }
}

// ---- events a frame acts on itself

void CGLevelFrame::OnEvent(CGEvent* event)
{
    if (event == nullptr) {
        return;
    }
    switch (event->GetEventID()) {
    case EGLEID_CmdEvent: {
        auto* command = static_cast<CGCmdEvent*>(event);
        switch (command->m_nCmdID) {
        case EGCEC_CloseFrame:
            // An argument near zero closes now. Otherwise it is a delay in seconds, and a
            // non-empty Arg1 replaces the frame to activate on close.
            if (std::fabs(command->m_fFloatArg) <= 0.00001f) {
                CloseNow();
            } else {
                if (command->m_strArg1.HasText()) {
                    m_strOnCloseSetActiveFramePath.Assign(command->m_strArg1.c_str());
                }
                m_fCloseTimer = command->m_fFloatArg;
            }
            break;
        case EGCEC_LockFrame:
            // Locking only sets the flag and the close path; the lock object is not shown here.
            if (command->m_strArg1.HasText()) {
                m_strOnCloseSetActiveFramePath.Assign(command->m_strArg1.c_str());
            }
            m_nFlags |= kFrameLocked;
            break;
        case EGCEC_UnlockFrame:
            // Unlocking also hides the lock object, limited to its available bits.
            m_nFlags &= ~kFrameLocked;
            HideLock();
            break;
        default:
            break;
        }
        // No command addressed to a frame goes on to the client handler.
        event->SetProcessed(true);
        break;
    }
    case EGLEID_CounterEvent: {
        auto* counter = static_cast<CGCounterEvent*>(event);
        // The variable comes back counted and is released below. Only a counter marks the event
        // processed, even when the op code is neither 0 nor 1.
        CGBasicLogicVariable* variable = FindVariable(counter->m_strLOID.c_str());
        if (variable == nullptr) {
            break;
        }
        if (variable->GetKind() == EGLVK_Counter) {
            auto* refCounter = static_cast<CGRefCounterLogicVariable*>(variable);
            if (counter->m_nOpCode == 0) {
                refCounter->AddToCounter(counter->m_nValue);
            } else if (counter->m_nOpCode == 1) {
                refCounter->SetCounter(counter->m_nValue);
            }
            event->SetProcessed(true);
        }
        variable->Release();
        break;
    }
    case EGLEID_LogicVarEvent: {
        auto* logic = static_cast<CGLogicVarEvent*>(event);
        // Using |= makes sure every listed name is applied. The event counts as processed if any
        // one of them was found.
        bool found = ApplyVariableOp(logic->m_strLOID.c_str(), logic->m_nCmdID, logic->m_blValue);
        for (uint32_t i = 0; i < logic->m_arrStrLOIDS.GetCount(); ++i) {
            found |= ApplyVariableOp(logic->m_arrStrLOIDS.GetText(i), logic->m_nCmdID, logic->m_blValue);
        }
        if (found) {
            event->SetProcessed(true);
        }
        break;
    }
    // The event is marked processed even when there is no VM to run it.
    case EGLEID_ISpyEvent:
        if (m_pLogicVM != nullptr) {
            m_pLogicVM->ExecRuleEvent(this, event);
        }
        event->SetProcessed(true);
        break;
    default:
        break;
    }
}

} // namespace QX20
