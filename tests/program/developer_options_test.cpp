// The entry's developer options read from argument lists alone: each option
// with its values gives the run it always gave, and an argument the program
// cannot read is refused with one line before the game could start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/developer_options.h"

namespace {

// A run's settings in one line, so that a failing row shows every field.
std::string DeveloperOptionsText(const CDeveloperOptions& o)
{
    // Quotes a set value and prints none for an unset one, so an empty string and no value read
    // differently.
    const auto opt = [](const std::optional<std::string>& s) { return s ? "'" + *s + "'" : std::string("none"); };
    // The host is cast to int so its value can be put into the text.
    return "host " + std::to_string(static_cast<int>(o.host)) + " '" + o.hostName + "' frames " +
           std::to_string(o.frames) + " shot " + opt(o.shot) + " click " + std::to_string(o.clickX) + "," +
           std::to_string(o.clickY) + " steps " + opt(o.steps) + " out " + opt(o.out) + " screen " +
           std::to_string(o.screenWidth) + "x" + std::to_string(o.screenHeight) + " fixed seeds " +
           std::to_string(o.fixedSeeds) + " raster " + std::to_string(o.rasterFrames);
}

// Every refusal ends with the whole list of options, as a person reads it.
constexpr const char* kDeveloperOptionsList =
    "; the options are --frames N, --shot FILE.bmp, --click X Y, --steps FILE, --out DIR, --screen WxH, "
    "--fixed-seeds, --raster-figures N, --level NAME, --gui NAME, --movie NAME, --help";

// Each expected result is a default CDeveloperOptions changed by the case's set, so every field a
// case does not set must keep its default. A repeated option keeps its last value: --frames 5
// --frames 7 gives 7, and --level a --movie b gives the Movie host named b. --raster-figures -1
// reads as 0, unlike --frames, which refuses anything below 1.
TEST(DeveloperOptions, EachOptionGivesTheRunItAsksFor)
{
    // Each row's settings: a plain run's, changed by `set`.
    struct Case {
        std::vector<std::string> args;
        void (*set)(CDeveloperOptions& o);
    };
    const Case cases[] = {
        {{}, [](CDeveloperOptions&) {}},
        {{"--frames", "30"}, [](CDeveloperOptions& o) { o.frames = 30; }},
        {{"--frames", "1"}, [](CDeveloperOptions& o) { o.frames = 1; }},
        {{"--frames", "5", "--frames", "7"}, [](CDeveloperOptions& o) { o.frames = 7; }},
        {{"--shot", "frame.bmp"}, [](CDeveloperOptions& o) { o.shot = "frame.bmp"; }},
        {{"--shot", "-"}, [](CDeveloperOptions& o) { o.shot = "-"; }},
        {{"--click", "500", "-20"}, [](CDeveloperOptions& o) { o.clickX = 500; o.clickY = -20; }},
        {{"--frames", "40", "--click", "500", "500", "--shot", "/tmp/first.bmp"},
         [](CDeveloperOptions& o) { o.frames = 40; o.clickX = 500; o.clickY = 500; o.shot = "/tmp/first.bmp"; }},
        {{"--steps", "first_start.steps"}, [](CDeveloperOptions& o) { o.steps = "first_start.steps"; }},
        {{"--steps", "a.steps", "--out", "shots", "--screen", "1024x768"},
         [](CDeveloperOptions& o) {
             o.steps = "a.steps";
             o.out = "shots";
             o.screenWidth = 1024;
             o.screenHeight = 768;
         }},
        {{"--screen", "640x480"}, [](CDeveloperOptions& o) { o.screenWidth = 640; o.screenHeight = 480; }},
        {{"--screen", "16384x16384"}, [](CDeveloperOptions& o) { o.screenWidth = 16384; o.screenHeight = 16384; }},
        {{"--fixed-seeds"}, [](CDeveloperOptions& o) { o.fixedSeeds = true; }},
        {{"--raster-figures", "300"}, [](CDeveloperOptions& o) { o.rasterFrames = 300; }},
        {{"--raster-figures", "-1"}, [](CDeveloperOptions& o) { o.rasterFrames = 0; }},
        {{"--level", "sample_hunt"},
         [](CDeveloperOptions& o) { o.host = DeveloperHostKind::Level; o.hostName = "sample_hunt"; }},
        {{"--gui", "wnd_border.wnd"},
         [](CDeveloperOptions& o) { o.host = DeveloperHostKind::GUI; o.hostName = "wnd_border.wnd"; }},
        {{"--movie", "showcase_movie.vs"},
         [](CDeveloperOptions& o) { o.host = DeveloperHostKind::Movie; o.hostName = "showcase_movie.vs"; }},
        {{"--level", "a", "--movie", "b"},
         [](CDeveloperOptions& o) { o.host = DeveloperHostKind::Movie; o.hostName = "b"; }},
        {{"--level", "showcase_drag", "--fixed-seeds", "--steps", "s.steps", "--out", "d", "--raster-figures", "60"},
         [](CDeveloperOptions& o) {
             o.host = DeveloperHostKind::Level;
             o.hostName = "showcase_drag";
             o.fixedSeeds = true;
             o.steps = "s.steps";
             o.out = "d";
             o.rasterFrames = 60;
         }},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& a : c.args)
            args += a + " ";
        CDeveloperOptions got;
        // A non-default starting value shows that a read resets the options rather than merging
        // into them.
        got.frames = 99;  // a read starts from a plain run, whatever the caller held
        // Pre-filled, so the test proves that a successful read empties the message.
        std::string message = "left over";
        EXPECT_EQ(ReadDeveloperOptions(c.args, &got, &message), DeveloperOptionsRead::Run) << args << message;
        CDeveloperOptions want;
        c.set(want);
        EXPECT_EQ(DeveloperOptionsText(got), DeveloperOptionsText(want)) << args;
        EXPECT_EQ(message, "") << args;
    }
}

