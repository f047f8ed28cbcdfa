// The drag-and-drop showcase played as a player plays it, through the level:
// the jigsaw's pieces turned with right clicks and dragged home with the
// button held, the anchored pieces clicked into their slots (two of them
// swapped once on the way), the gears carried onto their axes, a save and a
// reload in the middle, and the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "puzzles/placement/anchored_puzzle.h"
#include "puzzles/placement/gear_chain.h"
#include "puzzles/placement/jigsaw_puzzle.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class DragShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_drag"));
    }

    CGPuzzleLevelObject* Jigsaw() const { return FindAs<CGPuzzleLevelObject>(u"jigsaw"); }
    CGLogicPuzzleLevelObject* Anchored() const { return FindAs<CGLogicPuzzleLevelObject>(u"anchored"); }
    CGGameGearWheelLevelObject* Gears() const { return FindAs<CGGameGearWheelLevelObject>(u"gears"); }

    // The pointer dragged from one point to another with the button held, in steps.
    void Drag(CGVector2 from, CGVector2 to)
    {
        m_level->OnMouseMove(from.x, from.y, 0);
        m_level->OnMouseLBtnDown(from.x, from.y, 1);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            m_level->OnMouseMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 1);
        }
        m_level->OnMouseLBtnUp(to.x, to.y, 0);
        Tick(1);
    }

    // Every jigsaw piece home: the nearest loose piece each time (its anchor
    // is on it, nothing nearer covers it), unturned with right clicks first.
    void SolveJigsaw()
    {
        for (int guard = 0; guard < 8 && Jigsaw()->GetRemaining() > 0; ++guard) {
            CGPuzzleLevelObject* j = Jigsaw();
            CGPuzzleLevelObject::CGPuzzleElement* e = nullptr;
            for (int32_t i = 0; i < j->GetPieceCount(); ++i) {
                auto* p = j->GetPiece(i);
                if (!p->m_blPlaced && (!e || p->GetDepth() < e->GetDepth()))
                    e = p;
            }
            ASSERT_NE(e, nullptr);
            const CGVector3 o = j->Origin();
            const CGVector3 a = e->Anchor();
            const CGVector2 at{o.x + a.x, o.y + a.y};
            while (e->m_nTurn != 0) {
                m_level->OnMouseMove(at.x, at.y, 0);
                m_level->OnMouseRBtnDown(at.x, at.y, 2);
                m_level->OnMouseRBtnUp(at.x, at.y, 0);
            }
            const CGVector3 home = e->HomeAnchor();
            const int32_t before = j->GetRemaining();
            Drag(at, {o.x + home.x, o.y + home.y});
            ASSERT_EQ(Jigsaw()->GetRemaining(), before - 1) << "a piece did not lock";
        }
    }

    // A point of the level for a point of the anchored puzzle.
    CGVector2 OnAnchored(float x, float y) const
    {
        const CGVector3 o = Anchored()->Origin();
        return {o.x + x, o.y + y};
    }
    // The screen point of an anchored piece's centre now.
    CGVector2 CentreOf(int32_t piece) const
    {
        const CGLogicPuzzleElement* e = Anchored()->GetPiece(piece);
        const CGVector3 c = e->HomeCentre() + e->m_vOffset;
        return OnAnchored(c.x, c.y);
    }
    // The centre at which the piece's anchor point lies on a slot.
    CGVector2 CentreForSlot(int32_t piece, int32_t slot) const
    {
        const CGLogicPuzzleElement* e = Anchored()->GetPiece(piece);
        const auto& s = Anchored()->GetSlots()[static_cast<size_t>(slot)];
        return OnAnchored(s.x, s.y - AnchorDrop(Anchored()->m_nAnchorType, e->HomeBounds()));
    }
    // A click at a point of the level, the pointer moved there first.
    void ClickAt(CGVector2 p)
    {
        Click(p.x, p.y);
        Tick(1);
    }

    // Where the gears' pictures and axes lie on the screen.
    CGVector2 GearPoint(int32_t i) const
    {
        const CGVector3 o = Gears()->Origin();
        const CGVector3 p = Gears()->GetGear(i)->m_vPosition;
        return {o.x + p.x, o.y + p.y};
    }
    CGVector2 AxisPoint(int32_t i) const
    {
        const CGVector3 o = Gears()->Origin();
        const auto& a = Gears()->GetAxes()[static_cast<size_t>(i)];
        return {o.x + a.x, o.y + a.y};
    }
    // Whether the drawn frame is brighter than the level at a point: the
    // small gear is pale grey, an axis cap dark grey.
    bool Lit(CGVector2 p, uint32_t level = 0x40u) const
    {
        const uint32_t c = BackPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        return std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) > level;
    }
    // Drawn pixels in a ring around a point, just outside a gear's teeth.
    int LitAround(CGVector2 centre, float inner, float outer)
    {
        DrawFrame();
        int n = 0;
        for (int dy = -static_cast<int>(outer); dy <= static_cast<int>(outer); ++dy)
            for (int dx = -static_cast<int>(outer); dx <= static_cast<int>(outer); ++dx) {
                const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                if (d >= inner && d <= outer && Lit({centre.x + static_cast<float>(dx), centre.y + static_cast<float>(dy)}))
                    ++n;
            }
        return n;
    }
};

} // namespace

