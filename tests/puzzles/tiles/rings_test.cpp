// The concentric rings puzzle and the ring rules it shares with the
// dependent rings: clicks and drags as a player makes them, the exact drag
// turn, the aligned test, the shuffle grid, drawing, the skip, and the record
// against golden bytes written by hand, an older version and damaged copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/crt.h"
#include "puzzles/kit/ring_puzzle.h"
#include "puzzles/placement/dependent_rings.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/rings_puzzle.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using RingsGame = Counting<CGGameRingsLevelObject>;
using Dependent = Counting<CGGameDependentRingsLevelObject>;

// Each test point is given relative to this centre: Puzzle() puts m_vPos here, so a click at kCx +
// kOnRing[i] lands on ring i.
constexpr float kCx = 500.0f;
constexpr float kCy = 400.0f;
// Distances from the centre that only ring 0, 1 or 2 holds at any angle
// (squares of half side 60, 40 and 20: a turned square reaches half x sqrt 2).
constexpr float kOnRing[3] = {58.0f, 30.0f, 5.0f};

// Fixture for the ring puzzles; TurningTest supplies m_holder, Square and the Counting wrappers
// that count solved signals.
class RingsTest : public TurningTest {
protected:
    void SetUp() override
    {
        TurningTest::SetUp();
        // The dependent rings come from the placement puzzles header, and the tests here build and
        // drive them as well as the plain rings.
        RegisterPlacementPuzzles();
    }

    // Three squares drawn largest first, so the hover test (last first) finds
    // the innermost ring under a point.
    template <class T>
    CRefPtr<Counting<T>> Puzzle()
    {
        auto g = MakeCounting<T>();
        // The collision rectangle matches the outer square (half side 60), so every kOnRing point
        // falls inside it and reaches the puzzle's hover test.
        g->m_vPos = {kCx, kCy, 3};
        g->m_rcCollizion.Set(-60, -60, 60, 60, 0);
        for (float half : {60.0f, 40.0f, 20.0f})
            g->AddRing(Square(m_holder.Get(), half).Get(), Square(m_holder.Get(), half).Get());
        // Run after the rings are added so the game rectangle covers them; the record test expects
        // the same bounds to be computed again when a record is read back.
        g->RecalcGameRect();
        return g;
    }
};

// RingAngle returns a pointer, and tests also write through it to set angles directly without
// clicking.
float Angle(CGRingPuzzleObject& g, int32_t i) { return *g.RingAngle(i); }

void RingsClick(CGRingPuzzleObject& g, float x, float y)
{
    // The hover move comes first because the ring under the pointer is picked on move; press and
    // release then fall on the same point with no held move between them, so the pair counts as a
    // click.
    g.OnMouseMove(x, y, 0);
    g.OnMouseLBtnDown(x, y, 1);
    g.OnMouseLBtnUp(x, y, 0);
}

// Press at (x, y), move by (dx, dy) with the button held, release there.
void RingsDrag(CGRingPuzzleObject& g, float x, float y, float dx, float dy)
{
    // A single held move is enough to turn the press into a drag, and the whole delta arrives in
    // that one move.
    g.OnMouseMove(x, y, 0);
    g.OnMouseLBtnDown(x, y, 1);
    g.OnMouseMove(x + dx, y + dy, 1);
    g.OnMouseLBtnUp(x + dx, y + dy, 0);
}

// Each ring gets a fresh puzzle and is clicked right of the centre; only that ring gains
// m_fClickAngle, and it is still the hovered ring after the release.
TEST_F(RingsTest, AClickTurnsOnlyTheHoveredRingByTheClickAngle)
{
    for (int32_t ring = 0; ring < 3; ++ring) {
        SCOPED_TRACE(ring);
        auto g = Puzzle<CGGameRingsLevelObject>();
        RingsClick(*g, kCx + kOnRing[ring], kCy);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Angle(*g, i), i == ring ? g->m_fClickAngle : 0.0f);
        EXPECT_EQ(g->GetHoveredRing(), ring);
    }
}

