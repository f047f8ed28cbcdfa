// The jigsaw: drags, drops, locks and turns as a player makes them, the
// depth order, the seeded scatter, the commands, the editor table, and its
// record against golden bytes written by hand, older versions and damaged
// copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "puzzles/placement/jigsaw_puzzle.h"
#include "support/damaged_input.h"
#include "placement_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using J = CGPuzzleLevelObject;
using JigsawPiece = J::CGPuzzleElement;

// The board: origin (100, 50), a 400 x 300 game rectangle; piece A (40 x 40)
// at home (60, 60) depth 0.2, piece B (60 x 20) at home (200, 100) depth 0.8.
template <class T = J>
CRefPtr<T> JigsawBoard()
{
    auto j = CRefPtr<T>::Adopt(new T());
    // The origin shifts every home onto the screen, so a piece's anchor is pressed at origin plus
    // home plus offset: A's (60, 60) lands at (160, 110) and B's (200, 100) at (300, 150).
    j->m_vPos = {100, 50, 0};
    j->m_rcGame.Set(0, 0, 400, 300, 0);
    // The z of each home becomes the piece's starting depth (0.2 for A, 0.8 for B), which the
    // depth tests start from.
    for (auto [w, h, home] : {std::tuple{40.0f, 40.0f, CGVector3{60, 60, 0.2f}}, {60.0f, 20.0f, CGVector3{200, 100, 0.8f}}}) {
        auto* e = new JigsawPiece();
        AssignRef(e->m_pGeometry, Piece(w, h, home).Get());
        j->m_arrPuzzle.Adopt(e);
    }
    // The board is never Reset here, because a Reset would scatter the pieces while random
    // placement is on. The count of unplaced pieces is therefore set by hand, and both pieces stay
    // at home with zero offsets.
    j->SetRemaining(2);
    return j;
}

// Pieces are found by their home x rather than by index, because right clicks, pick-ups and locks
// reorder the array into drawing order.
JigsawPiece* A(const J& j) { return j.GetPiece(0)->HomeAnchor().x == 60 ? j.GetPiece(0) : j.GetPiece(1); }
JigsawPiece* B(const J& j) { return j.GetPiece(0)->HomeAnchor().x == 200 ? j.GetPiece(0) : j.GetPiece(1); }

// One value per mouse handler, so a case can spell out a player's input as data.
enum class JigsawOp { Down, Up, Move, Right, Leave };
struct JigsawStep {
    JigsawOp op;
    float x, y;
};

// Steps are fed in order with button code 1 for a left press, 2 for a right press and 0 otherwise,
// matching the direct calls elsewhere; handler results are ignored.
void JigsawPlay(J& j, const std::vector<JigsawStep>& steps)
{
    for (const JigsawStep& s : steps) {
        switch (s.op) {
        case JigsawOp::Down: j.OnMouseLBtnDown(s.x, s.y, 1); break;
        case JigsawOp::Up: j.OnMouseLBtnUp(s.x, s.y, 0); break;
        case JigsawOp::Move: j.OnMouseMove(s.x, s.y, 0); break;
        case JigsawOp::Right: j.OnMouseRBtnDown(s.x, s.y, 2); break;
        case JigsawOp::Leave: j.OnMouseLeave(s.x, s.y, 0); break;
        }
    }
}

// Offsets, turns and B's placed flag are applied before the steps; the want fields are checked
// after them, along with the solved-signal count.
struct MoveCase {
    const char* name;
    bool rotate, editing;
    CGVector3 offA, offB;
    int32_t turnA, turnB;
    bool placedB;
    std::vector<JigsawStep> steps;
    CGVector3 wantA, wantB;
    int32_t wantTurnA;
    bool wantPlacedA;
    int32_t wantRemaining;
    int wantSignals;
};

