// A button's channel on its way to the hosted level: a click hands it over,
// a level order replaces it, and a channel id or a missing manager keeps it
// from the level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "gui/gui_button.h"
#include "gui_controls_support.h"
#include "level/event_kinds.h"
#include "level/routing_support.h"

namespace guitest {
namespace {

using Names = std::vector<std::u16string>;

class GUIButtonLevel : public routetest::RoutingLevel {
protected:
    void SetUp() override
    {
        RoutingLevel::SetUp();
        Activate(m_scene.Get());
        m_client.m_blMarks = true;  // a client that takes an event hears it once
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_renderer.Get(), nullptr, qxtest::Wide(m_dir.Path()).c_str()));
        m_manager->SetLevel(m_level.Get());
        m_window = std::make_unique<ControlWindow>();
        m_window->Wnd()->SetManager(m_manager.Get());
        auto made = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
        made->m_blActiveAreaEnable = true;
        made->m_rcActiveArea = CGRect{0, 0, 40, 20, 0};
        m_button = m_window->Add(made);
    }
    void TearDown() override
    {
        m_window.reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RoutingLevel::TearDown();
    }
    // Rule events in a channel the level runs: one word to the client.
    CRefPtr<CGLVMEventChanelData> Words(const char16_t* name)
    {
        auto e = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent, name);
        e->m_nFrameAddr = EGEFA_ToUserHandler;
        e->m_nEventHandler = EGEHT_ToAll;
        auto chanel = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
        chanel->AddEvent(e.Get());
        return chanel;
    }

    qxtest::TempDir m_dir;
    CRefPtr<CGUIManager3> m_manager;
    std::unique_ptr<ControlWindow> m_window;
    CGUIButton3* m_button = nullptr;
};

TEST_F(GUIButtonLevel, AClickHandsTheChannelToTheLevelAndALevelOrderReplacesIt)
{
    m_button->SetChanelCmd(Words(u"first").Get());
    m_window->Click(10, 10);
    EXPECT_EQ(m_client.m_Events, (Names{u"first"}));
    EXPECT_EQ(m_window->Count(c_nGUIMsg3_Command), 1u);

    // Kind 2 with flags 3: hidden, and the next click sends the new channel.
    auto order = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    order->m_nCmdFlags = nCDF_SetVisible | nCDF_SetChanelData;
    order->m_blVisible = false;
    ASSERT_TRUE(order->SetReturnChanelData(Words(u"second").Get()));
    EXPECT_TRUE(m_button->OnLevelCommand(order.Get()));
    m_window->Click(10, 10);  // hidden: no hit
    EXPECT_EQ(m_client.m_Events, (Names{u"first"}));
    EXPECT_TRUE(m_button->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 5, nullptr, 0));  // "Show"
    m_window->Click(10, 10);
    EXPECT_EQ(m_client.m_Events, (Names{u"first", u"second"}));
}

TEST_F(GUIButtonLevel, AChannelIdOrNoManagerKeepsTheChannelFromTheLevel)
{
    m_button->SetChanelCmd(Words(u"first").Get());
    m_button->m_strChanelID.Assign(u"elsewhere");
    m_window->Click(10, 10);
    EXPECT_TRUE(m_client.m_Events.empty());
    EXPECT_EQ(m_window->Count(c_nGUIMsg3_Command), 1u);

    m_button->m_strChanelID.Free();
    m_window->Wnd()->SetManager(nullptr);
    m_window->Click(10, 10);
    EXPECT_TRUE(m_client.m_Events.empty());
    EXPECT_EQ(m_window->Count(c_nGUIMsg3_Command), 2u);
}

} // namespace
} // namespace guitest
