// The rule engine's lifecycle, its tick, the rule search and execution, the
// silhouette items and the name-stem search.

#include "level/logic_vm.h"

#include <new>
#include <string>

#include "level/event.h"
#include "level/event_array.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm_names.h"
#include "level/sys_handler.h"
#include "level/user_handler.h"

namespace QX20 {

namespace {

// Shown for the name-stem search: visible or fading.
constexpr uint32_t kShownMask = kFlagVisible | kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn | kFlagAlphaFadeOut;
// What the ready-rule search asks of objects.
constexpr uint32_t kReadyMask = kFlagAutoLogic | kFlagEnable;

// The text between the last two '_' of the name equals the stem exactly.
bool StemMatches(const char16_t* name, const CGString& stem)
{
    // A null name never matches.
    if (!name)
        return false;
    // Keeps the last two underscores seen. For "obj_key_2" and stem "key", before points at the
    // first '_' and last at the second, so n = 3 and "key" is compared. A name with fewer than two
    // underscores, such as "key_2", leaves before null and fails.
    const char16_t* last = nullptr;
    const char16_t* before = nullptr;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u'_') {
            before = last;
            last = p;
        }
    }
    if (!before)
        return false;
    // n is the count of characters strictly between the two underscores. Two adjacent underscores
    // give n = 0, which matches only an empty stem.
    const int n = static_cast<int>(last - before - 1);
    return n == stem.GetLength() && (n == 0 || std::char_traits<char16_t>::compare(before + 1, stem.c_str(), n) == 0);
}

// An object counts for the stem search while it is visible or in any scale or alpha fade, so an
// item that is fading in or out still matches.
bool IsShownForStem(const CGLevelObject* object) { return (object->m_nFlags & kShownMask) != 0; }

} // namespace

CGLogicVM::CGLogicVM() = default;

// Reset releases both trees and the hover, cursor and active frame references, and deletes every
// sys handler.
CGLogicVM::~CGLogicVM() { Reset(); }

void CGLogicVM::Indent() const
{
    if (m_blLogging)
        LogIndent();
}

void CGLogicVM::Unindent() const
{
    if (m_blLogging)
        LogUnindent();
}

// ---------------------------------------------------------------- lifecycle

bool CGLogicVM::Bind(CGLevelFrame* rootFrame, CGLevelFrame* templatesFrame)
{
    // The scenario, drag and text-help logs are cleared only when logging is on.
    if (m_blLogging) {
        ResetLogFile(kScenarioLog, false);
        ResetLogFile(kDragLogicLog, false);
        ResetLogFile(kTextHelpLog, false);
    }
    // Each old tree is unhooked from this VM before its reference is dropped. Unlike Reset, the
    // hover, cursor and active frame references are kept.
    for (CGLevelFrame** tree : {&m_pTemplatesFrame, &m_pRootFrame}) {
        if (*tree) {
            (*tree)->SetLogicVM(nullptr);
            ReleaseAndNull(*tree);
        }
    }
    // A missing tree makes the result false, but the other tree is still bound.
    bool ok = rootFrame && templatesFrame;
    AssignRef(m_pTemplatesFrame, templatesFrame);
    // SetLogicVM is evaluated before && ok, so each present tree is hooked even after an earlier
    // failure.
    if (templatesFrame)
        ok = templatesFrame->SetLogicVM(this) && ok;
    AssignRef(m_pRootFrame, rootFrame);
    if (rootFrame)
        ok = rootFrame->SetLogicVM(this) && ok;
    // Binding re-enables UI logic and restarts auto hints from the full wait.
    m_blUILogicEnabled = true;
    m_blAutoHintEnabled = true;
    m_nAutoHintState = kAutoHintWaitFull;
    m_nTextHelpCounter = 0;
    return ok;
}

void CGLogicVM::Reset()
{
    ReleaseAndNull(m_pHoverObject);
    ReleaseAndNull(m_pCursorObject);
    ReleaseAndNull(m_pActiveFrame);
    for (CGLevelFrame** tree : {&m_pTemplatesFrame, &m_pRootFrame}) {
        if (*tree) {
            (*tree)->SetLogicVM(nullptr);
            ReleaseAndNull(*tree);
        }
    }
    m_arrSysHandlers.DeleteAll();
    // The user handler pointer is only forgotten, not deleted.
    m_pUserHandler = nullptr;
    m_nMouseEventCount = 0;
    m_nHoverStamp = 0;
}

