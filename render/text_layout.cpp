/*
 * Breaks text into lines that fit a wrap width, using a bitmap font's character widths, and keeps
 * them with an index for the first line to show. SetText or Layout fills the lines through
 * WrapText, which then refreshes the widest-line width. Place works out the start point, the line
 * step and how many lines fit in a rectangle, and lowers the first line so the last lines stay in
 * view. Draw uses that placement to draw each line, with optional 4- or 8-way outline passes, and
 * stops once a line would pass the rectangle's bottom.
 */
#include "render/text_layout.h"

#include <cmath>
#include <cstdint>

#include "render/img_font_r.h"

namespace QX20 {

namespace {

// Truncation toward zero, held within the int range (rectangles and metrics come from data files).
int TruncToInt(double v) {
    // Only NaN fails v == v, and it maps to 0. Values beyond the int range saturate, so 3e10 gives
    // INT32_MAX.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    return v >= INT32_MAX ? INT32_MAX : (v <= INT32_MIN ? INT32_MIN : static_cast<int>(v));
}

int ClampToInt(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v)); }

} // namespace

CGTextLayout::CGTextLayout() { m_arrLines.SetGrowStep(8); }

CGTextLayout::~CGTextLayout() { m_arrLines.DeleteAllStrings(); }

// Unlike ClearLines, this also resets the first visible line.
void CGTextLayout::Clear() {
    m_nFirstLine = 0;
    m_arrLines.DeleteAllStrings();
}

void CGTextLayout::ClearLines() { m_arrLines.Clear(); }

// Copies the wrap width, the widest line and the lines but not m_nFirstLine. If an Add fails, the
// lines copied so far stay.
bool CGTextLayout::Assign(const CGTextLayout& other) {
    if (&other == this)
        return true;
    m_fWrapWidth = other.m_fWrapWidth;
    m_nWidestLine = other.m_nWidestLine;
    ClearLines();
    for (uint32_t i = 0; i < other.m_arrLines.GetCount(); ++i)
        if (!m_arrLines.Add(other.m_arrLines.GetText(i)))
            return false;
    return true;
}

const char16_t* CGTextLayout::GetLine(int i) const {
    return i >= 0 ? m_arrLines.GetText(static_cast<uint32_t>(i)) : nullptr;
}

// Does not clear the lines: WrapText appends, so only SetText replaces the earlier layout.
bool CGTextLayout::Layout(const char16_t* text, CGImgFontR* font) {
    if (!text || !font)
        return false;
    m_nFirstLine = 0;
    return WrapText(font, text, m_fWrapWidth);
}

bool CGTextLayout::SetText(CGImgFontR* font, const char16_t* text) {
    ClearLines();
    return Layout(text, font);
}

bool CGTextLayout::WrapText(CGImgFontR* font, const char16_t* text, float width) {
    // A zero width is refused. Widths are summed in int64_t, so long lines cannot overflow an int.
    if (!font || !text || width == 0.0f)
        return false;
    const int64_t spacing = font->GetSpacing();
    // A TAB takes up three space widths. With a space 4 wide and spacing 1, that is 15, and three
    // spaces are added to the text.
    const int64_t tabWidth = 3 * (font->GetCharWidth(u' ') + spacing);
    CGString line;
    int64_t w = 0;
    // Where in the text the blank (or the TAB) that last went into a line stands:
    // a cut restarts the scan just after it.
    int lastBlank = -1;
    bool ok = true;
    auto newLine = [&]() {
        ok = m_arrLines.Add(line.c_str()) && ok;
        line.Clear();
        w = 0;
    };

    for (int i = 0; text[i] != 0; ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            newLine();
            lastBlank = -1;
            continue;
        }
        // A CR never shows and an escaped "\n" always breaks, wherever the line stands.
        if (c == u'\r')
            continue;
        if (c == u'\\' && text[i + 1] == u'n') {
            newLine();
            lastBlank = -1;
            ++i;
            continue;
        }
        const int64_t cw = font->GetCharWidth(c) + spacing;
        const int64_t d = w + cw;
        const bool blank = c == u' ' || c == u'\t';
        // A character fits when the running width plus its own width is at most the wrap width.
        if (static_cast<float>(d) <= width) {
            if (c == u'\t') {
                line.Append(u"   ");
                w += tabWidth;
            } else {
                line.AppendChar(c);
                w = d;
            }
        } else if (blank) {
            // A blank that does not fit ends the line and is dropped.
            newLine();
        } else {
            // Word wrap. With "ab cde" and room for five characters, "e" at index 5 does not fit,
            // so the line "ab cd" is cut at its space to "ab". The scan then resumes at index 2;
            // after ++i it lands on "c", so "cde" starts the next line.
            const int cut = line.ReverseFind(u' ');
            if (cut >= 0 && lastBlank >= 0) {
                line.Truncate(cut);
                newLine();
                // The partial word is laid out again on the new line.
                i = lastBlank;
                continue;
            }
            // With no blank to cut at, the line breaks before this character. A character wider
            // than the wrap width still sits alone on its line.
            newLine();
            line.AppendChar(c);
            w = cw;
        }
        if (blank)
            lastBlank = i;
    }
    // Adds the unfinished last line; a trailing empty line is not added.
    if (line.GetLength() > 0)
        ok = m_arrLines.Add(line.c_str()) && ok;
    UpdateWidestLine(font);
    return ok;
}

