// The recharging button: its recharge and the one report per fill, clicks
// armed by a press or a drag onto it, one-time buttons, window and level
// commands, the record and state block bytes, the cut of the fill bar and
// its pixels on the software device.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "gui/button_level_support.h"
#include "gui/gui_controls_support.h"
#include "gui/gui_manager.h"
#include "gui/gui_static_text.h"
#include "hud/gui_fill_button.h"
#include "platform/image_encode.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace guitest {
namespace {

// Both fill-button records start with a common header built from these flags. The version-five
// check rebuilds that header with the same arguments, so its size marks where the version int32
// begins.
constexpr int32_t kFillBtnFlags = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_WantTU;

// A button of 40 x 40 around its position in a window that records messages.
CRefPtr<CGUIFillButton3> MakeFillButtonAt(float x, float y)
{
    auto b = CRefPtr<CGUIFillButton3>::Adopt(new CGUIFillButton3());
    // Window messages in later tests address this id. "fillbtn_skip" is the id that the button is
    // expected to turn away.
    b->SetID(u"fillbtn_hint");
    b->m_vPos = {x, y, 0};
    // The rect is relative to the position. At (100, 100) the button covers 80..120 on both axes,
    // so a click at x = 100 hits and one at x = 300 misses. The pixel test samples y = 85 and y =
    // 115, the upper and lower halves.
    b->m_rcButtonRect = {-20, -20, 20, 20, 0};
    return b;
}

// Counts the fill-complete reports the window has recorded. The recharge tests use it to prove
// that one report is posted per fill.
size_t FillCompletes(ControlWindow& w) { return w.Count(c_nGUIMsg3_FillComplete); }

TEST(FillButtonRecharge, MinimumAndMaximumShapeTheTimeline)
{
    auto b = MakeFillButtonAt(0, 0);
    // A quarter of 40 s at least: the bar starts at 10 s.
    b->m_fMinFillPercent = 0.25f;
    // With a minimum of 0.25 the time is raised from 0 to 0.25 * 40 = 10. The call returns false
    // because the bar is not full, and the button stays disabled while it recharges.
    EXPECT_FALSE(b->SetFillTime(0.0f, 40.0f));
    EXPECT_FLOAT_EQ(b->GetFillTime(), 10.0f);
    EXPECT_EQ(b->GetCtrlStateFlags(), kGUIState_Disabled);
    // Half of 40 s counts as full: clickable at 20 s, the time jumps to the end.
    b->m_fMinFillPercent = 0.0f;
    b->m_fMaxFillPercent = 0.5f;
    // With a maximum of 0.5, full means 0.5 * 40 = 20. So 19.5 s is not full, 20 s reports full,
    // and the stored time jumps to the 40 s total.
    EXPECT_FALSE(b->SetFillTime(19.5f, 40.0f));
    EXPECT_TRUE(b->SetFillTime(20.0f, 40.0f));
    EXPECT_FLOAT_EQ(b->GetFillTime(), 40.0f);
    EXPECT_EQ(b->GetCtrlStateFlags(), kGUIState_Normal);
    // Already full and staying full: no second report.
    EXPECT_FALSE(b->SetFillTime(30.0f, 40.0f));
    // The fraction path follows the same rule: a button that is already full returns false, so
    // SetFillTime and SetFillFraction never report a second fill while it stays full.
    EXPECT_FALSE(b->SetFillFraction(1.0f));
    b->Clear();
}

TEST(FillButtonRecharge, NoPositiveTimeMeansFullAtOnceAndNewButtonsStartEmpty)
{
    auto fresh = CRefPtr<CGUIFillButton3>::Adopt(new CGUIFillButton3());
    // A new button has the constructor defaults: no fill yet, bottom-to-top, and a 10 s delay.
    // Clear sets a different delay (35 s) and the rect, as the end of this test checks.
    EXPECT_EQ(fresh->GetFillTime(), 0.0f);
    EXPECT_EQ(fresh->m_nFillMode, nGUIFill_BottomToTop);
    EXPECT_EQ(fresh->m_fDelayTime, 10.0f);
    // Covers both a zero total and a negative total. Either one must make the button full at once
    // rather than divide by zero or by a negative, and the isnan check catches a 0/0 fraction.
    for (float total : {0.0f, -5.0f}) {
        SCOPED_TRACE(total);
        auto b = MakeFillButtonAt(0, 0);
        // Starting from Disabled shows that SetFillTime itself returns the button to Normal.
        b->SetCtrlStateFlags(kGUIState_Disabled);
        EXPECT_TRUE(b->SetFillTime(0.0f, total));
        EXPECT_EQ(b->GetCtrlStateFlags(), kGUIState_Normal);
        EXPECT_FALSE(std::isnan(b->GetFillTime()));
        // An update after an instant fill must not put the button back into recharge.
        b->Update(0.1f);
        EXPECT_EQ(b->GetCtrlStateFlags(), kGUIState_Normal);
        b->Clear();
    }
    // Clear puts the defaults of a window file's button back.
    fresh->m_nFillMode = 0;
    fresh->Clear();
    EXPECT_EQ(fresh->m_nFillMode, nGUIFill_BottomToTop);
    EXPECT_EQ(fresh->m_fDelayTime, 35.0f);
    EXPECT_EQ(fresh->m_rcButtonRect, (CGRect{-32, -32, 32, 32, 0}));
}

TEST(FillButtonRecharge, OnlyTheUpdateReportsACompletedFillAndOncePerRecharge)
{
    ControlWindow w;
    CGUIFillButton3* b = w.Add(MakeFillButtonAt(100, 100));
    // Restarts the recharge with a 1 s total so that 0.25 s steps land exactly on full at the
    // fourth update.
    b->SetFillTime(0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        b->Update(0.25f);
    // After three steps the time is 0.75 of 1 s, so nothing has been reported yet.
    EXPECT_EQ(FillCompletes(w), 0u);
    b->Update(0.25f);
    EXPECT_EQ(FillCompletes(w), 1u);
    // Eight more updates on a full button add no report, so there is one report per recharge.
    for (int i = 0; i < 8; ++i)
        b->Update(0.25f);
    EXPECT_EQ(FillCompletes(w), 1u);
    // "DoFill" fills at once and silently; the updates after it find it full.
    b->SetFillTime(0.0f, 1.0f);
    // Command 4 is taken and leaves the button Normal. The update that follows finds it already
    // full, so the count stays at 1.
    EXPECT_TRUE(b->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 4, nullptr, 0));
    EXPECT_EQ(b->GetCtrlStateFlags(), kGUIState_Normal);
    b->Update(0.25f);
    EXPECT_EQ(FillCompletes(w), 1u);
    // An invisible or paused button does not advance.
    b->SetFillTime(0.0f, 1.0f);
    // Clears the visible flag. A 5 s update then leaves the time at 0, which proves that Update
    // skips a hidden button.
    b->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    b->Update(5.0f);
    EXPECT_EQ(b->GetFillTime(), 0.0f);
}

TEST(FillButtonMouse, PressesDragsAndReleasesArmAndFireAsOnTheButton)
{
    struct Case {
        const char* what;
        // Each step names the mouse call ("down", "up", a "drag" with the button held, or a plain
        // "move") and where it happens: "on" is x = 100 inside the rect, "off" is x = 300 outside
        // it.
        std::vector<std::string> steps;  // "down" / "up" / "move" / "drag", at "on" or "off"
        size_t commands;
        int32_t stateAfter;
    };
    // Only a press that began on the button or was dragged onto it, and that is released on it,
    // posts a command. The click leaves the button Disabled because the recharge restarts. A bare
    // release only hovers, and a press dragged off ends Normal.
    const Case cases[] = {
        {"a click on the full button", {"down on", "up on"}, 1, kGUIState_Disabled},
        {"a press off it, dragged on, released", {"down off", "drag on", "up on"}, 1, kGUIState_Disabled},
        {"a release without a press", {"move on", "up on"}, 0, kGUIState_MouseOver},
        {"a press dragged off and released there", {"down on", "drag off", "up off"}, 0, kGUIState_Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlWindow w;
        CGUIFillButton3* b = w.Add(MakeFillButtonAt(100, 100));
        b->m_strUserCmdID.Assign(u"hint");
        // A time equal to the 30 s total makes the button full, so a valid click can fire.
        b->SetFillTime(30.0f, 30.0f);
        for (const std::string& step : c.steps) {
            const float x = step.ends_with(" on") ? 100.0f : 300.0f;
            // The third argument is the button-held state: 1 for a press or a drag, 0 for a
            // release or a plain move.
            if (step.starts_with("down"))
                b->OnLButtonDown(x, 100, 1);
            else if (step.starts_with("up"))
                b->OnLButtonUp(x, 100, 0);
            else if (step.starts_with("drag"))
                b->OnMouseMove(x, 100, 1);
            else
                b->OnMouseMove(x, 100, 0);
        }
        EXPECT_EQ(w.Count(c_nGUIMsg3_Command), c.commands);
        EXPECT_EQ(b->GetCtrlStateFlags(), c.stateAfter);
        if (c.commands) {
            // The recharge starts over and the click takes no more presses.
            EXPECT_EQ(b->GetFillTime(), 0.0f);
            // Right after a click the button is recharging, so a new press must not set the hit
            // bit.
            EXPECT_EQ(b->OnLButtonDown(100, 100, 1) & kGUIMouse_Hit, 0);
        }
    }
}

TEST(FillButtonMouse, AOneTimeButtonStopsUntilReset)
{
    ControlWindow w;
    CGUIFillButton3* b = w.Add(MakeFillButtonAt(100, 100));
    b->m_blOneTime = true;
    // Full at 1 of 1 s. The window's Click then fires the single command that uses up a one-time
    // button.
    b->SetFillTime(1.0f, 1.0f);
    w.Click(100, 100);
    ASSERT_EQ(w.Count(c_nGUIMsg3_Command), 1u);
    EXPECT_TRUE(b->IsUsed());
    // A used one-time button does not recharge, even over 5 s, and reports no fill.
    b->Update(5.0f);
    EXPECT_EQ(b->GetFillTime(), 0.0f);
    EXPECT_EQ(FillCompletes(w), 0u);
    // "Reset" from a window brings the recharge back.
    b->OnSystemMessage(u"fillbtn_hint", c_nGUIMsg3_Command, 12, nullptr, 0);
    EXPECT_FALSE(b->IsUsed());
    // 0.5 s is half of the 1 s total set earlier. The second 0.5 s reaches full and posts the
    // first fill report.
    b->Update(0.5f);
    EXPECT_FLOAT_EQ(b->GetFillTime(), 0.5f);
    b->Update(0.5f);
    EXPECT_EQ(FillCompletes(w), 1u);
}

TEST(FillButtonCommands, ACommandPostsFiresItsListAndTheLevelOrdersAct)
{
    ControlWindow w;
    CGUIFillButton3* b = w.Add(MakeFillButtonAt(100, 100));
    // The system command id travels in the posted command message and is checked on the front
    // message below.
    b->m_nSysCmdID = 7;
    // A message in the on-command list fires together with every click, so one PlayFx is expected
    // per command.
    b->PeekOnCmdMsgArray()->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"click", 0);
    // "Command <On>" clicks through a window message.
    EXPECT_TRUE(b->OnSystemMessage(u"fillbtn_hint", c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(w.Count(c_nGUIMsg3_Command), 1u);
    EXPECT_EQ(w.Messages().front().m_nSysCmdID, 7);
    EXPECT_EQ(w.Count(c_nGUIMsg3_PlayFx), 1u);
    // Another control's id is not this button's business.
    EXPECT_FALSE(b->OnSystemMessage(u"fillbtn_skip", c_nGUIMsg3_Command, 19, nullptr, 0));

    auto order = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    auto inner = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    inner->m_strCmd.Assign(u"go");
    order->SetReturnChanelData(inner.Get());
    // The order combines three actions: hide the button, take the order's return channel, and
    // clear the one-time used mark.
    order->m_nCmdFlags = nCDF_SetVisible | nCDF_SetChanelData | nCDF_Reset;
    order->m_blVisible = false;
    // The button is made one-time, full, and then clicked, so that the Reset part of the order has
    // a used mark to clear.
    b->m_blOneTime = true;
    b->SetFillTime(1.0f, 1.0f);
    w.Click(100, 100);
    ASSERT_TRUE(b->IsUsed());
    EXPECT_TRUE(b->OnLevelCommand(order.Get()));
    EXPECT_FALSE(b->GetGUICtrlFlags() & kGUICtrl_Visible);
    ASSERT_NE(b->PeekChanelData(), nullptr);
    // The button holds the very channel object carried by the order, not a copy with the same
    // contents.
    EXPECT_EQ(b->PeekChanelData(), order->GetReturnChanelData());
    EXPECT_FALSE(b->IsUsed());
    auto other = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    // Level commands are accepted only from the button channel class. Any other channel, and null,
    // return false without acting.
    EXPECT_FALSE(b->OnLevelCommand(other.Get()));
    EXPECT_FALSE(b->OnLevelCommand(nullptr));
}

// The command hands the channel to the hosted level, as the push button's
// click does; a channel id keeps it from the level, and a level order
// replaces it.
class FillButtonLevel : public ButtonLevelTest<CGUIFillButton3> {
protected:
    void SetUp() override
    {
        // The event kinds are registered before the base fixture's SetUp runs.
        RegisterEventKinds();
        ButtonLevelTest::SetUp();
    }
};

TEST_F(FillButtonLevel, ACommandHandsTheChannelToTheLevelAndALevelOrderReplacesIt)
{
    using Words16 = std::vector<std::u16string>;
    m_button->SetChanelData(Words(u"first").Get());
    // A command addressed to null is taken. The level client receives the channel's word and the
    // window records one command.
    EXPECT_TRUE(m_button->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(m_client.m_Events, (Words16{u"first"}));
    EXPECT_EQ(m_window->Count(c_nGUIMsg3_Command), 1u);

    // With a channel id set, the command is still taken and posted, but the level receives nothing
    // new.
    m_button->m_strChanelID.Assign(u"elsewhere");
    EXPECT_TRUE(m_button->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(m_client.m_Events, (Words16{u"first"}));
    m_button->m_strChanelID.Free();

    auto order = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    order->m_nCmdFlags = nCDF_SetChanelData;
    ASSERT_TRUE(order->SetReturnChanelData(Words(u"second").Get()));
    // A level order with only the set-channel flag replaces the channel. The next command
    // therefore delivers "second".
    EXPECT_TRUE(m_button->OnLevelCommand(order.Get()));
    EXPECT_TRUE(m_button->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(m_client.m_Events, (Words16{u"first", u"second"}));
    // Each of the three taken commands posted one window command, including the one whose channel
    // went elsewhere.
    EXPECT_EQ(m_window->Count(c_nGUIMsg3_Command), 3u);
}

// ---------------------------------------------------------------- bytes

// A version-4 record: active area, colours, rect, a texture name nobody
// loads, one message in each list and a command-string channel.
std::string FillButtonV4()
{
    // The field order must match the reader exactly, because the test compares the written bytes
    // with these. The int32 4 follows the common header directly, which is where the version-five
    // check overwrites it. Fields marked v2, v3 and v4 are read only from records of those
    // versions or later.
    return CommonRecord(u"fillbtn_skip", kFillBtnFlags, {900, 700, 0}, GUICLSID_FillButton, kGUIState_Normal) +
           I32(4) + Byte(1) + F32(-40) + F32(-40) + F32(40) + F32(40) + F32(0) +        // active area
           I32(0xFF112233) + I32(0xFF445566) + I32(0xFF778899) + I32(0xFF808080) +      // text colours
           F32(-30) + F32(-30) + F32(30) + F32(30) + F32(0.5f) +                         // button rect
           F32(60) + I32(1) + Str(u"skip.png") + F32(0.1f) + F32(0.9f) +                 // time, mode, picture
           I32(0) +                                                                      // no label
           I32(13) + Str(u"skip") +                                                      // commands
           Byte(1) + F32(0.6f) + Str(u"") + I32(1) + CmdStringChanel(u"skip_btn", u"") + // v2
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"click")}) +                      // v3
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"full")}) +                       //
           Byte(1);                                                                      // v4
}

