// The four-by-four sudoku: entries through the digit dialog with their clash
// marks, the dialog's zoom on the level clock, the boxes' cells, the seeded
// shuffle, skip, and the record against bytes written by hand (versions 1 to
// 4) and damaged copies.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "core/crt.h"
#include "grids_support.h"
#include "puzzles/logic/sudoku4x4.h"
#include "puzzles/logic/sudoku_lines.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Sudoku = Counting<CGGameSudoku4x4LevelObject>;
using Sudoku4x4 = CGGameSudoku4x4LevelObject;
using Board16 = std::array<int32_t, 16>;

// A valid solution; cells 0, 6, 9 and 15 given.
constexpr Board16 kLayout = {11, 3, 2, 4, 4, 2, 13, 1, 3, 11, 4, 2, 2, 4, 1, 13};

// Boxes of 100 units from (0, 0) relative to m_vPos (50, 40): cell (r, c)
// centred at (50 + 25 + 50c, 40 + 25 + 50r). The dialog's tiles lie in a row
// 20 units wide each around its origin.
CRefPtr<Sudoku> SudokuBoard(const Board16& layout = kLayout)
{
    auto s = CRefPtr<Sudoku>::Adopt(new Sudoku());
    s->m_vPos = {50, 40, 7};
    s->m_arrRects[0].Set(0, 0, 100, 100, 0);
    s->m_arrRects[1].Set(100, 0, 200, 100, 0);
    s->m_arrRects[2].Set(0, 100, 100, 200, 0);
    s->m_arrRects[3].Set(100, 100, 200, 200, 0);
    s->m_dialog.m_rcDialog.Set(-45, -15, 45, 15, 0);
    for (int i = 0; i < 4; ++i)
        s->m_dialog.m_arrDialogRects[i].Set(-40.0f + 20.0f * i, -10, -20.0f + 20.0f * i, 10, 0);
    for (int i = 0; i < 16; ++i)
        s->m_arrGameFields[i] = layout[static_cast<size_t>(i)];
    s->m_blGenerateGame = false;
    s->InitGame();
    return s;
}

float SudokuCellX(int32_t cell) { return 75.0f + 50.0f * static_cast<float>(cell % 4); }
float SudokuCellY(int32_t cell) { return 65.0f + 50.0f * static_cast<float>(cell / 4); }

// A click on the cell, then one on the digit's tile of the dialog opened there.
void Enter(Sudoku4x4& s, int32_t cell, int32_t digit)
{
    s.OnMouseLBtnDown(SudokuCellX(cell), SudokuCellY(cell), 1);
    s.OnMouseLBtnDown(SudokuCellX(cell) - 30.0f + 20.0f * static_cast<float>(digit - 1), SudokuCellY(cell), 1);
}

Board16 Play(const Sudoku4x4& s)
{
    Board16 b{};
    for (int32_t i = 0; i < 16; ++i)
        b[static_cast<size_t>(i)] = s.PlayField(i);
    return b;
}

TEST_F(CellPuzzles, Sudoku4x4EntriesMarkClashesByRowColumnAndBoxUntilTheNextEntry)
{
    const struct {
        const char* name;
        int32_t first, second;
        int32_t digit;
    } cases[] = {
        {"in a row", 1, 3, 4},      // row 0 (cell 3 is 4 in the layout, but free)
        {"in a column", 1, 13, 2},  // column 1
        {"in a box", 1, 4, 2},      // box 0, neither row nor column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = SudokuBoard();
        Enter(*s, c.first, c.digit);
        EXPECT_EQ(s->PlayField(c.first), c.digit);
        Enter(*s, c.second, c.digit);
        EXPECT_EQ(s->PlayField(c.first), c.digit + 10);
        EXPECT_EQ(s->PlayField(c.second), c.digit + 10);
        EXPECT_FALSE(s->IsDialogOpen());
        // The next entry anywhere clears every mark before its own check.
        Enter(*s, 10, 4);
        EXPECT_EQ(s->PlayField(c.first), c.digit);
        EXPECT_EQ(s->PlayField(c.second), c.digit);
        EXPECT_EQ(s->PlayField(10), 4);
    }
    // A digit clashing with a given cell marks the given one too.
    auto s = SudokuBoard();
    Enter(*s, 1, 1);
    EXPECT_EQ(s->PlayField(0), 11);
    EXPECT_EQ(s->PlayField(1), 11);
}

