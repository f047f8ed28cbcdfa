// Water pouring: choosing and pouring as a player clicks, the pour's timing
// on fixed steps, the solved test, skip and reset, the commands, and the
// record against bytes written by hand (a running pour) and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "logic_support.h"
#include "puzzles/logic/pour.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;
using leveltest::Byte;

namespace {

using Pour = CGGamePourLevelObject;
using Bottle = CGGamePourLevelObject::CBottle;
// Capacity and volume of each bottle.
using Volumes = std::vector<std::pair<float, float>>;

// One tick of a 60 per second loop; the pour timings below count in these ticks.
constexpr float kStep = 1.0f / 60.0f;

// Bottle i stands at (200 i, 0) with a 100-unit square picture to hit.
template <class G = Pour>
CRefPtr<G> Bottles(const Volumes& volumes, float target = 4.0f)
{
    auto g = CRefPtr<G>::Adopt(new G());
    g->m_fTargetFirstBottleVolume = target;
    // One 100 x 100 square, shared by every bottle, is what a click hits.
    auto picture = Square(50);
    for (size_t i = 0; i < volumes.size(); ++i) {
        auto* b = new Bottle();
        b->m_fMaxVolume = volumes[i].first;
        b->m_fCurVolume = volumes[i].second;
        // 200 units apart, so the 100-unit squares leave a 100-unit gap between neighbours.
        b->m_vPos = {200.0f * static_cast<float>(i), 0.0f};
        b->SetGeometry(0, picture.Get());
        g->m_arrBottles.Adopt(b);
    }
    return g;
}

// Clicks the centre of bottle i, offset by the puzzle's m_vPos.
void ClickBottle(Pour& g, int32_t i) { g.OnMouseLBtnDown(g.m_vPos.x + 200.0f * static_cast<float>(i), g.m_vPos.y, 1); }

// Fixed level ticks until no pour runs; the ticks taken (at most limit).
int RunPours(Pour& g, int32_t& stamp, int limit = 600)
{
    int ticks = 0;
    // At least one tick runs even with no pour, and each tick takes a fresh stamp because Update
    // ignores a stamp it has already seen.
    do {
        g.Update(++stamp, kStep);
        ++ticks;
    } while (g.IsPouring() && ticks < limit);
    return ticks;
}

std::vector<float> VolumesOf(const Pour& g)
{
    std::vector<float> v;
    for (int32_t i = 0; i < g.GetBottleCount(); ++i)
        v.push_back(g.GetBottle(i)->m_fCurVolume);
    return v;
}

// m_nSelState per bottle: 0 unchosen, 1 the chosen source, 2 the target of a started pour, as the
// click cases show.
std::vector<int32_t> Selections(const Pour& g)
{
    std::vector<int32_t> v;
    for (int32_t i = 0; i < g.GetBottleCount(); ++i)
        v.push_back(g.GetBottle(i)->m_nSelState);
    return v;
}

// Uses CellPuzzles' SetUp, so the event kinds and puzzles are registered for every test here.
class PourPuzzle : public CellPuzzles {};

TEST_F(PourPuzzle, ClicksChooseUnchooseAndRefuseAsAPlayerSeesThem)
{
    const struct {
        const char* name;
        Volumes bottles;
        std::vector<int32_t> clicks;
        std::vector<int32_t> sel;
        bool pouring;
    } cases[] = {
        {"an empty bottle is no source", {{5, 0}, {5, 2}}, {0}, {0, 0}, false},
        {"a bottle with liquid is chosen", {{5, 0}, {5, 2}}, {1}, {0, 1}, false},
        {"a second click un-chooses", {{5, 0}, {5, 2}}, {1, 1}, {0, 0}, false},
        {"a full bottle is no target", {{5, 5}, {3, 3}}, {0, 1}, {1, 0}, false},
        {"a target with room pours", {{5, 3}, {5, 4}}, {0, 1}, {1, 2}, true},
        {"clicks beside every bottle change nothing", {{5, 3}}, {-1}, {0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A target of 99 keeps these setups from counting as solved, which would make the clicks
        // be ignored.
        auto g = Bottles(c.bottles, 99.0f);
        for (int32_t i : c.clicks) {
            // A -1 click lands at (100, 300), in the gap between bottles 0 and 1 and well below
            // both.
            if (i < 0)
                g->OnMouseLBtnDown(100, 300, 1);
            else
                ClickBottle(*g, i);
        }
        EXPECT_EQ(Selections(*g), c.sel);
        EXPECT_EQ(g->IsPouring(), c.pouring);
        // The last bottle pressed shows so, every other one normal.
        for (int32_t i = 0; i < g->GetBottleCount(); ++i)
            EXPECT_EQ(g->GetBottle(i)->m_nViewState, i == c.clicks.back() ? Bottle::kViewPressed : Bottle::kViewNormal);
    }
}

TEST_F(PourPuzzle, ThreeIntoAFiveHoldingFourMovesOneInHalfASecondAndEndsExactly)
{
    // Source full at 3, target 5 holding 4: the room, 1, decides the amount, so the source aims at
    // 2 and the target at 5.
    auto g = Bottles({{3, 3}, {5, 4}}, 99.0f);
    ClickBottle(*g, 0);
    ClickBottle(*g, 1);
    EXPECT_EQ(g->GetBottle(0)->m_nPourState, Bottle::kEmptying);
    EXPECT_EQ(g->GetBottle(1)->m_nPourState, Bottle::kFilling);
    EXPECT_FLOAT_EQ(g->GetBottle(0)->m_fTargetVolume, 2.0f);
    EXPECT_FLOAT_EQ(g->GetBottle(1)->m_fTargetVolume, 5.0f);
    int32_t stamp = 0;
    for (int i = 0; i < 29; ++i)
        g->Update(++stamp, kStep);
    ASSERT_TRUE(g->IsPouring());
    // After 29 ticks the target has gained 29/30: the pour moves 2 units a second, 1/30 per tick,
    // so the one unit takes 30 ticks, half a second.
    EXPECT_NEAR(g->GetBottle(1)->m_fCurVolume, 4.0f + 29.0f / 30.0f, 1e-4f);
    // While it runs, clicks, moves and releases change nothing.
    g->OnMouseMove(0, 0, 0);
    ClickBottle(*g, 0);
    g->OnMouseLBtnUp(200, 0, 0);
    // Selections and view states stay as the pour started them.
    EXPECT_EQ(Selections(*g), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g->GetBottle(0)->m_nViewState, Bottle::kViewNormal);
    EXPECT_EQ(g->GetBottle(1)->m_nViewState, Bottle::kViewPressed);
    // The half second ends it (a step more at most, for the float sums).
    const int more = RunPours(*g, stamp);
    EXPECT_LE(more, 2);
    // Exact equality: the pour lands on the target volumes, not merely near them.
    EXPECT_EQ(g->GetBottle(0)->m_fCurVolume, 2.0f);
    EXPECT_EQ(g->GetBottle(1)->m_fCurVolume, 5.0f);
    // Ending the pour clears both selections.
    EXPECT_EQ(Selections(*g), (std::vector<int32_t>{0, 0}));
    // An update under a stamp already seen does nothing.
    g->GetBottle(0)->StartPour(-1.0f);
    g->Update(stamp, kStep);
    EXPECT_EQ(g->GetBottle(0)->m_fCurVolume, 2.0f);
}

TEST_F(PourPuzzle, SolvedOnlyWhenNoPourRunsAndAtOnceWhenTheFirstBottleStartsThere)
{
    // Target 4 and the first bottle already holds 4, so the first Update reports solved, once,
    // without a click.
    auto at = Bottles<Counting<Pour>>({{8, 4}, {5, 0}});
    at->Update(1, kStep);
    EXPECT_TRUE(at->IsSolved());
    EXPECT_EQ(at->m_nSolvedSet, 1);

    auto g = Bottles<Counting<Pour>>({{8, 2}, {5, 2}});
    // Bottle 1 is the source and pours its 2 into bottle 0, which has room for 6, so bottle 0
    // reaches the target 4.
    ClickBottle(*g, 1);
    ClickBottle(*g, 0);
    int32_t stamp = 0;
    // The pour is running, so this tick does not solve.
    g->Update(++stamp, kStep);
    EXPECT_FALSE(g->IsSolved());
    RunPours(*g, stamp);
    EXPECT_EQ(g->GetBottle(0)->m_fCurVolume, 4.0f);
    // One more tick after the pour has ended gives the single solved signal.
    g->Update(++stamp, kStep);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSet, 1);
    ClickBottle(*g, 0);  // solved: ignored
    EXPECT_EQ(Selections(*g), (std::vector<int32_t>{0, 0}));
}

TEST_F(PourPuzzle, EightFiveThreeReachFourInSevenPours)
{
    // Volumes after each pour: 3 5 0, 3 2 3, 6 2 0, 6 0 2, 1 5 2, 1 4 3, 4 4 0.
    auto g = Bottles<Counting<Pour>>({{8, 8}, {5, 0}, {3, 0}});
    const std::pair<int32_t, int32_t> pours[] = {{0, 1}, {1, 2}, {2, 0}, {1, 2}, {0, 1}, {1, 2}, {2, 0}};
    int32_t stamp = 0;
    for (const auto& [from, to] : pours) {
        EXPECT_FALSE(g->IsSolved());
        ClickBottle(*g, from);
        ClickBottle(*g, to);
        RunPours(*g, stamp);
        // A tick after each pour, as above; IsSolved is checked false before each pour, so only
        // the seventh solves.
        g->Update(++stamp, kStep);
    }
    EXPECT_EQ(VolumesOf(*g), (std::vector<float>{4, 4, 0}));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSet, 1);
}

TEST_F(PourPuzzle, SkipSetsTheFirstBottleAndSpreadsTheDifference)
{
    // The first bottle is set to the target 4; liquid it gives fills the others in index order, so
    // 8 8, 5 3, 3 0 gives away 4, 2 filling bottle 1 to 5 and 2 going to bottle 2.
    const struct {
        const char* name;
        Volumes bottles;
        std::vector<float> want;
    } cases[] = {
        {"the first took liquid", {{8, 1}, {5, 5}}, {4, 2}},
        {"the first gave liquid", {{8, 8}, {5, 3}, {3, 0}}, {4, 5, 2}},
        {"taken from several", {{8, 0}, {5, 1}, {3, 3}}, {4, 0, 0}},
        {"what finds no room is dropped", {{8, 8}, {1, 1}}, {4, 1}},
        {"a lone bottle", {{8, 7}}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Bottles<Counting<Pour>>(c.bottles);
        g->SkipGame();
        EXPECT_EQ(VolumesOf(*g), c.want);
        EXPECT_TRUE(g->IsSolved());
        EXPECT_EQ(g->m_nSolvedSet, 1);
    }
    // Without bottles the skip still solves.
    auto none = Bottles({});
    none->SkipGame();
    EXPECT_TRUE(none->IsSolved());
}

TEST_F(PourPuzzle, ResetClearsTheSolvedStateAndStopsPoursWhereTheyAre)
{
    // 15 ticks is a quarter second, partway through a pour of 3 units.
    auto g = Bottles<Counting<Pour>>({{5, 3}, {5, 1}}, 99.0f);
    ClickBottle(*g, 0);
    ClickBottle(*g, 1);
    int32_t stamp = 0;
    for (int i = 0; i < 15; ++i)
        g->Update(++stamp, kStep);
    g->SkipGame();  // a running pour goes on through a skip
    EXPECT_TRUE(g->IsPouring());
    const std::vector<float> before = VolumesOf(*g);
    // Reset keeps the volumes where the pour stood, ends the pour, clears the choices and clears
    // the solved state the skip set, with one cleared signal.
    g->ResetGame();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedCleared, 1);
    EXPECT_FALSE(g->IsPouring());
    EXPECT_EQ(VolumesOf(*g), before);
    EXPECT_EQ(Selections(*g), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(g->GetBottle(0)->m_nViewState, Bottle::kViewNormal);
}

TEST_F(PourPuzzle, CommandsAreCaseFreeAnEmptyOneSkipsAndTheFirstBottleShowsAndHides)
{
    // Pour's own table, not kCommandCases: here SKIP_BTN and Btn_Skip skip as well, plain skip
    // does not, and the empty string, unlike a string that never held text, does not skip.
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips;
        bool visible;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true, true},        {false, EGCEC_LevelComplete, nullptr, false, true},
        {true, 0, u"skip_btn", true, true},              {true, 0, u"SKIP_BTN", true, true},
        {true, 0, u"Btn_Skip", true, true},              {true, 0, u"", false, true},
        {true, 0, nullptr, true, true},                  {true, 0, u"reset", false, true},
        {true, 0, u"HIDE_target_bottle", false, false},  {true, 0, u"skip", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = Bottles({{8, 1}, {5, 5}});
        auto e = Command(c.isString, c.command, c.text);
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->IsSolved(), c.skips);
        // A skip takes 3 from bottle 1 to bring the first bottle from 1 to 4.
        EXPECT_EQ(g->GetBottle(0)->m_fCurVolume, c.skips ? 4.0f : 1.0f);
        EXPECT_EQ(g->GetBottle(0)->m_blVisible, c.visible);
    }
    // A hidden first bottle still takes clicks; "show" brings it back.
    auto g = Bottles({{8, 1}, {5, 5}});
    g->OnEvent(Command(true, 0, u"hide_target_bottle").Get());
    // Hidden, bottle 0 with its 1 unit is still chosen as a source.
    ClickBottle(*g, 0);
    EXPECT_EQ(g->GetBottle(0)->m_nSelState, 1);
    g->OnEvent(Command(true, 0, u"Show_Target_Bottle").Get());
    EXPECT_TRUE(g->GetBottle(0)->m_blVisible);
    auto none = Bottles({});
    // Without bottles the hide command does nothing, and the puzzle stays unsolved.
    none->OnEvent(Command(true, 0, u"hide_target_bottle").Get());
    EXPECT_FALSE(none->IsSolved());
}