void CGLogicVM::PrepareSave()
{
    // The held object goes back to its home frame or the root first, so it is saved in place
    // rather than on the cursor. Each handler is then finished with its own index.
    DetachCursorObject();
    for (int i = 0; i < GetSysHandlerCount(); ++i)
        GetSysHandler(i)->Finish(i);
}

void CGLogicVM::SetActiveFrame(CGLevelFrame* frame)
{
    // The shared reference keeps the old frame alive through its close events and after AssignRef
    // drops the VM's own reference.
    CRefPtr<CGLevelFrame> previous = CRefPtr<CGLevelFrame>::Share(m_pActiveFrame);
    // Transition events run only between two real frames. Order: close events on the old frame,
    // then activation events on the new one. A first activation or a switch to null sends none.
    if (previous && frame) {
        if (previous->m_pOnCloseEvents)
            previous->m_pOnCloseEvents->SendAll(this, previous.Get());
        if (frame->m_pOnAciveEvents)
            frame->m_pOnAciveEvents->SendAll(this, frame);
        // A close-up drawn over its parent fades out over the new frame.
        if (previous->m_blDrawWithParent && (previous->m_nFlags & kFrameAlphaFadeOut)) {
            // The level keeps the closing frame so it can go on drawing while it fades out over
            // the new one.
            if (CGLevel* level = previous->PeekLevel())
                level->AddClosingFrame(previous.Get());
            previous->StartFadeOut(previous->m_fFadeOutAlphaSpeed);
        }
        if (frame->m_nFlags & kFrameAlphaFadeIn)
            frame->StartFadeIn(frame->m_fFadeInAlphaSpeed);
    }
    AssignRef(m_pActiveFrame, frame);
    // Silhouette items are checked again against the new active frame.
    UpdateSilhouetteItems();
}

bool CGLogicVM::AddSysHandler(CGSysHandler* handler)
{
    // The VM owns each added handler. If storing fails, the handler is deleted, so the caller must
    // not use the pointer after a false return.
    if (!handler)
        return false;
    if (!m_arrSysHandlers.Add(handler)) {
        delete handler;
        return false;
    }
    return true;
}

CGSysHandler* CGLogicVM::GetSysHandler(int index) const
{
    return index >= 0 ? m_arrSysHandlers.PtrAt(static_cast<uint32_t>(index)) : nullptr;
}

void CGLogicVM::DrawOverlay(CQXRenderer* renderer)
{
    // Handlers draw in index order, and the held object draws last, on top.
    for (int i = 0; i < GetSysHandlerCount(); ++i)
        GetSysHandler(i)->Draw(renderer);
    if (m_pCursorObject)
        m_pCursorObject->Draw(renderer);
}

bool CGLogicVM::GetLevelVariable(const char16_t* name) const
{
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    // Reads false when there is no root frame or the root has no level.
    return level && level->GetLevelVariable(name);
}

void CGLogicVM::NotifyRootListeners()
{
    if (m_pRootFrame)
        m_pRootFrame->NotifyCmdListeners(0);
}

// ---------------------------------------------------------------- the tick

bool CGLogicVM::OnTimeUpdate(int32_t stamp, float dt)
{
    // The held object is updated before any rule runs.
    if (m_pCursorObject)
        m_pCursorObject->Update(stamp, dt);

    bool ran = false;
    CGLevelFrame* found = nullptr;
    // At most one rule runs per tick. The found frame arrives with a reference, which Adopt takes
    // over.
    if (CGLogicPredicate* rule = FindReadyPredicate(&found)) {
        CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Adopt(found);
        Log(u"OnTimeUpdate(): preparing for execute predicate <%s>...", rule->GetName());
        // The rule sees the held object in its place; it returns to the
        // cursor afterwards unless the rule hid it or dropped it.
        CRefPtr<CGLevelObject> held;
        CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(m_pRootFrame);
        if (m_pCursorObject) {
            // Listener notification is muted while the held object is taken off the cursor.
            if (root)
                root->m_blNotifyListeners = false;
            held = CRefPtr<CGLevelObject>::Share(m_pCursorObject);
            DetachCursorObject();
            // Set after the detach, because DetachCursorObject clears it. If the rule itself drops
            // the object, that clears the flag again, and the object is then not reattached.
            m_blReattachCursorObject = true;
            if (root)
                root->m_blNotifyListeners = true;
        }
        ran = ExecPredicate(frame.Get(), rule);
        if (held) {
            // Reattachment needs all four: the object is still visible, nothing else was attached
            // meanwhile, no drop happened, and a root exists.
            if ((held->m_nFlags & kFlagVisible) && !m_pCursorObject && m_blReattachCursorObject && root) {
                root->m_blNotifyListeners = false;
                AttachCursorObject(held.Get(), root.Get());
                root->m_blNotifyListeners = true;
            }
            held.Reset();
            m_blReattachCursorObject = false;
        }
    }

    // Auto hints advance only outside advanced mode; sys handlers are ticked on every call.
    if (!m_blAdvancedMode)
        UpdateAutoHints(dt);
    UpdateSysHandlers(stamp, dt);
    return ran;
}

