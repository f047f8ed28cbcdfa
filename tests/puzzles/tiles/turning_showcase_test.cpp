// The turning showcase played as a player plays it: every puzzle starts
// mixed and drawn; the two rings are turned with their buttons, the blocks,
// the hexagon (one press slid to another ball), the rotating groups and the
// ring of eight with clicks, all through the level, with a save and a reload
// in the middle, until the level completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <vector>

#include "puzzles/tiles/game_eight.h"
#include "puzzles/tiles/rotate_rect.h"
#include "puzzles/tiles/rotate_rect_ext.h"
#include "puzzles/tiles/rotta_balls.h"
#include "puzzles/tiles/triple_rect_rotate.h"
#include "support/puzzle_showcase.h"
#include "turning_support.h"

using namespace QX20;

namespace {

using Values = std::vector<int32_t>;

// The turns, each a cycle of cells forward, that took the goal to the board:
// a search over every sequence of at most depth turns (the showcase's
// shuffles are two turns long).
std::vector<int32_t> FindScramble(const Values& goal, const Values& board, const std::vector<std::vector<int32_t>>& turns,
                                  bool forward, int depth)
{
    std::vector<int32_t> path;
    // Depth-limited search that returns true as soon as v equals board and false once no turns are
    // left. Each turn is applied to a copy, so v stays intact for the sibling branches.
    std::function<bool(const Values&, int)> search = [&](const Values& v, int left) {
        if (v == board)
            return true;
        if (left == 0)
            return false;
        for (size_t t = 0; t < turns.size(); ++t) {
            Values u = v;
            const auto& c = turns[t];
            const size_t k = c.size();
            for (size_t i = 0; i < k; ++i) {
                // Forward moves each value one step along the cycle, and backward moves it one
                // step against it. For cycle {3, 4, 8, 7}, forward sets u[4] from v[3] and
                // backward sets u[3] from v[4].
                const size_t to = forward ? (i + 1) % k : i, from = forward ? i : (i + 1) % k;
                u[static_cast<size_t>(c[to])] = v[static_cast<size_t>(c[from])];
            }
            // The shared path gets the turn pushed before descending and popped on backtrack, so
            // on success it holds the whole sequence from goal to board.
            path.push_back(static_cast<int32_t>(t));
            if (search(u, left - 1))
                return true;
            path.pop_back();
        }
        return false;
    };
    // Raising the limit one step at a time returns a shortest sequence. At d = 0 only goal ==
    // board is tested, which gives an empty path.
    for (int d = 0; d <= depth; ++d) {
        path.clear();
        if (search(goal, d))
            return path;
    }
    // {-1} marks "nothing within depth", kept apart from the empty path that means the board
    // already equals the goal.
    return {-1};
}

class TurningShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_turning"));
    }

    // The turns that bring ring 1 home, by a breadth-first search over
    // the four turns (turn numbers 1..4).
    std::vector<int32_t> RingTurns()
    {
        auto* g = FindAs<CGGameEightLevelObject>(u"two_rings");
        using State = std::pair<Values, Values>;
        // The intersection positions use the same index in both rings.
        const auto a = static_cast<size_t>(g->m_nIntersectID1), b = static_cast<size_t>(g->m_nIntersectID2);
        // Maps each reached state to its predecessor and the turn that reached it. The start maps
        // to itself with turn 0.
        std::map<State, std::pair<State, int32_t>> from;
        std::queue<State> open;
        const State start{g->GetCircle1(), g->GetCircle2()};
        from[start] = {start, 0};
        open.push(start);
        State found = start;
        while (!open.empty()) {
            State s = open.front();
            open.pop();
            // A state is home when every entry of ring 1 is 0. Because the search is
            // breadth-first, the first such state dequeued is a nearest one.
            if (std::count(s.first.begin(), s.first.end(), 0) == static_cast<long>(s.first.size())) {
                found = s;
                break;
            }
            for (int32_t t = 1; t <= 4; ++t) {
                State n = s;
                Values& ring = t <= 2 ? n.first : n.second;
                // Turns 1 and 4 rotate the reversed range, moving the last value to the front, so
                // {1,2,3} becomes {3,1,2}. Turns 2 and 3 move the first value to the back, giving
                // {2,3,1}.
                const bool lastToFront = t == 1 || t == 4;
                if (lastToFront)
                    std::rotate(ring.rbegin(), ring.rbegin() + 1, ring.rend());
                else
                    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
                Values& other = t <= 2 ? n.second : n.first;
                // The turned ring's values at the two shared positions are copied into the other
                // ring, so both rings agree on the balls they share.
                other[a] = ring[a];
                other[b] = ring[b];
                // emplace inserts only unseen states, so each state is queued once and keeps its
                // first, shortest predecessor.
                if (from.emplace(n, std::pair{s, t}).second)
                    open.push(n);
            }
        }
        std::vector<int32_t> turns;
        // Walks predecessors back to the start, collecting turns last-first, hence the reverse. If
        // no home state was reached, found stays at start and the list comes back empty.
        for (State s = found; s != start; s = from[s].first)
            turns.push_back(from[s].second);
        std::reverse(turns.begin(), turns.end());
        return turns;
    }

    void PressRingButton(int32_t turn)
    {
        static const char16_t* const kButtons[] = {u"btn_circle1_left", u"btn_circle1_right", u"btn_circle2_left",
                                                   u"btn_circle2_right"};
        // Turn numbers 1..4 index the table from 0. Turns 1 and 2 are ring 1's left and right
        // buttons, and 3 and 4 are ring 2's.
        auto button = Find(kButtons[turn - 1]);
        ASSERT_TRUE(button);
        const CGVector3 at = button->GetPosition();
        Click(at.x, at.y);
        Tick(40);
    }

    // Brings a block puzzle home with clicks at its blocks' top-left cells.
    void SolveBlocks(const char16_t* name, bool checkerboard)
    {
        auto* g = FindAs<CGGameRotateRectBase>(name);
        ASSERT_NE(g, nullptr);
        const int32_t cols = g->m_nCols;
        std::vector<int32_t> blocks;
        std::vector<std::vector<int32_t>> cycles;
        for (int32_t b = 0; b < g->m_nRows * cols; ++b) {
            if (g->IsTurningBlock(b)) {
                blocks.push_back(b);
                // Each turning block is the 2x2 square with b at its top-left, listed clockwise.
                // With 5 columns, b = 6 gives {6, 7, 12, 11}.
                cycles.push_back({b, b + 1, b + cols + 1, b + cols});
            }
        }
        Values goal(g->GetTiles().size());
        for (size_t i = 0; i < goal.size(); ++i)
            goal[i] = static_cast<int32_t>(i);
        // The checkerboard shuffles clockwise (three clicks undo a turn), the
        // simple puzzle counter-clockwise (one click undoes it).
        const std::vector<int32_t> scramble = FindScramble(goal, g->GetTiles(), cycles, checkerboard, 2);
        // An empty scramble means the board is already home, while {-1} means nothing was found
        // within two turns.
        ASSERT_TRUE(scramble.empty() || scramble[0] >= 0) << "not three turns from home";
        const CGBoardGrid grid = g->Grid();
        // Replays the scramble last turn first, since the most recent turn has to be undone before
        // the earlier one.
        for (auto it = scramble.rbegin(); it != scramble.rend(); ++it) {
            const int32_t tl = blocks[static_cast<size_t>(*it)];
            const CGRect cell = grid.CellRect(tl);
            for (int k = 0; k < (checkerboard ? 3 : 1); ++k) {
                // The click lands 0.9 of a cell across and down from the top-left cell's corner,
                // near the corner that cell shares with the other three.
                Click(cell.left + 0.9f * grid.fCellWidth, cell.top + 0.9f * grid.fCellHeight);
                Tick(40);
            }
        }
        EXPECT_EQ(FindAs<CGGameRotateRectBase>(name)->GetMisplacedCount(), 0);
    }

    // Two clicks undo the hexagon's two stored turns; the first press lands
    // on another ball and slides to the one it turns with the button held.
    void SolveHexagon()
    {
        auto* g = FindAs<CGGameRottaBallsLevelObject>(u"hexagon");
        ASSERT_NE(g, nullptr);
        const int32_t n = g->m_nCenterRowBallsCount;
        std::vector<std::pair<int32_t, int32_t>> centres;
        std::vector<std::vector<int32_t>> cycles;
        for (int32_t r = 0; r < n; ++r) {
            for (int32_t c = 0; c < n; ++c) {
                // Cells are numbered r * n + c over an n x n square. Only on-board cells that a
                // ring can turn around get a cycle, and centres and cycles stay index-aligned, so
                // a scramble index finds its centre.
                if (!g->IsOnBoard(r * n + c) || !g->CanRotateAround(r, c, false))
                    continue;
                int32_t ring[6];
                g->RingCells(r, c, ring);
                centres.push_back({r, c});
                cycles.push_back(std::vector<int32_t>(ring, ring + 6));
            }
        }
        // The solution as the showcase stores it: two rows of red, one of
        // yellow, two of blue; cells beside the hexagon never change.
        Values goal = g->Colors();
        for (int32_t i = 0; i < n * n; ++i)
            if (g->IsOnBoard(i))
                goal[static_cast<size_t>(i)] = i / n < 2 ? 0 : (i / n == 2 ? 1 : 2);
        const std::vector<int32_t> scramble = FindScramble(goal, g->Colors(), cycles, false, 2);
        // Exactly two turns are required, because the first replayed press is the slid one and the
        // second is a plain click. A result of {-1} has size one, so it fails here as well.
        ASSERT_TRUE(scramble.size() == 2 && scramble[0] >= 0) << "not three turns from home";
        auto at = [&](int32_t r, int32_t c) {
            // A ball's point is the hexagon's origin plus that cell's home position.
            const CGVector2 o = g->Origin(), h = g->Cell(r * n + c)->m_vHomePos;
            return CGVector2{o.x + h.x, o.y + h.y};
        };
        bool slid = false;
        for (auto it = scramble.rbegin(); it != scramble.rend(); ++it) {
            const auto [r, c] = centres[static_cast<size_t>(*it)];
            const CGVector2 p = at(r, c);
            if (!slid) {
                // The press starts on centre 0, or on centre 1 when the turn is around centre 0,
                // so it always begins on a different ball than the one it is released on.
                const auto [or_, oc] = centres[static_cast<size_t>(*it == 0 ? 1 : 0)];
                const CGVector2 other = at(or_, oc);
                // Hovers, presses with the third argument 1, moves to the target while still held,
                // then releases there with 0.
                m_level->OnMouseMove(other.x, other.y, 0);
                m_level->OnMouseLBtnDown(other.x, other.y, 1);
                m_level->OnMouseMove(p.x, p.y, 1);
                m_level->OnMouseLBtnUp(p.x, p.y, 0);
                slid = true;
            } else {
                Click(p.x, p.y);
            }
            Tick(40);
        }
        EXPECT_TRUE(FindAs<CGGameRottaBallsLevelObject>(u"hexagon")->IsSolved());
    }

    void SolveGroups()
    {
        auto* g = FindAs<CGGameRotateRectExtLevelObject>(u"groups");
        ASSERT_NE(g, nullptr);
        // Five presses from each end of the two-sided search allow up to ten in all. An empty
        // list, meaning the groups are already solved, is refused.
        const std::vector<int32_t> presses = turningtest::SolvingPresses(g->Slots(), 5);
        ASSERT_FALSE(presses.empty());
        ASSERT_GE(presses[0], 0) << "no solution within 10 presses";
        for (int32_t b : presses) {
            const CGRect& rc = g->ButtonRect(b);
            Click(g->m_vPos.x + (rc.left + rc.right) / 2, g->m_vPos.y + (rc.top + rc.bottom) / 2);
            Tick(40);
        }
        EXPECT_TRUE(FindAs<CGGameRotateRectExtLevelObject>(u"groups")->IsSolved());
    }

    void SolveRingOfEight()
    {
        auto* g = FindAs<CGGameTripleRectRotateLevelObject>(u"ring_of_eight");
        ASSERT_NE(g, nullptr);
        const int32_t w = g->m_nCols;
        std::vector<std::pair<int32_t, int32_t>> centres;
        std::vector<std::vector<int32_t>> cycles;
        // Only interior cells can be centres, since each needs all eight neighbours. On a 4 x 4
        // board that leaves (1,1), (1,2), (2,1) and (2,2).
        for (int32_t r = 1; r < g->m_nRows - 1; ++r) {
            for (int32_t c = 1; c < w - 1; ++c) {
                const int32_t m = r * w + c;
                centres.push_back({r, c});
                // Neighbours are listed clockwise from the cell above: up, up-right, right,
                // down-right, down, down-left, left, up-left.
                cycles.push_back({m - w, m - w + 1, m + 1, m + w + 1, m + w, m + w - 1, m - 1, m - w - 1});
            }
        }
        // The solution as the showcase stores it: one kind per quadrant.
        Values goal(16);
        for (int32_t i = 0; i < 16; ++i)
            goal[static_cast<size_t>(i)] = (i / 8) * 2 + (i % 4) / 2;
        const std::vector<int32_t> scramble = FindScramble(goal, g->Kinds(), cycles, false, 3);
        ASSERT_TRUE(scramble.empty() || scramble[0] >= 0) << "not three turns from home";
        const CGBoardGrid grid = g->Grid();
        for (auto it = scramble.rbegin(); it != scramble.rend(); ++it) {
            const auto [r, c] = centres[static_cast<size_t>(*it)];
            const CGVector2 at = grid.CellCentre(r * w + c);
            // Grid cell centres are offset by m_vPos to give the click point.
            Click(g->m_vPos.x + at.x, g->m_vPos.y + at.y);
            Tick(40);
        }
        EXPECT_TRUE(FindAs<CGGameTripleRectRotateLevelObject>(u"ring_of_eight")->IsSolved());
    }
};

} // namespace

