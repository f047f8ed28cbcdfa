// The sample data's texts: every character of every string of both
// languages must be one the font can draw, or a label shows the text with
// letters missing; and every text of the game has both languages.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "render/img_font.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

TEST(SampleTexts, EveryStringOfBothLanguagesIsDrawnWhole)
{
    const std::u16string saved = qxplat::GetCurrentDirectory();
    const std::u16string root = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    ASSERT_TRUE(SetCurrentFolder((root + u"/Common/data").c_str(), true));
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    ASSERT_TRUE(font->LoadFromFile(u"default.tf3"));
    const CFontSymbolsMarkup* markup = font->GetMarkup();
    ASSERT_NE(markup, nullptr);
    for (const char16_t* name : {u"English/strings.loc", u"French/strings.loc"}) {
        CStrLocTable table;
        ASSERT_TRUE(table.Load((root + u"/" + name).c_str(), false)) << qxplat::Utf16ToUtf8(name);
        for (int i = 0; i < table.GetCount(); ++i) {
            const std::u16string value = table.GetValueAt(i) ? table.GetValueAt(i) : u"";
            for (char16_t c : value) {
                // Line breaks and tabs are layout, not glyphs.
                if (c == u'\r' || c == u'\n' || c == u'\t')
                    continue;
                EXPECT_NE(markup->FindSymbol(c), nullptr)
                    << qxplat::Utf16ToUtf8(name) << " " << qxplat::Utf16ToUtf8(table.GetKeyAt(i)) << ": U+"
                    << std::hex << static_cast<int>(c) << " in \"" << qxplat::Utf16ToUtf8(value) << "\"";
            }
        }
    }
    qxtest::RestoreFileLayer(saved);
}

// The first and last rows, from the text's top, where the glyph of c has ink
// (the atlas is white ink on clear); {-1, -1} when it has none.
std::pair<int, int> SampleTextsInkRows(const CGImgFont& font, char16_t c)
{
    const CFontSymbol* g = font.GetMarkup() ? font.GetMarkup()->FindSymbol(c) : nullptr;
    const CGImg32* atlas = font.GetAtlas();
    std::pair<int, int> rows{-1, -1};
    if (!g || !atlas || !atlas->GetPixels())
        return rows;
    for (int y = 0; y < g->m_nHeight; ++y)
        for (int x = 0; x < g->m_nWidth; ++x) {
            const int ax = g->m_nAtlasX + x, ay = g->m_nAtlasY + y;
            if (ax < 0 || ay < 0 || ax >= atlas->GetWidth() || ay >= atlas->GetHeight())
                continue;
            if ((atlas->GetPixels()[static_cast<size_t>(ay) * atlas->GetWidth() + ax] >> 24) != 0) {
                if (rows.first < 0)
                    rows.first = g->m_nOffsetY + y;
                rows.second = g->m_nOffsetY + y;
            }
        }
    return rows;
}

// A "p" squashed onto the line reads as a Greek rho, a comma with no tail as
// a full stop: the descenders keep the x-height of "o" and hang below its
// baseline, and so does the comma's tail, while the full stop stays on it.
TEST(SampleTexts, DescendersAndCommasHangBelowTheBaseline)
{
    const std::u16string saved = qxplat::GetCurrentDirectory();
    // The font's load logs: into a folder of the test's own, never the data
    // folder, where the program tests look for files nobody should write.
    qxtest::TempDir logDir;
    SetLogFolder(qxtest::Wide(logDir.Path()).c_str());
    ASSERT_TRUE(SetCurrentFolder((qxtest::Wide(QX_SAMPLE_DATA_DIR) + u"/Common/data").c_str(), true));
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    ASSERT_TRUE(font->LoadFromFile(u"default.tf3"));
    const auto o = SampleTextsInkRows(*font, u'o');
    ASSERT_GE(o.first, 0);
    const int baseline = o.second;
    EXPECT_EQ(SampleTextsInkRows(*font, u'.').second, baseline);
    EXPECT_EQ(SampleTextsInkRows(*font, u'A').second, baseline);
    for (char16_t c : std::u16string(u"gjpqy\u00e7")) {
        const auto rows = SampleTextsInkRows(*font, c);
        EXPECT_GE(rows.second, baseline + 4) << static_cast<char>(c);
        if (c != u'j')  // its dot sits above
            EXPECT_EQ(rows.first, o.first) << static_cast<char>(c);
    }
    for (char16_t c : std::u16string(u",;"))
        EXPECT_GE(SampleTextsInkRows(*font, c).second, baseline + 2) << static_cast<char>(c);
    // Nothing reaches into the next line's cap height.
    const int capTop = SampleTextsInkRows(*font, u'A').first;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        EXPECT_LT(SampleTextsInkRows(*font, c).second, font->GetMetrics().m_nLineHeight + capTop)
            << static_cast<char>(c);
    ShutdownLog();
    qxtest::RestoreFileLayer(saved);
}