TEST_F(RingsTest, AnyMoveWhilePressedMakesADragNotAClick)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    // One unit above the centre line, on ring 0 only.
    const float x = kCx + kOnRing[0], y = kCy - 1;
    g->OnMouseMove(x, y, 0);
    g->OnMouseLBtnDown(x, y, 1);
    // Away and back: the release lands on the press point, yet it was a drag.
    g->OnMouseMove(x + 3, y, 1);
    g->OnMouseMove(x, y, 1);
    EXPECT_TRUE(g->IsDragged());
    g->OnMouseLBtnUp(x, y, 0);
    EXPECT_FALSE(g->IsDragged());
    EXPECT_FLOAT_EQ(Angle(*g, 0), 0.0f) << "there and back turns nothing net";
    // The net turn is 0, not the click angle, so the release did not count as a click as well.
    EXPECT_NE(Angle(*g, 0), g->m_fClickAngle);
}

// A turn one way comes out as a small positive angle; a turn the other way wraps into the top of
// the range, just below 2 pi, hence the check above 5.
TEST_F(RingsTest, DragDirectionFollowsTheQuadrant)
{
    struct Case {
        const char* what;
        float x, y, dx, dy;
        bool clockwise;
    };
    const Case cases[] = {
        {"right, above the centre", kCx, kCy - kOnRing[0], 20, 0, true},
        {"right, below the centre", kCx, kCy + kOnRing[0], 20, 0, false},
        {"left, above the centre", kCx, kCy - kOnRing[0], -20, 0, false},
        {"down, right of the centre", kCx + kOnRing[0], kCy, 0, 20, true},
        {"down, left of the centre", kCx - kOnRing[0], kCy, 0, 20, false},
        {"up, right of the centre", kCx + kOnRing[0], kCy, 0, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Puzzle<CGGameRingsLevelObject>();
        RingsDrag(*g, c.x, c.y, c.dx, c.dy);
        const float a = Angle(*g, 0);
        if (c.clockwise) {
            EXPECT_GT(a, 0.0f);
            EXPECT_LT(a, 1.0f);
        } else {
            EXPECT_GT(a, 5.0f) << "wrapped below 0";
        }
        EXPECT_EQ(Angle(*g, 1), 0.0f);
    }
}

// Each case uses a single ring with no over picture, pressed one unit inside its top edge and
// dragged right by delta.
TEST_F(RingsTest, TheDragTurnIsTheFloatEvaluationBitForBit)
{
    struct Case {
        float half, delta;
    };
    for (const Case& c : {Case{35, 7}, Case{60, 13}, Case{23, 1}}) {
        SCOPED_TRACE(c.half);
        auto g = MakeCounting<CGGameRingsLevelObject>();
        g->m_vPos = {kCx, kCy, 0};
        g->m_rcCollizion.Set(-100, -100, 100, 100, 0);
        // No tolerance: the release after the drag must not snap it to 0.
        g->m_fRingAngleEpsilon = 0;
        g->AddRing(Square(m_holder.Get(), c.half).Get(), nullptr);
        g->RecalcGameRect();
        RingsDrag(*g, kCx, kCy - c.half + 1, c.delta, 0);
        // Worked for half 35 and delta 7: perWidth is 360 / 70 = 5.142857, and (7 * pi / 360) *
        // 5.142857 is about 0.314, so a drag of 7 across a width of 70 turns pi / 10. The
        // comparison is exact, so the order of the float operations matters.
        const float perWidth = 360.0f / (2 * c.half);
        const float expected = ((c.delta * 1.0f * 3.14159274f) / 360.0f) * perWidth;
        EXPECT_EQ(Angle(*g, 0), expected);
    }
    // The free function must give the same product term by term, including a negative middle
    // factor.
    EXPECT_EQ(RingDragTurn(10, -1, 3), ((10.0f * -1.0f * 3.14159274f) / 360.0f) * 3.0f);
}

// Ring 0 drives ring 1 through a dependence of factor 1, so the check on ring 1 shows that a turn
// of nothing also passes nothing on.
TEST_F(RingsTest, ADragOnARingWithoutWidthOrPictureTurnsNothing)
{
    // The editor can take a hovered ring's picture away, or give it one of no width.
    for (bool none : {true, false}) {
        SCOPED_TRACE(none);
        auto g = Puzzle<CGGameDependentRingsLevelObject>();
        ASSERT_TRUE(g->AddDependence(0, 1, 1.0f));
        const float x = kCx, y = kCy - kOnRing[0];
        g->OnMouseMove(x, y, 0);
        ASSERT_EQ(g->GetHoveredRing(), 0);
        // The normal picture is swapped after the hover and before the press: it becomes null, or
        // a square of half side 0.
        AssignRef(g->m_arrRings.GetAt(0)->m_pGeometryNorm, none ? nullptr : Square(m_holder.Get(), 0).Get());
        g->OnMouseLBtnDown(x, y, 1);
        g->OnMouseMove(x + 8, y, 1);
        EXPECT_TRUE(g->IsDragged());
        g->OnMouseLBtnUp(x + 8, y, 0);
        EXPECT_EQ(Angle(*g, 0), 0.0f);
        EXPECT_EQ(Angle(*g, 1), 0.0f);
    }
}

// Aligned means within eps of the reference, measured across the wrap. 6.2 is 2 pi - 6.2, about
// 0.083, from 0 and passes, while 6.1 is about 0.183 away and fails. The bound is inclusive: eps
// itself aligns, but the next float above it does not.
TEST_F(RingsTest, TheAlignedTestAndTheWrap)
{
    const float eps = 0.15707964f;
    struct Case {
        float angle, reference;
        bool aligned;
    };
    const Case cases[] = {
        {0, 0, true},
        {static_cast<float>(kRingTwoPi), 0, true},
        {eps, 0, true},
        {std::nextafter(eps, 1.0f), 0, false},
        {6.2f, 0, true},
        {6.1f, 0, false},
        {3.0f, 0, false},
        {1.6f, 1.6f, true},
        {1.5f, 1.6f, true},
        {1.2f, 1.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(IsRingAligned(c.angle, c.reference, eps), c.aligned);
    }
    // Wrapping keeps 2 pi itself instead of folding it to 0, and brings 7 and -0.5 back into range
    // by one whole turn.
    EXPECT_EQ(WrapRingAngle(static_cast<float>(kRingTwoPi)), static_cast<float>(kRingTwoPi)) << "2 pi stays";
    EXPECT_EQ(WrapRingAngle(7.0f), static_cast<float>(7.0 - kRingTwoPi));
    EXPECT_EQ(WrapRingAngle(-0.5f), static_cast<float>(kRingTwoPi - 0.5));
}

// Twenty clicks make one whole turn of ring 1. After 19 it stands one step short with no solved
// signal; the twentieth brings it to exactly 0, signals solved once and clears the hovered ring to
// -1.
TEST_F(RingsTest, TwentyClicksOfEighteenDegreesAlignAndSolve)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    for (int k = 0; k < 19; ++k)
        RingsClick(*g, kCx + kOnRing[1], kCy);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    RingsClick(*g, kCx + kOnRing[1], kCy);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(Angle(*g, 1), 0.0f);
    EXPECT_EQ(g->GetHoveredRing(), -1);
}

TEST_F(RingsTest, WithoutTheFixedZeroRingsAtOneAngleSolveAndSnapToZero)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    g->m_blFixedZeroAngle = false;
    for (int32_t i = 0; i < 3; ++i)
        *g->RingAngle(i) = 1.5707964f;
    *g->RingAngle(2) = 1.45f;
    g->OnMouseLeave(0, 0, 0);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Angle(*g, i), 0.0f);
    // The fixed zero asks for 0 itself.
    auto h = Puzzle<CGGameRingsLevelObject>();
    for (int32_t i = 0; i < 3; ++i)
        *h->RingAngle(i) = 1.5707964f;
    h->OnMouseLeave(0, 0, 0);
    EXPECT_FALSE(h->IsSolved());
}