// With the default epsilon of 10, a drop locks only when the anchor is strictly nearer than 10 to
// home: an offset of 10 stays loose, 9 locks. Locking zeroes the offset and decrements the
// remaining count. With rotation on, the turn must also be back at 0: 1 plus three right clicks
// gives 4, which wraps to 0.
TEST_F(PlacementTest, JigsawStepsMoveLockTurnAndSolveAsAPlayerSeesThem)
{
    // A's anchor is on the screen at (160, 110) plus its offset; B's at (300, 150).
    const MoveCase cases[] = {
        {"a drop exactly epsilon away does not lock", false, false, {10, 0, 0}, {}, 0, 0, false,
         {{JigsawOp::Down, 170, 110}, {JigsawOp::Up, 170, 110}}, {10, 0, 0}, {}, 0, false, 2, 0},
        {"a drop one unit nearer locks and goes home", false, false, {9, 0, 0}, {}, 0, 0, false,
         {{JigsawOp::Down, 169, 110}, {JigsawOp::Up, 169, 110}}, {}, {}, 0, true, 1, 0},
        {"dragged home by the pointer's steps", false, false, {50, 30, 0}, {}, 0, 0, false,
         {{JigsawOp::Down, 210, 140}, {JigsawOp::Move, 180, 120}, {JigsawOp::Move, 165, 112}, {JigsawOp::Up, 165, 112}}, {}, {}, 0, true, 1,
         0},
        {"turned at home: a drop does not lock", true, false, {}, {}, 1, 0, false,
         {{JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}}, {}, {}, 1, false, 2, 0},
        {"turned at home: two right clicks are not enough", true, false, {}, {}, 1, 0, false,
         {{JigsawOp::Right, 160, 110}, {JigsawOp::Right, 160, 110}, {JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}}, {}, {}, 3, false,
         2, 0},
        {"turned at home: three right clicks and a new drop lock", true, false, {}, {}, 1, 0, false,
         {{JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}, {JigsawOp::Right, 160, 110}, {JigsawOp::Right, 160, 110},
          {JigsawOp::Right, 160, 110}, {JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}},
         {}, {}, 0, true, 1, 0},
        {"without rotation a turn is not looked at", false, false, {}, {}, 1, 0, false,
         {{JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}}, {}, {}, 1, true, 1, 0},
        {"the last lock solves", false, false, {5, 0, 0}, {}, 0, 0, true, {{JigsawOp::Down, 165, 110}, {JigsawOp::Up, 165, 110}},
         {}, {}, 0, true, 0, 1},
        {"presses after solving are not taken", false, false, {5, 0, 0}, {}, 0, 0, true,
         {{JigsawOp::Down, 165, 110}, {JigsawOp::Up, 165, 110}, {JigsawOp::Down, 160, 110}, {JigsawOp::Move, 200, 200}, {JigsawOp::Up, 200, 200}},
         {}, {}, 0, true, 0, 1},
        // The rectangle less half A's size: anchors x 120..480; the border is within.
        {"a drag stops at the shrunk rectangle and comes back at once", false, false, {}, {}, 0, 0, false,
         {{JigsawOp::Down, 160, 110}, {JigsawOp::Move, 140, 110}, {JigsawOp::Move, 120, 110}, {JigsawOp::Move, 100, 110},
          {JigsawOp::Move, 110, 110}, {JigsawOp::Up, 110, 110}},
         {-30, 0, 0}, {}, 0, false, 2, 0},
        // B turned once is 20 wide and 60 tall: anchors y 80..320 (70 would pass unturned).
        {"the turned size bounds the drag", true, false, {}, {}, 0, 1, false,
         {{JigsawOp::Down, 300, 150}, {JigsawOp::Move, 300, 90}, {JigsawOp::Move, 300, 70}, {JigsawOp::Up, 300, 70}}, {}, {0, -60, 0}, 0,
         false, 2, 0},
        {"editing mode never locks", false, true, {30, 0, 0}, {}, 0, 0, false,
         {{JigsawOp::Down, 190, 110}, {JigsawOp::Move, 165, 110}, {JigsawOp::Up, 165, 110}}, {5, 0, 0}, {}, 0, false, 2, 0},
        {"a press beside every piece takes none", false, false, {}, {}, 0, 0, false,
         {{JigsawOp::Down, 400, 300}, {JigsawOp::Move, 420, 300}, {JigsawOp::Up, 420, 300}}, {}, {}, 0, false, 2, 0},
        {"a placed piece is not picked up again", false, false, {}, {}, 0, 0, false,
         {{JigsawOp::Down, 160, 110}, {JigsawOp::Up, 160, 110}, {JigsawOp::Down, 160, 110}, {JigsawOp::Move, 200, 200}, {JigsawOp::Up, 200, 200}},
         {}, {}, 0, true, 1, 0},
    };
    // Each case gets a fresh board wrapped in Counting, so m_nSolvedSignals starts at zero.
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto j = JigsawBoard<Counting<J>>();
        j->m_blRotate = c.rotate;
        j->m_blEditingMode = c.editing;
        A(*j)->m_vOffset = c.offA;
        A(*j)->m_nTurn = c.turnA;
        B(*j)->m_vOffset = c.offB;
        B(*j)->m_nTurn = c.turnB;
        // B is marked placed and the count lowered to match, so A's lock is the last one and must
        // send the single solved signal.
        if (c.placedB) {
            B(*j)->m_blPlaced = true;
            j->SetRemaining(1);
        }
        // In the clamp case the drag follows pointer deltas. The anchor goes 160, 140, then 120,
        // which is still inside 120..480. The step to pointer 100 is refused, and the step to 110
        // adds +10 from there, giving -30. In B's case the step 90→70 is refused whole, leaving
        // -60 rather than stopping at 80.
        JigsawPlay(*j, c.steps);
        EXPECT_EQ(A(*j)->m_vOffset, c.wantA);
        EXPECT_EQ(B(*j)->m_vOffset, c.wantB);
        EXPECT_EQ(A(*j)->m_nTurn, c.wantTurnA);
        EXPECT_EQ(A(*j)->m_blPlaced, c.wantPlacedA);
        EXPECT_EQ(j->GetRemaining(), c.wantRemaining);
        EXPECT_EQ(j->m_nSolvedSignals, c.wantSignals);
        // Input stays active exactly while unplaced pieces remain, so every solving case also
        // turns the UI off.
        EXPECT_EQ(j->IsUIActive(), c.wantRemaining != 0);
        // Every case ends with a release, so nothing may still be held.
        EXPECT_EQ(j->PeekDragged(), nullptr);
        // In editing mode a drop also writes the piece's offset into its start position; here 30
        // plus the -25 drag gives 5.
        if (c.editing) {
            EXPECT_EQ(A(*j)->m_vDefaultPos, c.wantA);
        }
    }
}

