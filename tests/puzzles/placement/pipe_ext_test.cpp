// The extended pipe puzzle: clicks as a player makes them (the first of two
// pieces in array order, symmetric pieces, the wrong count kept by entering
// and leaving a solved orientation), the direction a quarter turn goes, the
// shuffle that may leave it solved, the pieces' editor array and geometry,
// and its record against golden bytes written by hand and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "puzzles/placement/pipe_ext_puzzle.h"
#include "support/damaged_input.h"
#include "turned_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using X = CGGamePipeExtLevelObject;
using PipeExtElem = CGGamePipeExtLevelObject::CGPipeElement;
using Turns = std::vector<int32_t>;

// The corner is m_vPos (100, 100) plus m_rcGame's left/top (10, 20). Every click point below is
// built from it.
constexpr float kPipeExtCornerX = 110, kPipeExtCornerY = 120;

// The array adopts the piece. The raw pointer is returned only so a test can adjust rotation or
// symmetry afterwards.
PipeExtElem* PipeExtAddPiece(X& x, CGExpSimpleGeometryR* geometry, bool symmetric = false)
{
    auto* e = new PipeExtElem();
    AssignRef(e->m_pGeometry, geometry);
    e->m_blSymmetry = symmetric;
    x.m_arrPuzzle.Adopt(e);
    return e;
}

// Four pieces at the corner (110, 120): a plain square at (50, 50), a
// symmetric one at (150, 50) at depth 0.8, a plain one at (170, 50) at
// depth 0.1 overlapping it over x 150..170, and one without a picture.
// The solved bits available.
template <class T = X>
CRefPtr<T> PipeExtBoard()
{
    auto x = CRefPtr<T>::Adopt(new T());
    x->m_vPos = {100, 100, 3};
    x->m_rcGame.Set(10, 20, 410, 220, 0);
    // With the solved bits available, reaching solved sets them in m_nFlags, which is what
    // PipeExtSolved reads.
    x->m_nAvailableFlags |= kSolvedStateBits;
    PipeExtAddPiece(*x, Box(-20, -20, 20, 20, {50, 50, 0.5f}).Get());
    PipeExtAddPiece(*x, Box(-20, -20, 20, 20, {150, 50, 0.8f}).Get(), true);
    PipeExtAddPiece(*x, Box(-20, -20, 20, 20, {170, 50, 0.1f}).Get());
    // A piece with no geometry can never be hit by a click, but it still counts in the piece list
    // and the record.
    PipeExtAddPiece(*x, nullptr);
    return x;
}

Turns TurnsOf(const X& x)
{
    Turns t;
    for (int32_t i = 0; i < x.GetPieceCount(); ++i)
        t.push_back(x.GetPiece(i)->m_nRotation);
    return t;
}

// Rotations and the wrong count are set directly and independently, with no recount. A case can
// therefore start from any state, including a count of 0 beside unsolved pieces.
void SetTurns(X& x, const Turns& t, int32_t wrong)
{
    for (size_t i = 0; i < t.size(); ++i)
        x.GetPiece(static_cast<int32_t>(i))->m_nRotation = t[i];
    x.SetWrongCount(wrong);
}

bool PipeExtSolved(const X& x) { return (x.m_nFlags & kSolvedStateBits) == kSolvedStateBits; }

CGVector2 PipeExtLocal(float x, float y) { return {kPipeExtCornerX + x, kPipeExtCornerY + y}; }
// Piece 1 spans x 130..170 and piece 2 spans 150..190. So 135 hits only piece 1, 160 hits both,
// 185 hits only piece 2, and (300, 150) hits nothing.
const CGVector2 kPipeExtOnPiece0 = PipeExtLocal(50, 50), kPipeExtOnSymmetric = PipeExtLocal(135, 50), kPipeExtOnBoth = PipeExtLocal(160, 50),
                kPipeExtOnPiece2 = PipeExtLocal(185, 50), kPipeExtOnNone = PipeExtLocal(300, 150);

