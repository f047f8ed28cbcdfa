// The level host with a GUI host: the manager hosts the level (its text host,
// its input, its tick), the border window opens bound to the root frame and
// the stand-in inventory stands down; without a border window the stand-in
// still answers.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "devhosts/gui_host.h"
#include "devhosts/level_host.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
#include "gui/gui_wnd.h"
#include "hud/gui_fill_button.h"
#include "hud/hud_register.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "objects/scene_objects.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/scene_level.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

class LevelHostWithGUI : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qxplat::GetCurrentDirectory();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        RegisterEventKinds();
        RegisterSceneObjects();
        RegisterGUIControls();
        RegisterHUDControls();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }
    void TearDown() override
    {
        m_host.Close();
        m_gui.CleanUp();
        m_renderer.Reset();
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    // The scene level, drawn through the fixture's renderer.
    CRefPtr<CGLevel> HostedLevel()
    {
        auto level = qxtest::InventorySceneLevel();
        level->SetRenderer(m_renderer.Get());
        return level;
    }

    // The border window in the GUI host's data folder: one recharging button.
    void WriteBorderWindow()
    {
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        wnd->SetID(CLevelHost::kBorderWindow);
        auto button = CRefPtr<CGUIFillButton3>::Adopt(new CGUIFillButton3());
        button->SetID(u"fillbtn_hint");
        button->m_fDelayTime = 10.0f;
        button->m_nGUICtrlFlags |= kGUICtrl_WantTU;
        ASSERT_TRUE(wnd->AddChild(button.Get()));
        const std::u16string path = qxtest::Wide(m_dir / "wnd_border.wnd");
        CGFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        EXPECT_TRUE(RunRecord(file, CGRecord::Mode::Write, [&](CGRecord& r) { return wnd->Serialize(r); }));
        wnd->Clear();
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CRefPtr<CQXRenderer> m_renderer;
    CGUIHost m_gui;
    CLevelHost m_host;
};

TEST_F(LevelHostWithGUI, TheManagerHostsTheLevelAndItsInputWhileTheStandInAnswersWithoutABorder)
{
    ASSERT_TRUE(m_gui.Init(m_renderer.Get(), nullptr, qxtest::Wide(m_dir.Path()).c_str()));
    m_host.SetGUIHost(&m_gui);
    auto level = HostedLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    CGUIManager3* manager = m_gui.PeekManager();
    EXPECT_EQ(manager->PeekLevel(), level.Get());
    EXPECT_EQ(level->PeekGUIManager(), manager);
    // No border window in the data: the stand-in keeps answering.
    EXPECT_TRUE(m_host.IsStandInListening());
    EXPECT_EQ(m_host.GetBorderWindow(), nullptr);
    // The mouse reaches the level through the manager.
    const LPARAM at = qxplat::MAKELPARAM(300, 200);
    EXPECT_TRUE(m_host.OnWindowMessage(qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, at));
    EXPECT_TRUE(m_host.OnWindowMessage(qxplat::WM_LBUTTONUP, 0, at));
    EXPECT_EQ(m_host.GetClickCount(), 1);
    EXPECT_TRUE(m_host.Advance(0.02f));
    EXPECT_EQ(m_host.GetTickCount(), 1);
    m_host.Close();
    EXPECT_EQ(manager->PeekLevel(), nullptr);
}

TEST_F(LevelHostWithGUI, TheBorderWindowOpensOverTheLevelAndTheManagersUpdateRunsIt)
{
    WriteBorderWindow();
    ASSERT_TRUE(m_gui.Init(m_renderer.Get(), nullptr, qxtest::Wide(m_dir.Path()).c_str()));
    m_host.SetGUIHost(&m_gui);
    auto level = HostedLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    EXPECT_FALSE(m_host.IsStandInListening());
    CRefPtr<CGUIWnd3> border = CRefPtr<CGUIWnd3>::Adopt(m_host.GetBorderWindow());
    ASSERT_TRUE(border);
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(border->FindChild(u"fillbtn_hint"));
    auto* button = dynamic_cast<CGUIFillButton3*>(found.Get());
    ASSERT_NE(button, nullptr);
    const float before = button->GetFillTime();
    EXPECT_TRUE(m_host.Advance(0.5f));
    EXPECT_FLOAT_EQ(button->GetFillTime(), before + 0.5f);
    // Closing the level closes its border window and takes the level from the manager.
    m_host.Close();
    EXPECT_EQ(m_gui.PeekManager()->GetWindowCount(), 0);
    EXPECT_EQ(m_gui.PeekManager()->PeekLevel(), nullptr);
    found.Reset();
    border.Reset();
}

} // namespace
