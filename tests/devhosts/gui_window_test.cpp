// The sample GUI window driven through the window's message queue: the mouse
// and the keys posted to the window, pumped into the forwarder and on to the
// manager; what reaches the window's handler and what the controls do. And
// the file image's picture through the device's release and re-creation.

#include <gtest/gtest.h>

#include "gui/gui_hide_panel.h"
#include "gui/gui_pictures.h"
#include "support/gui_window.h"

namespace {

using namespace guiwindowtest;

constexpr const char16_t* kImage = u"wnd_gui_sample.wnd\\file_img_banner";
constexpr const char16_t* kPanel = u"wnd_gui_sample.wnd\\hidepanel_info";
constexpr uint32_t kBackdrop = 0xFF1C2A54u;

class GUISampleWindow : public GUIWindow {
protected:
    void SetUp() override
    {
        GUIWindow::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open());
        m_image = Control<CGUIFileImage3>(kImage);
        m_panel = Control<CGUIHidePanel3>(kPanel);
        ASSERT_TRUE(m_image && m_panel);
    }
    void TearDown() override
    {
        m_image.Reset();
        m_panel.Reset();
        GUIWindow::TearDown();
    }

    // The drawer starts shown and slides out first.
    void WaitHidden()
    {
        ASSERT_TRUE(RunUntil([&] { return m_panel->GetState() == nGUIHP_Hidden; }, "the drawer hidden"));
    }
    // The drawer's handle: the strip of it that shows at the bottom edge while it is hidden.
    CGVector2 Handle() const { return {m_panel->m_vPosHide.x + 140.0f, m_panel->m_vPosHide.y + 25.0f}; }

    CRefPtr<CGUIFileImage3> m_image;
    CRefPtr<CGUIHidePanel3> m_panel;
};

TEST_F(GUISampleWindow, AClickOnTheFileImageFiresItsListAndTheSenderRaisesTheDrawer)
{
    ASSERT_NO_FATAL_FAILURE(WaitHidden());
    m_handler.m_messages.clear();
    const CGVector2 at = Centre(kImage);
    Post(WM_MOUSEMOVE, at, 0);
    Post(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Pump();
    EXPECT_EQ(m_image->GetCtrlStateFlags(), kGUIState_MousePressed);
    EXPECT_TRUE(m_image->IsPressed());
    EXPECT_TRUE(m_handler.m_messages.empty()) << "a press alone fires nothing";
    Post(WM_LBUTTONUP, at, 0);
    Pump();
    EXPECT_EQ(m_image->GetCtrlStateFlags(), kGUIState_MouseOver);
    EXPECT_FALSE(m_image->IsPressed());
    // The list's user command, then its command for the sender, offered to the
    // window's handler on its way up.
    ASSERT_EQ(m_handler.m_messages.size(), 2u);
    EXPECT_EQ(m_handler.m_messages[0].m_nMsgID, c_nGUIMsg3_Command);
    EXPECT_EQ(Narrow(m_handler.m_messages[0].m_strUserCmdID.c_str()), "image_clicked");
    EXPECT_EQ(m_handler.m_messages[1].m_nSysCmdID, 19);
    EXPECT_EQ(Narrow(m_handler.m_messages[1].m_strCtrlID.c_str()), "wnd_gui_sample.wnd\\cmd_panel");

    // The sender's messages leave its queue at the next updates and the drawer rises.
    ASSERT_TRUE(RunUntil([&] { return m_panel->GetState() == nGUIHP_Shown; }, "the drawer shown"));
    EXPECT_EQ(m_panel->m_vPos.y, m_panel->m_vPosActive.y);
    const std::vector<std::string> raised = {"image_clicked", "", "", "panel_toggled", "panel_shown"};
    EXPECT_EQ(m_handler.UserCommands(), raised);

    // A second click lowers it again.
    m_handler.m_messages.clear();
    Click(at);
    ASSERT_TRUE(RunUntil([&] { return m_panel->GetState() == nGUIHP_Hidden; }, "the drawer hidden again"));
    EXPECT_EQ(m_panel->m_vPos.y, m_panel->m_vPosHide.y);
    const std::vector<std::string> lowered = {"image_clicked", "", "", "panel_toggled", "panel_hidden"};
    EXPECT_EQ(m_handler.UserCommands(), lowered);
}

TEST_F(GUISampleWindow, AHoverRaisesTheDrawerWhichFallsBackAfterItsDelay)
{
    ASSERT_NO_FATAL_FAILURE(WaitHidden());
    EXPECT_FLOAT_EQ(m_panel->GetWorldAlpha(), m_panel->m_fAlphaHide);
    m_handler.m_messages.clear();
    Move(Handle());
    ASSERT_TRUE(RunUntil([&] { return m_panel->GetState() == nGUIHP_Shown; }, "the drawer shown"));
    EXPECT_EQ(m_panel->m_vPos.y, m_panel->m_vPosActive.y);
    EXPECT_FLOAT_EQ(m_panel->GetWorldAlpha(), 1.0f);

    // The raised drawer still lies under the cursor: moves there keep it up
    // well past its delay.
    const int delay = static_cast<int>(m_panel->m_fShowDelay * 60.0f);
    for (int i = 0; i < 2 * delay; ++i) {
        if (i % 10 == 0)
            Move({Handle().x + static_cast<float>(i % 20), Handle().y});
        Frame();
        ASSERT_GT(m_panel->GetState(), nGUIHP_Idle) << "the drawer fell after " << i << " frames";
    }
    // Left alone after one last move it falls once the delay has run.
    Move(Handle());
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return ++frames, m_panel->GetState() == nGUIHP_Hiding; }, "the drawer falling"));
    EXPECT_GE(frames, delay);
    EXPECT_LE(frames, delay + 3);
    ASSERT_TRUE(RunUntil([&] { return m_panel->GetState() == nGUIHP_Hidden; }, "the drawer hidden"));
    EXPECT_EQ(m_handler.UserCommands().back(), "panel_hidden");
    EXPECT_EQ(m_handler.UserCommands().front(), "panel_shown");
}

