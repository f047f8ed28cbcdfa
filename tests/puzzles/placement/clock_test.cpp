// The clock: hands dragged as a player drags them, the time check with its
// tolerance, the lock once solved, the direction the hands turn, the editor's
// time properties, the commands, and its record against golden bytes written
// by hand, the older version and damaged copies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "puzzles/placement/clock_puzzle.h"
#include "support/damaged_input.h"
#include "turned_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using C = CGGameClockLevelObject;

constexpr float kCX = 200, kCY = 200;
constexpr float kClockPi = 3.14159265f;

// The clock centred at (200, 200), depth 5, with a 300-unit active square, an
// hour hand 60 long and a minute hand 110 long, both pointing to 12.
template <class T = C>
CRefPtr<T> Clock()
{
    auto c = CRefPtr<T>::Adopt(new T());
    c->m_vPos = {kCX, kCY, 5};
    c->m_rcGame.Set(-150, -150, 150, 150, 0);
    AssignRef(c->m_pGeomArrowHour, Box(-6, -60, 6, 0).Get());
    AssignRef(c->m_pGeomArrowMin, Box(-3, -110, 3, 0).Get());
    return c;
}

// The point at a clock angle (degrees clockwise from 12) and a distance from the centre.
CGVector2 At(float degrees, float radius)
{
    const float a = degrees * kClockPi / 180.0f;
    return {kCX + radius * std::sin(a), kCY - radius * std::cos(a)};
}
// A third of a minute past minute m: closer to m than to the next minute.
CGVector2 Minute(float m) { return At((m + 1.0f / 3.0f) * 6.0f, 100); }

bool ClockSolved(const C& c) { return (c.m_nFlags & kSolvedStateBits) == kSolvedStateBits; }

// ---- dragging

struct ClockStep {
    enum Kind { Press, Move, Release, Leave } kind;
    CGVector2 at;
    uint32_t flags = 1;
};

struct DragCase {
    const char* name;
    int32_t trueHour, trueMin, epsilon;
    int32_t hour, minute;  // shown at the start
    std::vector<ClockStep> steps;
    int32_t wantHour, wantMinute, wantState;
    bool wantSolved;
    int wantTaken;  // presses and releases answered true
};

// A press on each hand: the hour hand near the centre (the minute hand lies
// under it too, but the hour hand is tested first), the minute hand beyond
// the hour hand's tip.
ClockStep HourAt(float degrees) { return {ClockStep::Press, At(degrees, 30)}; }
ClockStep MinuteAt(float degrees) { return {ClockStep::Press, At(degrees, 90)}; }
ClockStep MoveTo(CGVector2 p, uint32_t flags = 1) { return {ClockStep::Move, p, flags}; }
ClockStep Up() { return {ClockStep::Release, {kCX, kCY}, 0}; }

