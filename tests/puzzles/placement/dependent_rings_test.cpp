// The dependent rings puzzle: its skip that leaves play open, dependants
// that follow a drag, the editor arrays, and its record against golden bytes
// written by hand and damaged copies. The ring rules it shares with the
// concentric rings are tested beside those.

#include <gtest/gtest.h>

#include <string>

#include "core/crt.h"
#include "puzzles/placement/dependent_rings.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/turning_support.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace turningtest;

namespace {

using D = CGGameDependentRingsLevelObject;
using Dependent = Counting<D>;

// Exercises the dependent rings puzzle by calling its mouse handlers, commands, editor arrays and
// record functions directly. The fixture's Puzzle() builds three nested square rings centred on
// (kCx, kCy), and DependentClick sends one hover, press and release at a single point. Tests then
// check ring angles, the solved flags and the signal count, the array sizes, or the bytes written.
// The record tests compare the output with bytes assembled from the same field helpers the reader
// consumes.
constexpr float kCx = 300.0f;
constexpr float kCy = 200.0f;

class DependentRings : public TurningTest {
protected:
    void SetUp() override
    {
        TurningTest::SetUp();
        RegisterPlacementPuzzles();
    }

    CRefPtr<Dependent> Puzzle()
    {
        // The counting wrapper tallies solved signals, which the skip test reads back as
        // m_nSolvedSignals.
        auto g = MakeCounting<D>();
        g->m_vPos = {kCx, kCy, 4};
        g->m_rcCollizion.Set(-50, -50, 50, 50, 0);
        // Half sides 50, 30 and 10. A point 20 right of the centre lies inside the 50 and 30
        // squares but not the 10 one, and the tests expect ring 1 to turn there. A point 45 above
        // the centre lies only inside the 50 square, and they expect ring 0 to turn there.
        for (float half : {50.0f, 30.0f, 10.0f})
            g->AddRing(Square(m_holder.Get(), half).Get(), nullptr);
        // Recomputed after the rings exist; the array test expects the right edge to be 50, the
        // outer square's half side.
        g->RecalcGameRect();
        return g;
    }
};

// The pointer does not move between press and release, so this is a click, not a drag; a click
// sets the ring to m_fClickAngle from 0.
void DependentClick(CGRingPuzzleObject& g, float x, float y)
{
    g.OnMouseMove(x, y, 0);
    g.OnMouseLBtnDown(x, y, 1);
    g.OnMouseLBtnUp(x, y, 0);
}

TEST_F(DependentRings, AfterASkipAClickStillTurnsARingAndTheReleaseFindsThemUnaligned)
{
    auto g = Puzzle();
    *g->RingAngle(1) = 2.0f;
    // The command signals solved once and sets every solved-state bit, and ring 1 goes back to 0.
    // IsSolved stays false, so the rings still take input.
    EXPECT_TRUE(SendCommand(*g, 13));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(*g->RingAngle(1), 0.0f);
    DependentClick(*g, kCx + 20, kCy);
    EXPECT_EQ(*g->RingAngle(1), g->m_fClickAngle);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits) << "the flags stay set";
    // Nineteen more clicks align it: now solved, with one more signal asked
    // for but no bit newly set.
    for (int k = 0; k < 19; ++k)
        DependentClick(*g, kCx + 20, kCy);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(*g->RingAngle(1), 0.0f);
    // Once IsSolved is true, another click leaves ring 1 at 0.
    DependentClick(*g, kCx + 20, kCy);
    EXPECT_EQ(*g->RingAngle(1), 0.0f) << "solved ignores input";
}

TEST_F(DependentRings, ADependenceNamingNoRingIsPassedOver)
{
    auto g = Puzzle();
    // With three rings, only 0 to 2 are valid indices, yet AddDependence accepts -1, 3 and 1000.
    for (int32_t bad : {-1, 3, 1000})
        ASSERT_TRUE(g->AddDependence(0, bad, 1.0f));
    ASSERT_TRUE(g->AddDependence(0, 2, 2.0f));
    g->m_fRingAngleEpsilon = 0;
    const float x = kCx, y = kCy - 45;
    g->OnMouseMove(x, y, 0);
    g->OnMouseLBtnDown(x, y, 1);
    // A 10-unit drag to the right on ring 0, the only ring under a point 45 above the centre.
    g->OnMouseMove(x + 10, y, 1);
    g->OnMouseLBtnUp(x + 10, y, 0);
    const float turn = *g->RingAngle(0);
    EXPECT_EQ(turn, RingDragTurn(10, 1, 360.0f / 100.0f));
    // Ring 1 stays put and ring 2 follows at factor 2. The invalid dependences are skipped without
    // stopping the valid one after them.
    EXPECT_EQ(*g->RingAngle(1), 0.0f);
    EXPECT_EQ(*g->RingAngle(2), RingFollowTurn(10, 1, 2.0f, 360.0f / 100.0f));
}

