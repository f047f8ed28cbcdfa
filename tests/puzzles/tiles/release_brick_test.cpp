// The brick release puzzle: drags along a brick's axis that cross free cells
// and stop at the first blocked one or the edge, snapping on release and on
// leaving, the finish reached by the main brick, the caseless words, a new
// game on a solved board, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks_support.h"
#include "puzzles/tiles/release_brick.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Brick = CGReleaseBrickLevelObject::CBrick;
using Bricks = Counting<CGReleaseBrickLevelObject>;

// Tests a sliding-brick puzzle. Bricks have lengths taken from a palette and either lie along a
// row or stand in a column. A left drag moves the grabbed brick along its axis through free cells,
// and the board is solved once brick 0 covers the finish cell. ReleaseBrickBoard builds a board
// and calls InitGame, ReleaseBrickDrag presses at a cell centre and feeds relative pointer moves,
// and ReleaseBrickAt reads a brick's current cell. Counting comes from the turning support and
// counts solved signals; SendWord and SendCommand deliver command events. The record tests compare
// WriteWhole and ReadWhole against bytes written field by field.
struct BrickAt {
    int32_t type;
    bool vertical;
    int32_t x, y;
};

// A 4 x 4 board of 100-unit cells from (100, 100); types of length 2, 3 and 5.
// The main brick lies along row 1 from (0, 1); a brick of three stands in
// column 3 from (3, 0). The finish is (2, 1), inside the board.
CRefPtr<Bricks> ReleaseBrickBoard(const std::vector<BrickAt>& bricks = {{0, false, 0, 1}, {1, true, 3, 0}})
{
    auto g = MakeCounting<CGReleaseBrickLevelObject>();
    g->m_vPos = {100, 100, 3};
    g->m_rcGame.Set(0, 0, 400, 400, 0);
    // The 400-unit rect split into four columns and four rows gives 100-unit cells.
    g->m_dwNumColumns = g->m_dwNumRows = 4;
    g->m_nFinishCellX = 2;
    g->m_nFinishCellY = 1;
    // Palette types 0, 1 and 2 have lengths 2, 3 and 5. Type 2 is longer than any four-cell line.
    for (int32_t length : {2, 3, 5}) {
        auto* t = new CGReleaseBrickLevelObject::CBrickType();
        t->m_nLength = length;
        g->m_arrBickPalette.Adopt(t);
    }
    for (const BrickAt& b : bricks) {
        auto* brick = new Brick();
        brick->m_nType = b.type;
        brick->m_blVertical = b.vertical;
        brick->m_nInitCellPosX = b.x;
        brick->m_nInitCellPosY = b.y;
        // Each brick's solution is one column to the right of its start. A skip therefore moves
        // the main brick from (0, 1) to (1, 1), which covers the finish at (2, 1).
        brick->m_nTrueCellPosX = b.x + 1;
        brick->m_nTrueCellPosY = b.y;
        g->m_arrBicks.Adopt(brick);
    }
    // After InitGame, every brick is at its start cell.
    g->InitGame();
    return g;
}

// The level point at the centre of cell (column, row).
float ReleaseBrickX(int32_t column) { return 150.0f + 100.0f * static_cast<float>(column); }
// Cell 0 spans 100..200, because the board starts at m_vPos (100, 100).
float ReleaseBrickY(int32_t row) { return 150.0f + 100.0f * static_cast<float>(row); }

// Member-wise equality lets EXPECT_EQ compare cells.
struct Pos {
    int32_t x, y;
    bool operator==(const Pos&) const = default;
};
// The brick's current cell, as opposed to its start or its solution.
Pos ReleaseBrickAt(const CGReleaseBrickLevelObject& g, int32_t i) { return {g.PeekBrick(i)->m_nCellPosX, g.PeekBrick(i)->m_nCellPosY}; }

// Takes the brick in cell (column, row) and moves the pointer by each step in turn.
void ReleaseBrickDrag(CGLevelObject& g, int32_t column, int32_t row, const std::vector<std::pair<float, float>>& steps)
{
    // The pointer position accumulates, so each step is relative to the previous one.
    float x = ReleaseBrickX(column), y = ReleaseBrickY(row);
    g.OnMouseLBtnDown(x, y, 1);
    for (auto [dx, dy] : steps) {
        x += dx;
        y += dy;
        g.OnMouseMove(x, y, 1);
    }
}

