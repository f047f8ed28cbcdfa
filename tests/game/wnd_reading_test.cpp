// The reading windows on the sample data, run through the application object
// with their input posted to the window's queue: the story book's pages in
// the order the player opened the chapters, its buttons at the ends and the
// progress it hands back to the profile; the strategy guide's contents and
// pages, and the reading position it keeps in the profile; the achievements
// level following the profile's bits; the extras window's paging, bonus
// campaign, offer and desktop wallpaper.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/book_progress.h"
#include "game/documents/story_book.h"
#include "game/documents/strategy_guide.h"
#include "game/achievements.h"
#include "game/windows/gui_wnd_achievements.h"
#include "game/windows/gui_wnd_extras.h"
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
#include "render/img_font_r.h"
#include "render/sound/snd_manager.h"
#include "render/text_layout.h"

namespace {

using namespace QX20;
using readingtest::ReadingStep;
using readingtest::ReadingWindows;

// Control paths of the story book's two page buttons; StoryPage reads their disabled state, and
// ReadStory clicks the right one.
constexpr const char16_t* kStoryLeft = u"wnd_story\\tabctrl_tabs\\container_story\\btn_left";
constexpr const char16_t* kStoryRight = u"wnd_story\\tabctrl_tabs\\container_story\\btn_right";

// Rebuilds the progress as a list of chapters in the order given. m_nCurEntry indexes that list
// and m_nCurPage the page within it: with {2, 0}, entry 0 is chapter 2, "The roof" in the sample
// book.
void SetStoryList(CGBookProgress& book, std::initializer_list<int> chapters, int entry, int page)
{
    // Clearing first drops chapters left by the profile or an earlier call, so the list holds only
    // the ones given here.
    book.Free();
    book.m_blByList = true;
    for (int k : chapters)
        book.AddChapter(k);
    book.m_nCurEntry = entry;
    book.m_nCurPage = page;
}

// Copies the chapter numbers out in their stored order, so a test can compare them with EXPECT_EQ
// against a plain vector.
std::vector<int> StoryList(const CGBookProgress& book)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < book.m_arrChapters.GetCount(); ++i)
        out.push_back(book.m_arrChapters.IntAt(i));
    return out;
}

// Fixture for the story book window; each helper reads or drives the window through the control
// paths below while the scripted turns run.
class StoryBookWindow : public ReadingWindows {
protected:
    // What the open book shows: sheet, heading, and which page buttons work.
    std::string StoryPage()
    {
        // No tab control means the book window is not open at this turn, and the marker string
        // makes that visible in the expectations.
        auto tabs = Control<CGUITabControl3>(CGUIWndStoryBook::kChapters);
        if (!tabs)
            return "(no window)";
        // The shown sheet and its heading.
        std::string out;
        // Both sheets are checked and only visible ones are appended, so a single sheet name
        // normally appears, followed by its heading. A full result reads like "sheet_text|The
        // roof|->": text sheet, heading, left button off, right button on.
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
        // A disabled button prints "-", any other as its arrow; a button that cannot be found
        // counts as working.
        out += (left && (left->m_nCtrlStateFlags & kGUIState_Disabled)) ? "|-" : "|<";
        out += (right && (right->m_nCtrlStateFlags & kGUIState_Disabled)) ? "-" : ">";
        return out;
    }

    // Runs the book, noting the page after the zoom and after each turn to the right.
    int ReadStory(int rightTurns, std::vector<std::string>& pages)
    {
        // With rightTurns = 3 the page is noted at turns 40, 52, 64 and 76, the right button is
        // clicked at 41, 53 and 65, and Escape comes at 77. Each note is 12 turns after its click,
        // giving the page time to turn.
        std::vector<ReadingStep> steps;
        steps.push_back({40, [&] { pages.push_back(StoryPage()); }});
        int turn = 40;
        for (int i = 0; i < rightTurns; ++i) {
            steps.push_back({turn + 1, [&] { ClickAt(kStoryRight); }});
            turn += 12;
            steps.push_back({turn, [&] { pages.push_back(StoryPage()); }});
        }
        steps.push_back({turn + 1, [&] { PressEscape(); }});
        // The steps are queued before the window exists, because Run drives the turns that fire
        // them.
        Script(std::move(steps));
        CGUIWndStoryBook book(&m_reader);
        // The result of Run comes back unchanged; the tests expect 1 when the book opened and was
        // left with Escape.
        return book.Run(Manager(), true);
    }
};

TEST_F(StoryBookWindow, WithoutAProfileTheClosedMessageShowsInstead)
{
    CGUIWndStoryBook book(&m_reader);
    // With no profile Run gives 0, shows the closed-book message instead of the window, and turns
    // the loop not even once.
    EXPECT_EQ(book.Run(Manager(), true), 0);
    EXPECT_EQ(m_reader.m_boxes, (std::vector<std::string>{"BookStory_closed|MsgBoxCap_story"}));
    EXPECT_EQ(book.PeekControl(), nullptr);
    EXPECT_EQ(m_nTurn, 0);

    // Without a manager or the application object nothing at all.
    EXPECT_EQ(book.Run(nullptr, true), 0);
    // An application object of null makes the window give up before it can show a box, so the
    // count of boxes below stays at the one from the first run.
    CGUIWndStoryBook withoutApp(nullptr);
    EXPECT_EQ(withoutApp.Run(Manager(), true), 0);
    // Still one box: neither of the two runs above showed a message.
    EXPECT_EQ(m_reader.m_boxes.size(), 1u);
}

