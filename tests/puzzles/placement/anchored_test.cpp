// The anchored pieces puzzle: picks, drops (by a second click or by the
// release of a drag), swaps and leaves as a player makes them, the anchor
// types, the skip, the editor table, and its record against golden bytes
// written by hand and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "puzzles/placement/anchored_puzzle.h"
#include "support/damaged_input.h"
#include "placement_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using L = CGLogicPuzzleLevelObject;
using AnchoredElem = CGLogicPuzzleElement;

// Adds a piece whose picture sits at home and whose start offset is start. The list adopts the
// element, and the returned pointer is only borrowed for further setup.
AnchoredElem* AnchoredAddPiece(L& l, float w, float h, CGVector3 home, CGVector3 start, bool drag = true)
{
    auto* e = new AnchoredElem();
    AssignRef(e->m_pGeometry, Piece(w, h, home).Get());
    e->m_vDefaultPos = start;
    // Passing false makes a fixed piece, which clicks never move.
    e->m_blDrag = drag;
    l.m_arrPuzzle.Adopt(e);
    return e;
}

// Two movable 40 x 40 pieces with slots at (100, 100) and (200, 100),
// starting 200 lower, and a fixed one at (450, 300); started.
template <class T = L>
CRefPtr<T> AnchoredBoard()
{
    // Reset, called after the pieces are added, builds the slots from their homes and puts each
    // movable piece at its start, (100, 300) and (200, 300). The fixed piece keeps a zero offset.
    auto l = CRefPtr<T>::Adopt(new T());
    l->m_rcGame.Set(0, 0, 600, 400, 0);
    AnchoredAddPiece(*l, 40, 40, {100, 100, 0}, {0, 200, 0});
    AnchoredAddPiece(*l, 40, 40, {200, 100, 0}, {0, 200, 0});
    AnchoredAddPiece(*l, 40, 40, {450, 300, 0}, {}, false);
    l->Reset();
    return l;
}

// Down and Up press and release the button at a point the pointer moves to first.
enum class AnchoredOp { Click, Move, Leave, Skip, Down, Up };
// Coordinates default to 0 for steps that ignore them, such as Skip.
struct AnchoredStep {
    AnchoredOp op;
    float x = 0, y = 0;
};

void AnchoredPlay(L& l, const std::vector<AnchoredStep>& steps)
{
    for (const AnchoredStep& s : steps) {
        switch (s.op) {
        // A click moves, presses and releases at one point, so its release can never count as a
        // drag.
        case AnchoredOp::Click:
            l.OnMouseMove(s.x, s.y, 0);
            l.OnMouseLBtnDown(s.x, s.y, 1);
            l.OnMouseLBtnUp(s.x, s.y, 0);
            break;
        case AnchoredOp::Move: l.OnMouseMove(s.x, s.y, 0); break;
        case AnchoredOp::Leave: l.OnMouseLeave(s.x, s.y, 0); break;
        case AnchoredOp::Skip: l.SkipGame(); break;
        case AnchoredOp::Down:
            l.OnMouseMove(s.x, s.y, 0);
            l.OnMouseLBtnDown(s.x, s.y, 1);
            break;
        case AnchoredOp::Up:
            l.OnMouseMove(s.x, s.y, 0);
            l.OnMouseLBtnUp(s.x, s.y, 0);
            break;
        }
    }
}

// want0 and want1 are offsets from each piece's home. remaining is GetRemaining, which is 2 at the
// start for the two movable pieces. held is the carried piece's index or -1, and signals counts
// solve reports.
struct Case {
    const char* name;
    std::vector<AnchoredStep> steps;
    CGVector3 want0, want1;
    bool placed0, placed1;
    int32_t remaining, held, signals;
};

