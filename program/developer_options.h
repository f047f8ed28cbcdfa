#pragma once
// The entry's developer options read from the argument list alone, before
// anything starts: a run's settings, the usage asked for by --help, or the
// one line that refuses an argument. An option the program does not know, or
// one without its value, must not start the game: with no display it would
// run unseen until killed. Kept apart from the entry so that a test reads
// argument lists without starting the game.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "devhosts/developer_hosts.h"

// What one run was asked for; the defaults are a plain start of the game.
struct CDeveloperOptions {
    DeveloperHostKind host = DeveloperHostKind::None;  // the last of --level, --gui, --movie
    std::string hostName;
    long frames = 0;  // 0: until closed (no --frames; a count below 1 is refused)
    std::optional<std::string> shot;
    int clickX = -1;  // -1: no click
    int clickY = -1;
    std::optional<std::string> steps;
    std::optional<std::string> out;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool fixedSeeds = false;
    long rasterFrames = 0;  // a negative count is taken as 0
};

enum class DeveloperOptionsRead { Run, Help, Refused };

enum class DeveloperOption {
    Frames, Shot, Click, Steps, Out, Screen, FixedSeeds, RasterFigures, Level, GUI, Movie, Help
};

// Every option once: the usage, the refusal's list and the reader all come
// from this table.
struct CDeveloperOptionInfo {
    DeveloperOption option;
    const char* name;
    const char* values;  // as the usage names them ("" for none)
    int valueCount;
    bool numbers;  // the values are whole numbers
    const char* what;
};

inline constexpr CDeveloperOptionInfo kDeveloperOptionInfo[] = {
    {DeveloperOption::Frames, "--frames", "N", 1, true,
     "quits after N frames (1 or more) and prints the count; the run steps a fixed 1/60 s per frame from fixed "
     "seeds"},
    {DeveloperOption::Shot, "--shot", "FILE.bmp", 1, false, "saves the last frame drawn"},
    {DeveloperOption::Click, "--click", "X Y", 2, true, "clicks at that client point after the first frame"},
    {DeveloperOption::Steps, "--steps", "FILE", 1, false,
     "plays a step file, on the manual clock at 30 frames a second"},
    {DeveloperOption::Out, "--out", "DIR", 1, false,
     "where the step file's shots go (else the current folder); made with its parents when missing"},
    {DeveloperOption::Screen, "--screen", "WxH", 1, false,
     "the screen a step file plays on without a display (1920x1080 unless given; 640x480 to 16384x16384)"},
    {DeveloperOption::FixedSeeds, "--fixed-seeds", "", 0, false,
     "gives a run on the real clock the same fixed seeds (the step files' shuffled starts)"},
    {DeveloperOption::RasterFigures, "--raster-figures", "N", 1, true,
     "prints the raster time per frame over the last N frames, the bands and tiles drawn and the tiles sent"},
    {DeveloperOption::Level, "--level", "NAME", 1, false,
     "starts the level file NAME.dat of the data folder, with no scenario step and no player"},
    {DeveloperOption::GUI, "--gui", "NAME", 1, false,
     "opens the window file NAME of the data folder through the GUI manager instead"},
    {DeveloperOption::Movie, "--movie", "NAME", 1, false,
     "plays the movie file NAME of the data folder over the whole screen instead"},
    {DeveloperOption::Help, "--help", "", 0, false, "prints these options (also -h)"},
};

// An option with its values' names: "--click X Y".
inline std::string DeveloperOptionSyntax(const CDeveloperOptionInfo& info)
{
    std::string s = info.name;
    if (info.valueCount > 0)
        s += std::string(" ") + info.values;
    return s;
}

// The usage --help prints: one option a line with what it does.
inline std::string DeveloperUsage()
{
    size_t width = 0;
    for (const CDeveloperOptionInfo& info : kDeveloperOptionInfo)
        width = std::max(width, DeveloperOptionSyntax(info).size());
    std::string s = "usage: vesk-brimmel [OPTION...]\n"
                    "Developer options (the game reads none):\n";
    for (const CDeveloperOptionInfo& info : kDeveloperOptionInfo) {
        const std::string syntax = DeveloperOptionSyntax(info);
        s += "  " + syntax + std::string(width + 2 - syntax.size(), ' ') + info.what + "\n";
    }
    return s;
}

// The refusal's one line: the program, what is wrong, and every option.
inline std::string DeveloperRefusal(const std::string& wrong)
{
    std::string s = "vesk-brimmel: " + wrong + "; the options are";
    const char* separator = " ";
    for (const CDeveloperOptionInfo& info : kDeveloperOptionInfo) {
        s += separator + DeveloperOptionSyntax(info);
        separator = ", ";
    }
    return s;
}

