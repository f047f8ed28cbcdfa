// The check box and the lever: records, presses, commands and positions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "gui/gui_check_box.h"
#include "gui/gui_lever.h"
#include "gui_controls_support.h"

namespace guitest {
namespace {

// Builds check-box and lever records byte by byte, reads them into control trees, and compares
// what the controls write back with the bytes they came from. Input tests skip the records: they
// build the controls in code inside a ControlWindow, which collects the messages the controls
// post. The tests then press at points and read those messages back. kToggleFlags is the
// visibility and input flag pair that every record here carries.
constexpr int32_t kToggleFlags = kGUICtrl_Visible | kGUICtrl_WantUI;

// ---------------------------------------------------------------- check box

std::string CheckBoxV3(bool uncheckByUI)
{
    // Version-3 layout after the common record: the version word, five floats of active area,
    // system command 1 with user command "hard", three look counts and a label count all zero, the
    // check and uncheck message lists, and a final byte for the flag that lets the user uncheck.
    return CommonRecord(u"chk", kToggleFlags, {}, GUICLSID_CheckBox, kGUIState_Normal) + I32(3) + F32(0) +
           F32(0) + F32(20) + F32(20) + F32(0) +                  // active area
           I32(1) + Str(u"hard") +                                 // system and user command
           I32(0) + I32(0) + I32(0) +                              // check, normal and over looks
           I32(0) +                                                // label
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"on")}) +   // on check
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"off")}) +  // on uncheck
           Byte(uncheckByUI ? 1 : 0);
}

std::string CheckBoxV1()
{
    // Version 1 stops after the label count: it has no message lists and no uncheck flag, so the
    // reader has to fill both with defaults.
    return CommonRecord(u"chk", kToggleFlags, {}, GUICLSID_CheckBox, kGUIState_Normal) + I32(1) + F32(0) +
           F32(0) + F32(20) + F32(20) + F32(0) + I32(0) + Str(u"") + I32(0) + I32(0) + I32(0) + I32(0);
}

// Yields null when the tree holds another class, so each test asserts the tree before
// dereferencing.
CGUICheckBox3* AsBox(const ControlTree& t) { return dynamic_cast<CGUICheckBox3*>(t.Get()); }

TEST(GUICheckBoxRecord, ReadsEveryVersionAndWritesTheCurrentOneBack)
{
    ClassLoan loan;
    const std::string v3 = CheckBoxV3(false);
    ControlTree t = ReadControlWithRenderer(v3);
    ASSERT_TRUE(t);
    // Reading false here matters because the default is true, as the version-1 read below shows.
    EXPECT_FALSE(AsBox(t)->m_blEnableUncheckByUI);
    EXPECT_EQ(AsBox(t)->m_nSysCmdID, 1);
    EXPECT_EQ(AsBox(t)->PeekOnUncheckMsgArray()->GetCount(), 1);
    // Byte equality shows the writer emits version 3 in exactly the layout CheckBoxV3 builds.
    EXPECT_EQ(Written(*t.Get()), v3);

    ControlTree v1 = ReadControlWithRenderer(CheckBoxV1());
    ASSERT_TRUE(v1);
    EXPECT_TRUE(AsBox(v1)->m_blEnableUncheckByUI);
    EXPECT_EQ(AsBox(v1)->PeekOnCheckMsgArray()->GetCount(), 0);

    // A version-2 record ends with the lists: the flag keeps its default.
    std::string v2 = CheckBoxV3(false);
    // Dropping the last byte removes the uncheck flag, so the record ends after the two lists.
    v2.pop_back();
    // The version word starts right after the common record; its first byte is rewritten to 2,
    // turning the 3 into a 2.
    v2[CommonRecord(u"chk", kToggleFlags, {}, GUICLSID_CheckBox, kGUIState_Normal).size()] = 2;
    ControlTree two = ReadControlWithRenderer(v2);
    ASSERT_TRUE(two);
    EXPECT_TRUE(AsBox(two)->m_blEnableUncheckByUI);

    SweepDamaged(v3);
}

