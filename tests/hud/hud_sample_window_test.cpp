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
#include "hud/gui_anim_controls.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_inventory.h"
#include "hud/gui_level.h"
#include "hud/gui_map.h"
#include "hud/hud_register.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "platform/text_convert.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

// Fixture with a 1920 by 1080 renderer, all the control, event and object kinds the sample windows
// use, and a manager rooted at the sample data folder.
class HUDSampleWindow : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // These registrations run before any window file is read, so the kinds stored in the files
        // can be created.
        RegisterGUIControls();
        RegisterHUDControls();
        RegisterEventKinds();
        RegisterLevelObjectBase();
        RegisterSceneObjects();
        // Start gives null when the renderer cannot come up, and the failed assertion ends the
        // test there.
        ASSERT_NE(Start(1920, 1080), nullptr);
        const std::u16string root = qxtest::Wide(std::string(QX_SAMPLE_DATA_DIR) + "/Common/data");
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, root.c_str()));
        // The manager lays windows out on a 1024 by 768 screen, smaller than the 1920 by 1080
        // device started above.
        m_manager->SetScreenRect(0, 0, 1024, 768);
    }
    void TearDown() override
    {
        // The manager was initialised with the renderer, so it is cleaned up and released before
        // the renderer goes.
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    template <class T>
    CRefPtr<T> Find(CGUIWnd3* wnd, const char16_t* id)
    {
        // FindChild hands over a reference, which is adopted; Share takes a second one for the
        // cast pointer, so the result is null when the id is missing or the child is of another
        // class.
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(id));
        return CRefPtr<T>::Share(dynamic_cast<T*>(c.Get()));
    }

    CRefPtr<CGUIManager3> m_manager;
};

TEST_F(HUDSampleWindow, OpensWithItsLevelButtonsAndMap)
{
    // The loaded window comes with a reference of its own, which the test adopts.
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(m_manager->LoadWindowFile(u"wnd_hud_sample.wnd", 0));
    ASSERT_TRUE(wnd);
    auto level = Find<CGUILevel3>(wnd.Get(), u"level_back");
    ASSERT_TRUE(level);
    EXPECT_NE(level->PeekLevel(), nullptr);
    // Twenty-five steps of four hundredths is the run-ahead that a forced time of one second
    // gives.
    EXPECT_EQ(level->GetForcedSteps(), 25);
    const struct {
        const char16_t* id;
        int32_t command;
    } buttons[] = {{u"fillbtn_skip", EGCEC_Skip}, {u"fillbtn_hint", EGCEC_Hint}};
    for (const auto& b : buttons) {
        auto button = Find<CGUIFillButton3>(wnd.Get(), b.id);
        ASSERT_TRUE(button);
        EXPECT_NE(button->PeekTexture(), nullptr);
        // Each button must carry an event channel that sends to the system and holds exactly one
        // event, the command for that button.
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
    // The world map holds three locations, and each must still be hidden when the window opens.
    ASSERT_EQ(map->PeekLocations()->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(map->PeekLocations()->PeekChild(i)->GetGUICtrlFlags() & kGUICtrl_Visible);
    // The test drops its own references before closing the window, so the window holds the only
    // ones left.
    map.Reset();
    level.Reset();
    m_manager->CloseWindow(wnd.Get());
}

} // namespace

// The in-game frame's moving decorations (glows and puffs, like the items a
// player looks for) stand on the frame's plate in the bottom left corner,
// off the scene and off the inventory's cells.
TEST_F(HUDSampleWindow, TheBorderDecorationsStayOnTheBandOffTheCells)
{
    // The border window is loaded the same way, to check where its decorations sit.
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(m_manager->LoadWindowFile(u"wnd_border.wnd", 0));
    ASSERT_TRUE(wnd);
    auto band = Find<CGUIControl3>(wnd.Get(), u"rc_band");
    auto inventory = Find<CGUIInventory3>(wnd.Get(), u"inventory_border");
    ASSERT_TRUE(band && inventory);
    CGRect bandRect;
    ASSERT_TRUE(band->GetRect(bandRect));
    // The inventory's area marks the cells that the decorations must stay off.
    const CGRect cells = inventory->m_rcArea;
    int decorations = 0;
    // Only the window's direct children are scanned; each GetChild reference is adopted so it is
    // released at the end of the iteration.
    for (int i = 0; i < wnd->GetChildCount(); ++i) {
        auto child = CRefPtr<CGUIControl3>::Adopt(wnd->GetChild(i));
        // Those shown from the start (the book's sheet plays only on its command).
        if ((!dynamic_cast<CGUIAnim3*>(child.Get()) && !dynamic_cast<CGUIEffect3*>(child.Get())) ||
            !(child->GetGUICtrlFlags() & kGUICtrl_Visible))
            continue;
        ++decorations;
        // Each decoration's position is tested as a point, with the edges counted as inside, first
        // against the plate and then against the cells.
        const CGVector3 at = child->m_vPos;
        // The id is converted to UTF-8 only so the failure messages can name the decoration.
        const std::string id = qxplat::Utf16ToUtf8(std::u16string(child->GetID().c_str()));
        EXPECT_TRUE(at.x >= bandRect.left && at.x <= bandRect.right && at.y >= bandRect.top && at.y <= bandRect.bottom)
            << id << " stands off the plate, in the scene";
        EXPECT_FALSE(at.x >= cells.left && at.x <= cells.right && at.y >= cells.top && at.y <= cells.bottom)
            << id << " stands over the cells";
    }
    // Without this check the test would pass on a window that has no visible decorations at all.
    EXPECT_GT(decorations, 0);
}
