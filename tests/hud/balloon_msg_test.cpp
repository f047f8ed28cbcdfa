// The balloon message: its layout around the text and the icon, the tail's
// place along its edge, the tiles of a cut edge, the screen fit, the
// full-screen hit and its command, an older record, and the balloon as
// every control's tooltip (delay, placement, gone at once on leave); the
// frame settings both balloon kinds give the editor, and their tile sheet
// loaded by name and again after a lost device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/text_controls_support.h"
#include "hud/gui_balon_container.h"
#include "hud/gui_balon_msg.h"
#include "platform/image_encode.h"

namespace guitest {
namespace {

// Each test gets a window "w.wnd" tied to the test's GUI manager and to a recording handler;
// balloons are added to it as children.
class BalloonMsg : public TextControlTest {
protected:
    void SetUp() override
    {
        TextControlTest::SetUp();
        m_wnd = ControlTree(new CGUIWnd3());
        m_wnd->SetID(u"w.wnd");
        static_cast<CGUIWnd3*>(m_wnd.Get())->SetManager(m_manager.Get());
        static_cast<CGUIWnd3*>(m_wnd.Get())->SetHandler(&m_handler);
    }
    void TearDown() override
    {
        // The window and its children link back to one another and to the manager.
        m_wnd->Clear();
        m_wnd = ControlTree();
        TextControlTest::TearDown();
    }
    // A balloon in the test's window, with the mono font.
    CGUIBalonMsg3* AddBalloon()
    {
        auto* balloon = new CGUIBalonMsg3();
        balloon->SetID(u"bal");
        EXPECT_TRUE(m_wnd->AddChild(balloon));
        balloon->Release();
        CEditParamValue font;
        font.SetString(kMonoFontFile);
        // The font is set by file name through the editor path; the check after it expects the
        // font to be available at once.
        EXPECT_TRUE(balloon->SetParamValue(u"m_strFontName", font));
        EXPECT_NE(balloon->PeekFont(), nullptr);
        return balloon;
    }

