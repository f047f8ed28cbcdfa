// The scenario: step commands read from the table, campaigns wrapping, the
// book's open count, the steps run one after the other, a level started from
// its file or its save (with the difficulty's settings, and a damaged save
// mended), and a level's completion counted down in the level state.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_target_list.h"
#include "game/achievements.h"
#include "game/windows/gui_wnd_movie.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/sequence_trigger.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace scenariotest;

// ---------------------------------------------------------------- step commands

struct ScenarioStepWordCase {
    // Becomes the suffix of the generated test name through the lambda closing the instantiation,
    // so each name must be unique and made only of letters, digits or underscores.
    const char* name;
    const char16_t* value;  // null: no key
    // The command GetStepCommand must answer for both campaigns; -1 where the value holds no known
    // word or the key is absent.
    int command;
};

class ScenarioStepWords : public ScenarioApp, public ::testing::WithParamInterface<ScenarioStepWordCase> {};

// qz_num_steps=130 makes 103 a valid bonus step, so the same value is read first through
// m_nMainStep and then, once the bonus flag is set, through m_nBonusStep; both reads must give the
// same command.
TEST_P(ScenarioStepWords, TheFirstWordOfTheTableDecides)
{
    const ScenarioStepWordCase& c = GetParam();
    // The same command on the main step 3 and on the bonus step 103.
    std::u16string script = u"qz_num_steps=130\n";
    // A null value writes no step key at all, so the Missing case exercises the absent-key path.
    if (c.value)
        script += std::u16string(u"3_step_cmd=") + c.value + u"\n103_step_cmd=" + c.value + u"\n";
    Script(script);
    Profile().m_nMainStep = 3;
    Profile().m_nBonusStep = 103;
    EXPECT_EQ(m_logic.GetStepCommand(), c.command);
    // Setting the flag alone switches which counter GetStepCommand reads; the steps themselves are
    // not changed.
    Profile().m_blBonusCampaign = true;
    EXPECT_EQ(m_logic.GetStepCommand(), c.command);
}

// Where a value holds several words, the earlier word of the table wins. For example, "booknext"
// answers 2 (book) rather than 3 (next), "book_level_x" answers 0 (level) rather than 2, and
// "movie book" answers 1 (movie) rather than 2.
INSTANTIATE_TEST_SUITE_P(
    Scenario, ScenarioStepWords,
    ::testing::Values(ScenarioStepWordCase{"Level", u"level", 0}, ScenarioStepWordCase{"MovieLevel", u"movie level", 0},
                      ScenarioStepWordCase{"BookAndLevel", u"book_level_x", 0}, ScenarioStepWordCase{"Movie", u"play movie", 1},
                      ScenarioStepWordCase{"MovieBook", u"movie book", 1}, ScenarioStepWordCase{"Book", u"book", 2},
                      ScenarioStepWordCase{"Next", u"next", 3}, ScenarioStepWordCase{"NextBook", u"booknext", 2},
                      ScenarioStepWordCase{"Loading", u"loading_screen", 4}, ScenarioStepWordCase{"Survey", u"survey_complete", 5},
                      ScenarioStepWordCase{"MainOver", u"jx_game_over", 6}, ScenarioStepWordCase{"BonusOver", u"qz_game_over", 7},
                      ScenarioStepWordCase{"NoWord", u"wait", -1}, ScenarioStepWordCase{"Missing", nullptr, -1}),
    [](const ::testing::TestParamInfo<ScenarioStepWordCase>& info) { return std::string(info.param.name); });

// Readers are tried before any Script call and again after AdoptProfile(nullptr), so both the
// missing table and the missing profile answer defaults instead of failing.
TEST_F(ScenarioApp, StepReadersAnswerTheirDefaultsWithoutProfileOrTable)
{
    EXPECT_EQ(m_logic.GetStepCommand(), -1);
    EXPECT_EQ(m_logic.GetStepData(), nullptr);
    EXPECT_EQ(m_logic.GetStepDataInt(), 0);
    EXPECT_EQ(m_logic.GetStepMaxBook(), -1);
    EXPECT_EQ(m_logic.NextScenarioStep(), -1);
    Script(u"0_step_cmd=book\n0_step_data=7\n1_step_cmd=book\n");
    EXPECT_EQ(m_logic.GetStepDataInt(), 7);
    Profile().m_nMainStep = 1;
    // With a table loaded, a step that has a command but no data key answers -1, not the 0 given
    // when there is no table at all.
    EXPECT_EQ(m_logic.GetStepDataInt(), -1);
    // Dropping the profile sends GetStepCommand back to -1, and RaiseBookPageLimit answers -1
    // instead of a page count.
    m_logic.AdoptProfile(nullptr);
    EXPECT_EQ(m_logic.GetStepCommand(), -1);
    EXPECT_EQ(m_logic.RaiseBookPageLimit(3), -1);
}

