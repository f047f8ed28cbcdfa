// The construction puzzle: pick-up by the collision area, drops away from
// and over the slot, by a second click or by the release of a drag, the
// move limit, the nearer of two pieces, a skip while a piece is held, the
// drag cursor, and the record against golden bytes written by hand, older
// versions and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particle_systems.h"
#include "puzzles/placement/construct_puzzle.h"
#include "placement_support.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace placementtest;

namespace {

using Construct = Counting<CGGameConstructLevelObject>;
using ConstructPiece = CGGameConstructLevelObject::CGConstructElement;

// The puzzle's corner is the level's origin, so puzzle and level points agree.
// Piece i: a 40 x 40 source at (60, 60 + 80 i), depth given; its slot and
// destination at (300, 60 + 80 i); its cursor form around its own origin.
ConstructPiece* MakePiece(int i, float depth = 0.0f)
{
    const float y = 60.0f + 80.0f * static_cast<float>(i);
    auto* e = new ConstructPiece();
    AssignRef(e->m_pSourceGeometry, Piece(40, 40, {60, y, depth}).Get());
    AssignRef(e->m_pCollisSourceGeometry, Piece(40, 40, {60, y, depth}).Get());
    AssignRef(e->m_pCursorGeometry, Piece(40, 40, {}).Get());
    AssignRef(e->m_pSlotGeometry, Piece(40, 40, {300, y, 0}).Get());
    AssignRef(e->m_pDestGeometry, Piece(40, 40, {300, y, 0}).Get());
    return e;
}

CRefPtr<Construct> ConstructGame(int pieces = 2)
{
    auto g = CRefPtr<Construct>::Adopt(new Construct());
    g->m_rcGame.Set(0.0f, 0.0f, 400.0f, 300.0f, 0.0f);
    for (int i = 0; i < pieces; ++i)
        g->m_arrPuzzle.Adopt(MakePiece(i));
    g->Reset();
    return g;
}

float ConstructRow(int i) { return 60.0f + 80.0f * static_cast<float>(i); }

// A template whose copies live on.
CRefPtr<CParticleSystem> ConstructEffect()
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->Reset();
    return CRefPtr<CParticleSystem>::Share(ps.Get());
}

// Picks piece i up at its source and carries it to (x, y) in steps.
void ConstructCarry(CGGameConstructLevelObject& g, int i, float x, float y)
{
    g.OnMouseMove(60.0f, ConstructRow(i), 0);
    ASSERT_TRUE(g.OnMouseLBtnDown(60.0f, ConstructRow(i), 1));
    for (int s = 1; s <= 4; ++s) {
        const float t = static_cast<float>(s) / 4.0f;
        g.OnMouseMove(60.0f + (x - 60.0f) * t, ConstructRow(i) + (y - ConstructRow(i)) * t, 0);
    }
}

class ConstructTest : public PlacementTest {};

TEST_F(ConstructTest, ADropPlacesOverTheSlotAndReturnsThePieceElsewhere)
{
    auto g = ConstructGame();
    AssignRef(g->m_pPSEffect, ConstructEffect().Get());
    EXPECT_EQ(g->GetRemaining(), 2);
    const struct {
        const char* what;
        int piece;
        float x, y;
        int32_t state, remaining, effects, signals;
    } drops[] = {
        {"piece 0 away from its slot", 0, 200, 60, 0, 2, 0, 0},
        {"piece 0 over the other's slot", 0, 300, ConstructRow(1), 0, 2, 0, 0},
        {"piece 0 over its own slot", 0, 305, 62, 1, 1, 1, 0},
        {"piece 1 home: solved", 1, 300, ConstructRow(1), 1, 0, 2, 1},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.what);
        ConstructCarry(*g, d.piece, d.x, d.y);
        EXPECT_EQ(g->GetHeldIndex(), d.piece);
        EXPECT_FALSE(g->OnMouseLBtnDown(d.x, d.y, 1));  // a drop reports false, placed or not
        EXPECT_EQ(g->GetHeldIndex(), -1);
        EXPECT_EQ(g->PieceAtIndex(d.piece)->m_nState, d.state);
        EXPECT_EQ(g->PieceAtIndex(d.piece)->m_nPieceFlags, 0u);
        EXPECT_EQ(g->GetRemaining(), d.remaining);
        EXPECT_EQ(g->EffectCount(), d.effects);
        EXPECT_EQ(g->m_nSolvedSignals, d.signals);
    }
    // Solved: a click without a held piece reports false; placed pieces are not picked.
    EXPECT_FALSE(g->OnMouseLBtnDown(60.0f, ConstructRow(0), 1));
    EXPECT_EQ(g->GetHeldIndex(), -1);
}