class ReleaseBrick : public TurningTest {};

TEST_F(ReleaseBrick, DragsMoveABrickAlongItsAxisUntilABrickOrTheEdgeStopsIt)
{
    // Worked offsets: 70 units passes half a cell, so the brick moves one cell and keeps 70 - 100
    // = -30; 40 units stays in place. In the first case the main brick covers columns 0-1, and the
    // upright brick covers column 3, rows 0-2. A +300 move can therefore carry the main brick's
    // end only to column 2, so its start cell becomes 1.
    const struct {
        const char* what;
        std::vector<BrickAt> bricks;
        int32_t column, row;  // where the drag starts
        std::vector<std::pair<float, float>> steps;
        bool release;
        int32_t brick;  // the brick looked at
        Pos want;
        float delta;
    } cases[] = {
        {"one fast move crosses a free cell and stops before the upright brick", {{0, false, 0, 1}, {1, true, 3, 0}},
         0, 1, {{300, 0}}, false, 0, {1, 1}, 0},
        {"past the edge the end cell stays at N - L", {{0, false, 0, 0}}, 0, 0, {{1000, 0}}, false, 0, {2, 0}, 0},
        {"past the start edge it stays at 0", {{0, false, 2, 0}}, 2, 0, {{-1000, 0}}, false, 0, {0, 0}, 0},
        {"a move across the axis does nothing", {{0, false, 0, 2}}, 0, 2, {{0, 300}}, false, 0, {0, 2}, 0},
        {"an upright brick follows y", {{1, true, 1, 0}}, 1, 0, {{0, 120}}, false, 0, {1, 1}, 20},
        {"past half a cell it moves and keeps the rest as its offset", {{0, false, 0, 2}}, 0, 2, {{70, 0}}, false, 0,
         {1, 2}, -30},
        {"a release snaps to the cell it reached", {{0, false, 0, 2}}, 0, 2, {{70, 0}}, true, 0, {1, 2}, 0},
        {"a short drag released goes back", {{0, false, 0, 2}}, 0, 2, {{40, 0}}, true, 0, {0, 2}, 0},
        {"slow steps add up", {{0, false, 0, 2}}, 0, 2, {{30, 0}, {30, 0}, {30, 0}, {30, 0}}, true, 0, {1, 2}, 0},
        {"a brick pushed against a neighbour keeps its cell", {{0, false, 0, 3}, {0, false, 2, 3}}, 0, 3, {{250, 0}},
         false, 0, {0, 3}, 0},
        {"a brick longer than its line never moves", {{2, false, 0, 0}}, 0, 0, {{60, 0}, {-200, 0}}, true, 0, {0, 0}, 0},
        {"an empty cell grabs nothing", {{0, false, 0, 2}}, 3, 3, {{-300, 0}}, true, 0, {0, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = ReleaseBrickBoard(c.bricks);
        // Moves the finish off the board so that no case here can solve it.
        g->m_nFinishCellX = g->m_nFinishCellY = 9;
        ReleaseBrickDrag(*g, c.column, c.row, c.steps);
        if (c.release)
            g->OnMouseLBtnUp(0, 0, 0);
        EXPECT_EQ(ReleaseBrickAt(*g, c.brick), c.want);
        EXPECT_FLOAT_EQ(g->PeekBrick(c.brick)->m_fCellPosDelta, c.delta);
        // Any brick that fits its four-cell line keeps its axis position within 0..4-L. Type 2, of
        // length 5, does not fit, so that check is skipped for it.
        const int32_t line = 4;
        const int32_t length = g->GetBrickLength(c.bricks[0].type);
        if (length <= line) {
            EXPECT_GE(g->PeekBrick(0)->AxisPos(), 0);
            EXPECT_LE(g->PeekBrick(0)->AxisPos(), line - length);
        }
        EXPECT_FALSE(g->IsSolved());
    }
}

TEST_F(ReleaseBrick, LeavingTheBoardSnapsTheDraggedBrickAndEndsTheDrag)
{
    auto g = ReleaseBrickBoard({{0, false, 0, 2}});
    ReleaseBrickDrag(*g, 0, 2, {{80, 0}});
    EXPECT_FLOAT_EQ(g->PeekBrick(0)->m_fCellPosDelta, -20);
    // Leaving acts like a release. The -20 offset left by an 80-unit drag snaps to cell 1, the
    // drag ends and the last mouse x is reset to 0.
    EXPECT_TRUE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{1, 2}));
    EXPECT_FLOAT_EQ(g->PeekBrick(0)->m_fCellPosDelta, 0);
    EXPECT_EQ(g->GetDragBrick(), -1);
    EXPECT_FLOAT_EQ(g->GetLastMouse().x, 0);
    // Moves without a drag change nothing.
    g->OnMouseMove(900, 250, 1);
    EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{1, 2}));
}