TEST_F(PlacementTest, AnchoredStepsPickDropSwapAndLeaveAsAPlayerSeesThem)
{
    // Piece 0 starts at (100, 300), piece 1 at (200, 300).
    const CGVector3 start{0, 200, 0};
    // The epsilon cases pin the slot test. (109, 91) is 9 off on each axis and finds the slot even
    // though its distance is about 12.7, while (110, 100), 10 off on x, does not, so the bound is
    // per axis and excludes equality. In the slip case, pressed at (100, 300) and released at
    // (104, 303), the piece stays carried at its start plus the pointer's move, (4, 203, 0). A
    // carried piece's offset is the pointer minus its home, as (250, 250) - (200, 100) = (50, 150)
    // shows.
    const Case cases[] = {
        {"a drop into its own slot places it", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 100, 100}}, {}, start, true,
         false, 1, -1, 0},
        {"one unit inside epsilon finds the slot", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 109, 91}}, {}, start, true,
         false, 1, -1, 0},
        {"exactly epsilon away returns the piece to its start", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 110, 100}},
         start, start, false, false, 2, -1, 0},
        {"a drop into another's slot takes it unplaced and lifts the other",
         {{AnchoredOp::Click, 200, 300}, {AnchoredOp::Click, 200, 100}, {AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 200, 100}},
         {100, 0, 0}, {}, false, false, 2, 1, 0},
        {"the swap carried on into the free slot", 
         {{AnchoredOp::Click, 200, 300}, {AnchoredOp::Click, 200, 100}, {AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 200, 100},
          {AnchoredOp::Move, 100, 100}, {AnchoredOp::Click, 100, 100}},
         {100, 0, 0}, {-100, 0, 0}, false, false, 2, -1, 0},
        {"swapped back, both home, solved",
         {{AnchoredOp::Click, 200, 300}, {AnchoredOp::Click, 200, 100}, {AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 200, 100},
          {AnchoredOp::Click, 100, 100}, {AnchoredOp::Click, 200, 100}, {AnchoredOp::Click, 100, 100}, {AnchoredOp::Click, 200, 100}},
         {}, {}, true, true, 0, -1, 1},
        {"a placed piece clicked is lifted and counted again", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Click, 100, 100},
         {AnchoredOp::Click, 100, 100}}, {}, start, false, false, 2, 0, 0},
        {"a fixed piece never moves", {{AnchoredOp::Click, 450, 300}, {AnchoredOp::Move, 300, 200}, {AnchoredOp::Click, 300, 200}}, start,
         start, false, false, 2, -1, 0},
        {"leaving near a slot keeps the piece there unplaced", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Move, 105, 100},
         {AnchoredOp::Leave}}, {5, 0, 0}, start, false, false, 2, -1, 0},
        {"leaving away from every slot sends it to its start", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Move, 150, 200},
         {AnchoredOp::Leave}}, start, start, false, false, 2, -1, 0},
        {"a skip while holding leaves the piece on the pointer", {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Skip},
         {AnchoredOp::Move, 300, 200}, {AnchoredOp::Click, 100, 100}}, {0, -200, 0}, {}, true, true, 0, 0, 1},
        {"after a skip, leaving sends the held piece to its start, still placed", {{AnchoredOp::Click, 100, 300},
         {AnchoredOp::Skip}, {AnchoredOp::Move, 300, 200}, {AnchoredOp::Leave}}, start, {}, true, true, 0, -1, 1},
        // A drag (press, move, release) drops on the release as a second click would.
        {"a piece dragged into its own slot is placed on the release", {{AnchoredOp::Down, 100, 300},
         {AnchoredOp::Move, 100, 200}, {AnchoredOp::Up, 100, 100}}, {}, start, true, false, 1, -1, 0},
        {"a piece dragged away from every slot goes back to its start on the release", {{AnchoredOp::Down, 100, 300},
         {AnchoredOp::Up, 150, 200}}, start, start, false, false, 2, -1, 0},
        {"a piece dragged into another's slot lifts the other, which stays on the pointer",
         {{AnchoredOp::Click, 200, 300}, {AnchoredOp::Click, 200, 100}, {AnchoredOp::Down, 100, 300}, {AnchoredOp::Up, 200, 100},
          {AnchoredOp::Move, 210, 150}}, {100, 0, 0}, {10, 50, 0}, false, false, 2, 1, 0},
        {"a release within a slip of the press is a click: the piece stays carried",
         {{AnchoredOp::Down, 100, 300}, {AnchoredOp::Up, 104, 303}}, {4, 203, 0}, start, false, false, 2, 0, 0},
        {"the release after a drop by a second press drops nothing more",
         {{AnchoredOp::Click, 100, 300}, {AnchoredOp::Down, 100, 100}, {AnchoredOp::Up, 200, 300}, {AnchoredOp::Click, 200, 300},
          {AnchoredOp::Move, 250, 250}}, {}, {50, 150, 0}, true, false, 1, 1, 0},
    };
    // Each case starts from a fresh board with a signal counter, so neither steps nor counts carry
    // over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = AnchoredBoard<Counting<L>>();
        AnchoredPlay(*l, c.steps);
        EXPECT_EQ(l->GetPiece(0)->m_vOffset, c.want0);
        EXPECT_EQ(l->GetPiece(1)->m_vOffset, c.want1);
        // The fixed piece must stay at a zero offset in every case.
        EXPECT_EQ(l->GetPiece(2)->m_vOffset, CGVector3{});
        EXPECT_EQ(l->GetPiece(0)->m_blPlaced, c.placed0);
        EXPECT_EQ(l->GetPiece(1)->m_blPlaced, c.placed1);
        EXPECT_EQ(l->GetRemaining(), c.remaining);
        EXPECT_EQ(l->GetHeldIndex(), c.held);
        EXPECT_EQ(l->m_nSolvedSignals, c.signals);
        // The level's click rules see the puzzle while pieces remain.
        EXPECT_EQ(l->IsUIActive(), c.remaining == 0);
        // Every slot's occupant names a piece whose slot field names it back.
        for (int32_t s = 0; s < static_cast<int32_t>(l->GetSlots().size()); ++s) {
            const int32_t q = l->GetSlots()[static_cast<size_t>(s)].nOccupant;
            if (q >= 0) {
                EXPECT_EQ(l->GetPiece(q)->m_nSlot, s);
            }
        }
    }
}