TEST_F(ConstructTest, AReleaseAfterADragPutsThePieceDownAndOneInPlaceKeepsItCarried)
{
    const struct {
        const char* what;
        float x, y;  // where piece 0 is carried and the button let go
        int32_t held, state, remaining;
    } releases[] = {
        {"dragged over its slot: placed", 305, 62, -1, 1, 1},
        {"dragged elsewhere: back at its source", 200, 200, -1, 0, 2},
        {"let go within a slip of the press: a click, still carried", 64, 63, 0, 0, 2},
    };
    for (const auto& r : releases) {
        SCOPED_TRACE(r.what);
        auto g = ConstructGame();
        ConstructCarry(*g, 0, r.x, r.y);
        EXPECT_FALSE(g->OnMouseLBtnUp(r.x, r.y, 0));
        EXPECT_EQ(g->GetHeldIndex(), r.held);
        EXPECT_EQ(g->PieceAtIndex(0)->m_nState, r.state);
        EXPECT_EQ(g->GetRemaining(), r.remaining);
        // The next release, with no press before it, puts nothing down.
        g->OnMouseMove(305, 62, 0);
        g->OnMouseLBtnUp(305, 62, 0);
        EXPECT_EQ(g->GetHeldIndex(), r.held);
        EXPECT_EQ(g->GetRemaining(), r.remaining);
    }
}

TEST_F(ConstructTest, AMoveTakingTheAnchorOutsideIsUndone)
{
    auto g = ConstructGame();
    ConstructCarry(*g, 0, 380, 60);
    const CGVector3 at = g->PieceAtIndex(0)->m_vPosition;
    EXPECT_FLOAT_EQ(at.x, 380.0f);
    g->OnMouseMove(420.0f, 70.0f, 0);  // x beyond the right edge: the whole step is taken back
    EXPECT_FLOAT_EQ(g->PieceAtIndex(0)->m_vPosition.x, 380.0f);
    EXPECT_FLOAT_EQ(g->PieceAtIndex(0)->m_vPosition.y, 60.0f);
    g->OnMouseMove(390.0f, 80.0f, 0);  // the step is from the last point, which did move
    EXPECT_FLOAT_EQ(g->PieceAtIndex(0)->m_vPosition.x, 350.0f);
    EXPECT_FLOAT_EQ(g->PieceAtIndex(0)->m_vPosition.y, 70.0f);
}

TEST_F(ConstructTest, TheNearerOfTwoPiecesIsHoveredAndPicked)
{
    auto g = CRefPtr<Construct>::Adopt(new Construct());
    g->m_rcGame.Set(0.0f, 0.0f, 400.0f, 300.0f, 0.0f);
    g->m_arrPuzzle.Adopt(MakePiece(0, 0.5f));
    g->m_arrPuzzle.Adopt(MakePiece(0, 0.2f));
    g->Reset();
    g->OnMouseMove(60.0f, 60.0f, 0);
    EXPECT_EQ(g->GetHoveredIndex(), 1);
    EXPECT_EQ(g->PieceAtIndex(1)->m_nPieceFlags, ConstructPiece::kHovered);
    EXPECT_TRUE(g->IsPointerBusy());
    EXPECT_TRUE(g->OnMouseLBtnDown(60.0f, 60.0f, 1));
    EXPECT_EQ(g->GetHeldIndex(), 1);
    EXPECT_EQ(g->PieceAtIndex(1)->m_nPieceFlags, ConstructPiece::kHeld);
    EXPECT_EQ(g->GetHoveredIndex(), -1);
    // Off every piece, nothing held: the pointer is free again.
    g->OnMouseLBtnDown(60.0f, 60.0f, 1);
    g->OnMouseMove(200.0f, 250.0f, 0);
    EXPECT_FALSE(g->IsPointerBusy());
}

