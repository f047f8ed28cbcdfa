// Scanner search: the rectangle-centre transforms as one table, the beep
// speed, one click finding every target under the point, the states from
// the search through the delay, the flight and the wait for the effects to
// the solved signal with the variable and the events on the level clock, the
// skip only while searching, a flight saved and resumed, and the record
// against golden bytes written by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/particle_systems.h"
#include "level/event_array.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/logic_variable.h"
#include "level/rule_support.h"
#include "memory_support.h"
#include "objects/scene_objects.h"
#include "puzzles/memory/scanner.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

namespace {

using Scanner = CGGameScannerLevelObject;
using ScanNames = std::vector<std::u16string>;

CGLevelEvent* ScanTold(const char16_t* name)
{
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strEventName.Assign(name);
    e->m_strCmdID.Assign(name);
    e->m_nFrameAddr = EGEFA_ToUserHandler;
    return e;
}

// Writes "solved" into the handler's list when the solved bits come.
class ScanRecording : public Scanner {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if ((set & kSolvedStateBits) != 0 && pLog)
            pLog->push_back(u"solved");
        Scanner::OnFlagsChanged(set, cleared);
    }
    std::vector<std::u16string>* pLog = nullptr;
};

TEST(ScannerTransform, TheRectangleCentreMatrixInEveryCase)
{
    const float pi = 3.14159265f;
    const struct {
        const char* what;
        CGVector3 pos, scale;
        float angle;
        CGRect rect;
        float k;
        float m00, m01, m10, m11, m22, tx, ty, tz;
    } cases[] = {
        {"angle 0, unit scale: a move to position plus centre", {10, 20, 30}, {1, 1, 1}, 0, {0, 0, 100, 50, 7}, 1,
         1, 0, 0, 1, 1, 60, 45, 30},
        {"an all-zero rectangle moves to the position", {10, 20, 30}, {1, 1, 1}, 0, {0, 0, 0, 0, 0}, 1, 1, 0, 0, 1,
         1, 10, 20, 30},
        {"the scale on its rows", {0, 0, 0}, {2, 3, 4}, 0, {-10, -10, 10, 10, 0}, 1, 2, 0, 0, 3, 4, 0, 0, 0},
        {"k = 0 zeroes the plane, not z nor the move", {5, 6, 7}, {2, 3, 4}, 0.3f, {0, 0, 20, 40, 0}, 0, 0, 0, 0, 0,
         4, 15, 26, 7},
        {"pi / 2 maps +x onto +y scaled by sx", {0, 0, 0}, {2, 3, 1}, pi / 2, {0, 0, 0, 0, 0}, 1, 0, 2, -3, 0, 1, 0,
         0, 0},
        {"k scales the plane about the centre", {0, 0, 0}, {1, 1, 1}, 0, {0, 0, 10, 10, 0}, 1.2f, 1.2f, 0, 0, 1.2f,
         1, 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = CRefPtr<Scanner>::Adopt(new Scanner());
        s->m_vPos = c.pos;
        s->m_vScale = c.scale;
        s->m_fAngleZ = c.angle;
        s->m_rcActiveRect = c.rect;
        CGMatrix m;
        BuildRectCentreTransformScaled(m, *s, c.k);
        EXPECT_NEAR(m.m[0][0], c.m00, 1e-5f);
        EXPECT_NEAR(m.m[0][1], c.m01, 1e-5f);
        EXPECT_NEAR(m.m[1][0], c.m10, 1e-5f);
        EXPECT_NEAR(m.m[1][1], c.m11, 1e-5f);
        EXPECT_EQ(m.m[2][2], c.m22);
        EXPECT_EQ(m.m[3][0], c.tx);
        EXPECT_EQ(m.m[3][1], c.ty);
        EXPECT_EQ(m.m[3][2], c.tz);
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_EQ(m.m[0][2] + m.m[0][3] + m.m[1][2] + m.m[1][3] + m.m[2][0] + m.m[2][1] + m.m[2][3], 0.0f);
        if (c.k == 1.0f) {
            CGMatrix plain;
            BuildRectCentreTransform(plain, *s);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_EQ(plain.m[i][j], m.m[i][j]);
        }
    }
}

// A child without keeping the container's new reference.
CRefPtr<CGLevelObject> ScanChild(const Scanner& s, int i) { return CRefPtr<CGLevelObject>::Adopt(s.GetChild(i)); }

class ScannerSearch : public memtest::PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        RegisterSceneObjects();
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = ruletest::NewFrame(u"Root");
        m_scene = ruletest::AddFrame(m_root.Get(), u"Scene");
        m_templates = ruletest::NewFrame(u"Templates");
        m_level->SetRootFrame(m_root.Get());
        m_level->SetTemplatesFrame(m_templates.Get());
        ASSERT_TRUE(m_level->InitLogic());
        m_level->SetUserHandler(&m_handler);
        m_variable = ruletest::AddVariable(m_scene.Get(), u"scan.OnEventTargetPointPS", false);
    }
    void TearDown() override
    {
        m_level->CleanUp(nullptr);
        m_level.Reset();
        m_scene.Reset();
        m_root.Reset();
        m_templates.Reset();
    }

    // At (300, 200) with its active rectangle centred on it, two targets at
    // (-40, 0) and (40, 0) hit over 10 units around them, a third far off
    // that overlaps the second's hit area; searching.
    CRefPtr<ScanRecording> Place()
    {
        auto s = CRefPtr<ScanRecording>::Adopt(new ScanRecording());
        s->pLog = &m_handler.m_Events;
        s->SetName(u"scan");
        s->m_vPos = {300, 200, 10};
        s->m_nAvailableFlags |= kSolvedStateBits;
        s->m_pOnFoundEvents->m_arrEvents.Adopt(ScanTold(u"found"));
        s->m_pOnCompleteEvents->m_arrEvents.Adopt(ScanTold(u"complete"));
        s->m_pOnEndEvents->m_arrEvents.Adopt(ScanTold(u"end"));
        for (const CGVector3& p : {CGVector3{-40, 0, 0}, CGVector3{40, 0, 0}, CGVector3{44, 4, 0}}) {
            auto t = CRefPtr<ruletest::TestObject>::Adopt(new ruletest::TestObject(u"target", kFlagVisible));
            t->SetPosition(p.x, p.y, p.z);
            t->m_rcHit.Set(p.x - 10, p.y - 10, p.x + 10, p.y + 10, 0);
            s->AddChild(t.Get());
        }
        m_scene->AddChild(s.Get());
        s->Reset();
        return s;
    }
    ScanNames Sent()
    {
        ScanNames out = m_handler.m_Events;
        m_handler.m_Events.clear();
        return out;
    }
    void Step(Scanner& s, float dt) { s.Update(++m_nStamp, dt); }

    ruletest::FakeUserHandler m_handler;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root, m_scene, m_templates;
    CGBasicLogicVariable* m_variable = nullptr;
    int32_t m_nStamp = 0;
};

