// The game states through the application as the program runs it, on the
// sample data under the manual clock: the opening sequence with its pictures,
// fades and logo movie, the skips by a click or Escape, the main menu's
// opening, the five-hour achievement, and the misclick penalty.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_main.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

// One state and the simulated seconds from the start to its first turn.
struct StateVisit {
    int state;
    double at;
};

class GameStates : public qxtest::AppFixture {
protected:
    // Frames of 50 ms on a desktop of the virtual screen's size keep the
    // many seconds of the opening quick to draw.
    GameStates()
    {
        m_stepNs = 50000000;
        m_desktopWidth = 1024;
        m_desktopHeight = 768;
        // The menu asks for a player when there is none: one is made (or the
        // program window closed, for the tests of the guest), and the players
        // list a test's own player would meet is left with Escape.
        m_answerWindows = [this] { AnswerGameStatesWindows(); };
    }

    bool IsWindowOpen(const char16_t* layout) const
    {
        return Manager() && QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(layout));
    }
    void AnswerGameStatesWindows()
    {
        const bool entry = IsWindowOpen(u"wnd_entername.wnd");
        const bool players = IsWindowOpen(u"wnd_players.wnd");
        const bool about = IsWindowOpen(u"wnd_about.wnd");
        if (entry && !m_blAnswered) {
            if (m_blCloseAtEntry) {
                Later([this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
            } else {
                Type(u"Rowan");
                Key(VK_RETURN);
            }
        } else if (!entry && (players || about) && !m_blAnswered) {
            Key(VK_ESCAPE);
        }
        m_blAnswered = entry || players || about;
    }
    bool m_blAnswered = false;
    bool m_blCloseAtEntry = false;  // the guest stays: the program quits at the name entry

    // Every state the game passes, with the time it was first seen, until the menu is open.
    std::vector<StateVisit> RecordOpening()
    {
        std::vector<StateVisit> visits{{Logic()->m_nGameState, 0.0}};
        int turns = 0;
        m_onTurn = [&] {
            ++turns;
            if (Logic()->m_nGameState != visits.back().state)
                visits.push_back({Logic()->m_nGameState, Seconds()});
        };
        RunUntil([this] { return Logic()->m_nGameState == c_nGameState_MainMenu && !Logic()->m_blScreenFaded; },
                 "the menu open");
        m_onTurn = nullptr;
        return visits;
    }
    static double Seconds()
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart) / 1e9;
    }
    QX20::CRefPtr<QX20::CGUIWnd3> Menu() const
    {
        return QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndMain.GetWnd());
    }
    std::u16string WelcomeText() const
    {
        auto menu = Menu();
        auto label = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(
            menu ? menu->FindByPath(u"wnd_mainmenu\\container_buttons\\stext_welcome", nullptr) : nullptr);
        const char16_t* text = label ? label->GetText() : nullptr;
        return text ? text : u"";
    }
    void ToMenu()
    {
        ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_MainMenu; }, "the menu"));
    }
    bool MessageBoxOpen() const
    {
        return Manager() && QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
    }
    // Every turn: `each` first, then a message box seen opening goes to
    // `opened` and is answered with Escape.
    void OnEachBox(std::function<void()> opened, std::function<void()> each = {})
    {
        m_onTurn = [this, opened = std::move(opened), each = std::move(each), open = false]() mutable {
            if (each)
                each();
            const bool now = MessageBoxOpen();
            if (now && !open) {
                opened();
                Key(VK_ESCAPE);
            }
            open = now;
        };
    }
};

