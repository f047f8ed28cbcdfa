// The chain reaction: steps as a player clicks them on a 3 x 2 board, the
// hit area, the commands, and the record against bytes written by hand and
// damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "logic_support.h"
#include "puzzles/logic/chain_reaction.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Chain = Counting<CGChainReactionPuzzleLevelObject>;

// Type and colour of each cell of the 3 x 2 board. The only chain through
// every cell: 0 -> 3 (column, type) -> 5 (row, colour) -> 2 (column, type)
// -> 1 (row, colour) -> 4 (column, type).
constexpr int32_t kTypes[6] = {0, 3, 2, 0, 3, 2};
// Cells take kTypes[i % 6] and kColours[i % 6], so boards other than 3 x 2 repeat this pattern. A
// 1 x 1 board gets cell 0.
constexpr int32_t kColours[6] = {0, 2, 2, 1, 0, 1};

// 100-unit cells from (100, 100); the matrix's height may stretch the rows.
CRefPtr<Chain> ChainBoard(float matrixHeight = 200.0f, uint32_t columns = 3, uint32_t rows = 2)
{
    auto c = CRefPtr<Chain>::Adopt(new Chain());
    c->m_vPos = {100, 100, 5};
    c->m_rcGame.Set(0, 0, 300, 200, 0);
    // The matrix is 100 wide per column, but its height is free. Rows are matrixHeight / rows
    // tall, e.g. 400 / 2 = 200.
    c->m_rcCellMatrix.Set(0, 0, 100.0f * static_cast<float>(columns), matrixHeight, 0);
    c->m_dwNumColumns = columns;
    c->m_dwNumRows = rows;
    for (uint32_t i = 0; i < columns * rows; ++i) {
        auto* e = new CGChainReactionPuzzleElement();
        e->m_nCellType = kTypes[i % 6];
        e->m_nCellColor = kColours[i % 6];
        c->m_arrPuzzle.Adopt(e);
    }
    // Runs after the cells are adopted. After this, cell 0 is checked and is the current cell, as
    // the zero-click expectations show.
    c->InitGame();
    return c;
}

// The cell's centre in level space. Cell 3 of the stretched board is at (100 + 50, 100 + 300).
CGVector2 At(const Chain& c, int32_t cell) { return c.CellPointInLevel(cell); }

std::vector<bool> Checked(const Chain& c)
{
    std::vector<bool> out;
    for (int32_t i = 0; i < c.GetCellCount(); ++i)
        out.push_back(c.GetCell(i)->m_blChecked);
    return out;
}

