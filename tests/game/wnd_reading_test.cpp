// The reading windows on the sample data, run through the application object
// with their input posted to the window's queue: the story book's pages in
// the order the player opened the chapters, its buttons at the ends and the
// progress it hands back to the profile; the strategy guide's contents and
// pages, and the reading position it keeps in the profile; the achievements
// level following the profile's bits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/book_progress.h"
#include "game/documents/story_book.h"
#include "game/documents/strategy_guide.h"
#include "game/achievements.h"
#include "game/windows/gui_wnd_achievements.h"
#include "game/windows/gui_wnd_story_book.h"
#include "hud/gui_level.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "game/windows/gui_wnd_strategy_guide.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
#include "gui/gui_str_list.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "reading_windows_fixture.h"

namespace {

using namespace QX20;
using readingtest::ReadingStep;
using readingtest::ReadingWindows;

constexpr const char16_t* kStoryLeft = u"wnd_story\\tabctrl_tabs\\container_story\\btn_left";
constexpr const char16_t* kStoryRight = u"wnd_story\\tabctrl_tabs\\container_story\\btn_right";

void SetStoryList(CGBookProgress& book, std::initializer_list<int> chapters, int entry, int page)
{
    book.Free();
    book.m_blByList = true;
    for (int k : chapters)
        book.AddChapter(k);
    book.m_nCurEntry = entry;
    book.m_nCurPage = page;
}

std::vector<int> StoryList(const CGBookProgress& book)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < book.m_arrChapters.GetCount(); ++i)
        out.push_back(book.m_arrChapters.IntAt(i));
    return out;
}

class StoryBookWindow : public ReadingWindows {
protected:
    // What the open book shows: sheet, heading, and which page buttons work.
    std::string StoryPage()
    {
        auto tabs = Control<CGUITabControl3>(CGUIWndStoryBook::kChapters);
        if (!tabs)
            return "(no window)";
        // The shown sheet and its heading.
        std::string out;
        for (const char16_t* name : {u"sheet_text", u"sheet_picture"}) {
            const std::u16string path = std::u16string(CGUIWndStoryBook::kChapters) + u"\\" + name;
            auto sheet = Control(path.c_str());
            if (!sheet || !(sheet->m_nGUICtrlFlags & kGUICtrl_Visible))
                continue;
            out += guiwindowtest::Narrow(name);
            if (auto heading = Control<CGUIStaticText3>((path + u"\\stext_chapter").c_str()))
                out += "|" + guiwindowtest::Narrow(heading->GetText());
        }
        auto left = Control(kStoryLeft);
        auto right = Control(kStoryRight);
        out += (left && (left->m_nCtrlStateFlags & kGUIState_Disabled)) ? "|-" : "|<";
        out += (right && (right->m_nCtrlStateFlags & kGUIState_Disabled)) ? "-" : ">";
        return out;
    }

    // Runs the book, noting the page after the zoom and after each turn to the right.
    int ReadStory(int rightTurns, std::vector<std::string>& pages)
    {
        std::vector<ReadingStep> steps;
        steps.push_back({40, [&] { pages.push_back(StoryPage()); }});
        int turn = 40;
        for (int i = 0; i < rightTurns; ++i) {
            steps.push_back({turn + 1, [&] { ClickAt(kStoryRight); }});
            turn += 12;
            steps.push_back({turn, [&] { pages.push_back(StoryPage()); }});
        }
        steps.push_back({turn + 1, [&] { PressEscape(); }});
        Script(std::move(steps));
        CGUIWndStoryBook book;
        return book.Run(Manager(), true);
    }
};

TEST_F(StoryBookWindow, WithoutAProfileTheClosedMessageShowsInstead)
{
    CGUIWndStoryBook book;
    EXPECT_EQ(book.Run(Manager(), true), 0);
    EXPECT_EQ(m_reader.m_boxes, (std::vector<std::string>{"BookStory_closed|MsgBoxCap_story"}));
    EXPECT_EQ(book.PeekControl(), nullptr);
    EXPECT_EQ(m_nTurn, 0);

    // Without a manager or the application object nothing at all.
    EXPECT_EQ(book.Run(nullptr, true), 0);
    g_pMainLogic = nullptr;
    EXPECT_EQ(book.Run(Manager(), true), 0);
    EXPECT_EQ(m_reader.m_boxes.size(), 1u);
}

