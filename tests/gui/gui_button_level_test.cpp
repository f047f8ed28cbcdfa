// A button's channel on its way to the hosted level: a click hands it over,
// a level order replaces it, and a channel id or a missing manager keeps it
// from the level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/button_level_support.h"
#include "gui/gui_button.h"

namespace guitest {
namespace {

using Names = std::vector<std::u16string>;
using GUIButtonLevel = ButtonLevelTest<CGUIButton3>;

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
