// The input scripts of developer runs: the screen tool's step files read as
// it reads them, with the conditions of their comments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input_script.h"
#include "platform/virtual_keys.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

TEST(InputScript, ReadsEveryStepAndTheConditionsInComments)
{
    const std::string text =
        "# a comment line\n"
        "wait 2.5\n"
        "click 960 540\n"
        "click 10 20 3   # right\n"
        "down 1 2\n"
        "move 3 4\n"
        "up 5 6\n"
        "key alt+Return\n"
        "type Anna Maria\n"
        "shot 01_menu\n"
        "cpu\n"
        "wait 5  #until log Level complete\n"
        "wait 1  #until pixel 100 200 FF8000 12\n"
        "wait 3  #until file profile_game*\n"
        "   #check pixel 7 8 000000\n";
    std::vector<CInputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputSteps(text, &steps, &error)) << error;
    ASSERT_EQ(steps.size(), 14u);
    using K = CInputStep::Kind;
    using U = CInputStep::Until;
    EXPECT_EQ(steps[0].kind, K::Wait);
    EXPECT_DOUBLE_EQ(steps[0].seconds, 2.5);
    EXPECT_EQ(steps[0].until, U::None);
    EXPECT_EQ(steps[1].kind, K::Click);
    EXPECT_EQ(steps[1].x, 960);
    EXPECT_EQ(steps[1].y, 540);
    EXPECT_EQ(steps[1].button, 1);
    EXPECT_EQ(steps[2].button, 3);
    EXPECT_EQ(steps[3].kind, K::Down);
    EXPECT_EQ(steps[4].kind, K::Move);
    EXPECT_EQ(steps[5].kind, K::Up);
    EXPECT_EQ(steps[5].y, 6);
    EXPECT_EQ(steps[6].kind, K::Key);
    EXPECT_EQ(steps[7].text, "Anna Maria") << "typed text keeps its spaces";
    EXPECT_EQ(steps[8].text, "01_menu");
    EXPECT_EQ(steps[9].kind, K::Cpu);
    EXPECT_EQ(steps[10].until, U::Log);
    EXPECT_EQ(steps[10].untilText, "Level complete");
    EXPECT_DOUBLE_EQ(steps[10].seconds, 5.0) << "the time stays the screen tool's";
    EXPECT_EQ(steps[11].until, U::Pixel);
    EXPECT_EQ(steps[11].pixelX, 100);
    EXPECT_EQ(steps[11].pixelY, 200);
    EXPECT_EQ(steps[11].pixelRgb, 0xFF8000u);
    EXPECT_EQ(steps[11].pixelTolerance, 12);
    EXPECT_EQ(steps[12].until, U::File);
    EXPECT_EQ(steps[12].untilText, "profile_game*");
    EXPECT_EQ(steps[13].kind, K::Check);
    EXPECT_EQ(steps[13].pixelRgb, 0u);
    EXPECT_EQ(steps[13].line, 15);
}

