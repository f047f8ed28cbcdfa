// What the property editor sees of the controls: their tables after the
// control's, the shared system-command list, and setters that do more than
// store.

#include <gtest/gtest.h>

#include <string>

#include "core/chanel_data.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_lever.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_tab_control.h"
#include "gui_controls_support.h"

namespace guitest {
namespace {

TEST(GUIControlParams, EachTableFollowsItsBase)
{
    auto control = CRefPtr<CGUIControl3>::Adopt(new CPlainControl());
    auto container = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    // The plain control's count is the offset where each derived control's own group starts.
    const int base = control->GetParamCount();
    // own counts a control's own entries, including the group heading and its closing "__" marker.
    // For a button that is 29, so index base reads "Button properties" and index base + 28 reads
    // "__Button properties".
    struct Case {
        CRefPtr<CGUIControl3> c;
        int own;
        const char16_t* group;
    };
    Case cases[] = {
        {CRefPtr<CGUIControl3>::Adopt(new CGUIButton3()), 29, u"Button properties"},
        {CRefPtr<CGUIControl3>::Adopt(new CGUICheckBox3()), 13, u"Checkbox properties"},
        {CRefPtr<CGUIControl3>::Adopt(new CGUILever3()), 5, u"Lever properties"},
        {CRefPtr<CGUIControl3>::Adopt(new CGUIProgressBar3()), 11, u"ProgressBar properties"},
        {CRefPtr<CGUIControl3>::Adopt(new CGUIRangeCtrl3()), 9, u"Range properties"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.c->GetParamCount(), base + c.own);
        EXPECT_EQ(std::u16string(c.c->GetParamName(base)), c.group);
        EXPECT_EQ(std::u16string(c.c->GetParamName(base + c.own - 1)), u"__" + std::u16string(c.group));
        // Clear runs on each control before its pointer goes away, as it does for every control
        // these tests make.
        c.c->Clear();
    }
    // The tab control builds on the container's table, not the plain control's, and adds 6 entries
    // to it.
    auto tabs = CRefPtr<CGUITabControl3>::Adopt(new CGUITabControl3());
    EXPECT_EQ(tabs->GetParamCount(), container->GetParamCount() + 6);
    EXPECT_EQ(tabs->GetParamType(u"str_help"), nEPT_HelpText);
}

// Both controls expose m_nSysCmdID as the same 32-entry integer enum, where each value equals its
// position. m_strUserCmdID has no enum list at all.
TEST(GUIControlParams, ButtonsAndCheckBoxesShareTheSystemCommandList)
{
    auto button = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    auto box = CRefPtr<CGUICheckBox3>::Adopt(new CGUICheckBox3());
    // Both controls go through the base pointer, so every check exercises the shared CGUIControl3
    // interface.
    for (CGUIControl3* c : {static_cast<CGUIControl3*>(button.Get()), static_cast<CGUIControl3*>(box.Get())}) {
        ASSERT_EQ(c->GetEnumCount(u"m_nSysCmdID"), 32);
        EXPECT_EQ(c->GetEnumValueType(u"m_nSysCmdID"), nEPT_Int);
        EXPECT_EQ(std::u16string(c->GetEnumNames(u"m_nSysCmdID")[19]), u"Command <On>");
        EXPECT_EQ(c->GetEnumValues(u"m_nSysCmdID")[31], 31);
        EXPECT_EQ(c->GetEnumCount(u"m_strUserCmdID"), 0);
        CEditParamValue v;
        v.SetInt(22);
        EXPECT_TRUE(c->SetParamValue(u"m_nSysCmdID", v));
        v.SetFloat(1.0f);
        // A float is the wrong type for this field, so the call is refused and the stored 22 is
        // kept.
        EXPECT_FALSE(c->SetParamValue(u"m_nSysCmdID", v));
    }
    EXPECT_EQ(button->m_nSysCmdID, 22);
    EXPECT_EQ(box->m_nSysCmdID, 22);
    // The progress bar's fill mode is a separate enum of 6 entries, not the command list.
    EXPECT_EQ(CRefPtr<CGUIProgressBar3>::Adopt(new CGUIProgressBar3())->GetEnumCount(u"m_nFillMode"), 6);
    button->Clear();
    box->Clear();
}

TEST(GUIControlParams, SettersWithFollowUps)
{
    auto button = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    CEditParamValue v;
    v.SetFloat(0.3f);
    EXPECT_TRUE(button->SetParamValue(u"m_fOnMouseOverExecCmdDelay", v));
    EXPECT_TRUE(button->GetGUICtrlFlags() & kGUICtrl_WantTU);  // the delay runs in the update
    v.SetBool(true);
    // Turning blink mode on starts the blink value at 0.
    EXPECT_TRUE(button->SetParamValue(u"m_blBlinkMode", v));
    EXPECT_TRUE(button->GetBlinkMode());
    EXPECT_EQ(button->GetBlinkValue(), 0.0f);
    auto chanel = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_CmdString));
    button->SetChanelCmd(chanel.Get());
    // The edit flags of the channel field depend on whether a channel is attached: 2051 with one,
    // 0 after it is removed.
    EXPECT_EQ(button->GetParamEditFlags(u"m_pChanelCmd"), 2051);
    v.SetBool(true);
    // Setting cmd_del_chanel to true acts as a command that detaches the channel; no value is
    // kept.
    EXPECT_TRUE(button->SetParamValue(u"cmd_del_chanel", v));
    EXPECT_EQ(button->PeekChanelCmd(), nullptr);
    EXPECT_EQ(button->GetParamEditFlags(u"m_pChanelCmd"), 0);
    EXPECT_EQ(button->GetParamEditFlags(u"m_pOnCmdMsgArray"), 0x718);
    // Putting a look into slot 1 sets the edit flags of m_pOverGeometry to 0x300.
    button->SetLook(1, Quad(0, 0, 1, 1).Get());
    EXPECT_EQ(button->GetParamEditFlags(u"m_pOverGeometry"), 0x300);
    button->Clear();

    auto bar = CRefPtr<CGUIProgressBar3>::Adopt(new CGUIProgressBar3());
    v.SetFloat(1.7f);
    EXPECT_TRUE(bar->SetParamValue(u"m_fCurFillPercent", v));
    EXPECT_EQ(bar->GetPos(), 1.0f);  // set through SetPos: clamped
    // The position stays at 1.0 while the new maximum is 0.5, so a position can lie outside the
    // range once the range changes.
    v.SetFloatRange(0.1f, 0.5f);
    EXPECT_TRUE(bar->SetParamValue(u"m_vFillPercentRange", v));
    EXPECT_EQ(bar->GetPos(), 1.0f);  // the range does not clamp again
    EXPECT_EQ(bar->m_fFillMax, 0.5f);
    bar->Clear();
}

} // namespace
} // namespace guitest
