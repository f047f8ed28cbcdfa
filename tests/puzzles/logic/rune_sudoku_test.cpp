// The rune sudoku: the sudoku lines it checks by, the hover and the areas,
// selecting a cell and placing runes and marks from the palettes, the check
// both ways, the commands, and the record against bytes written by hand and
// damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "grids_support.h"
#include "level/event_array.h"
#include "puzzles/logic/rune_sudoku.h"
#include "puzzles/logic/sudoku_lines.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Rune = Counting<CGGameSudokuLevelObject>;
using R = CGGameSudokuLevelObject;

// A valid 9 x 9 solution, shifted by `relabel` symbols.
int32_t Solution(int32_t row, int32_t column, int32_t relabel = 0)
{
    return ((row * 3 + row / 3 + column) % 9 + relabel) % 9;
}

// The default layout at m_vPos (512, 334): the board's cell (r, c) centred at
// (512 - 240 + 60c, 334 - 240 + 60r); the runes palette beside the board,
// sharing its left edge. The solution stored; cells (0, 0) and (0, 1) given.
CRefPtr<Rune> RuneBoard()
{
    auto s = CRefPtr<Rune>::Adopt(new Rune());
    s->m_rcRunesRect.Set(-450, -90, -270, 90, 0);
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 9; ++c)
            s->Cell(r, c).m_nTrueRune = Solution(r, c);
    for (int32_t c = 0; c < 2; ++c) {
        s->Cell(0, c).m_blStatic = true;
        s->Cell(0, c).m_nRune = Solution(0, c);
    }
    return s;
}

float BoardX(int32_t column) { return 272.0f + 60.0f * static_cast<float>(column); }
float BoardY(int32_t row) { return 94.0f + 60.0f * static_cast<float>(row); }
// Slot (r, c) of the runes palette (centred at (-360, 0)) and of the markers palette.
float RunesX(int32_t column) { return 512.0f - 420.0f + 60.0f * static_cast<float>(column); }
float RunesY(int32_t row) { return 334.0f - 60.0f + 60.0f * static_cast<float>(row); }
float MarkersY(int32_t row) { return 334.0f + 121.0f + 60.0f * static_cast<float>(row); }
float MarkersX(int32_t column) { return 512.0f - 467.0f + 60.0f * static_cast<float>(column); }

TEST_F(CellPuzzles, SudokuLinesNumberBoxesRowByRowOnBothBoards)
{
    const CGSudokuLine box1 = SudokuLineCells(4, ESudokuLine::Box, 1);
    EXPECT_EQ(std::vector<int32_t>(box1.arrCells, box1.arrCells + box1.nCount), (std::vector<int32_t>{2, 3, 6, 7}));
    const CGSudokuLine box3 = SudokuLineCells(4, ESudokuLine::Box, 3);
    EXPECT_EQ(std::vector<int32_t>(box3.arrCells, box3.arrCells + box3.nCount), (std::vector<int32_t>{10, 11, 14, 15}));
    const CGSudokuLine box5 = SudokuLineCells(9, ESudokuLine::Box, 5);
    EXPECT_EQ(box5.arrCells[0], 33);
    EXPECT_EQ(box5.arrCells[8], 53);
    const CGSudokuLine column = SudokuLineCells(9, ESudokuLine::Column, 2);
    EXPECT_EQ(column.arrCells[8], 74);
    EXPECT_EQ(SudokuLineOf(9, ESudokuLine::Box, 80), 8);
    EXPECT_EQ(SudokuLineOf(4, ESudokuLine::Box, 9), 2);
    EXPECT_EQ(SudokuLineCells(5, ESudokuLine::Row, 0).nCount, 0);
    EXPECT_EQ(SudokuLineCells(9, ESudokuLine::Row, 9).nCount, 0);
    EXPECT_EQ(SudokuLineOf(4, ESudokuLine::Row, 16), -1);

    std::vector<int32_t> board(81);
    for (int32_t i = 0; i < 81; ++i)
        board[static_cast<size_t>(i)] = Solution(i / 9, i % 9);
    EXPECT_TRUE(SudokuBoardComplete(9, board));
    std::swap(board[0], board[1]);  // rows still fine, two columns not
    EXPECT_FALSE(SudokuBoardComplete(9, board));
    std::swap(board[0], board[1]);
    board[40] = 9;
    EXPECT_FALSE(SudokuBoardComplete(9, board));
    board[40] = -1;
    EXPECT_FALSE(SudokuBoardComplete(9, board));
}

