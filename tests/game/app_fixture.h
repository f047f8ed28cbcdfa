#pragma once
// The game as the program starts it, for tests through the application: a
// fresh per-user folder, the built sample data, the application object,
// its window class, window and start-up as WinMain makes them
// (RegisterMainWindowClass, CreateMainWindow, OnGameStart), under the manual
// clock with a fixed step per loop turn. Input is posted to the window as a
// person's would be (qxplat::PostMessage) from the loop-turn hook, so it also
// reaches nested loops (message boxes, fades, modal windows); the game runs
// turn by turn until a condition holds. Tear-down goes through OnGameExit and
// ExitCleanUp; Stop and Start again give a second application object.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace apptest {

inline constexpr uint64_t kAppStepNs = 1000000000ull / 60;  // one fixed step per loop turn
inline constexpr int kAppTurnBound = 6000;                   // any one wait: 100 s of turns

// Alt+Enter as a person presses it: the keys, through the accelerator table.
inline void PressAltEnter()
{
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_MENU), 0, 0, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_RETURN), 0, 0, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_RETURN), 0, qxplat::KEYEVENTF_KEYUP, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_MENU), 0, qxplat::KEYEVENTF_KEYUP, 0);
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qxplat::GetCurrentDirectory();
        ASSERT_TRUE(qxplat::InitPlatform());
        qxplat::SetDesktopSizeOverride(m_desktopWidth, m_desktopHeight);
        Start();
    }

    void TearDown() override
    {
        Stop();
        qxplat::SetDesktopSizeOverride(0, 0);
        qxplat::ShutdownPlatform();
        qxtest::RestoreFileLayer(m_saved);
    }

    // The application started as WinMain starts it; a failed start fails the test.
    void Start()
    {
        ASSERT_EQ(g_pMainLogic, nullptr) << "an application object is running already";
        const std::string data = QX_SAMPLE_DATA_DIR;
        SetMainFolderOverrides(qxtest::Wide(data), qxtest::Wide(m_dir.Path()));
        qxplat::SetManualClock(true, 0);
        g_FrameTimer.Init();
        if (m_beforeStart)
            m_beforeStart();
        ASSERT_NE(RegisterMainWindowClass(nullptr), 0);
        m_blRunning = true;
        ASSERT_TRUE(CreateMainWindow(nullptr, qxplat::SW_SHOWDEFAULT));
        const qxplat::ACCEL altEnter{qxplat::FVIRTKEY | qxplat::FALT, static_cast<WORD>(qxplat::VK_RETURN),
                                     CMainLogic::kCmdToggleFullScreen};
        g_hMainAccel = qxplat::CreateAcceleratorTable(&altEnter, 1);
        SetFrameLoopTurnHook(&AppFixture::Turn, this);
        ASSERT_TRUE(Logic()->OnGameStart());
        g_FrameTimer.Restart();
    }

    // The clean-up of WinMain; nothing when not running.
    void Stop()
    {
        if (!m_blRunning)
            return;
        m_blRunning = false;
        CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
        if (logic) {
            logic->OnGameExit();
            logic->ExitCleanUp();
            if (logic->GetMainWindow() && qxplat::IsWindow(logic->GetMainWindow()))
                qxplat::DestroyWindow(logic->GetMainWindow());
        }
        SetFrameLoopTurnHook(nullptr, nullptr);
        PumpMessagesNoAccel();
        g_pMainLogic = nullptr;
        delete logic;
        qxplat::DestroyAcceleratorTable(g_hMainAccel);
        g_hMainAccel = nullptr;
        qxplat::UnregisterClass(kMainWindowClass);
        m_pending.clear();
        m_onTurn = nullptr;
        SetMainFolderOverrides(u"", u"");
        qxplat::SetManualClock(false);
        QX20::ShutdownLog();
    }

    CMainLogic* Logic() const { return static_cast<CMainLogic*>(g_pMainLogic); }
    HWND Window() const { return g_pMainLogic ? g_pMainLogic->GetMainWindow() : nullptr; }
    QX20::CGUIManager3* Manager() const { return Logic() ? Logic()->PeekGUIManager() : nullptr; }

    // ---- input, posted at the next loop turn (also inside nested loops)
    void Later(std::function<void()> action) { m_pending.push_back(std::move(action)); }
    // A client pixel for a point of the 1024 x 768 virtual screen.
    qxplat::POINT ClientPoint(float vx, float vy) const
    {
        const QX20::CQXRViewport& vp = Logic()->PeekRenderer()->GetViewport();
        return qxplat::POINT{vp.x + static_cast<int>(vx * static_cast<float>(vp.width) / 1024.0f + 0.5f),
                             vp.y + static_cast<int>(vy * static_cast<float>(vp.height) / 768.0f + 0.5f)};
    }
    void ClickAt(float vx, float vy)
    {
        Later([this, vx, vy] {
            const qxplat::POINT p = ClientPoint(vx, vy);
            const LPARAM at = qxplat::MAKELPARAM(p.x, p.y);
            qxplat::PostMessage(Window(), qxplat::WM_MOUSEMOVE, 0, at);
            qxplat::PostMessage(Window(), qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, at);
            qxplat::PostMessage(Window(), qxplat::WM_LBUTTONUP, 0, at);
        });
    }
    // At the centre of the control the path names, found when the click is posted.
    void ClickControl(const char16_t* path)
    {
        Later([this, path] {
            QX20::CGRect r;
            auto c = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Manager() ? Manager()->FindControl(path, nullptr)
                                                                         : nullptr);
            if (!c || !c->GetRect(r)) {
                ADD_FAILURE() << "no control " << qxplat::Utf16ToUtf8(path);
                return;
            }
            const qxplat::POINT p = ClientPoint((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
            const LPARAM at = qxplat::MAKELPARAM(p.x, p.y);
            qxplat::PostMessage(Window(), qxplat::WM_MOUSEMOVE, 0, at);
            qxplat::PostMessage(Window(), qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, at);
            qxplat::PostMessage(Window(), qxplat::WM_LBUTTONUP, 0, at);
        });
    }
    // A click at the centre of a rectangle of the virtual screen (a level object's bounds).
    void ClickRect(const QX20::CGRect& r) { ClickAt((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f); }
    void Key(UINT vk)
    {
        Later([this, vk] { qxplat::PostMessage(Window(), qxplat::WM_KEYDOWN, vk, 1); });
    }
    // One WM_CHAR per UTF-16 unit.
    void Type(const std::u16string& text)
    {
        Later([this, text] {
            for (char16_t unit : text)
                qxplat::PostMessage(Window(), qxplat::WM_CHAR, unit, 1);
        });
    }

    // ---- running
    // Loop turns of the main loop until the condition holds; false (a
    // failure naming what was waited for and the state reached) at the bound
    // or when the game quit.
    bool RunUntil(const std::function<bool()>& done, const std::string& what, int bound = kAppTurnBound)
    {
        for (int i = 0; i < bound; ++i) {
            if (done())
                return true;
            if (!RunMainLoopTurn() || Logic()->m_blQuit) {
                if (done())
                    return true;
                ADD_FAILURE() << "the game quit while waiting for: " << what << " (state " << Logic()->m_nGameState
                              << ")";
                return false;
            }
        }
        ADD_FAILURE() << "not reached within " << bound << " turns: " << what << " (state "
                      << (Logic() ? Logic()->m_nGameState : -1) << ")";
        return false;
    }
    void Turns(int n)
    {
        for (int i = 0; i < n && RunMainLoopTurn(); ++i) {
        }
    }
    // Simulated seconds of turns (a turn that takes a message adds no time).
    void RunFor(float seconds)
    {
        Turns(static_cast<int>(static_cast<double>(seconds) * 1e9 / static_cast<double>(m_stepNs) + 0.5));
    }

    static void Turn(void* context)
    {
        auto* self = static_cast<AppFixture*>(context);
        qxplat::MSG waiting;
        // A turn that takes a message does not tick; the clock moves only on the others.
        if (!qxplat::PeekMessage(&waiting, nullptr, 0, 0, qxplat::PM_NOREMOVE))
            qxplat::AdvanceManualClock(self->m_stepNs);
        if (self->m_answerWindows)
            self->m_answerWindows();
        if (self->m_onTurn)
            self->m_onTurn();
        while (!self->m_pending.empty()) {
            auto action = std::move(self->m_pending.front());
            self->m_pending.pop_front();
            action();
        }
    }

    qxtest::TempDir m_dir;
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

} // namespace apptest