TEST_F(TurningShowcase, EveryPuzzleStartsMixedAndDrawn)
{
    auto* rings = FindAs<CGGameEightLevelObject>(u"two_rings");
    ASSERT_NE(rings, nullptr);
    // Six home balls is what the solved rings reach later, so fewer shows the shuffle moved some
    // away.
    EXPECT_LT(rings->GetHomeBallCount(), 6);
    ASSERT_NE(rings->PeekTexture(), nullptr);
    for (const char16_t* name : {u"blocks_checker", u"blocks_simple"}) {
        auto* g = FindAs<CGGameRotateRectBase>(name);
        ASSERT_NE(g, nullptr);
        EXPECT_GE(g->GetMisplacedCount(), 1);
        ASSERT_NE(g->PeekGameTexture(), nullptr);
    }
    auto* eight = FindAs<CGGameTripleRectRotateLevelObject>(u"ring_of_eight");
    ASSERT_NE(eight, nullptr);
    EXPECT_FALSE(eight->IsSolved());
    auto* hexagon = FindAs<CGGameRottaBallsLevelObject>(u"hexagon");
    ASSERT_NE(hexagon, nullptr);
    EXPECT_FALSE(hexagon->IsSolved());
    EXPECT_EQ(hexagon->OnBoardCount(), 19);
    auto* groups = FindAs<CGGameRotateRectExtLevelObject>(u"groups");
    ASSERT_NE(groups, nullptr);
    EXPECT_FALSE(groups->CheckSolved());
    EXPECT_EQ(groups->m_arrElements.GetCount(), 16);
    // Each puzzle must cover more than 2000 pixels, so a puzzle that draws nothing fails.
    for (const char16_t* name : {u"two_rings", u"blocks_checker", u"blocks_simple", u"hexagon", u"groups", u"ring_of_eight"})
        EXPECT_GT(PixelsDrawnBy(name), 2000) << "nothing drawn by one of the puzzles";
}

