#pragma once
// The player windows driven as the program drives them: the application
// object (its message box recorded and answered from a script) with the
// program window, renderer and GUI host on the sample data, a fresh per-user
// folder for the profiles, the manual clock, and the frame loop's turn hook
// running a script of steps: each waits for its condition (a window open and
// still, say), then posts its input to the window's queue.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "devhosts/gui_host.h"
#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

#include "support/program_window.h"

namespace playerstest {

// Every box the windows show, recorded; the answers come from the script
// (OK, or No for a question, when it has none left).
class CPlayersTestLogic : public CMainLogic {
public:
    int MessageBox(const char16_t* textKey, const char16_t*, int buttons, int32_t) override
    {
        m_boxes.push_back(textKey ? qxplat::Utf16ToUtf8(textKey) : std::string());
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return (buttons & 1) ? 1 : 4;
    }
    // Drawing costs more than the rest of a turn; only a test that looks draws.
    void Draw() override
    {
        if (m_blDraw)
            CMainLogic::Draw();
    }
    bool m_blDraw = false;
    std::vector<std::string> m_boxes;
    std::deque<int> m_answers;
};

inline QX20::CGUIManager3* g_pPlayersDriven = nullptr;
inline QX20::CQXRenderer* g_pPlayersRenderer = nullptr;

inline LRESULT PlayersWndProc(HWND hwnd, UINT message, WPARAM wParam,
                                      LPARAM lParam)
{
    if (g_pPlayersDriven && ForwardWindowMessage(g_pPlayersDriven, g_pPlayersRenderer, message, wParam, lParam))
        return 0;
    return qxplat::DefWindowProc(hwnd, message, wParam, lParam);
}

inline constexpr uint64_t kPlayersStepNs = 16666667;  // one 60 Hz frame per turn
inline constexpr int kPlayersTurnBound = 1200;        // a stuck script quits the loops

class PlayerWindowsTest : public ::testing::Test {
protected:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void SetUp() override
    {
        using namespace qxplat;
        m_saved = GetCurrentDirectory();
        const std::string data = QX_SAMPLE_DATA_DIR;
        m_logic.SetFolders(qxtest::Wide(data + "/Common/data"), qxtest::Wide(data + "/Common/csh"),
                           qxtest::Wide(m_dir.Path()));
        m_logic.SetProgramFolder(qxtest::Wide(m_programFolder.empty() ? data : m_programFolder));
        ASSERT_TRUE(m_logic.StartupInit());
        ASSERT_TRUE(InitPlatform());
        SetDesktopSizeOverride(1024, 768);
        WNDCLASS wc;
        wc.lpfnWndProc = PlayersWndProc;
        wc.lpszClassName = u"QX_PLAYER_WINDOWS_TEST";
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hwnd = CreateWindow(wc.lpszClassName, u"Players", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        m_logic.SetMainWindow(m_hwnd);
        m_renderer = QX20::QXRender_CreateQXRenderer(&m_logic, nullptr, m_hwnd);
        ASSERT_NE(m_renderer, nullptr);
        m_logic.SetRenderer(m_renderer);
        ASSERT_TRUE(m_host.Init(m_renderer, nullptr, qxtest::Wide(data + "/Common/data").c_str()));
        m_logic.SetGUIManager(m_host.PeekManager());
        m_logic.SetLanguage(u"English");
        g_pPlayersDriven = m_host.PeekManager();
        g_pPlayersRenderer = m_renderer;
        SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
        m_logic.SetDataFolder();
        SetManualClock(true, 0);
        g_FrameTimer.Init();
        m_logic.m_blAppActive = true;
        m_logic.m_blStarted = true;
        g_pMainLogic = &m_logic;
        SetFrameLoopTurnHook(&PlayerWindowsTest::Turn, this);
    }

    void TearDown() override
    {
        using namespace qxplat;
        SetFrameLoopTurnHook(nullptr, nullptr);
        g_pMainLogic = nullptr;
        m_lastActed.Reset();
        PumpMessagesNoAccel();  // nothing of this test stays queued
        SetManualClock(false);
        m_logic.SetCurrentProfile(nullptr);
        FreeUserProfileList();
        SetUserProfileFolder(nullptr);
        g_pPlayersDriven = nullptr;
        g_pPlayersRenderer = nullptr;
        m_logic.SetGUIManager(nullptr);
        m_host.CleanUp();
        if (m_renderer) {
            m_logic.SetRenderer(nullptr);
            m_renderer->CleanUp();
            m_renderer->Release();
        }
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        SetDesktopSizeOverride(0, 0);
        ShutdownPlatform();
        m_logic.ExitCleanUp();
        qxtest::RestoreFileLayer(m_saved);
    }

    static void Turn(void* context)
    {
        auto* self = static_cast<PlayerWindowsTest*>(context);
        qxplat::AdvanceManualClock(kPlayersStepNs);
        if (self->m_onTurn)
            self->m_onTurn();
        if (++self->m_nTurns > kPlayersTurnBound && !self->m_blStuck) {
            self->m_blStuck = true;
            ADD_FAILURE() << "the script is stuck with " << self->m_steps.size() << " steps left; boxes shown: "
                          << self->m_logic.m_boxes.size();
            qxplat::PostQuitMessage(0);
            return;
        }
        if (!self->m_steps.empty() && self->m_steps.front().ready()) {
            Step step = std::move(self->m_steps.front());
            self->m_steps.pop_front();
            step.act();
        }
    }

    // ---- the script
    void Then(std::function<bool()> ready, std::function<void()> act) { m_steps.push_back({std::move(ready), std::move(act)}); }
    // The window of this id is open, shown, neither fading nor zooming, and
    // has the keys (no other window closes above it).
    bool IsStill(const char16_t* id) const
    {
        QX20::CRefPtr<QX20::CGUIControl3> wnd = Window(id);
        return wnd && (wnd->GetGUICtrlFlags() & QX20::kGUICtrl_Visible) && wnd->GetFadeKind() == QX20::nGUIFade_None &&
               m_host.PeekManager()->PeekFocusWindow() == wnd.Get();
    }
    bool IsOpen(const char16_t* id) const { return Window(id).Get() != nullptr; }
    QX20::CRefPtr<QX20::CGUIControl3> Window(const char16_t* id) const
    {
        return QX20::CRefPtr<QX20::CGUIControl3>::Adopt(m_host.PeekManager()->FindControl(id, nullptr));
    }
    // When the window is still; a fresh one (by default) is another window
    // than the one the step before acted on, which may still be closing.
    void OnStill(const char16_t* id, std::function<void()> act, bool fresh = true)
    {
        Then([this, id, fresh] { return IsStill(id) && (!fresh || Window(id).Get() != m_lastActed.Get()); },
             [this, id, act = std::move(act)] {
                 m_lastActed = Window(id);
                 act();
             });
    }
    // Typed into the focused field, then Return.
    void TypeName(const std::u16string& text)
    {
        for (char16_t ch : text)
            qxplat::PostMessage(m_hwnd, qxplat::WM_CHAR, ch, 1);
        Key(qxplat::VK_RETURN);
    }
    void Key(unsigned vk) { qxplat::PostMessage(m_hwnd, qxplat::WM_KEYDOWN, vk, 1); }
    // A button's command, as its click sends it to the window's handler.
    void Press(const char16_t* wndID, const char16_t* button)
    {
        QX20::CRefPtr<QX20::CGUIControl3> wnd = Window(wndID);
        ASSERT_TRUE(wnd) << qxplat::Utf16ToUtf8(wndID);
        wnd->PostMessage(button, QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    template <class T>
    QX20::CRefPtr<T> Child(const char16_t* wndID, const char16_t* id) const
    {
        QX20::CRefPtr<QX20::CGUIControl3> wnd = Window(wndID);
        auto found = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(wnd ? wnd->FindChild(id) : nullptr);
        return QX20::CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }
    bool ScriptDone() const { return m_steps.empty() && !m_blStuck; }

    // ---- profiles
    void MakePlayers(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names) {
            CUserProfile* profile = CreateUserProfile(name);
            ASSERT_NE(profile, nullptr);
            delete profile;
        }
    }
    std::string CurrentName() const
    {
        const CUserProfile* p = m_logic.PeekProfile();
        return p ? qxplat::Utf16ToUtf8(p->m_strPlayerName.c_str()) : std::string("(none)");
    }
    std::string StoredName() const
    {
        const char16_t* v = m_logic.GetSettings() ? m_logic.GetSettings()->GetValue(u"CurUserProfile") : nullptr;
        return v ? qxplat::Utf16ToUtf8(v) : std::string("(absent)");
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    std::string m_programFolder;  // set before SetUp for another language list; empty: the sample data
    CPlayersTestLogic m_logic;
    HWND m_hwnd = nullptr;
    QX20::CQXRenderer* m_renderer = nullptr;
    CGUIHost m_host;
    std::deque<Step> m_steps;
    std::function<void()> m_onTurn;
    QX20::CRefPtr<QX20::CGUIControl3> m_lastActed;  // held, so no new window takes its address
    int m_nTurns = 0;
    bool m_blStuck = false;
};

} // namespace playerstest
