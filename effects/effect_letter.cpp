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

constexpr uint32_t kMinMemberBytes = 4;  // an empty string record

} // namespace

// ---------------------------------------------------------------- base

CGEffectLetter::~CGEffectLetter()
{
    Unresolve();
}

bool CGEffectLetter::Resolve(CGEffect* effect, const CGPtrArray* list, bool byValue)
{
    ListFinder find = &FindEffectVariableInList;
    if (byValue)
        find = m_blNegated ? &FindFalseEffectVariableInList : &FindTrueEffectVariableInList;
    const uint32_t n = GetCandidateCount();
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

void CGEffectLetter::Unresolve()
{
    if (CGBasicEffectLogicVariable* v = m_pVariable) {
        m_pVariable = nullptr;
        v->Release();
    }
}

void CGEffectLetter::SetVariable(CGBasicEffectLogicVariable* variable)
{
    Unresolve();
    AssignRef(m_pVariable, variable);
}

void CGEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    if (!other)
        return;
    m_blValueFlag = other->m_blValueFlag;
    m_blNegated = other->m_blNegated;
}

bool CGEffectLetter::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nKind);
    return AnyVersionWord(r, 1) && r.Bool32(m_blValueFlag) && r.Bool32(m_blNegated) && AnyVersionWord(r, 1);
}

// ---------------------------------------------------------------- simple

CGSimpleEffectLetter* CGSimpleEffectLetter::Clone() const
{
    return NewCopyOf<CGSimpleEffectLetter>(this);
}

bool CGSimpleEffectLetter::Match(const char16_t* text) const
{
    return !m_strName.GetBuffer() || !text || m_strName.Compare(text) == 0;
}

bool CGSimpleEffectLetter::GetText(CGString* out) const
{
    if (!out)
        return false;
    out->Clear();
    if (m_blNegated)
        out->Append(u" NOT ");
    out->Append(m_strName.c_str());
    return true;
}

void CGSimpleEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    CGEffectLetter::CopyFrom(other);
    if (other && other->GetKind() == kKindSimple)
        m_strName = static_cast<const CGSimpleEffectLetter*>(other)->m_strName;
}

bool CGSimpleEffectLetter::Serialize(CGRecord& r)
{
    return CGEffectLetter::Serialize(r) && r.String(m_strName);
}

// ---------------------------------------------------------------- set

CGSetEffectLetter::CGSetEffectLetter() : CGEffectLetter(kKindSet, true), m_arrMembers(&CompareByNameKey)
{
    m_arrMembers.SetGrowStep(8);
}

CGSetEffectLetter::~CGSetEffectLetter()
{
    ClearMembers();
}

CGSetEffectLetter* CGSetEffectLetter::Clone() const
{
    return NewCopyOf<CGSetEffectLetter>(this);
}

bool CGSetEffectLetter::AddMember(const char16_t* name)
{
    // Every member has text (an empty one too), so none compares equal to everything.
    CGString key(name ? name : u"");
    if (m_arrMembers.FindIndex(&key) >= 0)
        return true;
    auto* s = new (std::nothrow) CGString(key);
    if (!s)
        return false;
    if (m_arrMembers.Insert(s) < 0) {
        delete s;
        return false;
    }
    return true;
}

void CGSetEffectLetter::ClearMembers()
{
    m_arrMembers.DeleteAll<CGString>();
}

const char16_t* CGSetEffectLetter::GetMember(uint32_t i) const
{
    const CGString* s = m_arrMembers.PtrAt<CGString>(i);
    return s ? s->GetBuffer() : nullptr;
}

bool CGSetEffectLetter::Match(const char16_t* text) const
{
    if (!text)
        return false;
    // The members' own order, searched without making a key: Match runs in every rule step.
    int lo = 0;
    int hi = static_cast<int>(m_arrMembers.GetCount()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = m_arrMembers.PtrAt<CGString>(static_cast<uint32_t>(mid))->Compare(text);
        if (order == 0)
            return true;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

bool CGSetEffectLetter::GetText(CGString* out) const
{
    if (!out)
        return false;
    out->Clear();
    if (m_blNegated)
        out->Append(u" NOT ");
    out->Append(u"<");
    out->Append(m_strLabel.c_str());
    out->Append(u">");
    out->Append(u" one of { ");
    for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
        if (i > 0)
            out->Append(u", ");
        out->Append(GetMember(i));
    }
    out->Append(u" }");
    return true;
}

void CGSetEffectLetter::CopyFrom(const CGEffectLetter* other)
{
    CGEffectLetter::CopyFrom(other);
    if (!other || other->GetKind() != kKindSet)
        return;
    const auto* o = static_cast<const CGSetEffectLetter*>(other);
    m_strLabel = o->m_strLabel;
    ClearMembers();
    for (uint32_t i = 0; i < o->GetMemberCount(); ++i)
        AddMember(o->GetMember(i));
}

bool CGSetEffectLetter::Serialize(CGRecord& r)
{
    if (!CGEffectLetter::Serialize(r) || !r.String(m_strLabel))
        return false;
    int32_t n = static_cast<int32_t>(m_arrMembers.GetCount());
    if (!r.Count(n, kMinMemberBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
            CGString* s = m_arrMembers.PtrAt<CGString>(i);
            if (!s || !r.String(*s))
                return r.Fail();
        }
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        CGString member;
        if (!r.String(member))
            return false;
        if (!AddMember(member.c_str()))
            return r.Fail();
    }
    return true;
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

CGEffectLetter* ReadEffectLetter(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateEffectLetter);
}

} // namespace QX20
