// Program entry. Until the application object runs the game this is a small
// driver of the layers below it: it starts the log, opens the game's window,
// creates the renderer with the application object as its host, plays the
// sample chime (silently when there is no audio device), sets the English
// search folders and the named cursors of the data folder's table, and draws
// the sample scene (demo_scene.h) at the display's refresh (else at 60 frames
// per second) until the window is closed, on Escape, or after a number of
// frames. Alt+Enter switches between windowed and full screen; F12 saves a
// screenshot in the per-user folder.
//
//   vesk-brimmel [--level NAME | --gui NAME | --movie NAME] [--frames N] [--shot FILE.bmp] [--click X Y]
//                [--misclick-frame N]
//
// With --level NAME it plays the level file NAME.dat of the data folder in the
// window instead of the sample scene (level_host.h), reset once as a level
// start does, hosted by a GUI manager (its texts and fonts, and the HUD's
// border window once the data holds one): the mouse goes through the manager
// to the level, which ticks and draws until the window is closed.
// With --gui NAME it opens the window file NAME of the data folder through
// the GUI manager (gui_host.h) instead, with a handler that logs every
// message reaching it and fills the sample window's lists
// (gui_sample_handler.h); the mouse and the keys go to the manager.
// With --movie NAME it plays the movie file NAME of the data folder over the
// whole screen (movie_player.h) on a GUI host's manager, and ends when the
// movie has run out (a --shot then saves its last frame).
// With --frames N it stops by itself after N frames (0 = run until closed),
// and every frame steps a fixed 1/60 s of the clock from fixed random seeds,
// so the same command draws the same pictures (headless, without waiting
// between frames);
// --shot saves the last frame drawn, for checking the output without a display;
// --click moves the mouse to the client point and clicks there after the first
// frame, so that a run without a display shows the click effects too;
// --misclick-frame plays the misclick effect at the centre on that frame, as
// a right click does anywhere.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/crt.h"
#include "core/file.h"
#include "core/log.h"
#include "gui/gui_manager.h"
#include "game/demo_scene.h"
#include "game/frame_pacer.h"
#include "game/frame_timer.h"
#include "game/gui_host.h"
#include "game/gui_sample_handler.h"
#include "game/level_host.h"
#include "game/main_logic.h"
#include "game/movie_player.h"
#include "level/level.h"
#include "level/text_resources.h"
#include "platform/file_api.h"
#include "platform/folders.h"
#include "platform/gfx/gfx_d3dx.h"
#include "platform/messages.h"
#include "platform/present.h"
#include "platform/single_instance.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace qxplat;
using QX20::CGBassSound;
using QX20::CGSndManager;
using QX20::CQXRenderer;

namespace {

constexpr const char16_t* kClassName = u"VESK_WNDCLASS";
constexpr const char16_t* kTitle = u"Vesk Brimmel";
constexpr int kClientWidth = CMainLogic::kVirtualWidth;
constexpr int kClientHeight = CMainLogic::kVirtualHeight;
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);

// The window procedure reaches the application object, the renderer and the
// sample scene through these while they exist.
CMainLogic* g_pLogic = nullptr;
CQXRenderer* g_pRenderer = nullptr;
CDemoScene* g_pDemo = nullptr;
std::u16string g_strUserFolder;

// A mouse message's client point on the virtual screen.
void VirtualPoint(LPARAM lParam, float* x, float* y) {
    g_pRenderer->ClientToVirtual(static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)),
                                 x, y);
}

// F12: the frame into the per-user folder as "screenshot_<time>.bmp".
void SaveScreenshotKey() {
    QX20::CGString name(g_strUserFolder.c_str());
    name.Append(u"/screenshot");
    name.AppendTimeStamp();
    name.Append(u".bmp");
    if (g_pRenderer->SaveScreenshot(name.c_str()))
        QX20::WriteLogLine(nullptr, u"Screenshot saved: %s", name.c_str());
    else
        QX20::WriteLogLine(nullptr, u"The screenshot %s could not be saved", name.c_str());
}

