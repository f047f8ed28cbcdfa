// The string list: entries and selection, rows under the mouse, keys,
// drawing, the record and copying.

#include "gui/gui_str_list.h"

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

// A selectable list of text rows. Entries are heap CGString objects owned by m_arrStrings.
// m_nCurSel and m_nHover index the entries and decide each row's colour and the selection outline
// in Draw. Row height comes from the font's line height, the border line count and the vertical
// margin. RowAtPoint and Draw both use that height, so mouse rows and drawn rows line up. Clicks
// select a row and, with the on-click option, post its text as a command. The record reads
// colours, limits and selection, then fetches the font.
constexpr int32_t kSysCmdUserCommand = 1;
// Compared against OnKeyDown's key to move the selection up or down.
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;

constexpr const char16_t* kOptionNames[] = {u"Show Str Numbers", u"H Center", u"OnClick Cmd"};
// Bits of m_nFlags. The 0x4 bit is not listed, so the editor offers only these three options.
constexpr int32_t kOptionValues[] = {0x1, 0x2, 0x8};
constexpr CEditEnumTable kOptionTable = {kOptionNames, kOptionValues, 3};

// "N. " for row index i.
CGString RowNumber(int32_t i)
{
    // Example: index 0 gives "1. ", index 9 gives "10. ".
    CGString s;
    s.AppendInt(i + 1);
    s.Append(u". ");
    return s;
}

} // namespace

struct GUIStrListAccess {
    static CGUIStrList3& Self(CEditParams* p) { return *static_cast<CGUIStrList3*>(p); }
    // Editor hooks: a font-name change refetches the font, and a change of the max count or the
    // test string refills the list through TestFill.
    static void FontChanged(CEditParams* p) { Self(p).UpdateFont(); }
    static void Fill(CEditParams* p) { Self(p).TestFill(); }
};

