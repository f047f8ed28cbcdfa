// The text and font source of levels without a GUI manager: its string
// table and its font cache over its own root folder.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "level/level.h"
#include "level/text_resources.h"
#include "render/effect_files.h"
#include "render/img.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

// Turns a null result into "(null)" so EXPECT_EQ can compare it and print it.
std::u16string Text(const char16_t* s) { return s ? s : u"(null)"; }

// Writes the pairs as a string-table file in the current folder, which SetUp points at the
// temporary root.
void WriteTable(const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs)
{
    CStrLocTable table;
    for (const auto& [k, v] : pairs)
        table.SetValue(k, v);
    CGFile file;
    ASSERT_TRUE(file.Create(name));
    ASSERT_TRUE(table.Write(file));
}

// A one-glyph font file.
void WriteFont(const char16_t* name)
{
    // One 4×4 glyph for 'A' on an 8×8 atlas. The font test later reads a line height of 12 from
    // the saved font.
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup());
    CFontSymbol glyph;
    glyph.m_nWidth = 4;
    glyph.m_nHeight = 4;
    markup->AddGroup('A', 'A', &glyph);
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32());
    ASSERT_TRUE(atlas->Create(8, 8));
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont());
    font->SetMetrics({12, 10, 2, 1});
    font->SetMarkup(markup.Get());
    font->SetAtlas(atlas.Get());
    ASSERT_TRUE(font->SaveToFile(name));
}

class TextResources : public rendertest::RendererTest {
protected:
    // Both font aliases in fonts.loc name small.tf3. The compiled text effect is written beside
    // the fonts, and the resources object is made after all the files exist.
    void SetUp() override
    {
        RendererTest::SetUp();
        m_root = qxtest::Wide(m_dir.Path());
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        WriteTable(u"fonts.loc", {{u"Font_system", u"small.tf3"}, {u"default", u"small.tf3"}});
        WriteTable(u"strings.loc", {{u"hello", u"Hello"}, {u"count", u"12"}});
        WriteTable(u"more.loc", {{u"bye", u"Bye"}});
        WriteFont(u"small.tf3");
        // The text effect the drawable fonts load, beside them.
        const CQXREffectFile* fx = FindEffectFile(kTextRenderFxFile);
        ASSERT_NE(fx, nullptr);
        const std::string effect = BuildEffectFileText(*fx);
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "text_render.fxo", effect.data(), effect.size()));
        m_res = CRefPtr<CGTextResources>::Adopt(new CGTextResources());
    }
    void TearDown() override
    {
        // The resources go before the renderer teardown, so the fonts they hold are released while
        // their renderer still exists.
        m_res.Reset();
        RendererTest::TearDown();
    }
    std::u16string m_root;
    CRefPtr<CGTextResources> m_res;
};

// Before any table is loaded, GetLocString returns the id itself. FindLocString returns null for a
// missing id. GetLocInt reads "12" as 12 and gives 0 for a missing id. Loading with the keep flag
// adds to the tables, while loading without it replaces them, so hello is gone after more.loc is
// reloaded. A failed load changes nothing.
TEST_F(TextResources, TextsComeFromTheTablesOrAreTheIdsThemselves)
{
    ASSERT_NE(Start(1920, 1080), nullptr);
    ASSERT_TRUE(m_res->Init(m_r, m_root.c_str()));
    EXPECT_EQ(Text(m_res->GetLocString(u"hello")), u"hello");
    ASSERT_TRUE(m_res->LoadStringTable(u"strings.loc", false));
    EXPECT_EQ(Text(m_res->GetLocString(u"hello")), u"Hello");
    EXPECT_EQ(Text(m_res->GetLocString(u"missing")), u"missing");
    EXPECT_EQ(m_res->FindLocString(u"missing"), nullptr);
    EXPECT_EQ(m_res->GetLocInt(u"count"), 12);
    EXPECT_EQ(m_res->GetLocInt(u"missing"), 0);
    // Kept: the tables add up; not kept: the table starts again.
    ASSERT_TRUE(m_res->LoadStringTable(u"more.loc", true));
    EXPECT_EQ(Text(m_res->GetLocString(u"hello")), u"Hello");
    EXPECT_EQ(Text(m_res->GetLocString(u"bye")), u"Bye");
    EXPECT_FALSE(m_res->LoadStringTable(u"absent.loc", false));
    EXPECT_EQ(Text(m_res->GetLocString(u"bye")), u"Bye");
    ASSERT_TRUE(m_res->LoadStringTable(u"more.loc", false));
    EXPECT_EQ(m_res->FindLocString(u"hello"), nullptr);
    EXPECT_FALSE(m_res->OnLevelCommand(nullptr));
}

// Both aliases and the file name itself return the one cached font, so the count stays 1. An
// unknown file or a null name returns null and adds nothing. Releasing managed resources drops the
// font's texture, and recreating them brings it back. CleanUp empties the cache.
TEST_F(TextResources, FontsAreLoadedOnceByTheirResolvedName)
{
    ASSERT_NE(Start(1920, 1080), nullptr);
    ASSERT_TRUE(m_res->Init(m_r, m_root.c_str()));
    ASSERT_TRUE(m_res->LoadStringTable(u"fonts.loc", false));
    CGImgFontR* system = m_res->GetFont(u"Font_system");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetLineHeight(), 12);
    EXPECT_EQ(Text(system->GetName().c_str()), u"small.tf3");
    // Another alias of the same file, and the file name itself, find the cached font.
    EXPECT_EQ(m_res->GetFont(u"default"), system);
    EXPECT_EQ(m_res->GetFont(u"small.tf3"), system);
    EXPECT_EQ(m_res->GetFontCount(), 1);
    EXPECT_EQ(m_res->GetFont(u"nothing.tf3"), nullptr);
    EXPECT_EQ(m_res->GetFont(nullptr), nullptr);
    EXPECT_EQ(m_res->GetFontCount(), 1);
    m_res->OnReleaseResources(nEDXRT_Managed);
    EXPECT_EQ(system->GetTexture(), nullptr);
    m_res->OnCreateResources(nEDXRT_Managed);
    EXPECT_NE(system->GetTexture(), nullptr);
    m_res->CleanUp();
    EXPECT_EQ(m_res->GetFontCount(), 0);
}

// Init succeeds without a renderer, but no font is made or cached.
TEST_F(TextResources, WithoutARendererNoFontIsMade)
{
    ASSERT_TRUE(m_res->Init(nullptr, m_root.c_str()));
    EXPECT_EQ(m_res->GetFont(u"small.tf3"), nullptr);
    EXPECT_EQ(m_res->GetFontCount(), 0);
}

// A level whose GUI manager is the resources object gets its texts and fonts from it.
TEST_F(TextResources, LevelsAskItForTheirTextsAndFonts)
{
    ASSERT_NE(Start(1920, 1080), nullptr);
    ASSERT_TRUE(m_res->Init(m_r, m_root.c_str()));
    ASSERT_TRUE(m_res->LoadStringTable(u"fonts.loc", false));
    ASSERT_TRUE(m_res->LoadStringTable(u"strings.loc", true));
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(m_res.Get());
    EXPECT_EQ(Text(level->GetLocString(u"hello")), u"Hello");
    EXPECT_NE(level->GetFont(u"Font_system"), nullptr);
    level->CleanUp(nullptr);
}

} // namespace