TEST_F(TurningShowcase, TheRingsHexagonAndRingOfEightShowTheirGoals)
{
    ExpectGoalsBeside({{u"two_rings_goal", u"two_rings", 40.0f},
                       {u"hexagon_goal", u"hexagon", 0.0f},
                       {u"ring_of_eight_goal", u"ring_of_eight", 40.0f},
                       {u"two_rings_goal_label", u"two_rings_goal", 12.0f},
                       {u"hexagon_goal_label", u"hexagon_goal", 12.0f},
                       {u"ring_of_eight_goal_label", u"ring_of_eight_goal", 12.0f}});
    // The hexagon's small picture by rows, top to bottom: the colours the
    // solved board holds, red over yellow over blue.
    auto goal = Find(u"hexagon_goal");
    ASSERT_TRUE(goal);
    CGRect rc;
    ASSERT_TRUE(goal->GetBoundingRect(rc, true));
    DrawFrame();
    const float side = rc.right - rc.left;
    auto ballAt = [&](float row) {
        // Samples the centre column at (10 + 11 * row) / 64 of the side from the top. With a side
        // of 64, rows 0, 2 and 4 sit 10, 32 and 54 pixels down.
        return BackPixel(static_cast<int>(rc.left + side / 2), static_cast<int>(rc.top + side * (10.0f + 11.0f * row) / 64.0f));
    };
    const uint32_t top = ballAt(0), middle = ballAt(2), bottom = ballAt(4);
    // Pixels are read as ARGB, with bits 16..23 red, 8..15 green and 0..7 blue. Each expected
    // colour must beat the competing channel by more than 80.
    EXPECT_GT(top >> 16 & 0xFF, (top & 0xFF) + 80) << std::hex << top;         // red
    EXPECT_GT(middle >> 8 & 0xFF, (middle & 0xFF) + 80) << std::hex << middle;  // yellow
    EXPECT_GT(bottom & 0xFF, (bottom >> 16 & 0xFF) + 80) << std::hex << bottom; // blue
}