    ControlTree m_wnd;
    CRecordingHandler m_handler;
};

TEST_F(BalloonMsg, ANarrowTextWrapsAtSixteenAndTheBodyFollows)
{
    CGUIBalonMsg3* balloon = AddBalloon();
    balloon->m_fBorderMarginH = 5;
    balloon->m_fBorderMarginV = 3;
    balloon->m_fIconMargin = 7;  // no icon: no gap
    // Guards the premise: one glyph is narrower than 16, so the minimum width must win.
    ASSERT_LT(balloon->PeekFont()->GetTextWidth(u"A", 0), 16);
    balloon->SetText(u"A");
    // The text width is raised to 16 for "A", both as the wrap width and as the stored field.
    EXPECT_EQ(balloon->GetLayout().GetWrapWidth(), 16.0f);
    EXPECT_EQ(balloon->m_fTextWidth, 16.0f);
    EXPECT_EQ(U16(balloon->GetText()), u"A");
    // Frame width is the text width plus both horizontal margins, 16 + 10 = 26. Frame height is
    // one line plus both vertical margins, and the frame is centred on the origin.
    const float w = 16 + 2 * 5, h = kMonoLineHeight + 2 * 3;
    EXPECT_EQ(balloon->GetFrameRect(), (CGRect{-w / 2, -h / 2, w / 2, h / 2, 0}));
    // The text rectangle is the frame inset by the horizontal margin on each side.
    EXPECT_EQ(balloon->GetTextRect().left, -w / 2 + 5);
    EXPECT_EQ(balloon->GetTextRect().right, w / 2 - 5);

    // A wide text wraps at the text width; without a fixed width the body
    // takes the widest line.
    balloon->m_fTextWidth = 100;
    balloon->m_blFixedWidth = false;
    balloon->SetText(u"one two three four five six");
    EXPECT_EQ(balloon->GetLayout().GetWrapWidth(), 100.0f);
    EXPECT_GT(balloon->GetLayout().GetLineCount(), 1);
    // The body is the widest wrapped line plus the two 5-pixel margins, not the 100-pixel wrap
    // width.
    EXPECT_EQ(balloon->GetFrameRect().Width(), balloon->GetLayout().GetWidestLine() + 10.0f);
}

TEST_F(BalloonMsg, TheIconStandsLeftOfTheTextWithItsGap)
{
    ClassLoan loan;
    CGUIBalonMsg3* balloon = AddBalloon();
    balloon->m_fBorderMarginH = 4;
    balloon->m_fIconMargin = 6;
    balloon->m_fTextWidth = 50;
    auto* icon = new CPanel();
    icon->SetID(u"icon");
    icon->m_rc = {0, 0, 40, 60, 0};
    ASSERT_TRUE(balloon->AddChild(icon));
    icon->Release();
    balloon->SetText(u"some words here");
    // Width is text 50 + margins 4 * 2 + gap 6 + icon 40 = 104. The icon's 60 is taller than the
    // text, so it sets the frame height, -30 to 30.
    const float w = 50 + 4 * 2 + 6 + 40;
    EXPECT_EQ(balloon->GetFrameRect(), (CGRect{-w / 2, -30, w / 2, 30, 0}));
    // The text starts after the left margin, the icon and the gap: -52 + 4 + 40 + 6 = -2.
    EXPECT_EQ(balloon->GetTextRect().left, -w / 2 + 40 + 6 + 4);
    CGRect at;
    ASSERT_TRUE(icon->GetRect(at));
    // The icon sits inside the left margin and spans the frame's full height.
    EXPECT_EQ(at, (CGRect{-w / 2 + 4, -30, -w / 2 + 44, 30, 0}));
    EXPECT_EQ(balloon->GetChildCount(), 1);
    // FindChild's result is adopted, and it must be the very icon added.
    auto found = CRefPtr<CGUIControl3>::Adopt(balloon->FindChild(u"icon"));
    EXPECT_EQ(found.Get(), icon);
    ASSERT_TRUE(balloon->RemoveChild(icon));
    EXPECT_EQ(balloon->GetChildCount(), 0);
}

// Picks the quads drawn from one tile, named by its top-left texture corner. Taking the smaller of
// each coordinate pair also matches quads whose u or v run backwards.
std::vector<CGBalloonQuad> BalloonTilesOf(const std::vector<CGBalloonQuad>& quads, float u0, float v0)
{
    std::vector<CGBalloonQuad> out;
    for (const CGBalloonQuad& q : quads)
        if (std::min(q.u0, q.u1) == u0 && std::min(q.v0, q.v1) == v0)
            out.push_back(q);
    return out;
}

// Tiles of 32 on a sheet of 128: the texture size divides the coordinates.
TEST(BalloonFrame, ACutEdgeAndTheTailAlongItsEdge)
{
    // A balloon outside any window, with no font or texture, so the frame depends only on the text
    // width.
    ControlTree made(new CGUIBalonMsg3());
    auto* balloon = static_cast<CGUIBalonMsg3*>(made.Get());
    balloon->m_fTextWidth = 70;
    balloon->SetText(u"");
    ASSERT_EQ(balloon->GetFrameRect().Width(), 70.0f);
    std::vector<CGBalloonQuad> quads;
    balloon->CollectFrameQuads(1.0f, quads);
    // The sheet is 1 x 1 until a texture loads: tile (1, 0) starts at u 32.
    const auto top = BalloonTilesOf(quads, 32.0f, 0.0f);
    // A 70-wide top edge cut into 32-pixel tiles gives 32 + 32 + 6.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].rc.Width(), 32.0f);
    EXPECT_EQ(top[1].rc.Width(), 32.0f);
    EXPECT_EQ(top[2].rc.Width(), 6.0f);
    EXPECT_EQ(top[2].u1 - top[2].u0, 32.0f);  // the whole tile, squeezed

    // The tail tile at u 96 runs along the right edge. Position 0 puts its top on the frame's top,
    // position 1 puts its 32-pixel bottom on the frame's bottom, and 3 is clamped to 1 when set,
    // so it lands where 1 does.
    struct TailCase {
        float pos, expectTop;
    };
    const float T = balloon->GetFrameRect().top, B = balloon->GetFrameRect().bottom;
    balloon->m_nAppendixType = nBalloonAppendix_RightTop;
    for (const TailCase& c : {TailCase{0.0f, T}, TailCase{1.0f, B - 32}, TailCase{3.0f, B - 32}}) {
        CEditParamValue v;
        v.SetFloat(c.pos);
        ASSERT_TRUE(balloon->SetParamValue(u"m_fAppendixPos", v));
        EXPECT_LE(balloon->m_fAppendixPos, 1.0f);
        quads.clear();
        balloon->CollectFrameQuads(1.0f, quads);
        const auto tail = BalloonTilesOf(quads, 96.0f, 0.0f);
        ASSERT_EQ(tail.size(), 1u) << c.pos;
        EXPECT_EQ(tail[0].rc.top, c.expectTop) << c.pos;
    }
    // A value stored past the range is clamped when drawn too.
    balloon->m_fAppendixPos = -2.0f;
    quads.clear();
    balloon->CollectFrameQuads(1.0f, quads);
    // -2 is drawn as 0, so the tail's top is the frame's top again.
    EXPECT_EQ(BalloonTilesOf(quads, 96.0f, 0.0f).at(0).rc.top, T);
}

TEST_F(BalloonMsg, FitToScreenMovesTheFrameBandOnScreen)
{
    CGUIBalonMsg3* balloon = AddBalloon();
    balloon->m_fTextWidth = 100;
    balloon->SetText(u"");
    balloon->m_vPos = {1000, 100, 0};
    balloon->FitToScreen();
    // Half frame width 50 plus the 32-pixel band reaches 1000 + 82 = 1082, past 1024, so x becomes
    // 1024 - 82 = 942. The frame band at y = 100 is already on screen, so y stays.
    EXPECT_EQ(balloon->m_vPos.x, 1024.0f - 50 - 32);
    EXPECT_EQ(balloon->m_vPos.y, 100.0f);

    // Wider than the screen: both corrections add up.
    balloon->m_fTextWidth = 1100;
    balloon->SetText(u"");
    balloon->m_vPos = {500, 760, 0};
    balloon->FitToScreen();
    // Half width 550 + band 32: the left edge 500 - 582 = -82 adds 82, the right edge 500 + 582 =
    // 1082 takes 58, so x = 524.
    EXPECT_EQ(balloon->m_vPos.x, 500.0f + (0 - (500 - 550 - 32)) + (1024 - (500 + 550 + 32)));
    EXPECT_EQ(balloon->m_vPos.y, 768.0f - 32);  // no text: the frame has no height
}

TEST_F(BalloonMsg, AFullScreenBalloonIsHitEverywhereAndItsReleasePostsItsCommand)
{
    ClassLoan loan;
    auto* panel = new CPanel();
    panel->SetID(u"under");
    panel->m_vPos.z = -5;
    ASSERT_TRUE(m_wnd->AddChild(panel));
    panel->Release();
    CGUIBalonMsg3* balloon = AddBalloon();
    float depth = 0;
    // At the corners and in the middle, the full-screen balloon is hit at its fixed depth, and the
    // window picks it over the panel under it at z -5.
    for (const CGVector2& p : {CGVector2{0, 0}, CGVector2{50, 50}, CGVector2{1023, 767}}) {
        EXPECT_TRUE(balloon->HitTest(p.x, p.y, &depth, true));
        EXPECT_EQ(depth, CGUIBalonMsg3::kFullScreenDepth);
        auto under = CRefPtr<CGUIControl3>::Adopt(
            static_cast<CGUIContainer3*>(m_wnd.Get())->ChildAtLocalPoint(p.x, p.y, true, true));
        EXPECT_EQ(under.Get(), balloon);
    }
    m_handler.m_messages.clear();
    // Releasing on a full-screen balloon is a hit and posts a command carrying the balloon's id.
    EXPECT_NE(balloon->OnLButtonUp(50, 50, 0) & kGUIMouse_Hit, 0);
    ASSERT_FALSE(m_handler.m_messages.empty());
    EXPECT_EQ(m_handler.m_messages.back().m_nMsgID, c_nGUIMsg3_Command);
    EXPECT_EQ(U16(m_handler.m_messages.back().m_strCtrlID.c_str()), u"bal");

    // A framed balloon is hit only in its frame rectangle.
    balloon->m_blFullScreenRect = false;
    balloon->m_fTextWidth = 100;
    balloon->SetText(u"");
    balloon->m_vPos = {200, 200, 0};
    // A 100-wide empty frame at (200, 200) spans x 150 to 250. The right edge counts as inside,
    // and a frame with no height is still hit on its own line.
    EXPECT_TRUE(balloon->HitTest(250, 200, &depth, true));
    EXPECT_FALSE(balloon->HitTest(251, 200, &depth, true));
}

// The bytes of a version-1 record: what the first version wrote.
std::string BalloonV1Bytes()
{
    return CommonRecord(u"old", kGUICtrl_Visible | kGUICtrl_WantUI, {}, GUICLSID_BalonMsg, kGUIState_Normal) +
           I32(1) + F32(0.5f) + Str(u"") + Str(u"key") + F32(80) + I32(0xFF112233u) + I32(0) + I32(0xFF445566u) +
           I32(0xFF778899u) + F32(2) + F32(3) + F32(4) + Byte(0) + I32(0) + F32(1.5f) + I32(16) + Str(u"") + I32(1) +
           I32(5) + I32(6);
}

// A version-1 record carries none of the later fields, so the values set before reading must
// survive it.
TEST(BalloonRecord, AVersionOneRecordKeepsTheLaterFields)
{
    ControlTree made(new CGUIBalonMsg3());
    auto* balloon = static_cast<CGUIBalonMsg3*>(made.Get());
    balloon->m_nAppendixType = nBalloonAppendix_BottomLeft;
    balloon->m_fAppendixPos = 0.25f;
    balloon->m_blEnableTopCenter = true;
    balloon->m_nCenterDX = 9;
    balloon->m_blFixedWidth = false;
    const std::string bytes = BalloonV1Bytes().substr(4);  // the reader takes the class id
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size()));
    buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    ASSERT_TRUE(balloon->Serialize(r));
    // All the version-1 bytes are consumed.
    EXPECT_EQ(r.BytesLeft(), 0);
    EXPECT_EQ(balloon->m_fBalonAlpha, 0.5f);
    EXPECT_EQ(U16(balloon->m_strLocID.c_str()), u"key");
    EXPECT_EQ(balloon->m_dwBorderColor, 0xFF778899u);
    // The full-screen switch is read from the version-1 bytes as 0, along with the tile size 16,
    // the add-corner switch and the corner offsets 5 and 6.
    EXPECT_FALSE(balloon->m_blFullScreenRect);
    EXPECT_EQ(balloon->m_nTileSize, 16);
    EXPECT_TRUE(balloon->m_blEnableAddCorner);
    EXPECT_EQ(balloon->m_nAddCornerDY, 6);
    EXPECT_EQ(balloon->m_nAppendixType, nBalloonAppendix_BottomLeft);
    EXPECT_EQ(balloon->m_fAppendixPos, 0.25f);
    EXPECT_TRUE(balloon->m_blEnableTopCenter);
    EXPECT_EQ(balloon->m_nCenterDX, 9);
    EXPECT_FALSE(balloon->m_blFixedWidth);
}