// A person's click on the handle: the move raises the drawer and the press
// keeps it up.
TEST_F(GUISampleWindow, AClickOnTheHandleRaisesTheDrawer)
{
    ASSERT_NO_FATAL_FAILURE(WaitHidden());
    m_handler.m_messages.clear();
    Click(Handle());
    Frames(30);
    EXPECT_EQ(m_panel->GetState(), nGUIHP_Shown);
    EXPECT_EQ(m_panel->m_vPos.y, m_panel->m_vPosActive.y);
    EXPECT_EQ(m_handler.UserCommands(), std::vector<std::string>{"panel_shown"});
}

TEST_F(GUISampleWindow, EscapeReachesTheHandlerOfTheKeyFocusWindow)
{
    // Opened, the window has not taken the keys yet.
    Key(VK_ESCAPE);
    Frame();
    EXPECT_EQ(m_handler.CountOf(c_nGUIMsg3_KeyEsc), 0);
    // The mouse over it makes it active and gives it the keys.
    Move(Centre(kImage));
    Key(VK_ESCAPE);
    Frame();
    EXPECT_EQ(m_handler.CountOf(c_nGUIMsg3_KeyEsc), 1);
    // Off every window it is no longer active, but keeps the keys.
    Move({10, 10});
    Key(VK_ESCAPE);
    Frame();
    EXPECT_EQ(Manager()->PeekActiveWindow(), nullptr);
    EXPECT_NE(Manager()->PeekFocusWindow(), nullptr);
    EXPECT_EQ(m_handler.CountOf(c_nGUIMsg3_KeyEsc), 2);
    for (const CGUIMsg3& m : m_handler.m_messages) {
        if (m.m_nMsgID == c_nGUIMsg3_KeyEsc) {
            EXPECT_FALSE(m.m_strCtrlID.HasText());
        }
    }
}

// The backdrop keeps a margin above the screen's bottom edge as on its other
// sides: its frame's bottom line shows, and below it only the drawer's handle.
TEST_F(GUISampleWindow, TheBackdropAndItsFrameEndAboveTheScreensBottomEdge)
{
    ASSERT_NO_FATAL_FAILURE(WaitHidden());
    int frameRows = 0;
    for (int y = 680; y < 700; ++y)
        frameRows += DrawnPixel(300, y) == 0xFFE6E3CFu ? 1 : 0;
    EXPECT_GT(frameRows, 0) << "no bottom line of the frame";
    EXPECT_EQ(DrawnPixel(300, 696), kBackdrop);
    EXPECT_EQ(DrawnPixel(300, 740), 0xFF000000u);
}

// The picture is a managed texture: released with the managed resources and
// loaded again from its file name when they are made again, alone or in the
// application's switch of the display mode.
TEST_F(GUISampleWindow, TheFileImageLoadsItsPictureAgainAfterTheDeviceResources)
{
    const CGVector2 at = Centre(kImage);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    ASSERT_TRUE(m_image->HasImage());
    const uint32_t drawn = DrawnPixel(x, y);
    ASSERT_NE(drawn, kBackdrop);

    Manager()->OnReleaseResources(m_renderer, nEDXRT_Pure);
    EXPECT_TRUE(m_image->HasImage()) << "the default pool is not the picture's";
    Manager()->OnCreateResources(m_renderer, nEDXRT_Pure);
    Manager()->OnReleaseResources(m_renderer, nEDXRT_Managed);
    EXPECT_FALSE(m_image->HasImage());
    EXPECT_EQ(DrawnPixel(x, y), kBackdrop);
    Manager()->OnCreateResources(m_renderer, nEDXRT_Managed);
    EXPECT_TRUE(m_image->HasImage());
    EXPECT_EQ(DrawnPixel(x, y), drawn);

    // Into a window and back: the renderer releases and makes every resource,
    // the application passes it on to the manager. Alt+Enter refuses a window
    // on this desktop of the virtual screen's own size, so the renderer is
    // asked for that way.
    for (int i = 0; i < 2; ++i) {
        if (i == 0) {
            ASSERT_FALSE(m_renderer->IsWindowed());
            ASSERT_TRUE(SUCCEEDED(m_renderer->SwitchToWindowed()));
        } else {
            ASSERT_TRUE(m_logic.ToggleFullScreen());
        }
        EXPECT_TRUE(m_image->HasImage());
        EXPECT_EQ(DrawnPixel(x, y), drawn) << (i == 0 ? "windowed" : "full screen");
    }
}

} // namespace
