// Program entry: the developer options, then the game through WinMain.
//
//   vesk-brimmel [--level NAME | --gui NAME | --movie NAME] [--frames N] [--shot FILE.bmp] [--click X Y]
//                [--steps FILE [--out DIR] [--screen WxH]] [--fixed-seeds] [--raster-figures N]
//
// With --frames N the run stops by itself after N frames (0 = run until
// closed) and prints the count; every frame steps a fixed 1/60 s of a manual
// clock from fixed random seeds, so the same command draws the same pictures
// (headless, without waiting between frames). --shot saves the last frame
// drawn; --click moves the mouse to the client point and clicks there after
// the first frame, so that a run without a display shows a click too.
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
// (else the current folder). Its points are screen pixels: headless, the
// screen is --screen WxH (1920x1080 unless given), as the screen tool's. A
// failed condition ends the run with status 1 and the reason on standard error.
// --fixed-seeds gives a run on the real clock (a real window played through
// the screen tool) the fixed random seeds of the runs above, so that a shuffled
// start is the one their step files were written for.
// --raster-figures N prints, at the end of a run, the graphics device's raster
// time per frame over the run's last N frames and the share of the target's
// bands it drew (bench/still_screens compares runs with QX_GFX_CHANGES=0).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/app_main.h"
#include "game/gui_host.h"
#include "game/gui_sample_handler.h"
#include "game/input_script.h"
#include "game/main_logic.h"
#include "game/movie_player.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "platform/file_api.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"

using namespace qxplat;

namespace {

enum class HostKind { None, Level, GUI, Movie };

struct HostRequest {
    HostKind kind = HostKind::None;
    std::u16string name;
    std::u16string shot;
    bool fixedSeeds = false;
};
HostRequest g_HostRequest;
bool g_blHostFailed = false;

// The application object of a host run: the host takes the frame's update
// and draw, and the window's input, in place of the game.
class CHostMainLogic final : public CMainLogic {
public:
    ~CHostMainLogic() override { Release(); }

    int Update(float dt) override {
        if (!m_blSetUp) {
            m_blSetUp = true;
            if (!SetUp()) {
                g_blHostFailed = true;
                DestroyWindow(GetMainWindow());
                return 0;
            }
        }
        if (QX20::CQXRenderer* renderer = PeekRenderer())
            renderer->Update(dt);
        if (m_pGUIHost) {
            auto held = QX20::CRefPtr<QX20::CGUIManager3>::Share(m_pGUIHost->PeekManager());
            held->Update(dt);
        } else if (m_pMovie && m_pMovie->PeekMovie() && !m_pMovie->Advance(dt)) {
            // The movie has run out: the run ends on its last frame.
            Draw();
            QX20::WriteLogLine(nullptr, u"The movie ended after %d frame(s)", static_cast<int>(m_nFramesPresented));
            std::printf("vesk-brimmel: the movie ended after %ld frame(s)\n", m_nFramesPresented);
            if (!g_HostRequest.shot.empty() && !PeekRenderer()->SaveScreenshot(g_HostRequest.shot.c_str()))
                std::fprintf(stderr, "vesk-brimmel: the frame could not be saved\n");
            m_pMovie->Close();
            DestroyWindow(GetMainWindow());
        }
        return 0;
    }

    void Draw() override {
        QX20::CQXRenderer* renderer = PeekRenderer();
        if (!renderer || !m_blStarted || !m_blAppActive)
            return;
        if (m_pGUIHost) {
            m_pGUIHost->DrawScene();
            renderer->Present(false);
        } else if (m_pMovie && m_pMovie->PeekMovie()) {
            m_pMovie->DrawFrame(renderer);
        } else {
            return;
        }
        ++m_nFramesPresented;
    }

    // The window's messages to the host first.
    bool OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            DestroyWindow(GetMainWindow());
            return true;
        }
        if (m_pGUIHost)
            return ForwardWindowMessage(m_pGUIHost->PeekManager(), PeekRenderer(), message, wParam, lParam);
        return false;
    }

