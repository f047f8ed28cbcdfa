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

#include "core/edit_params.h"
#include "effects/particle_system.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/logic_variable.h"
#include "level/rule_support.h"
#include "memory_support.h"
#include "objects/scene_objects.h"
#include "puzzles/memory/scanner.h"
#include "render/exp_geometry_r.h"
#include "render/sound/sound_palette.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"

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
    // The event name and command id are both set to the word, and the event is addressed to the
    // user handler, so the fake handler logs that word. The caller adopts the returned event.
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
        // The word "solved" is logged before the base class runs, so it precedes any events the
        // same change sends; the test expects {"solved", "end"}.
        if ((set & kSolvedStateBits) != 0 && pLog)
            pLog->push_back(u"solved");
        Scanner::OnFlagsChanged(set, cleared);
    }
    std::vector<std::u16string>* pLog = nullptr;
};

TEST(ScannerTransform, TheRectangleCentreMatrixInEveryCase)
{
    const float pi = 3.14159265f;
    // Each case gives the expected plane entries (m00 to m11), the z scale, and the translation.
    // In the first case the rectangle's centre (50, 25) plus the position (10, 20) gives (60, 45);
    // z stays 30, and the rectangle's fifth value of 7 does not enter the translation. At pi / 2,
    // m01 = sx = 2 and m10 = -sy = -3.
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
        // Every entry that couples the plane with z or with the w column must be zero; a sum of
        // zero is used as the check.
        EXPECT_EQ(m.m[0][2] + m.m[0][3] + m.m[1][2] + m.m[1][3] + m.m[2][0] + m.m[2][1] + m.m[2][3], 0.0f);
        // At k = 1 the unscaled builder must match the scaled one entry by entry.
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

// Builds a level with Root, Scene and Templates frames, installs the fake handler, and adds the
// variable the scanner sets once its flight ends.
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
        // Logic must be initialised before the handler and the variable are attached.
        ASSERT_TRUE(m_level->InitLogic());
        m_level->SetUserHandler(&m_handler);
        m_variable = ruletest::AddVariable(m_scene.Get(), u"scan.OnEventTargetPointPS", false);
    }
    void TearDown() override
    {
        // The level is cleaned up before its frames are released.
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
        // Makes the solved bits available to the scanner, so the recording subclass can see them
        // arrive.
        s->m_nAvailableFlags |= kSolvedStateBits;
        s->m_pOnFoundEvents->m_arrEvents.Adopt(ScanTold(u"found"));
        s->m_pOnCompleteEvents->m_arrEvents.Adopt(ScanTold(u"complete"));
        s->m_pOnEndEvents->m_arrEvents.Adopt(ScanTold(u"end"));
        // The third target's hit area, 34 to 54 in x and -6 to 14 in y, overlaps the second's, 30
        // to 50 and -10 to 10.
        for (const CGVector3& p : {CGVector3{-40, 0, 0}, CGVector3{40, 0, 0}, CGVector3{44, 4, 0}}) {
            auto t = CRefPtr<ruletest::TestObject>::Adopt(new ruletest::TestObject(u"target", kFlagVisible));
            t->SetPosition(p.x, p.y, p.z);
            t->m_rcHit.Set(p.x - 10, p.y - 10, p.x + 10, p.y + 10, 0);
            s->AddChild(t.Get());
        }
        m_scene->AddChild(s.Get());
        // Reset puts the scanner into searching with every target unfound.
        s->Reset();
        return s;
    }
    ScanNames Sent()
    {
        // Returns the log and empties it, so each check sees only the events since the previous
        // call.
        ScanNames out = m_handler.m_Events;
        m_handler.m_Events.clear();
        return out;
    }
    // Each step gets a fresh stamp.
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
    // The speed jumps straight to the value computed for distance 0.
    EXPECT_FLOAT_EQ(s->GetBeepSpeed(), 12.8f);
    // Far away: the gap to 1 shrinks by 2.5 % per update, whatever dt.
    s->OnMouseMove(300, 200 + 200, 0);
    Step(*s, 5.0f);
    // One update moves the speed 2.5 % of the way to 1 regardless of dt: 12.8 - 11.8 x 0.025 =
    // 12.505.
    EXPECT_FLOAT_EQ(s->GetBeepSpeed(), 12.8f - 11.8f * 0.025f);
    for (int i = 0; i < 2000; ++i)
        Step(*s, 0.01f);
    EXPECT_GE(s->GetBeepSpeed(), 1.0f);
    // After 2000 more updates the gap is 11.8 x 0.975^2001, which is far below 1e-3, and the speed
    // never drops under 1.
    EXPECT_NEAR(s->GetBeepSpeed(), 1.0f, 1e-3f);
    // A click forgets the distance until the next move.
    s->OnMouseMove(300 - 40, 200 + 30, 0);
    // (260, 230) is 30 units straight below the first target at (260, 200).
    EXPECT_FLOAT_EQ(s->GetNearestDist(), 30.0f);
    s->OnMouseLBtnDown(300 + 100, 200 + 100, 1);
    // A click resets the nearest distance to 1e38.
    EXPECT_EQ(s->GetNearestDist(), 1e38f);
}

