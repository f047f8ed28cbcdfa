/*
 * Implements the letters that effect rules are built from. The base class does the binding shared
 * by both kinds: it looks a name up in an optional list, then in each enclosing effect, and hands
 * the first hit to SetVariable. Simple and set letters differ only in their candidate names, their
 * text, their matching and the fields they add to the record after the base fields. The factory
 * and reader below turn a kind word into the matching letter.
 */
#include "effects/effect_letter.h"

#include <new>

#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_logic_variable.h"
#include "effects/effect_record.h"

namespace QX20 {

namespace {

using ListFinder = CGBasicEffectLogicVariable* (*)(const CGPtrArray*, const char16_t*);

} // namespace

// ---------------------------------------------------------------- base

bool CGEffectLetter::Resolve(CGEffect* effect, const CGPtrArray* list, bool byValue)
{
    // By name alone unless byValue, when the reading must fit too: a negated letter "lit" with a
    // list holding lit=true and then lit=false binds the second entry.
    ListFinder find = &FindEffectVariableInList;
    if (byValue)
        find = m_blNegated ? &FindFalseEffectVariableInList : &FindTrueEffectVariableInList;
    const uint32_t n = GetCandidateCount();
    // Candidates are tried in order within one scope before the next scope is searched. The finder
    // returns a new reference, which is released once SetVariable has been handed the hit.
    auto bindFirst = [&](const CGPtrArray* scope) {
        for (uint32_t i = 0; i < n; ++i) {
            if (CGBasicEffectLogicVariable* hit = find(scope, GetCandidate(i))) {
                SetVariable(hit);
                hit->Release();
                return true;
            }
        }
        return false;
    };
    if (list && bindFirst(list))
        return true;
    // The walker holds its own reference to the start effect. Each pass searches the variables of
    // the scope NextEffectUp returns and releases that scope again before deciding.
    CGEffect* walker = nullptr;
    AssignRef(walker, effect);
    while (walker) {
        CGEffect* scope = NextEffectUp(walker);
        const bool bound = bindFirst(&scope->GetVariables());
        scope->Release();
        if (bound) {
            if (walker)
                walker->Release();
            return true;
        }
    }
    return false;
}

void CGEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    if (other)
        CopyCommon(*other);
}

bool CGEffectLetter::Serialize(CGRecord& r)
{
    // The kind word goes out only when writing; on reading, the family's reader has already taken
    // it. Then come a version word, the value and negated flags, and a second version word.
    KindWordOnWrite(r, m_nKind);
    return AnyVersionWord(r, 1) && r.Bool32(m_blValue) && r.Bool32(m_blNegated) && AnyVersionWord(r, 1);
}

// ---------------------------------------------------------------- simple

CGSimpleEffectLetter* CGSimpleEffectLetter::Clone() const
{
    return NewCopyOf<CGSimpleEffectLetter>(this);
}

bool CGSimpleEffectLetter::Match(const char16_t* text) const
{
    // Any text matches a letter without a name, and a null text matches any letter.
    return !m_strName.GetBuffer() || !text || m_strName.Compare(text) == 0;
}

bool CGSimpleEffectLetter::GetText(CGString* out) const
{
    return ComposeSimpleLetterText(out, m_blNegated, m_strName.c_str());
}

void CGSimpleEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    CGEffectLetter::CopyFrom(other);
    // Only a source of the same kind gives its name; from a set letter only the common part is
    // copied.
    if (other && other->GetKind() == kKindSimple)
        m_strName = static_cast<const CGSimpleEffectLetter*>(other)->m_strName;
}

bool CGSimpleEffectLetter::Serialize(CGRecord& r)
{
    return CGEffectLetter::Serialize(r) && r.String(m_strName);
}

// ---------------------------------------------------------------- set

CGSetEffectLetter* CGSetEffectLetter::Clone() const
{
    return NewCopyOf<CGSetEffectLetter>(this);
}

bool CGSetEffectLetter::Match(const char16_t* text) const
{
    // A null text never matches a set letter.
    return text && m_Members.Contains(text);
}

bool CGSetEffectLetter::GetText(CGString* out) const
{
    return ComposeSetLetterText(out, m_blNegated, m_strLabel.c_str(), m_Members);
}

void CGSetEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    CGEffectLetter::CopyFrom(other);
    if (!other || other->GetKind() != kKindSet)
        return;
    const auto* o = static_cast<const CGSetEffectLetter*>(other);
    m_strLabel = o->m_strLabel;
    m_Members = o->m_Members;
}

bool CGSetEffectLetter::Serialize(CGRecord& r)
{
    // The base fields come first, then the label, then the member set.
    return CGEffectLetter::Serialize(r) && r.String(m_strLabel) && m_Members.Serialize(r);
}

// ---------------------------------------------------------------- factory

CGEffectLetter* CreateEffectLetter(int kind)
{
    switch (kind) {
    case CGEffectLetter::kKindSimple:
        return new (std::nothrow) CGSimpleEffectLetter;
    case CGEffectLetter::kKindSet:
        return new (std::nothrow) CGSetEffectLetter;
    default:
        return nullptr;
    }
}

// The kind word picks the class through CreateEffectLetter before the record is read.
CGEffectLetter* ReadEffectLetter(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateEffectLetter);
}

} // namespace QX20
