// The application object as the level's client: command strings against the
// profile's fields and the achievements they queue, the queue shown one at a
// time where it may show, misclicks and their penalty, autosaves, and the save
// of the running level with its files and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "game/achievements.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_variable.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_resources.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace qxplat;
using namespace scenariotest;

// Builds a mask with only bit n set, for example ClientBit(12) is 0x1000; n is kept within 0 to 31
// here, since ClientBit(31) is the highest bit used and a shift by 32 would be undefined.
constexpr uint32_t ClientBit(int n) { return 1u << n; }

// Scenario application with the hunt level running and one scene listed for achievements. Its
// helpers send command strings the way the level's rules do, read the pending achievement queue as
// one mask, and reload the profile from disk so that tests can check what reached the file.
class LevelClient : public ScenarioApp {
public:
    // Lets the queue-wait cases, which only hold a LevelClient&, replace the listed scenes after
    // SetUp has run.
    void AchievementScenesFor(const std::u16string& text) { AchievementScenes(text); }

protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        // If the base setup already failed fatally, the hunt is not started on a broken
        // application.
        if (HasFatalFailure())
            return;
        // Lists the Inventory\Scene path with the value 1; the queue-wait case TheSceneIsNotListed
        // shows that, with another list, a due achievement waits.
        AchievementScenes(u"Inventory\\Scene\\=1\n");
        // A fatal failure while starting the hunt ends SetUp, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(StartHunt());
    }

    // A command string as the level's rules send it to the client.
    bool Send(const char16_t* command, const char16_t* argument = nullptr, const char16_t* objectId = nullptr)
    {
        // The event is adopted, so it is released when Send returns. HandleEvent runs
        // synchronously, and the processed flag is read afterwards as the client's answer: true
        // means the client took the command.
        auto event = CRefPtr<CGCmdStringEvent>::Adopt(new CGCmdStringEvent());
        event->m_strCmdID.Assign(command);
        if (argument)
            event->m_strSecondCmdID.Assign(argument);
        if (objectId)
            event->m_strLOID.Assign(objectId);
        m_logic.HandleEvent(event.Get());
        return event->IsProcessed();
    }

    // ORs together the masks of every pending entry. Order and duplicates are lost: entries of
    // 0x1, 0x4 and 0x4 give 0x5.
    uint32_t Queued() const
    {
        uint32_t mask = 0;
        for (uint32_t i = 0; i < Profile().m_arrPending.GetCount(); ++i)
            mask |= static_cast<uint32_t>(Profile().m_arrPending.GetAt(i)->m_nMask);
        return mask;
    }

    // Reads Profile_1.udt into a fresh profile, so a check sees the saved state rather than
    // memory. A failed load is reported as a test failure, but the empty profile is still
    // returned.
    std::unique_ptr<CUserProfile> Stored() const
    {
        auto stored = std::make_unique<CUserProfile>();
        EXPECT_TRUE(stored->Load(u"Profile_1.udt"));
        return stored;
    }
};

// ---------------------------------------------------------------- commands

struct ClientCommandCase {
    // Used as the test's name suffix through the name generator at the end of the instantiation.
    const char* name;
    // The running level's name; it decides which counters move (main for kClientMain, bonus for
    // kClientBonus, neither otherwise).
    const char16_t* level;
    const char16_t* command;
    const char16_t* argument;
    // Runs before the profile is saved, so the setup is already on disk before the command is
    // sent.
    std::function<void(CUserProfile&)> before;
    // Checked twice, first against memory and then against the reloaded file.
    std::function<void(const CUserProfile&)> after;
    // The expected OR of all the pending masks after the command.
    uint32_t queued;
};

class LevelClientCommands : public LevelClient, public ::testing::WithParamInterface<ClientCommandCase> {};

TEST_P(LevelClientCommands, CommandsKeepTheStatisticsAndQueueAchievements)
{
    const ClientCommandCase& c = GetParam();
    // The name is compared exactly, as the CaseMattersForCounters case shows.
    Level()->m_strName.Assign(c.level);
    if (c.before)
        c.before(Profile());
    // Saving first means any change found in the reloaded file must have been written by the
    // command, not by the before step.
    ASSERT_TRUE(Profile().Save());
    EXPECT_TRUE(Send(c.command, c.argument));
    EXPECT_EQ(Queued(), c.queued);
    if (c.after) {
        c.after(Profile());
        // What a command changes reaches the file at once.
        c.after(*Stored());
    }
}

const char16_t* const kClientMain = u"Level0_Prague.dat";
const char16_t* const kClientBonus = u"Level1_QZ.dat";

