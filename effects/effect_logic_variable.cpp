/*
 * Implements the plain and timered rule variables together with their editor tables, the kind
 * factory and the finders by name. SetValue is the one place a value changes: it applies the
 * kind's rule (the Constant flag for plain variables, the timer for timered ones) and passes any
 * change of an External variable to the owner's callback through Report. Not and Reset both go
 * through SetValue, so they follow the same rules. The finders hand out a new reference, which the
 * caller must release.
 */
#include "effects/effect_logic_variable.h"

#include <new>

#include "core/record_fields.h"
#include "effects/effect_record.h"

namespace QX20 {

namespace {

// Fills the read-only ClassID row of the editor with the kind name, for example
// "GEffectLogicVariable" for kind 0.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetEffectVariableKindName(static_cast<const CGBasicEffectLogicVariable*>(self)->GetKind()));
    return true;
}

// The names pair with kFlagValues by index, and the table count of 3 has to match both arrays.
constexpr const char16_t* kFlagNames[] = {u"WantTU", u"Constant", u"External"};
constexpr int32_t kFlagValues[] = {CGBasicEffectLogicVariable::kFlagWantTU, CGBasicEffectLogicVariable::kFlagConstant,
                                   CGBasicEffectLogicVariable::kFlagExternal};
constexpr CEditEnumTable kFlagTable = {kFlagNames, kFlagValues, 3};

// With AnyValue set the reading is ignored; otherwise only a variable reading WantValue fits. Null
// entries are skipped, names must match exactly, and only the first match is returned, after an
// AddRef.
template <bool WantValue, bool AnyValue>
CGBasicEffectLogicVariable* FindInList(const CGPtrArray* list, const char16_t* name)
{
    if (!list || !name)
        return nullptr;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        auto* v = list->ObjectAt<CGBasicEffectLogicVariable>(i);
        if (!v || v->GetName().Compare(name) != 0)
            continue;
        if (AnyValue || v->GetValue() == WantValue) {
            v->AddRef();
            return v;
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- base

bool CGBasicEffectLogicVariable::Not(PFNEffectExtVarCallback callback, void* user)
{
    // The value is read back rather than taken as the negation, because a Constant plain variable
    // keeps its old value and a timered one can still read false.
    SetValue(!GetValue(), callback, user);
    return GetValue();
}

void CGBasicEffectLogicVariable::CopyFrom(const CGBasicEffectLogicVariable* other)
{
    if (other)
        CopyCommon(*other);
}

void CGBasicEffectLogicVariable::Report(bool changed, bool reading, PFNEffectExtVarCallback callback, void* user) const
{
    // Fires only when all three hold: the reading changed, a callback was given and the variable
    // carries the External flag.
    if (changed && callback && (m_nFlags & kFlagExternal))
        callback(m_strName.c_str(), user, reading);
}

const char16_t* CGBasicEffectLogicVariable::GetParamCaption(const char16_t* name) const
{
    return CaptionOrName(*this, name);
}

// Only the ClassID row is custom; the name and flags rows edit the fields directly.
constinit const CEditParamDesc CGBasicEffectLogicVariable::s_arrEditParams[] = {
    EditParamMarker(u"Common properties", nEPT_GroupBegin),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGBasicEffectLogicVariable::m_strName>(u"m_strName", u"Name"),
    EditParamFlags<&CGBasicEffectLogicVariable::m_nFlags>(u"m_nFlags", u"Flags", &kFlagTable),
    EditParamMarker(u"__Common properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGBasicEffectLogicVariable, nullptr);

// ---------------------------------------------------------------- plain

CGEffectLogicVariable::CGEffectLogicVariable() : CGBasicEffectLogicVariable(kKind)
{
    // A new plain variable is called "var" until it is renamed.
    m_strName.Assign(u"var");
}

void CGEffectLogicVariable::SetValue(bool value, PFNEffectExtVarCallback callback, void* user)
{
    const bool old = m_blValue;
    // A Constant variable ignores the write, so the change check below sees no change and nothing
    // is reported.
    if (!(m_nFlags & kFlagConstant))
        m_blValue = value;
    // For example, an External variable at false that is set to true calls callback(name, user,
    // true) once; setting it to true again calls nothing.
    Report(m_blValue != old, m_blValue, callback, user);
}

CGEffectLogicVariable* CGEffectLogicVariable::Clone() const
{
    return NewCopyOf<CGEffectLogicVariable>(this);
}

void CGEffectLogicVariable::Reset(PFNEffectExtVarCallback callback, void* user)
{
    // Going through SetValue makes a reset obey the Constant flag and report like any other set.
    SetValue(m_blInitValue, callback, user);
}

void CGEffectLogicVariable::GetText(CGString& out) const
{
    ComposeVariableText(out, u"var", m_strName, GetValue());
}

void CGEffectLogicVariable::CopyFrom(const CGBasicEffectLogicVariable* other)
{
    CGBasicEffectLogicVariable::CopyFrom(other);
    if (other && other->GetKind() == kKind) {
        const auto* o = static_cast<const CGEffectLogicVariable*>(other);
        m_blInitValue = o->m_blInitValue;
        // The current value is copied as well as the initial one, and only from a plain variable.
        m_blValue = o->m_blValue;
    }
}

bool CGEffectLogicVariable::Serialize(CGRecord& r)
{
    // After the base fields come a version word, the initial value and then the current value.
    return CGBasicEffectLogicVariable::Serialize(r) && AnyVersionWord(r, 1) && r.Bool32(m_blInitValue) &&
           r.Bool32(m_blValue);
}

constinit const CEditParamDesc CGEffectLogicVariable::s_arrEditParams[] = {
    EditParamMarker(u"Logic properties", nEPT_GroupBegin),
    EditParam<&CGEffectLogicVariable::m_blInitValue>(u"m_blInitValue", u"Init Value"),
    EditParam<&CGEffectLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    EditParamMarker(u"__Logic properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffectLogicVariable, &CGBasicEffectLogicVariable::s_EditParams);

// ---------------------------------------------------------------- timered

CGTimeredEffectLogicVariable::CGTimeredEffectLogicVariable() : CGLogicTimer(kKind)
{
    // A new timered variable is called "timevar" until it is renamed.
    m_strName.Assign(u"timevar");
}

void CGTimeredEffectLogicVariable::SetValue(bool value, PFNEffectExtVarCallback callback, void* user)
{
    const bool old = m_blValue;
    // Only the raw value is compared before and after the set.
    SetTimerValue(value);
    // The reading is reported, not the raw value: a wait still running reads false.
    Report(m_blValue != old, GetValue(), callback, user);
}

CGTimeredEffectLogicVariable* CGTimeredEffectLogicVariable::Clone() const
{
    return NewCopyOf<CGTimeredEffectLogicVariable>(this);
}

void CGTimeredEffectLogicVariable::Reset(PFNEffectExtVarCallback callback, void* user)
{
    SetValue(m_blInitValue, callback, user);
}

// The time step goes straight to the timer count.
void CGTimeredEffectLogicVariable::OnTimeUpdate(float dt) { CountElapsed(dt); }

void CGTimeredEffectLogicVariable::GetText(CGString& out) const
{
    ComposeVariableText(out, u"timevar", m_strName, GetValue());
}

void CGTimeredEffectLogicVariable::CopyFrom(const CGBasicEffectLogicVariable* other)
{
    CGBasicEffectLogicVariable::CopyFrom(other);
    if (other && other->GetKind() == kKind) {
        const auto* o = static_cast<const CGTimeredEffectLogicVariable*>(other);
        m_blInitValue = o->m_blInitValue;
        // CopyTimer brings over the other's timer state; only a timered source gives it.
        CopyTimer(*o);
    }
}

bool CGTimeredEffectLogicVariable::Serialize(CGRecord& r)
{
    // The record holds the elapsed time, the current delay, the delay bounds, the initial value
    // and the current value, in that order.
    return CGBasicEffectLogicVariable::Serialize(r) && AnyVersionWord(r, 1) && r.Float(m_fElapsed) &&
           r.Float(m_fCurDelay) && r.Float(m_fDelayMin) && r.Float(m_fDelayMax) && r.Bool32(m_blInitValue) &&
           r.Bool32(m_blValue);
}

// The delay bounds are written through SetBound rather than stored directly.
constinit const CEditParamDesc CGTimeredEffectLogicVariable::s_arrEditParams[] = {
    EditParamMarker(u"Timer properties", nEPT_GroupBegin),
    EditParam<&CGTimeredEffectLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    EditParam<&CGTimeredEffectLogicVariable::m_blInitValue>(u"m_blInitValue", u"Init Value"),
    EditParam<&CGTimeredEffectLogicVariable::m_fDelayMin>(u"m_fDelayMin", u"Delay min (s)")
        .WithSet(&SetBound<&CGTimeredEffectLogicVariable::m_fDelayMin>),
    EditParam<&CGTimeredEffectLogicVariable::m_fDelayMax>(u"m_fDelayMax", u"Delay max (s)")
        .WithSet(&SetBound<&CGTimeredEffectLogicVariable::m_fDelayMax>),
    EditParamMarker(u"__Timer properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGTimeredEffectLogicVariable, &CGBasicEffectLogicVariable::s_EditParams);

// ---------------------------------------------------------------- factory and finders

const char16_t* GetEffectVariableKindName(int kind)
{
    // These names are what the editor's ClassID row shows.
    switch (kind) {
    case CGEffectLogicVariable::kKind:
        return u"GEffectLogicVariable";
    case CGTimeredEffectLogicVariable::kKind:
        return u"GTimeredEffectLogicVariable";
    default:
        return nullptr;
    }
}

// Any other kind gets null; an allocation that fails gives null as well.
CGBasicEffectLogicVariable* CreateEffectLogicVariable(int kind)
{
    switch (kind) {
    case CGEffectLogicVariable::kKind:
        return new (std::nothrow) CGEffectLogicVariable;
    case CGTimeredEffectLogicVariable::kKind:
        return new (std::nothrow) CGTimeredEffectLogicVariable;
    default:
        return nullptr;
    }
}

// The kind word picks the class through CreateEffectLogicVariable before the record is read.
CGBasicEffectLogicVariable* ReadEffectLogicVariable(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateEffectLogicVariable);
}

// Matches by name only, whatever the reading.
CGBasicEffectLogicVariable* FindEffectVariableInList(const CGPtrArray* list, const char16_t* name)
{
    return FindInList<false, true>(list, name);
}

CGBasicEffectLogicVariable* FindTrueEffectVariableInList(const CGPtrArray* list, const char16_t* name)
{
    return FindInList<true, false>(list, name);
}

CGBasicEffectLogicVariable* FindFalseEffectVariableInList(const CGPtrArray* list, const char16_t* name)
{
    return FindInList<false, false>(list, name);
}

// The variables of source are appended to target as clones; the variables of source themselves are
// not shared.
void CloneEffectVariables(const CGPtrArray& source, CGPtrArray& target)
{
    AppendClones<CGBasicEffectLogicVariable>(source, target);
}

} // namespace QX20
