// The one-line path fill: clicks that start, run and refuse the path as a
// player makes them, the hover, edit mode, the commands, and the record
// against bytes written by hand and damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "grids_support.h"
#include "puzzles/logic/fill_rect.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Fill = Counting<CGGameFillRectLevelObject>;
using Path = std::vector<CGGridPoint>;
using F = CGGameFillRectLevelObject;

// A 3 x 3 board of 100-unit tiles centred on (300, 300): cell (r, c) at
// (200 + 100c, 200 + 100r). The listed cells are static; a path may be laid.
CRefPtr<Fill> FillBoard(const Path& statics = {}, const Path& path = {}, int32_t side = 3)
{
    auto f = CRefPtr<Fill>::Adopt(new Fill());
    // Centre (300, 300) with 100-unit tiles puts the 3 x 3 board's cells at 200, 300 and 400 on
    // each axis; cell (0, 2) sits at (400, 200), which is what FillX and FillY give.
    f->m_vPos = {300, 300, 2};
    f->m_vTileSize = {100, 100};
    // Every caller passes side 3 or 1, so the size is expected to be accepted.
    EXPECT_TRUE(f->SetSize(side, side));
    for (const CGGridPoint& p : statics)
        f->SetState(p.nRow, p.nCol, F::kStatic, F::kStatic);
    // Fill the cells the path covers, point to point.
    for (size_t i = 0; i < path.size(); ++i) {
        // Each segment is walked from the previous point, and the first point is walked onto
        // itself so a one-point path still fills its cell; a cell shared by two segments is simply
        // filled twice.
        CGGridPoint a = i == 0 ? path[0] : path[i - 1];
        const CGGridPoint& b = path[i];
        for (;;) {
            f->SetState(a.nRow, a.nCol, F::kFilled, F::kFree);
            if (a == b)
                break;
            // Each axis steps by the sign of the difference, -1, 0 or 1: from (0, 0) to (0, 2) the
            // row stays and the column goes 1 then 2, so consecutive points are expected to share
            // a row or a column, as every path here does.
            a.nRow += (b.nRow > a.nRow) - (b.nRow < a.nRow);
            a.nCol += (b.nCol > a.nCol) - (b.nCol < a.nCol);
        }
    }
    // The true path is the ring of four corners around the centre, set the same for every board
    // built here; SkipGame lays it and GetTruePath returns it.
    f->SetPaths(path, {{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    return f;
}

// FillX(2) = 400; the 1 x 1 board's only cell stands at FillX(1), FillY(1), where the 3 x 3
// board's centre is.
float FillX(int32_t column) { return 200.0f + 100.0f * static_cast<float>(column); }
float FillY(int32_t row) { return 200.0f + 100.0f * static_cast<float>(row); }

TEST_F(CellPuzzles, PathClicksRunFromTheEndUntilTheNextCellIsBlocked)
{
    // side and solved carry defaults, so only the 1 x 1 case names them.
    const struct {
        const char* name;
        Path statics;
        Path path;
        CGGridPoint click;
        Path want;
        int32_t side = 3;
        bool solved = false;
    } cases[] = {
        {"the first click starts the path", {}, {}, {1, 1}, {{1, 1}}},
        {"the first click on a static cell starts nothing", {{1, 1}}, {}, {1, 1}, {}},
        {"a click on the end can't move", {}, {{0, 0}}, {0, 0}, {{0, 0}}},
        {"the path runs past the clicked cell to the edge", {}, {{0, 0}}, {0, 1}, {{0, 0}, {0, 2}}},
        {"down a column likewise", {}, {{0, 0}}, {1, 0}, {{0, 0}, {2, 0}}},
        {"it stops before a static cell", {{0, 2}}, {{0, 0}}, {0, 1}, {{0, 0}, {0, 1}}},
        {"a static first step can't move", {{0, 1}}, {{0, 0}}, {0, 2}, {{0, 0}}},
        {"a filled first step can't move", {}, {{0, 1}, {1, 1}, {1, 2}}, {1, 0}, {{0, 1}, {1, 1}, {1, 2}}},
        {"a cell off both lines can't move", {}, {{0, 0}}, {1, 1}, {{0, 0}}},
        {"back along the row towards the start", {}, {{0, 2}}, {0, 0}, {{0, 2}, {0, 0}}},
        // The 1 x 1 board's cell stands where the 3 x 3 board's centre does.
        {"an all-static board solves at the first click", {{0, 0}}, {}, {1, 1}, {}, 1, true},
    };
    // In the filled-step case the end is (1, 2) and the click on (1, 0) lies along row 1, whose
    // first cell towards it, (1, 1), is already on the path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = FillBoard(c.statics, c.path, c.side);
        // The press reports true in every case, whether the path moves or not.
        EXPECT_TRUE(f->OnMouseLBtnDown(FillX(c.click.nCol), FillY(c.click.nRow), 1));
        EXPECT_EQ(f->GetPath(), c.want);
        EXPECT_EQ(f->IsSolved(), c.solved);
        // Whenever a path exists, its end cell must be filled, the first click included.
        if (!c.want.empty()) {
            const CGGridPoint& end = c.want.back();
            EXPECT_EQ(f->StateAt(end.nRow, end.nCol), F::kFilled);
        }
    }
}

TEST_F(CellPuzzles, PathFillingEveryFreeCellSolvesAndResetRestoresTheStart)
{
    // With the centre static, the clicks lay (0, 0), run right to (0, 2), down to (2, 2) and left
    // to (2, 0), filling seven of the eight free cells.
    auto f = FillBoard({{1, 1}});
    for (CGGridPoint p : Path{{0, 0}, {0, 2}, {2, 2}, {2, 0}})
        f->OnMouseLBtnDown(FillX(p.nCol), FillY(p.nRow), 1);
    EXPECT_FALSE(f->IsSolved());  // (1, 0) is still free
    // From (2, 0) the run upward fills (1, 0) and stops there because (0, 0) is already filled,
    // which takes the last free cell.
    f->OnMouseLBtnDown(FillX(0), FillY(1), 1);
    EXPECT_TRUE(f->IsSolved());
    EXPECT_EQ(f->m_nSolvedSet, 1);
    // Five points: the four corners, then (1, 0).
    EXPECT_EQ(f->GetPath().size(), 5u);
    // Solved: clicks change nothing.
    f->OnMouseLBtnDown(FillX(0), FillY(0), 1);
    EXPECT_EQ(f->GetPath().size(), 5u);
    // A string command: it empties the path and brings each cell back to its starting state, while
    // the true path stays.
    auto e = Command(true, 0, u"RESET");
    f->OnEvent(e.Get());
    EXPECT_FALSE(f->IsSolved());
    EXPECT_TRUE(f->GetPath().empty());
    EXPECT_EQ(f->StateAt(0, 0), F::kFree);
    EXPECT_EQ(f->StateAt(1, 1), F::kStatic);
    EXPECT_EQ(f->m_nSolvedCleared, 1);
    EXPECT_EQ(f->GetTruePath().size(), 4u);
}

TEST_F(CellPuzzles, PathHoverMarksTheCellWhenTheFirstStepTowardsItIsFree)
{
    const struct {
        const char* name;
        Path statics, path;
        CGGridPoint at;
        bool over;
    } cases[] = {
        {"any free cell before the path starts", {}, {}, {1, 1}, true},
        {"in line with a free first step, even past a static cell", {{0, 2}}, {{0, 0}}, {0, 2}, false},
        {"in line with a free first step", {{0, 2}}, {{0, 0}}, {0, 1}, true},
        {"beyond a static first step", {{0, 1}}, {{0, 0}}, {0, 2}, false},
        {"off both lines", {}, {{0, 0}}, {1, 1}, false},
        {"the end itself", {}, {{0, 0}}, {0, 0}, false},
    };
    // Where (0, 2) is static, the hovered cell is that static cell itself and is not marked; the
    // next case hovers the free (0, 1) in front of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = FillBoard(c.statics, c.path);
        f->OnMouseMove(FillX(c.at.nCol), FillY(c.at.nRow), 0);
        // Only the hovered cell is checked for the over state, and leaving the board must drop it
        // again.
        EXPECT_EQ(f->StateAt(c.at.nRow, c.at.nCol) == F::kOver, c.over);
        f->OnMouseLeave(0, 0, 0);
        EXPECT_NE(f->StateAt(c.at.nRow, c.at.nCol), F::kOver);
    }
    // An over cell still takes the path as a free one.
    auto f = FillBoard({}, {{0, 0}});
    // The hovered (0, 2), now in the over state, still counts as free: the click runs from (0, 0)
    // through it to the edge.
    f->OnMouseMove(FillX(2), FillY(0), 0);
    f->OnMouseLBtnDown(FillX(2), FillY(0), 1);
    EXPECT_EQ(f->GetPath(), (Path{{0, 0}, {0, 2}}));
}

TEST_F(CellPuzzles, PathSkipShowsTheTruePathAndEditModeTogglesStaticCells)
{
    auto f = FillBoard({{1, 1}}, {{0, 0}});
    // Skipping lays the corner ring: (2, 2) is filled and the static centre is left alone.
    f->SkipGame();
    EXPECT_TRUE(f->IsSolved());
    EXPECT_EQ(f->GetPath(), f->GetTruePath());
    EXPECT_EQ(f->StateAt(2, 2), F::kFilled);
    EXPECT_EQ(f->StateAt(1, 1), F::kStatic);
    f->SkipGame();  // again when solved: no bit is new
    // The counter stays at one and the last set mask is zero, so the second skip signalled
    // nothing.
    EXPECT_EQ(f->m_nSolvedSet, 1);
    EXPECT_EQ(f->m_nLastSet, 0u);

    auto g = FillBoard();
    // In edit mode a click toggles a cell between static and free and never starts a path.
    g->m_blEditMode = true;
    g->OnMouseLBtnDown(FillX(1), FillY(1), 1);
    EXPECT_EQ(g->StateAt(1, 1), F::kStatic);
    g->OnMouseLBtnDown(FillX(1), FillY(1), 1);
    EXPECT_EQ(g->StateAt(1, 1), F::kFree);
    EXPECT_TRUE(g->GetPath().empty());
    CEditParamValue v;
    v.SetInt(-3);
    // A negative column count is refused and the board keeps its nine cells.
    EXPECT_FALSE(g->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(g->CellCount(), 9);
    // The editor's parameter count and the texture filter's length are checked as bare numbers.
    EXPECT_EQ(g->GetParamCount(), 36 + 22);
    ASSERT_TRUE(g->GetParamValue(u"m_strTexPathLineFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 58);
}

// ---- record

// A 1 x 2 board: (0, 0) filled, (0, 1) static; path [(0, 0)], true path [(0, 0), (0, 1)].
std::string FillPart(int32_t rows = 1, int32_t columns = 2, int32_t cells = 2, int32_t points = 1)
{
    // The fields after the base record, in write order: name, move and refused-move sounds, line
    // texture, position, game rectangle, rows, columns, 80 and 80 (which the object writes without
    // the test setting m_vTileSize), one zero byte, line width 16, six zero words and the cell
    // count.
    std::string s = I32(1) + Str(u"fr") + Str(u"go") + Str(u"no") + Str(u"line.png") + Vec3(100, 80, 3) +
                    Rect(-80, -40, 80, 40, 0) + I32(rows) + I32(columns) + F32(80) + F32(80) + std::string(1, '\0') +
                    F32(16) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(cells);
    // One (current, starting) pair per cell: (0, 0) filled over a free start, (0, 1) static in
    // both, so these numbers match the values of kFilled, kFree and kStatic.
    const int32_t now[2] = {2, 3}, start[2] = {0, 3};
    // At most two pairs are written whatever cells says, so a larger count claims cells that the
    // bytes do not hold.
    for (int32_t i = 0; i < cells && i < 2; ++i)
        s += I32(now[i]) + I32(start[i]);
    // Path count, then the single point (0, 0) when there is one.
    s += I32(points);
    if (points > 0)
        s += I32(0) + I32(0);
    // The true path: count 2, then (0, 0) and (0, 1).
    return s + I32(2) + I32(0) + I32(0) + I32(0) + I32(1);
}

TEST_F(CellPuzzles, PathRecordIsTheHandWrittenBytesBothWays)
{
    auto f = CRefPtr<CGGameFillRectLevelObject>::Adopt(new CGGameFillRectLevelObject());
    f->SetName(u"fr");
    f->m_strSndMoveFilename.Assign(u"go");
    f->m_strCantMoveSndEffectFilename.Assign(u"no");
    f->m_strTexPathLineFilename.Assign(u"line.png");
    f->m_vPos = {100, 80, 3};
    f->m_rcGame.Set(-80, -40, 80, 40, 0);
    f->SetSize(1, 2);
    f->m_fPathLineWidth = 16;
    f->SetState(0, 0, F::kFilled, F::kFree);
    f->SetState(0, 1, F::kStatic, F::kStatic);
    f->SetPaths({{0, 0}}, {{0, 0}, {0, 1}});
    const std::string golden = BaseOf<CGGameFillRectLevelObject>(LOTID_GameFillRect) + FillPart();
    EXPECT_EQ(WriteWhole(*f), golden);
    // left starts at -1, so reading 0 afterwards shows that every byte was consumed.
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* back = dynamic_cast<CGGameFillRectLevelObject*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->GetTruePath().size(), 2u);
    // Writing the object that was read gives the same bytes again.
    EXPECT_EQ(WriteWhole(*back), golden);
    // No free cell is left: the next click solves (the saved flags are the base's).
    back->m_nAvailableFlags |= kSolvedStateBits;
    // (60, 80) lies inside the board's rectangle around (100, 80); with (0, 0) filled and (0, 1)
    // static nothing is free, so this press solves.
    back->OnMouseLBtnDown(60, 80, 1);
    EXPECT_TRUE(back->IsSolved());
}

TEST_F(CellPuzzles, PathRecordsRefuseBadSizesAndCounts)
{
    const std::string base = BaseOf<CGGameFillRectLevelObject>(LOTID_GameFillRect);
    // Negative rows, negative columns, 2000 columns and a cell count of 40 against a 1 x 2 board
    // are each refused.
    EXPECT_FALSE(ReadWhole(base + FillPart(-1, 2)));
    EXPECT_FALSE(ReadWhole(base + FillPart(1, -1)));
    EXPECT_FALSE(ReadWhole(base + FillPart(1, 2000)));
    EXPECT_FALSE(ReadWhole(base + FillPart(1, 2, 40)));
    // A cell count of zero is read: the board keeps its two cells from rows and columns, and with
    // no pair recorded (0, 1) reads as free rather than static.
    auto none = ReadWhole(base + FillPart(1, 2, 0));
    auto* f = dynamic_cast<CGGameFillRectLevelObject*>(none.Get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CellCount(), 2);
    EXPECT_EQ(f->StateAt(0, 1), F::kFree);
}

TEST_F(CellPuzzles, PathDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BaseOf<CGGameFillRectLevelObject>(LOTID_GameFillRect) + FillPart();
    // Each damaged copy that still reads as this type is hovered and pressed at x 60 and 140,
    // skipped, reset and written; the write must give some bytes.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* f = dynamic_cast<CGGameFillRectLevelObject*>(read.Get());
        if (!f)
            continue;
        for (float x : {60.0f, 140.0f}) {
            f->OnMouseMove(x, 80, 0);
            f->OnMouseLBtnDown(x, 80, 1);
        }
        f->SkipGame();
        f->ResetGame();
        EXPECT_FALSE(WriteWhole(*f).empty());
    }
}

} // namespace