// Also covered: animal_clicked_N sets bit N-1 of m_nAnimals (clicking 2 gives 2; clicking 4 turns
// 7 into 15, all four found, which queues bit 19). achieve_game_amulet_check queues bit 30 unless
// m_blAmuletHint is set. achieve_tutorial, achieve_dragon and achieve_bomber_man queue bits 12, 26
// and 28 in any level. Command names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    LevelClient, LevelClientCommands,
    ::testing::Values(
        ClientCommandCase{"SceneStarts", kClientMain, u"ispy_enable", nullptr,
                    [](CUserProfile& p) {
                        // ispy_enable clears the hint flag, the misclicks and the time of a scene,
                        // and marks the scene active.
                        p.m_blSceneHintUsed = true;
                        p.m_nSceneMisclicks = 4;
                        p.m_fSceneTime = 50.0f;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_TRUE(p.m_blSceneActive);
                        EXPECT_FALSE(p.m_blSceneHintUsed);
                        EXPECT_EQ(p.m_nSceneMisclicks, 0);
                        EXPECT_EQ(p.m_fSceneTime, 0.0f);
                    },
                    0},
        ClientCommandCase{"SceneEnds", kClientMain, u"ispy_disable", nullptr, [](CUserProfile& p) { p.m_blSceneActive = true; },
                    [](const CUserProfile& p) { EXPECT_FALSE(p.m_blSceneActive); }, 0},
        ClientCommandCase{"MainSceneQuickCleanNoHint", kClientMain, u"ispy_complete", nullptr,
                    [](CUserProfile& p) {
                        // 120 seconds with no hint and no misclicks queues bit 0 (short time), bit
                        // 1 (no misclicks) and bit 2 (hint-free), and both main counters become 1.
                        p.m_blSceneActive = true;
                        p.m_fSceneTime = 120.0f;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_EQ(p.m_nMainScenesDone, 1);
                        EXPECT_EQ(p.m_nMainHintFree, 1);
                        EXPECT_EQ(p.m_nBonusHintFree, 0);
                        EXPECT_FALSE(p.m_blSceneActive);
                    },
                    ClientBit(0) | ClientBit(1) | ClientBit(2)},
        ClientCommandCase{"BonusSceneSlowWithMisclicksFifthHintFree", kClientBonus, u"ispy_complete", nullptr,
                    [](CUserProfile& p) {
                        // 121 seconds with 2 misclicks earns neither bit 0 nor bit 1. The bonus
                        // hint-free count goes from 2 to 3, making 2 + 3 = 5 hint-free scenes,
                        // which queues bit 3.
                        p.m_fSceneTime = 121.0f;
                        p.m_nSceneMisclicks = 2;
                        p.m_nMainHintFree = 2;
                        p.m_nBonusHintFree = 2;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_EQ(p.m_nBonusScenesDone, 1);
                        EXPECT_EQ(p.m_nBonusHintFree, 3);
                    },
                    ClientBit(2) | ClientBit(3)},
        ClientCommandCase{"TenthAndAllHintFree", kClientBonus, u"ispy_complete", nullptr,
                    [](CUserProfile& p) {
                        // Hint-free scenes reach 3 + 7 = 10, which queues bit 4; the 500 seconds
                        // and the single misclick keep bits 0 and 1 out.
                        p.m_fSceneTime = 500.0f;
                        p.m_nSceneMisclicks = 1;
                        p.m_nMainHintFree = 3;
                        p.m_nBonusHintFree = 6;
                    },
                    nullptr, ClientBit(2) | ClientBit(4)},
        ClientCommandCase{"AllHintFree", kClientMain, u"ispy_complete", nullptr,
                    [](CUserProfile& p) {
                        // A main scene takes the main count from 11 to 12 with bonus at 7, which
                        // queues bit 5. The total of 19 is neither 5 nor 10, so bits 3 and 4 stay
                        // out.
                        p.m_fSceneTime = 500.0f;
                        p.m_nSceneMisclicks = 1;
                        p.m_nMainHintFree = 11;
                        p.m_nBonusHintFree = 7;
                    },
                    nullptr, ClientBit(2) | ClientBit(5)},
        ClientCommandCase{"SceneWithHintInOtherLevel", u"sample_hunt.dat", u"ispy_complete", nullptr,
                    [](CUserProfile& p) {
                        // In a level that is neither main nor bonus, the counters stay untouched,
                        // yet bits 0 and 1 still queue; bit 2 does not, because of the hint.
                        p.m_blSceneHintUsed = true;
                        p.m_fSceneTime = 10.0f;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_EQ(p.m_nMainScenesDone + p.m_nBonusScenesDone, 0);
                        EXPECT_EQ(p.m_nMainHintFree + p.m_nBonusHintFree, 0);
                    },
                    ClientBit(0) | ClientBit(1)},
        ClientCommandCase{"CaseMattersForCounters", u"level0_prague.dat", u"ispy_complete", nullptr,
                    [](CUserProfile& p) { p.m_fSceneTime = 500.0f; },
                    [](const CUserProfile& p) { EXPECT_EQ(p.m_nMainScenesDone + p.m_nMainHintFree, 0); },
                    ClientBit(1) | ClientBit(2)},
        ClientCommandCase{"GameStarts", kClientMain, u"mg_start", nullptr,
                    [](CUserProfile& p) {
                        // mg_start clears the skipped flag and the time, as ispy_enable does for a
                        // scene.
                        p.m_blGameSkipped = true;
                        p.m_fSceneTime = 80.0f;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_FALSE(p.m_blGameSkipped);
                        EXPECT_EQ(p.m_fSceneTime, 0.0f);
                    },
                    0},
        ClientCommandCase{"GameQuick", kClientMain, u"mg_complete", nullptr, [](CUserProfile& p) { p.m_fSceneTime = 60.0f; },
                    [](const CUserProfile& p) {
                        // A game finished in 60 seconds queues bit 6 (quick) and bit 7 (not
                        // skipped).
                        EXPECT_EQ(p.m_nMainGamesDone, 1);
                        EXPECT_EQ(p.m_nMainSkipFree, 1);
                    },
                    ClientBit(6) | ClientBit(7)},
        ClientCommandCase{"GameSkipped", kClientBonus, u"mg_complete", nullptr,
                    [](CUserProfile& p) {
                        // A skipped game counts as done but queues nothing, not even the quick bit
                        // for its 1 second.
                        p.m_blGameSkipped = true;
                        p.m_fSceneTime = 1.0f;
                    },
                    [](const CUserProfile& p) {
                        EXPECT_EQ(p.m_nBonusGamesDone, 1);
                        EXPECT_EQ(p.m_nBonusSkipFree, 0);
                    },
                    0},
        ClientCommandCase{"FifthSkipFree", kClientBonus, u"mg_complete", nullptr,
                    [](CUserProfile& p) {
                        // At 61 seconds bit 6 is lost. Skip-free games reach 4 main + 1 bonus = 5,
                        // which queues bit 8.
                        p.m_fSceneTime = 61.0f;
                        p.m_nMainSkipFree = 4;
                    },
                    nullptr, ClientBit(7) | ClientBit(8)},
        ClientCommandCase{"AllSkipFree", kClientBonus, u"mg_complete", nullptr,
                    [](CUserProfile& p) {
                        // 33 main + 12 bonus skip-free games queue bit 10, and no count bit at 5.
                        p.m_fSceneTime = 61.0f;
                        p.m_nMainSkipFree = 33;
                        p.m_nBonusSkipFree = 11;
                    },
                    nullptr, ClientBit(7) | ClientBit(10)},
        ClientCommandCase{"LastAnimal", kClientMain, u"animal_clicked_4", nullptr, [](CUserProfile& p) { p.m_nAnimals = 7; },
                    [](const CUserProfile& p) { EXPECT_EQ(p.m_nAnimals, 15); }, ClientBit(19)},
        ClientCommandCase{"AnAnimal", kClientMain, u"animal_clicked_2", nullptr, nullptr,
                    [](const CUserProfile& p) { EXPECT_EQ(p.m_nAnimals, 2); }, 0},
        ClientCommandCase{"AmuletWithoutHint", kClientMain, u"achieve_game_amulet_check", nullptr, nullptr, nullptr, ClientBit(30)},
        ClientCommandCase{"AmuletAfterHint", kClientMain, u"achieve_game_amulet_check", nullptr,
                    [](CUserProfile& p) { p.m_blAmuletHint = true; }, nullptr, 0},
        ClientCommandCase{"DialogSkippedMain", kClientMain, u"achieve_btn_skip_dialog_pressed", nullptr, nullptr,
                    [](const CUserProfile& p) {
                        // achieve_btn_skip_dialog_pressed marks the skip for the running level's
                        // campaign only; any other level marks nothing.
                        EXPECT_TRUE(p.m_blMainDialogSkipped);
                        EXPECT_FALSE(p.m_blBonusDialogSkipped);
                    },
                    0},
        ClientCommandCase{"DialogSkippedElsewhere", u"sample_hunt.dat", u"achieve_btn_skip_dialog_pressed", nullptr, nullptr,
                    [](const CUserProfile& p) { EXPECT_FALSE(p.m_blMainDialogSkipped || p.m_blBonusDialogSkipped); },
                    0},
        ClientCommandCase{"BothDialogs", kClientMain, u"achieve_dialog_check", nullptr,
                    [](CUserProfile& p) { p.m_blBonusDialogPassed = true; },
                    [](const CUserProfile& p) { EXPECT_TRUE(p.m_blMainDialogPassed); }, ClientBit(20)},
        ClientCommandCase{"SkippedDialogFails", kClientBonus, u"achieve_dialog_check_qz", nullptr,
                    [](CUserProfile& p) {
                        // achieve_dialog_check_qz leaves the bonus dialog unpassed when it was
                        // skipped, so bit 20, which achieve_dialog_check queues when both are
                        // passed, stays out.
                        p.m_blMainDialogPassed = true;
                        p.m_blBonusDialogSkipped = true;
                    },
                    [](const CUserProfile& p) { EXPECT_FALSE(p.m_blBonusDialogPassed); }, 0},
        ClientCommandCase{"Tutorial", u"any.dat", u"achieve_tutorial", nullptr, nullptr, nullptr, ClientBit(12)},
        ClientCommandCase{"Dragon", u"any.dat", u"achieve_dragon", nullptr, nullptr, nullptr, ClientBit(26)},
        ClientCommandCase{"BomberMan", u"any.dat", u"achieve_bomber_man", nullptr, nullptr, nullptr, ClientBit(28)},
        ClientCommandCase{"CommandsAreExact", kClientMain, u"Achieve_Tutorial", nullptr, nullptr, nullptr, 0},
        ClientCommandCase{"NewChapter", kClientMain, u"book", u"3", nullptr,
                    [](const CUserProfile& p) {
                        // The book starts with one entry, chapter 0. book 3 adds a second entry
                        // and leaves the note count alone.
                        EXPECT_EQ(p.m_book.m_nEntryCount, 2);
                        EXPECT_EQ(p.m_nNotes, 0);
                    },
                    0},
        ClientCommandCase{"FifthNote", kClientMain, u"note", u"4", [](CUserProfile& p) { p.m_nNotes = 4; },
                    [](const CUserProfile& p) {
                        // A note on a new chapter adds the entry and counts the note as well; the
                        // fifth note queues bit 13.
                        EXPECT_EQ(p.m_nNotes, 5);
                        EXPECT_EQ(p.m_book.m_nEntryCount, 2);
                    },
                    ClientBit(13)},
        ClientCommandCase{"KnownChapter", kClientMain, u"note", u"0", [](CUserProfile& p) { p.m_nNotes = 4; },
                    [](const CUserProfile& p) {
                        // A chapter that is already known changes neither the notes nor the
                        // entries; a negative chapter adds nothing either.
                        EXPECT_EQ(p.m_nNotes, 4);
                        EXPECT_EQ(p.m_book.m_nEntryCount, 1);
                    },
                    0},
        ClientCommandCase{"NegativeChapter", kClientMain, u"book", u"-2", nullptr,
                    [](const CUserProfile& p) { EXPECT_EQ(p.m_book.m_nEntryCount, 1); }, 0}),
    [](const ::testing::TestParamInfo<ClientCommandCase>& info) { return std::string(info.param.name); });