private:
    bool SetUp() {
        QX20::CQXRenderer* renderer = PeekRenderer();
        QX20::CGSndManager* sound = PeekSoundManager();
        const std::u16string data = GetMainDataRoot() + u"/Common/data";
        const std::string name = Utf16ToUtf8(g_HostRequest.name.c_str());
        switch (g_HostRequest.kind) {
        case HostKind::GUI:
            m_pGUIHost = new CGUIHost;
            if (!m_pGUIHost->Init(renderer, sound, data.c_str()) ||
                !m_pGUIHost->OpenWindow(g_HostRequest.name.c_str(), &m_guiHandler)) {
                std::fprintf(stderr, "vesk-brimmel: the window %s could not be loaded\n", name.c_str());
                return false;
            }
            SetGUIManager(m_pGUIHost->PeekManager());
            return true;
        case HostKind::Movie:
            m_pMovieGUI = new CGUIHost;
            m_pMovie = new CMoviePlayer;
            if (!m_pMovieGUI->Init(renderer, sound, data.c_str()) ||
                !m_pMovie->Open((data + u"/" + g_HostRequest.name).c_str(), renderer, sound,
                                m_pMovieGUI->PeekManager())) {
                std::fprintf(stderr, "vesk-brimmel: the movie %s could not be loaded\n", name.c_str());
                return false;
            }
            SetGUIManager(m_pMovieGUI->PeekManager());
            AddResourceUser(m_pMovie);
            return true;
        case HostKind::None:
        case HostKind::Level:
            break;
        }
        return true;
    }

    // The hosts hold the renderer and the sound manager: they go before them.
    void Release() {
        if (m_pMovie)
            RemoveResourceUser(m_pMovie);
        delete m_pMovie;
        m_pMovie = nullptr;
        delete m_pMovieGUI;
        m_pMovieGUI = nullptr;
        m_guiHandler.Detach();
        delete m_pGUIHost;
        m_pGUIHost = nullptr;
    }

public:
    // Before the application object's own clean-up lets go of the devices.
    void ReleaseHosts() {
        SetGUIManager(nullptr);
        Release();
    }

private:
    bool m_blSetUp = false;
    CGUIHost* m_pGUIHost = nullptr;
    CGUISampleHandler m_guiHandler;
    CGUIHost* m_pMovieGUI = nullptr;
    CMoviePlayer* m_pMovie = nullptr;
};

// The game itself with one level started at its first update, as a
// scenario's level step starts it but with no player: state 12, the in-game
// frame, a fresh start from the level file.
class CLevelRunMainLogic final : public CMainLogic {
public:
    int Update(float dt) override {
        if (!m_blSetUp) {
            m_blSetUp = true;
            if (!StartRequestedLevel()) {
                g_blHostFailed = true;
                DestroyWindow(GetMainWindow());
                return 0;
            }
        }
        return CMainLogic::Update(dt);
    }

    // The first paint, the loading window and the fade-in draw before the
    // level plays: a run of a number of frames counts only the frames of play
    // (and its click comes after the first of them).
    void Draw() override {
        const long before = m_nFramesPresented;
        CMainLogic::Draw();
        if (!m_blPlaying)
            m_nFramesPresented = before;
    }

private:
    bool StartRequestedLevel() {
        const std::u16string file = g_HostRequest.name + u".dat";
        // The objects lay out or shuffle their start from fixed seeds in a
        // run of a number of frames.
        if (g_HostRequest.fixedSeeds) {
            QX20::SeedRandom(1);
            std::srand(1);
        }
        const bool started = StartLevel(true, file.c_str());
        if (!started || !m_pLevel) {
            const std::string name = Utf16ToUtf8(g_HostRequest.name.c_str());
            std::fprintf(stderr, "vesk-brimmel: the level %s could not be loaded\n", name.c_str());
            return false;
        }
        QX20::WriteLogLine(nullptr, u"Playing the level %s", file.c_str());
        m_blPlaying = true;
        return true;
    }

    bool m_blSetUp = false;
    bool m_blPlaying = false;
};

CMainLogic* CreateLevelRunMainLogic() { return new CLevelRunMainLogic; }

CHostMainLogic* g_pHostLogic = nullptr;

CMainLogic* CreateHostMainLogic() {
    g_pHostLogic = new CHostMainLogic;
    return g_pHostLogic;
}