// A key missing from a language's table shows as the key itself.
TEST(SampleTexts, EveryEnglishStringHasAFrenchOne)
{
    const std::u16string root = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    CStrLocTable english, french;
    ASSERT_TRUE(english.Load((root + u"/English/strings.loc").c_str(), false));
    ASSERT_TRUE(french.Load((root + u"/French/strings.loc").c_str(), false));
    for (int i = 0; i < english.GetCount(); ++i) {
        const std::u16string key = english.GetKeyAt(i);
        // The GUI sample window is the developers' page of controls, not the game's.
        if (key.starts_with(u"gui_sample_"))
            continue;
        EXPECT_NE(french.GetValue(key.c_str()), nullptr) << qxplat::Utf16ToUtf8(key);
    }
}

// The texts a player meets in the level and its pop-ups: a French table
// holding the English words (as a copy of the English table fills in any key
// a writer left untranslated) leaves them English among the French.
TEST(SampleTexts, TheLevelsTextsAreFrenchInFrench)
{
    const std::u16string root = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    CStrLocTable english, french;
    ASSERT_TRUE(english.Load((root + u"/English/strings.loc").c_str(), false));
    ASSERT_TRUE(french.Load((root + u"/French/strings.loc").c_str(), false));
    int checked = 0;
    for (int i = 0; i < english.GetCount(); ++i) {
        const std::u16string key = english.GetKeyAt(i);
        const bool levelText = key.starts_with(u"hunt_") || key.starts_with(u"ach_") || key == u"shell_i" ||
                               key == u"star_i" || key == u"level_complete";
        if (!levelText)
            continue;
        ++checked;
        const char16_t* fr = french.GetValue(key.c_str());
        ASSERT_NE(fr, nullptr) << qxplat::Utf16ToUtf8(key);
        EXPECT_NE(std::u16string(fr), std::u16string(english.GetValueAt(i))) << qxplat::Utf16ToUtf8(key);
    }
    EXPECT_GT(checked, 0) << "the sample names its level texts as this test expects";
}

// The Leave question after a failed write is asked whenever the player
// leaves, which may be long after the failure (one at the start, say): it
// must not say when the failure was.
TEST(SampleTexts, TheLeaveQuestionsAfterAFailureSayNoTimeTheyCannotKnow)
{
    const std::u16string root = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    struct Language {
        const char16_t* folder;
        std::initializer_list<const char16_t*> times;
    };
    for (const Language& language : {Language{u"English", {u"moment", u"just now", u"recently"}},
                                     Language{u"French", {u"instant", u"vient d", u"tout \u00E0 l'heure"}}}) {
        CStrLocTable table;
        ASSERT_TRUE(table.Load((root + u"/" + language.folder + u"/strings.loc").c_str(), false));
        for (const char16_t* key : {u"msgQuitLevelLastFailed", u"msgQuitLevelRetry"}) {
            const char16_t* text = table.GetValue(key);
            ASSERT_NE(text, nullptr) << qxplat::Utf16ToUtf8(key);
            for (const char16_t* time : language.times)
                EXPECT_EQ(std::u16string(text).find(time), std::u16string::npos)
                    << qxplat::Utf16ToUtf8(language.folder) << " " << qxplat::Utf16ToUtf8(key) << ": "
                    << qxplat::Utf16ToUtf8(text);
        }
    }
}

// The README walks a new player through the main menu by its buttons' labels:
// a label it names differently is a button the reader looks for in vain.
TEST(SampleTexts, TheReadmeNamesEveryMainMenuButtonAsItReads)
{
    const std::string readme = qxtest::ReadFileBytes(QX_README_PATH);
    const size_t start = readme.find("- **Menus.**");
    ASSERT_NE(start, std::string::npos) << "the README's paragraph on the menus";
    const std::string menus = readme.substr(start, readme.find("\n- **", start + 1) - start);
    std::string flat;  // the paragraph's lines joined, so that a label may wrap
    for (const char c : menus)
        if (c != '\n' || (!flat.empty() && flat.back() != ' '))
            flat += c == '\n' ? ' ' : c;
    const std::u16string root = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    CStrLocTable english;
    ASSERT_TRUE(english.Load((root + u"/English/strings.loc").c_str(), false));
    int labels = 0;
    for (int i = 0; i < english.GetCount(); ++i) {
        if (!std::u16string_view(english.GetKeyAt(i)).starts_with(u"mainmenu_"))
            continue;
        ++labels;
        const std::string label = qxplat::Utf16ToUtf8(english.GetValueAt(i));
        EXPECT_NE(flat.find(label), std::string::npos) << "the README's menus do not name \"" << label << "\"";
    }
    EXPECT_GT(labels, 0) << "the sample names its menu labels as this test expects";
}

} // namespace
