// The pointer-tools showcase played as a player plays it, through the level:
// each block carried from its source to its slot (the first dropped short
// once), paints picked from their pots, the house's areas painted (the door
// once with the wrong paint), a save and a reload in the middle, and the
// level completes.

#include <gtest/gtest.h>

#include <cstdint>

#include "puzzles/placement/construct_puzzle.h"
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
    CGGameConstructLevelObject* Construction() const { return FindAs<CGGameConstructLevelObject>(u"construction"); }

    // Block i picked up at its source and carried in steps by its slot's
    // offset, or short of it; a click there puts it down.
    void CarryBlock(int i, bool toSlot)
    {
        const CGGameConstructLevelObject* c = Construction();
        const float x0 = c->m_vPos.x + c->m_rcGame.left + 80.0f;
        const float y0 = c->m_vPos.y + c->m_rcGame.top + 160.0f + 180.0f * static_cast<float>(i);
        const float dx = toSlot ? 180.0f : 80.0f, dy = 60.0f;
        m_level->OnMouseMove(x0, y0, 0);
        m_level->OnMouseLBtnDown(x0, y0, 1);
        m_level->OnMouseLBtnUp(x0, y0, 0);
        for (int s = 1; s <= 6; ++s) {
            const float t = static_cast<float>(s) / 6.0f;
            m_level->OnMouseMove(x0 + dx * t, y0 + dy * t, 0);
            Tick(1);
        }
        Click(x0 + dx, y0 + dy);
        Tick(1);
    }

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
    ASSERT_NE(Construction(), nullptr);
    EXPECT_EQ(Construction()->GetRemaining(), 2);
    EXPECT_GT(PixelsDrawnBy(u"construction"), 5000) << "the construction draws nothing";
    EXPECT_EQ(Painting()->GetWrongCount(), 3);
    EXPECT_EQ(Painting()->GetSelectedSlot(), 0);
    for (int32_t k = 0; k < Painting()->PaintCount(); ++k)
        EXPECT_NE(Painting()->PaintAtIndex(k)->m_cursor.texture.Peek(), nullptr) << "no brush picture for paint " << k;
    EXPECT_GT(PixelsDrawnBy(u"painting"), 20000) << "the painting draws nothing";
}

TEST_F(PointerToolsShowcase, BuildingAndPaintingCompleteTheLevelAcrossASaveAndReload)
{
    CarryBlock(0, false);
    EXPECT_EQ(Construction()->GetRemaining(), 2);
    EXPECT_EQ(Construction()->PieceAtIndex(0)->m_nState, 0);
    CarryBlock(0, true);
    EXPECT_EQ(Construction()->GetRemaining(), 1);
    EXPECT_EQ(Construction()->EffectCount(), 0);  // the showcase's blocks place without bursts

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
    EXPECT_EQ(Construction()->GetRemaining(), 1);
    CarryBlock(1, true);
    EXPECT_EQ(Construction()->GetRemaining(), 0);
    Tick(10);
    EXPECT_FALSE(IsComplete());
    PickPot(0);
    PaintDoor();
    EXPECT_EQ(Painting()->GetWrongCount(), 0);
    Tick(60);
    EXPECT_TRUE(IsComplete());
    EXPECT_EQ(CompletedCount(), 1);
}