TEST_F(StoryBookWindow, ChaptersShowInTheOrderTheyWereOpenedAndTheButtonsStopAtTheEnds)
{
    CUserProfile* profile = GiveProfile();
    SetStoryList(profile->m_book, {2, 0}, 0, 0);
    std::vector<std::string> pages;
    // Trace with {2, 0} from entry 0: chapter 2 has one text page, so left is off; a turn goes to
    // entry 1, chapter 0's text page; another to its picture page, where right goes off; the third
    // turn finds nothing further.
    EXPECT_EQ(ReadStory(3, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The roof|->", "sheet_text|The lamp|<>",
                                               "sheet_picture|The lamp|<-",
                                               // A turn past the last page changes nothing.
                                               "sheet_picture|The lamp|<-"}));
    // The position goes back to the profile and its file.
    EXPECT_EQ(profile->m_book.m_nCurEntry, 1);
    // The final position is entry 1, page 1, the picture page of the second listed chapter, not
    // chapter number 1.
    EXPECT_EQ(profile->m_book.m_nCurPage, 1);
    // SavedProfile reads the profile back as stored, so these checks prove the position reached
    // the file, not just the object in memory.
    auto saved = SavedProfile();
    ASSERT_NE(saved, nullptr);
    // The list order is kept as the player opened the chapters; the book does not sort it.
    EXPECT_EQ(StoryList(saved->m_book), (std::vector<int>{2, 0}));
    EXPECT_EQ(saved->m_book.m_nCurEntry, 1);
    EXPECT_EQ(saved->m_book.m_nCurPage, 1);
}

TEST_F(StoryBookWindow, TheBookOpensWhereThePlayerLeftIt)
{
    CUserProfile* profile = GiveProfile();
    // Entry 0, page 1 is chapter 0's picture page; one turn right moves on to entry 1, chapter 1's
    // text page, the last one, where right goes off.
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
    // The first page is "The roof", the sample book's last chapter, standing in for chapter 5; the
    // turn then reaches chapter 1, "The cellar".
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The roof|->", "sheet_text|The cellar|<-"}));
    // The out-of-range 5 is still in the profile's list after the run.
    EXPECT_EQ(StoryList(profile->m_book), (std::vector<int>{5, 1}));
    EXPECT_EQ(profile->m_book.m_nCurEntry, 1);
    // Page 0 because chapter 1 has a single text page in the sample book.
    EXPECT_EQ(profile->m_book.m_nCurPage, 0);
}

TEST_F(StoryBookWindow, ANewProfileOpensAtTheFirstChapter)
{
    // A fresh profile's progress has no list set here, and the book opens on chapter 0's text
    // page; after the second turn nothing further exists, so the last two notes match.
    GiveProfile();
    std::vector<std::string> pages;
    EXPECT_EQ(ReadStory(2, pages), 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"sheet_text|The lamp|->", "sheet_picture|The lamp|<-",
                                               "sheet_picture|The lamp|<-"}));
}

// Fixture for the strategy guide window; GuideView turns whatever the guide shows into one
// comparable string.
class StrategyGuideWindow : public ReadingWindows {
protected:
    // The contents list; tests click its rows by index, row 1 being the second chapter.
    static constexpr const char16_t* kList = u"wnd_strategyguide\\container_toc\\strlist_content";

    // Reports a control's visibility as "on" or "off", or "?" when the control is absent.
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
        // Both containers must exist for the window to count as open; whichever is visible decides
        // whether the contents or a page is described.
        auto toc = Control(u"wnd_strategyguide\\container_toc");
        auto ch = Control(u"wnd_strategyguide\\container_ch");
        if (!toc || !ch)
            return "(no window)";
        std::string out;
        if (toc->m_nGUICtrlFlags & kGUICtrl_Visible) {
            auto heading = Control(u"wnd_strategyguide\\container_toc\\stext_toc");
            auto list = Control<CGUIStrList3>(kList);
            // The contents form reads like "toc:Walkthrough|The village|The tower|sel -1":
            // heading, each row, then the selected index, with -1 meaning none and -2 meaning no
            // list.
            out += "toc:" + guiwindowtest::Narrow(heading ? heading->GetText() : nullptr);
            for (int i = 0; list && i < list->GetCount(); ++i)
                out += "|" + guiwindowtest::Narrow(list->GetString(i));
            out += "|sel " + std::to_string(list ? list->GetCurSel() : -2);
        }
        if (ch->m_nGUICtrlFlags & kGUICtrl_Visible) {
            auto heading = Control(u"wnd_strategyguide\\container_ch\\stext_chapter");
            auto number = Control(u"wnd_strategyguide\\container_ch\\stext_pagenum");
            // A page reads like "page:The village #1|0=village_1.png 1=village_2.png |three:2|->":
            // heading, page number, the shown pictures, the visible text list with its row count,
            // and the prev and next buttons.
            out += "page:" + guiwindowtest::Narrow(heading ? heading->GetText() : nullptr) + " #" +
                   guiwindowtest::Narrow(number ? number->GetText() : nullptr) + "|";
            // Six picture slots, each paired with a large copy in the hidden zoom panel; the pair
            // must agree on visibility and file, checked here for every slot, shown or not.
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
                // Only shown slots are listed, by slot index and file, and a file that did not
                // load is flagged so a missing image cannot pass for a present one.
                if (shown)
                    out += std::to_string(i) + "=" + guiwindowtest::Narrow(image->GetImageFile().c_str()) +
                           (image->HasImage() ? " " : "(not loaded) ");
            }
            auto three = Control<CGUIMultiStrList3>(u"wnd_strategyguide\\container_ch\\multistrlist_text_3");
            auto six = Control<CGUIMultiStrList3>(u"wnd_strategyguide\\container_ch\\multistrlist_text_6");
            const bool sixShown = six && (six->m_nGUICtrlFlags & kGUICtrl_Visible);
            // Exactly one of the two text lists may be visible; with four pictures the sample page
            // uses the six list, with two or none the three list.
            EXPECT_NE(sixShown, three && (three->m_nGUICtrlFlags & kGUICtrl_Visible) != 0);
            auto* shown = sixShown ? six.Get() : three.Get();
            out += std::string("|") + (sixShown ? "six" : "three") + ":" +
                   std::to_string(shown ? shown->GetCount() : -1);
            // As in the story book: "-" for a disabled button, an arrow otherwise, with a missing
            // button counting as working.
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
        // Same timing as ReadStory: a note at 40, each action at the turn after a note, the next
        // note 12 turns later, then Escape one turn after the last note.
        std::vector<ReadingStep> steps;
        steps.push_back({40, [&] { views.push_back(GuideView()); }});
        int turn = 40;
        for (auto& act : actions) {
            // The action is copied into the step, so the vector passed in need not outlive the
            // run.
            steps.push_back({turn + 1, act});
            turn += 12;
            steps.push_back({turn, [&] { views.push_back(GuideView()); }});
        }
        steps.push_back({turn + 1, [&] { PressEscape(); }});
        Script(std::move(steps));
        CGUIWndStrategyGuide guide(&m_reader);
        // Run is called with the manager alone; the tests expect 1 after a normal visit ended by
        // Escape.
        return guide.Run(Manager());
    }
};

