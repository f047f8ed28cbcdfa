// The entry routine, the main window and its procedure.

#include "game/app_main.h"

#include <cstdlib>
#include <deque>
#include <vector>

#include "core/crt.h"
#include "core/gui_message_array.h"
#include "core/log.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/input_script.h"
#include "game/main_logic.h"
#include "gui/gui_manager.h"
#include "platform/cursor.h"
#include "platform/file_api.h"
#include "platform/folders.h"
#include "platform/gfx/gfx_device.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "render/renderer.h"

using namespace qxplat;

namespace {

constexpr DWORD kMainWindowStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
constexpr DWORD kStartPause = 500;

// The developer run's frames: counted from the presented frames, stepped on
// the manual clock at every loop turn that finds no message waiting.
struct CDeveloperDriver {
    CDeveloperRun* run = nullptr;
    bool clicked = false;
    bool done = false;
    bool scripted = false;
    CInputScriptPlayer script;
    // The device's raster figures at each of the last frames (oldest first), for the run's figures.
    std::deque<qxplat::GfxRasterStats> raster;
    long rasterAt = -1;  // the frame count of the newest
};

// What the entry keeps between its routines: the program's hooks and
// folders, and the developer run it drives.
struct CEntryContext {
    MainLogicFactory pLogicFactory = nullptr;
    std::u16string strDataRootOverride;
    std::u16string strUserFolderOverride;
    MainWndMessageFilter pMessageFilter = nullptr;
    // Set while an Alt+Enter is handled: a nested one is ignored.
    bool blTogglingFullScreen = false;
    CDeveloperDriver developer;
};
CEntryContext g_Entry;

void KeepRasterFigures(CMainLogic* logic) {
    const CDeveloperRun& run = *g_Entry.developer.run;
    QX20::CQXRenderer* renderer = logic->PeekRenderer();
    if (run.rasterFrames <= 0 || !renderer || !renderer->GetDevice() || logic->m_nFramesPresented == g_Entry.developer.rasterAt)
        return;
    g_Entry.developer.rasterAt = logic->m_nFramesPresented;
    g_Entry.developer.raster.push_back(renderer->GetDevice()->RasterStats());
    while (static_cast<long>(g_Entry.developer.raster.size()) > run.rasterFrames + 1)
        g_Entry.developer.raster.pop_front();
}

void SetRasterFigures(CDeveloperRun* run) {
    const std::deque<qxplat::GfxRasterStats>& kept = g_Entry.developer.raster;
    if (kept.size() >= 2) {
        run->rasterSeconds = kept.back().seconds - kept.front().seconds;
        run->rasterPresents = static_cast<long>(kept.back().presents - kept.front().presents);
        run->bandsDrawn = static_cast<long>(kept.back().bandsDrawn - kept.front().bandsDrawn);
        run->bands = static_cast<long>(kept.back().bands - kept.front().bands);
        run->tilesDrawn = static_cast<long>(kept.back().tilesDrawn - kept.front().tilesDrawn);
        run->tiles = static_cast<long>(kept.back().tiles - kept.front().tiles);
        run->tilesSent = static_cast<long>(kept.back().tilesSent - kept.front().tilesSent);
    }
    g_Entry.developer.raster.clear();
    g_Entry.developer.rasterAt = -1;
}

void DeveloperLogLine(const char16_t* name, const char16_t* line) {
    // The main log's lines only, as a person reading the log file sees them.
    if (!name)
        g_Entry.developer.script.OnLogLine(line);
}

void EndDeveloperRun(CMainLogic* logic) {
    g_Entry.developer.done = true;
    // Closing quits as a person's close does; its clean-up is timed from here.
    logic->m_dTimeStamp = GetTimeSeconds();
    DestroyWindow(logic->GetMainWindow());
}
constexpr uint64_t kDeveloperStepNs = 1000000000ull / 60;
// A step file's run is minutes of play: drawn at 30 frames a second, as a
// slower machine draws it, it costs half.
constexpr uint64_t kScriptStepNs = 1000000000ull / 30;

void DeveloperTurn(void*) {
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    if (!logic || g_Entry.developer.done)
        return;
    MSG waiting;
    if (!PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE))
        AdvanceManualClock(g_Entry.developer.scripted ? kScriptStepNs : kDeveloperStepNs);
    const CDeveloperRun& run = *g_Entry.developer.run;
    KeepRasterFigures(logic);
    if (!g_Entry.developer.clicked && logic->m_nFramesPresented >= 1 && run.clickX >= 0 && run.clickY >= 0) {
        g_Entry.developer.clicked = true;
        const LPARAM at = MAKELPARAM(run.clickX, run.clickY);
        PostMessage(logic->GetMainWindow(), WM_MOUSEMOVE, 0, at);
        PostMessage(logic->GetMainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessage(logic->GetMainWindow(), WM_LBUTTONUP, 0, at);
    }
    if (g_Entry.developer.scripted && !g_Entry.developer.script.Turn(GetTimeSeconds())) {
        g_Entry.developer.run->stepsFailure = g_Entry.developer.script.Failure();
        EndDeveloperRun(logic);
        return;
    }
    if (run.frames > 0 && logic->m_nFramesPresented >= run.frames) {
        if (!run.shot.empty() && logic->PeekRenderer() && !logic->PeekRenderer()->SaveScreenshot(run.shot.c_str()))
            QX20::WriteLogLine(nullptr, u"The frame could not be saved to %s", run.shot.c_str());
        EndDeveloperRun(logic);
    }
}

void InitFolders(CMainLogic* logic) {
    const std::u16string root = GetMainDataRoot();
    logic->SetProgramFolder(root);
    logic->SetFolders(root + u"/Common/data", root + u"/Common/csh", GetMainUserFolder());
    logic->SetAudioFolder(root + u"/Common/audio");
}

} // namespace