// Each case runs NextScenarioStep once for each entry of steps and compares the answers in order.
struct ScenarioWrapCase {
    const char* name;
    bool bonus;
    const char16_t* script;
    // Written to the active campaign's counter only; the other counter keeps the profile's
    // default.
    int start;
    std::vector<int> steps;
};

class ScenarioWraps : public ScenarioApp, public ::testing::WithParamInterface<ScenarioWrapCase> {};

TEST_P(ScenarioWraps, CampaignsWrapToTheirFirstStep)
{
    const ScenarioWrapCase& c = GetParam();
    // The script decides which counts exist; a missing count key is what the two WithoutCount
    // cases test.
    Script(c.script);
    Profile().m_blBonusCampaign = c.bonus;
    (c.bonus ? Profile().m_nBonusStep : Profile().m_nMainStep) = c.start;
    // Each advance is also written to Profile_1.udt, so the reload below checks the file after
    // every step and not just after the last one.
    for (int expected : c.steps) {
        EXPECT_EQ(m_logic.NextScenarioStep(), expected);
        // Every step reaches the file.
        CUserProfile stored;
        ASSERT_TRUE(stored.Load(u"Profile_1.udt"));
        EXPECT_EQ(c.bonus ? stored.m_nBonusStep : stored.m_nMainStep, expected);
    }
}

// MainOfFive wraps from 4 to 0. BonusOf130 starts at 127 and gives 128, 129, then 100, so the
// bonus campaign runs 100..129 with 130 as its end. Without its count key, a campaign stays where
// it is (0, 0 and 100, 100).
INSTANTIATE_TEST_SUITE_P(
    Scenario, ScenarioWraps,
    ::testing::Values(ScenarioWrapCase{"MainOfFive", false, u"jx_num_steps=5\nqz_num_steps=130\n", 0, {1, 2, 3, 4, 0, 1}},
                      ScenarioWrapCase{"BonusOf130", true, u"jx_num_steps=5\nqz_num_steps=130\n", 127, {128, 129, 100, 101}},
                      ScenarioWrapCase{"MainWithoutCount", false, u"qz_num_steps=130\n", 0, {0, 0}},
                      ScenarioWrapCase{"BonusWithoutCount", true, u"jx_num_steps=5\n", 100, {100, 100}}),
    [](const ::testing::TestParamInfo<ScenarioWrapCase>& info) { return std::string(info.param.name); });

// GetStepMaxBook answers the larger of the book's entry count and the step's maxbook key, and the
// count alone when the key is missing. RaiseBookPageLimit never lowers the count: raising to 3
// leaves it at 4, while raising to 6 raises it and saves it.
TEST_F(ScenarioApp, TheBooksOpenCountOnlyGrows)
{
    Script(u"0_step_cmd=book\n0_step_maxbook=2\n1_step_cmd=book\n1_step_maxbook=6\n2_step_cmd=next\n");
    Profile().m_book.m_nEntryCount = 4;
    EXPECT_EQ(m_logic.GetStepMaxBook(), 4);  // 2 is below the count
    Profile().m_nMainStep = 1;
    EXPECT_EQ(m_logic.GetStepMaxBook(), 6);
    Profile().m_nMainStep = 2;
    EXPECT_EQ(m_logic.GetStepMaxBook(), 4);  // no key: the count
    EXPECT_EQ(m_logic.RaiseBookPageLimit(3), 4);
    EXPECT_EQ(m_logic.RaiseBookPageLimit(6), 6);
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(u"Profile_1.udt"));
    EXPECT_EQ(stored.m_book.m_nEntryCount, 6);
}

