// The HUD sample window's map as the --gui entry's handler drives it: each
// hint flies the camera to the next place, each skip zooms in a step, and
// the map's frame shows only its picture on every step of the way (a place
// near the picture's edge takes the camera no further than the edge).

#include <gtest/gtest.h>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "devhosts/gui_sample_handler.h"
#include "devhosts/gui_sample_hud.h"
#include "gui/gui_container.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_map.h"

#include "support/gui_window.h"

namespace {

using namespace QX20;

constexpr const char16_t* kHudWindow = u"wnd_hud_sample.wnd";

class HUDSampleMap : public guiwindowtest::GUIWindowOn<CGUISampleHandler> {
protected:
    void SetUp() override
    {
        GUIWindowOn::SetUp();
        if (HasFatalFailure())
            return;
        Open(kHudWindow);
    }
};

TEST_F(HUDSampleMap, EveryHintAndSkipKeepsTheViewOnThePicture)
{
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(Manager()->FindWindow(kHudWindow));
    ASSERT_TRUE(wnd);
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kGUISampleMap));
    auto* map = dynamic_cast<CGUIMap3*>(found.Get());
    ASSERT_NE(map, nullptr);
    // The picture: the land image on the map's back.
    CRefPtr<CGUIControl3> land = CRefPtr<CGUIControl3>::Adopt(map->PeekBack()->FindChild(u"image_land"));
    CGRect picture;
    ASSERT_TRUE(land && land->GetRect(picture));
    const float viewW = map->m_rcInitViewport.right - map->m_rcInitViewport.left;
    const float viewH = map->m_rcInitViewport.bottom - map->m_rcInitViewport.top;

    // Round the places twice, a skip after every second hint.
    const char16_t* presses[] = {u"fillbtn_hint", u"fillbtn_hint", u"fillbtn_skip", u"fillbtn_hint",
                                 u"fillbtn_hint", u"fillbtn_skip", u"fillbtn_hint", u"fillbtn_hint"};
    int places = 0;
    for (const char16_t* press : presses) {
        CGUIMsg3 msg;
        msg.m_nMsgID = c_nGUIMsg3_Command;
        msg.m_strCtrlID.Assign(press);
        ASSERT_TRUE(DriveSampleMap(wnd.Get(), msg));
        places += msg.m_strCtrlID.Equals(u"fillbtn_hint") ? 1 : 0;
        for (int step = 0; step < 600; ++step) {
            map->Update(1.0f / 60.0f);
            const float z = map->GetEffectiveZoom();
            const CGVector3& c = map->GetViewCenter();
            const float hw = viewW / (2.0f * z), hh = viewH / (2.0f * z);
            ASSERT_GE(c.x - hw, picture.left - 0.01f) << "place " << map->GetCurrentLocation() << ", step " << step;
            ASSERT_GE(c.y - hh, picture.top - 0.01f) << "place " << map->GetCurrentLocation() << ", step " << step;
            ASSERT_LE(c.x + hw, picture.right + 0.01f) << "place " << map->GetCurrentLocation() << ", step " << step;
            ASSERT_LE(c.y + hh, picture.bottom + 0.01f) << "place " << map->GetCurrentLocation() << ", step " << step;
        }
        EXPECT_EQ(map->GetPathKind(), nGUIMapPath_None);
    }
    EXPECT_EQ(places, 6);
    // The camera ends zoomed in on the place it last flew to, not on the picture's middle.
    EXPECT_GT(map->GetEffectiveZoom(), 1.0f);
}

} // namespace
