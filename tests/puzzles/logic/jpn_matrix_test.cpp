// The black-and-white matrix: toggles, counts and markers as a player makes
// them, the edit mode, the commands, the board size, and the record against
// bytes written by hand and damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "grids_support.h"
#include "puzzles/logic/jpn_matrix_bw.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Matrix = Counting<CGGameJpnMtrxBWLevelObject>;
using Cell = std::pair<int32_t, int32_t>;

// A 2 x 3 board of 100-unit tiles centred on (300, 200); the designer's
// pattern (0, 0) and (1, 1) stored, so column 2's clue is 0.
CRefPtr<Matrix> MatrixBoard()
{
    // Tiles of 100 centred on (300, 200) make the 2 x 3 grid span x 150..450 and y 100..300. The
    // edit-mode clicks at (200, 150) and (300, 250) blacken cells (0, 0) and (1, 1). SaveTrueState
    // stores those as the true pattern, the reset whitens the board, and the counters are zeroed
    // so each case sees only its own events.
    auto m = CRefPtr<Matrix>::Adopt(new Matrix());
    m->m_vPos = {300, 200, 4};
    m->m_vTileSize = {100, 100};
    EXPECT_TRUE(m->SetSize(2, 3));
    m->m_blEditMode = true;
    m->OnMouseLBtnDown(200, 150, 1);
    m->OnMouseLBtnDown(300, 250, 1);
    m->SaveTrueState();
    m->m_blEditMode = false;
    m->ResetGame();
    m->m_nReports = m->m_nSolvedSet = m->m_nSolvedCleared = 0;
    return m;
}

// Cell centres on screen: column c at 200 + 100c, row r at 150 + 100r.
float MatrixX(int32_t column) { return 200.0f + 100.0f * static_cast<float>(column); }
float MatrixY(int32_t row) { return 150.0f + 100.0f * static_cast<float>(row); }

int32_t Now(const CGGameJpnMtrxBWLevelObject& m, int32_t row, int32_t column)
{
    // A refused GetEntry leaves -1, since the result is not checked.
    int32_t now = -1, truth = -1;
    m.GetEntry(row, column, now, truth);
    return now;
}