// The intro earns its achievement only under its own name: the sample
// campaign must open with that movie.
TEST_F(ScenarioApp, TheSampleCampaignOpensWithTheIntroMovie)
{
    // The fixture's table is released before the pointer is replaced with the shipped script.map,
    // so only the real campaign's step 0 is read.
    QX20::ReleaseAndNull(m_logic.m_pScript);
    m_logic.m_pScript = new QX20::CStrLocTable;
    ASSERT_TRUE(m_logic.m_pScript->Load(qxtest::Wide(DataFolder() + "/Common/data/script.map").c_str(), false));
    Profile().m_nMainStep = 0;
    EXPECT_EQ(m_logic.GetStepCommand(), 1);
    ASSERT_NE(m_logic.GetStepData(), nullptr);
    // A case-insensitive match; the streamed text shows the actual movie name when the match
    // fails.
    EXPECT_EQ(QX20::CGString(m_logic.GetStepData()).CompareNoCase(CGUIWndMovie::kIntroMovie), 0)
        << ScenarioNarrow(m_logic.GetStepData());
}

// The in-game frame's menu bar names its buttons and leaves room for the
// task list at the top left to grow to its widest.
TEST_F(ScenarioApp, TheInGameMenuBarIsNamedAndClearOfTheTaskList)
{
    // Only the hunt's running frame has the border window and its controls.
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    auto window = CRefPtr<CGUIWnd3>::Adopt(m_logic.m_wndBorder.GetWnd());
    ASSERT_TRUE(window);
    auto found = CRefPtr<CGUIControl3>::Adopt(window->FindChild(u"targetlist_hunt"));
    auto* tasks = dynamic_cast<CGUITargetList3*>(found.Get());
    ASSERT_NE(tasks, nullptr);
    // The task list's farthest reach is its position plus its maximum width, not its current
    // width, so the check holds however long the list grows.
    const float tasksRight = tasks->m_vPos.x + tasks->m_fMaxWidth;
    const std::pair<const char16_t*, std::u16string> bar[] = {
        {u"btn_menu", u"Menu"}, {u"btn_book", u"Book"}, {u"btn_guide", u"Guide"}};
    for (const auto& [id, name] : bar) {
        auto button = CRefPtr<CGUIControl3>::Adopt(window->FindChild(id));
        ASSERT_TRUE(button) << ScenarioNarrow(id);
        CGRect r;
        ASSERT_TRUE(button->GetRect(r));
        // Each button must begin at or to the right of that edge, so no button overlaps the list.
        EXPECT_GE(r.left, tasksRight) << ScenarioNarrow(id) << " lies under the task list";
        const char16_t* text = button->GetText();
        // A null text is compared as empty, so a missing label fails the check instead of
        // crashing.
        EXPECT_EQ(std::u16string(text ? text : u""), name);
    }
}

// ---------------------------------------------------------------- running steps

class ScenarioSteps : public ScenarioApp {
protected:
    // A level file of garbage in a search folder of the temporary folder.
    void PutBrokenLevel(const char* name)
    {
        // The folder must exist before the file is written into it, and it is registered as a
        // search path so the level is found by its bare name.
        std::filesystem::create_directories(m_dir / "extra");
        PutFile(m_dir / ("extra/" + std::string(name)), "not a level at all");
        AddSearchPath(qxtest::Wide(m_dir / "extra").c_str());
    }
};

// Each Frame runs one due step. "next" and "loading_screen" advance the step and make the next one
// due, while an unknown word leaves the step at 2, clears the due flag and loads nothing.
TEST_F(ScenarioSteps, NextAndLoadingScreenStepsGoOnAndAMissingCommandStops)
{
    Script(u"jx_num_steps=4\n0_step_cmd=next\n1_step_cmd=loading_screen\n2_step_cmd=nothing here\n");
    m_logic.m_blStepDue = true;
    // One step per update, each making the next one due.
    Frame();
    EXPECT_EQ(Profile().m_nMainStep, 1);
    EXPECT_TRUE(m_logic.m_blStepDue);
    Frame();
    EXPECT_EQ(Profile().m_nMainStep, 2);
    EXPECT_TRUE(m_logic.m_blStepDue);
    Frame();
    EXPECT_EQ(Profile().m_nMainStep, 2);
    EXPECT_FALSE(m_logic.m_blStepDue);
    EXPECT_EQ(m_logic.m_pLevel, nullptr);
}

// A level step loads the named file and hands it to the GUI manager. It creates one main save slot
// and raises no message box.
TEST_F(ScenarioSteps, ALevelStepStartsTheLevelFromItsFile)
{
    Script(u"jx_num_steps=4\n0_step_cmd=level\n0_step_data=sample_hunt.dat\n");
    m_logic.m_blStepDue = true;
    Frame();
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(m_logic.m_nGameState, 12);
    EXPECT_EQ(ScenarioNarrow(Level()->m_strName.c_str()), "sample_hunt.dat");
    EXPECT_EQ(Manager()->PeekLevel(), Level());
    EXPECT_EQ(Profile().m_nMainStep, 0);  // the level's completion advances it
    // The slot is made for the level as it starts, before any save exists.
    EXPECT_EQ(Profile().GetMainSlotCount(), 1);
    EXPECT_EQ(m_nBoxesAnswered, 0);
}