TEST_F(ReleaseBrick, TheFinishCountsAsSoonAsTheMainBrickCoversIt)
{
    auto g = ReleaseBrickBoard();
    // One cell on: the main brick covers (1, 1) and (2, 1), the finish.
    ReleaseBrickDrag(*g, 0, 1, {{60, 0}});
    EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{1, 1}));
    // The solve happens during the drag, before any release, and it signals once.
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // The drag ended with it, and solved the board takes no more input.
    EXPECT_EQ(g->GetDragBrick(), -1);
    // Once the board is solved, every mouse handler returns false.
    EXPECT_FALSE(g->OnMouseMove(ReleaseBrickX(0), ReleaseBrickY(1), 1));
    EXPECT_FALSE(g->OnMouseLBtnDown(ReleaseBrickX(1), ReleaseBrickY(1), 1));
    EXPECT_FALSE(g->OnMouseLBtnUp(ReleaseBrickX(1), ReleaseBrickY(1), 0));
    // Another brick over the finish is not the main one.
    auto other = ReleaseBrickBoard({{0, false, 0, 3}, {0, false, 0, 1}});
    // Here brick 1 lies at (0, 1) and covers the finish after the drag. It is not brick 0, so the
    // board stays unsolved.
    ReleaseBrickDrag(*other, 0, 1, {{60, 0}});
    EXPECT_EQ(ReleaseBrickAt(*other, 1), (Pos{1, 1}));
    EXPECT_FALSE(other->IsSolved());
}

// Words match in any case. SKIP_BTN skips, while btn_skip is just another word. The hide and show
// words set brick 0's visibility. Every word is taken, even the empty one.
TEST_F(ReleaseBrick, WordsActInAnyCaseAndAHiddenMainBrickStillBlocksAndDrags)
{
    const struct {
        const char16_t* word;
        bool startVisible;
        bool skips;
        bool visible;
    } cases[] = {
        {u"SKIP_BTN", true, true, true},          {u"Hide_Main_Brick", true, false, false},
        {u"show_MAIN_brick", false, false, true}, {u"btn_skip", true, false, true},
        {u"", false, false, false},
    };
    for (const auto& c : cases) {
        auto g = ReleaseBrickBoard();
        g->PeekBrick(0)->m_blVisible = c.startVisible;
        EXPECT_TRUE(SendWord(*g, c.word));
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(g->PeekBrick(0)->m_blVisible, c.visible);
        if (c.skips) {
            // The skip puts brick 0 at its solution (1, 1).
            EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{1, 1}));
        }
    }
    // Brick 0 covers columns 0-1 and brick 1 covers columns 2-3 of row 1. With the finish at
    // column 3, only brick 1 covers it, so nothing solves.
    auto g = ReleaseBrickBoard({{0, false, 0, 1}, {0, false, 2, 1}});
    g->m_nFinishCellX = 3;
    SendWord(*g, u"HIDE_MAIN_BRICK");
    // The second brick cannot pass the hidden one...
    ReleaseBrickDrag(*g, 2, 1, {{-300, 0}});
    g->OnMouseLBtnUp(0, 0, 0);
    EXPECT_EQ(ReleaseBrickAt(*g, 1), (Pos{2, 1}));
    // ...which can still be dragged.
    ReleaseBrickDrag(*g, 0, 1, {{-10, 0}});
    // The drag of brick 0 starts even though the brick is hidden.
    EXPECT_EQ(g->GetDragBrick(), 0);
    // The skip command solves the board just as the skip word does.
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(ReleaseBrick, ANewGameOnASolvedBoardPlaysAgainWhileItsFlagsStaySet)
{
    auto g = ReleaseBrickBoard();
    g->SkipGame();
    ASSERT_TRUE(g->IsSolved());
    // Solved: a reset does nothing.
    SendWord(*g, u"Reset");
    EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{1, 1}));
    CEditParamValue press;
    press.SetBool(true);
    // The m_btnInit button starts a new game even on a solved board, putting brick 0 back at (0,
    // 1), yet the solved bits stay set.
    EXPECT_TRUE(g->SetParamValue(u"m_btnInit", press));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(ReleaseBrickAt(*g, 0), (Pos{0, 1}));
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    ReleaseBrickDrag(*g, 0, 1, {{60, 0}});
    EXPECT_TRUE(g->IsSolved());
    // The bits were set all along: nothing newly set to report.
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // Not solved, the reset word starts again.
    auto h = ReleaseBrickBoard();
    // Drags the upright brick down one cell, from rows 0-2 to rows 1-3.
    ReleaseBrickDrag(*h, 3, 0, {{0, 100}});
    h->OnMouseLBtnUp(0, 0, 0);
    EXPECT_EQ(ReleaseBrickAt(*h, 1), (Pos{3, 1}));
    // On an unsolved board, RESET in upper case puts the brick back at its start.
    SendWord(*h, u"RESET");
    EXPECT_EQ(ReleaseBrickAt(*h, 1), (Pos{3, 0}));
}

