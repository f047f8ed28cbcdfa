// The Tower of Hanoi: grabs and drops as a player makes them, the seven-move
// solution of three rings, reset and skip, the commands, and the record
// against bytes written by hand (a ring in the hand) and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "logic_support.h"
#include "puzzles/logic/hanoi_tower.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;
using leveltest::Byte;

namespace {

using Hanoi = CGGameHanoiTowerLevelObject;
using Ring = CGGameHanoiTowerLevelObject::CRing;
using Widths = std::vector<float>;

// Short names for the three tower indices. Towers fills Tower(0), Tower(1) and Tower(2) from its
// start, middle and target lists in that order, and the cases below expect the start list's rings
// under kHanoiStart.
constexpr int32_t kHanoiStart = Hanoi::kTowerStart;
constexpr int32_t M = Hanoi::kTowerMiddle;
constexpr int32_t T = Hanoi::kTowerTarget;

// The default height of 20 is the step the layout checks rely on: a ring's centre sits 10 above
// the surface it stands on. The raw ring is handed to a tower's Adopt, which takes ownership.
Ring* NewRing(float width, float height = 20.0f)
{
    auto* r = new Ring();
    r->m_vRingSize = {width, height};
    return r;
}

// The default towers (centres -128, 0, 128; floors at 128) holding rings of
// those widths, floor first, laid out.
template <class G = Hanoi>
CRefPtr<G> Towers(const Widths& start, const Widths& middle = {}, const Widths& target = {})
{
    // Each tower is laid out after its rings are adopted, because grabs, TopOf and the drop tests
    // read ring positions. With the default floor at 128, a three-ring tower has centres at 118,
    // 98 and 78. That is why (-128, 78) hits the top ring in the grab cases.
    auto g = CRefPtr<G>::Adopt(new G());
    const Widths* lists[] = {&start, &middle, &target};
    for (int32_t t = 0; t < 3; ++t) {
        for (float w : *lists[t])
            g->Tower(t).Adopt(NewRing(w));
        g->LayoutTower(t);
    }
    return g;
}

// Index 0 is the floor ring, because Towers adopts the rings floor first. The list reads bottom to
// top, matching how the cases spell their towers.
Widths WidthsOf(const Hanoi& g, int32_t t)
{
    Widths w;
    for (int32_t i = 0; i < g.Tower(t).GetCount(); ++i)
        w.push_back(g.Tower(t).GetAt(i)->m_vRingSize.x);
    return w;
}

// The top ring's centre; the middle of the tower's rectangle when empty.
CGVector2 TopOf(const Hanoi& g, int32_t t)
{
    // The last ring in the list is the top one. An empty tower gives the centre of its rectangle,
    // so a Move onto it still lands inside that tower.
    const auto& tower = g.Tower(t);
    if (tower.GetCount() > 0)
        return tower.GetAt(tower.GetCount() - 1)->m_vPos;
    const CGRect& rc = g.TowerRect(t);
    return {(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f};
}

// A press at one point, the pointer moved with the button held, a release.
void Drag(Hanoi& g, const CGVector2& from, const CGVector2& to)
{
    // Drops are decided by where the held ring's centre ends up, not by the release point, as the
    // record test shows with a release at (0, 0). The move with the button flag set is what
    // carries the ring to `to` before the release.
    g.OnMouseMove(from.x, from.y, 0);
    g.OnMouseLBtnDown(from.x, from.y, 1);
    g.OnMouseMove(to.x, to.y, 1);
    g.OnMouseLBtnUp(to.x, to.y, 0);
}

// Moves the top ring of one tower onto the top of another. A refused drop sends the ring back, so
// an illegal Move leaves the towers as they were.
void Move(Hanoi& g, int32_t from, int32_t to) { Drag(g, TopOf(g, from), TopOf(g, to)); }

class HanoiTower : public CellPuzzles {};

TEST_F(HanoiTower, GrabsTakeOnlyTopRingsInTowerOrder)
{
    // held 0 with source -1 means the press took nothing.
    const struct {
        const char* name;
        Widths start, middle;
        CGVector2 at;
        float held;  // 0: nothing taken
        int32_t source;
    } cases[] = {
        {"the top ring", {96, 64, 32}, {}, {-128, 78}, 32, kHanoiStart},
        {"a lower ring is not taken", {96, 64, 32}, {}, {-170, 118}, 0, -1},
        {"a lower ring under the top's centre line", {96, 64, 32}, {}, {-128, 118}, 0, -1},
        {"a middle top ring", {96}, {64}, {0, 118}, 64, M},
        {"the start wins over the middle where both tops are hit", {96}, {200}, {-90, 118}, 96, kHanoiStart},
        {"beside every ring", {96}, {}, {300, 0}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Towers(c.start, c.middle);
        // A grab moves a ring from its tower into the hand without losing or copying it, so tower
        // counts plus the held ring must still sum to the start. No case puts rings on the target,
        // so it is left out of the sum.
        const size_t before = c.start.size() + c.middle.size();
        g->OnMouseLBtnDown(c.at.x, c.at.y, 1);
        Ring* held = g->GetDraggedRing();
        EXPECT_EQ(held ? held->m_vRingSize.x : 0.0f, c.held);
        EXPECT_EQ(g->GetDragSource(), c.source);
        EXPECT_EQ(g->Tower(kHanoiStart).GetCount() + g->Tower(M).GetCount() + (held ? 1u : 0u), before);
        if (held) {
            // The ring in the hand is drawn lit.
            EXPECT_TRUE(held->m_blOverState);
        }
    }
}

TEST_F(HanoiTower, DropsFollowTheWidthRuleAndTheFirstRectangleThatHoldsTheCentre)
{
    // Case "the start wins…": the middle's 200-wide ring spans x -100..100, so x -90 hits both
    // tops, and the start tower is tried first.
    const struct {
        const char* name;
        Widths start, middle, target;
        int32_t from;
        CGVector2 to;
        bool wideMiddle;  // the middle's rectangle reaches over the start's
        Widths wantStart, wantMiddle, wantTarget;
    } cases[] = {
        {"narrower onto wider", {96, 64}, {}, {32}, T, {-128, 0}, false, {96, 64, 32}, {}, {}},
        {"onto an empty tower", {96, 64}, {}, {}, kHanoiStart, {0, 0}, false, {96}, {64}, {}},
        {"equal widths stack", {64}, {64}, {}, M, {-128, 0}, false, {64, 64}, {}, {}},
        {"wider refused, back to its tower", {32}, {64}, {}, M, {-128, 0}, false, {32}, {64}, {}},
        {"beside every tower, back", {96, 64}, {}, {}, kHanoiStart, {0, 200}, false, {96, 64}, {}, {}},
        {"onto its own tower is a move", {96, 64}, {}, {}, kHanoiStart, {-128, 0}, false, {96, 64}, {}, {}},
        {"the first rectangle refuses though the next would take it", {96, 32}, {}, {64}, T, {-100, 0}, true,
         {96, 32}, {}, {64}},
        {"the first rectangle takes it", {96}, {}, {64}, T, {-100, 0}, true, {96, 64}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Towers(c.start, c.middle, c.target);
        // The widened middle rectangle spans x -150..64 and overlaps the start's (-192..-64). A
        // drop at x -100 lies in both. The start, tried first, decides alone: its top 32 refuses
        // the 64 even though the empty middle would take it.
        if (c.wideMiddle)
            g->m_rcTowerMiddle.Set(-150, -128, 64, 128, 0);
        Drag(*g, TopOf(*g, c.from), c.to);
        EXPECT_EQ(g->GetDraggedRing(), nullptr);
        EXPECT_EQ(g->GetDragSource(), -1);
        EXPECT_EQ(WidthsOf(*g, kHanoiStart), c.wantStart);
        EXPECT_EQ(WidthsOf(*g, M), c.wantMiddle);
        EXPECT_EQ(WidthsOf(*g, T), c.wantTarget);
        // Every tower stands laid out, its rings unlit.
        for (int32_t t = 0; t < 3; ++t) {
            // Each tower is checked from its rectangle's bottom. Centres come at bottom - 10, then
            // 20 higher per ring. For the default bottom of 128 that gives 118, 98, 78.
            float y = g->TowerRect(t).bottom;
            const float x = (g->TowerRect(t).left + g->TowerRect(t).right) * 0.5f;
            for (int32_t i = 0; i < g->Tower(t).GetCount(); ++i) {
                const Ring* r = g->Tower(t).GetAt(i);
                EXPECT_FLOAT_EQ(r->m_vPos.x, x);
                EXPECT_FLOAT_EQ(r->m_vPos.y, y - 10.0f);
                EXPECT_FALSE(r->m_blOverState);
                y -= 20.0f;
            }
        }
    }
}

TEST_F(HanoiTower, TheHeldRingFollowsThePointerAndLeavingReturnsIt)
{
    auto g = Towers({96, 64});
    g->m_vPos = {100, 50, 2};
    // Pointer coordinates are taken relative to m_vPos. This press lands at local (-128, 98), the
    // top 64 ring. The move to (150, 60) puts the ring's centre at local (50, 10), so the ring's
    // centre tracks the pointer with no grab offset.
    g->OnMouseLBtnDown(100 - 128, 50 + 98, 1);
    ASSERT_NE(g->GetDraggedRing(), nullptr);
    g->OnMouseMove(150, 60, 1);
    EXPECT_FLOAT_EQ(g->GetDraggedRing()->m_vPos.x, 50.0f);
    EXPECT_FLOAT_EQ(g->GetDraggedRing()->m_vPos.y, 10.0f);
    // Leaving the puzzle with a ring in the hand puts it back on its tower at its laid-out height,
    // 98.
    EXPECT_TRUE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(g->GetDraggedRing(), nullptr);
    EXPECT_EQ(WidthsOf(*g, kHanoiStart), (Widths{96, 64}));
    EXPECT_FLOAT_EQ(g->Tower(kHanoiStart).GetAt(1)->m_vPos.y, 98.0f);
    EXPECT_FALSE(g->IsSolved());
    // Hover lights only a top ring under the pointer.
    g->OnMouseMove(100 - 128, 50 + 98, 0);
    EXPECT_TRUE(g->Tower(kHanoiStart).GetAt(1)->m_blOverState);
    g->OnMouseMove(100 - 170, 50 + 118, 0);
    EXPECT_FALSE(g->Tower(kHanoiStart).GetAt(1)->m_blOverState);
    EXPECT_FALSE(g->Tower(kHanoiStart).GetAt(0)->m_blOverState);
}

TEST_F(HanoiTower, ThreeRingsAreSolvedInSevenMoves)
{
    // Counting records how often the solved state is set and cleared, so the tests can see it
    // reported exactly once.
    auto g = Towers<Counting<Hanoi>>({96, 64, 32});
    const std::pair<int32_t, int32_t> moves[] = {{kHanoiStart, T}, {kHanoiStart, M}, {T, M}, {kHanoiStart, T}, {M, kHanoiStart}, {M, T}, {kHanoiStart, T}};
    for (const auto& [from, to] : moves) {
        EXPECT_FALSE(g->IsSolved());
        Move(*g, from, to);
    }
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSet, 1);
    EXPECT_EQ(WidthsOf(*g, T), (Widths{96, 64, 32}));
    // Solved: input is ignored.
    g->OnMouseLBtnDown(TopOf(*g, T).x, TopOf(*g, T).y, 1);
    EXPECT_EQ(g->GetDraggedRing(), nullptr);
}

TEST_F(HanoiTower, RingsThatStartOnTheTargetSolveOnlyAfterAMoveAndNoRingsNeverSolve)
{
    auto g = Towers<Counting<Hanoi>>({}, {}, {64, 32});
    EXPECT_FALSE(g->IsSolved());
    // Rings that start on the target count as solved only once a drag has ended, even a refused
    // one.
    Drag(*g, TopOf(*g, T), {0, 300});  // refused, returned: solved at once
    EXPECT_TRUE(g->IsSolved());
    // Towers with no rings never count as solved, even after a press and release.
    auto empty = Towers({});
    empty->OnMouseLBtnDown(0, 0, 1);
    empty->OnMouseLBtnUp(0, 0, 0);
    EXPECT_FALSE(empty->IsSolved());
}

TEST_F(HanoiTower, ResetGathersOnTheStartWidestFirstAndEqualWidthsKeepTheirOrder)
{
    auto g = Towers<Counting<Hanoi>>({32}, {64}, {96});
    Ring* a = g->Tower(M).GetAt(0);
    // The second 64 is adopted without a LayoutTower call, so only the reset's own layout places
    // it.
    g->Tower(T).Adopt(NewRing(64));
    Ring* b = g->Tower(T).GetAt(1);
    // The 32 is in the hand when the skip comes. The reset must still gather it, leaving none
    // held.
    g->OnMouseLBtnDown(TopOf(*g, kHanoiStart).x, TopOf(*g, kHanoiStart).y, 1);  // the 32 in the hand
    g->SkipGame();
    EXPECT_EQ(g->m_nSolvedSet, 1);
    g->ResetGame();
    EXPECT_EQ(g->m_nSolvedCleared, 1);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(WidthsOf(*g, kHanoiStart), (Widths{96, 64, 64, 32}));
    EXPECT_TRUE(g->Tower(M).GetCount() == 0 && g->Tower(T).GetCount() == 0);
    EXPECT_EQ(g->GetDraggedRing(), nullptr);
    // The skip put the middle's 64 over the target's; the sorts keep them so.
    EXPECT_EQ(g->Tower(kHanoiStart).GetAt(1), b);
    EXPECT_EQ(g->Tower(kHanoiStart).GetAt(2), a);
    // The fourth ring's centre is 128 - 10 - 3 * 20 = 58.
    EXPECT_FLOAT_EQ(g->Tower(kHanoiStart).GetAt(3)->m_vPos.y, 128.0f - 70.0f);
    EXPECT_FLOAT_EQ(g->Tower(kHanoiStart).GetAt(3)->m_vPos.x, -128.0f);
}

TEST_F(HanoiTower, CommandsAreExactAndTakenOnlyWhilePlaying)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips, resets;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true, false},   {false, EGCEC_LevelComplete, nullptr, false, false},
        {true, 0, u"skip_btn", true, false},         {true, 0, u"btn_skip", true, false},
        {true, 0, u"Skip_Btn", false, false},        {true, 0, u"reset_btn", false, true},
        {true, 0, u"btn_reset", false, true},        {true, 0, u"reset", false, false},
        {true, 0, u"BTN_RESET", false, false},       {true, 0, u"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = Towers<Counting<Hanoi>>({64}, {96});
        // A string command of the right text must match exactly. "Skip_Btn", "BTN_RESET" and plain
        // "reset" are refused. Every event, matched or not, is marked processed.
        // EGCEC_LevelComplete neither skips nor resets.
        auto e = Command(c.isString, c.command, c.text);
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(WidthsOf(*g, T), c.skips ? (Widths{96, 64}) : Widths{});
        // The start holds 64 and the middle 96. A skip moves both to the target. A reset gathers
        // both on the start, widest first. Anything else leaves the 64 where it was.
        EXPECT_EQ(WidthsOf(*g, kHanoiStart), c.resets ? (Widths{96, 64}) : (c.skips ? Widths{} : Widths{64}));
        // Solved, the same command changes nothing (and is still taken).
        g->SkipGame();
        auto again = Command(c.isString, c.command, c.text);
        g->OnEvent(again.Get());
        EXPECT_TRUE(again->IsProcessed());
        EXPECT_TRUE(g->IsSolved());
        EXPECT_EQ(WidthsOf(*g, T), (Widths{96, 64}));
    }
}

TEST_F(HanoiTower, TheEditorTableAndTheRingPicture)
{
    auto g = Towers({});
    // 36 shared parameters are followed by the tower's own 16. Index 36 + 13 is the init button.
    EXPECT_EQ(g->GetParamCount(), 36 + 16);
    EXPECT_EQ(std::u16string(g->GetParamName(36 + 13)), u"m_btnInit");
    // The target tower takes appended elements, which come back at index 0, but refuses an insert.
    EXPECT_EQ(g->AddArrayElement(u"m_arrTowerTarget"), 0);
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrTowerTarget", 0));
    CEditParamValue v;
    v.SetBool(false);
    // Setting the skip button's parameter acts as a press, whatever the bool.
    EXPECT_TRUE(g->SetParamValue(u"m_btnSkip", v));
    EXPECT_TRUE(g->IsSolved());
    auto ring = CRefPtr<Ring>::Adopt(new Ring());
    EXPECT_EQ(ring->GetParamCount(), 6);
    auto pic = Square(24);
    v.SetObject(pic.Get());
    // Setting the normal picture sizes the ring from it: Square(24) gives 48 x 48. The over
    // picture set next leaves the 10 x 10 size alone.
    ASSERT_TRUE(ring->SetParamValue(u"m_pNorm", v));
    EXPECT_FLOAT_EQ(ring->m_vRingSize.x, 48.0f);
    EXPECT_FLOAT_EQ(ring->m_vRingSize.y, 48.0f);
    ring->m_vRingSize = {10, 10};
    ASSERT_TRUE(ring->SetParamValue(u"m_pOver", v));
    EXPECT_FLOAT_EQ(ring->m_vRingSize.x, 10.0f);
    EXPECT_EQ(ring->GetParamEditFlags(u"m_pOver"), 0x300);
}

// ---- record

std::string RingBytes(float x, float y, float w, float h, bool over)
{
    // One ring as the writer emits it: an int 1, centre x and y, width and height, the lit byte,
    // then two zero ints.
    return I32(1) + F32(x) + F32(y) + F32(w) + F32(h) + Byte(over ? 1 : 0) + I32(0) + I32(0);
}

std::string HanoiPart(int32_t source)
{
    // After the name, position, game rectangle and move sound come the three tower rectangles.
    // Then an int 1, the drag source and the held ring. Last come the tower counts: two rings on
    // the start, none on the middle or target.
    return I32(1) + Str(u"hn") + Vec3(5, 6, 7) + Rect(-256, -256, 256, 256, 0) + Byte(0) + Str(u"put") + Str(u"") +
           Rect(-192, -128, -64, 128, 0) + Rect(-64, -128, 64, 128, 0) + Rect(64, -128, 192, 128, 0) + I32(1) +
           I32(source) + RingBytes(40, 30, 32, 20, true) + I32(2) + RingBytes(-128, 118, 96, 20, false) +
           RingBytes(-128, 98, 64, 20, false) + I32(0) + I32(0);
}

TEST_F(HanoiTower, TheRecordWithARingInTheHandIsTheHandWrittenBytes)
{
    auto g = Towers({96, 64, 32});
    g->SetName(u"hn");
    g->m_vPos = {5, 6, 7};
    g->m_strMoveSndFilename.Assign(u"put");
    // The press at local (-128, 78) takes the top 32. The move to (45, 36) is local (40, 30), the
    // held centre written in HanoiPart.
    g->OnMouseLBtnDown(5 - 128, 6 + 78, 1);
    g->OnMouseMove(45, 36, 1);
    const std::string golden = BasePart(LOTID_GameHanoiTower) + HanoiPart(0);
    EXPECT_EQ(WriteWhole(*g), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* r = dynamic_cast<Hanoi*>(read.Get());
    ASSERT_NE(r, nullptr);
    // Nothing of the record is left unread.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(WriteWhole(*r), golden);
    // The ring stays in the hand until the drop; then the game goes on.
    ASSERT_NE(r->GetDraggedRing(), nullptr);
    r->OnMouseLBtnUp(0, 0, 0);  // its centre (40, 30) lies on the middle tower
    EXPECT_EQ(WidthsOf(*r, M), (Widths{32}));
    EXPECT_EQ(WidthsOf(*r, kHanoiStart), (Widths{96, 64}));
}

TEST_F(HanoiTower, AHeldRingFromNoTowerIsLetGo)
{
    // Source 7 names no tower.
    auto read = ReadWhole(BasePart(LOTID_GameHanoiTower) + HanoiPart(7));
    auto* g = dynamic_cast<Hanoi*>(read.Get());
    ASSERT_NE(g, nullptr);
    // Letting go puts the held 32 on no tower: the start keeps only its two rings.
    g->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(g->GetDraggedRing(), nullptr);
    EXPECT_EQ(WidthsOf(*g, kHanoiStart), (Widths{96, 64}));
    EXPECT_EQ(g->Tower(M).GetCount() + g->Tower(T).GetCount(), 0);
}

TEST_F(HanoiTower, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlays)
{
    for (const auto& v : qxtest::Damaged(BasePart(LOTID_GameHanoiTower) + HanoiPart(1))) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<Hanoi*>(read.Get());
        // A damaged copy may fail to read. One that reads must survive a release, moves round all
        // three towers, a leave, a reset and a skip, and still write.
        if (!g)
            continue;
        g->OnMouseLBtnUp(0, 0, 0);
        for (int32_t t = 0; t < 3; ++t)
            Move(*g, t, (t + 1) % 3);
        g->OnMouseLeave(0, 0, 0);
        g->ResetGame();
        g->SkipGame();
        EXPECT_TRUE(g->IsSolved());
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