struct ScenarioSkippedLevelCase {
    const char* name;
    const char16_t* level;
};

class ScenarioSkippedLevels : public ScenarioSteps, public ::testing::WithParamInterface<ScenarioSkippedLevelCase> {};

// The search folder exists but is empty, so the Missing case is a real failed lookup. The other
// cases are names with a parent part, an absolute path or a drive, and none of them may reach a
// file.
TEST_P(ScenarioSkippedLevels, AMissingOrRefusedLevelSkipsTheStep)
{
    std::filesystem::create_directories(m_dir / "extra");
    AddSearchPath(qxtest::Wide(m_dir / "extra").c_str());
    Script(std::u16string(u"jx_num_steps=4\n0_step_cmd=level\n0_step_data=") + GetParam().level +
           u"\n1_step_cmd=wait\n");
    m_logic.m_blStepDue = true;
    Frame();
    // Each refusal raises one box, advances past the step and keeps the next step due.
    EXPECT_EQ(m_nBoxesAnswered, 1);
    EXPECT_EQ(Profile().m_nMainStep, 1);
    EXPECT_TRUE(m_logic.m_blStepDue);
    EXPECT_EQ(Level(), nullptr);
    // The second frame reaches "wait", which maps to -1, so the due flag is cleared there.
    Frame();
    EXPECT_FALSE(m_logic.m_blStepDue);
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioSkippedLevels,
                         ::testing::Values(ScenarioSkippedLevelCase{"Missing", u"no_such_level.dat"},
                                           ScenarioSkippedLevelCase{"Parent", u"..\\sample_hunt.dat"},
                                           ScenarioSkippedLevelCase{"Absolute", u"/etc/passwd"},
                                           ScenarioSkippedLevelCase{"Drive", u"C:\\sample_hunt.dat"}),
                         [](const ::testing::TestParamInfo<ScenarioSkippedLevelCase>& info) {
                             return std::string(info.param.name);
                         });

// Unlike a missing file, a file that exists but does not parse leaves the step at 0. It stops
// stepping, clears the loading flag and changes the game state, as the checks below show.
TEST_F(ScenarioSteps, AnUnreadableLevelReturnsToTheMenuUnadvanced)
{
    PutBrokenLevel("broken.dat");
    Script(u"jx_num_steps=4\n0_step_cmd=level\n0_step_data=broken.dat\n");
    m_logic.m_blStepDue = true;
    Frame();
    EXPECT_EQ(m_nBoxesAnswered, 1);
    EXPECT_EQ(Level(), nullptr);
    EXPECT_EQ(m_logic.m_nGameState, 9);
    EXPECT_EQ(Profile().m_nMainStep, 0);
    EXPECT_FALSE(m_logic.m_blStepDue);
    EXPECT_FALSE(m_logic.m_blLevelLoading);
}

// survey_complete both marks the main campaign completed in the saved file and asks the program to
// quit.
TEST_F(ScenarioSteps, SurveyCompleteStoresTheCampaignAndQuits)
{
    Script(u"jx_num_steps=4\n0_step_cmd=survey_complete\n");
    m_logic.m_blStepDue = true;
    Frame();
    EXPECT_TRUE(m_logic.m_blQuit);
    EXPECT_FALSE(m_logic.m_blStepDue);
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(u"Profile_1.udt"));
    EXPECT_TRUE(stored.m_blMainCompleted);
}

// Step 1 of the main campaign and step 101 of the bonus one each hold a game-over command. Both
// are run from the same starting game state and must leave it the same way.
TEST_F(ScenarioSteps, CampaignEndsGoBackToTheMenu)
{
    Script(u"jx_num_steps=2\nqz_num_steps=102\n1_step_cmd=jx_game_over\n101_step_cmd=qz_game_over\n");
    Profile().m_nMainStep = 1;
    // Set before the first frame runs, so the main campaign's end runs with the bonus already
    // offered.
    Profile().m_blBonusOffered = true;
    m_logic.m_nGameState = 12;
    m_logic.m_blStepDue = true;
    Frame();
    EXPECT_EQ(m_logic.m_nGameState, 9);
    EXPECT_TRUE(Profile().m_blMainCompleted);
    Profile().m_blBonusCampaign = true;
    Profile().m_nBonusStep = 101;
    m_logic.m_nGameState = 12;
    m_logic.m_blStepDue = true;
    Frame();
    EXPECT_EQ(m_logic.m_nGameState, 9);
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(u"Profile_1.udt"));
    EXPECT_TRUE(stored.m_blBonusCompleted);
}

