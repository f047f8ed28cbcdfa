// The push button: its record at every version, clicks, hover and leave
// lists, commands, level orders and hit tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "gui/gui_button.h"
#include "gui/gui_static_text.h"
#include "gui_controls_support.h"

namespace guitest {
namespace {

constexpr int32_t kButtonFlags = kGUICtrl_Visible | kGUICtrl_WantUI;

// A version-9 button record: no looks and no label, a command-string channel,
// one message in each of the three lists.
std::string ButtonV9()
{
    // The fields here are in the order the reader takes them at version 9. ButtonV8 and the
    // expected bytes in the version-8 test must change with any change to this order.
    return CommonRecord(u"btn_ok", kButtonFlags, {10, 20, 0}, GUICLSID_Button, kGUIState_Normal) + I32(9) +
           I32(0xFF112233) + I32(0xFF445566) + I32(0xFF778899) + I32(0xFF808080) +  // text colours
           Byte(1) + F32(0) + F32(0) + F32(40) + F32(20) + F32(0) +                   // active area
           I32(1) + Str(u"ok") +                                                       // "UserCommand", user command
           Str(u"") + I32(1) + CmdStringChanel(u"go", u"") +                           // channel id, channel
           I32(0) + I32(0) + I32(0) + I32(0) +                                         // four looks
           I32(0) +                                                                    // label
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"click")}) +                    // on command
           Byte(1) + F32(0.5f) +                                                       // fade of the over look
           Byte(0) +                                                                   // only the active area
           F32(0.25f) + MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"hover")}) +       // hover delay and list
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"leave")}) +                    // leave list
           F32(2.5f);                                                                  // blink speed
}

// The same button written at version 8: no leave list, the blink speed last.
std::string ButtonV8()
{
    // This mirrors ButtonV9 with only the leave list removed.
    return CommonRecord(u"btn_ok", kButtonFlags, {10, 20, 0}, GUICLSID_Button, kGUIState_Normal) + I32(8) +
           I32(0xFF112233) + I32(0xFF445566) + I32(0xFF778899) + I32(0xFF808080) + Byte(1) + F32(0) + F32(0) +
           F32(40) + F32(20) + F32(0) + I32(1) + Str(u"ok") + Str(u"") + I32(1) + CmdStringChanel(u"go", u"") +
           I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"click")}) +
           Byte(1) + F32(0.5f) + Byte(0) + F32(0.25f) + MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"hover")}) +
           F32(2.5f);
}