TEST_F(StoryBookWindow, ChaptersShowInTheOrderTheyWereOpenedAndTheButtonsStopAtTheEnds)
{
    CUserProfile* profile = GiveProfile();
    SetStoryList(profile->m_book, {2, 0}, 0, 0);
    std::vector<std::string> pages;
    EXPECT_EQ(ReadStory(3, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The roof|->", "sheet_text|The lamp|<>",
                                               "sheet_picture|The lamp|<-",
                                               // A turn past the last page changes nothing.
                                               "sheet_picture|The lamp|<-"}));
    // The position goes back to the profile and its file.
    EXPECT_EQ(profile->m_book.m_nCurEntry, 1);
    EXPECT_EQ(profile->m_book.m_nCurPage, 1);
    auto saved = SavedProfile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(StoryList(saved->m_book), (std::vector<int>{2, 0}));
    EXPECT_EQ(saved->m_book.m_nCurEntry, 1);
    EXPECT_EQ(saved->m_book.m_nCurPage, 1);
}

TEST_F(StoryBookWindow, TheBookOpensWhereThePlayerLeftIt)
{
    CUserProfile* profile = GiveProfile();
    SetStoryList(profile->m_book, {0, 1}, 0, 1);
    std::vector<std::string> pages;
    EXPECT_EQ(ReadStory(1, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_picture|The lamp|<>", "sheet_text|The cellar|<-"}));
}

TEST_F(StoryBookWindow, AShorterBookKeepsTheProfilesChapters)
{
    // Chapter 5 is beyond the sample book's three: the book shows its last one,
    // and the profile keeps the 5 for a book that has it.
    CUserProfile* profile = GiveProfile();
    SetStoryList(profile->m_book, {5, 1}, 0, 0);
    std::vector<std::string> pages;
    EXPECT_EQ(ReadStory(1, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The roof|->", "sheet_text|The cellar|<-"}));
    EXPECT_EQ(StoryList(profile->m_book), (std::vector<int>{5, 1}));
    EXPECT_EQ(profile->m_book.m_nCurEntry, 1);
    EXPECT_EQ(profile->m_book.m_nCurPage, 0);
}

TEST_F(StoryBookWindow, ANewProfileOpensAtTheFirstChapter)
{
    GiveProfile();
    std::vector<std::string> pages;
    EXPECT_EQ(ReadStory(2, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The lamp|->", "sheet_picture|The lamp|<-",
                                               "sheet_picture|The lamp|<-"}));
}

class StrategyGuideWindow : public ReadingWindows {
protected:
    static constexpr const char16_t* kList = u"wnd_strategyguide\\container_toc\\strlist_content";

    static std::string Flags(const CRefPtr<CGUIControl3>& c)
    {
        if (!c)
            return "?";
        return (c->m_nGUICtrlFlags & kGUICtrl_Visible) ? "on" : "off";
    }

    // The contents: heading, the entries and the selection; or the page:
    // heading, number, pictures in their slots, the shown text list with its
    // rows, and which of prev and next work.
    std::string GuideView()
    {
        auto toc = Control(u"wnd_strategyguide\\container_toc");
        auto ch = Control(u"wnd_strategyguide\\container_ch");
        if (!toc || !ch)
            return "(no window)";
        std::string out;
        if (toc->m_nGUICtrlFlags & kGUICtrl_Visible) {
            auto heading = Control(u"wnd_strategyguide\\container_toc\\stext_toc");
            auto list = Control<CGUIStrList3>(kList);
            out += "toc:" + guiwindowtest::Narrow(heading ? heading->GetText() : nullptr);
            for (int i = 0; list && i < list->GetCount(); ++i)
                out += "|" + guiwindowtest::Narrow(list->GetString(i));
            out += "|sel " + std::to_string(list ? list->GetCurSel() : -2);
        }
        if (ch->m_nGUICtrlFlags & kGUICtrl_Visible) {
            auto heading = Control(u"wnd_strategyguide\\container_ch\\stext_chapter");
            auto number = Control(u"wnd_strategyguide\\container_ch\\stext_pagenum");
            out += "page:" + guiwindowtest::Narrow(heading ? heading->GetText() : nullptr) + " #" +
                   guiwindowtest::Narrow(number ? number->GetText() : nullptr) + "|";
            for (int i = 0; i < 6; ++i) {
                const std::u16string slot = u"wnd_strategyguide\\container_ch\\file_img_place_" + std::u16string(1, char16_t(u'0' + i));
                const std::u16string big = u"wnd_strategyguide\\container_ch\\hidepanel_big_img\\tabctrl_imgs\\blcont_img_" +
                                           std::u16string(1, char16_t(u'0' + i)) + u"\\file_img_big";
                auto image = Control<CGUIFileImage3>(slot.c_str());
                auto twin = Control<CGUIFileImage3>(big.c_str());
                if (!image || !twin)
                    return "(no slot)";
                const bool shown = (image->m_nGUICtrlFlags & kGUICtrl_Visible) != 0;
                EXPECT_EQ(shown, (twin->m_nGUICtrlFlags & kGUICtrl_Visible) != 0);
                EXPECT_EQ(guiwindowtest::Narrow(image->GetImageFile().c_str()),
                          guiwindowtest::Narrow(twin->GetImageFile().c_str()));
                if (shown)
                    out += std::to_string(i) + "=" + guiwindowtest::Narrow(image->GetImageFile().c_str()) +
                           (image->HasImage() ? " " : "(not loaded) ");
            }
            auto three = Control<CGUIMultiStrList3>(u"wnd_strategyguide\\container_ch\\multistrlist_text_3");
            auto six = Control<CGUIMultiStrList3>(u"wnd_strategyguide\\container_ch\\multistrlist_text_6");
            const bool sixShown = six && (six->m_nGUICtrlFlags & kGUICtrl_Visible);
            EXPECT_NE(sixShown, three && (three->m_nGUICtrlFlags & kGUICtrl_Visible) != 0);
            auto* shown = sixShown ? six.Get() : three.Get();
            out += std::string("|") + (sixShown ? "six" : "three") + ":" +
                   std::to_string(shown ? shown->GetCount() : -1);
            auto prev = Control(u"wnd_strategyguide\\container_ch\\btn_prev");
            auto next = Control(u"wnd_strategyguide\\container_ch\\btn_next");
            out += (prev && (prev->m_nCtrlStateFlags & kGUIState_Disabled)) ? "|-" : "|<";
            out += (next && (next->m_nCtrlStateFlags & kGUIState_Disabled)) ? "-" : ">";
        }
        return out;
    }

    // Runs the guide; each action at its turn, the view noted 12 turns after
    // it (and once after the zoom); Escape at the end.
    int ReadGuide(std::vector<std::function<void()>> actions, std::vector<std::string>& views)
    {
        std::vector<ReadingStep> steps;
        steps.push_back({40, [&] { views.push_back(GuideView()); }});
        int turn = 40;
        for (auto& act : actions) {
            steps.push_back({turn + 1, act});
            turn += 12;
            steps.push_back({turn, [&] { views.push_back(GuideView()); }});
        }
        steps.push_back({turn + 1, [&] { PressEscape(); }});
        Script(std::move(steps));
        CGUIWndStrategyGuide guide;
        return guide.Run(Manager());
    }
};

TEST_F(StrategyGuideWindow, ContentsThenAChapterPagedToTheStart)
{
    std::vector<std::string> views;
    EXPECT_EQ(ReadGuide({[&] { ClickRow(kList, 1); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_prev"); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_prev"); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_next"); }},
                        views),
              1);
    EXPECT_EQ(views, (std::vector<std::string>{
                         "toc:Walkthrough|The village|The tower|sel -1",
                         // Four pictures: the text goes into the list under six.
                         "page:The tower #3|0=tower_1.png 1=tower_2.png 2=tower_3.png 3=tower_4.png |six:1|<-",
                         "page:The village #2||three:1|<>",
                         "page:The village #1|0=village_1.png 1=village_2.png |three:2|->",
                         "page:The village #2||three:1|<>"}));
    // The guide stays loaded for the next opening.
    ASSERT_NE(m_reader.m_pStrategyGuide, nullptr);
    EXPECT_EQ(m_reader.m_pStrategyGuide->GetChapterCount(), 2);
}

TEST_F(StrategyGuideWindow, APlayerReturnsToTheirPageAndAContentsClickKeepsThePageIndex)
{
    CUserProfile* profile = GiveProfile();
    profile->m_guidePosition = CGSGPosition(0, 1);
    std::vector<std::string> views;
    EXPECT_EQ(ReadGuide({[&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_back_toc"); },
                         // Page 1 of a one-page chapter: its last page.
                         [&] { ClickRow(kList, 1); }},
                        views),
              1);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], "page:The village #2||three:1|<>");
    EXPECT_EQ(views[1], "toc:Walkthrough|The village|The tower|sel -1");
    EXPECT_EQ(views[2].substr(0, 19), "page:The tower #3|0");
    EXPECT_EQ(profile->m_guidePosition.m_nChapter, 1);
    EXPECT_EQ(profile->m_guidePosition.m_nPage, 0);
    auto saved = SavedProfile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_guidePosition.m_nChapter, 1);
    EXPECT_EQ(saved->m_guidePosition.m_nPage, 0);
}

class AchievementsWindow : public ReadingWindows {
protected:
    // The earned variables of the shelf level (a bit per achievement) and
    // the bits whose line its rules show.
    void ReadShelf(uint32_t& variables, uint32_t& lines)
    {
        variables = lines = 0;
        auto back = Control<CGUILevel3>(u"wnd_achievements.wnd\\level_back");
        CGLevel* level = back ? back->PeekLevel() : nullptr;
        ASSERT_NE(level, nullptr);
        CGLevelFrame* root = level->PeekRootFrame();
        ASSERT_NE(root, nullptr);
        auto shelf = CRefPtr<CGLevelFrame>::Adopt(root->FindFrame(u"Achievements\\Shelf"));
        ASSERT_TRUE(shelf);
        for (int i = 0; i < kAchievementCount; ++i) {
            auto v = CRefPtr<CGBasicLogicVariable>::Adopt(root->FindVariable(g_szAchievementVarNames[i]));
            ASSERT_TRUE(v) << guiwindowtest::Narrow(g_szAchievementVarNames[i]);
            variables |= v->GetValue() ? 1u << i : 0u;
            const std::string name = "ach_title_" + std::to_string(i);
            auto line = CRefPtr<CGLevelObject>::Adopt(shelf->FindChild(std::u16string(name.begin(), name.end()).c_str()));
            ASSERT_TRUE(line) << name;
            lines |= (line->m_nFlags & kFlagVisible) ? 1u << i : 0u;
        }
    }
};

struct AchievementsCase {
    const char* name;
    bool profile;
    uint32_t earned;
};

class AchievementsShelf : public AchievementsWindow, public ::testing::WithParamInterface<AchievementsCase> {};

TEST_P(AchievementsShelf, TheLevelsVariablesFollowTheProfilesBits)
{
    const AchievementsCase& c = GetParam();
    if (c.profile)
        GiveProfile()->m_nAchievements = c.earned;
    uint32_t variables = 0xDEADu, lines = 0xDEADu;
    // The shelf's rules show one line a frame: all are shown after 32.
    Script({{50, [&] { ReadShelf(variables, lines); }}, {51, [&] { PressEscape(); }}});
    CGUIWndAchievements window;
    EXPECT_EQ(window.Run(Manager()), 0);
    EXPECT_EQ(variables, c.earned);
    EXPECT_EQ(lines, c.earned);
    // Leaving keeps the screen covered for what comes next.
    EXPECT_TRUE(m_reader.m_blScreenFaded);
    EXPECT_EQ(window.PeekControl(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Achievements, AchievementsShelf,
                         ::testing::Values(AchievementsCase{"NoProfile", false, 0u},
                                           AchievementsCase{"NoneEarned", true, 0u},
                                           AchievementsCase{"FirstVideoAndAll", true, 0x80000801u},
                                           AchievementsCase{"Every", true, 0xFFFFFFFFu}),
                         [](const ::testing::TestParamInfo<AchievementsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AchievementsWindow, TheOkButtonOrTheLevelsCommandLeaves)
{
    GiveProfile();
    Script({{30, [&] { ClickAt(u"wnd_achievements.wnd\\btn_ok"); }}});
    CGUIWndAchievements window;
    EXPECT_EQ(window.Run(Manager()), 0);
    EXPECT_LT(m_nTurn, 60);

    // The background level presses the button by a command string.
    m_nTurn = 0;
    Script({{30, [&] {
                 CGCmdStringEvent event;
                 event.m_strCmdID.Assign(u"btn_ok");
                 window.HandleEvent(&event);
                 EXPECT_TRUE(event.IsProcessed());
             }}});
    EXPECT_EQ(window.Run(Manager()), 0);
    EXPECT_LT(m_nTurn, 60);
}

TEST(StoryBookPages, WithoutAProfileNothingIsStored)
{
    CMainLogic logic;
    CGBookProgress book;
    SetStoryList(book, {1}, 0, 0);
    EXPECT_FALSE(logic.SetBookPages(book));
}

} // namespace