// ---------------------------------------------------------------- level start

class ScenarioLevelStart : public ScenarioSteps {
protected:
    // The hunt with a sequence trigger in its inventory frame stopped at its
    // second element: a reset puts it back to the first.
    std::string ProbeLevelBytes()
    {
        // Runs first so that kHuntLevel is read from the data folder.
        m_logic.SetDataFolder();
        auto level = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(kHuntLevel, m_renderer, nullptr, nullptr));
        EXPECT_TRUE(level);
        if (!level)
            return {};
        // The trigger is built through the object factory by its type id; the cast checks that the
        // factory gave a sequence trigger.
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_SequenceTrigger));
        auto* trigger = dynamic_cast<CGSequenceTriggerLevelObject*>(object.Get());
        EXPECT_NE(trigger, nullptr);
        if (trigger) {
            trigger->SetName(u"probe_sequence");
            trigger->SetSequenceText(u"1-2-3");
            // Stopped past its start, so a reset shows up as a changed index (from 2 to 0).
            trigger->m_nCurIndex = 2;
            level->PeekRootFrame()->AddChild(trigger);
        }
        {
            CGFile file;
            EXPECT_TRUE(file.Create(qxtest::Wide(m_dir / "probe_written.dat").c_str()));
            // Inside its own scope so that the file is closed, and its bytes are complete, before
            // they are read back.
            EXPECT_TRUE(WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile));
        }
        // The level is cleaned up before the CRefPtr releases it.
        level->CleanUp(nullptr);
        return qxtest::ReadFileBytes(m_dir / "probe_written.dat");
    }

    // Answers -1 when the probe is missing or has a different type, a value that no real index
    // takes.
    int ProbeIndex() const
    {
        auto object = CRefPtr<CGLevelObject>::Adopt(Level()->PeekRootFrame()->FindChild(u"probe_sequence"));
        auto* trigger = dynamic_cast<CGSequenceTriggerLevelObject*>(object.Get());
        // Reads the probe from the running level, so it can only be called after a StartLevel
        // succeeds.
        return trigger ? trigger->m_nCurIndex : -1;
    }
};

// The same bytes serve as the level file and as the slot's save, so only the index shows which of
// the two the start used.
TEST_F(ScenarioLevelStart, AFreshStartResetsTheObjectsAndAResumeKeepsThem)
{
    const std::string bytes = ProbeLevelBytes();
    std::filesystem::create_directories(m_dir / "extra");
    PutFile(m_dir / "extra/probe.dat", bytes);
    AddSearchPath(qxtest::Wide(m_dir / "extra").c_str());
    // The same bytes as the slot's save.
    PutFile(m_dir / "profile_game_1_probe.dat", bytes);
    Profile().GetSaveSlot(u"probe.dat")->m_strSaveFile.Assign(u"profile_game_1_probe.dat");

    // A resume (false) reads the save, and the trigger keeps index 2.
    ASSERT_TRUE(m_logic.StartLevel(false, u"probe.dat"));
    EXPECT_EQ(ProbeIndex(), 2);
    // A fresh start (true) reloads the level and resets its objects.
    ASSERT_TRUE(m_logic.StartLevel(true, u"probe.dat"));
    EXPECT_EQ(ProbeIndex(), 0);
    // The fresh start left the save where it was.
    EXPECT_TRUE(UserFileExists(CGString(u"profile_game_1_probe.dat")));
}

// The hint fields are checked on the level's logic VM. The skip and hint times are the fill
// buttons' full delays.
struct ScenarioDifficultyCase {
    int difficulty;
    bool advanced;
    float hintDelay, hintInterval;
    float skipTime, hintTime;
};

class ScenarioDifficulty : public ScenarioLevelStart, public ::testing::WithParamInterface<ScenarioDifficultyCase> {};