TEST(BalloonRecord, TheWholeRecordWithItsIconRoundTripsAndCutsFailCleanly)
{
    ClassLoan loan;
    ControlTree made(new CGUIBalonMsg3());
    auto* balloon = static_cast<CGUIBalonMsg3*>(made.Get());
    balloon->SetID(u"b");
    auto* icon = new CPanel();
    icon->SetID(u"i");
    ASSERT_TRUE(balloon->AddChild(icon));
    icon->Release();
    balloon->m_nAppendixType = 4;
    balloon->m_blFixedWidth = false;
    balloon->m_nCenterDY = -3;
    std::string bytes;
    ControlTree back = RoundTrip(*balloon, &bytes);
    auto* read = dynamic_cast<CGUIBalonMsg3*>(back.Get());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->PeekIcon(), nullptr);
    // The icon is read as a child, and its parent link points at the read balloon.
    EXPECT_EQ(read->PeekIcon()->PeekParent(), read);
    EXPECT_EQ(U16(read->PeekIcon()->GetID().c_str()), u"i");
    EXPECT_EQ(read->m_nAppendixType, 4);
    EXPECT_FALSE(read->m_blFixedWidth);
    EXPECT_EQ(read->m_nCenterDY, -3);
    EXPECT_EQ(Written(*read), bytes);
    // Every third prefix of the full record, icon included, must fail.
    for (size_t n = 0; n < bytes.size(); n += 3)
        EXPECT_FALSE(ReadControl(bytes.substr(0, n))) << n;
}

