// The rings showcase played as a player plays it: both ring puzzles start
// shuffled on the click grid (upright or upside down) and drawn; one ring of
// each is dragged with the button held, the game is saved and read back, the
// rings are dragged back, and clicks bring every ring round until both
// puzzles are aligned and the level completes.

#include <gtest/gtest.h>

#include <cmath>

#include "puzzles/kit/ring_puzzle.h"
#include "puzzles/placement/dependent_rings.h"
#include "puzzles/tiles/rings_puzzle.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

// The middle of each ring's band, from the centre (the showcase's rings span
// 0-55, 55-105 and 105-150).
constexpr float kBand[3] = {30.0f, 80.0f, 128.0f};

class RingsShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_rings"));
    }

    CGRingPuzzleObject* Puzzle(const char16_t* name) { return FindAs<CGRingPuzzleObject>(name); }

    // Presses on the ring above the centre and moves right with the button held.
    void DragRing(const char16_t* name, int32_t ring, float dx)
    {
        CGRingPuzzleObject* g = Puzzle(name);
        ASSERT_NE(g, nullptr);
        const float x = g->m_vPos.x, y = g->m_vPos.y - kBand[ring];
        m_level->OnMouseMove(x, y, 0);
        m_level->OnMouseLBtnDown(x, y, 1);
        for (int step = 1; step <= 4; ++step) {
            m_level->OnMouseMove(x + dx * static_cast<float>(step) / 4.0f, y, 1);
            Tick(1);
        }
        m_level->OnMouseLBtnUp(x + dx, y, 0);
        Tick(1);
    }

    // Clicks each ring until it stands aligned with 0 (or the puzzle is solved).
    void ClickRingsHome(const char16_t* name)
    {
        for (int32_t ring = 0; ring < 3; ++ring) {
            for (int k = 0; k <= 20; ++k) {
                CGRingPuzzleObject* g = Puzzle(name);
                ASSERT_NE(g, nullptr);
                if (g->IsSolved() || IsRingAligned(*g->RingAngle(ring), 0.0f, g->m_fRingAngleEpsilon))
                    break;
                ASSERT_LT(k, 20) << "ring " << ring << " never aligned";
                Click(g->m_vPos.x + kBand[ring], g->m_vPos.y);
                Tick(1);
            }
        }
    }
};

} // namespace

TEST_F(RingsShowcase, BothPuzzlesStartShuffledOnTheClickGridAndDrawTheirRings)
{
    for (const char16_t* name : {u"rings", u"dependent_rings"}) {
        CGRingPuzzleObject* g = Puzzle(name);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->GetRingCount(), 3);
        EXPECT_FALSE(g->IsSolved());
        bool turned = false;
        for (int32_t i = 0; i < 3; ++i) {
            const float steps = *g->RingAngle(i) / g->m_fClickAngle;
            EXPECT_NEAR(steps, std::round(steps), 1e-4);
            turned = turned || *g->RingAngle(i) != 0.0f;
        }
        EXPECT_TRUE(turned);
        EXPECT_GT(PixelsDrawnBy(name), 150 * 150);
    }
    EXPECT_EQ(FindAs<CGGameDependentRingsLevelObject>(u"dependent_rings")->m_arrRings.GetAt(1)->m_arrDependences.GetCount(),
              1);
}

TEST_F(RingsShowcase, DragsAndClicksAlignBothAcrossASaveAndReloadAndCompleteTheLevel)
{
    const float before = *Puzzle(u"rings")->RingAngle(2);
    DragRing(u"rings", 2, 40.0f);
    const float dragged = *Puzzle(u"rings")->RingAngle(2);
    EXPECT_NE(dragged, before);

    auto* dependent = FindAs<CGGameDependentRingsLevelObject>(u"dependent_rings");
    ASSERT_NE(dependent, nullptr);
    const float middle = *dependent->RingAngle(1), outer = *dependent->RingAngle(2);
    DragRing(u"dependent_rings", 1, 30.0f);
    EXPECT_NE(*dependent->RingAngle(1), middle);
    EXPECT_NE(*dependent->RingAngle(2), outer) << "the outer ring follows the middle one";

    // A saved game resumes the angles as they stand.
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(*Puzzle(u"rings")->RingAngle(2), dragged);
    // Dragged back, the rings stand on the click grid again, where a click
    // turns them half round.
    DragRing(u"rings", 2, -40.0f);
    EXPECT_TRUE(IsRingAligned(*Puzzle(u"rings")->RingAngle(2), before, 1e-3f));
    DragRing(u"dependent_rings", 1, -30.0f);
    auto* reloaded = FindAs<CGGameDependentRingsLevelObject>(u"dependent_rings");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(IsRingAligned(*reloaded->RingAngle(2), outer, 1e-3f));

    ClickRingsHome(u"rings");
    EXPECT_TRUE(Puzzle(u"rings")->IsSolved());
    Tick(30);
    EXPECT_FALSE(IsComplete());  // one of two solved
    EXPECT_TRUE(IsShown(u"rings_done"));
    EXPECT_FALSE(IsShown(u"dependent_rings_done"));

    ClickRingsHome(u"dependent_rings");
    EXPECT_TRUE(Puzzle(u"dependent_rings")->IsSolved());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* tick : {u"rings_done", u"dependent_rings_done"})
        EXPECT_TRUE(IsShown(tick)) << "a solved puzzle shows no tick";
    // The finished pictures stay on screen.
    EXPECT_GT(PixelsDrawnBy(u"rings"), 0);
}
