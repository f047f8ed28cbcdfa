// The word wrapper: wrapping cases (line feeds, escaped line feeds, CR, TAB,
// long words, a character wider than the line, final line feeds), the height
// and widest line, placement in a rectangle, and drawing with outlines.

#include "font_fixture.h"

#include "render/text_layout.h"

namespace rendertest {
namespace {

using namespace qxplat;

// Every printable character is 5 wide (6 with the spacing); 'W' is 40 wide and
// 'k' has a trailing kerning of 3. Lines are 20 high.
const CGImgFontMetrics kMetrics{20, 15, 4, 1};
const std::vector<FontGroup> kGroups = {
    {u'W', u'W', {0, 0, 40, 6, 0, 0, 0}},
    {u'k', u'k', {0, 0, 5, 6, 0, 0, 3}},
    {u' ', u'~', {0, 0, 5, 6, 0, 0, 0}},
};

class TextLayoutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        m_font = MakeFontR(kMetrics, kGroups);
        ASSERT_TRUE(m_font);
    }
    void TearDown() override {
        m_font.Reset();
        FontTest::TearDown();
    }
    static std::vector<std::u16string> Lines(const CGTextLayout& layout) {
        std::vector<std::u16string> lines;
        for (int i = 0; i < layout.GetLineCount(); ++i)
            lines.emplace_back(layout.GetLine(i));
        return lines;
    }

    CRefPtr<CGImgFontR> m_font;
};

std::string Show(const std::u16string& s) { return qxplat::Utf16ToUtf8(s); }

TEST_F(TextLayoutTest, WrappingCases) {
    using L = std::vector<std::u16string>;
    struct Case {
        const char16_t* text;
        float width;
        L lines;
    };
    const Case cases[] = {
        {u"ab\ncd", 30, {u"ab", u"cd"}},
        {u"ab\\ncd", 30, {u"ab", u"cd"}},          // a backslash and n break too
        {u"a\\xb", 30, {u"a\\xb"}},                // any other escape is text
        {u"a\\", 30, {u"a\\"}},                    // a backslash at the end stays
        {u"a\rb\r", 30, {u"ab"}},
        {u"a\tb", 100, {u"a   b"}},                // a TAB is three blanks
        {u"abcdefgh", 30, {u"abcde", u"fgh"}},     // a long word splits where it overflows
        {u"ab cd ef", 30, {u"ab cd", u"ef"}},      // the blank that overflows is dropped
        {u"ab cdef", 30, {u"ab", u"cdef"}},        // a partial word moves to the next line
        {u"Wa", 30, {u"", u"W", u"a"}},            // too wide at the start: an empty line first
        {u"ab\n", 30, {u"ab"}},                    // no empty line after a final LF
        {u"ab\n\ncd", 30, {u"ab", u"", u"cd"}},
        {u"\n", 30, {u""}},
        {u"abcde\\nf", 30, {u"abcde", u"f"}},      // a break at the edge is still a break
        {u"abcde\rf", 30, {u"abcde", u"f"}},       // and a CR there still disappears
        // A cut after a TAB restarts after the TAB, not after an earlier blank.
        {u"ab\tcdefgh", 30, {u"ab  ", u"cdefg", u"h"}},
        {u"a b\tcdefgh", 30, {u"a b  ", u"cdefg", u"h"}},
        {u"", 30, {}},
    };
    for (const Case& c : cases) {
        CGTextLayout layout;
        EXPECT_TRUE(layout.WrapText(m_font.Get(), c.text, c.width)) << Show(c.text);
        EXPECT_EQ(Lines(layout), c.lines) << Show(c.text);
    }
}

TEST_F(TextLayoutTest, WrapRefusesMissingInputAndLayoutAppends) {
    CGTextLayout layout;
    EXPECT_FALSE(layout.WrapText(nullptr, u"ab", 30));
    EXPECT_FALSE(layout.WrapText(m_font.Get(), nullptr, 30));
    EXPECT_FALSE(layout.WrapText(m_font.Get(), u"ab", 0));
    EXPECT_FALSE(layout.Layout(u"ab", nullptr));
    EXPECT_EQ(layout.GetLineCount(), 0);

    EXPECT_EQ(layout.GetWrapWidth(), 32.0f);
    layout.SetWrapWidth(30);
    layout.SetFirstLine(4);
    EXPECT_TRUE(layout.Layout(u"ab\ncd", m_font.Get()));
    EXPECT_EQ(layout.GetFirstLine(), 0);
    EXPECT_TRUE(layout.Layout(u"ef", m_font.Get()));
    EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    EXPECT_TRUE(layout.SetText(m_font.Get(), u"gh"));
    EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u"gh"}));

    CGTextLayout copy;
    copy.SetFirstLine(2);
    EXPECT_TRUE(copy.Assign(layout));
    EXPECT_EQ(Lines(copy), Lines(layout));
    EXPECT_EQ(copy.GetWrapWidth(), 30.0f);
    EXPECT_EQ(copy.GetWidestLine(), layout.GetWidestLine());
    EXPECT_EQ(copy.GetFirstLine(), 2);
    copy.Clear();
    EXPECT_EQ(copy.GetLineCount(), 0);
    EXPECT_EQ(copy.GetFirstLine(), 0);
}

