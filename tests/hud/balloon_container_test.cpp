// The balloon container: its rectangle around the children with a minimum
// size, the body grown by the margins, the clicks that fire on press and on
// release, the full-screen switch by command, and its record.

#include <gtest/gtest.h>

#include <string>

#include "gui/text_controls_support.h"
#include "hud/gui_balon_container.h"

namespace guitest {
namespace {

// Each test gets a window "w.wnd" that reports to a recording handler, holding one balloon
// container "box".
class BalloonContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_wnd = ControlTree(new CGUIWnd3());
        m_wnd->SetID(u"w.wnd");
        m_wnd->SetHandler(&m_handler);
        m_box = new CGUIBalonContainer3();
        m_box->SetID(u"box");
        EXPECT_TRUE(m_wnd->AddChild(m_box));
        // The creating reference is let go once the window holds the box; m_box borrows it until
        // TearDown clears the window.
        m_box->Release();
    }
    void TearDown() override
    {
        // The window is cleared before its tree is let go.
        m_wnd->Clear();
        m_wnd = ControlTree();
    }
    // A panel child of the box with the given rectangle; the pointer returned is borrowed from the
    // box.
    CPanel* AddPanel(CGRect rc)
    {
        auto* panel = new CPanel();
        panel->m_rc = rc;
        EXPECT_TRUE(m_box->AddChild(panel));
        panel->Release();
        return panel;
    }
    // Counts recorded command messages from that control id; each match adds 1, since the bool
    // converts to 0 or 1.
    int CommandsFrom(const char16_t* id) const
    {
        int n = 0;
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_nMsgID == c_nGUIMsg3_Command && m.m_strCtrlID.Equals(id);
        return n;
    }

    // Members are destroyed in reverse order, so m_wnd goes first, while the handler it points to
    // and the loan still exist.
    ClassLoan m_loan;
    CRecordingHandler m_handler;
    ControlTree m_wnd;
    CGUIBalonContainer3* m_box = nullptr;
};

TEST_F(BalloonContainer, TheMinimumSizeAndTheMarginsMakeTheBody)
{
    m_box->m_fMinWidth = 200;
    m_box->m_fMinHeight = 100;
    // With no children, the container rectangle is the minimum size around the origin: 200 x 100
    // gives (-100, -50)-(100, 50).
    m_box->Refresh();
    EXPECT_EQ(m_box->GetContainerRect(), (CGRect{-100, -50, 100, 50, 0}));
    CEditParamValue v;
    v.SetFloat(10);
    // Margins set by name through the editor path; the body is the container rectangle grown by 10
    // on each side and by 5 at top and bottom, giving (-110, -55)-(110, 55).
    ASSERT_TRUE(m_box->SetParamValue(u"m_fBorderMarginH", v));
    v.SetFloat(5);
    ASSERT_TRUE(m_box->SetParamValue(u"m_fBorderMarginV", v));
    EXPECT_EQ(m_box->GetBodyRect(), (CGRect{-110, -55, 110, 55, 0}));
    m_box->m_vPos = {400, 300, 0};
    CGRect rc;
    ASSERT_TRUE(m_box->GetRect(rc));
    // GetRect is the body moved to the position: 400 - 110 = 290, 300 - 55 = 245, 400 + 110 = 510,
    // 300 + 55 = 355.
    EXPECT_EQ(rc, (CGRect{290, 245, 510, 355, 0}));
}

TEST_F(BalloonContainer, AWiderUnionStaysOnItsOwnCentre)
{
    m_box->m_fMinWidth = 200;
    m_box->m_fMinHeight = 100;
    AddPanel({50, 0, 150, 40, 0});
    AddPanel({250, 10, 350, 20, 0});
    // The union is (50, 0)-(350, 40). At 300 wide it is already past the 200 minimum, so its width
    // stays. At 40 high it grows to 100 around its own centre y = 20, giving top -30 and bottom
    // 70.
    EXPECT_EQ(m_box->GetContainerRect(), (CGRect{50, -30, 350, 70, 0}));
    // Hidden children count too.
    CPanel* hidden = AddPanel({-100, 0, -50, 10, 0});
    // Clearing the visible flag hides the third panel, yet the union still takes it in.
    hidden->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    m_box->Refresh();
    EXPECT_EQ(m_box->GetContainerRect().left, -100.0f);
}

TEST_F(BalloonContainer, PressAndReleaseEachFireAndThePressIsConsumed)
{
    // A second command, to "other", sent from the box's message list on each click.
    ASSERT_GE(m_box->m_pOnCmdMsgArray->AddMessage(u"other", c_nGUIMsg3_Command, 0, u"from_list", 0), 0);
    // With its default settings the box is hit at points far outside any child or minimum
    // rectangle.
    const int down = m_box->OnLButtonDown(900, 700, 0);
    EXPECT_EQ(down & (kGUIMouse_Hit | kGUIMouse_Consumed), kGUIMouse_Hit | kGUIMouse_Consumed);
    float depth = 1;
    m_box->m_vPos.z = 3;
    EXPECT_TRUE(m_box->HitTest(-500, 5000, &depth, true));
    // The depth reported is the box's own z.
    EXPECT_EQ(depth, 3.0f);
    // The press fires once: the box's own command and the listed one.
    EXPECT_EQ(CommandsFrom(u"box"), 1);
    EXPECT_EQ(CommandsFrom(u"other"), 1);
    // The release fires both commands again, so each count reaches 2.
    EXPECT_NE(m_box->OnLButtonUp(900, 700, 0) & kGUIMouse_Hit, 0);
    EXPECT_EQ(CommandsFrom(u"box"), 2);
    EXPECT_EQ(CommandsFrom(u"other"), 2);
}