// Version 1: colours, active area, looks and label only.
std::string ButtonV1()
{
    // The three -1 values are the first text colours. Then come the grey one, a disabled zero
    // area, and five zeros for the four looks and the label.
    return CommonRecord(u"btn_old", kButtonFlags, {}, GUICLSID_Button, kGUIState_Normal) + I32(1) + I32(-1) +
           I32(-1) + I32(-1) + I32(0xFF808080) + Byte(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + I32(0) +
           I32(0) + I32(0) + I32(0) + I32(0);
}

CGUIButton3* AsButton(const ControlTree& t) { return dynamic_cast<CGUIButton3*>(t.Get()); }

std::u16string UserCmdOf(const CGUIMessageArray* list, int i)
{
    const CGUIMessage3CPI* m = list ? list->GetMessage(i) : nullptr;
    return m ? std::u16string(m->m_Msg.m_strUserCmdID.c_str()) : u"<none>";
}

TEST(GUIButtonRecord, VersionNineReadsAndWritesBackTheSameBytes)
{
    ClassLoan loan;
    const std::string bytes = ButtonV9();
    int64_t left = -1;
    ControlTree t = ReadControl(bytes, &left);
    ASSERT_TRUE(t);
    // A left count of 0 means the reader used every byte of the record.
    EXPECT_EQ(left, 0);
    CGUIButton3* b = AsButton(t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_dwTextColorMO, 0xFF445566u);
    EXPECT_TRUE(b->m_blActiveAreaEnable);
    EXPECT_EQ(b->m_rcActiveArea.right, 40.0f);
    EXPECT_EQ(b->m_nSysCmdID, 1);
    ASSERT_NE(b->PeekChanelCmd(), nullptr);
    EXPECT_EQ(b->PeekChanelCmd()->GetKind(), nCDK_CmdString);
    EXPECT_EQ(UserCmdOf(b->PeekOnCmdMsgArray(), 0), u"click");
    EXPECT_EQ(UserCmdOf(b->PeekOnMouseOverCmdMsgArray(), 0), u"hover");
    EXPECT_EQ(UserCmdOf(b->PeekOnMouseLeaveCmdMsgArray(), 0), u"leave");
    EXPECT_EQ(b->m_fOnMouseOverExecCmdDelay, 0.25f);
    EXPECT_EQ(b->m_fDA, 2.5f);
    EXPECT_EQ(Written(*b), bytes);

    // A clone writes the same record, but for the id it is given.
    ControlTree clone(b->CloneControl());
    auto* copy = dynamic_cast<CGUIButton3*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    // The clone is given the same id so that its bytes can be compared whole with the original.
    copy->SetID(u"btn_ok");
    EXPECT_EQ(Written(*copy), bytes);
    // The clone holds its own channel object, not the original's.
    EXPECT_NE(copy->PeekChanelCmd(), b->PeekChanelCmd());
}

TEST(GUIButtonRecord, OlderVersionsLoadWithTheirFieldsAndDefaults)
{
    ClassLoan loan;
    ControlTree v8 = ReadControl(ButtonV8());
    ASSERT_TRUE(v8);
    EXPECT_EQ(AsButton(v8)->m_fDA, 2.5f);
    EXPECT_EQ(AsButton(v8)->PeekOnMouseLeaveCmdMsgArray()->GetCount(), 0);
    EXPECT_EQ(UserCmdOf(AsButton(v8)->PeekOnMouseOverCmdMsgArray(), 0), u"hover");
    // Written again it is the version-9 record with an empty leave list.
    std::string v9 = ButtonV9();
    const std::string leaveList = MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"leave")});
    // The version-8 record is written back at version 9. The expected bytes are ButtonV9 with its
    // leave list swapped for an empty one.
    v9.replace(v9.find(leaveList), leaveList.size(), MsgList());
    EXPECT_EQ(Written(*v8.Get()), v9);

    ControlTree v1 = ReadControl(ButtonV1());
    ASSERT_TRUE(v1);
    CGUIButton3* b = AsButton(v1);
    EXPECT_EQ(b->m_nSysCmdID, 0);
    EXPECT_FALSE(b->m_strUserCmdID.HasText());
    EXPECT_EQ(b->PeekChanelCmd(), nullptr);
    EXPECT_EQ(b->PeekOnCmdMsgArray()->GetCount(), 0);
    EXPECT_FALSE(b->m_blEnableFadeMouseOver);
    // Fields missing from a version-1 record take these defaults: no commands or channel, no fade,
    // a 0.55 hover delay and a blink speed of 1.
    EXPECT_EQ(b->m_fOnMouseOverExecCmdDelay, 0.55f);
    EXPECT_EQ(b->m_fDA, 1.0f);
}

TEST(GUIButtonRecord, LooksRoundTripAndDamagedRecordsFailCleanly)
{
    ClassLoan loan;
    auto b = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    // Only looks 0 and 3 are set, so the record carries present and absent slots and slot 1 must
    // come back empty.
    b->SetLook(0, Quad(0, 0, 10, 10).Get());
    b->SetLook(3, Quad(0, 0, 20, 20).Get());
    const std::string bytes = Written(*b);
    ControlTree t = ReadControlWithRenderer(bytes);
    ASSERT_TRUE(t);
    EXPECT_NE(AsButton(t)->PeekLook(0), nullptr);
    EXPECT_EQ(AsButton(t)->PeekLook(1), nullptr);
    EXPECT_NE(AsButton(t)->PeekLook(3), nullptr);
    EXPECT_EQ(Written(*t.Get()), bytes);
    b->Clear();

    SweepDamaged(ButtonV9());
    SweepDamaged(bytes);
    // A newer version than the reader knows is refused.
    std::string newer = ButtonV9();
    // The byte just after the common record starts the version integer I32(9). Setting it to 10
    // makes the reader refuse the record.
    newer[CommonRecord(u"btn_ok", kButtonFlags, {10, 20, 0}, GUICLSID_Button, kGUIState_Normal).size()] = 10;
    EXPECT_FALSE(ReadControl(newer));
}