// Click angle 0.314 gives 20 grid positions. Zero, negative and NaN angles give none, and a tiny
// angle is capped at kMaxRingShufflePositions.
TEST_F(RingsTest, TheShuffleStaysOnTheClickGridSoClicksAloneAlignIt)
{
    EXPECT_EQ(RingShufflePositions(0.31415927f), 20);
    EXPECT_EQ(RingShufflePositions(0.0f), 0);
    EXPECT_EQ(RingShufflePositions(-1.0f), 0);
    EXPECT_EQ(RingShufflePositions(NAN), 0);
    EXPECT_EQ(RingShufflePositions(1e-30f), kMaxRingShufflePositions);
    for (uint32_t seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto g = Puzzle<CGGameRingsLevelObject>();
        g->ResetGame();
        for (int32_t i = 0; i < 3; ++i) {
            // A shuffled angle is a whole number of click steps below 20. Clicking from steps up
            // to 19 adds 20 - steps clicks, for example 13 after 7, so every ring makes exactly
            // one whole turn back to 0.
            const int steps = static_cast<int>(std::round(Angle(*g, i) / g->m_fClickAngle));
            EXPECT_EQ(Angle(*g, i), static_cast<float>(steps) * g->m_fClickAngle);
            EXPECT_LT(steps, 20);
            // Clicks up to a whole turn bring it to 0.
            for (int k = steps; k < 20 && !g->IsSolved(); ++k)
                RingsClick(*g, kCx + kOnRing[i], kCy);
        }
        EXPECT_TRUE(g->IsSolved());
    }
}

