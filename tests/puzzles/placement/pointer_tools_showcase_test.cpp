// The pointer-tools showcase played as a player plays it, through the level:
// each block carried from its source to its slot (the first dropped short
// once) under the drag cursor the level is asked for, paints picked from
// their pots, the house's areas painted (the door once with the wrong
// paint), the dusty picture rubbed with held-button strokes (too little
// before the save, which does not keep it, enough after), a save and a
// reload in the middle, and the level completes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "puzzles/placement/construct_puzzle.h"
#include "puzzles/placement/painting_puzzle.h"
#include "puzzles/placement/rub_clean.h"
#include "render/img.h"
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
    CGGameCleaningLevelObject* RubPicture() const { return FindAs<CGGameCleaningLevelObject>(u"rub"); }

    // The cursor the level chose for the pointer there.
    std::u16string CursorAt(float x, float y)
    {
        m_level->UpdateMouseCursor(x, y, 0);
        return m_level->GetMouseCursorName().c_str();
    }

    // A stroke with the button held along a row of the rub picture, in steps
    // of 8, then a release.
    void RubStroke(float gy)
    {
        const CGGameCleaningLevelObject* c = RubPicture();
        const float left = c->m_vPos.x + c->m_rcGame.left, right = c->m_vPos.x + c->m_rcGame.right;
        const float y = c->m_vPos.y + c->m_rcGame.top + gy;
        m_level->OnMouseMove(left + 4.0f, y, 0);
        m_level->OnMouseLBtnDown(left + 4.0f, y, 1);
        for (float x = left + 12.0f; x < right - 4.0f; x += 8.0f) {
            m_level->OnMouseMove(x, y, 1);
            Tick(1);
        }
        m_level->OnMouseLBtnUp(right - 4.0f, y, 0);
        Tick(1);
    }

    // Block i picked up at its source and carried in steps by its slot's
    // offset, or short of it; a click there puts it down.
    void CarryBlock(int i, bool toSlot)
    {
        const CGGameConstructLevelObject* c = Construction();
        const float x0 = c->m_vPos.x + c->m_rcGame.left + 80.0f;
        const float y0 = c->m_vPos.y + c->m_rcGame.top + 150.0f + 150.0f * static_cast<float>(i);
        const float dx = toSlot ? 180.0f : 80.0f, dy = 60.0f;
        m_level->OnMouseMove(x0, y0, 0);
        m_level->OnMouseLBtnDown(x0, y0, 1);
        m_level->OnMouseLBtnUp(x0, y0, 0);
        for (int s = 1; s <= 6; ++s) {
            const float t = static_cast<float>(s) / 6.0f;
            m_level->OnMouseMove(x0 + dx * t, y0 + dy * t, 0);
            Tick(1);
            if (s == 3) {
                EXPECT_EQ(CursorAt(x0 + dx * t, y0 + dy * t), u"action") << "no drag cursor while carrying";
            }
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
    void PickPot(int slot) { ClickOnPainting(slot == 0 ? 100.0f : 260.0f, 350.0f); }
    void PaintWall() { ClickOnPainting(80.0f, 200.0f); }
    void PaintRoof() { ClickOnPainting(180.0f, 50.0f); }
    void PaintDoor() { ClickOnPainting(180.0f, 245.0f); }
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
    ASSERT_NE(RubPicture(), nullptr);
    EXPECT_FALSE(RubPicture()->IsSolved());
    EXPECT_NE(RubPicture()->PeekPen(), nullptr);
    EXPECT_NE(RubPicture()->PeekCursorTexture(), nullptr);
    EXPECT_FLOAT_EQ(RubPicture()->m_fCompleteValue, 0.5f);
    EXPECT_GT(PixelsDrawnBy(u"rub"), 30000) << "the rub picture draws nothing";
}

TEST_F(PointerToolsShowcase, ASmallHouseBesideThePaintingShowsItsColours)
{
    ExpectGoalsBeside({{u"painting_goal", u"painting", 0.0f}});
    CGGamePaintingLevelObject* p = Painting();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_arrPaints.GetCount(), 2);
    auto goal = Find(u"painting_goal");
    ASSERT_TRUE(goal);
    CGRect rc;
    ASSERT_TRUE(goal->GetBoundingRect(rc, true));
    DrawFrame();
    // Points of the small house, by its share of the picture: the roof, the wall, the door.
    const struct {
        const char* what;
        float fx, fy;
        int32_t paint;
    } parts[] = {{"the roof", 0.5f, 0.15f, 1}, {"the wall", 0.25f, 0.6f, 0}, {"the door", 0.5f, 0.75f, 1}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        const uint32_t want = p->m_arrPaints.GetAt(part.paint)->m_dwColor;
        const uint32_t got = BackPixel(static_cast<int>(rc.left + part.fx * (rc.right - rc.left)),
                                       static_cast<int>(rc.top + part.fy * (rc.bottom - rc.top)));
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 24)
                << std::hex << got << " for " << want;
    }
}