TEST_F(PlacementTest, ClockHandsDraggedWithTheButtonHeldShowTheTimeAndTheTrueOneSolves)
{
    const DragCase cases[] = {
        {"the hour hand carried from 12 to 1", 1, 5, 2, 0, 0, {HourAt(0), MoveTo(At(35, 80))}, 1, 0, C::kDragHour,
         false, 1},
        {"minute 02 is short of 1:05 with tolerance 2", 1, 5, 2, 1, 0, {MinuteAt(0), MoveTo(Minute(2))}, 1, 2,
         C::kDragMinute, false, 1},
        {"minute 03 solves and jumps to 1:05", 1, 5, 2, 1, 0, {MinuteAt(0), MoveTo(Minute(3))}, 1, 5, C::kDragSolved,
         true, 1},
        {"minute 05 solves", 1, 5, 2, 1, 0, {MinuteAt(0), MoveTo(Minute(5))}, 1, 5, C::kDragSolved, true, 1},
        {"minute 07 solves and jumps back to 1:05", 1, 5, 2, 1, 0, {MinuteAt(0), MoveTo(Minute(7))}, 1, 5,
         C::kDragSolved, true, 1},
        {"minute 08 is past the tolerance", 1, 5, 2, 1, 0, {MinuteAt(0), MoveTo(Minute(8))}, 1, 8, C::kDragMinute,
         false, 1},
        {"the right minute at the wrong hour", 1, 5, 2, 2, 0, {MinuteAt(0), MoveTo(Minute(5))}, 2, 5, C::kDragMinute,
         false, 1},
        {"true minute 59 does not take 00", 1, 59, 2, 1, 30, {MinuteAt(180), MoveTo(Minute(0))}, 1, 0,
         C::kDragMinute, false, 1},
        {"true minute 59 does not take 01", 1, 59, 2, 1, 30, {MinuteAt(180), MoveTo(Minute(1))}, 1, 1,
         C::kDragMinute, false, 1},
        {"true minute 59 takes 57", 1, 59, 2, 1, 30, {MinuteAt(180), MoveTo(Minute(57))}, 1, 59, C::kDragSolved, true,
         1},
        {"just past 12 shows 12", 1, 5, 2, 3, 30, {HourAt(90), MoveTo(At(0.5f, 80))}, 12, 30, C::kDragHour, false,
         1},
        {"clearly before 12 shows 11", 1, 5, 2, 3, 30, {HourAt(90), MoveTo(At(-2.0f, 80))}, 11, 30, C::kDragHour,
         false, 1},
        {"a move without the button changes nothing", 1, 5, 2, 3, 30, {HourAt(90), MoveTo(At(200, 80), 0)}, 3, 30,
         C::kDragHour, false, 1},
        {"a released hand no longer follows", 1, 5, 2, 3, 30, {HourAt(90), Up(), MoveTo(At(200, 80))}, 3, 30,
         C::kDragIdle, false, 2},
        {"leaving the clock lets go of the hand", 1, 5, 2, 3, 30,
         {HourAt(90), {ClockStep::Leave, {0, 0}, 0}, MoveTo(At(200, 80))}, 3, 30, C::kDragIdle, false, 2},
        {"a press beside both hands takes none", 1, 5, 2, 0, 0, {HourAt(180), MoveTo(At(200, 80))}, 0, 0,
         C::kDragIdle, false, 1},
        {"a solved clock refuses presses, moves and releases", 1, 5, 2, 1, 0,
         {MinuteAt(0), MoveTo(Minute(4)), HourAt(30), MoveTo(At(200, 80)), Up()}, 1, 5, C::kDragSolved, true, 1},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = Clock<Reporting<C>>();
        k->m_nTrueHour = c.trueHour;
        k->m_nTrueMin = c.trueMin;
        k->m_nTrueMinEpsilon = c.epsilon;
        k->m_nCurHour = c.hour;
        k->m_nCurMin = c.minute;
        int taken = 0;
        for (const ClockStep& s : c.steps) {
            switch (s.kind) {
            case ClockStep::Press: taken += k->OnMouseLBtnDown(s.at.x, s.at.y, 1) ? 1 : 0; break;
            case ClockStep::Move: EXPECT_FALSE(k->OnMouseMove(s.at.x, s.at.y, s.flags)); break;
            case ClockStep::Release: taken += k->OnMouseLBtnUp(s.at.x, s.at.y, 0) ? 1 : 0; break;
            case ClockStep::Leave: taken += k->OnMouseLeave(s.at.x, s.at.y, 0) ? 1 : 0; break;
            }
        }
        EXPECT_EQ(k->m_nCurHour, c.wantHour);
        EXPECT_EQ(k->m_nCurMin, c.wantMinute);
        EXPECT_EQ(k->GetDragState(), c.wantState);
        EXPECT_EQ(ClockSolved(*k), c.wantSolved);
        EXPECT_EQ(k->SolvedSignals(), c.wantSolved ? 1 : 0);
        EXPECT_EQ(taken, c.wantTaken);
        EXPECT_TRUE(k->IsUIActive());
    }
}