TEST_F(PourPuzzle, ALiquidIsDrawnOnlyInABottleWithCapacity)
{
    auto b = CRefPtr<Bottle>::Adopt(new Bottle());
    // The fill rectangle is 80 high; 1 of 4 fills the bottom quarter, 20 units, from 20 to 40.
    b->m_rcFillRect.Set(-10, -40, 10, 40, 0);
    b->m_fMaxVolume = 4;
    b->m_fCurVolume = 1;
    CGRect rc;
    ASSERT_TRUE(b->LiquidRect(rc));
    EXPECT_FLOAT_EQ(rc.top, 20.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 40.0f);
    // A capacity of zero or below gives no liquid rectangle at all.
    for (float capacity : {0.0f, -2.0f}) {
        b->m_fMaxVolume = capacity;
        EXPECT_FALSE(b->LiquidRect(rc)) << capacity;
    }
}

TEST_F(PourPuzzle, TheEditorTables)
{
    auto g = Bottles({});
    EXPECT_EQ(g->GetParamCount(), 36 + 14);
    EXPECT_EQ(g->GetParamEditFlags(u"m_pAnimIntake"), 258);
    CEditParamValue v;
    ASSERT_TRUE(g->GetParamValue(u"m_btnHelp", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()),
              u"Target Bottle is 1-st array element.\nshow_target_bottle\nhide_target_bottle");
    EXPECT_EQ(g->AddArrayElement(u"m_arrBottles"), 0);
    auto b = CRefPtr<Bottle>::Adopt(new Bottle());
    EXPECT_EQ(b->GetParamCount(), 10);
    EXPECT_EQ(b->GetParamEditFlags(u"m_pGeom[2]"), 0x300);
    auto pic = Square(10);
    v.SetObject(pic.Get());
    // A geometry slot takes an object value and refuses a float one.
    ASSERT_TRUE(b->SetParamValue(u"m_pGeom[1]", v));
    EXPECT_EQ(b->m_pGeom[1], pic.Get());
    v.SetFloat(1.0f);
    EXPECT_FALSE(b->SetParamValue(u"m_pGeom[1]", v));
}

