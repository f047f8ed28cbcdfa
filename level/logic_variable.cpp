#include "level/logic_variable.h"

#include <new>

#include "core/crt.h"
#include "core/log.h"
#include "core/record_fields.h"
#include "effects/effect_record.h"
#include "level/list_params.h"

namespace QX20 {

namespace {

// An interval record: min and max.
constexpr uint32_t kIntervalBytes = 8;

bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetLogicVariableKindName(static_cast<const CGBasicLogicVariable*>(self)->GetKind()));
    return true;
}

constexpr const char16_t* kFlagNames[] = {u"WantTU", u"Constant"};
constexpr int32_t kFlagValues[] = {CGBasicLogicVariable::kFlagWantTU, CGBasicLogicVariable::kFlagConstant};
constexpr CEditEnumTable kFlagTable = {kFlagNames, kFlagValues, 2};

// " [<word> <name> = TRUE|FALSE]".
void ComposeVariableText(CGString& out, const char16_t* word, const CGString& name, bool reading)
{
    out.Clear();
    out.Append(u" [");
    out.Append(word);
    out.Append(u" <");
    out.Append(name.c_str());
    out.Append(u"> = ");
    out.Append(reading ? u"TRUE" : u"FALSE");
    out.Append(u"]");
}

} // namespace

// ---------------------------------------------------------------- base

CGBasicLogicVariable::CGBasicLogicVariable(int32_t kind, const char16_t* defaultName) : m_nCLSID(kind)
{
    m_strName.Assign(defaultName);
}

bool CGBasicLogicVariable::Not()
{
    SetValue(!GetValue());
    return GetValue();
}

void CGBasicLogicVariable::GetText(const char16_t* logFile) const
{
    CGString text;
    ComposeText(text);
    // The text goes in as an argument: a name may hold a '%'.
    WriteLogLine(logFile, u"%s", text.c_str());
}

void CGBasicLogicVariable::CopyFrom(const CGBasicLogicVariable* other)
{
    if (!other)
        return;
    m_nFlags = other->m_nFlags;
    m_strName = other->m_strName;
}

bool CGBasicLogicVariable::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nCLSID);
    return AnyVersionWord(r, 1) && r.String(m_strName) && r.Int32(m_nFlags);
}

constinit const CEditParamDesc CGBasicLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGBasicLogicVariable::m_strName>(u"m_strName", u"Name"),
    EditParamFlags<&CGBasicLogicVariable::m_nFlags>(u"m_nFlags", u"Flags", &kFlagTable),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGBasicLogicVariable, nullptr);

// ---------------------------------------------------------------- plain

CGLogicVariable::CGLogicVariable() : CGBasicLogicVariable(EGLVK_Plain, u"var_") {}

void CGLogicVariable::SetValue(bool value)
{
    if (!IsConstant())
        m_blValue = value;
}

bool CGLogicVariable::Or(bool v)
{
    SetValue(m_blValue || v);
    return GetValue();
}

bool CGLogicVariable::And(bool v)
{
    SetValue(m_blValue && v);
    return GetValue();
}

bool CGLogicVariable::Xor(bool v)
{
    SetValue(m_blValue != v);
    return GetValue();
}

void CGLogicVariable::ComposeText(CGString& out) const
{
    ComposeVariableText(out, u"var", m_strName, GetValue());
}

CGLogicVariable* CGLogicVariable::Clone() const
{
    return NewCopyOf<CGLogicVariable>(this);
}

void CGLogicVariable::CopyFrom(const CGBasicLogicVariable* other)
{
    CGBasicLogicVariable::CopyFrom(other);
    if (other && other->GetKind() == EGLVK_Plain)
        m_blValue = static_cast<const CGLogicVariable*>(other)->m_blValue;
}

bool CGLogicVariable::Serialize(CGRecord& r)
{
    return CGBasicLogicVariable::Serialize(r) && AnyVersionWord(r, 1) && r.Bool32(m_blValue);
}