TEST_F(GameStates, TheOpeningShowsBothPicturesTheMovieAndTheMenuInTime)
{
    std::vector<StateVisit> visits = RecordOpening();
    visits.push_back({Logic()->m_nGameState, Seconds()});
    // How long each state lasts: the fades in at 1.2 per second, the holds
    // of 3 s, the fades out at 2.0 per second, the movie's chunks of 2 s and
    // 1 s, the menu's fade-in; a step of 50 ms each way.
    const struct {
        int state;
        double least, most;
    } expected[] = {{1, 0.8, 0.95}, {2, 2.95, 3.1}, {3, 0.45, 0.6}, {4, 0.8, 0.95}, {5, 2.95, 3.1},
                    {6, 0.45, 0.6}, {7, 3.0, 4.0},  {8, 0.0, 0.1},  {10, 0.8, 0.95}};
    std::string seen;
    for (const StateVisit& v : visits)
        seen += std::to_string(v.state) + "@" + std::to_string(v.at) + " ";
    ASSERT_EQ(visits.size(), std::size(expected) + 1) << seen;
    EXPECT_EQ(visits.back().state, c_nGameState_MainMenu);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(visits[i].state, expected[i].state) << i << ": " << seen;
        const double lasted = visits[i + 1].at - visits[i].at;
        EXPECT_GE(lasted, expected[i].least) << "state " << expected[i].state << ": " << seen;
        EXPECT_LE(lasted, expected[i].most) << "state " << expected[i].state << ": " << seen;
    }
    EXPECT_EQ(Logic()->m_pSplashTexture, nullptr) << "the pictures are let go";
    EXPECT_EQ(Logic()->m_pLogoMovie, nullptr);
    EXPECT_EQ(Logic()->m_nMusicState, 0);
    EXPECT_TRUE(Menu());
}

TEST_F(GameStates, WithoutThePicturesTheirFadesAndHoldsAreSkippedAndWithoutTheMovieItsState)
{
    // A program folder without pictures; then a data folder without the movie.
    Logic()->CleanCurGameState();
    Logic()->m_nGameState = 0;
    Logic()->m_blScreenFaded = false;
    const std::u16string program = Logic()->GetProgramFolder();
    Logic()->SetProgramFolder(qxtest::Wide(m_dir.Path()));
    Logic()->SetGameState(c_nGameState_SplashFadeIn);
    EXPECT_EQ(Logic()->m_nGameState, c_nGameState_Splash);
    EXPECT_FALSE(Logic()->m_blScreenFaded);
    std::vector<int> seen{Logic()->m_nGameState};
    m_onTurn = [&] {
        if (Logic()->m_nGameState != seen.back())
            seen.push_back(Logic()->m_nGameState);
    };
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_LogoMovie; }, "the movie"));
    seen.push_back(Logic()->m_nGameState);
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 7}));
    Logic()->SetProgramFolder(program);

    Logic()->CleanCurGameState();
    Logic()->SetFolders(qxtest::Wide(m_dir.Path()), qxtest::Wide(m_dir.Path()), qxtest::Wide(m_dir.Path()));
    Logic()->m_nGameState = 0;
    Logic()->SetGameState(c_nGameState_LogoMovie);
    EXPECT_EQ(Logic()->m_pLogoMovie, nullptr);
    Turns(3);
    EXPECT_GE(Logic()->m_nGameState, c_nGameState_LogoMovieEnd) << "state 7 passes on at the next update";
}

struct ClickCase {
    int state;
    int after;          // the state the click leads to
    bool faded;         // the screen fade still covers the screen after it
};

TEST_F(GameStates, AClickSkipsTheOpeningFromEachState)
{
    const ClickCase cases[] = {{1, 5, false}, {2, 5, false}, {3, 5, false},
                               {4, 7, false}, {5, 7, false}, {6, 7, false}};
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.state);
        if (Logic()->m_nGameState > c.state) {
            Stop();
            Start();
        }
        ASSERT_TRUE(RunUntil([&] { return Logic()->m_nGameState == c.state; }, "the state"));
        ClickAt(512, 384);
        RunUntil([&] { return Logic()->m_nGameState != c.state; }, "the click", 60);
        EXPECT_EQ(Logic()->m_nGameState, c.after);
        EXPECT_EQ(Logic()->m_blScreenFaded, c.faded);
        if (c.after == c_nGameState_LogoMovie)
            EXPECT_NE(Logic()->m_pLogoMovie, nullptr);
    }
}