void CGLogicVM::UpdateAutoHints(float dt)
{
    m_fAutoHintTimer += dt;
    // With a 20 s delay, the full wait lasts 20 s and the short wait 0.15 × 20 = 3 s. The timer is
    // zeroed when a step fires, so any overshoot is dropped.
    switch (m_nAutoHintState) {
    case kAutoHintWaitFull:
    case kAutoHintWaitShort: {
        const float due = m_nAutoHintState == kAutoHintWaitFull ? m_fAutoHintDelay : 0.15f * m_fAutoHintDelay;
        if (m_fAutoHintTimer >= due) {
            m_fAutoHintTimer = 0.0f;
            StartAutoHintRound();
            m_nAutoHintState = kAutoHintInRound;
        }
        break;
    }
    // Within a round, one hint advances per interval. When NextAutoHint reports no more, the round
    // ends and the full wait begins again.
    case kAutoHintInRound:
        if (m_fAutoHintTimer >= m_fAutoHintInterval) {
            m_fAutoHintTimer = 0.0f;
            if (!NextAutoHint())
                m_nAutoHintState = kAutoHintWaitFull;
        }
        break;
    // Any other state only accumulates the timer.
    default:
        break;
    }
}

void CGLogicVM::UpdateSysHandlers(int32_t stamp, float dt)
{
    // Walking from the end means taking handler i does not shift the handlers still to be visited.
    for (int i = GetSysHandlerCount() - 1; i >= 0; --i) {
        // An Update may remove handlers. When the count has shrunk below i, that index is skipped.
        if (i >= GetSysHandlerCount())
            continue;
        CGSysHandler* handler = GetSysHandler(i);
        handler->Update(stamp, i, dt);
        if (handler->IsFinished())
            delete m_arrSysHandlers.Take(static_cast<uint32_t>(i));
    }
}

// ---------------------------------------------------------------- rules

CGLogicPredicate* CGLogicVM::FindReadyPredicate(CGLevelFrame** outFrame)
{
    if (outFrame)
        *outFrame = nullptr;
    // Frames are visited from the active frame upwards. The first ready rule of the innermost
    // frame wins, in index order.
    CGLevelFrame* walk = m_pActiveFrame;
    while (CGLevelFrame* frame = NextFrameUp(walk)) {
        for (int i = 0; i < frame->GetPredicateCount(); ++i) {
            CGLogicPredicate* rule = frame->GetPredicate(i);
            if (IsPredicateReady(rule, frame)) {
                // The caller receives the frame's reference; without an out pointer it is released
                // here.
                if (outFrame)
                    *outFrame = frame;
                else
                    frame->Release();
                return rule;
            }
        }
        // Each frame that offered no ready rule has its reference released.
        frame->Release();
    }
    return nullptr;
}

bool CGLogicVM::IsPredicateReady(CGLogicPredicate* rule, CGLevelFrame* frame)
{
    // Searchability is checked here; whether the rule is enabled is checked only in ExecPredicate.
    if (!rule || !frame || !rule->IsSearchable())
        return false;
    for (int i = 0; i < rule->GetLeftCount(); ++i) {
        // A left letter must bind to an object that has both the auto-logic and enable flags. One
        // failure resets every letter, so partial bindings do not linger. On success the letters
        // stay bound for ExecPredicate.
        if (!rule->GetLeft(i)->Resolve(frame, kReadyMask, true)) {
            rule->ResetLetters();
            return false;
        }
    }
    return true;
}