constinit const CEditParamDesc CGUIStrList3::s_arrEditParams[] = {
    EditParamGroup(u"StrList properties"),
    EditParam<&CGUIStrList3::m_rcListArea>(u"m_rcListArea", u"List Area"),
    EditParam<&CGUIStrList3::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStrList3::m_strFontName>,
                                   &GUIStrListAccess::FontChanged>),
    EditParamColorWord<&CGUIStrList3::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamColorWord<&CGUIStrList3::m_dwFontShadowColor>(u"m_dwFontShadowColor", u"Font stroke color"),
    EditParamColorWord<&CGUIStrList3::m_dwMouseOverStringColor>(u"m_dwMouseOverStringColor",
                                                               u"MouseOver string color"),
    EditParamColorWord<&CGUIStrList3::m_dwSelStringColor>(u"m_dwSelStringColor", u"Selected string color"),
    EditParamColorWord<&CGUIStrList3::m_dwSelStringShadowColor>(u"m_dwSelStringShadowColor",
                                                               u"Selected string stroke color"),
    EditParamFlags<&CGUIStrList3::m_dwFontTextParams>(u"m_dwFontTextParams", u"Anchors", &kTextFlagsTable),
    EditParam<&CGUIStrList3::m_nMaxStrCount>(u"m_nMaxStrCount", u"Max string count")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStrList3::m_nMaxStrCount>,
                                   &GUIStrListAccess::Fill>),
    EditParam<&CGUIStrList3::m_nStringMarginV>(u"m_nStringMarginV", u"String Margin V"),
    EditParam<&CGUIStrList3::m_nBorderLinesCount>(u"m_nBorderLinesCount", u"Border Lines count"),
    EditParamColorWord<&CGUIStrList3::m_dwSelBorderColors_0>(u"m_dwSelBorderColors_0", u"SelBorderColor 1"),
    EditParamColorWord<&CGUIStrList3::m_dwSelBorderColors_1>(u"m_dwSelBorderColors_1", u"SelBorderColor 2"),
    EditParamColorWord<&CGUIStrList3::m_dwSelBorderColors_2>(u"m_dwSelBorderColors_2", u"SelBorderColor 3"),
    EditParamFlags<&CGUIStrList3::m_nFlags>(u"m_nFlags", u"Options", &kOptionTable),
    EditParam<&CGUIStrList3::m_strTestString>(u"m_strTestString", u"Test String")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIStrList3::m_strTestString>,
                                   &GUIStrListAccess::Fill>),
    QX_EDIT_GROUP_END(u"StrList properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIStrList3, &CGUIControl3::s_EditParams);

CGUIStrList3::CGUIStrList3()
{
    m_nCLSID = GUICLSID_StrList;
    m_strID.Assign(u"strlist_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
}

CGUIStrList3::~CGUIStrList3() { CGUIStrList3::Clear(); }

void CGUIStrList3::Clear()
{
    // Entries are deleted before the font reference is released, and the base state is cleared
    // last.
    m_strTestString.Free();
    m_arrStrings.DeleteAll();
    ReleaseAndNull(m_pFont);
    CGUIControl3::Clear();
}

bool CGUIStrList3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    StrListRecordHead(r, *this);
    r.Int32(m_nCurSel);
    r.Int32(m_nMaxStrCount);
    r.Int32(m_nBorderLinesCount);
    r.UInt32(m_dwSelBorderColors_0);
    r.UInt32(m_dwSelBorderColors_1);
    r.UInt32(m_dwSelBorderColors_2);
    // Version 1 stops after the three border colours, version 2 adds the selected colours and the
    // options, and version 3 adds the hover colour and the margin. Fields missing from an older
    // record keep their current values.
    if (version >= 2) {
        r.UInt32(m_dwSelStringColor);
        r.UInt32(m_dwSelStringShadowColor);
        r.UInt32(m_nFlags);
    }
    if (version >= 3) {
        r.UInt32(m_dwMouseOverStringColor);
        r.Int32(m_nStringMarginV);
    }
    if (!r.Ok())
        return false;
    // Only the font is fetched after reading, because rows are measured from it at draw and hit
    // time.
    if (r.IsReading())
        UpdateFont();
    return true;
}

void CGUIStrList3::UpdateFont() { FetchControlFont(*this, m_strFontName, m_pFont); }

void CGUIStrList3::Relocalise()
{
    UpdateFont();
    CGUIControl3::Relocalise();
}

// ---------------------------------------------------------------- entries

bool CGUIStrList3::AddString(const char16_t* text)
{
    if (!text || !CanAddString())
        return false;
    // The array owns each entry and frees it in DeleteAll. A failed Assign or Add deletes the new
    // entry here, since the array never took it.
    auto* entry = new (std::nothrow) CGString();
    if (!entry)
        return false;
    // An empty text makes an entry without a buffer, which compares equal to any text.
    if (*text && !entry->Assign(text)) {
        delete entry;
        return false;
    }
    if (!m_arrStrings.Add(entry)) {
        delete entry;
        return false;
    }
    return true;
}

void CGUIStrList3::RemoveAllStrings()
{
    m_arrStrings.DeleteAll();
    // The selection returns to 0 even though the list is now empty; hover goes to -1.
    m_nCurSel = 0;
    m_nHover = -1;
}

void CGUIStrList3::SetCurSel(int32_t index)
{
    // Example: with 3 entries, 7 clamps to 2 and -4 clamps to 0. On an empty list the first clamp
    // yields -1 and the second raises it to 0. Hover follows the selection.
    if (index >= GetCount())
        index = GetCount() - 1;
    if (index < 0)
        index = 0;
    m_nCurSel = m_nHover = index;
}

const char16_t* CGUIStrList3::GetString(int32_t i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    const CGString* s = m_arrStrings.PtrAt(static_cast<uint32_t>(i));
    // An entry without a buffer, as an empty text makes, reads as null here, while GetCurSelString
    // returns its c_str for the same entry.
    return s && s->GetBuffer() ? s->c_str() : nullptr;
}

const char16_t* CGUIStrList3::GetCurSelString() const
{
    if (m_nCurSel < 0 || m_nCurSel >= GetCount())
        return nullptr;
    const CGString* s = m_arrStrings.PtrAt(static_cast<uint32_t>(m_nCurSel));
    return s ? s->c_str() : nullptr;
}

bool CGUIStrList3::SelectString(const char16_t* text)
{
    if (!text)
        return false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CGString* s = m_arrStrings.PtrAt(static_cast<uint32_t>(i));
        // The first matching entry wins, and hover moves with the selection.
        if (s && s->Compare(text) == 0) {
            m_nCurSel = m_nHover = i;
            return true;
        }
    }
    return false;
}

void CGUIStrList3::TestFill() { FillWithTestString(*this); }

// ---------------------------------------------------------------- rows and input