// The command is still processed, but a bit that is already earned never enters the queue.
TEST_F(LevelClient, EarnedAchievementsAreNotQueuedAgain)
{
    Profile().m_nAchievements = ClientBit(12);
    EXPECT_TRUE(Send(u"achieve_tutorial"));
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(LevelClient, AKnownChapterSavesNothing)
{
    ASSERT_TRUE(Profile().Save());
    const std::string before = UserFile(CGString(u"Profile_1.udt"));
    // Changed in memory only; since the file stays byte-identical, neither command saved the
    // profile.
    Profile().m_nNotes = 3;  // would reach the file with any save
    EXPECT_TRUE(Send(u"book", u"0"));
    EXPECT_TRUE(Send(u"note", u"0"));
    EXPECT_EQ(UserFile(CGString(u"Profile_1.udt")), before);
}

// A non-empty object id sets the root frame's variable of that name, whatever the command string
// is.
TEST_F(LevelClient, AnObjectIdSetsItsRootFrameVariable)
{
    auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    variable->SetName(u"probe_seen");
    ASSERT_TRUE(Level()->PeekRootFrame()->AddVariable(variable.Get()));
    EXPECT_FALSE(variable->GetValue());
    EXPECT_TRUE(Send(u"anything", nullptr, u"probe_seen"));
    EXPECT_TRUE(variable->GetValue());
}

TEST_F(LevelClient, EventsOutsideTheClientsCommandsAreLeftAlone)
{
    // An empty command string is only marked.
    EXPECT_TRUE(Send(u""));
    auto other = CRefPtr<CGCmdEvent>::Adopt(new CGCmdEvent());
    other->m_nCmdID = EGCEC_Skip;
    m_logic.HandleEvent(other.Get());
    EXPECT_FALSE(other->IsProcessed());
    // Without a level the command strings are not the client's.
    CGLevel* level = m_logic.m_pLevel;
    m_logic.m_pLevel = nullptr;
    EXPECT_FALSE(Send(u"achieve_tutorial"));
    m_logic.m_pLevel = level;
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(LevelClient, TheCompletionCommandCompletesOnlyInTheLevelState)
{
    auto complete = CRefPtr<CGCmdEvent>::Adopt(new CGCmdEvent());
    complete->m_nCmdID = EGCEC_LevelComplete;
    // In state 11 the command is marked processed, yet the level does not start to end.
    m_logic.m_nGameState = 11;
    m_logic.HandleEvent(complete.Get());
    EXPECT_TRUE(complete->IsProcessed());
    EXPECT_FALSE(m_logic.IsLevelEnding());
    m_logic.m_nGameState = 12;
    // The processed flag is cleared so that the second HandleEvent is judged on its own.
    complete->SetProcessed(false);
    m_logic.HandleEvent(complete.Get());
    EXPECT_TRUE(complete->IsProcessed());
    // In state 12 the level's end starts with a 0.75 second timer.
    EXPECT_FLOAT_EQ(m_logic.m_fLevelCompleteTimer, 0.75f);
}

TEST_F(LevelClient, AHintInsideTheScannerByThePlayerMarksTheAmulet)
{
    // A scanner object from the factory, and an ordinary object of class 1, to show that only the
    // scanner counts.
    auto scanner = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_GameScanner));
    auto other = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(1));
    ASSERT_TRUE(other);
    m_logic.OnHintInsideObject(other.Get(), false);
    EXPECT_FALSE(Profile().m_blAmuletHint);
    // The factory gives null when no scanner class is registered, and the rest then cannot run.
    if (!scanner)
        GTEST_SKIP() << "the scanner class is not registered";
    // With true as the second argument the hint does not mark the amulet; only false marks it, and
    // the mark is saved at once.
    m_logic.OnHintInsideObject(scanner.Get(), true);
    EXPECT_FALSE(Profile().m_blAmuletHint);
    m_logic.OnHintInsideObject(scanner.Get(), false);
    EXPECT_TRUE(Profile().m_blAmuletHint);
    EXPECT_TRUE(Stored()->m_blAmuletHint);
}

