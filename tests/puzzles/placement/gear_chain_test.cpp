// The gear chain: meshing, the chain check, turning, carrying gears onto
// axes, the start, the skip, the layout, and its record against golden
// bytes written by hand, an older version and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzles/placement/gear_chain.h"
#include "support/damaged_input.h"
#include "placement_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using W = CGGameGearWheelLevelObject;

CGGearWheel* AddGear(W& w, int32_t teeth, bool drag, CGVector3 start, float side = 40)
{
    auto* g = new CGGearWheel();
    AssignRef(g->m_pGeometry, Piece(side, side, {}).Get());
    g->m_nTooth = teeth;
    g->m_blDrag = drag;
    g->m_vDefPos = start;
    w.m_arrWheels.Adopt(g);
    return g;
}

// A fixed driver of 10 teeth at (100, 100), then gears of 20 and 10 teeth
// with module 2: axes at (130, 100) and (160, 100); the movable gears start
// at (100, 300) and (200, 300).
template <class T = W>
CRefPtr<T> Chain()
{
    auto w = CRefPtr<T>::Adopt(new T());
    w->m_rcGame.Set(0, 0, 400, 400, 0);
    w->m_fModule = 2;
    AddGear(*w, 10, false, {})->m_vAxisPos = {100, 100, 0};
    AddGear(*w, 20, true, {100, 300, 0});
    AddGear(*w, 10, true, {200, 300, 0});
    w->LayOutChain();
    w->Reset();
    return w;
}

void GearCarry(W& w, CGVector3 from, CGVector3 to)
{
    w.OnMouseLBtnDown(from.x, from.y, 1);
    w.OnMouseMove(to.x, to.y, 0);
    w.OnMouseLBtnDown(to.x, to.y, 1);
}

