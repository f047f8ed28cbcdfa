// The text label: its record, text and area, drawing and copying.

#include "gui/gui_static_text.h"

#include <new>

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_text_common.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// A text label. Edit-parameter hooks rebuild the font or layout after the editor changes the area,
// font name or key. Serialize reads the fields, then fetches the font and applies the area. The
// state block carries the shown text back through SetText. SetText resolves a key with
// GetLocString, stores the result and lays it out in m_Layout, and SetTextArea sets the wrap
// width. m_Layout must be rebuilt after any change of font, text or area, because Draw only paints
// its lines over the optional back fill.
constexpr const char16_t* kBoxAnchorNames[] = {u"<left>",  u"<top>",   u"<hcenter>",
                                               u"<vcenter>", u"<right>", u"<bottom>"};
// Left and top carry the value 0, so they are what an anchor word means when it has neither a
// horizontal nor a vertical bit set. Hcenter, vcenter, right and bottom are single bits.
constexpr int32_t kBoxAnchorValues[] = {0, 0, 0x1, 0x2, 0x4, 0x8};
constexpr CEditEnumTable kBoxAnchorTable = {kBoxAnchorNames, kBoxAnchorValues, 6};

} // namespace

// Callbacks the editor runs after it has stored the member. The area is reapplied so the wrap
// width and layout follow it. A font change refetches the font and then re-sets the text from the
// key, so the text is laid out with the new font. A key change re-sets the text.
struct GUIStaticTextAccess {
    static CGUIStaticText3& Self(CEditParams* p) { return *static_cast<CGUIStaticText3*>(p); }
    static void ApplyArea(CEditParams* p) { Self(p).SetTextArea(Self(p).m_rcTextArea); }
    static void FontChanged(CEditParams* p)
    {
        Self(p).UpdateFont();
        Self(p).SetText(Self(p).m_strTextID.c_str());
    }
    static void KeyChanged(CEditParams* p) { Self(p).SetText(Self(p).m_strTextID.c_str()); }
};

constinit const CEditParamDesc CGUIStaticText3::s_arrEditParams[] = {
    EditParamGroup(u"Static Text properties"),
    EditParam<&CGUIStaticText3::m_rcTextArea>(u"m_rcTextArea", u"Text Area")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStaticText3::m_rcTextArea>,
                                   &GUIStaticTextAccess::ApplyArea>),
    EditParam<&CGUIStaticText3::m_blShowRect>(u"m_blShowRect", u"Show Rect"),
    EditParam<&CGUIStaticText3::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStaticText3::m_strFontName>,
                                   &GUIStaticTextAccess::FontChanged>),
    EditParam<&CGUIStaticText3::m_strTextID>(u"m_strTextID", u"TextID")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStaticText3::m_strTextID>,
                                   &GUIStaticTextAccess::KeyChanged>),
    EditParamColorWord<&CGUIStaticText3::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamColorWord<&CGUIStaticText3::m_dwFontShadowColor>(u"m_dwFontShadowColor", u"Font stroke color"),
    EditParamFlags<&CGUIStaticText3::m_dwFontTextParams>(u"m_dwFontTextParams", u"Anchors", &kTextFlagsTable),
    EditParamFlags<&CGUIStaticText3::m_dwTextBoxAlignParams>(u"m_dwTextBoxAlignParams", u"Box Anchors",
                                                              &kBoxAnchorTable),
    EditParamColorWord<&CGUIStaticText3::m_dwBackColor>(u"m_dwBackColor", u"Back color"),
    EditParam<&CGUIStaticText3::m_blDrawBack>(u"m_blDrawBack", u"Draw back"),
    EditParam<&CGUIStaticText3::m_nBackMarginH>(u"m_nBackMarginH", u"Back margin H"),
    EditParam<&CGUIStaticText3::m_nBackMarginV>(u"m_nBackMarginV", u"Back margin V"),
    QX_EDIT_GROUP_END(u"Static Text properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIStaticText3, &CGUIControl3::s_EditParams);

CGUIStaticText3::CGUIStaticText3()
{
    m_nCLSID = GUICLSID_StaticText;
    m_strID.Assign(u"stext_");
    // 256 matches the width of the default text area, -128 to 128, so a fresh label wraps the way
    // its area would before any SetTextArea call.
    m_Layout.SetWrapWidth(256.0f);
}

CGUIStaticText3::~CGUIStaticText3() { CGUIStaticText3::Clear(); }

void CGUIStaticText3::Clear()
{
    m_Layout.Clear();
    // Layout lines go first, then the font reference, then the base control's state.
    ReleaseAndNull(m_pFont);
    CGUIControl3::Clear();
}

bool CGUIStaticText3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    // Any stored version reads the fields every version has.
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    RectAsFiveFloats(r, m_rcTextArea);
    r.String(m_strFontName);
    r.String(m_strTextID);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontShadowColor);
    r.UInt32(m_dwFontTextParams);
    r.UInt32(m_dwBackColor);
    r.Bool8(m_blDrawBack);
    r.Int32(m_nBackMarginH);
    r.Int32(m_nBackMarginV);
    // When writing, version keeps kRecordVersion (2), so the box anchors are always stored.
    if (version >= 2)
        r.UInt32(m_dwTextBoxAlignParams);
    else if (r.IsReading())
        m_dwTextBoxAlignParams = m_dwFontTextParams;
    // Errors are checked once, after all fields, through r.Ok(); nothing is rebuilt from a failed
    // read.
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        // The font must be fetched first, because SetTextArea lays the text out with it.
        UpdateFont();
        SetTextArea(m_rcTextArea);
    }
    return true;
}

