// The rotating groups puzzle: presses on its five buttons, the turn shown in
// between, groups solved in any order, the shuffle and its solvability, the
// words it takes, and its record against golden bytes, with a nested entry
// that is not a button, and damaged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "objects/button_object.h"
#include "puzzles/tiles/rotate_rect_ext.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Slots = std::vector<int32_t>;
using Groups = Counting<CGGameRotateRectExtLevelObject>;
using RotateExtGame = CGGameRotateRectExtLevelObject;

const Slots kSolved = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Sixteen slots in the identity order. As the presses below read them, slot 4*g+k is position k of
// group g, and groups 0 to 3 run clockwise from the top left, so {3, 0, 1, 2, ...} is group 0
// turned once.
class RotateRectExt : public TurningTest {
protected:
    // At (500, 400): a centre button of 80 x 80, small buttons of 60 x 60
    // whose centres lie 70 from it on both axes, sixteen small pieces.
    CRefPtr<Groups> Puzzle()
    {
        // The small buttons abut the centre button: 40 (half the centre) + 30 (half a small
        // button) = 70, the centre distance, and their outer edges reach 70 + 30 = 100, the
        // puzzle's bounds.
        auto g = MakeCounting<CGGameRotateRectExtLevelObject>();
        g->m_vPos = {500, 400, 2};
        g->m_rcCenter.Set(-40, -40, 40, 40, 0);
        g->m_rcSmall.Set(-30, -30, 30, 30, 0);
        g->m_pCenterBtn->SetGeometry(CGButtonLevelObject::kStateNormal, Square(m_holder.Get(), 40).Get());
        g->m_pSmallBtn->SetGeometry(CGButtonLevelObject::kStateNormal, Square(m_holder.Get(), 30).Get());
        for (int i = 0; i < 16; ++i)
            g->m_arrElements.Add(Square(m_holder.Get(), 5).Get());
        // The rectangles and the small button's geometry are set before RebuildButtons, because
        // the per-group buttons are laid out from them. The record test shows those places are
        // rebuilt from the rectangles and the buttons are read back under the small button's name
        // with "_clone".
        g->RebuildButtons();
        return g;
    }
};

// The level point of button b's centre.
CGVector2 ButtonPoint(const RotateExtGame& g, int32_t b)
{
    // ButtonRect is relative to m_vPos, so the midpoint is shifted by the puzzle's position;
    // button 0's rect (-100, -100, -40, -40) gives (430, 330).
    const CGRect& rc = g.ButtonRect(b);
    return {g.m_vPos.x + (rc.left + rc.right) / 2, g.m_vPos.y + (rc.top + rc.bottom) / 2};
}

bool RotateExtPress(RotateExtGame& g, int32_t b)
{
    const CGVector2 p = ButtonPoint(g, b);
    // Returns whether the puzzle took the press; refused presses (during a shown turn or once
    // solved) return false.
    return g.OnMouseLBtnDown(p.x, p.y, 1);
}

void RotateExtSettle(CGLevelObject& g)
{
    // The static stamp gives every settle a fresh, rising time across all tests, and the 1.0 step
    // is longer than the 0.5 turn time, so any shown turn ends.
    static int32_t stamp = 5000;
    g.Update(++stamp, 1.0f);
}

