// Still screens: the main menu a new player reaches, and the sample hunt's
// first scene, each left alone for 300 frames at a fixed step (the manual
// clock of a step file's run, 1/30 s) on a 1920 x 1080 screen with the game
// full screen. The program runs headless twice per scene, with the device's
// change detection and with every frame drawn whole (QX_GFX_CHANGES=0), and
// reports the device's raster time per frame over the last 300 frames, the
// share of the target's bands and tiles drawn, the tiles sent to the window,
// and the ratio of the two times.
//
//   still_screens [--threads N] [--runs R]   (R runs of each, the best kept)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kStillFrames = 300;

// A new player's way to the menu (the splash, the logo and its movie each
// skipped by a click, a name entered), then the menu left alone.
constexpr const char* kMenuSteps =
    "wait 3   #until pixel 960 540 E5C878 40\n"
    "click 960 540\n"
    "wait 3   #until pixel 760 540 3CB45A 40\n"
    "click 960 540\n"
    "wait 3\n"
    "click 960 540\n"
    "wait 6   #until pixel 836 617 4072C2 8\n"
    "type Anna\n"
    "key Return\n"
    "wait 4   #until pixel 958 839 4072C2 8\n"
    "move 1900 1060\n"
    "wait 11\n";
// The level once its fade-in is over, then left alone.
constexpr const char* kLevelSteps =
    "wait 20  #until pixel 755 33 3F71C1 20\n"
    "move 1900 1060\n"
    "wait 11\n";

struct Figures {
    bool ok = false;
    double msPerFrame = 0;
    long presents = 0, bandsDrawn = 0, bands = 0, tilesDrawn = 0, tiles = 0, tilesSent = 0;
};

Figures RunOnce(const std::string& work, const char* steps, const char* extraArgs, bool changes, int threads) {
    Figures f;
    const std::string home = work + "/home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string stepsFile = work + "/still.steps";
    std::ofstream(stepsFile) << steps;
    std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME='" + home + "' XDG_DATA_HOME='" + home +
                      "/xdg' XDG_RUNTIME_DIR='" + home + "' QX_GFX_CHANGES=" + (changes ? "1" : "0");
    if (threads > 0) cmd += " QX_GFX_THREADS=" + std::to_string(threads);
    cmd += " '" QX_PROGRAM "' " + std::string(extraArgs) + " --steps '" + stepsFile + "' --out '" + work +
           "' --raster-figures " + std::to_string(kStillFrames) + " 2>&1";
    std::FILE* out = popen(cmd.c_str(), "r");
    if (!out) return f;
    char line[512];
    while (std::fgets(line, sizeof line, out))
        if (std::sscanf(line,
                        "vesk-brimmel: raster %lf ms per frame over the last %ld presents, %ld of %ld bands drawn, "
                        "%ld of %ld tiles drawn, %ld sent",
                        &f.msPerFrame, &f.presents, &f.bandsDrawn, &f.bands, &f.tilesDrawn, &f.tiles,
                        &f.tilesSent) == 7)
            f.ok = true;
    const int status = pclose(out);
    f.ok = f.ok && status == 0;
    return f;
}

Figures Best(const std::string& work, const char* steps, const char* extraArgs, bool changes, int threads, int runs) {
    Figures best;
    for (int i = 0; i < runs; ++i) {
        Figures f = RunOnce(work, steps, extraArgs, changes, threads);
        if (f.ok && (!best.ok || f.msPerFrame < best.msPerFrame)) best = f;
    }
    return best;
}

bool Report(const char* scene, const Figures& found, const Figures& whole) {
    if (!found.ok || !whole.ok) {
        std::printf("%s: the program did not finish its run\n", scene);
        return false;
    }
    std::printf("%s, %d still frames: with change detection %.3f ms per frame (%ld of %ld bands, %ld of %ld tiles "
                "drawn, %ld tiles sent), every frame whole %.3f ms per frame; ratio whole / with detection %.1f\n",
                scene, kStillFrames, found.msPerFrame, found.bandsDrawn, found.bands, found.tilesDrawn, found.tiles,
                found.tilesSent, whole.msPerFrame,
                found.msPerFrame > 0 ? whole.msPerFrame / found.msPerFrame : 0.0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int threads = 0, runs = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    }
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    const std::string work = (ec ? std::filesystem::path("/tmp") : tmp).string() + "/qx_still_screens_" +
                             std::to_string(static_cast<long>(std::rand()) ^ static_cast<long>(std::time(nullptr)));
    std::filesystem::create_directories(work);
    bool ok = Report("main menu", Best(work, kMenuSteps, "", true, threads, runs),
                     Best(work, kMenuSteps, "", false, threads, runs));
    ok = Report("sample_hunt", Best(work, kLevelSteps, "--level sample_hunt", true, threads, runs),
                Best(work, kLevelSteps, "--level sample_hunt", false, threads, runs)) && ok;
    std::filesystem::remove_all(work, ec);
    return ok ? 0 : 1;
}
