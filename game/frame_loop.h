#pragma once
// The program's frame loops. Every turn takes one waiting message (the quit
// message sets the application object's quit flag and ends the loop), or else
// asks the frame timer for a tick: a due tick adds to the play time and takes
// from the autosave countdown in every state; an active, started game then
// updates and draws; a closing one only updates (its fade finishes while the
// window is inactive); an idle one sleeps 50 ms. The nested loops of dialogs
// and screen fades run the same turn until their own end.

#include "gui/gui_handlers.h"
#include "platform/messages.h"

namespace QX20 {
class CQXRFadePostEffect;
}

// What the loops drive (the application object): its flags and play-time
// counters, the window, and one frame's update and draw.
class CFrameLoopClient {
public:
    static constexpr float kAutosaveInterval = 2100.0f;

    virtual ~CFrameLoopClient() = default;
    // One frame: nothing here.
    virtual int Update(float dt) {
        (void)dt;
        return 0;
    }
    virtual void Draw() {}
    void SetMainWindow(HWND hwnd) { m_hWnd = hwnd; }
    HWND GetMainWindow() const { return m_hWnd; }

    bool m_blAppActive = false;
    bool m_blStarted = false;
    bool m_blQuit = false;     // ends every frame loop
    bool m_blClosing = false;  // quitting has begun: updates go on while inactive
    // A due tick adds to the play time and takes from the autosave countdown.
    float m_fTotalPlayTime = 0.0f;
    float m_fAutosaveTimer = kAutosaveInterval;

protected:
    CFrameLoopClient() = default;
    CFrameLoopClient(const CFrameLoopClient&) = delete;
    CFrameLoopClient& operator=(const CFrameLoopClient&) = delete;

    HWND m_hWnd = nullptr;
};

// The application object every loop reaches (null: the loops do nothing) and
// the accelerator table the main loop and PumpMessages use (may be null).
extern CFrameLoopClient* g_pMainLogic;
extern qxplat::HACCEL g_hMainAccel;

// Tests: called at the start of every loop turn (there a test posts window
// messages and steps the manual clock); null removes it.
using FrameLoopTurnHook = void (*)(void* context);
void SetFrameLoopTurnHook(FrameLoopTurnHook hook, void* context);

// One turn of the main loop (tests drive the game turn by turn): false once
// the quit message was taken (the quit flag is then set) or without an
// application object.
bool RunMainLoopTurn();
// The main loop of WinMain, until the quit flag is set.
void MainFrameLoop();
// Runs until the handler's modal counter is no longer above 0; the last update's answer.
int ModalFrameLoop(QX20::CGUIWndHandler3* handler);
// A step a modal window takes around its loop: none.
struct NoModalStep {
    void operator()() const {}
};
// The end of every modal window's Run: sets the handler's modal counter to 1,
// takes `started` (what must see the window running before the loop), runs
// ModalFrameLoop, takes `beforeClose` (the window's own last steps while it is
// still open: a fade out, saving its place) and closes the window; the loop's
// last answer.
template <class BeforeClose = NoModalStep, class Started = NoModalStep>
int RunModalWindow(QX20::CGUIWndHandler3* handler, BeforeClose&& beforeClose = {}, Started&& started = {}) {
    handler->m_nModalLoop = 1;
    started();
    const int result = ModalFrameLoop(handler);
    beforeClose();
    handler->Close();
    return result;
}
// Runs until the fade is idle; `restartTimer` resets the timer on entry and exit.
int FadeFrameLoop(QX20::CQXRFadePostEffect* fade, bool restartTimer);
// Every waiting message through the accelerators: 0, or -1 at the quit message
// (which sets the quit flag and ends the pump).
int PumpMessages();
// Every waiting message, translated and dispatched, the quit message too: 0.
int PumpMessagesNoAccel();
// Restricts the calling thread to the lowest processor the process may use.
void PinMainThreadToFirstCpu();
