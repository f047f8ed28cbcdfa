// The balloon: its tiles, tail and ornaments, placement next to a point,
// the modal dialog that a click closes, the tiling bound, and its record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "level/event_bytes.h"
#include "level/object_records.h"
#include "objects/balloon.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"
#include "text_fixture.h"
#include "text_record_bytes.h"

using namespace QX20;
using namespace texttest;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

// A 4 x 4 atlas of 32-pixel tiles.
void Atlas(CGBalonMsgLevelObject* b)
{
    // 32-pixel tiles in a 128-pixel texture give texture steps of 0.25, a 4 by 4 atlas; the frame
    // is 200 wide and 80 high around the origin.
    b->m_nTileSize = 32;
    b->m_fTileTexWidth = 128.0f;
    b->m_fTileTexHeight = 128.0f;
    b->m_rcFrame = CGRect{-100.0f, -40.0f, 100.0f, 40.0f, 0.0f};
}

std::vector<CGBalloonQuad> Quads(const CGBalonMsgLevelObject& b)
{
    // Collects with the argument 1.0 into a fresh vector, so every call starts empty.
    std::vector<CGBalloonQuad> quads;
    b.CollectTileQuads(1.0f, quads);
    return quads;
}

// The quads showing the tile (column, row), mirrored or not.
std::vector<CGBalloonQuad> OfTile(const std::vector<CGBalloonQuad>& quads, int col, int row)
{
    // Matches by the smaller of each texture pair, so a quad mirrored in u or v still counts for
    // its tile; tile (col, row) starts at (col * 0.25, row * 0.25).
    std::vector<CGBalloonQuad> out;
    for (const CGBalloonQuad& q : quads)
        if (std::fmin(q.u0, q.u1) == col * 0.25f && std::fmin(q.v0, q.v1) == row * 0.25f)
            out.push_back(q);
    return out;
}

TEST(BalloonTiles, TopEdgeIsSevenTilesTheLastSqueezed)
{
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    Atlas(b.Get());
    const auto quads = Quads(*b);
    // Tile (1, 0) is the top edge: 200 / 32 = 6.25, so 7 copies at -100 + 32 i, the last one 8
    // wide ending at 100, all lying above the frame from -72 to -40.
    const auto top = OfTile(quads, 1, 0);
    ASSERT_EQ(top.size(), 7u);
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].rc.left, -100.0f + 32.0f * static_cast<float>(i));
        EXPECT_EQ(top[i].rc.top, -72.0f);
        EXPECT_EQ(top[i].rc.bottom, -40.0f);
        // Every copy shows the whole tile.
        EXPECT_EQ(top[i].u0, 0.25f);
        EXPECT_EQ(top[i].u1, 0.5f);
    }
    EXPECT_EQ(top.back().rc.right, 100.0f);
    EXPECT_EQ(top.back().rc.Width(), 8.0f);
    // Fill: 7 x 3 (80 = 32 + 32 + 16); left and right edges 3 each; four corners.
    EXPECT_EQ(OfTile(quads, 1, 1).size(), 21u);
    EXPECT_EQ(OfTile(quads, 0, 1).size(), 3u);
    EXPECT_EQ(quads.size(), 21u + 7u + 7u + 3u + 3u + 4u);
    // The fill comes first, in the back colour; the rest in the border colour.
    b->m_dwBackColor = 0xFF112233u;
    b->m_dwBorderColor = 0xFF445566u;
    const auto coloured = Quads(*b);
    EXPECT_EQ(coloured.front().color, 0xFF112233u);
    EXPECT_EQ(coloured.back().color, 0xFF445566u);
}