TEST_F(TextLayoutTest, HeightAndWidestLine) {
    CGTextLayout layout;
    layout.SetWrapWidth(100);
    ASSERT_TRUE(layout.SetText(m_font.Get(), u"ab\nkk\nc"));
    EXPECT_EQ(layout.GetHeight(m_font.Get()), 60);
    EXPECT_EQ(layout.GetHeight(nullptr), 3);
    // The wrap measures 6 per character; the widest line includes the kerning.
    EXPECT_EQ(layout.GetWidestLine(), 15);
    EXPECT_EQ(layout.UpdateWidestLine(nullptr), 15);
    layout.ClearLines();
    EXPECT_EQ(layout.UpdateWidestLine(m_font.Get()), 0);
}

TEST_F(TextLayoutTest, PlaceUndoesTheTextFlagsShiftAndCountsTheLinesThatFit) {
    struct Case {
        uint32_t block, text;
        float left;
        int x, y, step, fit;
    };
    // Three lines of width 30 (H 60, L 20) in (left, 50, 300, 250).
    const Case cases[] = {
        {0, 0, 100, 100, 50, 20, 10},
        {kTextBlockRight, 0, 100, 270, 50, 20, 10},
        {kTextBlockHCenter, 0, 100, 185, 50, 20, 10},
        {kTextBlockHCenter | kTextBlockRight, 0, 100, 355, 50, 20, 10},
        {kTextBlockVCenter, 0, 100, 100, 120, 20, 6},
        {kTextBlockBottom, 0, 100, 100, 190, 20, 3},
        {kTextBlockVCenter | kTextBlockBottom, 0, 100, 100, 190, 20, 3},
        {0, kFontHCenter, 100, 115, 50, 20, 10},
        {0, kFontRight, 100, 130, 50, 20, 10},
        {0, kFontHCenter | kFontRight, 100, 115, 50, 20, 10},
        {0, kFontVCenter, 100, 100, 60, 10, 9},
        {0, kFontBottom, 100, 100, 40, 20, 10},
        {0, kFontVCenter | kFontBottom, 100, 100, 40, 10, 10},
        {0, 0, 100.7f, 100, 50, 20, 10},
        {0, 0, -10.5f, -10, 50, 20, 10},  // toward zero
    };
    CGTextLayout layout;
    layout.SetWrapWidth(30);
    ASSERT_TRUE(layout.SetText(m_font.Get(), u"ab\ncd\nef"));
    for (const Case& c : cases) {
        CGRect rect;
        rect.Set(c.left, 50, 300, 250);
        CGTextPlacement at;
        ASSERT_TRUE(layout.Place(m_font.Get(), rect, c.block, c.text, &at));
        EXPECT_EQ(at.x, c.x) << c.block << " " << c.text << " " << c.left;
        EXPECT_EQ(at.y, c.y) << c.block << " " << c.text;
        EXPECT_EQ(at.step, c.step) << c.block << " " << c.text;
        EXPECT_EQ(at.linesFit, c.fit) << c.block << " " << c.text;
    }
    CGRect rect;
    CGTextPlacement at;
    EXPECT_FALSE(layout.Place(nullptr, rect, 0, 0, &at));
    CGTextLayout empty;
    EXPECT_FALSE(empty.Place(m_font.Get(), rect, 0, 0, &at));
}

TEST_F(TextLayoutTest, PlaceScrollsBackSoTheRectangleDoesNotEndHalfEmpty) {
    CGTextLayout layout;
    layout.SetWrapWidth(30);
    ASSERT_TRUE(layout.SetText(m_font.Get(), u"ab\ncd\nef"));
    CGRect rect;
    rect.Set(0, 0, 300, 45);  // two lines fit
    CGTextPlacement at;
    struct Case {
        int first, after;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{7, 1}}) {
        layout.SetFirstLine(c.first);
        ASSERT_TRUE(layout.Place(m_font.Get(), rect, 0, 0, &at));
        EXPECT_EQ(at.linesFit, 2);
        EXPECT_EQ(layout.GetFirstLine(), c.after) << c.first;
    }
    rect.Set(0, 0, 300, 500);
    layout.SetFirstLine(2);
    ASSERT_TRUE(layout.Place(m_font.Get(), rect, 0, 0, &at));
    EXPECT_EQ(layout.GetFirstLine(), 0);
}

