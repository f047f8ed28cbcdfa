// The slides showcase played as a player plays it: the picture and the ring
// start shuffled and the rows set out, each is solved with the mouse through
// the level (a save and a reload in the middle), and the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/placement/triplets_ext.h"
#include "puzzles/tiles/graph_sliding.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/triplets.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

const std::vector<int32_t> kRowSolution = {2, 4, 5, 3, 1, 0, 2, 4, 6, 5, 3, 1, 2, 4, 3};
// The numbered row's slots to click, one jump each: tiles 2, 0, 1 and 3 home.
const std::vector<int32_t> kGapRowSolution = {0, 1, 3, 5};

// The fewest clicks (nodes) that bring every tile of the ring home, found
// over the tiles as the puzzle moves them: a click slides into the first
// empty node of the clicked node's list.
std::vector<int32_t> SlidesGraphSolution(const CGGameGraphLevelObject& g)
{
    using Tiles = std::vector<int32_t>;
    Tiles goal;
    for (int32_t i = 0; i < g.NodeCount(); ++i)
        goal.push_back(g.Node(i)->m_nTrueID);
    std::map<Tiles, std::pair<Tiles, int32_t>> seen;
    std::deque<Tiles> open{g.CurrentTiles()};
    seen[open.front()] = {{}, -1};
    while (!open.empty() && !seen.count(goal)) {
        const Tiles at = open.front();
        open.pop_front();
        for (int32_t q = 0; q < g.NodeCount(); ++q) {
            for (int32_t p : g.Node(q)->m_arrNeighbours) {
                if (p < 0 || p >= g.NodeCount() || at[static_cast<size_t>(p)] != -1)
                    continue;
                Tiles next = at;
                std::swap(next[static_cast<size_t>(p)], next[static_cast<size_t>(q)]);
                if (seen.emplace(next, std::make_pair(at, q)).second)
                    open.push_back(next);
                break;
            }
        }
    }
    std::vector<int32_t> clicks;
    for (Tiles t = goal; seen.count(t) && seen[t].second != -1; t = seen[t].first)
        clicks.insert(clicks.begin(), seen[t].second);
    return clicks;
}

class SlidesShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_slides"));
    }
    void ClickSwapCell(int32_t cell)
    {
        auto* g = FindAs<CGGameSimple15LevelObject>(u"picture_swap");
        ASSERT_NE(g, nullptr);
        const CGBoardGrid grid = CGBoardGrid::FromExtent(g->GameCorner(), g->m_rcGame.right - g->m_rcGame.left,
                                                         g->m_rcGame.bottom - g->m_rcGame.top, g->m_nCols, g->m_nRows);
        const CGVector2 at = grid.CellCentre(cell);
        Click(at.x, at.y);
        Tick(1);
    }
    // Brings home the tile of the first misplaced cell; false when none is.
    bool SwapOneHome()
    {
        auto* g = FindAs<CGGameSimple15LevelObject>(u"picture_swap");
        const auto& tiles = g->GetTiles();
        for (int32_t cell = 0; cell < static_cast<int32_t>(tiles.size()); ++cell) {
            if (tiles[static_cast<size_t>(cell)] == cell)
                continue;
            const auto at = static_cast<int32_t>(std::find(tiles.begin(), tiles.end(), cell) - tiles.begin());
            ClickSwapCell(at);
            ClickSwapCell(cell);
            return true;
        }
        return false;
    }
};

} // namespace

TEST_F(SlidesShowcase, ThePuzzlesStartUnsolvedAndDraw)
{
    auto* swap = FindAs<CGGameSimple15LevelObject>(u"picture_swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_GE(swap->GetMisplacedCount(), 1);
    auto* frog = FindAs<CGGameTripletsLevelObject>(u"frog_jump");
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog->Row().Kind(0), 1);
    EXPECT_EQ(frog->Row().Kind(3), 0);
    auto* graph = FindAs<CGGameGraphLevelObject>(u"graph_ring");
    ASSERT_NE(graph, nullptr);
    EXPECT_GE(graph->GetMisplacedCount(), 1);
    auto* gap = FindAs<CGGameTripletsExtLevelObject>(u"gap_row");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->GetWrongCount(), 4);
    EXPECT_EQ(gap->m_nEmptyTileIndex, 2);
    for (const char16_t* name : {u"picture_swap", u"graph_ring", u"frog_jump", u"frogs_toads", u"gap_row"})
        EXPECT_GT(PixelsDrawnBy(name), 2000) << "nothing drawn by one of the puzzles";
}

