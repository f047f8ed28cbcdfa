// The cell-matrix showcase played as a player plays it: the four puzzles
// are drawn, then solved with the mouse through the level (points from each
// puzzle's own layout), with a save and a reload in the middle, and the level
// completes; each puzzle's tick shows once it is solved. The edge tiles' tray
// is the same whatever the seed, so fixed moves solve it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "puzzles/kit/grid_cells.h"
#include "puzzles/logic/chain_reaction.h"
#include "puzzles/logic/four_numbers.h"
#include "puzzles/logic/number_pipes.h"
#include "puzzles/logic/x_invert.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class CellsShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_cells"));
    }
    CGXInvertPuzzleLevelObject* LightsOut() const { return FindAs<CGXInvertPuzzleLevelObject>(u"lights_out"); }
    CGChainReactionPuzzleLevelObject* Chain() const { return FindAs<CGChainReactionPuzzleLevelObject>(u"chain"); }
    CGFourNumbersPuzzleLevelObject* Tiles() const { return FindAs<CGFourNumbersPuzzleLevelObject>(u"edge_tiles"); }
    CGGameNumberPipesLevelObject* Pipes() const { return FindAs<CGGameNumberPipesLevelObject>(u"number_pipes"); }

    void ClickAt(const CGVector2& p)
    {
        Click(p.x, p.y);
        Tick(1);
    }

    // The cells of the chain in an order each step of which is legal.
    std::vector<int32_t> ChainOrder()
    {
        const CGChainReactionPuzzleLevelObject* c = Chain();
        const int32_t n = c->GetCellCount();
        const auto columns = static_cast<int32_t>(c->m_dwNumColumns);
        std::vector<int32_t> path{0};
        std::vector<bool> used(static_cast<size_t>(n), false);
        used[0] = true;
        std::function<bool()> extend = [&]() {
            if (static_cast<int32_t>(path.size()) == n)
                return true;
            const int32_t cur = path.back();
            for (int32_t i = 0; i < n; ++i) {
                const auto* a = c->GetCell(cur);
                const auto* b = c->GetCell(i);
                const bool line = i % columns == cur % columns || i / columns == cur / columns;
                if (used[static_cast<size_t>(i)] || !line ||
                    (a->m_nCellColor != b->m_nCellColor && a->m_nCellType != b->m_nCellType))
                    continue;
                used[static_cast<size_t>(i)] = true;
                path.push_back(i);
                if (extend())
                    return true;
                path.pop_back();
                used[static_cast<size_t>(i)] = false;
            }
            return false;
        };
        return extend() ? std::vector<int32_t>(path.begin() + 1, path.end()) : std::vector<int32_t>{};
    }

    // The cells to click to clear the lights-out board (each at most once).
    std::vector<int32_t> LightsOutClicks()
    {
        const CGXInvertPuzzleLevelObject* x = LightsOut();
        const int32_t n = x->CellCount();
        for (uint32_t set = 0; set < (1u << n); ++set) {
            std::vector<uint8_t> cells = x->GetCells();
            for (int32_t c = 0; c < n; ++c) {
                if (!(set & (1u << c)))
                    continue;
                for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int32_t k = x->GetNeighbourCell(c, dx, dy);
                    if (k >= 0)
                        cells[static_cast<size_t>(k)] ^= 1;
                }
            }
            if (std::all_of(cells.begin(), cells.end(), [](uint8_t v) { return v == 0; })) {
                std::vector<int32_t> clicks;
                for (int32_t c = 0; c < n; ++c)
                    if (set & (1u << c))
                        clicks.push_back(c);
                return clicks;
            }
        }
        return {};
    }

    CGVector2 LightsOutCell(int32_t cell)
    {
        const CGXInvertPuzzleLevelObject* x = LightsOut();
        const CGVector2 corner = x->GameCorner();
        return {corner.x + (static_cast<float>(cell % 3) + 0.5f) * x->m_fCellSizeX,
                corner.y + (static_cast<float>(cell / 3) + 0.5f) * x->m_fCellSizeY};
    }

    // A tile of the tray taken and put down on its solution cell.
    void PlaceTile(int32_t solution)
    {
        CGFourNumbersPuzzleLevelObject* f = Tiles();
        const CGVector2 o = f->Origin();
        for (int i = 0; i < f->m_arrPuzzle.GetCount(); ++i) {
            const CGFourNumbersPuzzleElement* t = f->m_arrPuzzle.GetAt(i);
            if (t->m_nCellIndex != solution)
                continue;
            ClickAt({o.x + t->m_vCurPos.x, o.y + t->m_vCurPos.y});
            const CGVector2 cell = f->CellCentre(solution);
            ClickAt({o.x + cell.x, o.y + cell.y});
            return;
        }
        ADD_FAILURE() << "no tray tile for cell " << solution;
    }

    // What the green tick beside a puzzle draws (none while it is hidden).
    int CellsTickPixels(const char16_t* puzzle) { return PixelsDrawnBy((std::u16string(puzzle) + u"_done").c_str()); }

    // A point 30 units from a pipes cell's centre towards the edge.
    void LayPipe(int32_t cell, int32_t edge)
    {
        const CGGameNumberPipesLevelObject* p = Pipes();
        const CGVector3& c = p->GetCell(cell)->m_vPos;
        const float dx[4] = {-30, 0, 30, 0}, dy[4] = {0, -30, 0, 30};
        ClickAt({p->m_vPos.x + p->m_rcGame.left + c.x + dx[edge], p->m_vPos.y + p->m_rcGame.top + c.y + dy[edge]});
    }
};

const int32_t kCellsLoop[8][2] = {{0, kPipeUp},    {1, kPipeUp},   {1, kPipeRight}, {3, kPipeRight},
                             {3, kPipeDown},  {2, kPipeDown}, {2, kPipeLeft},  {0, kPipeLeft}};

} // namespace