TEST_F(RotateRectExt, ButtonsSitAtTheCentresCornersAndPiecesOnTheirCorners)
{
    auto g = Puzzle();
    const float centres[4][2] = {{-70, -70}, {70, -70}, {70, 70}, {-70, 70}};
    for (int32_t b = 0; b < 4; ++b) {
        const CGRect& rc = g->ButtonRect(b);
        EXPECT_FLOAT_EQ((rc.left + rc.right) / 2, centres[b][0]);
        EXPECT_FLOAT_EQ((rc.top + rc.bottom) / 2, centres[b][1]);
        EXPECT_FLOAT_EQ(rc.right - rc.left, 60);
        ASSERT_NE(g->PeekButton(b), nullptr);
        EXPECT_NE(g->PeekButton(b), g->m_pSmallBtn);
    }
    EXPECT_EQ(g->PeekButton(RotateExtGame::kCentre), g->m_pCenterBtn);
    // Bounds run from -100 to 100 on both axes: small centres at ±70 plus their half-width of 30.
    EXPECT_FLOAT_EQ(g->Bounds().left, -100);
    EXPECT_FLOAT_EQ(g->Bounds().bottom, 100);
    // (400, 300) is exactly the top-left corner of the bounds (500 - 100, 400 - 100) and counts as
    // a hit, while one unit further left misses, so the left edge is inclusive.
    EXPECT_TRUE(g->HitTest(400, 300, nullptr));
    EXPECT_FALSE(g->HitTest(399, 300, nullptr));
    // Position 0 of every group touches the centre; positions run clockwise.
    const float corners[4][4][2] = {
        {{-40, -40}, {-100, -40}, {-100, -100}, {-40, -100}},
        {{40, -40}, {40, -100}, {100, -100}, {100, -40}},
        {{40, 40}, {100, 40}, {100, 100}, {40, 100}},
        {{-40, 40}, {-40, 100}, {-100, 100}, {-100, 40}},
    };
    for (int32_t gr = 0; gr < 4; ++gr)
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(g->GetElementPos(gr, k).x, corners[gr][k][0]) << gr << "," << k;
            EXPECT_FLOAT_EQ(g->GetElementPos(gr, k).y, corners[gr][k][1]) << gr << "," << k;
        }
}