TEST_F(PlacementTest, GearsOfTenAndTwentyTeethWithModuleTwoMeshAtThirtyWithinTheHookEpsilon)
{
    auto w = Chain();
    ASSERT_EQ(w->GetGear(1)->m_vAxisPos, (CGVector3{130, 100, 0}));
    ASSERT_EQ(w->GetGear(2)->m_vAxisPos, (CGVector3{160, 100, 0}));
    const struct {
        CGVector3 at;
        bool meshes;
    } cases[] = {
        {{30, 0, 0}, true},     {{31.9f, 0, 0}, true},  {{32, 0, 0}, false}, {{28, 0, 0}, false},
        {{0, 28.5f, 0}, true},  {{30, 0, 1.5f}, true},  // the distance is taken in three dimensions
        {{30, 0, 13}, false},
    };
    CGGearWheel* a = w->GetGear(0);
    CGGearWheel* b = w->GetGear(1);
    for (const auto& c : cases) {
        a->m_vPosition = {};
        b->m_vPosition = c.at;
        EXPECT_EQ(w->Meshes(*a, *b), c.meshes) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

TEST_F(PlacementTest, GearChainStepsAsAPlayerMakesThem)
{
    const struct {
        const char* name;
        // Gear 1 to this point, then gear 2 to that one (no move for a zero point).
        CGVector3 one, two;
        int32_t axisOne, axisTwo;
        bool meshedOne, meshedTwo, complete;
        CGVector3 wantTwo;
    } cases[] = {
        {"both onto their axes complete the chain", {133, 98, 0}, {158, 104, 0}, 1, 2, true, true, true, {160, 100, 0}},
        {"an empty axis stops every later gear", {}, {158, 104, 0}, -1, 2, false, false, false, {160, 100, 0}},
        {"exactly epsilon from every axis: back to the start", {133, 98, 0}, {170, 100, 0}, 1, -1, true, false, false,
         {200, 300, 0}},
        {"an occupied axis refuses the drop", {133, 98, 0}, {131, 100, 0}, 1, -1, true, false, false, {200, 300, 0}},
        {"a gear on another's axis takes it but does not mesh", {}, {131, 100, 0}, -1, 1, false, false, false,
         {130, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Chain<Counting<W>>();
        if (c.one != CGVector3{})
            GearCarry(*w, {100, 300, 0}, c.one);
        GearCarry(*w, {200, 300, 0}, c.two);
        EXPECT_EQ(w->GetGear(1)->m_nAxis, c.axisOne);
        EXPECT_EQ(w->GetGear(2)->m_nAxis, c.axisTwo);
        EXPECT_EQ(w->GetGear(1)->m_blMeshed, c.meshedOne);
        EXPECT_EQ(w->GetGear(2)->m_blMeshed, c.meshedTwo);
        EXPECT_EQ(w->IsComplete(), c.complete);
        EXPECT_EQ(w->IsUIActive(), !c.complete);
        EXPECT_EQ(w->m_nSolvedSignals, c.complete ? 1 : 0);
        EXPECT_EQ(w->GetGear(2)->m_vPosition, c.wantTwo);
        EXPECT_EQ(w->GetHeldIndex(), -1);
        if (c.complete) {
            EXPECT_FALSE(w->OnMouseLBtnDown(130, 100, 1));  // a complete chain takes no press
        }
    }
}

TEST_F(PlacementTest, GearsOnOddAxesTurnAgainstTheDriverAtTheTeethRatio)
{
    auto w = Chain();
    GearCarry(*w, {100, 300, 0}, {130, 100, 0});
    GearCarry(*w, {200, 300, 0}, {160, 100, 0});
    ASSERT_TRUE(w->IsComplete());
    for (int i = 1; i <= 30; ++i)
        w->Update(i, 1.0f / 60.0f);
    const float a0 = w->GetGear(0)->m_fAngle;
    EXPECT_NEAR(a0, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(w->GetGear(1)->m_fAngle, -(10.0f * a0) / 20.0f);
    EXPECT_FLOAT_EQ(w->GetGear(2)->m_fAngle, (10.0f * a0) / 10.0f);
    // The same stamp twice turns nothing.
    w->Update(30, 1.0f);
    EXPECT_FLOAT_EQ(w->GetGear(0)->m_fAngle, a0);
}

TEST_F(PlacementTest, GearStartingOnItsAxisOccupiesItAndASkipLeavesTheGearsMovableAndTurning)
{
    auto w = Chain<Counting<W>>();
    w->GetGear(1)->m_vDefPos = {135, 95, 0};  // within epsilon of its axis
    w->Reset();
    EXPECT_EQ(w->GetGear(1)->m_nAxis, 1);
    EXPECT_EQ(w->GetAxes()[1].nOccupant, 1);
    EXPECT_EQ(w->GetGear(1)->m_vPosition, (CGVector3{130, 100, 0}));
    EXPECT_TRUE(w->GetGear(1)->m_blMeshed);
    EXPECT_EQ(w->GetAxes()[0].nOccupant, 0);  // the fixed driver on its own

    w->OnEvent(Words(u"skip_btn").Get());
    EXPECT_EQ(w->m_nSolvedSignals, 1);
    EXPECT_EQ(w->GetGear(2)->m_vPosition, (CGVector3{160, 100, 0}));
    EXPECT_EQ(w->GetAxes()[2].nOccupant, -1);  // records left as they were
    EXPECT_FALSE(w->IsComplete());
    w->Update(1, 0.5f);
    EXPECT_FLOAT_EQ(w->GetGear(2)->m_fAngle, 10.0f * 0.5f / 10.0f);
    // Still movable: lifted off its axis and carried back to its start.
    ASSERT_TRUE(w->OnMouseLBtnDown(160, 100, 1));
    EXPECT_EQ(w->GetHeldIndex(), 2);
    EXPECT_FALSE(w->GetGear(2)->m_blMeshed);
    w->OnMouseMove(260, 200, 0);
    w->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(w->GetGear(2)->m_vPosition, (CGVector3{200, 300, 0}));
    // A reset after the skip leaves no loose gear turning.
    w->Reset();
    w->Update(2, 0.5f);
    EXPECT_EQ(w->GetGear(2)->m_fAngle, 0.0f);
}

TEST_F(PlacementTest, GearEditingModesAndTheEditorTable)
{
    auto w = Chain();
    EXPECT_EQ(w->GetClassID(), 1100);
    EXPECT_EQ(w->GetParamCount(), 36 + 15);
    EXPECT_EQ(std::u16string(w->GetParamName(36 + 1)), u"m_nMode");
    EXPECT_EQ(std::u16string(w->GetEnumNames(u"m_nMode")[0]), u"Plaing");
    CEditParamValue v;
    ASSERT_TRUE(w->GetParamValue(u"m_strAxisTexFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 58);  // 116 bytes
    v.SetInt(W::kModeSetDefaultPos);
    ASSERT_TRUE(w->SetParamValue(u"m_nMode", v));
    // Mode 3 moves the start of any gear, the fixed one too, and a press is never blocked.
    w->OnMouseLBtnDown(100, 300, 1);
    w->OnMouseMove(110, 290, 0);
    w->OnMouseLBtnUp(110, 290, 0);
    EXPECT_EQ(w->GetGear(1)->m_vDefPos, (CGVector3{110, 290, 0}));
    EXPECT_EQ(w->GetHeldIndex(), -1);
    // Mode 2 turns a gear with the pointer and lays the chain after it out again.
    v.SetInt(W::kModeSetAxisPos);
    ASSERT_TRUE(w->SetParamValue(u"m_nMode", v));
    w->OnMouseLBtnDown(130, 100, 1);
    w->OnMouseMove(130 + 50 * 1.5707964f, 100, 0);
    w->OnMouseLBtnUp(0, 0, 0);
    EXPECT_NEAR(w->GetGear(1)->m_fDefAngle, 1.5707964f, 1e-5f);
    EXPECT_NEAR(w->GetGear(2)->m_vAxisPos.x, 130.0f, 1e-3f);
    EXPECT_NEAR(w->GetGear(2)->m_vAxisPos.y, 130.0f, 1e-3f);
    // Adding a gear lays it out after the last.
    ASSERT_EQ(w->AddArrayElement(u"m_arrWheels"), 3);
    EXPECT_EQ(w->GetGear(3)->m_vAxisPos, (w->GetGear(2)->m_vAxisPos + CGVector3{10, 0, 0}));
    EXPECT_EQ(w->GetGear(0)->GetParamCount(), 5);
    EXPECT_EQ(w->GetGear(0)->GetParamEditFlags(u"m_pGeometry"), 0x300);
}

// ---- record

// A driver without a picture, an entry stored without its gear, and a gear on axis 2.
CRefPtr<W> GearRecorded()
{
    auto w = CRefPtr<W>::Adopt(new W());
    w->SetName(u"gw");
    w->m_vPos = {5, 6, 7};
    w->m_rcGame.Set(0, 0, 300, 200, 1);
    w->m_fModule = 2;
    w->m_rcAxis.Set(-4, -4, 4, 4, 0);
    w->m_strAxisTexFilename.Assign(u"axis.png");
    w->m_fPosEpsilon = 9;
    w->m_fHookEpsilon = 3;
    w->m_strSndFilename.Assign(u"clack");
    auto* driver = new CGGearWheel();
    driver->m_nTooth = 10;
    driver->m_vAxisPos = {50, 50, 0};
    driver->m_blDrag = false;
    w->m_arrWheels.Adopt(driver);
    auto* empty = new CGGearWheel();
    empty->m_blEmpty = true;
    w->m_arrWheels.Adopt(empty);
    auto* g = new CGGearWheel();
    g->m_nTooth = 20;
    g->m_vAxisPos = {80, 50, 0};
    g->m_vDefPos = {80, 150, 0};
    g->m_fDefAngle = 0.25f;
    w->m_arrWheels.Adopt(g);
    w->Reset();
    return w;
}

std::string GearPart(int32_t version)
{
    std::string s = I32(version) + Str(u"gw") + Vec3(5, 6, 7) + Rect(0, 0, 300, 200, 1) + F32(2) +
                    Rect(0, 0, 300, 200, 1) + Rect(-4, -4, 4, 4, 0) + Str(u"axis.png") + F32(9) + F32(3) +
                    Str(u"clack") + I32(3) +
                    // the driver: present, no picture, 10 teeth, axis, start, start angle, fixed
                    I32(1) + I32(0) + I32(10) + Vec3(50, 50, 0) + Vec3(0, 0, 0) + F32(0) + I32(0) +
                    // the entry stored without its gear
                    I32(0) +
                    // a movable gear of 20 teeth
                    I32(1) + I32(0) + I32(20) + Vec3(80, 50, 0) + Vec3(80, 150, 0) + F32(0.25f) + I32(1);
    if (version >= 2) {
        // angle, meshed, axis, position of each
        s += F32(0) + I32(1) + I32(0) + Vec3(50, 50, 0);
        s += F32(0) + I32(0) + I32(-1) + Vec3(0, 0, 0);
        s += F32(0) + I32(0) + I32(-1) + Vec3(80, 150, 0);
    }
    if (version >= 3) {
        s += I32(3) + Vec3(50, 50, 0) + I32(0) + F32(0);
        s += Vec3(0, 0, 0) + I32(-1) + F32(0);
        s += Vec3(80, 50, 0) + I32(-1) + F32(0.25f);
    }
    if (version >= 2)
        s += I32(0);
    return s;
}

std::string GearBase() { return BasePart(LOTID_GameGearWheel, W::kFlags, W::kAvailableFlags); }

TEST_F(PlacementTest, GearRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = GearBase() + GearPart(3);
    EXPECT_EQ(WriteWhole(*GearRecorded()), golden);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* w = dynamic_cast<W*>(read.Get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(w->GetGearCount(), 3);
    EXPECT_TRUE(w->GetGear(1)->m_blEmpty);
    EXPECT_EQ(w->GetAxes().size(), 3u);
    EXPECT_EQ(WriteWhole(*w), golden);
    // The second copy of the game rectangle is the one kept.
    std::string other = golden;
    other.replace(GearBase().size() + 4 + 8 + 12, 20, Rect(1, 1, 2, 2, 0));
    auto first = ReadHeld(other);
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(dynamic_cast<W*>(first.Get())->m_rcGame.right, 300.0f);
}

TEST_F(PlacementTest, GearOlderVersionsKeepTheStateTheyLack)
{
    const struct {
        int32_t version;
        bool meshedDriver;
        CGVector3 position;
    } cases[] = {
        {1, false, {}},               // no game state at all
        {2, true, {80, 150, 0}},      // the gears' state but no axis records
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = ReadHeld(GearBase() + GearPart(c.version), &left);
        auto* w = dynamic_cast<W*>(read.Get());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_TRUE(w->GetAxes().empty());
        EXPECT_EQ(w->GetGear(0)->m_blMeshed, c.meshedDriver);
        EXPECT_EQ(w->GetGear(2)->m_vPosition, c.position);
        // The next start builds the records from the gears.
        w->Reset();
        EXPECT_EQ(w->GetAxes().size(), 3u);
        EXPECT_EQ(w->GetAxes()[0].nOccupant, 0);
    }
}

TEST_F(PlacementTest, GearDamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = GearBase() + GearPart(3);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* w = dynamic_cast<W*>(read.Get());
        if (!w)
            continue;
        for (int i = 1; i <= 3; ++i)
            w->Update(i, 0.1f);
        w->OnMouseLBtnDown(85, 156, 1);
        w->OnMouseMove(85, 56, 0);
        w->OnMouseLBtnDown(85, 56, 1);
        w->OnMouseLeave(0, 0, 0);
        w->LayOutChain();
        w->Reset();
        w->SkipGame();
        w->Update(9, 0.1f);
        EXPECT_FALSE(WriteWhole(*w).empty());
    }
}

} // namespace