TEST_F(CellPuzzles, Sudoku4x4OverwritesGivenCellsRefuseAndTheDialogWaitsForADigit)
{
    auto s = SudokuBoard();
    Enter(*s, 1, 1);
    Enter(*s, 1, 3);
    EXPECT_EQ(s->PlayField(1), 3);
    EXPECT_EQ(s->PlayField(0), 1);
    // A given cell opens nothing.
    s->OnMouseLBtnDown(SudokuCellX(0), SudokuCellY(0), 1);
    EXPECT_FALSE(s->IsDialogOpen());
    // A click beside the tiles leaves the dialog open on its cell.
    s->OnMouseLBtnDown(SudokuCellX(2), SudokuCellY(2), 1);
    ASSERT_TRUE(s->IsDialogOpen());
    EXPECT_EQ(s->GetEditCell(), 2);
    s->OnMouseLBtnDown(SudokuCellX(2), SudokuCellY(2) + 30.0f, 1);
    EXPECT_TRUE(s->IsDialogOpen());
    // The pointer off every tile keeps the last highlighted one.
    s->OnMouseMove(SudokuCellX(2) + 10.0f, SudokuCellY(2), 0);
    EXPECT_EQ(s->m_dialog.m_nSelected, 2);
    s->OnMouseMove(SudokuCellX(2), SudokuCellY(2) + 30.0f, 0);
    EXPECT_EQ(s->m_dialog.m_nSelected, 2);
}

TEST_F(CellPuzzles, Sudoku4x4BoxCentreLinesAndSharedEdges)
{
    auto s = SudokuBoard();
    const struct {
        float x, y;
        int32_t cell;
    } points[] = {
        {25, 25, 0}, {75, 25, 1}, {25, 75, 4}, {75, 75, 5},
        {50, 25, -1},   // box 0's vertical centre line, in no other box
        {150, 50, -1},  // box 1's horizontal centre line
        {100, 25, 1},   // the edge box 0 shares with box 1 belongs to box 0
        {100, 75, 5},   // and below box 0's centre
        {201, 25, -1},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(s->CellFromPoint(p.x, p.y), p.cell);
    }
    const CGRect rc = s->GetCellRect(6);
    EXPECT_FLOAT_EQ(rc.left, 100.0f);
    EXPECT_FLOAT_EQ(rc.top, 50.0f);
    EXPECT_FLOAT_EQ(rc.right, 150.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 100.0f);
}

TEST_F(CellPuzzles, Sudoku4x4DialogZoomsOnTheLevelClock)
{
    auto s = SudokuBoard();
    s->OnMouseLBtnDown(SudokuCellX(1), SudokuCellY(1), 1);
    EXPECT_EQ(s->m_dialog.m_nFadeMode, Sudoku4x4::CSelectDialog::kOpening);
    EXPECT_FLOAT_EQ(s->m_dialog.Zoom(), 0.0f);
    s->Update(1, 0.125f);
    EXPECT_NEAR(s->m_dialog.Zoom(), 0.5f, 1e-5f);
    s->Update(1, 0.125f);  // the same stamp: no time passes
    EXPECT_NEAR(s->m_dialog.Zoom(), 0.5f, 1e-5f);
    s->Update(2, 0.125f);
    EXPECT_EQ(s->m_dialog.m_nFadeMode, Sudoku4x4::CSelectDialog::kStill);
    EXPECT_FLOAT_EQ(s->m_dialog.Zoom(), 1.0f);
    s->OnMouseLBtnDown(SudokuCellX(1) + 30.0f, SudokuCellY(1), 1);  // the digit 4
    EXPECT_EQ(s->PlayField(1), 4);
    EXPECT_EQ(s->m_dialog.m_nFadeMode, Sudoku4x4::CSelectDialog::kClosing);
    EXPECT_TRUE(s->m_dialog.m_blShown);
    s->Update(3, 0.2f);
    EXPECT_TRUE(s->m_dialog.m_blShown);
    s->Update(4, 0.05f);
    EXPECT_FALSE(s->m_dialog.m_blShown);
}