TEST(BalloonTiles, TailSquareFollowsTheAppendixPosition)
{
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    Atlas(b.Get());
    // Case: the appendix type, its position along the edge, the expected square, and whether u and
    // v are mirrored.
    struct Case {
        int type;
        float pos;
        CGRect square;
        bool mirrorU, mirrorV;
    } cases[] = {
        {3, 0.0f, {100.0f, -40.0f, 132.0f, -8.0f}, false, false},   // Right-Top at the top
        {3, 1.0f, {100.0f, 8.0f, 132.0f, 40.0f}, false, false},     // at the bottom minus T
        {3, 1.7f, {100.0f, 8.0f, 132.0f, 40.0f}, false, false},     // limited to 1
        {2, 0.0f, {-132.0f, -40.0f, -100.0f, -8.0f}, true, true},   // Left-Bottom: mirrored both ways
        {8, 0.5f, {-16.0f, 40.0f, 16.0f, 72.0f}, true, false},      // Bottom-Right
        {5, 0.0f, {-100.0f, -72.0f, -68.0f, -40.0f}, false, true},  // Top-Left
    };
    for (const Case& c : cases) {
        b->m_nAppendixType = c.type;
        b->m_fAppendixPos = c.pos;
        // Appendix types up to 4 use tile (3, 0), higher ones tile (3, 1).
        const int row = c.type <= 4 ? 0 : 1;
        // The position runs along the free length of the edge: for type 3, top = -40 + pos * (80 -
        // 32), so pos 1 gives 8; for type 8, left = -100 + 0.5 * (200 - 32) = -16.
        const auto tails = OfTile(Quads(*b), 3, row);
        ASSERT_EQ(tails.size(), 1u) << c.type;
        EXPECT_EQ(tails[0].rc, c.square) << c.type << " " << c.pos;
        EXPECT_EQ(tails[0].u0 > tails[0].u1, c.mirrorU) << c.type;
        EXPECT_EQ(tails[0].v0 > tails[0].v1, c.mirrorV) << c.type;
    }
    b->m_nAppendixType = 0;
    // With type 0 there is no tail square at all.
    EXPECT_TRUE(OfTile(Quads(*b), 3, 0).empty());
}

TEST(BalloonTiles, OrnamentsAndExtraCornersMoveByTheirShifts)
{
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    Atlas(b.Get());
    b->m_blEnableTopCenter = true;
    b->m_blEnableBtmCenter = true;
    b->m_nCenterDX = 4;
    b->m_nCenterDY = 3;
    b->m_blEnableAddCorner = true;
    b->m_nAddCornerDX = 5;
    b->m_nAddCornerDY = 6;
    const auto quads = Quads(*b);
    // The top centre ornament sits at the frame's centre less half a tile plus the shifts, -16 + 4
    // = -12 across and -72 + 3 = -69 down; the bottom one moves the other way vertically (40 - 3 =
    // 37) and is mirrored in v.
    const auto centres = OfTile(quads, 3, 2);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0].rc, (CGRect{-12.0f, -69.0f, 20.0f, -37.0f, 0.0f}));
    EXPECT_EQ(centres[1].rc, (CGRect{-12.0f, 37.0f, 20.0f, 69.0f, 0.0f}));
    EXPECT_GT(centres[1].v0, centres[1].v1);
    const auto extraTopLeft = OfTile(quads, 0, 3);
    ASSERT_EQ(extraTopLeft.size(), 1u);
    // The extra top-left corner is the corner square (-132..-100, -72..-40) moved by (+5, +6); the
    // bottom-right one (100..132, 40..72) moves by (-5, -6).
    EXPECT_EQ(extraTopLeft[0].rc, (CGRect{-127.0f, -66.0f, -95.0f, -34.0f, 0.0f}));
    const auto extraBottomRight = OfTile(quads, 2, 3);
    ASSERT_EQ(extraBottomRight.size(), 1u);
    EXPECT_EQ(extraBottomRight[0].rc, (CGRect{95.0f, 34.0f, 127.0f, 66.0f, 0.0f}));
}

TEST(BalloonTiles, TilingThatCouldNotEndDrawsNoTiles)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t tile;
        CGRect frame;
    } cases[] = {
        {0, {-100, -40, 100, 40}},      {-32, {-100, -40, 100, 40}},    {32, {-inf, -40, 100, 40}},
        {32, {-100, -40, nan, 40}},     {32, {-100, -40, 1e30f, 40}},   {1, {0, 0, 4097, 10}},
        {1, {0, 0, 10, 5000}},
    };
    for (const Case& c : cases) {
        auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
        Atlas(b.Get());
        b->m_nTileSize = c.tile;
        b->m_rcFrame = c.frame;
        b->m_nAppendixType = 3;
        EXPECT_TRUE(Quads(*b).empty()) << c.tile << " " << c.frame.right;
    }
    // The bound itself still tiles.
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    Atlas(b.Get());
    b->m_nTileSize = 1;
    b->m_rcFrame = CGRect{0, 0, 4096, 1, 0};
    // With 1-pixel tiles the atlas step is 1 / 128, so no quad starts at u = 0.25.
    EXPECT_EQ(OfTile(Quads(*b), 1, 0).size(), 0u);  // the atlas of 1-pixel tiles has no tile at 0.25
    // 4096 wide and 1 high with 1-pixel tiles: 4096 fill, 4096 top and 4096 bottom, one left and
    // one right edge, and four corners.
    EXPECT_EQ(Quads(*b).size(), 4096u + 4096u + 4096u + 1u + 1u + 4u);
}

