/*
 * Implements the three letter kinds: exact name comparison, binding a letter to an object or
 * variable through a frame chain and then the level, copying between kinds, cloning, the versioned
 * record and the factory that makes a letter from its kind. Resolve asks the subclass for its
 * candidate names through GetCandidateCount and GetCandidate, so the simple and set letters share
 * one search. A binding holds its own reference until Unresolve, which the destructor and every
 * new binding call first. Each kind's Serialize runs the base record first, then appends its own
 * fields, so the field order follows the class chain.
 */
#include "level/logic_letter.h"

#include <new>

#include "core/ref_counter.h"
#include "core/record_fields.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"

namespace QX20 {

namespace {

const char16_t* Text(const char16_t* s) { return s ? s : u""; }

} // namespace

// A null name counts as empty. The loop stops at the first differing unit or at the end of a, and
// the final compare decides. "ab" against "abc" stops at a's terminator and compares it with 'c',
// giving false.
bool SameLetterName(const char16_t* a, const char16_t* b)
{
    a = Text(a);
    b = Text(b);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// ---------------------------------------------------------------- base

CGLetter::~CGLetter()
{
    Unresolve();
}

bool CGLetter::Resolve(CGLevelFrame* frame, uint32_t mask, bool valueRequired)
{
    if (!frame)
        return false;
    const uint32_t n = GetCandidateCount();
    // With valueRequired, a negated letter wants a variable of that name that is false and a plain
    // letter one that is true; without it, any variable of that name will do.
    auto findVariable = [&](auto* scope, const char16_t* name) -> CGBasicLogicVariable* {
        if (!valueRequired)
            return scope->FindVariable(name);
        return m_blNegated ? scope->FindFalseVariable(name) : scope->FindTrueVariable(name);
    };
    // Within a frame each name is tried as an object first, then as a variable.
    auto bindInFrame = [&](CGLevelFrame* scope) {
        for (uint32_t i = 0; i < n; ++i) {
            const char16_t* name = GetCandidate(i);
            // A negated letter asks for an object that has the mask's other bits but lacks its
            // state bits; a plain letter asks for one with the whole mask.
            CGLevelObject* object = m_blNegated
                                        ? scope->FindChildExcept(name, mask & ~kLetterStateBits, mask & kLetterStateBits)
                                        : scope->FindChildWithFlags(name, mask);
            if (object) {
                SetObject(object);
                // The lookup's reference is dropped once SetObject has taken the letter's own
                // counted reference; the same holds for the variable below.
                object->Release();
                return true;
            }
            if (CGBasicLogicVariable* variable = findVariable(scope, name)) {
                SetVariable(variable);
                variable->Release();
                return true;
            }
        }
        return false;
    };

    CRefPtr<CGLevelFrame> scope = CRefPtr<CGLevelFrame>::Share(frame);
    // Bounded, so a parent link that loops cannot hang a rule search.
    for (int depth = 0; scope && depth <= CGLevelFrame::kMaxDepth + 1; ++depth) {
        if (bindInFrame(scope.Get()))
            return true;
        // GetParentFrame hands over a reference, so it is adopted rather than shared; a null
        // parent ends the loop.
        scope = CRefPtr<CGLevelFrame>::Adopt(scope->GetParentFrame());
    }

    // Only variables are searched at level scope, never objects, and candidates are tried in the
    // same order as in frames.
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Adopt(frame->GetLevel());
    if (!level)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (CGBasicLogicVariable* variable = findVariable(level.Get(), GetCandidate(i))) {
            SetVariable(variable);
            variable->Release();
            return true;
        }
    }
    return false;
}

void CGLetter::Unresolve()
{
    ReleaseAndNull(m_pObject);
    CGLetterOf::Unresolve();
}

void CGLetter::SetObject(CGLevelObject* object)
{
    // Held across Unresolve: the object may be the one bound now.
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(object);
    Unresolve();
    AssignRef(m_pObject, object);
}

void CGLetter::CopyFrom(const CGLetter* other)
{
    if (!other)
        return;
    CopyCommon(*other);
    m_blHintLetter = other->m_blHintLetter;
}

bool CGLetter::Serialize(CGRecord& r)
{
    // The kind goes out only when writing; ReadLetter reads it before this record.
    KindWordOnWrite(r, m_nKind);
    // Written as 3; on reading it becomes the stored version.
    int32_t version = 3;
    if (!r.Int32(version) || !r.Bool32(m_blValue))
        return false;
    if (r.IsReading()) {
        // Cleared first so an older record that lacks these fields leaves them false: a version 1
        // record reads only the value.
        m_blNegated = false;
        m_blHintLetter = false;
    }
    if (version >= 2 && !r.Bool32(m_blNegated))
        return false;
    if (version >= 3 && !r.Bool32(m_blHintLetter))
        return false;
    return r.Ok();
}

// ---------------------------------------------------------------- simple

CGSimpleLetter* CGSimpleLetter::Clone() const
{
    auto* copy = new (std::nothrow) CGSimpleLetter;
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

bool CGSimpleLetter::Match(const char16_t* name) const
{
    return name && SameLetterName(m_strName.c_str(), name);
}

bool CGSimpleLetter::GetText(CGString* out) const
{
    return ComposeSimpleLetterText(out, m_blNegated, m_strName.c_str());
}

void CGSimpleLetter::CopyFrom(const CGLetter* other)
{
    CGLetter::CopyFrom(other);
    // From a letter of another kind only the common fields are taken.
    if (other && other->GetKind() == EGLetterKind_Simple)
        m_strName = static_cast<const CGSimpleLetter*>(other)->m_strName;
}

bool CGSimpleLetter::Serialize(CGRecord& r)
{
    return CGLetter::Serialize(r) && AnyVersionWord(r, 1) && r.String(m_strName);
}

// ---------------------------------------------------------------- set

CGSetLetter* CGSetLetter::Clone() const
{
    auto* copy = new (std::nothrow) CGSetLetter;
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

bool CGSetLetter::Match(const char16_t* name) const
{
    return name && m_Set.Contains(name);
}

bool CGSetLetter::GetText(CGString* out) const
{
    return ComposeSetLetterText(out, m_blNegated, m_strName.c_str(), m_Set);
}

void CGSetLetter::CopyFrom(const CGLetter* other)
{
    CGLetter::CopyFrom(other);
    // An I-spy letter derives from the set letter, so either kind can be cast here; copying from
    // itself is skipped.
    if (!other || other == this || (other->GetKind() != EGLetterKind_Set && other->GetKind() != EGLetterKind_ISpy))
        return;
    const auto* o = static_cast<const CGSetLetter*>(other);
    m_strName = o->m_strName;
    m_Set = o->m_Set;
}

bool CGSetLetter::Serialize(CGRecord& r)
{
    // Fields follow the base record: a version word, the name, then the set.
    return CGLetter::Serialize(r) && AnyVersionWord(r, 1) && r.String(m_strName) && m_Set.Serialize(r);
}

// ---------------------------------------------------------------- I-spy

CGISpyLetter* CGISpyLetter::Clone() const
{
    auto* copy = new (std::nothrow) CGISpyLetter;
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

bool CGISpyLetter::GetText(CGString* out) const
{
    if (!CGSetLetter::GetText(out))
        return false;
    out->Append(u"; full set is [ ");
    m_FullSet.AppendJoined(*out);
    out->Append(u" ]");
    return true;
}

void CGISpyLetter::CopyFrom(const CGLetter* other)
{
    CGSetLetter::CopyFrom(other);
    if (other && other != this && other->GetKind() == EGLetterKind_ISpy)
        m_FullSet = static_cast<const CGISpyLetter*>(other)->m_FullSet;
}

bool CGISpyLetter::Serialize(CGRecord& r)
{
    // The I-spy letter's own version word and full set follow the whole set-letter record.
    return CGSetLetter::Serialize(r) && AnyVersionWord(r, 1) && m_FullSet.Serialize(r);
}

// ---------------------------------------------------------------- factory

CGLetter* CreateLetter(int kind)
{
    switch (kind) {
    case EGLetterKind_Simple:
        return new (std::nothrow) CGSimpleLetter;
    case EGLetterKind_Set:
        return new (std::nothrow) CGSetLetter;
    case EGLetterKind_ISpy:
        return new (std::nothrow) CGISpyLetter;
    default:
        // An unknown kind gives null, which ReadKindAndRecord turns into a failed read.
        return nullptr;
    }
}

CGLetter* ReadLetter(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateLetter);
}

} // namespace QX20
