// The lights-out board: clicks as a player makes them on a 3 x 3 board, the
// edit mode, the commands, the sizes, and the record against bytes written
// by hand and damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "logic_support.h"
#include "puzzles/logic/x_invert.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Cells = std::vector<uint8_t>;
using XInvert = Counting<CGXInvertPuzzleLevelObject>;

// A 3 x 3 board of 100-unit cells centred on (400, 300), with a start.
CRefPtr<XInvert> InvertBoard(const Cells& start = Cells(9, 0))
{
    // The board spans x 250 to 550 and y 150 to 450 around m_vPos, so with no margin each of the 3
    // x 3 cells is 100 units square.
    auto x = CRefPtr<XInvert>::Adopt(new XInvert());
    x->m_vPos = {400, 300, 5};
    x->m_rcGame.Set(-150, -150, 150, 150, 0);
    EXPECT_TRUE(x->SetMatrixSize(3, 3));
    // The same start goes in as both the playing board and the initial board, so Reset and a
    // reload return to it.
    EXPECT_TRUE(x->SetBoards(start, start));
    return x;
}

// Cell centres: cell 5 is column 2, row 1, so it lies at (500, 300).
float InvertCellX(int32_t cell) { return 300.0f + 100.0f * static_cast<float>(cell % 3); }
float InvertCellY(int32_t cell) { return 200.0f + 100.0f * static_cast<float>(cell / 3); }

// pointFirst sends a pointer move to the cell before the click; a click acts on the highlight that
// the last move set, not on its own point.
struct Step {
    int32_t cell;
    bool pointFirst;
};

