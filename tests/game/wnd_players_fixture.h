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
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "devhosts/gui_host.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

#include "support/app_harness.h"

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

inline constexpr uint64_t kPlayersStepNs = 16666667;  // one 60 Hz frame per turn
inline constexpr int kPlayersTurnBound = 1200;        // a stuck script quits the loops

class PlayerWindowsTest : public qxtest::GUIWindowBase {
protected:
    PlayerWindowsTest() : GUIWindowBase(u"QX_PLAYER_WINDOWS_TEST", u"Players") {}
    CMainLogic& Host() override { return m_logic; }

    void SetUp() override
    {
        GUIWindowBase::SetUp();
        if (HasFatalFailure())
            return;
        SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
        m_logic.SetDataFolder();
        m_logic.m_blAppActive = true;
        m_logic.m_blStarted = true;
        g_pMainLogic = &m_logic;
        qxtest::StartLoopTurns(&PlayerWindowsTest::Turn, this);
    }

    void TearDown() override
    {
        qxtest::StopLoopTurns();
        g_pMainLogic = nullptr;
        m_lastActed.Reset();
        PumpMessagesNoAccel();  // nothing of this test stays queued
        m_logic.SetCurrentProfile(nullptr);
        FreeUserProfileList();
        SetUserProfileFolder(nullptr);
        GUIWindowBase::TearDown();
    }

    static void Turn(void* context)
    {
        auto* self = static_cast<PlayerWindowsTest*>(context);
        qxplat::AdvanceManualClock(kPlayersStepNs);
        if (self->m_onTurn)
            self->m_onTurn();
        if (++self->m_nTurns > kPlayersTurnBound && !self->m_blStuck) {
            self->m_blStuck = true;
            ADD_FAILURE() << "the script is stuck with " << self->m_script.Left() << " steps left; boxes shown: "
                          << self->m_logic.m_boxes.size();
            qxplat::PostQuitMessage(0);
            return;
        }
        self->m_script.Turn();
    }

    // ---- the script
    void Then(std::function<bool()> ready, std::function<void()> act) { m_script.Then({}, std::move(ready), std::move(act)); }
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
    bool ScriptDone() const { return m_script.Empty() && !m_blStuck; }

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
    std::string StoredName(const char16_t* key = u"CurUserProfile") const
    {
        const char16_t* v = m_logic.GetSettings() ? m_logic.GetSettings()->GetValue(key) : nullptr;
        return v ? qxplat::Utf16ToUtf8(v) : std::string("(absent)");
    }
    std::string StoredFile() const { return StoredName(u"CurUserProfileFile"); }
    // A player of a name that may be taken already, as a start that could not
    // read the other's file makes it; the file's name is the caller's.
    void MakeNamesake(const char16_t* name, const char16_t* file)
    {
        CUserProfile profile;
        profile.m_strPlayerName.Assign(name);
        ASSERT_TRUE(EnterUserProfileFolder());
        ASSERT_TRUE(profile.Save(file));
    }

    // The fixture's own application object hosts the window: it hides the harness's.
    CPlayersTestLogic m_logic;
    qxtest::StepScript m_script;
    std::function<void()> m_onTurn;
    QX20::CRefPtr<QX20::CGUIControl3> m_lastActed;  // held, so no new window takes its address
    int m_nTurns = 0;
    bool m_blStuck = false;
};

} // namespace playerstest