TEST_F(LevelClient, UsingAHintMarksSceneAndCampaign)
{
    m_logic.UseHint();
    EXPECT_TRUE(Profile().m_blSceneHintUsed);
    EXPECT_TRUE(Profile().m_blHintUsed);
    // Without a profile, UseHint reports failure instead of marking anything.
    m_logic.AdoptProfile(nullptr);
    EXPECT_FALSE(m_logic.UseHint());
}

// ---------------------------------------------------------------- the queue

TEST_F(LevelClient, TheQueueShowsOneDueEntryPerUpdateFromTheLast)
{
    // Bit 3 is already earned, so its queued entry is only dropped when the walk reaches it.
    Profile().m_nAchievements = ClientBit(3);
    Profile().AddPending(static_cast<int32_t>(ClientBit(1)), 0.5f);
    Profile().AddPending(static_cast<int32_t>(ClientBit(3)), 0.1f);  // earned: dropped silently
    Profile().AddPending(static_cast<int32_t>(ClientBit(2)), 0.2f);
    // Updates walk the queue from the last entry and stop at the first one shown. The bit 2 entry
    // (0.2 - 0.3 < 0) is due and shows, so the other two are not counted down. Bit 1 then goes 0.5
    // → 0.2 on the second update and 0.2 → -0.1, due, on the third.
    m_logic.UpdateAchievements(false, 0.3f);
    // The last entry first; the earned one below it is not reached yet.
    EXPECT_EQ(Profile().m_nAchievements, ClientBit(3) | ClientBit(2));
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 2u);
    // While the panel shows, no further entry can show.
    EXPECT_FALSE(m_logic.m_wndBorder.CanShowAchievement());  // the panel shows
    auto panel = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(u"wnd_border.wnd\\hidepanel_achievements", nullptr));
    ASSERT_TRUE(panel);
    // Hiding the panel stands in for its closing, so the next update may show again.
    panel->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    // Only the entries walked count down: the earned one goes, the first waits on.
    m_logic.UpdateAchievements(false, 0.3f);
    EXPECT_EQ(Profile().m_nAchievements, ClientBit(3) | ClientBit(2));
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 1u);
    m_logic.UpdateAchievements(false, 0.3f);
    EXPECT_EQ(Profile().m_nAchievements, ClientBit(3) | ClientBit(2) | ClientBit(1));
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 0u);
    // Earning an achievement from the queue also saves the profile.
    EXPECT_EQ(Stored()->m_nAchievements, ClientBit(3) | ClientBit(2) | ClientBit(1));
}