TEST_F(TurningShowcase, SolvingEveryPuzzleThroughTheLevelCompletesItAcrossASaveAndReload)
{
    const std::vector<int32_t> turns = RingTurns();
    ASSERT_FALSE(turns.empty());
    // With five turns, two are pressed before the save and three after it.
    const size_t half = turns.size() / 2;
    for (size_t i = 0; i < half; ++i)
        PressRingButton(turns[i]);

    // A saved game resumes the same rings, without a new shuffle.
    const Values before = FindAs<CGGameEightLevelObject>(u"two_rings")->GetCircle1();
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(FindAs<CGGameEightLevelObject>(u"two_rings")->GetCircle1(), before);
    for (size_t i = half; i < turns.size(); ++i)
        PressRingButton(turns[i]);
    EXPECT_EQ(FindAs<CGGameEightLevelObject>(u"two_rings")->GetHomeBallCount(), 6);
    // Solving the rings alone must not complete the level.
    EXPECT_FALSE(IsComplete());

    SolveBlocks(u"blocks_checker", true);
    SolveBlocks(u"blocks_simple", false);
    SolveHexagon();
    SolveGroups();
    // With only the ring of eight left unsolved the level is still open, so completion needs that
    // last puzzle too.
    EXPECT_FALSE(IsComplete());
    SolveRingOfEight();
    // Sixty more ticks pass before the completed count is read.
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
}