TEST_F(CellPuzzles, RuneHoverSkipsGivenCellsAndASharedEdgeCountsAsTheBoard)
{
    auto s = RuneBoard();
    const struct {
        float x, y;
        int32_t area, row, column;
    } points[] = {
        {BoardX(0), BoardY(0), -1, -1, -1},  // given
        {BoardX(2), BoardY(0), R::kAreaBoard, 0, 2},
        {242, 334, R::kAreaBoard, 4, 0},  // x = -270: the edge of both the board and the palette
        {RunesX(2), RunesY(1), R::kAreaRunes, 1, 2},
        {MarkersX(0), MarkersY(2), R::kAreaMarkers, 2, 0},
        {5, 5, -1, -1, -1},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        s->OnMouseMove(p.x, p.y, 0);
        EXPECT_EQ(s->GetOverArea(), p.area);
        EXPECT_EQ(s->GetOverRow(), p.row);
        EXPECT_EQ(s->GetOverCol(), p.column);
    }
    int32_t row = -1, column = -1;
    EXPECT_EQ(s->AreaFromPoint(242, 334, row, column), R::kAreaBoard);
    s->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(s->GetOverArea(), -1);
}

TEST_F(CellPuzzles, RuneClicksSelectPlaceAndMark)
{
    auto s = RuneBoard();
    // A palette click without a selection changes nothing.
    s->OnMouseLBtnDown(RunesX(0), RunesY(0), 1);
    EXPECT_EQ(s->Cell(1, 1).m_nRune, -1);
    // A given cell cannot be selected.
    s->OnMouseLBtnDown(BoardX(0), BoardY(0), 1);
    EXPECT_EQ(s->GetSelRow(), -1);
    s->OnMouseLBtnDown(BoardX(1), BoardY(1), 1);
    EXPECT_EQ(s->GetSelRow(), 1);
    EXPECT_EQ(s->GetSelCol(), 1);
    // Marks while the cell has no rune: slot (r, c) is mark r x 3 + c.
    s->OnMouseLBtnDown(MarkersX(1), MarkersY(2), 1);
    s->OnMouseLBtnDown(MarkersX(0), MarkersY(0), 1);
    EXPECT_EQ(s->Cell(1, 1).m_arrMarks, (std::vector<int32_t>{7, 0}));
    s->OnMouseLBtnDown(MarkersX(1), MarkersY(2), 1);
    EXPECT_EQ(s->Cell(1, 1).m_arrMarks, (std::vector<int32_t>{0}));
    // A rune: slot (1, 2) is rune 5; the same rune again empties the cell.
    s->OnMouseLBtnDown(RunesX(2), RunesY(1), 1);
    EXPECT_EQ(s->Cell(1, 1).m_nRune, 5);
    s->OnMouseLBtnDown(MarkersX(2), MarkersY(2), 1);  // no marks under a rune
    EXPECT_EQ(s->Cell(1, 1).m_arrMarks, (std::vector<int32_t>{0}));
    s->OnMouseLBtnDown(RunesX(0), RunesY(0), 1);
    EXPECT_EQ(s->Cell(1, 1).m_nRune, 0);
    s->OnMouseLBtnDown(RunesX(0), RunesY(0), 1);
    EXPECT_EQ(s->Cell(1, 1).m_nRune, -1);
    // The selected cell clicked again is let go.
    s->OnMouseLBtnDown(BoardX(1), BoardY(1), 1);
    EXPECT_EQ(s->GetSelRow(), -1);
    EXPECT_EQ(s->GetSelCol(), -1);
}

TEST_F(CellPuzzles, RuneCheckFindsAnyValidBoardRightAndAnythingElseWrong)
{
    const struct {
        const char* name;
        int32_t relabel;
        int32_t hole;  // a cell left empty, -1 for none
        bool swapTwo;
        bool right;
    } cases[] = {
        {"the stored solution", 0, -1, false, true},
        {"another valid solution", 4, -1, false, true},
        {"one cell empty", 0, 40, false, false},
        {"two runes swapped in a row", 0, -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = RuneBoard();
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t col = 0; col < 9; ++col)
                s->Cell(r, col).m_nRune = Solution(r, col, c.relabel);
        if (c.hole >= 0)
            s->Cell(c.hole / 9, c.hole % 9).m_nRune = -1;
        if (c.swapTwo)
            std::swap(s->Cell(4, 0).m_nRune, s->Cell(4, 1).m_nRune);
        auto e = Command(true, 0, u"Check_Correct");
        s->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(s->IsSolved(), c.right);
        EXPECT_EQ(s->m_nSolvedSet, c.right ? 1 : 0);
    }
}