bool CGLogicVM::ExecPredicate(CGLevelFrame* frame, CGLogicPredicate* rule)
{
    // A disabled rule does nothing and reports false.
    if (!frame || !rule || !rule->IsEnabled())
        return false;
    // Keeps the frame alive while the rule's events run, since they may change frames.
    CRefPtr<CGLevelFrame> keep = CRefPtr<CGLevelFrame>::Share(frame);
    Log(u"ExecPredicate( <%s> ) started...", rule->GetName());
    Indent();

    int objectLetters = 0;
    for (int i = 0; i < rule->GetLeftCount(); ++i) {
        CGLetter* letter = rule->GetLeft(i);
        // Letters already bound by the ready search are reused; only unbound ones are resolved
        // now.
        if (!letter->IsResolved() && !letter->Resolve(frame, kReadyMask, true)) {
            rule->ResetLetters();
            Log(u"\tError: Cant resolve left-part letter <%s>...", NameOf(letter));
            Unindent();
            return false;
        }
        if (CGBasicLogicVariable* variable = letter->GetVariable()) {
            Log(u"\tExec left: variable [%s]->SetValue( FALSE )...", variable->GetName().c_str());
            // A left variable is consumed: it reads false after the rule runs.
            variable->SetValue(false);
        } else if (CGLevelObject* object = letter->GetObject()) {
            Log(u"\tExec left: object [%s]->SetActual( FALSE )...", NameOf(object));
            SetLogicFlags(object, 0, kActualStateBits);
            ++objectLetters;
        }
    }
    // A pair rule has done what its text hint asked for.
    if (objectLetters >= 2) {
        if (CGLevel* level = frame->PeekLevel()) {
            CGString id;
            frame->GetPath(id);
            id.AppendChar(u'{');
            id.Append(rule->GetName());
            id.AppendChar(u'}');
            level->DelTextHint(id.c_str());
        }
    }

    // Right letters run after left ones, so a letter on both sides ends with the value the right
    // side gives it.
    for (int i = 0; i < rule->GetRightCount(); ++i)
        ExecRightLetter(frame, rule, rule->GetRight(i));

    // Events are sent after all letter states have changed.
    SendRuleEvents(frame, rule);

    if (m_pUserHandler)
        m_pUserHandler->OnPredicateExecuted(rule);
    // Letters are unbound so the next search binds afresh. A one-time rule is disabled after its
    // first run.
    rule->ResetLetters();
    if (rule->m_nPredicateFlags & EGPF_OneTime)
        rule->SetEnabled(false);
    Unindent();
    Log(u"ExecPredicate( <%s> ) ended...\n", rule->GetName());
    // True whenever the rule ran, even if some right letters found nothing.
    return true;
}

void CGLogicVM::ExecRightLetter(CGLevelFrame* frame, CGLogicPredicate* rule, CGLetter* right)
{
    // A right letter named like a left one reuses its binding and negation.
    CGLetter* used = rule->FindLeftLetterForObject(right->GetName());
    // An unmatched right letter resolves with mask 0, so it asks no flags of its object.
    if (!used) {
        used = right;
        right->Resolve(frame, 0, false);
    }
    if (CGBasicLogicVariable* variable = used->GetVariable()) {
        Log(u"\tExec right: variable [%s]->SetValue( TRUE )...", variable->GetName().c_str());
        // Negation comes from the letter actually used, which is the left letter when the names
        // match.
        variable->SetValue(!used->IsNegated());
        return;
    }
    if (CGLevelObject* object = used->GetObject()) {
        Log(u"\tExec right: object [%s]->SetActual( TRUE )...", NameOf(object));
        if (used->IsNegated())
            SetLogicFlags(object, 0, kActualStateBits);
        else
            SetLogicFlags(object, kActualStateBits, 0);
        return;
    }
    const char16_t* name = right->GetName();
    // An unbound simple letter with a non-empty name creates a plain variable with that name in
    // the rule's frame, so later rules can read it.
    if (right->GetKind() == EGLetterKind_Simple && name && *name) {
        CRefPtr<CGBasicLogicVariable> variable =
            CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
        if (variable) {
            variable->SetName(name);
            variable->SetValue(!right->IsNegated());
            frame->AddVariable(variable.Get());
        }
        Log(u"\tExec right: letter <%s> is not found, => add to frame as logic var <%s>...", name, frame->GetName());
        return;
    }
    // An unbound letter of any other kind only logs.
    Log(u"\tExec right: letter <%s> is not found, => CAN'T ADD to frame as logic var <%s>, because the letter is not "
        u"simple ...",
        NameOf(right), frame->GetName());
}

