/*
 * Implements the three logic variable kinds: a plain stored value, a timered value driven by a
 * timer, and a counter whose value is true when any of its intervals holds the counter. It covers
 * their boolean operations, log text, copying, versioned records, editor parameter tables, kind
 * names and the factory. Each derived table names the base table as its parent, so the editor
 * shows the common properties and then the kind's own. Writes to every kind's value go through
 * SetValue, which is where the constant flag takes effect.
 */
#include "level/logic_variable.h"

#include <new>

#include "core/log.h"
#include "core/record_fields.h"
#include "effects/effect_record.h"
#include "level/list_params.h"

namespace QX20 {

namespace {

// An interval record: min and max.
constexpr uint32_t kIntervalBytes = 8;

// The editor shows the class name derived from the kind; with a null setter it cannot be edited.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetLogicVariableKindName(static_cast<const CGBasicLogicVariable*>(self)->GetKind()));
    return true;
}

constexpr const char16_t* kFlagNames[] = {u"WantTU", u"Constant"};
constexpr int32_t kFlagValues[] = {CGBasicLogicVariable::kFlagWantTU, CGBasicLogicVariable::kFlagConstant};
// Names and values are paired by index; the count of 2 must match both arrays.
constexpr CEditEnumTable kFlagTable = {kFlagNames, kFlagValues, 2};

} // namespace

// ---------------------------------------------------------------- base

CGBasicLogicVariable::CGBasicLogicVariable(int32_t kind, const char16_t* defaultName) : CGLogicVariableBase(kind)
{
    // The default name is only a prefix, such as "var_" for a plain variable.
    m_strName.Assign(defaultName);
}

bool CGBasicLogicVariable::Not()
{
    // Going through SetValue lets a constant or timered variable apply its own rule; the answer is
    // the value afterwards, not the request.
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
    // A null source leaves the variable unchanged.
    if (other)
        CopyCommon(*other);
}

constinit const CEditParamDesc CGBasicLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGBasicLogicVariable::m_strName>(u"m_strName", u"Name"),
    EditParamFlags<&CGBasicLogicVariable::m_nFlags>(u"m_nFlags", u"Flags", &kFlagTable),
    QX_EDIT_GROUP_END(u"Common properties"),
};
// The base table has no parent.
QX_DEFINE_EDIT_PARAMS(CGBasicLogicVariable, nullptr);

// ---------------------------------------------------------------- plain

CGLogicVariable::CGLogicVariable() : CGBasicLogicVariable(EGLVK_Plain, u"var_") {}

void CGLogicVariable::SetValue(bool value)
{
    // A constant variable ignores writes, so every operation below leaves it as it was.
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
    // Xor is inequality: true xor true gives false, false xor true gives true.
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
    // The value is copied only from another plain variable; other kinds pass on just the common
    // fields.
    if (other && other->GetKind() == EGLVK_Plain)
        m_blValue = static_cast<const CGLogicVariable*>(other)->m_blValue;
}

bool CGLogicVariable::Serialize(CGRecord& r)
{
    // After the base record come a version word and the value.
    return CGBasicLogicVariable::Serialize(r) && AnyVersionWord(r, 1) && r.Bool32(m_blValue);
}

constinit const CEditParamDesc CGLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Logic properties"),
    EditParam<&CGLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    QX_EDIT_GROUP_END(u"Logic properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLogicVariable, &CGBasicLogicVariable::s_EditParams);

// ---------------------------------------------------------------- timered

CGTimeredLogicVariable::CGTimeredLogicVariable() : CGLogicTimer(EGLVK_Timered, u"timevar_") {}

void CGTimeredLogicVariable::SetValue(bool value) { SetTimerValue(value); }

// Each works on the reading, not the raw value, and goes through SetValue, so
// a combination that ends true starts the wait again.
bool CGTimeredLogicVariable::Or(bool v)
{
    // A constant timered variable skips SetValue entirely, so no timer restarts.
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
    // On the first update with a new stamp the elapsed time is counted once; a second call with
    // stamp 5 after one with stamp 5 does nothing.
    m_nLastStamp = stamp;
    CountElapsed(dt);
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
        // The stamp and timer state are copied only from another timered variable.
        m_nLastStamp = o->m_nLastStamp;
        CopyTimer(*o);
    }
}

bool CGTimeredLogicVariable::Serialize(CGRecord& r)
{
    // Written as 2; a version 1 record has no delay bounds and leaves them as they were.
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
        // -1 lets the next time update count even if its stamp matches the one saved.
        m_nLastStamp = -1;
    }
    return r.Ok();
}

constinit const CEditParamDesc CGTimeredLogicVariable::s_arrEditParams[] = {
    EditParamGroup(u"Timer properties"),
    EditParam<&CGTimeredLogicVariable::m_blValue>(u"m_blValue", u"Value"),
    EditParam<&CGTimeredLogicVariable::m_fDelayMin>(u"m_fDelayMin", u"Delay min (s)")
        .WithSet(&SetBound<&CGTimeredLogicVariable::m_fDelayMin>),
    EditParam<&CGTimeredLogicVariable::m_fDelayMax>(u"m_fDelayMax", u"Delay max (s)")
        .WithSet(&SetBound<&CGTimeredLogicVariable::m_fDelayMax>),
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
// Intervals have no parent table.
QX_DEFINE_EDIT_PARAMS(CGRefCounterLogicVariable::CInterval, nullptr);

namespace {

CGRefCounterLogicVariable::CInterval* NewInterval()
{
    // Used by the editor's list when an interval is added without a value; a failed allocation
    // adds nothing.
    return new (std::nothrow) CGRefCounterLogicVariable::CInterval;
}

bool GetCounterReading(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // A derived reading with no setter, so it is shown but cannot be edited.
    out.SetBool(static_cast<const CGRefCounterLogicVariable*>(self)->GetValue());
    return true;
}

} // namespace

CGRefCounterLogicVariable::CGRefCounterLogicVariable() : CGBasicLogicVariable(EGLVK_Counter, u"refvar_") {}

bool CGRefCounterLogicVariable::GetValue() const
{
    // An empty list is false. Counter 3 with intervals [0,1] and [3,5] is true if the second
    // interval holds 3.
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
    // Copying from itself is skipped, since the interval list would be assigned to itself.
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
    // On reading, the count is checked against kIntervalBytes per interval, min then max.
    if (!r.Count(n, kIntervalBytes))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < n; ++i) {
            CInterval* interval = m_arrTrueIntervals.GetAt(i);
            if (!r.Int32(interval->m_nMin) || !r.Int32(interval->m_nMax))
                return false;
        }
        // Writing ends here; the read path below builds the list from the file.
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
        // Null for an unknown kind.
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
    // The kind comes first; an unknown kind or a damaged record gives null.
    return ReadKindAndRecord(r, &CreateLogicVariable);
}

} // namespace QX20