// Builds the same box that CheckBoxV3 describes, with a 20 by 20 active area at the default
// position, so presses at (10, 10) land inside it.
struct CheckWindow : ControlWindow {
    explicit CheckWindow(bool uncheckByUI)
    {
        auto made = CRefPtr<CGUICheckBox3>::Adopt(new CGUICheckBox3());
        made->SetID(u"chk");
        made->m_strUserCmdID.Assign(u"hard");
        made->m_rcActiveArea = CGRect{0, 0, 20, 20, 0};
        made->m_blEnableUncheckByUI = uncheckByUI;
        made->PeekOnCheckMsgArray()->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"on", 0);
        made->PeekOnUncheckMsgArray()->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"off", 0);
        box = Add(made);
    }
    // The handler's messages as "flags" for commands and the sound name for lists.
    std::vector<std::string> Seen()
    {
        // A command's nonzero flags mean the box ended checked, and a PlayFx message is named by
        // its user command, "on" or "off".
        std::vector<std::string> out;
        for (const CGUIMsg3& m : Messages()) {
            if (m.m_nMsgID == c_nGUIMsg3_Command)
                out.push_back(m.m_nFlags ? "checked" : "unchecked");
            else if (m.m_nMsgID == c_nGUIMsg3_PlayFx)
                out.push_back(m.m_strUserCmdID.Equals(u"on") ? "on" : "off");
        }
        // Clearing here makes each call report only what was posted since the previous one.
        Messages().clear();
        return out;
    }
    CGUICheckBox3* box = nullptr;
};