// SetSolved(true) comes before each ResetGame so the test shows the reset still clears solved
// while the shuffle, with no grid positions, leaves ring 1 at 0.5.
TEST_F(RingsTest, AClickAngleNotAboveZeroLeavesTheShuffleTurningNothing)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    *g->RingAngle(1) = 0.5f;
    for (float click : {0.0f, -0.3f}) {
        g->m_fClickAngle = click;
        g->SetSolved(true);
        g->ResetGame();
        EXPECT_FALSE(g->IsSolved());
        EXPECT_EQ(Angle(*g, 1), 0.5f);
    }
}

// Dependences act one level deep only. Dragging ring 0 turns ring 1 by the opposite amount, which
// wraps it to 2 pi - turn, while ring 2, which depends on ring 1, stays put.
TEST_F(RingsTest, ADependenceOfFactorMinusOneTurnsTheOtherWayByTheSameAmount)
{
    auto g = Puzzle<CGGameDependentRingsLevelObject>();
    ASSERT_TRUE(g->AddDependence(0, 1, -1.0f));
    ASSERT_TRUE(g->AddDependence(1, 2, 1.0f));
    RingsDrag(*g, kCx, kCy - kOnRing[0], 6, 0);
    const float turn = Angle(*g, 0);
    ASSERT_GT(turn, 0.0f);
    EXPECT_FLOAT_EQ(Angle(*g, 1), static_cast<float>(kRingTwoPi) - turn);
    EXPECT_EQ(Angle(*g, 2), 0.0f) << "dependants of dependants stay";
    // A click turns no dependant.
    RingsClick(*g, kCx + kOnRing[0], kCy);
    EXPECT_FLOAT_EQ(Angle(*g, 1), static_cast<float>(kRingTwoPi) - turn);
}

TEST_F(RingsTest, AHoveredRingDrawsItsOverPictureAndWithoutOneNothing)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    // This puzzle has one ring with no over picture. Drawing with the holder still succeeds, but
    // drawing with no holder reports failure.
    auto bare = MakeCounting<CGGameRingsLevelObject>();
    bare->m_vPos = g->m_vPos;
    bare->AddRing(Square(m_holder.Get(), 60).Get(), nullptr);
    bare->OnMouseMove(kCx + kOnRing[0], kCy, 0);
    ASSERT_EQ(bare->GetHoveredRing(), 0);
    EXPECT_TRUE(bare->Draw(m_holder.Get()));
    EXPECT_FALSE(bare->Draw(nullptr));
    // Ring 2 on the full puzzle is hovered and has an over picture, so the over-picture path is
    // drawn.
    g->OnMouseMove(kCx + kOnRing[2], kCy, 0);
    EXPECT_TRUE(g->Draw(m_holder.Get()));
}