// Hitting an unchecked cell counts as taken even when no step follows, e.g. clicking {4} gives
// taken 1 with nothing checked. A click on an already checked cell is not taken.
TEST_F(CellPuzzles, ChainStepsAlongARowOrColumnByColourOrType)
{
    const struct {
        const char* name;
        std::vector<int32_t> clicks;
        std::vector<bool> checked;
        uint32_t current;
        int taken;
        int solvedSignals;
    } cases[] = {
        {"the same column and type", {3}, {1, 0, 0, 1, 0, 0}, 3, 1, 0},
        {"then the same row and colour", {3, 5}, {1, 0, 0, 1, 0, 1}, 5, 2, 0},
        {"the same colour in another row and column", {4}, {1, 0, 0, 0, 0, 0}, 0, 1, 0},
        {"the same row matching neither", {1}, {1, 0, 0, 0, 0, 0}, 0, 1, 0},
        {"far along the row, past unchecked cells", {3, 5, 2, 1}, {1, 1, 1, 1, 0, 1}, 1, 4, 0},
        {"a checked cell is not hit", {3, 0}, {1, 0, 0, 1, 0, 0}, 3, 1, 0},
        {"the step that checks the last cell solves", {3, 5, 2, 1, 4}, {1, 1, 1, 1, 1, 1}, 4, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = ChainBoard();
        int taken = 0;
        for (int32_t cell : c.clicks) {
            const CGVector2 p = At(*chain, cell);
            taken += chain->OnMouseLBtnDown(p.x, p.y, 1) ? 1 : 0;
        }
        EXPECT_EQ(Checked(*chain), c.checked);
        EXPECT_EQ(chain->GetCurCell(), c.current);
        EXPECT_EQ(taken, c.taken);
        // The solved signal comes exactly once, on the step that checks the sixth cell.
        EXPECT_EQ(chain->m_nSolvedSet, c.solvedSignals);
        EXPECT_EQ(chain->IsSolved(), c.solvedSignals > 0);
        EXPECT_EQ(chain->GetCheckedCount(), static_cast<uint32_t>(std::count(c.checked.begin(), c.checked.end(), true)));
    }
}

TEST_F(CellPuzzles, ChainHitAreaIsASquareOfTheColumnPitchAndOffCellsMissTheBoard)
{
    // Rows twice as tall as the columns are wide: the hit square stays 100 wide.
    auto chain = ChainBoard(400.0f);
    EXPECT_FLOAT_EQ(chain->m_fCellSizeY, 200.0f);
    const CGVector2 c3 = At(*chain, 3);
    EXPECT_FLOAT_EQ(c3.y, 100.0f + 300.0f);
    int32_t index = -1;
    // The corner 50 across and 50 down from the centre is still a hit. The hit square is as wide
    // as a column even though the row is 200 tall.
    EXPECT_EQ(chain->CellFromPoint(c3.x - 50, c3.y + 50, &index), chain->GetCell(3));  // edges included
    // A point 60 above the centre is still in the row, but it is outside the 100 square. The miss
    // also sets index to -1.
    EXPECT_EQ(chain->CellFromPoint(c3.x, c3.y - 60, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(chain->OnMouseLBtnDown(c3.x, c3.y - 60, 1));
    // A board of no columns has no layout and no hit.
    auto none = ChainBoard(200.0f);
    // With no columns, re-laying out leaves the cell width at 0 and nothing can be hit.
    none->m_dwNumColumns = 0;
    none->m_fCellSizeX = 0;
    none->LayoutCells();
    EXPECT_FLOAT_EQ(none->m_fCellSizeX, 0.0f);
    EXPECT_EQ(none->CellFromPoint(150, 150, &index), nullptr);
    EXPECT_FALSE(none->OnMouseLBtnDown(150, 150, 1));
    // A single cell is never solved by play: no step is possible.
    auto one = ChainBoard(100.0f, 1, 1);
    // The only cell is already checked by InitGame, so the click is refused and the puzzle never
    // solves.
    EXPECT_FALSE(one->OnMouseLBtnDown(At(*one, 0).x, At(*one, 0).y, 1));
    EXPECT_FALSE(one->IsSolved());
}

TEST_F(CellPuzzles, ChainCommands)
{
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto chain = ChainBoard();
        // One step is made first, so a reset shows: current cell 3 and two checked cells without a
        // reset, cell 0 and one checked cell with it.
        chain->OnMouseLBtnDown(At(*chain, 3).x, At(*chain, 3).y, 1);
        auto e = Command(c.isString, c.command, c.text);
        chain->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(chain->IsSolved(), c.skips);
        EXPECT_EQ(chain->m_nSolvedSet, c.skips ? 1 : 0);
        if (c.skips) {
            EXPECT_EQ(Checked(*chain), std::vector<bool>(6, true));
        }
        EXPECT_EQ(chain->GetCurCell(), c.resets ? 0u : 3u);
        EXPECT_EQ(chain->GetCheckedCount(), c.resets ? 1u : 2u);
    }
    auto chain = ChainBoard();
    chain->SkipGame();
    // Skipping a second time does not signal solved again.
    chain->SkipGame();
    EXPECT_EQ(chain->m_nSolvedSet, 1);
    auto e = Command(true, 0, u"reset");
    chain->OnEvent(e.Get());
    EXPECT_EQ(Checked(*chain), std::vector<bool>(6, true));  // no reset once solved
}

// ---- record

std::string ChainCellRecord(bool checked, float x, float y, int32_t type, int32_t colour)
{
    // The checked flag comes first. The rest are the per-cell values set in the test below, with
    // the position's z of 2 and the time factor of 1.5.
    return I32(checked ? 1 : 0) + I32(0) + I32(1) + Vec3(x, y, 2) + I32(type) + I32(colour) + Vec3(0, -4, 0) +
           Vec3(0, 0, 0) + F32(1.5f) + I32(0) + I32(0);
}

std::string ChainPart()
{
    // The record opens with version 1, the name and the frame, as in the shared head. Columns 2
    // and rows 1 follow the matrix. The two sound names come after two zero words, as in the
    // effects block with no systems, and the cell records are preceded by the count 2.
    return I32(1) + Str(u"cr") + Vec3(100, 100, 5) + Rect(0, 0, 200, 100, 0) + I32(0) + Rect(0, 0, 200, 100, 0) +
           I32(2) + I32(1) + F32(0) + F32(0) + I32(0) + I32(0) + Str(u"step") + Str(u"again") + I32(0) + I32(0) +
           I32(2) + ChainCellRecord(true, 50, 50, 1, 2) + ChainCellRecord(false, 150, 50, 1, 3);
}

TEST_F(CellPuzzles, ChainRecordIsTheHandWrittenBytesAndLoadingRestartsTheChain)
{
    auto c = CRefPtr<CGChainReactionPuzzleLevelObject>::Adopt(new CGChainReactionPuzzleLevelObject());
    c->SetName(u"cr");
    c->m_vPos = {100, 100, 5};
    c->m_rcGame.Set(0, 0, 200, 100, 0);
    c->m_rcCellMatrix.Set(0, 0, 200, 100, 0);
    c->m_dwNumColumns = 2;
    c->m_dwNumRows = 1;
    c->m_strSndFilename.Assign(u"step");
    c->m_strSndResetFilename.Assign(u"again");
    for (int32_t colour : {2, 3}) {
        auto* e = new CGChainReactionPuzzleElement();
        e->m_nCellType = 1;
        e->m_nCellColor = colour;
        e->m_vPos.z = 2;
        e->m_vCheckedAnimPos = {0, -4, 0};
        e->m_blDrawFiltered = true;
        e->m_fTimeFactor = 1.5f;
        c->m_arrPuzzle.Adopt(e);
    }
    // Marks cell 0 as checked, which is why the first cell record is written with its flag set.
    c->InitGame();
    const std::string golden = BasePart(LOTID_ChainReactionPuzzle) + ChainPart();
    EXPECT_EQ(WriteWhole(*c), golden);

    // A chain stored further on is loaded from its start again.
    c->GetCell(1)->m_blChecked = true;
    int64_t left = -1;
    // left is the count of unread bytes. 0 means the whole record was used.
    auto read = ReadWhole(WriteWhole(*c), &left);
    auto* back = dynamic_cast<CGChainReactionPuzzleLevelObject*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(back->GetCell(1)->m_blChecked);
    EXPECT_EQ(back->GetCheckedCount(), 1u);
    EXPECT_EQ(WriteWhole(*back), golden);
}

TEST_F(CellPuzzles, ChainDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BasePart(LOTID_ChainReactionPuzzle) + ChainPart();
    // Variants that fail to load are skipped. Every one that loads must survive clicks, an update
    // and a skip, and must still write something.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* c = dynamic_cast<CGChainReactionPuzzleLevelObject*>(read.Get());
        if (!c)
            continue;
        // These are the column centres of a 100-unit layout at (100, 100). The x of 350 lies past
        // the two stored columns.
        for (float x : {150.0f, 250.0f, 350.0f})
            c->OnMouseLBtnDown(x, 150, 1);
        c->Update(1, 0.1f);
        c->SkipGame();
        EXPECT_FALSE(WriteWhole(*c).empty());
    }
}

} // namespace