// ---- record

std::string PourBasePart()
{
    // The base part is written by a plain level object carrying the pour's class id and flags.
    auto base = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    base->m_nCLSID = LOTID_GamePour;
    base->m_nFlags = Pour::kFlags;
    base->m_nAvailableFlags = Pour::kAvailableFlags;
    return WriteWhole(*base);
}

std::string BottleBytes(float x, float max, float cur, float target, uint32_t colour, int32_t sel, int32_t pour)
{
    // After the leading 1: m_vPos (x, 0), m_vCheckAnimPos (x, -70), a byte, capacity, volume,
    // target volume, colour, a zero, selection and pour state, a rectangle and three zeros.
    return I32(1) + F32(x) + F32(0) + F32(x) + F32(-70) + Byte(1) + F32(max) + F32(cur) + F32(target) +
           I32(static_cast<int32_t>(colour)) + I32(0) + I32(sel) + I32(pour) + Rect(-64, -64, 64, 64, 0) + I32(0) +
           I32(0) + I32(0);
}

std::string PourPart(int32_t pourA, int32_t pourB)
{
    // Name gp, pour sound glug, position (10, 20, 30), and the bottle count 2 before the two
    // bottles: bottle 0 going from 3 towards 2, bottle 1 from 4 towards 5.
    return I32(1) + Str(u"gp") + Str(u"glug") + Str(u"") + Vec3(10, 20, 30) + Rect(-240, -240, 240, 240, 0) + Byte(0) +
           F32(2) + F32(4) + I32(0) + I32(0) + I32(2) + BottleBytes(0, 3, 3, 2, 0xFF2060C0u, 1, pourA) +
           BottleBytes(200, 5, 4, 5, 0xFFC04020u, 2, pourB);
}