TEST(FillButtonRecord, VersionFourReadsAndWritesBackTheSameBytes)
{
    ClassLoan loan;
    const std::string bytes = FillButtonV4();
    // Starts at -1 so the test can tell that ReadControl wrote it. A value of 0 means every byte
    // was consumed.
    int64_t left = -1;
    ControlTree t = ReadControl(bytes, &left);
    ASSERT_TRUE(t);
    EXPECT_EQ(left, 0);
    auto* b = dynamic_cast<CGUIFillButton3*>(t.Get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetClassID(), 0x70f);
    EXPECT_TRUE(b->m_blActiveAreaEnable);
    EXPECT_TRUE(b->m_blOnlyActiveAreaCollision);
    EXPECT_EQ(b->m_rcButtonRect, (CGRect{-30, -30, 30, 30, 0.5f}));
    EXPECT_EQ(b->m_fDelayTime, 60.0f);
    EXPECT_EQ(b->m_nFillMode, 1);
    EXPECT_EQ(b->m_fMaxFillPercent, 0.9f);
    EXPECT_EQ(b->m_nSysCmdID, 13);
    EXPECT_TRUE(b->m_blOneTime);
    EXPECT_EQ(b->m_fFillAlpha, 0.6f);
    ASSERT_NE(b->PeekChanelData(), nullptr);
    // Each of the v3 message lists holds one message; the fill-complete list is the one checked
    // here.
    EXPECT_EQ(b->PeekOnFillCompleteMsgArray()->GetCount(), 1);
    // Writing the read button back must reproduce the input byte for byte, so every field read is
    // also written in the same order.
    EXPECT_EQ(Written(*b), bytes);
    SweepDamaged(bytes);
}