TEST_F(CellPuzzles, Sudoku4x4SolvesBySumsAndSkipKeepsTheHover)
{
    // Every line sums to 10, yet rows 0 and 1 hold repeats: the last entry
    // (cell 15) marks nothing, so the board passes.
    const Board16 sums = {2, 2, 2, 4, 3, 3, 3, 1, 3, 1, 4, 2, 2, 4, 1, 3};
    Board16 free{};
    free.fill(1);  // no cell given
    auto s = SudokuBoard(free);
    for (int32_t i = 0; i < 15; ++i)
        s->SetPlayField(i, sums[static_cast<size_t>(i)]);
    s->OnMouseMove(SudokuCellX(15), SudokuCellY(15), 0);
    EXPECT_EQ(s->GetHoverCell(), 15);
    Enter(*s, 15, 3);
    EXPECT_TRUE(s->IsSolved());
    EXPECT_EQ(s->m_nSolvedSet, 1);
    EXPECT_EQ(s->GetHoverCell(), -1);  // a solving click clears it
    EXPECT_FALSE(s->IsUIActive());
    EXPECT_FALSE(s->OnMouseLBtnDown(SudokuCellX(1), SudokuCellY(1), 1));

    auto k = SudokuBoard();
    k->OnMouseMove(SudokuCellX(5), SudokuCellY(5), 0);
    k->OnMouseLBtnDown(SudokuCellX(5), SudokuCellY(5), 1);
    auto e = Command(true, 0, u"skip_btn");
    k->OnEvent(e.Get());
    EXPECT_TRUE(k->IsSolved());
    EXPECT_FALSE(k->IsDialogOpen());
    EXPECT_EQ(k->GetHoverCell(), 5);  // a skip leaves the last hover drawn
    EXPECT_EQ(Play(*k), (Board16{1, 3, 2, 4, 4, 2, 3, 1, 3, 1, 4, 2, 2, 4, 1, 3}));
    // Reset lays the layout out again but keeps the solved state.
    k->Reset();
    EXPECT_TRUE(k->IsSolved());
    EXPECT_EQ(k->PlayField(1), 0);
    // Only "skip_btn" is a word here.
    auto m = SudokuBoard();
    auto other = Command(true, 0, u"btn_skip");
    m->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_FALSE(m->IsSolved());
}

TEST_F(CellPuzzles, Sudoku4x4SeededShufflesKeepAValidSolutionWithItsGivens)
{
    for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        auto a = SudokuBoard();
        auto b = SudokuBoard();
        a->m_blGenerateGame = b->m_blGenerateGame = true;
        SeedRandom(seed);
        a->InitGame();
        SeedRandom(seed);
        b->InitGame();
        std::vector<int32_t> digits(16);
        for (int32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(a->m_arrGameFields[i], b->m_arrGameFields[i]);
            const int32_t v = a->m_arrGameFields[i];
            digits[static_cast<size_t>(i)] = (v > 10 ? v - 10 : v) - 1;
            // A given cell shows its digit; every other is empty.
            EXPECT_EQ(a->PlayField(i), v > 10 ? v - 10 : 0);
        }
        EXPECT_TRUE(SudokuBoardComplete(4, digits));
        // The givens moved with their digits: still one given 1, 3, 3 and 3.
        std::multiset<int32_t> givens;
        for (int32_t v : a->m_arrGameFields)
            if (v > 10)
                givens.insert(v);
        EXPECT_EQ(givens, (std::multiset<int32_t>{11, 11, 13, 13}));
    }
    SeedRandom(1);
}

// ---- record

std::string SudokuPart(int32_t version, int32_t editCell = 6, bool open = false)
{
    std::string s = I32(version) + Str(u"s4") + Vec3(50, 40, 7) + Str(u"dlg.png") + Rect(-45, -15, 45, 15, 0);
    for (int i = 0; i < 4; ++i)
        s += Rect(-40.0f + 20.0f * i, -10, -20.0f + 20.0f * i, 10, 0);
    s += Str(u"tiles.png") + std::string("\x01\x00\x00\x00", 4) + I32(static_cast<int32_t>(0xFFFFFF00u)) +
         I32(static_cast<int32_t>(0xFFFF0000u)) + I32(-1) + Str(u"click") + Str(u"wrong");
    s += Rect(0, 0, 100, 100, 0) + Rect(100, 0, 200, 100, 0) + Rect(0, 100, 100, 200, 0) + Rect(100, 100, 200, 200, 0);
    for (int32_t v : kLayout)
        s += I32(v);
    if (version >= 2)
        s += Str(u"digits.png") + I32(0) + Str(u"right");
    if (version >= 3) {
        const Board16 play = {1, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 0, 0, 0, 3};
        for (int32_t v : play)
            s += I32(v);
        s += I32(open ? 1 : 0) + I32(0) + I32(editCell);
    }
    if (version >= 4)
        s += std::string(1, '\0');
    return s;
}