TEST_F(CellPuzzles, MatrixClicksToggleCellsCountLinesAndSolveByCounts)
{
    const struct {
        const char* name;
        bool editMode;
        std::vector<Cell> clicks;
        std::vector<int32_t> rowCounts, columnCounts;
        bool solved;
    } cases[] = {
        {"one black cell counts in its row and column", false, {{0, 1}}, {1, 0}, {0, 1, 0}, false},
        {"a second click whitens it again", false, {{0, 1}, {0, 1}}, {0, 0}, {0, 0, 0}, false},
        {"the designer's pattern solves", false, {{0, 0}, {1, 1}}, {1, 1}, {1, 1, 0}, true},
        {"another pattern with the same counts solves", false, {{0, 1}, {1, 0}}, {1, 1}, {1, 1, 0}, true},
        {"a black cell in the clue-0 column keeps it wrong", false, {{0, 0}, {1, 2}}, {1, 1}, {1, 0, 1}, false},
        {"edit mode toggles without counting or solving", true, {{0, 0}, {1, 1}}, {0, 0}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MatrixBoard();
        m->m_blEditMode = c.editMode;
        for (auto [row, column] : c.clicks)
            EXPECT_TRUE(m->OnMouseLBtnDown(MatrixX(column), MatrixY(row), 1));
        // The extra column 3 holds each row's count of black cells, and the extra row 2 each
        // column's count.
        for (int32_t r = 0; r < 2; ++r)
            EXPECT_EQ(Now(*m, r, 3), c.rowCounts[static_cast<size_t>(r)]) << "row " << r;
        for (int32_t col = 0; col < 3; ++col)
            EXPECT_EQ(Now(*m, 2, col), c.columnCounts[static_cast<size_t>(col)]) << "column " << col;
        EXPECT_EQ(m->IsSolved(), c.solved);
        EXPECT_EQ(m->m_nSolvedSet, c.solved ? 1 : 0);
        // Edit mode leaves the counts at zero, but the clicked cell itself is black.
        if (c.editMode) {
            EXPECT_EQ(Now(*m, 0, 0), 1);  // the toggle itself happened
        }
    }
}

TEST_F(CellPuzzles, MatrixResetZeroesCountsSoAClueZeroLineMatchesAtOnce)
{
    auto m = MatrixBoard();
    // Blackening (0, 2) counts 1 against column 2's clue of 0.
    m->OnMouseLBtnDown(MatrixX(2), MatrixY(0), 1);
    EXPECT_EQ(Now(*m, 2, 2), 1);
    m->ResetGame();
    int32_t now = -1, truth = -1;
    ASSERT_TRUE(m->GetEntry(2, 2, now, truth));
    EXPECT_EQ(now, truth);  // clue 0: the true marker
    ASSERT_TRUE(m->GetEntry(2, 0, now, truth));
    EXPECT_NE(now, truth);  // clue 1, count 0 after the reset
    // The clues survive the reset; the corner holds no count.
    EXPECT_EQ(truth, 1);
    // The 2 x 3 board with its count row and column has 3 x 4 = 12 entries, row-major: (2, 3) is 2
    // * 4 + 3 = 11, and row 3 is outside.
    EXPECT_EQ(m->EntryCount(), 12);
    EXPECT_EQ(m->EntryIndex(2, 3), 11);
    EXPECT_EQ(m->EntryIndex(3, 0), -1);
}

TEST_F(CellPuzzles, MatrixPointerFindsCellsByTruncationAndNeverTheCountEntries)
{
    auto m = MatrixBoard();
    const struct {
        float x, y;
        int32_t row, column;
    } points[] = {{151, 101, 0, 0},  {349, 299, 1, 1}, {449, 299, 1, 2}, {451, 200, -1, -1},
                  {120, 120, 0, 0},  // within a tile before the first column: still column 0
                  {300, 301, -1, -1}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        m->OnMouseMove(p.x, p.y, 0);
        EXPECT_EQ(m->GetOverRow(), p.row);
        EXPECT_EQ(m->GetOverCol(), p.column);
    }
    m->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(m->GetOverRow(), -1);
    // The count entry below column 0 takes no click.
    m->OnMouseLBtnDown(MatrixX(0), MatrixY(2), 1);
    EXPECT_EQ(Now(*m, 2, 0), 0);
    // Place centres are relative to m_vPos. Row 0's centre is at local -50, so row -1 is at -150;
    // column 0's is at -100, so column 3 is at 200.
    EXPECT_EQ(m->PlaceCentre(-1, 0).y, -150.0f);  // clue row above the grid
    EXPECT_EQ(m->PlaceCentre(0, 3).x, 200.0f);    // marker column right of it
}

TEST_F(CellPuzzles, MatrixCommandsSkipResetAndIgnoreResetWhileSolved)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips, resets;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true, false}, {false, EGCEC_LevelComplete, nullptr, false, false},
        {true, 0, u"skip_btn", true, false},       {true, 0, u"BTN_SKIP", true, false},
        {true, 0, u"Reset", false, true},          {true, 0, u"btn_reset", false, true},
        {true, 0, u"reset_btn", false, false},     {true, 0, u"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto m = MatrixBoard();
        // (1, 2) is blackened first. A skip replaces it with the designer's pattern, a reset
        // whitens it, and anything else keeps it black.
        m->OnMouseLBtnDown(MatrixX(2), MatrixY(1), 1);
        auto e = Command(c.isString, c.command, c.text);
        m->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(m->IsSolved(), c.skips);
        EXPECT_EQ(Now(*m, 1, 2), c.skips ? 0 : (c.resets ? 0 : 1));
        if (c.skips) {
            EXPECT_EQ(Now(*m, 0, 0), 1);  // the designer's pattern
        }
    }
    auto m = MatrixBoard();
    m->SkipGame();
    EXPECT_EQ(m->m_nSolvedSet, 1);
    const int reports = m->m_nReports;
    // The second skip finds the board solved and sends no report.
    m->SkipGame();  // solved: nothing, reported nothing
    EXPECT_EQ(m->m_nReports, reports);
    auto e = Command(true, 0, u"reset");
    m->OnEvent(e.Get());
    EXPECT_TRUE(m->IsSolved());
    // The "reset" text above left the board solved; Reset clears it and the solved bits.
    m->Reset();  // the level start still resets it
    EXPECT_FALSE(m->IsSolved());
    EXPECT_EQ(m->m_nSolvedCleared, 1);
    EXPECT_EQ(m->m_nFlags & kSolvedStateBits, 0u);
}

