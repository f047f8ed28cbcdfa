// Number pipes: edges offered and toggled as a player points and clicks on a
// 2 x 2 board, the loop test (one loop, numbers met) and a 3 x 1 board with
// two loops, the commands with the stored solution, and the record against
// bytes written by hand and damaged copies.

#include <gtest/gtest.h>

#include <vector>

#include "logic_support.h"
#include "puzzles/logic/number_pipes.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Pipes = Counting<CGGameNumberPipesLevelObject>;

// Cells of 100 units from (100, 100), every number metric (or -1).
CRefPtr<Pipes> NumberPipesBoard(uint32_t columns = 2, uint32_t rows = 2, int32_t metric = 2)
{
    // The board is columns x 100 by rows x 100 units with its corner at m_vPos, so a 2 x 2 board
    // spans (100, 100) to (300, 300), the span the pointer test measures its bounding rectangle
    // against.
    auto p = CRefPtr<Pipes>::Adopt(new Pipes());
    p->m_vPos = {100, 100, 0};
    p->m_rcGame.Set(0, 0, 100.0f * static_cast<float>(columns), 100.0f * static_cast<float>(rows), 0);
    p->m_dwNumColumns = columns;
    p->m_dwNumRows = rows;
    // Cells are added row by row, so on a 2 x 2 board cell 0 is top left, 1 top right, 2 bottom
    // left and 3 bottom right; the loop clicks and Lay's steps of one and of one row rely on this
    // order.
    for (uint32_t i = 0; i < columns * rows; ++i) {
        auto* c = new CGGameNumberPipesElement();
        c->m_nCellMetric = metric;
        p->m_arrPuzzle.Adopt(c);
    }
    // LayoutCells gives each cell's m_vPos as its centre relative to the board: (50, 50) for cell
    // 0 with 100-unit cells, so its centre lies at (150, 150), the point the pointer test works
    // around.
    p->LayoutCells();
    return p;
}

// The point 40 units from a cell's centre towards the edge.
CGVector2 Near(const Pipes& p, int32_t cell, int32_t edge)
{
    const CGVector3& c = p.GetCell(cell)->m_vPos;
    // Indexed by edge in the order left, up, right, down, the same order as the bits in Pipework;
    // cell 0 up gives (150, 110).
    const float dx[4] = {-40, 0, 40, 0}, dy[4] = {0, -40, 0, 40};
    return {p.m_vPos.x + c.x + dx[edge], p.m_vPos.y + c.y + dy[edge]};
}

// A click either moves the pointer first to offer one edge of a cell, or clicks on whatever edge
// the last move offered.
struct Click {
    int32_t cell;
    int32_t edge;  // -1: a click without a pointer move
};

bool Toggle(Pipes& p, const Click& k)
{
    if (k.edge >= 0) {
        const CGVector2 at = Near(p, k.cell, k.edge);
        p.OnMouseMove(at.x, at.y, 0);
    }
    // The click's own coordinates are zero: it acts on the edge the last OnMouseMove offered, and
    // returns whether it was taken.
    return p.OnMouseLBtnDown(0, 0, 1);
}

// Per cell: the count and the pipes left, up, right, down as bits 1, 2, 4, 8.
std::vector<int> Pipework(const Pipes& p)
{
    std::vector<int> out;
    // Runs until GetCell gives null past the last cell.
    for (int32_t i = 0; p.GetCell(i); ++i) {
        const CGGameNumberPipesElement* c = p.GetCell(i);
        int bits = 0;
        for (int e = 0; e < kPipeEdgeCount; ++e)
            bits |= c->m_blLink[e] ? 1 << e : 0;
        // A cell holding up and right reads 2 x 100 + 2 + 4 = 206; an empty cell reads 0.
        out.push_back(c->m_nLinkCount * 100 + bits);
    }
    return out;
}

