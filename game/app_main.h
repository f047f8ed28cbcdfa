#pragma once
// The program's outermost layer: the entry routine, the window class and the
// one top-level window, and the window procedure that turns window messages
// into calls on the application object.

#include <string>

#include "platform/messages.h"
#include "platform/window.h"

class CMainLogic;

// What a developer run asks of the entry beyond the game (none by default).
struct CDeveloperRun {
    long frames = 0;         // quit after this many frames (0: until closed); steps a fixed 1/60 s
    std::u16string shot;     // the last frame saved to this picture (full path)
    int clickX = -1;         // a click at this client point after the first frame
    int clickY = -1;
    std::string steps;       // an input script's text (input_script.h): played, then the run ends
    std::u16string stepsFolder;  // where its shots go
    bool fixedSeeds = false;     // fixed random seeds on the real clock too
    long rasterFrames = 0;       // the raster figures below cover the run's last this many frames
    double rasterSeconds = 0;    // out: the device's raster time over them
    long rasterPresents = 0;     // out: the presents among them
    long bandsDrawn = 0;         // out: the bands those presents drew, of `bands`
    long bands = 0;
    long tilesDrawn = 0;         // out: the tiles those presents drew, of `tiles`
    long tiles = 0;
    long tilesSent = 0;          // out: the tiles whose pixels went to the window
    long shown = 0;            // out: the frames presented
    std::string stepsFailure;  // out: why the script failed, empty when it played through
    bool raisedOther = false;  // out: a running copy was raised instead
};

// The window class's name and the built-in title and maker name.
inline constexpr const char16_t* kMainWindowClass = u"VESK_WNDCLASS";
inline constexpr const char16_t* kProgramTitle = u"Vesk Brimmel";
inline constexpr const char16_t* kMakerName = u"Zandor";

// Runs the game: the single-instance test (a running copy is raised: 0),
// the class, the window with the start-up, the game's start, the main loop,
// the clean-up. 1 when the window or the start fails, else 0.
int WinMain(void* instance, void* prevInstance, const char16_t* commandLine, int showCommand,
            CDeveloperRun* developer = nullptr);
// Creates the application object (g_pMainLogic) with its folders and
// registers "VESK_WNDCLASS" with the data folder's animated cursor; 0 on failure.
qxplat::ATOM RegisterMainWindowClass(void* instance);
// The window, the log in the per-user folder with the folders' lines, and
// the application object's start-up; its result.
bool CreateMainWindow(void* instance, int showCommand);
LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Developer runs: the application object RegisterMainWindowClass creates
// (null: a plain CMainLogic), and a filter that sees every window message
// first (true: taken).
using MainLogicFactory = CMainLogic* (*)();
void SetMainLogicFactory(MainLogicFactory factory);
using MainWndMessageFilter = bool (*)(UINT message, WPARAM wParam, LPARAM lParam);
void SetMainWndMessageFilter(MainWndMessageFilter filter);

// Tests: the data root and the per-user folder used instead of the
// program's own (empty: none).
void SetMainFolderOverrides(const std::u16string& dataRoot, const std::u16string& userFolder);

// The per-user folder: the application-data folder (else the user's home)
// / maker name / "Vesk Brimmel QZ", created; empty when neither exists.
std::u16string GetMainUserFolder();
// The data root: the sample data beside the program.
std::u16string GetMainDataRoot();
