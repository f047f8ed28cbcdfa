// The level frame's logic: its variables and rules, the click and drag rule
// searches, and its record.

#include <new>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"

namespace QX20 {

namespace {

// The smallest records, for checking counts against the bytes left: an
// object's type id; a version 1 rule (version, empty name, three counts); a
// version 1 frame (version, empty name, visible, four counts).
constexpr uint32_t kMinObjectBytes = 4;
// With the version and each count taking 4 bytes, a version 1 rule is 4 + 4 + 12 = 20 bytes, which
// leaves 4 bytes for its empty name; a version 1 frame is 4 + 4 + 4 + 16 = 28 bytes.
constexpr uint32_t kMinRuleBytes = 20;
constexpr uint32_t kMinFrameBytes = 28;

// Which of the variables to take: any, only TRUE ones, only FALSE ones.
enum class Want { Any, True, False };

// Walks the list in order and returns the first variable whose name answers, with a reference
// added for the caller to release. An unnamed variable earlier in the list therefore answers ahead
// of any named one behind it, and a null name always finds nothing.
CGBasicLogicVariable* FindIn(const CGRefArray<CGBasicLogicVariable>& list, const char16_t* name, Want want)
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        CGBasicLogicVariable* v = list.ObjectAt(i);
        if (!NameAnswers(v->GetName(), name))
            continue;
        // With Want::True a variable holding false is skipped and the walk goes on, so a later
        // variable with the same name can still answer; Want::Any never looks at the value.
        if (want != Want::Any && v->GetValue() != (want == Want::True))
            continue;
        v->AddRef();
        return v;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- variables

CGBasicLogicVariable* CGLevelFrame::FindVariable(const char16_t* name) const { return FindIn(m_arrVariables, name, Want::Any); }

// Counted like FindVariable; null when no variable of that name is currently true.
CGBasicLogicVariable* CGLevelFrame::FindTrueVariable(const char16_t* name) const
{
    return FindIn(m_arrVariables, name, Want::True);
}

// Counted like FindVariable; null when no variable of that name is currently false.
CGBasicLogicVariable* CGLevelFrame::FindFalseVariable(const char16_t* name) const
{
    return FindIn(m_arrVariables, name, Want::False);
}

// The null check comes first, so a null variable never reaches the array; otherwise the result is
// whatever the append reports.
bool CGLevelFrame::AddVariable(CGBasicLogicVariable* variable) { return variable && m_arrVariables.AddObject(variable); }

// The result is borrowed, with no reference added; a negative index answers null without reaching
// the array.
CGBasicLogicVariable* CGLevelFrame::PeekVariable(int index) const
{
    return index >= 0 ? m_arrVariables.ObjectAt(static_cast<uint32_t>(index)) : nullptr;
}

// Adopt takes over FindVariable's reference, so it is released when v leaves scope. An operation
// code outside the five cases leaves the value alone but still answers true, because true only
// means the variable was found.
bool CGLevelFrame::ApplyVariableOp(const char16_t* name, int32_t operation, bool value)
{
    CRefPtr<CGBasicLogicVariable> v = CRefPtr<CGBasicLogicVariable>::Adopt(FindVariable(name));
    if (!v)
        return false;
    switch (operation) {
    case EGLVO_Set: v->SetValue(value); break;
    case EGLVO_OR: v->Or(value); break;
    case EGLVO_AND: v->And(value); break;
    case EGLVO_XOR: v->Xor(value); break;
    case EGLVO_NOT: v->Not(); break;
    default: break;
    }
    return true;
}

// ---------------------------------------------------------------- rules

CGLogicPredicate* CGLevelFrame::FindPredicate(const char16_t* name) const
{
    // The result is borrowed: rules belong to the frame and are never counted. An unnamed rule
    // answers any name, so it shadows the named rules behind it.
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrRules.GetCount(); ++i) {
        CGLogicPredicate* rule = m_arrRules.PtrAt(i);
        if (NameAnswers(rule->m_strPredicateName, name))
            return rule;
    }
    return nullptr;
}

// After this call the caller never owns the rule: it is either in m_arrRules or deleted here.
bool CGLevelFrame::AddPredicate(CGLogicPredicate* rule)
{
    if (!rule)
        return false;
    if (!m_arrRules.Add(rule)) {
        delete rule;
        return false;
    }
    return true;
}

// Borrowed; a negative index answers null without reaching the array.
CGLogicPredicate* CGLevelFrame::GetPredicate(int index) const
{
    return index >= 0 ? m_arrRules.PtrAt(static_cast<uint32_t>(index)) : nullptr;
}

// The object is resolved against rules with the enable and click-logic flags in the mask, and a
// drag never comes this way.
CGLogicPredicate* CGLevelFrame::FindClickPredicate(CGLevelObject* object)
{
    if (!object)
        return nullptr;
    return FindPairOrClick(object, nullptr, kFlagEnable | kFlagUILogicClick);
}

// The target takes the first letter and the dropped object the second; dropping an object on
// itself finds no rule.
CGLogicPredicate* CGLevelFrame::FindDragPredicate(CGLevelObject* dropped, CGLevelObject* target)
{
    if (!dropped || !target || dropped == target)
        return nullptr;
    return FindPairOrClick(target, dropped, kFlagEnable | kFlagUILogicDrag);
}

// Rules are tried in order, so the earliest rule that holds wins. Each rule is bound step by step:
// the first object to its letter, then the second object (if any) to another unresolved matching
// letter, then every remaining left letter resolved in this frame under the mask.
CGLogicPredicate* CGLevelFrame::FindPairOrClick(CGLevelObject* first, CGLevelObject* second, uint32_t mask)
{
    for (uint32_t i = 0; i < m_arrRules.GetCount(); ++i) {
        CGLogicPredicate* rule = m_arrRules.PtrAt(i);
        if (!rule->IsSearchable())
            continue;
        // A rule with no left letter for the first object is skipped before anything in it gets
        // bound, so it needs no reset.
        CGLetter* letter = rule->FindLeftLetterForObject(first->GetName());
        if (!letter)
            continue;
        letter->SetObject(first);
        if (second) {
            // The second object needs a left letter of its own.
            CGLetter* other = nullptr;
            // The letter just bound to the first object is already resolved and so is passed over;
            // this keeps one object from filling both letters.
            for (int k = 0; k < rule->GetLeftCount() && !other; ++k) {
                CGLetter* candidate = rule->GetLeft(k);
                if (!candidate->IsResolved() && candidate->Match(second->GetName()))
                    other = candidate;
            }
            // The reset clears the first object's binding, so a rule that was tried and rejected
            // keeps no object bound.
            if (!other) {
                rule->ResetLetters();
                continue;
            }
            other->SetObject(second);
        }
        // Stops at the first letter that cannot be resolved; letters that were already bound are
        // not resolved again.
        bool holds = true;
        for (int k = 0; k < rule->GetLeftCount() && holds; ++k) {
            CGLetter* left = rule->GetLeft(k);
            if (!left->IsResolved())
                holds = left->Resolve(this, mask, true);
        }
        // The rule goes back with its letters still bound, and the caller reads the matched
        // objects from them.
        if (holds)
            return rule;
        rule->ResetLetters();
    }
    return nullptr;
}

// ---------------------------------------------------------------- record

bool CGLevelFrame::ReportProgress(CGRecord& r, int steps) const
{
    // When writing, steps are added and the routine is told steps over total: 6 of 24 reports
    // 0.25, and a zero total reports 0. The routine's answer is ignored then. When reading, a -1
    // answer fails the whole record.
    CGRecordContext& c = r.Context();
    if (r.IsWriting()) {
        c.nSteps += steps;
        // The level writer checks its own calls; the frame writer goes on.
        if (c.pfnProgress && m_pLevel)
            c.pfnProgress(c.nTotalSteps > 0 ? static_cast<float>(c.nSteps) / static_cast<float>(c.nTotalSteps) : 0.0f,
                          c.pUserData);
        return true;
    }
    if (!c.pLevel || !c.pfnProgress)
        return true;
    if (c.pfnProgress(r.ReadProgress(), c.pUserData) == -1)
        return r.Fail();
    return true;
}

bool CGLevelFrame::Serialize(CGRecord& r)
{
    // Every object's device resources come from the record's renderer, so a read without one fails
    // before any byte is taken.
    if (r.IsReading() && !r.Renderer())
        return r.Fail();
    // This step and the three ReportProgress(r, 1) calls make the four writing steps per frame.
    if (r.IsWriting())
        ++r.Context().nSteps;
    // When writing, this stores version 7. When reading, it is replaced by the file's version,
    // which decides the fields that follow: a version 3 frame reads its name, the draw-with-parent
    // switch, the close path and the close timer, and then nothing more until the visible flag.
    int32_t version = kRecordVersion;
    r.Int32(version);
    const uint32_t v = static_cast<uint32_t>(version);
    r.String(m_strName);
    if (v >= 2)
        r.Bool8(m_blDrawWithParent);
    if (v >= 3) {
        r.String(m_strOnCloseSetActiveFramePath);
        r.Float(m_fCloseTimer);
    }
    if (v >= 4) {
        r.Int32(m_nFlags);
        r.Float(m_fFadeInAlphaSpeed);
        r.Float(m_fFadeOutAlphaSpeed);
    }
    if (v >= 5) {
        r.String(m_strLockedDialogId);
        r.Float(m_fLockTimer);
        r.String(m_strLockedDialogText);
    }
    if (v >= 6) {
        // Each event array is stored as a presence flag followed by its record. Reading releases
        // whatever array is already in the slot, so a frame that is read again ends up with the
        // file's arrays only.
        for (CGEventArray** slot : {&m_pOnAciveEvents, &m_pOnCloseEvents}) {
            int32_t present = *slot ? 1 : 0;
            if (!r.Int32(present))
                return false;
            if (r.IsReading()) {
                ReleaseAndNull(*slot);
                if (present) {
                    *slot = new (std::nothrow) CGEventArray();
                    if (!*slot)
                        return r.Fail();
                }
            }
            if (present && !(*slot)->Serialize(r))
                return r.Fail();
        }
    }
    if (v >= 7)
        r.Bool8(m_blOnDemandLoading);
    int32_t visible = m_blVisible ? 1 : 0;
    if (!r.Int32(visible))
        return false;
    if (r.IsReading()) {
        m_blVisible = visible != 0;
        // A frame that loads on demand is read with its resources pending, so LoadResources makes
        // them on first activation.
        m_blResourcesPending = m_blOnDemandLoading;
        // This runs before the objects and child frames are read, so every child frame added by
        // AddFrame gets this level.
        SetLevel(r.Context().pLevel);
    }
    if (!ReportProgress(r, 1))
        return false;
    // The reader reports after the header, the rules and the child frames;
    // the writer after the header, the objects and the rules.
    if (!SerializeObjects(r) || (r.IsWriting() && !ReportProgress(r, 1)))
        return false;
    if (!SerializeVariables(r) || !SerializeRules(r) || !ReportProgress(r, 1))
        return false;
    if (!SerializeFrames(r))
        return false;
    if (r.IsReading() && !ReportProgress(r, 0))
        return false;
    return r.Ok();
}

// Count checks the stored count against the bytes left, allowing at least four bytes per object,
// so an inflated count fails before the loop starts.
bool CGLevelFrame::SerializeObjects(CGRecord& r)
{
    int32_t n = GetChildCount();
    if (!r.Count(n, kMinObjectBytes))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < n; ++i)
            if (!WriteLevelObject(r, *m_arrObjects.ObjectAt(static_cast<uint32_t>(i))))
                return r.Fail();
        return true;
    }
    // The frame decides whether its objects make their device resources now
    // or when it is first shown.
    struct LoadNow {
        CGRecordContext& context;
        bool saved;
        ~LoadNow() { context.blLoadNow = saved; }
    } loadNow{r.Context(), r.Context().blLoadNow};
    r.Context().blLoadNow = !m_blOnDemandLoading;
    for (int32_t i = 0; i < n; ++i) {
        // An object that cannot be made fails the frame: its record has no
        // length, so the rest of the file could not be found.
        CGLevelObject* object = ReadLevelObject(r);
        if (!object)
            return r.Fail();
        // AddChild keeps a reference of its own, so the reference from the read is released either
        // way; only objects that were added are relocalised.
        const bool added = AddChild(object);
        if (added)
            object->Relocalise();
        object->Release();
        if (!added)
            return r.Fail();
    }
    return true;
}

