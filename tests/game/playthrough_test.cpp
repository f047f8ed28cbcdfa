// The game played from a new player to a resumed save, through the window's
// message queue on the sample data and a fresh per-user folder: the opening
// skipped, the first player named, the campaign started casual with its intro
// movie, the main level found to its end with an achievement, the story book
// and the loading screen, the second level left by closing the window and
// resumed by a second application object, the campaign's end offering the
// bonus campaign, and the quit from the menu. A damaged save or a damaged
// profile between the two runs costs only what was damaged.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "render/post_effect.h"
#include "game/achievements.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_data_block.h"
#include "gui/gui_str_list.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "hud/gui_level.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/logic_predicate.h"
#include "playthrough_fixture.h"


namespace {

using namespace qxplat;

using playtest::kPlayMainLevel;
constexpr const char16_t* kPlaySecondLevel = u"sample_hunt.dat";
using playtest::kPlayVideoAchievement;
// The mini-game achievements a close-up can bring.
constexpr uint32_t kPlayGameAchievements =
    kAchievementMGNoSkip1 | kAchievementMGNoSkip5 | kAchievementMGNoSkip10 | kAchievementMGNoSkipAll;

// A case's name as its row gives it.
template <class Case>
std::string PlayCaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

class PlayFromNewPlayer : public playtest::Playthrough {
protected:
    // The three items of the level's scene, found one after the other.
    void FindTheItems(const char16_t* level)
    {
        FindItem(level, u"it_key_1", u"key_icon");
        FindItem(level, u"it_gem_1", u"gem_icon");
        FindItem(level, u"it_coin_1", u"coin_icon");
    }
    // The level played through to its completion.
    void HuntThrough(const char16_t* level)
    {
        FindTheItems(level);
        FinishHunt(level, 3);
    }
    // The main level from its start to the second level's start.
    void PlayMainLevel()
    {
        HuntThrough(kPlayMainLevel);
        // The countdown and the fade; the book step opens the story book.
        Then("the story book", [this] { return Settled(u"wnd_story"); },
             [this] {
                 EXPECT_EQ(Level(), nullptr) << "the ended level went";
                 EXPECT_EQ(Logic()->m_nGameState, c_nGameState_StoryBook);
                 ExpectOneCloseUpSolved();
                 auto book = Wnd(u"wnd_story");
                 // The book opens where the player read last: a page is turned either way.
                 const char16_t* turn = nullptr;
                 for (const char16_t* id : {u"btn_right", u"btn_left"}) {
                     auto button = FindDeep(book.Get(), id);
                     if (!turn && button && !(button->GetCtrlStateFlags() & QX20::kGUIState_Disabled))
                         turn = id;
                 }
                 ASSERT_NE(turn, nullptr) << "the book has one page only";
                 m_pageBefore = BookPage();
                 Press(book.Get(), turn);
             });
        Then("the page turned", [this] { return BookPage() != m_pageBefore; }, [this] { CloseTheBook(); });
        Then("the book closed", [this] { return !IsOpen(u"wnd_story"); });
        // The loading screen's step draws its window once and goes on.
        Then("the second level", [this] { return LevelTakesInput(kPlaySecondLevel); },
             [this] { EXPECT_EQ(Logic()->PeekProfile()->m_nMainStep, 4); });
    }
    // The main level's scene and its close-up, each done once and the close-up
    // without the skip, counted once however many turns the level ran on
    // after them: the first of the mini-game achievements is earned, not the
    // ones for five or ten.
    void ExpectOneCloseUpSolved()
    {
        CUserProfile* profile = Logic()->PeekProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->m_nMainScenesDone, 1);
        EXPECT_EQ(profile->m_nMainGamesDone, 1);
        EXPECT_EQ(profile->m_nMainSkipFree, 1);
        EXPECT_EQ(profile->m_nBonusGamesDone + profile->m_nBonusSkipFree, 0);
        uint32_t earned = profile->m_nAchievements;
        for (uint32_t i = 0; i < profile->m_arrPending.GetCount(); ++i)
            earned |= static_cast<uint32_t>(profile->m_arrPending.GetAt(i)->m_nMask);
        EXPECT_EQ(earned & kPlayGameAchievements, kAchievementMGNoSkip1) << std::hex << earned;
    }
    // The page the book shows: its chapter's sheet and title, and where the turning buttons stand.
    std::u16string BookPage() const
    {
        auto book = Wnd(u"wnd_story");
        auto tabs = FindDeep(book.Get(), u"tabctrl_chapters");
        auto* tab = dynamic_cast<QX20::CGUITabControl3*>(tabs.Get());
        std::u16string page = tab && tab->m_strActiveSheetName.c_str() ? tab->m_strActiveSheetName.c_str() : u"";
        auto title = FindDeep(book.Get(), u"stext_chapter");
        page += title && title->GetText() ? title->GetText() : u"";
        for (const char16_t* id : {u"btn_left", u"btn_right"}) {
            auto button = FindDeep(book.Get(), id);
            page += button && (button->GetCtrlStateFlags() & QX20::kGUIState_Disabled) ? u"|off" : u"|on";
        }
        return page;
    }
    // The second level: one item found, then the program window closed.
    void LeaveSecondLevel()
    {
        FindItem(kPlaySecondLevel, u"it_key_1", u"key_icon");
        Then("the window closed", [this] { return LevelTakesInput(kPlaySecondLevel); },
             [this] {
                 // The hand's animation put away: the saved interface state holds it hidden.
                 auto border = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndBorder.GetWnd());
                 auto hand = FindDeep(border.Get(), u"anim_hand");
                 ASSERT_TRUE(hand);
                 hand->ModifyGUICtrlFlags(QX20::kGUICtrl_Visible, 0);
                 PostMessage(Window(), WM_CLOSE, 0, 0);
             });
    }

    // The first run, from the first start to the window closed in the
    // second level; the application stopped, its log clean.
    void FirstRun()
    {
        NewPlayer(u"Anna");
        StartCampaign();
        PlayMainLevel();
        LeaveSecondLevel();
        ASSERT_TRUE(Play("the first run"));
        RunToQuit();
        EXPECT_TRUE(m_blAchievementSeen) << "an achievement showed in the in-game frame";
        EXPECT_TRUE(Logic()->m_blScreenFaded) << "the closing fade";
        CUserProfile* profile = Logic()->PeekProfile();
        ASSERT_NE(profile, nullptr);
        m_profileFile = profile->m_strProfileFile;
        m_saveFile = profile->GetSaveSlot(kPlaySecondLevel)->m_strSaveFile;
        Stop();
        ExpectCleanLog();
    }

    // The achievements page lists the achievement of that bit as earned: its
    // title in gold, in place of its grey goal.
    bool ShelfShows(uint32_t mask) const
    {
        auto back = FindDeep(Wnd(u"wnd_achievements.wnd").Get(), u"level_back");
        auto* host = dynamic_cast<QX20::CGUILevel3*>(back.Get());
        QX20::CGLevel* level = host ? host->PeekLevel() : nullptr;
        if (!level || !level->PeekRootFrame())
            return false;
        auto shelf =
            QX20::CRefPtr<QX20::CGLevelFrame>::Adopt(level->PeekRootFrame()->FindFrame(u"Achievements\\Shelf"));
        int bit = 0;
        while (bit < kAchievementCount && !(mask & (1u << bit)))
            ++bit;
        const std::string n = std::to_string(bit);
        auto shown = [&](const std::string& name) {
            auto object = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(
                shelf ? shelf->FindChild(std::u16string(name.begin(), name.end()).c_str()) : nullptr);
            return object && (object->m_nFlags & QX20::kFlagVisible) != 0;
        };
        return shown("ach_title_" + n) && !shown("ach_goal_" + n);
    }

    // What the main menu's welcome says.
    std::u16string Welcome() const
    {
        auto menu = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndMain.GetWnd());
        auto label = FindDeep(menu.Get(), u"stext_welcome");
        return label && label->GetText() ? label->GetText() : u"";
    }

    std::u16string m_pageBefore;
    QX20::CGString m_profileFile;
    QX20::CGString m_saveFile;
};

TEST_F(PlayFromNewPlayer, FromANewPlayerToAResumedSave)
{
    ASSERT_NO_FATAL_FAILURE(FirstRun());
    const QX20::CGString profileFile = m_profileFile;

    // On disk: the settings naming the player, the profile with the save and
    // its interface state (read once the file layer runs again).
    Start();
    const char16_t* current = Logic()->GetSettings()->GetValue(u"CurUserProfile");
    EXPECT_EQ(std::u16string(current ? current : u""), u"Anna") << "settings.cfg names the player";
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(profileFile.c_str()));
    EXPECT_EQ(std::u16string(stored.m_strPlayerName.c_str()), u"Anna");
    CLevelSaveSlot* slot = stored.GetSaveSlot(kPlaySecondLevel);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
    EXPECT_TRUE(UserFileExists(slot->m_strIndexFile));
    EXPECT_TRUE(std::u16string(slot->m_strIndexFile.c_str()).ends_with(u".gid"));

    // The second run: the player is back, the achievements page shows the
    // close-up's "No Shortcuts" and not "Five Solved" (nor the others still
    // to earn), and play resumes the second level.
    BackInMenu(u"Anna");
    PressInMenu(u"btn_achievements");
    // The movie's achievement is listed once the page's rules have reached it.
    Then("the achievements page",
         [this] { return Settled(u"wnd_achievements.wnd") && ShelfShows(kPlayVideoAchievement); },
         [this] {
             for (int bit = 0; bit < kAchievementCount; ++bit) {
                 const uint32_t mask = 1u << bit;
                 if (mask & kPlayGameAchievements)
                     EXPECT_EQ(ShelfShows(mask), mask == kAchievementMGNoSkip1) << "bit " << bit;
             }
             Press(u"wnd_achievements.wnd", u"btn_ok");
         });
    Then("the achievements page closed", [this] { return !IsOpen(u"wnd_achievements.wnd"); });
    PressInMenu(u"btn_play");
    Then("the second level resumed", [this] { return LevelTakesInput(kPlaySecondLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "the item is still found";
             EXPECT_TRUE(ObjectShown(u"key_icon"));
             EXPECT_EQ(FoundCount(), 1) << "no object was reset";
             auto border = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndBorder.GetWnd());
             auto hand = FindDeep(border.Get(), u"anim_hand");
             ASSERT_TRUE(hand);
             EXPECT_FALSE(hand->GetGUICtrlFlags() & QX20::kGUICtrl_Visible) << "the interface state came back";
         });
    FindItem(kPlaySecondLevel, u"it_gem_1", u"gem_icon");
    FindItem(kPlaySecondLevel, u"it_coin_1", u"coin_icon");
    FinishHunt(kPlaySecondLevel, 3);
    Then("the bonus campaign offered", [this] { return Settled(u"wnd_extras"); },
         [this] {
             EXPECT_TRUE(Logic()->PeekProfile()->m_blMainCompleted);
             EXPECT_TRUE(Logic()->PeekProfile()->m_blBonusOffered);
             Press(u"wnd_extras", u"btn_back");
         });
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("the second run"));
    RunToQuit();
    ExpectCleanLog();
}