int32_t CGUIStrList3::GetRowHeight() const
{
    if (!m_pFont)
        return 0;
    // Example: a line height of 16, two border lines and a margin of 0 give 16 + 4 + 2 + 0 = 22.
    // The sum is done in 64 bits so that it cannot overflow before the clamp.
    const int64_t h = static_cast<int64_t>(m_pFont->GetLineHeight()) + 2 * static_cast<int64_t>(m_nBorderLinesCount) +
                      2 + m_nStringMarginV;
    // Values from a file may be anything: a row that large covers every point anyway.
    return h > INT32_MAX ? INT32_MAX : (h < INT32_MIN ? INT32_MIN : static_cast<int32_t>(h));
}

int32_t CGUIStrList3::RowAtPoint(float x, float y) const
{
    if (!m_pFont || GetCount() == 0)
        return -1;
    const int32_t h = GetRowHeight();
    // A row height of 0 or less (a negative margin in a file) has no row under any point.
    if (h <= 0)
        return -1;
    if (!ToLocalPoint(x, y))
        return -1;
    // Example: a top of 0, a row height of 22 and a local y of 50 give 50 / 22 ≈ 2.27, which
    // truncates to row 2. The negated test also rejects a NaN.
    const double row = (static_cast<double>(y) - m_rcListArea.top) / h;
    if (!(row > -1.0) || row >= GetCount())
        return -1;
    return static_cast<int32_t>(row);
}

bool CGUIStrList3::OnKeyDown(uint32_t key, int32_t, uint32_t)
{
    if (key == kKeyUp) {
        // Up stops at 0, and Down stops at the last index, which on an empty list sets the
        // selection to -1. Both report the key as handled and leave hover alone.
        m_nCurSel = m_nCurSel - 1 < 0 ? 0 : m_nCurSel - 1;
        return true;
    }
    if (key == kKeyDown) {
        const int32_t last = GetCount() - 1;
        m_nCurSel = m_nCurSel + 1 > last ? last : m_nCurSel + 1;
        return true;
    }
    return false;
}

int CGUIStrList3::OnLButtonDown(float x, float y, uint32_t keys)
{
    const int result = CGUIControl3::OnLButtonDown(x, y, keys);
    // The base handler decides whether the click hit the control. A miss, or a hit outside every
    // row, leaves the selection unchanged.
    if (!(result & kGUIMouse_Hit))
        return result;
    const int32_t row = RowAtPoint(x, y);
    if (row < 0)
        return result;
    m_nCurSel = m_nHover = row;
    if (m_nFlags & kStrList_OnClickCmd) {
        // Copies: a handler may empty the list while the message travels.
        CGString id = m_strID;
        CGString text = *m_arrStrings.PtrAt(static_cast<uint32_t>(row));
        // The row's text goes as the user command and the row index as the flags word, with a
        // system command of 1.
        PostMessage(id.c_str(), c_nGUIMsg3_Command, kSysCmdUserCommand, text.c_str(), row);
    }
    return result;
}

int CGUIStrList3::OnMouseMove(float x, float y, uint32_t keys)
{
    // Hover is cleared before the base handler runs, so a miss or a point off every row leaves no
    // row highlighted.
    m_nHover = -1;
    const int result = CGUIControl3::OnMouseMove(x, y, keys);
    if (result & kGUIMouse_Hit) {
        const int32_t row = RowAtPoint(x, y);
        if (row >= 0)
            m_nHover = row;
    }
    return result;
}

void CGUIStrList3::OnMouseLeave(uint32_t keys)
{
    CGUIControl3::OnMouseLeave(keys);
    m_nHover = -1;
}

bool CGUIStrList3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return AreaHitTest(*this, m_rcListArea, x, y, depth, visibleOnly);
}

bool CGUIStrList3::GetRect(CGRect& out) const
{
    AreaRect(*this, m_rcListArea, out);
    return true;
}

// ---------------------------------------------------------------- drawing