// A point inside a ring node's tile, clear of its frame and its bars.
CGVector2 SlidesRingPoint(const CGGameGraphLevelObject& g, int32_t node)
{
    CGVector2 at = RectCenter(g.Node(node)->m_rcNode);
    at.Transform(g.LocalTransform());
    return {at.x + 20, at.y + 20};
}

uint32_t SlidesLifted(uint32_t argb, int lift)
{
    uint32_t out = argb & 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= static_cast<uint32_t>(std::min<int>(255, static_cast<int>((argb >> shift) & 0xFF) + lift)) << shift;
    return out;
}

TEST_F(SlidesShowcase, TheRingDrawsTheHighlightedRowAndATileSlidesFromTheNodeItLeft)
{
    auto* g = FindAs<CGGameGraphLevelObject>(u"graph_ring");
    ASSERT_NE(g, nullptr);
    const int32_t empty = g->GetEmptyNode();
    ASSERT_GE(empty, 0);
    const int32_t from = (empty + 1) % 5;
    const int32_t other = (empty + 2) % 5;
    const CGVector2 pFrom = SlidesRingPoint(*g, from), pEmpty = SlidesRingPoint(*g, empty);
    const CGVector2 pOther = SlidesRingPoint(*g, other);
    DrawFrame();
    const uint32_t background = BackPixel(static_cast<int>(pEmpty.x), static_cast<int>(pEmpty.y));
    const uint32_t tile = BackPixel(static_cast<int>(pFrom.x), static_cast<int>(pFrom.y));
    const uint32_t otherTile = BackPixel(static_cast<int>(pOther.x), static_cast<int>(pOther.y));
    EXPECT_NE(tile, background);

    // The row below the tiles is each tile brightened.
    g->OnMouseMove(pOther.x, pOther.y, 0);
    DrawFrame();
    EXPECT_EQ(BackPixel(static_cast<int>(pOther.x), static_cast<int>(pOther.y)), SlidesLifted(otherTile, 50));
    g->OnMouseLeave(0, 0, 0);

    // At the click the tile still stands where it was; half a second on it is home in the gap.
    Click(pFrom.x - 20, pFrom.y - 20);
    DrawFrame();
    EXPECT_EQ(BackPixel(static_cast<int>(pFrom.x), static_cast<int>(pFrom.y)), tile);
    EXPECT_EQ(BackPixel(static_cast<int>(pEmpty.x), static_cast<int>(pEmpty.y)), background);
    Tick(40);
    DrawFrame();
    EXPECT_EQ(BackPixel(static_cast<int>(pEmpty.x), static_cast<int>(pEmpty.y)), tile);
    EXPECT_EQ(BackPixel(static_cast<int>(pFrom.x), static_cast<int>(pFrom.y)), background);
}

// A point inside the numbered tile on a slot, clear of its frame and its bars.
CGVector2 SlidesGapPoint(const CGGameTripletsExtLevelObject& g, int32_t slot)
{
    const CGVector3 c = g.SlotCentre(slot);
    return {g.m_vPos.x + g.m_rcGame.left + c.x + 20, g.m_vPos.y + g.m_rcGame.top + c.y + 20};
}

