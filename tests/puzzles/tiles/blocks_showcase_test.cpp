// The blocks showcase played as a player plays it: every puzzle starts at its
// start and is drawn; the bricks are dragged with the button held, the cubes
// rolled by a solving sequence found once by a search, the arrows and the
// number tiles clicked, all through the level, with a save and a reload in
// the middle, until the level completes; each puzzle's tick shows once it is
// solved, and not before.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "puzzles/tiles/digital_jump.h"
#include "puzzles/tiles/move_blocks.h"
#include "puzzles/tiles/release_brick.h"
#include "puzzles/tiles/rolling_cubes.h"
#include "render/geometry_button.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

// The cubes from the start (every cube on 5) to every cube on 4, as the
// cells clicked (column, row): found by a breadth-first search from both ends.
constexpr std::pair<int32_t, int32_t> kCubeClicks[] = {
    {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2},
    {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1},
    {2, 1}, {2, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 1},
};

class BlocksShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_blocks"));
    }

    // Presses on cell (column, row) of the brick board, moves with the button
    // held by (dx, dy) in a few steps and lets go.
    void DragBrick(int32_t column, int32_t row, float dx, float dy)
    {
        auto* g = FindAs<CGReleaseBrickLevelObject>(u"bricks");
        ASSERT_NE(g, nullptr);
        float x = g->m_vPos.x + (static_cast<float>(column) + 0.5f) * g->m_fCellSizeX;
        float y = g->m_vPos.y + (static_cast<float>(row) + 0.5f) * g->m_fCellSizeY;
        m_level->OnMouseMove(x, y, 0);
        m_level->OnMouseLBtnDown(x, y, 1);
        for (int i = 0; i < 4; ++i) {
            x += dx / 4.0f;
            y += dy / 4.0f;
            m_level->OnMouseMove(x, y, 1);
            Tick(1);
        }
        m_level->OnMouseLBtnUp(x, y, 0);
        Tick(2);
    }

    void ClickCube(int32_t column, int32_t row)
    {
        auto* g = FindAs<CGGameRollingCubesLevelObject>(u"cubes");
        ASSERT_NE(g, nullptr);
        Click(g->m_vPos.x + g->m_rcGame.left + (static_cast<float>(column) + 0.5f) * g->m_fCellSizeX,
              g->m_vPos.y + g->m_rcGame.top + (static_cast<float>(row) + 0.5f) * g->m_fCellSizeY);
        Tick(1);
    }

    void PressArrow(int32_t side, int32_t index)
    {
        auto* g = FindAs<CGGameMoveBlocksLevelObject>(u"line_shift");
        ASSERT_NE(g, nullptr);
        const CGButton* b = g->Arrows(side).GetAt(index);
        ASSERT_NE(b, nullptr);
        Click(g->m_vPos.x + b->GetPos().x, g->m_vPos.y + b->GetPos().y);
        Tick(2);
    }

    // What the green tick beside a puzzle draws (none while it is hidden).
    int BlocksTickPixels(const char16_t* puzzle) { return PixelsDrawnBy((std::u16string(puzzle) + u"_done").c_str()); }

    void ClickNumber(int32_t row, int32_t column)
    {
        auto* g = FindAs<CGGameDigitalJumpLevelObject>(u"number_jumps");
        ASSERT_NE(g, nullptr);
        const float w = g->m_vTileSize.x, h = g->m_vTileSize.y;
        Click(g->m_vPos.x + (static_cast<float>(column) + 0.5f) * w - w * static_cast<float>(g->m_nCols) / 2.0f,
              g->m_vPos.y + (static_cast<float>(row) + 0.5f) * h - h * static_cast<float>(g->m_nRows) / 2.0f);
        Tick(2);
    }
};

} // namespace

