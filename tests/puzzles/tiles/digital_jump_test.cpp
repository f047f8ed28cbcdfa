// The number jumps: which empty cells a tile can reach, jumps over anything,
// selecting and dropping, every tile jumped solves, the tile looks, the skip
// and restart, authoring, and its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks_support.h"
#include "puzzles/tiles/digital_jump.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Jump = Counting<CGGameDigitalJumpLevelObject>;
using JumpCell = CGGameDigitalJumpLevelObject::CCell;
using Numbers = std::vector<int32_t>;
// StateAt gives bit flags per cell: the reachable bit is tested by mask, while a jumped cell is
// compared with kJumped as a whole, so these tests expect it to carry no other bit.
constexpr int32_t kJumped = CGGameDigitalJumpLevelObject::kCellJumped;
constexpr int32_t kReachable = CGGameDigitalJumpLevelObject::kCellReachable;

// A grid of 50-unit cells centred on (500, 400) starting from the numbers.
CRefPtr<Jump> JumpGrid(int32_t rows, int32_t cols, const Numbers& start)
{
    auto g = MakeCounting<CGGameDigitalJumpLevelObject>();
    g->m_vPos = {500, 400, 1};
    g->m_nRows = rows;
    g->m_nCols = cols;
    std::vector<JumpCell> cells;
    // Each cell is {current number, start number, state}: the record test below shows Numbers()
    // reading the first and InitGame bringing back the second, so here both begin equal with no
    // state bits.
    for (int32_t n : start)
        cells.push_back({n, n, 0});
    g->SetCells(cells);
    return g;
}

float JumpX(const CGGameDigitalJumpLevelObject& g, int32_t column)
{
    // The grid's left edge lies 25 units per column left of x 500, then each column adds 50 and
    // the centre half a cell more; on 10 columns, column 9 gives 500 - 250 + 450 + 25 = 725,
    // inside 700..750.
    return 500.0f - 25.0f * static_cast<float>(g.m_nCols) + 50.0f * static_cast<float>(column) + 25.0f;
}
float JumpY(const CGGameDigitalJumpLevelObject& g, int32_t row)
{
    return 400.0f - 25.0f * static_cast<float>(g.m_nRows) + 50.0f * static_cast<float>(row) + 25.0f;
}
void JumpClickCell(CGGameDigitalJumpLevelObject& g, int32_t row, int32_t column)
{
    g.OnMouseMove(JumpX(g, column), JumpY(g, row), 0);
    g.OnMouseLBtnDown(JumpX(g, column), JumpY(g, row), 1);
}

std::vector<int32_t> JumpReachable(const CGGameDigitalJumpLevelObject& g)
{
    // Cells are scanned in index order, so the list comes out ascending and the expected lists are
    // sorted to match.
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < g.CellCount(); ++i)
        if (g.StateAt(i) & kReachable)
            cells.push_back(i);
    return cells;
}

class DigitalJump : public TurningTest {};