TEST_F(PlacementTest, ClockMinuteHandTakesTheMinuteNearestThePointer)
{
    // A player who lets go on a mark may be a pixel short of it: the hand
    // shows that minute, not the one before. Half a minute on, it moves on.
    const struct {
        const char* name;
        float minutes;  // where the pointer is, in minutes from 12
        float radius;
        int32_t want;
    } cases[] = {
        {"on the 20-minute mark", 20.0f, 90, 20},
        {"a pixel short of 20 at the hand's tip", 20.0f - 1.0f / (90 * 0.10471976f), 90, 20},
        {"a pixel past 20", 20.0f + 1.0f / (90 * 0.10471976f), 90, 20},
        {"two fifths of a minute short of 20, near the centre", 19.6f, 40, 20},
        {"two fifths of a minute past 19", 19.4f, 130, 19},
        {"a little short of 12 is 0", 59.8f, 90, 0},
        {"a little past 12 is 0", 0.2f, 90, 0},
        {"a little short of 3 is 15", 14.8f, 90, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = Clock();
        k->m_nCurHour = 9;  // no minute solves at 9
        ASSERT_TRUE(k->OnMouseLBtnDown(At(0, 90).x, At(0, 90).y, 1));
        ASSERT_EQ(k->GetDragState(), C::kDragMinute);
        const CGVector2 p = At(c.minutes * 6.0f, c.radius);
        k->OnMouseMove(p.x, p.y, 1);
        k->OnMouseLBtnUp(p.x, p.y, 0);
        EXPECT_EQ(k->m_nCurMin, c.want);
    }
    // Every mark of the face, as the face draws it, reads its own minute.
    for (int m = 0; m < 60; ++m) {
        auto k = Clock();
        k->m_nCurHour = 9;
        k->OnMouseLBtnDown(At(0, 90).x, At(0, 90).y, 1);
        const CGVector2 p = At(static_cast<float>(m) * 6.0f, 100);
        k->OnMouseMove(p.x, p.y, 1);
        EXPECT_EQ(k->m_nCurMin, m) << "the mark of minute " << m;
    }
}

TEST_F(PlacementTest, ClockHourHandLetGoOnAMarkShowsThatHour)
{
    // The hour hand keeps the last hour the pointer has passed, but a pointer
    // let go on a mark, which the screen's pixels put a little short of it,
    // shows that mark. Each case is tried at every mark of the face.
    constexpr float kDegreesPerRadian = 180.0f / kClockPi;
    const struct {
        const char* name;
        float degrees;  // from the mark, clockwise
        float radius;
        bool wantHourBefore;
    } cases[] = {
        {"on the mark", 0.0f, 80, false},
        {"a tenth of a degree short, as a pointer on the mark rounds", -0.1f, 80, false},
        {"a pixel short halfway along the hand", -1.0f / 45 * kDegreesPerRadian, 45, false},
        {"a pixel and a half short at the marks' radius", -1.5f / 80 * kDegreesPerRadian, 80, false},
        {"just past the mark", 0.5f, 80, false},
        {"nearly at the next mark", 28.0f, 80, false},
        {"two degrees short, beyond any rounding", -2.0f, 80, true},
        {"three pixels short at the hand's tip", -3.0f / 95 * kDegreesPerRadian, 95, true},
        {"a fifth of an hour short", -6.0f, 60, true},
    };
    auto dragHourTo = [](CGVector2 p) {
        auto k = Clock();
        k->m_nCurHour = 6;
        k->m_nCurMin = 30;  // no hour solves at half past
        EXPECT_TRUE(k->OnMouseLBtnDown(At(180, 30).x, At(180, 30).y, 1));
        EXPECT_EQ(k->GetDragState(), C::kDragHour);
        k->OnMouseMove(p.x, p.y, 1);
        k->OnMouseLBtnUp(p.x, p.y, 0);
        return k->m_nCurHour;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t hour = 1; hour <= 12; ++hour) {
            const int32_t want = !c.wantHourBefore ? hour : hour == 1 ? 12 : hour - 1;
            EXPECT_EQ(dragHourTo(At(static_cast<float>(hour) * 30.0f + c.degrees, c.radius)), want)
                << "at the mark of " << hour;
        }
    }
    // Each mark's point as a screen's pixel grid leaves it: the 1024 x 768
    // window's and the 1920 x 1080 full screen's (x at 240 + 1.40625 x).
    const struct {
        float scale, left;
    } screens[] = {{1.0f, 0.0f}, {1.40625f, 240.0f}};
    for (const auto& s : screens) {
        for (float radius : {30.0f, 45.0f, 60.0f, 80.0f, 95.0f}) {
            for (int32_t hour = 1; hour <= 12; ++hour) {
                const CGVector2 mark = At(static_cast<float>(hour) * 30.0f, radius);
                const CGVector2 onScreen = {(std::round(s.left + mark.x * s.scale) - s.left) / s.scale,
                                            std::round(mark.y * s.scale) / s.scale};
                EXPECT_EQ(dragHourTo(onScreen), hour)
                    << "the mark of " << hour << " at radius " << radius << ", screen scale " << s.scale;
            }
        }
    }
}

