// The edit field: typing, Backspace and Enter, the caret, the record and copying.

#include "gui/gui_edit_string.h"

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

// Virtual-key codes compared in OnKeyDown.
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyReturn = 13;

// UTF-16 surrogate ranges: 0xD800..0xDBFF starts a pair and 0xDC00..0xDFFF ends one.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Answers 0 for empty text, and 0 is neither half of a pair, so the surrogate tests answer false
// on empty text.
char16_t LastUnit(const CGString& s) { return s.GetLength() > 0 ? s.GetAt(s.GetLength() - 1) : u'\0'; }

} // namespace

struct GUIEditStringAccess {
    // Gives the font-name property setter access to UpdateFont, so that editing the name fetches
    // the new font.
    static void FontChanged(CEditParams* p) { static_cast<CGUIEditString3*>(p)->UpdateFont(); }
};

constinit const CEditParamDesc CGUIEditString3::s_arrEditParams[] = {
    EditParamGroup(u"Edit string properties"),
    EditParam<&CGUIEditString3::m_rcTextArea>(u"m_rcTextArea", u"Text Area"),
    EditParam<&CGUIEditString3::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIEditString3::m_strFontName>,
                                   &GUIEditStringAccess::FontChanged>),
    EditParamColorWord<&CGUIEditString3::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamColorWord<&CGUIEditString3::m_dwFontShadowColor>(u"m_dwFontShadowColor", u"Font stroke color"),
    EditParamFlags<&CGUIEditString3::m_dwFontTextParams>(u"m_dwFontTextParams", u"Anchors", &kTextFlagsTable),
    EditParam<&CGUIEditString3::m_nMaxChars>(u"m_nMaxChars", u"Max Chars"),
    QX_EDIT_GROUP_END(u"Edit string properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIEditString3, &CGUIControl3::s_EditParams);

CGUIEditString3::CGUIEditString3()
{
    m_nCLSID = GUICLSID_EditString;
    m_strID.Assign(u"edit_");
    // The id starts as "edit_", and the control sets kGUICtrl_WantUI in addition to the base
    // flags.
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
}

// The qualified call runs this class's Clear, which releases the font, before the base
// destruction.
CGUIEditString3::~CGUIEditString3() { CGUIEditString3::Clear(); }

void CGUIEditString3::Clear()
{
    ReleaseAndNull(m_pFont);
    CGUIControl3::Clear();
}

bool CGUIEditString3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r) || !SerializeOwn(r))
        return false;
    // The font name has just been read, so the font is fetched to match it.
    if (r.IsReading())
        UpdateFont();
    return true;
}

bool CGUIEditString3::SerializeOwn(CGRecord& r)
{
    // Read and not used: every version has the same fields.
    int32_t version = kRecordVersion;
    r.Int32(version);
    // The field order here is the record layout, and CopyFrom reuses it through CopyRecordPart.
    // The rectangle is stored as five floats, its depth included.
    RectAsFiveFloats(r, m_rcTextArea);
    r.String(m_strFontName);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontShadowColor);
    r.UInt32(m_dwFontTextParams);
    r.Int32(m_nMaxChars);
    return r.Ok();
}

void CGUIEditString3::UpdateFont() { FetchControlFont(*this, m_strFontName, m_pFont); }

void CGUIEditString3::Relocalise()
{
    // The font is fetched again before the base control relocalises.
    UpdateFont();
    CGUIControl3::Relocalise();
}

// ---------------------------------------------------------------- the text

bool CGUIEditString3::SetText(const char16_t* text)
{
    // The lookup may answer the text itself, which may be this field's own.
    CGString value(GetLocString(text));
    m_strText = value;
    // A negative maximum holds nothing; a cut never leaves half a pair behind.
    int cut = m_nMaxChars < 0 ? 0 : m_nMaxChars;
    // Example: with m_nMaxChars 3 and "ab" followed by a pair (4 units), cut is 3. Unit 2 is a
    // high surrogate and unit 3 a low one, so cut drops to 2 and the text becomes "ab".
    if (cut < m_strText.GetLength()) {
        if (cut > 0 && IsHighSurrogate(m_strText.GetAt(cut - 1)) && IsLowSurrogate(m_strText.GetAt(cut)))
            --cut;
        m_strText.Truncate(cut);
    }
    return true;
}

void CGUIEditString3::DropDanglingHighSurrogate()
{
    if (IsHighSurrogate(LastUnit(m_strText)))
        m_strText.RemoveLastChar();
}

bool CGUIEditString3::AppendUnit(char16_t unit)
{
    // A negative maximum refuses every unit here, since a length is never below it. The font must
    // have the unit's glyph, so the caller must have checked m_pFont.
    if (m_strText.GetLength() >= m_nMaxChars || !m_pFont->HasChar(unit))
        return false;
    if (IsLowSurrogate(unit)) {
        // Only the second half of a pair whose first half is there.
        if (!IsHighSurrogate(LastUnit(m_strText)))
            return false;
        // Returning false after one half stops OnChar's repeat loop, so a repeated keystroke never
        // stacks surrogate halves.
        m_strText.AppendChar(unit);
        return false;
    }
    // A high surrogate whose low half never came is dropped before anything else is appended, so
    // no lone half stays inside the text.
    DropDanglingHighSurrogate();
    if (IsHighSurrogate(unit)) {
        // The pair goes in whole or not at all: room for both halves first.
        if (static_cast<int64_t>(m_strText.GetLength()) + 2 > m_nMaxChars)
            return false;
        m_strText.AppendChar(unit);
        return false;
    }
    // For an ordinary unit, AppendChar's result decides whether the repeat goes on.
    return m_strText.AppendChar(unit);
}