// ---------------------------------------------------------------- what both balloon kinds share

// Each entry of a class's own table as "name:type", in order.
std::string BalloonOwnEntries(const CEditParamTable& table)
{
    // Names are narrowed one UTF-16 unit at a time into a char, which keeps the ASCII field names
    // as they are; the type is printed as the table's number.
    std::string out;
    for (int i = 0; i < table.nCount; ++i) {
        for (const char16_t* c = table.pEntries[i].pszName; *c; ++c)
            out += static_cast<char>(*c);
        out += ":" + std::to_string(static_cast<int>(table.pEntries[i].nType)) + " ";
    }
    return out;
}

TEST(BalloonEditTables, EachKindListsItsOwnFieldsAroundTheSameFrameSettings)
{
    // The frame settings appear in the same order and with the same type numbers in both tables.
    const std::string frame = "m_blFullScreenRect:14 m_strTexName:15 m_nTileSize:12 m_blEnableAddCorner:14 "
                              "m_nAddCornerDX:3 m_nAddCornerDY:3 m_nAppendixType:12 m_fAppendixPos:4 "
                              "m_blEnableTopCenter:14 m_blEnableBtmCenter:14 m_nCenterDX:3 m_nCenterDY:3 ";
    EXPECT_EQ(BalloonOwnEntries(CGUIBalonMsg3::s_EditParams),
              "Balon Msg:1 m_fAlpha:4 m_fDelayComplete:4 m_strFontName:10 m_strLocID:10 m_fTextWidth:4 "
              "m_blFixedWidth:14 m_dwFontColor:5 m_dwFontTextParams:13 m_dwBackColor:5 m_dwBorderColor:5 "
              "m_fBorderMarginH:4 m_fBorderMarginV:4 m_fIconMargin:4 " +
                  frame + "__Balon Msg:2 ");
    EXPECT_EQ(BalloonOwnEntries(CGUIBalonContainer3::s_EditParams),
              "Balon Container:1 m_fMinWidth:4 m_fMinHeight:4 m_fDelayComplete:4 m_dwBackColor:5 "
              "m_dwBorderColor:5 m_fBorderMarginH:4 m_fBorderMarginV:4 " +
                  frame + "m_pOnCmdMsgArray:11 cmd_recalc_layout:16 __Balon Container:2 ");
}