TEST_F(PlacementTest, ClockHandsTurnClockwiseOnTheScreen)
{
    // A thin hand pointing to 12; at 3 o'clock a clockwise turn points it to
    // the right of the centre, a counter-clockwise one would point it left.
    auto k = Clock();
    AssignRef(k->m_pGeomArrowHour, Box(-3, -50, 3, 0).Get());
    AssignRef(k->m_pGeomArrowMin, nullptr);
    k->m_nCurHour = 3;
    k->OnMouseLBtnDown(kCX + 30, kCY, 1);
    EXPECT_EQ(k->GetDragState(), C::kDragHour);
    k->OnMouseLBtnDown(kCX - 30, kCY, 1);
    EXPECT_EQ(k->GetDragState(), C::kDragIdle);
    k->OnMouseLBtnDown(kCX, kCY - 30, 1);
    EXPECT_EQ(k->GetDragState(), C::kDragIdle);
    // The pointer's angle runs clockwise from 3 o'clock.
    EXPECT_FLOAT_EQ(k->PointerAngle(kCX + 10, kCY), 0.0f);
    EXPECT_NEAR(k->PointerAngle(kCX, kCY + 10), kClockPi / 2, 1e-6f);
    EXPECT_NEAR(k->PointerAngle(kCX, kCY - 10), 3 * kClockPi / 2, 1e-6f);
    // The hit and depth are the active square at m_vPos.
    float z = 0;
    EXPECT_TRUE(k->HitTest(kCX + 150, kCY - 150, &z));
    EXPECT_FLOAT_EQ(z, 5.0f);
    EXPECT_FALSE(k->HitTest(kCX + 151, kCY, nullptr));
}

// ---- the editor's time properties, the skip

TEST_F(PlacementTest, ClockTimePropertiesRunTheCheckWhichSolvesOrClearsTheBits)
{
    auto k = Clock<Reporting<C>>();
    k->m_nCurHour = 2;
    k->m_nCurMin = 6;
    CEditParamValue v;
    v.SetInt(2);
    ASSERT_TRUE(k->SetParamValue(u"m_nTrueHour", v));  // 2:06 against 2:05 within 2
    EXPECT_TRUE(ClockSolved(*k));
    EXPECT_EQ(k->m_nCurMin, 5);
    EXPECT_EQ(k->GetDragState(), C::kDragSolved);
    // A wrong time takes the bits back, also on a locked clock, which stays locked.
    v.SetInt(30);
    ASSERT_TRUE(k->SetParamValue(u"m_nCurMin", v));
    EXPECT_FALSE(ClockSolved(*k));
    EXPECT_EQ(k->m_arrReports.back(), (FlagReport{0, kSolvedStateBits}));
    EXPECT_EQ(k->GetDragState(), C::kDragSolved);
    EXPECT_FALSE(k->OnMouseLBtnDown(At(0, 30).x, At(0, 30).y, 1));
    // A wider tolerance makes 2:30 right.
    v.SetInt(25);
    ASSERT_TRUE(k->SetParamValue(u"m_nTrueMinEpsilon", v));
    EXPECT_TRUE(ClockSolved(*k));
    EXPECT_EQ(k->m_nCurMin, 5);
    // Hours and minutes beyond the face are stored as given.
    v.SetInt(17);
    ASSERT_TRUE(k->SetParamValue(u"m_nCurHour", v));
    EXPECT_EQ(k->m_nCurHour, 17);
    EXPECT_FALSE(ClockSolved(*k));

    // The tolerance is kept within 0..59 (on a clock at another hour, which no tolerance solves).
    auto far = Clock();
    far->m_nCurHour = 9;
    const struct {
        int32_t given, kept;
    } epsilons[] = {{-5, 0}, {0, 0}, {59, 59}, {60, 0}, {75, 15}};
    for (const auto& e : epsilons) {
        v.SetInt(e.given);
        ASSERT_TRUE(far->SetParamValue(u"m_nTrueMinEpsilon", v));
        EXPECT_EQ(far->m_nTrueMinEpsilon, e.kept) << e.given;
    }
}

