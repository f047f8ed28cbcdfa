/*
 * Implements the rule engine's procedures. The base keeps initial and current flags plus a name,
 * and writes them after its class id and a version word. A predicate owns its condition and result
 * letters and holds counted events. Execute binds every condition letter, sets the conditions'
 * variables false, sets each result's variable (or creates one), sends the events and unbinds all
 * letters. The free functions create and read predicates by class id and run, delete or clone
 * whole lists.
 */
#include "effects/effect_predicate.h"

#include <new>

#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_event.h"
#include "effects/effect_letter.h"
#include "effects/effect_record.h"

namespace QX20 {

namespace {

void DeleteLetters(CGPtrArray& letters)
{
    // Deletes each entry as a letter and empties the array.
    letters.DeleteAll<CGEffectLetter>();
}

} // namespace

// ---------------------------------------------------------------- base

void CGEffectLogicProc::CopyFrom(const CGEffectLogicProc* other)
{
    if (!other)
        return;
    // Only flags and name are copied; the class id is fixed at construction.
    m_nInitFlags = other->m_nInitFlags;
    m_nFlags = other->m_nFlags;
    m_strName = other->m_strName;
}

bool CGEffectLogicProc::Serialize(CGRecord& r)
{
    // The class id goes out only when writing, because on reading the family reader has already
    // taken it. Then come the version word, initial flags, current flags and name.
    KindWordOnWrite(r, m_nClassID);
    return AnyVersionWord(r, 1) && r.Int32(m_nInitFlags) && r.Int32(m_nFlags) && r.String(m_strName);
}

// ---------------------------------------------------------------- predicate

CGEffectLogicPredicate::CGEffectLogicPredicate() : CGEffectLogicProc(kKindPredicate) {}

CGEffectLogicPredicate::~CGEffectLogicPredicate()
{
    // In a destructor, Clear resolves to this class's override, so letters are deleted and events
    // released here.
    Clear();
}

void CGEffectLogicPredicate::Clear()
{
    DeleteLetters(m_arrConditions);
    DeleteLetters(m_arrResults);
    // Events are counted, so they are released rather than deleted.
    m_arrEvents.ReleaseAll();
    CGEffectLogicProc::Clear();
}

void CGEffectLogicPredicate::CopyFrom(const CGEffectLogicProc* other)
{
    CGEffectLogicProc::CopyFrom(other);
    // The lists are appended to, not replaced, so copying into a non-empty predicate keeps its old
    // letters and events. Base fields are copied from a source of any kind.
    if (!other || other->GetKind() != kKindPredicate)
        return;
    const auto* o = static_cast<const CGEffectLogicPredicate*>(other);
    AppendClones<CGEffectLetter>(o->m_arrConditions, m_arrConditions);
    AppendClones<CGEffectLetter>(o->m_arrResults, m_arrResults);
    AppendClones<CGEffectEvent>(o->m_arrEvents, m_arrEvents);
}

CGEffectLogicPredicate* CGEffectLogicPredicate::Clone() const
{
    return NewCopyOf<CGEffectLogicPredicate>(this);
}

bool CGEffectLogicPredicate::AddCondition(CGEffectLetter* letter)
{
    // A null letter returns false without touching the list.
    return letter && m_arrConditions.Add(letter);
}

bool CGEffectLogicPredicate::AddResult(CGEffectLetter* letter)
{
    return letter && m_arrResults.Add(letter);
}

bool CGEffectLogicPredicate::AddEvent(CGEffectEvent* event)
{
    return event && m_arrEvents.Add(event);
}

void CGEffectLogicPredicate::UnresolveLetters()
{
    // Null entries are skipped.
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i)
        if (auto* l = m_arrConditions.PtrAt<CGEffectLetter>(i))
            l->Unresolve();
    for (uint32_t i = 0; i < m_arrResults.GetCount(); ++i)
        if (auto* l = m_arrResults.PtrAt<CGEffectLetter>(i))
            l->Unresolve();
}

CGEffectLetter* CGEffectLogicPredicate::FindConditionLetter(const char16_t* name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i) {
        auto* l = m_arrConditions.PtrAt<CGEffectLetter>(i);
        if (l && l->Match(name))
            return l;
    }
    return nullptr;
}