int CGTextLayout::UpdateWidestLine(CGImgFontR* font) {
    if (!font)
        return m_nWidestLine;
    int widest = 0;
    for (uint32_t i = 0; i < m_arrLines.GetCount(); ++i) {
        const int width = font->GetTextWidth(m_arrLines.GetText(i), 0);
        if (width > widest)
            widest = width;
    }
    m_nWidestLine = widest;
    return widest;
}

int CGTextLayout::GetHeight(const CGImgFontR* font) const {
    const int count = GetLineCount();
    // With no font the result is the line count. Otherwise, 3 lines at height 16 give 48.
    return font ? ClampToInt(static_cast<int64_t>(count) * font->GetLineHeight()) : count;
}

bool CGTextLayout::Place(CGImgFontR* font, const CGRect& rect, uint32_t blockFlags, uint32_t textFlags,
                         CGTextPlacement* out) {
    if (!font || GetLineCount() == 0)
        return false;
    const float H = static_cast<float>(GetHeight(font));
    const float W = m_fWrapWidth;
    const int L = font->GetLineHeight();
    const float fL = static_cast<float>(L);

    // Right places the block flush right, and HCenter then adds half the free width. Bottom is
    // applied after VCenter, so it wins.
    float x = rect.left;
    if (blockFlags & kTextBlockRight)
        x = rect.right - W;
    if (blockFlags & kTextBlockHCenter)
        x += ((rect.right - rect.left) - W) / 2.0f;
    float y = rect.top;
    if (blockFlags & kTextBlockVCenter)
        y += ((rect.bottom - rect.top) - H) / 2.0f;
    if (blockFlags & kTextBlockBottom)
        y = rect.bottom - H;

    // Undo the shift DrawText applies to each line for the same text flags.
    int step = L;
    float ox = x, oy = y;
    if (textFlags & kFontHCenter)
        ox = x + W / 2.0f;
    else if (textFlags & kFontRight)
        ox = x + W;
    // For H = 48 and L = 16, VCenter gives oy = y + 8 and Bottom gives y - 8. VCenter also halves
    // the step to 8.
    if (textFlags & kFontBottom)
        oy = (y + H / 2.0f) - (H - fL);
    else if (textFlags & kFontVCenter)
        oy = (y + H / 2.0f) - (H - fL) / 2.0f;
    if (textFlags & kFontVCenter)
        step = L >> 1;

    const int ix = TruncToInt(ox);
    const int iy = TruncToInt(oy);
    // A line height of 0 or less fits no line (and must not be divided by).
    const int fit = L > 0 ? TruncToInt((static_cast<double>(rect.bottom) - iy) / L) : 0;
    const int count = GetLineCount();
    const int64_t past = static_cast<int64_t>(count) - fit;
    // For 8 lines and fit 5, past is 3: a first line of 6 drops to 3, while 2 stays. A negative
    // past gives 0.
    if (past < m_nFirstLine)
        m_nFirstLine = past < 0 ? 0 : static_cast<int32_t>(past);
    if (out) {
        out->x = ix;
        out->y = iy;
        out->step = step;
        out->linesFit = fit;
    }
    return true;
}

void CGTextLayout::Draw(CQXRenderer* renderer, CGImgFontR* font, const CGRect& rect, uint32_t blockFlags,
                        uint32_t textFlags, uint32_t argb, uint32_t outlineArgb) {
    if (!renderer || !font || GetLineCount() == 0)
        return;
    CGTextPlacement at;
    if (!Place(font, rect, blockFlags, textFlags, &at))
        return;
    const float z = rect.z;
    const float x = static_cast<float>(at.x);
    float y = static_cast<float>(at.y);
    const float L = static_cast<float>(font->GetLineHeight());
    const bool stroke = (textFlags & (kFontDrawStroke4 | kFontDrawStroke8)) != 0;
    const bool stroke8 = (textFlags & kFontDrawStroke8) != 0;
    static constexpr float kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static constexpr float kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = m_nFirstLine < 0 ? 0 : m_nFirstLine; i < GetLineCount(); ++i) {
        const char16_t* text = GetLine(i);
        // The outline passes are drawn before the main text, so the fill lands on top of them.
        // Stroke8 adds the four straight offsets to the four diagonal ones.
        if (stroke) {
            for (const auto& d : kDiagonal)
                font->DrawText(renderer, text, 0, x + d[0], y + d[1], z, outlineArgb, textFlags);
            if (stroke8)
                for (const auto& d : kStraight)
                    font->DrawText(renderer, text, 0, x + d[0], y + d[1], z, outlineArgb, textFlags);
        }
        font->DrawText(renderer, text, 0, x, y, z, argb, textFlags);
        y += L;
        // Stops once the next line, plus the step, would pass the rectangle's bottom by more than
        // one pixel.
        if (static_cast<float>(at.step) + y - rect.bottom > 1.0f)
            break;
    }
}

} // namespace QX20