TEST_F(PlacementTest, ClockSkipsOnCommand13AndSkipBtnAndTakesEveryCommand)
{
    const struct {
        CRefPtr<CGLevelEvent> event;
        bool skips;
    } cases[] = {{Command(13), true}, {Words(u"skip_btn"), true}, {Words(u"btn_skip"), false},
                 {Words(u"reset"), false}, {Command(4), false}};
    for (const auto& c : cases) {
        auto k = Clock<Reporting<C>>();
        k->m_nTrueHour = 4;
        k->m_nTrueMin = 20;
        k->OnEvent(c.event.Get());
        EXPECT_TRUE(c.event->IsProcessed());
        EXPECT_EQ(ClockSolved(*k), c.skips);
        EXPECT_EQ(k->m_nCurHour, c.skips ? 4 : 0);
        EXPECT_EQ(k->m_nCurMin, c.skips ? 20 : 0);
        EXPECT_EQ(k->GetDragState(), c.skips ? C::kDragSolved : C::kDragIdle);
    }
}

TEST_F(PlacementTest, ClockEditorTable)
{
    auto k = Clock();
    EXPECT_EQ(k->GetClassID(), 1084);
    EXPECT_EQ(std::u16string(k->GetName()), u"game_clock_");
    EXPECT_EQ(k->GetParamCount(), 36 + 11);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
        int editFlags;
    } rows[] = {
        {u"GameClock Level Object", nEPT_GroupBegin, u"GameClock Level Object", 0},
        {u"m_vPos", nEPT_Vector3, u"Position", 0},
        {u"m_pGeomArrowHour", nEPT_Object, u"Hour arrow", 0x300},
        {u"m_pGeomArrowMin", nEPT_Object, u"Min arrow", 0x300},
        {u"m_nTrueHour", nEPT_Int, u"True Hour", 0},
        {u"m_nTrueMin", nEPT_Int, u"True Min", 0},
        {u"m_nTrueMinEpsilon", nEPT_Int, u"True Min Epsilon", 0},
        {u"m_nCurHour", nEPT_Int, u"Current Hour", 0},
        {u"m_nCurMin", nEPT_Int, u"Current Min", 0},
        {u"m_rcActiveRect", nEPT_Rect, u"Active Rect", 0},
        {u"__GameClock Level Object", nEPT_GroupEnd, u"GameClock Level Object", 0},
    };
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(k->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(k->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(k->GetParamCaption(rows[i].name)), rows[i].caption);
        EXPECT_EQ(k->GetParamEditFlags(rows[i].name), rows[i].editFlags);
    }
    EXPECT_EQ(k->m_nCLSID, LOTID_GameClock);
    EXPECT_EQ(k->m_nFlags, 0x40000006u);
    EXPECT_EQ(k->m_nAvailableFlags, 0x400000C7u);
    // A hand set through the editor replaces the old one; another class is refused.
    CEditParamValue v;
    auto hand = Box(-1, -10, 1, 0);
    v.SetObject(hand.Get());
    ASSERT_TRUE(k->SetParamValue(u"m_pGeomArrowMin", v));
    EXPECT_EQ(k->m_pGeomArrowMin, hand.Get());
    auto other = CRefPtr<C>::Adopt(new C());
    v.SetObject(other.Get());
    EXPECT_FALSE(k->SetParamValue(u"m_pGeomArrowMin", v));
    EXPECT_EQ(k->m_pGeomArrowMin, hand.Get());
    v.SetFloat(3);
    EXPECT_FALSE(k->SetParamValue(u"m_nTrueHour", v));  // the wrong type reaches the base
}

// ---- record

CRefPtr<C> ClockRecorded()
{
    auto k = Clock();
    k->SetName(u"clk");
    k->m_nTrueHour = 4;
    k->m_nTrueMin = 20;
    k->m_nTrueMinEpsilon = 3;
    k->m_nCurHour = 3;
    k->m_nCurMin = 10;
    return k;
}

