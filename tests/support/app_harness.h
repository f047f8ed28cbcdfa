#pragma once
// The application test harness, compiled once for every application test:
// the game as the program starts it (AppFixture), or its pieces on the sample
// data and a temporary per-user folder (ProgramWindow: an application object,
// its window and renderer; GUIWindowBase: a GUI manager on them driven through
// the window's queue); the frame loop's turn hook on the manual clock; and a
// script of steps run one loop turn at a time (StepScript).

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/ref_counter.h"
#include "devhosts/gui_host.h"
#include "game/frame_loop.h"
#include "game/main_logic.h"
#include "gui/gui_control.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "support/temp_dir.h"

namespace QX20 {
class CGUICtrlHandler3;
class CGUIControl3;
class CGUIManager3;
class CQXRenderer;
} // namespace QX20

namespace qxtest {

// A UTF-16 text for a failure message ("(null)" for none).
inline std::string Narrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(null)"); }
// The sample data the builder wrote for this tree.
std::string SampleDataFolder();

// ---- the step runner
// Steps wait for a condition (a window open and still, the level taking
// input), then act once: a step's act runs on the turn its condition first
// holds, and the next step waits from the turn after.
class StepScript {
public:
    using Ready = std::function<bool()>;
    using Act = std::function<void()>;

    // A step at the end of the script; `what` names it in a failure. No
    // condition: ready at once; no act: it only waits.
    void Then(std::string what, Ready ready, Act act = nullptr);
    // One loop turn: the first step's condition is asked, and if it holds the
    // step leaves the script and its act runs. True when a step ran.
    bool Turn();
    bool Empty() const { return m_steps.empty(); }
    size_t Left() const { return m_steps.size(); }
    // The name of the step waiting ("" when none) and the turns it has waited.
    const std::string& Waiting() const;
    int WaitedTurns() const { return m_nWaited; }
    void Clear();

private:
    struct Step {
        std::string what;
        Ready ready;
        Act act;
    };
    std::deque<Step> m_steps;
    int m_nWaited = 0;
};

// ---- the frame loop's turns
// The turn hook set on the manual clock (from 0) with the frame timer
// afresh; a nested loop (a modal window, a fade) runs the hook at each turn.
void StartLoopTurns(FrameLoopTurnHook hook, void* context);
// The hook cleared and the real clock back.
void StopLoopTurns();

// ---- the game as the program starts it
inline constexpr uint64_t kAppStepNs = 1000000000ull / 60;  // one fixed step per loop turn
inline constexpr int kAppTurnBound = 6000;                   // any one wait: 100 s of turns

// Alt+Enter as a person presses it: the keys, through the accelerator table.
void PressAltEnter();

// A fresh per-user folder, the built sample data, the application object, its
// window class, window and start-up as WinMain makes them
// (RegisterMainWindowClass, CreateMainWindow, OnGameStart), under the manual
// clock with a fixed step per loop turn. Input is posted to the window as a
// person's would be (qxplat::PostMessage) from the loop-turn hook, so it also
// reaches nested loops (message boxes, fades, modal windows); the game runs
// turn by turn until a condition holds. Tear-down goes through OnGameExit and
// ExitCleanUp; Stop and Start again give a second application object.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The application started as WinMain starts it; a failed start fails the test.
    void Start();
    // The clean-up of WinMain; nothing when not running.
    void Stop();

    CMainLogic* Logic() const { return static_cast<CMainLogic*>(g_pMainLogic); }
    HWND Window() const { return g_pMainLogic ? g_pMainLogic->GetMainWindow() : nullptr; }
    QX20::CGUIManager3* Manager() const { return Logic() ? Logic()->PeekGUIManager() : nullptr; }

    // ---- input, posted at the next loop turn (also inside nested loops)
    void Later(std::function<void()> action) { m_pending.push_back(std::move(action)); }
    // A client pixel for a point of the 1024 x 768 virtual screen.
    qxplat::POINT ClientPoint(float vx, float vy) const;
    void ClickAt(float vx, float vy);
    // At the centre of the control the path names, found when the click is posted.
    void ClickControl(const char16_t* path);
    // A click at the centre of a rectangle of the virtual screen (a level object's bounds).
    void ClickRect(const QX20::CGRect& r);
    void Key(UINT vk);
    // One WM_CHAR per UTF-16 unit.
    void Type(const std::u16string& text);

    // ---- running
    // Loop turns of the main loop until the condition holds; false (a
    // failure naming what was waited for and the state reached) at the bound
    // or when the game quit.
    bool RunUntil(const std::function<bool()>& done, const std::string& what, int bound = kAppTurnBound);
    void Turns(int n);
    // Simulated seconds of turns (a turn that takes a message adds no time).
    void RunFor(float seconds);

    static void Turn(void* context);