struct PipeExtClickCase {
    const char* name;
    Turns start;
    int32_t wrong;
    std::vector<CGVector2> clicks;
    Turns want;
    int32_t wantWrong;
    // Counts presses whose OnMouseLBtnDown returned true.
    int wantTaken;
    // Counts solved signals, as recorded by the Reporting wrapper.
    int wantSignals;
};

TEST_F(PlacementTest, PipeExtClicksTurnTheFirstPieceAndKeepTheWrongCountByEnteringAndLeavingSolved)
{
    // Worked examples. Three clicks take piece 0 from 1 to 2, 3, then 0, and the count drops from
    // 1 to 0 only on the last click. Four clicks on piece 2 take it 0, 1, 2, 3, 0 while the count
    // goes 1, 2, 2, 2, 1. A symmetric piece counts as solved at 2, so from 1 one click solves it
    // and the next makes it wrong again. A stored 7 steps to 0 and a stored -1 steps to 0.
    const PipeExtClickCase cases[] = {
        {"a level stored with wrong count 0 takes no click", {1, 1, 3, 2}, 0, {kPipeExtOnPiece0}, {1, 1, 3, 2}, 0, 0, 0},
        {"a quarter turn on, not yet home", {1, 0, 0, 0}, 1, {kPipeExtOnPiece0}, {2, 0, 0, 0}, 1, 1, 0},
        {"three turns bring it home and solve", {1, 0, 0, 0}, 1, {kPipeExtOnPiece0, kPipeExtOnPiece0, kPipeExtOnPiece0}, {0, 0, 0, 0}, 0,
         3, 1},
        {"four clicks bring a piece back where it started", {1, 0, 0, 0}, 1,
         {kPipeExtOnPiece2, kPipeExtOnPiece2, kPipeExtOnPiece2, kPipeExtOnPiece2}, {1, 0, 0, 0}, 1, 4, 0},
        {"a symmetric piece at rotation 1 is solved after one click", {0, 1, 0, 0}, 1, {kPipeExtOnSymmetric},
         {0, 2, 0, 0}, 0, 1, 1},
        {"and wrong again after the next", {1, 1, 0, 0}, 2, {kPipeExtOnSymmetric, kPipeExtOnSymmetric}, {1, 3, 0, 0}, 2, 2, 0},
        {"of two overlapping pieces the earlier turns, though farther", {1, 0, 0, 0}, 1, {kPipeExtOnBoth}, {1, 1, 0, 0}, 2,
         1, 0},
        {"a click on no piece (nor on the one without a picture) is not taken", {1, 0, 0, 0}, 1, {kPipeExtOnNone},
         {1, 0, 0, 0}, 1, 0, 0},
        {"a rotation stored past 3 wraps home", {7, 0, 0, 0}, 1, {kPipeExtOnPiece0}, {0, 0, 0, 0}, 0, 1, 1},
        {"a negative rotation climbs home", {-1, 0, 0, 0}, 1, {kPipeExtOnPiece0}, {0, 0, 0, 0}, 0, 1, 1},
    };
    for (const PipeExtClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reporting records the solved signals that the last check reads.
        auto x = PipeExtBoard<Reporting<X>>();
        SetTurns(*x, c.start, c.wrong);
        int taken = 0;
        for (const CGVector2& at : c.clicks)
            taken += x->OnMouseLBtnDown(at.x, at.y, 1) ? 1 : 0;
        EXPECT_EQ(TurnsOf(*x), c.want);
        EXPECT_EQ(x->GetWrongCount(), c.wantWrong);
        EXPECT_EQ(taken, c.wantTaken);
        EXPECT_EQ(x->SolvedSignals(), c.wantSignals);
        EXPECT_EQ(PipeExtSolved(*x), c.wantSignals > 0);
    }
}