TEST_F(DependentRings, TheEditorArraysAddRingsAndDependences)
{
    auto g = Puzzle();
    EXPECT_EQ(g->GetArraySize(u"m_arrRings"), 3);
    // The appended ring lands at index 3, after the three rings from Puzzle().
    EXPECT_GE(g->AddArrayElement(u"m_arrRings"), 0);
    ASSERT_EQ(g->GetArraySize(u"m_arrRings"), 4);
    D::CGRingElement* ring = g->m_arrRings.GetAt(3);
    ASSERT_NE(ring, nullptr);
    // Dependence indices count from 0 within the new ring, and a new dependence starts with
    // rotation factor 1.
    EXPECT_EQ(ring->AddArrayElement(u"m_arrDependences"), 0);
    EXPECT_EQ(ring->AddArrayElement(u"m_arrDependences"), 1);
    ASSERT_EQ(ring->m_arrDependences.GetCount(), 2);
    EXPECT_EQ(ring->m_arrDependences.GetAt(0)->m_fRotationFactor, 1.0f);
    EXPECT_TRUE(g->SwapArrayElements(u"m_arrRings", 0, 3));
    EXPECT_EQ(g->m_arrRings.GetAt(0), ring);
    // A ring without pictures stays in the list and draws and hits nothing.
    EXPECT_TRUE(g->Draw(m_holder.Get()));
    g->RecalcGameRect();
    // The picture-less ring now at index 0 adds nothing, so the rect still ends at the outer
    // square's half side, 50.
    EXPECT_EQ(g->m_rcGame.right, 50.0f);
}

std::string DependentRingsPart(const std::string& rings, const std::string& rest)
{
    // The version word 1 comes first. The rect matches a square of half side 3 about the origin,
    // and the two floats carry the 0.25 epsilon and the 0.5 click angle set in the record test.
    return I32(1) + Str(u"dep") + Vec3(1, 2, 3) + Rect(-3, -3, 3, 3, 0) + F32(0.25f) + F32(0.5f) + Byte(1) + rings + rest;
}

TEST_F(DependentRings, TheRecordIsTheHandWrittenBytes)
{
    auto g = CRefPtr<D>::Adopt(new D());
    g->SetName(u"dep");
    g->m_vPos = {1, 2, 3};
    g->m_fRingAngleEpsilon = 0.25f;
    g->m_fClickAngle = 0.5f;
    g->m_rcCollizion.Set(-9, -8, 7, 6, 1);
    auto outer = Square(m_holder.Get(), 3), inner = Square(m_holder.Get(), 1);
    g->AddRing(outer.Get(), inner.Get(), 1.5f);
    g->AddRing(nullptr, nullptr, 0.75f);
    ASSERT_TRUE(g->AddDependence(0, 1, -1.0f));
    // Ring 7 does not exist, yet the dependence is kept and written out as I32(7).
    ASSERT_TRUE(g->AddDependence(0, 7, 2.5f));
    g->RecalcGameRect();
    g->SetSolved(true);
    const std::string base = BasePart(LOTID_GameDependentRings, D::kFlags, D::kAvailableFlags);
    const std::string rings = I32(2) +
                              // ring 0: angle, both pictures, two dependences
                              F32(1.5f) + I32(1) + GeometryBytes(*outer) + I32(1) + GeometryBytes(*inner) + I32(2) +
                              I32(1) + F32(-1.0f) + I32(7) + F32(2.5f) +
                              // ring 1: no pictures, no dependences
                              F32(0.75f) + I32(0) + I32(0) + I32(0);
    // The collision rect, with its last value 1, and a final byte follow the rings.
    const std::string golden = base + DependentRingsPart(rings, Rect(-9, -8, 7, 6, 1) + Byte(1));
    EXPECT_EQ(WriteWhole(*g), golden);

    // Starts at -1 so that the expectation of 0 shows ReadWhole wrote the count of bytes left.
    int64_t left = -1;
    auto read = ReadWhole(golden, &left, m_holder.Get());
    auto* r = dynamic_cast<D*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->GetRingCount(), 2);
    EXPECT_EQ(r->RingNormal(1), nullptr);
    EXPECT_EQ(*r->RingAngle(1), 0.75f);
    EXPECT_TRUE(r->IsSolved());
    // The real Z comes from m_vPos.z, set to 3.
    EXPECT_EQ(r->GetRealZ(), 3.0f);
    EXPECT_EQ(WriteWhole(*r), golden);
    // Any version word reads the same fields.
    std::string other = golden;
    // Overwrites the four bytes right after the base part, which hold the version word; the copy
    // still writes back as the version 1 golden.
    other.replace(base.size(), 4, I32(9));
    auto again = ReadWhole(other, &left, m_holder.Get());
    ASSERT_NE(again.Get(), nullptr);
    EXPECT_EQ(WriteWhole(*again), golden);
}

TEST_F(DependentRings, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto g = MakeCounting<D>();
    g->m_vPos = {kCx, kCy, 0};
    g->AddRing(Square(m_holder.Get(), 50).Get(), Square(m_holder.Get(), 50).Get(), 0.5f);
    g->AddRing(nullptr, nullptr, 1.0f);
    g->AddDependence(0, 1, -1.0f);
    g->RecalcGameRect();
    const std::string valid = WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 200;
    // The valid record holds two rings, one with both pictures, and a dependence from ring 0 to
    // ring 1, so damage reaches every ring field.
    limits.denseInts = 0;
    limits.intPositions = 200;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes, nullptr, m_holder.Get());
        auto* r = dynamic_cast<D*>(read.Get());
        // Copies that fail to read give null and are skipped. Every copy that does read must then
        // survive a click, a drag, a reset, a sort, a draw and a skip, and still write a non-empty
        // record.
        if (!r)
            continue;
        // 45 right of the centre lies inside the 50 square of ring 0.
        DependentClick(*r, kCx + 45, kCy);
        r->OnMouseMove(kCx, kCy - 45, 0);
        r->OnMouseLBtnDown(kCx, kCy - 45, 1);
        r->OnMouseMove(kCx + 9, kCy - 45, 1);
        r->OnMouseLBtnUp(kCx + 9, kCy - 45, 0);
        r->ResetGame();
        r->SortRingsByName();
        r->Draw(m_holder.Get());
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