struct ClientQueueWaitCase {
    const char* name;
    std::function<void(LevelClient&, CMainLogic&)> block;
};

class LevelClientQueueWaits : public LevelClient, public ::testing::WithParamInterface<ClientQueueWaitCase> {};

// A due entry (0.1 delay against a 1.0 step) stays unearned and in the queue while the block
// holds.
TEST_P(LevelClientQueueWaits, AnAchievementWaitsWhile)
{
    Profile().AddPending(static_cast<int32_t>(ClientBit(12)), 0.1f);
    GetParam().block(*this, m_logic);
    m_logic.UpdateAchievements(false, 1.0f);
    EXPECT_EQ(Profile().m_nAchievements, 0u);
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    LevelClient, LevelClientQueueWaits,
    ::testing::Values(ClientQueueWaitCase{"APanelShows",
                                    [](LevelClient&, CMainLogic& logic) { logic.m_wndBorder.ShowAchievement(ClientBit(0)); }},
                      ClientQueueWaitCase{"ThePauseWindowIsOpen",
                                    [](LevelClient&, CMainLogic& logic) { logic.m_wndBorder.m_blDialogOpen = true; }},
                      ClientQueueWaitCase{"AMoviePlays",
                                    [](LevelClient&, CMainLogic& logic) { logic.m_wndBorder.m_blMovieShown = true; }},
                      ClientQueueWaitCase{"TheSceneIsNotListed",
                                    [](LevelClient& test, CMainLogic&) {
                                        // Lists another path, so the current scene is no longer
                                        // among those where the queue may show.
                                        test.AchievementScenesFor(u"Inventory\\Elsewhere\\=1\n");
                                    }}),
    [](const ::testing::TestParamInfo<ClientQueueWaitCase>& info) { return std::string(info.param.name); });

TEST_F(LevelClient, EveryOtherAchievementQueuesTheLast)
{
    // Every bit from 0 to 30 except bit 12.
    Profile().m_nAchievements = 0x7FFFFFFFu & ~ClientBit(12);
    Profile().AddPending(static_cast<int32_t>(ClientBit(12)), 0.0f);
    // Earning bit 12 completes bits 0 to 30, and that queues bit 31 with a 0.1 second delay.
    m_logic.UpdateAchievements(false, 0.1f);
    EXPECT_EQ(Profile().m_nAchievements, 0x7FFFFFFFu);
    ASSERT_EQ(Profile().m_arrPending.GetCount(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(Profile().m_arrPending.GetAt(0)->m_nMask), ClientBit(31));
    EXPECT_FLOAT_EQ(Profile().m_arrPending.GetAt(0)->m_fDelay, 0.1f);
    auto panel = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(u"wnd_border.wnd\\hidepanel_achievements", nullptr));
    ASSERT_TRUE(panel);
    panel->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    // With the panel hidden, 0.1 - 0.1 reaches zero and bit 31 is earned, completing the mask.
    m_logic.UpdateAchievements(false, 0.1f);
    EXPECT_EQ(Profile().m_nAchievements, 0xFFFFFFFFu);
}