void SetMainLogicFactory(MainLogicFactory factory) { g_Entry.pLogicFactory = factory; }
void SetMainWndMessageFilter(MainWndMessageFilter filter) { g_Entry.pMessageFilter = filter; }

void SetMainFolderOverrides(const std::u16string& dataRoot, const std::u16string& userFolder) {
    g_Entry.strDataRootOverride = dataRoot;
    g_Entry.strUserFolderOverride = userFolder;
}

std::u16string GetMainUserFolder() {
    if (!g_Entry.strUserFolderOverride.empty())
        return g_Entry.strUserFolderOverride;
    std::u16string base = GetAppDataFolder();
    if (base.empty())
        base = GetUserProfileFolder();
    if (base.empty())
        return u"";
    const std::u16string folder = base + u"/" + kMakerName + u"/Vesk Brimmel QZ";
    // A folder that cannot be made (a file where it should be, no rights) is
    // none: the player's files must not land wherever is current.
    if (!CreateDirectoryTree(folder.c_str()))
        return u"";
    return folder;
}

std::u16string GetMainDataRoot() {
    return g_Entry.strDataRootOverride.empty() ? GetProgramFolder() + u"/data" : g_Entry.strDataRootOverride;
}

ATOM RegisterMainWindowClass(void*) {
    CMainLogic* logic = g_Entry.pLogicFactory ? g_Entry.pLogicFactory() : new CMainLogic;
    if (!logic)
        return 0;
    g_pMainLogic = logic;
    InitFolders(logic);
    logic->SetDataFolder();
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hCursor = LoadCursorFromFile(u"Vesk_cursor_main.ani");
    wc.lpszClassName = kMainWindowClass;
    return RegisterClass(&wc);
}

