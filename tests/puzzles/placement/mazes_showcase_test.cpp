// The mazes showcase played as a player plays it: the sliding marker maze and
// the box-pushing board by pointing and clicking through the level, the
// labyrinth with its arrow buttons (one refused step on the way), the mouse
// hole with its own buttons (lost once, which sets "mouse_lost", then reset
// and won), a save and a reload in the middle, and the level completes.

#include <gtest/gtest.h>

#include <cstdint>

#include "level/logic_variable.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/placement/mouse_hole.h"
#include "puzzles/tiles/orbox.h"
#include "puzzles/tiles/sokoban.h"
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
    CGSokobanPuzzleLevelObject* Boxes() const { return FindAs<CGSokobanPuzzleLevelObject>(u"sokoban"); }
    CGGameMouseHoleLevelObject* Mouse() const { return FindAs<CGGameMouseHoleLevelObject>(u"mouse_hole"); }

    // Points beside the figure in the direction, clicks there, and lets the step run out.
    void StepFigure(int32_t dir)
    {
        CGSokobanPuzzleLevelObject* g = Boxes();
        ASSERT_NE(g, nullptr);
        const CGMazeStep* s = MazeStepOf(dir);
        const CGVector2 corner = g->GameCorner();
        Click(corner.x + g->GetPlayer().x + 20.0f * static_cast<float>(s->dx),
              corner.y + g->GetPlayer().y + 20.0f * static_cast<float>(s->dy));
        Tick(30);
        ASSERT_FALSE(Boxes()->IsMoving());
    }

    bool MouseLost() const
    {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(m_level->PeekActiveFrame()->FindVariable(u"mouse_lost"));
        return v && v->GetValue();
    }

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

TEST_F(MazesShowcase, EveryPuzzleStartsOnItsStartCellsAndDraws)
{
    ASSERT_NE(Boxes(), nullptr);
    ASSERT_NE(Mouse(), nullptr);
    EXPECT_EQ(Boxes()->GetCurCell(), 2);
    EXPECT_EQ(Mouse()->GetMouseCol(), 0);
    EXPECT_EQ(Mouse()->GetCheeseCol(), 4);
    EXPECT_GT(PixelsDrawnBy(u"sokoban"), 0);
    EXPECT_GT(PixelsDrawnBy(u"mouse_hole"), 0);
    ASSERT_NE(Orbox(), nullptr);
    ASSERT_NE(Lab(), nullptr);
    EXPECT_EQ(Orbox()->GetCurCell(), 0);
    EXPECT_FALSE(Orbox()->IsSolved());
    EXPECT_EQ(Lab()->GetTokenRow(), 0);
    EXPECT_EQ(Lab()->GetTokenCol(), 0);
    EXPECT_GT(PixelsDrawnBy(u"orbox"), 0);
    EXPECT_GT(PixelsDrawnBy(u"labyrinth"), 0);
    for (const char16_t* tick : {u"orbox_done", u"labyrinth_done", u"sokoban_done", u"mouse_hole_done"}) {
        ASSERT_NE(Find(tick).Get(), nullptr);
        EXPECT_FALSE(IsShown(tick)) << "a puzzle shows solved at the start";
    }
}

TEST_F(MazesShowcase, TheMarkersGoalAndTheLabyrinthsExitShowFromTheStart)
{
    CGOrboxPuzzleLevelObject* orbox = Orbox();
    CGGameLabyrinthLevelObject* lab = Lab();
    ASSERT_TRUE(orbox && lab);
    const CGVector2 corner = orbox->GameCorner();
    const float cell = (orbox->m_rcGame.right - orbox->m_rcGame.left) / 4.0f;
    const CGRect grid = lab->GridRect();
    const struct {
        const char* what;
        float x, y;
    } goals[] = {
        {"the marker's goal", corner.x + (static_cast<float>(orbox->m_nEndPointID % 4) + 0.5f) * cell,
         corner.y + (static_cast<float>(orbox->m_nEndPointID / 4) + 0.5f) * cell},
        {"the labyrinth's exit", lab->m_vPos.x + grid.left + (static_cast<float>(lab->m_nFinishCol) + 0.5f) * lab->m_fTileWidth,
         lab->m_vPos.y + grid.top + (static_cast<float>(lab->m_nFinishRow) + 0.5f) * lab->m_fTileHeight},
    };
    Tick(5);
    DrawFrame();
    for (const auto& g : goals) {
        SCOPED_TRACE(g.what);
        // The mark's cyan dot in the middle of the cell, where no piece is yet.
        const uint32_t c = BackPixel(static_cast<int>(g.x), static_cast<int>(g.y));
        EXPECT_LT(c >> 16 & 0xFF, 140u) << std::hex << c;
        EXPECT_GT(c >> 8 & 0xFF, 180u) << std::hex << c;
        EXPECT_GT(c & 0xFF, 200u) << std::hex << c;
    }
}

TEST_F(MazesShowcase, SolvingAllFourThroughTheLevelCompletesItAcrossASaveAndReload)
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
    // Its tick shows; the others' do not.
    EXPECT_TRUE(IsShown(u"orbox_done"));
    EXPECT_FALSE(IsShown(u"sokoban_done"));

    // Both boxes pushed down onto the targets.
    for (int32_t dir : {kMazeLeft, kMazeDown, kMazeDown, kMazeUp, kMazeUp, kMazeRight, kMazeRight, kMazeDown})
        StepFigure(dir);
    EXPECT_FALSE(Boxes()->IsSolved());
    StepFigure(kMazeDown);
    EXPECT_EQ(Boxes()->GetCurCell(), 13);
    EXPECT_TRUE(Boxes()->IsSolved());

    // The cheese led round the top to the mouse's reach: the mouse catches it.
    for (const char16_t* b : {u"mouse_up", u"mouse_up", u"mouse_left", u"mouse_left", u"mouse_left"})
        Press(b);
    EXPECT_EQ(Mouse()->GetCheeseRow(), 0);
    EXPECT_EQ(Mouse()->GetCheeseCol(), 1);
    EXPECT_FALSE(MouseLost());
    Tick(120);
    EXPECT_TRUE(Mouse()->IsGameOver());
    EXPECT_FALSE(Mouse()->IsWon());
    EXPECT_TRUE(MouseLost());
    Press(u"mouse_reset_btn");
    EXPECT_FALSE(Mouse()->IsGameOver());
    EXPECT_EQ(Mouse()->GetMouseCol(), 0);
    EXPECT_EQ(Mouse()->GetCheeseCol(), 4);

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
    EXPECT_TRUE(Boxes()->IsSolved());
    EXPECT_EQ(Boxes()->GetCurCell(), 2);
    for (const char16_t* b : {u"lab_down", u"lab_right", u"lab_down", u"lab_down", u"lab_right"})
        Press(b);
    EXPECT_TRUE(Lab()->IsSolved());
    Tick(30);
    EXPECT_FALSE(IsComplete());

    // One step toward the mouse: it smells the cheese and runs into the hole.
    Press(u"mouse_left");
    Tick(120);
    EXPECT_TRUE(Mouse()->IsWon());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* tick : {u"orbox_done", u"labyrinth_done", u"sokoban_done", u"mouse_hole_done"})
        EXPECT_TRUE(IsShown(tick)) << "a solved puzzle shows no tick";
}

} // namespace