bool CGUIStrList3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pFont)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // Transforms are applied once, so every row, outline and text is drawn in the list's local
    // space.
    renderer->ApplyTransforms();
    const float a = GetWorldAlpha();
    const uint32_t normal = ScaleColorAlpha(m_dwFontColor, a);
    const uint32_t selected = ScaleColorAlpha(m_dwSelStringColor, a);
    const uint32_t hover = ScaleColorAlpha(m_dwMouseOverStringColor, a);
    const uint32_t border0 = ScaleColorAlpha(m_dwSelBorderColors_0, a);
    const uint32_t border1 = ScaleColorAlpha(m_dwSelBorderColors_1, a);
    const uint32_t border2 = ScaleColorAlpha(m_dwSelBorderColors_2, a);
    const int32_t lineHeight = m_pFont->GetLineHeight();
    const int32_t h = GetRowHeight();
    // Example: a row height of 22 and a line height of 16 give an offset of 3, the integer half of
    // the spare 6.
    const float textOffset = static_cast<float>((static_cast<int64_t>(h) - lineHeight) / 2);
    const float z = m_rcListArea.z;
    const float centre = (m_rcListArea.left + m_rcListArea.right) / 2.0f;
    // Example: two border lines start the text 4 × 2 + 4 = 12 units right of the area's left edge.
    const float plainX =
        m_rcListArea.left + static_cast<float>(4 * static_cast<int64_t>(m_nBorderLinesCount) + 4);
    float y = m_rcListArea.top;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CGString* entry = m_arrStrings.PtrAt(static_cast<uint32_t>(i));
        if (!entry)
            continue;
        uint32_t color = normal;
        if (i == m_nCurSel) {
            color = selected;
            const CGRect row{m_rcListArea.left, y, m_rcListArea.right, y + static_cast<float>(h), z};
            // The selected row gets one, two or three outline rects to match m_nBorderLinesCount.
            // Any other count draws no outline, but the selected colour still applies. Selection
            // takes precedence over hover.
            if (m_nBorderLinesCount == 1)
                renderer->DrawRect(row, border0);
            else if (m_nBorderLinesCount == 2)
                renderer->DrawDoubleRect(row, border0, border1);
            else if (m_nBorderLinesCount == 3)
                renderer->DrawTripleRect(row, border0, border1, border2);
        } else if (i == m_nHover) {
            color = hover;
        }
        const bool numbered = (m_nFlags & kStrList_ShowNumbers) != 0;
        const CGString number = numbered ? RowNumber(i) : CGString();
        const float textY = y + textOffset;
        float x = plainX;
        if (m_nFlags & kStrList_HCenter) {
            const int w = m_pFont->GetTextWidth(entry->c_str(), 0);
            // Example: a centre of 0, a text 60 wide and a number 20 wide give x = -30 - 10 = -40,
            // so the number and the text are centred together.
            x = centre - static_cast<float>(w >> 1);
            if (numbered)
                x -= static_cast<float>(m_pFont->GetTextWidth(number.c_str(), 0) >> 1);
        }
        int numberWidth = 0;
        // DrawText's return is used as the number's width, which places the entry right after it.
        if (numbered)
            numberWidth = m_pFont->DrawText(renderer, number.c_str(), -1, x, textY, z, color, m_dwFontTextParams);
        m_pFont->DrawText(renderer, entry->c_str(), -1, x + static_cast<float>(numberWidth), textY, z, color,
                          m_dwFontTextParams);
        // Each row advances by the full row height, the same step RowAtPoint divides by.
        y += static_cast<float>(h);
    }
    return true;
}

// ---------------------------------------------------------------- copying

// By hand: the font is shared, and the recorded selection is not copied.
bool CGUIStrList3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* list = dynamic_cast<const CGUIStrList3*>(other);
    if (!list)
        return true;
    m_strFontName = list->m_strFontName;
    AssignRef(m_pFont, list->m_pFont);
    m_nMaxStrCount = list->m_nMaxStrCount;
    m_nBorderLinesCount = list->m_nBorderLinesCount;
    m_dwSelBorderColors_0 = list->m_dwSelBorderColors_0;
    m_dwSelBorderColors_1 = list->m_dwSelBorderColors_1;
    m_dwSelBorderColors_2 = list->m_dwSelBorderColors_2;
    m_rcListArea = list->m_rcListArea;
    m_dwFontColor = list->m_dwFontColor;
    m_dwFontShadowColor = list->m_dwFontShadowColor;
    m_dwSelStringColor = list->m_dwSelStringColor;
    m_dwSelStringShadowColor = list->m_dwSelStringShadowColor;
    m_dwMouseOverStringColor = list->m_dwMouseOverStringColor;
    m_dwFontTextParams = list->m_dwFontTextParams;
    m_nStringMarginV = list->m_nStringMarginV;
    m_nFlags = list->m_nFlags;
    m_strTestString = list->m_strTestString;
    return true;
}

} // namespace QX20