TEST_F(ScannerSearch, TheBeepJumpsUpNearATargetAndRelaxesByAFortiethPerUpdateNeverBelowOne)
{
    auto s = Place();
    // Right over the first target: 128 / (0 + 10).
    s->OnMouseMove(300 - 40, 200, 0);
    EXPECT_EQ(s->GetNearestDist(), 0.0f);
    Step(*s, 0.01f);
    EXPECT_FLOAT_EQ(s->GetBeepSpeed(), 12.8f);
    // Far away: the gap to 1 shrinks by 2.5 % per update, whatever dt.
    s->OnMouseMove(300, 200 + 200, 0);
    Step(*s, 5.0f);
    EXPECT_FLOAT_EQ(s->GetBeepSpeed(), 12.8f - 11.8f * 0.025f);
    for (int i = 0; i < 2000; ++i)
        Step(*s, 0.01f);
    EXPECT_GE(s->GetBeepSpeed(), 1.0f);
    EXPECT_NEAR(s->GetBeepSpeed(), 1.0f, 1e-3f);
    // A click forgets the distance until the next move.
    s->OnMouseMove(300 - 40, 200 + 30, 0);
    EXPECT_FLOAT_EQ(s->GetNearestDist(), 30.0f);
    s->OnMouseLBtnDown(300 + 100, 200 + 100, 1);
    EXPECT_EQ(s->GetNearestDist(), 1e38f);
}

