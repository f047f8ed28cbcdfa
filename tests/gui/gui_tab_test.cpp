// The tab control: its record, the sheets and tabs after a load, commands,
// timed sheets and the level's command-string orders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "gui/gui_button.h"
#include "gui/gui_tab_control.h"
#include "gui_controls_support.h"

namespace guitest {
namespace {

constexpr int32_t kContainerFlags = kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI;

// An empty sheet: a container flagged Group.
std::string Sheet(const std::u16string& id)
{
    return CommonRecord(id, kContainerFlags | kGUICtrl_Group, {}, GUICLSID_Container) + I32(1) + I32(0);
}

// A tab button over a 40 x 20 area at x, naming its sheet; a click asks the
// tab control to make that sheet active.
std::string Tab(const std::u16string& id, const std::u16string& sheet, float x)
{
    auto b = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    b->SetID(id.c_str());
    b->m_strUserCmdID.Assign(sheet.c_str());
    b->m_vPos = CGVector3{x, 0, 0};
    b->m_blActiveAreaEnable = true;
    b->m_rcActiveArea = CGRect{0, 0, 40, 20, 0};
    b->PeekOnCmdMsgArray()->AddMessage(u"tabs", c_nGUIMsg3_Command, 3, sheet.c_str(), 0);
    std::string bytes = Written(*b);
    b->Clear();
    return bytes;
}

std::string TabControl(const std::u16string& active, const std::vector<std::string>& children,
                       bool disableActive = true, float showTime = -1.0f)
{
    std::string s = CommonRecord(u"tabs", kContainerFlags, {}, GUICLSID_TabControl) + I32(1) +
                    I32(static_cast<int64_t>(children.size()));
    for (const std::string& c : children)
        s += c;
    return s + I32(3) + Str(active) + Byte(disableActive ? 1 : 0) + F32(showTime);
}

std::string GameAndOptions(const std::u16string& active = u"container_game")
{
    return TabControl(active, {Sheet(u"container_game"), Sheet(u"container_options"),
                               Tab(u"btn_game", u"container_game", 0), Tab(u"btn_options", u"container_options", 50)});
}

// The tab control read into a window.
struct TabWindow : ControlWindow {
    explicit TabWindow(const std::string& bytes = GameAndOptions())
    {
        CGMemBuffer buf;
        buf.Reserve(static_cast<uint32_t>(bytes.size()));
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CGRecord r(buf, CGRecord::Mode::Read);
        auto read = CRefPtr<CGUIControl3>::Adopt(LoadChild(Wnd(), r));
        EXPECT_TRUE(read && r.Ok());
        tabs = dynamic_cast<CGUITabControl3*>(read.Get());
        if (tabs)
            Add(CRefPtr<CGUITabControl3>::Share(tabs));
    }
    bool Shown(const char16_t* id) const { return tabs->IsChildVisible(id); }
    int32_t State(const char16_t* id) const
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(tabs->FindChild(id));
        return c ? c->GetCtrlStateFlags() : -1;
    }
    CGUIButton3* Button(const char16_t* id) const
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(tabs->FindChild(id));
        return dynamic_cast<CGUIButton3*>(c.Get());
    }
    bool Order(const char16_t* cmd, const char16_t* cmd2)
    {
        auto order = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
        if (cmd)
            order->m_strCmd.Assign(cmd);
        if (cmd2)
            order->m_strCmd2.Assign(cmd2);
        return tabs->OnLevelCommand(order.Get());
    }
    CGUITabControl3* tabs = nullptr;
};

TEST(GUITabControlRecord, TheOwnFieldsFollowTheContainerRecord)
{
    auto tabs = CRefPtr<CGUITabControl3>::Adopt(new CGUITabControl3());
    tabs->SetID(u"tabs");
    tabs->m_strActiveSheetName.Assign(u"a");
    tabs->m_blDisableActiveBtn = false;
    tabs->m_fShowTabSheetTime = 1.5f;
    EXPECT_EQ(Written(*tabs), TabControl(u"a", {}, false, 1.5f));
    tabs->Clear();

    // Older records: version 1 has only the name, version 2 adds the flag.
    const std::string head = CommonRecord(u"tabs", kContainerFlags, {}, GUICLSID_TabControl) + I32(1) + I32(0);
    ControlTree v1 = ReadControl(head + I32(1) + Str(u"a"));
    ASSERT_TRUE(v1);
    auto* t1 = dynamic_cast<CGUITabControl3*>(v1.Get());
    EXPECT_TRUE(t1->m_blDisableActiveBtn);
    EXPECT_EQ(t1->m_fShowTabSheetTime, -1.0f);
    ControlTree v2 = ReadControl(head + I32(2) + Str(u"a") + Byte(0));
    ASSERT_TRUE(v2);
    EXPECT_FALSE(dynamic_cast<CGUITabControl3*>(v2.Get())->m_blDisableActiveBtn);

    SweepDamaged(GameAndOptions());
}