// Both pieces are 40 wide with homes at y = 100, and the second is 80 tall. Center-top puts each
// slot at the middle of the top edge, 100 - 20 = 80 and 100 - 40 = 60, while center keeps both
// slots at 100.
TEST_F(PlacementTest, AnchoredCenterTopPairsPiecesOfTwoSizesByTheirTopEdges)
{
    for (int32_t type : {kAnchorCenterTop, kAnchorCenter}) {
        SCOPED_TRACE(type);
        auto l = CRefPtr<L>::Adopt(new L());
        l->m_rcGame.Set(0, 0, 600, 400, 0);
        l->m_nAnchorType = type;
        AnchoredAddPiece(*l, 40, 40, {100, 100, 0}, {0, 200, 0});
        AnchoredAddPiece(*l, 40, 80, {200, 100, 0}, {0, 200, 0});
        l->Reset();
        ASSERT_EQ(l->GetSlots().size(), 2u);
        EXPECT_FLOAT_EQ(l->GetSlots()[0].y, type == kAnchorCenterTop ? 80.0f : 100.0f);
        EXPECT_FLOAT_EQ(l->GetSlots()[1].y, type == kAnchorCenterTop ? 60.0f : 100.0f);
        // The tall piece's centre at (100, 120): its top edge's middle on the small piece's slot.
        l->OnMouseLBtnDown(200, 300, 1);
        l->OnMouseMove(100, 120, 0);
        l->OnMouseLBtnDown(100, 120, 1);
        if (type == kAnchorCenterTop) {
            EXPECT_EQ(l->GetSlots()[0].nOccupant, 1);
            EXPECT_EQ(l->GetPiece(1)->m_vOffset, (CGVector3{-100, 20, 0}));
        } else {
            EXPECT_EQ(l->GetSlots()[0].nOccupant, -1);  // 20 below the centre slot: none near
            // With no slot near, the drop returns the tall piece to its start offset.
            EXPECT_EQ(l->GetPiece(1)->m_vOffset, (CGVector3{0, 200, 0}));
        }
    }
    // The points of the five types on bounds 40 wide and 80 tall.
    CGRect b;
    b.Set(0, 0, 40, 80, 0);
    // On bounds 80 tall, the five types give offsets stepping by 20 from -40 to 40. A type outside
    // 0 to 4 gives 0.
    const float drops[] = {-40, -20, 0, 20, 40};
    for (int32_t t = 0; t < 5; ++t)
        EXPECT_FLOAT_EQ(AnchorDrop(t, b), drops[t]) << t;
    EXPECT_FLOAT_EQ(AnchorDrop(9, b), 0.0f);
}