TEST_F(ScannerSearch, OneClickFindsEveryTargetUnderThePointAndTheLastFindStartsTheShow)
{
    auto s = Place();
    Sent();
    // Both targets right of the centre are under (342, 202).
    s->OnMouseLBtnDown(300 + 42, 200 + 2, 1);
    EXPECT_FALSE(Scanner::IsTargetFound(ScanChild(*s, 0).Get()));
    EXPECT_TRUE(Scanner::IsTargetFound(ScanChild(*s, 1).Get()));
    EXPECT_TRUE(Scanner::IsTargetFound(ScanChild(*s, 2).Get()));
    EXPECT_EQ(Sent(), (ScanNames{u"found", u"found"}));
    EXPECT_EQ(s->GetState(), Scanner::kSearching);
    EXPECT_TRUE(s->HasHintInside());
    EXPECT_EQ(s->GetHintInsidePos().x, -40.0f);

    s->OnMouseLBtnDown(300 - 40, 200, 1);
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    EXPECT_EQ(s->GetTimer(), 1.5f);
    EXPECT_FALSE(s->HasHintInside());
    Sent();
    // 1.5 s of level clock: the targets vanish and the flight starts.
    for (int i = 0; i < 5; ++i)
        Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kFlight);
    EXPECT_EQ(Sent(), (ScanNames{u"complete"}));
    EXPECT_EQ(ScanChild(*s, 0)->m_nFlags & kFlagVisible, 0u);
    // 3.5 s of flight, then the wait for the effects, then the signal.
    for (int i = 0; i < 14; ++i)
        Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kFlight);
    EXPECT_FALSE(m_variable->GetValue());
    Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    EXPECT_TRUE(m_variable->GetValue());
    Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kIdle);
    EXPECT_EQ(Sent(), (ScanNames{u"solved", u"end"}));
}

TEST_F(ScannerSearch, TheSkipWorksOnlyWhileSearchingAndANeverDyingEffectHoldsTheSignal)
{
    auto s = Place();
    auto lasting = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    lasting->SetDeadIfNoAliveParticles(false);
    lasting->Reset();
    s->m_pTargetPointPS = lasting->Clone();
    s->m_fPreCompleteDelay = 0.1f;
    s->m_fCompleteFlyingTime = 0.1f;
    auto skip = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent)));
    skip->m_strCmdID.Assign(u"Skip_Btn");
    s->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_EQ(s->GetState(), Scanner::kSearching) << "the word is compared with its case";
    skip->m_strCmdID.Assign(u"skip_btn");
    s->OnEvent(skip.Get());
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    for (int i = 0; i < 4; ++i)
        Step(*s, 0.1f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    // A second skip in another state does nothing.
    s->SkipGame();
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    for (int i = 0; i < 20; ++i)
        Step(*s, 0.5f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects) << "the target-point effect never dies";
    EXPECT_EQ(s->m_nFlags & kSolvedStateBits, 0u);
}

