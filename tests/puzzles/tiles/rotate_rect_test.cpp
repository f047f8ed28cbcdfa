// The rotating 2 x 2 block puzzles: which block a point picks on either
// board, turns as clicks make them, the shuffles, sizes and records.

#include <gtest/gtest.h>

#include <numeric>
#include <queue>
#include <set>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "puzzles/tiles/rotate_rect.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Tiles = std::vector<int32_t>;

Tiles Solved(size_t n)
{
    // The identity order: tile i in cell i.
    Tiles t(n);
    std::iota(t.begin(), t.end(), 0);
    return t;
}

// A board of 100-unit cells at the origin.
template <class T>
CRefPtr<Counting<T>> RotateBoard(int32_t rows = 4, int32_t cols = 4)
{
    auto g = MakeCounting<T>();
    g->m_vPos = {0, 0, 5};
    // Cells are 100 units, so cell (r, c) covers x from 100c to 100c + 100 and y from 100r to 100r
    // + 100; cell index is r * cols + c.
    g->m_rcGame.Set(0, 0, 100.0f * static_cast<float>(cols), 100.0f * static_cast<float>(rows), 0);
    g->m_nRows = rows;
    g->m_nCols = cols;
    return g;
}

// Either class's board, as the shared body.
CRefPtr<CGGameRotateRectBase> EitherBoard(bool checkerboard, int32_t rows = 4, int32_t cols = 4)
{
    // Share takes its own reference, so the returned base pointer keeps the board alive after the
    // temporary is gone.
    if (checkerboard)
        return CRefPtr<CGGameRotateRectBase>::Share(RotateBoard<CGGameRotateRectLevelObject>(rows, cols).Get());
    return CRefPtr<CGGameRotateRectBase>::Share(RotateBoard<CGGameSimpleRotateRectLevelObject>(rows, cols).Get());
}

// Lets a running slide end.
void RotateSettle(CGLevelObject& g)
{
    // The static stamp rises across calls, and the 1.0 step outlasts the 0.5 slide.
    static int32_t stamp = 1000;
    g.Update(++stamp, 1.0f);
}

class RotateRect : public TurningTest {};

TEST_F(RotateRect, TheCheckerboardTurnsOnlyItsOwnBlocks)
{
    auto g = RotateBoard<CGGameRotateRectLevelObject>();
    // A block is named by its top-left cell and covers b, b + 1, b + cols and b + cols + 1. On the
    // checkerboard, even rows take blocks at columns 0 and 2 and the odd row takes column 1; a
    // block must start in a row and column below 3.
    EXPECT_EQ(g->TurningBlocks(), (Tiles{0, 2, 5, 8, 10}));
    for (int32_t b = 0; b < 16; ++b)
        EXPECT_EQ(g->IsTurningBlock(b), b == 0 || b == 2 || b == 5 || b == 8 || b == 10) << b;
    auto simple = RotateBoard<CGGameSimpleRotateRectLevelObject>();
    for (int32_t b = 0; b < 16; ++b)
        EXPECT_EQ(simple->IsTurningBlock(b), b % 4 < 3 && b / 4 < 3) << b;
}