// Clear resets the frame's layout fields in both kinds and keeps the looks:
// colours, the vertical margin, the full-screen switch and the sheet's name.
TEST(BalloonClear, BothKindsResetTheSameFrameFieldsAndKeepTheirLooks)
{
    // Written once for both classes; it sets every shared frame field away from its reset value,
    // calls Clear, and checks which fields were reset and which were kept.
    auto check = [](auto* balloon, const char* kind) {
        SCOPED_TRACE(kind);
        balloon->m_vPos = {1, 2, 3};
        balloon->m_fDelayComplete = 2;
        balloon->m_nTileSize = 64;
        balloon->m_fBorderMarginH = balloon->m_fBorderMarginV = 4;
        balloon->m_dwBackColor = 0x11223344u;
        balloon->m_dwBorderColor = 0x55667788u;
        balloon->m_blFullScreenRect = false;
        balloon->m_strTexName.Assign(u"t.png");
        balloon->m_blEnableAddCorner = true;
        balloon->m_nAddCornerDX = balloon->m_nAddCornerDY = 5;
        balloon->m_nAppendixType = nBalloonAppendix_LeftBottom;
        balloon->m_fAppendixPos = 0.25f;
        balloon->m_blEnableTopCenter = balloon->m_blEnableBtmCenter = true;
        balloon->m_nCenterDX = balloon->m_nCenterDY = 7;
        balloon->Clear();
        EXPECT_EQ(balloon->m_vPos, (CGVector3{0, 0, 0}));
        EXPECT_EQ(balloon->m_fDelayComplete, 0.0f);
        // Clear puts the tile size back to 32 and the tail back to none at position 0.5.
        EXPECT_EQ(balloon->m_nTileSize, 32);
        EXPECT_EQ(balloon->m_fBorderMarginH, 0.0f);
        EXPECT_FALSE(balloon->m_blEnableAddCorner);
        EXPECT_EQ(balloon->m_nAddCornerDX + balloon->m_nAddCornerDY, 0);
        EXPECT_EQ(balloon->m_nAppendixType, nBalloonAppendix_None);
        EXPECT_EQ(balloon->m_fAppendixPos, 0.5f);
        EXPECT_FALSE(balloon->m_blEnableTopCenter || balloon->m_blEnableBtmCenter);
        EXPECT_EQ(balloon->m_nCenterDX + balloon->m_nCenterDY, 0);
        // Kept.
        EXPECT_EQ(balloon->m_fBorderMarginV, 4.0f);
        EXPECT_EQ(balloon->m_dwBackColor, 0x11223344u);
        EXPECT_EQ(balloon->m_dwBorderColor, 0x55667788u);
        EXPECT_FALSE(balloon->m_blFullScreenRect);
        EXPECT_TRUE(balloon->m_strTexName.Equals(u"t.png"));
    };
    auto* message = new CGUIBalonMsg3();
    ControlTree heldMessage(message);
    message->m_fBalonAlpha = 0.5f;
    message->m_blFixedWidth = false;
    message->m_fTextWidth = 40;
    check(message, "message");
    // For the message, Clear also resets the alpha to 1 and fixed width to true, yet keeps the
    // text width; for the container, the minimum width is kept.
    EXPECT_EQ(message->m_fBalonAlpha, 1.0f);
    EXPECT_TRUE(message->m_blFixedWidth);
    EXPECT_EQ(message->m_fTextWidth, 40.0f);
    auto* container = new CGUIBalonContainer3();
    ControlTree heldContainer(container);
    container->m_fMinWidth = 30;
    check(container, "container");
    EXPECT_EQ(container->m_fMinWidth, 30.0f);
}