TEST(DeveloperOptions, WhatCannotBeReadIsRefusedInOneLineNamingIt)
{
    struct Case {
        std::vector<std::string> args;
        const char* wrong;  // what the line says is wrong, before the list of options
    };
    // The first fault found is reported, even before a later --help. Option names are
    // case-sensitive. A bare word or an extra value is unexpected. An option followed by another
    // option reports that its value is missing. Values that are not whole numbers, or are too
    // large to read, share one wording; --frames 0 is still refused after a valid --frames 5.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--frames", "5", "--bogus"}, "unknown option --bogus"},
        {{"--bogus", "--help"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--Frames", "5"}, "unknown option --Frames"},
        {{"sample_hunt"}, "unexpected argument sample_hunt"},
        {{"--frames", "5", "6"}, "unexpected argument 6"},
        {{""}, "unexpected empty argument"},
        {{"--frames"}, "--frames needs N"},
        {{"--frames", "--shot", "a.bmp"}, "--frames needs N"},
        {{"--click"}, "--click needs X Y"},
        {{"--click", "3"}, "--click needs X Y"},
        {{"--click", "3", "--frames", "5"}, "--click needs X Y"},
        {{"--shot"}, "--shot needs FILE.bmp"},
        {{"--steps"}, "--steps needs FILE"},
        {{"--steps", "a.steps", "--out"}, "--out needs DIR"},
        {{"--screen"}, "--screen needs WxH"},
        {{"--raster-figures"}, "--raster-figures needs N"},
        {{"--level"}, "--level needs NAME"},
        {{"--level", "--frames", "5"}, "--level needs NAME"},
        {{"--gui"}, "--gui needs NAME"},
        {{"--movie"}, "--movie needs NAME"},
        {{"--frames", "ten"}, "--frames N takes a whole number, not ten"},
        {{"--frames", "5x"}, "--frames N takes a whole number, not 5x"},
        {{"--frames", "1.5"}, "--frames N takes a whole number, not 1.5"},
        {{"--frames", "99999999999999999999"}, "--frames N takes a whole number, not 99999999999999999999"},
        {{"--frames", "0"}, "--frames N takes a count of 1 or more, not 0"},
        {{"--frames", "-5"}, "--frames N takes a count of 1 or more, not -5"},
        {{"--frames", "5", "--frames", "0"}, "--frames N takes a count of 1 or more, not 0"},
        {{"--raster-figures", "many"}, "--raster-figures N takes a whole number, not many"},
        {{"--click", "3", "y"}, "--click X Y takes whole numbers, not y"},
        {{"--click", "x", "3"}, "--click X Y takes whole numbers, not x"},
        {{"--click", "3000000000", "1"}, "--click X Y takes whole numbers, not 3000000000"},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& a : c.args)
            args += a + " ";
        CDeveloperOptions got;
        std::string message;
        EXPECT_EQ(ReadDeveloperOptions(c.args, &got, &message), DeveloperOptionsRead::Refused) << args;
        // Each refusal is the program name, the fault, and then the whole options list.
        EXPECT_EQ(message, "vesk-brimmel: " + std::string(c.wrong) + kDeveloperOptionsList) << args;
    }
}

// A screen that is no size in range is refused as every other value is.
TEST(DeveloperOptions, AScreenThatIsNoSizeIsRefusedInOneLineNamingIt)
{
    // Sizes outside 640x480 to 16384x16384, and ones with a missing part, a suffix, an upper-case
    // X, a negative or an overflowing number, all give the same range message.
    const char* const sizes[] = {"10x10", "1920", "1920x1080px", "x1080", "1920X1080", "639x480", "640x479",
                                 "16385x1080", "1920x-1080", "99999999999x1080"};
    for (const char* size : sizes) {
        CDeveloperOptions got;
        std::string message;
        // --steps comes first and is valid, so the only fault left is the screen size.
        EXPECT_EQ(ReadDeveloperOptions({"--steps", "a.steps", "--screen", size}, &got, &message),
                  DeveloperOptionsRead::Refused)
            << size;
        EXPECT_EQ(message, "vesk-brimmel: --screen WxH takes a size from 640x480 to 16384x16384, not " +
                               std::string(size) + kDeveloperOptionsList)
            << size;
    }
}

TEST(DeveloperOptions, HelpListsEveryOptionOnALineOfItsOwn)
{
    // -h is accepted as --help. When --help comes before --bogus, help wins, whereas --bogus
    // before --help is refused.
    const std::vector<std::string> asks[] = {{"--help"}, {"-h"}, {"--frames", "5", "--help", "--bogus"}};
    const char* const lines[] = {"  --frames N ",   "  --shot FILE.bmp ", "  --click X Y ",  "  --steps FILE ",
                                 "  --out DIR ",    "  --screen WxH ",    "  --fixed-seeds ", "  --raster-figures N ",
                                 "  --level NAME ", "  --gui NAME ",      "  --movie NAME ", "  --help "};
    for (const std::vector<std::string>& args : asks) {
        CDeveloperOptions got;
        std::string message;
        ASSERT_EQ(ReadDeveloperOptions(args, &got, &message), DeveloperOptionsRead::Help) << args[0];
        EXPECT_TRUE(message.starts_with("usage: vesk-brimmel")) << message;
        EXPECT_TRUE(message.ends_with("\n")) << message;
        for (const char* line : lines)
            EXPECT_NE(message.find(std::string("\n") + line), std::string::npos) << line << " in\n" << message;
    }
}

}  // namespace
