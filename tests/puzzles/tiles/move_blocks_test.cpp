// The line-shifting blocks: arrows placed just outside the grid push a row or
// a column one cell, fixed blocks and the edge stop the blocks, the shift
// sound, solving, skipping and restarting, authoring, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks_support.h"
#include "objects/mini_game_records.h"
#include "puzzles/tiles/move_blocks.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Blocks = Counting<CGGameMoveBlocksLevelObject>;
using BlocksCell = CGGameMoveBlocksLevelObject::CCell;
using Contents = std::vector<int32_t>;
// Short names for the three cell values, so each case below reads as its grid, row by row.
constexpr int32_t E = CGGameMoveBlocksLevelObject::kEmpty;
constexpr int32_t F = CGGameMoveBlocksLevelObject::kFixed;
constexpr int32_t M = CGGameMoveBlocksLevelObject::kMovable;

// Values 0 to 3 are handed to Arrows() to pick one side's copies. The side names the push
// direction, so the left-pushing arrows stand on the right of the grid.
enum Side : int32_t { kLeft, kRight, kUp, kDown };

// A grid of 100-unit cells centred on (500, 400) with 80-unit arrows; the
// start is the given contents, the solution all empty but the last cell movable.
CRefPtr<Blocks> BlocksGrid(int32_t rows, int32_t cols, const Contents& now)
{
    // The Counting wrapper supplies m_nSolvedSignals, which the solving tests read.
    auto g = MakeCounting<CGGameMoveBlocksLevelObject>();
    g->m_vPos = {500, 400, 2};
    g->m_nRows = rows;
    g->m_nCols = cols;
    g->m_vTileSize = {100, 100};
    std::vector<BlocksCell> cells;
    // The first two values of each cell both take the start. InitGame and Reset bring the grid
    // back to the second value, as the record test's {E, M} after InitGame shows. Only the last
    // cell gets M in the third place.
    for (size_t i = 0; i < now.size(); ++i)
        cells.push_back({now[i], now[i], i + 1 == now.size() ? M : E});
    g->SetCells(cells);
    // All four templates are the same 40-unit square. BuildButtons, which must follow, makes one
    // copy per row for the left and right sides and one per column for up and down.
    for (CGButton** slot : {&g->m_pBtnLeft, &g->m_pBtnRight, &g->m_pBtnUp, &g->m_pBtnDown})
        AssignRef(*slot, blockstest::SquareButton(40).Get());
    g->BuildButtons();
    return g;
}

// Presses and releases the arrow of a side for a row or column, where it stands.
void BlocksPress(CGGameMoveBlocksLevelObject& g, Side side, int32_t index)
{
    const CGButton* b = g.Arrows(side).GetAt(index);
    ASSERT_NE(b, nullptr);
    // Arrow positions are relative to the grid, so the grid's m_vPos is added to get the level
    // point the mouse handlers take.
    const float x = g.m_vPos.x + b->GetPos().x, y = g.m_vPos.y + b->GetPos().y;
    // Move, press and release happen at one point, in the order a player's click gives.
    g.OnMouseMove(x, y, 0);
    g.OnMouseLBtnDown(x, y, 1);
    g.OnMouseLBtnUp(x, y, 0);
}

class MoveBlocks : public TurningTest {};

