// Program entry: the developer options, then the game through WinMain.
//
//   vesk-brimmel [--level NAME | --gui NAME | --movie NAME] [--frames N] [--shot FILE.bmp] [--click X Y]
//                [--steps FILE [--out DIR] [--screen WxH]] [--fixed-seeds] [--raster-figures N]
//   vesk-brimmel --help | -h
//
// Every argument is read before anything starts (developer_options.h): an
// unknown one, an option without its value or a value that does not read as
// a number where one belongs (a count of frames below 1, a screen size out
// of range) is refused with one line naming it and the options, status 2;
// --help prints the options, status 0.
//
// With --frames N the run stops by itself after N frames (without it the
// game runs until closed) and prints the count; every frame steps a fixed
// 1/60 s of a manual clock from fixed random seeds, so the same command draws
// the same pictures (headless, without waiting between frames). --shot saves
// the last frame drawn; --click moves the mouse to the client point and
// clicks there after the first frame, so that a run without a display shows
// a click too.
// --level NAME starts the level file NAME.dat of the data folder as the
// scenario starts a level, without a scenario step or a player: afresh (every
// object reset once), in the in-game frame, after the loading window and the
// fade-in; the frames of a run count from the level's first frame of play.
// The other two hosts replace the game on the application object's renderer:
// --gui NAME opens the window file NAME through a GUI host with a handler that
// logs every message reaching it (gui_sample_handler.h); --movie NAME plays the
// movie file NAME over the whole screen (movie_player.h) and ends when it has
// run out. In these two hosts Escape closes the program.
// --steps FILE plays an input script (input_script.h: the screen tool's step
// files) on the manual clock of a --frames run, so a headless run of it is
// repeatable, and ends the run after its last step; its shots go to --out DIR
// (else the current folder), made with its parents before the game starts (a
// folder that cannot be made is refused with one line, status 2). Its points
// are screen pixels: headless, the screen is --screen WxH (1920x1080 unless
// given), as the screen tool's. A failed condition ends the run with status 1
// and the reason on standard error.
// --fixed-seeds gives a run on the real clock (a real window played through
// the screen tool) the fixed random seeds of the runs above, so that a shuffled
// start is the one their step files were written for.
// --raster-figures N prints, at the end of a run, the graphics device's raster
// time per frame over the run's last N frames, the share of the target's
// bands and tiles it drew, and the tiles whose pixels went to the window
// (bench/still_screens compares runs with QX_GFX_CHANGES=0).

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devhosts/developer_hosts.h"
#include "game/app_main.h"
#include "game/input_script.h"
#include "platform/file_api.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "program/developer_options.h"

using namespace qxplat;

int main(int argc, char** argv) {
    // Every argument is read before anything starts: an unknown one, or an
    // option without its value, starts nothing.
    CDeveloperOptions options;
    std::string message;
    const std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
    switch (ReadDeveloperOptions(args, &options, &message)) {
    case DeveloperOptionsRead::Help:
        std::fputs(message.c_str(), stdout);
        return 0;
    case DeveloperOptionsRead::Refused:
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    case DeveloperOptionsRead::Run:
        break;
    }
    CDeveloperRun run;
    CDeveloperHostRequest host;
    run.frames = options.frames;
    run.clickX = options.clickX;
    run.clickY = options.clickY;
    run.fixedSeeds = options.fixedSeeds;
    run.rasterFrames = options.rasterFrames;
    host.kind = options.host;
    host.name = Utf8ToUtf16(options.hostName.c_str(), options.hostName.size());
    const bool hasShot = options.shot.has_value();
    const bool hasSteps = options.steps.has_value();
    // A relative picture name is the caller's: resolved before anything here
    // makes another folder current.
    if (hasShot)
        run.shot = GetFullPathName(Utf8ToUtf16(options.shot->c_str(), options.shot->size()).c_str());
    if (hasSteps) {
        const char* stepsName = options.steps->c_str();
        std::ifstream in(stepsName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<CInputStep> steps;
        std::string error;
        if (!in || !ParseInputSteps(text.str(), &steps, &error)) {
            std::fprintf(stderr, "vesk-brimmel: the steps %s cannot be played: %s\n", stepsName,
                         in ? error.c_str() : "it cannot be read");
            return 2;
        }
        run.steps = text.str();
        if (run.steps.empty())
            run.steps = "\n";
        const std::string out = options.out.value_or(".");
        run.stepsFolder = GetFullPathName(Utf8ToUtf16(out.c_str(), out.size()).c_str());
        // The shots' folder is made now, so that a name that cannot be a folder
        // is said before the game starts rather than at the first shot.
        if (!CreateDirectoryTree(run.stepsFolder.c_str())) {
            std::fprintf(stderr, "vesk-brimmel: --out %s: that folder cannot be made\n", out.c_str());
            return 2;
        }
    }
    host.shot = run.shot;
    host.fixedSeeds = run.frames > 0 || hasSteps || run.fixedSeeds;

    if (!InitPlatform())
        return 1;
    // Headless, a script's screen points fall on a screen of the size it was
    // written for, the game full screen on it.
    if (hasSteps && IsHeadlessVideo())
        SetDesktopSizeOverride(options.screenWidth, options.screenHeight);
    InstallDeveloperHost(host);
    // A copy already running is raised by WinMain; a run asked for frames,
    // a picture or a host cannot give them, and says so.
    const bool asked = run.frames > 0 || hasShot || host.kind != DeveloperHostKind::None || run.clickX >= 0 || hasSteps;
    const int code = WinMain(nullptr, nullptr, u"", SW_SHOWDEFAULT, &run);
    const bool hostFailed = RemoveDeveloperHost();
    ShutdownPlatform();
    if (run.raisedOther) {
        if (asked) {
            std::fprintf(stderr, "vesk-brimmel: another copy is running; it was brought to the front instead\n");
            return 1;
        }
        return 0;
    }
    if (code != 0) {
        std::fprintf(stderr, "vesk-brimmel: the game could not start\n");
        return code;
    }
    std::printf("vesk-brimmel: %ld frame(s)\n", run.shown);
    if (run.rasterFrames > 0 && run.rasterPresents > 0)
        std::printf("vesk-brimmel: raster %.3f ms per frame over the last %ld presents, %ld of %ld bands drawn, "
                    "%ld of %ld tiles drawn, %ld sent\n",
                    run.rasterSeconds * 1000.0 / static_cast<double>(run.rasterPresents), run.rasterPresents,
                    run.bandsDrawn, run.bands, run.tilesDrawn, run.tiles, run.tilesSent);
    if (!run.stepsFailure.empty()) {
        std::fprintf(stderr, "vesk-brimmel: the steps failed at %s\n", run.stepsFailure.c_str());
        return 1;
    }
    return hostFailed ? 1 : 0;
}