TEST_F(CellPuzzles, MatrixSizesRefuseNegativeAndOversizedCounts)
{
    auto m = MatrixBoard();
    CEditParamValue v;
    // Out-of-range sizes are refused without changing the board. A width of 4 then gives (2 + 1) x
    // (4 + 1) = 15 entries.
    v.SetInt(-1);
    EXPECT_FALSE(m->SetParamValue(u"m_nRows", v));
    v.SetInt(2000);
    EXPECT_FALSE(m->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(m->m_nRows, 2);
    EXPECT_EQ(m->EntryCount(), 12);
    v.SetInt(4);
    ASSERT_TRUE(m->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(m->EntryCount(), 15);
    EXPECT_EQ(m->GetParamCount(), 36 + 21);
    EXPECT_EQ(std::u16string(m->GetParamName(36 + 17)), u"m_btnSaveTrueState");
    ASSERT_TRUE(m->GetParamValue(u"m_strSndMoveFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 71);
    EXPECT_EQ(m->GetParamEditFlags(u"m_pGeomCell"), 0x300);
}

// ---- record

// A 1 x 2 board: cells (0, 0) black, (0, 1) white, true pattern (0, 1).
std::string MatrixPart(int32_t rows = 1, int32_t columns = 2, int32_t entries = 6)
{
    // Entries run row-major over columns + 1 = 3 places per row. Index 2 is row 0's count (now 1,
    // truth 1), indices 3 and 4 the column counts, and 5 the corner.
    const int32_t now[6] = {1, 0, 1, 1, 0, 0}, truth[6] = {0, 1, 1, 0, 1, 0};
    // The loop writes at most six pairs, so an entry count of 7 claims more entries than the bytes
    // hold.
    std::string s = I32(1) + Str(u"mx") + Str(u"tick") + Vec3(300, 200, 4) + Rect(-100, -50, 100, 50, 0) + I32(rows) +
                    I32(columns) + F32(100) + F32(50) + std::string(1, '\0') + Str(u"") + I32(static_cast<int32_t>(0xFF102030u)) +
                    I32(0x43) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(entries);
    for (int32_t i = 0; i < entries && i < 6; ++i)
        s += I32(now[i]) + I32(truth[i]);
    return s;
}

CRefPtr<CGGameJpnMtrxBWLevelObject> MatrixRecorded()
{
    // Built by setters to match MatrixPart field for field, with SetEntry taking the now value,
    // then the truth.
    auto m = CRefPtr<CGGameJpnMtrxBWLevelObject>::Adopt(new CGGameJpnMtrxBWLevelObject());
    m->SetName(u"mx");
    m->m_strSndMoveFilename.Assign(u"tick");
    m->m_vPos = {300, 200, 4};
    m->m_rcGame.Set(-100, -50, 100, 50, 0);
    m->m_vTileSize = {100, 50};
    m->SetSize(1, 2);
    m->m_dwFontColor = 0xFF102030u;
    m->SetEntry(0, 0, 1, 0);
    m->SetEntry(0, 1, 0, 1);
    m->SetEntry(0, 2, 1, 1);
    m->SetEntry(1, 0, 1, 0);
    m->SetEntry(1, 1, 0, 1);
    return m;
}

TEST_F(CellPuzzles, MatrixRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = BaseOf<CGGameJpnMtrxBWLevelObject>(LOTID_GameJpnMtrxBW) + MatrixPart();
    EXPECT_EQ(WriteWhole(*MatrixRecorded()), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* m = dynamic_cast<CGGameJpnMtrxBWLevelObject*>(read.Get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(m->m_dwFontColor, 0xFF102030u);
    EXPECT_EQ(WriteWhole(*m), golden);
    // Playing on from the record: white (0, 0) makes the counts meet the clues.
    m->m_nAvailableFlags |= kSolvedStateBits;
    // With the game rectangle -100..100 about x = 300, (250, 200) is cell (0, 0), now whitened,
    // and (350, 200) is cell (0, 1), now blackened. The row count becomes 1 and the column counts
    // 0 and 1, matching every truth.
    m->OnMouseLBtnDown(250, 200, 1);
    m->OnMouseLBtnDown(350, 200, 1);
    EXPECT_TRUE(m->IsSolved());
}

TEST_F(CellPuzzles, MatrixRecordsRefuseBadSizesAndCountsAndRebuildMissingEntries)
{
    const std::string base = BaseOf<CGGameJpnMtrxBWLevelObject>(LOTID_GameJpnMtrxBW);
    EXPECT_FALSE(ReadWhole(base + MatrixPart(-1, 2)));
    EXPECT_FALSE(ReadWhole(base + MatrixPart(1, -2)));
    EXPECT_FALSE(ReadWhole(base + MatrixPart(2000, 2)));
    EXPECT_FALSE(ReadWhole(base + MatrixPart(1, 2, 7)));  // more entries than bytes
    // A record with fewer entries: the rest are neither played nor counted.
    auto short3 = ReadWhole(base + MatrixPart(1, 2, 3));
    auto* m = dynamic_cast<CGGameJpnMtrxBWLevelObject*>(short3.Get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->EntryCount(), 3);
    int32_t now = 0, truth = 0;
    EXPECT_FALSE(m->GetEntry(1, 0, now, truth));
    // A record without entries gets zeroed ones for its size.
    auto none = ReadWhole(base + MatrixPart(1, 2, 0));
    m = dynamic_cast<CGGameJpnMtrxBWLevelObject*>(none.Get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->EntryCount(), 6);
}

TEST_F(CellPuzzles, MatrixDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BaseOf<CGGameJpnMtrxBWLevelObject>(LOTID_GameJpnMtrxBW) + MatrixPart();
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* m = dynamic_cast<CGGameJpnMtrxBWLevelObject*>(read.Get());
        // A damaged copy that reads must take hover and clicks on both cells, store its true
        // state, skip, reset and still write.
        if (!m)
            continue;
        for (float x : {250.0f, 350.0f}) {
            m->OnMouseMove(x, 200, 0);
            m->OnMouseLBtnDown(x, 200, 1);
        }
        m->SaveTrueState();
        m->SkipGame();
        m->ResetGame();
        EXPECT_FALSE(WriteWhole(*m).empty());
    }
}

} // namespace