void CGLogicVM::SendRuleEvents(CGLevelFrame* frame, CGLogicPredicate* rule)
{
    Log(u"\tSend events:");
    Indent();
    for (int i = 0; i < rule->m_arrPredicateEvents.GetCount(); ++i) {
        // The event is held by reference for the duration of its send.
        CRefPtr<CGLevelEvent> event = CRefPtr<CGLevelEvent>::Share(rule->m_arrPredicateEvents.GetAt(i));
        if (!event)
            continue;
        // For these events, left letters are searched before right ones. A letter bound to a
        // variable receives nothing.
        if (event->m_nEventHandler == EGEHT_ToLOID && event->m_blLOIDVariable) {
            // The event's object name names one of the rule's letters.
            const char16_t* loid = event->m_strLOID.c_str();
            CGLetter* letter = rule->FindLeftLetter(loid);
            if (!letter)
                letter = rule->FindRightLetter(loid);
            if (!letter) {
                if (event->m_strLOID.HasText())
                    Log(u"\tSend events error: Cant resolve letter for event variable <%s>...", loid);
                else
                    Log(u"\tSend events error: Cant resolve letter for event variable...");
            } else if (CGLevelObject* object = letter->GetObject()) {
                SendEventToObject(event.Get(), object);
            }
            // Events addressed through a letter are never sent to the frame.
            continue;
        }
        SendEvent(event.Get(), frame);
    }
    Unindent();
}

// ---------------------------------------------------------------- the object on the cursor

void CGLogicVM::SetCursorVariable(CGLevelObject* object, bool value)
{
    if (!m_pRootFrame || !object)
        return;
    // For an object named "key", the root variable "OnSetObjToCursor_key" is set, if such a
    // variable exists.
    CGString name(u"OnSetObjToCursor_");
    name.Append(object->GetName());
    CRefPtr<CGBasicLogicVariable> variable =
        CRefPtr<CGBasicLogicVariable>::Adopt(m_pRootFrame->FindVariable(name.c_str()));
    if (variable)
        variable->SetValue(value);
}

bool CGLogicVM::AttachCursorObject(CGLevelObject* object, CGLevelFrame* sourceFrame)
{
    if (!object)
        return false;
    // Keeps the object alive while it is removed from its frame.
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(object);
    // Only one object is held at a time. The previous one is dropped first, with its drop events.
    if (m_pCursorObject)
        DetachCursorObject();
    Log(u"Attach to mouse cursor object [%s]...", NameOf(object));
    AssignRef(m_pCursorObject, object);
    // An object not found in the source frame is, if it is an initial-place item, removed from its
    // home frame instead.
    const bool removed = sourceFrame && sourceFrame->RemoveChild(object);
    if (!removed && object->m_nInventoryCategory == InvCat_InitialPlaceItems && m_pRootFrame) {
        CRefPtr<CGLevelFrame> home =
            CRefPtr<CGLevelFrame>::Adopt(m_pRootFrame->FindFrame(object->m_strInitialPosFramePath.c_str()));
        if (home)
            home->RemoveChild(object);
    }
    object->SetViewMode(LOVM_MouseCursor);
    // The object moves to the mouse position and keeps its depth.
    object->SetPosition(m_vMousePos.x, m_vMousePos.y, object->GetPosition().z);
    SetCursorVariable(object, true);
    if (object->m_pArrOnSetToCursorEvents)
        object->m_pArrOnSetToCursorEvents->SendAll(this, m_pActiveFrame);
    return true;
}