TEST_F(CellsShowcase, EveryPuzzleStartsUnsolvedAndDrawsInItsBounds)
{
    ASSERT_NE(LightsOut(), nullptr);
    ASSERT_NE(Chain(), nullptr);
    ASSERT_NE(Tiles(), nullptr);
    ASSERT_NE(Pipes(), nullptr);
    EXPECT_FALSE(LightsOut()->IsSolved());
    EXPECT_EQ(Chain()->GetCheckedCount(), 1u);
    EXPECT_EQ(Tiles()->m_arrPuzzle.GetCount(), 4);  // a 2 x 2 board fixes no tile
    EXPECT_FALSE(Pipes()->CheckSolved());
    Tick(5);
    for (const char16_t* name : {u"lights_out", u"chain", u"edge_tiles", u"number_pipes"}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(name[0]));
        EXPECT_GT(PixelsDrawnBy(name), 1000);
    }
}

TEST_F(CellsShowcase, SolvingAllFourWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    const std::vector<int32_t> chain = ChainOrder();
    ASSERT_EQ(chain.size(), 5u);
    for (int32_t cell : chain)
        ClickAt(Chain()->CellPointInLevel(cell));
    EXPECT_TRUE(Chain()->IsSolved());
    Tick(2);
    EXPECT_GT(CellsTickPixels(u"chain"), 300);
    for (const char16_t* name : {u"lights_out", u"edge_tiles", u"number_pipes"})
        EXPECT_EQ(CellsTickPixels(name), 0) << "a tick shown before its puzzle is solved";
    PlaceTile(0);
    PlaceTile(3);
    for (int i = 0; i < 4; ++i)
        LayPipe(kCellsLoop[i][0], kCellsLoop[i][1]);
    Tick(10);
    EXPECT_EQ(Tiles()->m_arrPuzzle.GetCount(), 2);

    // A saved game resumes the tiles and the pipes where they were.
    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(Tiles()->TileInCell(0), nullptr);
    ASSERT_NE(Tiles()->TileInCell(3), nullptr);
    EXPECT_EQ(Tiles()->m_arrPuzzle.GetCount(), 2);
    EXPECT_TRUE(Pipes()->GetCell(1)->m_blLink[kPipeRight]);
    EXPECT_GT(CellsTickPixels(u"chain"), 300);

    PlaceTile(1);
    PlaceTile(2);
    EXPECT_TRUE(Tiles()->IsSolved());
    for (int i = 4; i < 8; ++i)
        LayPipe(kCellsLoop[i][0], kCellsLoop[i][1]);
    EXPECT_TRUE(Pipes()->IsSolved());
    Tick(10);
    EXPECT_FALSE(IsComplete());  // the lights are still on

    const std::vector<int32_t> clicks = LightsOutClicks();
    ASSERT_FALSE(clicks.empty());
    for (int32_t cell : clicks)
        ClickAt(LightsOutCell(cell));
    EXPECT_TRUE(LightsOut()->IsSolved());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    EXPECT_GT(PixelsDrawnBy(u"number_pipes"), 0);
    for (const char16_t* name : {u"lights_out", u"chain", u"edge_tiles", u"number_pipes"})
        EXPECT_GT(CellsTickPixels(name), 300);
}

TEST_F(CellsShowcase, TheTrayHoldsEachTileAtTheSamePlaceWhateverTheSeed)
{
    // Each solution cell's tray place on the first start.
    std::vector<CGVector3> places(4);
    for (int i = 0; i < Tiles()->m_arrPuzzle.GetCount(); ++i) {
        const CGFourNumbersPuzzleElement* t = Tiles()->m_arrPuzzle.GetAt(i);
        ASSERT_GE(t->m_nCellIndex, 0);
        ASSERT_LT(t->m_nCellIndex, 4);
        places[static_cast<size_t>(t->m_nCellIndex)] = t->m_vCurPos;
    }
    for (uint32_t seed : {7u, 4242u}) {
        ASSERT_TRUE(OpenShowcase("showcase_cells", seed));
        ASSERT_EQ(Tiles()->m_arrPuzzle.GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const CGFourNumbersPuzzleElement* t = Tiles()->m_arrPuzzle.GetAt(i);
            const CGVector3& want = places[static_cast<size_t>(t->m_nCellIndex)];
            EXPECT_EQ(t->m_vCurPos.x, want.x) << "seed " << seed << ", the tile of cell " << t->m_nCellIndex;
            EXPECT_EQ(t->m_vCurPos.y, want.y) << "seed " << seed << ", the tile of cell " << t->m_nCellIndex;
        }
        // The tiles' own places solve it on this start too.
        for (int32_t cell = 0; cell < 4; ++cell)
            PlaceTile(cell);
        EXPECT_TRUE(Tiles()->IsSolved()) << "seed " << seed;
    }
}

TEST_F(CellsShowcase, TheTaskAsksForTheLampsBoardThatSolvesIt)
{
    // Solved with every lamp out: a player who lights all nine never gets the tick.
    const std::vector<int32_t> clicks = LightsOutClicks();
    ASSERT_FALSE(clicks.empty());
    for (int32_t cell : clicks)
        ClickAt(LightsOutCell(cell));
    ASSERT_TRUE(LightsOut()->IsSolved());
    for (uint8_t lamp : LightsOut()->GetCells())
        EXPECT_EQ(lamp, 0);
    const std::u16string task = m_texts->GetLocString(u"showcase_cells_task");
    EXPECT_EQ(task.find(u"Light"), std::u16string::npos) << "the task asks to light the lamps";
    EXPECT_NE(task.find(u"out"), std::u16string::npos) << "the task does not ask to put the lamps out";
}