TEST_F(BalloonContainer, SetNormalRectLeavesOnlyTheChildrenToHit)
{
    AddPanel({0, 0, 50, 50, 0});
    struct CommandCase {
        const char16_t* to;
        int32_t sysCmd;
        bool handled, fullScreen;
    };
    // A command addressed to "box", to null or to an empty id is handled. One addressed to
    // "someone" is refused and leaves the switch as the previous case set it (false).
    const CommandCase cases[] = {
        {u"box", kBalonSysCmd_SetNormalRect, true, false},
        {nullptr, kBalonSysCmd_SetFullScreenRect, true, true},
        {u"", kBalonSysCmd_SetNormalRect, true, false},
        {u"someone", kBalonSysCmd_SetFullScreenRect, false, false},
    };
    for (const CommandCase& c : cases) {
        EXPECT_EQ(m_box->OnSystemMessage(c.to, c_nGUIMsg3_Command, c.sysCmd, nullptr, 0), c.handled);
        EXPECT_EQ(m_box->m_blFullScreenRect, c.fullScreen);
    }
    float depth = 0;
    // Back in normal mode, only the child's area (0, 0)-(50, 50) is hit.
    EXPECT_TRUE(m_box->HitTest(25, 25, &depth, true));
    EXPECT_FALSE(m_box->HitTest(500, 500, &depth, true));
    m_handler.m_messages.clear();
    // A press outside the children is not a hit and fires no command.
    EXPECT_EQ(m_box->OnLButtonDown(500, 500, 0) & kGUIMouse_Hit, 0);
    EXPECT_EQ(CommandsFrom(u"box"), 0);
}

// ---------------------------------------------------------------- record

std::string BalloonContainerBytes(int32_t version)
{
    // The container record: the common part with its state, the child part, then the version word
    // and the frame fields. Version 4 adds the message-list count and version 5 the minimum width
    // and height.
    std::string s = CommonRecord(u"box", kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, {0, 0, 0}, GUICLSID_BalonContainer,
                                 kGUIState_Normal) +
                    I32(1) + I32(0) +  // the container: no children
                    I32(version) + F32(1) + I32(0xFF102030u) + I32(0xFF405060u) + F32(6) + F32(7) + Byte(1) +
                    F32(0.5f) + I32(64) + Str(u"tiles.png") + I32(1) + I32(2) + I32(3) + I32(5) + F32(0.25f) +
                    Byte(1) + Byte(0) + I32(-4) + I32(8);
    if (version >= 4)
        s += I32(0);  // no message list
    if (version >= 5)
        s += F32(120) + F32(60);
    return s;
}

TEST(BalloonContainerRecord, WritesItsFieldsAndAnOlderVersionKeepsTheMinimum)
{
    ClassLoan loan;
    ControlTree made(new CGUIBalonContainer3());
    auto* box = static_cast<CGUIBalonContainer3*>(made.Get());
    box->SetID(u"box");
    box->m_dwBackColor = 0xFF102030u;
    box->m_dwBorderColor = 0xFF405060u;
    box->m_fBorderMarginH = 6;
    box->m_fBorderMarginV = 7;
    box->m_fDelayComplete = 0.5f;
    box->m_nTileSize = 64;
    box->m_strTexName.Assign(u"tiles.png");
    box->m_blEnableAddCorner = true;
    box->m_nAddCornerDX = 2;
    box->m_nAddCornerDY = 3;
    box->m_nAppendixType = 5;
    box->m_fAppendixPos = 0.25f;
    box->m_blEnableTopCenter = true;
    box->m_nCenterDX = -4;
    box->m_nCenterDY = 8;
    box->m_fMinWidth = 120;
    box->m_fMinHeight = 60;
    // A writer with an empty list writes none.
    box->m_pOnCmdMsgArray->Release();
    box->m_pOnCmdMsgArray = nullptr;
    std::string bytes;
    ControlTree back = RoundTrip(*box, &bytes);
    EXPECT_EQ(bytes, BalloonContainerBytes(5));
    auto* read = dynamic_cast<CGUIBalonContainer3*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nAppendixType, 5);
    EXPECT_EQ(read->m_fMinWidth, 120.0f);
    // Read back, the minimum 120 x 60 with no children gives (-60, -30)-(60, 30).
    EXPECT_EQ(read->GetContainerRect(), (CGRect{-60, -30, 60, 30, 0}));

    // Version 4 has no minimum: the reader's own stays.
    ControlTree older(new CGUIBalonContainer3());
    auto* keep = static_cast<CGUIBalonContainer3*>(older.Get());
    keep->m_fMinWidth = 200;
    keep->m_fMinHeight = 100;
    // The first four bytes are the class id, which the registered reader takes; Serialize on the
    // object itself starts after it.
    const std::string v4 = BalloonContainerBytes(4).substr(4);
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(v4.size()));
    buf.Append(v4.data(), static_cast<uint32_t>(v4.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    ASSERT_TRUE(keep->Serialize(r));
    // The shorter version-4 record is consumed in full.
    EXPECT_EQ(r.BytesLeft(), 0);
    // Version 4 has no minimum, so the values set before reading stay, while fields that version
    // does carry, such as the tile size, are read.
    EXPECT_EQ(keep->m_fMinWidth, 200.0f);
    EXPECT_EQ(keep->m_fMinHeight, 100.0f);
    EXPECT_EQ(keep->m_nTileSize, 64);

    // Every third prefix of the version-5 record must fail.
    for (size_t n = 0; n < bytes.size(); n += 3)
        EXPECT_FALSE(ReadControl(bytes.substr(0, n))) << n;
}

} // namespace
} // namespace guitest
