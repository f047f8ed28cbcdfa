// The two-ring ball puzzle: turns as the level's buttons send them, the
// home count, the shuffle, rings that cannot share two balls, and its record
// in every version.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <vector>

#include "core/crt.h"
#include "puzzles/tiles/game_eight.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Ring = std::vector<int32_t>;
using Eight = Counting<CGGameEightLevelObject>;

// Builds a counted puzzle of n balls per ring sharing balls id1 and id2, each ring of radius 100
// with ring 1 centred on (200, 200) and a 20 by 20 ball. The defaults give the ten-ball rings
// sharing balls 1 and 5 that most tests use.
CRefPtr<Eight> EightRings(int32_t n = 10, int32_t id1 = 1, int32_t id2 = 5)
{
    auto g = MakeCounting<CGGameEightLevelObject>();
    g->m_nBallsCount = n;
    g->m_nIntersectID1 = id1;
    g->m_nIntersectID2 = id2;
    g->m_fCircleRad = 100;
    g->m_vCircle1Pos = {200, 200, 0};
    g->m_rcBall.Set(-10, -10, 10, 10, 0);
    return g;
}

// Lets the shown turns run out.
void EightSettle(CGLevelObject& g)
{
    // The stamp is static, so every call hands Update a later time stamp than the last, even
    // across puzzles. Three one-second updates let a shown turn, or a queued second step, run out.
    static int32_t stamp = 2000;
    for (int i = 0; i < 3; ++i)
        g.Update(++stamp, 1.0f);
}

class GameEight : public TurningTest {};