TEST_F(GameStates, ClicksInTheLogoMovieSkipMarkerByMarkerAndThenOpenTheMenu)
{
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_LogoMovie; }, "the movie"));
    QX20::CGMovie* movie = Logic()->m_pLogoMovie;
    ASSERT_NE(movie, nullptr);
    // Past its two held frames and into the first chunk.
    ASSERT_TRUE(RunUntil([movie] { return movie->PeekChunk(0)->GetTime() > 0.2f; }, "the movie running"));
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
    ClickAt(512, 384);
    ASSERT_TRUE(RunUntil([movie] { return movie->PeekChunk(0)->GetTime() >= 1.0f; }, "the click", 10));
    Turns(1);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0) << "to the marker of the first chunk";
    EXPECT_LT(movie->PeekChunk(0)->GetTime(), 1.2f);
    ClickAt(512, 384);
    ASSERT_TRUE(RunUntil([this] { return !Logic()->m_pLogoMovie || Logic()->m_pLogoMovie->GetCurrentChunkIndex() == 1; },
                         "the second click", 10));
    movie = Logic()->m_pLogoMovie;
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1) << "no marker left: the next chunk";
    ClickAt(512, 384);
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState != c_nGameState_LogoMovie; }, "the movie's end"));
    EXPECT_EQ(Logic()->m_pLogoMovie, nullptr);
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_MainMenu; }, "the menu"));
}

TEST_F(GameStates, EscapeSkipsTheLogoMovieChunkByChunk)
{
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_LogoMovie; }, "the movie"));
    Turns(4);
    QX20::CGMovie* movie = Logic()->m_pLogoMovie;
    ASSERT_NE(movie, nullptr);
    Key(VK_ESCAPE);
    Turns(3);
    movie = Logic()->m_pLogoMovie;
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1);
    Key(VK_ESCAPE);
    Turns(2);
    EXPECT_NE(Logic()->m_nGameState, c_nGameState_LogoMovie);
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_nGameState == c_nGameState_MainMenu; }, "the menu"));
}

TEST_F(GameStates, TheMenuGreetsTheGuestAndAsksForAPlayer)
{
    ToMenu();
    ASSERT_TRUE(Menu());
    auto version = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Menu()->FindChild(u"stext_version"));
    ASSERT_TRUE(version);
    EXPECT_EQ(std::u16string(version->GetText()), u"v.1.35");
    EXPECT_EQ(WelcomeText(), u"Welcome, guest!");
    Turns(3);
    EXPECT_EQ(std::count(Logic()->m_wndMain.m_arrCommands.begin(), Logic()->m_wndMain.m_arrCommands.end(),
                         u"btn_player"),
              1);
    EXPECT_EQ(WelcomeText(), u"Rowan") << "the player made at the name entry is greeted";
}

TEST_F(GameStates, ACommandStringOfTheBackgroundLevelArrivesAsThatCommand)
{
    ToMenu();
    auto control = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Menu()->FindChild(CGUIWndMain::kBackgroundLevel));
    auto* host = dynamic_cast<QX20::CGUILevel3*>(control.Get());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->PeekLevel(), nullptr);
    auto event = QX20::CRefPtr<QX20::CGCmdStringEvent>::Adopt(new QX20::CGCmdStringEvent);
    // An id the menu does not act on: only the delivery is looked at here.
    event->m_strCmdID.Assign(u"btn_from_level");
    Logic()->m_wndMain.HandleEvent(event.Get());
    EXPECT_TRUE(event->IsProcessed());
    auto other = QX20::CRefPtr<QX20::CGCmdEvent>::Adopt(new QX20::CGCmdEvent);
    Logic()->m_wndMain.HandleEvent(other.Get());
    EXPECT_FALSE(other->IsProcessed());
    Turns(3);
    EXPECT_EQ(std::count(Logic()->m_wndMain.m_arrCommands.begin(), Logic()->m_wndMain.m_arrCommands.end(),
                         u"btn_from_level"),
              1);
}

// A profile of the per-user folder, made current.
CUserProfile* MakeGameStatesPlayer(CMainLogic* logic, const char16_t* name, int difficulty)
{
    CUserProfile* profile = CreateUserProfile(name);
    if (!profile)
        return nullptr;
    profile->m_nGameDifficulty = difficulty;
    profile->Save();
    logic->SetCurrentProfile(profile);
    return profile;
}

TEST_F(GameStates, TheLastPlayerComesBackAndIsGreeted)
{
    ToMenu();
    ASSERT_NE(MakeGameStatesPlayer(Logic(), u"Mira", 1), nullptr);
    EXPECT_EQ(WelcomeText(), u"Mira") << "a switch refreshes the welcome line";
    Stop();
    Start();
    ToMenu();
    ASSERT_NE(Logic()->PeekProfile(), nullptr);
    EXPECT_EQ(std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()), u"Mira");
    EXPECT_EQ(WelcomeText(), u"Mira");
    Turns(3);
    EXPECT_TRUE(Logic()->m_wndMain.m_arrCommands.empty()) << "no player is asked for";
}