// The disk fills as the player goes, is freed and fills again: each failure
// after a write that worked is said once more, where the player sees it (the
// main menu after its fade-in, or a level that plays), never during a
// level's end, a fade or a step, and nothing goes on under the box.
class PlayOnAFillingDisk : public PlayFromNewPlayer {
protected:
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        PlayFromNewPlayer::TearDown();
    }
    static void FillTheDisk()
    {
        qxplat::FileFaults faults;
        faults.writeBudget = 0;
        qxplat::SetFileFaults(faults);
    }
    bool ReportSettled(const char16_t* key = u"msgProgressNotSaved")
    {
        return Settled(CGUIWndMessageBox::kLayout) && BoxSays(key);
    }
    bool BoxSays(const char16_t* key) const
    {
        auto label = FindDeep(Wnd(CGUIWndMessageBox::kLayout).Get(), u"stext_msgbox");
        const char16_t* text = label ? label->GetText() : nullptr;
        return text && Manager() && std::u16string(text) == Manager()->GetLocString(key);
    }
    // The report stands over the screen named, in sight; its OK closes it.
    void ReportSaid(const std::string& where, std::function<bool()> screen,
                    const char16_t* key = u"msgProgressNotSaved")
    {
        Then("said " + where, [this, key] { return ReportSettled(key); },
             [this, where, screen] {
                 EXPECT_TRUE(screen()) << where << ": state " << Logic()->m_nGameState;
                 EXPECT_GE(LitPointsAroundTheBox(), 200) << where << ": the screen behind the box is black";
                 EXPECT_TRUE(BoxStandsOnTop()) << where << ": a window covers the box";
                 ++m_nSaid;
                 Press(CGUIWndMessageBox::kLayout, u"btn_ok");
             });
        Then("closed " + where, [this] { return !IsOpen(CGUIWndMessageBox::kLayout); });
    }
    // A level that plays: in, faded in, not ending.
    bool Plays(const char16_t* level) const
    {
        return Level() && Level()->m_strName.Equals(level) && !Logic()->IsLevelEnding() &&
               Logic()->m_nGameState == c_nGameState_Level;
    }
    // The close-up's last find, the disk filling as the level ends.
    void FinishHuntAsTheDiskFills(const char16_t* level, int foundBefore)
    {
        FinishHunt(level, foundBefore);
        Then("the disk fills as the level ends", [] { return true; }, [] { FillTheDisk(); });
    }
    // Anna's first campaign played through, the disk filling as its last level ends.
    void ToTheCampaignsEndAsTheDiskFills()
    {
        NewPlayer(u"Anna");
        StartCampaign();
        PlayMainLevel();
        FindTheItems(kPlaySecondLevel);
        FinishHuntAsTheDiskFills(kPlaySecondLevel, 3);
    }
    void RoomMade()
    {
        Then("room made", [] { return true; }, [] { qxplat::ClearFileFaults(); });
    }
    void ReadTheBook()
    {
        Then("the story book", [this] { return Settled(u"wnd_story"); }, [this] { CloseTheBook(); });
        Then("the book closed", [this] { return !IsOpen(u"wnd_story"); });
    }
    // The scene's rule of that name also plays the movie in the level's
    // frame when it fires, after its own commands, as a level's script does.
    void PlayMovieOnRule(const char16_t* rule, const char16_t* movie)
    {
        auto scene = QX20::CRefPtr<QX20::CGLevelFrame>::Adopt(Level()->PeekRootFrame()->FindFrame(u"Inventory\\Scene"));
        QX20::CGLogicPredicate* predicate = scene ? scene->FindPredicate(rule) : nullptr;
        ASSERT_NE(predicate, nullptr) << qxplat::Utf16ToUtf8(rule);
        auto event = QX20::CRefPtr<QX20::CGCmdStringEvent>::Adopt(new QX20::CGCmdStringEvent());
        event->m_nFrameAddr = QX20::EGEFA_ToUserHandler;
        event->m_strCmdID.Assign(u"play_movie");
        event->m_strSecondCmdID.Assign(movie);
        predicate->m_arrPredicateEvents.Add(event.Get());
    }
    // settings.cfg is refused every change, as a file of its own made
    // read-only; the player's other files are written.
    static void RefuseTheSettings()
    {
        qxplat::FileFaults faults;
        faults.pfnMayChange = [](qxplat::FileChange, const std::u16string& path, void*) {
            return path.find(u"settings.cfg") == std::u16string::npos;
        };
        qxplat::SetFileFaults(faults);
    }
    // The players' files are refused every change, as files of their own made
    // read-only; the log and the settings are written.
    static void RefuseThePlayersFiles()
    {
        qxplat::FileFaults faults;
        faults.pfnMayChange = [](qxplat::FileChange, const std::u16string& path, void*) {
            return path.find(u".udt") == std::u16string::npos;
        };
        qxplat::SetFileFaults(faults);
    }
    // The extras window offers the bonus campaign at the campaign's end, faded in.
    bool OffersTheBonus() const
    {
        return IsOpen(u"wnd_extras") && Logic()->m_nGameState == c_nGameState_Level && !Level() &&
               !Logic()->m_blScreenFaded && Logic()->PeekFade()->GetState() == QX20::kQXRFadeIdle;
    }
    // Every achievement queued so far has shown (and its write is done).
    bool NothingQueued() const
    {
        const CUserProfile* profile = Logic()->PeekProfile();
        return profile && profile->m_arrPending.GetCount() == 0;
    }
    int m_nSaid = 0;
    std::vector<uint32_t> m_movieUnderTheBox;
};

TEST_F(PlayOnAFillingDisk, EachFailureAfterAWriteThatWorkedIsSaidInSightWithNothingGoingOnUnderIt)
{
    NewPlayer(u"Anna");
    StartCampaign();
    // A find while the disk is full: said in the level.
    Then("the disk fills", [this] { return LevelTakesInput(kPlayMainLevel); }, [] { FillTheDisk(); });
    FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    ReportSaid("in the main level", [this] { return Plays(kPlayMainLevel); });
    // Room made, the finds write their pages; the level ends as the disk
    // fills again: said once the second level plays, after the fade, the
    // book and the loading screen.
    RoomMade();
    FindItem(kPlayMainLevel, u"it_gem_1", u"gem_icon");
    FindItem(kPlayMainLevel, u"it_coin_1", u"coin_icon");
    FinishHuntAsTheDiskFills(kPlayMainLevel, 3);
    ReadTheBook();
    ReportSaid("in the second level", [this] { return Plays(kPlaySecondLevel); });
    // Room made, the second level is left: its save works. Resumed, it ends
    // as the disk fills a third time: the campaign's end is said over the
    // extras window that offers the bonus campaign, once it has faded in, and
    // the window then takes the player's Back as before.
    RoomMade();
    FindItem(kPlaySecondLevel, u"it_key_1", u"key_icon");
    Then("the pause window", [this] { return LevelTakesInput(kPlaySecondLevel); }, [this] { Key(VK_ESCAPE); });
    PressWhenSettled(u"wnd_pause.wnd", u"btn_exit");
    Then("the Leave question", [this] { return Settled(CGUIWndMessageBox::kLayout); },
         [this] {
             EXPECT_TRUE(BoxSays(u"msgQuitLevelLastFailed")) << "the last write failed, and the question says so";
             Press(CGUIWndMessageBox::kLayout, u"btn_yes");
         });
    PressInMenu(u"btn_play");
    FindItem(kPlaySecondLevel, u"it_gem_1", u"gem_icon");
    FindItem(kPlaySecondLevel, u"it_coin_1", u"coin_icon");
    FinishHuntAsTheDiskFills(kPlaySecondLevel, 3);
    ReportSaid("over the bonus offer", [this] { return OffersTheBonus(); });
    PressWhenSettled(u"wnd_extras", u"btn_back");
    RoomMade();
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("the run on a filling disk"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 3);
    EXPECT_EQ(m_boxMoves, std::vector<std::string>{}) << "the game went on under these boxes";
    EXPECT_TRUE(Logic()->PeekProfile()->m_blBonusOffered);
}

