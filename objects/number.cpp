/*
 * Keeps an integer between a minimum and a maximum, shows it as one line of text, and sets or
 * clears the solved bits by comparing it with the true value. Counter events and the editor
 * setters all end in SetValue. SetValue limits the value, rebuilds and measures the text, and
 * judges the solved bits only while m_blFlagsApplied is false. OnEvent and Clear set that flag
 * back to false, so each counter event is judged once. The record stores the flag from version 2
 * on.
 */
#include "objects/number.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "core/record_fields.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGNumberLevelObject::CGNumberLevelObject() : CGTextLineObject(13, u"number_") {}

void CGNumberLevelObject::OnEvent(CGEvent* event)
{
    // A null event also goes to the level object's handler.
    if (!event || event->GetEventID() != EGLEID_CounterEvent) {
        CGLevelObject::OnEvent(event);
        return;
    }
    const auto* counter = static_cast<CGCounterEvent*>(event);
    event->SetProcessed(true);
    // Cleared before the change so that SetValue judges the solved bits again. An op code other
    // than 0 (add) or 1 (set) still marks the event processed and clears the flag, but leaves the
    // value as it is.
    m_blFlagsApplied = false;
    if (counter->m_nOpCode == 0)
        SetValue(SaturatedAdd(m_nValue, counter->m_nValue));
    else if (counter->m_nOpCode == 1)
        SetValue(counter->m_nValue);
}

void CGNumberLevelObject::SetValue(int32_t value)
{
    // The minimum is applied first and then the maximum, so the maximum wins: with a range of
    // 5..3, a value of 4 becomes 5 and then 3.
    if (value < m_nMinValue)
        value = m_nMinValue;
    if (value > m_nMaxValue)
        value = m_nMaxValue;
    m_nValue = value;
    m_strText.Free();
    m_strText.AppendInt(value);
    MeasureTextBox(m_pFont, m_strText, m_rcText);
    if (!m_blFlagsApplied) {
        m_blFlagsApplied = true;
        ApplySolvedBits(this, m_nValue == m_nTrueValue);
    }
}

void CGNumberLevelObject::RebuildText()
{
    // Without a usable font the text is left as it was.
    if (!UpdateObjectFont(this, m_pFont, m_strFontName))
        return;
    SetValue(m_nValue);
}

void CGNumberLevelObject::Clear()
{
    ClearTextLine();
    m_nValue = 0;
    m_nMinValue = 0;
    m_nMaxValue = 9;
    m_nTrueValue = -1;
    m_blFlagsApplied = false;
    CGLevelObject::Clear();
}

CGLevelObject* CGNumberLevelObject::Clone() const
{
    // m_blFlagsApplied is not copied, so the copy judges its solved bits at its first SetValue.
    auto* copy = new CGNumberLevelObject();
    CopyTextLineTo(copy);
    copy->m_strText.Assign(m_strText.c_str());
    copy->m_nValue = m_nValue;
    copy->m_nTrueValue = m_nTrueValue;
    copy->m_nMinValue = m_nMinValue;
    copy->m_nMaxValue = m_nMaxValue;
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGNumberLevelObject::Serialize(CGRecord& r)
{
    int32_t version = 0;
    if (!SerializeTextLineHead(r, kClassVersion, version))
        return false;
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    r.Int32(m_nMinValue);
    r.Int32(m_nMaxValue);
    r.Int32(m_nValue);
    r.Int32(m_nTrueValue);
    // Older records leave the flag as it was.
    if (version >= 2)
        r.Bool8(m_blFlagsApplied);
    return EndTextLineRecord(r);
}

// ---------------------------------------------------------------- properties

namespace {

using CNL = CGNumberLevelObject;
namespace ed = editparam_detail;

void RebuildNumber(CEditParams* self) { static_cast<CNL*>(self)->RebuildText(); }
// The current value limited and judged again.
void ReapplyNumber(CEditParams* self)
{
    auto* number = static_cast<CNL*>(self);
    number->SetValue(number->m_nValue);
}

// Goes through SetValue, so a value typed in the editor is limited to the range.
bool SetNumberValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<CNL*>(self)->SetValue(in.m_nValue);
    return true;
}

// Setter for the range and the true value: it stores the member, then runs SetValue again on the
// current value.
template <auto M> constexpr EditParamSetFn kSetReapply = &SetTextParamThen<&ed::SetMember<M>, &ReapplyNumber>;

} // namespace

constinit const CEditParamDesc CGNumberLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Number Level Object"),
    EditParam<&CNL::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CNL::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
    EditParam<&CNL::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CNL::m_strFontName>, &RebuildNumber>),
    EditParamColorWord<&CNL::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&CNL::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CNL::m_dwFontTextParams>, &RebuildNumber>),
    EditParam<&CNL::m_nMinValue>(u"m_nMinValue", u"Min value").WithSet(kSetReapply<&CNL::m_nMinValue>),
    EditParam<&CNL::m_nMaxValue>(u"m_nMaxValue", u"Max value").WithSet(kSetReapply<&CNL::m_nMaxValue>),
    EditParam<&CNL::m_nValue>(u"m_nValue", u"Value").WithSet(&SetNumberValue),
    EditParam<&CNL::m_nTrueValue>(u"m_nTrueValue", u"True Value").WithSet(kSetReapply<&CNL::m_nTrueValue>),
    QX_EDIT_GROUP_END(u"Number Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGNumberLevelObject, &CGLevelObject::s_EditParams);

} // namespace QX20