TEST_F(PlacementTest, AnchoredEditingModeMovesTheStartAndTheCommandsAreTaken)
{
    auto l = AnchoredBoard<Counting<L>>();
    l->m_blEditingMode = true;
    // In editing mode, a press, move and release at the start drags the start itself. The move of
    // (30, 20) turns (0, 200) into (30, 220), the offset follows, and nothing is left held.
    l->OnMouseLBtnDown(100, 300, 1);
    l->OnMouseMove(130, 320, 0);
    EXPECT_TRUE(l->OnMouseLBtnUp(130, 320, 0));
    EXPECT_EQ(l->GetPiece(0)->m_vDefaultPos, (CGVector3{30, 220, 0}));
    EXPECT_EQ(l->GetPiece(0)->m_vOffset, (CGVector3{30, 220, 0}));
    EXPECT_EQ(l->GetHeldIndex(), -1);

    // Each event goes to a fresh board. skip_btn and command 13 solve with one report and no
    // pieces remaining, while reset is taken as processed but leaves both counts as they were.
    for (auto [event, skips] : {std::pair{Words(u"skip_btn"), true}, {Words(u"reset"), false}, {Command(13), true}}) {
        auto p = AnchoredBoard<Counting<L>>();
        p->OnEvent(event.Get());
        EXPECT_TRUE(event->IsProcessed());
        EXPECT_EQ(p->m_nSolvedSignals, skips ? 1 : 0);
        EXPECT_EQ(p->GetRemaining(), skips ? 0 : 2);
    }
    // Taking the drag flag away through the editor zeroes the start.
    CEditParamValue v;
    v.SetBool(false);
    // Clearing m_blDrag through the element's own parameters also zeroes its start offset.
    ASSERT_TRUE(l->GetPiece(0)->SetParamValue(u"m_blDrag", v));
    EXPECT_EQ(l->GetPiece(0)->m_vDefaultPos, CGVector3{});
}