TEST_F(SlidesShowcase, TheNumberedRowHighlightsAMovableTileAndSlidesItIntoTheGap)
{
    auto* g = FindAs<CGGameTripletsExtLevelObject>(u"gap_row");
    ASSERT_NE(g, nullptr);
    const CGVector2 one = SlidesGapPoint(*g, 1), gap = SlidesGapPoint(*g, 2), far = SlidesGapPoint(*g, 5);
    auto pixel = [this](const CGVector2& p) { return BackPixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
    DrawFrame();
    const uint32_t tile = pixel(one), background = pixel(gap), farTile = pixel(far);
    EXPECT_NE(tile, background);

    // The tile one slot from the gap takes its over geometry; one three away keeps it.
    g->OnMouseMove(one.x, one.y, 0);
    g->OnMouseMove(far.x, far.y, 0);
    DrawFrame();
    EXPECT_EQ(pixel(one), SlidesLifted(tile, 50));
    EXPECT_EQ(pixel(far), farTile);

    // The jump starts on the slot it leaves and ends in the gap 0.3 s on.
    Click(one.x, one.y);
    DrawFrame();
    EXPECT_EQ(pixel(one), tile);
    EXPECT_EQ(pixel(gap), background);
    Tick(20);
    DrawFrame();
    EXPECT_EQ(pixel(gap), tile);
    EXPECT_EQ(pixel(one), background);
}

TEST_F(SlidesShowcase, SolvingAllFiveWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    ASSERT_TRUE(SwapOneHome());
    const std::vector<int32_t> tilesBefore = FindAs<CGGameSimple15LevelObject>(u"picture_swap")->GetTiles();
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(FindAs<CGGameSimple15LevelObject>(u"picture_swap")->GetTiles(), tilesBefore);
    for (int guard = 0; guard < 9 && SwapOneHome(); ++guard) {
    }
    EXPECT_EQ(FindAs<CGGameSimple15LevelObject>(u"picture_swap")->GetMisplacedCount(), 0);
    Tick(40);
    EXPECT_FALSE(IsComplete());

    for (int32_t cell : kRowSolution) {
        auto* g = FindAs<CGGameTripletsLevelObject>(u"frog_jump");
        ASSERT_NE(g, nullptr);
        const CGRect& rc = g->m_rcTile[cell];
        Click(g->m_vPos.x + (rc.left + rc.right) / 2, g->m_vPos.y + (rc.top + rc.bottom) / 2);
        Tick(1);
    }
    EXPECT_TRUE(FindAs<CGGameTripletsLevelObject>(u"frog_jump")->Row().IsGoal());
    Tick(30);
    EXPECT_FALSE(IsComplete());

    const std::vector<int32_t> ringClicks = SlidesGraphSolution(*FindAs<CGGameGraphLevelObject>(u"graph_ring"));
    ASSERT_FALSE(ringClicks.empty());
    for (int32_t node : ringClicks) {
        auto* g = FindAs<CGGameGraphLevelObject>(u"graph_ring");
        ASSERT_NE(g, nullptr);
        CGVector2 at = RectCenter(g->Node(node)->m_rcNode);
        at.Transform(g->LocalTransform());
        Click(at.x, at.y);
        Tick(1);
    }
    EXPECT_EQ(FindAs<CGGameGraphLevelObject>(u"graph_ring")->GetMisplacedCount(), 0);
    Tick(40);
    EXPECT_FALSE(IsComplete());

    for (int32_t slot : kGapRowSolution) {
        auto* g = FindAs<CGGameTripletsExtLevelObject>(u"gap_row");
        ASSERT_NE(g, nullptr);
        const CGVector3 c = g->SlotCentre(slot);
        Click(g->m_vPos.x + g->m_rcGame.left + c.x, g->m_vPos.y + g->m_rcGame.top + c.y);
        Tick(24);  // the 0.3 s slide runs out before the next jump
    }
    EXPECT_EQ(FindAs<CGGameTripletsExtLevelObject>(u"gap_row")->GetWrongCount(), 0);
    Tick(30);
    EXPECT_FALSE(IsComplete());

    for (int32_t cell : kRowSolution) {
        auto* g = FindAs<CGGameDirectTripletsLevelObject>(u"frogs_toads");
        ASSERT_NE(g, nullptr);
        const CGRect rc = g->CellRect(cell);
        Click(g->m_vPos.x + (rc.left + rc.right) / 2, g->m_vPos.y + (rc.top + rc.bottom) / 2);
        Tick(1);
    }
    EXPECT_TRUE(FindAs<CGGameDirectTripletsLevelObject>(u"frogs_toads")->Row().IsGoal());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
}