// The difficulty is set before StartHunt so that the start reads it.
TEST_P(ScenarioDifficulty, TheDifficultySetsHintsAndRecharges)
{
    const ScenarioDifficultyCase& c = GetParam();
    Profile().m_nGameDifficulty = c.difficulty;
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    CGLogicVM* vm = Level()->PeekLogicVM();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->IsAdvancedMode(), c.advanced);
    EXPECT_EQ(Level()->GetLevelVariable(kSysVarAdvancedMode), c.advanced);
    EXPECT_FLOAT_EQ(vm->m_fAutoHintDelay, c.hintDelay);
    EXPECT_FLOAT_EQ(vm->m_fAutoHintInterval, c.hintInterval);
    // The controls are found by their path under wnd_border.wnd, with a backslash separating
    // window and control.
    auto skip = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(u"wnd_border.wnd\\fillbtn_skip", nullptr));
    auto hint = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(u"wnd_border.wnd\\fillbtn_hint", nullptr));
    auto* skipButton = dynamic_cast<CGUIFillButton3*>(skip.Get());
    auto* hintButton = dynamic_cast<CGUIFillButton3*>(hint.Get());
    ASSERT_TRUE(skipButton && hintButton);
    // Both start empty with the difficulty's full time.
    EXPECT_FLOAT_EQ(skipButton->m_fDelayTime, c.skipTime);
    EXPECT_FLOAT_EQ(hintButton->m_fDelayTime, c.hintTime);
    // The fill time stays under one second, so both buttons start almost empty.
    EXPECT_LT(skipButton->GetFillTime(), 1.0f);
    EXPECT_LT(hintButton->GetFillTime(), 1.0f);
    EXPECT_TRUE(skipButton->m_nGUICtrlFlags & kGUICtrl_WantTU);
    // A start also rearms the autosave timer and leaves the completion countdown idle at -1.
    EXPECT_EQ(m_logic.m_fAutosaveTimer, CMainLogic::kAutosaveInterval);
    EXPECT_EQ(m_logic.m_fLevelCompleteTimer, -1.0f);
}

// Difficulty 0 is the only one that is not advanced. All times grow with difficulty; for example,
// difficulty 1 gives the first hint after 70 s, then one every 20 s, a 120 s skip and a 90 s hint.
INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioDifficulty,
                         ::testing::Values(ScenarioDifficultyCase{0, false, 40.0f, 10.0f, 60.0f, 55.0f},
                                           ScenarioDifficultyCase{1, true, 70.0f, 20.0f, 120.0f, 90.0f},
                                           ScenarioDifficultyCase{2, true, 550.0f, 145.0f, 700.0f, 600.0f}));

// The other slot's file and entry must outlive the removal of the damaged slot's save and index.
TEST_F(ScenarioLevelStart, ADamagedSaveStartsAfreshAndIsForgotten)
{
    // Another slot and its files stay as they are.
    PutFile(m_dir / "profile_game_5_other.dat", "other save");
    Profile().GetSaveSlot(u"other.dat")->m_strSaveFile.Assign(u"profile_game_5_other.dat");
    PutFile(m_dir / "profile_game_1_sample_hunt.dat", "damaged save bytes");
    PutFile(m_dir / "profile_game_index_1_sample_hunt.dat.gid", "damaged index");
    CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    slot->m_strSaveFile.Assign(u"profile_game_1_sample_hunt.dat");
    slot->m_strIndexFile.Assign(u"profile_game_index_1_sample_hunt.dat.gid");
    ASSERT_TRUE(Profile().Save());

    // StartHunt(false) resumes from the damaged save; the start must fall back to a fresh level
    // and still reach the running state.
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_logic.m_nGameState, 12);
    EXPECT_FALSE(UserFileExists(CGString(u"profile_game_1_sample_hunt.dat")));
    EXPECT_FALSE(UserFileExists(CGString(u"profile_game_index_1_sample_hunt.dat.gid")));
    EXPECT_TRUE(UserFileExists(CGString(u"profile_game_5_other.dat")));
    const std::string log = LogText();
    EXPECT_NE(log.find("cannot be read"), std::string::npos);

    CUserProfile stored;
    ASSERT_TRUE(stored.Load(u"Profile_1.udt"));
    EXPECT_EQ(stored.m_strPlayerName.Compare(u"Tess"), 0);
    // Both slots stay in the profile: the hunt's slot loses its save name, and the other slot
    // keeps its own.
    ASSERT_EQ(stored.GetMainSlotCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CLevelSaveSlot* s = stored.GetMainSlot(i);
        if (s->m_strLevel.Compare(kHuntLevel) == 0)
            EXPECT_FALSE(s->m_strSaveFile.HasText());
        else
            EXPECT_EQ(s->m_strSaveFile.Compare(u"profile_game_5_other.dat"), 0);
    }
}