// On odd/odd and even/even cells the main diagonal splits the cell between the block ending there
// and the block starting there, with the diagonal itself going to the block that is one of the
// checkerboard's turning blocks. On mixed cells the other diagonal splits it the same way. At the
// edges a cell lies in only one block, which every point of it picks.
TEST_F(RotateRect, TheDiagonalRulePicksTheHalfOfTheCellAndTheEdgesTheirOneBlock)
{
    auto g = RotateBoard<CGGameRotateRectLevelObject>();
    const struct {
        const char* what;
        float x, y;
        int32_t block;
    } cases[] = {
        {"odd/odd cell 5, lower right half", 180, 180, 5},
        {"odd/odd cell 5, upper left half", 120, 120, 0},
        {"odd/odd cell 5, on the diagonal", 150, 150, 0},
        {"even/even cell 10, upper left half", 210, 210, 5},
        {"even/even cell 10, on the diagonal", 250, 250, 10},
        {"odd row even column cell 6, lower left", 210, 190, 5},
        {"odd row even column cell 6, upper right", 290, 110, 2},
        {"odd row even column cell 6, on the diagonal", 250, 150, 2},
        {"even row odd column cell 9, lower left", 110, 290, 8},
        {"even row odd column cell 9, upper right", 190, 210, 5},
        {"even row odd column cell 9, on the diagonal", 150, 250, 8},
        {"corner cell 0", 10, 10, 0},
        {"top row odd column cell 3", 390, 10, 2},
        {"last corner cell 15", 390, 390, 10},
        {"last row cell 13, both odd", 150, 350, 8},
        {"last column cell 7, both odd", 350, 150, 2},
        {"first column cell 4", 50, 150, 0},
        {"last row cell 12", 50, 350, 8},
        {"past the board", 450, 50, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g->BlockAt(c.x, c.y), c.block) << c.what;
}

TEST_F(RotateRect, TheQuadrantRulePicksTheBlockTowardThePointAndStaysOnTheBoard)
{
    // A point picks the block whose 2 x 2 covers its cell and lies toward the point: cell 5's
    // quadrants pick 0, 1, 4 and 5, and its exact centre counts as upper left. At the edges the
    // pick is held on the board, so both halves of corner 15 give block 10.
    auto g = RotateBoard<CGGameSimpleRotateRectLevelObject>();
    const struct {
        const char* what;
        float x, y;
        int32_t block;
    } cases[] = {
        {"cell 5 upper left", 140, 140, 0},     {"cell 5 upper right", 160, 140, 1},
        {"cell 5 lower left", 140, 160, 4},     {"cell 5 lower right", 160, 160, 5},
        {"cell 5 at its centre", 150, 150, 0},  {"corner 0 upper left", 10, 10, 0},
        {"corner 15 lower right", 390, 390, 10}, {"corner 15 upper left", 310, 310, 10},
        {"corner 12 lower left", 10, 390, 8},   {"corner 3 upper right", 390, 10, 2},
        {"top row cell 1 upper left", 110, 10, 1}, {"first column cell 4 lower left", 10, 160, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g->BlockAt(c.x, c.y), c.block) << c.what;
}

TEST_F(RotateRect, ClicksTurnClockwiseSlideThenSolveOnce)
{
    // Block 5 turned once the other way: one click solves.
    auto g = RotateBoard<CGGameRotateRectLevelObject>();
    // Block 5 covers cells 5, 6, 10 and 9 in clockwise order; this board is those tiles turned
    // once counter-clockwise.
    Tiles near = Solved(16);
    near[5] = 6;
    near[6] = 10;
    near[10] = 9;
    near[9] = 5;
    g->SetBoard(near, 4);
    EXPECT_TRUE(g->IsUIActive());
    g->OnMouseMove(180, 180, 0);
    EXPECT_EQ(g->GetHoverBlock(), 5);
    // A clockwise turn moves cell 5's tile to 6, 6's to 10, 10's to 9 and 9's to 5. Trace: near[5]
    // = 6 lands in cell 6, so every tile reaches its own cell.
    EXPECT_TRUE(g->OnMouseLBtnDown(180, 180, 1));
    EXPECT_EQ(g->GetTiles(), Solved(16));
    EXPECT_EQ(g->GetMisplacedCount(), 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // Once solved the puzzle stops taking input.
    EXPECT_FALSE(g->IsUIActive());
    // Each moved tile slides from the cell it came from.
    EXPECT_EQ(g->CameFrom(5), 9);
    EXPECT_EQ(g->CameFrom(6), 5);
    EXPECT_EQ(g->CameFrom(10), 6);
    EXPECT_EQ(g->CameFrom(9), 10);
    EXPECT_FLOAT_EQ(g->GetTurnTime(), 0.5f);
    RotateSettle(*g);
    // After the slide ends, clicks are still refused and hovering does not signal solving again.
    EXPECT_FALSE(g->OnMouseLBtnDown(180, 180, 1));
    g->OnMouseMove(120, 120, 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->GetTiles(), Solved(16));
}

TEST_F(RotateRect, FourClicksOnOneBlockGiveTheBoardBackAndAClickDuringASlideIsRefused)
{
    for (bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "simple" : "checkerboard");
        auto g = EitherBoard(!simple);
        Tiles start = Solved(16);
        std::swap(start[0], start[15]);
        g->SetBoard(start, 2);
        for (int i = 0; i < 4; ++i) {
            // (210, 210) picks block 5 on both boards: the checkerboard's diagonal rule gives 5
            // for the upper left of cell 10, and so does the simple board's quadrant rule.
            EXPECT_TRUE(g->OnMouseLBtnDown(210, 210, 1));
            EXPECT_FALSE(g->OnMouseLBtnDown(210, 210, 1)) << "a click while the tiles slide";
            RotateSettle(*g);
        }
        EXPECT_EQ(g->GetTiles(), start);
    }
}

TEST_F(RotateRect, EditedSizesFollowEachClassRule)
{
    const struct {
        bool checkerboard;
        int32_t set, stored;
    } cases[] = {{true, 5, 4}, {true, 2, 4}, {true, 7, 6}, {true, 8, 8}, {false, 5, 5}, {false, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checkerboard << " " << c.set);
        auto g = EitherBoard(c.checkerboard);
        CEditParamValue v;
        v.SetInt(c.set);
        ASSERT_TRUE(g->SetParamValue(u"m_nCols", v));
        EXPECT_EQ(g->m_nCols, c.stored);
        EXPECT_EQ(g->GetTiles().size(), static_cast<size_t>(4 * c.stored));
    }
    auto g = RotateBoard<CGGameSimpleRotateRectLevelObject>();
    CEditParamValue v;
    v.SetInt(5000);
    // An oversized row count is refused.
    EXPECT_FALSE(g->SetParamValue(u"m_nRows", v));
    EXPECT_EQ(g->GetParamCount(), 36 + 16);
    EXPECT_EQ(g->GetClassID(), 1119);
    EXPECT_EQ(RotateBoard<CGGameRotateRectLevelObject>()->GetClassID(), 1116);
}

TEST_F(RotateRect, BoardsWithoutABlockTakeNoTurnsAndNoClicks)
{
    const struct {
        bool checkerboard;
        int32_t rows, cols;
    } cases[] = {{false, 1, 4}, {false, 4, 1}, {false, 1, 1}, {true, 1, 4}, {true, 3, 1}, {false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checkerboard << " " << c.rows << "x" << c.cols);
        auto g = EitherBoard(c.checkerboard, c.rows, c.cols);
        g->m_nGenerateTurnCount = 20;
        g->Shuffle();
        EXPECT_EQ(g->GetTiles(), Solved(static_cast<size_t>(c.rows * c.cols)));
        EXPECT_EQ(g->BlockAt(50, 50), -1);
        g->SetBoard(Tiles(static_cast<size_t>(c.rows * c.cols), 0), 3);
        EXPECT_FALSE(g->OnMouseLBtnDown(50, 50, 1));
    }
}

// Whether turns of the class's blocks bring the board home within depth
// turns (a breadth-first search); a counter-clockwise turn stands for the
// player's three clockwise clicks.
bool SolvableWithin(const CGGameRotateRectBase& g, int depth)
{
    std::vector<int32_t> blocks;
    for (int32_t b = 0; b < g.m_nRows * g.m_nCols; ++b)
        if (g.IsTurningBlock(b))
            blocks.push_back(b);
    // seen keeps each board once, so the search never expands the same order twice.
    std::set<Tiles> seen{g.GetTiles()};
    std::vector<Tiles> level{g.GetTiles()};
    const Tiles goal = Solved(g.GetTiles().size());
    // Level d holds the boards reached in exactly d turns. The goal is checked before expanding,
    // so boards at depth turns still count.
    for (int d = 0; d <= depth; ++d) {
        std::vector<Tiles> next;
        for (const Tiles& t : level) {
            if (t == goal)
                return true;
            for (int32_t b : blocks) {
                const int32_t c = g.m_nCols;
                // The ring lists the block's cells clockwise: top-left, top-right, bottom-right,
                // bottom-left.
                const size_t ring[4] = {static_cast<size_t>(b), static_cast<size_t>(b + 1),
                                        static_cast<size_t>(b + c + 1), static_cast<size_t>(b + c)};
                for (bool clockwise : {true, false}) {
                    Tiles u = t;
                    for (int i = 0; i < 4; ++i)
                        u[ring[clockwise ? (i + 1) % 4 : i]] = t[ring[clockwise ? i : (i + 1) % 4]];
                    if (seen.insert(u).second)
                        next.push_back(std::move(u));
                }
            }
        }
        level = std::move(next);
    }
    return false;
}

TEST_F(RotateRect, SeededShufflesAreMadeOfTurnsAPlayerCanUndo)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto checker = RotateBoard<CGGameRotateRectLevelObject>();
        checker->m_nGenerateTurnCount = 2;
        checker->Reset();
        // The misplaced count kept by the board agrees with a fresh recount after the shuffle.
        EXPECT_EQ(checker->GetMisplacedCount(), checker->CountMisplaced());
        // A two-turn shuffle is undone within two turns, counting a counter-clockwise turn as one.
        EXPECT_TRUE(SolvableWithin(*checker, 2));
        auto simple = RotateBoard<CGGameSimpleRotateRectLevelObject>(3, 3);
        simple->m_nGenerateTurnCount = 2;
        simple->Reset();
        EXPECT_TRUE(SolvableWithin(*simple, 2));
        // A shuffle never reports solving.
        EXPECT_EQ(simple->m_nSolvedSignals + checker->m_nSolvedSignals, 0);
    }
}

