// The colouring picture: the counted wrong areas through right and wrong
// paints, a repeated paint that does nothing, the skip with no areas, the
// tinted burst, the colour fade, the hovered paint, the pulse, and the record against
// golden bytes written by hand, an older paint and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particle_systems.h"
#include "puzzles/placement/painting_puzzle.h"
#include "placement_support.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace placementtest;

namespace {

using Painting = Counting<CGGamePaintingLevelObject>;

// The game sits at (10, 20) with its rectangle from (5, 5): a game point
// (gx, gy) is the level point (gx + 15, gy + 25).
constexpr float kOffX = 15.0f;
constexpr float kOffY = 25.0f;
// Both colours are packed ARGB with full alpha, as PackARGB and UnpackARGB read them in the fade
// test: one pure red, one pure blue.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Area i: a 40 x 40 square at (60 i + 30, 30) in game points; paint slot k
// a 40 x 40 pot at (60 k + 30, 130).
float AreaX(int i) { return 60.0f * static_cast<float>(i) + 30.0f + kOffX; }
// Each helper returns a level x for a click, so the offset is already added. For example, AreaX(1)
// = 60 + 30 + 15 = 105, while the area's geometry sits at 90 in game points. Both rows share the
// 40 x 40 size, so the k-th pot lines up under the k-th area.
float PotX(int k) { return 60.0f * static_cast<float>(k) + 30.0f + kOffX; }
// Level y for clicks on the area row (55) and the paint row (155).
constexpr float kAreaY = 30.0f + kOffY;
constexpr float kPotY = 130.0f + kOffY;

// Areas whose right paints are given; paints 0 (red) and 1 (blue); reset.
CRefPtr<Painting> PaintingGame(const std::vector<int32_t>& rightPaints = {0, 1, 0})
{
    auto g = CRefPtr<Painting>::Adopt(new Painting());
    g->m_vPos = {10.0f, 20.0f, 3.0f};
    g->m_rcGame.Set(5.0f, 5.0f, 400.0f, 300.0f, 0.0f);
    g->m_dwDefaultColor = 0xFF808080u;
    // One area is made for each entry, and the entry is the paint index that counts as right for
    // that area. The default {0, 1, 0} means red, blue, red.
    for (size_t i = 0; i < rightPaints.size(); ++i) {
        auto* e = new CGPaintingElement();
        // The geometry is placed in game points, so the offset that AreaX adds is taken off again.
        // Clicks use the level point.
        AssignRef(e->m_pGeometry, Piece(40, 40, {AreaX(static_cast<int>(i)) - kOffX, 30.0f, 0.0f}).Get());
        e->m_nPaintIndex = rightPaints[i];
        g->m_arrElements.Adopt(e);
    }
    // Exactly two paints: slot k carries paint index k, red for 0 and blue for 1, so slot and
    // paint index agree in these tests.
    for (int k = 0; k < 2; ++k) {
        auto* p = new CGPaintData();
        AssignRef(p->m_pPaintNormalGeometry, Piece(40, 40, {PotX(k) - kOffX, 130.0f, 0.0f}).Get());
        p->m_nPaintIndex = k;
        p->m_dwColor = k == 0 ? kRed : kBlue;
        g->m_arrPaints.Adopt(p);
    }
    // The tests read the wrong count and the selected slot straight after this returns, so the
    // game comes back already reset.
    g->Reset();
    return g;
}

// The move comes first so hover state matches the point before the press. The release follows so
// no press is left pending. Only the press's answer says whether the click was taken.
bool ClickAt(CGGamePaintingLevelObject& g, float x, float y)
{
    g.OnMouseMove(x, y, 0);
    const bool took = g.OnMouseLBtnDown(x, y, 1);
    g.OnMouseLBtnUp(x, y, 0);
    return took;
}
// Its result is dropped. The tests check the choice through GetSelectedSlot or GetSelectedPaint
// instead.
void Pick(CGGamePaintingLevelObject& g, int slot) { ClickAt(g, PotX(slot), kPotY); }
bool PaintArea(CGGamePaintingLevelObject& g, int area) { return ClickAt(g, AreaX(area), kAreaY); }

// A template whose copies die in their first update, or live on.
CRefPtr<CParticleSystem> PaintingEffect(bool finishes)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    // With true, a copy that has no live particles counts as dead. The burst test relies on this
    // to see a burst dropped within three ticks. With false, the copy stays listed.
    ps->SetDeadIfNoAliveParticles(finishes);
    ps->Reset();
    return CRefPtr<CParticleSystem>::Share(ps.Get());
}

