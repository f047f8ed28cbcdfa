#pragma once
// The application object as the scenario drives it: the harness's program
// window and renderer with a GUI manager given to the application object, a player profile
// saved in the temporary per-user folder, a scenario table written in the
// test, and frames of a fixed step on a manual clock. Message boxes that the
// game opens are answered with Escape from the loop-turn hook.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/file.h"
#include "core/file_layer.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "devhosts/gui_host.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/level.h"
#include "level/level_frame.h"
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

namespace scenariotest {

inline constexpr float kScenarioStep = 1.0f / 60.0f;
inline constexpr int64_t kScenarioStepNs = 16666667;
inline constexpr const char16_t* kScenarioWindowClass = u"QX_SCENARIO_TEST";
inline constexpr const char16_t* kHuntLevel = u"sample_hunt.dat";
inline constexpr int kScenarioTurnBound = 20000;

inline std::string ScenarioNarrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(null)"); }

class ScenarioApp : public qxtest::GUIWindowBase {
protected:
    ScenarioApp() : GUIWindowBase(kScenarioWindowClass, u"Scenario") {}

    void SetUp() override
    {
        GUIWindowBase::SetUp();
        if (HasFatalFailure())
            return;
        g_pMainLogic = &m_logic;
        m_logic.m_blAppActive = true;
        m_logic.m_blStarted = true;
        SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
        auto* profile = new CUserProfile;
        profile->m_strPlayerName.Assign(u"Tess");
        profile->m_strProfileFile.Assign(u"Profile_1.udt");
        m_logic.AdoptProfile(profile);
        ASSERT_TRUE(profile->Save());
        ASSERT_NO_FATAL_FAILURE(PutMessageBoxLayout());
        qxtest::StartLoopTurns(&ScenarioApp::Turn, this);
    }

    void TearDown() override
    {
        qxtest::StopLoopTurns();
        if (m_logic.m_pLevel)
            m_logic.CleanLevelState();
        m_logic.m_wndBorder.Close();
        QX20::ReleaseAndNull(m_logic.m_pScript);
        QX20::ReleaseAndNull(m_logic.m_pAchievementScenes);
        m_logic.AdoptProfile(nullptr);
        g_pMainLogic = nullptr;
        SetUserProfileFolder(nullptr);
        GUIWindowBase::TearDown();
    }

    // Every turn of a nested loop: the hook of the test, a press of Escape
    // for an open message box, and one step of the clock.
    static void Turn(void* context)
    {
        auto* self = static_cast<ScenarioApp*>(context);
        // A nested loop that never ends fails the test instead of hanging it.
        if (++self->m_nTurns > kScenarioTurnBound) {
            ADD_FAILURE() << "a nested loop ran past " << kScenarioTurnBound << " turns";
            self->m_logic.m_blQuit = true;
            return;
        }
        if (self->m_onTurn)
            self->m_onTurn();
        // A turn that takes a message draws no frame: the box needs frames
        // to zoom in before it takes the Escape.
        if ((self->m_nTurns % 8) == 0) {
            for (auto& [name, seen] : self->m_escapeWindows) {
                auto window = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(self->Manager()->FindWindow(name.c_str()));
                if (!window) {
                    seen.last = nullptr;
                    continue;
                }
                if (window.Get() != seen.last) {
                    seen.last = window.Get();
                    ++seen.opened;
                    if (self->m_onOpened)
                        self->m_onOpened(name, window.Get());
                }
                qxplat::PostMessage(self->m_hwnd, qxplat::WM_KEYDOWN, qxplat::VK_ESCAPE, 1);
            }
            if (auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(self->Manager()->FindWindow(u"wnd_msgbox.wnd"))) {
                if (box.Get() != self->m_pAnsweredBox) {
                    self->m_pAnsweredBox = box.Get();
                    ++self->m_nBoxesAnswered;
                }
                qxplat::PostMessage(self->m_hwnd, qxplat::WM_KEYDOWN, qxplat::VK_ESCAPE, 1);
            }
        }
        qxplat::AdvanceManualClock(kScenarioStepNs);
    }

