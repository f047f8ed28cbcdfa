/*
 * Runs the edit-string field. OnEvent turns command strings into a clear or an append, SetValue
 * replaces the text, and every path ends in ApplyValue, which cuts the text to m_nMaxStrLen,
 * measures it with the current font and sets the solved bits. RebuildText first reloads the font
 * and skips ApplyValue when that fails. The editor table routes font, anchor, true-value and
 * length edits back through these rebuild steps.
 */
#include "objects/edit_string.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "core/record_fields.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGEditStringLevelObject::CGEditStringLevelObject() : CGTextLineObject(38, u"edit_string_") {}

void CGEditStringLevelObject::OnEvent(CGEvent* event)
{
    // A null event also goes to the base handler as it is.
    if (!event || event->GetEventID() != EGLEID_CmdStringEvent) {
        CGLevelObject::OnEvent(event);
        return;
    }
    event->SetProcessed(true);
    // static_cast is enough here because the event id has already named the kind.
    const CGString& id = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
    // Levels rely on an empty command clearing the field as "cmd_clean" does.
    if (TextAnswers(id, u"cmd_clean")) {
        m_strValue.Free();
        ApplyValue();
    } else {
        // Any id that TextAnswers does not match to cmd_clean is appended as it stands, and the
        // cap in ApplyValue may cut it straight off again.
        AppendValue(id.c_str());
    }
}

void CGEditStringLevelObject::SetValue(const char16_t* text)
{
    m_strValue.Assign(text);
    ApplyValue();
}

void CGEditStringLevelObject::AppendValue(const char16_t* text)
{
    // A null text leaves the value unchanged but still measures and judges it again.
    if (text)
        m_strValue.Append(text);
    ApplyValue();
}

void CGEditStringLevelObject::ApplyValue()
{
    // A cap of zero or below (the default is -1) means no cap. With a cap of 4, "abcdef" becomes
    // "abcd".
    if (m_nMaxStrLen > 0 && m_strValue.GetLength() > m_nMaxStrLen)
        m_strValue.Truncate(m_nMaxStrLen);
    // Measured after the cut, so the box matches the text that is shown.
    MeasureTextBox(m_pFont, m_strValue, m_rcText);
    // A true value without text matches any entry: levels rely on it.
    ApplySolvedBits(this, m_strValue.HasText() && TextAnswers(m_strTrueValue, m_strValue.c_str()));
}

void CGEditStringLevelObject::RebuildText()
{
    // Without a usable font nothing is measured or judged, so the old box and solved bits stay.
    if (!UpdateObjectFont(this, m_pFont, m_strFontName))
        return;
    ApplyValue();
}

void CGEditStringLevelObject::Clear()
{
    ClearTextLine();
    CGLevelObject::Clear();
}

CGLevelObject* CGEditStringLevelObject::Clone() const
{
    auto* copy = new CGEditStringLevelObject();
    CopyTextLineTo(copy);
    // The value is copied directly rather than through SetValue, so no measuring or judging
    // happens here.
    copy->m_strValue.Assign(m_strValue.c_str());
    copy->m_strTrueValue.Assign(m_strTrueValue.c_str());
    copy->m_nMaxStrLen = m_nMaxStrLen;
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGEditStringLevelObject::Serialize(CGRecord& r)
{
    int32_t version = 0;
    if (!SerializeTextLineHead(r, kClassVersion, version))
        return false;
    r.String(m_strValue);
    r.String(m_strTrueValue);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    // Only records of version 2 and later carry the cap; an older read keeps the current value,
    // which is -1 for a new object.
    if (version >= 2)
        r.Int32(m_nMaxStrLen);
    return EndTextLineRecord(r);
}

// ---------------------------------------------------------------- properties

namespace {

using CES = CGEditStringLevelObject;
namespace ed = editparam_detail;

void RebuildEditString(CEditParams* self) { static_cast<CES*>(self)->RebuildText(); }
// The current text kept, cut and compared again.
void ReapplyEditString(CEditParams* self) { static_cast<CES*>(self)->ApplyValue(); }

// Value edits go through SetValue so that the cap, the box and the solved bits follow at once.
bool SetEditStringValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<CES*>(self)->SetValue(in.m_strValue.c_str());
    return true;
}

constexpr const char16_t kEditStringHelp[] =
    u"CmdStringEvent:\r\nCmdID = <добавляемое значение>\r\nОчистить содержимое строки: CmdID = cmd_clean";

} // namespace

// Font and anchor edits reload the font and then reapply; true-value and cap edits only reapply.
constinit const CEditParamDesc CGEditStringLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"String Level Object"),
    EditParam<&CES::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CES::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
    EditParam<&CES::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CES::m_strFontName>, &RebuildEditString>),
    EditParamColorWord<&CES::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&CES::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CES::m_dwFontTextParams>, &RebuildEditString>),
    EditParam<&CES::m_strValue>(u"m_strValue", u"Value").WithSet(&SetEditStringValue),
    EditParam<&CES::m_strTrueValue>(u"m_strTrueValue", u"True Value")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CES::m_strTrueValue>, &ReapplyEditString>),
    EditParam<&CES::m_nMaxStrLen>(u"m_nMaxStrLen", u"Max Text Length")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CES::m_nMaxStrLen>, &ReapplyEditString>),
    EditParamHelp(u"str_object_help", u"Help", kEditStringHelp),
    QX_EDIT_GROUP_END(u"String Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGEditStringLevelObject, &CGLevelObject::s_EditParams);

} // namespace QX20