TEST_F(LevelClient, AFlushEarnsEverythingQueuedAtOnce)
{
    Profile().m_nAchievements = 0x7FFFFFFFu & ~(ClientBit(4) | ClientBit(9));
    Profile().AddPending(static_cast<int32_t>(ClientBit(4)), 5.0f);
    Profile().AddPending(static_cast<int32_t>(ClientBit(9)), 5.0f);
    m_logic.m_wndBorder.m_blDialogOpen = true;  // a flush needs no scene
    // A flush ignores the 5 second delays and the open dialog. Earning bits 4 and 9 completes bits
    // 0 to 30, so bit 31 is earned within the same call.
    m_logic.UpdateAchievements(true, 0.0f);
    EXPECT_EQ(Profile().m_nAchievements, 0xFFFFFFFFu);
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 0u);
    EXPECT_EQ(Stored()->m_nAchievements, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- misclicks

struct ClientMisclickCase {
    const char* name;
    // 0 never penalises; 1 and 2 do.
    int difficulty;
    // Click result bits: 0x2 and 0x100 each stop the click from counting, while 0x205 still
    // counts.
    uint32_t result;
    // 300 is on the scene; 700 lies in the interface strip, where clicks do not count.
    float y;
    float gap;  // seconds between the clicks
    int clicks;
    bool penalty;
    int counted;
};

class LevelClientMisclicks : public LevelClient, public ::testing::WithParamInterface<ClientMisclickCase> {};

TEST_P(LevelClientMisclicks, RapidClicksOnNothingStartThePenalty)
{
    const ClientMisclickCase& c = GetParam();
    Profile().m_nGameDifficulty = c.difficulty;
    // Starts the hidden-object scene; without it, clicks are not counted at all.
    ASSERT_TRUE(Send(u"ispy_enable"));
    // Without its effect the penalty ends at the next update: it is looked
    // at right after each click.
    bool started = false;
    for (int i = 0; i < c.clicks; ++i) {
        // The penalty flag is read right after each click and latched, because without its effect
        // the penalty ends at the next update.
        m_logic.OnMouseClick(c.result, 300.0f, c.y, 0);
        started = started || m_logic.m_blPenalty;
        // The gap is played as updates of 0.1 seconds, about gap/0.1 of them. Gaps of 0.5 and 0.85
        // still reach the penalty after five clicks; a gap of 1.2 never does, even over eight
        // clicks.
        for (float t = 0.0f; t < c.gap; t += 0.1f)
            m_logic.UpdateLevelFrame(0.1f);
    }
    EXPECT_EQ(started, c.penalty);
    EXPECT_EQ(Profile().m_nSceneMisclicks, c.counted);
}

INSTANTIATE_TEST_SUITE_P(
    LevelClient, LevelClientMisclicks,
    ::testing::Values(ClientMisclickCase{"FiveQuick", 1, 0, 300.0f, 0.5f, 5, true, 5},
                      ClientMisclickCase{"FiveWithinASecond", 2, 0, 300.0f, 0.85f, 5, true, 5},
                      ClientMisclickCase{"LongerPausesRestart", 1, 0, 300.0f, 1.2f, 8, false, 8},
                      ClientMisclickCase{"CasualNeverPunished", 0, 0, 300.0f, 0.1f, 9, false, 9},
                      ClientMisclickCase{"TheInterfaceStrip", 1, 0, 700.0f, 0.1f, 9, false, 0},
                      ClientMisclickCase{"SomethingTookIt", 1, 0x2, 300.0f, 0.1f, 9, false, 0},
                      ClientMisclickCase{"AnyResultBit", 1, 0x100, 300.0f, 0.1f, 9, false, 0},
                      ClientMisclickCase{"OtherBitsCount", 1, 0x205, 300.0f, 0.1f, 5, true, 5}),
    [](const ::testing::TestParamInfo<ClientMisclickCase>& info) { return std::string(info.param.name); });

TEST_F(LevelClient, MisclicksCountOnlyInAHiddenObjectScene)
{
    // No scene was started, so six clicks leave both the counter and the penalty untouched.
    for (int i = 0; i < 6; ++i)
        m_logic.OnMouseClick(0, 300.0f, 300.0f, 0);
    EXPECT_FALSE(m_logic.m_blPenalty);
    EXPECT_EQ(m_logic.m_nMisclicks, 0u);
}

TEST_F(LevelClient, TheSceneEndingEndsThePenalty)
{
    Profile().m_nGameDifficulty = 1;
    ASSERT_TRUE(Send(u"ispy_enable"));
    for (int i = 0; i < 5; ++i)
        m_logic.OnMouseClick(0, 300.0f, 300.0f, 0);
    ASSERT_TRUE(m_logic.m_blPenalty);
    // Ending the scene clears a running penalty at once.
    EXPECT_TRUE(Send(u"ispy_disable"));
    EXPECT_FALSE(m_logic.m_blPenalty);
}

// ---------------------------------------------------------------- the first level's misclicks

// The main campaign's first level as a hard player meets it: its scene is a
// hidden-object scene from the first tick, so five quick clicks on the bare
// background set the penalty off, its effect is drawn where the last click
// landed, and after a moment the penalty is over.
class FirstLevelPenalty : public ScenarioApp {
protected:
    // Pixels near the point that the penalty's effect alone draws on black.
    int EffectPixelsNear(int cx, int cy)
    {
        // Counts the non-black pixels in a 96 by 96 square around the point, clamped to the
        // surface, after drawing only the click effect over black. It returns -1 when the scene or
        // the back buffer cannot be had, which makes both checks below fail.
        m_renderer->Clear(1.0f);
        if (FAILED(m_renderer->BeginScene()))
            return -1;
        m_renderer->FillScreen(0xFF000000u);
        m_logic.m_clickEffect.Draw(m_renderer);
        m_renderer->EndScene();
        GfxSurface* back = nullptr;
        if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return -1;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        int lit = 0;
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            for (int y = std::max(0, cy - 48); y < std::min(static_cast<int>(desc.Height), cy + 48); ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    static_cast<ptrdiff_t>(y) * locked.Pitch);
                for (int x = std::max(0, cx - 48); x < std::min(static_cast<int>(desc.Width), cx + 48); ++x)
                    lit += (row[x] & 0xFFFFFFu) != 0 ? 1 : 0;
            }
            back->UnlockRect();
        }
        // Releases the reference that GetBackBuffer adds, by Direct3D's convention.
        back->Release();
        m_renderer->Present(false);
        return lit;
    }
};