TEST_F(PointerToolsShowcase, BuildingAndPaintingCompleteTheLevelAcrossASaveAndReload)
{
    CarryBlock(0, false);
    EXPECT_EQ(Construction()->GetRemaining(), 2);
    EXPECT_EQ(Construction()->PieceAtIndex(0)->m_nState, 0);
    CarryBlock(0, true);
    EXPECT_EQ(Construction()->GetRemaining(), 1);
    EXPECT_NE(CursorAt(100.0f, 20.0f), u"action");  // nothing carried, off every puzzle

    // One stroke cleans too little; the save does not keep it.
    RubStroke(48.0f);
    EXPECT_GT(RubPicture()->DustCount(), 0) << "no dust from the cloth";
    EXPECT_GT(RubPicture()->m_fCurValue, 0.1f);
    EXPECT_LT(RubPicture()->m_fCurValue, 0.5f);
    EXPECT_FALSE(RubPicture()->IsSolved());
    Tick(60);
    EXPECT_EQ(RubPicture()->DustCount(), 0) << "the dust bursts never end";
    EXPECT_EQ(Construction()->EffectCount(), 0);  // the showcase's blocks place without bursts

    PickPot(0);
    PaintWall();
    EXPECT_EQ(Painting()->GetWrongCount(), 2);
    PaintDoor();  // red on a blue door: still wrong
    PickPot(1);
    EXPECT_EQ(Painting()->GetSelectedPaint(), 1);
    PaintRoof();
    EXPECT_EQ(Painting()->GetWrongCount(), 1);
    Tick(40);
    EXPECT_FALSE(IsComplete());

    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(Painting(), nullptr);
    EXPECT_EQ(Painting()->GetWrongCount(), 1);
    EXPECT_EQ(Painting()->ElementAtIndex(2)->m_nCurPaintIndex, 0);
    EXPECT_EQ(Construction()->GetRemaining(), 1);
    EXPECT_EQ(RubPicture()->PeekCoverage()->GetCoverage(), 0.0f);
    for (float gy : {12.0f, 36.0f, 60.0f})
        RubStroke(gy);
    EXPECT_TRUE(RubPicture()->IsSolved());
    EXPECT_EQ(RubPicture()->PeekCoverage()->GetCoverage(), 1.0f);
    CarryBlock(1, true);
    EXPECT_EQ(Construction()->GetRemaining(), 0);
    Tick(10);
    EXPECT_FALSE(IsComplete());
    PickPot(1);
    PaintDoor();
    EXPECT_EQ(Painting()->GetWrongCount(), 0);
    Tick(60);
    EXPECT_TRUE(IsComplete());
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* tick : {u"construction_done", u"painting_done", u"rub_done"})
        EXPECT_TRUE(IsShown(tick)) << "a solved puzzle shows no tick";
}