TEST_F(CellPuzzles, LightsOutClicksInvertTheHighlightAndTheLastOneSolves)
{
    // The result of clicking cell 0 on an empty board: cell 0 and its neighbours 1 and 3 lit.
    const Cells corner = {1, 1, 0, 1, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        Cells start;
        bool editMode;
        std::vector<Step> steps;
        Cells want;
        // How many clicks OnMouseLBtnDown reported as taken; in edit mode the click still inverts
        // but reports 0.
        int taken;
        // How many times the solved state was set, as counted by the Counting wrapper.
        int solvedSignals;
    } cases[] = {
        {"a corner inverts three", Cells(9, 0), false, {{0, true}}, corner, 1, 0},
        {"an edge inverts four", Cells(9, 0), false, {{1, true}}, {1, 1, 1, 0, 1, 0, 0, 0, 0}, 1, 0},
        {"the centre inverts five", Cells(9, 0), false, {{4, true}}, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 1, 0},
        {"the click that clears the last cell solves", corner, false, {{0, true}}, Cells(9, 0), 1, 1},
        {"a click acts on the last highlight, not on its point", corner, false, {{8, true}, {0, false}}, corner, 2,
         0},
        {"a click before any pointer move inverts nothing", corner, false, {{0, false}}, corner, 1, 0},
        {"clicks after the solve are refused", corner, false, {{0, true}, {4, true}}, Cells(9, 0), 1, 1},
        {"edit mode inverts the centre alone", Cells(9, 0), true, {{4, true}}, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = InvertBoard(c.start);
        x->m_blEditMode = c.editMode;
        int taken = 0;
        // In the "last highlight" case, the move to 8 and its click invert 5, 7 and 8; the second
        // click at cell 0 without a move hits 8 again and undoes it, leaving the corner.
        for (const Step& s : c.steps) {
            if (s.pointFirst)
                x->OnMouseMove(InvertCellX(s.cell), InvertCellY(s.cell), 0);
            taken += x->OnMouseLBtnDown(InvertCellX(s.cell), InvertCellY(s.cell), 1) ? 1 : 0;
        }
        EXPECT_EQ(x->GetCells(), c.want);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(x->m_nSolvedSet, c.solvedSignals);
        EXPECT_EQ(x->IsSolved(), c.solvedSignals > 0);
        // The solved state must show in m_nFlags with every bit of kSolvedStateBits set.
        EXPECT_EQ((x->m_nFlags & kSolvedStateBits) == kSolvedStateBits, c.solvedSignals > 0);
        if (c.solvedSignals > 0) {
            // Solving also drops the highlight, so the board shows no hovered cell.
            EXPECT_EQ(x->GetSelCells()[CGXInvertPuzzleLevelObject::kSelCentre], -1);
        }
    }
}

TEST_F(CellPuzzles, LightsOutEditModeTakesTheSolvedBitsBackAndSkipTwiceReportsNothingNew)
{
    auto x = InvertBoard({1, 0, 0, 0, 0, 0, 0, 0, 0});
    // Skipping empties every cell and sets the solved bits.
    x->SkipGame();
    EXPECT_EQ(x->GetCells(), Cells(9, 0));
    EXPECT_EQ(x->m_nSolvedSet, 1);
    EXPECT_EQ(x->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    x->SkipGame();
    EXPECT_EQ(x->m_nSolvedSet, 1);  // no bit is new the second time
    // m_nLastSet holds the bits the last set made new; the second skip adds none.
    EXPECT_EQ(x->m_nLastSet, 0u);

    // A solved board offers nothing to the player, but the designer may edit it.
    x->OnMouseMove(InvertCellX(2), InvertCellY(2), 0);
    // On a solved board a pointer move highlights nothing.
    EXPECT_EQ(x->GetSelCells()[CGXInvertPuzzleLevelObject::kSelCentre], -1);
    x->m_blEditMode = true;
    x->OnMouseMove(InvertCellX(2), InvertCellY(2), 0);
    // The click point (0, 0) lies off the board, yet edit mode inverts the highlighted cell 2
    // alone; it returns false, takes the solved bits back and counts one clear.
    EXPECT_FALSE(x->OnMouseLBtnDown(0, 0, 1));
    EXPECT_EQ(x->GetCells(), (Cells{0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(x->IsSolved());
    EXPECT_EQ(x->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(x->m_nSolvedCleared, 1);
    // The designer keeps it as the start.
    x->SaveInitData();
    EXPECT_EQ(x->GetInitCells(), (Cells{0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CellPuzzles, LightsOutPointerFindsCellsOnlyWithinTheBoard)
{
    auto x = InvertBoard();
    // m_fMarginH narrows only the width: (300 - 30) / 3 gives 90-unit columns, while rows stay 100
    // high.
    x->m_fMarginH = 30;  // the last 30 units at the right belong to no cell
    x->UpdateCellSize();
    EXPECT_FLOAT_EQ(x->m_fCellSizeX, 90.0f);
    const struct {
        float x, y;
        int32_t cell;
    } points[] = {{251, 201, 0}, {339, 201, 0}, {341, 201, 1}, {519, 399, 8}, {521, 399, -1},
                  {249, 201, -1}, {551, 300, -1}};
    for (const auto& p : points)
        EXPECT_EQ(x->CellFromPoint(p.x, p.y, nullptr), p.cell) << p.x << "," << p.y;
    // A point between the last column and the edge leaves the highlight standing.
    x->OnMouseMove(500, 300, 0);
    EXPECT_EQ(x->GetSelCells()[CGXInvertPuzzleLevelObject::kSelCentre], 5);
    x->OnMouseMove(530, 300, 0);
    EXPECT_EQ(x->GetSelCells()[CGXInvertPuzzleLevelObject::kSelCentre], 5);
    // Leaving returns false and clears the highlight.
    EXPECT_FALSE(x->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(x->GetSelCells()[CGXInvertPuzzleLevelObject::kSelCentre], -1);
    // Neighbours do not wrap into the next row.
    EXPECT_EQ(x->GetNeighbourCell(2, 1, 0), -1);
    EXPECT_EQ(x->GetNeighbourCell(3, -1, 0), -1);
    EXPECT_EQ(x->GetNeighbourCell(9, 0, 0), -1);
}

TEST_F(CellPuzzles, LightsOutCommands)
{
    const Cells start = {1, 1, 0, 1, 0, 0, 0, 0, 0};
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto x = InvertBoard(start);
        // The click at (0, 0) inverts around the highlighted cell 8, so the board differs from the
        // start and only a resetting command brings it back.
        x->OnMouseMove(InvertCellX(8), InvertCellY(8), 0);
        x->OnMouseLBtnDown(0, 0, 1);
        auto e = Command(c.isString, c.command, c.text);
        x->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(x->IsSolved(), c.skips);
        EXPECT_EQ(x->m_nSolvedSet, c.skips ? 1 : 0);
        EXPECT_EQ(x->GetCells() == start, c.resets);
    }
    // "reset" on a solved board does nothing.
    auto x = InvertBoard(start);
    // After a skip the board is all zero and solved; the "reset" command leaves it so.
    x->SkipGame();
    auto e = Command(true, 0, u"reset");
    x->OnEvent(e.Get());
    EXPECT_EQ(x->GetCells(), Cells(9, 0));
    // Reset restores the start in any state and leaves the flags.
    x->Reset();
    EXPECT_EQ(x->GetCells(), start);
    EXPECT_TRUE(x->IsSolved());
}

TEST_F(CellPuzzles, LightsOutResizingEmptiesBothBoardsUnlessTheSizeStays)
{
    auto x = InvertBoard({1, 0, 0, 0, 0, 0, 0, 0, 1});
    // Setting the size it already has keeps both boards, so cell 8 is still lit.
    EXPECT_TRUE(x->SetMatrixSize(3, 3));
    EXPECT_EQ(x->GetCells()[8], 1);
    CEditParamValue v;
    v.SetInt(2);
    // Two columns empty both boards to 2 x 3 cells and widen each cell to 300 / 2 = 150.
    ASSERT_TRUE(x->SetParamValue(u"m_dwNumColumns", v));
    EXPECT_EQ(x->GetCells(), Cells(6, 0));
    EXPECT_EQ(x->GetInitCells(), Cells(6, 0));
    EXPECT_FLOAT_EQ(x->m_fCellSizeX, 150.0f);
    v.SetInt(5000);
    // 5000 rows is refused, and the row count stays at 3.
    EXPECT_FALSE(x->SetParamValue(u"m_dwNumRows", v));
    EXPECT_EQ(x->m_dwNumRows, 3u);
    EXPECT_EQ(x->GetParamCount(), 36 + 23);
    // Own parameters follow the 36 base ones; index 18 of them is the save button.
    EXPECT_EQ(std::u16string(x->GetParamName(36 + 18)), u"m_btnSaveInitData");
    ASSERT_TRUE(x->GetParamValue(u"m_strSndFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 71);  // 142 bytes, terminators included
}

// ---- record

std::string InvertPart(int32_t cellCount = 9, int32_t initCount = 9)
{
    // cells is the half-played board and init its start; each count is written as given, but at
    // most 9 and never fewer than 0 bytes follow it.
    const std::string cells = std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00", 9);
    const std::string init = std::string("\x01\x01\x00\x01\x00\x00\x00\x00\x00", 9);
    return I32(1) + Str(u"xi") + Vec3(400, 300, 5) + Rect(-150, -150, 150, 150, 0) + I32(1) + I32(0) + I32(3) +
           I32(3) + F32(0) + F32(0) + I32(0) + I32(0) + I32(0) + I32(1) + I32(cellCount) +
           cells.substr(0, static_cast<size_t>(std::max(0, std::min(9, cellCount)))) + I32(1) + I32(initCount) +
           init.substr(0, static_cast<size_t>(std::max(0, std::min(9, initCount)))) + I32(0) + I32(0) + Str(u"click") +
           Str(u"");
}

TEST_F(CellPuzzles, LightsOutRecordIsTheHandWrittenBytesAndLoadingRestoresTheStart)
{
    auto x = InvertBoard();
    x->SetName(u"xi");
    x->m_blDrawRect = true;
    x->m_strSndFilename.Assign(u"click");
    // A half-played board beside its start.
    x->SetBoards({1, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0, 0, 0});
    const std::string golden = BasePart(LOTID_XInvertPuzzle) + InvertPart();
    EXPECT_EQ(WriteWhole(*x), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* back = dynamic_cast<CGXInvertPuzzleLevelObject*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    // A loaded board always starts from the initial board.
    EXPECT_EQ(back->GetCells(), (Cells{1, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(back->m_blDrawRect);
    EXPECT_FLOAT_EQ(back->m_fCellSizeX, 100.0f);
    // Putting the half-played board back makes the written bytes match the hand-written ones
    // again.
    back->SetBoards({1, 0, 0, 1, 0, 0, 0, 0, 0}, back->GetInitCells());
    EXPECT_EQ(WriteWhole(*back), golden);
}

TEST_F(CellPuzzles, LightsOutRefusesABoardWhoseByteCountIsNotItsCells)
{
    // A count of 8 or 10, 0 or -1 does not match the nine cells of a 3 x 3 board, so the whole
    // record is refused.
    for (auto [cells, init] : {std::pair{8, 9}, {9, 10}, {0, 9}, {-1, 9}}) {
        SCOPED_TRACE(testing::Message() << cells << " " << init);
        EXPECT_FALSE(ReadWhole(BasePart(LOTID_XInvertPuzzle) + InvertPart(cells, init)));
    }
    // An absent board stays absent: the puzzle plays nothing and skips.
    std::string own = InvertPart();
    // The first 1 followed by 9 opens the playing board's block; its 4 + 4 + 9 bytes become a
    // single 0, so no playing board is stored.
    const size_t at = own.find(I32(1) + I32(9));
    own.replace(at, 4 + 4 + 9, I32(0));
    auto read = ReadWhole(BasePart(LOTID_XInvertPuzzle) + own);
    auto* x = dynamic_cast<CGXInvertPuzzleLevelObject*>(read.Get());
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->HasBoard());
    // With no board, no point finds a cell and clicks are refused, yet a skip still solves.
    EXPECT_EQ(x->CellFromPoint(300, 200, nullptr), -1);
    EXPECT_FALSE(x->OnMouseLBtnDown(300, 200, 1));
    x->SkipGame();
    EXPECT_TRUE(x->IsSolved());
}

TEST_F(CellPuzzles, LightsOutDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BasePart(LOTID_XInvertPuzzle) + InvertPart();
    // Each damaged copy either fails to read, or reads into a puzzle that survives clicks on every
    // cell and a skip, then writes a non-empty record.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* x = dynamic_cast<CGXInvertPuzzleLevelObject*>(read.Get());
        if (!x)
            continue;
        for (int32_t cell = 0; cell < 9; ++cell) {
            x->OnMouseMove(InvertCellX(cell), InvertCellY(cell), 0);
            x->OnMouseLBtnDown(InvertCellX(cell), InvertCellY(cell), 1);
        }
        x->SkipGame();
        EXPECT_FALSE(WriteWhole(*x).empty());
    }
}

} // namespace
