// The multi-line list: paragraphs, drawing, the record and copying.

#include "gui/gui_multi_str_list.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_text_common.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// One option: the name maps to 0x1, the kMultiStrList_ShowNumbers bit of m_nFlags.
constexpr const char16_t* kOptionNames[] = {u"Show Str Numbers"};
constexpr int32_t kOptionValues[] = {0x1};
constexpr CEditEnumTable kOptionTable = {kOptionNames, kOptionValues, 1};

} // namespace

// The friend helpers let the edit-parameter setters reach the private UpdateFont and TestFill.
// Self downcasts, so it may only be used with parameters of this list.
struct GUIMultiStrListAccess {
    static CGUIMultiStrList3& Self(CEditParams* p) { return *static_cast<CGUIMultiStrList3*>(p); }
    static void FontChanged(CEditParams* p) { Self(p).UpdateFont(); }
    static void Fill(CEditParams* p) { Self(p).TestFill(); }
};

// Setting the font name fetches the font again. Setting the max count or the test string refills
// the preview through TestFill.
constinit const CEditParamDesc CGUIMultiStrList3::s_arrEditParams[] = {
    EditParamGroup(u"StrList properties"),
    EditParam<&CGUIMultiStrList3::m_rcListArea>(u"m_rcListArea", u"List Area"),
    EditParam<&CGUIMultiStrList3::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIMultiStrList3::m_strFontName>,
                                   &GUIMultiStrListAccess::FontChanged>),
    EditParamColorWord<&CGUIMultiStrList3::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamColorWord<&CGUIMultiStrList3::m_dwFontShadowColor>(u"m_dwFontShadowColor", u"Font stroke color"),
    EditParamFlags<&CGUIMultiStrList3::m_dwFontTextParams>(u"m_dwFontTextParams", u"Anchors", &kTextFlagsTable),
    EditParam<&CGUIMultiStrList3::m_nMaxStrCount>(u"m_nMaxStrCount", u"Max string count")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIMultiStrList3::m_nMaxStrCount>,
                                   &GUIMultiStrListAccess::Fill>),
    EditParam<&CGUIMultiStrList3::m_nStringMarginV>(u"m_nStringMarginV", u"String Margin V"),
    EditParamFlags<&CGUIMultiStrList3::m_nFlags>(u"m_nFlags", u"Options", &kOptionTable),
    EditParam<&CGUIMultiStrList3::m_strTestString>(u"m_strTestString", u"Test String")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIMultiStrList3::m_strTestString>,
                                   &GUIMultiStrListAccess::Fill>),
    QX_EDIT_GROUP_END(u"StrList properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIMultiStrList3, &CGUIControl3::s_EditParams);

CGUIMultiStrList3::CGUIMultiStrList3()
{
    m_nCLSID = GUICLSID_MultiStrList;
    m_strID.Assign(u"multistrlist_");
}

// The qualified call runs the list's own Clear: its font and paragraphs go first, then the base's
// fields.
CGUIMultiStrList3::~CGUIMultiStrList3() { CGUIMultiStrList3::Clear(); }

void CGUIMultiStrList3::Clear()
{
    m_strTestString.Free();
    m_arrParagraphs.DeleteAll();
    ReleaseAndNull(m_pFont);
    CGUIControl3::Clear();
}

bool CGUIMultiStrList3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r) || !SerializeOwn(r))
        return false;
    // The font is fetched after the fields are read, so it uses the font name just loaded.
    if (r.IsReading())
        UpdateFont();
    return true;
}

bool CGUIMultiStrList3::SerializeOwn(CGRecord& r)
{
    // Writing puts kRecordVersion (1) ahead of the fields.
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    StrListRecordHead(r, *this);
    r.Int32(m_nMaxStrCount);
    r.UInt32(m_nFlags);
    r.Int32(m_nStringMarginV);
    // The single r.Ok() reports the record's state after all the field calls above.
    return r.Ok();
}

void CGUIMultiStrList3::UpdateFont() { FetchControlFont(*this, m_strFontName, m_pFont); }

void CGUIMultiStrList3::Relocalise()
{
    UpdateFont();
    CGUIControl3::Relocalise();
}

