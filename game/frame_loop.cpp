/*
 * Every frame loop here runs the same turn, RunLoopTurn, on the global application object and the
 * shared g_FrameTimer. MainFrameLoop, ModalFrameLoop and FadeFrameLoop differ only in when they
 * stop. The modal loop, and the fade loop when asked, restart the timer around themselves. This
 * keeps the time spent inside them from reaching the next update as one long step. PumpMessages
 * and PumpMessagesNoAccel only drain the queue and never tick.
 */
#include "game/frame_loop.h"

#include <cmath>

#include "game/frame_timer.h"
#include "gui/gui_handlers.h"
#include "platform/time.h"
#include "render/post_effect.h"

using namespace qxplat;

CFrameLoopClient* g_pMainLogic = nullptr;
HACCEL g_hMainAccel = nullptr;

namespace {

// The tests' hook at every loop turn, with its context.
struct CLoopTurnHook {
    FrameLoopTurnHook hook = nullptr;
    void* context = nullptr;
};
CLoopTurnHook g_TurnHook;

constexpr DWORD kIdleSleepMs = 50;

// A running game between two ticks sleeps the time left, to the microsecond,
// instead of spinning on the counter: a still screen leaves the processor idle.
// (Whole milliseconds left up to one spinning through the window system's
// event queue every frame.)
void WaitForTick() {
    const double left = g_FrameTimer.SecondsUntilDue();
    // Rounded up to whole microseconds so the sleep does not end before the tick is due. With
    // 0.0042 s left, the sleep is 4200 microseconds, given in nanoseconds.
    if (left > 0.0)
        SleepNanoseconds(static_cast<uint64_t>(std::ceil(left * 1e6)) * 1000);
}

// One turn of every loop; false once the quit message was taken. `lastUpdate`
// keeps the answer of the last update.
bool RunLoopTurn(CFrameLoopClient* logic, int* lastUpdate) {
    if (g_TurnHook.hook)
        g_TurnHook.hook(g_TurnHook.context);
    MSG msg;
    // Messages come first: while any wait, a turn handles one message and asks for no tick.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            logic->m_blQuit = true;
            return false;
        }
        // A message the accelerator table translated is not dispatched again.
        if (!g_hMainAccel || !TranslateAccelerator(logic->GetMainWindow(), g_hMainAccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return true;
    }
    float dt = 0.0f;
    const bool due = g_FrameTimer.Tick(&dt);
    if (due) {
        logic->m_fTotalPlayTime += dt;
        logic->m_fAutosaveTimer -= dt;
    }
    if (logic->m_blAppActive && logic->m_blStarted) {
        if (due) {
            *lastUpdate = logic->Update(dt);
            logic->Draw();
        } else {
            WaitForTick();
        }
    } else if (logic->m_blClosing) {
        if (due)
            *lastUpdate = logic->Update(dt);
        else
            WaitForTick();
    } else {
        // Here a due tick still counted play time above, though nothing was updated. The fixed
        // sleep does not wake for messages.
        Sleep(kIdleSleepMs);
    }
    return true;
}

} // namespace

void SetFrameLoopTurnHook(FrameLoopTurnHook hook, void* context) {
    g_TurnHook = {hook, context};
}

bool RunMainLoopTurn() {
    int last = 0;
    // last is local, so the update's answer is not passed on.
    return g_pMainLogic && RunLoopTurn(g_pMainLogic, &last);
}

void MainFrameLoop() {
    CFrameLoopClient* logic = g_pMainLogic;
    if (!logic)
        return;
    int last = 0;
    while (!logic->m_blQuit) {
        if (!RunLoopTurn(logic, &last))
            break;
    }
}

int ModalFrameLoop(QX20::CGUIWndHandler3* handler) {
    CFrameLoopClient* logic = g_pMainLogic;
    if (!logic || !handler || logic->m_blQuit)
        return 0;
    int last = 0;
    g_FrameTimer.Restart();
    // Nothing here lowers the counter; the loop ends when something dispatched during a turn does,
    // or at the quit flag.
    while (handler->m_nModalLoop > 0 && !logic->m_blQuit) {
        if (!RunLoopTurn(logic, &last))
            break;
    }
    // Restarting on exit keeps the whole modal session out of the caller's next tick.
    g_FrameTimer.Restart();
    return last;
}

int FadeFrameLoop(QX20::CQXRFadePostEffect* fade, bool restartTimer) {
    CFrameLoopClient* logic = g_pMainLogic;
    if (!logic || !fade || logic->m_blQuit)
        return 0;
    int last = 0;
    if (restartTimer)
        g_FrameTimer.Restart();
    while (fade->GetState() != QX20::kQXRFadeIdle && !logic->m_blQuit) {
        if (!RunLoopTurn(logic, &last))
            break;
    }
    if (restartTimer)
        g_FrameTimer.Restart();
    return last;
}

int PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (g_pMainLogic)
                g_pMainLogic->m_blQuit = true;
            return -1;
        }
        // Without an application object the accelerators are given a null window.
        const HWND hwnd = g_pMainLogic ? g_pMainLogic->GetMainWindow() : nullptr;
        if (!g_hMainAccel || !TranslateAccelerator(hwnd, g_hMainAccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return 0;
}

int PumpMessagesNoAccel() {
    MSG msg;
    // The quit flag is never set here, so a quit message taken by this pump does not end the frame
    // loops.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

void PinMainThreadToFirstCpu() {
    uint64_t process = 0, system = 0;
    if (!GetProcessAffinityMask(&process, &system) || process == 0)
        return;
    // process & (~process + 1) keeps only the lowest set bit: a mask of 0b1100 gives 0b0100.
    SetThreadAffinityMask(process & (~process + 1));
}