TEST_F(GameStates, ADamagedNamedPlayerIsReportedOnceAndLeavesNoPlayer)
{
    // The setting names a player whose profile is not there; the clean-up writes it.
    Logic()->GetSettings()->SetValue(u"CurUserProfile", u"Nobody");
    m_blCloseAtEntry = true;
    Stop();
    Start();
    int boxes = 0;
    bool open = false;
    m_onTurn = [&] {
        const bool now = MessageBoxOpen();
        if (now && !open) {
            ++boxes;
            Key(VK_ESCAPE);
        }
        open = now;
    };
    ToMenu();
    Turns(10);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Logic()->PeekProfile(), nullptr);
    EXPECT_EQ(std::count(Logic()->m_wndMain.m_arrCommands.begin(), Logic()->m_wndMain.m_arrCommands.end(),
                         u"btn_player"),
              1);
}

TEST_F(GameStates, AfterAFailedSoundStartTheMenuSaysSoOnce)
{
    Stop();
    m_beforeStart = [] { AudioSetFailInit(true); };
    Start();
    AudioSetFailInit(false);
    int boxes = 0;
    bool open = false;
    m_onTurn = [&] {
        const bool now = MessageBoxOpen();
        if (now && !open) {
            ++boxes;
            Key(VK_RETURN);
            Key(VK_ESCAPE);
        }
        open = now;
    };
    ToMenu();
    Turns(10);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(Logic()->m_blNoSoundCard);
}

// At the start the player is told which of their files could not be read:
// the player's own, the settings' name of a player no file holds, or the
// settings file itself (kept beside under a new name, or, where it is there
// but does not open just now, left as it is through the whole run).
struct StartReportCase {
    const char* name;
    const char16_t* key;  // the message, or null: the kept settings' text
};

class GameStatesStartReports : public GameStates, public ::testing::WithParamInterface<StartReportCase> {
protected:
    static bool RefuseSettings(const std::u16string& path, void*)
    {
        const std::u16string end = u"/settings.cfg";
        return path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0;
    }
    // The box's text as it shows.
    std::u16string ShownBoxText() const
    {
        auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
        auto label = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(box ? box->FindChild(u"stext_msgbox") : nullptr);
        const char16_t* text = label ? label->GetText() : nullptr;
        return text ? text : u"";
    }
};

TEST_P(GameStatesStartReports, TheStartSaysWhichFileCouldNotBeRead)
{
    const StartReportCase& c = GetParam();
    const std::string mark = c.name;
    const std::string settingsText = "CurUserProfile=Mira\r\nSoundFX=0.1\r\n";
    ToMenu();
    ASSERT_NE(MakeGameStatesPlayer(Logic(), u"Mira", 0), nullptr);
    const std::string playerFile = qxplat::Utf16ToUtf8(Logic()->PeekProfile()->m_strProfileFile.c_str());
    if (mark == "UnknownName")
        Logic()->GetSettings()->SetValue(u"CurUserProfile", u"Mirx");  // the clean-up writes it
    Stop();
    if (mark == "DamagedPlayerFile")
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / playerFile, "broken", 6));
    // Saved by hand as UTF-8 without a mark: not one pair reads.
    if (mark == "UnreadableSettings")
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "settings.cfg", settingsText.data(), settingsText.size()));
    const std::filesystem::path settings = m_dir / "settings.cfg";
    const std::string settingsBytes = qxtest::ReadFileBytes(settings);
    // Its rights taken away (the other ways a file stays shut are the settings' own tests).
    if (mark == "SettingsRefused") {
        qxplat::FileFaults faults;
        faults.pfnMayOpen = &GameStatesStartReports::RefuseSettings;
        qxplat::SetFileFaults(faults);
    }
    Start();
    std::vector<std::u16string> shown;
    OnEachBox([&] { shown.push_back(ShownBoxText()); });
    ToMenu();
    Turns(10);
    const std::u16string expected =
        c.key ? std::u16string(Manager()->GetLocString(c.key))
              : std::u16string(CGUIWndMain::UnreadSettingsText(Menu().Get(), u"settings.cfg.unread").c_str());
    EXPECT_EQ(shown, std::vector<std::u16string>{expected});
    if (mark == "UnreadableSettings") {
        EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "settings.cfg.unread"), settingsText) << "the player's edits are kept";
        EXPECT_TRUE(std::filesystem::exists(m_dir / "settings.cfg")) << "a new file of the settings in use";
    }
    if (mark == "SettingsRefused") {
        // The run ends, its clean-up storing the play time, and the file is as it was.
        Stop();
        qxplat::ClearFileFaults();
        EXPECT_FALSE(settingsBytes.empty());
        EXPECT_TRUE(qxtest::ReadFileBytes(settings) == settingsBytes) << "the player's settings are written over";
    }
}