    TempDir m_dir;
    std::u16string m_saved;
    uint64_t m_stepNs = kAppStepNs;  // the clock's step per loop turn
    int m_desktopWidth = 1920;
    int m_desktopHeight = 1080;
    // Runs before each start (after the folders are set): settings files, fault switches.
    std::function<void()> m_beforeStart;
    // Runs at every loop turn.
    std::function<void()> m_onTurn;
    // Runs at every loop turn before m_onTurn: a fixture's answers to the
    // windows its tests do not look at (the menu opens some by itself).
    std::function<void()> m_answerWindows;
    std::deque<std::function<void()>> m_pending;
    bool m_blRunning = false;
};

// ---- the program's pieces
// The program's application object, main window and renderer as the program
// starts them, on the sample data and a temporary save folder. The fixtures
// that drive a host through the window's queue build on it and name the
// window procedure that hands the messages on.
class ProgramWindow : public ::testing::Test {
protected:
    ProgramWindow(qxplat::WNDPROC proc, const char16_t* windowClass, const char16_t* title);

    // A derived set-up stops when this one failed (HasFatalFailure).
    void SetUp() override;
    // A derived tear-down lets go of its host first: the host draws with the renderer.
    void TearDown() override;

    static std::string DataFolder() { return SampleDataFolder(); }
    // The application object that hosts the renderer (and, above, the GUI
    // manager): m_logic, unless a fixture has one of its own (a subclass that
    // answers its message boxes, say).
    virtual CMainLogic& Host() { return m_logic; }

    TempDir m_dir;
    // The desktop the renderer finds; a derived fixture may set it before SetUp.
    int m_nDesktopWidth = 1024;
    int m_nDesktopHeight = 768;
    // The program folder (its language list); empty: the sample data's. Set before SetUp.
    std::string m_programFolder;
    std::u16string m_saved;
    CMainLogic m_logic;
    HWND m_hwnd = nullptr;
    QX20::CQXRenderer* m_renderer = nullptr;

private:
    qxplat::WNDPROC m_proc;
    const char16_t* m_windowClass;
    const char16_t* m_title;
};

// The window procedure that hands the mouse and the keys to the GUI manager
// given here (none: every message to the default procedure).
LRESULT GUIWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DriveGUIManager(QX20::CGUIManager3* manager, QX20::CQXRenderer* renderer);

// The program window with a GUI host on its renderer, made the application
// object's manager and driven through the window's queue as a person drives
// it: the mouse and the keys posted to the window and pumped into the
// forwarder, and frames of a fixed step. Controls are found by their paths.
class GUIWindowBase : public ProgramWindow {
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kFrameBound = 600;  // 10 s of frames for any one wait
    static constexpr const char16_t* kSampleWindow = u"wnd_gui_sample.wnd";

    GUIWindowBase(const char16_t* windowClass, const char16_t* title);
    // The handler the windows a test opens attach to (none by default).
    virtual QX20::CGUICtrlHandler3* WindowHandler() { return nullptr; }

    void SetUp() override;
    void TearDown() override;

    // Opens a window of the sample data on the handler.
    void Open(const char16_t* file = kSampleWindow);

    QX20::CGUIManager3* Manager() const { return m_host.PeekManager(); }
    // Counted: the control at a path ("wnd_gui_sample.wnd\\cmd_panel"), or null.
    template <class T = QX20::CGUIControl3>
    QX20::CRefPtr<T> Control(const char16_t* path) const
    {
        auto found = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(FindControl(path));
        return QX20::CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }
    // The centre of the control's rectangle on the screen.
    QX20::CGVector2 Centre(const char16_t* path) const;

    void Post(UINT message, const QX20::CGVector2& at, WPARAM keys);
    void Move(const QX20::CGVector2& at);
    void Click(const QX20::CGVector2& at);
    void Click(const char16_t* path);
    // A key pressed once: the key-down word with a repeat count of 1.
    void Key(UINT vk);
    // A character typed once, as the translation of a key press posts it.
    void Char(char16_t ch);

    // The queue through the window procedure, as the program's loop pumps it.
    void Pump();
    // One turn of the loop: the queue, then a frame of the fixed step.
    void Frame();
    void Frames(int n);
    // Frames until the condition holds; false at the bound.
    bool RunUntil(const std::function<bool()>& done, const char* what);

    // A pixel of the back buffer as ARGB after drawing the windows into it
    // (0xDEADBEEF when it cannot be read).
    uint32_t DrawnPixel(int x, int y);
    // The back buffer's pixels (ARGB) in rows y0..y1 and columns x0..x1,
    // row by row, after drawing the windows once; empty when it cannot be read.
    std::vector<uint32_t> DrawnBlock(int x0, int y0, int x1, int y1);

    CGUIHost m_host;

private:
    // Counted: the control at the path, or null.
    QX20::CGUIControl3* FindControl(const char16_t* path) const;
};

} // namespace qxtest