constinit const CEditParamDesc CGLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Logic properties"),
    EditParam<&CGLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    QX_EDIT_GROUP_END(u"Logic properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLogicVariable, &CGBasicLogicVariable::s_EditParams);

// ---------------------------------------------------------------- timered

CGTimeredLogicVariable::CGTimeredLogicVariable() : CGBasicLogicVariable(EGLVK_Timered, u"timevar_")
{
    m_nFlags = kFlagWantTU;
}

void CGTimeredLogicVariable::SetValue(bool value)
{
    if (IsConstant())
        return;
    m_blValue = value;
    if (value) {
        DrawDelay();
        m_fElapsed = 0.0f;
    }
}

bool CGTimeredLogicVariable::GetValue() const
{
    return m_blValue && m_fCurDelay <= m_fElapsed;
}

// Each works on the reading, not the raw value, and goes through SetValue, so
// a combination that ends true starts the wait again.
bool CGTimeredLogicVariable::Or(bool v)
{
    if (!IsConstant())
        SetValue(GetValue() || v);
    return GetValue();
}

bool CGTimeredLogicVariable::And(bool v)
{
    if (!IsConstant())
        SetValue(GetValue() && v);
    return GetValue();
}

bool CGTimeredLogicVariable::Xor(bool v)
{
    if (!IsConstant())
        SetValue(GetValue() != v);
    return GetValue();
}

void CGTimeredLogicVariable::OnTimeUpdate(int32_t stamp, float dt)
{
    // Level-wide and frame lists may both tick one variable under one stamp.
    if (stamp == m_nLastStamp)
        return;
    m_nLastStamp = stamp;
    if (m_blValue)
        m_fElapsed += dt;
}

void CGTimeredLogicVariable::DrawDelay()
{
    m_fCurDelay = m_fDelayMin + (m_fDelayMax - m_fDelayMin) * RandomFraction();
}

void CGTimeredLogicVariable::ComposeText(CGString& out) const
{
    ComposeVariableText(out, u"timevar", m_strName, GetValue());
}

CGTimeredLogicVariable* CGTimeredLogicVariable::Clone() const
{
    return NewCopyOf<CGTimeredLogicVariable>(this);
}

void CGTimeredLogicVariable::CopyFrom(const CGBasicLogicVariable* other)
{
    CGBasicLogicVariable::CopyFrom(other);
    if (other && other->GetKind() == EGLVK_Timered) {
        const auto* o = static_cast<const CGTimeredLogicVariable*>(other);
        m_nLastStamp = o->m_nLastStamp;
        m_blValue = o->m_blValue;
        m_fDelayMin = o->m_fDelayMin;
        m_fDelayMax = o->m_fDelayMax;
        m_fCurDelay = o->m_fCurDelay;
        m_fElapsed = o->m_fElapsed;
    }
}

bool CGTimeredLogicVariable::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGBasicLogicVariable::Serialize(r) || !r.Int32(version))
        return false;
    // The raw value is restored as stored: no new delay is drawn, and the wait
    // starts again from 0 with the stored delay.
    if (!r.Float(m_fCurDelay) || !r.Bool32(m_blValue))
        return false;
    if (version >= 2 && (!r.Float(m_fDelayMin) || !r.Float(m_fDelayMax)))
        return false;
    if (r.IsReading()) {
        m_fElapsed = 0.0f;
        m_nLastStamp = -1;
    }
    return r.Ok();
}

bool CGTimeredLogicVariable::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // Only this class's own entries keep the flags as given.
    const CEditParamTable own(nullptr, s_EditParams.pEntries, s_EditParams.nCount);
    const bool timerEntry = own.Find(name) != nullptr;
    const bool ok = CGBasicLogicVariable::SetParamValue(name, value);
    if (!timerEntry)
        m_nFlags |= kFlagWantTU;
    return ok;
}

struct CGTimeredLogicVariable::Access {
    // A new bound draws a new delay at once; the time waited so far stays.
    template <float CGTimeredLogicVariable::*Bound>
    static bool SetBound(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* v = static_cast<CGTimeredLogicVariable*>(self);
        v->*Bound = in.m_fValue;
        v->DrawDelay();
        return true;
    }
};

constinit const CEditParamDesc CGTimeredLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Timer properties"),
    EditParam<&CGTimeredLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    EditParam<&CGTimeredLogicVariable::m_fDelayMin>(u"m_fDelayMin", u"Delay min (s)")
        .WithSet(&Access::SetBound<&CGTimeredLogicVariable::m_fDelayMin>),
    EditParam<&CGTimeredLogicVariable::m_fDelayMax>(u"m_fDelayMax", u"Delay max (s)")
        .WithSet(&Access::SetBound<&CGTimeredLogicVariable::m_fDelayMax>),
    QX_EDIT_GROUP_END(u"Timer properties"),
};
QX_DEFINE_EDIT_PARAMS(CGTimeredLogicVariable, &CGBasicLogicVariable::s_EditParams);

// ---------------------------------------------------------------- counter

CGRefCounterLogicVariable::CInterval* CGRefCounterLogicVariable::CInterval::Clone() const
{
    return new (std::nothrow) CInterval(m_nMin, m_nMax);
}