TEST(BalloonTiles, AppendixPositionIsClamped)
{
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    // Positions are clamped to the range 0..1, and NaN becomes 0.
    for (auto [in, out] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}}) {
        b->SetAppendixPos(in);
        EXPECT_EQ(b->m_fAppendixPos, out) << in;
    }
}

// Builds balloons in a text world: Make gives each one the text "hello" in the font "mono" and a
// completion delay.
class Balloon : public TextWorld {
protected:
    CGBalonMsgLevelObject* Make(float delay)
    {
        SetText(u"b_text", u"hello");
        auto* b = Add<CGBalonMsgLevelObject>(LOTID_BalonMsg);
        b->m_strFontName.Assign(u"mono");
        b->SetTextID(u"b_text");
        b->m_fDelayComplete = delay;
        return b;
    }
    static void Show(CGLevelObject* o)
    {
        // Clears the visible flag and then sets it, so the balloon goes from hidden to shown even
        // if it started visible.
        SetLogicFlags(o, 0, kFlagVisible);
        SetLogicFlags(o, kFlagVisible, 0);
    }
    // Each Update is given a new, increasing stamp.
    int32_t m_nStamp = 10;
    qxtest::TempDir m_dir;
};

TEST_F(Balloon, ModalClosesOnlyAfterItsDelayAndSetsTheVariableAbove)
{
    CGBasicLogicVariable* closed = AddVariable(Root(), u"dlg_closed");
    CGBalonMsgLevelObject* b = Make(2.0f);
    b->m_strOnCloseVarName.Assign(u"dlg_closed");
    b->MakeModal();
    // MakeModal sets both the UI and the time-update wants.
    EXPECT_EQ(b->m_nFlags & (kFlagWantUI | kFlagWantTU), kFlagWantUI | kFlagWantTU);
    Show(b);
    // The click is taken (true) but does not close the balloon while the 2 s delay is running; 1.5
    // s is still too early.
    EXPECT_TRUE(b->OnMouseLBtnDown(0, 0, 0));
    EXPECT_TRUE(b->m_nFlags & kFlagVisible);
    b->Update(++m_nStamp, 1.5f);
    b->OnMouseLBtnDown(0, 0, 0);
    EXPECT_TRUE(b->m_nFlags & kFlagVisible);
    EXPECT_FALSE(closed->GetValue());
    // 1.5 + 0.6 = 2.1 s passes the delay, so the next click hides the balloon, marks it closed and
    // sets dlg_closed.
    b->Update(++m_nStamp, 0.6f);
    // A modal balloon completes through its variable, not its solved bits.
    EXPECT_EQ(b->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_TRUE(b->OnMouseLBtnDown(0, 0, 0));
    EXPECT_EQ(b->m_nFlags & kFlagVisible, 0u);
    EXPECT_TRUE(b->IsClosed());
    EXPECT_TRUE(closed->GetValue());
    // Fading out it stays; once faded it is dropped.
    EXPECT_TRUE(b->IsAlive());
    // Ten updates of 0.2 s give it 2 s to fade; after that it is no longer alive, and CloseModal
    // has nothing left to close.
    for (int i = 0; i < 10; ++i)
        b->Update(++m_nStamp, 0.2f);
    EXPECT_FALSE(b->IsAlive());
    EXPECT_FALSE(b->CloseModal());
}

TEST_F(Balloon, NonModalNeverClosesAndIsSolvedAfterItsDelay)
{
    CGBalonMsgLevelObject* b = Make(1.0f);
    Show(b);
    b->OnMouseLBtnDown(0, 0, 0);
    b->Update(++m_nStamp, 1.0f);
    b->OnMouseLBtnDown(0, 0, 0);
    EXPECT_TRUE(b->m_nFlags & kFlagVisible);
    // After its 1 s delay a non-modal balloon sets all the solved bits that are among its
    // available flags, and clicks still do not hide it.
    EXPECT_EQ(b->m_nFlags & kSolvedStateBits, kSolvedStateBits & b->m_nAvailableFlags);
    EXPECT_FALSE(b->CloseModal());
    EXPECT_TRUE(b->IsAlive());
}

TEST_F(Balloon, ModalReportsItselfActiveOnceMoreAfterTheCountdown)
{
    // A negative delay; IsUIActive reports true once after MakeModal and false on the next call.
    CGBalonMsgLevelObject* b = Make(-1.0f);
    EXPECT_FALSE(b->IsUIActive());
    b->MakeModal();
    EXPECT_TRUE(b->IsUIActive());
    EXPECT_FALSE(b->IsUIActive());
}

TEST_F(Balloon, FrameClosesItsModalBalloons)
{
    CGBalonMsgLevelObject* modal = Make(0.0f);
    modal->MakeModal();
    Show(modal);
    CGBalonMsgLevelObject* plain = Make(0.0f);
    Show(plain);
    // CloseModalDialogs returns how many balloons it closed, one here, and leaves the non-modal
    // one shown.
    EXPECT_EQ(Scene()->CloseModalDialogs(), 1);
    EXPECT_EQ(modal->m_nFlags & kFlagVisible, 0u);
    EXPECT_TRUE(plain->m_nFlags & kFlagVisible);
}

TEST_F(Balloon, CatchesEveryPointWhileModalOrFullScreen)
{
    CGBalonMsgLevelObject* b = Make(0.0f);
    float z = 0.0f;
    // A full-screen balloon hits any point and reports a depth of -10000.
    EXPECT_TRUE(b->HitTest(-3000.0f, -3000.0f, &z));
    EXPECT_EQ(z, -10000.0f);
    b->m_blFullScreenRect = false;
    b->SetPosition(200.0f, 200.0f, 7.0f);
    EXPECT_FALSE(b->HitTest(-3000.0f, -3000.0f, &z));
    // Without the full-screen rectangle the hit is limited to the frame around the position, and
    // the depth is the position's z.
    EXPECT_TRUE(b->HitTest(200.0f, 200.0f, &z));
    EXPECT_EQ(z, 7.0f);
    // The border tiles around the box do not hit.
    EXPECT_FALSE(b->HitTest(200.0f + b->m_rcFrame.right + 5.0f, 200.0f, &z));
    b->MakeModal();
    // Being modal makes it catch every point again.
    EXPECT_TRUE(b->HitTest(-3000.0f, -3000.0f, &z));
}

TEST_F(Balloon, CloneStartsFreshAndKeepsTheDialogSettings)
{
    CGBalonMsgLevelObject* b = Make(3.0f);
    b->m_blModalDialogPosByTemplate = true;
    b->m_nAppendixType = 4;
    Show(b);
    auto copy = CRefPtr<CGLevelObject>::Adopt(b->Clone());
    auto* clone = static_cast<CGBalonMsgLevelObject*>(copy.Get());
    // The clone's name is the base name with "_clone" appended; its delay timer restarts at -1
    // while the dialog settings, frame and font carry over.
    EXPECT_EQ(Text(clone->GetName()), u"blmsg__clone");
    EXPECT_EQ(clone->m_fDelayTimer, -1.0f);
    EXPECT_TRUE(clone->m_blModalDialogPosByTemplate);
    EXPECT_EQ(clone->m_nAppendixType, 4);
    EXPECT_EQ(clone->m_rcFrame, b->m_rcFrame);
    EXPECT_EQ(clone->PeekFont(), b->PeekFont());
}

// The balloon's record after the base, written by hand up to a version.
std::string BalloonRecord(int version)
{
    // Fields in order: version, name, position, a float, font, text id, text width, four colour
    // words (back and border the last two), margins, a byte, delay, tile size, appendix type and
    // position, texture name.
    std::string s = I32(version) + Str(u"bal") + Vec3(10.0f, 20.0f, 0.0f) + F32(1.0f) + Str(u"mono") +
                    Str(u"b_text") + F32(200.0f) + I32(0xFFFFFFFF) + I32(0) + I32(0xFF00FF00) + I32(0xFF0000FF) +
                    F32(8.0f) + F32(6.0f) + F32(0.0f) + Byte(1) + I32(0) + F32(1.5f) + I32(64) + I32(3) + F32(0.25f) +
                    Str(u"tiles.png");
    // Version 2 adds the extra corner's switch and shifts, version 4 the modal byte, 5 the close
    // variable's name, 6 the generate-variable byte, 7 the two centre switches and their shifts, 8
    // the position-by-template byte.
    if (version >= 2)
        s += I32(1) + I32(2) + I32(3);
    if (version >= 4)
        s += Byte(1);
    if (version >= 5)
        s += Str(u"done");
    if (version >= 6)
        s += Byte(1);
    if (version >= 7)
        s += Byte(1) + Byte(0) + I32(4) + I32(5);
    if (version >= 8)
        s += Byte(1);
    return s;
}

TEST_F(Balloon, WritesTheGoldenRecordAndReadsOlderOnes)
{
    auto b = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    b->SetName(u"bal");
    b->m_vPos = {10.0f, 20.0f, 0.0f};
    b->m_strFontName.Assign(u"mono");
    b->m_strLocID.Assign(u"b_text");
    b->m_fTextWidth = 200.0f;
    b->m_dwBackColor = 0xFF00FF00u;
    b->m_dwBorderColor = 0xFF0000FFu;
    b->m_fBorderMarginH = 8.0f;
    b->m_fBorderMarginV = 6.0f;
    b->m_fDelayComplete = 1.5f;
    b->m_nTileSize = 64;
    b->m_nAppendixType = 3;
    b->m_fAppendixPos = 0.25f;
    b->m_strTexName.Assign(u"tiles.png");
    b->m_blEnableAddCorner = true;
    b->m_nAddCornerDX = 2;
    b->m_nAddCornerDY = 3;
    b->m_blModalDialog = true;
    b->m_strOnCloseVarName.Assign(u"done");
    b->m_blGenerateVar = true;
    b->m_blEnableTopCenter = true;
    b->m_nCenterDX = 4;
    b->m_nCenterDY = 5;
    b->m_blModalDialogPosByTemplate = true;
    // The golden record is the typed base followed by the version 8 fields.
    const std::string golden = TypedBaseRecord(LOTID_BalonMsg, 0x60000226, 0x780002E6) + BalloonRecord(8);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *b); }), golden);

    int64_t left = -1;
    auto back = ReadObjectBytes(m_dir, golden, &left);
    auto* read = dynamic_cast<CGBalonMsgLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read->m_nTileSize, 64);
    EXPECT_TRUE(read->m_blModalDialog);
    EXPECT_EQ(Text(read->m_strOnCloseVarName.c_str()), u"done");
    EXPECT_TRUE(read->m_blModalDialogPosByTemplate);
    EXPECT_EQ(read->m_nCenterDY, 5);

    // Version 2: no modal byte and after; WantDropObjects added.
    const std::string v2 = TypedBaseRecord(LOTID_BalonMsg, 0x60000226, 0x780002E6) + BalloonRecord(2);
    auto old = ReadObjectBytes(m_dir, v2, &left);
    auto* older = dynamic_cast<CGBalonMsgLevelObject*>(old.Get());
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(older->m_blModalDialog);
    EXPECT_EQ(older->m_nAddCornerDY, 3);
    EXPECT_TRUE(older->m_nFlags & kFlagWantDropObjects);
}