TEST_F(ReleaseBrick, AuthoringStartsNoDragAndTheButtonsStoreTheStartAndTheSolution)
{
    auto g = ReleaseBrickBoard();
    g->m_blEditMode = true;
    // In edit mode a press is not taken and starts no drag.
    EXPECT_FALSE(g->OnMouseLBtnDown(ReleaseBrickX(0), ReleaseBrickY(1), 1));
    EXPECT_EQ(g->GetDragBrick(), -1);
    g->PeekBrick(1)->m_nCellPosY = 1;
    // SaveInitData stores the current cells as the start and SaveTrueData stores them as the
    // solution. InitGame and SkipGame then bring back each stored set.
    g->SaveInitData();
    g->PeekBrick(1)->m_nCellPosY = 0;
    g->SaveTrueData();
    g->InitGame();
    EXPECT_EQ(ReleaseBrickAt(*g, 1), (Pos{3, 1}));
    g->SkipGame();
    EXPECT_EQ(ReleaseBrickAt(*g, 1), (Pos{3, 0}));
    CEditParamValue help;
    ASSERT_TRUE(g->GetParamValue(u"m_btnHelp", help));
    // The help text lists the four words the puzzle answers to.
    EXPECT_EQ(std::u16string(help.m_strValue.c_str()), u"skip_btn\n reset\n show_main_brick\n hide_main_brick\n");
}

class ReleaseBrickSound : public blockstest::BlocksSoundTest {};