TEST_F(MoveBlocks, ArrowsStandOneStepOutsideTheirRowOrColumn)
{
    // Two rows and three columns of empty cells: column centres at x -100, 0 and 100, and row
    // centres at y -50 and 50 around the grid centre.
    auto g = BlocksGrid(2, 3, Contents(6, E));
    const struct {
        Side side;
        int32_t count;
        float x0, y0, dx, dy;  // first copy's place relative to the centre, then the step
    } cases[] = {
        {kLeft, 2, 200, -50, 0, 100},   // right of each row
        {kRight, 2, -200, -50, 0, 100}, // left of each row
        {kUp, 3, -100, 150, 100, 0},    // below each column
        {kDown, 3, -100, -150, 100, 0}, // above each column
    };
    // Each arrow sits one cell step past its line's far end. A row's last centre is x 100, so the
    // left-pushing arrows stand at x 200, and the bottom row's centre at y 50 puts the up-pushing
    // arrows at y 150.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        ASSERT_EQ(g->Arrows(c.side).GetCount(), c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            const CGVector3& p = g->Arrows(c.side).GetAt(i)->GetPos();
            EXPECT_FLOAT_EQ(p.x, c.x0 + c.dx * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.y, c.y0 + c.dy * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.z, 0);
        }
    }
    // Without a template its side has no arrows; the editor keeps grids within the bound.
    AssignRef<CGButton>(g->m_pBtnUp, nullptr);
    // Rebuilding after the Up template is dropped leaves that side without arrows while the other
    // sides keep theirs.
    g->BuildButtons();
    EXPECT_EQ(g->Arrows(kUp).GetCount(), 0);
    CEditParamValue v;
    v.SetInt(kMaxGridSide + 1);
    // A row count above kMaxGridSide is refused.
    EXPECT_FALSE(g->SetParamValue(u"m_nRows", v));
    v.SetInt(4);
    EXPECT_TRUE(g->SetParamValue(u"m_nRows", v));
    // Accepting 4 rows rebuilds the arrows, four per horizontal side, and resizes the contents to
    // 4 x 3 = 12 cells, all empty here.
    EXPECT_EQ(g->Arrows(kLeft).GetCount(), 4);
    EXPECT_EQ(g->Contents(), Contents(12, E));
}

