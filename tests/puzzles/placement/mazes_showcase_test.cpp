// The mazes showcase played as a player plays it: the sliding marker maze by
// pointing and clicking through the level, the labyrinth with its arrow
// buttons (one refused step on the way), a save and a reload in the middle,
// and the level completes.

#include <gtest/gtest.h>

#include <cstdint>

#include "objects/maze_moves.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/tiles/orbox.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class MazesShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_mazes"));
    }

    CGOrboxPuzzleLevelObject* Orbox() const { return FindAs<CGOrboxPuzzleLevelObject>(u"orbox"); }
    CGGameLabyrinthLevelObject* Lab() const { return FindAs<CGGameLabyrinthLevelObject>(u"labyrinth"); }

    // Points beside the marker in the direction, clicks there, and lets the slide run out.
    void SlideMarker(int32_t dir)
    {
        CGOrboxPuzzleLevelObject* g = Orbox();
        ASSERT_NE(g, nullptr);
        const CGMazeStep* s = MazeStepOf(dir);
        const CGVector2 corner = g->GameCorner();
        const float x = corner.x + g->GetMarker().x + 30.0f * static_cast<float>(s->dx);
        const float y = corner.y + g->GetMarker().y + 30.0f * static_cast<float>(s->dy);
        Click(x, y);
        Tick(60);
        ASSERT_FALSE(Orbox()->IsMoving());
    }

    void Press(const char16_t* button)
    {
        auto b = Find(button);
        ASSERT_NE(b.Get(), nullptr);
        const CGVector3 at = b->GetWorldPos();
        Click(at.x, at.y);
        Tick(2);
    }
};

TEST_F(MazesShowcase, BothPuzzlesStartOnTheirStartCellsAndDraw)
{
    ASSERT_NE(Orbox(), nullptr);
    ASSERT_NE(Lab(), nullptr);
    EXPECT_EQ(Orbox()->GetCurCell(), 0);
    EXPECT_FALSE(Orbox()->IsSolved());
    EXPECT_EQ(Lab()->GetTokenRow(), 0);
    EXPECT_EQ(Lab()->GetTokenCol(), 0);
    EXPECT_GT(PixelsDrawnBy(u"orbox"), 0);
    EXPECT_GT(PixelsDrawnBy(u"labyrinth"), 0);
}

TEST_F(MazesShowcase, SolvingBothThroughTheLevelCompletesItAcrossASaveAndReload)
{
    const struct {
        int32_t dir;
        int32_t cell;
    } slides[] = {{kMazeDown, 12}, {kMazeRight, 15}, {kMazeUp, 3}, {kMazeLeft, 2}, {kMazeDown, 10}};
    for (const auto& s : slides) {
        SlideMarker(s.dir);
        ASSERT_EQ(Orbox()->GetCurCell(), s.cell);
    }
    EXPECT_TRUE(Orbox()->IsSolved());
    Tick(30);
    EXPECT_FALSE(IsComplete());

    // Down from the start is a wall: refused, the token stays.
    Press(u"lab_down");
    EXPECT_EQ(Lab()->GetTokenRow(), 0);
    Press(u"lab_right");
    Press(u"lab_right");
    Press(u"lab_down");
    EXPECT_EQ(Lab()->GetTokenRow(), 1);
    EXPECT_EQ(Lab()->GetTokenCol(), 2);
    // A saved game resumes where the token stood.
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(Lab()->GetTokenRow(), 1);
    EXPECT_EQ(Lab()->GetTokenCol(), 2);
    EXPECT_TRUE(Orbox()->IsSolved());
    for (const char16_t* b : {u"lab_down", u"lab_right", u"lab_down", u"lab_down", u"lab_right"})
        Press(b);
    EXPECT_TRUE(Lab()->IsSolved());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
}

} // namespace