TEST_F(ConstructTest, ASkipWhileHoldingThenADropCountsNothing)
{
    auto g = ConstructGame();
    ConstructCarry(*g, 0, 300, 60);
    EXPECT_EQ(g->PieceAtIndex(0)->m_nPieceFlags, ConstructPiece::kHeld | ConstructPiece::kOverSlot);
    auto skip = Command(13);
    g->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_EQ(g->GetRemaining(), 0);
    EXPECT_EQ(g->GetHeldIndex(), 0);  // still on the pointer
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_FALSE(g->OnMouseLBtnDown(300.0f, 60.0f, 1));
    EXPECT_EQ(g->GetHeldIndex(), -1);
    EXPECT_EQ(g->GetRemaining(), 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->EffectCount(), 0);
    // The reset puts every piece back; the flags stay.
    g->Reset();
    EXPECT_EQ(g->GetRemaining(), 2);
    EXPECT_EQ(g->PieceAtIndex(0)->m_nState, 0);
    EXPECT_EQ(g->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
}

TEST_F(ConstructTest, ThePointerAsksForTheDragCursorOnlyWhileBusy)
{
    auto g = ConstructGame();
    g->m_strDragTileCursor.Assign(u"hand");
    EXPECT_FALSE(g->UpdateMouseCursor(200.0f, 250.0f, 0));
    g->OnMouseMove(60.0f, 60.0f, 0);
    EXPECT_TRUE(g->UpdateMouseCursor(60.0f, 60.0f, 0));
    g->m_strDragTileCursor.Free();
    EXPECT_FALSE(g->UpdateMouseCursor(60.0f, 60.0f, 0));
}

// ---- record

constexpr uint32_t kConstructFlags = CGGameConstructLevelObject::kFlags;
constexpr uint32_t kConstructAvailable = CGGameConstructLevelObject::kAvailableFlags;

// One piece with a slot geometry only, placed; field by field.
std::string ConstructPart(int32_t version, const std::string& slot)
{
    std::string s = I32(version) + Str(u"build") + Vec3(1, 2, 3) + Rect(0, 0, 400, 300, 0) + Str(u"click");
    if (version >= 2)
        s += Str(u"hand");
    if (version >= 3)
        s += Byte(1);
    s += F32(12.5f) + I32(0) + I32(0);
    s += I32(1) + I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(1) + slot + I32(0) + I32(1);
    return s;
}

TEST_F(ConstructTest, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string slot = GeometryBytes(*Piece(40, 40, {300, 60, 0}));
    const std::string golden = BasePart(LOTID_GameConstruct, kConstructFlags, kConstructAvailable) + ConstructPart(3, slot);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<CGGameConstructLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->PieceCount(), 1);
    EXPECT_NE(r->PieceAtIndex(0)->m_pSlotGeometry, nullptr);
    EXPECT_EQ(r->PieceAtIndex(0)->m_pSourceGeometry, nullptr);
    EXPECT_EQ(r->PieceAtIndex(0)->m_nState, 1);
    EXPECT_EQ(r->GetRemaining(), 0);
    EXPECT_TRUE(r->m_blShowSlot);
    EXPECT_FLOAT_EQ(r->m_fPlaceEpsilon, 12.5f);
    EXPECT_EQ(std::u16string(r->m_strDragTileCursor.c_str()), u"hand");
    EXPECT_EQ(WriteWhole(*r), golden);
}

TEST_F(ConstructTest, OlderVersionsReadTheFieldsTheyHold)
{
    const std::string slot = GeometryBytes(*Piece(40, 40, {300, 60, 0}));
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = ReadHeld(BasePart(LOTID_GameConstruct, kConstructFlags, kConstructAvailable) + ConstructPart(version, slot), &left);
        auto* r = dynamic_cast<CGGameConstructLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(std::u16string(r->m_strDragTileCursor.c_str()), version >= 2 ? u"hand" : u"");
        EXPECT_FALSE(r->m_blShowSlot);
        EXPECT_EQ(r->PieceCount(), 1);
    }
}

TEST_F(ConstructTest, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto g = ConstructGame(1);
    AssignRef(g->m_pPSEffect, ConstructEffect().Get());
    g->m_strDragTileCursor.Assign(u"hand");
    const std::string valid = WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 80;
    limits.denseInts = 64;
    limits.intPositions = 80;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<CGGameConstructLevelObject*>(read.Get());
        if (!r)
            continue;
        r->OnMouseMove(60.0f, 60.0f, 0);
        r->OnMouseLBtnDown(60.0f, 60.0f, 1);
        r->OnMouseMove(300.0f, 60.0f, 0);
        r->OnMouseLBtnDown(300.0f, 60.0f, 1);
        r->Update(1, 1.0f / 60.0f);
        r->Draw(nullptr);
        r->SkipGame();
        r->Reset();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