// ---------------------------------------------------------------- input

// A button over (0, 0)-(40, 20) by its active area, in a window.
struct ButtonWindow : ControlWindow {
    // The hover and leave lists each post one PlayFx message carrying a user command, which Sounds
    // counts by that command.
    ButtonWindow()
    {
        auto made = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
        made->SetID(u"btn_ok");
        made->m_strUserCmdID.Assign(u"ok");
        made->m_blActiveAreaEnable = true;
        made->m_rcActiveArea = CGRect{0, 0, 40, 20, 0};
        made->PeekOnMouseOverCmdMsgArray()->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"hover", 0);
        made->PeekOnMouseLeaveCmdMsgArray()->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"leave", 0);
        b = Add(made);
    }
    size_t Clicks() const { return Count(c_nGUIMsg3_Command); }
    size_t Sounds(const std::u16string& which)
    {
        size_t n = 0;
        // The comparison yields 0 or 1, so each matching message adds exactly one.
        for (const CGUIMsg3& m : Messages())
            n += m.m_nMsgID == c_nGUIMsg3_PlayFx && which == m.m_strUserCmdID.c_str();
        return n;
    }
    CGUIButton3* b = nullptr;
};

TEST(GUIButtonInput, DraggingOffAndBackWithTheButtonHeldIsNoClick)
{
    ButtonWindow w;
    w.Move(10, 10);
    w.Down(10, 10);
    EXPECT_EQ(w.b->GetCtrlStateFlags(), kGUIState_MousePressed);
    // Moving away makes the window leave the button, which drops the press and plays the leave
    // list once.
    w.Move(100, 100, 1);  // off: the window leaves its hot child
    EXPECT_FALSE(w.b->IsPressed());
    // Because the press was dropped, the release at 10, 10 posts no Command even though the button
    // shows its pressed look. The state then returns to over.
    w.Move(10, 10, 1);  // back on, held: the pressed look, but no press
    EXPECT_EQ(w.b->GetCtrlStateFlags(), kGUIState_MousePressed);
    w.Up(10, 10);
    EXPECT_EQ(w.Clicks(), 0u);
    EXPECT_EQ(w.b->GetCtrlStateFlags(), kGUIState_MouseOver);
    EXPECT_EQ(w.Sounds(u"leave"), 1u);
}

TEST(GUIButtonInput, PressAndReleaseIsOneClickAndNoHoverUntilTheCursorLeaves)
{
    ButtonWindow w;
    w.b->m_fOnMouseOverExecCmdDelay = 0.0f;
    w.Click(10, 10);
    ASSERT_EQ(w.Clicks(), 1u);
    const CGUIMsg3& click = w.Messages().back();
    EXPECT_EQ(std::u16string(click.m_strCtrlID.c_str()), u"btn_ok");
    EXPECT_EQ(std::u16string(click.m_strUserCmdID.c_str()), u"ok");
    // Resting on it after the click: no hover messages.
    for (int i = 0; i < 5; ++i) {
        w.Move(11, 11);
        w.b->Update(1.0f);
    }
    EXPECT_EQ(w.Sounds(u"hover"), 0u);
    w.Move(100, 100);
    w.Move(10, 10);
    w.Move(11, 11);
    EXPECT_EQ(w.Sounds(u"hover"), 1u);
    EXPECT_EQ(w.Clicks(), 1u);
}

TEST(GUIButtonInput, TheHoverListFiresOncePerRestFromAMoveOrTheUpdate)
{
    struct Case {
        const char* what;
        bool byUpdate;
    };
    for (const Case c : {Case{"a move after the delay", false}, Case{"the frame update", true}}) {
        SCOPED_TRACE(c.what);
        ButtonWindow w;
        w.Move(10, 10);  // the rest starts
        EXPECT_EQ(w.b->GetMouseOverStage(), 1);
        // Half a second of rest is not yet enough under the default delay. Either one more update
        // of 0.1 reaches it, or lowering the delay to 0.5 lets the next move fire it. Later
        // updates and moves in the same rest do not fire it again.
        w.b->Update(0.5f);
        EXPECT_EQ(w.Sounds(u"hover"), 0u);
        if (c.byUpdate)
            w.b->Update(0.1f);
        else {
            w.b->m_fOnMouseOverExecCmdDelay = 0.5f;
            w.Move(12, 10);
        }
        EXPECT_EQ(w.Sounds(u"hover"), 1u);
        w.b->Update(1.0f);
        w.Move(13, 10);
        EXPECT_EQ(w.Sounds(u"hover"), 1u);
        w.Move(100, 100);
        EXPECT_EQ(w.Sounds(u"leave"), 1u);
    }
}