INSTANTIATE_TEST_SUITE_P(GameStates, GameStatesStartReports,
                         ::testing::Values(StartReportCase{"DamagedPlayerFile", u"CorruptUserFile"},
                                           StartReportCase{"UnknownName", u"msgLastPlayerUnknown"},
                                           StartReportCase{"UnreadableSettings", nullptr},
                                           StartReportCase{"SettingsRefused", u"msgSettingsRefused"}),
                         [](const ::testing::TestParamInfo<StartReportCase>& info) { return std::string(info.param.name); });

// The first player made where nothing can be written plays on, and is told
// once, though both the profile and the settings fail.
TEST_F(GameStates, AFirstPlayerMadeOnAFullDiskPlaysOnAndIsToldOnce)
{
    int boxes = 0;
    bool full = false;
    OnEachBox([&] { ++boxes; },
              [&] {
                  if (!full && IsWindowOpen(u"wnd_entername.wnd")) {
                      full = true;
                      qxplat::FileFaults faults;
                      faults.writeBudget = 0;
                      qxplat::SetFileFaults(faults);
                  }
              });
    ToMenu();
    Turns(30);
    qxplat::ClearFileFaults();
    EXPECT_TRUE(full);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(WelcomeText(), u"Rowan") << "the new player is current";
    EXPECT_EQ(ScanUserProfiles(), 0) << "nothing reached the disk";
    // The next write that works makes the player's file.
    EXPECT_TRUE(Logic()->SaveProfile());
    EXPECT_EQ(ScanUserProfiles(), 1);
}

// Writes that fail before the menu (the start stores the language) are said
// among the menu's own reports, before the name entry opens over them.
TEST_F(GameStates, AStartOnAFullDiskSaysSoBeforeTheNameEntry)
{
    Stop();
    m_beforeStart = [] {
        qxplat::FileFaults faults;
        faults.writeBudget = 0;
        qxplat::SetFileFaults(faults);
    };
    Start();
    std::vector<bool> entryUnderBox;
    OnEachBox([&] { entryUnderBox.push_back(IsWindowOpen(u"wnd_entername.wnd")); });
    ToMenu();
    Turns(30);
    qxplat::ClearFileFaults();
    EXPECT_EQ(entryUnderBox, std::vector<bool>{false}) << "said once, and not hidden under the name entry";
    EXPECT_EQ(WelcomeText(), u"Rowan");
}

TEST_F(GameStates, TheFiveHourAchievementIsQueuedOnlyInItsSecond)
{
    ToMenu();
    CUserProfile* profile = MakeGameStatesPlayer(Logic(), u"Tam", 1);
    ASSERT_NE(profile, nullptr);
    profile->m_fPlayTime = 17990.0f;
    RunFor(1.0f);
    EXPECT_EQ(profile->m_arrPending.GetCount(), 0u);
    profile->m_fPlayTime = 18000.0f;
    Turns(2);
    ASSERT_GE(profile->m_arrPending.GetCount(), 1u);
    EXPECT_EQ(profile->m_arrPending.GetAt(0)->m_nMask, 1 << 15);
    EXPECT_FLOAT_EQ(profile->m_arrPending.GetAt(0)->m_fDelay, 2.0f);
    profile->m_fPlayTime = 18001.0f;
    const uint32_t queued = profile->m_arrPending.GetCount();
    RunFor(1.0f);
    EXPECT_EQ(profile->m_arrPending.GetCount(), queued);
}