TEST_F(DragShowcase, EveryPuzzleStartsAsALevelStartLeavesIt)
{
    ASSERT_NE(Jigsaw(), nullptr);
    ASSERT_NE(Anchored(), nullptr);
    ASSERT_NE(Gears(), nullptr);
    EXPECT_EQ(Jigsaw()->GetRemaining(), 4);
    EXPECT_EQ(Anchored()->GetRemaining(), 3);
    EXPECT_FALSE(Gears()->IsComplete());
    EXPECT_NE(Gears()->PeekAxisTexture(), nullptr);
    for (const char16_t* name : {u"jigsaw", u"anchored", u"gears"})
        EXPECT_GT(PixelsDrawnBy(name), 2000) << "nothing drawn by a puzzle";
    // The driver turns; the loose gears do not.
    const float before = Gears()->GetGear(0)->m_fAngle;
    Tick(30);
    EXPECT_GT(Gears()->GetGear(0)->m_fAngle, before);
    EXPECT_EQ(Gears()->GetGear(1)->m_fAngle, 0.0f);
}

// A gear dragged onto its axis with the button held stays there when the
// button is let go, and a later press elsewhere leaves it on its axis; a gear
// taken with a click shows that it is held (a glow around its teeth) until
// the next press drops it.
TEST_F(DragShowcase, AGearDraggedOntoItsAxisStaysAndAHeldGearShowsItIsHeld)
{
    ASSERT_NE(Gears(), nullptr);
    // The small gear's teeth reach 22.5 from its centre: nothing lies beyond.
    const CGVector2 start1 = GearPoint(1), axis1 = AxisPoint(1);
    EXPECT_EQ(LitAround(start1, 25.0f, 28.0f), 0);

    Drag(start1, {axis1.x + 3.0f, axis1.y - 2.0f});
    EXPECT_EQ(Gears()->GetHeldIndex(), -1) << "the gear is still held";
    EXPECT_EQ(Gears()->GetGear(1)->m_nAxis, 1);
    ClickAt({Gears()->Origin().x + 40.0f, Gears()->Origin().y + 300.0f});
    DrawFrame();
    EXPECT_TRUE(Lit({axis1.x + 12.0f, axis1.y}, 0x90u)) << "the gear left its axis";
    EXPECT_FALSE(Lit(start1)) << "the gear went back to its start";

    // Taken with a click: held, and shown so; the next press drops it.
    const CGVector2 start2 = GearPoint(2), axis2 = AxisPoint(2);
    ClickAt(start2);
    ASSERT_EQ(Gears()->GetHeldIndex(), 2);
    // The big gear's teeth reach 42.5.
    EXPECT_GT(LitAround(start2, 45.0f, 50.0f), 100) << "a held gear looks like a loose one";
    m_level->OnMouseMove(axis2.x, axis2.y, 0);
    ClickAt(axis2);
    EXPECT_EQ(Gears()->GetHeldIndex(), -1);
    EXPECT_EQ(Gears()->GetGear(2)->m_nAxis, 2);
    EXPECT_TRUE(Gears()->IsComplete());
}

