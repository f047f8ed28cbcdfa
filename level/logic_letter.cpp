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

constexpr uint32_t kMinStringBytes = 4;  // an empty string record

const char16_t* Text(const char16_t* s) { return s ? s : u""; }

} // namespace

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

// ---------------------------------------------------------------- name set

CGLetterNameSet::CGLetterNameSet() : m_arr(&CompareByNameKey)
{
    m_arr.SetGrowStep(8);
}

CGLetterNameSet& CGLetterNameSet::operator=(const CGLetterNameSet& other)
{
    if (this != &other) {
        Clear();
        for (uint32_t i = 0; i < other.GetCount(); ++i)
            Insert(other.GetAt(i));
    }
    return *this;
}

bool CGLetterNameSet::Insert(const char16_t* name)
{
    // Every member has text (an empty one too), so the comparator sees no null.
    auto* s = new (std::nothrow) CGString(Text(name));
    if (!s)
        return false;
    if (s->GetBuffer() == nullptr && !s->Assign(u"")) {
        delete s;
        return false;
    }
    const int at = m_arr.Insert(s);
    if (at < 0 || m_arr.PtrAt<CGString>(static_cast<uint32_t>(at)) != s) {
        delete s;  // refused, or the name is there already
        return at >= 0;
    }
    return true;
}

bool CGLetterNameSet::Contains(const char16_t* name) const
{
    // Binary search on the members' own order, without making a key.
    int lo = 0;
    int hi = static_cast<int>(m_arr.GetCount()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = m_arr.PtrAt<CGString>(static_cast<uint32_t>(mid))->Compare(Text(name));
        if (order == 0)
            return SameLetterName(GetAt(static_cast<uint32_t>(mid)), name);
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

void CGLetterNameSet::Clear()
{
    m_arr.DeleteAll<CGString>();
}

const char16_t* CGLetterNameSet::GetAt(uint32_t i) const
{
    const CGString* s = i < m_arr.GetCount() ? m_arr.PtrAt<CGString>(i) : nullptr;
    return s ? s->c_str() : nullptr;
}

void CGLetterNameSet::AppendJoined(CGString& out) const
{
    for (uint32_t i = 0; i < GetCount(); ++i) {
        if (i > 0)
            out.Append(u", ");
        out.Append(GetAt(i));
    }
}

bool CGLetterNameSet::Serialize(CGRecord& r)
{
    int32_t n = static_cast<int32_t>(GetCount());
    if (!r.Count(n, kMinStringBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < GetCount(); ++i) {
            CGString* s = m_arr.PtrAt<CGString>(i);
            if (!r.String(*s))
                return false;
        }
        return true;
    }
    Clear();
    for (int32_t i = 0; i < n; ++i) {
        CGString name;
        if (!r.String(name))
            return false;
        if (!Insert(name.c_str()))
            return r.Fail();
    }
    return true;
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
    auto findVariable = [&](auto* scope, const char16_t* name) -> CGBasicLogicVariable* {
        if (!valueRequired)
            return scope->FindVariable(name);
        return m_blNegated ? scope->FindFalseVariable(name) : scope->FindTrueVariable(name);
    };
    // Within a frame each name is tried as an object first, then as a variable.
    auto bindInFrame = [&](CGLevelFrame* scope) {
        for (uint32_t i = 0; i < n; ++i) {
            const char16_t* name = GetCandidate(i);
            CGLevelObject* object = m_blNegated
                                        ? scope->FindChildExcept(name, mask & ~kLetterStateBits, mask & kLetterStateBits)
                                        : scope->FindChildWithFlags(name, mask);
            if (object) {
                SetObject(object);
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
        scope = CRefPtr<CGLevelFrame>::Adopt(scope->GetParentFrame());
    }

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
    ReleaseAndNull(m_pVariable);
}

void CGLetter::SetObject(CGLevelObject* object)
{
    // Held across Unresolve: the object may be the one bound now.
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(object);
    Unresolve();
    AssignRef(m_pObject, object);
}

void CGLetter::SetVariable(CGBasicLogicVariable* variable)
{
    CRefPtr<CGBasicLogicVariable> keep = CRefPtr<CGBasicLogicVariable>::Share(variable);
    Unresolve();
    AssignRef(m_pVariable, variable);
}

void CGLetter::CopyFrom(const CGLetter* other)
{
    if (!other)
        return;
    m_blValue = other->m_blValue;
    m_blNegated = other->m_blNegated;
    m_blHintLetter = other->m_blHintLetter;
}

bool CGLetter::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nKind);
    int32_t version = 3;
    if (!r.Int32(version) || !r.Bool32(m_blValue))
        return false;
    if (r.IsReading()) {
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
    if (!out)
        return false;
    out->Clear();
    if (m_blNegated)
        out->Append(u" NOT ");
    out->Append(m_strName.c_str());
    return true;
}

void CGSimpleLetter::CopyFrom(const CGLetter* other)
{
    CGLetter::CopyFrom(other);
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
    if (!out)
        return false;
    out->Clear();
    if (m_blNegated)
        out->Append(u" NOT ");
    out->Append(u"<");
    out->Append(m_strName.c_str());
    out->Append(u"> one of { ");
    m_Set.AppendJoined(*out);
    out->Append(u" }");
    return true;
}

void CGSetLetter::CopyFrom(const CGLetter* other)
{
    CGLetter::CopyFrom(other);
    if (!other || other == this || (other->GetKind() != EGLetterKind_Set && other->GetKind() != EGLetterKind_ISpy))
        return;
    const auto* o = static_cast<const CGSetLetter*>(other);
    m_strName = o->m_strName;
    m_Set = o->m_Set;
}

bool CGSetLetter::Serialize(CGRecord& r)
{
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
        return nullptr;
    }
}

CGLetter* ReadLetter(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateLetter);
}

} // namespace QX20
