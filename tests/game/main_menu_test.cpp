// The main menu's buttons through the application as the program runs it,
// on the sample data and a fresh per-user folder: the first player made at
// the first start, the warnings without a player, the play button's
// question and difficulty choice, the language switch, the exit, and the
// background level pressing a button.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_about.h"
#include "game/windows/gui_wnd_language.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

constexpr const char16_t* kMenuEntryWnd = u"wnd_entername.wnd";
constexpr const char16_t* kMenuPlayersWnd = u"wnd_players.wnd";
constexpr const char16_t* kMenuModeWnd = u"wnd_mode.wnd";

class MainMenu : public qxtest::AppFixture {
protected:
    // Frames of 50 ms keep the opening sequence quick.
    MainMenu()
    {
        m_stepNs = 50000000;
        m_desktopWidth = 1024;
        m_desktopHeight = 768;
    }

    QX20::CRefPtr<QX20::CGUIControl3> Wnd(const char16_t* id) const
    {
        return QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Manager() ? Manager()->FindControl(id, nullptr) : nullptr);
    }
    bool IsOpen(const char16_t* id) const { return Wnd(id).Get() != nullptr; }
    std::u16string WelcomeText() const
    {
        auto menu = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndMain.GetWnd());
        auto label = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(
            menu ? menu->FindByPath(u"wnd_mainmenu\\container_buttons\\stext_welcome", nullptr) : nullptr);
        const char16_t* text = label ? label->GetText() : nullptr;
        return text ? text : u"";
    }
    // The text of the open message box; empty without one.
    std::u16string BoxText() const
    {
        auto box = Wnd(CGUIWndMessageBox::kLayout);
        auto label = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(box ? box->FindChild(u"stext_msgbox") : nullptr);
        const char16_t* text = label ? label->GetText() : nullptr;
        return text ? text : u"";
    }
    // The menu open at the first start, with the first player made from
    // the name entry the menu opens by itself.
    void ToMenuWithPlayer(const std::u16string& name)
    {
        bool typed = false;
        m_onTurn = [this, &typed, name] {
            if (!typed && IsOpen(kMenuEntryWnd)) {
                typed = true;
                Type(name);
                Key(VK_RETURN);
            }
        };
        ASSERT_TRUE(RunUntil(
            [this] {
                return Logic()->m_nGameState == c_nGameState_MainMenu && Logic()->PeekProfile() &&
                       !IsOpen(kMenuPlayersWnd) && !IsOpen(kMenuEntryWnd);
            },
            "the menu with a player"));
        m_onTurn = nullptr;
    }
    void Command(const char16_t* id)
    {
        Logic()->m_wndMain.PostMessage(id, QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    // The windows a command opens run their loops inside the turn: what the
    // test does there runs from the loop hook, once the window has stood
    // still for a second (its zoom is over).
    void OnOpen(const char16_t* id, std::function<void()> act)
    {
        m_menuSteps.push_back({id, std::move(act)});
        m_onTurn = [this] {
            if (m_menuSteps.empty())
                return;
            if (!IsOpen(m_menuSteps.front().id)) {
                m_nMenuStill = 0;
                return;
            }
            if (++m_nMenuStill < 20)
                return;
            m_nMenuStill = 0;
            auto act = std::move(m_menuSteps.front().act);
            m_menuSteps.pop_front();
            act();
        };
    }
    void Press(const char16_t* wnd, const char16_t* button)
    {
        auto w = Wnd(wnd);
        ASSERT_TRUE(w);
        w->PostMessage(button, QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    // The steps done and every window of theirs closed.
    bool RunSteps()
    {
        return RunUntil(
            [this] {
                return m_menuSteps.empty() && !IsOpen(CGUIWndMessageBox::kLayout) && !IsOpen(kMenuModeWnd) &&
                       !IsOpen(u"wnd_movie.wnd");
            },
                        "the scripted windows");
    }

    struct MenuStep {
        const char16_t* id;
        std::function<void()> act;
    };
    std::deque<MenuStep> m_menuSteps;
    int m_nMenuStill = 0;
};

TEST_F(MainMenu, TheFirstStartMakesThePlayerWithoutShowingTheList)
{
    bool listShown = false;
    m_answerWindows = [&] {
        auto list = Wnd(kMenuPlayersWnd);
        listShown = listShown || (list && (list->GetGUICtrlFlags() & QX20::kGUICtrl_Visible));
    };
    ToMenuWithPlayer(u"Anna");
    EXPECT_FALSE(listShown);
    EXPECT_EQ(std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()), u"Anna");
    EXPECT_EQ(WelcomeText(), u"Anna");
    EXPECT_EQ(ScanUserProfiles(), 1);
}

TEST_F(MainMenu, ClosingTheProgramAtTheFirstNameEntryQuits)
{
    m_onTurn = [this] {
        if (IsOpen(kMenuEntryWnd))
            Later([this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    };
    RunUntil([this] { return Logic()->m_blQuit; }, "the quit", qxtest::kAppTurnBound);
    EXPECT_TRUE(Logic()->m_blQuit);
    EXPECT_EQ(Logic()->PeekProfile(), nullptr);
}

class MainMenuNeedsPlayer : public MainMenu, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(MainMenuNeedsPlayer, WarnsWithoutAPlayerAndDoesNothingElse)
{
    ToMenuWithPlayer(u"Anna");
    Logic()->SetCurrentProfile(nullptr);
    std::u16string text;
    OnOpen(CGUIWndMessageBox::kLayout, [&] {
        text = BoxText();
        Press(CGUIWndMessageBox::kLayout, u"btn_ok");
    });
    Command(GetParam());
    ASSERT_TRUE(RunSteps());
    EXPECT_EQ(text, u"Please choose or create a player first.");
    Turns(5);
    EXPECT_EQ(Logic()->m_nGameState, c_nGameState_MainMenu);
    EXPECT_FALSE(Logic()->m_blStepDue);
    EXPECT_FALSE(Logic()->m_blScreenFaded);
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuNeedsPlayer,
                         ::testing::Values(u"btn_play", u"btn_achievements", u"btn_extras", u"btn_story"));

TEST_F(MainMenu, ReplayingACompletedCampaignIsAskedAndNoChangesNothing)
{
    ToMenuWithPlayer(u"Anna");
    CUserProfile* profile = Logic()->PeekProfile();
    profile->m_blMainCompleted = true;
    profile->m_blChooseDifficulty = false;
    profile->m_nGameDifficulty = 2;
    std::u16string text;
    OnOpen(CGUIWndMessageBox::kLayout, [&] {
        text = BoxText();
        Press(CGUIWndMessageBox::kLayout, u"btn_no");
    });
    Command(u"btn_play");
    ASSERT_TRUE(RunSteps());
    EXPECT_EQ(text, u"You have finished the adventure. Play it again from its start?");
    Turns(5);
    EXPECT_EQ(Logic()->m_nGameState, c_nGameState_MainMenu);
    EXPECT_FALSE(Logic()->m_blStepDue);
    EXPECT_TRUE(Logic()->PeekProfile()->m_blMainCompleted);
    EXPECT_EQ(Logic()->PeekProfile()->m_nGameDifficulty, 2);
}

struct MenuPlayCase {
    const char* name;
    const char16_t* answer;  // the difficulty window's button; null: Escape
    bool started;
};

class MainMenuPlay : public MainMenu, public ::testing::WithParamInterface<MenuPlayCase> {};

TEST_P(MainMenuPlay, TheDifficultyIsChosenBeforeTheCampaignStarts)
{
    const MenuPlayCase& c = GetParam();
    ToMenuWithPlayer(u"Anna");
    OnOpen(kMenuModeWnd, [&] {
        if (c.answer)
            Press(kMenuModeWnd, c.answer);
        else
            Key(VK_ESCAPE);
    });
    // The campaign's first step runs in the update that starts it: the
    // intro movie's window is the first thing seen of it.
    bool movieShown = false;
    int stateDuringMovie = 0;
    if (c.started)
        OnOpen(u"wnd_movie.wnd", [&] {
            movieShown = true;
            stateDuringMovie = Logic()->m_nGameState;
            Key(VK_ESCAPE);
        });
    Command(u"btn_play");
    ASSERT_TRUE(RunSteps());
    if (c.started) {
        EXPECT_TRUE(movieShown);
        EXPECT_EQ(stateDuringMovie, c_nGameState_ScenarioMovie);
        EXPECT_FALSE(Logic()->PeekProfile()->m_blChooseDifficulty);
        EXPECT_FALSE(Logic()->PeekProfile()->m_blBonusCampaign);
        EXPECT_EQ(Logic()->PeekProfile()->m_nGameDifficulty, 0) << "casual is checked first";
    } else {
        Turns(5);
        EXPECT_EQ(Logic()->m_nGameState, c_nGameState_MainMenu);
        EXPECT_FALSE(Logic()->m_blStepDue);
        EXPECT_TRUE(Logic()->PeekProfile()->m_blChooseDifficulty);
    }
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuPlay,
                         ::testing::Values(MenuPlayCase{"Escape", nullptr, false},
                                           MenuPlayCase{"Cancel", u"btn_cancel", false},
                                           MenuPlayCase{"Ok", u"btn_ok", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuExitCase {
    const char* name;
    const char16_t* button;
    bool quits;
};

class MainMenuExit : public MainMenu, public ::testing::WithParamInterface<MenuExitCase> {};

TEST_P(MainMenuExit, ExitAsksAndYesQuitsThroughTheClosingFade)
{
    ToMenuWithPlayer(u"Anna");
    std::u16string text;
    OnOpen(CGUIWndMessageBox::kLayout, [&] {
        text = BoxText();
        Press(CGUIWndMessageBox::kLayout, GetParam().button);
    });
    Command(u"btn_exit");
    if (GetParam().quits) {
        RunUntil([this] { return Logic()->m_blQuit; }, "the quit");
        EXPECT_TRUE(Logic()->m_blQuit);
        EXPECT_TRUE(Logic()->m_blScreenFaded) << "the screen went black first";
    } else {
        ASSERT_TRUE(RunSteps());
        Turns(5);
        EXPECT_FALSE(Logic()->m_blQuit);
        EXPECT_EQ(Logic()->m_nGameState, c_nGameState_MainMenu);
    }
    EXPECT_EQ(text, u"Leave the game?");
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuExit,
                         ::testing::Values(MenuExitCase{"Yes", u"btn_yes", true}, MenuExitCase{"No", u"btn_no", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, EscapeFromTheLanguageWindowKeepsTheLanguage)
{
    ToMenuWithPlayer(u"Anna");
    const std::u16string before = Logic()->GetLanguage();
    OnOpen(u"wnd_language.wnd", [this] { Key(VK_ESCAPE); });
    Command(u"btn_language");
    ASSERT_TRUE(RunSteps());
    Turns(3);
    EXPECT_EQ(Logic()->GetLanguage(), before) << "Escape reloads the current language";
}

struct MenuLanguageCase {
    const char* name;
    bool player;             // a player is current while the language changes
    const char* welcome;     // the welcome line after the switch (UTF-8)
};

class MainMenuLanguage : public MainMenu, public ::testing::WithParamInterface<MenuLanguageCase> {};

// The menu stays open over the switch: its welcome line must follow the new
// language and still name the player, and files come from the new folder.
TEST_P(MainMenuLanguage, ASwitchChangesTheWelcomeAndTheSearchPaths)
{
    const MenuLanguageCase& c = GetParam();
    ToMenuWithPlayer(u"Anna");
    if (!c.player)
        Logic()->SetCurrentProfile(nullptr);
    ASSERT_EQ(Logic()->GetLanguage(), u"English");
    OnOpen(CGUIWndLanguage::kLayout, [this] {
        auto found = Wnd(CGUIWndLanguage::kLayout);
        auto list = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(found ? found->FindChild(u"strlist_lang") : nullptr);
        auto* strings = dynamic_cast<QX20::CGUIStrList3*>(list.Get());
        ASSERT_TRUE(strings);
        strings->SetCurSel(1);  // French
        Press(CGUIWndLanguage::kLayout, u"btn_ok");
    });
    Command(u"btn_language");
    ASSERT_TRUE(RunUntil([this] { return m_menuSteps.empty() && !IsOpen(CGUIWndLanguage::kLayout); },
                         "the language window closed"));
    Turns(3);
    EXPECT_EQ(Logic()->GetLanguage(), u"French");
    ASSERT_GT(QX20::GetSearchPathCount(), 0);
    const std::u16string first = QX20::GetSearchPath(0);
    EXPECT_EQ(first.substr(first.size() - 7), u"\\French") << qxplat::Utf16ToUtf8(first);
    EXPECT_EQ(qxplat::Utf16ToUtf8(WelcomeText()), c.welcome);
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuLanguage,
                         ::testing::Values(MenuLanguageCase{"Player", true, "Anna"},
                                           MenuLanguageCase{"Guest", false, "Bienvenue, invit\xC3\xA9 !"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The background level's moon sends "btn_about": the menu presses that
// button, and again at a second click (the moon stays clickable).
TEST_F(MainMenu, TheBackgroundLevelPressesAMenuButton)
{
    ToMenuWithPlayer(u"Anna");
    auto menu = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndMain.GetWnd());
    ASSERT_TRUE(menu);
    auto host = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(menu->FindChild(CGUIWndMain::kBackgroundLevel));
    auto* levelHost = dynamic_cast<QX20::CGUILevel3*>(host.Get());
    ASSERT_TRUE(levelHost);
    QX20::CGLevel* level = levelHost->PeekLevel();
    ASSERT_TRUE(level);
    EXPECT_EQ(std::u16string(level->m_strName.c_str()), u"menu_back.dat");
    QX20::CGLevelFrame* scene = level->PeekActiveFrame();
    ASSERT_TRUE(scene);
    auto moon = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(scene->FindChild(u"menu_moon"));
    ASSERT_TRUE(moon);
    QX20::CGRect bounds;
    ASSERT_TRUE(moon->GetBoundingRect(bounds, true));

    int aboutShown = 0;
    for (int round = 0; round < 2; ++round) {
        OnOpen(CGUIWndAbout::kLayout, [&] {
            ++aboutShown;
            Press(CGUIWndAbout::kLayout, u"btn_back");
        });
        ClickRect(bounds);
        ASSERT_TRUE(RunUntil([&] { return aboutShown == round + 1 && !IsOpen(CGUIWndAbout::kLayout); },
                             "the about window opened by the moon and closed", 400));
        ASSERT_TRUE(RunUntil([this] { return !Logic()->m_blScreenFaded; }, "the menu faded in again", 200));
    }
    EXPECT_EQ(aboutShown, 2);
    const std::vector<std::u16string> expected{u"btn_about", u"btn_about"};
    std::vector<std::u16string> pressed;
    for (const std::u16string& id : Logic()->m_wndMain.m_arrCommands)
        if (id != u"btn_player")
            pressed.push_back(id);
    EXPECT_EQ(pressed, expected);
}

// Escape closes a full-page window through black; the menu then fades in.
// A click on a menu button while it fades in (the menu is in sight) is
// answered: the held click reaches the button once the fade is over, and a
// click made while the screen goes black is not kept for the next picture.
struct MenuFadeClickCase {
    const char* name;
    bool clickWhileFadingIn;  // else: while the about window fades out
    int aboutRunsExpected;
};
class MainMenuFadeClick : public MainMenu, public ::testing::WithParamInterface<MenuFadeClickCase> {};

TEST_P(MainMenuFadeClick, AClickOnTheMenuAsItFadesInIsAnswered)
{
    const MenuFadeClickCase& c = GetParam();
    // The about button's centre on the virtual screen: its rectangle is in
    // its column's space.
    auto AboutButton = [this] {
        QX20::CGRect r;
        auto column = Wnd(u"wnd_mainmenu\\container_buttons");
        auto button = Wnd(u"wnd_mainmenu\\container_buttons\\btn_about");
        if (!column || !button || !button->GetRect(r))
            return QX20::CGVector2{-1.0f, -1.0f};
        return QX20::CGVector2{column->m_vPos.x + (r.left + r.right) / 2.0f,
                               column->m_vPos.y + (r.top + r.bottom) / 2.0f};
    };
    ToMenuWithPlayer(u"Anna");
    int aboutRuns = 0;
    bool clicked = false;
    auto onTurn = [&] {
        if (!clicked && aboutRuns == 1 &&
            (c.clickWhileFadingIn ? Logic()->m_blFadingIn : Logic()->m_blScreenFaded && !Logic()->m_blFadingIn)) {
            clicked = true;
            ClickAt(AboutButton().x, AboutButton().y);
        }
        if (!IsOpen(CGUIWndAbout::kLayout)) {
            m_nMenuStill = 0;
            return;
        }
        if (++m_nMenuStill == 20) {
            ++aboutRuns;
            Key(VK_ESCAPE);
        }
    };
    m_onTurn = onTurn;
    Command(u"btn_about");
    ASSERT_TRUE(RunUntil([&] { return clicked && !IsOpen(CGUIWndAbout::kLayout) && !Logic()->m_blScreenFaded; },
                         "the menu faded in after the about window", 400));
    // Time for a second window to open, be closed and the menu to fade in again.
    RunFor(3.0f);
    ASSERT_TRUE(RunUntil([&] { return !IsOpen(CGUIWndAbout::kLayout) && !Logic()->m_blScreenFaded; },
                         "the menu in sight", 400));
    m_onTurn = nullptr;
    EXPECT_EQ(aboutRuns, c.aboutRunsExpected);
    EXPECT_FALSE(Logic()->m_heldClick.pressed) << "no click is left held";
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuFadeClick,
                         ::testing::Values(MenuFadeClickCase{"WhileTheMenuFadesIn", true, 2},
                                           MenuFadeClickCase{"WhileTheScreenGoesBlack", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine without sound: the menu warns once, and the player's first
// answer closes it: Return, or a click where OK stands made the moment the
// box comes up, while it still scales in (its button elsewhere then).
enum class MenuSilentAnswer { ClickOk, Return };

class MainMenuSilent : public MainMenu, public ::testing::WithParamInterface<MenuSilentAnswer> {
protected:
    void SetUp() override
    {
        m_beforeStart = [] { AudioSetFailInit(true); };
        MainMenu::SetUp();
        AudioSetFailInit(false);
    }
};

TEST_P(MainMenuSilent, TheFirstAnswerClosesTheWarningAndItShowsOnce)
{
    int boxes = 0;
    int answeredAt = -1, closedAt = -1, turn = 0;
    bool open = false, typed = false;
    m_onTurn = [&] {
        ++turn;
        const bool now = IsOpen(CGUIWndMessageBox::kLayout);
        if (now && !open) {
            ++boxes;
            EXPECT_NE(BoxText().find(u"sound"), std::u16string::npos);
            answeredAt = turn;
            if (GetParam() == MenuSilentAnswer::Return)
                Key(VK_RETURN);
            else
                ClickAt(511.0f, 456.0f);  // where OK stands once the box has scaled in
        }
        if (open && !now && closedAt < 0)
            closedAt = turn;
        // An answer that went nowhere leaves the box standing: Escape ends its loop, and the test fails below.
        if (now && closedAt < 0 && turn - answeredAt == 100)
            Key(VK_ESCAPE);
        open = now;
        // The first start goes on to the name entry once the warning is answered.
        if (!typed && IsOpen(kMenuEntryWnd)) {
            typed = true;
            Type(u"Anna");
            Key(VK_RETURN);
        }
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            return typed && Logic()->m_nGameState == c_nGameState_MainMenu && Logic()->PeekProfile() &&
                   !IsOpen(kMenuEntryWnd) && !IsOpen(CGUIWndMessageBox::kLayout);
        },
        "the menu with a player after the warning", 1500));
    ASSERT_GE(closedAt, 0) << "the warning closed";
    // The box zooms out over a few frames once answered; an unanswered one would stand.
    EXPECT_LT(closedAt - answeredAt, 30);
    RunFor(2.0f);
    m_onTurn = nullptr;
    EXPECT_EQ(boxes, 1) << "the warning shows once each start";
    EXPECT_FALSE(Logic()->m_blNoSoundCard);
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuSilent,
                         ::testing::Values(MenuSilentAnswer::ClickOk, MenuSilentAnswer::Return),
                         [](const auto& info) {
                             return std::string(info.param == MenuSilentAnswer::ClickOk ? "ClickOnOk" : "Return");
                         });

// A desktop a window fits in: the mode switches both ways.
class MainMenuWide : public MainMenu {
protected:
    MainMenuWide()
    {
        m_desktopWidth = 1920;
        m_desktopHeight = 1080;
    }
};

// Alt+Enter while the options are open: the full-screen box follows the mode,
// so that it never offers the mode already in use, and the panel stays drawn.
TEST_F(MainMenuWide, TheOptionsFullScreenBoxFollowsAnAltEnterMadeWhileTheyAreOpen)
{
    ToMenuWithPlayer(u"Anna");
    auto fullScreenBox = [this] {
        auto box = Wnd(u"wnd_options.wnd\\chkbox_fullscr");
        return box && (box->m_nCtrlStateFlags & QX20::kGUIState_Checked) != 0;
    };
    struct Seen {
        bool windowed, boxChecked;
    };
    std::vector<Seen> seen;
    auto record = [&] { seen.push_back({Logic()->PeekRenderer()->IsWindowed(), fullScreenBox()}); };
    OnOpen(u"wnd_options.wnd", [&] {
        record();
        Later(qxtest::PressAltEnter);
    });
    OnOpen(u"wnd_options.wnd", [&] {
        record();
        Later(qxtest::PressAltEnter);
    });
    OnOpen(u"wnd_options.wnd", [&] {
        record();
        Key(VK_ESCAPE);
    });
    Command(u"btn_options");
    ASSERT_TRUE(RunSteps());
    ASSERT_TRUE(RunUntil([this] { return !IsOpen(u"wnd_options.wnd"); }, "the options closed"));
    ASSERT_EQ(seen.size(), 3u);
    const bool windowed[] = {false, true, false};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].windowed, windowed[i]) << i;
        EXPECT_EQ(seen[i].boxChecked, !windowed[i]) << "the box shows the mode in use, " << i;
    }
}


// Escape pressed while the about window fades in (it is in sight) closes it
// once the fade is over; one pressed while the menu goes black before it
// belongs to the menu going away and is not kept for the about window.
struct MenuFadeKeyCase {
    const char* name;
    bool whileAboutFadesIn;  // else: while the menu fades out before it
    bool aboutCloses;
};
class MainMenuFadeKey : public MainMenu, public ::testing::WithParamInterface<MenuFadeKeyCase> {};

TEST_P(MainMenuFadeKey, EscapeAsTheAboutWindowFadesIn)
{
    const MenuFadeKeyCase& c = GetParam();
    ToMenuWithPlayer(u"Anna");
    bool pressed = false;
    bool stayedOpen = false;
    int shownTurns = 0;
    // The window's loop runs inside a turn: one that stays open two seconds
    // after the fade is closed by its Back button, so the test goes on.
    m_onTurn = [&] {
        const bool aboutOpen = IsOpen(CGUIWndAbout::kLayout);
        if (!pressed && Logic()->m_blScreenFaded &&
            (c.whileAboutFadesIn ? aboutOpen && Logic()->m_blFadingIn : !aboutOpen && !Logic()->m_blFadingIn)) {
            pressed = true;
            Key(VK_ESCAPE);
        }
        if (pressed && aboutOpen && !Logic()->m_blScreenFaded && ++shownTurns == 40) {
            stayedOpen = true;
            Press(CGUIWndAbout::kLayout, u"btn_back");
        }
    };
    Command(u"btn_about");
    EXPECT_TRUE(RunUntil([&] { return pressed && !IsOpen(CGUIWndAbout::kLayout) && !Logic()->m_blScreenFaded; },
                         "the menu in sight after the about window", 400));
    m_onTurn = nullptr;
    EXPECT_TRUE(pressed);
    EXPECT_EQ(stayedOpen, !c.aboutCloses) << (c.aboutCloses ? "Escape was lost in the fade-in"
                                                            : "the Escape of the menu going black was kept");
    EXPECT_FALSE(Logic()->m_heldKey.pressed) << "no key is left held";
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuFadeKey,
                         ::testing::Values(MenuFadeKeyCase{"WhileTheAboutFadesIn", true, true},
                                           MenuFadeKeyCase{"WhileTheMenuGoesBlack", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