bool CGLevelFrame::SerializeVariables(CGRecord& r)
{
    int32_t n = GetVariableCount();
    if (!r.Count(n, kMinLogicVariableBytes))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (r.IsWriting()) {
            if (!m_arrVariables.ObjectAt(static_cast<uint32_t>(i))->Serialize(r))
                return r.Fail();
            continue;
        }
        // The variable comes back counted; the frame keeps its own reference through AddVariable.
        CGBasicLogicVariable* variable = ReadLogicVariable(r);
        if (!variable)
            return r.Fail();
        const bool added = AddVariable(variable);
        variable->Release();
        if (!added)
            return r.Fail();
    }
    return true;
}

bool CGLevelFrame::SerializeRules(CGRecord& r)
{
    int32_t n = GetPredicateCount();
    if (!r.Count(n, kMinRuleBytes))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (r.IsWriting()) {
            if (!m_arrRules.PtrAt(static_cast<uint32_t>(i))->Serialize(r))
                return r.Fail();
            continue;
        }
        // A rule that was read but cannot be kept is deleted inside AddPredicate, so this branch
        // must not delete it again.
        auto* rule = new (std::nothrow) CGLogicPredicate();
        if (!rule)
            return r.Fail();
        if (!rule->Serialize(r)) {
            delete rule;
            return r.Fail();
        }
        if (!AddPredicate(rule))
            return r.Fail();
    }
    return true;
}

bool CGLevelFrame::SerializeFrames(CGRecord& r)
{
    int32_t n = GetFrameCount();
    if (!r.Count(n, kMinFrameBytes))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        // Frames and the objects they hold count one nesting.
        CGRecordDepth level(r, ERecordNesting::Objects,
                            r.IsReading() ? u"CGLevelFrame::Read() frames nested deeper than %d levels" : nullptr);
        // Reading passes an error message to the guard, and writing passes null.
        if (level.TooDeep())
            return false;
        CGLevelFrame* child = nullptr;
        if (r.IsWriting()) {
            child = m_arrFrames.ObjectAt(static_cast<uint32_t>(i));
        } else {
            // The child is added before it is read, so it already has its parent and level while
            // its own objects are read. A child that fails partway stays in the list, and the
            // whole read fails.
            child = new (std::nothrow) CGLevelFrame();
            if (!child)
                return r.Fail();
            const bool added = AddFrame(child);
            child->Release();
            if (!added)
                return r.Fail();
        }
        if (!child->Serialize(r))
            return r.Fail();
    }
    return true;
}

} // namespace QX20