TEST_F(ScannerSearch, OneClickFindsEveryTargetUnderThePointAndTheLastFindStartsTheShow)
{
    auto s = Place();
    Sent();
    // Both targets right of the centre are under (342, 202).
    s->OnMouseLBtnDown(300 + 42, 200 + 2, 1);
    // The local point (42, 2) lies inside both the second and the third hit area but far from the
    // first.
    EXPECT_FALSE(Scanner::IsTargetFound(ScanChild(*s, 0).Get()));
    EXPECT_TRUE(Scanner::IsTargetFound(ScanChild(*s, 1).Get()));
    EXPECT_TRUE(Scanner::IsTargetFound(ScanChild(*s, 2).Get()));
    // Each target found sends its own event.
    EXPECT_EQ(Sent(), (ScanNames{u"found", u"found"}));
    EXPECT_EQ(s->GetState(), Scanner::kSearching);
    EXPECT_TRUE(s->HasHintInside());
    // The hint now points at the only target still hidden, at x = -40.
    EXPECT_EQ(s->GetHintInsidePos().x, -40.0f);

    s->OnMouseLBtnDown(300 - 40, 200, 1);
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    // Finding the last target enters the delay with a 1.5 s timer.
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
    // The switch to the flight sends "complete" and hides the targets.
    EXPECT_EQ(ScanChild(*s, 0)->m_nFlags & kFlagVisible, 0u);
    // 3.5 s of flight, then the wait for the effects, then the signal.
    for (int i = 0; i < 14; ++i)
        Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kFlight);
    EXPECT_FALSE(m_variable->GetValue());
    Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    // The variable is set when the flight ends; the next update goes idle, setting the solved bits
    // and sending the end events.
    EXPECT_TRUE(m_variable->GetValue());
    Step(*s, 0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kIdle);
    EXPECT_EQ(Sent(), (ScanNames{u"solved", u"end"}));
}

TEST_F(ScannerSearch, TheSkipWorksOnlyWhileSearchingAndANeverDyingEffectHoldsTheSignal)
{
    auto s = Place();
    auto lasting = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    // A system that stays alive with no particles is cloned in as the target-point effect, so the
    // wait for effects cannot end.
    lasting->SetDeadIfNoAliveParticles(false);
    lasting->Reset();
    s->m_pTargetPointPS = lasting->Clone();
    s->m_fPreCompleteDelay = 0.1f;
    s->m_fCompleteFlyingTime = 0.1f;
    auto skip = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent)));
    // The event is marked processed but changes nothing, because "Skip_Btn" differs from
    // "skip_btn" in case.
    skip->m_strCmdID.Assign(u"Skip_Btn");
    s->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_EQ(s->GetState(), Scanner::kSearching) << "the word is compared with its case";
    skip->m_strCmdID.Assign(u"skip_btn");
    s->OnEvent(skip.Get());
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    // With 0.1 s delay and 0.1 s flight, four steps of 0.1 s reach the wait for effects.
    for (int i = 0; i < 4; ++i)
        Step(*s, 0.1f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    // A second skip in another state does nothing.
    s->SkipGame();
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects);
    // Ten seconds pass with the state held and no solved bits set.
    for (int i = 0; i < 20; ++i)
        Step(*s, 0.5f);
    EXPECT_EQ(s->GetState(), Scanner::kWaitEffects) << "the target-point effect never dies";
    EXPECT_EQ(s->m_nFlags & kSolvedStateBits, 0u);
}