// A step it cannot play must stop the run before it starts: a typo that
// passed would make a test check nothing.
TEST(InputScript, RefusesWhatItCannotPlayNamingTheLine)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"jump 1 2\n", "line 1"},
        {"wait\n", "line 1"},
        {"wait soon\n", "line 1"},
        {"wait -1\n", "line 1"},
        {"\nclick 1\n", "line 2"},
        {"click 1 2 2\n", "line 1"},
        {"click x y\n", "line 1"},
        {"key alt+Hyper\n", "line 1"},
        {"key \n", "line 1"},
        {"shot ../../etc/x\n", "line 1"},
        {"wait 1 #until pixel 1 2 GG0000\n", "line 1"},
        {"wait 1 #until pixel 1 2 FF00\n", "line 1"},
        {"wait 1 #until sound x\n", "line 1"},
        {"wait 1 #until log\n", "line 1"},
        {"#check pixel 1\n", "line 1"},
        {"#check files two Profile*.udt\n", "line 1"},
        {"#check files 2\n", "line 1"},
        {"#check files -1 Profile*.udt\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::vector<CInputStep> steps{CInputStep{}};
        std::string error;
        EXPECT_FALSE(ParseInputSteps(c.text, &steps, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
        EXPECT_TRUE(steps.empty()) << c.text;
    }
}

TEST(InputScript, KeyNamesBecomeVirtualKeysModifiersFirst)
{
    std::vector<uint8_t> keys;
    ASSERT_TRUE(ParseKeyNames("alt+Return", &keys));
    EXPECT_EQ(keys, (std::vector<uint8_t>{qxplat::VK_MENU, qxplat::VK_RETURN}));
    ASSERT_TRUE(ParseKeyNames("F12", &keys));
    EXPECT_EQ(keys, (std::vector<uint8_t>{qxplat::VK_F12}));
    ASSERT_TRUE(ParseKeyNames("ctrl+shift+a", &keys));
    EXPECT_EQ(keys, (std::vector<uint8_t>{qxplat::VK_CONTROL, qxplat::VK_SHIFT, 'A'}));
    ASSERT_TRUE(ParseKeyNames("Escape", &keys));
    EXPECT_EQ(keys, (std::vector<uint8_t>{qxplat::VK_ESCAPE}));
    EXPECT_FALSE(ParseKeyNames("F13", &keys));
    EXPECT_FALSE(ParseKeyNames("alt+", &keys));
    EXPECT_FALSE(ParseKeyNames("", &keys));
}

TEST(InputScript, FilePatternsMatchStarsAndSingleCharacters)
{
    const struct {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"profile_game*", u"profile_game20261215_Level0_Prague", true},
        {u"profile_game_index*.gid", u"profile_game_index2026_x.gid", true},
        {u"profile_game_index*.gid", u"profile_game_index2026_x.gidx", false},
        {u"*.bmp", u"screenshot.bmp", true},
        {u"*.bmp", u"bmp", false},
        {u"Profile?.udt", u"Profile1.udt", true},
        {u"Profile?.udt", u"Profile12.udt", false},
        {u"a*b*c", u"aXXbYYbZc", true},
        {u"*", u"", true},
        {u"", u"x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match);
}

// A count tells a second file from the first: "files N PATTERN" holds for
// exactly N matches in the per-user folder, where "file PATTERN" holds for any.
TEST(InputScript, AFileCountHoldsForExactlyThatManyMatches)
{
    qxtest::TempDir dir;
    for (const char* name : {"Profile_1.udt", "Profile_2.udt", "settings.cfg"})
        ASSERT_TRUE(qxtest::WriteFileBytes(dir / name, "x", 1));
    const struct {
        const char* check;
        bool holds;
    } cases[] = {
        {"#check file Profile_*.udt\n", true},
        {"#check files 2 Profile_*.udt\n", true},
        {"#check files 1 Profile_*.udt\n", false},
        {"#check files 3 Profile_*.udt\n", false},
        {"#check files 1 settings.cfg\n", true},
        {"#check files 0 profile_game*\n", true},
        {"#check file profile_game*\n", false},
    };
    for (const auto& c : cases) {
        std::vector<CInputStep> steps;
        std::string error;
        ASSERT_TRUE(ParseInputSteps(c.check, &steps, &error)) << c.check << error;
        CInputScriptPlayer player;
        player.Start(std::move(steps), u".", qxtest::Wide(dir.Path()));
        EXPECT_EQ(player.Finish().empty(), c.holds) << c.check;
    }
}

// Once the game has ended, a wait for the log or a file is looked at as things
// then stand (the game's exit writes its own log line), where a wait for a
// pixel or an input step can no longer be played.
TEST(InputScript, AfterTheGameEndsWaitsForTheLogHoldOrFailAtOnce)
{
    const struct {
        const char* steps;
        const char16_t* exitLine;
        bool passes;
    } cases[] = {
        {"wait 10 #until log OnGameExit(): time\n", u"OnGameExit(): time = 0.01", true},
        {"wait 10 #until log OnGameExit(): time\n", u"something else", false},
        {"wait 10 #until log OnGameExit(): time\n#check log OnGameExit\nwait 2\n", u"OnGameExit(): time = 0.01", true},
        {"wait 10 #until pixel 1 2 000000\n", u"OnGameExit(): time = 0.01", false},
        {"wait 10 #until log OnGameExit(): time\nclick 1 2\n", u"OnGameExit(): time = 0.01", false},
    };
    for (const auto& c : cases) {
        std::vector<CInputStep> steps;
        std::string error;
        ASSERT_TRUE(ParseInputSteps(c.steps, &steps, &error)) << error;
        CInputScriptPlayer player;
        player.Start(std::move(steps), u".", u".");
        ASSERT_TRUE(player.Turn(0.0));  // the wait begins while the game runs
        player.OnLogLine(c.exitLine);   // the game's exit, after its last turn
        EXPECT_EQ(player.Finish().empty(), c.passes) << c.steps;
    }
}

// A log wait sees the lines written since the last log wait ended, so a line
// the steps before it brought (while a slow machine was still between steps)
// is not missed, and a line an earlier wait took is not taken twice.
TEST(InputScript, ALogWaitSeesWhatTheStepsBeforeItBroughtButNotWhatAnEarlierWaitTook)
{
    std::vector<CInputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputSteps("wait 5 #until log Alpha\nwait 1\nwait 5 #until log Beta\nwait 5 #until log Alpha\n",
                                &steps, &error))
        << error;
    CInputScriptPlayer player;
    player.Start(std::move(steps), u".", u".");
    player.OnLogLine(u"Alpha");
    ASSERT_TRUE(player.Turn(0.0));  // the first wait begins
    ASSERT_TRUE(player.Turn(0.1));  // it holds; the plain wait begins
    player.OnLogLine(u"Beta written before its wait began");
    ASSERT_TRUE(player.Turn(1.2));  // the plain wait ends; the wait for Beta begins
    ASSERT_TRUE(player.Turn(1.3));  // Beta holds; the second wait for Alpha begins
    EXPECT_TRUE(player.Turn(1.4)) << "the first Alpha was taken by the first wait";
    EXPECT_TRUE(player.Turn(5.0));
    player.OnLogLine(u"Alpha again");
    EXPECT_FALSE(player.Turn(5.1));
    EXPECT_FALSE(player.Failed()) << player.Failure();
}

} // namespace