TEST_F(MoveBlocks, AnArrowPushesTheMovableBlocksOfItsLineOneCell)
{
    // A press moves each movable block of the line at most one cell toward the push direction.
    // Trace {M, E, M, M} pushed left: the block at 2 enters the gap at 1 and the one at 3 follows
    // into 2, giving {M, M, M, E}. Pushed right, only the block at 0 has a free cell ahead, and it
    // moves to 1. A fixed block neither moves nor is entered.
    const struct {
        const char* what;
        int32_t rows, cols;
        Contents start;
        Side side;
        int32_t index;
        Contents want;
    } cases[] = {
        {"a gap closes from the front", 1, 4, {M, E, M, M}, kLeft, 0, {M, M, M, E}},
        {"the run behind the gap moves as a whole", 1, 4, {M, E, M, M}, kRight, 0, {E, M, M, M}},
        {"a fixed block does not move", 1, 4, {E, F, M, M}, kLeft, 0, {E, F, M, M}},
        {"blocks behind a fixed one stay", 1, 4, {F, M, M, E}, kLeft, 0, {F, M, M, E}},
        {"a block beyond a fixed one moves into its gap", 1, 4, {M, F, E, M}, kLeft, 0, {M, F, M, E}},
        {"each block moves one cell at most", 1, 4, {M, E, E, E}, kRight, 0, {E, M, E, E}},
        {"up a column", 4, 1, {E, M, E, M}, kUp, 0, {M, E, M, E}},
        {"down a column", 4, 1, {M, M, E, F}, kDown, 0, {E, M, M, F}},
        {"only the row of the arrow", 2, 2, {E, M, E, M}, kLeft, 1, {E, M, M, E}},
        {"only the column of the arrow", 2, 2, {M, M, E, E}, kDown, 1, {M, E, E, M}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh grid per case, so no case carries state into the next.
        auto g = BlocksGrid(c.rows, c.cols, c.start);
        BlocksPress(*g, c.side, c.index);
        EXPECT_EQ(g->Contents(), c.want);
    }
}

TEST_F(MoveBlocks, MatchingTheSolutionSolvesAndOnlyResetClearsIt)
{
    auto g = BlocksGrid(1, 3, {M, E, E});
    // A 1 x 3 grid from {M, E, E} with the solution {E, E, M}. The first right push gives {E, M,
    // E}, which is not solved yet; the second reaches the solution.
    BlocksPress(*g, kRight, 0);
    EXPECT_FALSE(g->IsSolved());
    BlocksPress(*g, kRight, 0);
    EXPECT_EQ(g->Contents(), (Contents{E, E, M}));
    EXPECT_TRUE(g->IsSolved());
    // Reaching the solution signals exactly once.
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // Solved: arrows, the reset words and a skip do nothing.
    BlocksPress(*g, kLeft, 0);
    EXPECT_EQ(g->Contents(), (Contents{E, E, M}));
    // Both reset words are still taken (true) when solved, but they leave the grid solved.
    for (const char16_t* word : {u"reset", u"BTN_RESET"})
        EXPECT_TRUE(SendWord(*g, word));
    EXPECT_TRUE(g->IsSolved());
    // Solving also sets every kSolvedStateBits bit in m_nFlags. Only Reset() clears them and the
    // solved state, returning the grid to its start.
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    g->Reset();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(g->Contents(), (Contents{M, E, E}));
    // Playing, a reset word in any case restarts; the skip words show the solution.
    BlocksPress(*g, kRight, 0);
    // The word matches in any case: "Btn_Reset" takes {E, M, E} back to {M, E, E}.
    EXPECT_TRUE(SendWord(*g, u"Btn_Reset"));
    EXPECT_EQ(g->Contents(), (Contents{M, E, E}));
    // A skip sets the solution and counts as a second solve signal.
    EXPECT_TRUE(SendWord(*g, u"BTN_SKIP"));
    EXPECT_EQ(g->Contents(), (Contents{E, E, M}));
    EXPECT_EQ(g->m_nSolvedSignals, 2);
}

TEST_F(MoveBlocks, AuthoringClicksCycleACellAndTheButtonsStoreArrangements)
{
    // In the edit mode set next, a click inside a cell changes that cell. The 2 x 2 grid spans x
    // 400 to 600 and y 300 to 500, so (460, 360) lies in cell 0.
    auto g = BlocksGrid(2, 2, Contents(4, E));
    g->m_blEditMode = true;
    // Each click steps the cell from E to F to M and back to E, so four clicks from E give F, M,
    // E, F.
    for (int32_t want : {F, M, E, F}) {
        g->OnMouseLBtnDown(460, 360, 1);
        EXPECT_EQ(g->Contents()[0], want);
    }
    // Beside the grid nothing changes.
    g->OnMouseLBtnDown(700, 360, 1);
    // x 700 lies past the grid's right edge at 600, so that click left the cells as they were.
    EXPECT_EQ(g->Contents(), (Contents{F, E, E, E}));
    // The current {F, E, E, E} becomes the solution that SkipGame later shows.
    g->SaveTrueState();
    // (560, 460) is cell 3, stepped from E to F before the start is stored.
    g->OnMouseLBtnDown(560, 460, 1);
    g->SaveInitState();
    g->m_blEditMode = false;
    // Out of edit mode, InitGame restores the stored start.
    g->InitGame();
    EXPECT_EQ(g->Contents(), (Contents{F, E, E, F}));
    g->SkipGame();
    EXPECT_EQ(g->Contents(), (Contents{F, E, E, E}));
}

class MoveBlocksSound : public blockstest::BlocksSoundTest {};

TEST_F(MoveBlocksSound, TheShiftSoundPlaysWhenThePassMetAnEmptyCellBeforeAFreeOne)
{
    // Pushing left, the sound follows the scan, not whether a block moved. {E, E, F, M} plays with
    // nothing moving because an empty cell has a free cell after it. {E, F, M, M} stays silent
    // because its empty cell meets the fixed block.
    const struct {
        const char* what;
        Contents start;
        bool plays;
    } cases[] = {
        {"a block moves", {M, E, M, M}, true},
        {"two empty neighbours, nothing moves", {E, E, F, M}, true},
        {"a full row", {M, M, F, M}, false},
        {"an empty cell before a fixed block", {E, F, M, M}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = BlocksGrid(1, 4, c.start);
        // Devices come from the fixture's sound manager; LoadSounds then makes the shift sound
        // from the file name.
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndMoveFilename.Assign(u"move.wav");
        g->LoadSounds();
        BlocksPress(*g, kLeft, 0);
        EXPECT_EQ(blockstest::Playing(g->MoveSound()), c.plays);
        // Stops all sounds so a case does not see the previous one still playing.
        Silence();
    }
}

// ---- record

std::string BlocksEmptyButton() { return I32(1) + Vec3(0, 0, 0) + I32(4) + I32(0) + I32(0) + I32(0) + I32(0); }

std::string BlocksPart(int32_t version)
{
    std::string buttons;
    // Each of the four arrow template slots is a present flag of 1 followed by an empty button.
    for (int i = 0; i < 4; ++i)
        buttons += I32(1) + BlocksEmptyButton();
    // Version, name, sound file, position, rect, one row, two columns and the 40 x 30 tile come
    // first. Then follow fields at their defaults, the templates, and a cell count of 2 with three
    // values per cell in SetCells order.
    return I32(version) + Str(u"shift") + Str(u"push") + Vec3(5, 6, 7) + Rect(-50, -40, 50, 40, 0) + I32(1) +
           I32(2) + F32(40) + F32(30) + Byte(0) + I32(0) + I32(0) + buttons + I32(2) + I32(M) + I32(E) + I32(M) +
           I32(E) + I32(M) + I32(M);
}

TEST_F(MoveBlocks, TheRecordIsTheHandWrittenBytesAndAGameGoesOnWhereItWas)
{
    const std::string base = BasePart(LOTID_GameMoveBlocks, CGGameMoveBlocksLevelObject::kFlags,
                                      CGGameMoveBlocksLevelObject::kAvailableFlags);
    // A plain object, without the counting wrapper, as a record read would give.
    auto g = CRefPtr<CGGameMoveBlocksLevelObject>::Adopt(new CGGameMoveBlocksLevelObject());
    g->SetName(u"shift");
    g->m_strSndMoveFilename.Assign(u"push");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(-50, -40, 50, 40, 0);
    g->m_nRows = 1;
    g->m_nCols = 2;
    g->m_vTileSize = {40, 30};
    g->SetCells({{M, E, M}, {E, M, M}});
    // Writing gives version 1.
    EXPECT_EQ(WriteWhole(*g), base + BlocksPart(1));
    // Version 3 bytes read like version 1 and are written back as version 1.
    for (int32_t version : {1, 3}) {
        int64_t left = -1;
        auto read = ReadWhole(base + BlocksPart(version), &left);
        auto* r = dynamic_cast<CGGameMoveBlocksLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        // left counts the unread bytes; 0 means the whole record was taken.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->Contents(), (Contents{M, E}));
        // One row gives one left arrow, and two columns give two up arrows.
        EXPECT_EQ(r->Arrows(kLeft).GetCount(), 1);
        EXPECT_EQ(r->Arrows(kUp).GetCount(), 2);
        EXPECT_EQ(WriteWhole(*r), base + BlocksPart(1));
        r->InitGame();
        // InitGame replaces the current values {M, E} with the second ones, {E, M}.
        EXPECT_EQ(r->Contents(), (Contents{E, M}));
    }
    // A record without cells gets empty ones for its grid.
    std::string bytes = base + BlocksPart(1);
    // Cuts the cell count and the six cell values, 7 x 4 = 28 bytes, and appends a count of 0
    // instead.
    bytes.resize(bytes.size() - 28);
    auto read = ReadWhole(bytes + I32(0));
    auto* r = dynamic_cast<CGGameMoveBlocksLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    // The 1 x 2 grid is filled with empty cells.
    EXPECT_EQ(r->Contents(), (Contents{E, E}));
}

TEST_F(MoveBlocks, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_GameMoveBlocks, CGGameMoveBlocksLevelObject::kFlags,
                                       CGGameMoveBlocksLevelObject::kAvailableFlags) +
                              BlocksPart(1);
    // Variants the reader refuses give no object and are skipped. Any object that is read must get
    // through the calls below.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameMoveBlocksLevelObject*>(read.Get());
        if (!g)
            continue;
        g->m_blEditMode = true;
        // (5, 6) is the record's m_vPos, the grid centre.
        g->OnMouseLBtnDown(5, 6, 1);
        g->m_blEditMode = false;
        // Indexes 0 to 2 go past the record's one row and two columns.
        for (int32_t i = 0; i < 3; ++i) {
            g->ShiftRowLeft(i);
            g->ShiftRowRight(i);
            g->ShiftColumnUp(i);
            g->ShiftColumnDown(i);
        }
        g->OnMouseLBtnUp(5, 6, 0);
        g->CheckSolved();
        g->InitGame();
        g->SkipGame();
        // Whatever the damage, the object read still writes a non-empty record.
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