TEST_F(FirstLevelPenalty, FiveQuickBackgroundClicksOnHardShowThePenalty)
{
    // Hard difficulty, one of the settings that penalise misclicks.
    Profile().m_nGameDifficulty = 2;
    m_renderer->SetDataFolder();
    // Without the effect's resources, nothing could be drawn where the click lands.
    ASSERT_TRUE(m_logic.m_clickEffect.Load(m_renderer));
    ASSERT_TRUE(m_logic.StartLevel(true, kClientMain));
    ASSERT_TRUE(FramesUntil([&] { return Profile().m_blSceneActive; })) << "the scene never started";
    EXPECT_FALSE(m_logic.m_blPenalty);
    // Bare background: clear of the items, the chest, the task list and the menu bar.
    const int y = 150;
    int x = 300;
    // Five clicks, 6 pixels apart, from x = 300 to x = 324 on row 150; each Frame processes the
    // posted down and up messages.
    for (int i = 0; i < 5; ++i, x += 6) {
        qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, qxplat::MAKELPARAM(x, y));
        qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONUP, 0, qxplat::MAKELPARAM(x, y));
        Frame();
        // The penalty starts on the fifth click, not before.
        EXPECT_EQ(m_logic.m_blPenalty, i == 4) << "after click " << i + 1;
    }
    // Brings x back to 324, the last click, where the effect is expected.
    x -= 6;
    EXPECT_EQ(Profile().m_nSceneMisclicks, 5);
    // Twenty frames give the effect time to draw while the penalty still runs.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_TRUE(m_logic.m_blPenalty);
    EXPECT_GT(EffectPixelsNear(x, y), 200) << "nothing drawn at the last click";
    // The point (800, 650) is far from the click, so nothing may show there.
    EXPECT_EQ(EffectPixelsNear(800, 650), 0) << "the effect is drawn away from the click";
    EXPECT_TRUE(FramesUntil([&] { return !m_logic.m_blPenalty; })) << "the penalty never ended";
}

// ---------------------------------------------------------------- autosave

TEST_F(LevelClient, TheAutosaveRunsWhenTheCountdownIsOutAndTheLogicIdle)
{
    CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    // A countdown of 1.0 is not out after a 0.1 step, so nothing is saved.
    m_logic.m_fAutosaveTimer = 1.0f;
    m_logic.UpdateLevelFrame(0.1f);
    EXPECT_FALSE(slot->m_strSaveFile.HasText());
    // Once the countdown is at zero, the update saves and restarts the countdown at the full
    // interval.
    m_logic.m_fAutosaveTimer = 0.0f;
    m_logic.UpdateLevelFrame(0.1f);
    EXPECT_TRUE(slot->m_strSaveFile.HasText());
    EXPECT_EQ(m_logic.m_fAutosaveTimer, CMainLogic::kAutosaveInterval);
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
}

struct ClientExtraSaveCase {
    const char* name;
    float totalPlayTime;
    float countdown;
    bool saves;
};

class LevelClientExtraSave : public LevelClient, public ::testing::WithParamInterface<ClientExtraSaveCase> {};

// One extra save happens when the total play time lies from 3300 to 3540 seconds, both ends
// included, and the countdown is at most 1800. For example, 3400 with 1800 saves, but 3400 with
// 1801 does not. A save restarts the countdown; otherwise the test expects it exactly as it was
// set.
TEST_P(LevelClientExtraSave, TheFirstLongSessionSavesOnceMore)
{
    const ClientExtraSaveCase& c = GetParam();
    m_logic.m_fTotalPlayTime = c.totalPlayTime;
    m_logic.m_fAutosaveTimer = c.countdown;
    m_logic.UpdateLevelFrame(0.01f);
    EXPECT_EQ(Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.HasText(), c.saves);
    EXPECT_EQ(m_logic.m_fAutosaveTimer, c.saves ? CMainLogic::kAutosaveInterval : c.countdown);
}