// Clockwise round the outside of the 2 x 2 board, two border edges per cell, so each click touches
// one cell and every cell ends with two pipes.
const std::vector<Click> kNumberPipesLoop = {{0, kPipeUp},    {1, kPipeUp},   {1, kPipeRight}, {3, kPipeRight},
                                  {3, kPipeDown},  {2, kPipeDown}, {2, kPipeLeft},  {0, kPipeLeft}};

TEST_F(CellPuzzles, PipesClicksToggleTheOfferedEdgeAndOneLoopSolves)
{
    std::vector<Click> loopAndMore = kNumberPipesLoop;
    // A ninth click without a move acts on the edge still offered from the eighth, cell 0 left,
    // and takes that pipe away again.
    loopAndMore.push_back({0, -1});
    const int loopDone = 200 + 1 + 2;  // cell 0: left and up
    // taken counts the clicks OnMouseLBtnDown accepted; solvedSignals counts flag reports that set
    // a solved bit.
    const struct {
        const char* name;
        std::vector<Click> clicks;
        int32_t firstMetric;
        std::vector<int> pipework;
        int taken;
        int solvedSignals;
    } cases[] = {
        {"a border edge lives in one cell", {{0, kPipeUp}}, 2, {102, 0, 0, 0}, 1, 0},
        {"an inner edge lives in both cells", {{0, kPipeRight}}, 2, {104, 101, 0, 0}, 1, 0},
        {"a pipe is taken away again", {{0, kPipeRight}, {1, kPipeLeft}}, 2, {0, 0, 0, 0}, 2, 0},
        {"a branch is not offered", {{0, kPipeUp}, {1, kPipeUp}, {0, kPipeRight}}, 2, {102, 102, 0, 0}, 2, 0},
        {"a click without an offer", {{0, -1}}, 2, {0, 0, 0, 0}, 0, 0},
        {"the loop that meets every number", kNumberPipesLoop, 2, {loopDone, 206, 209, 212}, 8, 1},
        {"a wrong number is not solved", kNumberPipesLoop, 3, {loopDone, 206, 209, 212}, 8, 0},
        {"a click after the solve still toggles", loopAndMore, 2, {102, 206, 209, 212}, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = NumberPipesBoard();
        // Cell 0's number varies per case; with 3 the loop still gives it only two pipes, so that
        // board stays unsolved.
        p->GetCell(0)->m_nCellMetric = c.firstMetric;
        int taken = 0;
        for (const Click& k : c.clicks)
            taken += Toggle(*p, k) ? 1 : 0;
        EXPECT_EQ(Pipework(*p), c.pipework);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(p->m_nSolvedSet, c.solvedSignals);
        // Solved stays once reached: in the last case the board has lost a pipe, yet IsSolved and
        // both solved bits remain, with still one signal.
        EXPECT_EQ(p->IsSolved(), c.solvedSignals > 0);
        EXPECT_EQ((p->m_nFlags & kSolvedStateBits) == kSolvedStateBits, c.solvedSignals > 0);
    }
}

TEST_F(CellPuzzles, PipesPointerOffersTheNearestEdgeAndNothingOnASolvedBoard)
{
    auto p = NumberPipesBoard();
    // Offsets from cell 0's centre at (150, 150): the nearest edge wins, on equal distances left
    // or right wins over up or down, and the centre itself goes to left.
    const struct {
        float dx, dy;
        int32_t edge;
    } points[] = {{0, 0, kPipeLeft},    {-30, -30, kPipeLeft}, {30, 30, kPipeRight}, {30, -30, kPipeRight},
                  {-10, -30, kPipeUp},  {10, 30, kPipeDown},   {-30, 10, kPipeLeft}};
    for (const auto& q : points) {
        SCOPED_TRACE(testing::Message() << q.dx << "," << q.dy);
        // A move over the board returns true even when it ends up offering nothing, as after the
        // solve below.
        EXPECT_TRUE(p->OnMouseMove(150 + q.dx, 150 + q.dy, 0));
        EXPECT_EQ(p->GetOverCell(), 0);
        EXPECT_EQ(p->GetOverEdge(), q.edge);
    }
    // Outside the rectangle the border's edges are still reached.
    EXPECT_TRUE(p->HitTest(90, 150, nullptr));
    EXPECT_FALSE(p->HitTest(80, 150, nullptr));
    EXPECT_TRUE(p->OnMouseMove(90, 150, 0));
    EXPECT_EQ(p->GetOverEdge(), kPipeLeft);
    CGRect rc;
    ASSERT_TRUE(p->GetBoundingRect(rc, false));
    // The bounding rectangle reaches 15 units past the 100..300 board: 100 - 15 = 85 on the left,
    // 300 + 15 = 315 at the bottom.
    EXPECT_FLOAT_EQ(rc.left, 85.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 315.0f);
    // Leaving returns false and withdraws the offer.
    EXPECT_FALSE(p->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(p->GetOverCell(), -1);
    for (const Click& k : kNumberPipesLoop)
        Toggle(*p, k);
    ASSERT_TRUE(p->IsSolved());
    EXPECT_TRUE(p->OnMouseMove(150, 150, 0));
    EXPECT_EQ(p->GetOverCell(), -1);
    // A board of no columns offers nothing and divides by nothing.
    auto none = NumberPipesBoard();
    // The four cells stay in the list; only the column count is zero.
    none->m_dwNumColumns = 0;
    EXPECT_FALSE(none->OnMouseMove(150, 150, 0));
    EXPECT_EQ(none->GetOverCell(), -1);
    EXPECT_FALSE(none->CheckSolved());
}

// Lays a pipe on both sides of an edge, as a click does, without the test.
void Lay(Pipes& p, int32_t cell, int32_t edge)
{
    // Index steps to the neighbour across each edge on the row-by-row board: left -1, up one row
    // back, right +1, down one row on.
    const int32_t across[4] = {-1, -static_cast<int32_t>(p.m_dwNumColumns), 1, static_cast<int32_t>(p.m_dwNumColumns)};
    const int32_t opposite[4] = {kPipeRight, kPipeDown, kPipeLeft, kPipeUp};
    CGGameNumberPipesElement* c = p.GetCell(cell);
    c->m_blLink[edge] = true;
    ++c->m_nLinkCount;
    // Left and right at a row's ends are checked by column, since cell + 1 from the last column
    // would land on the next row's first cell.
    const int32_t column = cell % static_cast<int32_t>(p.m_dwNumColumns);
    const bool border = (edge == kPipeLeft && column == 0) ||
                        (edge == kPipeRight && column == static_cast<int32_t>(p.m_dwNumColumns) - 1);
    // Up and down off the board rely on GetCell giving null for that index; cell 0 up on a 3 x 1
    // board asks for cell -3.
    if (CGGameNumberPipesElement* n = border ? nullptr : p.GetCell(cell + across[edge])) {
        n->m_blLink[opposite[edge]] = true;
        ++n->m_nLinkCount;
    }
}

TEST_F(CellPuzzles, PipesTwoSeparateLoopsAreNotSolved)
{
    auto p = NumberPipesBoard(3, 1, -1);
    for (int32_t cell : {0, 2})
        for (int32_t edge : {kPipeUp, kPipeRight, kPipeDown, kPipeLeft})
            Lay(*p, cell, edge);
    // Cells 0 and 2 hold all four pipes, 400 + 15, and cell 1 the two pipes their inner edges lay
    // into it, 200 + 1 + 4.
    EXPECT_EQ(Pipework(*p), (std::vector<int>{415, 205, 415}));
    EXPECT_FALSE(p->CheckSolved());
    // Either loop alone is one loop.
    auto one = NumberPipesBoard(3, 1, -1);
    // With only cell 2 laid, cell 1 gets just its right pipe, 104, and CheckSolved still reports
    // true.
    for (int32_t edge : {kPipeUp, kPipeRight, kPipeDown, kPipeLeft})
        Lay(*one, 2, edge);
    EXPECT_TRUE(one->CheckSolved());
    // The walk marks are what the test left: every pipe of the one loop walked.
    EXPECT_TRUE(one->GetCell(1)->m_blWalked[kPipeRight]);
}

// The 2 x 2 loop stored as the solution, the board in play empty again.
CRefPtr<Pipes> WithSolution()
{
    auto p = NumberPipesBoard();
    // Every loop edge is a border edge, so setting one cell's side is the whole pipe.
    for (const Click& k : kNumberPipesLoop) {
        CGGameNumberPipesElement* c = p->GetCell(k.cell);
        c->m_blLink[k.edge] = true;
        ++c->m_nLinkCount;
    }
    // SaveTrueState stores the loop as the solution; ResetGame then empties the board in play to
    // {0, 0, 0, 0}.
    p->SaveTrueState();
    p->ResetGame();
    return p;
}

TEST_F(CellPuzzles, PipesCommandsAndTheStoredSolutionStaysApart)
{
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto p = WithSolution();
        // Each case starts from one pipe in play, cell 0 up (102), so a skip, a reset and a
        // command that does nothing leave three different boards.
        Toggle(*p, {0, kPipeUp});
        auto e = Command(c.isString, c.command, c.text);
        p->OnEvent(e.Get());
        // Every command is marked processed, including those that change nothing.
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(p->IsSolved(), c.skips);
        EXPECT_EQ(p->m_nSolvedSet, c.skips ? 1 : 0);
        // A skip copies in the solution, 203 206 209 212; a reset empties the board; anything else
        // leaves the 102.
        const std::vector<int> want = c.skips ? std::vector<int>{203, 206, 209, 212}
                                              : (c.resets ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{102, 0, 0, 0});
        EXPECT_EQ(Pipework(*p), want);
    }
    // A click after the skip edits the board in play, not the solution.
    auto p = WithSolution();
    const CGVector2 at = Near(*p, 0, kPipeUp);
    // The offer is made before the skip and survives it, so the click that follows still acts on
    // cell 0 up.
    ASSERT_TRUE(p->OnMouseMove(at.x, at.y, 0));
    p->SkipGame();
    // After the skip the board in play and the solution are separate cells, so a click on one
    // leaves the other.
    EXPECT_NE(p->GetCell(0), p->GetTrueStateCell(0));
    EXPECT_TRUE(p->OnMouseLBtnDown(0, 0, 1));
    EXPECT_FALSE(p->GetCell(0)->m_blLink[kPipeUp]);
    EXPECT_TRUE(p->GetTrueStateCell(0)->m_blLink[kPipeUp]);
    auto e = Command(true, 0, u"reset");
    p->OnEvent(e.Get());
    EXPECT_EQ(p->GetCell(1)->m_nLinkCount, 2);  // no reset once solved
}

// ---- record

std::string NumberPipesCellRecord(int32_t metric, int32_t count, bool up, bool left, bool down, bool right, float x)
{
    // Pipe flags are written up, left, down, right, not in the left, up, right, down order of the
    // edge indices; then the cell centre with y 50 and z 3.
    return I32(metric) + I32(count) + I32(up) + I32(left) + I32(down) + I32(right) + Vec3(x, 50, 3);
}

std::string NumberPipesPart()
{
    // The cell list comes twice, each with its count of 2: first the board in play, with only cell
    // 0's up pipe from the click, then the stored solution with three pipes in each cell.
    return I32(1) + Str(u"np") + Vec3(100, 100, 4) + Rect(0, 0, 200, 100, 0) + I32(0) + I32(2) + I32(1) + F32(0) +
           F32(0) + I32(0) + Str(u"tick") + Str(u"") + Str(u"default") + I32(static_cast<int64_t>(0xFF00FF00u)) +
           I32(static_cast<int64_t>(0xFFFF0000u)) + I32(3) + I32(0) + I32(0) + I32(2) +
           NumberPipesCellRecord(1, 1, true, false, false, false, 50) + NumberPipesCellRecord(-1, 0, false, false, false, false, 150) +
           I32(2) + NumberPipesCellRecord(1, 3, true, true, true, false, 50) + NumberPipesCellRecord(-1, 3, true, false, true, true, 150);
}

TEST_F(CellPuzzles, PipesRecordIsTheHandWrittenBytesAndKeepsThePipesInPlay)
{
    auto p = CRefPtr<CGGameNumberPipesLevelObject>::Adopt(new CGGameNumberPipesLevelObject());
    p->SetName(u"np");
    p->m_vPos = {100, 100, 4};
    p->m_rcGame.Set(0, 0, 200, 100, 0);
    p->m_dwNumColumns = 2;
    p->m_dwNumRows = 1;
    p->m_strSndFilename.Assign(u"tick");
    p->m_strFontName.Assign(u"default");
    p->m_dwFontColorCorrect = 0xFF00FF00u;
    p->m_dwFontColorIncorrect = 0xFFFF0000u;
    p->m_dwFontTextParams = 3;
    for (int32_t metric : {1, -1}) {
        auto* c = new CGGameNumberPipesElement();
        c->m_nCellMetric = metric;
        c->m_vPos.z = 3;
        p->m_arrPuzzle.Adopt(c);
    }
    p->LayoutCells();
    // The solution: a loop round both cells.
    for (auto [cell, edge] : {std::pair{0, kPipeUp}, {0, kPipeLeft}, {0, kPipeDown}, {1, kPipeUp}, {1, kPipeDown},
                              {1, kPipeRight}}) {
        p->GetCell(cell)->m_blLink[edge] = true;
        ++p->GetCell(cell)->m_nLinkCount;
    }
    p->SaveTrueState();
    p->ResetGame();
    // Cell 0's centre is (150, 150) and 40 units up is (150, 110), so the click lays cell 0's up
    // pipe in play, the single pipe the first cell list holds.
    p->OnMouseMove(100 + 50, 100 + 10, 0);
    ASSERT_TRUE(p->OnMouseLBtnDown(0, 0, 1));
    const std::string golden = BasePart(LOTID_GameNumberPipes) + NumberPipesPart();
    EXPECT_EQ(WriteWhole(*p), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* back = dynamic_cast<CGGameNumberPipesLevelObject*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(back->GetCell(0)->m_blLink[kPipeUp]);
    EXPECT_EQ(back->GetTrueStateCount(), 2);
    // The read leaves 100-unit cells: the 200-unit rectangle over 2 columns.
    EXPECT_FLOAT_EQ(back->m_fCellSizeX, 100.0f);
    // Writing the read object gives the same bytes again.
    EXPECT_EQ(WriteWhole(*back), golden);
}

TEST_F(CellPuzzles, PipesDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BasePart(LOTID_GameNumberPipes) + NumberPipesPart();
    // Variants that fail to read are skipped; each that reads must take moves, clicks, a reset, a
    // skip and a click after the skip, and still write a non-empty record.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* p = dynamic_cast<CGGameNumberPipesLevelObject*>(read.Get());
        if (!p)
            continue;
        // At y 140 these points cross the undamaged 2 x 1 board, which spans x 100 to 300, with
        // 250 and 299 in cell 1.
        for (float x : {110.0f, 150.0f, 190.0f, 250.0f, 299.0f}) {
            p->OnMouseMove(x, 140, 0);
            p->OnMouseLBtnDown(x, 140, 1);
        }
        p->ResetGame();
        p->SkipGame();
        p->OnMouseMove(150, 110, 0);
        p->OnMouseLBtnDown(150, 110, 1);
        EXPECT_FALSE(WriteWhole(*p).empty());
    }
}

} // namespace