TEST(GUITabControlSheets, AfterALoadOnlyTheActiveSheetShowsAndItsTabIsDisabled)
{
    TabWindow w;
    ASSERT_NE(w.tabs, nullptr);
    EXPECT_TRUE(w.Shown(u"container_game"));
    EXPECT_FALSE(w.Shown(u"container_options"));
    EXPECT_EQ(w.State(u"btn_game"), kGUIState_Disabled);
    EXPECT_EQ(w.State(u"btn_options"), kGUIState_Normal);
    EXPECT_EQ(w.tabs->GetShowMode(), CGUITabControl3::nShow_None);

    // Written and read again, the control comes back the same.
    const std::string once = Written(*w.tabs);
    ControlTree again = ReadControl(once);
    ASSERT_TRUE(again);
    EXPECT_EQ(Written(*again.Get()), once);
}

TEST(GUITabControlSheets, ClickingATabMakesItsSheetActive)
{
    TabWindow w;
    w.Click(60, 10);
    EXPECT_EQ(std::u16string(w.tabs->m_strActiveSheetName.c_str()), u"container_options");
    EXPECT_TRUE(w.Shown(u"container_options"));
    EXPECT_FALSE(w.Shown(u"container_game"));
    EXPECT_EQ(w.State(u"btn_game"), kGUIState_Normal);
    EXPECT_EQ(w.State(u"btn_options"), kGUIState_Disabled);
    // The disabled tab of the active sheet takes no click.
    w.Click(60, 10);
    EXPECT_EQ(w.Count(c_nGUIMsg3_Command), 1u);
}

TEST(GUITabControlSheets, CommandsShowSheetsForATimeOrForGood)
{
    TabWindow w;
    // "ShowTabPanelSheet" naming the active sheet does nothing.
    EXPECT_TRUE(w.tabs->OnSystemMessage(u"tabs", c_nGUIMsg3_Command, 8, u"container_game", 0));
    EXPECT_EQ(w.tabs->GetShowMode(), CGUITabControl3::nShow_None);
    // Another sheet shows for two seconds.
    EXPECT_TRUE(w.tabs->OnSystemMessage(u"tabs", c_nGUIMsg3_Command, 8, u"container_options", 0));
    EXPECT_EQ(w.tabs->GetShowMode(), CGUITabControl3::nShow_ForTime);
    EXPECT_TRUE(w.Shown(u"container_options"));
    w.tabs->Update(1.5f);
    EXPECT_TRUE(w.Shown(u"container_options"));
    w.tabs->Update(0.5f);
    EXPECT_TRUE(w.Shown(u"container_game"));
    EXPECT_FALSE(w.Shown(u"container_options"));
    EXPECT_EQ(w.tabs->GetShowMode(), CGUITabControl3::nShow_Active);

    // Showing no name hides every sheet and leaves the tabs alone.
    w.tabs->ShowSheet(u"");
    EXPECT_FALSE(w.Shown(u"container_game"));
    EXPECT_FALSE(w.Shown(u"container_options"));
    EXPECT_EQ(w.State(u"btn_game"), kGUIState_Disabled);

    // A new child brings the active sheet back.
    auto sheet = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    sheet->SetID(u"container_new");
    sheet->ModifyGUICtrlFlags(0, kGUICtrl_Group);
    EXPECT_TRUE(w.tabs->AddChild(sheet.Get()));
    EXPECT_TRUE(w.Shown(u"container_game"));
    EXPECT_FALSE(w.Shown(u"container_new"));
}

TEST(GUITabControlSheets, LevelOrdersByTheirSecondString)
{
    TabWindow w;
    // The default show time (-1) shows the sheet until the next update.
    EXPECT_TRUE(w.Order(u"container_options", nullptr));
    EXPECT_TRUE(w.Shown(u"container_options"));
    w.tabs->Update(1.0f / 60.0f);
    EXPECT_TRUE(w.Shown(u"container_game"));
    EXPECT_FALSE(w.Shown(u"container_options"));

    EXPECT_TRUE(w.Order(u"container_options", u"set_active_tab"));
    EXPECT_EQ(std::u16string(w.tabs->m_strActiveSheetName.c_str()), u"container_options");
    EXPECT_TRUE(w.Order(u"container_game", u"anything else"));
    EXPECT_TRUE(w.Shown(u"container_options"));

    // "blink" names a tab by its sheet, not by its own id.
    EXPECT_TRUE(w.Order(u"btn_game", u"blink"));
    EXPECT_FALSE(w.Button(u"btn_game")->GetBlinkMode());
    EXPECT_TRUE(w.Order(u"container_game", u"blink"));
    EXPECT_TRUE(w.Button(u"btn_game")->GetBlinkMode());
    EXPECT_FALSE(w.Button(u"btn_options")->GetBlinkMode());
    EXPECT_EQ(w.Button(u"btn_game")->m_fDA, 0.75f);
    // A sheet name never given text matches every tab.
    EXPECT_TRUE(w.Order(nullptr, u"blink"));
    EXPECT_TRUE(w.Button(u"btn_options")->GetBlinkMode());

    auto other = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    EXPECT_FALSE(w.tabs->OnLevelCommand(other.Get()));
}

} // namespace
} // namespace guitest