// A 40 x 10 bar reaching right from (100, 100). Each rotation moves the point that hits it: right,
// up (y runs downwards), left, then down.
TEST_F(PlacementTest, APipeExtQuarterTurnGoesCounterClockwiseOnTheScreen)
{
    auto x = CRefPtr<X>::Adopt(new X());
    x->m_rcGame.Set(0, 0, 400, 400, 0);
    PipeExtElem* bar = PipeExtAddPiece(*x, Box(0, -5, 40, 5, {100, 100, 0}).Get());
    EXPECT_EQ(x->PieceAt(130, 100), 0);
    bar->m_nRotation = 1;
    EXPECT_EQ(x->PieceAt(100, 70), 0);
    // At rotation 1 the bar no longer reaches below its origin.
    EXPECT_EQ(x->PieceAt(100, 130), -1);
    bar->m_nRotation = 2;
    EXPECT_EQ(x->PieceAt(70, 100), 0);
    bar->m_nRotation = 3;
    EXPECT_EQ(x->PieceAt(100, 130), 0);
}

TEST_F(PlacementTest, APipeExtShuffleCountsTheUnsolvedPiecesAndMayLeaveThePuzzleSolved)
{
    for (uint32_t seed : {1u, 2u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto x = PipeExtBoard();
        x->Reset();
        // The shuffle's count equals a fresh recount. Unlike the plain pipe, it may leave any
        // piece at rotation 0.
        EXPECT_EQ(x->GetWrongCount(), x->CountWrong());
        for (int32_t turn : TurnsOf(*x)) {
            EXPECT_GE(turn, 0);
            EXPECT_LE(turn, 3);
        }
    }
    // A one-piece puzzle that a shuffle leaves at rotation 0 takes no click
    // and signals nothing until the skip.
    bool found = false;
    // Searches seeds for a shuffle that happens to leave the single piece at 0, and expects one
    // within 63 seeds.
    for (uint32_t seed = 1; seed < 64 && !found; ++seed) {
        SeedRandom(seed);
        auto x = CRefPtr<Reporting<X>>::Adopt(new Reporting<X>());
        x->m_rcGame.Set(0, 0, 400, 400, 0);
        x->m_nAvailableFlags |= kSolvedStateBits;
        PipeExtAddPiece(*x, Box(-20, -20, 20, 20, {50, 50, 0}).Get());
        x->Reset();
        if (x->GetPiece(0)->m_nRotation != 0)
            continue;
        found = true;
        EXPECT_EQ(x->GetWrongCount(), 0);
        // A count of 0 leaves the UI inactive, so the click is refused and no solved signal comes
        // until SkipGame.
        EXPECT_FALSE(x->IsUIActive());
        EXPECT_FALSE(x->OnMouseLBtnDown(50, 50, 1));
        EXPECT_EQ(x->SolvedSignals(), 0);
        x->SkipGame();
        EXPECT_EQ(x->SolvedSignals(), 1);
    }
    EXPECT_TRUE(found);
    // Ends on seed 1 whichever seed the search stopped at.
    SeedRandom(1);
}

TEST_F(PlacementTest, PipeExtSkipTurnsEveryPieceHomeSymmetricOnesToo)
{
    auto x = PipeExtBoard<Reporting<X>>();
    // The symmetric piece at 2 is already solved, yet the skip still turns it to 0.
    SetTurns(*x, {3, 2, 1, 1}, 3);
    x->OnEvent(Words(u"skip_btn").Get());
    EXPECT_EQ(TurnsOf(*x), (Turns{0, 0, 0, 0}));
    EXPECT_EQ(x->GetWrongCount(), 0);
    EXPECT_EQ(x->SolvedSignals(), 1);
    // Skipping an already solved puzzle reports again but with no new bits, FlagReport{0, 0}.
    x->OnEvent(Command(13).Get());
    EXPECT_EQ(x->m_arrReports.back(), (FlagReport{0, 0}));
    // "btn_skip" is not the skip word. It is marked processed but turns nothing, so the count
    // stays 1.
    auto other = Words(u"btn_skip");
    auto y = PipeExtBoard();
    SetTurns(*y, {1, 0, 0, 0}, 1);
    y->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(y->GetWrongCount(), 1);
}

TEST_F(PlacementTest, PipeExtEditorArrayAndPieceGeometry)
{
    auto x = PipeExtBoard();
    EXPECT_EQ(x->GetClassID(), 1037);
    EXPECT_EQ(std::u16string(x->GetName()), u"pipe_ext_");
    EXPECT_EQ(x->m_nCLSID, LOTID_GamePipeExt);
    // 36 inherited parameters, then the eight shown below from index 36.
    EXPECT_EQ(x->GetParamCount(), 36 + 8);
    const char16_t* names[] = {u"PipeExt Level Object", u"m_vPos",    u"m_rcGame",  u"m_arrPuzzle",
                               u"m_strSndFilename",     u"m_btnInit", u"m_btnSkip", u"__PipeExt Level Object"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::u16string(x->GetParamName(36 + i)), names[i]) << i;
    EXPECT_EQ(x->GetParamType(u"m_arrPuzzle"), nEPT_Array);
    EXPECT_EQ(std::u16string(x->GetParamCaption(u"m_arrPuzzle")), u"Puzzle Array");
    EXPECT_EQ(x->GetArrayElementType(u"m_arrPuzzle"), nEPT_Object);

    // Edits of the array leave the wrong count for the next shuffle or skip.
    SetTurns(*x, {1, 1, 0, 0}, 2);
    EXPECT_EQ(x->GetArraySize(u"m_arrPuzzle"), 4);
    const int added = x->AddArrayElement(u"m_arrPuzzle");
    // The new element goes at the end, index 4, with no geometry, no symmetry and rotation 0.
    EXPECT_EQ(added, 4);
    PipeExtElem* fresh = x->GetPiece(added);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_pGeometry, nullptr);
    EXPECT_FALSE(fresh->m_blSymmetry);
    EXPECT_EQ(fresh->m_nRotation, 0);
    EXPECT_TRUE(x->SwapArrayElements(u"m_arrPuzzle", 0, 4));
    // Index 5 is past the five elements, so the swap is refused.
    EXPECT_FALSE(x->SwapArrayElements(u"m_arrPuzzle", 0, 5));
    EXPECT_TRUE(x->RemoveArrayElement(u"m_arrPuzzle", 1));
    // After the removal four remain, so index 4 is now out of range.
    EXPECT_FALSE(x->RemoveArrayElement(u"m_arrPuzzle", 4));
    CEditParamValue v;
    EXPECT_TRUE(x->GetArrayElement(u"m_arrPuzzle", 0, v));
    EXPECT_FALSE(x->GetArrayElement(u"m_arrPuzzle", 4, v));
    // None of these edits touch the wrong count. It stays 2 until a shuffle or skip.
    EXPECT_EQ(x->GetWrongCount(), 2);
    EXPECT_TRUE(x->ClearArray(u"m_arrPuzzle"));
    EXPECT_EQ(x->GetPieceCount(), 0);
    EXPECT_EQ(x->GetWrongCount(), 2);

    // A piece's properties: the symmetry flag, and a geometry that must be drawable.
    auto e = CRefPtr<PipeExtElem>::Adopt(new PipeExtElem());
    EXPECT_EQ(e->GetClassID(), 0);
    EXPECT_EQ(e->GetParamCount(), 2);
    EXPECT_EQ(std::u16string(e->GetParamName(0)), u"m_blSymmetry");
    EXPECT_EQ(std::u16string(e->GetParamCaption(u"m_pGeometry")), u"Geometry");
    v.SetBool(true);
    ASSERT_TRUE(e->SetParamValue(u"m_blSymmetry", v));
    EXPECT_TRUE(e->m_blSymmetry);
    auto drawable = Box(-1, -1, 1, 1);
    v.SetObject(drawable.Get());
    // A drawable geometry is accepted and stored as the same object.
    ASSERT_TRUE(e->SetParamValue(u"m_pGeometry", v));
    EXPECT_EQ(e->m_pGeometry, drawable.Get());
    auto object = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    auto piece = CRefPtr<PipeExtElem>::Adopt(new PipeExtElem());
    for (CEditParams* foreign : {static_cast<CEditParams*>(object.Get()), static_cast<CEditParams*>(piece.Get())}) {
        v.SetObject(foreign);
        // A plain level object or another piece is refused, and the previous geometry is kept.
        EXPECT_FALSE(e->SetParamValue(u"m_pGeometry", v));
        EXPECT_EQ(e->m_pGeometry, drawable.Get());
    }
    v.SetObject(nullptr);
    // A null object is accepted and clears the geometry.
    ASSERT_TRUE(e->SetParamValue(u"m_pGeometry", v));
    EXPECT_EQ(e->m_pGeometry, nullptr);
}