int CGEffectLogicPredicate::Execute(CGEffect* effect, const CGPtrArray* list, const CGEffectEventContext* context,
                                    PFNEffectExtVarCallback callback, void* user)
{
    // A disabled rule or a null effect returns 0 without binding any letter.
    if (!effect || !(m_nFlags & kFlagEnabled))
        return 0;
    // Every condition must find a variable with the reading it wants.
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i) {
        auto* l = m_arrConditions.PtrAt<CGEffectLetter>(i);
        // For example, with conditions A and B, if A binds and B fails, A is unbound again,
        // nothing is consumed, and the rule returns 0.
        if (l && !l->Resolve(effect, list, true)) {
            UnresolveLetters();
            return 0;
        }
    }
    // The conditions are consumed, negated ones too.
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i) {
        auto* l = m_arrConditions.PtrAt<CGEffectLetter>(i);
        // Each change goes through SetValue with the callback, so the external side sees every
        // condition cleared.
        if (CGBasicEffectLogicVariable* v = l ? l->GetVariable() : nullptr)
            v->SetValue(false, callback, user);
    }
    for (uint32_t i = 0; i < m_arrResults.GetCount(); ++i) {
        auto* result = m_arrResults.PtrAt<CGEffectLetter>(i);
        if (!result)
            continue;
        // A result named like a condition takes that condition's binding and negation.
        CGEffectLetter* supplier = FindConditionLetter(result->GetName());
        // false asks for result-mode resolution, unlike the condition pass.
        if (!supplier && result->Resolve(effect, list, false))
            supplier = result;
        if (!supplier) {
            // A named simple result that finds nothing makes its variable, set true.
            if (result->GetKind() == CGEffectLetter::kKindSimple && result->GetName()) {
                auto* v = new (std::nothrow) CGEffectLogicVariable;
                if (v) {
                    v->SetName(result->GetName());
                    v->SetValue(true, callback, user);
                    // The effect's variable list takes the new variable; if adding fails, it is
                    // released instead.
                    if (!effect->GetVariables().Add(v))
                        v->Release();
                }
            }
            continue;
        }
        // A plain letter sets its variable true; a negated one sets it false.
        if (CGBasicEffectLogicVariable* v = supplier->GetVariable())
            v->SetValue(!supplier->IsNegated(), callback, user);
    }
    for (uint32_t i = 0; i < m_arrEvents.GetCount(); ++i) {
        // Held for the call: a handler it runs may change this predicate's lists.
        auto held = CRefPtr<CGEffectEvent>::Share(m_arrEvents.ObjectAt<CGEffectEvent>(i));
        if (held)
            effect->SendEvent(held.Get(), context);
    }
    // Unbinding afterwards makes the next Execute resolve every letter afresh.
    UnresolveLetters();
    // A one-shot rule turns itself off; Reset restores the flags from the initial flags.
    if (m_nFlags & kFlagOneShot)
        m_nFlags &= ~kFlagEnabled;
    return 1;
}

bool CGEffectLogicPredicate::Serialize(CGRecord& r)
{
    // Record order: base part, own version word, conditions, results, events; each list is
    // counted, with a minimum record size and its family reader.
    return CGEffectLogicProc::Serialize(r) && AnyVersionWord(r, 1) &&
           CountedKindRecords(r, m_arrConditions, kMinEffectLetterBytes, &ReadEffectLetter) &&
           CountedKindRecords(r, m_arrResults, kMinEffectLetterBytes, &ReadEffectLetter) &&
           CountedKindRecords(r, m_arrEvents, kMinEffectEventBytes, &ReadEffectEvent);
}

// ---------------------------------------------------------------- lists

CGEffectLogicProc* CreateEffectPredicate(int kind)
{
    // Null for any other class id, or if allocation fails.
    return kind == CGEffectLogicProc::kKindPredicate ? new (std::nothrow) CGEffectLogicPredicate : nullptr;
}

CGEffectLogicProc* ReadEffectPredicate(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateEffectPredicate);
}

void RunEffectPredicates(const CGPtrArray& procs, int32_t execType, CGEffect* effect, const CGPtrArray* list,
                         const CGEffectEventContext* context, PFNEffectExtVarCallback callback, void* user)
{
    // Any other execution type runs nothing.
    if (execType != CGEffect::kExecOnlyFirst && execType != CGEffect::kExecAll)
        return;
    for (uint32_t i = 0; i < procs.GetCount(); ++i) {
        auto* proc = procs.PtrAt<CGEffectLogicProc>(i);
        // A null entry counts as not fired.
        const int fired = proc ? proc->Execute(effect, list, context, callback, user) : 0;
        if (fired && execType == CGEffect::kExecOnlyFirst)
            return;
    }
}

void DeleteEffectPredicates(CGPtrArray& procs)
{
    procs.DeleteAll<CGEffectLogicProc>();
}

void CloneEffectPredicates(const CGPtrArray& source, CGPtrArray& target)
{
    AppendClones<CGEffectLogicProc>(source, target);
}

} // namespace QX20