TEST(FillButtonRecord, VersionOneLeavesTheLaterFieldsAtTheirValues)
{
    ClassLoan loan;
    // Version 1 stops after the command fields, with none of the v2 to v4 parts. So the delay of 5
    // is read, while alpha, one-time and channel keep the values set before the read.
    const std::string v1 = CommonRecord(u"fillbtn_old", kFillBtnFlags, {}, GUICLSID_FillButton, kGUIState_Normal) +
                           I32(1) + Byte(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + I32(-1) + I32(-1) +
                           I32(-1) + I32(-1) + F32(-10) + F32(-10) + F32(10) + F32(10) + F32(0) + F32(5) + I32(2) +
                           Str(u"") + F32(0) + F32(1) + I32(0) + I32(0) + Str(u"");
    int64_t left = -1;
    ControlTree t = ReadControl(v1, &left);
    ASSERT_TRUE(t);
    EXPECT_EQ(left, 0);
    auto* b = dynamic_cast<CGUIFillButton3*>(t.Get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_fDelayTime, 5.0f);
    EXPECT_EQ(b->m_fFillAlpha, 0.8f);
    EXPECT_FALSE(b->m_blOneTime);
    EXPECT_EQ(b->PeekChanelData(), nullptr);
    // A version newer than the reader knows fails the read.
    std::string v5 = FillButtonV4();
    const std::string common = CommonRecord(u"fillbtn_skip", kFillBtnFlags, {900, 700, 0}, GUICLSID_FillButton,
                                            kGUIState_Normal);
    // Overwrites the four version bytes with 5. The reader must then refuse the record.
    v5.replace(common.size(), 4, I32(5));
    EXPECT_FALSE(ReadControl(v5));
}

TEST(FillButtonRecord, TheStateBlockIsTypeOneInThePushButtonsRecord)
{
    constexpr int32_t kFlags = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_SaveDataBlock;
    // Stream layout: the block type, the fill-button block fields with flags and id, and a
    // command-string channel. The test expects ReadBlock to consume all of it and a re-write to
    // match it exactly.
    const std::string bytes = I32(nGUIDB_FillButton) + I32(1) + I32(kFlags) + Str(u"fillbtn_hint") + I32(1) +
                              I32(1) + CmdStringChanel(u"go", u"now");
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size()));
    // Reserve makes room first, then Append copies the bytes, so the read starts at the beginning
    // of the buffer.
    buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    std::unique_ptr<CGUIControlDataBlock> read(CGUIControlDataBlock::ReadBlock(r));
    ASSERT_NE(dynamic_cast<CGUIFillButtonDataBlock*>(read.get()), nullptr);
    EXPECT_EQ(r.BytesLeft(), 0);
    std::unique_ptr<CGUIControlDataBlock> made(CGUIControlDataBlock::CreateByType(nGUIDB_FillButton));
    EXPECT_NE(dynamic_cast<CGUIFillButtonDataBlock*>(made.get()), nullptr);
    // Applied to a button without a channel, then the button's own block written.
    ControlWindow w;
    CGUIFillButton3* b = w.Add(MakeFillButtonAt(0, 0));
    // Applying the block gives the button both the channel and the exact flag set, including
    // kGUICtrl_SaveDataBlock.
    EXPECT_TRUE(b->ApplyDataBlock(read.get()));
    ASSERT_NE(b->PeekChanelData(), nullptr);
    EXPECT_EQ(b->GetGUICtrlFlags(), kFlags);
    std::unique_ptr<CGUIControlDataBlock> block(b->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetType(), nGUIDB_FillButton);
    CGMemBuffer out;
    out.Reserve(64);
    // The button's own block written back must equal the applied bytes, so applying and creating a
    // block lose nothing.
    ASSERT_TRUE(RunRecord(out, CGRecord::Mode::Write, [&](CGRecord& wr) { return block->Write(wr); }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), bytes);
}