// ---- record

CRefPtr<X> PipeExtRecorded()
{
    auto x = PipeExtBoard();
    x->SetName(u"ext");
    x->m_strSndFilename.Assign(u"click");
    // Drops the plain piece at (170, 50), leaving plain, symmetric and no picture.
    x->RemoveArrayElement(u"m_arrPuzzle", 2);
    // The count of 2 is consistent: plain at 1 is wrong, symmetric at 2 is solved, and the
    // pictureless piece at 3 is wrong.
    SetTurns(*x, {1, 2, 3}, 2);
    return x;
}

std::string PipeExtPart(int32_t wrong, const std::string& pieces, int32_t count)
{
    // Fields in record order: a leading 1, name, position, rectangle, sound file, wrong count,
    // piece count, then the pieces.
    return I32(1) + Str(u"ext") + Vec3(100, 100, 3) + Rect(10, 20, 410, 220, 0) + Str(u"click") + I32(wrong) +
           I32(count) + pieces;
}

// The available flags include the solved bits that PipeExtBoard adds.
std::string ExtBase() { return BasePart(LOTID_GamePipeExt, X::kFlags, X::kAvailableFlags | kSolvedStateBits); }

TEST_F(PlacementTest, PipeExtRecordIsTheHandWrittenBytesBothWaysAndKeepsPiecesWithoutGeometry)
{
    auto x = PipeExtRecorded();
    const std::string g0 = GeometryBytes(*x->GetPiece(0)->m_pGeometry);
    const std::string g1 = GeometryBytes(*x->GetPiece(1)->m_pGeometry);
    // Plain at 1, symmetric at 2, no picture at 3.
    const std::string pieces =
        I32(1) + g0 + I32(1) + Byte(0) + I32(1) + g1 + I32(2) + Byte(1) + I32(0) + I32(3) + Byte(0);
    const std::string golden = ExtBase() + PipeExtPart(2, pieces, 3);
    // The same bytes are checked both ways: written from the built puzzle, then read and written
    // again.
    EXPECT_EQ(WriteWhole(*x), golden);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<X*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->GetPieceCount(), 3);
    EXPECT_EQ(TurnsOf(*r), (Turns{1, 2, 3}));
    EXPECT_TRUE(r->GetPiece(1)->m_blSymmetry);
    EXPECT_EQ(r->GetPiece(2)->m_pGeometry, nullptr);
    EXPECT_EQ(r->GetWrongCount(), 2);
    EXPECT_EQ(WriteWhole(*r), golden);
    // A wrong count a record cannot hold is counted again.
    for (int32_t stored : {-2, 4}) {
        auto again = ReadHeld(ExtBase() + PipeExtPart(stored, pieces, 3));
        auto* a = dynamic_cast<X*>(again.Get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetWrongCount(), 2) << stored;
    }
}

TEST_F(PlacementTest, PipeExtDamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = WriteWhole(*PipeExtRecorded());
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<X*>(read.Get());
        if (!r)
            continue;
        // Clicks land on whatever pieces the damaged read left, before and after a reset. The test
        // only requires that the puzzle still writes a non-empty record.
        for (const CGVector2& at : {kPipeExtOnPiece0, kPipeExtOnBoth, kPipeExtOnPiece2, kPipeExtOnSymmetric})
            r->OnMouseLBtnDown(at.x, at.y, 1);
        r->Reset();
        r->OnMouseLBtnDown(kPipeExtOnPiece0.x, kPipeExtOnPiece0.y, 1);
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