TEST(GUICheckBoxInput, PressesToggleAsUncheckingByTheUserAllows)
{
    using Seen = std::vector<std::string>;
    struct Case {
        const char* what;
        bool uncheckByUI;
        bool startChecked;
        Seen first;
        Seen second;
        bool checkedAfter;
    };
    const Case cases[] = {
        {"uncheck allowed: checks, then unchecks", true, false, {"checked", "on"}, {"unchecked", "off"}, false},
        {"uncheck not allowed: checks, then nothing", false, false, {"checked", "on"}, {}, true},
        {"uncheck not allowed, already checked: nothing", false, true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckWindow w(c.uncheckByUI);
        // Setting the state flag directly posts nothing; the third case's empty first list relies
        // on this.
        w.box->ModifyCtrlStateFlags(0, c.startChecked ? kGUIState_Checked : 0);
        w.Down(10, 10);
        EXPECT_EQ(w.Seen(), c.first);
        // A press inside the area also sets the mouse-over state, which the press outside below
        // clears again.
        EXPECT_TRUE(w.box->GetCtrlStateFlags() & kGUIState_MouseOver);
        w.Up(10, 10);  // the release changes nothing
        w.Down(10, 10);
        EXPECT_EQ(w.Seen(), c.second);
        EXPECT_EQ(w.box->IsChecked(), c.checkedAfter);
        // (50, 50) lies outside the 0 to 20 area, so it neither toggles nor posts.
        w.Down(50, 50);  // a press elsewhere
        EXPECT_EQ(w.Seen(), Seen{});
        EXPECT_FALSE(w.box->GetCtrlStateFlags() & kGUIState_MouseOver);
    }
}

// Commands 19 and 20 post check and uncheck notices even when the state already matches; SetCheck
// posts only on a real change.
TEST(GUICheckBoxInput, CommandsAlwaysNotifySetCheckOnlyOnAChange)
{
    using Seen = std::vector<std::string>;
    CheckWindow w(true);
    w.box->SetCheck(true);
    EXPECT_EQ(w.Seen(), (Seen{"checked", "on"}));
    w.box->SetCheck(true);
    EXPECT_EQ(w.Seen(), Seen{});
    // The control ID may name the box or be null; both calls are taken.
    EXPECT_TRUE(w.box->OnSystemMessage(u"chk", c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(w.Seen(), (Seen{"checked", "on"}));
    EXPECT_TRUE(w.box->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 20, nullptr, 0));
    EXPECT_EQ(w.Seen(), (Seen{"unchecked", "off"}));
    EXPECT_FALSE(w.box->IsChecked());
    // A disabled box takes no presses.
    w.box->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 23, nullptr, 0);
    w.Down(10, 10);
    EXPECT_EQ(w.Seen(), Seen{});
}

// The box sits at (5, 5) with a 100 by 100 quad, but only its active area is hit-tested.
TEST(GUICheckBoxInput, OnlyTheActiveAreaIsHit)
{
    auto box = CRefPtr<CGUICheckBox3>::Adopt(new CGUICheckBox3());
    box->m_vPos = CGVector3{5, 5, 0};
    box->SetGeometries(Quad(0, 0, 100, 100).Get(), nullptr, nullptr);
    // The default area is a point: only it hits.
    EXPECT_TRUE(box->HitTest(5, 5, nullptr, true));
    EXPECT_FALSE(box->HitTest(6, 5, nullptr, true));
    box->m_rcActiveArea = CGRect{0, 0, 10, 10, 0};
    // Area 0 to 10 offset by the position gives 5 to 15 inclusive: (15, 15) hits and (16, 15)
    // misses.
    EXPECT_TRUE(box->HitTest(15, 15, nullptr, true));
    EXPECT_FALSE(box->HitTest(16, 15, nullptr, true));
    box->Clear();
}

// ---------------------------------------------------------------- lever

// A position record: version, no looks, a list that plays "pos<i>".
std::string LeverState(int i)
{
    // Position record: version 1, two zero look counts, and a list that plays "pos" followed by
    // the digit '0' + i, so names stay single digits only below ten positions.
    return I32(1) + I32(0) + I32(0) +
           MsgList({Msg(c_nGUIMsg3_PlayFx, 0, 0, u"", u"pos" + std::u16string(1, static_cast<char16_t>(u'0' + i)))});
}

std::string LeverRecord(int32_t current, int states)
{
    // After the common record come version 1, the current index, one byte, five floats of a 30 by
    // 60 active area, and the position count; the position records follow.
    std::string s = CommonRecord(u"lever", kToggleFlags, {}, GUICLSID_Lever, kGUIState_Normal) + I32(1) +
                    I32(current) + Byte(1) + F32(0) + F32(0) + F32(30) + F32(60) + F32(0) + I32(states);
    for (int i = 0; i < states; ++i)
        s += LeverState(i);
    return s;
}

CGUILever3* AsLever(const ControlTree& t) { return dynamic_cast<CGUILever3*>(t.Get()); }

TEST(GUILeverRecord, RoundTripsAndRefusesDamage)
{
    ClassLoan loan;
    const std::string bytes = LeverRecord(2, 3);
    ControlTree t = ReadControlWithRenderer(bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ(AsLever(t)->GetCurrentState(), 2);
    EXPECT_EQ(AsLever(t)->GetStateCount(), 3);
    // The read lever must write the same bytes back, including the current index 2 and all three
    // positions.
    EXPECT_EQ(Written(*t.Get()), bytes);

    // A position with looks writes them back too.
    auto lever = CRefPtr<CGUILever3>::Adopt(new CGUILever3());
    auto state = CRefPtr<CGUILever3::CGUILeverState>::Adopt(new CGUILever3::CGUILeverState());
    AssignRef(state->m_pNormGeometry, Quad(0, 0, 10, 10).Get());
    lever->AddState(state.Get());
    const std::string withLook = Written(*lever);
    ControlTree again = ReadControlWithRenderer(withLook);
    ASSERT_TRUE(again);
    EXPECT_EQ(Written(*again.Get()), withLook);
    lever->Clear();

    SweepDamaged(bytes);
    // A count of positions beyond what the record holds is refused before anything is made.
    std::string huge = bytes;
    // A record with no positions ends with the count word, so its size minus 4 is the count's
    // offset in every lever record.
    const size_t countAt = LeverRecord(2, 0).size() - 4;
    huge.replace(countAt, 4, I32(0x10000000));
    // ReadControl without a renderer still has to reject the count, since the bytes that follow
    // cannot hold that many positions.
    EXPECT_FALSE(ReadControl(huge));
}

// Each position plays "pos<i>"; the current index is set only after all positions exist, and the
// window keeps it even when it lies outside the list.
struct LeverWindow : ControlWindow {
    LeverWindow(int32_t current, int states)
    {
        auto made = CRefPtr<CGUILever3>::Adopt(new CGUILever3());
        made->m_rcActiveArea = CGRect{0, 0, 30, 60, 0};
        for (int i = 0; i < states; ++i) {
            auto state = CRefPtr<CGUILever3::CGUILeverState>::Adopt(new CGUILever3::CGUILeverState());
            const std::u16string name = u"pos" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            state->m_pOnCmdMsgArray->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, name.c_str(), 0);
            made->AddState(state.Get());
        }
        made->SetCurrentState(current);
        lever = Add(made);
    }
    std::vector<std::u16string> Fired()
    {
        std::vector<std::u16string> out;
        for (const CGUIMsg3& m : Messages())
            if (m.m_nMsgID == c_nGUIMsg3_PlayFx)
                out.push_back(m.m_strUserCmdID.c_str());
        // Clearing makes the next call report only the clicks made in between.
        Messages().clear();
        return out;
    }
    CGUILever3* lever = nullptr;
};

// Each click moves to the next index and wraps to 0 after the last one: starting at 0 of 3, four
// clicks fire pos1, pos2, pos0, pos1. An index outside the list moves to 0 on the first click.
TEST(GUILeverInput, ClicksStepThroughThePositionsAndWrap)
{
    using Fired = std::vector<std::u16string>;
    struct Case {
        const char* what;
        int32_t start;
        int states;
        Fired fired;
        int32_t end;
    };
    const Case cases[] = {
        {"three positions from the first", 0, 3, {u"pos1", u"pos2", u"pos0", u"pos1"}, 1},
        {"no positions: clicks taken, nothing fired", 0, 0, {}, 0},
        {"a stored index beyond the list comes back to the first", 7, 3, {u"pos0", u"pos1", u"pos2", u"pos0"}, 0},
        {"a negative stored index too", -4, 3, {u"pos0", u"pos1", u"pos2", u"pos0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeverWindow w(c.start, c.states);
        ASSERT_NE(w.lever, nullptr);
        EXPECT_EQ(w.Fired(), Fired{});  // loading fires nothing
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(w.Wnd()->OnLButtonDown(10, 10, 1) & kGUIMouse_Consumed);
        EXPECT_EQ(w.Fired(), c.fired);
        EXPECT_EQ(w.lever->GetCurrentState(), c.end);
    }
}

TEST(GUILeverInput, AnIndexOutsideTheListDrawsAndHitsNothing)
{
    auto lever = CRefPtr<CGUILever3>::Adopt(new CGUILever3());
    // With the active area off, the current position's normal look decides the hit.
    lever->m_blActiveAreaEnable = false;
    auto state = CRefPtr<CGUILever3::CGUILeverState>::Adopt(new CGUILever3::CGUILeverState());
    AssignRef(state->m_pNormGeometry, Quad(0, 0, 10, 10).Get());
    lever->AddState(state.Get());
    EXPECT_TRUE(lever->HitTest(5, 5, nullptr, true));
    // The over look is shown, but the normal one still decides the hit.
    lever->ModifyCtrlStateFlags(0, kGUIState_MouseOver);
    EXPECT_TRUE(lever->HitTest(5, 5, nullptr, true));
    // With one position, both 1 and -1 fall outside the list, so there is no current position to
    // draw or hit.
    for (int32_t index : {1, -1}) {
        lever->SetCurrentState(index);
        EXPECT_EQ(lever->PeekCurrentState(), nullptr);
        EXPECT_FALSE(lever->HitTest(5, 5, nullptr, true));
        // Called with no current position, so the out-of-range path is exercised too.
        lever->FireStateMessages();
    }
    lever->Clear();
}

} // namespace
} // namespace guitest