// The scanner's own part after the container's, the version's fields only.
std::string ScanOwnPart(int32_t version, int32_t state)
{
    std::string s = I32(version) + F32(-100) + F32(-50) + F32(100) + F32(50) + F32(3) + F32(64) + F32(128) + F32(1.5f) +
                    F32(3.5f) + I32(state) + I32(static_cast<int32_t>(0x80102030u)) + Byte(1) + F32(20) + F32(-30) +
                    Str(u"") + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
    if (version >= 2)
        s += I32(1) + I32(1) + I32(0);
    if (version >= 3)
        s += F32(250) + F32(250);
    if (version >= 4)
        s += I32(1) + I32(1) + I32(0) + I32(1) + I32(1) + I32(0) + I32(0) + I32(0);
    if (version >= 5)
        s += F32(10);
    if (version >= 6)
        s += I32(0);
    return s;
}

TEST_F(ScannerSearch, TheRecordIsTheHandWrittenBytesInEveryVersionAndAFlightResumesOver)
{
    auto s = CRefPtr<Scanner>::Adopt(new Scanner());
    s->SetName(u"scan");
    s->m_rcActiveRect.Set(-100, -50, 100, 50, 3);
    s->m_vShadePlaneColor = 0x80102030u;
    s->m_blShadePlaneEnable = true;
    s->m_vCompletePos = {20, -30};
    s->m_nState = Scanner::kFlight;
    auto child = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject());
    s->AddChild(child.Get());
    // The container's part (the child in it) by the container's writer.
    const std::string whole = memtest::WriteWhole(*s);
    const std::string own = ScanOwnPart(Scanner::kVersion, Scanner::kFlight);
    ASSERT_GT(whole.size(), own.size());
    EXPECT_EQ(whole.substr(whole.size() - own.size()), own);
    const std::string containerPart = whole.substr(0, whole.size() - own.size());
    for (int32_t version = 1; version <= Scanner::kVersion; ++version) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = memtest::ReadWhole(containerPart + ScanOwnPart(version, Scanner::kFlight), &left);
        auto* r = dynamic_cast<Scanner*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->GetChildCount(), 1);
        EXPECT_EQ(r->m_rcActiveRect.z, 3.0f);
        EXPECT_EQ(r->m_vShadePlaneColor, 0x80102030u);
        EXPECT_TRUE(r->m_blShadePlaneEnable);
        EXPECT_EQ(r->m_nFlags & Scanner::kHintInside, Scanner::kHintInside);
        // A flight saved resumes over: the next update ends it.
        EXPECT_EQ(r->GetState(), Scanner::kFlight);
        EXPECT_EQ(r->GetTimer(), 3.5f);
        r->Update(1, 0.01f);
        EXPECT_EQ(r->GetState(), Scanner::kWaitEffects);
        if (version == Scanner::kVersion) {
            EXPECT_EQ(memtest::WriteWhole(*read), containerPart + ScanOwnPart(version, Scanner::kWaitEffects));
        }
        // A child links back to its container: Clear breaks the cycle.
        r->Clear();
    }
    s->Clear();
}

TEST_F(ScannerSearch, DamagedRecordsFailCleanlyOrGiveAScannerThatPlaysAndSaves)
{
    // Targets the factory knows: two empty containers at their places.
    auto s = CRefPtr<Scanner>::Adopt(new Scanner());
    s->m_vPos = {300, 200, 10};
    for (float x : {-40.0f, 40.0f}) {
        auto t = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject());
        t->SetPosition(x, 0, 0);
        t->m_nFlags = kFlagVisible;
        s->AddChild(t.Get());
    }
    s->Reset();
    const std::string valid = memtest::WriteWhole(*s);
    qxtest::DamageLimits limits;
    limits.maxCuts = 80;
    limits.denseInts = 48;
    limits.intPositions = 80;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes);
        auto* r = dynamic_cast<Scanner*>(read.Get());
        if (!r) {
            if (read)
                read->Clear();
            continue;
        }
        r->OnMouseMove(300, 200, 0);
        r->OnMouseLBtnDown(260, 200, 1);
        r->SkipGame();
        for (int i = 0; i < 3; ++i)
            r->Update(i + 1, 2.0f);
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
        r->Clear();
    }
    s->Clear();
}

} // namespace