// ---- record

std::string RotatePart(int32_t version)
{
    // Holds the fields RotateRecordedBoard sets, including the 2 x 2 board {1, 3, 0, 2} and the
    // shuffle count 7 at the end.
    return I32(version) + Str(u"rr") + Vec3(10, 20, 30) + Rect(0, 0, 200, 200, 1) + Str(u"g.png") + Str(u"o.png") +
           Str(u"turn") + I32(2) + I32(2) + I32(3) + I32(4) + F32(64) + F32(48) + I32(4) + I32(1) + I32(3) + I32(0) +
           I32(2) + I32(4) + I32(7);
}

CRefPtr<CGGameRotateRectLevelObject> RotateRecordedBoard()
{
    auto g = CRefPtr<CGGameRotateRectLevelObject>::Adopt(new CGGameRotateRectLevelObject());
    g->SetName(u"rr");
    g->m_vPos = {10, 20, 30};
    g->m_rcGame.Set(0, 0, 200, 200, 1);
    g->m_strGameTexFilename.Assign(u"g.png");
    g->m_strOverRectTexFilename.Assign(u"o.png");
    g->m_strSndFilename.Assign(u"turn");
    g->m_nRows = 2;
    g->m_nCols = 2;
    g->m_nTexRows = 3;
    g->m_nTexCols = 4;
    g->m_fTileWidth = 64;
    g->m_fTileHeight = 48;
    g->m_nGenerateTurnCount = 7;
    // On a 2 x 2 board the only block turns cells 0, 1, 3, 2 clockwise; one more clockwise turn
    // solves this order.
    g->SetBoard({1, 3, 0, 2}, 4);
    return g;
}