TEST_F(PlacementTest, JigsawRightClickRaisesAPieceAndTurnsItOnlyWithRotation)
{
    // A right click on a piece always raises it to the end of the array, so it is drawn on top;
    // the turn is added only when rotation is on.
    for (bool rotate : {false, true}) {
        SCOPED_TRACE(rotate);
        auto j = JigsawBoard();
        j->m_blRotate = rotate;
        ASSERT_EQ(j->GetPiece(0), A(*j));
        EXPECT_TRUE(j->OnMouseRBtnDown(160, 110, 2));
        EXPECT_EQ(j->GetPiece(1), A(*j));  // drawn last, over B
        EXPECT_EQ(A(*j)->m_nTurn, rotate ? 1 : 0);
        // (450, 300) lies outside both pieces, so the press reports that it was not taken.
        EXPECT_FALSE(j->OnMouseRBtnDown(450, 300, 2));  // nothing there
    }
    // In editing mode the turn becomes the start turn.
    auto j = JigsawBoard();
    // With both flags on, each right click advances the start turn as well, so two clicks leave it
    // at 2.
    j->m_blRotate = j->m_blEditingMode = true;
    j->OnMouseRBtnDown(160, 110, 2);
    j->OnMouseRBtnDown(160, 110, 2);
    EXPECT_EQ(A(*j)->m_nDefaultAngle, 2);
}