// With a real renderer: placement needs the client size.
class BalloonOnScreen : public rendertest::RendererTest {};

TEST_F(BalloonOnScreen, PlaceAtOpensTowardsTheScreenCentre)
{
    // PlaceAt needs the client size, so the balloon is given a started renderer's devices.
    ASSERT_NE(Start(1920, 1080), nullptr);
    TextLevel world(m_r);
    auto* b = world.Add<CGBalonMsgLevelObject>(LOTID_BalonMsg);
    b->SetDevices(m_r, nullptr);
    b->m_rcFrame = CGRect{-50.0f, -20.0f, 50.0f, 20.0f, 0.0f};
    // hw and hh are the half sizes the placement moves by, T the tile size.
    const float hw = 70.0f, hh = 28.0f, T = 32.0f;
    struct Case {
        float x, y;
        int type;
        float px, py;
    } cases[] = {
        {100, 100, 5, 100 + hw, 100 + T + hh},
        {900, 100, 6, 900 - hw, 100 + T + hh},
        {100, 700, 7, 100 + hw, 700 - T - hh},
        {900, 700, 8, 900 - hw, 700 - T - hh},
        {512, 384, 8, 512 - hw, 384 - T - hh},  // the exact centre
        {511, 383, 5, 511 + hw, 383 + T + hh},
    };
    for (const Case& c : cases) {
        b->PlaceAt(c.x, c.y);
        EXPECT_EQ(b->m_nAppendixType, c.type) << c.x << "," << c.y;
        EXPECT_NEAR(b->m_vPos.x, c.px, 1e-3f);
        EXPECT_NEAR(b->m_vPos.y, c.py, 1e-3f);
        EXPECT_EQ(b->m_vPos.z, 0.0f);
    }
    auto loose = CRefPtr<CGBalonMsgLevelObject>::Adopt(new CGBalonMsgLevelObject());
    loose->PlaceAt(100, 100);
    // A balloon without devices is placed at (150, 150, 150) whatever point it is given.
    EXPECT_EQ(loose->m_vPos, (CGVector3{150.0f, 150.0f, 150.0f}));
}

} // namespace