// The scanner's own part after the container's, the version's fields only.
std::string ScanOwnPart(int32_t version, int32_t state)
{
    // The fields of the own part: version, the rectangle's five values, four floats (1.5 and 3.5
    // are the delay and flight times seen read back), state, packed colour, the shade byte, the
    // complete position, an empty sound name and seven zero ints.
    std::string s = I32(version) + F32(-100) + F32(-50) + F32(100) + F32(50) + F32(3) + F32(64) + F32(128) + F32(1.5f) +
                    F32(3.5f) + I32(state) + I32(static_cast<int32_t>(0x80102030u)) + Byte(1) + F32(20) + F32(-30) +
                    Str(u"") + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
    // Each newer version appends its fields after all of the older ones, so a version-n part is a
    // prefix of the next.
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
    // A non-default rectangle, colour, shade flag and complete position, a flight in progress and
    // one container child, so the container part is not empty.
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
        // The hint-inside flag is set after reading in every version.
        EXPECT_EQ(r->m_nFlags & Scanner::kHintInside, Scanner::kHintInside);
        // A flight saved resumes over: the next update ends it.
        EXPECT_EQ(r->GetState(), Scanner::kFlight);
        // The timer reads 3.5, the full flight time, so a saved flight resumes at its end and one
        // update of 0.01 s finishes it.
        EXPECT_EQ(r->GetTimer(), 3.5f);
        r->Update(1, 0.01f);
        EXPECT_EQ(r->GetState(), Scanner::kWaitEffects);
        if (version == Scanner::kVersion) {
            // Only the current version is rewritten and compared, with the state now kWaitEffects.
            EXPECT_EQ(memtest::WriteWhole(*read), containerPart + ScanOwnPart(version, Scanner::kWaitEffects));
        }
        // A child links back to its container: Clear breaks the cycle.
        r->Clear();
    }
    s->Clear();
}