// The own part, field by field; no minute hand in the older row.
std::string ClockPart(int32_t version, const std::string& hour, const std::string& minute)
{
    std::string s = I32(version) + Str(u"clk") + Vec3(kCX, kCY, 5) + I32(4) + I32(20) + I32(3) + I32(10);
    if (version >= 2)
        s += I32(3);
    s += I32(1) + hour;
    s += minute.empty() ? I32(0) : I32(1) + minute;
    return s + Rect(-150, -150, 150, 150, 0);
}

std::string ClockBase(uint32_t flags = C::kFlags) { return BasePart(LOTID_GameClock, flags, C::kAvailableFlags); }

TEST_F(PlacementTest, ClockRecordIsTheHandWrittenBytesBothWaysAndTheOlderVersionReads)
{
    auto k = ClockRecorded();
    const std::string hour = GeometryBytes(*k->m_pGeomArrowHour), minute = GeometryBytes(*k->m_pGeomArrowMin);
    const std::string golden = ClockBase() + ClockPart(2, hour, minute);
    EXPECT_EQ(WriteWhole(*k), golden);
    const struct {
        const char* name;
        std::string bytes;
        int32_t epsilon;
        bool minuteHand;
    } rows[] = {
        {"version 2", golden, 3, true},
        {"version 1 keeps the default tolerance", ClockBase() + ClockPart(1, hour, ""), 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t left = -1;
        auto read = ReadHeld(row.bytes, &left);
        auto* r = dynamic_cast<C*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(std::u16string(r->GetName()), u"clk");
        EXPECT_EQ(r->m_vPos, (CGVector3{kCX, kCY, 5}));
        EXPECT_EQ(r->m_nTrueHour, 4);
        EXPECT_EQ(r->m_nTrueMin, 20);
        EXPECT_EQ(r->m_nCurHour, 3);
        EXPECT_EQ(r->m_nCurMin, 10);
        EXPECT_EQ(r->m_nTrueMinEpsilon, row.epsilon);
        EXPECT_NE(r->m_pGeomArrowHour, nullptr);
        EXPECT_EQ(r->m_pGeomArrowMin != nullptr, row.minuteHand);
        EXPECT_EQ(r->m_rcGame.right, 150.0f);
    }
    EXPECT_EQ(WriteWhole(*dynamic_cast<C*>(ReadHeld(golden).Get())), golden);
    for (int32_t version : {0, 3}) {
        std::string bytes = golden;
        bytes.replace(ClockBase().size(), 4, I32(version));
        EXPECT_FALSE(ReadHeld(bytes)) << version;
    }
}

TEST_F(PlacementTest, AClockReadBackIsIdleAndAMoveAwayFromTheTrueTimeClearsItsBits)
{
    auto k = ClockRecorded();
    k->SkipGame();
    ASSERT_EQ(k->GetDragState(), C::kDragSolved);
    const std::string saved = WriteWhole(*k);
    auto read = ReadHeld(saved);
    auto* r = dynamic_cast<C*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetDragState(), C::kDragIdle);
    EXPECT_TRUE(ClockSolved(*r));
    EXPECT_EQ(r->m_nCurHour, 4);
    EXPECT_EQ(r->m_nCurMin, 20);
    // The minute hand points at 4 too: pressed beyond the hour hand's tip.
    const CGVector2 press = At(120, 90);
    ASSERT_TRUE(r->OnMouseLBtnDown(press.x, press.y, 1));
    EXPECT_EQ(r->GetDragState(), C::kDragMinute);
    r->OnMouseMove(Minute(40).x, Minute(40).y, 1);
    EXPECT_EQ(r->m_nCurMin, 40);
    EXPECT_FALSE(ClockSolved(*r));
}

TEST_F(PlacementTest, ClockDamagedRecordsFailCleanlyOrGiveAClockThatPlaysAndSaves)
{
    const std::string valid = WriteWhole(*ClockRecorded());
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<C*>(read.Get());
        if (!r)
            continue;
        for (float degrees : {0.0f, 120.0f, 250.0f}) {
            const CGVector2 p = At(degrees, 40);
            r->OnMouseLBtnDown(p.x, p.y, 1);
            r->OnMouseMove(Minute(degrees / 6).x, Minute(degrees / 6).y, 1);
            r->OnMouseLBtnUp(p.x, p.y, 0);
        }
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