TEST_F(CellPuzzles, RuneCommandsSkipResetAndCheckIndependently)
{
    // Skip then reset: every cell given, holding the solution, unsolved.
    auto s = RuneBoard();
    s->Cell(3, 3).m_arrMarks = {1, 2};
    auto skip = Command(true, 0, u"skip_btn");
    s->OnEvent(skip.Get());
    EXPECT_TRUE(s->IsSolved());
    EXPECT_TRUE(s->Cell(3, 3).m_arrMarks.empty());
    auto reset = Command(true, 0, u"BTN_RESET");
    s->OnEvent(reset.Get());
    EXPECT_FALSE(s->IsSolved());
    EXPECT_EQ(s->m_nSolvedCleared, 1);
    for (int32_t i = 0; i < 81; ++i) {
        EXPECT_TRUE(s->Cell(i / 9, i % 9).m_blStatic);
        EXPECT_EQ(s->Cell(i / 9, i % 9).m_nRune, Solution(i / 9, i % 9));
    }
    // A string that never held text runs skip, reset and check in that order:
    // the skipped board is then right, so it ends solved.
    auto t = RuneBoard();
    auto empty = Command(true, 0, nullptr);
    t->OnEvent(empty.Get());
    EXPECT_TRUE(t->IsSolved());
    EXPECT_EQ(t->m_nSolvedSet, 2);
    EXPECT_EQ(t->m_nSolvedCleared, 1);
    EXPECT_TRUE(t->Cell(8, 8).m_blStatic);
    // Command 13 skips; other commands are taken and do nothing.
    auto u = RuneBoard();
    auto other = Command(false, EGCEC_LevelComplete, nullptr);
    u->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_FALSE(u->IsSolved());
    auto thirteen = Command(false, EGCEC_Skip, nullptr);
    u->OnEvent(thirteen.Get());
    EXPECT_TRUE(u->IsSolved());
    // Solved: a click only lets go of the selection.
    u->OnMouseLBtnDown(BoardX(4), BoardY(4), 1);
    EXPECT_EQ(u->GetSelRow(), -1);
    EXPECT_EQ(u->GetParamCount(), 36 + 20);
    EXPECT_EQ(u->GetParamEditFlags(u"m_pOnCheckEventsOK"), 0x433);
    EXPECT_EQ(std::u16string(u->GetParamEditHint(u"m_arrRunes")), u"Array_Geometries");
}

// ---- record

std::string RunePart(int32_t runeCount = 0, int32_t markCount = 2)
{
    std::string s = I32(1) + Str(u"rs") + Str(u"tap") + Vec3(512, 334, -100) + Rect(-512, -334, 512, 334, 0) +
                    Rect(-270, -270, 270, 270, 0) + Rect(-450, -90, -270, 90, 0) + Rect(-497, 91, -317, 271, 0) +
                    F32(60) + F32(60) + std::string(1, '\0');
    // Both event lists: version 1, no events.
    s += I32(1) + I32(1) + I32(0) + I32(1) + I32(1) + I32(0);
    // No geometries; the runes' slots all empty; no markers.
    s += I32(0) + I32(0) + I32(0) + I32(runeCount);
    for (int32_t i = 0; i < runeCount; ++i)
        s += I32(0);
    s += I32(0);
    for (int32_t i = 0; i < 81; ++i) {
        const bool given = i < 2;
        s += I32(1) + std::string(1, given ? '\1' : '\0') + I32(given ? Solution(0, i) : (i == 10 ? 3 : -1)) +
             I32(Solution(i / 9, i % 9));
        if (i == 20) {
            s += I32(markCount);
            if (markCount == 2)
                s += I32(4) + I32(8);
        } else {
            s += I32(0);
        }
    }
    return s;
}

TEST_F(CellPuzzles, RuneRecordIsTheHandWrittenBytesBothWays)
{
    auto s = RuneBoard();
    s->SetName(u"rs");
    s->m_strSndFilename.Assign(u"tap");
    s->Cell(1, 1).m_nRune = 3;
    s->Cell(2, 2).m_arrMarks = {4, 8};
    const std::string golden = BaseOf<R>(LOTID_GameSudoku) + RunePart();
    EXPECT_EQ(WriteWhole(*s), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* back = dynamic_cast<R*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(back->Cell(0, 1).m_blStatic);
    EXPECT_EQ(back->Cell(2, 2).m_arrMarks, (std::vector<int32_t>{4, 8}));
    ASSERT_NE(back->m_pOnCheckEventsOK, nullptr);
    EXPECT_EQ(back->m_pOnCheckEventsOK->GetCount(), 0);
    EXPECT_EQ(WriteWhole(*back), golden);
    // An empty geometry slot is dropped on reading.
    EXPECT_EQ(back->m_arrRunes.GetCount(), 0);
    auto dropped = ReadWhole(BaseOf<R>(LOTID_GameSudoku) + RunePart(1));
    ASSERT_NE(dynamic_cast<R*>(dropped.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<R*>(dropped.Get())->m_arrRunes.GetCount(), 0);
    EXPECT_FALSE(ReadWhole(BaseOf<R>(LOTID_GameSudoku) + RunePart(0, 100000)));
}

TEST_F(CellPuzzles, RuneDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BaseOf<R>(LOTID_GameSudoku) + RunePart();
    // The 81 cells make a long record: the cuts and int32 positions are spread thinner.
    qxtest::DamageLimits limits;
    limits.maxCuts = 100;
    limits.denseInts = 200;
    limits.intPositions = 80;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* s = dynamic_cast<R*>(read.Get());
        if (!s)
            continue;
        s->OnMouseLBtnDown(BoardX(3), BoardY(3), 1);
        s->OnMouseLBtnDown(RunesX(1), RunesY(1), 1);
        s->CheckCorrect();
        s->SkipGame();
        s->ResetGame();
        EXPECT_FALSE(WriteWhole(*s).empty());
    }
}

} // namespace