bool CGUIEditString3::OnChar(uint32_t ch, int32_t repeat, uint32_t)
{
    // Code points above 0xFFFF and a field without a font are consumed without change; repeat
    // values of 0 or less append nothing.
    if (!m_pFont || ch > 0xFFFF)
        return true;
    for (int32_t i = 0; i < repeat; ++i)
        if (!AppendUnit(static_cast<char16_t>(ch)))
            break;
    return true;
}

bool CGUIEditString3::OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags)
{
    if (key == kKeyBackspace) {
        for (int32_t i = 0; i < repeat && m_strText.GetLength() > 0; ++i) {
            // A pair counts as one press: removing its low half also removes the high half before
            // it. Example: "a" followed by a pair, with repeat 1, leaves "a".
            const bool low = IsLowSurrogate(LastUnit(m_strText));
            m_strText.RemoveLastChar();
            if (low)
                DropDanglingHighSurrogate();
        }
        return true;
    }
    if (key == kKeyReturn) {
        // A pending high half is dropped, so the text that listeners read on Enter is whole
        // UTF-16.
        DropDanglingHighSurrogate();
        CGString id = m_strID;
        PostMessage(id.c_str(), c_nGUIMsg3_KeyReturn, 0, nullptr, static_cast<int32_t>(flags));
        // Still not handled: the window may act on Enter as well.
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- drawing and hits

bool CGUIEditString3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pFont)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    const uint32_t color = ScaleColorAlpha(m_dwFontColor, a);
    const uint32_t stroke = ScaleColorAlpha(m_dwFontShadowColor, a);
    const CGRect& area = m_rcTextArea;
    float x = area.left;
    float y = area.top;
    // Anchors choose the reference point: the right edge or the horizontal centre for x, the
    // vertical centre for y. When both kFontRight and kFontHCenter are set, the centre is used
    // because it is assigned last.
    if (m_dwFontTextParams & kFontRight)
        x = area.right;
    if (m_dwFontTextParams & kFontHCenter)
        x = (area.left + area.right) / 2.0f;
    if (m_dwFontTextParams & kFontVCenter)
        y = (area.top + area.bottom) / 2.0f;
    const float z = area.z;
    const uint32_t flags = m_dwFontTextParams;
    int caret = 1;
    if (m_strText.HasText()) {
        const char16_t* text = m_strText.c_str();
        const int length = m_strText.GetLength();
        // Stroke4 draws the stroke colour at the four diagonal one-unit offsets; Stroke8 also
        // passes this test and then adds the four straight offsets, eight copies in all. The caret
        // offset starts at 3 instead of 1 to clear the stroke.
        if (flags & (kFontDrawStroke4 | kFontDrawStroke8)) {
            static constexpr float kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (const auto& d : kDiagonal)
                m_pFont->DrawText(renderer, text, length, x + d[0], y + d[1], z, stroke, flags);
            caret = 3;
        }
        if (flags & kFontDrawStroke8) {
            static constexpr float kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : kStraight)
                m_pFont->DrawText(renderer, text, length, x + d[0], y + d[1], z, stroke, flags);
        }
        // The caret offset grows by what DrawText answers for the main text. Example: with a
        // stroke and an answer of 40, the caret offset is 43.
        caret += m_pFont->DrawText(renderer, text, length, x, y, z, color, flags);
    }
    if (m_blHasFocus) {
        // For right-anchored text, x is already the right end, so the caret sits 1 past it.
        // Centred text halves the offset from the centre point: 43 becomes 21.
        if (flags & kFontRight)
            caret = 1;
        if (flags & kFontHCenter)
            caret >>= 1;
        const int lineHeight = m_pFont->GetLineHeight();
        // With vertical centring, y is raised by half a line height, so the caret line spans the
        // centred text.
        if (flags & kFontVCenter)
            y -= static_cast<float>(lineHeight >> 1);
        // The control's transforms are applied before DrawLine, so the caret is drawn in the same
        // space as the text.
        renderer->ApplyTransforms();
        const float cx = x + static_cast<float>(caret);
        renderer->DrawLine(CGVector3{cx, y, z}, CGVector3{cx, y + static_cast<float>(lineHeight), z}, color);
    }
    return true;
}

bool CGUIEditString3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Hits and bounds both use the text area, not a frame of the base control.
    return AreaHitTest(*this, m_rcTextArea, x, y, depth, visibleOnly);
}

bool CGUIEditString3::GetRect(CGRect& out) const
{
    AreaRect(*this, m_rcTextArea, out);
    return true;
}

bool CGUIEditString3::CopyFrom(const CGUIControl3* other)
{
    // A failed base copy fails the whole copy. A source that is not an edit field still counts as
    // copied, with only the base part taken.
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* field = dynamic_cast<const CGUIEditString3*>(other);
    if (!field)
        return true;
    // The recorded part is copied through SerializeOwn, so fields added to the record are copied
    // with it.
    CopyRecordPart(*this, *field, &CGUIEditString3::SerializeOwn);
    // Not recorded: the font is shared, not fetched again; the text and the
    // focus are the field's state.
    AssignRef(m_pFont, field->m_pFont);
    m_strText = field->m_strText;
    m_blHasFocus = field->m_blHasFocus;
    return true;
}

} // namespace QX20