TEST_F(DigitalJump, ATileReachesTheEmptyCellsItsNumberAwayAlongALineOrDiagonal)
{
    // Each case puts one number on an otherwise empty 10 x 10 board; for the 4 at row 5, column 9,
    // left gives 55, up 19, down 99, up-left 15 and down-left 95, while every move to the right
    // leaves the board.
    const struct {
        const char* what;
        int32_t number, row, column;
        std::vector<int32_t> want;  // row x 10 + column
    } cases[] = {
        {"a 2 in the corner", 2, 0, 0, {2, 20, 22}},
        {"a 1 in the middle", 1, 4, 4, {33, 34, 35, 43, 45, 53, 54, 55}},
        {"a 4 by the right edge", 4, 5, 9, {15, 19, 55, 95, 99}},
        {"a 3 on the bottom row", 3, 9, 1, {64, 61, 94}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Numbers start(100, 0);
        start[static_cast<size_t>(c.row * 10 + c.column)] = c.number;
        auto g = JumpGrid(10, 10, start);
        JumpClickCell(*g, c.row, c.column);
        EXPECT_EQ(g->GetSelectedCell(), c.row * 10 + c.column);
        std::vector<int32_t> want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(JumpReachable(*g), want);
    }
}

TEST_F(DigitalJump, JumpsPassOverAnythingAndLandOnlyOnEmptyCellsThatHaveNotJumped)
{
    // 2 at (0, 0), 1 at (0, 1) between it and (0, 2); (2, 2) holds a 3; (2, 0) is empty.
    auto g = JumpGrid(3, 3, {2, 1, 0, 0, 0, 0, 0, 0, 3});
    // The 2 on cell 0 reaches cell 2 over the 1 and cell 6, while cell 8 is refused because the 3
    // stands on it.
    JumpClickCell(*g, 0, 0);
    EXPECT_EQ(JumpReachable(*g), (std::vector<int32_t>{2, 6}));
    // The pointer over a cell it cannot reach hovers nothing.
    g->OnMouseMove(JumpX(*g, 1), JumpY(*g, 1), 0);
    EXPECT_EQ(g->GetHoverCell(), -1);
    g->OnMouseMove(JumpX(*g, 2), JumpY(*g, 0), 0);
    EXPECT_EQ(g->GetHoverCell(), 2);
    // The jump moves the number, marks the landing cell jumped and drops both the selection and
    // every reachable mark.
    JumpClickCell(*g, 0, 2);
    EXPECT_EQ(g->Numbers(), (Numbers{0, 1, 2, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(g->StateAt(2), kJumped);
    EXPECT_EQ(g->GetSelectedCell(), -1);
    EXPECT_TRUE(JumpReachable(*g).empty());
    // A jumped tile cannot be selected, and an empty cell is no landing for it.
    JumpClickCell(*g, 0, 2);
    EXPECT_EQ(g->GetSelectedCell(), -1);
    // The 1 cannot land on the jumped 2's old cell neighbours that hold tiles; it
    // may land on (0, 0), now empty.
    JumpClickCell(*g, 0, 1);
    // Cell 1's neighbours are 0, 2, 3, 4 and 5; cell 2 drops out because the 2 now stands there.
    EXPECT_EQ(JumpReachable(*g), (std::vector<int32_t>{0, 3, 4, 5}));
    // Another tile that may still jump takes the selection over.
    JumpClickCell(*g, 2, 2);
    EXPECT_EQ(g->GetSelectedCell(), -1);  // the 3 has nowhere to go on 3 x 3
    JumpClickCell(*g, 0, 1);
    JumpClickCell(*g, 1, 1);
    EXPECT_EQ(g->Numbers(), (Numbers{0, 0, 2, 0, 1, 0, 0, 0, 3}));
    EXPECT_FALSE(g->IsSolved());
    // A click on an empty unreachable cell only drops a selection.
    auto h = JumpGrid(1, 5, {1, 0, 0, 0, 0});
    JumpClickCell(*h, 0, 0);
    JumpClickCell(*h, 0, 3);
    EXPECT_EQ(h->GetSelectedCell(), -1);
    EXPECT_TRUE(JumpReachable(*h).empty());
    EXPECT_EQ(h->Numbers()[0], 1);
}

TEST_F(DigitalJump, EveryTileJumpedSolvesWhereverTheTilesStand)
{
    // The 2 jumps from cell 2 to 4 and the 1 from 0 to 1; once both numbered tiles have jumped the
    // puzzle solves with a single signal, wherever they stand.
    auto g = JumpGrid(1, 5, {1, 0, 2, 0, 0});
    JumpClickCell(*g, 0, 2);
    JumpClickCell(*g, 0, 4);
    EXPECT_FALSE(g->IsSolved());
    JumpClickCell(*g, 0, 0);
    JumpClickCell(*g, 0, 1);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->Numbers(), (Numbers{0, 1, 0, 0, 2}));
    // Solved: clicks and the reset words do nothing; Reset restarts and clears the flags.
    JumpClickCell(*g, 0, 1);
    EXPECT_EQ(g->GetSelectedCell(), -1);
    // The word is taken, so SendWord reports true, yet the solved puzzle stays solved.
    EXPECT_TRUE(SendWord(*g, u"RESET"));
    EXPECT_TRUE(g->IsSolved());
    g->Reset();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(g->Numbers(), (Numbers{1, 0, 2, 0, 0}));
    EXPECT_EQ(g->StateAt(4), 0);
    // The skip words mark every cell jumped and leave the numbers.
    JumpClickCell(*g, 0, 2);
    JumpClickCell(*g, 0, 4);
    // The skip marks the empty cells jumped too, as the loop below checks for all five.
    EXPECT_TRUE(SendWord(*g, u"Btn_Skip"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->Numbers(), (Numbers{1, 0, 0, 0, 2}));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(g->StateAt(i), kJumped);
}

TEST_F(DigitalJump, TilesLookJumpedSelectedHoveredOrPlainAndReachableCellsShowTheMarker)
{
    auto g = JumpGrid(1, 4, {1, 0, 2, 0});
    // LookAt reports whether the cell draws at all; the lambda turns a false answer into state -1.
    auto look = [&](int32_t cell) {
        const CGButton* b = nullptr;
        int32_t state = -1;
        return g->LookAt(cell, b, state) ? std::pair{b, state} : std::pair{b, -1};
    };
    EXPECT_EQ(look(0), (std::pair<const CGButton*, int32_t>{g->m_pBtn_1, nEGBS_Normal}));
    EXPECT_EQ(look(1).second, -1);
    g->OnMouseMove(JumpX(*g, 2), JumpY(*g, 0), 0);
    EXPECT_EQ(look(2), (std::pair<const CGButton*, int32_t>{g->m_pBtn_2, nEGBS_Over}));
    // Selecting the 1 draws it clicked and shows the place button on cell 1, the only cell it
    // reaches.
    JumpClickCell(*g, 0, 0);
    EXPECT_EQ(look(0).second, nEGBS_Click);
    EXPECT_EQ(look(1), (std::pair<const CGButton*, int32_t>{g->m_pBtn_place, nEGBS_Normal}));
    g->OnMouseMove(JumpX(*g, 1), JumpY(*g, 0), 0);
    EXPECT_EQ(look(1).second, nEGBS_Over);
    JumpClickCell(*g, 0, 1);
    EXPECT_EQ(look(1), (std::pair<const CGButton*, int32_t>{g->m_pBtn_1, nEGBS_Disabled}));
    EXPECT_EQ(look(0).second, -1);
}

TEST_F(DigitalJump, AuthoringClicksCycleTheNumberAndTheButtonStoresTheStart)
{
    auto g = JumpGrid(2, 2, Numbers(4, 0));
    g->m_blEditMode = true;
    // In edit mode each click on cell 2 steps its number 1, 2, 3, 4, wraps to 0 and then to 1, and
    // the cell stays selected.
    for (int32_t want : {1, 2, 3, 4, 0, 1}) {
        JumpClickCell(*g, 1, 0);
        EXPECT_EQ(g->Numbers()[2], want);
    }
    EXPECT_EQ(g->GetSelectedCell(), 2);
    // SaveInitState keeps the current numbers as the start, so InitGame after leaving edit mode
    // gives the 1 on cell 2 back.
    g->SaveInitState();
    g->m_blEditMode = false;
    g->InitGame();
    EXPECT_EQ(g->Numbers(), (Numbers{0, 0, 1, 0}));
    CEditParamValue v;
    v.SetInt(3);
    EXPECT_TRUE(g->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(g->Numbers(), Numbers(6, 0));
    v.SetInt(-1);
    EXPECT_FALSE(g->SetParamValue(u"m_nRows", v));
}

class DigitalJumpSound : public blockstest::BlocksSoundTest {};

TEST_F(DigitalJumpSound, OnlyAJumpPlaysTheSound)
{
    auto g = JumpGrid(1, 3, {1, 0, 0});
    // The puzzle takes the fixture's sound manager and loads the move sound from the audio folder
    // the fixture filled; selecting is silent and only the jump starts it.
    g->SetDevices(nullptr, m_mgr);
    g->m_strSndMoveFilename.Assign(u"move.wav");
    g->LoadSounds();
    JumpClickCell(*g, 0, 0);
    EXPECT_FALSE(blockstest::Playing(g->MoveSound()));
    JumpClickCell(*g, 0, 1);
    EXPECT_TRUE(blockstest::Playing(g->MoveSound()));
    Silence();
}

// ---- record

std::string JumpEmptyButton() { return I32(1) + Vec3(0, 0, 0) + I32(4) + I32(0) + I32(0) + I32(0) + I32(0); }

std::string JumpPart(int32_t version)
{
    std::string buttons;
    for (int i = 0; i < 5; ++i)
        buttons += I32(1) + JumpEmptyButton();
    // After the version come the name, sound name, position, rectangle, one row, two columns, the
    // 40 x 30 tile size, a byte, five button slots, a cell count of 2 and each cell's number,
    // start number and state.
    return I32(version) + Str(u"jumps") + Str(u"hop") + Vec3(5, 6, 7) + Rect(-50, -40, 50, 40, 0) + I32(1) + I32(2) +
           F32(40) + F32(30) + Byte(0) + buttons + I32(2) + I32(0) + I32(1) + I32(0) + I32(1) + I32(0) + I32(kJumped);
}

TEST_F(DigitalJump, TheRecordIsTheHandWrittenBytesAndJumpedTilesStayMarked)
{
    const std::string base = BasePart(LOTID_GameDigitalJump, CGGameDigitalJumpLevelObject::kFlags,
                                      CGGameDigitalJumpLevelObject::kAvailableFlags);
    auto g = CRefPtr<CGGameDigitalJumpLevelObject>::Adopt(new CGGameDigitalJumpLevelObject());
    g->SetName(u"jumps");
    g->m_strSndMoveFilename.Assign(u"hop");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(-50, -40, 50, 40, 0);
    g->m_nRows = 1;
    g->m_nCols = 2;
    g->m_vTileSize = {40, 30};
    g->SetCells({{0, 1, 0}, {1, 0, kJumped}});
    // The writer puts down version 1, and records marked 1 or 2 read alike and write back as
    // version 1.
    EXPECT_EQ(WriteWhole(*g), base + JumpPart(1));
    for (int32_t version : {1, 2}) {
        int64_t left = -1;
        auto read = ReadWhole(base + JumpPart(version), &left);
        auto* r = dynamic_cast<CGGameDigitalJumpLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->Numbers(), (Numbers{0, 1}));
        EXPECT_EQ(r->StateAt(1), kJumped);
        EXPECT_EQ(WriteWhole(*r), base + JumpPart(1));
        r->InitGame();
        EXPECT_EQ(r->Numbers(), (Numbers{1, 0}));
        EXPECT_EQ(r->StateAt(1), 0);
    }
}

TEST_F(DigitalJump, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_GameDigitalJump, CGGameDigitalJumpLevelObject::kFlags,
                                       CGGameDigitalJumpLevelObject::kAvailableFlags) +
                              JumpPart(1);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameDigitalJumpLevelObject*>(read.Get());
        if (!g)
            continue;
        // With the position (5, 6) and two 40-unit columns centred on it, x -15 and 25 are the
        // column centres and 5 their shared edge; y 6 is the middle of the single row.
        for (float x : {-15.0f, 5.0f, 25.0f}) {
            g->OnMouseMove(x, 6, 0);
            g->OnMouseLBtnDown(x, 6, 1);
        }
        g->MarkReachableCells();
        g->SkipGame();
        g->InitGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
