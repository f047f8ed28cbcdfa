// Image-font files: the writer against bytes written by hand from the file
// form, loading through the search folders and the ".fn" fallback, round trips
// (plain and scrambled), the glyph lookup, and the damaged counts that make a
// file fail to load.

#include "render/img_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/file.h"
#include "core/record.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

// int32 fields as the file stores them, little-endian.
std::string Le(std::initializer_list<int32_t> fields)
{
    // Each field is written low byte first. The cast to uint32_t keeps the shifts defined for
    // negative values: -1 gives four 0xFF bytes, 0x416 gives 16 04 00 00.
    std::string s;
    for (int32_t v : fields)
        for (int k = 0; k < 4; ++k)
            s.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * k)));
    return s;
}

// Fields in file order: atlas x, y, width, height, y offset, leading and trailing kerning. kB
// starts at x 8 where kA's width 8 ends, and kZhe at 17 = 8 + 9.
const CFontSymbol kA{0, 0, 8, 12, 2, 0, 1};
const CFontSymbol kB{8, 0, 9, 12, 2, -1, 0};
const CFontSymbol kZhe{17, 0, 10, 12, 1, 0, 0};

// The font of the golden file: two groups, a 2 x 1 atlas.
CRefPtr<CGImgFont> GoldenFont()
{
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    // A spacing of -1 checks that a negative metric is written and read with its sign.
    font->SetMetrics({20, 15, 4, -1});
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    const CFontSymbol ab[] = {kA, kB};
    EXPECT_TRUE(markup->AddGroup(u'A', u'B', ab));
    EXPECT_TRUE(markup->AddGroup(0x416, 0x416, &kZhe));
    font->SetMarkup(markup.Get());
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    EXPECT_TRUE(atlas->Create(2, 1));
    atlas->GetPixels()[0] = 0xFFFFFFFFu;
    // The first word is written as -1 in the golden bytes. The second has alpha zero, so a reader
    // that dropped or altered alpha would fail.
    atlas->GetPixels()[1] = 0x00FFFFFFu;
    font->SetAtlas(atlas.Get());
    return font;
}

// Written by hand from the file form, field by field.
std::string GoldenBytes()
{
    // 39 fields, 156 bytes: 4 metrics, the markup flag and group count, then per group first, last
    // and count followed by count seven-field glyphs, then the atlas flag, width, height, pixel
    // flag and width * height words.
    return Le({20, 15, 4, -1}) +          // line height, top baseline, bottom baseline, spacing
           Le({1}) +                      // markup present
           Le({2}) +                      // group count
           Le({0x41, 0x42, 2}) +          // 'A'..'B', two glyphs
           Le({0, 0, 8, 12, 2, 0, 1}) +   // A: atlas x, y, width, height, y offset, leading, trailing
           Le({8, 0, 9, 12, 2, -1, 0}) +  // B
           Le({0x416, 0x416, 1}) +        // one Cyrillic glyph
           Le({17, 0, 10, 12, 1, 0, 0}) + //
           Le({1}) +                      // atlas present
           Le({2, 1, 1}) +                // width, height, pixels present
           Le({-1, 0x00FFFFFF});          // two ARGB words
}

// Group counts, glyph counts and atlas sizes are checked with ASSERT so the loops never index past
// the smaller of the two fonts.
void ExpectSameFont(const CGImgFont& got, const CGImgFont& want)
{
    EXPECT_EQ(got.GetMetrics(), want.GetMetrics());
    ASSERT_EQ(got.GetMarkup() != nullptr, want.GetMarkup() != nullptr);
    if (want.GetMarkup()) {
        ASSERT_EQ(got.GetMarkup()->GetGroupCount(), want.GetMarkup()->GetGroupCount());
        for (int i = 0; i < want.GetMarkup()->GetGroupCount(); ++i) {
            const CFontSymbolsGroup* g = got.GetMarkup()->GetGroup(i);
            const CFontSymbolsGroup* w = want.GetMarkup()->GetGroup(i);
            ASSERT_EQ(g->m_nFirst, w->m_nFirst);
            ASSERT_EQ(g->m_nLast, w->m_nLast);
            ASSERT_EQ(g->m_nCount, w->m_nCount);
            for (int k = 0; k < w->m_nCount; ++k)
                EXPECT_EQ(g->m_pSymbols[k], w->m_pSymbols[k]) << "group " << i << " glyph " << k;
        }
    }
    ASSERT_EQ(got.GetAtlas() != nullptr, want.GetAtlas() != nullptr);
    if (want.GetAtlas()) {
        ASSERT_EQ(got.GetAtlas()->GetWidth(), want.GetAtlas()->GetWidth());
        ASSERT_EQ(got.GetAtlas()->GetHeight(), want.GetAtlas()->GetHeight());
        const int n = want.GetAtlas()->GetWidth() * want.GetAtlas()->GetHeight();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(got.GetAtlas()->GetPixels()[i], want.GetAtlas()->GetPixels()[i]) << "pixel " << i;
    }
}