CRefPtr<Pour> RecordedPour()
{
    auto g = Bottles({{3, 3}, {5, 4}});
    g->SetName(u"gp");
    g->m_strSndPourFilename.Assign(u"glug");
    g->m_vPos = {10, 20, 30};
    for (int32_t i = 0; i < 2; ++i) {
        Bottle* b = g->GetBottle(i);
        // The square Bottles put in slot 0 is removed; the hand-written bottle bytes carry no
        // picture.
        b->SetGeometry(0, nullptr);
        b->m_vCheckAnimPos = {200.0f * static_cast<float>(i), -70.0f};
        b->m_nColor = i == 0 ? 0xFF2060C0u : 0xFFC04020u;
    }
    // Starts the pours directly, -1 and +1 on the volumes 3 and 4, giving the targets 2 and 5 and
    // the pour states the record stores as 1 and 2.
    g->GetBottle(0)->StartPour(-1.0f);
    g->GetBottle(1)->StartPour(1.0f);
    return g;
}

TEST_F(PourPuzzle, TheRecordOfARunningPourIsTheHandWrittenBytesAndThePourGoesOn)
{
    const std::string golden = PourBasePart() + PourPart(1, 2);
    EXPECT_EQ(WriteWhole(*RecordedPour()), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* g = dynamic_cast<Pour*>(read.Get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(left, 0);
    // The choice is not kept; the pour is, and ends exactly.
    EXPECT_EQ(Selections(*g), (std::vector<int32_t>{0, 0}));
    ASSERT_TRUE(g->IsPouring());
    int32_t stamp = 0;
    RunPours(*g, stamp);
    // Read back, the pour finishes exactly on its targets.
    EXPECT_EQ(VolumesOf(*g), (std::vector<float>{2, 5}));
    // Written again, the choice reads back as none.
    EXPECT_EQ(WriteWhole(*RecordedPour()), golden);
}

TEST_F(PourPuzzle, AStoredPourStateNoPourHasReadsAsIdle)
{
    auto read = ReadWhole(PourBasePart() + PourPart(7, -3));
    auto* g = dynamic_cast<Pour*>(read.Get());
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->IsPouring());
}

TEST_F(PourPuzzle, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlays)
{
    // Each readable variant must take a tick, a reset, clicks and a skip, come out solved and
    // still write bytes.
    for (const auto& v : qxtest::Damaged(PourBasePart() + PourPart(1, 2))) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<Pour*>(read.Get());
        if (!g)
            continue;
        int32_t stamp = 0;
        g->Update(++stamp, kStep);
        g->ResetGame();
        for (int32_t i : {0, 1, 1, 0})
            ClickBottle(*g, i);
        g->Update(++stamp, kStep);
        g->SkipGame();
        EXPECT_TRUE(g->IsSolved());
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