TEST_F(StrategyGuideWindow, ContentsThenAChapterPagedToTheStart)
{
    std::vector<std::string> views;
    // Row 1 opens "The tower"; prev crosses back into "The village"'s last page, prev again
    // reaches its first page where prev goes off, and next returns to page 2.
    EXPECT_EQ(ReadGuide({[&] { ClickRow(kList, 1); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_prev"); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_prev"); },
                         [&] { ClickAt(u"wnd_strategyguide\\container_ch\\btn_next"); }},
                        views),
              1);
    // Page numbers run on across chapters: the village has pages 1 and 2, so the tower's first
    // page is 3.
    EXPECT_EQ(views, (std::vector<std::string>{
                         "toc:Walkthrough|The village|The tower|sel -1",
                         // Four pictures: the text goes into the list under six.
                         "page:The tower #3|0=tower_1.png 1=tower_2.png 2=tower_3.png 3=tower_4.png |six:1|<-",
                         "page:The village #2||three:1|<>",
                         "page:The village #1|0=village_1.png 1=village_2.png |three:2|->",
                         "page:The village #2||three:1|<>"}));
    // The guide stays loaded for the next opening.
    ASSERT_NE(m_reader.m_pStrategyGuide, nullptr);
    // The guide is kept on the application object after the window closes, and the sample guide
    // has two chapters.
    EXPECT_EQ(m_reader.m_pStrategyGuide->GetChapterCount(), 2);
}

TEST_F(StrategyGuideWindow, APlayerReturnsToTheirPageAndAContentsClickKeepsThePageIndex)
{
    CUserProfile* profile = GiveProfile();
    // Chapter 0, page 1 is the village's second page, so the window opens there instead of on the
    // contents.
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
    // Only the start is compared: "page:The tower #3|0" is 19 characters, enough to show the tower
    // page with slot 0 filled; the pictures are checked in full in the test above.
    EXPECT_EQ(views[2].substr(0, 19), "page:The tower #3|0");
    // The tower click kept page index 1, which the one-page chapter turns into its last page,
    // index 0; that is what lands in the profile and its file.
    EXPECT_EQ(profile->m_guidePosition.m_nChapter, 1);
    EXPECT_EQ(profile->m_guidePosition.m_nPage, 0);
    auto saved = SavedProfile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_guidePosition.m_nChapter, 1);
    EXPECT_EQ(saved->m_guidePosition.m_nPage, 0);
}

// Fixture for the achievements window, whose background is a level with a shelf frame inside it.
class AchievementsWindow : public ReadingWindows {
protected:
    // The earned variables of the shelf level (a bit per achievement) and
    // the bits whose line its rules show.
    void ReadShelf(uint32_t& variables, uint32_t& lines)
    {
        // Both masks are cleared first, so a result is never left at the caller's sentinel once
        // this runs. A failed ASSERT here returns only from this helper, but the failure is still
        // recorded for the test.
        variables = lines = 0;
        auto back = Control<CGUILevel3>(u"wnd_achievements.wnd\\level_back");
        CGLevel* level = back ? back->PeekLevel() : nullptr;
        ASSERT_NE(level, nullptr);
        CGLevelFrame* root = level->PeekRootFrame();
        ASSERT_NE(root, nullptr);
        // The shelf frame holds one title object per achievement, named "ach_title_" followed by
        // the index.
        auto shelf = CRefPtr<CGLevelFrame>::Adopt(root->FindFrame(u"Achievements\\Shelf"));
        ASSERT_TRUE(shelf);
        // Bit i of each mask belongs to achievement i. The "Every" case expects all 32 bits set,
        // so the loop has to cover 32 achievements for it to pass.
        for (int i = 0; i < kAchievementCount; ++i) {
            auto v = CRefPtr<CGBasicLogicVariable>::Adopt(root->FindVariable(g_szAchievementVarNames[i]));
            ASSERT_TRUE(v) << guiwindowtest::Narrow(g_szAchievementVarNames[i]);
            // A nonzero variable sets the bit; with earned 0x80000801 the expected bits are 0, 11
            // and 31.
            variables |= v->GetValue() ? 1u << i : 0u;
            const std::string name = "ach_title_" + std::to_string(i);
            auto line = CRefPtr<CGLevelObject>::Adopt(shelf->FindChild(std::u16string(name.begin(), name.end()).c_str()));
            ASSERT_TRUE(line) << name;
            // The title's visible flag sets the same bit, so both masks should equal the profile's
            // m_nAchievements.
            lines |= (line->m_nFlags & kFlagVisible) ? 1u << i : 0u;
        }
    }
};

// One shelf case: name becomes the test's name, profile says whether a profile is given, and
// earned is the bit mask stored in it.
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
    // Sentinels that no case expects, so a shelf step that never ran fails the comparison even for
    // an earned mask of 0.
    uint32_t variables = 0xDEADu, lines = 0xDEADu;
    // The shelf's rules show one line a frame: all are shown after 32.
    Script({{50, [&] { ReadShelf(variables, lines); }}, {51, [&] { PressEscape(); }}});
    CGUIWndAchievements window(&m_reader);
    // The achievements window returns 0 whether it was left by Escape or, in the test further on,
    // by its OK button.
    EXPECT_EQ(window.Run(Manager()), 0);
    EXPECT_EQ(variables, c.earned);
    EXPECT_EQ(lines, c.earned);
    // Leaving keeps the screen covered for what comes next.
    EXPECT_TRUE(m_reader.m_blScreenFaded);
    // After Run no control of the window remains.
    EXPECT_EQ(window.PeekControl(), nullptr);
}