// This is the state a failed load must leave: default metrics, no markup, no atlas and no name.
void ExpectCleared(const CGImgFont& font, const std::string& what)
{
    EXPECT_EQ(font.GetMetrics(), CGImgFontMetrics{}) << what;
    EXPECT_EQ(font.GetMarkup(), nullptr) << what;
    EXPECT_EQ(font.GetAtlas(), nullptr) << what;
    EXPECT_FALSE(font.GetName().HasText()) << what;
}

class FontFile : public qxtest::FileLayerTest {
protected:
    FontFile() : FileLayerTest(true) {}
};

TEST_F(FontFile, WritesAndReadsTheHandWrittenBytes)
{
    auto font = GoldenFont();
    ASSERT_TRUE(font->SaveToFile(u"golden.tf3"));
    // The writer's output must equal the hand-written bytes exactly.
    EXPECT_EQ(Get("golden.tf3"), GoldenBytes());

    Put("read.tf3", GoldenBytes());
    CGImgFont back;
    ASSERT_TRUE(back.LoadFromFile(u"read.tf3"));
    // The name kept is the one passed to LoadFromFile.
    EXPECT_TRUE(back.GetName().Equals(u"read.tf3"));
    ExpectSameFont(back, *font);
}

TEST_F(FontFile, PartsMarkedAbsentAreLeftOut)
{
    CGImgFont bare;
    bare.SetMetrics({10, 8, 2, 0});
    // Metrics followed by two zero presence flags for markup and atlas: six fields, 24 bytes.
    const std::string bytes = Le({10, 8, 2, 0, 0, 0});
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(bare, *f); }), bytes);
    Put("bare.tf3", bytes);
    CGImgFont back;
    ASSERT_TRUE(back.LoadFromFile(u"bare.tf3"));
    EXPECT_EQ(back.GetMarkup(), nullptr);
    EXPECT_EQ(back.GetAtlas(), nullptr);
    EXPECT_EQ(back.GetMetrics(), (CGImgFontMetrics{10, 8, 2, 0}));
}

TEST_F(FontFile, LoadsThroughSearchFoldersThenUnderTheFallbackName)
{
    Put("lang/big.tf3", GoldenBytes());
    Put("small.fn", GoldenBytes());
    Put("both.tf3", GoldenBytes());
    // "both.fn" has line height 1, so a loaded height of 20 for "both.tf3" shows the fallback was
    // not read.
    Put("both.fn", Le({1, 2, 3, 4, 0, 0}));
    // "big.tf3" exists only under "lang", so it can load only through this search path.
    ASSERT_TRUE(AddSearchPath(Path("lang").c_str()));
    const struct {
        const char16_t* name;
        bool loads;
        int32_t lineHeight;
    } cases[] = {
        {u"big.tf3", true, 20},
        {u"small.tf3", true, 20},  // only its ".fn" exists; the name stays ".tf3"
        {u"both.tf3", true, 20},   // the fallback is not looked at
        {u"none.tf3", false, 0},
    };
    for (const auto& c : cases) {
        CGImgFont font;
        EXPECT_EQ(font.LoadFromFile(c.name), c.loads);
        EXPECT_EQ(font.GetMetrics().m_nLineHeight, c.lineHeight);
        // A failed load leaves the name empty.
        EXPECT_TRUE(font.GetName().Equals(c.loads ? c.name : u""));
    }
    CGImgFont font;
    EXPECT_FALSE(font.LoadFromFile(nullptr));
}