// Both kinds take the sheet's name as a file name or a plain string and load
// it at once; a managed device event lets it go and loads it again, the
// other kind leaves it. The tail's place is clamped on the way in.
TEST_F(BalloonMsg, BothKindsLoadTheirSheetByNameAndAgainAfterALostDevice)
{
    // A 64 x 32 green PNG in the root folder; a sheet that reports these sizes shows that the file
    // loaded and replaced the 1 x 1 default.
    std::vector<uint32_t> pixels(64 * 32, 0xFF00FF00u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(qxplat::EncodePng(pixels.data(), 64, 32, true, &png));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "sheet.png", png.data(), png.size()));

    auto check = [&](auto* balloon, const char* kind) {
        SCOPED_TRACE(kind);
        // The window now holds the new balloon, and the lambda's pointer is borrowed from it.
        ASSERT_TRUE(m_wnd->AddChild(balloon));
        balloon->Release();
        const CGBalloonTileSheet& sheet = balloon->GetTileSheet();
        CEditParamValue v;
        v.SetInt(3);
        // An integer value for the name is refused and loads nothing.
        EXPECT_FALSE(balloon->SetParamValue(u"m_strTexName", v));
        EXPECT_EQ(sheet.Peek(), nullptr);
        v.SetString(u"sheet.png");
        ASSERT_TRUE(balloon->SetParamValue(u"m_strTexName", v));
        ASSERT_NE(sheet.Peek(), nullptr);
        EXPECT_EQ(sheet.m_fWidth, 64.0f);
        EXPECT_EQ(sheet.m_fHeight, 32.0f);

        // A pure release keeps the sheet; only a managed one lets it go.
        balloon->OnReleaseResources(m_r, nEDXRT_Pure);
        EXPECT_NE(sheet.Peek(), nullptr);
        balloon->OnReleaseResources(m_r, nEDXRT_Managed);
        EXPECT_EQ(sheet.Peek(), nullptr);
        // A pure create does not bring the sheet back; a managed one loads it again from the kept
        // name.
        balloon->OnCreateResources(m_r, nEDXRT_Pure);
        EXPECT_EQ(sheet.Peek(), nullptr);
        balloon->OnCreateResources(m_r, nEDXRT_Managed);
        EXPECT_NE(sheet.Peek(), nullptr);

        // A missing file: the name is kept, the old sheet let go.
        v.SetFileName(u"none.png", kBalloonTextureFilter);
        ASSERT_TRUE(balloon->SetParamValue(u"m_strTexName", v));
        EXPECT_TRUE(balloon->m_strTexName.Equals(u"none.png"));
        EXPECT_EQ(sheet.Peek(), nullptr);

        // The tail position is clamped into 0 to 1 as it is set.
        v.SetFloat(-0.5f);
        ASSERT_TRUE(balloon->SetParamValue(u"m_fAppendixPos", v));
        EXPECT_EQ(balloon->m_fAppendixPos, 0.0f);
        v.SetFloat(1.5f);
        ASSERT_TRUE(balloon->SetParamValue(u"m_fAppendixPos", v));
        EXPECT_EQ(balloon->m_fAppendixPos, 1.0f);
    };
    check(new CGUIBalonMsg3(), "message");
    check(new CGUIBalonContainer3(), "container");
}

