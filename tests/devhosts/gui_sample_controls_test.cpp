// The sample GUI window's clickable controls played through the window's
// message queue, as a person plays them: window messages posted in client
// pixels, pumped into the forwarder, a frame of the host per turn; the
// handler's messages and the controls' states are checked.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "devhosts/gui_sample_handler.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_handlers.h"
#include "gui/gui_lever.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_tab_control.h"
#include "platform/messages.h"
#include "platform/window.h"

#include "support/gui_window.h"
#include "tools/sample_data/window_kit.h"

namespace {

using namespace QX20;
using namespace qxplat;
using sampledata::kDisabledTextColor;
using sampledata::kWindowTextColor;

// The --gui entry's handler, noting every message that reaches it.
class SampleHandler : public CGUISampleHandler {
public:
    int OnGUIMessage(const CGUIMsg3& msg) override
    {
        CGUIMsg3 copy;
        msg.CopyTo(copy);
        m_messages.push_back(copy);
        return CGUISampleHandler::OnGUIMessage(msg);
    }
    // The commands' user texts (or controls, for those without one), in order, taken.
    std::vector<std::u16string> TakeCommands()
    {
        std::vector<std::u16string> out;
        for (const CGUIMsg3& m : m_messages)
            if (m.m_nMsgID == c_nGUIMsg3_Command)
                out.push_back(m.m_strUserCmdID.HasText() ? m.m_strUserCmdID.c_str() : m.m_strCtrlID.c_str());
        m_messages.clear();
        return out;
    }
    std::vector<CGUIMsg3> m_messages;
};

// The sample window on the noting handler; a click is a turn of the loop.
class GUISampleControls : public guiwindowtest::GUIWindowOn<SampleHandler> {
protected:
    void SetUp() override
    {
        GUIWindowOn::SetUp();
        if (HasFatalFailure())
            return;
        Open();
        m_handler.m_messages.clear();
    }

    template <class T>
    T* Control(const char16_t* id)
    {
        const std::u16string path = std::u16string(guiwindowtest::kSampleWindow) + u"\\" + id;
        return GUIWindowOn::Control<T>(path.c_str()).Get();  // the window keeps it
    }
    void Post(UINT message, float x, float y, WPARAM keys) { GUIWindowOn::Post(message, CGVector2{x, y}, keys); }
    void Click(float x, float y)
    {
        GUIWindowOn::Click(CGVector2{x, y});
        Frame();
    }
};

using Commands = std::vector<std::u16string>;

TEST_F(GUISampleControls, TheButtonAndTheCheckBoxTellTheHandler)
{
    auto* button = Control<CGUIButton3>(u"btn_sample");
    auto* box = Control<CGUICheckBox3>(u"chkbox_sample");
    ASSERT_TRUE(button && box);
    Click(525, 427);
    EXPECT_EQ(m_handler.TakeCommands(), Commands{u"sample_button"});
    EXPECT_EQ(button->GetCtrlStateFlags(), kGUIState_MouseOver);

    Click(126, 616);
    EXPECT_TRUE(box->IsChecked());
    ASSERT_FALSE(m_handler.m_messages.empty());
    EXPECT_EQ(m_handler.m_messages.back().m_nFlags, kGUIState_Checked);
    EXPECT_EQ(m_handler.TakeCommands(), Commands{u"sample_check"});
    Click(126, 616);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(m_handler.m_messages.back().m_nFlags, 0);
    // Moving away leaves the button's look normal again.
    EXPECT_EQ(button->GetCtrlStateFlags(), kGUIState_Normal);
}

TEST_F(GUISampleControls, TheLeverCyclesAndItsEndsEmptyAndFillTheBar)
{
    auto* lever = Control<CGUILever3>(u"lever_sample");
    auto* bar = Control<CGUIProgressBar3>(u"progress_sample");
    ASSERT_TRUE(lever && bar);
    EXPECT_EQ(lever->GetCurrentState(), 0);
    Click(232, 623);
    EXPECT_EQ(lever->GetCurrentState(), 1);
    Click(232, 623);
    EXPECT_EQ(lever->GetCurrentState(), 2);
    EXPECT_EQ(bar->GetPos(), 1.0f);
    Click(232, 623);
    EXPECT_EQ(lever->GetCurrentState(), 0);
    EXPECT_EQ(bar->GetPos(), 0.0f);
    // Each position told the handler once, in the order of the clicks.
    Commands positions;
    for (const std::u16string& c : m_handler.TakeCommands())
        if (c.rfind(u"lever_", 0) == 0)
            positions.push_back(c);
    EXPECT_EQ(positions, (Commands{u"lever_1", u"lever_2", u"lever_0"}));
}

TEST_F(GUISampleControls, ATabShowsItsSheet)
{
    auto* tabs = Control<CGUITabControl3>(u"tabctrl_sample");
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->IsChildVisible(u"sheet_blue"));
    EXPECT_FALSE(tabs->IsChildVisible(u"sheet_green"));
    Click(600, 279);  // the green tab
    EXPECT_EQ(std::u16string(tabs->m_strActiveSheetName.c_str()), u"sheet_green");
    EXPECT_TRUE(tabs->IsChildVisible(u"sheet_green"));
    EXPECT_FALSE(tabs->IsChildVisible(u"sheet_blue"));
    EXPECT_EQ(m_handler.TakeCommands(), Commands{u"sheet_green"});
    Click(600, 279);  // now disabled: nothing
    EXPECT_TRUE(m_handler.TakeCommands().empty());
    // Drawn: the active tab bright (not the grey of a button out of use),
    // the other blue, and each carries its label across its middle.
    Move(CGVector2{200, 200});
    Frame();
    const struct {
        int left;
        uint32_t face;
        uint32_t label;
    } looks[] = {{425, 0xFF3C6EBEu, kWindowTextColor}, {545, 0xFFF5CE27u, kDisabledTextColor}};
    for (const auto& l : looks) {
        const uint32_t face = DrawnPixel(l.left + 6, 279);
        for (int shift : {0, 8, 16}) {
            const int got = static_cast<int>((face >> shift) & 0xFFu), want = static_cast<int>((l.face >> shift) & 0xFFu);
            EXPECT_NEAR(got, want, 8) << "the tab at " << l.left << ": " << std::hex << face;
        }
        int labelled = 0;
        for (int x = l.left + 20; x < l.left + 90; ++x)
            for (int y : {276, 279, 282})
                labelled += (DrawnPixel(x, y) & 0xFFFFFFu) == (l.label & 0xFFFFFFu) ? 1 : 0;
        EXPECT_GT(labelled, 4) << "the tab at " << l.left << " shows no label";
    }
    Click(480, 279);
    EXPECT_TRUE(tabs->IsChildVisible(u"sheet_blue"));
}