// Two players on a disk that fills: a switch away from the player whose
// writes fail asks whether to stay.
class PlayersOnAFillingDisk : public PlayOnAFillingDisk {
protected:
    // Boris is the first player; Anna joins through the players window and plays.
    void BorisThenAnna()
    {
        NewPlayer(u"Boris");
        PressInMenu(u"btn_player");
        PressWhenSettled(u"wnd_players.wnd", u"btn_new");
        Then("Anna's name", [this] { return Settled(u"wnd_entername.wnd"); },
             [this] {
                 Type(u"Anna");
                 Key(VK_RETURN);
             });
        Then("Anna plays", [this] { return MenuIdle() && CurrentPlayer() == u"Anna"; });
    }
    // The players window opened from the menu, the player's row clicked, then OK.
    void PickInTheMenu(const char16_t* player)
    {
        PressInMenu(u"btn_player");
        Then(qxplat::Utf16ToUtf8(player) + "'s row", [this] { return Settled(u"wnd_players.wnd"); },
             [this, player] { PickPlayer(player); });
        Then(qxplat::Utf16ToUtf8(player) + " picked", [this, player] { return PickedPlayer() == player; },
             [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    }
    bool QuestionSettled() { return Settled(CGUIWndMessageBox::kLayout) && BoxSays(u"msgPlayerLeaveUnsaved"); }
    // Anna, after Boris, plays the whole campaign on a full disk: it lives in
    // memory only, and is said once in the main level.
    void AnnaPlaysTheCampaignOnAFullDisk()
    {
        BorisThenAnna();
        StartCampaign();
        Then("the disk fills", [this] { return LevelTakesInput(kPlayMainLevel); }, [] { FillTheDisk(); });
        FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
        ReportSaid("in the main level", [this] { return Plays(kPlayMainLevel); });
        FindItem(kPlayMainLevel, u"it_gem_1", u"gem_icon");
        FindItem(kPlayMainLevel, u"it_coin_1", u"coin_icon");
        FinishHunt(kPlayMainLevel, 3);
        ReadTheBook();
        HuntThrough(kPlaySecondLevel);
        PressWhenSettled(u"wnd_extras", u"btn_back");
    }
    // Boris picked: the question stands over the players window; Escape stays
    // with Anna, and Escape leaves the players window to the menu.
    void AnnaStaysAsBorisIsPicked()
    {
        PickInTheMenu(u"Boris");
        Then("the question", [this] { return QuestionSettled(); },
             [this] {
                 EXPECT_TRUE(IsOpen(u"wnd_players.wnd")) << "the question stands over the players window";
                 Key(VK_ESCAPE);
             });
        Then("the players window again",
             [this] { return !IsOpen(CGUIWndMessageBox::kLayout) && Settled(u"wnd_players.wnd"); },
             [this] {
                 EXPECT_EQ(CurrentPlayer(), u"Anna") << "Escape stays with Anna";
                 EXPECT_TRUE(Logic()->PeekProfile()->m_blMainCompleted) << "with her campaign in memory";
                 Key(VK_ESCAPE);
             });
        Then("Anna in the menu", [this] { return MenuIdle(); },
             [this] {
                 EXPECT_EQ(CurrentPlayer(), u"Anna");
                 EXPECT_EQ(Welcome(), u"Anna");
             });
    }
};

TEST_F(PlayersOnAFillingDisk, PickingAnotherPlayerAsksAndStayingKeepsTheCampaignPlayedOnAFullDisk)
{
    AnnaPlaysTheCampaignOnAFullDisk();
    AnnaStaysAsBorisIsPicked();
    // Room made, the quit's write carries the campaign.
    RoomMade();
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("Anna's campaign on a full disk"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 1);
    EXPECT_EQ(m_boxMoves, std::vector<std::string>{}) << "the game went on under these boxes";
    ASSERT_EQ(m_boxTexts.size(), 3u) << "the report, the question and the exit question";
    EXPECT_EQ(m_boxTexts[1], Manager()->GetLocString(u"msgPlayerLeaveUnsaved"));
    const QX20::CGString annasFile = Logic()->PeekProfile()->m_strProfileFile;
    Stop();

    Start();
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(annasFile.c_str()));
    EXPECT_EQ(std::u16string(stored.m_strPlayerName.c_str()), u"Anna");
    EXPECT_TRUE(stored.m_blMainCompleted) << "the campaign reached Anna's file";
    EXPECT_TRUE(stored.m_blBonusOffered);
    const char16_t* current = Logic()->GetSettings()->GetValue(u"CurUserProfile");
    EXPECT_EQ(std::u16string(current ? current : u""), u"Anna");
}

TEST_F(PlayersOnAFillingDisk, ThePlayerPickedAgainAfterAFailedSwitchIsTheOneAKilledGameStartsWith)
{
    BorisThenAnna();
    // On a full disk Anna picks Boris and switches all the same: the
    // settings still name Anna.
    Then("the disk fills", [this] { return MenuIdle(); }, [] { FillTheDisk(); });
    PickInTheMenu(u"Boris");
    Then("the question", [this] { return QuestionSettled(); },
         [this] { Press(CGUIWndMessageBox::kLayout, u"btn_no"); });
    Then("Boris plays", [this] { return MenuIdle() && CurrentPlayer() == u"Boris"; });
    // Room made, Boris picked again: OK on his own row.
    RoomMade();
    PickInTheMenu(u"Boris");
    Then("Boris in the menu", [this] { return MenuIdle(); },
         [this] { EXPECT_EQ(Welcome(), u"Boris"); });
    ASSERT_TRUE(Play("a switch on a full disk"));
    KilledAndStartedAgain();
    BackInMenu(u"Boris");
    Then("greeted", [] { return true; }, [this] { EXPECT_EQ(Welcome(), u"Boris"); });
    ASSERT_TRUE(Play("the start after the kill"));
}

// The window closed while the switch question stands (the disk full), then
// No: Anna's unsaved game goes as asked. The close then goes on, saying only
// what it loses (settings.cfg, which names Boris, refused too), never that
// the game tries again at a next save.
TEST_F(PlayersOnAFillingDisk, NoToTheQuestionWithACloseHeldPromisesNoLaterSave)
{
    BorisThenAnna();
    Then("the disk fills", [this] { return MenuIdle(); }, [] { FillTheDisk(); });
    PickInTheMenu(u"Boris");
    Then("the window closed over the question", [this] { return QuestionSettled(); },
         [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    Then("No", [this] { return QuestionSettled(); }, [this] { Press(CGUIWndMessageBox::kLayout, u"btn_no"); });
    Then("the close's box", [this] { return ReportSettled(u"msgQuitUnsaved"); },
         [this] {
             EXPECT_EQ(CurrentPlayer(), u"Boris");
             Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    ASSERT_TRUE(Play("No with a close held"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 60));
    for (const std::u16string& text : m_boxTexts)
        EXPECT_NE(text, Manager()->GetLocString(u"msgProgressNotSaved")) << "a box at a close promised a later save";
}

// Anna stayed, her campaign in memory only, the disk still full: a close, or
// Exit and Yes, says before the game ends that what was not saved is lost
// with it; a second close while that box stands ends the game at once.
enum class PlayLeavingWay { Close, Exit, CloseTwice };
struct PlayLeaving {
    const char* name;
    PlayLeavingWay way;
};

class PlayersLeavingUnsaved : public PlayersOnAFillingDisk, public ::testing::WithParamInterface<PlayLeaving> {};

TEST_P(PlayersLeavingUnsaved, TheGameSaysWhatItLosesBeforeItEnds)
{
    AnnaPlaysTheCampaignOnAFullDisk();
    AnnaStaysAsBorisIsPicked();
    if (GetParam().way == PlayLeavingWay::Exit) {
        PressInMenu(u"btn_exit");
        PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    } else {
        Then("the window closed", [this] { return MenuIdle(); }, [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    }
    // The exit question may still scale out as the report opens: the report's own box stands first.
    Then("the report's box", [this] { return BoxSays(u"msgQuitUnsaved"); });
    Then("said as the game ends", [this] { return ReportSettled(u"msgQuitUnsaved"); },
         [this] {
             EXPECT_TRUE(BoxStandsOnTop());
             EXPECT_GE(LitPointsAroundTheBox(), 200) << "the menu is in sight behind the box";
             if (GetParam().way == PlayLeavingWay::CloseTwice)
                 PostMessage(Window(), WM_CLOSE, 0, 0);
             else
                 Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    ASSERT_TRUE(Play("Anna leaving unsaved"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 60)) << "the game ends at once";
    EXPECT_EQ(m_boxTexts.back(), Manager()->GetLocString(u"msgQuitUnsaved"));
}

INSTANTIATE_TEST_SUITE_P(Play, PlayersLeavingUnsaved,
                         ::testing::Values(PlayLeaving{"Close", PlayLeavingWay::Close},
                                           PlayLeaving{"Exit", PlayLeavingWay::Exit},
                                           PlayLeaving{"CloseTwice", PlayLeavingWay::CloseTwice}),
                         PlayCaseName<PlayLeaving>);

// Anna stayed, then room was made: the first write that works after it (OK
// on her own row, or an option changed, each writing settings.cfg) writes
// her file too, so that a game killed right after keeps her campaign.
enum class PlayWriteAfterRoom { OwnRow, Option };
struct PlayRoomMadeWrite {
    const char* name;
    PlayWriteAfterRoom write;
};

class PlayersWritingOnceThereIsRoom : public PlayersOnAFillingDisk,
                                      public ::testing::WithParamInterface<PlayRoomMadeWrite> {};

TEST_P(PlayersWritingOnceThereIsRoom, TheFirstWriteThatWorksKeepsWhatStayingKept)
{
    AnnaPlaysTheCampaignOnAFullDisk();
    AnnaStaysAsBorisIsPicked();
    RoomMade();
    if (GetParam().write == PlayWriteAfterRoom::OwnRow) {
        PickInTheMenu(u"Anna");
    } else {
        PressInMenu(u"btn_options");
        Then("the custom cursor", [this] { return Settled(u"wnd_options.wnd"); },
             [this] { Press(u"wnd_options.wnd", u"chkbox_cursor"); });
        PressWhenSettled(u"wnd_options.wnd", u"btn_ok");
    }
    Then("Anna in the menu", [this] { return MenuIdle(); }, [this] { EXPECT_EQ(Welcome(), u"Anna"); });
    ASSERT_TRUE(Play("a write once room was made"));
    const QX20::CGString annasFile = Logic()->PeekProfile()->m_strProfileFile;
    KilledAndStartedAgain();
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(annasFile.c_str()));
    EXPECT_TRUE(stored.m_blMainCompleted) << "the campaign reached Anna's file";
}

INSTANTIATE_TEST_SUITE_P(Play, PlayersWritingOnceThereIsRoom,
                         ::testing::Values(PlayRoomMadeWrite{"OwnRow", PlayWriteAfterRoom::OwnRow},
                                           PlayRoomMadeWrite{"Option", PlayWriteAfterRoom::Option}),
                         PlayCaseName<PlayRoomMadeWrite>);

// A movie that the level plays inside its frame holds the report as it holds
// the achievements: the box waits for the movie's end and shows over the
// level, which takes the player's clicks again once it is answered.
TEST_F(PlayOnAFillingDisk, AFailureAsALevelPlaysAMovieIsSaidOnceTheMovieIsOver)
{
    NewPlayer(u"Anna");
    StartCampaign();
    Then("the gem's find plays a movie", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] { PlayMovieOnRule(u"find_it_gem_1", u"m0.vs"); });
    FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    // The gem's find writes its page of the book, which fails, then plays the movie.
    Then("the disk fills", [this] { return LevelTakesInput(kPlayMainLevel) && NothingQueued(); },
         [] { FillTheDisk(); });
    Then("it_gem_1", [this] { return LevelTakesInput(kPlayMainLevel); }, [this] { ClickObject(u"it_gem_1"); });
    Then("the level's movie", [this] { return IsOpen(u"wnd_movie.wnd"); },
         [this] { EXPECT_TRUE(Logic()->m_wndBorder.m_blMovieShown); });
    ReportSaid("after the level's movie", [this] {
        return Plays(kPlayMainLevel) && !IsOpen(u"wnd_movie.wnd") && !Logic()->m_wndBorder.m_blMovieShown;
    });
    RoomMade();
    FindItem(kPlayMainLevel, u"it_coin_1", u"coin_icon");
    Then("the window closed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    ASSERT_TRUE(Play("the run through the level's movie"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 1);
    EXPECT_EQ(m_boxesOverMovies, std::vector<std::u16string>{}) << "a box stood over the movie";
    EXPECT_EQ(m_boxMoves, std::vector<std::string>{}) << "the game went on under these boxes";
}

// The window closed while the campaign's end, not saved, is still to be
// said (the extras window offering the bonus campaign fades in) and the
// player's file still refuses it: said over that window once it shows, as
// lost with the game, and then the game goes.
TEST_F(PlayOnAFillingDisk, AFailureStillDueAsTheWindowClosesIsSaidBeforeTheGameGoes)
{
    ToTheCampaignsEndAsTheDiskFills();
    // The log takes its lines again; the player's file is still refused, and
    // the report stays due.
    Then("the window closed as the bonus offer fades in", [this] { return IsOpen(u"wnd_extras"); },
         [this] {
             EXPECT_TRUE(Logic()->m_blScreenFaded) << "the offer is still fading in";
             EXPECT_TRUE(Logic()->m_blWriteReportDue);
             RefuseThePlayersFiles();
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ReportSaid("as the game closes", [this] { return OffersTheBonus() && !Logic()->m_blQuit; }, u"msgQuitUnsaved");
    ASSERT_TRUE(Play("the run to the close"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 1);
    const std::string log = Log();
    const size_t told = log.find("the unsaved progress is told before the game closes");
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_LT(told, log.find("OnGameExit")) << "told before the game's exit";
}

// The same close once room has been made: the player's file is written
// first, nothing is lost and nothing is said; the game goes at once.
TEST_F(PlayOnAFillingDisk, AFailureRepairedBeforeTheCloseIsWrittenAndNotSaid)
{
    ToTheCampaignsEndAsTheDiskFills();
    Then("the window closed as the bonus offer fades in", [this] { return IsOpen(u"wnd_extras"); },
         [this] {
             qxplat::ClearFileFaults();
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the run to the close"));
    RunToQuit();
    EXPECT_EQ(m_boxTexts, std::vector<std::u16string>{}) << "nothing was lost: nothing to say";
    const QX20::CGString file = Logic()->PeekProfile()->m_strProfileFile;
    KilledAndStartedAgain();
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(file.c_str()));
    EXPECT_TRUE(stored.m_blMainCompleted) << "the campaign's end reached the file before the game went";
}

// A failure held while the pause window is over the level (the custom
// cursor chosen in its options while the disk is full) and still due as the
// window closes: the level is saved, and settings.cfg is written again. When
// that works, nothing is lost and the close says nothing; when the file is
// still refused, the box says over the level, before the closing fade, that
// what was not saved is lost: a close never promises a later save.
struct PlaySettingsAtTheClose {
    const char* name;
    bool stillRefused;
};

class PlayClosingWithASettingsFailureDue : public PlayOnAFillingDisk,
                                           public ::testing::WithParamInterface<PlaySettingsAtTheClose> {};

TEST_P(PlayClosingWithASettingsFailureDue, TheCloseSaysOnlyWhatItLoses)
{
    const bool refused = GetParam().stillRefused;
    NewPlayer(u"Anna");
    StartCampaign();
    Then("the pause window", [this] { return LevelTakesInput(kPlayMainLevel); }, [this] { Key(VK_ESCAPE); });
    PressWhenSettled(u"wnd_pause.wnd", u"btn_options");
    Then("the custom cursor as the disk fills", [this] { return Settled(u"wnd_options.wnd"); },
         [this] {
             FillTheDisk();
             Press(u"wnd_options.wnd", u"chkbox_cursor");
         });
    // Room made for the level's save on the way out; settings.cfg still refused, or not.
    Then("the options left", [this] { return Logic()->m_blWriteReportDue; },
         [this, refused] {
             if (refused)
                 RefuseTheSettings();
             else
                 qxplat::ClearFileFaults();
             Press(u"wnd_options.wnd", u"btn_ok");
         });
    std::u16string chosen;
    Then("the window closed", [this] { return Settled(u"wnd_pause.wnd") && !IsOpen(u"wnd_options.wnd"); },
         [this, &chosen] {
             EXPECT_EQ(m_nSaid, 0) << "the pause window held the report";
             const char16_t* cursor = Logic()->GetSettings()->GetValue(u"CustomMouseCursor");
             chosen = cursor ? cursor : u"";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    if (refused)
        ReportSaid("before the closing fade", [this] {
            return Logic()->m_blClosing && Plays(kPlayMainLevel) && !Logic()->m_blScreenFaded &&
                   Logic()->PeekFade()->GetState() == QX20::kQXRFadeIdle;
        }, u"msgQuitUnsaved");
    ASSERT_TRUE(Play("the run to the close"));
    RunToQuit();
    EXPECT_EQ(m_boxTexts.size(), refused ? 1u : 0u) << "only what is lost is said";
    EXPECT_EQ(m_nSaid, refused ? 1 : 0);
    EXPECT_TRUE(Logic()->m_blScreenFaded) << "the closing fade";
    EXPECT_EQ(Log().find("the unsaved progress is told before the game closes") != std::string::npos, refused);
    CUserProfile* profile = Logic()->PeekProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(UserFileExists(profile->GetSaveSlot(kPlayMainLevel)->m_strSaveFile)) << "the level was saved";
    KilledAndStartedAgain();
    const char16_t* cursor = Logic()->GetSettings()->GetValue(u"CustomMouseCursor");
    EXPECT_EQ(std::u16string(cursor ? cursor : u"") == chosen, !refused) << "the cursor chosen reached settings.cfg";
}

INSTANTIATE_TEST_SUITE_P(Play, PlayClosingWithASettingsFailureDue,
                         ::testing::Values(PlaySettingsAtTheClose{"RoomMade", false},
                                           PlaySettingsAtTheClose{"StillRefused", true}),
                         PlayCaseName<PlaySettingsAtTheClose>);

// The window closed on a full disk while a window stands over the level
// (the pause window, its options or achievements, the frame's story book):
// the level's save fails, and the box saying what the close loses stands
// above that window; a second close while it stands ends the game at once.
struct PlayWindowOverTheLevel {
    const char* name;
    const char16_t* open;    // the border's button that opens it, or null: Escape, the pause window
    const char16_t* inPause;  // the pause window's button that opens it over the pause, or null
    const char16_t* window;   // the window that stands on top
};

class PlayClosingOverAWindow : public PlayOnAFillingDisk,
                               public ::testing::WithParamInterface<PlayWindowOverTheLevel> {};

TEST_P(PlayClosingOverAWindow, TheBoxStandsAboveItAndASecondCloseEndsTheGame)
{
    const PlayWindowOverTheLevel& over = GetParam();
    NewPlayer(u"Anna");
    StartCampaign();
    FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    Then("the window over the level", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this, over] {
             if (over.open)
                 Press(Wnd(u"wnd_border.wnd").Get(), over.open);
             else
                 Key(VK_ESCAPE);
         });
    if (over.inPause)
        PressWhenSettled(u"wnd_pause.wnd", over.inPause);
    Then("the disk fills and the window is closed", [this, over] { return Settled(over.window); },
         [this] {
             FillTheDisk();
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    Then("the save's failure", [this] { return BoxSays(u"msgQuitUnsaved"); });
    Then("said above the window", [this] { return ReportSettled(u"msgQuitUnsaved"); },
         [this, over] {
             EXPECT_TRUE(IsOpen(over.window)) << "the box stands over that window";
             EXPECT_TRUE(BoxStandsOnTop()) << "the window covers the box";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the close over the window"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 60)) << "the second close ends the game";
    EXPECT_EQ(m_boxTexts.size(), 1u) << "one box, the close's own";
}

INSTANTIATE_TEST_SUITE_P(Play, PlayClosingOverAWindow,
                         ::testing::Values(PlayWindowOverTheLevel{"Pause", nullptr, nullptr, u"wnd_pause.wnd"},
                                           PlayWindowOverTheLevel{"Options", nullptr, u"btn_options",
                                                                  u"wnd_options.wnd"},
                                           PlayWindowOverTheLevel{"Achievements", nullptr, u"btn_achievements",
                                                                  u"wnd_achievements.wnd"},
                                           PlayWindowOverTheLevel{"Book", u"btn_book", nullptr, u"wnd_story"}),
                         PlayCaseName<PlayWindowOverTheLevel>);

// The window closed while the Leave question stands over the level: the
// level is saved for the close. A further close (the window manager's again,
// or SIGTERM) as the save file is made is no second close: the save
// finishes, the game ends, and the next start's Play resumes every find.
class PlayClosingOverTheLeaveQuestion : public PlayFromNewPlayer {
protected:
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        PlayFromNewPlayer::TearDown();
    }
    // Posts a close as the level's save file (not its interface state) is created, once.
    static bool CloseAsTheSaveIsMade(qxplat::FileChange change, const std::u16string& path, void* context)
    {
        auto* self = static_cast<PlayClosingOverTheLeaveQuestion*>(context);
        const size_t name = path.find_last_of(u"/\\") + 1;
        if (change == qxplat::FileChange::Create && !self->m_blPosted &&
            path.compare(name, 12, u"profile_game") == 0 && path.find(u"profile_game_index") == std::u16string::npos) {
            self->m_blPosted = true;
            PostMessage(self->Window(), WM_CLOSE, 0, 0);
        }
        return true;
    }
    bool m_blPosted = false;
};

TEST_F(PlayClosingOverTheLeaveQuestion, AFurtherCloseAsTheSaveIsMadeNeverCutsItShort)
{
    NewPlayer(u"Anna");
    StartCampaign();
    FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    FindItem(kPlayMainLevel, u"it_gem_1", u"gem_icon");
    Then("the pause window", [this] { return LevelTakesInput(kPlayMainLevel); }, [this] { Key(VK_ESCAPE); });
    PressWhenSettled(u"wnd_pause.wnd", u"btn_exit");
    Then("the window closed over the Leave question", [this] { return Settled(CGUIWndMessageBox::kLayout); },
         [this] {
             qxplat::FileFaults faults;
             faults.pfnBeforeChange = &CloseAsTheSaveIsMade;
             faults.pChangeContext = this;
             qxplat::SetFileFaults(faults);
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the closes over the Leave question"));
    RunToQuit();
    EXPECT_TRUE(m_blPosted) << "no level save was made";
    EXPECT_EQ(Log().find("could not be saved"), std::string::npos) << "the save was cut short";
    EXPECT_EQ(m_boxTexts.size(), 1u) << "the Leave question alone";
    qxplat::ClearFileFaults();
    Stop();
    Start();
    BackInMenu(u"Anna");
    PressInMenu(u"btn_play");
    Then("the level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_EQ(FoundCount(), 2) << "every find came back";
             EXPECT_FALSE(ObjectShown(u"it_gem_1"));
             EXPECT_TRUE(ObjectShown(u"gem_icon"));
         });
    ASSERT_TRUE(Play("the next start"));
}

// The window closed during the intro movie while a failed write is still to
// be said: the box stands over the movie, which waits for its answer (the
// pictures around the box stay as they are), and then the game goes.
TEST_F(PlayOnAFillingDisk, ACloseDuringTheIntroMovieIsSaidOverTheMovieWhichWaits)
{
    NewPlayer(u"Anna");
    PressInMenu(u"btn_play");
    Then("casual as the disk fills", [this] { return Settled(u"wnd_mode.wnd"); },
         [this] {
             FillTheDisk();
             Press(u"wnd_mode.wnd", u"btn_ok");
         });
    Then("the window closed as the intro movie plays",
         [this] { return Settled(u"wnd_movie.wnd") && Logic()->m_blWriteReportDue; },
         [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    Then("the report's box", [this] { return BoxSays(u"msgQuitUnsaved"); });
    Then("said over the movie", [this] { return ReportSettled(u"msgQuitUnsaved"); },
         [this] {
             EXPECT_TRUE(IsOpen(u"wnd_movie.wnd"));
             EXPECT_GE(LitPointsAroundTheBox(), 200) << "the movie is in sight behind the box";
             m_movieUnderTheBox = PointsAroundTheBox();
             m_nStill = 0;
         });
    Then("two seconds of the box", [this] { return ++m_nStill >= 20; },
         [this] {
             EXPECT_EQ(PointsAroundTheBox(), m_movieUnderTheBox) << "the movie played on behind the box";
             Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    ASSERT_TRUE(Play("the close during the intro movie"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 60));
    EXPECT_EQ(m_boxTexts.size(), 1u);
}

// The window closed as the level plays a movie whose second part runs a
// video clip, the disk full: the close's box stands over the movie, which
// waits for its answer, its pictures and its clip's clock held and its sound
// paused, even when the window is made inactive and active again meanwhile.
TEST_F(PlayOnAFillingDisk, ACloseOverALevelsMovieHoldsItsClipAndSoundWhateverTheActivation)
{
    NewPlayer(u"Anna");
    StartCampaign();
    Then("the gem's find plays the clip's movie", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] { PlayMovieOnRule(u"find_it_gem_1", u"showcase_movie.vs"); });
    Then("it_gem_1", [this] { return LevelTakesInput(kPlayMainLevel); }, [this] { ClickObject(u"it_gem_1"); });
    Then("the movie's clip", [this] { return Settled(u"wnd_movie.wnd"); }, [this] { Key(VK_ESCAPE); });
    Then("the disk fills and the window is closed", [this] { return ++m_nStill >= 10; },
         [this] {
             FillTheDisk();
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    Then("said over the movie", [this] { return ReportSettled(u"msgQuitUnsaved"); },
         [this] {
             EXPECT_TRUE(IsOpen(u"wnd_movie.wnd"));
             EXPECT_TRUE(qxplat::AudioIsPaused()) << "the movie's sound plays on behind the box";
             EXPECT_TRUE(Logic()->PeekRenderer()->IsVideoClockHeld()) << "the clip's clock runs on behind the box";
             m_movieUnderTheBox = PointsAroundTheBox();
             PostMessage(Window(), WM_ACTIVATEAPP, 0, 0);
             m_nStill = 0;
         });
    Then("active again", [this] { return ++m_nStill >= 3; },
         [this] {
             PostMessage(Window(), WM_ACTIVATEAPP, 1, 0);
             m_nStill = 0;
         });
    Then("two seconds of the box", [this] { return ++m_nStill >= 20; },
         [this] {
             EXPECT_TRUE(Logic()->m_blAppActive);
             EXPECT_TRUE(qxplat::AudioIsPaused()) << "the activation gave the movie its sound back";
             EXPECT_EQ(PointsAroundTheBox(), m_movieUnderTheBox) << "the movie played on behind the box";
             EXPECT_TRUE(Logic()->PeekRenderer()->IsVideoClockHeld());
             Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    ASSERT_TRUE(Play("the close over the level's movie"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 60));
    EXPECT_EQ(m_boxTexts.size(), 1u);
}

// The window closed while no one sees it (minimised by the window manager,
// or made inactive): the game ends whatever step plays, with no box to wait
// on; in a level the level is saved first when it can be.
struct PlayUnseenClose {
    const char* name;
    bool inLevel;      // else during the intro movie, a failed write due
    bool diskFull;
    bool deactivated;  // else only minimised
};

class PlayClosingUnseen : public PlayOnAFillingDisk, public ::testing::WithParamInterface<PlayUnseenClose> {};

TEST_P(PlayClosingUnseen, TheGameEndsWithNoBoxToWaitOn)
{
    const PlayUnseenClose& close = GetParam();
    NewPlayer(u"Anna");
    PressInMenu(u"btn_play");
    Then("casual", [this] { return Settled(u"wnd_mode.wnd"); },
         [this, close] {
             if (!close.inLevel)
                 FillTheDisk();
             Press(u"wnd_mode.wnd", u"btn_ok");
         });
    if (close.inLevel) {
        Then("the intro movie skipped", [this] { return Settled(u"wnd_movie.wnd"); },
             [this] { Press(u"wnd_movie.wnd", u"btn_x"); });
        FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    }
    Then("minimised and closed",
         [this, close] {
             return close.inLevel ? LevelTakesInput(kPlayMainLevel)
                                  : Settled(u"wnd_movie.wnd") && Logic()->m_blWriteReportDue;
         },
         [this, close] {
             if (close.diskFull)
                 FillTheDisk();
             if (close.deactivated)
                 ShowWindow(Window(), SW_MINIMIZE);
             else
                 qxplat::OnSystemMinimized(Window(), true);
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the unseen close"));
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the game's end", 100)) << "the game ends";
    EXPECT_EQ(m_boxTexts, std::vector<std::u16string>{}) << "a box no one could see";
    if (close.inLevel && !close.diskFull)
        EXPECT_TRUE(UserFileExists(Logic()->PeekProfile()->GetSaveSlot(kPlayMainLevel)->m_strSaveFile))
            << "the level was saved";
}

INSTANTIATE_TEST_SUITE_P(Play, PlayClosingUnseen,
                         ::testing::Values(PlayUnseenClose{"MovieMinimised", false, true, false},
                                           PlayUnseenClose{"MovieInactive", false, true, true},
                                           PlayUnseenClose{"LevelMinimised", true, false, false},
                                           PlayUnseenClose{"LevelInactiveOnAFullDisk", true, true, true}),
                         PlayCaseName<PlayUnseenClose>);

// The menu's options window, whose panel stands above the other windows:
// the custom cursor chosen while the disk is full is said over it, and the
// window then takes the player's OK as before.
TEST_F(PlayOnAFillingDisk, AFailureInTheMenusOptionsIsSaidOverThem)
{
    NewPlayer(u"Anna");
    PressInMenu(u"btn_options");
    Then("the custom cursor as the disk fills", [this] { return Settled(u"wnd_options.wnd"); },
         [this] {
             FillTheDisk();
             Press(u"wnd_options.wnd", u"chkbox_cursor");
         });
    ReportSaid("over the options", [this] {
        return Logic()->m_nGameState == c_nGameState_MainMenu && IsOpen(u"wnd_options.wnd");
    });
    RoomMade();
    PressWhenSettled(u"wnd_options.wnd", u"btn_ok");
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("the options on a full disk"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 1);
}

// Another player chosen while settings.cfg cannot be written: the players
// window scales out as the failure comes, and the box waits for it to be
// gone; it shows over the menu, which then goes on as before.
TEST_F(PlayOnAFillingDisk, AFailureAsAWindowScalesOutIsSaidOnceItHasGone)
{
    NewPlayer(u"Anna");
    PressInMenu(u"btn_player");
    PressWhenSettled(u"wnd_players.wnd", u"btn_new");
    Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
         [this] {
             Type(u"Boris");
             Key(VK_RETURN);
         });
    PressInMenu(u"btn_player");
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); }, [this] { PickPlayer(u"Anna"); });
    Then("Anna picked as settings.cfg is refused", [this] {
        auto list = FindDeep(Wnd(u"wnd_players.wnd").Get(), u"strlist_players");
        auto* strings = dynamic_cast<QX20::CGUIStrList3*>(list.Get());
        const char16_t* picked = strings ? strings->GetCurSelString() : nullptr;
        return picked && std::u16string(picked) == u"Anna";
    }, [this] {
        RefuseTheSettings();
        Press(u"wnd_players.wnd", u"btn_ok");
    });
    ReportSaid("once the players window has gone", [this] {
        return Logic()->m_nGameState == c_nGameState_MainMenu && !IsOpen(u"wnd_players.wnd") &&
               std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()) == u"Anna";
    });
    RoomMade();
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("the switch of players"));
    RunToQuit();
    EXPECT_EQ(m_nSaid, 1);
    EXPECT_EQ(m_boxesOverMovingWindows, std::vector<std::u16string>{}) << "a box opened as a window scaled";
}

// The window closed in the seconds after the main level's last find, while
// its end waits for its achievements: the level counts as ended, its queued
// achievements as earned, and the next start's Play goes on past it.
TEST_F(PlayFromNewPlayer, AWindowClosedAsTheLevelEndsGoesOnPastItAtTheNextPlay)
{
    NewPlayer(u"Anna");
    StartCampaign();
    HuntThrough(kPlayMainLevel);
    Then("the window closed as the level ends", [this] { return Logic()->IsLevelEnding(); },
         [this] {
             ASSERT_GT(Logic()->PeekProfile()->m_arrPending.GetCount(), 0u) << "achievements still wait to show";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the close as the level ends"));
    RunToQuit();
    EXPECT_TRUE(Logic()->m_blScreenFaded) << "the closing fade";
    Stop();
    ExpectCleanLog();

    Start();
    BackInMenu(u"Anna");
    PressInMenu(u"btn_play");
    Then("the story book", [this] { return Settled(u"wnd_story"); },
         [this] {
             EXPECT_EQ(Level(), nullptr) << "the ended level is not played again";
             ExpectOneCloseUpSolved();
             EXPECT_EQ(Logic()->PeekProfile()->m_arrPending.GetCount(), 0u) << "the queued achievements are earned";
             CloseTheBook();
         });
    Then("the second level", [this] { return LevelTakesInput(kPlaySecondLevel); },
         [this] {
             EXPECT_FALSE(UserFileExists(Logic()->PeekProfile()->GetSaveSlot(kPlayMainLevel)->m_strSaveFile))
                 << "nothing of the ended level was saved to come back to";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the next start"));
    RunToQuit();
}

// A level saved after its end had begun, as an older build saved it on a
// close: every find done and its completing rule spent. Resumed, it ends
// again and the campaign goes on.
TEST_F(PlayFromNewPlayer, ALevelSavedAsItEndedEndsAgainWhenResumed)
{
    NewPlayer(u"Anna");
    StartCampaign();
    HuntThrough(kPlayMainLevel);
    Then("saved as it ends", [this] { return Logic()->IsLevelEnding(); },
         [this] {
             // The countdown set aside for the save, as the older build did not look at it.
             const float countdown = Logic()->m_fLevelCompleteTimer;
             Logic()->m_fLevelCompleteTimer = -1.0f;
             EXPECT_TRUE(Logic()->UserSaveCurLevel(false));
             Logic()->m_fLevelCompleteTimer = countdown;
             // Its interface state as the older build wrote it: every block
             // of the first version, the window's too.
             auto border = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndBorder.GetWnd());
             const QX20::CGString gid = Logic()->PeekProfile()->GetSaveSlot(kPlayMainLevel)->m_strIndexFile;
             ASSERT_TRUE(gid.HasText());
             EXPECT_TRUE(QX20::WriteInterfaceStateFile(border.Get(), Utf8ToUtf16(UserPath(gid)).c_str()));
         });
    ASSERT_TRUE(Play("the level saved as it ends"));
    KilledAndStartedAgain();
    BackInMenu(u"Anna");
    PressInMenu(u"btn_play");
    Then("the level resumed as it ended", [this] { return Level() && Level()->m_strName.Equals(kPlayMainLevel); },
         [this] { EXPECT_EQ(FoundCount(), 6) << "every object was found"; });
    Then("the story book", [this] { return Settled(u"wnd_story"); }, [this] { CloseTheBook(); });
    Then("the second level", [this] { return LevelTakesInput(kPlaySecondLevel); },
         [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    ASSERT_TRUE(Play("the resumed start"));
    RunToQuit();
    EXPECT_NE(Log().find("was saved as it ended: it ends again"), std::string::npos);
}

// The profile as far as the damaged save must leave it.
struct PlayProfileFacts {
    int32_t mainStep, difficulty, notes, entries;
    uint32_t achievements;
    std::u16string slots;  // the levels of the main campaign's slots
    bool operator==(const PlayProfileFacts&) const = default;
};

PlayProfileFacts PlayFactsOf(CUserProfile& p)
{
    uint32_t achievements = p.m_nAchievements;
    for (uint32_t i = 0; i < p.m_arrPending.GetCount(); ++i)
        achievements |= static_cast<uint32_t>(p.m_arrPending.GetAt(i)->m_nMask);
    std::u16string slots;
    for (int i = 0; i < p.GetMainSlotCount(); ++i)
        slots += std::u16string(p.GetMainSlot(i)->m_strLevel.c_str()) + u";";
    return {p.m_nMainStep, p.m_nGameDifficulty, p.m_nNotes, p.m_book.m_nEntryCount, achievements, slots};
}

TEST_F(PlayFromNewPlayer, ADamagedSaveStartsTheLevelAfreshAndKeepsTheRest)
{
    ASSERT_NO_FATAL_FAILURE(FirstRun());
    const std::string save = UserPath(m_saveFile);
    const std::string bytes = qxtest::ReadFileBytes(save);
    ASSERT_GT(bytes.size(), 64u);
    ASSERT_TRUE(qxtest::WriteFileBytes(save, bytes.data(), bytes.size() / 2));

    Start();
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(m_profileFile.c_str()));
    const PlayProfileFacts before = PlayFactsOf(stored);
    EXPECT_NE(before.slots.find(kPlayMainLevel), std::u16string::npos) << "the main level has its slot too";
    EXPECT_NE(before.achievements, 0u);
    BackInMenu(u"Anna");
    PressInMenu(u"btn_play");
    Then("the second level afresh", [this] { return LevelTakesInput(kPlaySecondLevel); },
         [this, before] {
             EXPECT_TRUE(ObjectShown(u"it_key_1")) << "the level starts from its file";
             EXPECT_EQ(FoundCount(), 0);
             CUserProfile* profile = Logic()->PeekProfile();
             EXPECT_EQ(PlayFactsOf(*profile), before) << "the profile keeps everything else";
             EXPECT_FALSE(profile->GetSaveSlot(kPlaySecondLevel)->m_strSaveFile.Equals(m_saveFile.c_str()))
                 << "the damaged save is forgotten";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the run after the damage"));
    RunToQuit();
    const std::string log = Log();
    EXPECT_NE(log.find("cannot be read: it is dropped, the level starts afresh"), std::string::npos) << log;
    ExpectCleanLog({"cannot be read: it is dropped"});
}

class PlayTwoPlayers : public PlayFromNewPlayer {};

TEST_F(PlayTwoPlayers, ADamagedCurrentPlayerLeavesTheOtherPlayingOn)
{
    ASSERT_NO_FATAL_FAILURE(IntoTheMainLevelAndClosed(u"Anna"));
    Stop();

    // Boris joins through the players window, becomes the current player and leaves.
    Start();
    BackInMenu(u"Anna");
    PressInMenu(u"btn_player");
    PressWhenSettled(u"wnd_players.wnd", u"btn_new");
    Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
         [this] {
             Type(u"Boris");
             Key(VK_RETURN);
         });
    Then("Boris", [this] {
        return MenuIdle() && Logic()->PeekProfile() &&
               std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()) == u"Boris";
    });
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("Boris joining"));
    RunToQuit();
    const std::string damaged = UserPath(Logic()->PeekProfile()->m_strProfileFile);
    Stop();
    ExpectCleanLog();

    // Boris's file damaged: the start warns once, no player is current, Anna plays on.
    const std::string bytes = qxtest::ReadFileBytes(damaged);
    ASSERT_GT(bytes.size(), 16u);
    const std::string cut = bytes.substr(0, bytes.size() / 3);
    ASSERT_TRUE(qxtest::WriteFileBytes(damaged, cut.data(), cut.size()));
    m_boxTexts.clear();
    Start();
    SkipOpening();
    Then("the warning", [this] { return Settled(CGUIWndMessageBox::kLayout); },
         [this] {
             EXPECT_EQ(Logic()->PeekProfile(), nullptr) << "no player is current";
             Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this] {
             EXPECT_EQ(Logic()->PeekProfile(), nullptr) << "no player is current";
             PickPlayer(u"Anna");
         });
    Then("Anna picked", [this] { return Picked(u"Anna"); }, [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    BackInMenu(u"Anna");
    PressInMenu(u"btn_play");
    Then("Anna's level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "the item is still found";
             EXPECT_EQ(FoundCount(), 1);
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("Anna playing on"));
    RunToQuit();
    ASSERT_EQ(m_boxTexts.size(), 1u) << "one warning";
    EXPECT_EQ(m_boxTexts[0], u"The last player's file could not be read.");
    EXPECT_EQ(qxtest::ReadFileBytes(damaged), cut) << "the damaged file stays as it was";
    ExpectCleanLog({"Refused profile file"});
}


// A player's file that cannot be read at one start: its bytes do not arrive
// (a device error), or it does not open at all (its rights taken away).
class PlayUnreadPlayer : public PlayTwoPlayers {
protected:
    // The first start, the player named, then the quit from the menu.
    void NamedAndGone(const std::u16string& name)
    {
        NewPlayer(name);
        QuitFromMenu();
    }
    // The row's ink in the last frame drawn: which of its points inside the
    // selection's frame are lit (the back is dark, every text colour bright).
    std::vector<bool> RowInk(int row) const
    {
        using namespace qxplat;
        std::vector<bool> ink;
        auto strings = PlayersList();
        QX20::CQXRenderer* renderer = Logic() ? Logic()->PeekRenderer() : nullptr;
        GfxSurface* back = nullptr;
        if (!strings || !renderer ||
            FAILED(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return ink;
        const QX20::CGRect r = RowRect(*strings, row);
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            constexpr int kFrame = 3;
            for (int y = static_cast<int>(r.top) + kFrame; y < static_cast<int>(r.bottom) - kFrame; ++y) {
                const auto* line = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
                for (int x = static_cast<int>(r.left) + kFrame; x < static_cast<int>(r.right) - kFrame; ++x) {
                    const uint32_t argb = reinterpret_cast<const uint32_t*>(line)[x];
                    ink.push_back(std::max({(argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu}) > 0x80u);
                }
            }
            back->UnlockRect();
        }
        back->Release();
        return ink;
    }
    // A start whose last player does not read: its warning answered, a player named in the entry that follows.
    void UnreadAtTheStartNamed(const std::u16string& name)
    {
        SkipOpening();
        PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_ok");
        Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
             [this, name] {
                 Type(name);
                 Key(VK_RETURN);
             });
    }
};

// Peggy's file does not read at one start, and the player makes Peggy again:
// from then on each Peggy has her own row, told apart on screen by when she
// last played; each row plays its own Peggy, and deleting one leaves the
// other with her saved level.
TEST_F(PlayUnreadPlayer, ANamesakeMadeWhileTheFileDidNotReadIsAPlayerOfHerOwn)
{
    ASSERT_NO_FATAL_FAILURE(SavedInTheMainLevel(u"Peggy"));
    const QX20::CGString first = m_savedProfile, save = m_savedLevel, index = m_savedIndex;

    // Her file does not read: the start says so, and the player names Peggy again.
    ShutOut(first, false);
    Start();
    UnreadAtTheStartNamed(u"Peggy");
    Then("the new Peggy", [this, first] { return MenuIdle() && Logic()->PeekProfile() && CurrentFile() != first.c_str(); });
    QuitFromMenu();
    ASSERT_TRUE(Play("the new Peggy's run"));
    RunToQuit();
    const QX20::CGString second = Logic()->PeekProfile()->m_strProfileFile;
    Stop();
    qxplat::ClearFileFaults();
    ASSERT_FALSE(m_boxTexts.empty());
    ASSERT_EQ(m_boxTexts[0], u"The last player's file could not be read.");

    // Days pass between the plays: each row shows its own day.
    const std::u16string firstRow = u"Peggy (2025-03-04 05:06)", secondRow = u"Peggy (2025-08-09 10:11)";
    auto daysPass = [this, first, second] { DaysPass(first, second); };
    // A row picked in the players window, then OK.
    auto pick = [this](const std::u16string& row) {
        PressInMenu(u"btn_player");
        Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
             [this, row] { PickPlayer(row.c_str()); });
        Then("picked", [this, row] { return Picked(row.c_str()); }, [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    };

    // The file reads again: the new Peggy is the last player; the list has
    // a row for each Peggy, and the rows look unlike.
    Start();
    BackInMenu(u"Peggy");
    Then("the new Peggy is back", [] { return true; },
         [this, second] { EXPECT_EQ(CurrentFile(), second.c_str()) << "the last player is the file last played"; });
    daysPass();
    PressInMenu(u"btn_player");
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this, firstRow, secondRow] {
             std::vector<std::u16string> rows = Rows();
             std::sort(rows.begin(), rows.end());
             EXPECT_EQ(rows, (std::vector<std::u16string>{firstRow, secondRow}));
             ASSERT_EQ(Rows().size(), 2u);
             const std::vector<bool> ink0 = RowInk(0), ink1 = RowInk(1);
             EXPECT_GT(std::count(ink0.begin(), ink0.end(), true), 0) << "the row shows nothing";
             EXPECT_NE(ink0, ink1) << "the two rows look alike on screen";
             EXPECT_TRUE(Picked(secondRow.c_str())) << "the current Peggy's own row is selected";
             Key(VK_ESCAPE);
         });
    // The first Peggy's row plays her: her level resumes where she left it.
    pick(firstRow);
    Then("the first Peggy", [this, first] { return MenuIdle() && CurrentFile() == first.c_str(); });
    PressInMenu(u"btn_play");
    Then("her level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "the item is still found";
             EXPECT_EQ(FoundCount(), 1);
         });
    LeaveToMenu(kPlayMainLevel);
    // The second row plays the new Peggy, from the start.
    daysPass();
    pick(secondRow);
    Then("the new Peggy", [this, second] { return MenuIdle() && CurrentFile() == second.c_str(); });
    StartCampaign();
    Then("her level from its start", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_TRUE(ObjectShown(u"it_key_1"));
             EXPECT_EQ(FoundCount(), 0);
         });
    LeaveToMenu(kPlayMainLevel);
    // The new Peggy deleted: the first keeps her file and her saved level.
    daysPass();
    PressInMenu(u"btn_player");
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this, secondRow] { PickPlayer(secondRow.c_str()); });
    Then("picked", [this, secondRow] { return Picked(secondRow.c_str()); },
         [this] { Press(u"wnd_players.wnd", u"btn_del"); });
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    Then("one Peggy left", [this] { return Settled(u"wnd_players.wnd") && Rows().size() == 1; },
         [this] {
             EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Peggy"}) << "a name of her own shows alone";
             PickPlayer(u"Peggy");
         });
    Then("picked", [this] { return Picked(u"Peggy"); }, [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    Then("the first Peggy", [this, first] { return MenuIdle() && CurrentFile() == first.c_str(); });
    PressInMenu(u"btn_play");
    Then("her level resumed again", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1"));
             EXPECT_EQ(FoundCount(), 1);
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("the two Peggys"));
    RunToQuit();
    EXPECT_TRUE(UserFileExists(first));
    EXPECT_FALSE(UserFileExists(second));
    CUserProfile kept;
    ASSERT_TRUE(kept.Load(first.c_str()));
    EXPECT_TRUE(UserFileExists(kept.GetSaveSlot(kPlayMainLevel)->m_strSaveFile)) << "her level is saved";
    ASSERT_GE(m_boxTexts.size(), 2u);
    EXPECT_EQ(m_boxTexts[m_boxTexts.size() - 1], u"Delete the player \"" + secondRow + u"\"?");
    ExpectCleanLog({"Refused profile file"});
}

// A start that cannot read the last player's file leaves her the last
// player: once the file reads again she is greeted by name, unless another
// player was chosen or made in that run.
struct UnreadLastPlayerCase {
    const char* name;
    bool refuseOpen;  // else the read fails
    bool another;     // Anna is there too: the players window shows her, and is closed without a choice
};

class PlayUnreadLastPlayer : public PlayUnreadPlayer, public ::testing::WithParamInterface<UnreadLastPlayerCase> {};

TEST_P(PlayUnreadLastPlayer, SheIsGreetedOnceHerFileReadsAgain)
{
    const UnreadLastPlayerCase& c = GetParam();
    if (c.another) {
        NewPlayer(u"Anna");
        PressInMenu(u"btn_player");
        PressWhenSettled(u"wnd_players.wnd", u"btn_new");
        Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
             [this] {
                 Type(u"Peggy");
                 Key(VK_RETURN);
             });
        QuitFromMenu();
    } else {
        NamedAndGone(u"Peggy");
    }
    ASSERT_TRUE(Play("Peggy's run"));
    RunToQuit();
    const QX20::CGString peggy = Logic()->PeekProfile()->m_strProfileFile;
    ASSERT_EQ(std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()), u"Peggy");
    Stop();

    // Her file does not read: the box, then the window that asks for a player,
    // left without one.
    ShutOut(peggy, c.refuseOpen);
    Start();
    SkipOpening();
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_ok");
    if (c.another) {
        Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
             [this] {
                 EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Anna"});
                 Key(VK_ESCAPE);
             });
        Then("the menu without a player", [this] { return MenuIdle() && !Logic()->PeekProfile(); });
        QuitFromMenu();
    } else {
        Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
             [this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    }
    ASSERT_TRUE(Play("the run without her"));
    RunToQuit();
    Stop();
    qxplat::ClearFileFaults();

    // It reads again: Peggy is greeted, nothing asks for a player.
    m_boxTexts.clear();
    Start();
    SkipOpening();
    Then("the menu", [this] { return MenuIdle(); },
         [this, peggy] {
             EXPECT_EQ(CurrentFile(), peggy.c_str());
             EXPECT_EQ(Welcome(), u"Peggy");
         });
    Then("a while on", [this] { return MenuIdle(); },
         [this] {
             EXPECT_FALSE(IsOpen(u"wnd_players.wnd"));
             EXPECT_EQ(Welcome(), u"Peggy");
         });
    QuitFromMenu();
    ASSERT_TRUE(Play("her run"));
    RunToQuit();
    EXPECT_EQ(m_boxTexts, std::vector<std::u16string>{Manager() ? Manager()->GetLocString(u"msgExitQuestion") : u""})
        << "only the quit's question";
}

INSTANTIATE_TEST_SUITE_P(Play, PlayUnreadLastPlayer,
                         ::testing::Values(UnreadLastPlayerCase{"ReadFails", false, false},
                                           UnreadLastPlayerCase{"OpenRefused", true, false},
                                           UnreadLastPlayerCase{"AnotherPlayerLeftUnchosen", false, true}),
                         PlayCaseName<UnreadLastPlayerCase>);


// ---- more profile files than the players window has rows, and a player
// made on a full disk: the window keeps the current player and lets no
// player be made who would find no row.

// The profile files of the per-user folder, whether they read or not.
int PlayProfileFiles(const std::string& dir)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file() && entry.path().extension() == ".udt";
    return files;
}

class PlayersBeyondTheRows : public PlayUnreadPlayer {
protected:
    // Another player named through the players window's New, from the menu.
    void NewInTheMenu(const std::u16string& name)
    {
        PressInMenu(u"btn_player");
        PressWhenSettled(u"wnd_players.wnd", u"btn_new");
        Then(qxplat::Utf16ToUtf8(name.c_str()) + "'s name", [this] { return Settled(u"wnd_entername.wnd"); },
             [this, name] {
                 Type(name);
                 Key(VK_RETURN);
             });
        Then(qxplat::Utf16ToUtf8(name.c_str()) + " plays",
             [this, name] { return MenuIdle() && CurrentPlayer() == name; });
    }
    // No profile file reads at this start (a device error on each).
    static void ShutOutEveryProfile()
    {
        qxplat::FileFaults faults;
        faults.pfnMayRead = [](const std::u16string& path, void*) { return !path.ends_with(u".udt"); };
        qxplat::SetFileFaults(faults);
    }
    std::u16string BoxText() const
    {
        auto label = FindDeep(Wnd(CGUIWndMessageBox::kLayout).Get(), u"stext_msgbox");
        return label && label->GetText() ? label->GetText() : u"";
    }
};

// Five players; at one start none of their files reads, so the first player
// is made all the same: Peggy, the sixth file. Next start she is greeted, and
// the players window shows the five older rows, none of them selected: OK
// keeps her. New is refused, saying that some files are not shown, and makes
// no file.
TEST_F(PlayersBeyondTheRows, OkOnTheWindowAsItOpensKeepsThePlayerWithoutARow)
{
    NewPlayer(u"Bob");
    for (const char16_t* name : {u"Carol", u"Dave", u"Eve", u"Frank"})
        NewInTheMenu(name);
    QuitFromMenu();
    ASSERT_TRUE(Play("five players"));
    RunToQuit();
    Stop();
    ASSERT_EQ(PlayProfileFiles(m_dir.Path()), 5);

    ShutOutEveryProfile();
    Start();
    UnreadAtTheStartNamed(u"Peggy");
    Then("Peggy plays", [this] { return MenuIdle() && CurrentPlayer() == u"Peggy"; });
    QuitFromMenu();
    ASSERT_TRUE(Play("Peggy made while no file read"));
    RunToQuit();
    const std::u16string peggy = CurrentFile();
    Stop();
    qxplat::ClearFileFaults();
    ASSERT_EQ(PlayProfileFiles(m_dir.Path()), 6);

    m_boxTexts.clear();
    Start();
    BackInMenu(u"Peggy");
    PressInMenu(u"btn_player");
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this] {
             EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Bob", u"Carol", u"Dave", u"Eve", u"Frank"}));
             EXPECT_EQ(PickedPlayer(), u"") << "a row is selected for Peggy, who has none";
             Press(u"wnd_players.wnd", u"btn_new");
         });
    Then("the refusal", [this] { return Settled(CGUIWndMessageBox::kLayout); },
         [this] {
             EXPECT_EQ(BoxText(), Manager()->GetLocString(u"TooManyUsersNotShown"));
             Press(CGUIWndMessageBox::kLayout, u"btn_ok");
         });
    Then("the players window again",
         [this] { return !IsOpen(CGUIWndMessageBox::kLayout) && Settled(u"wnd_players.wnd"); },
         [this] {
             EXPECT_FALSE(IsOpen(u"wnd_entername.wnd"));
             EXPECT_EQ(PickedPlayer(), u"");
             Press(u"wnd_players.wnd", u"btn_ok");
         });
    Then("Peggy kept", [this] { return MenuIdle(); },
         [this, peggy] {
             EXPECT_EQ(CurrentFile(), peggy);
             EXPECT_EQ(Welcome(), u"Peggy");
         });
    QuitFromMenu();
    ASSERT_TRUE(Play("the window beyond its rows"));
    RunToQuit();
    EXPECT_EQ(PlayProfileFiles(m_dir.Path()), 6) << "the refused New made a file";
    const char16_t* stored = Logic()->GetSettings()->GetValue(u"CurUserProfileFile");
    EXPECT_EQ(std::u16string(stored ? stored : u""), peggy);
}

// The first player is made on a full disk: she plays without a file, so the
// players window has no row for her. New, and the question about her going
// answered Yes (stay): the name entry does not open again. New again, the
// entry cancelled: it does not open again either.
TEST_F(PlayersOnAFillingDisk, StayingWithAPlayerMadeOnAFullDiskOpensNoFurtherNameEntry)
{
    SkipOpening();
    Then("Anna's name on a full disk", [this] { return Settled(u"wnd_entername.wnd"); },
         [this] {
             FillTheDisk();
             Type(u"Anna");
             Key(VK_RETURN);
         });
    ReportSaid("in the menu", [this] { return Logic()->m_nGameState == c_nGameState_MainMenu; });
    Then("Anna plays", [this] { return MenuIdle() && CurrentPlayer() == u"Anna"; });
    PressInMenu(u"btn_player");
    Then("no row", [this] { return Settled(u"wnd_players.wnd"); },
         [this] {
             EXPECT_EQ(Rows(), std::vector<std::u16string>{});
             Press(u"wnd_players.wnd", u"btn_new");
         });
    Then("Boris's name", [this] { return Settled(u"wnd_entername.wnd"); },
         [this] {
             Type(u"Boris");
             Key(VK_RETURN);
         });
    Then("the question", [this] { return QuestionSettled(); },
         [this] { Press(CGUIWndMessageBox::kLayout, u"btn_yes"); });
    // The players window stands for a while: no entry opens over it.
    bool entryAgain = false;
    auto windowStands = [this, &entryAgain] {
        entryAgain = entryAgain || IsOpen(u"wnd_entername.wnd");
        return !IsOpen(CGUIWndMessageBox::kLayout) && Settled(u"wnd_players.wnd");
    };
    Then("stayed", windowStands,
         [this, &entryAgain] {
             EXPECT_FALSE(entryAgain) << "the name entry opened again after the stay";
             EXPECT_EQ(CurrentPlayer(), u"Anna");
             Press(u"wnd_players.wnd", u"btn_new");
         });
    Then("the name entry cancelled", [this] { return Settled(u"wnd_entername.wnd"); },
         [this] { Press(u"wnd_entername.wnd", u"btn_no"); });
    Then("the name entry gone", [this] { return !IsOpen(u"wnd_entername.wnd"); }, [&entryAgain] { entryAgain = false; });
    Then("cancelled", windowStands,
         [this, &entryAgain] {
             EXPECT_FALSE(entryAgain) << "the name entry opened again after the cancel";
             Key(VK_ESCAPE);
         });
    Then("Anna in the menu", [this] { return MenuIdle(); },
         [this] {
             EXPECT_EQ(CurrentPlayer(), u"Anna");
             EXPECT_EQ(Welcome(), u"Anna");
         });
    RoomMade();
    PressInMenu(u"btn_exit");
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    ASSERT_TRUE(Play("a player made on a full disk"));
    RunToQuit();
    EXPECT_EQ(std::count(m_boxTexts.begin(), m_boxTexts.end(), Manager()->GetLocString(u"msgPlayerLeaveUnsaved")), 1);
    EXPECT_EQ(m_boxMoves, std::vector<std::string>{}) << "the game went on under these boxes";
}

// A player's file copied by hand under another profile name shares her saved
// level: the copy played and its level left, then the copy's row deleted,
// leave the original her save; she resumes her level where she left it, and
// no box says her save could not be read.
class PlayCopiedPlayer : public PlayUnreadPlayer {};

TEST_F(PlayCopiedPlayer, APlayerFileCopiedByHandLeavesTheOriginalHerSave)
{
    ASSERT_NO_FATAL_FAILURE(SavedInTheMainLevel(u"Anna"));
    const QX20::CGString first = m_savedProfile, save = m_savedLevel, index = m_savedIndex;
    const QX20::CGString copy(u"Profile_copy.udt");
    std::filesystem::copy_file(UserPath(first), UserPath(copy));

    // The two files' rows told apart by when each last played.
    const std::u16string firstRow = u"Anna (2025-03-04 05:06)", copyRow = u"Anna (2025-08-09 10:11)";
    auto playersWindow = [this, first, copy] {
        DaysPass(first, copy);
        PressInMenu(u"btn_player");
    };
    Start();
    BackInMenu(u"Anna");
    // The copy played: its level resumes from the save they share, and is left.
    playersWindow();
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this, copyRow] { PickPlayer(copyRow.c_str()); });
    Then("the copy picked", [this, copyRow] { return Picked(copyRow.c_str()); },
         [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    Then("the copy", [this, copy] { return MenuIdle() && CurrentFile() == copy.c_str(); });
    PressInMenu(u"btn_play");
    Then("the copy's level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] { EXPECT_EQ(FoundCount(), 1); });
    LeaveToMenu(kPlayMainLevel);
    // The copy's row deleted; the original picked from the one row left.
    playersWindow();
    Then("the players window again", [this] { return Settled(u"wnd_players.wnd"); },
         [this, copyRow] { PickPlayer(copyRow.c_str()); });
    Then("the copy picked again", [this, copyRow] { return Picked(copyRow.c_str()); },
         [this] { Press(u"wnd_players.wnd", u"btn_del"); });
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    Then("one Anna left", [this] { return Settled(u"wnd_players.wnd") && Rows().size() == 1; },
         [this] {
             EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Anna"});
             PickPlayer(u"Anna");
         });
    Then("Anna picked", [this] { return Picked(u"Anna"); }, [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    Then("the original Anna", [this, first] { return MenuIdle() && CurrentFile() == first.c_str(); });
    PressInMenu(u"btn_play");
    Then("her level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "the item is still found";
             EXPECT_EQ(FoundCount(), 1) << "the level started afresh";
             PostMessage(Window(), WM_CLOSE, 0, 0);
         });
    EXPECT_TRUE(Play("the copy and the original"));
    const std::u16string lost = Manager() ? Manager()->GetLocString(u"msgSaveLost") : u"";
    RunToQuit();
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(std::count(m_boxTexts.begin(), m_boxTexts.end(), lost), 0) << "a box said the save could not be read";
    EXPECT_NE(std::count(m_boxTexts.begin(), m_boxTexts.end(), u"Delete the player \"" + copyRow + u"\"?"), 0);
    EXPECT_FALSE(UserFileExists(copy));
    CUserProfile kept;
    ASSERT_TRUE(kept.Load(first.c_str()));
    EXPECT_TRUE(UserFileExists(kept.GetSaveSlot(kPlayMainLevel)->m_strSaveFile)) << "her level is saved";
    ExpectCleanLog();
}

} // namespace