bool CGLogicVM::DetachCursorObject()
{
    // Cleared even when nothing is held. OnTimeUpdate reads this flag to tell that a rule dropped
    // the held object.
    m_blReattachCursorObject = false;
    if (!m_pCursorObject)
        return false;
    // Off the cursor first, so what the drop events do sees nothing held.
    CRefPtr<CGLevelObject> object = CRefPtr<CGLevelObject>::Adopt(m_pCursorObject);
    m_pCursorObject = nullptr;
    Log(u"Detach from mouse cursor object [%s]...", NameOf(object.Get()));
    bool placed = false;
    // An initial-place item returns to its home frame at its initial position, and that frame is
    // re-sorted by depth.
    if (object->m_nInventoryCategory == InvCat_InitialPlaceItems && m_pRootFrame) {
        CRefPtr<CGLevelFrame> home =
            CRefPtr<CGLevelFrame>::Adopt(m_pRootFrame->FindFrame(object->m_strInitialPosFramePath.c_str()));
        if (home) {
            object->MoveToInitialPos();
            object->SetViewMode(LOVM_Frame);
            home->AddChild(object.Get());
            home->SortByZ(false);
            placed = true;
        }
    }
    // Any other object, or one whose home frame is not found, goes to the root frame as an
    // inventory item.
    if (!placed) {
        object->SetViewMode(LOVM_Inventory);
        object->MoveToInitialPos();
        if (m_pRootFrame)
            m_pRootFrame->AddChild(object.Get());
    }
    // The cursor variable is set false and the drop events fire with the active frame.
    SetCursorVariable(object.Get(), false);
    if (object->m_pArrOnDropFromCursorEvents)
        object->m_pArrOnDropFromCursorEvents->SendAll(this, m_pActiveFrame);
    return true;
}

// ---------------------------------------------------------------- silhouettes and stems

CGLevelObject* CGLogicVM::FindObjectByPrefix(CGLevelFrame* frame, const char16_t* name)
{
    if (!name)
        return nullptr;
    // A null frame falls back to the active frame. With neither, only Replace handlers are
    // searched.
    if (!frame)
        frame = m_pActiveFrame;
    CGString stem(name);
    // The stem is the name up to its last '_', so "key_sil" gives "key". A name with no '_' is
    // used whole.
    const int cut = stem.ReverseFind(u'_');
    if (cut >= 0)
        stem.Truncate(cut);
    if (frame) {
        for (int i = 0; i < frame->GetChildCount(); ++i) {
            CGLevelObject* object = frame->GetChild(i);
            // The returned object keeps the reference from GetChild. Each non-matching child's
            // reference is released.
            if (object && IsShownForStem(object) && StemMatches(object->GetName(), stem))
                return object;
            if (object)
                object->Release();
        }
    }
    for (int i = 0; i < GetSysHandlerCount(); ++i) {
        CGSysHandler* handler = GetSysHandler(i);
        // Only Replace handlers are searched, using their flying objects.
        if (handler->GetKind() != EGSHK_Replace)
            continue;
        CGLevelObject* flying = handler->GetFlyObject();
        if (flying && IsShownForStem(flying) && StemMatches(flying->GetName(), stem))
            return flying;
        if (flying)
            flying->Release();
    }
    return nullptr;
}

void CGLogicVM::UpdateSilhouetteItems()
{
    // Without a root frame or an active frame, every silhouette flag keeps its old value.
    if (!m_pRootFrame || !m_pActiveFrame)
        return;
    CRefPtr<CGLevelFrame> root = CRefPtr<CGLevelFrame>::Share(m_pRootFrame);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> item = CRefPtr<CGLevelObject>::Adopt(root->GetChild(i));
        // Only the root's direct children in the silhouette category are checked.
        if (!item || item->m_nInventoryCategory != InvCat_SilhouetteItems)
            continue;
        // Bit 0x1 records that no counterpart was found on the previous check. It is cleared, then
        // set again if the search fails.
        const bool wasMissing = (item->m_nUserExecFlags & 0x1) != 0;
        item->m_nUserExecFlags &= ~0x1;
        CRefPtr<CGLevelObject> real =
            CRefPtr<CGLevelObject>::Adopt(FindObjectByPrefix(m_pActiveFrame, item->GetName()));
        if (!real)
            item->m_nUserExecFlags |= 0x1;
        else if ((item->m_nFlags & kFlagVisible) && wasMissing)
            root->NotifyCmdListeners(3, item.Get());
    }
}

} // namespace QX20