TEST_F(DragShowcase, SolvingAllThreeWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    SolveJigsaw();
    EXPECT_EQ(Jigsaw()->GetRemaining(), 0);
    Tick(10);
    EXPECT_FALSE(IsComplete());
    EXPECT_TRUE(IsShown(u"jigsaw_done"));
    EXPECT_FALSE(IsShown(u"anchored_done"));

    // Blue (1) home first; red (0) dropped onto blue's slot lifts blue onto the pointer.
    ClickAt(CentreOf(1));
    ClickAt(CentreForSlot(1, 1));
    ASSERT_TRUE(Anchored()->GetPiece(1)->m_blPlaced);
    EXPECT_EQ(Anchored()->GetRemaining(), 2);
    ClickAt(CentreOf(0));
    ClickAt(CentreForSlot(0, 1));
    EXPECT_EQ(Anchored()->GetHeldIndex(), 1);
    EXPECT_FALSE(Anchored()->GetPiece(1)->m_blPlaced);
    EXPECT_EQ(Anchored()->GetRemaining(), 3);
    // Blue into red's slot, then red back home, which lifts blue again, and blue home.
    ClickAt(CentreForSlot(1, 0));
    EXPECT_EQ(Anchored()->GetHeldIndex(), -1);
    ClickAt(CentreOf(0));
    ClickAt(CentreForSlot(0, 0));
    ASSERT_TRUE(Anchored()->GetPiece(0)->m_blPlaced);
    EXPECT_EQ(Anchored()->GetHeldIndex(), 1);
    ClickAt(CentreForSlot(1, 1));
    EXPECT_EQ(Anchored()->GetRemaining(), 1);

    // A saved game resumes where it stood.
    const CGVector3 tallBefore = Anchored()->GetPiece(2)->m_vOffset;
    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(Anchored(), nullptr);
    EXPECT_EQ(Anchored()->GetRemaining(), 1);
    EXPECT_EQ(Anchored()->GetPiece(2)->m_vOffset, tallBefore);
    EXPECT_EQ(Jigsaw()->GetRemaining(), 0);
    ClickAt(CentreOf(2));
    ClickAt(CentreForSlot(2, 2));
    EXPECT_EQ(Anchored()->GetRemaining(), 0);
    Tick(10);
    EXPECT_FALSE(IsComplete());

    // Each movable gear carried onto its own axis.
    for (int32_t i : {1, 2}) {
        CGGameGearWheelLevelObject* g = Gears();
        const CGVector3 o = g->Origin();
        const CGVector3 p = g->GetGear(i)->m_vPosition;
        const auto& axis = g->GetAxes()[static_cast<size_t>(i)];
        ClickAt({o.x + p.x, o.y + p.y});
        ASSERT_EQ(Gears()->GetHeldIndex(), i);
        ClickAt({o.x + axis.x + 3, o.y + axis.y - 2});
        EXPECT_EQ(Gears()->GetGear(i)->m_nAxis, i);
    }
    EXPECT_TRUE(Gears()->IsComplete());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* tick : {u"jigsaw_done", u"anchored_done", u"gears_done"})
        EXPECT_TRUE(IsShown(tick)) << "a solved puzzle shows no tick";
    // The chain turns as one: gear 1 against the driver at the teeth ratio.
    const CGGameGearWheelLevelObject* g = Gears();
    EXPECT_NEAR(g->GetGear(1)->m_fAngle, -g->GetGear(0)->m_fAngle * 12.0f / 8.0f, 1e-3f);
    EXPECT_GT(PixelsDrawnBy(u"jigsaw"), 4 * 120 * 120 * 8 / 10);
}