TEST_F(FontFile, RoundTripsPlainAndScrambled)
{
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    font->SetMetrics({32, 24, 8, 2});
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    // Three groups of 16 glyphs. The fields vary with k and include negative values (k - 3, -k),
    // so their signs go through the round trip.
    for (int32_t first : {0x20, 0x400, 0x2026}) {
        CFontSymbol glyphs[16];
        for (int k = 0; k < 16; ++k)
            glyphs[k] = {k * 7, first & 0xFF, 5 + k, 20, k - 3, -k, k};
        ASSERT_TRUE(markup->AddGroup(first, first + 15, glyphs));
    }
    font->SetMarkup(markup.Get());
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    ASSERT_TRUE(atlas->Create(16, 8));
    for (int i = 0; i < 16 * 8; ++i)
        atlas->GetPixels()[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    font->SetAtlas(atlas.Get());
    for (bool scrambled : {false, true}) {
        {
            CGFile f;
            f.SetScrambled(scrambled);
            ASSERT_TRUE(f.Create(u"round.tf3"));
            ASSERT_TRUE(WriteRecord(*font, f));
        }
        CGImgFont back;
        // No form is named on loading, so the same call must load both the plain and the scrambled
        // file.
        ASSERT_TRUE(back.LoadFromFile(u"round.tf3")) << (scrambled ? "scrambled" : "plain");
        ExpectSameFont(back, *font);
    }
}

TEST_F(FontFile, DamagedCountsMakeTheFileFailToLoad)
{
    // Each case follows the metrics with the markup flag, group count, first, last and count, then
    // glyphs and the atlas flag.
    const std::string metrics = Le({20, 15, 4, 0});
    const std::string glyph = Le({0, 0, 8, 12, 2, 0, 1});
    const std::string noAtlas = Le({0});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"fewer glyphs than the range", metrics + Le({1, 1, 0x41, 0x43, 1}) + glyph + noAtlas},
        {"more glyphs than the range", metrics + Le({1, 1, 0x41, 0x41, 2}) + glyph + glyph + noAtlas},
        {"inverted range", metrics + Le({1, 1, 0x43, 0x41, 0}) + noAtlas},
        {"range beyond int32", metrics + Le({1, 1, INT32_MIN, INT32_MAX, 0}) + noAtlas},
        {"glyph count beyond the file", metrics + Le({1, 1, 0, 0x7FFF, 0x8000}) + glyph + noAtlas},
        {"group count beyond the file", metrics + Le({1, 1000, 0x41, 0x41, 1}) + glyph + noAtlas},
        {"atlas without pixels", metrics + Le({0, 1, 1, 1, 0, 0})},
        {"atlas words beyond the file", metrics + Le({0, 1, 4096, 4096, 1, 0})},
        {"atlas size wrapping to zero bytes", metrics + Le({0, 1, 0x40000000, 4, 1, 0})},
        {"cut after the metrics", metrics},
        {"cut in the markup", metrics + Le({1, 1, 0x41, 0x41, 1}) + glyph.substr(0, 20)},
    };
    // "Range beyond int32": INT32_MIN to INT32_MAX spans 2^32 codes. "Glyph count beyond the
    // file": 0x8000 glyphs need 917504 bytes. "Wrapping to zero bytes": 0x40000000 x 4 words x 4
    // bytes is 2^34, which truncates to 0 in 32 bits.
    for (const auto& c : cases) {
        Put("bad.tf3", c.bytes);
        // Each case loads into the full golden font, so a failure must clear state already held,
        // not only leave a fresh font empty.
        auto font = GoldenFont();
        EXPECT_FALSE(font->LoadFromFile(u"bad.tf3")) << c.what;
        ExpectCleared(*font, c.what);
    }
}

TEST(FontMarkup, GlyphLookupTakesTheFirstGroupThatCovers)
{
    CFontSymbolsMarkup markup;
    const CFontSymbol ab[] = {kA, kB};
    const CFontSymbol b2[] = {kZhe, kZhe};
    ASSERT_TRUE(markup.AddGroup(u'A', u'B', ab));
    // 'B' lies in both groups. The first group added answers, so 'B' finds kB, while 'C' finds the
    // second group's second glyph.
    ASSERT_TRUE(markup.AddGroup(u'B', u'C', b2));
    EXPECT_EQ(*markup.FindSymbol(u'A'), kA);
    EXPECT_EQ(*markup.FindSymbol(u'B'), kB);
    EXPECT_EQ(*markup.FindSymbol(u'C'), kZhe);
    EXPECT_EQ(markup.FindSymbol(u'@'), nullptr);
    EXPECT_EQ(markup.FindSymbol(u'D'), nullptr);
    // Groups keep their own copy of the glyphs.
    EXPECT_NE(markup.FindSymbol(u'A'), &ab[0]);
    // A group always has last - first + 1 glyphs.
    EXPECT_FALSE(markup.AddGroup(u'C', u'A', ab));
    EXPECT_FALSE(markup.AddGroup(u'A', u'A', nullptr));
    EXPECT_EQ(markup.GetGroupCount(), 2);
    // Indexes outside 0 to count - 1 return null, on either side.
    EXPECT_EQ(markup.GetGroup(2), nullptr);
    EXPECT_EQ(markup.GetGroup(-1), nullptr);
    markup.Clear();
    EXPECT_EQ(markup.GetGroupCount(), 0);
    EXPECT_EQ(markup.FindSymbol(u'A'), nullptr);
}

} // namespace