TEST_F(GameEight, TurnsMoveBallsCountHomeAndSignalAsTheButtonsSendThem)
{
    // The loop below compares this marker by address, not by content, so it stands for a pause
    // between words and is never sent.
    constexpr const char16_t* kSettle = u"";
    const Ring solved1(10, 0);
    const struct {
        const char* what;
        std::vector<const char16_t*> words;  // from the solved rings, unsignalled; kSettle lets a turn end
        Ring ring1;
        int32_t home, state, signals, steps;
    } cases[] = {
        {"skip", {u"skip_btn"}, solved1, 10, 0, 1, 0},
        {"a ring 2 turn brings two second-colour balls onto ring 1",
         {u"circle2_left"}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, 8, 3, 0, 1},
        {"the turn back once shown restores and signals",
         {u"circle2_left", kSettle, u"circle2_right"}, solved1, 10, 4, 1, 1},
        {"the opposite turn while one is shown is refused",
         {u"circle2_left", u"circle2_right"}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, 8, 3, 0, 1},
        {"the same turn again queues a second step",
         {u"circle2_left", u"circle2_left"}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, 8, 3, 0, 2},
        {"ring 1 turns never signal, even with ring 1 all home",
         {u"circle1_left", kSettle, u"circle1_right", kSettle, u"circle1_right"}, solved1, 10, 2, 0, 1},
        {"words out of case and unknown words do nothing", {u"CIRCLE2_LEFT", u"reset"}, solved1, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = EightRings();
        // Ring 1 is solved and ring 2 is all second-colour balls except at the shared ids 1 and 5,
        // where it must agree with ring 1; the home count is given as 10 to match.
        g->SetRings(solved1, {1, 0, 1, 1, 1, 0, 1, 1, 1, 1}, 10);
        for (const char16_t* w : c.words) {
            // A pointer comparison: only the kSettle entry settles, and every other word must be
            // taken by SendWord.
            if (w == kSettle)
                EightSettle(*g);
            else
                EXPECT_TRUE(SendWord(*g, w));
        }
        EXPECT_EQ(g->GetCircle1(), c.ring1);
        EXPECT_EQ(g->GetHomeBallCount(), c.home);
        EXPECT_EQ(g->GetTurnState(), c.state);
        EXPECT_EQ(g->m_nSolvedSignals, c.signals);
        // One step turns a ten-ball ring by a tenth of a circle. Two queued steps expect 2 × 2π/10
        // ≈ 1.2566, and the skip and refused-word cases expect 0.
        EXPECT_NEAR(g->GetTurnAngle(), static_cast<float>(c.steps) * 2.0f * 3.14159265f / 10.0f, 1e-4f);
    }
}

TEST_F(GameEight, AShownStepTakesHalfASecond)
{
    auto g = EightRings();
    g->SkipGame();
    ASSERT_TRUE(g->Turn(CGGameEightLevelObject::kCircle1Left));
    int32_t stamp = 1;
    // 29 frames of 1/60 s come to about 0.483 s, just short of the half second, so the turn must
    // still be shown.
    for (int i = 0; i < 29; ++i)
        g->Update(++stamp, 1.0f / 60.0f);
    EXPECT_EQ(g->GetTurnState(), CGGameEightLevelObject::kCircle1Left);
    // Half a second, then the update after the angle runs out ends the turn
    // (rounding may leave the last step a hair above 0).
    for (int i = 0; i < 3; ++i)
        g->Update(++stamp, 1.0f / 60.0f);
    // Three more frames bring the total to about 0.533 s, past the half second, so the turn has
    // ended.
    EXPECT_EQ(g->GetTurnState(), CGGameEightLevelObject::kIdle);
    EXPECT_EQ(g->GetTurnAngle(), 0.0f);
}

TEST_F(GameEight, TheHomeCountFollowsRingOneThroughAnySequence)
{
    // Each seed drives 200 random steps. Picks 0 to 3 are the four turns, numbered from
    // kCircle1Left. Pick 4 settles. Skips and shuffles happen only on steps divisible by 50 or 60,
    // so most steps are turns and settles.
    for (uint32_t seed : {3u, 17u, 101u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto g = EightRings();
        g->Reset();
        // A reset shuffles, so the ten balls never all start at home.
        EXPECT_LT(g->GetHomeBallCount(), 10);
        for (int i = 0; i < 200; ++i) {
            const int pick = Random() % 7;
            if (pick < 4)
                g->Turn(CGGameEightLevelObject::kCircle1Left + pick);
            else if (pick == 4)
                EightSettle(*g);
            else if (pick == 5 && i % 50 == 0)
                g->SkipGame();
            else if (i % 60 == 0)
                g->Shuffle();
            // The running home count must equal a fresh recount after every kind of step.
            ASSERT_EQ(g->GetHomeBallCount(), g->CountHomeBalls()) << "after step " << i;
            // The shared balls are one ball on both rings.
            ASSERT_EQ(g->GetCircle1()[1], g->GetCircle2()[1]);
            ASSERT_EQ(g->GetCircle1()[5], g->GetCircle2()[5]);
        }
    }
}

// The last value to the front (forward) or the first to the end.
void Roll(Ring& r, bool forward)
{
    // Forward rotates the reverse range, moving the last value to the front. For example, {0, 1,
    // 2} becomes {2, 0, 1}; backward gives {1, 2, 0}.
    if (forward)
        std::rotate(r.rbegin(), r.rbegin() + 1, r.rend());
    else
        std::rotate(r.begin(), r.begin() + 1, r.end());
}

// Every position the four turns reach from (ring1, ring2), by breadth-first search.
std::set<std::pair<Ring, Ring>> EightReachable(const Ring& r1, const Ring& r2, size_t a, size_t b)
{
    // The start is marked seen before the search, so each pair of rings is queued at most once.
    // With six two-colour balls per ring the set stays small and the search ends.
    std::set<std::pair<Ring, Ring>> seen{{r1, r2}};
    std::queue<std::pair<Ring, Ring>> open;
    open.push({r1, r2});
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop();
        // Turns 0 and 1 roll ring 1 and copy its shared balls a and b into ring 2. Turns 2 and 3
        // roll ring 2 and copy the other way, so a shared ball stays one ball on both rings.
        for (int t = 0; t < 4; ++t) {
            Ring u = x, v = y;
            if (t < 2) {
                Roll(u, t == 0);
                v[a] = u[a];
                v[b] = u[b];
            } else {
                Roll(v, t == 3);
                u[a] = v[a];
                u[b] = v[b];
            }
            if (seen.insert({u, v}).second)
                open.push({u, v});
        }
    }
    return seen;
}

TEST_F(GameEight, SeededShufflesAreMixedAndSolvableAndPlaceRingTwo)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        // Six balls sharing 0 and 2 keep the breadth-first search below small enough to run for
        // all 30 seeds.
        auto g = EightRings(6, 0, 2);
        g->Reset();
        ASSERT_EQ(g->GetCircle1().size(), 6u);
        EXPECT_LT(g->GetHomeBallCount(), 6);
        EXPECT_EQ(g->GetHomeBallCount(), g->CountHomeBalls());
        EXPECT_EQ(g->m_nSolvedSignals, 0);
        const auto reach = EightReachable(g->GetCircle1(), g->GetCircle2(), 0, 2);
        // A shuffle counts as solvable if some reachable position has all six ring 1 balls in the
        // first colour, 0.
        const bool solvable = std::any_of(reach.begin(), reach.end(), [](const auto& p) {
            return std::count(p.first.begin(), p.first.end(), 0) == 6;
        });
        EXPECT_TRUE(solvable);
    }
    // Ring 2's centre mirrors ring 1's across the line of the shared balls,
    // and its shared balls sit on ring 1's.
    auto g = EightRings();
    g->Shuffle();
    // The shared balls sit at the same distance from ring 1's centre. So mirroring that centre
    // across their chord gives centre + p1 + p2. For example, offsets (100, 0) and (0, 100) would
    // put ring 2's centre at (300, 300).
    const CGVector2 p1 = g->SharedOffset(1), p2 = g->SharedOffset(5);
    EXPECT_NEAR(g->GetCircle2Pos().x, 200 + p1.x + p2.x, 1e-3f);
    EXPECT_NEAR(g->GetCircle2Pos().y, 200 + p1.y + p2.y, 1e-3f);
    for (int32_t id : {1, 5}) {
        EXPECT_NEAR(g->BallPos(2, id).x, g->BallPos(1, id).x, 1e-3f) << id;
        EXPECT_NEAR(g->BallPos(2, id).y, g->BallPos(1, id).y, 1e-3f) << id;
    }
}