// With pieces overlapping, the smaller depth wins; a tie goes to the earlier array entry.
TEST_F(PlacementTest, JigsawTakesTheOverlappingPieceWithTheSmallerDepth)
{
    const struct {
        const char* name;
        float depthA, depthB;
        bool wantA;
    } cases[] = {
        {"A nearer", 0.2f, 0.8f, true},
        {"B nearer, though drawn first", 0.9f, 0.1f, false},
        {"a tie goes to the earlier in the list", 0.5f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto j = JigsawBoard();
        A(*j)->SetDepth(c.depthA);
        B(*j)->SetDepth(c.depthB);
        // B's anchor (300, 150) moved by (-140, -40) sits at (160, 110), exactly on A's.
        B(*j)->m_vOffset = {-140, -40, 0};  // B's anchor onto A's home
        ASSERT_TRUE(j->OnMouseLBtnDown(160, 110, 1));
        EXPECT_EQ(j->PeekDragged(), c.wantA ? A(*j) : B(*j));
        // Whichever piece is taken, a pick-up moves it to the last index.
        EXPECT_EQ(j->GetDraggedIndex(), 1);  // the held piece is drawn last
    }
}

// A pick-up lowers the held piece's depth by 1. Every release then maps all depths d to (d + 1) /
// 2, squeezing them toward 1. A goes 0.2 → -0.8 on pick-up, and the release gives A 0.1 and B 0.9.
TEST_F(PlacementTest, JigsawDepthsAfterPickUpDropAndLock)
{
    auto j = JigsawBoard();
    ASSERT_TRUE(j->OnMouseLBtnDown(160, 110, 1));
    EXPECT_NEAR(A(*j)->GetDepth(), 0.2f - 1.0f, 1e-6f);
    j->OnMouseMove(260, 110, 0);
    j->OnMouseLBtnUp(260, 110, 0);  // far from home: released, not locked
    EXPECT_NEAR(A(*j)->GetDepth(), (0.2f - 1.0f + 1.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(B(*j)->GetDepth(), (0.8f + 1.0f) / 2.0f, 1e-6f);
    // A pick-up while a piece is still held releases it first.
    ASSERT_TRUE(j->OnMouseLBtnDown(260, 110, 1));
    // A is picked again (0.1 - 1 = -0.9). Pressing on B first releases A, so every depth is
    // remapped: A becomes 0.05 and B 0.95. B is then picked and drops to -0.05.
    ASSERT_TRUE(j->OnMouseLBtnDown(300, 150, 1));
    EXPECT_EQ(j->PeekDragged(), B(*j));
    EXPECT_NEAR(A(*j)->GetDepth(), (0.1f - 1.0f + 1.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(B(*j)->GetDepth(), (0.9f + 1.0f) / 2.0f - 1.0f, 1e-6f);
    // B locks at home: 2.0, sorted behind A, then the release mapping.
    j->OnMouseLBtnUp(300, 150, 0);
    ASSERT_TRUE(B(*j)->m_blPlaced);
    EXPECT_EQ(j->GetPiece(0), B(*j));
    EXPECT_NEAR(B(*j)->GetDepth(), (2.0f + 1.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(A(*j)->GetDepth(), (0.05f + 1.0f) / 2.0f, 1e-6f);
}

TEST_F(PlacementTest, JigsawScatterForOneSeedTakesThreeDrawsPerPiece)
{
    // Each piece's room is the rectangle less the piece's size, and its offset is draw % room plus
    // half its size minus its home. Traced for A: 17422 % 260 = 2, and 2 + 20 - 60 = -38.
    auto j = JigsawBoard();
    j->m_blRotate = true;
    // A piece wider than the rectangle between A and B: its x range is not
    // above 0, so it stays home on x but still takes its draw.
    auto* wide = new JigsawPiece();
    AssignRef(wide->m_pGeometry, Piece(500, 20, {250, 200, 0.5f}).Get());
    j->m_arrPuzzle.Adopt(wide);
    // The order A, wide, B shows that a piece with no room on x still consumes its draw; otherwise
    // B's values would shift.
    j->m_arrPuzzle.Swap(1, 2);  // A, wide, B
    SeedRandom(7);
    j->Reset();
    // Draws of seed 7: 61, 17422, 15215 | 7040, 15521, 6516 | 30152, 11794, 27727.
    // A (40 x 40, home 60, 60; room 360 x 260): 61 % 360 + 20 - 60, 17422 % 260 + 20 - 60, 15215 % 4.
    EXPECT_EQ(j->GetPiece(0)->m_vOffset, (CGVector3{21, -38, 0}));
    EXPECT_EQ(j->GetPiece(0)->m_nTurn, 3);
    // The wide piece (room -100 x 280): x stays, 15521 % 280 + 10 - 200, 6516 % 4.
    EXPECT_EQ(j->GetPiece(1)->m_vOffset, (CGVector3{0, -69, 0}));
    EXPECT_EQ(j->GetPiece(1)->m_nTurn, 0);
    // B (60 x 20, home 200, 100; room 340 x 280): 30152 % 340 + 30 - 200, 11794 % 280 + 10 - 100, 27727 % 4.
    EXPECT_EQ(j->GetPiece(2)->m_vOffset, (CGVector3{30152 % 340 + 30 - 200, 11794 % 280 + 10 - 100, 0}));
    EXPECT_EQ(j->GetPiece(2)->m_nTurn, 3);
    // Depths spread over 0..1 in their order; everything loose.
    EXPECT_NEAR(A(*j)->GetDepth(), 0.0f, 1e-6f);
    EXPECT_NEAR(j->GetPiece(1)->GetDepth(), 0.5f, 1e-6f);
    EXPECT_NEAR(j->GetPiece(2)->GetDepth(), 1.0f, 1e-6f);
    EXPECT_EQ(j->GetRemaining(), 3);
    // The generator is put back to seed 1 so that later tests draw from a known sequence.
    SeedRandom(1);
}

TEST_F(PlacementTest, JigsawStartWithoutScatterTakesTheStartValuesAndKeepsEqualDepths)
{
    auto j = JigsawBoard();
    // Without scatter, a Reset takes each offset from the start position with z dropped: (7, 8, 9)
    // becomes (7, 8, 0). The turn comes from the start turn, and the placed flag is cleared.
    j->m_blRandomPos = false;
    j->m_blRotate = true;
    A(*j)->m_vDefaultPos = {7, 8, 9};
    A(*j)->m_nDefaultAngle = 2;
    A(*j)->SetDepth(0.4f);
    B(*j)->SetDepth(0.4f);
    A(*j)->m_blPlaced = true;
    j->Reset();
    EXPECT_EQ(A(*j)->m_vOffset, (CGVector3{7, 8, 0}));
    EXPECT_EQ(A(*j)->m_nTurn, 2);
    EXPECT_FALSE(A(*j)->m_blPlaced);
    // A Reset does not spread depths when all of them are equal.
    EXPECT_NEAR(A(*j)->GetDepth(), 0.4f, 1e-6f);  // all equal: left as they are
    EXPECT_NEAR(B(*j)->GetDepth(), 0.4f, 1e-6f);
    // "Zero Def Pos" zeroes the start offsets and the turns, not the start turns.
    CEditParamValue v;
    v.SetBool(false);
    // The button's value is irrelevant; setting it triggers the action. The parameter name is used
    // exactly as the editor table spells it.
    ASSERT_TRUE(j->SetParamValue(u"m_btnZoroDefPos", v));
    EXPECT_EQ(A(*j)->m_vDefaultPos, CGVector3{});
    EXPECT_EQ(A(*j)->m_vOffset, CGVector3{});
    EXPECT_EQ(A(*j)->m_nTurn, 0);
    EXPECT_EQ(A(*j)->m_nDefaultAngle, 2);
}

TEST_F(PlacementTest, JigsawSkipsOnCommand13AndSkipBtnAndTakesEveryCommand)
{
    // Every event is marked processed, but only the skip command and the exact word "skip_btn"
    // solve the puzzle.
    const struct {
        CRefPtr<CGLevelEvent> (*make)();
        bool skips;
    } cases[] = {
        {[] { return Command(EGCEC_Skip); }, true},
        {[] { return Command(EGCEC_LevelComplete); }, false},
        {[] { return Words(u"skip_btn"); }, true},
        {[] { return Words(u"btn_skip"); }, false},
        {[] { return Words(u"reset"); }, false},
    };
    for (const auto& c : cases) {
        auto j = JigsawBoard<Counting<J>>();
        auto e = c.make();
        j->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(j->m_nSolvedSignals, c.skips ? 1 : 0);
        EXPECT_EQ(j->GetRemaining(), c.skips ? 0 : 2);
        EXPECT_EQ(A(*j)->m_blPlaced, c.skips);
        if (c.skips) {
            // Again on a solved puzzle: no new bits to report.
            j->SkipGame();
            EXPECT_EQ(j->m_nSolvedSignals, 1);
            EXPECT_EQ(j->m_nFlags & kSolvedStateBits, kFlagAutoLogic);  // within the available flags
        }
    }
}

TEST_F(PlacementTest, JigsawEditorTable)
{
    auto j = JigsawBoard();
    EXPECT_EQ(j->GetClassID(), 1035);
    // The table holds 36 inherited entries followed by the 17 listed rows, in this order, starting
    // at index 36.
    EXPECT_EQ(j->GetParamCount(), 36 + 17);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"Puzzle Level Object", nEPT_GroupBegin, u"Puzzle Level Object"},
        {u"m_blEditingMode", nEPT_Bool, u"Editing Mode"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_blRotate", nEPT_Bool, u"Rotate"},
        {u"m_dwWrongElementColor", nEPT_Color, u"Color of wrong element"},
        {u"m_dwOnOwnPlaceElementColor", nEPT_Color, u"Color of right element"},
        {u"m_fPlaceEpsilon", nEPT_Float, u"Place Epsilon"},
        {u"m_strSndFilename", nEPT_FileName, u"Effect sound"},
        {u"m_pPSEffect", nEPT_Object, u"PS Effect"},
        {u"m_blRandomPos", nEPT_Bool, u"Random Position"},
        {u"m_arrPuzzle", nEPT_Array, u"Puzzle Elements"},
        {u"m_btnInit", nEPT_Button, u"Init Game"},
        {u"m_btnBuild", nEPT_Button, u"Skip"},
        {u"m_btnZoroDefPos", nEPT_Button, u"Zero Def Pos"},
        {u"str_object_help", nEPT_HelpText, u"Minigame Help"},
        {u"__Puzzle Level Object", nEPT_GroupEnd, u"Puzzle Level Object"},
    };
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(j->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(j->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(j->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    EXPECT_EQ(j->GetParamEditFlags(u"m_pPSEffect"), 1);
    EXPECT_EQ(j->GetParamEditFlags(u"m_fPlaceEpsilon"), 0);
    CEditParamValue v;
    ASSERT_TRUE(j->GetParamValue(u"m_strSndFilename", v));
    // The file filter is measured in UTF-16 units: 71 units are 142 bytes.
    EXPECT_EQ(v.m_strFilter.GetLength(), 71);  // 142 bytes, terminators included
    ASSERT_TRUE(j->GetParamValue(u"str_object_help", v));
    // The help text is compared verbatim.
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"Тут будут правила создания миниигры и все ее команды");
    ASSERT_TRUE(j->GetParamValue(u"m_btnBuild", v));
    // Reading the skip button reports true.
    EXPECT_TRUE(v.m_blValue);
    // The pieces: four entries, geometries flagged for the geometry picker.
    JigsawPiece* a = A(*j);
    EXPECT_EQ(a->GetClassID(), 1034);
    EXPECT_EQ(a->GetParamCount(), 4);
    EXPECT_EQ(a->GetParamEditFlags(u"m_pGeometry"), 0x300);
    EXPECT_EQ(a->GetParamEditFlags(u"m_pOverGeometry"), 0x300);
    EXPECT_EQ(a->GetParamEditFlags(u"m_nDefaultAngle"), 0);
    EXPECT_EQ(j->GetArraySize(u"m_arrPuzzle"), 2);
    // Adding an element returns its new index, which equals the old size.
    EXPECT_EQ(j->AddArrayElement(u"m_arrPuzzle"), 2);
    // After the add, the indices run 0..2, so a swap with 3 is refused.
    EXPECT_FALSE(j->SwapArrayElements(u"m_arrPuzzle", 0, 3));
}

// ---- record

CRefPtr<J> JigsawRecorded()
{
    // This single piece carries saved game state: offset (30, 40), turn 1 and one piece remaining.
    // Random placement is off, so nothing is scattered.
    auto j = CRefPtr<J>::Adopt(new J());
    j->SetName(u"jig");
    j->m_vPos = {100, 50, 0};
    j->m_rcGame.Set(0, 0, 400, 300, 0);
    auto* e = new JigsawPiece();
    AssignRef(e->m_pGeometry, Piece(40, 40, {60, 60, 0.5f}).Get());
    e->m_vDefaultPos = {5, 6, 0};
    e->m_nDefaultAngle = 2;
    e->m_vOffset = {30, 40, 0};
    e->m_nTurn = 1;
    j->m_arrPuzzle.Adopt(e);
    j->m_dwOnOwnPlaceElementColor = 0xFF00FF00u;
    j->m_dwWrongElementColor = 0xFFFF0000u;
    j->m_fPlaceEpsilon = 8;
    j->m_strSndFilename.Assign(u"click");
    j->m_blRotate = true;
    j->m_blRandomPos = false;
    j->SetRemaining(1);
    return j;
}

// Fields appear only from the version that introduced them. Later fields are interleaved among
// earlier ones rather than appended, so a reader must branch on the version at each spot. The
// geometry's bytes are passed in, as serialized for this piece.
std::string JigsawPart(int32_t version, const std::string& geometry)
{
    std::string s = I32(version) + Str(u"jig") + Vec3(100, 50, 0) + Rect(0, 0, 400, 300, 0) + I32(1) + I32(1) + geometry;
    if (version >= 6)
        s += Vec3(5, 6, 0) + I32(2);
    if (version >= 8)
        s += I32(0);  // no hover picture
    if (version >= 2)
        s += I32(0xFF00FF00) + I32(0xFFFF0000);
    if (version >= 3)
        s += F32(8);
    if (version >= 4)
        s += Str(u"click");
    if (version >= 5)
        s += I32(1);
    if (version >= 6)
        s += I32(0);
    if (version >= 8)
        s += I32(0);  // no emitter
    // Version 7 adds the saved game state after every configuration field.
    if (version >= 7)
        s += Vec3(30, 40, 0) + I32(1) + I32(0) + I32(1);
    return s;
}

std::string JigsawBase() { return BasePart(LOTID_Puzzle, J::kFlags, J::kAvailableFlags); }

TEST_F(PlacementTest, JigsawRecordIsTheHandWrittenBytesBothWays)
{
    auto j = JigsawRecorded();
    // The golden record is the base part followed by the version 8 part; both writing and
    // rereading must reproduce it byte for byte.
    const std::string golden = JigsawBase() + JigsawPart(8, GeometryBytes(*j->GetPiece(0)->m_pGeometry));
    EXPECT_EQ(WriteWhole(*j), golden);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<J*>(read.Get());
    ASSERT_NE(r, nullptr);
    // Zero bytes left over shows that the reader consumed exactly the record.
    EXPECT_EQ(left, 0);
    ASSERT_EQ(r->GetPieceCount(), 1);
    EXPECT_EQ(r->GetPiece(0)->m_vOffset, (CGVector3{30, 40, 0}));
    EXPECT_EQ(r->GetPiece(0)->m_nTurn, 1);
    EXPECT_EQ(r->GetPiece(0)->m_nDefaultAngle, 2);
    EXPECT_EQ(r->GetRemaining(), 1);
    EXPECT_TRUE(r->m_blRotate);
    EXPECT_FALSE(r->m_blRandomPos);
    EXPECT_EQ(WriteWhole(*r), golden);
    // A saved game resumes: three turns and a drag home lock the piece.
    for (int i = 0; i < 3; ++i)
        r->OnMouseRBtnDown(190, 150, 2);
    r->OnMouseLBtnDown(190, 150, 1);
    r->OnMouseMove(160, 110, 0);
    r->OnMouseLBtnUp(160, 110, 0);
    EXPECT_EQ(r->GetRemaining(), 0);
}

TEST_F(PlacementTest, JigsawOlderVersionsKeepTheFieldsTheyLack)
{
    auto j = JigsawRecorded();
    const std::string geometry = GeometryBytes(*j->GetPiece(0)->m_pGeometry);
    const struct {
        int32_t version;
        CGVector3 defaultPos, offset;
        bool randomPos;
        int32_t remaining;
    } cases[] = {
        {5, {}, {}, true, 0},  // no start values, no game state: unstarted at home
        {7, {5, 6, 0}, {30, 40, 0}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = ReadHeld(JigsawBase() + JigsawPart(c.version, geometry), &left);
        auto* r = dynamic_cast<J*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->GetPiece(0)->m_vDefaultPos, c.defaultPos);
        EXPECT_EQ(r->GetPiece(0)->m_vOffset, c.offset);
        EXPECT_EQ(r->m_blRandomPos, c.randomPos);
        EXPECT_EQ(r->GetRemaining(), c.remaining);
        EXPECT_EQ(r->IsUIActive(), c.remaining != 0);
        EXPECT_TRUE(r->m_blRotate);
        // Fields present in every version read here, rotation and epsilon, must still come
        // through.
        EXPECT_FLOAT_EQ(r->m_fPlaceEpsilon, 8.0f);
    }
    std::string later = JigsawBase() + JigsawPart(8, geometry);
    // The version word sits right after the base part. A version above 8 must make the read fail.
    later.replace(JigsawBase().size(), 4, I32(9));
    EXPECT_FALSE(ReadHeld(later));
}

TEST_F(PlacementTest, JigsawDamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto j = JigsawRecorded();
    const std::string valid = JigsawBase() + JigsawPart(8, GeometryBytes(*j->GetPiece(0)->m_pGeometry));
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<J*>(read.Get());
        // Damage that makes the read fail is acceptable; damage that reads must still yield a
        // puzzle that survives play, reset, skip and writing.
        if (!r)
            continue;
        r->OnMouseRBtnDown(190, 150, 2);
        r->OnMouseLBtnDown(190, 150, 1);
        r->OnMouseMove(160, 110, 0);
        r->OnMouseLBtnUp(160, 110, 0);
        r->Reset();
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