// ---------------------------------------------------------------- saved state

bool CGUIStaticTextDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIControlDataBlock::Serialize(r) || !AnyVersionWord(r, 1))
        return false;
    return r.String(m_strText);
}

CGUIControlDataBlock* CGUIStaticText3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUIStaticTextDataBlock>(*this);
}

bool CGUIStaticText3::FillDataBlock(CGUIControlDataBlock* block)
{
    // The type check runs before the base fill and before the static_cast, so a block of another
    // kind is never treated as a label block.
    if (!block || block->GetType() != nGUIDB_StaticText || !CGUIControl3::FillDataBlock(block))
        return false;
    static_cast<CGUIStaticTextDataBlock*>(block)->m_strText = m_strText;
    return true;
}

bool CGUIStaticText3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!block || block->GetType() != nGUIDB_StaticText || !CGUIControl3::ApplyDataBlock(block))
        return false;
    // Going through SetText rather than copying the string runs the string-table lookup and the
    // layout again.
    SetText(static_cast<CGUIStaticTextDataBlock*>(block)->m_strText.c_str());
    return true;
}

// ---------------------------------------------------------------- text and area

bool CGUIStaticText3::SetText(const char16_t* text)
{
    // The lookup may answer the text itself, which may be this label's own.
    CGString shown(GetLocString(text));
    m_strText.Free();
    m_strText = shown;
    // Old lines are dropped before the font and text checks. With a missing font or an empty text,
    // nothing is laid out, while m_strText still holds the new text.
    m_Layout.ClearLines();
    if (!m_pFont || !m_strText.HasText())
        return false;
    m_Layout.SetText(m_pFont, m_strText.c_str());
    return true;
}

void CGUIStaticText3::SetTextArea(const CGRect& area)
{
    m_rcTextArea = area;
    float width = area.right - area.left;
    // Example: an area 4 wide gives a wrap width of 8. The negated test also sends a NaN or
    // negative width to 8.
    if (!(width > kMinWrapWidth))
        width = kMinWrapWidth;
    m_Layout.SetWrapWidth(width);
    // With text already shown, only the lines are rebuilt for the new width. An empty label tries
    // its key instead.
    if (m_strText.HasText()) {
        m_Layout.ClearLines();
        if (m_pFont)
            m_Layout.SetText(m_pFont, m_strText.c_str());
    } else {
        CGString key = m_strTextID;
        SetText(key.c_str());
    }
}

bool CGUIStaticText3::SetFont(CGImgFontR* font)
{
    AssignRef(m_pFont, font);
    return font != nullptr;
}