TEST_F(GameEight, RingsThatCannotShareTwoBallsAreInert)
{
    const struct {
        const char* what;
        int32_t n, id1, id2;
    } cases[] = {
        {"no balls", 0, 1, 5},         {"two balls", 2, 0, 1},        {"the same shared ball", 10, 3, 3},
        {"a shared ball past the ring", 10, 1, 10}, {"a negative shared ball", 10, -1, 5},
        {"more balls than a ring may hold", CGGameEightLevelObject::kMaxBallsCount + 1, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = EightRings(c.n, c.id1, c.id2);
        EXPECT_FALSE(g->IsPlayable());
        // Reset must return even for a count above kMaxBallsCount or of zero, and it leaves ring 1
        // empty.
        g->Reset();  // returns, whatever n is
        EXPECT_TRUE(g->GetCircle1().empty());
        // The words are still taken even though nothing can turn.
        for (const char16_t* w : {u"circle1_left", u"circle2_right"})
            EXPECT_TRUE(SendWord(*g, w));
        EXPECT_EQ(g->GetTurnState(), 0);
        EXPECT_EQ(g->m_nSolvedSignals, 0);
    }
}

// ---- record

// The record of four balls sharing 0 and 2, one ring 2 turn being shown.
std::string EightPart(int32_t version, float ring2X = 150, float angle = 0.25f)
{
    // Version, name and position come first. Version 2 adds scale and angle. The fields every
    // version holds follow: texture, ball rect, ring 1 centre, four balls, radius 50, shared balls
    // 0 and 2. Version 4 adds the ball count and both rings {0, 1, 0, 0}. Version 3 adds two 3s
    // (the home count and the turn state), ring 2's centre and the angle.
    std::string s = I32(version) + Str(u"g8") + Vec3(1, 2, 3);
    if (version >= 2)
        s += Vec3(2, 2, 1) + F32(0.5f);
    s += Str(u"balls.png") + Rect(-8, -8, 8, 8, 0) + Vec3(100, 100, 0) + I32(4) + F32(50) + I32(0) + I32(2);
    if (version >= 4)
        s += I32(4) + I32(0) + I32(1) + I32(0) + I32(0) + I32(0) + I32(1) + I32(0) + I32(0);
    if (version >= 3)
        s += I32(3) + I32(3) + Vec3(ring2X, ring2X, 0) + F32(angle);
    return s;
}

TEST_F(GameEight, TheRecordIsTheHandWrittenBytesAndOlderVersionsKeepWhatTheyLack)
{
    const std::string base =
        BasePart(LOTID_GameEight, CGGameEightLevelObject::kFlags, CGGameEightLevelObject::kAvailableFlags);
    auto g = CRefPtr<CGGameEightLevelObject>::Adopt(new CGGameEightLevelObject());
    g->SetName(u"g8");
    g->m_vPos = {1, 2, 3};
    g->m_vScale = {2, 2, 1};
    g->m_fAngleZ = 0.5f;
    g->m_strTexFilename.Assign(u"balls.png");
    g->m_rcBall.Set(-8, -8, 8, 8, 0);
    g->m_vCircle1Pos = {100, 100, 0};
    g->m_nBallsCount = 4;
    g->m_fCircleRad = 50;
    g->m_nIntersectID1 = 0;
    g->m_nIntersectID2 = 2;
    g->SetRings({0, 1, 0, 0}, {0, 1, 0, 0}, 3);
    // A turn in progress is saved with the rest.
    ASSERT_TRUE(g->Turn(CGGameEightLevelObject::kCircle2Left));
    // The turn has already moved the balls. Setting the rings again puts back the position the
    // bytes hold, while the turn state and angle stay as the turn left them.
    g->SetRings({0, 1, 0, 0}, {0, 1, 0, 0}, 3);
    // The written puzzle was never shuffled, so ring 2's centre stays at 0. Its angle is one step
    // of a four-ball ring, 2π/4.
    EXPECT_EQ(WriteWhole(*g), base + EightPart(4, 0, 2.0f * 3.14159265f / 4.0f));

    const struct {
        int32_t version;
        bool scaled;
        size_t balls;
        int32_t state;
    } rows[] = {{1, false, 0, 0}, {2, true, 0, 0}, {3, true, 0, 3}, {4, true, 4, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        int64_t left = -1;
        auto read = ReadWhole(base + EightPart(row.version), &left);
        auto* e = dynamic_cast<CGGameEightLevelObject*>(read.Get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(e->m_vScale.x, row.scaled ? 2.0f : 1.0f);
        EXPECT_EQ(e->GetCircle1().size(), row.balls);
        EXPECT_EQ(e->GetTurnState(), row.state);
        EXPECT_EQ(e->m_nBallsCount, 4);
        if (row.version == 4) {
            EXPECT_EQ(e->GetCircle1(), (Ring{0, 1, 0, 0}));
            EXPECT_EQ(e->GetCircle2(), (Ring{0, 1, 0, 0}));
            EXPECT_EQ(e->GetHomeBallCount(), 3);
            EXPECT_FLOAT_EQ(e->GetTurnAngle(), 0.25f);
            // A version 4 record read back writes the same bytes.
            EXPECT_EQ(WriteWhole(*e), base + EightPart(4));
        }
    }
    std::string later = base + EightPart(4);
    // The four bytes after the base part are the version, and version 5 is refused.
    later.replace(base.size(), 4, I32(5));
    EXPECT_FALSE(ReadWhole(later));
}

TEST_F(GameEight, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid =
        BasePart(LOTID_GameEight, CGGameEightLevelObject::kFlags, CGGameEightLevelObject::kAvailableFlags) +
        EightPart(4);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameEightLevelObject*>(read.Get());
        // A damaged copy may fail to read or read as another object. Only a puzzle that reads must
        // then turn, shuffle, skip and save.
        if (!g)
            continue;
        for (int32_t t = 1; t <= 4; ++t) {
            g->Turn(t);
            EightSettle(*g);
        }
        g->Shuffle();
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