// ---------------------------------------------------------------- the bar

TEST(FillButtonBar, EachModeCutsItsEdgeAndTheNormalQuadrantsTexels)
{
    struct Case {
        const char* what;
        int32_t mode;
        CGRect rc;
        float f;
        CGRect cut;
        CGRect uv;
    };
    // A picture of 0.5 x 1 of its surface: quadrants 0.25 wide, 0.5 high.
    const Case cases[] = {
        {"left to right, a quarter", 0, {0, 0, 40, 20, 1}, 0.25f, {0, 0, 10, 20, 1}, {0, 0, 0.0625f, 0.5f, 0}},
        {"right to left, a quarter", 1, {0, 0, 40, 20, 1}, 0.25f, {30, 0, 40, 20, 1}, {0.1875f, 0, 0.25f, 0.5f, 0}},
        {"top to bottom, half", 2, {0, 0, 40, 20, 0}, 0.5f, {0, 0, 40, 10, 0}, {0, 0, 0.25f, 0.25f, 0}},
        {"bottom to top, half", 3, {0, 0, 40, 20, 0}, 0.5f, {0, 10, 40, 20, 0}, {0, 0.25f, 0.25f, 0.5f, 0}},
        {"edges cut toward zero", 0, {0, 0, 10, 10, 0}, 0.33f, {0, 0, 3, 10, 0}, {0, 0, 0.075f, 0.5f, 0}},
        {"a zero-width rect divides by one", 0, {5, 0, 5, 10, 0}, 0.5f, {5, 0, 5, 10, 0}, {0, 0, 0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGRect cut;
        CGRect uv;
        ASSERT_TRUE(FillBarPart(c.mode, c.rc, c.f, 0.5f, 1.0f, cut, uv));
        EXPECT_EQ(cut, c.cut);
        // The texels are compared edge by edge with float tolerance, and their fifth value is not
        // checked.
        EXPECT_FLOAT_EQ(uv.left, c.uv.left);
        EXPECT_FLOAT_EQ(uv.top, c.uv.top);
        EXPECT_FLOAT_EQ(uv.right, c.uv.right);
        EXPECT_FLOAT_EQ(uv.bottom, c.uv.bottom);
    }
    CGRect cut;
    CGRect uv;
    // Mode 4 is outside the four cut directions, so the call fails.
    EXPECT_FALSE(FillBarPart(4, {0, 0, 10, 10, 0}, 0.5f, 1, 1, cut, uv));
}

// The four quadrants: normal red, over green, pressed blue, disabled yellow.
constexpr uint32_t kFillQuadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

class FillButtonPixels : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_root = qxtest::Wide(m_dir.Path());
        // The button loads its picture by bare file name, so the temporary folder is made current
        // and is also handed to the manager as its root.
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        ASSERT_NE(Start(1920, 1080), nullptr);
        std::vector<uint32_t> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[static_cast<size_t>(y * 64 + x)] = kFillQuadrants[(y / 32) * 2 + x / 32];
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), 64, 64, true, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "quads.png", png.data(), png.size()));
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, m_root.c_str()));
        m_wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        m_wnd->SetManager(m_manager.Get());
        m_button = MakeFillButtonAt(100, 100);
        // A full-strength fill lets the sampled bar pixels equal the picture colours exactly
        // rather than a blend.
        m_button->m_fFillAlpha = 1.0f;
        ASSERT_TRUE(m_wnd->AddChild(m_button.Get()));
        m_button->m_strTexFilename.Assign(u"quads.png");
        m_button->LoadTexture();
        // A texture here confirms that the written PNG was found and decoded before any drawing
        // test runs.
        ASSERT_NE(m_button->PeekTexture(), nullptr);
    }
    void TearDown() override
    {
        // The controls are cleared and released before the manager cleans up.
        m_wnd->Clear();
        m_button->Clear();
        m_wnd.Reset();
        m_button.Reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    void DrawButton()
    {
        // Each draw starts from a cleared back buffer, so a pixel from an earlier case cannot pass
        // for this one.
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        EXPECT_TRUE(m_button->Draw(m_r));
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }

    std::u16string m_root;
    CRefPtr<CGUIManager3> m_manager;
    CRefPtr<CGUIWnd3> m_wnd;
    CRefPtr<CGUIFillButton3> m_button;
};