void CGUIStaticText3::UpdateFont() { FetchControlFont(*this, m_strFontName, m_pFont); }

bool CGUIStaticText3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    const uint32_t color = ScaleColorAlpha(m_dwFontColor, a);
    const uint32_t stroke = ScaleColorAlpha(m_dwFontShadowColor, a);
    if (m_blDrawBack) {
        renderer->ApplyTransforms();
        CGRect back = m_rcTextArea;
        // The fill follows the text from the area's left edge, whatever the anchors.
        if (m_Layout.GetWidestLine() > 0)
            back.right = back.left + static_cast<float>(m_Layout.GetWidestLine());
        // Example: an area left of -128, a widest line of 100 and margins of 4 give a back from
        // -132 to -24.
        back.left -= static_cast<float>(m_nBackMarginH);
        back.right += static_cast<float>(m_nBackMarginH);
        back.top -= static_cast<float>(m_nBackMarginV);
        back.bottom += static_cast<float>(m_nBackMarginV);
        renderer->DrawTexturedRect(nullptr, back, ScaleColorAlpha(m_dwBackColor, a), CGRect{0, 0, 1, 1, 0});
    }
    // Lines are drawn after the back so they cover it. The box anchors place the block, and the
    // text flags align each line, in the faded text and stroke colours.
    m_Layout.Draw(renderer, m_pFont, m_rcTextArea, m_dwTextBoxAlignParams, m_dwFontTextParams, color, stroke);
    if (m_blShowRect) {
        renderer->ApplyTransforms();
        // The outline uses the back colour, faded like the fill.
        renderer->DrawRect(m_rcTextArea, ScaleColorAlpha(m_dwBackColor, a));
    }
    return true;
}

void CGUIStaticText3::Relocalise()
{
    // The font comes first, then the area, whose layout call re-lays the shown text with the new
    // font. The key is then resolved again so its translation for the current language replaces
    // the text, before the base relocalises.
    UpdateFont();
    SetTextArea(m_rcTextArea);
    if (m_strTextID.HasText()) {
        CGString key = m_strTextID;
        SetText(key.c_str());
    }
    CGUIControl3::Relocalise();
}

bool CGUIStaticText3::OnLevelCommand(CGChanelData* data)
{
    if (!data || data->GetKind() != nCDK_CmdString)
        return false;
    // Only command-string channel data is accepted. Its text goes through SetText, so a
    // string-table key is translated like any other text.
    CGString command = static_cast<CGCmdStringChanelData*>(data)->m_strCmd;
    SetText(command.c_str());
    return true;
}

bool CGUIStaticText3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return AreaHitTest(*this, m_rcTextArea, x, y, depth, visibleOnly);
}

bool CGUIStaticText3::GetRect(CGRect& out) const
{
    AreaRect(*this, m_rcTextArea, out);
    return true;
}

// By hand: the font is shared and the shown text, which the record does
// not keep, laid out again.
bool CGUIStaticText3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* label = dynamic_cast<const CGUIStaticText3*>(other);
    if (!label)
        return true;
    AssignRef(m_pFont, label->m_pFont);
    m_rcTextArea = label->m_rcTextArea;
    m_strFontName = label->m_strFontName;
    m_strTextID = label->m_strTextID;
    m_strText = label->m_strText;
    // The copied text is laid out only when both a font and a text are present, the same condition
    // SetText applies.
    m_Layout.ClearLines();
    if (m_pFont && m_strText.HasText())
        m_Layout.SetText(m_pFont, m_strText.c_str());
    m_dwFontColor = label->m_dwFontColor;
    m_dwFontShadowColor = label->m_dwFontShadowColor;
    m_dwFontTextParams = label->m_dwFontTextParams;
    m_dwTextBoxAlignParams = label->m_dwTextBoxAlignParams;
    m_dwBackColor = label->m_dwBackColor;
    m_blDrawBack = label->m_blDrawBack;
    m_nBackMarginH = label->m_nBackMarginH;
    m_nBackMarginV = label->m_nBackMarginV;
    m_blShowRect = label->m_blShowRect;
    return true;
}

} // namespace QX20