// The level played with --level, while it is open.
CLevelHost* g_pLevelHost = nullptr;
// The GUI of --gui, while it runs.
CGUIHost* g_pGUIHost = nullptr;

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Escape still closes the program: neither the level's manager nor the GUI's takes it.
    const bool escape = message == WM_KEYDOWN && wParam == VK_ESCAPE;
    if (g_pLevelHost && !escape && g_pLevelHost->OnWindowMessage(message, wParam, lParam))
        return 0;
    if (g_pGUIHost && !escape &&
        ForwardWindowMessage(g_pGUIHost->PeekManager(), g_pRenderer, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        // The clean-up time is measured from the close request.
        if (g_pLogic)
            g_pLogic->m_dTimeStamp = GetTimeSeconds();
        break;
    case WM_ACTIVATE:
        if (g_pLogic)
            g_pLogic->OnActivateApp(LOWORD(wParam) != WA_INACTIVE);
        break;
    case WM_ACTIVATEAPP:
        if (g_pLogic)
            g_pLogic->OnActivateApp(wParam != 0);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(hwnd);
            return 0;
        }
        if (wParam == VK_F12 && g_pRenderer) {
            SaveScreenshotKey();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == CMainLogic::kCmdToggleFullScreen) {
            if (g_pLogic)
                g_pLogic->ToggleFullScreen();
            return 0;
        }
        break;
    case WM_MOUSEMOVE: {
        if (!g_pRenderer)
            return 0;
        g_pRenderer->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        float x = 0, y = 0;
        VirtualPoint(lParam, &x, &y);
        if (g_pDemo)
            g_pDemo->OnMouseMove(x, y, (wParam & MK_LBUTTON) != 0);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: {
        if (!g_pRenderer || !g_pDemo)
            return 0;
        float x = 0, y = 0;
        VirtualPoint(lParam, &x, &y);
        if (message == WM_LBUTTONDOWN)
            g_pDemo->OnLButtonDown(x, y);
        else if (message == WM_RBUTTONDOWN)
            g_pDemo->OnRButtonDown(x, y);
        else if (g_pDemo->OnLButtonUp(x, y))
            QX20::WriteLogLine(nullptr, u"The sample button was clicked");
        return 0;
    }
    case WM_SETCURSOR:
        // The renderer shows the current named cursor in the client area.
        if (g_pRenderer && LOWORD(lParam) == HTCLIENT) {
            g_pRenderer->UpdateCursor();
            return TRUE_;
        }
        break;
    case WM_NCMOUSEMOVE:
        if (g_pRenderer)
            g_pRenderer->SetMouseCursor(u"default");
        break;
    case WM_MOUSELEAVE:
        if (g_pRenderer)
            g_pRenderer->OnMouseLeave();
        if (g_pDemo)
            g_pDemo->OnMouseLeave();
        return 0;
    case WM_PAINT:
        // Every turn of the loop draws a whole frame anyway.
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The per-user folder of settings, saves and the log.
std::u16string UserFolder() {
    std::u16string folder = GetAppDataFolder();
    if (folder.empty())
        folder = GetUserProfileFolder();
    folder += u"/Vesk Brimmel QZ";
    CreateDirectoryTree(folder.c_str());
    return folder;
}

// The sample data sits beside the program (written there by the build).
std::u16string DataFolder() { return GetProgramFolder() + u"/data"; }

// Starts the sound output (the application object keeps the manager, silent
// when the output could not start) and plays the chime once.
CGSndManager* StartSound(CMainLogic* logic, HWND hwnd) {
    CGSndManager* sound = logic->StartSound(hwnd, DataFolder() + u"/Common/audio");
    CGBassSound* chime = sound->CreateSound(u"chime", QX20::SndPlay_Static, QX20::SndType_FX);
    if (chime && chime->GetHandle() && chime->Play(true))
        QX20::WriteLogLine(nullptr, u"Playing the sample chime");
    else
        QX20::WriteLogLine(nullptr, u"The sample chime could not be played");
    if (chime)
        chime->Release();  // the cache keeps it while it plays
    return sound;
}

} // namespace

int main(int argc, char** argv) {
    long frames = 0;
    const char* shot = nullptr;
    long misclickFrame = -1;
    int clickX = -1, clickY = -1;
    const char* levelName = nullptr;
    const char* guiName = nullptr;
    const char* movieName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--click") == 0 && i + 2 < argc) {
            clickX = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            clickY = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            continue;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            levelName = argv[++i];
        else if (std::strcmp(argv[i], "--gui") == 0 && i + 1 < argc)
            guiName = argv[++i];
        else if (std::strcmp(argv[i], "--movie") == 0 && i + 1 < argc)
            movieName = argv[++i];
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--misclick-frame") == 0 && i + 1 < argc)
            misclickFrame = std::strtol(argv[++i], nullptr, 10);
    }
    if (frames < 0)
        frames = 0;
    // A relative picture name is the caller's: resolved before anything here
    // makes the data folder current.
    const std::u16string shotPath = shot ? GetFullPathName(Utf8ToUtf16(shot, std::strlen(shot)).c_str()) : u"";

    if (!InitPlatform())
        return 1;
    // A copy already running is brought to the front instead, before anything
    // here touches its log. A run asked for frames, a picture or a level
    // cannot give them, and says so.
    if (SignalRunningInstance(kClassName, kTitle)) {
        ShutdownPlatform();
        if (frames > 0 || shot || levelName || guiName || movieName || clickX >= 0 || misclickFrame >= 0) {
            std::fprintf(stderr, "vesk-brimmel: another copy is running; it was brought to the front instead\n");
            return 1;
        }
        return 0;
    }
    const std::u16string userFolder = UserFolder();
    g_strUserFolder = userFolder;
    QX20::SetLogFolder(userFolder.c_str());
    QX20::ResetLogFile(u"Vesk_Brimmel.log", true);
    auto* logic = new CMainLogic;
    logic->SetFolders(DataFolder() + u"/Common/data", DataFolder() + u"/Common/csh", userFolder);
    logic->SetProgramFolder(DataFolder());
    logic->StartupInit();
    logic->SetStartLanguage();

    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = kClassName;
    HWND hwnd = RegisterClass(&wc)
                    ? CreateWindow(kClassName, kTitle, kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                                   kClientHeight, nullptr)
                    : nullptr;
    if (!hwnd) {
        std::fprintf(stderr, "vesk-brimmel: the window could not be created\n");
        logic->ExitCleanUp();
        delete logic;
        ShutdownPlatform();
        return 1;
    }
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    logic->SetMainWindow(hwnd);

    CQXRenderer* renderer = QX20::QXRender_CreateQXRenderer(logic, nullptr, hwnd);
    if (!renderer) {
        QX20::WriteLogLine(nullptr, u"QXRender_CreateQXRenderer() failed!");
        std::fprintf(stderr, "vesk-brimmel: the renderer could not be created\n");
        DestroyWindow(hwnd);
        logic->ExitCleanUp();
        delete logic;
        ShutdownPlatform();
        QX20::ShutdownLog();
        return 1;
    }
    g_pRenderer = renderer;
    g_pLogic = logic;
    logic->SetRenderer(renderer);
    const bool claimed = ClaimSingleInstance(kClassName);
    const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), CMainLogic::kCmdToggleFullScreen};
    HACCEL accelerators = CreateAcceleratorTable(&altEnter, 1);
    CGSndManager* sound = StartSound(logic, hwnd);
    // Named cursors from the data folder's table; the animated ones drawn by the renderer.
    renderer->SetDataFolder();
    renderer->LoadCursorTable();
    renderer->SetCustomCursorMode(true);
    renderer->SetMouseCursor(u"default");
    auto* demo = new CDemoScene;
    demo->Load(renderer);
    g_pDemo = demo;
    logic->AddResourceUser(demo);
    // The level of --level, from the data folder; the program fails without it.
    CLevelHost* levelHost = nullptr;
    CGUIHost* levelGUI = nullptr;
    bool levelFailed = false;
    if (levelName) {
        levelHost = new CLevelHost;
        // The GUI manager hosts the level as the application's does: its
        // texts and fonts, and the HUD's border window over it.
        levelGUI = new CGUIHost;
        QX20::CGUIManager3* manager = nullptr;
        if (levelGUI->Init(renderer, sound, (DataFolder() + u"/Common/data").c_str())) {
            manager = levelGUI->PeekManager();
            levelHost->SetGUIHost(levelGUI);
            logic->SetGUIManager(manager);
        }
        const std::u16string file = Utf8ToUtf16(levelName, std::strlen(levelName)) + u".dat";
        renderer->SetDataFolder();
        if (levelHost->Open(file.c_str(), renderer, sound, manager)) {
            g_pLevelHost = levelHost;
            logic->AddResourceUser(levelHost);
        } else {
            std::fprintf(stderr, "vesk-brimmel: the level %s could not be loaded\n", levelName);
            levelFailed = true;
            DestroyWindow(hwnd);
        }
    }
    // The window of --gui, from the data folder; the program fails without it.
    CGUIHost* guiHost = nullptr;
    CGUISampleHandler guiHandler;
    if (guiName && !levelFailed) {
        guiHost = new CGUIHost;
        const std::u16string file = Utf8ToUtf16(guiName, std::strlen(guiName));
        if (guiHost->Init(renderer, sound, (DataFolder() + u"/Common/data").c_str()) &&
            guiHost->OpenWindow(file.c_str(), &guiHandler)) {
            g_pGUIHost = guiHost;
            logic->SetGUIManager(guiHost->PeekManager());
        } else {
            std::fprintf(stderr, "vesk-brimmel: the window %s could not be loaded\n", guiName);
            levelFailed = true;
            DestroyWindow(hwnd);
        }
    }
    // The movie of --movie, from the data folder, on a GUI host of its own; the
    // program fails without it.
    CGUIHost* movieHost = nullptr;
    CMoviePlayer* moviePlayer = nullptr;
    if (movieName && !levelFailed && !guiHost) {
        movieHost = new CGUIHost;
        moviePlayer = new CMoviePlayer;
        const std::u16string path = DataFolder() + u"/Common/data/" + Utf8ToUtf16(movieName, std::strlen(movieName));
        if (movieHost->Init(renderer, sound, (DataFolder() + u"/Common/data").c_str()) &&
            moviePlayer->Open(path.c_str(), renderer, sound, movieHost->PeekManager())) {
            logic->SetGUIManager(movieHost->PeekManager());
            logic->AddResourceUser(moviePlayer);
        } else {
            std::fprintf(stderr, "vesk-brimmel: the movie %s could not be loaded\n", movieName);
            levelFailed = true;
            DestroyWindow(hwnd);
        }
    }

    // A run of a given number of frames is repeatable: a fixed step, a clock
    // that follows it (the frame counter reads it) and fixed seeds.
    const bool fixedStep = frames > 0;
    constexpr float kFixedStep = 1.0f / 60.0f;
    if (fixedStep) {
        QX20::SeedRandom(1);
        std::srand(1);
        SetFakeTimeGetTime(true, 0);
    }
    // The level starts as a level started from its file does: every object
    // reset once (the puzzles lay out or shuffle their start), after the
    // seeds so that a run of a number of frames stays repeatable.
    if (g_pLevelHost && g_pLevelHost->PeekLevel())
        g_pLevelHost->PeekLevel()->ResetObjects();
    logic->OnGameStart();
    LARGE_INTEGER frequency, start, now, last;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    last = start;
    long shown = 0;
    bool quit = false;
    CFramePacer pacer;
    // Below any display's refresh interval, so it never delays a frame the refresh paced.
    constexpr double kSyncedFloor = 1.0 / 75.0;
    while (!quit) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            if (!TranslateAccelerator(hwnd, accelerators, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (quit || !IsWindow(hwnd))
            continue;
        QueryPerformanceCounter(&now);
        const float dt = fixedStep ? kFixedStep
                                   : static_cast<float>(now.QuadPart - last.QuadPart) /
                                         static_cast<float>(frequency.QuadPart);
        if (fixedStep)
            SetFakeTimeGetTime(true, static_cast<DWORD>((shown + 1) * 1000 / 60));
        renderer->Update(dt);
        if (shown == misclickFrame)
            demo->OnRButtonDown(kClientWidth / 2.0f, kClientHeight / 2.0f);
        demo->Update(dt);
        last = now;
        if (g_pLevelHost) {
            g_pLevelHost->Advance(dt);
            g_pLevelHost->DrawFrame(renderer);
        } else if (g_pGUIHost) {
            g_pGUIHost->RunFrame(dt);
        } else if (moviePlayer && moviePlayer->PeekMovie()) {
            const bool running = moviePlayer->Advance(dt);
            moviePlayer->DrawFrame(renderer);
            if (!running) {
                // The movie has run out: the run ends on its last frame.
                ++shown;
                QX20::WriteLogLine(nullptr, u"The movie ended after %d frame(s)", static_cast<int>(shown));
                std::printf("vesk-brimmel: the movie ended after %ld frame(s)\n", shown);
                if (shot && !renderer->SaveScreenshot(shotPath.c_str()))
                    std::fprintf(stderr, "vesk-brimmel: the frame could not be saved to %s\n", shot);
                moviePlayer->Close();
                DestroyWindow(hwnd);
                continue;
            }
        } else {
            demo->DrawFrame(shown);
        }
        ++shown;
        if (shown == 1 && clickX >= 0 && clickY >= 0) {
            PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(clickX, clickY));
            PostMessage(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(clickX, clickY));
        }
        if (frames > 0 && shown >= frames) {
            if (shot && !renderer->SaveScreenshot(shotPath.c_str()))
                std::fprintf(stderr, "vesk-brimmel: the frame could not be saved to %s\n", shot);
            DestroyWindow(hwnd);  // posts the quit message, as closing does
            continue;
        }
        // Nobody watches a headless run of a given number of frames: it runs
        // as fast as it can. Otherwise a present that waits for the display's
        // refresh paces the loop (the pacer only keeps a driver that claims
        // to wait and does not from racing); without one the loop keeps to
        // 60 frames a second itself.
        if (!(fixedStep && IsHeadlessVideo())) {
            pacer.SetInterval(PresentWaitsForRefresh(hwnd) ? kSyncedFloor : CFramePacer::kFrameInterval);
            QueryPerformanceCounter(&now);
            const double wait = pacer.Wait(static_cast<double>(now.QuadPart - start.QuadPart) /
                                           static_cast<double>(frequency.QuadPart));
            if (wait > 0.0)
                Sleep(static_cast<DWORD>(wait * 1000.0));
        }
    }

    logic->OnGameExit();
    // The movie holds the renderer, the sound manager and its host's manager.
    if (moviePlayer)
        logic->RemoveResourceUser(moviePlayer);
    delete moviePlayer;
    delete movieHost;
    // The windows hold the renderer and the sound manager.
    logic->SetGUIManager(nullptr);
    g_pGUIHost = nullptr;
    guiHandler.Detach();
    delete guiHost;
    // The level's objects hold the renderer and the sound manager; its
    // border window and manager go after it.
    logic->RemoveResourceUser(levelHost);
    logic->RemoveResourceUser(demo);
    g_pLevelHost = nullptr;
    delete levelHost;
    logic->SetGUIManager(nullptr);
    delete levelGUI;
    // Its sounds go before the manager.
    g_pDemo = nullptr;
    delete demo;
    logic->SetRenderer(nullptr);
    g_pRenderer = nullptr;
    renderer->CleanUp();
    renderer->Release();
    logic->ExitCleanUp();
    QX20::WriteLogLine(nullptr, u"\n\n\nWinMain(): Total CleanUp() time = %f\n\n",
                       GetTimeSeconds() - logic->m_dTimeStamp);
    g_pLogic = nullptr;
    delete logic;
    DestroyAcceleratorTable(accelerators);
    if (claimed)
        ReleaseSingleInstance();
    SetFakeTimeGetTime(false);
    ShutdownPlatform();
    std::printf("vesk-brimmel: %ld frame(s)\n", shown);
    QX20::ShutdownLog();
    return levelFailed ? 1 : 0;
}