TEST_F(BlocksShowcase, EveryPuzzleStartsUnsolvedAndDrawn)
{
    auto* bricks = FindAs<CGReleaseBrickLevelObject>(u"bricks");
    ASSERT_NE(bricks, nullptr);
    EXPECT_FALSE(bricks->IsSolved());
    EXPECT_EQ(bricks->PeekBrick(0)->m_nCellPosX, 0);
    auto* cubes = FindAs<CGGameRollingCubesLevelObject>(u"cubes");
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes->FaceAt(0, 0), CGGameRollingCubesLevelObject::kStartFace);
    auto* shift = FindAs<CGGameMoveBlocksLevelObject>(u"line_shift");
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->Arrows(CGGameMoveBlocksLevelObject::kSideLeft).GetCount(), 3);
    EXPECT_FALSE(shift->IsSolved());
    auto* jumps = FindAs<CGGameDigitalJumpLevelObject>(u"number_jumps");
    ASSERT_NE(jumps, nullptr);
    EXPECT_FALSE(jumps->IsSolved());
    for (const char16_t* name : {u"bricks", u"cubes", u"line_shift", u"number_jumps"})
        EXPECT_GT(PixelsDrawnBy(name), 1500) << "nothing drawn by one of the puzzles";
}

TEST_F(BlocksShowcase, SolvingEveryPuzzleThroughTheLevelCompletesItAcrossASaveAndReload)
{
    Tick(2);
    for (const char16_t* name : {u"bricks", u"cubes", u"line_shift", u"number_jumps"})
        EXPECT_EQ(BlocksTickPixels(name), 0) << "a tick shown before its puzzle is solved";
    // The lying brick left, the upright one down, then the main brick to the finish.
    DragBrick(1, 2, -60, 0);
    DragBrick(2, 0, 0, 120);
    EXPECT_EQ(FindAs<CGReleaseBrickLevelObject>(u"bricks")->PeekBrick(1)->m_nCellPosY, 2);

    // Half the cubes' rolls, a save and a reload, and the rest.
    const size_t half = std::size(kCubeClicks) / 2;
    for (size_t i = 0; i < half; ++i)
        ClickCube(kCubeClicks[i].first, kCubeClicks[i].second);
    ASSERT_TRUE(SaveAndReload());
    // A saved brick board and a saved cube board start again; the others go on.
    auto* cubes = FindAs<CGGameRollingCubesLevelObject>(u"cubes");
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes->GetGapColumn(), 1);
    EXPECT_EQ(cubes->FaceAt(0, 0), CGGameRollingCubesLevelObject::kStartFace);
    EXPECT_EQ(FindAs<CGReleaseBrickLevelObject>(u"bricks")->PeekBrick(1)->m_nCellPosY, 0);
    DragBrick(1, 2, -60, 0);
    DragBrick(2, 0, 0, 120);
    DragBrick(0, 1, 120, 0);
    EXPECT_TRUE(FindAs<CGReleaseBrickLevelObject>(u"bricks")->IsSolved());
    Tick(2);
    EXPECT_GT(BlocksTickPixels(u"bricks"), 300);
    EXPECT_EQ(BlocksTickPixels(u"cubes"), 0);
    for (const auto& [column, row] : kCubeClicks)
        ClickCube(column, row);
    EXPECT_TRUE(FindAs<CGGameRollingCubesLevelObject>(u"cubes")->IsSolved());
    EXPECT_FALSE(IsComplete());

    using C = CGGameMoveBlocksLevelObject;
    PressArrow(C::kSideRight, 0);
    PressArrow(C::kSideRight, 0);
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(FindAs<C>(u"line_shift")->Contents()[2], C::kMovable);
    // The ticks of the puzzles solved before the save are still shown.
    EXPECT_GT(BlocksTickPixels(u"bricks"), 300);
    EXPECT_GT(BlocksTickPixels(u"cubes"), 300);
    EXPECT_EQ(BlocksTickPixels(u"line_shift"), 0);
    PressArrow(C::kSideLeft, 2);
    PressArrow(C::kSideLeft, 2);
    EXPECT_TRUE(FindAs<C>(u"line_shift")->IsSolved());

    for (auto [from, to] : {std::pair{std::pair{0, 0}, std::pair{0, 1}}, {{0, 3}, {2, 3}}, {{3, 0}, {3, 3}}}) {
        ClickNumber(from.first, from.second);
        ClickNumber(to.first, to.second);
    }
    EXPECT_TRUE(FindAs<CGGameDigitalJumpLevelObject>(u"number_jumps")->IsSolved());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* name : {u"line_shift", u"number_jumps"})
        EXPECT_GT(BlocksTickPixels(name), 300);
}