bool HostMessageFilter(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && g_pHostLogic) {
        // The window goes: the hosts let go of the devices first.
        g_pHostLogic->ReleaseHosts();
        return false;
    }
    return g_pHostLogic && g_pHostLogic->OnHostMessage(message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    CDeveloperRun run;
    const char* shot = nullptr;
    const char* stepsFile = nullptr;
    const char* stepsOut = nullptr;
    int screenWidth = 1920, screenHeight = 1080;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--click") == 0 && i + 2 < argc) {
            run.clickX = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            run.clickY = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(arg, "--frames") == 0 && hasValue) {
            run.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(arg, "--steps") == 0 && hasValue) {
            stepsFile = argv[++i];
        } else if (std::strcmp(arg, "--out") == 0 && hasValue) {
            stepsOut = argv[++i];
        } else if (std::strcmp(arg, "--screen") == 0 && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &screenWidth, &screenHeight) != 2 || screenWidth < 640 ||
                screenHeight < 480 || screenWidth > 16384 || screenHeight > 16384) {
                std::fprintf(stderr, "vesk-brimmel: --screen takes WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--raster-figures") == 0 && hasValue) {
            run.rasterFrames = std::max(0L, std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(arg, "--fixed-seeds") == 0) {
            run.fixedSeeds = true;
        } else if (std::strcmp(arg, "--shot") == 0 && hasValue) {
            shot = argv[++i];
        } else if ((std::strcmp(arg, "--level") == 0 || std::strcmp(arg, "--gui") == 0 ||
                    std::strcmp(arg, "--movie") == 0) &&
                   hasValue) {
            g_HostRequest.kind = arg[2] == 'l' ? HostKind::Level : arg[2] == 'g' ? HostKind::GUI : HostKind::Movie;
            const char* name = argv[++i];
            g_HostRequest.name = Utf8ToUtf16(name, std::strlen(name));
        }
    }
    if (run.frames < 0)
        run.frames = 0;
    // A relative picture name is the caller's: resolved before anything here
    // makes another folder current.
    if (shot)
        run.shot = GetFullPathName(Utf8ToUtf16(shot, std::strlen(shot)).c_str());
    if (stepsFile) {
        std::ifstream in(stepsFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<CInputStep> steps;
        std::string error;
        if (!in || !ParseInputSteps(text.str(), &steps, &error)) {
            std::fprintf(stderr, "vesk-brimmel: the steps %s cannot be played: %s\n", stepsFile,
                         in ? error.c_str() : "it cannot be read");
            return 2;
        }
        run.steps = text.str();
        if (run.steps.empty())
            run.steps = "\n";
        run.stepsFolder = GetFullPathName(Utf8ToUtf16(stepsOut ? stepsOut : ".", std::strlen(stepsOut ? stepsOut : ".")).c_str());
    }
    g_HostRequest.shot = run.shot;
    g_HostRequest.fixedSeeds = run.frames > 0 || stepsFile || run.fixedSeeds;

    if (!InitPlatform())
        return 1;
    // Headless, a script's screen points fall on a screen of the size it was
    // written for, the game full screen on it.
    if (stepsFile && IsHeadlessVideo())
        SetDesktopSizeOverride(screenWidth, screenHeight);
    if (g_HostRequest.kind == HostKind::Level) {
        SetMainLogicFactory(CreateLevelRunMainLogic);
    } else if (g_HostRequest.kind != HostKind::None) {
        SetMainLogicFactory(CreateHostMainLogic);
        SetMainWndMessageFilter(HostMessageFilter);
    }
    // A copy already running is raised by WinMain; a run asked for frames,
    // a picture or a host cannot give them, and says so.
    const bool asked = run.frames > 0 || shot || g_HostRequest.kind != HostKind::None || run.clickX >= 0 || stepsFile;
    const int code = WinMain(nullptr, nullptr, u"", SW_SHOWDEFAULT, &run);
    SetMainWndMessageFilter(nullptr);
    SetMainLogicFactory(nullptr);
    g_pHostLogic = nullptr;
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
        std::printf("vesk-brimmel: raster %.3f ms per frame over the last %ld presents, %ld of %ld bands drawn\n",
                    run.rasterSeconds * 1000.0 / static_cast<double>(run.rasterPresents), run.rasterPresents,
                    run.bandsDrawn, run.bands);
    if (!run.stepsFailure.empty()) {
        std::fprintf(stderr, "vesk-brimmel: the steps failed at %s\n", run.stepsFailure.c_str());
        return 1;
    }
    return g_blHostFailed ? 1 : 0;
}