constinit const CEditParamDesc CGRefCounterLogicVariable::CInterval::s_arrEditParams[] = {
    EditParam<&CInterval::m_nMin>(u"m_nMin", u"Min"),
    EditParam<&CInterval::m_nMax>(u"m_nMax", u"Max"),
};
QX_DEFINE_EDIT_PARAMS(CGRefCounterLogicVariable::CInterval, nullptr);

namespace {

CGRefCounterLogicVariable::CInterval* NewInterval()
{
    return new (std::nothrow) CGRefCounterLogicVariable::CInterval;
}

bool GetCounterReading(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(static_cast<const CGRefCounterLogicVariable*>(self)->GetValue());
    return true;
}

} // namespace

CGRefCounterLogicVariable::CGRefCounterLogicVariable() : CGBasicLogicVariable(EGLVK_Counter, u"refvar_") {}

bool CGRefCounterLogicVariable::GetValue() const
{
    for (int i = 0; i < m_arrTrueIntervals.GetCount(); ++i) {
        if (m_arrTrueIntervals.GetAt(i)->Contains(m_nCounter))
            return true;
    }
    return false;
}

bool CGRefCounterLogicVariable::AddInterval(int32_t min, int32_t max)
{
    return m_arrTrueIntervals.Adopt(new (std::nothrow) CInterval(min, max));
}

void CGRefCounterLogicVariable::ComposeText(CGString& out) const
{
    ComposeVariableText(out, u"refvar", m_strName, GetValue());
}

CGRefCounterLogicVariable* CGRefCounterLogicVariable::Clone() const
{
    return NewCopyOf<CGRefCounterLogicVariable>(this);
}

void CGRefCounterLogicVariable::CopyFrom(const CGBasicLogicVariable* other)
{
    CGBasicLogicVariable::CopyFrom(other);
    if (other && other->GetKind() == EGLVK_Counter && other != this) {
        const auto* o = static_cast<const CGRefCounterLogicVariable*>(other);
        m_nCounter = o->m_nCounter;
        m_arrTrueIntervals = o->m_arrTrueIntervals;
    }
}

bool CGRefCounterLogicVariable::Serialize(CGRecord& r)
{
    if (!CGBasicLogicVariable::Serialize(r) || !AnyVersionWord(r, 1) || !r.Int32(m_nCounter))
        return false;
    int32_t n = m_arrTrueIntervals.GetCount();
    if (!r.Count(n, kIntervalBytes))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < n; ++i) {
            CInterval* interval = m_arrTrueIntervals.GetAt(i);
            if (!r.Int32(interval->m_nMin) || !r.Int32(interval->m_nMax))
                return false;
        }
        return true;
    }
    // Appended after whatever the variable holds, in file order.
    for (int32_t i = 0; i < n; ++i) {
        int32_t min = 0;
        int32_t max = 0;
        if (!r.Int32(min) || !r.Int32(max))
            return false;
        if (!AddInterval(min, max))
            return r.Fail();
    }
    return true;
}

constinit const CEditParamDesc CGRefCounterLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Logic properties"),
    EditParam<&CGRefCounterLogicVariable::m_nCounter>(u"m_nCounter", u"Counter"),
    EditParamArray(u"m_arrTrueIntervals", u"True Intervals",
                   &kRefListAccess<&CGRefCounterLogicVariable::m_arrTrueIntervals, &NewInterval>),
    EditParamCustom(u"VALUE", nEPT_Bool, u"Value [Read Only]", &GetCounterReading, nullptr),
    QX_EDIT_GROUP_END(u"Logic properties"),
};
QX_DEFINE_EDIT_PARAMS(CGRefCounterLogicVariable, &CGBasicLogicVariable::s_EditParams);

// ---------------------------------------------------------------- factory

const char16_t* GetLogicVariableKindName(int kind)
{
    switch (kind) {
    case EGLVK_Plain:
        return u"GLogicVariable";
    case EGLVK_Timered:
        return u"GTimeredLogicVariable";
    case EGLVK_Counter:
        return u"GRefCounterLogicVariable";
    default:
        return nullptr;
    }
}

CGBasicLogicVariable* CreateLogicVariable(int kind)
{
    switch (kind) {
    case EGLVK_Plain:
        return new (std::nothrow) CGLogicVariable;
    case EGLVK_Timered:
        return new (std::nothrow) CGTimeredLogicVariable;
    case EGLVK_Counter:
        return new (std::nothrow) CGRefCounterLogicVariable;
    default:
        return nullptr;
    }
}

CGBasicLogicVariable* ReadLogicVariable(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateLogicVariable);
}

} // namespace QX20
