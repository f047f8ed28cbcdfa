// The sliding showcase played as a player plays it: both fifteens start
// shuffled and drawn, each is slid home with the mouse through the level
// (a save and a reload in the middle), and the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/tiles/game15.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

// A board as one number: the tile of each cell in four bits, the empty cell above them.
uint64_t Key(const std::vector<int32_t>& tiles, int32_t empty)
{
    uint64_t k = static_cast<uint64_t>(empty);
    for (int32_t t : tiles)
        k = k << 4 | static_cast<uint64_t>(t);
    return k;
}

// The cells to click, in order, to bring the board home: a breadth-first
// search over the slides (a 3 x 3 board has 181,440 positions).
std::vector<int32_t> SolutionClicks(const CGGame15LevelObject& g)
{
    const int32_t cols = g.m_nCols, rows = g.m_nRows;
    struct Node {
        std::vector<int32_t> tiles;
        int32_t empty;
    };
    std::vector<int32_t> goal(g.GetTiles().size());
    for (size_t i = 0; i < goal.size(); ++i)
        goal[i] = static_cast<int32_t>(i);
    const int32_t goalEmpty = g.LeftOutTile();
    // For each position: the one it came from and the cell clicked to get here.
    std::unordered_map<uint64_t, std::pair<uint64_t, int32_t>> from;
    std::queue<Node> open;
    const uint64_t start = Key(g.GetTiles(), g.GetEmptyCell());
    from[start] = {start, -1};
    open.push({g.GetTiles(), g.GetEmptyCell()});
    uint64_t found = 0;
    bool done = false;
    while (!open.empty() && !done) {
        Node n = open.front();
        open.pop();
        const uint64_t here = Key(n.tiles, n.empty);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int32_t c = GetNeighbourCell(cols, rows, n.empty, dx, dy);
            if (c < 0)
                continue;
            Node next = n;
            std::swap(next.tiles[static_cast<size_t>(c)], next.tiles[static_cast<size_t>(n.empty)]);
            next.empty = c;
            const uint64_t k = Key(next.tiles, next.empty);
            if (from.count(k))
                continue;
            from[k] = {here, c};
            if (next.tiles == goal && next.empty == goalEmpty) {
                found = k;
                done = true;
                break;
            }
            open.push(std::move(next));
        }
    }
    std::vector<int32_t> clicks;
    for (uint64_t k = found; done && k != start; k = from[k].first)
        clicks.push_back(from[k].second);
    std::reverse(clicks.begin(), clicks.end());
    return clicks;
}

class SlidingShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_sliding"));
    }
    // Clicks the given cells of a puzzle through the level.
    void ClickCells(const char16_t* name, const std::vector<int32_t>& cells)
    {
        for (int32_t cell : cells) {
            auto* g = FindAs<CGGame15LevelObject>(name);
            ASSERT_NE(g, nullptr);
            const CGVector2 corner = g->GameCorner();
            const CGBoardGrid grid = CGBoardGrid::FromExtent(corner, g->m_rcGame.right - g->m_rcGame.left,
                                                             g->m_rcGame.bottom - g->m_rcGame.top, g->m_nCols,
                                                             g->m_nRows);
            const CGVector2 at = grid.CellCentre(cell);
            const int32_t before = g->GetEmptyCell();
            Click(at.x, at.y);
            ASSERT_EQ(g->GetEmptyCell() == before, false) << "cell " << cell << " did not slide";
            Tick(1);
        }
    }
};

} // namespace

TEST_F(SlidingShowcase, BothPuzzlesStartShuffledAndDrawTheirTiles)
{
    for (const char16_t* name : {u"fifteen_2x3", u"fifteen_3x3"}) {
        auto* g = FindAs<CGGame15LevelObject>(name);
        ASSERT_NE(g, nullptr);
        EXPECT_GE(g->GetMisplacedCount(), 1);
        EXPECT_TRUE(g->IsUIActive());
        ASSERT_NE(g->PeekStateTexture(), nullptr) << "the atlas did not load";
        // Most of the board is tiles: all but the empty cell.
        CGRect rc;
        ASSERT_TRUE(g->GetBoundingRect(rc, true));
        const float area = (rc.right - rc.left) * (rc.bottom - rc.top);
        const int cells = g->m_nRows * g->m_nCols;
        EXPECT_GT(PixelsDrawnBy(name), static_cast<int>(area * static_cast<float>(cells - 1) / static_cast<float>(cells) * 0.8f));
    }
}

TEST_F(SlidingShowcase, SolvingBothWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    auto* small = FindAs<CGGame15LevelObject>(u"fifteen_2x3");
    ASSERT_NE(small, nullptr);
    const std::vector<int32_t> smallClicks = SolutionClicks(*small);
    ASSERT_FALSE(smallClicks.empty());
    const size_t half = smallClicks.size() / 2;
    ClickCells(u"fifteen_2x3", {smallClicks.begin(), smallClicks.begin() + static_cast<std::ptrdiff_t>(half)});

    // A saved game resumes the same boards, without a new shuffle.
    const std::vector<int32_t> tilesBefore = FindAs<CGGame15LevelObject>(u"fifteen_2x3")->GetTiles();
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(FindAs<CGGame15LevelObject>(u"fifteen_2x3")->GetTiles(), tilesBefore);
    ClickCells(u"fifteen_2x3", {smallClicks.begin() + static_cast<std::ptrdiff_t>(half), smallClicks.end()});
    EXPECT_EQ(FindAs<CGGame15LevelObject>(u"fifteen_2x3")->GetMisplacedCount(), 0);
    Tick(30);
    EXPECT_FALSE(IsComplete());  // one of two solved

    auto* large = FindAs<CGGame15LevelObject>(u"fifteen_3x3");
    ASSERT_NE(large, nullptr);
    ClickCells(u"fifteen_3x3", SolutionClicks(*large));
    EXPECT_EQ(FindAs<CGGame15LevelObject>(u"fifteen_3x3")->GetMisplacedCount(), 0);
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    // The finished pictures stay on screen, whole.
    EXPECT_GT(PixelsDrawnBy(u"fifteen_3x3"), 0);
}
