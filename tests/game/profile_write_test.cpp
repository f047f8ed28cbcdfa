// The player's profile written where writes fail (a full disk, a
// write-protected folder), by every kind of change the game saves at once:
// the player is told once until a write works again, the profile in memory
// keeps what was changed, and the next write that works carries it all.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/book_progress.h"
#include "core/log.h"
#include "game/achievements.h"
#include "level/event_kinds.h"
#include "platform/file_api.h"
#include "render/post_effect.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace scenariotest;

struct ProfileWriteFault {
    const char* name;
    qxplat::FileFaults faults;
};

qxplat::FileFaults ProfileWriteFaults(int64_t budget, bool readOnly)
{
    qxplat::FileFaults faults;
    faults.writeBudget = budget;
    faults.readOnly = readOnly;
    return faults;
}

void PrintTo(const ProfileWriteFault& fault, std::ostream* out) { *out << fault.name; }

class ProfileWrites;

// One change the game writes to the profile at once, and how to see it.
struct ProfileWriter {
    const char* name;
    void (*write)(ProfileWrites& test);
    bool (*holds)(const CUserProfile& profile);
};

void PrintTo(const ProfileWriter& writer, std::ostream* out) { *out << writer.name; }

class ProfileWrites : public ScenarioApp,
                      public ::testing::WithParamInterface<std::tuple<ProfileWriteFault, ProfileWriter>> {
public:
    CMainLogic& Logic() { return m_logic; }
    CUserProfile& Current() const { return Profile(); }
    void Send(const char16_t* command, const char16_t* argument = nullptr)
    {
        auto event = CRefPtr<CGCmdStringEvent>::Adopt(new CGCmdStringEvent());
        event->m_strCmdID.Assign(command);
        if (argument)
            event->m_strSecondCmdID.Assign(argument);
        m_logic.HandleEvent(event.Get());
    }
    void RunDueStep() { Frame(); }

protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        if (HasFatalFailure())
            return;
        Script(u"jx_num_steps=9\n3_step_cmd=jx_game_over\n");
        // The campaign's end offers the bonus campaign; the player leaves it.
        m_escapeWindows[u"wnd_extras"];
        // The screen fades as the program's does: a box waits for the fade in.
        auto* fade = new CQXRFadePostEffect;
        fade->SetRenderer(m_renderer);
        m_logic.SetFade(fade);
        fade->Release();
        ASSERT_NO_FATAL_FAILURE(StartHunt());
    }
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        m_logic.SetFade(nullptr);
        ScenarioApp::TearDown();
    }

    std::string StoredBytes() const { return qxtest::ReadFileBytes(m_dir / "Profile_1.udt"); }
    std::unique_ptr<CUserProfile> Reread() const
    {
        auto stored = std::make_unique<CUserProfile>();
        EXPECT_TRUE(stored->Load(u"Profile_1.udt"));
        return stored;
    }
    // A write the game makes at a due achievement, anywhere.
    bool QueueAndFrame(uint32_t mask)
    {
        const bool queued = m_logic.QueueAchievement(static_cast<int32_t>(mask), 2.0f);
        Frame();
        return queued;
    }
    int LogCount(const std::string& text) const
    {
        const std::string log = LogText();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_P(ProfileWrites, AFailedWriteIsSaidOnceAndTheNextWriteCarriesTheWholeProfile)
{
    const auto& [fault, writer] = GetParam();
    const std::string before = StoredBytes();
    ASSERT_FALSE(before.empty());

    qxplat::SetFileFaults(fault.faults);
    writer.write(*this);
    Frame();
    EXPECT_EQ(m_nBoxesAnswered, 1) << "the failed write is said on screen";
    EXPECT_TRUE(writer.holds(Profile())) << "the change stays in memory";
    EXPECT_EQ(StoredBytes(), before) << "the file on disk is the old one, whole";

    // Writes that keep failing say nothing more.
    EXPECT_TRUE(QueueAndFrame(kAchievementDragon));
    EXPECT_TRUE(QueueAndFrame(kAchievementMalus));
    EXPECT_EQ(m_nBoxesAnswered, 1);
    qxplat::ClearFileFaults();

    // The next write that works carries everything changed meanwhile.
    EXPECT_TRUE(QueueAndFrame(kAchievementKuznets));
    EXPECT_EQ(m_nBoxesAnswered, 1);
    std::unique_ptr<CUserProfile> stored = Reread();
    EXPECT_TRUE(writer.holds(*stored));
    uint32_t queued = 0;
    for (uint32_t i = 0; i < stored->m_arrPending.GetCount(); ++i)
        queued |= static_cast<uint32_t>(stored->m_arrPending.GetAt(i)->m_nMask);
    EXPECT_EQ(queued & (kAchievementDragon | kAchievementMalus | kAchievementKuznets),
              kAchievementDragon | kAchievementMalus | kAchievementKuznets);

    // Once a write has worked, a new failure is said again.
    qxplat::SetFileFaults(fault.faults);
    EXPECT_TRUE(QueueAndFrame(kAchievementMartin));
    qxplat::ClearFileFaults();
    EXPECT_EQ(m_nBoxesAnswered, 2);
    // The failures' own lines cannot reach a log on the same disk; the recovery's can.
    EXPECT_EQ(LogCount("is written again"), 1);
}

bool ProfileWriteHasChapter(const CUserProfile& p, int chapter)
{
    CGBookProgress copy;
    p.m_book.CopyTo(copy);
    return !copy.AddChapter(chapter);
}

const ProfileWriter kProfileWriters[] = {
    {"LevelCommand", [](ProfileWrites& t) { t.Send(u"animal_clicked_2"); },
     [](const CUserProfile& p) { return (p.m_nAnimals & 2) != 0; }},
    {"StoryBookPage", [](ProfileWrites& t) { t.Send(u"book", u"4"); },
     [](const CUserProfile& p) { return ProfileWriteHasChapter(p, 4); }},
    {"StoryBookWindow",
     [](ProfileWrites& t) {
         CGBookProgress book;
         t.Current().m_book.CopyTo(book);
         book.AddChapter(6);
         t.Logic().SetBookPages(book);
     },
     [](const CUserProfile& p) { return ProfileWriteHasChapter(p, 6); }},
    {"Achievement", [](ProfileWrites& t) { t.Logic().QueueAchievement(kAchievementTutorial, 2.0f); },
     [](const CUserProfile& p) {
         return p.m_arrPending.GetCount() > 0 && p.m_arrPending.GetAt(0)->m_nMask == static_cast<int32_t>(kAchievementTutorial);
     }},
    {"ScenarioStep", [](ProfileWrites& t) { t.Logic().NextScenarioStep(); },
     [](const CUserProfile& p) { return p.m_nMainStep == 1; }},
    // The campaign's end, its bonus offer shown as usual; then the main menu.
    {"CampaignEnd",
     [](ProfileWrites& t) {
         t.Current().m_nMainStep = 3;
         t.Logic().m_blStepDue = true;
         t.RunDueStep();
     },
     [](const CUserProfile& p) { return p.m_nMainStep == 3 && p.m_blMainCompleted && p.m_blBonusOffered; }},
};

INSTANTIATE_TEST_SUITE_P(
    ProfileWrites, ProfileWrites,
    ::testing::Combine(::testing::Values(ProfileWriteFault{"FullDisk", ProfileWriteFaults(0, false)},
                                         ProfileWriteFault{"ReadOnlyFolder", ProfileWriteFaults(-1, true)}),
                       ::testing::ValuesIn(kProfileWriters)),
    [](const ::testing::TestParamInfo<std::tuple<ProfileWriteFault, ProfileWriter>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------- one report for every file

// The player's files share one report: a failure is said once until a write
// of any of them works, and then the next failure is said again, whichever
// file each write was. Every failure is logged.
enum class PlayerFileWrite { Profile, Settings, LevelSave };

struct PlayerFileStep {
    PlayerFileWrite write;
    bool fails;
};

struct WriteReportCase {
    const char* name;
    std::vector<PlayerFileStep> steps;
    int said;  // boxes at the end
};

void PrintTo(const WriteReportCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::u16string> g_profileWriteLogLines;

void ProfileWriteLogObserver(const char16_t*, const char16_t* line)
{
    g_profileWriteLogLines.emplace_back(line ? line : u"");
}

class WriteReports : public ScenarioApp, public ::testing::WithParamInterface<WriteReportCase> {
protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        if (HasFatalFailure())
            return;
        // The settings table the start makes, written to the per-user folder.
        m_logic.LoadSettings();
        ASSERT_NO_FATAL_FAILURE(StartHunt());
        g_profileWriteLogLines.clear();
        SetLogLineObserver(&ProfileWriteLogObserver);
    }
    void TearDown() override
    {
        SetLogLineObserver(nullptr);
        qxplat::ClearFileFaults();
        ScenarioApp::TearDown();
    }
    void Write(const PlayerFileStep& step)
    {
        if (step.fails) {
            qxplat::FileFaults faults;
            faults.writeBudget = 0;
            qxplat::SetFileFaults(faults);
        }
        bool written = false;
        switch (step.write) {
        case PlayerFileWrite::Profile: written = m_logic.SaveProfile(); break;
        case PlayerFileWrite::Settings: written = m_logic.SaveSettings(); break;
        // Its own box says a failed level save.
        case PlayerFileWrite::LevelSave: written = m_logic.UserSaveCurLevel(false); break;
        }
        qxplat::ClearFileFaults();
        EXPECT_EQ(written, !step.fails);
        Frame();
    }
    int FailureLines() const
    {
        int n = 0;
        for (const std::u16string& line : g_profileWriteLogLines)
            n += line.find(u"could not be written") != std::u16string::npos;
        return n;
    }
};

TEST_P(WriteReports, AFailureIsSaidAgainOnceAWriteOfAnyFileHasWorked)
{
    const WriteReportCase& c = GetParam();
    int failures = 0;
    for (const PlayerFileStep& step : c.steps) {
        Write(step);
        failures += step.fails && step.write != PlayerFileWrite::LevelSave;
    }
    EXPECT_EQ(m_nBoxesAnswered, c.said);
    EXPECT_GE(FailureLines(), failures) << "every failed write is logged";
}

INSTANTIATE_TEST_SUITE_P(
    ProfileWrites, WriteReports,
    ::testing::Values(
        WriteReportCase{"ProfileFailsTwice",
                        {{PlayerFileWrite::Profile, true}, {PlayerFileWrite::Profile, true}}, 1},
        WriteReportCase{"ProfileFailsThenWorksThenFails",
                        {{PlayerFileWrite::Profile, true}, {PlayerFileWrite::Profile, false}, {PlayerFileWrite::Profile, true}},
                        2},
        // A level save (Leave) between two failures writes the profile too.
        WriteReportCase{"LevelSaveWorksBetween",
                        {{PlayerFileWrite::Profile, true}, {PlayerFileWrite::LevelSave, false}, {PlayerFileWrite::Profile, true}},
                        2},
        // The start's settings write fails; profile writes work, then fail.
        WriteReportCase{"SettingsFailThenProfileWorks",
                        {{PlayerFileWrite::Settings, true}, {PlayerFileWrite::Profile, false}, {PlayerFileWrite::Profile, true}},
                        2},
        WriteReportCase{"SettingsWorkBetweenProfileFailures",
                        {{PlayerFileWrite::Profile, true}, {PlayerFileWrite::Settings, false}, {PlayerFileWrite::Profile, true}},
                        2},
        WriteReportCase{"SettingsAndProfileFailTogether",
                        {{PlayerFileWrite::Settings, true}, {PlayerFileWrite::Profile, true}, {PlayerFileWrite::Profile, true}},
                        1},
        // A failed level save says so in its own box, and no report of its
        // profile write is left to say it twice.
        WriteReportCase{"LevelSaveFails", {{PlayerFileWrite::LevelSave, true}}, 1},
        WriteReportCase{"LevelSaveFailsThenWorksThenProfileFails",
                        {{PlayerFileWrite::LevelSave, true}, {PlayerFileWrite::LevelSave, false}, {PlayerFileWrite::Profile, true}},
                        2}),
    [](const ::testing::TestParamInfo<WriteReportCase>& info) { return std::string(info.param.name); });

} // namespace