// Each case presses once, then (unless solved) three more times: four clockwise turns of one group
// bring back the starting slots.
TEST_F(RotateRectExt, PressesTurnGroupsAndFourOfTheSameRestore)
{
    const struct {
        const char* what;
        int32_t button;
        Slots start, once;
        bool solvedAtOnce, solvedAtFour;
    } cases[] = {
        {"a small button turns its group one corner clockwise, solved in its turned order", 0, kSolved,
         {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true, false},
        {"a small button of a mixed board", 2, {12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15},
         {12, 1, 2, 3, 0, 5, 6, 7, 11, 4, 9, 10, 8, 13, 14, 15}, false, false},
        {"the centre passes the inner pieces on clockwise", 4, kSolved,
         {12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Puzzle();
        ASSERT_TRUE(g->SetSlots(c.start));
        ASSERT_TRUE(RotateExtPress(*g, c.button));
        EXPECT_EQ(g->Slots(), c.once);
        EXPECT_EQ(g->IsSolved(), c.solvedAtOnce);
        // Solving reports exactly once, at the press that makes it.
        EXPECT_EQ(g->m_nSolvedSignals, c.solvedAtOnce ? 1 : 0);
        if (c.solvedAtOnce) {
            // Solved: presses are refused, and the level may have the clicks.
            RotateExtSettle(*g);
            EXPECT_FALSE(RotateExtPress(*g, c.button));
            EXPECT_FALSE(g->IsUIActive());
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            // Each press is preceded by a settle, since a press during the previous shown turn
            // would be refused.
            RotateExtSettle(*g);
            ASSERT_TRUE(RotateExtPress(*g, c.button));
            // For the centre case the board is unsolved after two and three centre turns and
            // solved only at the fourth, when every inner piece is back in its own group.
            EXPECT_EQ(g->IsSolved(), i == 2 && c.solvedAtFour);
        }
        EXPECT_EQ(g->Slots(), c.start);
        EXPECT_EQ(g->m_nSolvedSignals, c.solvedAtFour ? 1 : 0);
    }
}

TEST_F(RotateRectExt, APressDuringTheShownTurnIsRefusedAndPiecesSlideFromTheirOldCorners)
{
    auto g = Puzzle();
    ASSERT_TRUE(RotateExtPress(*g, 4));
    // Right after a press the turn is shown for 0.5 time units.
    EXPECT_EQ(g->GetTurnTime(), 0.5f);
    // The inner piece of group 1 starts where group 0's was: one centre width left.
    EXPECT_FLOAT_EQ(g->GetElementPos(1, 0).x, -40);
    EXPECT_FLOAT_EQ(g->GetElementPos(1, 1).x, 40);
    // Half of the 0.5 turn has passed, so the piece is midway between -40 and 40, at x = 0.
    g->Update(1, 0.25f);
    EXPECT_FALSE(RotateExtPress(*g, 0));
    EXPECT_FLOAT_EQ(g->GetElementPos(1, 0).x, 0);
    // 0.25 + 0.3 passes the 0.5 turn time, so the turn has ended and the piece rests at its own
    // corner.
    g->Update(2, 0.3f);
    EXPECT_EQ(g->GetTurnTime(), 0.0f);
    EXPECT_FLOAT_EQ(g->GetElementPos(1, 0).x, 40);
    // A small turn: the piece now at the bottom-left corner of group 0 came from its bottom-right.
    ASSERT_TRUE(RotateExtPress(*g, 0));
    EXPECT_FLOAT_EQ(g->GetElementPos(0, 1).x, -40);
    EXPECT_FLOAT_EQ(g->GetElementPos(0, 1).y, -40);
    // The centre press put piece 12 in slot 0, and the small turn of group 0 moves slot 0's piece
    // into slot 1.
    EXPECT_EQ(g->Slots()[1], 12);
}

TEST_F(RotateRectExt, TheHoveredButtonShowsThePointer)
{
    auto g = Puzzle();
    g->RotateGroup(4);
    const CGVector2 a = ButtonPoint(*g, 1), b = ButtonPoint(*g, 2);
    EXPECT_TRUE(g->OnMouseMove(a.x, a.y, 0));
    EXPECT_EQ(g->GetOverButton(), 1);
    EXPECT_EQ(g->PeekButton(1)->GetState(), CGButtonLevelObject::kStateOver);
    EXPECT_TRUE(g->OnMouseMove(b.x, b.y, 0));
    EXPECT_EQ(g->PeekButton(1)->GetState(), CGButtonLevelObject::kStateNormal);
    EXPECT_EQ(g->PeekButton(2)->GetState(), CGButtonLevelObject::kStateOver);
    // With no button held, a release is not taken.
    EXPECT_FALSE(g->OnMouseLBtnUp(b.x, b.y, 0));  // nothing pressed yet
    ASSERT_TRUE(RotateExtPress(*g, 2));
    EXPECT_EQ(g->PeekButton(2)->GetState(), CGButtonLevelObject::kStateClick);
    // Releasing over the pressed button returns it to the hovered state, not the normal one.
    EXPECT_TRUE(g->OnMouseLBtnUp(b.x, b.y, 0));
    EXPECT_EQ(g->PeekButton(2)->GetState(), CGButtonLevelObject::kStateOver);
    // Between the buttons nothing is hovered.
    EXPECT_FALSE(g->OnMouseMove(500, 400 - 70, 0));
    EXPECT_EQ(g->GetOverButton(), -1);
    EXPECT_EQ(g->PeekButton(2)->GetState(), CGButtonLevelObject::kStateNormal);
    // With nothing hovered, leaving the puzzle is not taken.
    EXPECT_FALSE(g->OnMouseLeave(0, 0, 0));
}

TEST_F(RotateRectExt, SeededShufflesAreMixedAndSolvableWithinAFewPresses)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        auto g = Puzzle();
        // Two shuffle turns, so a short search finds a way back.
        g->m_nGenerateTurnCount = 2;
        SeedRandom(seed);
        g->Reset();
        EXPECT_FALSE(g->IsSolved());
        // SolvingPresses is read as having failed when its first entry is negative.
        const std::vector<int32_t> presses = SolvingPresses(g->Slots(), 5);
        ASSERT_FALSE(presses.empty());
        ASSERT_GE(presses[0], 0) << "no solution within 10 presses";
        for (int32_t b : presses) {
            // Settling before each press keeps the previous press's shown turn from refusing it.
            RotateExtSettle(*g);
            ASSERT_TRUE(RotateExtPress(*g, b));
        }
        EXPECT_TRUE(g->IsSolved());
        // A whole solve through presses signals solving once only.
        EXPECT_EQ(g->m_nSolvedSignals, 1);
    }
}

TEST_F(RotateRectExt, AShuffleThatEndsSolvedGetsOneMoreCentreTurn)
{
    // A seed whose three draws all pick the centre: with the first centre
    // turn, four in all, which is the solved order again.
    uint32_t seed = 1;
    for (;; ++seed) {
        // Bounds the search so a seed that never fits fails the assert instead of looping.
        ASSERT_LT(seed, 5000u);
        SeedRandom(seed);
        // These draws are taken as centre picks when their value modulo 6 is 4 or 5.
        if (Random() % 6 >= 4 && Random() % 6 >= 4 && Random() % 6 >= 4)
            break;
    }
    auto g = Puzzle();
    g->m_nGenerateTurnCount = 3;
    // Re-seeding makes Reset draw the same three values the search found.
    SeedRandom(seed);
    g->Reset();
    // Four centre turns cancel, and the one extra turn leaves the order of a single centre turn.
    EXPECT_EQ(g->Slots(), (Slots{12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15}));
    // Without pieces a shuffle only forgets the solved state.
    auto empty = Puzzle();
    empty->m_arrElements.Clear();
    // SkipGame first puts the puzzle in its solved state, and RotateGroup then moves the slots
    // away from the solved order.
    empty->SkipGame();
    empty->RotateGroup(4);
    empty->Reset();
    EXPECT_FALSE(empty->IsSolved());
    // The slots stay as RotateGroup left them, so a Reset with no pieces does not lay the solved
    // order back.
    EXPECT_NE(empty->Slots(), kSolved);
}

TEST_F(RotateRectExt, OnlyCommand13AndSkipBtnSkipAndEveryCommandIsTaken)
{
    const struct {
        const char16_t* word;
        bool skips;
    } cases[] = {{u"skip_btn", true}, {u"btn_skip", false}, {u"reset", false}, {u"SKIP_BTN", false}, {u"", false}};
    for (const auto& c : cases) {
        auto g = Puzzle();
        g->RotateGroup(4);
        // Every word is taken, even unknown and empty ones, but only the exact lowercase
        // "skip_btn" solves; the match is case-sensitive.
        EXPECT_TRUE(SendWord(*g, c.word));
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(g->Slots() == kSolved, c.skips);
    }
    auto g = Puzzle();
    g->RotateGroup(4);
    // The skip command lays the solved order and signals solving once.
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_EQ(g->Slots(), kSolved);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // A skip of a solved puzzle still lays the solved order.
    g->RotateGroup(4);
    g->SkipGame();
    EXPECT_EQ(g->Slots(), kSolved);
    // A new game forgets the solved state but leaves the flags.
    g->Reset();
    EXPECT_FALSE(g->IsSolved());
    // Reset clears IsSolved while the solved-state bits in m_nFlags stay set.
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(RotateRectExt, GroupIdsNameTheBlocksEachGroupHolds)
{
    auto g = Puzzle();
    CEditParamValue v;
    v.m_nType = nEPT_Int;
    v.m_nValue = 2;
    // Group ids choose which block of four pieces a group holds. Giving the top-left group id 2
    // and the bottom-right id 0 swaps their blocks, so slots 0 to 3 now hold pieces 8 to 11.
    ASSERT_TRUE(g->SetParamValue(u"m_nLTGroupId", v));
    v.m_nValue = 0;
    ASSERT_TRUE(g->SetParamValue(u"m_nRBGroupId", v));
    EXPECT_EQ(g->Slots(), (Slots{8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15}));
    // The swapped layout still checks as solved, because each group holds the block its id names.
    EXPECT_TRUE(g->CheckSolved());
    EXPECT_EQ(g->GetParamCount(), 36 + 16);
    EXPECT_EQ(g->GetClassID(), 1117);
    // The two button objects read back, but are not replaced.
    CEditParamValue o;
    ASSERT_TRUE(g->GetParamValue(u"m_pCenterBtn", o));
    EXPECT_EQ(o.PeekObject(), g->m_pCenterBtn);
    o.SetObject(nullptr);
    // Setting an object parameter to null is refused and the existing button is kept.
    EXPECT_FALSE(g->SetParamValue(u"m_pCenterBtn", o));
    EXPECT_NE(g->m_pCenterBtn, nullptr);
    EXPECT_EQ(std::u16string(g->GetParamCaption(u"m_nGenerateTurnCount")), u"GenerateTurnCount");
}

// ---- record

std::string ButtonRects()
{
    // Four group buttons in clockwise group order, then the centre button's rectangle.
    return Rect(-20, -20, -10, -10, 0) + Rect(10, -20, 20, -10, 0) + Rect(10, 10, 20, 20, 0) +
           Rect(-20, 10, -10, 20, 0) + Rect(-10, -10, 10, 10, 0);
}

// pieces: the count, then the geometry records without presence words.
std::string RotateExtPart(int32_t version, const std::string& pieces, const std::string& centre, const std::string& small,
                    const std::string& rects)
{
    // Field order: version, name, position, centre and small rectangles, the pieces, then each
    // button entry after a presence word of 1.
    std::string s = I32(version) + Str(u"groups") + Vec3(7, 8, 9) + Rect(-10, -10, 10, 10, 0) + Rect(-5, -5, 5, 5, 0);
    s += pieces;
    s += I32(1) + centre + I32(1) + small;
    // The four group ids (top left, top right, bottom right, bottom left), then the five button
    // rectangles.
    s += I32(3) + I32(2) + I32(1) + I32(0) + rects;
    // With the ids 3, 2, 1, 0, group 0 holds block 3 (pieces 12 to 15), and so on down.
    // RotateGroup(3) then turns group 3's {0, 1, 2, 3} into {3, 0, 1, 2}.
    for (int32_t slot : {12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 3, 0, 1, 2})
        s += I32(slot);
    return s + Str(u"press") + I32(6) + Byte(0);
}

TEST_F(RotateRectExt, TheRecordIsTheHandWrittenBytesAndTheButtonPlacesFollowFromTheRectangles)
{
    auto g = CRefPtr<CGGameRotateRectExtLevelObject>::Adopt(new CGGameRotateRectExtLevelObject());
    g->SetName(u"groups");
    g->m_vPos = {7, 8, 9};
    g->m_rcCenter.Set(-10, -10, 10, 10, 0);
    g->m_rcSmall.Set(-5, -5, 5, 5, 0);
    auto piece = Square(m_holder.Get(), 2);
    g->m_arrElements.Add(piece.Get());
    g->m_pCenterBtn->SetName(u"centre");
    g->m_pSmallBtn->SetName(u"small");
    g->m_nLTGroupId = 3;
    g->m_nRTGroupId = 2;
    g->m_nRBGroupId = 1;
    g->m_nLBGroupId = 0;
    g->m_strSndFilename.Assign(u"press");
    g->m_nGenerateTurnCount = 6;
    g->RebuildButtons();
    // InitSlots lays the slots from the group ids before the one turn, giving the slot list
    // RotateExtPart writes.
    g->InitSlots();
    g->RotateGroup(3);
    const std::string base =
        BasePart(LOTID_GameRotateRectExt, CGGameRotateRectExtLevelObject::kFlags, CGGameRotateRectExtLevelObject::kAvailableFlags);
    const std::string centre = WriteWhole(*g->m_pCenterBtn), small = WriteWhole(*g->m_pSmallBtn);
    // The nested buttons are stream entries: type id 10 first.
    ASSERT_EQ(centre.substr(0, 4), I32(10));
    const std::string golden = base + RotateExtPart(1, I32(1) + GeometryBytes(*piece), centre, small, ButtonRects());
    EXPECT_EQ(WriteWhole(*g), golden);

    // Whatever version word is read, the puzzle reads and writes back version 1 bytes.
    for (int32_t version : {1, 0, 7}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        // Stored button places are not trusted: they are laid out again.
        const std::string zeros(100, '\0');
        auto read = ReadWhole(base + RotateExtPart(version, I32(1) + GeometryBytes(*piece), centre, small, zeros), &left, m_holder.Get());
        auto* r = dynamic_cast<CGGameRotateRectExtLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        // All the bytes of the record were used up by the read.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->m_arrElements.GetCount(), 1);
        EXPECT_EQ(std::u16string(r->m_pCenterBtn->GetName()), u"centre");
        EXPECT_EQ(std::u16string(r->PeekButton(0)->GetName()), u"small_clone");
        // Group 3's turned order survives the read: slot 13 holds piece 0.
        EXPECT_EQ(r->Slots()[13], 0);
        // Writing back gives the golden rectangles, not the zeros read, because the button places
        // were laid out again from the centre and small rectangles.
        EXPECT_EQ(WriteWhole(*r), golden);
    }
}

TEST_F(RotateRectExt, ANestedEntryThatIsNotAButtonFailsTheRead)
{
    auto button = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    const std::string base =
        BasePart(LOTID_GameRotateRectExt, CGGameRotateRectExtLevelObject::kFlags, CGGameRotateRectExtLevelObject::kAvailableFlags);
    std::string entry = WriteWhole(*button);
    // Each wrong type id is tried in the centre entry and then in the small entry; either one
    // alone fails the read.
    for (int32_t id : {int32_t{LOTID_Static}, int32_t{LOTID_SkipButton}, 0, -1}) {
        SCOPED_TRACE(id);
        std::string wrong = entry;
        // The entry starts with its four-byte type id, which is overwritten here.
        wrong.replace(0, 4, I32(id));
        EXPECT_FALSE(ReadWhole(base + RotateExtPart(1, I32(0), wrong, entry, ButtonRects())));
        EXPECT_FALSE(ReadWhole(base + RotateExtPart(1, I32(0), entry, wrong, ButtonRects())));
    }
    // The same record with both entries buttons reads.
    EXPECT_TRUE(ReadWhole(base + RotateExtPart(1, I32(0), entry, entry, ButtonRects())));
}

TEST_F(RotateRectExt, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto button = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    const std::string valid =
        BasePart(LOTID_GameRotateRectExt, CGGameRotateRectExtLevelObject::kFlags, CGGameRotateRectExtLevelObject::kAvailableFlags) +
        RotateExtPart(1, I32(1) + GeometryBytes(*Square(m_holder.Get(), 2)), WriteWhole(*button), WriteWhole(*button), ButtonRects());
    // Each copy reads a geometry and two buttons: the cuts and counts are spread thinner.
    qxtest::DamageLimits limits;
    // Loosened limits, because each copy reads a geometry and two nested buttons.
    limits.maxCuts = 200;
    limits.denseInts = 0;
    limits.intPositions = 300;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes, nullptr, m_holder.Get());
        auto* g = dynamic_cast<CGGameRotateRectExtLevelObject*>(read.Get());
        // A record that does not read as this puzzle is skipped; only the ones that do must play
        // and save.
        if (!g)
            continue;
        for (int32_t b = 0; b < 5; ++b) {
            RotateExtPress(*g, b);
            RotateExtSettle(*g);
        }
        // Caps a damaged shuffle count so InitGame does not run a huge number of turns.
        g->m_nGenerateTurnCount = std::min(g->m_nGenerateTurnCount, 32);
        g->InitGame();
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