TEST_F(PlacementTest, AnchoredEditorTable)
{
    auto l = AnchoredBoard();
    // The class ids, and the 36 inherited parameters ahead of the puzzle's 15, are pinned exactly.
    EXPECT_EQ(l->GetClassID(), 1039);
    EXPECT_EQ(l->GetParamCount(), 36 + 15);
    const char16_t* names[] = {u"Logic Puzzle Level Object", u"m_blEditingMode", u"m_vPos", u"m_rcGame",
                               u"m_nAnchorType", u"m_dwWrongElementColor", u"m_dwOnOwnPlaceElementColor",
                               u"m_fPosEpsilon", u"m_pPSEffect", u"m_strSndFilename", u"m_arrPuzzle", u"m_btnInit",
                               u"m_btnSkip", u"m_btnZoroDefPos", u"__Logic Puzzle Level Object"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(std::u16string(l->GetParamName(36 + i)), names[i]) << i;
    EXPECT_EQ(l->GetParamType(u"m_nAnchorType"), nEPT_Enum);
    EXPECT_EQ(std::u16string(l->GetParamCaption(u"m_arrPuzzle")), u"Puzzle's Array");
    EXPECT_EQ(l->GetEnumCount(u"m_nAnchorType"), 5);
    EXPECT_EQ(std::u16string(l->GetEnumNames(u"m_nAnchorType")[0]), u"Center-Top");
    EXPECT_EQ(l->GetParamEditFlags(u"m_pPSEffect"), 1);
    CEditParamValue v;
    v.SetInt(kAnchorRightCenter);
    ASSERT_TRUE(l->SetParamValue(u"m_nAnchorType", v));
    EXPECT_EQ(l->m_nAnchorType, kAnchorRightCenter);
    AnchoredElem* e = l->GetPiece(0);
    EXPECT_EQ(e->GetClassID(), 1038);
    EXPECT_EQ(e->GetParamCount(), 3);
    EXPECT_EQ(std::u16string(e->GetParamName(0)), u"m_vDefaultPos");
    EXPECT_EQ(e->GetParamEditFlags(u"m_pGeometry"), 0x300);
}

// ---- record

CRefPtr<L> AnchoredRecorded()
{
    auto l = CRefPtr<L>::Adopt(new L());
    l->SetName(u"anc");
    l->m_vPos = {10, 20, 3};
    l->m_rcGame.Set(0, 0, 600, 400, 1);
    l->m_dwOnOwnPlaceElementColor = 0xFF00FF00u;
    l->m_dwWrongElementColor = 0xFFFF0000u;
    l->m_fPosEpsilon = 12;
    // Centre-bottom puts the single slot at the middle of the bottom edge: home y 100 plus half of
    // 40 gives (100, 120).
    l->m_nAnchorType = kAnchorCenterBottom;
    l->m_strSndFilename.Assign(u"drop");
    AnchoredAddPiece(*l, 40, 40, {100, 100, 0}, {0, 200, 0});
    // An entry without a picture keeps its place in the list and the state block.
    l->m_arrPuzzle.Adopt(new AnchoredElem());
    l->Reset();
    l->OnMouseLBtnDown(110, 320, 1);  // piece 0 picked up at its start
    l->OnMouseMove(110, 120, 0);
    l->OnMouseLBtnDown(110, 120, 1);  // and dropped home
    return l;
}

std::string AnchoredPart(const std::string& geometry)
{
    // The piece count of 2 includes the entry without a picture. Piece 0's picture bytes come from
    // GeometryBytes, so the test does not spell them out.
    return I32(1) + Str(u"anc") + Vec3(10, 20, 3) + Rect(0, 0, 600, 400, 1) + I32(0xFF00FF00) + I32(0xFFFF0000) +
           F32(12) + I32(kAnchorCenterBottom) + I32(0) + Str(u"drop") + I32(2) +
           // piece 0: its picture, start, drag flag; piece 1: no picture
           I32(1) + geometry + Vec3(0, 200, 0) + I32(1) + I32(0) +
           // game state: offsets, placed flags and slots; one slot at the bottom edge's middle
           Vec3(0, 0, 0) + I32(1) + I32(0) + Vec3(0, 0, 0) + I32(0) + I32(-1) + I32(1) + Vec3(100, 120, 0) + I32(0) +
           I32(0);
}

TEST_F(PlacementTest, AnchoredRecordIsTheHandWrittenBytesBothWays)
{
    auto l = AnchoredRecorded();
    ASSERT_EQ(l->GetRemaining(), 0);
    // The solved bits the drop set are in the base part.
    const std::string want = BasePart(LOTID_LogicPuzzle, L::kFlags | kSolvedStateBits, L::kAvailableFlags) +
                             AnchoredPart(GeometryBytes(*l->GetPiece(0)->m_pGeometry));
    EXPECT_EQ(WriteWhole(*l), want);
    int64_t left = -1;
    // The reader must consume the whole record, leaving 0 bytes.
    auto read = ReadHeld(want, &left);
    auto* r = dynamic_cast<L*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->GetPieceCount(), 2);
    // The pictureless entry reads back without geometry, and the single slot is kept.
    EXPECT_EQ(r->GetPiece(1)->m_pGeometry, nullptr);
    EXPECT_TRUE(r->GetPiece(0)->m_blPlaced);
    EXPECT_EQ(r->GetSlots().size(), 1u);
    // Writing the read puzzle reproduces the input byte for byte.
    EXPECT_EQ(WriteWhole(*r), want);
    // Resumed solved: a click is kept by the puzzle, and lifts nothing.
    EXPECT_FALSE(r->OnMouseLBtnDown(110, 120, 1));
    EXPECT_TRUE(r->IsUIActive());
}

TEST_F(PlacementTest, AnchoredDamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto l = AnchoredRecorded();
    const std::string valid = WriteWhole(*l);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<L*>(read.Get());
        if (!r)
            continue;
        // Whatever slots and occupants it holds, the puzzle plays and writes itself again.
        for (int k = 0; k < 2; ++k) {
            r->OnMouseLBtnDown(110, 120, 1);
            r->OnMouseMove(110, 320, 0);
            r->OnMouseLBtnDown(110, 120, 1);
        }
        r->OnMouseLeave(0, 0, 0);
        // Reset, then a press at the start and one at home, pick and drop again from the rebuilt
        // state before the skip and the final write.
        r->Reset();
        r->OnMouseLBtnDown(110, 320, 1);
        r->OnMouseLBtnDown(110, 120, 1);
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
