// The slides showcase played as a player plays it: the picture starts
// shuffled and both rows set out, each is solved with the mouse through the
// level (a save and a reload in the middle), and the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "objects/board_grid.h"
#include "objects/jump_row.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/triplets.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

const std::vector<int32_t> kRowSolution = {2, 4, 5, 3, 1, 0, 2, 4, 6, 5, 3, 1, 2, 4, 3};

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
    for (const char16_t* name : {u"picture_swap", u"frog_jump", u"frogs_toads"})
        EXPECT_GT(PixelsDrawnBy(name), 2000) << "nothing drawn by one of the puzzles";
}

TEST_F(SlidesShowcase, SolvingAllThreeWithTheMouseCompletesTheLevelAcrossASaveAndReload)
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