TEST_F(CellPuzzles, Sudoku4x4RecordIsTheHandWrittenBytesAndOlderVersionsKeepDefaults)
{
    const std::string base = BaseOf<Sudoku4x4>(LOTID_GameSudoku4x4);
    // A fresh record for version 4: the dialog shut, edit cell 6, nothing solved.
    auto s = SudokuBoard();
    s->SetName(u"s4");
    s->m_blGenerateGame = true;
    s->m_strDialogTexFilename.Assign(u"dlg.png");
    s->m_strTilesTexFilename.Assign(u"tiles.png");
    s->m_strDialogTilesTexFilename.Assign(u"digits.png");
    s->m_dwFixedTileColor = 0xFFFFFF00u;
    s->m_dwWrongTileColor = 0xFFFF0000u;
    s->m_strOnClickSndFilename.Assign(u"click");
    s->m_strWrongTileSndFilename.Assign(u"wrong");
    s->m_strTruthTileSndFilename.Assign(u"right");
    s->m_blEnableWrongColor = false;
    s->OnMouseLBtnDown(SudokuCellX(6), SudokuCellY(6), 1);  // given: nothing opens
    s->OnMouseLBtnDown(SudokuCellX(5), SudokuCellY(5), 1);
    s->OnMouseLBtnDown(SudokuCellX(5) - 30.0f, SudokuCellY(5), 1);  // 1 into cell 5 ...
    s->OnMouseLBtnDown(SudokuCellX(5), SudokuCellY(5), 1);
    s->OnMouseLBtnDown(SudokuCellX(5) - 10.0f, SudokuCellY(5), 1);  // ... then 2, which fits
    s->SetPlayField(5, 0);
    EXPECT_EQ(s->GetEditCell(), 5);
    const std::string golden = base + SudokuPart(4, 5);
    EXPECT_EQ(WriteWhole(*s), golden);

    const struct {
        int32_t version;
        const char16_t* tilesTex;
        const char16_t* truth;
        int32_t cell6;
        int32_t editCell;
        bool wrongColor;
    } cases[] = {
        {1, u"", u"", 0, -1, true},
        {2, u"digits.png", u"right", 0, -1, true},
        {3, u"digits.png", u"right", 3, 5, true},
        {4, u"digits.png", u"right", 3, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = ReadWhole(base + SudokuPart(c.version, 5), &left);
        auto* r = dynamic_cast<Sudoku4x4*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_TRUE(r->m_blGenerateGame);
        EXPECT_EQ(std::u16string(r->m_strDialogTilesTexFilename.c_str()), c.tilesTex);
        EXPECT_EQ(std::u16string(r->m_strTruthTileSndFilename.c_str()), c.truth);
        EXPECT_EQ(r->PlayField(6), c.cell6);
        EXPECT_EQ(r->GetEditCell(), c.editCell);
        EXPECT_EQ(r->m_blEnableWrongColor, c.wrongColor);
        EXPECT_EQ(r->m_arrGameFields[15], 13);
        if (c.version == 4) {
            EXPECT_EQ(WriteWhole(*r), golden);
        }
    }
}

TEST_F(CellPuzzles, Sudoku4x4RecordStoredWithTheDialogOpenShowsItAtTheEditedCell)
{
    const std::string base = BaseOf<Sudoku4x4>(LOTID_GameSudoku4x4);
    auto read = ReadWhole(base + SudokuPart(4, 5, true));
    auto* s = dynamic_cast<Sudoku4x4*>(read.Get());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsDialogOpen());
    EXPECT_TRUE(s->m_dialog.m_blShown);
    EXPECT_FLOAT_EQ(s->m_dialog.Zoom(), 1.0f);
    EXPECT_FLOAT_EQ(s->m_dialog.m_vDlgPos.x, 75.0f);
    EXPECT_FLOAT_EQ(s->m_dialog.m_vDlgPos.y, 75.0f);
    // It takes the digit at once.
    s->OnMouseLBtnDown(SudokuCellX(5) + 30.0f, SudokuCellY(5), 1);
    EXPECT_EQ(s->PlayField(5), 4);
    EXPECT_FALSE(s->IsDialogOpen());
    // Open on no cell: it stays shut.
    read = ReadWhole(base + SudokuPart(4, -1, true));
    s = dynamic_cast<Sudoku4x4*>(read.Get());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsDialogOpen());
    // An edited cell off the board, or a later version, is refused.
    EXPECT_FALSE(ReadWhole(base + SudokuPart(4, 16)));
    EXPECT_FALSE(ReadWhole(base + SudokuPart(4, -2)));
    EXPECT_FALSE(ReadWhole(base + SudokuPart(5)));
    EXPECT_FALSE(ReadWhole(base + SudokuPart(0)));
}

TEST_F(CellPuzzles, Sudoku4x4DamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BaseOf<Sudoku4x4>(LOTID_GameSudoku4x4) + SudokuPart(4, 5, true);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* s = dynamic_cast<Sudoku4x4*>(read.Get());
        if (!s)
            continue;
        for (int32_t cell : {1, 5, 14}) {
            s->OnMouseMove(SudokuCellX(cell), SudokuCellY(cell), 0);
            Enter(*s, cell, 2);
        }
        s->Update(1, 0.3f);
        s->SkipGame();
        s->InitGame();
        EXPECT_FALSE(WriteWhole(*s).empty());
    }
}

} // namespace