TEST_F(FillButtonPixels, EachStateShowsItsQuadrantAndTheBarGrowsFromItsEdge)
{
    struct Case {
        const char* what;
        int32_t state;
        uint32_t top;     // at (100, 85)
        uint32_t bottom;  // at (100, 115)
    };
    const Case cases[] = {
        {"normal", kGUIState_Normal, kFillQuadrants[0], kFillQuadrants[0]},
        {"over", kGUIState_MouseOver, kFillQuadrants[1], kFillQuadrants[1]},
        {"pressed", kGUIState_MousePressed, kFillQuadrants[2], kFillQuadrants[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MakeFillButtonAt sets no fill time, so each state is drawn with no partial bar. Both
        // sample points show that state's quadrant.
        m_button->SetCtrlStateFlags(c.state);
        DrawButton();
        EXPECT_EQ(BackPixel(100, 85), c.top);
        EXPECT_EQ(BackPixel(100, 115), c.bottom);
    }
    // Half recharged from the bottom: the normal picture over the lower half only.
    m_button->SetFillTime(5.0f, 10.0f);
    DrawButton();
    EXPECT_EQ(BackPixel(100, 85), kFillQuadrants[3]);
    EXPECT_EQ(BackPixel(100, 115), kFillQuadrants[0]);
    // A flat button draws (nothing to see) without a fault.
    m_button->m_rcButtonRect = {0, -20, 0, 20, 0};
    DrawButton();
}

} // namespace
} // namespace guitest