TEST(GUIButtonInput, CommandOnAndOffClickOnceEvenWhileDisabled)
{
    ButtonWindow w;
    // Command 23 switches the button to look 3, and a click while disabled posts no Command.
    EXPECT_TRUE(w.b->OnSystemMessage(u"btn_ok", c_nGUIMsg3_Command, 23, nullptr, 0));  // "Disable"
    EXPECT_EQ(w.b->GetLookIndex(), 3);
    w.Click(10, 10);
    EXPECT_EQ(w.Clicks(), 0u);
    // Messages are cleared before each command, so each of 19 and 20 must post exactly one Command
    // on its own, even while disabled.
    for (int32_t cmd : {19, 20}) {
        w.Messages().clear();
        EXPECT_TRUE(w.b->SendMessage(u"btn_ok", c_nGUIMsg3_Command, cmd, nullptr, 0));
        EXPECT_EQ(w.Clicks(), 1u) << cmd;
    }
    // A message for another control is not the button's.
    EXPECT_FALSE(w.b->OnSystemMessage(u"other", c_nGUIMsg3_Command, 19, nullptr, 0));
}

TEST(GUIButtonInput, ALevelOrderShowsHidesAndRetargetsTheButton)
{
    ButtonWindow w;
    auto order = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    order->m_nCmdFlags = nCDF_SetVisible | nCDF_SetChanelData;
    order->m_blVisible = false;
    auto target = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    target->m_strCmd.Assign(u"next");
    ASSERT_TRUE(order->SetReturnChanelData(target.Get()));
    // The order with SetVisible and SetChanelData and m_blVisible false hides the button and hands
    // it the very channel object held by the order.
    EXPECT_TRUE(w.b->OnLevelCommand(order.Get()));
    EXPECT_FALSE(w.b->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_EQ(w.b->PeekChanelCmd(), target.Get());  // shared, not copied

    order->m_blVisible = true;
    // The order with SetVisible and Reset shows the button again and leaves the channel as it was.
    order->m_nCmdFlags = nCDF_SetVisible | nCDF_Reset;
    EXPECT_TRUE(w.b->OnLevelCommand(order.Get()));
    EXPECT_TRUE(w.b->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_EQ(w.b->PeekChanelCmd(), target.Get());

    order->m_nCmdFlags = nCDF_SetChanelData;
    order->DeleteReturnChanelData();
    // SetChanelData with no channel in the order clears the button's channel.
    EXPECT_TRUE(w.b->OnLevelCommand(order.Get()));
    EXPECT_EQ(w.b->PeekChanelCmd(), nullptr);
    // A plain command-string channel passed as a level order is refused.
    EXPECT_FALSE(w.b->OnLevelCommand(target.Get()));
}

TEST(GUIButtonInput, HitTestsByAreaLabelAndLook)
{
    struct Case {
        const char* what;
        bool areaOn;
        bool onlyArea;
        bool look;
        CGVector2 point;
        bool hit;
    };
    // The button sits at (100, 100) with depth 0.25, and points are offsets from there. The area's
    // far edge (40, 20) still hits. When only the area counts, a disabled area never hits, even
    // over a look. Without the area flag, the 80-wide look catches x 60.
    const Case cases[] = {
        {"in the enabled area", true, false, false, {5, 5}, true},
        {"area edges count", true, true, false, {40, 20}, true},
        {"outside the area, only the area counts", true, true, true, {60, 5}, false},
        {"only the area, but it is off: never hit", false, true, true, {5, 5}, false},
        {"the current look decides otherwise", false, false, true, {60, 5}, true},
        {"no look, no area", false, false, false, {5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
        b->m_vPos = CGVector3{100, 100, 0.25f};
        b->m_blActiveAreaEnable = c.areaOn;
        b->m_blOnlyActiveAreaCollision = c.onlyArea;
        b->m_rcActiveArea = CGRect{0, 0, 40, 20, 0};
        if (c.look)
            b->SetLook(0, Quad(0, 0, 80, 20).Get());
        float depth = 0;
        // A hit reports the button's z position as its depth.
        EXPECT_EQ(b->HitTest(100 + c.point.x, 100 + c.point.y, &depth, true), c.hit);
        if (c.hit) {
            EXPECT_EQ(depth, 0.25f);
        }
        b->Clear();
    }
}

TEST(GUIButtonInput, TheLabelTakesTheTextTheHitsAndTheStateColour)
{
    ButtonWindow w;
    // With no label, SetText fails and GetText returns null.
    EXPECT_FALSE(w.b->SetText(u"none"));
    EXPECT_EQ(w.b->GetText(), nullptr);
    ASSERT_TRUE(w.b->EnableLabel(true));
    auto* label = dynamic_cast<CGUIStaticText3*>(w.b->PeekLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->PeekParent(), w.b);
    // The label's area is in the button's space. With the button at x 10 it covers 70..130, so x
    // 100 hits and x 50 misses once the active area is off and there is no look.
    label->SetTextArea(CGRect{60, 0, 120, 20, 0});
    // The label widens what is hit, in the button's own space.
    w.b->m_blActiveAreaEnable = false;
    w.b->m_vPos = CGVector3{10, 0, 0};
    EXPECT_TRUE(w.b->HitTest(100, 10, nullptr, true));
    EXPECT_FALSE(w.b->HitTest(50, 10, nullptr, true));

    w.b->m_dwTextColorN = 0xFF000001u;
    w.b->m_dwTextColorMO = 0xFF000002u;
    w.b->m_dwTextColorMC = 0xFF000003u;
    w.b->m_dwTextColorDis = 0xFF000004u;
    // The label colour follows the state: over at the move, pressed at the press, normal after
    // leaving, and disabled after command 23 and a leave.
    w.Move(100, 10);
    EXPECT_EQ(label->m_dwFontColor, 0xFF000002u);
    w.Down(100, 10);
    EXPECT_EQ(label->m_dwFontColor, 0xFF000003u);
    w.Up(100, 10);
    w.Move(300, 300);
    EXPECT_EQ(label->m_dwFontColor, 0xFF000001u);
    w.b->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 23, nullptr, 0);  // "Disable"
    w.b->OnMouseLeave(0);
    EXPECT_EQ(label->m_dwFontColor, 0xFF000004u);

    // A written label comes back as a label of the button.
    const std::string bytes = Written(*w.b);
    // Reading a label needs the renderer. The label comes back as a child of the read button, not
    // of the original.
    ControlTree t = ReadControlWithRenderer(bytes);
    ASSERT_TRUE(t);
    ASSERT_NE(AsButton(t)->PeekLabel(), nullptr);
    EXPECT_EQ(AsButton(t)->PeekLabel()->PeekParent(), t.Get());
    EXPECT_EQ(Written(*t.Get()), bytes);
    EXPECT_TRUE(w.b->EnableLabel(false));
    EXPECT_EQ(w.b->PeekLabel(), nullptr);
}

TEST(GUIButtonInput, BlinkingSwingsBetweenZeroAndOne)
{
    auto b = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    b->SetBlinkMode(true, 0.75f);
    EXPECT_TRUE(b->GetGUICtrlFlags() & kGUICtrl_WantTU);
    // From a start of 0 with a speed of 0.75 and steps of 1 second, the value goes 0.75, then 1.5
    // held at 1.0 and turns back, then 0.25, then -0.5 held at 0.0 and turns again, then 0.75.
    const float expected[] = {0.75f, 1.0f, 0.25f, 0.0f, 0.75f};
    for (float e : expected) {
        b->Update(1.0f);
        EXPECT_FLOAT_EQ(b->GetBlinkValue(), e);
    }
    // Command 18 stops blinking, drops the time-update flag and leaves the blink value at 1.
    EXPECT_TRUE(b->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 18, nullptr, 0));
    EXPECT_FALSE(b->GetBlinkMode());
    EXPECT_FALSE(b->GetGUICtrlFlags() & kGUICtrl_WantTU);
    EXPECT_EQ(b->GetBlinkValue(), 1.0f);
    b->Clear();
}

} // namespace
} // namespace guitest