TEST_F(ReleaseBrickSound, MovesThatGoSomewherePlayTheDragSoundAndTheSkipNone)
{
    const struct {
        const char* what;
        float dx;
        bool plays;
    } cases[] = {
        {"a free move", 20, true},
        {"a move into the upright brick", 0, false},
        {"a move off the edge", -20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The main brick starts in column 0 for the free move and the edge move, and in column 1
        // for the blocked move. From column 1 it covers columns 1-2, so +20 pushes into the
        // upright brick at column 3; from column 0, -20 runs off the edge.
        auto g = ReleaseBrickBoard({{0, false, c.dx > 0 ? 0 : (c.dx < 0 ? 0 : 1), 1}, {1, true, 3, 0}});
        g->m_nFinishCellX = 9;
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndFilename.Assign(u"move.wav");
        g->m_strSndResetFilename.Assign(u"reset.wav");
        g->LoadSounds();
        ASSERT_TRUE(g->MoveSound().Peek());
        const int32_t column = g->PeekBrick(0)->m_nCellPosX;
        // The blocked case sends +20, towards the upright brick. A 20-unit move crosses no half
        // cell, so the sound follows whether the brick could move rather than any change of cell.
        ReleaseBrickDrag(*g, column, 1, {{c.dx == 0 ? 20 : c.dx, 0}});
        EXPECT_EQ(blockstest::Playing(g->MoveSound()), c.plays);
        Silence();
    }
}

// ---- record

std::string ReleaseBrickPart(int32_t version)
{
    // After the version, name, position and rect come two bytes. Then the columns 2, the rows 1,
    // the finish (1, 0) and the drag and reset sound names.
    return I32(version) + Str(u"bricks") + Vec3(5, 6, 7) + Rect(-20, -10, 20, 10, 1) + Byte(1) + Byte(1) + I32(2) +
           I32(1) + I32(1) + I32(0) + Str(u"drag") + Str(u"") +
           // one type of length 2 without a picture
           I32(1) + I32(2) + I32(0) +
           // one brick: type 0, lying, visible, at (1, 0), offset 0, start (0, 0), solution (1, 0)
           I32(1) + I32(0) + Byte(0) + Byte(1) + I32(1) + I32(0) + F32(0) + I32(0) + I32(0) + I32(1) + I32(0);
}

TEST_F(ReleaseBrick, TheRecordIsTheHandWrittenBytesAndReadingStartsAgain)
{
    const std::string base = BasePart(LOTID_ReleaseBrick, CGReleaseBrickLevelObject::kFlags,
                                      CGReleaseBrickLevelObject::kAvailableFlags);
    auto g = CRefPtr<CGReleaseBrickLevelObject>::Adopt(new CGReleaseBrickLevelObject());
    g->SetName(u"bricks");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(-20, -10, 20, 10, 1);
    g->m_blDrawRect = true;
    g->m_dwNumColumns = 2;
    g->m_dwNumRows = 1;
    g->m_nFinishCellX = 1;
    g->m_strSndFilename.Assign(u"drag");
    auto* t = new CGReleaseBrickLevelObject::CBrickType();
    t->m_nLength = 2;
    g->m_arrBickPalette.Adopt(t);
    auto* b = new Brick();
    b->m_nTrueCellPosX = 1;
    g->m_arrBicks.Adopt(b);
    // The skip moves the single brick to its solution (1, 0) and solves the board.
    g->SkipGame();
    // Solved by the skip: its flags say so, and so does its own byte.
    EXPECT_EQ(WriteWhole(*g), BasePart(LOTID_ReleaseBrick, CGReleaseBrickLevelObject::kFlags | kSolvedStateBits,
                                       CGReleaseBrickLevelObject::kAvailableFlags) +
                                  ReleaseBrickPart(1));
    // Versions 1 and 7 read the same bytes alike. Either way, the board read back starts again at
    // the start cell, unsolved.
    for (int32_t version : {1, 7}) {
        int64_t left = -1;
        auto read = ReadWhole(base + ReleaseBrickPart(version), &left);
        auto* r = dynamic_cast<CGReleaseBrickLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        // At the start, not solved, the cell size from the board.
        EXPECT_FALSE(r->IsSolved());
        EXPECT_EQ(ReleaseBrickAt(*r, 0), (Pos{0, 0}));
        // A cell size of 20 comes from the 40 x 20 rect split into 2 columns and 1 row.
        EXPECT_FLOAT_EQ(r->m_fCellSizeX, 20);
        EXPECT_FLOAT_EQ(r->m_fCellSizeY, 20);
        EXPECT_EQ(r->GetBrickLength(0), 2);
    }
}

TEST_F(ReleaseBrick, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_ReleaseBrick, CGReleaseBrickLevelObject::kFlags,
                                       CGReleaseBrickLevelObject::kAvailableFlags) +
                              ReleaseBrickPart(1);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGReleaseBrickLevelObject*>(read.Get());
        if (!g)
            continue;
        for (float d : {-30.0f, 0.0f, 25.0f}) {
            // Presses near the single brick at offsets -30, 0 and 25. It then drives the pointer
            // to ±1e30 and releases.
            g->OnMouseLBtnDown(-10 + d, 6, 1);
            g->OnMouseMove(1e30f, 6, 1);
            g->OnMouseMove(-1e30f, 6, 1);
            g->OnMouseLBtnUp(0, 0, 0);
        }
        SendWord(*g, u"hide_main_brick");
        g->SkipGame();
        // Whatever was read and played must still write out a non-empty record.
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