void Tick(CGLevelObject& g, int steps, float dt = 1.0f / 60.0f)
{
    // Static so the stamp handed to Update keeps rising across calls and tests and never repeats.
    static int32_t stamp = 0;
    for (int i = 0; i < steps; ++i)
        g.Update(++stamp, dt);
}

// Adds nothing to PlacementTest. The pulse test draws into its m_holder.
class PaintingTest : public PlacementTest {};

TEST_F(PaintingTest, RightOtherRightMovesTheCountDownUpDown)
{
    auto g = PaintingGame();
    // All three areas start unpainted, so every one counts as wrong.
    EXPECT_EQ(g->GetWrongCount(), 3);
    EXPECT_EQ(g->GetSelectedSlot(), 0);  // the reset picks the first paint
    // Each row picks a paint, paints one area, then checks the count and the number of solved
    // signals. Traced: 3, red on area 0 gives 2, blue there gives 3 again, red gives 2. Red on
    // area 1 (right is blue) stays 2 because that area was already wrong. Blue gives 1, and red on
    // area 2 gives 0 with the one signal.
    const struct {
        const char* what;
        int paint, area;
        int32_t wrong;
        bool solved;
    } steps[] = {
        {"area 0 red: right", 0, 0, 2, false},
        {"area 0 blue: wrong again", 1, 0, 3, false},
        {"area 0 red: right again", 0, 0, 2, false},
        {"area 1 red: wrong, and it was not right", 0, 1, 2, false},
        {"area 1 blue", 1, 1, 1, false},
        {"area 2 red: the last", 0, 2, 0, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Pick(*g, s.paint);
        EXPECT_EQ(g->GetSelectedPaint(), s.paint);
        // Every paint in the table is taken, right or wrong.
        EXPECT_TRUE(PaintArea(*g, s.area));
        EXPECT_EQ(g->GetWrongCount(), s.wrong);
        EXPECT_EQ(g->m_nSolvedSignals, s.solved ? 1 : 0);
    }
    // Once solved the UI goes inactive, so the next click is refused and area 0 keeps paint 0.
    EXPECT_FALSE(g->IsUIActive());
    EXPECT_FALSE(PaintArea(*g, 0));  // a solved picture takes no clicks
    EXPECT_EQ(g->ElementAtIndex(0)->m_nCurPaintIndex, 0);
}

TEST_F(PaintingTest, ThePaintAnAreaHasPlaysNothing)
{
    auto g = PaintingGame();
    // A lasting effect, so the burst count only changes when a new burst is added.
    AssignRef(g->m_pPSEffect, PaintingEffect(false).Get());
    // Slot 0 (red) is still picked from the reset, and area 1 wants blue. This is a wrong paint,
    // but it still starts a burst and a fade.
    PaintArea(*g, 1);
    EXPECT_EQ(g->BurstCount(), 1);
    EXPECT_EQ(g->ElementAtIndex(1)->m_fFadeTime, CGPaintingElement::kFadeTime);
    // Sixty steps of 1/60 s make one second, which is past the half-second fade.
    Tick(*g, 60);
    // Painting again with the paint the area already holds is taken. It adds no burst, leaves the
    // fade at -1 (the value for no fade running) and leaves the count at 3.
    EXPECT_TRUE(PaintArea(*g, 1));
    EXPECT_EQ(g->BurstCount(), 1);  // no second burst, no fade
    EXPECT_EQ(g->ElementAtIndex(1)->m_fFadeTime, -1.0f);
    EXPECT_EQ(g->GetWrongCount(), 3);
}

TEST_F(PaintingTest, WithoutAreasOnlyTheSkipSolves)
{
    // With no areas, the reset leaves a count of 0, and with it an inactive UI.
    auto g = PaintingGame({});
    EXPECT_EQ(g->GetWrongCount(), 0);
    EXPECT_FALSE(g->IsUIActive());
    Pick(*g, 1);
    EXPECT_EQ(g->GetSelectedSlot(), 0);  // no clicks at all while the count is 0
    // Time alone does not solve an empty picture.
    Tick(*g, 5);
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    auto skip = Words(u"skip_btn");
    // Only the "skip_btn" words event solves it. The event is marked processed and gives exactly
    // one signal.
    g->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
}

TEST_F(PaintingTest, TheSkipShowsTheRightColoursAndKeepsThePaintedIndexes)
{
    auto g = PaintingGame();
    Pick(*g, 1);
    // Blue on area 0 is a wrong paint, so the skip has something to override.
    PaintArea(*g, 0);
    auto skip = Command(13);
    g->OnEvent(skip.Get());
    EXPECT_EQ(g->GetWrongCount(), 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // One second lets the skip's fades finish before the shown colours are read.
    Tick(*g, 60);
    const uint32_t colours[] = {kRed, kBlue, kRed};
    // Shown colours come from each area's right paint (red, blue, red), whatever was painted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->ElementAtIndex(i)->m_dwShownColor, colours[i]) << i;
    // The painted indexes survive the skip: area 0 still holds the wrong blue (1), and untouched
    // area 1 still holds -1.
    EXPECT_EQ(g->ElementAtIndex(0)->m_nCurPaintIndex, 1);
    EXPECT_EQ(g->ElementAtIndex(1)->m_nCurPaintIndex, -1);
    // The reset starts over and keeps the flags.
    g->Reset();
    EXPECT_EQ(g->GetWrongCount(), 3);
    // The reset puts the target colour back to the default grey set in PaintingGame.
    EXPECT_EQ(g->ElementAtIndex(0)->m_dwTargetColor, 0xFF808080u);
    EXPECT_EQ(g->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
}

TEST_F(PaintingTest, TheBurstIsTintedAtTheClickAndDroppedWhenItsSystemDies)
{
    // Runs once with a burst system that dies when empty and once with one that lasts.
    for (bool finishes : {true, false}) {
        SCOPED_TRACE(finishes);
        auto g = PaintingGame();
        AssignRef(g->m_pPSEffect, PaintingEffect(finishes).Get());
        // Blue, on the area whose right paint is blue.
        Pick(*g, 1);
        PaintArea(*g, 1);
        ASSERT_EQ(g->BurstCount(), 1);
        const CGColor c = CRefPtr<CParticleSystem>::Adopt(g->Bursts().GetPS(0))->GetColor();
        // The burst copy is tinted with the picked paint: full blue, no red.
        EXPECT_FLOAT_EQ(c.b, 1.0f);
        EXPECT_FLOAT_EQ(c.r, 0.0f);
        const CGVector3 at = g->Bursts().GetPosition(0);
        // The burst sits at the click in game points, (105 - 15, 55 - 25) = (90, 30). Its z is the
        // negative of m_vPos.z (3).
        EXPECT_FLOAT_EQ(at.x, AreaX(1) - kOffX);
        EXPECT_FLOAT_EQ(at.y, kAreaY - kOffY);
        EXPECT_FLOAT_EQ(at.z, -3.0f);
        // The template keeps its own colour.
        EXPECT_FLOAT_EQ(g->m_pPSEffect->GetColor().r, 1.0f);
        Tick(*g, 3);
        // Three ticks later, only the dying kind has been removed from the list.
        EXPECT_EQ(g->BurstCount(), finishes ? 0 : 1);
    }
}

TEST_F(PaintingTest, TheColourFadesOverHalfASecond)
{
    auto g = PaintingGame();
    // A black target colour makes black the fade's starting colour, so the expected mixes below
    // are exact.
    g->m_arrElements.GetAt(0)->m_dwTargetColor = 0xFF000000u;
    Pick(*g, 0);
    PaintArea(*g, 0);
    const CGPaintingElement* e = g->ElementAtIndex(0);
    // A quarter in: three quarters of the previous colour.
    Tick(*g, 1, 0.125f);
    EXPECT_EQ(e->m_dwShownColor, PackARGB(CGColor().Lerp(UnpackARGB(0xFF000000u), UnpackARGB(kRed), 0.75f)));
    // After 0.25 s in all, halfway through the fade: equal parts of black and red.
    Tick(*g, 1, 0.125f);
    EXPECT_EQ(e->m_dwShownColor, PackARGB(CGColor().Lerp(UnpackARGB(0xFF000000u), UnpackARGB(kRed), 0.5f)));
    // A further 0.25 s reaches the full half second. The shown colour is exactly the target, and
    // the fade time goes back to -1.
    Tick(*g, 1, 0.25f);
    EXPECT_EQ(e->m_dwShownColor, kRed);
    EXPECT_EQ(e->m_fFadeTime, -1.0f);
}

// An area that keeps the world matrix it was drawn under.
class WorldKeepingArea : public CGExpSimpleGeometryR {
public:
    // Records the renderer's world matrix at the moment the game draws this area. It draws nothing
    // itself.
    bool Draw(CQXRenderer* renderer) override
    {
        m_mtxDrawnUnder = renderer->GetWorldMatrix();
        return true;
    }
    // Read by the pulse test once Draw returns.
    CGMatrix m_mtxDrawnUnder;
};

TEST_F(PaintingTest, ThePulseScalesThePictureAboutItsCorner)
{
    auto g = PaintingGame({0});
    auto area = CRefPtr<WorldKeepingArea>::Adopt(new WorldKeepingArea());
    // Replaces the only area's geometry with the recorder, so the matrix the game draws under can
    // be inspected.
    AssignRef<CGExpSimpleGeometryR>(g->m_arrElements.GetAt(0)->m_pGeometry, area.Get());
    // A pulse scale of 1.25 is set directly, with no time passing.
    g->m_fCurScale = 1.25f;
    ASSERT_TRUE(g->Draw(m_holder.Get()));
    const CGMatrix& w = area->m_mtxDrawnUnder;
    // X and y are scaled by 1.25, and z is left at 1.
    EXPECT_FLOAT_EQ(w.m[0][0], 1.25f);
    EXPECT_FLOAT_EQ(w.m[1][1], 1.25f);
    EXPECT_FLOAT_EQ(w.m[2][2], 1.0f);
    // The translation is the picture's corner, m_vPos (10, 20, 3) plus m_rcGame's left/top (5, 5).
    // The scale therefore grows the picture from that corner rather than moving it.
    EXPECT_FLOAT_EQ(w.m[3][0], kOffX);
    EXPECT_FLOAT_EQ(w.m[3][1], kOffY);
    EXPECT_FLOAT_EQ(w.m[3][2], 3.0f);
}

TEST_F(PaintingTest, TheLastHoveredPaintStaysLitUntilTheNextOrTheLeave)
{
    auto g = PaintingGame();
    // The move alone lights pot 1; no press is needed.
    g->OnMouseMove(PotX(1), kPotY, 0);
    const CGPaintData* blue = g->PaintAtIndex(1);
    EXPECT_EQ(g->GetHovered(), blue);
    EXPECT_EQ(blue->m_nState, CGPaintData::kHovered);
    // Moving onto an area, not another pot, keeps the last pot hovered while the cursor still
    // counts as over the game.
    g->OnMouseMove(AreaX(0), kAreaY, 0);
    EXPECT_EQ(g->GetHovered(), blue);
    EXPECT_TRUE(g->IsCursorOver());
    g->OnMouseLBtnDown(PotX(0), kPotY, 0);  // a press without a move first: slot 0 chosen, blue pressed
    EXPECT_EQ(g->GetSelectedSlot(), 0);
    // The pressed flag lands on the still-hovered blue pot, not on the red one that the press
    // point chose.
    EXPECT_EQ(blue->m_nState, CGPaintData::kHovered | CGPaintData::kPressed);
    // A release with a press pending is taken, wherever it happens.
    EXPECT_TRUE(g->OnMouseLBtnUp(0, 0, 0));
    g->OnMouseMove(PotX(0), kPotY, 0);
    // Hovering pot 0 clears every flag on blue, pressed included.
    EXPECT_EQ(blue->m_nState, 0u);
    EXPECT_EQ(g->GetHovered(), g->PaintAtIndex(0));
    g->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(g->GetHovered(), nullptr);
    EXPECT_FALSE(g->IsCursorOver());
    // After the leave, no press is pending, so the release is refused.
    EXPECT_FALSE(g->OnMouseLBtnUp(0, 0, 0));
}

// ---- record

constexpr uint32_t kPaintingFlags = CGGamePaintingLevelObject::kFlags;
// The record's base part is written with the game's own default flags and available flags.
constexpr uint32_t kPaintingAvailable = CGGamePaintingLevelObject::kAvailableFlags;

// One area without a picture painted with paint 1 (right is 0), one paint
// without pictures, field by field.
std::string PaintingPart(int32_t paintVersion)
{
    // The paint and area values match PaintingGame: position (10, 20, 3), the 5, 5, 400, 300
    // rectangle and the grey default. The last int here is the stored wrong count of 1, the field
    // the wrong-count test overwrites.
    std::string s = I32(1) + Str(u"paint") + Vec3(10, 20, 3) + Rect(5, 5, 400, 300, 0) + I32(0xFF808080u) + I32(1);
    s += I32(0) + Str(u"splash");
    s += I32(1) + I32(1) + I32(0) + I32(0) + I32(1) + I32(kBlue);
    s += I32(1) + I32(paintVersion) + I32(0) + I32(0) + I32(0) + Str(u"brush.png") + I32(kRed) + Vec3(4, 6, 0) +
         I32(7);
    // From paint version 2 on, one more int follows, written as 0 here. The version-1 test reads a
    // record without it and still writes it back.
    if (paintVersion >= 2)
        s += I32(0);
    return s;
}

TEST_F(PaintingTest, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = BasePart(LOTID_GamePainting, kPaintingFlags, kPaintingAvailable) + PaintingPart(2);
    int64_t left = -1;
    // left receives what the read did not consume. 0 means the record was used to its last byte.
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<CGGamePaintingLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    // The stored count of 1 holds: the single area carries paint 1 while its right paint is 0.
    EXPECT_EQ(r->GetWrongCount(), 1);
    ASSERT_EQ(r->ElementCount(), 1);
    EXPECT_EQ(r->ElementAtIndex(0)->m_nCurPaintIndex, 1);
    // Reading sets the shown colour straight to the painted blue, with no fade from the default.
    EXPECT_EQ(r->ElementAtIndex(0)->m_dwShownColor, kBlue);  // no fade after reading
    ASSERT_EQ(r->PaintCount(), 1);
    EXPECT_EQ(std::u16string(r->PaintAtIndex(0)->m_strCursorFilename.c_str()), u"brush.png");
    // The first paint is picked on reading.
    EXPECT_EQ(r->GetSelectedSlot(), 0);
    // The selected paint is the picked slot's paint index, 7, not the slot number. The selected
    // colour is that paint's red.
    EXPECT_EQ(r->GetSelectedPaint(), 7);
    EXPECT_EQ(r->GetSelectedColor(), kRed);
    // Writing the read game back gives the golden bytes unchanged.
    EXPECT_EQ(WriteWhole(*r), golden);
}

TEST_F(PaintingTest, AFirstVersionPaintHasNoCursorGeometry)
{
    int64_t left = -1;
    // A version-1 paint, lacking the last int, is still read to its end.
    auto read = ReadHeld(BasePart(LOTID_GamePainting, kPaintingFlags, kPaintingAvailable) + PaintingPart(1), &left);
    auto* r = dynamic_cast<CGGamePaintingLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(r->PaintAtIndex(0)->m_nPaintIndex, 7);
    // It is written back as a version-2 paint, with the extra 0 present.
    EXPECT_EQ(WriteWhole(*r), BasePart(LOTID_GamePainting, kPaintingFlags, kPaintingAvailable) + PaintingPart(2));
}

TEST_F(PaintingTest, AWrongCountPlayCannotGiveFailsTheRecord)
{
    for (int32_t count : {-1, 2}) {
        SCOPED_TRACE(count);
        std::string bytes = BasePart(LOTID_GamePainting, kPaintingFlags, kPaintingAvailable) + PaintingPart(2);
        // The offset of the stored wrong count: after the base part come the leading int (4
        // bytes), the name, the 12-byte position, the 20-byte rectangle and the 4-byte default
        // colour.
        const size_t at = BasePart(LOTID_GamePainting, kPaintingFlags, kPaintingAvailable).size() + 4 + Str(u"paint").size() + 12 +
                          20 + 4;
        // A count of -1 and a count of 2 are both out of reach with one area, and either makes the
        // read fail outright.
        bytes.replace(at, 4, I32(count));
        EXPECT_EQ(ReadHeld(bytes).Get(), nullptr);
    }
}

TEST_F(PaintingTest, DamagedRecordsFailCleanlyOrGiveAGameThatPlaysAndSaves)
{
    // One area keeps the sweep short; the paints carry every kind of field.
    auto g = PaintingGame({1});
    AssignRef(g->m_pPSEffect, PaintingEffect(false).Get());
    // A cursor file name and a cursor geometry on one paint put every kind of paint field into the
    // record.
    g->PaintAtIndex(1)->m_strCursorFilename.Assign(u"brush.png");
    AssignRef(g->PaintAtIndex(1)->m_pCursorGeometry, Piece(8, 8, {}).Get());
    Pick(*g, 1);
    // Area 0's right paint is 1, so the record holds a painted, right area and a count of 0.
    PaintArea(*g, 0);
    const std::string valid = WriteWhole(*g);
    qxtest::DamageLimits limits;
    // Sets the caps for how many damaged copies qxtest::Damaged builds from the valid record.
    limits.maxCuts = 120;
    limits.denseInts = 96;
    limits.intPositions = 120;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<CGGamePaintingLevelObject*>(read.Get());
        // A damaged copy may be refused outright; only the copies that read are driven further.
        if (!r)
            continue;
        // Areas 0 to 2 are clicked even though the read game may have fewer, exercising clicks
        // that fall on no area.
        for (int i = 0; i < 3; ++i) {
            Pick(*r, i % 2);
            PaintArea(*r, i);
        }
        Tick(*r, 3);
        // Draw is called with no renderer here. Each entry point is driven on whatever was read,
        // and the test then requires a non-empty record on writing.
        r->Draw(nullptr);
        r->OnMouseLeave(0, 0, 0);
        r->SkipGame();
        r->Reset();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