bool CGUIMultiStrList3::AddString(const char16_t* text)
{
    // With the default max of 16, the seventeenth string is refused; a max of 0 or less refuses
    // every string.
    if (!text || GetCount() >= m_nMaxStrCount)
        return false;
    auto* paragraph = new (std::nothrow) CGTextLayout();
    if (!paragraph)
        return false;
    float width = m_rcListArea.right - m_rcListArea.left;
    // The negated test also catches NaN. A width below 16, or NaN, wraps at 16; the default area
    // from -128 to 128 wraps at 256.
    if (!(width >= kMinWrapWidth))
        width = kMinWrapWidth;
    paragraph->SetWrapWidth(width);
    // Without a font the paragraph is stored without layout, and a font set later does not lay it
    // out.
    if (m_pFont)
        paragraph->Layout(text, m_pFont);
    if (!m_arrParagraphs.Add(paragraph)) {
        delete paragraph;
        return false;
    }
    return true;
}

void CGUIMultiStrList3::RemoveAllStrings()
{
    while (m_arrParagraphs.GetCount() > 0)
        delete m_arrParagraphs.Take(m_arrParagraphs.GetCount() - 1);
}

const CGTextLayout* CGUIMultiStrList3::GetParagraph(int32_t i) const
{
    // The range is checked before the cast to unsigned, so a negative index cannot wrap to a large
    // one.
    return i < 0 || i >= GetCount() ? nullptr : m_arrParagraphs.PtrAt(static_cast<uint32_t>(i));
}

void CGUIMultiStrList3::TestFill() { FillWithTestString(*this); }

bool CGUIMultiStrList3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pFont)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    renderer->ApplyTransforms();
    const float a = GetWorldAlpha();
    // Both colours take the control's world alpha, so a fading window fades its text.
    const uint32_t color = ScaleColorAlpha(m_dwFontColor, a);
    const uint32_t stroke = ScaleColorAlpha(m_dwFontShadowColor, a);
    const float lineHeight = static_cast<float>(m_pFont->GetLineHeight());
    const float z = m_rcListArea.z;
    float y = m_rcListArea.top;
    for (int32_t i = 0; i < GetCount(); ++i) {
        CGTextLayout* paragraph = m_arrParagraphs.PtrAt(static_cast<uint32_t>(i));
        if (!paragraph)
            continue;
        // Each paragraph gets the strip from the current y down to the area's bottom.
        const CGRect rect{m_rcListArea.left, y, m_rcListArea.right, m_rcListArea.bottom, 0.0f};
        if (m_nFlags & kMultiStrList_ShowNumbers) {
            CGString number;
            number.AppendInt(i + 1);
            number.Append(u". ");
            const int width = m_pFont->GetTextWidth(number.c_str(), 0);
            // The number ends at the area's left edge. For example, with left -128 and a number 20
            // wide, it starts at -148, outside the area.
            m_pFont->DrawText(renderer, number.c_str(), -1, m_rcListArea.left - static_cast<float>(width), y, z,
                              color, m_dwFontTextParams);
        }
        paragraph->Draw(renderer, m_pFont, rect, 0, m_dwFontTextParams, color, stroke);
        y += static_cast<float>(paragraph->GetHeight(m_pFont)) + static_cast<float>(m_nStringMarginV);
        // The loop stops when one more line would not end above the bottom. For example, with
        // bottom 128, a line height of 20 and y 110, 130 is not below 128, so drawing stops. The
        // first paragraph is always drawn, and a NaN y also stops the loop.
        if (!(y + lineHeight < m_rcListArea.bottom))
            break;
    }
    return true;
}

bool CGUIMultiStrList3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return AreaHitTest(*this, m_rcListArea, x, y, depth, visibleOnly);
}

bool CGUIMultiStrList3::GetRect(CGRect& out) const
{
    AreaRect(*this, m_rcListArea, out);
    return true;
}

bool CGUIMultiStrList3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* list = dynamic_cast<const CGUIMultiStrList3*>(other);
    // From a control of another class, only the base part is copied, and the copy still succeeds.
    if (!list)
        return true;
    CopyRecordPart(*this, *list, &CGUIMultiStrList3::SerializeOwn);
    // Not recorded: the font is shared, not fetched again; the test string
    // is the list's own.
    AssignRef(m_pFont, list->m_pFont);
    m_strTestString = list->m_strTestString;
    return true;
}

} // namespace QX20