TEST_F(RingsTest, AfterASkipNothingChangesOnClickOrDrag)
{
    auto g = Puzzle<CGGameRingsLevelObject>();
    *g->RingAngle(0) = 2.0f;
    // The skip word solves the puzzle and signals once, and it sets ring 0 from 2.0 back to 0
    // along with the rest.
    EXPECT_TRUE(SendWord(*g, u"skip_btn"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    RingsClick(*g, kCx + kOnRing[0], kCy);
    RingsDrag(*g, kCx, kCy - kOnRing[0], 9, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Angle(*g, i), 0.0f);
    // A later command, click or drag changes no angle and sends no second solved signal.
    EXPECT_TRUE(SendCommand(*g, 13));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
}

TEST_F(RingsTest, SortByNameOrdersByTheNormalGeometryId)
{
    auto g = MakeCounting<CGGameRingsLevelObject>();
    const char16_t* ids[] = {u"ring_c", u"ring_a", u"ring_b"};
    for (const char16_t* id : ids) {
        auto s = Square(m_holder.Get(), 10);
        s->SetID(id);
        g->AddRing(s.Get(), nullptr);
    }
    // A ring with only an over picture has a null normal picture; the check below leaves it out
    // and requires only the three named normals to be in ascending id order.
    g->AddRing(nullptr, Square(m_holder.Get(), 10).Get());
    g->SortRingsByName();
    std::vector<std::u16string> named;
    for (int32_t i = 0; i < g->GetRingCount(); ++i)
        if (g->RingNormal(i))
            named.emplace_back(g->RingNormal(i)->GetID());
    ASSERT_EQ(named.size(), 3u);
    EXPECT_TRUE(std::is_sorted(named.begin(), named.end()));
}

std::string RingsOwnPart(int32_t version, const std::string& rings, const std::string& rest,
                         const std::string& game = Rect(-4, -4, 4, 4, 0))
{
    // After the version come the name, the position, the game rectangle, the two floats the golden
    // test sets as m_fRingAngleEpsilon and m_fClickAngle, a byte that is 0 when m_blFixedZeroAngle
    // is false, then the rings, then whatever the version adds.
    return I32(version) + Str(u"rings") + Vec3(1, 2, 3) + game + F32(0.25f) + F32(0.5f) + Byte(0) +
           rings + rest;
}

TEST_F(RingsTest, TheRecordIsTheHandWrittenBytesAndOlderVersionsRead)
{
    auto g = CRefPtr<CGGameRingsLevelObject>::Adopt(new CGGameRingsLevelObject());
    g->SetName(u"rings");
    g->m_vPos = {1, 2, 3};
    g->m_fRingAngleEpsilon = 0.25f;
    g->m_fClickAngle = 0.5f;
    g->m_blFixedZeroAngle = false;
    g->m_rcCollizion.Set(-9, -8, 7, 6, 1);
    auto outer = Square(m_holder.Get(), 4), inner = Square(m_holder.Get(), 2);
    g->AddRing(outer.Get(), nullptr, 1.5f);
    g->AddRing(inner.Get(), inner.Get(), 0.25f);
    g->RecalcGameRect();
    const std::string base = BasePart(LOTID_GameRings, CGRingPuzzleObject::kFlags, CGRingPuzzleObject::kAvailableFlags);
    // The ring count comes first. Each ring then has a present flag and geometry for the normal
    // picture, then the same for the over picture; the outer ring has no over picture, so its flag
    // is 0 with no geometry.
    const std::string rings =
        I32(2) + I32(1) + GeometryBytes(*outer) + I32(0) + I32(1) + GeometryBytes(*inner) + I32(1) + GeometryBytes(*inner);
    // Version 3 ends with the collision rectangle, one angle per ring (1.5 and 0.25), and a solved
    // word of 0.
    const std::string golden = base + RingsOwnPart(3, rings, Rect(-9, -8, 7, 6, 1) + F32(1.5f) + F32(0.25f) + I32(0));
    EXPECT_EQ(WriteWhole(*g), golden);

    int64_t left = -1;
    auto read = ReadWhole(golden, &left, m_holder.Get());
    auto* r = dynamic_cast<CGGameRingsLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    // The read consumes every byte, and writing the result again gives the same golden bytes.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(*r->RingAngle(0), 1.5f);
    EXPECT_EQ(WriteWhole(*r), golden);

    // Version 1: no collision rectangle, angles or solved word.
    auto v1 = ReadWhole(base + RingsOwnPart(1, rings, I32(1) + I32(2)), &left, m_holder.Get());
    auto* o = dynamic_cast<CGGameRingsLevelObject*>(v1.Get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(left, 8) << "what follows is not the puzzle's";
    EXPECT_EQ(*o->RingAngle(0), 0.0f);
    EXPECT_EQ(*o->RingAngle(1), 0.0f);
    EXPECT_FALSE(o->IsSolved());
    EXPECT_EQ(o->m_rcCollizion, o->m_rcGame);
    // Version 2: angles and solved, the collision rectangle still computed.
    // A stored game rectangle gives way to the rings' bounds.
    auto v2 = ReadWhole(base + RingsOwnPart(2, rings, F32(1) + F32(2) + I32(1), Rect(-4, -5, 4, 5, 0.5f)), &left,
                        m_holder.Get());
    auto* t = dynamic_cast<CGGameRingsLevelObject*>(v2.Get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(*t->RingAngle(1), 2.0f);
    EXPECT_TRUE(t->IsSolved());
    EXPECT_EQ(t->m_rcGame, g->m_rcGame);
    EXPECT_EQ(t->m_rcCollizion, t->m_rcGame);
}

TEST_F(RingsTest, ADroppedRingsAngleIsReadAndLetGo)
{
    auto kept = Square(m_holder.Get(), 3);
    const std::string base = BasePart(LOTID_GameRings, CGRingPuzzleObject::kFlags, CGRingPuzzleObject::kAvailableFlags);
    // Ring 0 has neither picture and is dropped; ring 1's angle is the second.
    const std::string rings = I32(2) + I32(0) + I32(0) + I32(1) + GeometryBytes(*kept) + I32(0);
    int64_t left = -1;
    auto read = ReadWhole(base + RingsOwnPart(3, rings, Rect(0, 0, 1, 1, 0) + F32(4) + F32(0.75f) + I32(0)), &left,
                          m_holder.Get());
    auto* r = dynamic_cast<CGGameRingsLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->GetRingCount(), 1);
    EXPECT_EQ(*r->RingAngle(0), 0.75f);
}

TEST_F(RingsTest, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    // One ring with both pictures: every field of the record, kept small.
    auto g = MakeCounting<CGGameRingsLevelObject>();
    g->m_vPos = {kCx, kCy, 3};
    g->AddRing(Square(m_holder.Get(), 60).Get(), Square(m_holder.Get(), 60).Get(), 0.5f);
    g->RecalcGameRect();
    const std::string valid = WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 200;
    limits.denseInts = 0;
    limits.intPositions = 200;
    // A damaged copy either fails to read and is skipped, or must survive click, drag, reset,
    // sort, draw and skip and still write a non-empty record.
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes, nullptr, m_holder.Get());
        auto* r = dynamic_cast<CGGameRingsLevelObject*>(read.Get());
        if (!r)
            continue;
        RingsClick(*r, kCx + kOnRing[0], kCy);
        RingsDrag(*r, kCx, kCy - kOnRing[0], 5, 0);
        r->ResetGame();
        r->SortRingsByName();
        r->Draw(m_holder.Get());
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