TEST_F(ScannerSearch, AFreshCloneCopiesTheSettingsOwnsItsPartsAndSharesTheWindowPicture)
{
    // Targets the factory knows, so both sides can be written.
    auto s = CRefPtr<Scanner>::Adopt(new Scanner());
    s->SetName(u"scan");
    s->m_vPos = {300, 200, 10};
    for (float x : {-40.0f, 40.0f}) {
        auto t = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject());
        t->SetPosition(x, 0, 0);
        t->m_nFlags = kFlagVisible;
        s->AddChild(t.Get());
    }
    s->m_rcActiveRect.Set(-100, -50, 100, 50, 3);
    s->m_fScanRadius = 20;
    s->m_fMinBeepRadius = 90;
    s->m_vScannerRectSize = {120, 80};
    s->m_blShadePlaneEnable = true;
    s->m_vShadePlaneColor = 0x80102030u;
    s->m_strSndFilename.Assign(u"found.wav");
    s->m_fDistanceDivider = 4;
    s->m_vCompletePos = {20, -30};
    s->m_fPreCompleteDelay = 0.5f;
    s->m_fCompleteFlyingTime = 2.0f;
    s->m_pAnimScanner = new CGSpriteAnimation();
    s->m_pAnimScannerFound = new CGSpriteAnimation();
    auto burst = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    s->m_pFoundPS = burst->Clone();
    s->m_pCompletePS = burst->Clone();
    s->m_pOnFoundEvents->m_arrEvents.Adopt(ScanTold(u"found"));
    s->m_pOnEndEvents->m_arrEvents.Adopt(ScanTold(u"end"));
    auto window = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR());
    AssignRef<CGExpSimpleGeometryR>(s->m_pScannerRectGeom, window.Get());
    s->Reset();
    // The flight state and the shown complete position are set after Reset so the clone can be
    // seen to drop them.
    s->m_nState = Scanner::kFlight;
    s->m_blShowCompletePos = true;

    // Clone returns a new reference, which is adopted.
    auto copied = CRefPtr<CGLevelObject>::Adopt(s->Clone());
    auto* c = dynamic_cast<Scanner*>(copied.Get());
    ASSERT_NE(c, nullptr);
    // The clone's name gets the suffix "_clone".
    EXPECT_EQ(CGString(c->GetName()).Compare(u"scan_clone"), 0);
    EXPECT_EQ(c->GetState(), Scanner::kIdle);
    EXPECT_FALSE(c->m_blShowCompletePos);
    EXPECT_EQ(c->m_vScannerRectSize.x, 120.0f);
    EXPECT_EQ(c->m_vScannerRectSize.y, 80.0f);
    EXPECT_EQ(c->m_fDistanceDivider, 4.0f);
    EXPECT_EQ(c->m_fMinBeepRadius, 90.0f);
    EXPECT_EQ(c->m_fScanRadius, 20.0f);
    // Pictures, effects, events and targets are the clone's own.
    ASSERT_EQ(c->GetChildCount(), 2);
    EXPECT_NE(ScanChild(*c, 0).Get(), ScanChild(*s, 0).Get());
    EXPECT_EQ(ScanChild(*c, 0)->GetPosition().x, -40.0f);
    ASSERT_NE(c->m_pAnimScanner, nullptr);
    EXPECT_NE(c->m_pAnimScanner, s->m_pAnimScanner);
    // Members left null in the original stay null in the clone.
    EXPECT_EQ(c->m_pAnimScannerBeep, nullptr);
    ASSERT_NE(c->m_pFoundPS, nullptr);
    EXPECT_NE(c->m_pFoundPS, s->m_pFoundPS);
    EXPECT_EQ(c->m_pTargetPointPS, nullptr);
    ASSERT_NE(c->m_pOnEndEvents, nullptr);
    EXPECT_NE(c->m_pOnEndEvents, s->m_pOnEndEvents);
    EXPECT_EQ(c->m_pOnEndEvents->m_arrEvents.GetCount(), 1);
    EXPECT_EQ(c->m_pOnCompleteEvents->m_arrEvents.GetCount(), 0);
    // The window picture is shared: one more reference.
    EXPECT_EQ(c->m_pScannerRectGeom, window.Get());
    // Three references: the local window, the original and the clone.
    EXPECT_EQ(window->GetRefCount(), 3);

    // Everything saved matches the original once the names and state match
    // (each target clone takes its own suffix).
    for (int i = 0; i < 2; ++i) {
        // Each target clone also takes the suffix. Renaming the targets back, and setting the
        // original's name and state to match the clone, lets the two whole records be compared
        // byte for byte.
        EXPECT_EQ(std::u16string(ScanChild(*c, i)->GetName()), std::u16string(ScanChild(*s, i)->GetName()) + u"_clone");
        ScanChild(*c, i)->SetName(ScanChild(*s, i)->GetName());
    }
    s->SetName(u"scan_clone");
    s->m_nState = Scanner::kIdle;
    s->m_blShowCompletePos = false;
    const std::string saved = memtest::WriteWhole(*s);
    EXPECT_EQ(memtest::WriteWhole(*c), saved);

    // The original gone, the clone keeps all it holds.
    s->Clear();
    s.Reset();
    EXPECT_EQ(memtest::WriteWhole(*c), saved);
    // With the original cleared and released, only the local and the clone hold the window.
    EXPECT_EQ(window->GetRefCount(), 2);
    c->Clear();
}