// A new player has something to aim for: every achievement stands on the
// shelf, still to earn as its grey badge and grey title, earned as its own
// badge and its title in gold.
TEST_P(AchievementsShelf, EveryAchievementIsListedEarnedOrStillToEarn)
{
    const AchievementsCase& c = GetParam();
    if (c.profile)
        GiveProfile()->m_nAchievements = c.earned;
    uint32_t goals = 0xDEADu, locks = 0xDEADu, badges = 0xDEADu;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void, and this lambda returns a bool.
    auto visible = [](CGLevelFrame* shelf, const std::string& name) {
        auto object = CRefPtr<CGLevelObject>::Adopt(shelf->FindChild(std::u16string(name.begin(), name.end()).c_str()));
        EXPECT_TRUE(object) << name;
        return object && (object->m_nFlags & kFlagVisible) != 0;
    };
    Script({{50,
             [&] {
                 auto back = Control<CGUILevel3>(u"wnd_achievements.wnd\\level_back");
                 CGLevel* level = back ? back->PeekLevel() : nullptr;
                 ASSERT_NE(level, nullptr);
                 auto shelf = CRefPtr<CGLevelFrame>::Adopt(level->PeekRootFrame()->FindFrame(u"Achievements\\Shelf"));
                 ASSERT_TRUE(shelf);
                 // Reset inside the step, so the sentinels survive only when the step never ran.
                 goals = locks = badges = 0;
                 for (int i = 0; i < kAchievementCount; ++i) {
                     const std::string n = std::to_string(i);
                     goals |= visible(shelf.Get(), "ach_goal_" + n) ? 1u << i : 0u;
                     locks |= visible(shelf.Get(), "ach_locked_" + n) ? 1u << i : 0u;
                     badges |= visible(shelf.Get(), "ach_badge_" + n) ? 1u << i : 0u;
                 }
             }},
            {51, [&] { PressEscape(); }}});
    CGUIWndAchievements window(&m_reader);
    EXPECT_EQ(window.Run(Manager()), 0);
    // Goals and locks show for each achievement not yet earned, the complement of the mask; with
    // no profile all 32 show, as the NoProfile case expects.
    EXPECT_EQ(goals, ~c.earned);
    EXPECT_EQ(locks, ~c.earned);
    EXPECT_EQ(badges, c.earned);
}

// The name lambda gives each case its readable name in the test output, so gtest's names must be
// valid identifiers, as these are.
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
    // No Escape is scripted, so the window can only end through the OK click at turn 30.
    Script({{30, [&] { ClickAt(u"wnd_achievements.wnd\\btn_ok"); }}});
    CGUIWndAchievements window(&m_reader);
    EXPECT_EQ(window.Run(Manager()), 0);
    // Ending well before turn 60 shows the click closed the window instead of something later.
    EXPECT_LT(m_nTurn, 60);

    // The background level presses the button by a command string.
    m_nTurn = 0;
    Script({{30, [&] {
                 // A command string event naming "btn_ok" goes straight to HandleEvent, as the
                 // background level would send it; the window must mark it processed and close.
                 CGCmdStringEvent event;
                 event.m_strCmdID.Assign(u"btn_ok");
                 window.HandleEvent(&event);
                 EXPECT_TRUE(event.IsProcessed());
             }}});
    EXPECT_EQ(window.Run(Manager()), 0);
    EXPECT_LT(m_nTurn, 60);
}

// Keeps the commands that reach the extras window.
class CExtrasRecorder : public CGUIWndExtras {
public:
    using CGUIWndExtras::CGUIWndExtras;
    int OnGUIMessage(const CGUIMsg3& msg) override
    {
        // Only command messages are kept; m_strCtrlID is recorded as sent, which may be a short
        // name or a full path.
        if (msg.m_nMsgID == c_nGUIMsg3_Command)
            m_commands.push_back(guiwindowtest::Narrow(msg.m_strCtrlID.c_str()));
        return CGUIWndExtras::OnGUIMessage(msg);
    }
    std::vector<std::string> m_commands;
};

// Fixture for the extras window; RunExtras schedules clicks and notes, and Image reports one
// picture control.
class ExtrasWindow : public ReadingWindows {
protected:
    static constexpr const char16_t* kArtImage = u"wnd_extras\\tabctrl_pages\\container_art\\file_img_back";
    static constexpr const char16_t* kWallImage = u"wnd_extras\\tabctrl_pages\\container_wall\\file_img_back";

    // Gives the control's file name, with "(not loaded)" appended when the file did not load, or
    // "(none)" when the control is absent.
    std::string Image(const char16_t* path)
    {
        auto image = Control<CGUIFileImage3>(path);
        if (!image)
            return "(none)";
        return guiwindowtest::Narrow(image->GetImageFile().c_str()) + (image->HasImage() ? "" : "(not loaded)");
    }

    // Runs the window: the clicks at turns 20, 32, 44, ...; `noted` before
    // the first and after each; Escape at the end unless the window has
    // ended by then.
    void RunExtras(CExtrasRecorder& window, bool offer, std::vector<const char16_t*> clicks,
                   const std::function<void()>& noted = nullptr)
    {
        // With two clicks: noted at 19, clicks at 20 and 32, noted at 31 and 43, and Escape at 44.
        // A window already ended by its own button simply misses the later steps.
        std::vector<ReadingStep> steps;
        int turn = 20;
        if (noted)
            steps.push_back({turn - 1, noted});
        for (const char16_t* path : clicks) {
            // The path is captured by value because the loop variable changes before the step
            // fires.
            steps.push_back({turn, [this, path] { ClickAt(path); }});
            turn += 12;
            if (noted)
                steps.push_back({turn - 1, noted});
        }
        steps.push_back({turn, [&] { PressEscape(); }});
        Script(std::move(steps));
        // The second argument is the offer flag the tests pass; every extras run is expected to
        // return 0 and leave no control behind.
        EXPECT_EQ(window.Run(Manager(), offer), 0);
        EXPECT_EQ(window.PeekControl(), nullptr);
    }
};