TEST_F(RotateRect, TheRecordIsTheHandWrittenBytesBothWaysWhateverItsVersionWord)
{
    const std::string base = BasePart(LOTID_GameRotateRect, CGGameRotateRectBase::kFlags,
                                      CGGameRotateRectBase::kAvailableFlags | kSolvedStateBits);
    const std::string golden = base + RotatePart(1);
    EXPECT_EQ(WriteWhole(*RotateRecordedBoard()), golden);
    // Versions 1, 0 and 9 all read, and each writes back as version 1.
    for (int32_t version : {1, 0, 9}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = ReadWhole(base + RotatePart(version), &left);
        auto* g = dynamic_cast<CGGameRotateRectLevelObject*>(read.Get());
        ASSERT_NE(g, nullptr);
        // All the bytes of the record were used up by the read.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(g->GetTiles(), (Tiles{1, 3, 0, 2}));
        EXPECT_EQ(g->GetMisplacedCount(), 4);
        EXPECT_EQ(g->m_nGenerateTurnCount, 7);
        EXPECT_EQ(g->m_nTexCols, 4);
        EXPECT_EQ(WriteWhole(*g), golden);
        // The saved board resumes: the one block turned once more solves it.
        EXPECT_TRUE(g->OnMouseLBtnDown(10 + 50, 20 + 50, 1));
        EXPECT_EQ(g->GetMisplacedCount(), 0);
    }
}

TEST_F(RotateRect, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_GameRotateRect, CGGameRotateRectBase::kFlags,
                                       CGGameRotateRectBase::kAvailableFlags) +
                              RotatePart(1);
    // Records that fail to read are skipped; every one that reads must take hovers, clicks, a
    // shuffle, a skip and a write.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameRotateRectBase*>(read.Get());
        if (!g)
            continue;
        // Points along the diagonal hit several cells of the 200 x 200 board at position (10, 20).
        for (float x : {15.0f, 60.0f, 110.0f, 160.0f}) {
            g->OnMouseMove(x, x, 0);
            g->OnMouseLBtnDown(x, x, 1);
            RotateSettle(*g);
        }
        // A damaged count of turns is bounded, not run through.
        g->m_nGenerateTurnCount = std::min(g->m_nGenerateTurnCount, 64);
        g->Shuffle();
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
