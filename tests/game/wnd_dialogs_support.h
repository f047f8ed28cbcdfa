#pragma once
// The game's dialogs run through an application object as the program runs
// them: the sample GUI window fixture's window, renderer and GUI manager, an
// application object made the process-wide one (its message box answers
// what the test says and records what it was asked), its settings in the
// fixture's temporary folder, and the frame loop's turn hook stepping the
// manual clock by one frame and running the test's script for the turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "platform/time.h"

#include "support/gui_window.h"

namespace dialogstest {

inline constexpr uint64_t kDialogsStepNs = 16666667;  // one frame at 60 per second
// A dialog that never ends fails the test instead of hanging it.
inline constexpr int kDialogsTurnBound = 3000;

// The application object of the dialogs: the message box is scripted.
class CDialogsLogic : public CMainLogic {
public:
    int MessageBox(const char16_t* textKey, const char16_t*, int, int32_t) override
    {
        m_asked.push_back(guiwindowtest::Narrow(textKey));
        return m_nBoxAnswer;
    }

    int m_nBoxAnswer = 0;
    std::vector<std::string> m_asked;
};

class DialogsWindow : public guiwindowtest::GUIWindow {
protected:
    void SetUp() override
    {
        guiwindowtest::GUIWindow::SetUp();
        if (HasFatalFailure())
            return;
        const std::string data = DataFolder();
        m_app.SetFolders(qxtest::Wide(data + "/Common/data"), qxtest::Wide(data + "/Common/csh"),
                         qxtest::Wide(m_dir.Path()));
        m_app.LoadSettings();  // none yet: every key at its default
        m_app.SetMainWindow(m_hwnd);
        m_app.SetRenderer(m_renderer);
        m_app.SetGUIManager(Manager());
        m_app.m_blAppActive = true;
        m_app.m_blStarted = true;
        m_savedProfileFolder = GetUserProfileFolder();
        SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
        g_pMainLogic = &m_app;
        qxtest::StartLoopTurns(&DialogsWindow::Turn, this);
        m_renderer->SetDataFolder();
    }

    void TearDown() override
    {
        qxtest::StopLoopTurns();
        g_pMainLogic = nullptr;
        PumpMessagesNoAccel();  // nothing of this test stays queued
        SetUserProfileFolder(m_savedProfileFolder.c_str());
        m_app.AdoptProfile(nullptr);
        m_app.SetGUIManager(nullptr);
        m_app.SetRenderer(nullptr);
        guiwindowtest::GUIWindow::TearDown();
    }

    static void Turn(void* context)
    {
        auto* self = static_cast<DialogsWindow*>(context);
        ++self->m_nTurn;
        qxplat::AdvanceManualClock(kDialogsStepNs);
        if (self->m_nTurn > kDialogsTurnBound) {
            if (!self->m_app.m_blQuit)
                ADD_FAILURE() << "the dialog did not end within " << kDialogsTurnBound << " turns";
            self->m_app.m_blQuit = true;  // ends every loop
            return;
        }
        if (self->m_onTurn)
            self->m_onTurn(self->m_nTurn);
    }

    // The turns counted from now, and the script run at each.
    void Script(std::function<void(int)> onTurn)
    {
        m_nTurn = 0;
        m_onTurn = std::move(onTurn);
    }

    // A profile made current: saved to the temporary folder under a fixed name.
    CUserProfile* GiveProfile(uint32_t earned)
    {
        auto* profile = new CUserProfile;
        profile->m_strPlayerName.Assign(u"Tester");
        profile->m_strProfileFile.Assign(u"dialogs_tester.prf");
        profile->m_nAchievements = earned;
        m_app.AdoptProfile(profile);
        return profile;
    }

    // Clicks a direct child of an open window: its rectangle is in the
    // window's space, which a centred window has moved on the screen.
    void ClickIn(const char16_t* window, const char16_t* child)
    {
        QX20::CRefPtr<QX20::CGUIControl3> wnd = Control(window);
        ASSERT_TRUE(wnd) << guiwindowtest::Narrow(window);
        const std::u16string path = std::u16string(window) + u"\\" + child;
        QX20::CGVector2 at = Centre(path.c_str());
        at.x += wnd->m_vPos.x;
        at.y += wnd->m_vPos.y;
        Click(at);
    }

    bool SettingsFileExists() const { return std::filesystem::exists(m_dir / "settings.cfg"); }
    void RemoveSettingsFile() const { std::filesystem::remove(m_dir / "settings.cfg"); }

    CDialogsLogic m_app;
    int m_nTurn = 0;
    std::function<void(int)> m_onTurn;
    std::u16string m_savedProfileFolder;
};

} // namespace dialogstest