TEST_F(GameStates, AScenarioMovieCountsIntoThePlayersMovieTime)
{
    ToMenu();
    CUserProfile* profile = MakeGameStatesPlayer(Logic(), u"Lio", 1);
    ASSERT_NE(profile, nullptr);
    Logic()->SetGameState(c_nGameState_ScenarioMovie);
    EXPECT_FALSE(Menu()) << "the menu closes with its state";
    const float before = profile->m_fMovieTime;
    RunFor(1.0f);
    EXPECT_NEAR(profile->m_fMovieTime - before, 1.0f, 0.15f);
}

TEST_F(GameStates, QueueingRefusesAnEarnedAchievementAndAMissingPlayer)
{
    EXPECT_FALSE(Logic()->QueueAchievement(1 << 3, 2.0f)) << "no player";
    CUserProfile* profile = MakeGameStatesPlayer(Logic(), u"Ode", 1);
    ASSERT_NE(profile, nullptr);
    profile->m_nAchievements = 1u << 3;
    EXPECT_FALSE(Logic()->QueueAchievement(1 << 3, 2.0f));
    EXPECT_TRUE(Logic()->QueueAchievement(1 << 4, 2.0f));
    EXPECT_EQ(profile->m_arrPending.GetCount(), 1u);
}

struct PenaltyCase {
    const char* name;
    bool profile;
    int difficulty;
    bool starts;
};

TEST_F(GameStates, TheMisclickPenaltyStartsAndEndsAsTheDifficultySays)
{
    ToMenu();
    const PenaltyCase cases[] = {
        {"no player", false, 0, false}, {"casual", true, 0, false}, {"advanced", true, 1, true}, {"hard", true, 2, true}};
    QX20::CQXRenderer* renderer = Logic()->PeekRenderer();
    int made = 0;
    for (const PenaltyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.profile) {
            const std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'a' + made++));
            ASSERT_NE(MakeGameStatesPlayer(Logic(), name.c_str(), c.difficulty), nullptr);
        }
        renderer->SetMouseCursor(u"default");
        const QX20::CQXRCursorEntry* arrow = renderer->GetCurrentCursor();
        ASSERT_NE(arrow, nullptr);
        Logic()->m_nMisclicks = 5;
        Logic()->StartMisclickPenalty(300.0f, 200.0f);
        EXPECT_EQ(Logic()->m_blPenalty, c.starts);
        EXPECT_EQ(renderer->IsCursorChangeEnabled(), !c.starts);
        EXPECT_EQ((Manager()->GetModeMask() & QX20::kGUIMode_LevelInput) == 0, c.starts);
        if (!c.starts) {
            EXPECT_EQ(renderer->GetCurrentCursor(), arrow);
            continue;
        }
        EXPECT_EQ(Logic()->m_nMisclicks, 0u);
        const QX20::CQXRCursorEntry* spinner = renderer->GetCurrentCursor();
        EXPECT_NE(spinner, nullptr);
        EXPECT_NE(spinner, arrow) << "the penalty's cursor";
        // A second start while one runs changes nothing.
        Logic()->m_nMisclicks = 5;
        Logic()->StartMisclickPenalty(10.0f, 10.0f);
        EXPECT_EQ(Logic()->m_nMisclicks, 5u);
        renderer->SetMouseCursor(u"default");
        EXPECT_EQ(renderer->GetCurrentCursor(), spinner) << "no cursor change during the penalty";

        Logic()->EndMisclickPenalty();
        EXPECT_FALSE(Logic()->m_blPenalty);
        EXPECT_TRUE(renderer->IsCursorChangeEnabled());
        EXPECT_NE(Manager()->GetModeMask() & QX20::kGUIMode_LevelInput, 0);
        EXPECT_EQ(renderer->GetCurrentCursor(), arrow) << "the default arrow";
        EXPECT_TRUE(Logic()->m_arrInterfaceSounds[1]->IsPlaying()) << "Interface\\cursor_appear";
    }
}

TEST_F(GameStates, ThePenaltyEndsWhenItsEffectReportsItsEnd)
{
    ToMenu();
    ASSERT_NE(MakeGameStatesPlayer(Logic(), u"Fen", 2), nullptr);
    Logic()->StartMisclickPenalty(512.0f, 384.0f);
    ASSERT_TRUE(Logic()->m_blPenalty);
    for (int i = 0; i < 600 && Logic()->m_blPenalty; ++i)
        Logic()->UpdateMisclickPenalty(1.0f / 60.0f);
    EXPECT_FALSE(Logic()->m_blPenalty);
}

} // namespace
