// The sample data's texts: every character of every string of both
// languages must be one the font can draw, or a label shows the text with
// letters missing; and every text of the game has both languages.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "render/img_font.h"
#include "support/core_records.h"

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

} // namespace