TEST_F(ExtrasWindow, ArtPagesStopWhereThePicturesEnd)
{
    CUserProfile* profile = GiveProfile();
    std::vector<std::string> seen;
    CExtrasRecorder window(&m_reader);
    // Prev from page 1, next twice, then the wallpaper tab and its next button; six notes result,
    // one before the clicks and one after each.
    RunExtras(window, false,
              {u"wnd_extras\\tabctrl_pages\\container_art\\btn_art_prev",
               u"wnd_extras\\tabctrl_pages\\container_art\\btn_art_next",
               u"wnd_extras\\tabctrl_pages\\container_art\\btn_art_next",
               u"wnd_extras\\tabctrl_pages\\tab_wall", u"wnd_extras\\tabctrl_pages\\container_wall\\btn_wall_next"},
              [&] {
                  seen.push_back(std::to_string(profile->m_nArtPage) + " " + Image(kArtImage) + " / " +
                                 std::to_string(profile->m_nWallpaperPage) + " " + Image(kWallImage));
              });
    // Back from page 1 tries page 0, which is missing: page 1 stays.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 a_1.jpg / 1 w_1.jpg", "1 a_1.jpg / 1 w_1.jpg", "2 a_2.jpg / 1 w_1.jpg",
                                              "2 a_2.jpg / 1 w_1.jpg", "2 a_2.jpg / 1 w_1.jpg",
                                              "2 a_2.jpg / 1 w_1.jpg"}));
    // Paging through pictures never sets the flag that asks for the bonus campaign.
    EXPECT_FALSE(window.m_blPlayBonus);
    EXPECT_TRUE(m_reader.m_blScreenFaded);
}

TEST(ExtrasWallpaper, TheSuffixFitsTheDesktopsShape)
{
    struct Case {
        float w, h;
        const char* suffix;
    };
    // Width over height picks the suffix: 1280/1024 = 1.25 and 1024/768 ≈ 1.33 give 4x3, 1680/1050
    // = 1440/900 = 1.6 give 16x10, 1920/1080 ≈ 1.78 and even the wider 2560/1080 ≈ 2.37 give 16x9.
    // A height of 0 falls back to 4x3.
    const Case cases[] = {{1280, 1024, "_4x3.jpg"}, {1024, 768, "_4x3.jpg"},    {1920, 1080, "_16x9.jpg"},
                          {1680, 1050, "_16x10.jpg"}, {1440, 900, "_16x10.jpg"}, {2560, 1080, "_16x9.jpg"},
                          {1024, 0, "_4x3.jpg"}};
    for (const Case& c : cases)
        EXPECT_EQ(guiwindowtest::Narrow(CGUIWndExtras::WallpaperSuffix(c.w, c.h)), c.suffix) << c.w << " x " << c.h;
}

// One bonus case: whether the campaign is offered and completed, the answer the replay box
// returns, the boxes expected in order, and whether play is requested.
struct BonusCase {
    const char* name;
    bool offered, completed;
    // The cases use 2 where the replay goes ahead and 4 or 8 where it does not.
    int answer;  // to the replay question
    std::vector<std::string> boxes;
    bool plays;
};

// The locked campaign's chain sound: the sample chime as interface sound 6.
class ExtrasBonus : public ExtrasWindow, public ::testing::WithParamInterface<BonusCase> {
protected:
    static constexpr int kChainSound = 6;

    // The base set-up runs first; after a fatal failure there the sound set-up is skipped, since
    // the fixture's application object may not be usable.
    void SetUp() override
    {
        ExtrasWindow::SetUp();
        if (HasFatalFailure())
            return;
        CGSndManager* sound = m_reader.StartSound(m_hwnd, qxtest::Wide(DataFolder() + "/Common/audio"));
        ASSERT_NE(sound, nullptr);
        // The sample chime becomes interface sound 6, the one the locked campaign's message is
        // expected to play.
        m_reader.m_arrInterfaceSounds[kChainSound] = sound->CreateSound(u"chime", 0, 2);
        ASSERT_NE(m_reader.m_arrInterfaceSounds[kChainSound], nullptr);
    }
    void TearDown() override
    {
        // The box callback captures locals of the test body, so it is cleared before they are
        // gone; the sound is released before the base tear-down runs.
        m_reader.m_onBox = nullptr;
        ReleaseAndNull(m_reader.m_arrInterfaceSounds[kChainSound]);
        ExtrasWindow::TearDown();
    }
};

TEST_P(ExtrasBonus, PlayStartsTheBonusCampaignOnlyWhenItIsOpen)
{
    const BonusCase& c = GetParam();
    CUserProfile* profile = GiveProfile();
    profile->m_blBonusOffered = c.offered;
    profile->m_blBonusCompleted = c.completed;
    // 104 differs from the 100 that a replay resets to, so a reset shows in the checks below.
    profile->m_nBonusStep = 104;
    m_reader.m_nBoxAnswer = c.answer;
    // The chain sounds with the locked campaign's message, and with no other box.
    std::vector<bool> chained;
    // Called for each message box; it notes whether the chain sound is playing at the moment the
    // box opens.
    m_reader.m_onBox = [&] { chained.push_back(m_reader.m_arrInterfaceSounds[kChainSound]->IsPlaying()); };
    CExtrasRecorder window(&m_reader);
    RunExtras(window, false, {u"wnd_extras\\tabctrl_pages\\tab_game", u"wnd_extras\\tabctrl_pages\\container_game\\btn_extras_play"});
    EXPECT_EQ(m_reader.m_boxes, c.boxes);
    // One entry per box, each true only when the campaign is not offered; the Open case shows no
    // box and so notes nothing.
    EXPECT_EQ(chained, std::vector<bool>(c.boxes.size(), !c.offered));
    EXPECT_EQ(window.m_blPlayBonus, c.plays);
    // Only a replay resets the campaign.
    const bool reset = c.completed && c.answer == 2;
    EXPECT_EQ(profile->m_nBonusStep, reset ? 100 : 104);
    EXPECT_EQ(profile->m_blBonusCompleted, c.completed && !reset);
    // A window that stayed open was left by the Escape after the clicks.
    EXPECT_EQ(window.m_commands.back(), "btn_extras_play");
}