// Each refusal leaves no level behind.
TEST_F(ScenarioLevelStart, AStartNeedsTheGUIManagerAndAName)
{
    EXPECT_FALSE(m_logic.StartLevel(true, nullptr));
    // Without a GUI manager even a valid level is refused.
    m_logic.SetGUIManager(nullptr);
    EXPECT_FALSE(m_logic.StartLevel(true, kHuntLevel));
    // The manager is restored first, so the last refusal comes from the unknown name alone.
    m_logic.SetGUIManager(Manager());
    EXPECT_FALSE(m_logic.StartLevel(true, u"no_such_level.dat"));
    EXPECT_EQ(Level(), nullptr);
}

// ---------------------------------------------------------------- completion

class ScenarioCompletion : public ScenarioApp {
protected:
    // Each completion test starts from a running hunt on step 0 whose scene is listed for
    // achievements.
    void SetUp() override
    {
        ScenarioApp::SetUp();
        // If the base setup failed, nothing further is set up.
        if (HasFatalFailure())
            return;
        // A "wait" step follows the level so that advancing after completion stops at step 1.
        Script(u"jx_num_steps=3\n0_step_cmd=level\n0_step_data=sample_hunt.dat\n1_step_cmd=wait\n");
        // The hunt's scene is listed here; ALevelEndsOnlyInAListedScene swaps this table.
        AchievementScenes(u"Inventory\\Scene\\=1\n");
        ASSERT_NO_FATAL_FAILURE(StartHunt());
    }
};

// At 60 frames a second, a 0.75 s countdown is 45 frames, and the test allows 46 for rounding.
TEST_F(ScenarioCompletion, TheCountdownEndsTheLevelOnceAndTheNextStepRuns)
{
    EXPECT_FALSE(m_logic.IsLevelEnding());
    // Only the first call starts the countdown; later calls answer false and leave the timer as it
    // is.
    EXPECT_TRUE(m_logic.OnLevelComplete(0.75f));
    EXPECT_TRUE(m_logic.IsLevelEnding());
    // The repeated call keeps the timer at 0.75 instead of restarting it.
    EXPECT_FALSE(m_logic.OnLevelComplete(0.75f));
    EXPECT_FLOAT_EQ(m_logic.m_fLevelCompleteTimer, 0.75f);
    int frames = 0;
    // Frames are counted until the level is gone, so the count measures the countdown.
    ASSERT_TRUE(FramesUntil([&] {
        ++frames;
        return Level() == nullptr;
    }));
    // 0.75 s of 1/60 s frames.
    EXPECT_GE(frames, 45);
    EXPECT_LE(frames, 46);
    // A finished countdown sets the timer to -1000, which differs from the idle -1 set at start,
    // and advances the main step.
    EXPECT_EQ(m_logic.m_fLevelCompleteTimer, -1000.0f);
    EXPECT_EQ(Profile().m_nMainStep, 1);
    EXPECT_EQ(Manager()->PeekLevel(), nullptr);
    EXPECT_FALSE(m_logic.m_wndBorder.PeekControl());
    // Once the level has ended, a new completion is refused.
    EXPECT_FALSE(m_logic.OnLevelComplete(0.75f));
    const std::string log = LogText();
    EXPECT_NE(log.find("CleanCurGameState( <GameLevelScenario> ): started"), std::string::npos);
    EXPECT_NE(log.find("CleanCurGameState( <GameLevelScenario> ): Clean time = "), std::string::npos);
    EXPECT_NE(log.find("OnLevelComplete()"), std::string::npos);
}

// A queued achievement shown during the countdown stretches it to at least 3 s; 3 s is 180 frames
// at 60 a second, less the one frame already run.
TEST_F(ScenarioCompletion, WaitingAchievementsHoldTheEndForAtLeastThreeSeconds)
{
    // Bit 12 is queued with a 2 s delay, but the completion shows it at once.
    ASSERT_TRUE(m_logic.QueueAchievement(1 << 12, 2.0f));
    ASSERT_TRUE(m_logic.OnLevelComplete(0.75f));
    Frame();
    // Shown at once in the listed scene: the panel now blocks the next one.
    EXPECT_EQ(Profile().m_nAchievements, 1u << 12);
    EXPECT_EQ(Profile().m_arrPending.GetCount(), 0u);
    // The timer is raised above the 0.75 s asked for.
    EXPECT_GE(m_logic.m_fLevelCompleteTimer, 3.0f);
    int frames = 0;
    ASSERT_TRUE(FramesUntil([&] {
        ++frames;
        return Level() == nullptr;
    }));
    // Counted after the first frame has run, hence 179 rather than 180.
    EXPECT_GE(frames, 179);
}