INSTANTIATE_TEST_SUITE_P(LevelClient, LevelClientExtraSave,
                         ::testing::Values(ClientExtraSaveCase{"Inside", 3400.0f, 1800.0f, true},
                                           ClientExtraSaveCase{"FirstSecond", 3300.0f, 1800.0f, true},
                                           ClientExtraSaveCase{"LastSecond", 3540.0f, 1800.0f, true},
                                           ClientExtraSaveCase{"Before", 3299.0f, 1000.0f, false},
                                           ClientExtraSaveCase{"After", 3541.0f, 1000.0f, false},
                                           ClientExtraSaveCase{"TooSoonAfterTheLast", 3400.0f, 1801.0f, false}),
                         [](const ::testing::TestParamInfo<ClientExtraSaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LevelClient, NoAutosaveWhileTheLevelCompletes)
{
    // A level that is completing blocks the autosave, even with the countdown out and the play
    // time inside the window.
    ASSERT_TRUE(m_logic.OnLevelComplete(5.0f));
    m_logic.m_fAutosaveTimer = -1.0f;
    m_logic.m_fTotalPlayTime = 3400.0f;
    m_logic.UpdateLevelFrame(0.1f);
    EXPECT_FALSE(Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.HasText());
}

// ---------------------------------------------------------------- saving

TEST_F(LevelClient, ASaveNamesItsFilesInTheProfileFirstAndSwapsTheSlotOnceWhole)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    // Copies of the names, kept to compare against after the slot changes.
    const CGString first = slot->m_strSaveFile;
    const CGString firstIndex = slot->m_strIndexFile;
    EXPECT_TRUE(IsLevelSaveFileName(first.c_str()));
    EXPECT_TRUE(IsLevelIndexFileName(firstIndex.c_str()));
    EXPECT_TRUE(UserFileExists(first));
    EXPECT_TRUE(UserFileExists(firstIndex));
    // After a good save no pending names remain, and the saving flag is down again.
    EXPECT_FALSE(Profile().m_strPendingSave.HasText());
    EXPECT_FALSE(m_logic.m_blLevelSaving);
    {
        auto stored = Stored();
        EXPECT_EQ(stored->GetSaveSlot(kHuntLevel)->m_strSaveFile.Compare(first.c_str()), 0);
    }

    // A write that fails: the profile names the pending files on disk, the
    // slot keeps its whole save, and the level data cut short is no file at all.
    qxplat::FileFaults faults;
    // File writes fail after 2000 bytes, which cuts the level data short.
    faults.writeBudget = 2000;
    qxplat::SetFileFaults(faults);
    EXPECT_FALSE(m_logic.UserSaveCurLevel(false));
    qxplat::ClearFileFaults();
    EXPECT_EQ(slot->m_strSaveFile.Compare(first.c_str()), 0);
    EXPECT_TRUE(UserFileExists(first));
    const CGString pending = Profile().m_strPendingSave;
    ASSERT_TRUE(pending.HasText());
    const CGString pendingIndex = Profile().m_strPendingIndex;
    // The pending names reached the stored profile, which shows the profile was written before the
    // level data.
    EXPECT_EQ(Stored()->m_strPendingSave.Compare(pending.c_str()), 0);
    EXPECT_FALSE(UserFileExists(pending));
    // The cut write leaves neither the final file nor its .tmp behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir / (ScenarioNarrow(pending.c_str()) + ".tmp")));

    // The next save removes what the failed one wrote, and the old save.
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    EXPECT_FALSE(UserFileExists(pending));
    EXPECT_FALSE(UserFileExists(pendingIndex));
    EXPECT_FALSE(UserFileExists(first));
    EXPECT_FALSE(UserFileExists(firstIndex));
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
    // The GUI input, level input and level update modes are all back on after saving.
    EXPECT_EQ(Manager()->GetModeMask() & (kGUIMode_GUIInput | kGUIMode_LevelInput | kGUIMode_LevelUpdate),
              kGUIMode_GUIInput | kGUIMode_LevelInput | kGUIMode_LevelUpdate);
}

TEST_F(LevelClient, ASavedLevelResumesAndSavesAgainByteForByte)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString first = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    const std::string bytes = UserFile(first);
    ASSERT_FALSE(bytes.empty());
    // Starts the hunt again with false; the test then expects its next save to hold the same bytes
    // under a new name.
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString second = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    EXPECT_NE(second.Compare(first.c_str()), 0);
    EXPECT_EQ(UserFile(second), bytes);
}

struct ClientSaveNameCase {
    const char* name;
    const char16_t* level;
    const char16_t* part;
};

class LevelClientSaveNames : public LevelClient, public ::testing::WithParamInterface<ClientSaveNameCase> {};

// The save file's name ends with an underscore and the level name, in which every slash, backslash
// and colon becomes an underscore while dots stay: C:\x.dat ends as _C__x.dat.
TEST_P(LevelClientSaveNames, SeparatorsInTheLevelNameBecomeUnderscores)
{
    Level()->m_strName.Assign(GetParam().level);
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CLevelSaveSlot* slot = Profile().GetSaveSlot(GetParam().level);
    ASSERT_TRUE(slot->m_strSaveFile.HasText());
    const std::u16string name(slot->m_strSaveFile.c_str());
    const std::u16string part(GetParam().part);
    EXPECT_EQ(name.substr(name.size() - part.size()), part) << ScenarioNarrow(name.c_str());
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
}

INSTANTIATE_TEST_SUITE_P(LevelClient, LevelClientSaveNames,
                         ::testing::Values(ClientSaveNameCase{"Plain", u"Level0_Prague.dat", u"_Level0_Prague.dat"},
                                           ClientSaveNameCase{"Folders", u"a\\b/c.dat", u"_a_b_c.dat"},
                                           ClientSaveNameCase{"Drive", u"C:\\x.dat", u"_C__x.dat"},
                                           ClientSaveNameCase{"Parent", u"..\\..\\x.dat", u"_.._.._x.dat"}),
                         [](const ::testing::TestParamInfo<ClientSaveNameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LevelClient, NoSaveWithoutAProfileOrWhileLoading)
{
    // While a level loads, saving is refused and nothing is written to the slot.
    m_logic.m_blLevelLoading = true;
    EXPECT_FALSE(m_logic.UserSaveCurLevel(false));
    m_logic.m_blLevelLoading = false;
    EXPECT_FALSE(Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.HasText());
    // Without a profile there is no slot to save into, so saving is refused.
    m_logic.AdoptProfile(nullptr);
    EXPECT_FALSE(m_logic.UserSaveCurLevel(false));
}

} // namespace