// ---------------------------------------------------------------- the tooltip

TEST_F(BalloonMsg, EveryControlsTooltipIsABalloonShownAfterItsDelay)
{
    ClassLoan loan;
    auto* panel = new CPanel();
    panel->SetID(u"p");
    panel->m_rc = {100, 100, 1023, 200, 0};
    // Only the tooltip's green can mark the screen, so any green ink found belongs to the balloon.
    panel->m_dwColor = 0xFF000000u;  // the panel leaves the screen black
    CEditParamValue on;
    on.SetBool(true);
    ASSERT_TRUE(panel->SetParamValue(u"m_blSysToolTipEnable", on));
    // Enabling the tooltip gives the panel a balloon at once. Its settings made here must reach
    // the opened copy through the window file.
    auto* tip = dynamic_cast<CGUIBalonMsg3*>(panel->PeekToolTipBalloon());
    ASSERT_NE(tip, nullptr);
    tip->m_blFullScreenRect = false;
    tip->m_fTextWidth = 60;
    tip->m_nTileSize = 8;
    tip->m_dwBackColor = tip->m_dwBorderColor = 0xFF00FF00u;
    tip->SetText(u"");
    panel->m_fSysToolTipDelay = 0.5f;
    ControlTree held(panel);
    ASSERT_NE(OpenWith({panel}), nullptr);
    CPanel* shown = Find<CPanel>(u"p");
    ASSERT_NE(shown, nullptr);
    // The panel read back from "t.wnd" has its own balloon tooltip.
    ASSERT_NE(dynamic_cast<CGUIBalonMsg3*>(shown->PeekToolTipBalloon()), nullptr);

    ASSERT_NE(shown->OnMouseMove(150, 150, 0) & kGUIMouse_Hit, 0);
    // Moving the mouse places the balloon 32 pixels below the pointer.
    EXPECT_EQ(shown->PeekToolTipBalloon()->m_vPos, (CGVector3{150, 182, 0}));
    m_manager->Update(0.25f);
    DrawFrame();
    // After 0.25 seconds, short of the 0.5 delay, nothing green is drawn.
    EXPECT_TRUE(Ink(0, 0, 1023, 767, 0x00FF00).Empty());
    m_manager->Update(0.3f);
    DrawFrame();
    // Frame 60 x 0 at (150, 182) with its 8-pixel band.
    EXPECT_EQ(Ink(0, 0, 1023, 767, 0x00FF00), (InkBox{112, 174, 187, 189}));

    // Near the right edge the balloon moves left to keep its band on screen.
    shown->OnMouseMove(1000, 150, 0);
    // At x = 1000 the frame plus band would reach 1000 + 38 = 1038, so the balloon moves to 1024 -
    // 38 = 986.
    EXPECT_EQ(shown->PeekToolTipBalloon()->m_vPos.x, 1024.0f - 30 - 8);

    // Leaving hides the tip at once: the next frame, with no update in between, shows no green.
    shown->OnMouseLeave(0);
    DrawFrame();
    EXPECT_TRUE(Ink(0, 0, 1023, 767, 0x00FF00).Empty());
}

} // namespace
} // namespace guitest