// The drawer as a person uses it: raised by the pointer, it stays up while
// the pointer rests on it, a click on it included, and falls a moment after
// the pointer has left it.
TEST_F(GUISampleControls, TheDrawerStaysUpUnderTheRestingPointerAndFallsOnceItHasLeft)
{
    auto* drawer = Control<CGUIHidePanel3>(u"hidepanel_info");
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return drawer->GetState() == nGUIHP_Hidden; }, "the drawer hidden"));
    const float x = drawer->m_vPosHide.x + 140.0f;
    Move(CGVector2{x, drawer->m_vPosHide.y + 25.0f});  // its handle at the bottom edge
    ASSERT_TRUE(RunUntil([&] { return drawer->GetState() == nGUIHP_Shown; }, "the drawer raised"));
    Click(x, drawer->m_vPosActive.y + 60.0f);
    const int rest = static_cast<int>(3.0f * drawer->m_fShowDelay * 60.0f);
    for (int i = 0; i < rest; ++i) {
        Frame();
        ASSERT_EQ(drawer->GetState(), nGUIHP_Shown) << "the drawer fell under the pointer after " << i << " frames";
    }
    // The pointer leaves it for the backdrop.
    Move(CGVector2{200.0f, 200.0f});
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return ++frames, drawer->GetState() == nGUIHP_Hiding; }, "the drawer falling"));
    const int linger = static_cast<int>(kGUISampleDrawerLinger * 60.0f);
    EXPECT_GE(frames, linger - 1);
    EXPECT_LE(frames, linger + 3);
    ASSERT_TRUE(RunUntil([&] { return drawer->GetState() == nGUIHP_Hidden; }, "the drawer hidden again"));
}

TEST_F(GUISampleControls, DraggingTheSliderMovesTheBar)
{
    auto* slider = Control<CGUIRangeCtrl3>(u"range_sample");
    auto* bar = Control<CGUIProgressBar3>(u"progress_sample");
    ASSERT_TRUE(slider && bar);
    // The track runs from x 425 to 665.
    Post(WM_MOUSEMOVE, 485, 525, 0);
    Post(WM_LBUTTONDOWN, 485, 525, MK_LBUTTON);
    Frame();
    Post(WM_MOUSEMOVE, 545, 525, MK_LBUTTON);
    Frame();
    Post(WM_MOUSEMOVE, 605, 525, MK_LBUTTON);
    Frame();
    Post(WM_LBUTTONUP, 605, 525, 0);
    Frame();
    std::vector<float> changes, releases;
    for (const CGUIMsg3& m : m_handler.m_messages) {
        if (m.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePos)
            changes.push_back(std::bit_cast<float>(m.m_nFlags));
        if (m.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp)
            releases.push_back(std::bit_cast<float>(m.m_nFlags));
    }
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(releases, std::vector<float>{0.75f});
    EXPECT_EQ(slider->GetValue(), 0.75f);
    EXPECT_EQ(bar->GetPos(), 0.75f);
}

} // namespace
