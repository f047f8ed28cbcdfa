// The pipes-and-clock showcase played as a player plays it, through the
// level: both hands dragged to 4:20 with the button held, a save and a
// reload, every pipe piece clicked until it is home, and the level completes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "puzzles/placement/clock_puzzle.h"
#include "puzzles/placement/pipe_ext_puzzle.h"
#include "puzzles/placement/pipe_puzzle.h"
#include "render/exp_geometry_r.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

constexpr float kShowcasePi = 3.14159265f;

class PipesClockShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_pipes_clock"));
    }

    CGGameClockLevelObject* Clock() const { return FindAs<CGGameClockLevelObject>(u"clock"); }
    CGGamePipeLevelObject* Pipes() const { return FindAs<CGGamePipeLevelObject>(u"pipes"); }
    CGGamePipeExtLevelObject* ExtendedPipes() const { return FindAs<CGGamePipeExtLevelObject>(u"pipes_ext"); }

    // The point at a clock angle (degrees clockwise from 12) and a distance from the clock's centre.
    CGVector2 OnClock(float degrees, float radius) const
    {
        const CGVector3 c = Clock()->m_vPos;
        const float a = degrees * kShowcasePi / 180.0f;
        return {c.x + radius * std::sin(a), c.y - radius * std::cos(a)};
    }

    // A hand taken at one angle and carried round clockwise to another with
    // the button held, in small steps, then let go.
    void DragHand(float radius, float from, float to)
    {
        const CGVector2 start = OnClock(from, radius);
        m_level->OnMouseMove(start.x, start.y, 0);
        m_level->OnMouseLBtnDown(start.x, start.y, 1);
        for (float a = from + 5.0f; a <= to; a += 5.0f) {
            const CGVector2 p = OnClock(a, radius);
            m_level->OnMouseMove(p.x, p.y, 1);
        }
        const CGVector2 end = OnClock(to, radius);
        m_level->OnMouseLBtnUp(end.x, end.y, 0);
        Tick(1);
    }

    // The level point at the middle of a piece placed in a puzzle's frame.
    static CGVector2 Middle(const CGTurnedPiecePuzzle& p, const CGExpSimpleGeometryR& g)
    {
        const CGVector2 corner = p.GameCorner();
        return {corner.x + g.GetMatrix().m[3][0], corner.y + g.GetMatrix().m[3][1]};
    }

    void ClickAt(CGVector2 p)
    {
        Click(p.x, p.y);
        Tick(1);
    }
};

} // namespace

TEST_F(PipesClockShowcase, TheLevelStartTurnsThePipesAwayAndLeavesTheClockAtTwelve)
{
    ASSERT_NE(Clock(), nullptr);
    ASSERT_NE(Pipes(), nullptr);
    ASSERT_NE(ExtendedPipes(), nullptr);
    EXPECT_EQ(Clock()->m_nCurHour, 0);
    EXPECT_EQ(Clock()->m_nCurMin, 0);
    EXPECT_EQ(Pipes()->GetWrongCount(), 3);
    for (int32_t i = 0; i < Pipes()->GetSegmentCount(); ++i)
        EXPECT_FALSE(Pipes()->IsSegmentSolved(i));
    EXPECT_GT(ExtendedPipes()->GetWrongCount(), 0);
    EXPECT_EQ(ExtendedPipes()->GetWrongCount(), ExtendedPipes()->CountWrong());
    // Both hands at 12, one over the other; every piece of each row.
    const struct {
        const char16_t* name;
        int least;
    } drawn[] = {{u"clock", 1500}, {u"pipes", 3 * 120 * 120 * 8 / 10}, {u"pipes_ext", 4 * 120 * 120 * 8 / 10}};
    for (const auto& d : drawn)
        EXPECT_GT(PixelsDrawnBy(d.name), d.least) << "too little drawn by a puzzle";
}

TEST_F(PipesClockShowcase, SettingTheClockAndTurningEveryPipeHomeCompletesTheLevelAcrossASaveAndReload)
{
    // The hour hand from 12 to 4, then the minute hand from 12 round to 20
    // past; passing 18 past 4 solves the clock, which snaps to 4:20.
    DragHand(50, 0, 135);
    EXPECT_EQ(Clock()->m_nCurHour, 4);
    EXPECT_EQ(Clock()->m_nCurMin, 0);
    EXPECT_EQ(Clock()->GetDragState(), CGGameClockLevelObject::kDragIdle);
    DragHand(130, 0, 125);
    EXPECT_EQ(Clock()->m_nCurMin, 20);
    EXPECT_EQ(Clock()->GetDragState(), CGGameClockLevelObject::kDragSolved);
    Tick(10);
    EXPECT_FALSE(IsComplete());

    // One plain piece home before the save.
    {
        CGGamePipeLevelObject* p = Pipes();
        for (int guard = 0; guard < 4 && !p->IsSegmentSolved(0); ++guard)
            ClickAt(Middle(*p, *p->GetSegment(0)->pGeometry));
        ASSERT_TRUE(p->IsSegmentSolved(0));
    }
    const int32_t wrongBefore = Pipes()->GetWrongCount();
    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(Pipes(), nullptr);
    EXPECT_EQ(Pipes()->GetWrongCount(), wrongBefore);
    EXPECT_EQ(Clock()->m_nCurHour, 4);
    EXPECT_EQ(Clock()->m_nCurMin, 20);

    for (int32_t i = 0; i < Pipes()->GetSegmentCount(); ++i) {
        for (int guard = 0; guard < 4 && !Pipes()->IsSegmentSolved(i); ++guard)
            ClickAt(Middle(*Pipes(), *Pipes()->GetSegment(i)->pGeometry));
        EXPECT_TRUE(Pipes()->IsSegmentSolved(i)) << i;
    }
    EXPECT_EQ(Pipes()->GetWrongCount(), 0);
    Tick(10);
    EXPECT_FALSE(IsComplete());

    for (int32_t i = 0; i < ExtendedPipes()->GetPieceCount(); ++i) {
        for (int guard = 0; guard < 4 && !ExtendedPipes()->GetPiece(i)->IsSolved(); ++guard)
            ClickAt(Middle(*ExtendedPipes(), *ExtendedPipes()->GetPiece(i)->m_pGeometry));
        EXPECT_TRUE(ExtendedPipes()->GetPiece(i)->IsSolved()) << i;
    }
    EXPECT_EQ(ExtendedPipes()->GetWrongCount(), 0);
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    // The solved pieces draw, and clicks on them are no longer taken.
    EXPECT_GT(PixelsDrawnBy(u"pipes"), 3 * 120 * 120 * 8 / 10);
    EXPECT_FALSE(Pipes()->IsUIActive());
}