// A whole number in [low, high], all of the text.
inline bool ReadDeveloperNumber(const std::string& text, long low, long high, long* value)
{
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || n < low || n > high)
        return false;
    *value = n;
    return true;
}

// Reads the arguments after the program's name. Run: *options holds the run's
// settings. Help: *message is the usage. Refused: *message is the line that
// says why (without its newline); nothing may start.
inline DeveloperOptionsRead ReadDeveloperOptions(const std::vector<std::string>& args, CDeveloperOptions* options,
                                                 std::string* message)
{
    *options = CDeveloperOptions();
    message->clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const CDeveloperOptionInfo* info = nullptr;
        for (const CDeveloperOptionInfo& candidate : kDeveloperOptionInfo)
            if (arg == candidate.name || (arg == "-h" && candidate.option == DeveloperOption::Help))
                info = &candidate;
        if (!info) {
            *message = DeveloperRefusal(arg.empty()               ? std::string("unexpected empty argument")
                                        : arg.starts_with("-") ? "unknown option " + arg
                                                               : "unexpected argument " + arg);
            return DeveloperOptionsRead::Refused;
        }
        if (info->option == DeveloperOption::Help) {
            *message = DeveloperUsage();
            return DeveloperOptionsRead::Help;
        }
        // An option where a value belongs is the value missing, not a value.
        std::vector<std::string> values;
        for (int v = 0; v < info->valueCount; ++v) {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                *message = DeveloperRefusal(std::string(info->name) + " needs " + info->values);
                return DeveloperOptionsRead::Refused;
            }
            values.push_back(args[++i]);
        }
        std::vector<long> numbers(values.size(), 0);
        // Click points are ints; counts read as any long (the frames' count is bounded in its
        // case below; --raster-figures takes a negative one as 0).
        const bool isInt = info->option == DeveloperOption::Click;
        for (size_t v = 0; info->numbers && v < values.size(); ++v) {
            if (!ReadDeveloperNumber(values[v], isInt ? INT_MIN : LONG_MIN, isInt ? INT_MAX : LONG_MAX, &numbers[v])) {
                const char* takes = values.size() > 1 ? " takes whole numbers, not " : " takes a whole number, not ";
                *message = DeveloperRefusal(DeveloperOptionSyntax(*info) + takes + values[v]);
                return DeveloperOptionsRead::Refused;
            }
        }
        switch (info->option) {
        case DeveloperOption::Frames:
            // Zero or fewer frames would run until killed, which --frames is there to avoid.
            if (numbers[0] < 1) {
                *message = DeveloperRefusal(DeveloperOptionSyntax(*info) + " takes a count of 1 or more, not " +
                                            values[0]);
                return DeveloperOptionsRead::Refused;
            }
            options->frames = numbers[0];
            break;
        case DeveloperOption::Shot:
            options->shot = values[0];
            break;
        case DeveloperOption::Click:
            options->clickX = static_cast<int>(numbers[0]);
            options->clickY = static_cast<int>(numbers[1]);
            break;
        case DeveloperOption::Steps:
            options->steps = values[0];
            break;
        case DeveloperOption::Out:
            options->out = values[0];
            break;
        case DeveloperOption::Screen: {
            const size_t x = values[0].find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !ReadDeveloperNumber(values[0].substr(0, x), 640, 16384, &w) ||
                !ReadDeveloperNumber(values[0].substr(x + 1), 480, 16384, &h)) {
                *message = DeveloperRefusal(DeveloperOptionSyntax(*info) + " takes a size from 640x480 to " +
                                            "16384x16384, not " + values[0]);
                return DeveloperOptionsRead::Refused;
            }
            options->screenWidth = static_cast<int>(w);
            options->screenHeight = static_cast<int>(h);
            break;
        }
        case DeveloperOption::FixedSeeds:
            options->fixedSeeds = true;
            break;
        case DeveloperOption::RasterFigures:
            options->rasterFrames = std::max(0L, numbers[0]);
            break;
        case DeveloperOption::Level:
        case DeveloperOption::GUI:
        case DeveloperOption::Movie:
            options->host = info->option == DeveloperOption::Level ? DeveloperHostKind::Level
                            : info->option == DeveloperOption::GUI ? DeveloperHostKind::GUI
                                                                   : DeveloperHostKind::Movie;
            options->hostName = values[0];
            break;
        case DeveloperOption::Help:
            break;
        }
    }
    return DeveloperOptionsRead::Run;
}
