// The timed games showcase played as a player plays it: the picture is
// rubbed with the button held through the level's own mouse calls, a save
// and a reload in the middle brings the whole picture back, and rubbing it
// clean completes the level.

#include <gtest/gtest.h>

#include "puzzles/memory/vector_cleaning.h"
#include "render/exp_geometry_r.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class TimedShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        qxtest::PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_timed"));
    }

    // Strokes across the picture, row by row, with the button held, then the release.
    void Rub(const CGGameVectorCleaningLevelObject& g, float step)
    {
        const CGVector3 p = g.GetPosition();
        const CGRect& rc = g.m_rcGame;
        m_level->OnMouseMove(p.x + rc.left + 1, p.y + rc.top + 1, 0);
        m_level->OnMouseLBtnDown(p.x + rc.left + 1, p.y + rc.top + 1, 1);
        for (float y = rc.top + 1; y < rc.bottom; y += step)
            for (float x = rc.left + 1; x < rc.right; x += step) {
                m_level->OnMouseMove(p.x + x, p.y + y, 1);
                Tick(1);
            }
        m_level->OnMouseLBtnUp(p.x + rc.left + 1, p.y + rc.top + 1, 0);
        Tick(1);
    }
};

} // namespace

TEST_F(TimedShowcase, RubbingThePictureCleanCompletesTheLevelAcrossASaveAndReload)
{
    auto* g = FindAs<CGGameVectorCleaningLevelObject>(u"rubbing");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->m_pGeom, nullptr);
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    EXPECT_NE(g->GetCursor().texture.Peek(), nullptr) << "the cursor picture did not load";

    // A coarse pass takes part of the picture and does not finish it.
    g->m_fPenAlphaValue = 0.1f;
    Rub(*g, 80.0f);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_GT(g->m_fCurValue, 0.0f);
    // The rubbing is not saved: the picture comes back whole.
    ASSERT_TRUE(SaveAndReload());
    g = FindAs<CGGameVectorCleaningLevelObject>(u"rubbing");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    EXPECT_FALSE(IsComplete());

    for (int pass = 0; pass < 4 && !g->IsSolved(); ++pass)
        Rub(*g, 20.0f);
    EXPECT_TRUE(g->IsSolved());
    Tick(30);
    EXPECT_EQ(CompletedCount(), 1);
}
