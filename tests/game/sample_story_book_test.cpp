// The sample story book in each language: every text page writes on both
// facing pages, and what a sheet shows lies on one page or the other, never
// across the fold between them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/documents/story_book.h"
#include "gui/gui_static_text.h"
#include "support/gui_window.h"

namespace {

using namespace QX20;

// A null text gives an empty string, so a failure message never passes null to the converter.
std::string StoryBookNarrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string(); }

// True once any character other than a space, carriage return, line feed or tab appears; null,
// empty or all-whitespace text such as u" \r\n" gives false.
bool StoryBookHasInk(const char16_t* s)
{
    for (; s && *s; ++s)
        if (*s != u' ' && *s != u'\r' && *s != u'\n' && *s != u'\t')
            return true;
    return false;
}

// The parameter is a language folder name; the suite is instantiated below with English and
// French.
class SampleStoryBook : public guiwindowtest::GUIWindow, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(SampleStoryBook, EveryTextPageWritesOnBothFacingPages)
{
    m_logic.SetLanguage(GetParam());
    auto book = CRefPtr<CGBook>::Adopt(new CGBook());
    ASSERT_TRUE(book->Load());
    ASSERT_GT(book->GetChapterCount(), 0);
    std::vector<std::string> blank;
    // Counted so that the test fails when no page uses the text sheet, instead of passing with
    // nothing checked.
    int textPages = 0;
    for (int c = 0; c < book->GetChapterCount(); ++c) {
        CGBookChapter* chapter = book->GetChapter(c);
        for (uint32_t p = 0; p < chapter->m_arrPages.GetCount(); ++p) {
            CGBookChapterPage* page = chapter->m_arrPages.ObjectAt(p);
            const char16_t* sheet = page->m_Attributes.GetValue(u"template");
            // Pages without a template attribute, or with any other template, are skipped.
            if (!sheet || std::u16string(sheet) != u"sheet_text")
                continue;
            ++textPages;
            for (const char16_t* side : {u"stext_left", u"stext_right"}) {
                bool inked = false;
                for (uint32_t t = 0; t < page->m_arrTexts.GetCount(); ++t) {
                    const char16_t* id = page->m_arrTexts.ObjectAt(t)->m_Attributes.GetValue(u"ctrl_id");
                    // One inked text with the matching ctrl_id is enough for a side, even if other
                    // texts for that side are blank.
                    inked = inked || (id && std::u16string(id) == side &&
                                      StoryBookHasInk(page->m_arrTexts.ObjectAt(t)->m_strText.c_str()));
                }
                // Chapters and pages are numbered from 1 here, e.g. "chapter 2 page 3 stext_left".
                if (!inked)
                    blank.push_back("chapter " + std::to_string(c + 1) + " page " + std::to_string(p + 1) + " " +
                                    StoryBookNarrow(side));
            }
        }
    }
    EXPECT_GT(textPages, 0);
    EXPECT_TRUE(blank.empty()) << ::testing::PrintToString(blank);
}

TEST_P(SampleStoryBook, NothingOnASheetCrossesTheFold)
{
    m_logic.SetLanguage(GetParam());
    Open(u"wnd_story.wnd");
    auto fold = Control(u"wnd_story\\rc_fold");
    ASSERT_TRUE(fold);
    CGRect f;
    ASSERT_TRUE(fold->GetRect(f));
    std::vector<std::string> across;
    for (const char16_t* sheet : {u"sheet_text", u"sheet_picture"}) {
        const std::u16string path = std::u16string(u"wnd_story\\tabctrl_tabs\\container_story\\tabctrl_chapters\\") + sheet;
        auto container = Control(path.c_str());
        ASSERT_TRUE(container) << StoryBookNarrow(sheet);
        for (int i = 0; i < container->GetChildCount(); ++i) {
            auto child = CRefPtr<CGUIControl3>::Adopt(container->GetChild(i));
            // The chapter's heading runs over the top of both pages.
            if (!child || child->GetID().Equals(u"stext_chapter"))
                continue;
            CGRect r;
            ASSERT_TRUE(child->GetRect(r));
            // The spans overlap only strictly: with the fold at 300..310, a child spanning
            // 100..300 only touches it and is not reported.
            if (r.right > f.left && r.left < f.right)
                across.push_back(StoryBookNarrow(sheet) + "\\" + StoryBookNarrow(child->GetID().c_str()) + " " +
                                 std::to_string(r.left) + ".." + std::to_string(r.right));
        }
    }
    EXPECT_TRUE(across.empty()) << ::testing::PrintToString(across) << " across the fold at " << f.left << ".."
                                << f.right;
    // Reached only when no ASSERT above failed, since a fatal failure returns from the test body
    // first.
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(m_handler.GetWnd());
    Manager()->CloseWindow(wnd.Get());
    m_handler.Detach();
}

// Each test name ends with the language, e.g. English; gtest needs these names to be letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sample, SampleStoryBook, ::testing::Values(u"English", u"French"),
                         [](const auto& info) { return StoryBookNarrow(info.param); });

} // namespace