INSTANTIATE_TEST_SUITE_P(
    Extras, ExtrasBonus,
    ::testing::Values(BonusCase{"Locked", false, false, 2, {"msgQZ_not_allowed|MsgBoxCap_Play"}, false},
                      BonusCase{"Open", true, false, 2, {}, true},
                      BonusCase{"CompletedNo", true, true, 4, {"msgReplayQuestionQZ|MsgBoxCap_Play"}, false},
                      BonusCase{"CompletedEscape", true, true, 8, {"msgReplayQuestionQZ|MsgBoxCap_Play"}, false},
                      BonusCase{"CompletedYes", true, true, 2, {"msgReplayQuestionQZ|MsgBoxCap_Play"}, true}),
    [](const ::testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });

TEST_F(ExtrasWindow, TheOfferShowsTheBonusSheetAndFiresItsSender)
{
    CUserProfile* profile = GiveProfile();
    profile->m_blBonusOffered = true;
    std::string sheet;
    bool offeredLockShown = true;
    CExtrasRecorder window(&m_reader);
    // With the offer flag the window opens on the game sheet by itself; the single click is the
    // back button, and notes fall at turns 19 and 31.
    RunExtras(window, true, {u"wnd_extras\\btn_back"}, [&] {
        auto pages = Control<CGUITabControl3>(CGUIWndExtras::kPages);
        sheet = pages ? guiwindowtest::Narrow(pages->m_strActiveSheetName.c_str()) : "(none)";
        auto lock = Control(u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock");
        offeredLockShown = lock && (lock->m_nGUICtrlFlags & kGUICtrl_Visible);
    });
    EXPECT_EQ(sheet, "container_game");
    // The campaign offered at the main story's end shows open, not locked.
    EXPECT_FALSE(offeredLockShown);
    // The offer sends two commands of its own, "qz_offered" and the lock's full path, before the
    // player's "btn_back".
    EXPECT_EQ(window.m_commands,
              (std::vector<std::string>{"qz_offered", "wnd_extras\\tabctrl_pages\\container_game\\static_closedlock",
                                        "btn_back"}));
    // Leaving does not start the bonus campaign.
    EXPECT_FALSE(window.m_blPlayBonus);

    // Without the offer the sender stays quiet and the lock shows what the profile says.
    for (bool offered : {false, true}) {
        profile->m_blBonusOffered = offered;
        bool lockShown = !offered;
        m_nTurn = 0;
        CExtrasRecorder plain(&m_reader);
        RunExtras(plain, false, {u"wnd_extras\\tabctrl_pages\\tab_game"}, [&] {
            auto lock = Control(u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock");
            lockShown = lock && (lock->m_nGUICtrlFlags & kGUICtrl_Visible);
        });
        EXPECT_EQ(lockShown, !offered);
        // Only the tab click reaches the window as a command.
        EXPECT_EQ(plain.m_commands, (std::vector<std::string>{"tab_game"}));
    }
}

TEST_F(ExtrasWindow, AnOfferAfterAVisitToTheLockedSheetShowsItOpenFromItsFirstFrame)
{
    CUserProfile* profile = GiveProfile();
    // A first visit shows the game sheet with the campaign not yet offered, so the lock is shown
    // there.
    CExtrasRecorder visit(&m_reader);
    RunExtras(visit, false, {u"wnd_extras\\tabctrl_pages\\tab_game"});
    // The main story ends: the offer fades in over the sheet the player saw locked.
    profile->m_blBonusOffered = true;
    // Restarted so the second run's scripted turns count from zero.
    m_nTurn = 0;
    std::vector<bool> lockShown;
    auto note = [&] {
        auto lock = Control(u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock");
        lockShown.push_back(lock && (lock->m_nGUICtrlFlags & kGUICtrl_Visible));
    };
    CExtrasRecorder offer(&m_reader);
    // Notes at turns 1, 5 and 19 cover the first frame, the fade-in and just before Escape at 20.
    Script({{1, note}, {5, note}, {19, note}, {20, [&] { PressEscape(); }}});
    EXPECT_EQ(offer.Run(Manager(), true), 0);
    // The lock is hidden at every note, so the earlier visit's locked state does not carry into
    // the offer's first frames.
    EXPECT_EQ(lockShown, (std::vector<bool>{false, false, false}));
}

TEST_F(ExtrasWindow, TheWallpaperIsCopiedToThePicturesFolder)
{
    // A pictures folder of the test's own, named by the XDG user folders.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The variable's old value, if any, is kept so it can be restored at the end.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const std::string config = m_dir.Path() + "/config";
    ASSERT_TRUE(qxplat::CreateDirectoryTree(qxtest::Wide(config).c_str()));
    ASSERT_TRUE(qxplat::CreateDirectoryTree(qxtest::Wide(m_dir.Path() + "/pictures").c_str()));
    // Writes an xdg-user-dirs file pointing the pictures folder into the test's own directory.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << m_dir.Path() << "/pictures\"\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    GiveProfile();
    // A 16:9 desktop, so the file copied should be the _16x9 version, compared byte for byte
    // below.
    m_reader.m_fDesktopWidth = 1920.0f;
    m_reader.m_fDesktopHeight = 1080.0f;
    const std::string copy = m_dir.Path() + "/pictures/vesk_brimmel_wallpaper.jpg";
    // "No" (4) runs first, so the absence check is not masked by a copy made in the later "yes"
    // run.
    for (int answer : {4, 2}) {
        m_reader.m_nBoxAnswer = answer;
        m_nTurn = 0;
        CExtrasRecorder window(&m_reader);
        RunExtras(window, false, {u"wnd_extras\\tabctrl_pages\\tab_wall",
                                  u"wnd_extras\\tabctrl_pages\\container_wall\\btn_wall_save"});
        // "No" copies nothing.
        EXPECT_EQ(std::ifstream(copy).good(), answer == 2);
    }
    // Both runs asked the same question; only the answer differed.
    EXPECT_EQ(m_reader.m_boxes, (std::vector<std::string>(2, "msg_SetWallpaper|MsgBoxCap_wallpaper")));
    // The copy must match the sample file byte for byte; the original must not be empty, so two
    // empty reads cannot pass as equal.
    std::ifstream in(copy, std::ios::binary), original(DataFolder() + "/English/Extras/w_1_16x9.jpg", std::ios::binary);
    const std::string a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string b((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(b.empty());
    EXPECT_TRUE(a == b) << a.size() << " bytes copied of " << b.size();

    // Put back so later tests see the environment as it was before this one.
    if (saved)
        setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The note under the page names the copy in lines that fit the label,
// broken at blanks and folder separators and never inside a name; a path too
// long for the label's lines loses its middle folders, never the sentence's end.
TEST_F(ExtrasWindow, WithoutAPicturesFolderTheWallpaperGoesToPicturesInTheHomeFolderAndTheWindowSaysWhere)
{
    // Both variables are changed below and restored from here afterwards.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // No user folders file: the home folder's "Pictures", which does not exist yet.
    ASSERT_TRUE(qxplat::CreateDirectoryTree(qxtest::Wide(m_dir.Path() + "/config").c_str()));
    // A config folder without a user folders file, so the pictures folder falls back to "Pictures"
    // in HOME.
    setenv("XDG_CONFIG_HOME", (m_dir.Path() + "/config").c_str(), 1);
    // Four long folder names under the home folder make a path too long for the note's lines.
    std::string deep = m_dir.Path() + "/home";
    for (const char* folder : {"/a_rather_long_folder_of_the_players", "/another_equally_long_folder_name",
                               "/and_a_third_one_below_those_two", "/with_yet_another_folder_inside"})
        deep += folder;
    const struct {
        std::string home;
        bool whole;  // the whole path fits the note's lines
    } cases[] = {{m_dir.Path() + "/home", true}, {deep, false}};
    // Each case runs a fresh profile and window with HOME set to its own folder.
    for (const auto& c : cases) {
        ASSERT_TRUE(qxplat::CreateDirectoryTree(qxtest::Wide(c.home).c_str()));
        setenv("HOME", c.home.c_str(), 1);
        GiveProfile();
        m_reader.m_fDesktopWidth = 1920.0f;
        m_reader.m_fDesktopHeight = 1080.0f;
        // 2 accepts the save question, so the copy is made and the note appears.
        m_reader.m_nBoxAnswer = 2;
        m_nTurn = 0;
        std::string said;
        std::vector<std::string> lines;
        std::vector<std::string> misfits;
        CExtrasRecorder window(&m_reader);
        RunExtras(window, false,
                  {u"wnd_extras\\tabctrl_pages\\tab_wall", u"wnd_extras\\tabctrl_pages\\container_wall\\btn_wall_save"},
                  [&] {
                      auto label =
                          Control<CGUIStaticText3>(u"wnd_extras\\tabctrl_pages\\container_wall\\stext_wall_saved");
                      // Until the note has text there is nothing to check; a later note replaces
                      // the values from an earlier one.
                      if (!label || !label->GetText() || !label->GetText()[0])
                          return;
                      said = guiwindowtest::Narrow(label->GetText());
                      lines.clear();
                      misfits.clear();
                      const CGTextLayout& layout = label->GetLayout();
                      const CGRect& area = label->GetTextArea();
                      for (int i = 0; i < layout.GetLineCount(); ++i)
                          lines.push_back(guiwindowtest::Narrow(layout.GetLine(i)));
                      const int lineHeight = label->PeekFont() ? label->PeekFont()->GetLineHeight() : 0;
                      // A layout taller than the label's text area means lines would be cut off,
                      // so that counts as a misfit, recorded with the numbers that caused it.
                      if (layout.GetHeight(label->PeekFont()) > area.bottom - area.top)
                          misfits.push_back(std::to_string(layout.GetLineCount()) + " lines of " +
                                            std::to_string(lineHeight) + " in " +
                                            std::to_string(area.bottom - area.top));
                      CGRect onScreen;
                      // A label whose rectangle cannot be read, or that reaches outside 0 to 768
                      // vertically, is recorded as not fitting too.
                      if (!label->GetRect(onScreen) || onScreen.bottom > 768.0f || onScreen.top < 0.0f)
                          misfits.push_back("the label reaches " + std::to_string(onScreen.bottom));
                  });
        const std::string copy = c.home + "/Pictures/vesk_brimmel_wallpaper.jpg";
        // The copy lands in Pictures under this case's home folder, created by the save.
        EXPECT_TRUE(std::ifstream(copy).good()) << copy;
        EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits) << " " << said;
        ASSERT_FALSE(lines.empty()) << said;
        // The label shows the text's own lines: the layout broke nothing further.
        std::string joined, flat;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\n" : "") + lines[i];
        // The layout's lines joined with newlines must equal the label text, so every break came
        // from the text and none was added by the layout.
        EXPECT_EQ(joined, said);
        // Read back as one line: a break after a separator joins up, any
        // other stands where a blank was, so a name broken apart shows.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            flat += lines[i] + (!lines[i].empty() && lines[i].back() == '/' ? "" : " ");
        flat += lines.back();
        // A leftover "%s" would mean the path was never put into the message.
        EXPECT_EQ(flat.find("%s"), std::string::npos) << flat;
        EXPECT_NE(flat.find("desktop background there."), std::string::npos) << flat;
        // The short home folder fits, so the whole copy path appears right after "Saved as ".
        if (c.whole)
            EXPECT_NE(flat.find("Saved as " + copy + ": "), std::string::npos) << flat;
        else {
            // The path's start and its last folders stay; some between give way to "...".
            const size_t dots = flat.find("/.../");
            ASSERT_NE(dots, std::string::npos) << flat;
            EXPECT_EQ(flat.rfind("Saved as ", 0), 0u) << flat;
            // 9 is the length of "Saved as ": the text from there up to and including the slash
            // before "..." must be the start of the copy path.
            EXPECT_EQ(copy.rfind(flat.substr(9, dots + 1 - 9), 0), 0u) << flat;
            EXPECT_NE(flat.find("/with_yet_another_folder_inside/Pictures/vesk_brimmel_wallpaper.jpg: choose it"),
                      std::string::npos)
                << flat;
        }
    }

    // Each variable gets its old value back, or is removed if it was not set before.
    for (auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

// The log lines written while a test runs, kept for a look afterwards.
std::vector<std::string>& ExtrasPagerLines()
{
    // A function-local static, so the observer lambda, which captures nothing, can still reach the
    // lines.
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(ExtrasWindow, ThePagersShowTheNumberAndOfferOnlyPagesThatExist)
{
    CUserProfile* profile = GiveProfile();
    // The static outlives each test, so it is emptied before this one starts logging.
    ExtrasPagerLines().clear();
    QX20::SetLogLineObserver(
        [](const char16_t*, const char16_t* line) { ExtrasPagerLines().push_back(guiwindowtest::Narrow(line)); });
    constexpr const char16_t* kArt = u"wnd_extras\\tabctrl_pages\\container_art\\";
    constexpr const char16_t* kWall = u"wnd_extras\\tabctrl_pages\\container_wall\\";
    // Builds "prev number next" for one sheet, for example "off 1 / 2 on" on the first of two art
    // pages; a missing control shows as "(none)".
    auto state = [&](const char16_t* sheet, const char16_t* kind) {
        const std::u16string base = std::u16string(sheet) + u"btn_" + kind;
        auto prev = Control<CGUIControl3>((base + u"_prev").c_str());
        auto next = Control<CGUIControl3>((base + u"_next").c_str());
        auto number = Control<CGUIStaticText3>((std::u16string(sheet) + u"stext_" + kind + u"_page").c_str());
        auto enabled = [](const CRefPtr<CGUIControl3>& b) {
            return !b ? std::string("(none)")
                      : (b->GetCtrlStateFlags() & kGUIState_Disabled) ? std::string("off") : std::string("on");
        };
        return enabled(prev) + " " + (number ? guiwindowtest::Narrow(number->GetText()) : "(none)") + " " +
               enabled(next);
    };
    std::vector<std::string> seen;
    CExtrasRecorder window(&m_reader);
    // Two art clicks on next: the first reaches page 2, the second hits a disabled button.
    RunExtras(window, false,
              {u"wnd_extras\\tabctrl_pages\\container_art\\btn_art_next",
               u"wnd_extras\\tabctrl_pages\\container_art\\btn_art_next"},
              [&] { seen.push_back(state(kArt, u"art") + " | " + state(kWall, u"wall")); });
    // The observer is removed as soon as the run is over, so nothing logged later lands in the
    // lines.
    QX20::SetLogLineObserver(nullptr);
    // Two art pages and one wallpaper: Next goes off on the last page, Previous on the first,
    // and a click on a button that is off does nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"off 1 / 2 on | off 1 / 1 off", "on 2 / 2 off | off 1 / 1 off",
                                              "on 2 / 2 off | off 1 / 1 off"}));
    // The art page the profile keeps is the last one reached, page 2.
    EXPECT_EQ(profile->m_nArtPage, 2);
    // No log line names a_3: the disabled next never tried to load a third art page.
    for (const std::string& line : ExtrasPagerLines())
        EXPECT_EQ(line.find("a_3"), std::string::npos) << "a page that is not there is not loaded: " << line;
}

TEST_F(ExtrasWindow, EveryReadingWindowNeedsAManagerAndTheApplicationObject)
{
    GiveProfile();
    // true gives the application object but no manager, false the manager but no application
    // object; each window must refuse either way.
    for (bool withLogic : {true, false}) {
        IGameApp* app = withLogic ? &m_reader : nullptr;
        CGUIManager3* manager = withLogic ? nullptr : Manager();
        CGUIWndStrategyGuide guide(app);
        CGUIWndAchievements achievements(app);
        CGUIWndExtras extras(app);
        // Set before the run to check that Run still returns 0 and leaves no control when it
        // refuses.
        extras.m_blPlayBonus = true;
        EXPECT_EQ(guide.Run(manager), 0);
        EXPECT_EQ(achievements.Run(manager), 0);
        EXPECT_EQ(extras.Run(manager, true), 0);
        EXPECT_EQ(guide.PeekControl(), nullptr);
        EXPECT_EQ(achievements.PeekControl(), nullptr);
        EXPECT_EQ(extras.PeekControl(), nullptr);
        // Nothing ran: no loop turned, the guide was not even loaded.
        EXPECT_EQ(m_nTurn, 0);
        // The guide is only loaded by a run that gets going, so it stays null after both passes.
        EXPECT_EQ(m_reader.m_pStrategyGuide, nullptr);
    }
    // A refusal for want of a manager or an application object shows no message box either.
    EXPECT_TRUE(m_reader.m_boxes.empty());
}

TEST(StoryBookPages, WithoutAProfileNothingIsStored)
{
    // A main logic object with no profile given to it.
    CMainLogic logic;
    CGBookProgress book;
    SetStoryList(book, {1}, 0, 0);
    // SetBookPages reports false when there is no profile to store the pages in.
    EXPECT_FALSE(logic.SetBookPages(book));
}

} // namespace
