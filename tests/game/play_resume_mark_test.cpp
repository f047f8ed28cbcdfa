// A saved level resumed as a player resumes it: a save of this build never
// ends on its own when it comes back, whatever its rules have switched off
// while the level ran. Only a save an earlier build made during a level's end
// ends again (playthrough_test.cpp plays that one).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "level/logic_predicate.h"
#include "objects/number.h"
#include "playthrough_fixture.h"

namespace {

using playtest::kPlayMainLevel;
// The main level's one-time rule that completes it once everything is found.
constexpr const char16_t* kResumeMarkCompletingRule = u"all_found";
// Long enough for a completion's countdown to have begun and run out.
constexpr int kResumeMarkWatchTurns = 40;

// The interface-state files cannot be written; everything else can.
bool ResumeMarkNoStateFile(qxplat::FileChange, const std::u16string& path, void*)
{
    return path.find(u".gid") == std::u16string::npos;
}

struct ResumeMarkCase {
    std::string name;
    bool stateFileRefused;  // the save's interface state could not be written
};
void PrintTo(const ResumeMarkCase& c, std::ostream* os) { *os << c.name; }

class PlayResumeMark : public playtest::Playthrough, public ::testing::WithParamInterface<ResumeMarkCase> {
protected:
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        Playthrough::TearDown();
    }
    // The number the inventory shows for the finds so far; -1 when not shown.
    int ShownFinds() const
    {
        auto object = Object(u"ispy_count");
        auto* number = dynamic_cast<QX20::CGNumberLevelObject*>(object.Get());
        return number && (number->m_nFlags & QX20::kFlagVisible) ? number->GetValue() : -1;
    }
    // Some turns on, the level is there, not ending, and takes clicks.
    void WatchItPlayOn(const std::string& what, int finds)
    {
        Then(what, [n = 0]() mutable { return ++n >= kResumeMarkWatchTurns; },
             [this, what, finds] {
                 EXPECT_TRUE(LevelTakesInput(kPlayMainLevel)) << what << ": state " << Logic()->m_nGameState;
                 EXPECT_FALSE(Logic()->IsLevelEnding()) << what;
                 EXPECT_EQ(FoundCount(), finds) << what;
                 EXPECT_EQ(ShownFinds(), finds) << what;
             });
    }
};

// One find, the level's completing rule switched off (as its own rules may
// switch a rule off while it runs), Leave, a kill: Play brings the level back
// with its find, and it plays on and takes the next find without ending. So
// too when the save's interface state could not be written.
TEST_P(PlayResumeMark, ASaveOfThisBuildWithItsCompletingRuleOffResumesAndDoesNotEnd)
{
    NewPlayer(u"Anna");
    StartCampaign();
    FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
    Then("the completing rule switched off", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             QX20::CGLogicPredicate* rule = Level()->PeekRootFrame()->FindPredicate(kResumeMarkCompletingRule);
             ASSERT_NE(rule, nullptr);
             ASSERT_TRUE(rule->m_nPredicateFlags & QX20::EGPF_OneTime);
             rule->SetEnabled(false);
             if (GetParam().stateFileRefused) {
                 qxplat::FileFaults faults;
                 faults.pfnMayChange = &ResumeMarkNoStateFile;
                 qxplat::SetFileFaults(faults);
             }
         });
    LeaveToMenu(kPlayMainLevel);
    Then("the menu", [this] { return MenuIdle(); },
         [this] {
             qxplat::ClearFileFaults();
             const CLevelSaveSlot* slot = Logic()->PeekProfile()->GetSaveSlot(kPlayMainLevel);
             EXPECT_TRUE(UserFileExists(slot->m_strSaveFile)) << "the level was saved";
             EXPECT_EQ(UserFileExists(slot->m_strIndexFile), !GetParam().stateFileRefused);
         });
    ASSERT_TRUE(Play("the level left with one find"));
    KilledAndStartedAgain();

    SkipOpening();
    PressInMenu(u"btn_play");
    Then("the level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(Logic()->IsLevelEnding());
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "the find is kept";
             EXPECT_TRUE(ObjectShown(u"key_icon"));
         });
    WatchItPlayOn("the resumed level plays on", 1);
    FindItem(kPlayMainLevel, u"it_gem_1", u"gem_icon");
    WatchItPlayOn("the next find made", 2);
    Then("the window closed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] { qxplat::PostMessage(Window(), qxplat::WM_CLOSE, 0, 0); });
    ASSERT_TRUE(Play("the resumed level"));
    RunUntil([this] { return Logic()->m_blQuit; }, "the quit");
    EXPECT_EQ(Log().find("was saved as it ended"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Saves, PlayResumeMark,
                         ::testing::Values(ResumeMarkCase{"WithItsInterfaceState", false},
                                           ResumeMarkCase{"WhoseInterfaceStateWasNotWritten", true}),
                         [](const ::testing::TestParamInfo<ResumeMarkCase>& info) { return info.param.name; });

} // namespace