// In a scene not listed, the countdown is held: 200 frames, over three seconds, pass without
// ending the level.
TEST_F(ScenarioCompletion, ALevelEndsOnlyInAListedScene)
{
    AchievementScenes(u"Inventory\\Other\\=1\n");
    ASSERT_TRUE(m_logic.OnLevelComplete(0.1f));
    // The timer stays above zero while the countdown is held.
    for (int i = 0; i < 200; ++i)
        Frame();
    ASSERT_NE(Level(), nullptr);
    EXPECT_GT(m_logic.m_fLevelCompleteTimer, 0.0f);
    AchievementScenes(u"Inventory\\Scene\\=1\n");
    // Once the scene is listed again, the held countdown finishes within 61 frames.
    EXPECT_TRUE(FramesUntil([&] { return Level() == nullptr; }, 61));
}

struct ScenarioCompletionCase {
    const char* name;
    const char16_t* levelName;
    int difficulty;
    bool hintUsed;
    uint32_t queued;
};

class ScenarioCompletionAchievements : public ScenarioCompletion,
                                       public ::testing::WithParamInterface<ScenarioCompletionCase> {};

// Only Level1_QZ.dat, matched without regard to case, or an empty level name queues difficulty
// achievements. Each difficulty also earns the lower ones (2 gives casual, advanced and hardcore),
// and an unused hint adds the no-hint bit.
TEST_P(ScenarioCompletionAchievements, OnlyTheBonusLevelEarnsTheDifficulty)
{
    const ScenarioCompletionCase& c = GetParam();
    Level()->m_strName.Assign(c.levelName);
    Profile().m_nGameDifficulty = c.difficulty;
    Profile().m_blHintUsed = c.hintUsed;
    ASSERT_TRUE(m_logic.OnLevelComplete(0.75f));
    uint32_t queued = 0;
    // The pending masks are OR-ed together, so the test passes whether the bits come in one entry
    // or several and in any order.
    for (uint32_t i = 0; i < Profile().m_arrPending.GetCount(); ++i) {
        queued |= static_cast<uint32_t>(Profile().m_arrPending.GetAt(i)->m_nMask);
        EXPECT_FLOAT_EQ(Profile().m_arrPending.GetAt(i)->m_fDelay, 0.1f);
    }
    EXPECT_EQ(queued, c.queued);
}

// Only the achievement bits a completion may queue.
constexpr uint32_t kScenarioNoHintGame = 1u << 14, kScenarioCasual = 1u << 16, kScenarioAdvanced = 1u << 17, kScenarioHardcore = 1u << 18;

// The MainLevel and Other cases play hardcore without a hint and still queue nothing.
INSTANTIATE_TEST_SUITE_P(
    Scenario, ScenarioCompletionAchievements,
    ::testing::Values(
        ScenarioCompletionCase{"BonusCasual", u"Level1_QZ.dat", 0, true, kScenarioCasual},
        ScenarioCompletionCase{"BonusAdvanced", u"Level1_QZ.dat", 1, true, kScenarioCasual | kScenarioAdvanced},
        ScenarioCompletionCase{"BonusHard", u"Level1_QZ.dat", 2, true, kScenarioCasual | kScenarioAdvanced | kScenarioHardcore},
        ScenarioCompletionCase{"BonusNoHint", u"Level1_QZ.dat", 0, false, kScenarioCasual | kScenarioNoHintGame},
        ScenarioCompletionCase{"BonusAnyCase", u"level1_qz.DAT", 1, true, kScenarioCasual | kScenarioAdvanced},
        ScenarioCompletionCase{"NoName", u"", 2, false, kScenarioCasual | kScenarioAdvanced | kScenarioHardcore | kScenarioNoHintGame},
        ScenarioCompletionCase{"MainLevel", u"Level0_Prague.dat", 2, false, 0},
        ScenarioCompletionCase{"Other", u"sample_hunt.dat", 2, false, 0}),
    [](const ::testing::TestParamInfo<ScenarioCompletionCase>& info) { return std::string(info.param.name); });

} // namespace