bool CreateMainWindow(void* instance, int showCommand) {
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    if (!logic)
        return false;
    HWND hwnd = CreateWindow(kMainWindowClass, kProgramTitle, kMainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CMainLogic::kVirtualWidth, CMainLogic::kVirtualHeight, nullptr);
    if (!hwnd)
        return false;
    const std::u16string& user = logic->GetUserFolder();
    // Without a per-user folder there is nowhere of the player's own to log in.
    QX20::SetLogFilesEnabled(!user.empty());
    if (!user.empty())
        QX20::SetLogFolder(user.c_str());
    QX20::ResetLogFile(u"Vesk_Brimmel.log", true);
    const std::u16string root = logic->GetProgramFolder();
    for (const std::u16string& folder :
         {root, root + u"/Common/csh", root + u"/Common/data", root + u"/Common/audio", user})
        QX20::WriteLogLine(nullptr, u"%s", folder.c_str());
    // The window is shown once the renderer has given it its mode: shown
    // before at its windowed size, it stayed that way on the screen until the
    // mode's first frames, a black corner and the rest as the system left it.
    const bool started = logic->StartupInit(instance, hwnd);
    if (started) {
        ShowWindow(hwnd, showCommand);
        UpdateWindow(hwnd);
    }
    return started;
}

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_Entry.pMessageFilter && g_Entry.pMessageFilter(message, wParam, lParam))
        return 0;
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    if (!logic)
        return DefWindowProc(hwnd, message, wParam, lParam);
    QX20::CQXRenderer* renderer = logic->PeekRenderer();
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
        if (logic->PeekGUIManager())
            logic->ResetGUIScreenRect();
        return 0;
    case WM_ACTIVATE:
        logic->OnActivateApp(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_ACTIVATEAPP:
        logic->OnActivateApp(wParam != 0);
        return 0;
    case WM_PAINT:
        if (!logic->m_blTearDown)
            logic->Draw();
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_CLOSE:
        logic->OnCloseRequest();
        return 0;
    case WM_QUIT:
        return 0;
    case WM_SETCURSOR:
        if (renderer) {
            renderer->UpdateCursor();
            return 1;
        }
        break;
    case WM_GETMINMAXINFO:
        if (logic->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
            return 0;
        break;
    case WM_NCMOUSEMOVE:
        if (renderer)
            renderer->SetMouseCursor(u"default");
        return 0;
    case WM_KEYDOWN:
        if (logic->m_blTearDown)
            return 0;
        if (logic->OnKeyDown(wParam, LOWORD(lParam), HIWORD(lParam)))
            return 0;
        break;
    case WM_CHAR:
        // Characters arrive as final UTF-16 units, one message each.
        if (logic->m_blTearDown)
            return 0;
        if (logic->OnChar(wParam, LOWORD(lParam), HIWORD(lParam)))
            return 0;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == CMainLogic::kCmdToggleFullScreen && !g_Entry.blTogglingFullScreen &&
            !logic->m_blLevelLoading && !logic->m_blLevelSaving && !logic->m_blTearDown) {
            g_Entry.blTogglingFullScreen = true;
            logic->ToggleFullScreen();
            PumpMessages();
            g_Entry.blTogglingFullScreen = false;
        }
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (renderer)
            renderer->OnMouseMove(x, y);
        if (logic->m_blTearDown)
            return 0;
        if (message == WM_MOUSEMOVE)
            logic->OnMouseMove(x, y, wParam);
        else if (message == WM_LBUTTONDOWN)
            logic->OnLButtonDown(x, y, wParam);
        else if (message == WM_LBUTTONUP)
            logic->OnLButtonUp(x, y, wParam);
        else if (message == WM_RBUTTONDOWN)
            logic->OnRButtonDown(x, y, wParam);
        else
            logic->OnRButtonUp(x, y, wParam);
        return 0;
    case WM_MOUSELEAVE:
        if (renderer)
            renderer->OnMouseLeave();
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int WinMain(void* instance, void*, const char16_t*, int showCommand, CDeveloperRun* developer) {
    // The lock first, in one step, before anything here touches the player's
    // folder: of two copies started together one runs, the other raises it
    // (when its title still agrees) and leaves.
    const InstanceClaim claim = TakeSingleInstance(kMainWindowClass);
    if (claim == InstanceClaim::Running) {
        SignalRunningInstance(kMainWindowClass, kProgramTitle);
        if (developer)
            developer->raisedOther = true;
        return 0;
    }
    const bool claimed = claim == InstanceClaim::Claimed;
    const bool started = RegisterMainWindowClass(instance) != 0 && CreateMainWindow(instance, showCommand);
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    if (!started) {
        // The failed start has run no clean-up of its own.
        if (logic) {
            if (logic->GetMainWindow())
                DestroyWindow(logic->GetMainWindow());
            g_pMainLogic = nullptr;
            delete logic;
        }
        UnregisterClass(kMainWindowClass);
        if (claimed)
            ReleaseSingleInstance();
        QX20::ShutdownLog();
        return 1;
    }
    const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), CMainLogic::kCmdToggleFullScreen};
    g_hMainAccel = CreateAcceleratorTable(&altEnter, 1);
    Sleep(kStartPause);
    if (developer && (developer->frames > 0 || !developer->steps.empty())) {
        // A run of a number of frames is repeatable: a manual clock and fixed seeds.
        SetManualClock(true, 0);
    }
    if (developer && (developer->frames > 0 || !developer->steps.empty() || developer->fixedSeeds)) {
        QX20::SeedRandom(1);
        std::srand(1);
    }
    // The counter's frequency is read again: the manual clock has its own.
    g_FrameTimer.Init();
    PinMainThreadToFirstCpu();
    bool ok = logic->OnGameStart();
    g_FrameTimer.Restart();
    if (ok) {
        if (developer) {
            g_Entry.developer.run = developer;
            g_Entry.developer.clicked = g_Entry.developer.done = false;
            g_Entry.developer.scripted = !developer->steps.empty();
            if (g_Entry.developer.scripted) {
                std::vector<CInputStep> steps;
                std::string error;
                ParseInputSteps(developer->steps, &steps, &error);
                g_Entry.developer.script.Start(std::move(steps), developer->stepsFolder, GetMainUserFolder());
                QX20::SetLogLineObserver(DeveloperLogLine);
            }
            SetFrameLoopTurnHook(DeveloperTurn, nullptr);
        }
        MainFrameLoop();
        SetFrameLoopTurnHook(nullptr, nullptr);
    }
    if (developer) {
        developer->shown = logic->m_nFramesPresented;
        SetRasterFigures(developer);
    }
    logic->OnGameExit();
    logic->ExitCleanUp();
    QX20::WriteLogLine(nullptr, u"\n\n\nWinMain(): Total CleanUp() time = %f\n\n", GetTimeSeconds() - logic->m_dTimeStamp);
    if (g_Entry.developer.scripted) {
        // The game has ended by itself: what it left in the per-user folder is looked at now.
        if (!g_Entry.developer.done)
            developer->stepsFailure = g_Entry.developer.script.Finish();
        QX20::SetLogLineObserver(nullptr);
        g_Entry.developer.scripted = false;
    }
    if (logic->GetMainWindow() && IsWindow(logic->GetMainWindow()))
        DestroyWindow(logic->GetMainWindow());
    PumpMessagesNoAccel();
    g_pMainLogic = nullptr;
    delete logic;
    DestroyAcceleratorTable(g_hMainAccel);
    g_hMainAccel = nullptr;
    if (claimed)
        ReleaseSingleInstance();
    UnregisterClass(kMainWindowClass);
    if (IsManualClock())
        SetManualClock(false);
    QX20::ShutdownLog();
    return ok ? 0 : 1;
}