TEST_F(ScannerSearch, TheEditorRowsFollowTheContainersAndTheButtonsActWhateverTheValue)
{
    auto s = Place();
    // The container's rows come first: 43 of them, by this test's count. The scanner's 29 rows
    // follow.
    const int base = 43;
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
        int32_t editFlags;
    } rows[] = {
        {u"GameScanner Level Object", nEPT_GroupBegin, u"GameScanner Level Object", 0},
        {u"m_rcActiveRect", nEPT_Rect, u"Active Rect", 0},
        {u"m_fScanRadius", nEPT_Float, u"Scanner Radius", 0},
        {u"m_fMinBeepRadius", nEPT_Float, u"Scanner Beep Radius", 0},
        {u"m_fDistanceDivider", nEPT_Float, u"Scanner Beep Distance Divider", 0},
        {u"m_pAnimScanner", nEPT_Object, u"Anim Scanner", 258},
        {u"m_pAnimScannerBeep", nEPT_Object, u"Anim Beep", 258},
        {u"m_pScannerBeepPS", nEPT_Object, u"PS Beep", 1},
        {u"m_pAnimScannerDistance", nEPT_Object, u"Anim Distance ID", 258},
        {u"m_pAnimScannerFound", nEPT_Object, u"Anim Found", 258},
        {u"m_pOnFoundEvents", nEPT_Object, u"OnFound Events", 1075},
        {u"m_pFoundPS", nEPT_Object, u"PS Found", -1},
        {u"m_strSndFilename", nEPT_String, u"Sound Found", 0},
        {u"m_pScannerRectGeom", nEPT_Object, u"Scanner RC geometry", 768},
        {u"m_vScannerRectSize", nEPT_Vector2, u"Scanner Window Size", 0},
        {u"m_blShadePlaneEnable", nEPT_Bool, u"ShadePlane Enable", 0},
        {u"m_vShadePlaneColor", nEPT_Color, u"ShadePlane Color", 0},
        {u"m_pPreCompleteActivatePS", nEPT_Object, u"PS Activate", 1},
        {u"m_pTargetPointPS", nEPT_Object, u"PS Target point", 1},
        {u"m_pCompletePS", nEPT_Object, u"PS Complete", 1},
        {u"m_vCompletePos", nEPT_Vector2, u"Complete target", 0},
        {u"m_blShowCompletePos", nEPT_Bool, u"Show complete target", 0},
        {u"m_fPreCompleteDelay", nEPT_Float, u"PreComplete Delay", 0},
        {u"m_fCompleteFlyingTime", nEPT_Float, u"Complete Flying Time", 0},
        {u"m_pOnCompleteEvents", nEPT_Object, u"OnComplete Events", 1075},
        {u"m_pOnEndEvents", nEPT_Object, u"OnEnd Events", 1075},
        {u"Init", nEPT_Button, nullptr, 0},
        {u"Skip", nEPT_Button, nullptr, 0},
        {u"__GameScanner Level Object", nEPT_GroupEnd, nullptr, 0},
    };
    // A held system answers its own class id (-1 in the table).
    s->m_pFoundPS = CreateParticleSystem(nEPSK_Ext, nullptr);
    ASSERT_EQ(s->GetParamCount(), base + 29);
    for (int i = 0; i < 29; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(s->GetParamName(base + i)), rows[i].name);
        EXPECT_EQ(s->GetParamType(rows[i].name), rows[i].type);
        if (rows[i].caption) {
            EXPECT_EQ(std::u16string(s->GetParamCaption(rows[i].name)), rows[i].caption);
        }
        // A -1 in the table stands for the class id of the system held in m_pFoundPS.
        const int32_t flags = rows[i].editFlags < 0 ? s->m_pFoundPS->GetClassID() : rows[i].editFlags;
        EXPECT_EQ(s->GetParamEditFlags(rows[i].name), flags);
    }
    EXPECT_EQ(s->GetParamEditFlags(u"m_vPos"), 0) << "the container's rows hold no object class";

    // The colour travels as a colour and is kept packed.
    CEditParamValue v;
    ASSERT_TRUE(s->GetParamValue(u"m_vShadePlaneColor", v));
    EXPECT_EQ(v.m_nType, nEPT_Color);
    // The colour goes in unpacked and must be stored packed as the same value.
    v.SetColor(UnpackARGB(0x80102030u));
    ASSERT_TRUE(s->SetParamValue(u"m_vShadePlaneColor", v));
    EXPECT_EQ(s->m_vShadePlaneColor, 0x80102030u);
    // Skip works whatever the value; Init searches again.
    ASSERT_TRUE(s->GetParamValue(u"Skip", v));
    // Skip reads true, yet setting it to false still skips: the state moves to the delay. Init
    // then resets to searching and clears the found marks.
    EXPECT_TRUE(v.m_blValue);
    v.SetBool(false);
    ASSERT_TRUE(s->SetParamValue(u"Skip", v));
    EXPECT_EQ(s->GetState(), Scanner::kDelay);
    ASSERT_TRUE(s->SetParamValue(u"Init", v));
    EXPECT_EQ(s->GetState(), Scanner::kSearching);
    EXPECT_FALSE(Scanner::IsTargetFound(ScanChild(*s, 0).Get()));
}

