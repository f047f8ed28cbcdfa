// The pointer-tools showcase played as a player plays it, through the level:
// paints picked from their pots, the house's areas painted (the door once
// with the wrong paint), a save and a reload in the middle, and the level
// completes.

#include <gtest/gtest.h>

#include <cstdint>

#include "puzzles/placement/painting_puzzle.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class PointerToolsShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_pointer_tools"));
    }

    CGGamePaintingLevelObject* Painting() const { return FindAs<CGGamePaintingLevelObject>(u"painting"); }

    // A click at a point of the painting's game rectangle.
    void ClickOnPainting(float gx, float gy)
    {
        const CGGamePaintingLevelObject* p = Painting();
        Click(p->m_vPos.x + p->m_rcGame.left + gx, p->m_vPos.y + p->m_rcGame.top + gy);
        Tick(1);
    }
    void PickPot(int slot) { ClickOnPainting(slot == 0 ? 220.0f : 380.0f, 460.0f); }
    void PaintWall() { ClickOnPainting(200.0f, 300.0f); }
    void PaintRoof() { ClickOnPainting(300.0f, 150.0f); }
    void PaintDoor() { ClickOnPainting(300.0f, 350.0f); }
};

} // namespace

TEST_F(PointerToolsShowcase, ThePaintingStartsUnpaintedWithItsBrushes)
{
    ASSERT_NE(Painting(), nullptr);
    EXPECT_EQ(Painting()->GetWrongCount(), 3);
    EXPECT_EQ(Painting()->GetSelectedSlot(), 0);
    for (int32_t k = 0; k < Painting()->PaintCount(); ++k)
        EXPECT_NE(Painting()->PaintAtIndex(k)->m_cursor.texture.Peek(), nullptr) << "no brush picture for paint " << k;
    EXPECT_GT(PixelsDrawnBy(u"painting"), 20000) << "the painting draws nothing";
}

TEST_F(PointerToolsShowcase, PaintingEveryAreaRightCompletesTheLevelAcrossASaveAndReload)
{
    PickPot(0);
    PaintWall();
    EXPECT_EQ(Painting()->GetWrongCount(), 2);
    PickPot(1);
    EXPECT_EQ(Painting()->GetSelectedPaint(), 1);
    PaintDoor();  // blue on a red door: still wrong
    PaintRoof();
    EXPECT_EQ(Painting()->GetWrongCount(), 1);
    Tick(40);
    EXPECT_FALSE(IsComplete());

    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(Painting(), nullptr);
    EXPECT_EQ(Painting()->GetWrongCount(), 1);
    EXPECT_EQ(Painting()->ElementAtIndex(2)->m_nCurPaintIndex, 1);
    PickPot(0);
    PaintDoor();
    EXPECT_EQ(Painting()->GetWrongCount(), 0);
    Tick(60);
    EXPECT_TRUE(IsComplete());
    EXPECT_EQ(CompletedCount(), 1);
}