    // A bare modal layout for the game's message boxes, in a search folder of
    // its own: the box opens, runs its loop and answers the hook's Escape.
    void PutMessageBoxLayout()
    {
        std::filesystem::create_directories(m_dir / "layouts");
        auto wnd = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(new QX20::CGUIWnd3());
        wnd->SetID(u"wnd_msgbox.wnd");
        wnd->m_nGUIWndFlags = QX20::kGUIWnd_ModalMode;
        QX20::CGFile file;
        ASSERT_TRUE(file.Create(qxtest::Wide(m_dir / "layouts/wnd_msgbox.wnd").c_str()));
        ASSERT_TRUE(QX20::RunRecord(file, QX20::CGRecord::Mode::Write,
                                    [&](QX20::CGRecord& r) { return wnd->Serialize(r); }));
        wnd->Clear();
        QX20::AddSearchPath(qxtest::Wide(m_dir / "layouts").c_str());
    }

    CUserProfile& Profile() const { return *m_logic.PeekProfile(); }
    QX20::CGLevel* Level() const { return m_logic.m_pLevel; }

    // The scenario table from its text ("key=value" lines).
    void Script(const std::u16string& text)
    {
        QX20::ReleaseAndNull(m_logic.m_pScript);
        m_logic.m_pScript = new QX20::CStrLocTable;
        ASSERT_TRUE(m_logic.m_pScript->ParseText(text.c_str(), text.size(), false));
    }
    // The scenes where achievements show, by frame path.
    void AchievementScenes(const std::u16string& text)
    {
        QX20::ReleaseAndNull(m_logic.m_pAchievementScenes);
        m_logic.m_pAchievementScenes = new QX20::CStrLocTable;
        ASSERT_TRUE(m_logic.m_pAchievementScenes->ParseText(text.c_str(), text.size(), false));
    }

    // One frame: the update runs the state's work (the level's bookkeeping)
    // and then the due step.
    void Frame(float dt = kScenarioStep)
    {
        Pump();
        m_logic.Update(dt);
    }
    bool FramesUntil(const std::function<bool()>& done, int bound = 600)
    {
        for (int i = 0; i < bound; ++i) {
            Frame();
            if (done())
                return true;
        }
        return false;
    }

    // A level of the sample data started fresh, as the scenario would.
    void StartHunt(bool fresh = true)
    {
        ASSERT_TRUE(m_logic.StartLevel(fresh, kHuntLevel));
        ASSERT_NE(Level(), nullptr);
    }

    // The file's bytes in the per-user folder ("" when missing).
    std::string UserFile(const QX20::CGString& name) const
    {
        return name.HasText() ? qxtest::ReadFileBytes(m_dir / ScenarioNarrow(name.c_str())) : std::string();
    }
    static void PutFile(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(qxtest::WriteFileBytes(path, bytes.data(), bytes.size())) << path;
    }
    // The log so far, as UTF-8 (the log is UTF-16 text after a mark).
    std::string LogText() const
    {
        const std::string bytes = qxtest::ReadFileBytes(m_dir / "log.txt");
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return qxplat::Utf16ToUtf8(text);
    }
    bool UserFileExists(const QX20::CGString& name) const
    {
        return name.HasText() && std::filesystem::exists(m_dir / ScenarioNarrow(name.c_str()));
    }

    std::function<void()> m_onTurn;
    int m_nBoxesAnswered = 0;
    // Windows the hook closes with Escape, and how often each was seen opening.
    struct SeenWindow {
        const QX20::CGUIWnd3* last = nullptr;  // compared only
        int opened = 0;
    };
    std::map<std::u16string, SeenWindow> m_escapeWindows;
    std::function<void(const std::u16string&, QX20::CGUIWnd3*)> m_onOpened;
    int m_nTurns = 0;
    const QX20::CGUIWnd3* m_pAnsweredBox = nullptr;  // compared only
};

} // namespace scenariotest
