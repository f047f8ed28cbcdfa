// The HUD sample window the builder writes, opened as --gui opens it: the
// level control runs its level ahead, the recharging buttons carry their
// skip and hint commands for the level, and the map's locations start hidden.

#include <gtest/gtest.h>

#include <string>

#include "core/chanel_data.h"
#include "core/file.h"
#include "core/ref_counter.h"
#include "gui/gui_container.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
#include "gui/gui_wnd.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_level.h"
#include "hud/gui_map.h"
#include "hud/hud_register.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

class HUDSampleWindow : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        RegisterGUIControls();
        RegisterHUDControls();
        RegisterEventKinds();
        RegisterLevelObjectBase();
        RegisterSceneObjects();
        ASSERT_NE(Start(1920, 1080), nullptr);
        const std::u16string root = qxtest::Wide(std::string(QX_SAMPLE_DATA_DIR) + "/Common/data");
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, root.c_str()));
        m_manager->SetScreenRect(0, 0, 1024, 768);
    }
    void TearDown() override
    {
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    template <class T>
    CRefPtr<T> Find(CGUIWnd3* wnd, const char16_t* id)
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(id));
        return CRefPtr<T>::Share(dynamic_cast<T*>(c.Get()));
    }

    CRefPtr<CGUIManager3> m_manager;
};

TEST_F(HUDSampleWindow, OpensWithItsLevelButtonsAndMap)
{
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(m_manager->LoadWindowFile(u"wnd_hud_sample.wnd", 0));
    ASSERT_TRUE(wnd);
    auto level = Find<CGUILevel3>(wnd.Get(), u"level_back");
    ASSERT_TRUE(level);
    EXPECT_NE(level->PeekLevel(), nullptr);
    EXPECT_EQ(level->GetForcedSteps(), 25);
    const struct {
        const char16_t* id;
        int32_t command;
    } buttons[] = {{u"fillbtn_skip", EGCEC_Skip}, {u"fillbtn_hint", EGCEC_Hint}};
    for (const auto& b : buttons) {
        auto button = Find<CGUIFillButton3>(wnd.Get(), b.id);
        ASSERT_TRUE(button);
        EXPECT_NE(button->PeekTexture(), nullptr);
        auto* chanel = dynamic_cast<CGLVMEventChanelData*>(button->PeekChanelData());
        ASSERT_NE(chanel, nullptr);
        EXPECT_EQ(chanel->m_nMethod, nCDM_Send);
        EXPECT_EQ(chanel->m_nHdl, nCDH_ToSystem);
        ASSERT_EQ(chanel->GetEventCount(), 1);
        auto* command = dynamic_cast<CGCmdEvent*>(chanel->GetEvent(0));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->m_nCmdID, b.command);
    }
    auto map = Find<CGUIMap3>(wnd.Get(), u"map_world");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->PeekLocations()->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(map->PeekLocations()->PeekChild(i)->GetGUICtrlFlags() & kGUICtrl_Visible);
    map.Reset();
    level.Reset();
    m_manager->CloseWindow(wnd.Get());
}

} // namespace