TEST_F(TextLayoutTest, ALineHeightOfZeroFitsNoLine) {
    auto flat = MakeFontR(CGImgFontMetrics{0, 0, 0, 1}, kGroups, u"flat.tf3");
    CGTextLayout layout;
    layout.SetWrapWidth(30);
    ASSERT_TRUE(layout.SetText(flat.Get(), u"ab\ncd\nef"));
    EXPECT_EQ(layout.GetHeight(flat.Get()), 0);
    CGRect rect;
    rect.Set(0, 0, 300, 200);
    CGTextPlacement at;
    layout.SetFirstLine(5);
    ASSERT_TRUE(layout.Place(flat.Get(), rect, kTextBlockVCenter, kFontVCenter, &at));
    EXPECT_EQ(at.linesFit, 0);
    EXPECT_EQ(layout.GetFirstLine(), 3);
    // Drawing ends after the last line even though the lines never move down.
    layout.SetFirstLine(0);
    BeginFrame(0);
    layout.Draw(m_r, flat.Get(), rect, 0, 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(m_draws.size(), 3u);  // every line, all in one place
}

TEST_F(TextLayoutTest, ExtremeMetricsStayInRange) {
    auto huge = MakeFontR(CGImgFontMetrics{INT32_MAX, 0, 0, INT32_MAX}, kGroups, u"huge.tf3");
    CGTextLayout layout;
    // Every character is wider than the line: each goes on a line of its own,
    // the blank breaks the line and the next character then breaks an empty one.
    ASSERT_TRUE(layout.WrapText(huge.Get(), u"ab c", 30));
    EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u"", u"a", u"b", u"", u"c"}));
    EXPECT_EQ(layout.GetHeight(huge.Get()), INT32_MAX);
    CGRect rect;
    rect.Set(-3e38f, -3e38f, 3e38f, 3e38f);
    CGTextPlacement at;
    ASSERT_TRUE(layout.Place(huge.Get(), rect, kTextBlockVCenter | kTextBlockHCenter, kFontVCenter, &at));
    EXPECT_EQ(at.step, INT32_MAX >> 1);
    BeginFrame(0);
    layout.Draw(m_r, huge.Get(), rect, kTextBlockBottom, kFontDrawStroke8, 0xFFFFFFFFu, 0xFF000000u);
    ASSERT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(TextLayoutTest, DrawAddsOutlineCopiesAndStopsAtTheRectanglesBottom) {
    CGTextLayout layout;
    layout.SetWrapWidth(30);
    ASSERT_TRUE(layout.SetText(m_font.Get(), u"ab\ncd\nef"));
    CGRect rect;
    rect.Set(0, 0, 400, 45);  // the second line is the last drawn
    struct Case {
        uint32_t flags;
        size_t draws;
    };
    for (const Case& c : {Case{0, 2}, Case{kFontDrawStroke4, 10}, Case{kFontDrawStroke8, 18},
                          Case{kFontDrawStroke4 | kFontDrawStroke8, 18}}) {
        BeginFrame(0);
        layout.Draw(m_r, m_font.Get(), rect, 0, c.flags, 0xFFFFFFFFu, 0xFF0000FFu);
        ASSERT_EQ(m_r->EndScene(), S_OK);
        EXPECT_EQ(m_draws.size(), c.draws) << c.flags;
    }
    // Scrolled by one: the second and third lines.
    layout.SetFirstLine(1);
    BeginFrame(0);
    layout.Draw(m_r, m_font.Get(), rect, 0, 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(m_draws.size(), 2u);
    BeginFrame(0);
    layout.Draw(nullptr, m_font.Get(), rect, 0, 0, 0xFFFFFFFFu, 0);
    layout.Draw(m_r, nullptr, rect, 0, 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_TRUE(m_draws.empty());
}

TEST_F(TextLayoutTest, TheOutlineSurroundsTheTextInItsOwnColour) {
    CGTextLayout layout;
    layout.SetWrapWidth(100);
    ASSERT_TRUE(layout.SetText(m_font.Get(), u"a"));
    CGRect rect;
    rect.Set(50, 50, 400, 400);
    BeginFrame(0xFFFFFFFFu);
    layout.Draw(m_r, m_font.Get(), rect, 0, kFontDrawStroke8, 0xFFFF0000u, 0xFF0000FFu);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // The glyph covers x 50-54, y 50-55; its copies one pixel out on every side.
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    for (const Probe& p : {Probe{50, 50, 0xFF0000}, Probe{54, 55, 0xFF0000}, Probe{49, 50, 0x0000FF},
                           Probe{49, 49, 0x0000FF}, Probe{55, 50, 0x0000FF}, Probe{50, 56, 0x0000FF},
                           Probe{56, 50, 0xFFFFFF}, Probe{48, 50, 0xFFFFFF}})
        EXPECT_EQ(Pixel(p.x, p.y) & 0xFFFFFFu, p.rgb) << p.x << "," << p.y;
}

} // namespace
} // namespace rendertest