TEST_F(ScannerSearch, DamagedRecordsFailCleanlyOrGiveAScannerThatPlaysAndSaves)
{
    // Targets the factory knows: two empty containers at their places.
    auto s = CRefPtr<Scanner>::Adopt(new Scanner());
    s->m_vPos = {300, 200, 10};
    for (float x : {-40.0f, 40.0f}) {
        // Empty containers are used as targets because the factory can write and read them.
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
        // An object of another class can come back from damaged bytes; it is cleared too, to break
        // any child links.
        if (!r) {
            if (read)
                read->Clear();
            continue;
        }
        // Moves to the centre, clicks the first target's place, skips, and runs three 2 s updates
        // through whatever the damaged bytes left.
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

// The scanner's own sounds against the find sound, on a pulled mixer.
class ScannerSounds : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterMemoryPuzzles();
        // Two sounds are put on the mixer at levels 0.1 and 0.2, so each one's share of the mixed
        // level can be told apart.
        Put("audio/hum.wav", soundtest::Level(0.1));
        Put("audio/found.wav", soundtest::Level(0.2));
    }
};

TEST_F(ScannerSounds, PausingHoldsTheAnimationSoundsWhileTheFindSoundRunsOn)
{
    // The find sound is made by the reader on its sound manager.
    auto source = CRefPtr<Scanner>::Adopt(new Scanner());
    // The find sound exists only as a name in the bytes. Reading those bytes with this test's
    // sound manager creates the sound there.
    source->m_strSndFilename.Assign(u"found.wav");
    const std::string bytes = memtest::WriteWhole(*source);
    source->Clear();
    CGMemBuffer b;
    // The buffer is sized first, then filled with the written bytes.
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    CGRecord r(b, CGRecord::Mode::Read, {.pSoundManager = m_mgr});
    auto read = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
    auto* s = dynamic_cast<Scanner*>(read.Get());
    ASSERT_NE(s, nullptr);

    auto target = CRefPtr<ruletest::TestObject>::Adopt(new ruletest::TestObject(u"target", kFlagVisible));
    // A target at the scanner's origin, hit within 10 units, so a click at the scanner's world
    // position finds it.
    target->m_rcHit.Set(-10, -10, 10, 10, 0);
    s->AddChild(target.Get());
    s->Reset();
    // A looping hum in the palette of the scanner's picture.
    s->m_pAnimScanner = new CGSpriteAnimation();
    ASSERT_TRUE(s->m_pAnimScanner->EnableSoundPalette(true));
    auto hum = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    hum->m_strID.Assign(u"hum");
    hum->m_strFilename.Assign(u"hum.wav");
    // Static and looping, so the hum keeps playing on its own until it is paused.
    hum->m_dwSndFlags = SndFlag_Static | SndFlag_PlayLooping;
    hum->SetManager(m_mgr);
    hum->CreateSound();
    ASSERT_TRUE(s->m_pAnimScanner->GetSoundPalette()->AddSound(hum.Get()));
    s->m_pAnimScanner->GetSoundPalette()->PlayFX(u"hum");
    // The mixed level with only the hum playing.
    const float humOnly = LevelNow();
    ASSERT_GT(humOnly, 0.0f);

    const CGVector3 at = s->GetWorldPos();
    // Finding the target starts the find sound, which raises the level above the hum alone.
    s->OnMouseLBtnDown(at.x, at.y, 1);
    ASSERT_TRUE(Scanner::IsTargetFound(target.Get()));
    const float both = LevelNow();
    ASSERT_GT(both, humOnly);

    s->PauseSounds();
    // Pausing stops only the animation's hum; what remains is the find sound's share, both minus
    // humOnly.
    EXPECT_NEAR(LevelNow(), both - humOnly, 1e-4) << "the find sound runs on";
    s->ResumeSounds();
    // Resuming brings the hum back, and the level returns to both sounds together.
    EXPECT_NEAR(LevelNow(), both, 1e-4);
    s->Clear();
}

} // namespace
