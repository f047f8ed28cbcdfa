#pragma once
// The word wrapper: splits a text into lines for a drawable font, places the
// block of lines in a rectangle and draws it, with optional outline copies.
// It sits with the fonts it measures. Owners set the wrap width, lay the text
// out when it, the font or the width changes, and draw every frame.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"

namespace QX20 {

class CGImgFontR;
class CQXRenderer;

// Where the block of lines sits in the rectangle (0: top left).
constexpr uint32_t kTextBlockHCenter = 0x1;
constexpr uint32_t kTextBlockVCenter = 0x2;
constexpr uint32_t kTextBlockRight = 0x4;
constexpr uint32_t kTextBlockBottom = 0x8;

// Where Place puts the first line and how many lines the rectangle takes.
struct CGTextPlacement {
    int x = 0;
    int y = 0;
    int step = 0;       // the line step the draw loop's stop test uses
    int linesFit = 0;
};

class CGTextLayout {
public:
    CGTextLayout();
    ~CGTextLayout();
    CGTextLayout(const CGTextLayout&) = delete;
    CGTextLayout& operator=(const CGTextLayout&) = delete;

    // First line 0, lines deleted and their block freed.
    void Clear();
    // Deletes the lines and keeps the block.
    void ClearLines();
    // Wrap width, widest line and copies of the other's lines (the scroll position stays).
    bool Assign(const CGTextLayout& other);

    // Appends the wrapped text with the stored wrap width and scrolls to the top.
    bool Layout(const char16_t* text, CGImgFontR* font);
    // Replaces the lines with the wrapped text.
    bool SetText(CGImgFontR* font, const char16_t* text);
    // Appends the lines of the text wrapped at the width; false without font or
    // text or for a width of 0.
    bool WrapText(CGImgFontR* font, const char16_t* text, float width);
    // The widest line as the font measures it (kerning included); the stored
    // value unchanged without a font.
    int UpdateWidestLine(CGImgFontR* font);
    // Line count x line height; the line count without a font.
    int GetHeight(const CGImgFontR* font) const;

    // The origin of the first line, the line step and the lines that fit; may
    // lower the first visible line so the rectangle does not end half empty.
    // False without a font or lines.
    bool Place(CGImgFontR* font, const CGRect& rect, uint32_t blockFlags, uint32_t textFlags, CGTextPlacement* out);
    // Draws the visible lines from the first visible one; stroke text flags add
    // outline copies in the outline colour under each line.
    void Draw(CQXRenderer* renderer, CGImgFontR* font, const CGRect& rect, uint32_t blockFlags, uint32_t textFlags,
              uint32_t argb, uint32_t outlineArgb);

    int GetLineCount() const { return static_cast<int>(m_arrLines.GetCount()); }
    // Null for an index out of range.
    const char16_t* GetLine(int i) const;
    float GetWrapWidth() const { return m_fWrapWidth; }
    void SetWrapWidth(float width) { m_fWrapWidth = width; }
    int GetWidestLine() const { return m_nWidestLine; }
    int GetFirstLine() const { return m_nFirstLine; }
    void SetFirstLine(int line) { m_nFirstLine = line; }

private:
    int32_t m_nFirstLine = 0;
    float m_fWrapWidth = 32.0f;
    int32_t m_nWidestLine = 0;
    CGStringArray m_arrLines;
};

} // namespace QX20
