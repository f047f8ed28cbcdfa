// Fly swatting, seeded: the random draws of each new fly in order (and the
// template's in edit mode), the weave and the perspective scale, swats of
// overlapping, fading and diving flies, a dive that reaches depth 0 before
// the clamp, the order of the solved signal and the click events, a resumed
// game, the record against golden bytes written by hand in both versions,
// and damaged copies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "effects/particle_system.h"
#include "level/event_array.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/rule_support.h"
#include "memory_support.h"
#include "puzzles/memory/fly_fighters.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using FlyGame = CGGameFlyFightersLevelObject;
using Fly = FlyGame::CGFly;
using FlyNames = std::vector<std::u16string>;

// Both the event name and the command are the given word, and the event is addressed to the user
// handler, so the fake handler lists the word when it fires. The caller's event array adopts the
// raw pointer.
CGLevelEvent* FlyTold(const char16_t* name)
{
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strEventName.Assign(name);
    e->m_strCmdID.Assign(name);
    e->m_nFrameAddr = EGEFA_ToUserHandler;
    return e;
}

// Writes "solved" into the handler's list when the solved bits are signalled,
// so the list shows the signal among the events.
class FlyRecordingGame : public FlyGame {
public:
    // Logging before forwarding puts "solved" in the list at the moment the bits are set, ahead of
    // events the game sends afterwards. This is how the swat test sees the signal come before the
    // click event.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if ((set & kSolvedStateBits) != 0 && pLog)
            pLog->push_back(u"solved");
        FlyGame::OnFlagsChanged(set, cleared);
    }
    std::vector<std::u16string>* pLog = nullptr;
};

class FlyFighters : public memtest::PuzzleTest {
protected:
    // Each test gets a level with a Root frame holding a Scene frame, a separate templates frame,
    // logic initialised and the fake handler installed. Seed 7 makes the draws repeat from run to
    // run.
    void SetUp() override
    {
        PuzzleTest::SetUp();
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = ruletest::NewFrame(u"Root");
        m_scene = ruletest::AddFrame(m_root.Get(), u"Scene");
        m_templates = ruletest::NewFrame(u"Templates");
        m_level->SetRootFrame(m_root.Get());
        m_level->SetTemplatesFrame(m_templates.Get());
        ASSERT_TRUE(m_level->InitLogic());
        m_level->SetUserHandler(&m_handler);
        SeedRandom(7);
    }
    // Cleans up the level, drops every frame and puts the random sequence back on seed 1.
    void TearDown() override
    {
        m_level->CleanUp(nullptr);
        m_level.Reset();
        m_scene.Reset();
        m_root.Reset();
        m_templates.Reset();
        SeedRandom(1);
    }

    // At (500, 400), the solved bits available, with click and kick events,
    // placed in the scene; flies of 20 x 20 hit rectangles at depth 200.
    CRefPtr<FlyRecordingGame> Place(int32_t flies = 2)
    {
        auto g = CRefPtr<FlyRecordingGame>::Adopt(new FlyRecordingGame());
        // The game logs its solved signal into the same list the handler fills with sent events,
        // so Sent() returns both in the order they happened.
        g->pLog = &m_handler.m_Events;
        g->m_vPos = {500, 400, 0};
        g->m_nAvailableFlags |= kSolvedStateBits;
        g->m_nInitFlyCount = flies;
        g->m_pFlyTemplate->m_rcCollis.Set(-10, -10, 10, 10, 0);
        g->m_pFlyTemplate->m_vInitPos = {0, 0, 200};
        g->m_pOnFlyClickEvents->m_arrEvents.Adopt(FlyTold(u"click"));
        g->m_pOnFlyKickEvents->m_arrEvents.Adopt(FlyTold(u"kick"));
        m_scene->AddChild(g.Get());
        return g;
    }
    // Returns what has been seen since the last call and clears the list, so each check sees only
    // what the step under test produced.
    FlyNames Sent()
    {
        FlyNames out = m_handler.m_Events;
        m_handler.m_Events.clear();
        return out;
    }
    // Each update gets a fresh, increasing stamp.
    void Step(FlyGame& g, float dt) { g.Update(++m_nStamp, dt); }
    // A click at a fly's place on screen (its perspective leaves the place alone).
    bool ClickFly(FlyGame& g, const Fly& f)
    {
        // The fly's place is the game's position plus the fly's start offset plus its current
        // offset.
        return g.OnMouseLBtnDown(g.m_vPos.x + f.m_vInitPos.x + f.m_vPos.x, g.m_vPos.y + f.m_vInitPos.y + f.m_vPos.y, 1);
    }

    ruletest::FakeUserHandler m_handler;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root, m_scene, m_templates;
    int32_t m_nStamp = 0;
};

// Reproduces the game's turning of one Random() draw into a fraction, so a test that reseeds can
// predict each fly's values.
float FlyDraw() { return static_cast<float>(Random()) / 32768.0f; }

TEST_F(FlyFighters, EachNewFlyTakesSixDrawsInOrderAndTheTemplateInEditModeOthers)
{
    auto g = Place(3);
    g->m_vWaitingSpeedMinMax = {1.0f, 3.0f};
    g->m_vAttackWaitingMinMax = {10.0f, 20.0f};
    // Reseeding 99 again before FlyDraw replays the draws the flies took. Each fly takes six in
    // turn: draw 1 goes to the z factor, 2 to y, 3 to x (each times 10), 4 to the phase (times
    // pi), 5 to the waiting speed (1 + 2 * r5, within 1..3) and 6 to the countdown (within
    // 10..20). Three flies take 18 draws.
    SeedRandom(99);
    g->ResetGame();
    ASSERT_EQ(g->GetFlyCount(), 3);
    SeedRandom(99);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float r1 = FlyDraw(), r2 = FlyDraw(), r3 = FlyDraw(), r4 = FlyDraw(), r5 = FlyDraw(), r6 = FlyDraw();
        const Fly* f = g->GetFly(i);
        EXPECT_EQ(f->m_vWaitingSinFactors.x, 10 * r3);
        EXPECT_EQ(f->m_vWaitingSinFactors.y, 10 * r2);
        EXPECT_EQ(f->m_vWaitingSinFactors.z, 10 * r1);
        EXPECT_EQ(f->m_fWaitPhase, r4 * 3.1415927f);
        EXPECT_EQ(f->m_fWaitingSpeed, 1.0f + 2.0f * r5);
        EXPECT_EQ(f->m_fWaitingSpeedInit, f->m_fWaitingSpeed);
        EXPECT_EQ(f->m_fAttackCountdown, 10.0f + 10.0f * r6);
        // The attack speed is the game's 450, not a draw. A new fly starts fading in from alpha 0.
        EXPECT_EQ(f->m_fAttackSpeed, 450.0f);
        EXPECT_EQ(f->m_nFadeState, 1);
        EXPECT_EQ(f->m_fAlpha, 0.0f);
    }
    // Edit mode: the template alone, phase first and the factors the other way.
    g->m_blEditMode = true;
    SeedRandom(99);
    g->ResetGame();
    SeedRandom(99);
    const float r1 = FlyDraw(), r2 = FlyDraw(), r3 = FlyDraw(), r4 = FlyDraw(), r5 = FlyDraw(), r6 = FlyDraw();
    const Fly* t = g->m_pFlyTemplate;
    EXPECT_EQ(t->m_fWaitPhase, r1 * 3.1415927f);
    EXPECT_EQ(t->m_vWaitingSinFactors.x, 10 * r4);
    EXPECT_EQ(t->m_vWaitingSinFactors.y, 10 * r3);
    EXPECT_EQ(t->m_vWaitingSinFactors.z, 10 * r2);
    EXPECT_EQ(t->m_fWaitingSpeed, 1.0f + 2.0f * r5);
    EXPECT_EQ(t->m_fAttackCountdown, 10.0f + 10.0f * r6);
    EXPECT_EQ(g->GetFlyCount(), 3) << "edit mode leaves the swarm alone";
}

TEST_F(FlyFighters, AStoredSwarmCountBeyondAnyGameSpawnsABoundedSwarm)
{
    // 256, 257 and 2000000000 each spawn exactly 256 flies. Each game leaves the scene before the
    // next is placed.
    for (int32_t count : {256, 257, 2000000000}) {
        auto g = Place(count);
        g->ResetGame();
        EXPECT_EQ(g->GetFlyCount(), 256) << count;
        m_scene->RemoveChild(g.Get());
    }
}

TEST_F(FlyFighters, AWaitingFlyWeavesInTheWaitBoxAndDepthOnlyScalesIt)
{
    // The box has centre (10, 10, 200) and half sizes (20, 30, 100). With phase 0.5: x = sin(0.5 *
    // 1) * 20 + 10, y = cos(0.5 * 2) * 30 + 10, z = sin(0.5 * 3) * 100 + 200.
    Fly f;
    f.m_vWaitingSinFactors = {1, 2, 3};
    f.m_fWaitPhase = 0.5f;
    const FlyGame::CGBox box{{-10, -20, 100}, {30, 40, 300}};
    f.Weave(box);
    EXPECT_FLOAT_EQ(f.m_vPos.x, std::sin(0.5f) * 20 + 10);
    EXPECT_FLOAT_EQ(f.m_vPos.y, std::cos(1.0f) * 30 + 10);
    EXPECT_FLOAT_EQ(f.m_vPos.z, std::sin(1.5f) * 100 + 200);

    const struct {
        float z;
        float scale;
    } depths[] = {{200, 1.0f}, {400, 0.5f}, {100, 2.0f}, {0, 1.0f}, {-200, -1.0f}};
    // The scale is 200 divided by the depth (start depth plus current, here current 0): 400 gives
    // 0.5 and 100 gives 2. Depth 0 gives 1, not a division by zero. -200 gives -1. The z scale
    // stays 1 in each case.
    for (const auto& d : depths) {
        SCOPED_TRACE(d.z);
        f.m_vInitPos = {0, 0, d.z};
        f.m_vPos = {};
        EXPECT_FLOAT_EQ(f.GetPerspective(200).m[0][0], d.scale);
        EXPECT_FLOAT_EQ(f.GetPerspective(200).m[1][1], d.scale);
        EXPECT_FLOAT_EQ(f.GetPerspective(200).m[2][2], 1.0f);
    }
    // A fly twice as far is hit over half its rectangle, about the same place.
    f.m_vInitPos = {50, 60, 400};
    f.m_rcCollis.Set(-10, -10, 10, 10, 0);
    EXPECT_TRUE(f.HitTest(54, 64, f.GetPerspective(200)));
    EXPECT_FALSE(f.HitTest(57, 60, f.GetPerspective(200)));
}

TEST_F(FlyFighters, OneClickSwatsEveryFlyUnderItFadingInOrDivingAndTheLastOneWinsBeforeTheClickEvents)
{
    // After the reset every fly is still fading in.
    auto g = Place(3);
    g->ResetGame();
    Fly* a = g->GetFly(0);
    Fly* b = g->GetFly(1);
    Fly* c = g->GetFly(2);
    // Two flies on top of each other, the third elsewhere and diving.
    a->m_vPos = b->m_vPos = {5, 5, 0};
    c->m_vPos = {60, 0, 50};
    c->m_blStateAttack = true;
    ASSERT_EQ(a->m_nFadeState, 1) << "still fading in";
    Sent();
    EXPECT_TRUE(ClickFly(*g, *a));
    EXPECT_FALSE(a->m_blActive);
    EXPECT_FALSE(b->m_blActive);
    EXPECT_EQ(a->m_nFadeState, -1);
    EXPECT_EQ(a->m_fAlpha, 1.0f) << "caught fading in, it fades out from full";
    EXPECT_TRUE(c->m_blActive);
    EXPECT_EQ(Sent(), (FlyNames{u"click"}));
    // A miss sends nothing.
    EXPECT_TRUE(g->OnMouseLBtnDown(100, 100, 1));
    EXPECT_TRUE(Sent().empty());

    // c is the last active fly: the game signals solved, then sends the click event, and is over.
    EXPECT_TRUE(ClickFly(*g, *c));
    EXPECT_TRUE(c->m_blStateAttack) << "a swatted diver keeps diving while it fades";
    EXPECT_EQ(Sent(), (FlyNames{u"solved", u"click"}));
    EXPECT_TRUE(g->IsGameOver());
    // Over: clicks do nothing.
    EXPECT_TRUE(ClickFly(*g, *c));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FlyFighters, ADiveThatReachesDepthZeroBeforeTheClampLosesWithTheKickEventsOnce)
{
    auto g = Place(2);
    // a dives at the game's speed of 100 taken at the reset; b is slowed to 10.
    g->m_fAttackSpeed = 100.0f;
    g->ResetGame();
    Fly* a = g->GetFly(0);
    Fly* b = g->GetFly(1);
    // a dives from depth 30 of the area's floor 20: the steps see the depth before the clamp.
    g->m_boxArea.vMin.z = 20.0f;
    a->m_vInitPos = {};
    a->m_vPos = {0, 0, 30};
    a->m_blStateAttack = true;
    b->m_vInitPos = {};
    b->m_vPos = {0, 0, 30};
    b->m_blStateAttack = true;
    b->m_fAttackSpeed = 10.0f;
    Sent();
    Step(*g, 0.2f);  // a moves 20 to depth 10, held at 20; b moves 2
    EXPECT_TRUE(a->m_blStateAttack);
    EXPECT_EQ(a->m_vPos.z, 20.0f);
    Step(*g, 0.2f);  // from 20 a reaches 0: lost
    EXPECT_FALSE(a->m_blStateAttack);
    EXPECT_FALSE(a->m_blActive);
    EXPECT_TRUE(g->IsGameOver());
    // The other diver, next in the same update, ends at once without another kick.
    EXPECT_FALSE(b->m_blStateAttack);
    EXPECT_GT(b->m_vPos.z, 20.0f);
    EXPECT_EQ(Sent(), (FlyNames{u"kick"}));
    // The loss sends the kick events once and leaves the solved bits clear; a later step sends
    // nothing.
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
    Step(*g, 0.1f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FlyFighters, AWaitingFlyDivesWhenItsCountdownEndsUnlessTheGameIsOver)
{
    // The start-attack events go on the template; the fly spawned from it sends "dive".
    auto g = Place(1);
    g->m_pFlyTemplate->m_pOnStartAttackEvents->m_arrEvents.Adopt(FlyTold(u"dive"));
    // A range of 0.5 to 0.5 fixes the countdown at 0.5 whatever the draw, so the second step of
    // 0.25 brings it to 0.
    g->m_vAttackWaitingMinMax = {0.5f, 0.5f};
    g->ResetGame();
    Fly* f = g->GetFly(0);
    Sent();
    Step(*g, 0.25f);
    EXPECT_FALSE(f->m_blStateAttack);
    Step(*g, 0.25f);
    EXPECT_TRUE(f->m_blStateAttack);
    // On diving the countdown becomes -1 and the start-attack event fires once.
    EXPECT_EQ(f->m_fAttackCountdown, -1.0f);
    EXPECT_EQ(Sent(), (FlyNames{u"dive"}));

    // A skipped game has no flies left; a reset brings a new swarm.
    g->SkipGame();
    EXPECT_EQ(g->GetFlyCount(), 0);
    EXPECT_EQ(Sent(), (FlyNames{u"solved"}));
    auto reset = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent)));
    reset->m_strCmdID.Assign(u"BTN_Reset");
    g->OnEvent(reset.Get());
    EXPECT_TRUE(reset->IsProcessed());
    EXPECT_EQ(g->GetFlyCount(), 1);
    EXPECT_FALSE(g->IsGameOver());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
}

// The template fly's record: the defaults of a new fly except those named.
std::string FlyPart(int32_t version)
{
    // A new fly's defaults, with a start depth of 200 and a hit rectangle of -10..10 like the
    // template built by hand in the record test.
    std::string s = I32(version) + Vec3(0, 0, 200) + Vec3(1, 1, 1) + F32(0) + Vec3(0, 0, 0) + F32(-10) + F32(-10) +
                    F32(10) + F32(10) + F32(0) + Byte(1) + Byte(0) + F32(20) + F32(100) + Vec3(1, 2, 3) + Byte(1) +
                    Vec3(0, 0, 0) + F32(-1) + F32(20) + I32(0) + F32(1) + F32(1) + F32(1) + Byte(1) + F32(0) + I32(0) +
                    I32(0) + I32(0);
    // Only version 2 has the start-attack event array.
    if (version >= 2)
        s += I32(1) + I32(1) + I32(0);  // an empty start-attack array
    return s;
}

std::string GamePart(int32_t version, bool over)
{
    // Name, move sound, position, game rectangle, the game-over byte, ranges and speeds, then the
    // template fly's record inside the game's. Version 2 ends with one more int.
    std::string s = I32(version) + Str(u"swarm") + Str(u"buzz.wav") + Vec3(500, 400, 0) + F32(-300) + F32(-300) +
                    F32(300) + F32(300) + F32(0) + Byte(over ? 1 : 0) + F32(200) + F32(1000) + Vec3(-128, -128, -128) +
                    Vec3(128, 128, 128) + Vec3(-64, -64, -64) + Vec3(64, 64, 64) + F32(-32) + F32(-32) + F32(32) +
                    F32(32) + F32(50) + I32(2) + F32(450) + F32(120) + F32(240) + F32(0.3926991f) + F32(0.7853982f) +
                    I32(1) + FlyPart(version) + I32(1) + I32(1) + I32(0) + I32(1) + I32(1) + I32(0);
    if (version >= 2)
        s += I32(0);
    return s;
}

TEST_F(FlyFighters, TheRecordIsTheHandWrittenBytesInBothVersionsAndAResumedGameSpawnsAtItsFirstUpdate)
{
    const std::string base = memtest::BasePart(LOTID_GameFlyFighters, FlyGame::kFlags, FlyGame::kAvailableFlags);
    auto g = CRefPtr<FlyGame>::Adopt(new FlyGame());
    g->SetName(u"swarm");
    g->m_vPos = {500, 400, 0};
    g->m_strSndMoveFilename.Assign(u"buzz.wav");
    g->m_nInitFlyCount = 2;
    g->m_pFlyTemplate->m_vInitPos = {0, 0, 200};
    g->m_pFlyTemplate->m_rcCollis.Set(-10, -10, 10, 10, 0);
    g->m_pFlyTemplate->m_fAttackCountdown = 0.0f;
    // A game set up by hand with the same fields writes exactly the version-2 record.
    EXPECT_EQ(memtest::WriteWhole(*g), base + GamePart(2, false));
    // Each of the four records reads completely and writes back as version 2 with its own
    // game-over byte. The template gets a start-attack array even from version 1.
    for (int32_t version : {1, 2})
        for (bool over : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << version << (over ? " over" : ""));
            int64_t left = -1;
            auto read = memtest::ReadWhole(base + GamePart(version, over), &left);
            auto* r = dynamic_cast<FlyGame*>(read.Get());
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(left, 0);
            EXPECT_EQ(std::u16string(r->GetName()), u"swarm");
            EXPECT_EQ(r->IsGameOver(), over);
            EXPECT_EQ(r->m_pFlyTemplate->m_vInitPos.z, 200.0f);
            ASSERT_NE(r->m_pFlyTemplate->m_pOnStartAttackEvents, nullptr);
            EXPECT_EQ(memtest::WriteWhole(*r), base + GamePart(2, over));
            // Flies are not stored: an unfinished game spawns its swarm at its
            // first update, so a click cannot win it empty.
            EXPECT_EQ(r->GetFlyCount(), 0);
            r->Update(1, 0.01f);
            EXPECT_EQ(r->GetFlyCount(), over ? 0 : 2);
            // A click at (0, 0) leaves the solved bits clear, whether the game is over or not.
            r->OnMouseLBtnDown(0, 0, 1);
            EXPECT_EQ((r->m_nFlags & kSolvedStateBits) != 0, false);
        }
}

TEST_F(FlyFighters, AFlysEditorRowsAndItsTrailMadeOfTheChosenKindOnItsRenderer)
{
    auto fly = CRefPtr<FlyGame::CGFly>::Adopt(new FlyGame::CGFly());
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
        int32_t editFlags;
    } rows[] = {
        {u"m_vInitPos", nEPT_Vector3, u"Init Pos", 0},
        {u"m_vInitScale", nEPT_Vector3, u"Init Scale", 0},
        {u"m_fInitAngleZ", nEPT_Float, u"Init AngleZ", 0},
        {u"m_rcCollis", nEPT_Rect, u"Collision Rect", 0},
        {u"m_vPos", nEPT_Vector3, u"Current Pos", 0},
        {u"m_pAnimNorm", nEPT_Object, u"Anim Norm", 258},
        {u"m_pAnimAttack", nEPT_Object, u"Anim Attack", 258},
        {u"m_blTrailPS_MoveEmitterPos", nEPT_Bool, u"Trail PS Move Emitter Pos", 0},
        {u"m_pTrailPS", nEPT_Object, u"Trail PS", 1},
        {u"m_blStateAttack", nEPT_Bool, u"State Attack", 0},
        {u"m_fAttackSpeed", nEPT_Float, u"Attack Speed", 0},
        {u"m_fWaitingSpeed", nEPT_Float, u"Waiting Speed", 0},
        {u"m_vWaitingSinFactors", nEPT_Vector3, u"Waiting Sin Factors", 0},
        {u"m_fAlphaSpeedIn", nEPT_Float, u"Alpha Speed In", 0},
        {u"m_fAlphaSpeedOut", nEPT_Float, u"Alpha Speed Out", 0},
        {u"m_blVisible", nEPT_Bool, u"Visible", 0},
        {u"m_blActive", nEPT_Bool, u"Active", 0},
        {u"m_blDrawCollisRect", nEPT_Bool, u"Draw Collision Rect", 0},
        {u"m_pOnStartAttackEvents", nEPT_Object, u"OnStartAttack Events", 0},
    };
    // The fly lists 19 editor rows in this order, each with its type, caption and edit flags.
    ASSERT_EQ(fly->GetParamCount(), 19);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(fly->GetParamName(i)), rows[i].name);
        EXPECT_EQ(fly->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(fly->GetParamCaption(rows[i].name)), rows[i].caption);
        EXPECT_EQ(fly->GetParamEditFlags(rows[i].name), rows[i].editFlags);
    }

    // The trail offers the three emitter kinds.
    ASSERT_EQ(fly->GetObjectKindCount(u"m_pTrailPS"), 3);
    const char16_t* kindNames[] = {u"General particle system", u"3-State particle system",
                                   u"Extended particle system"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::u16string(fly->GetObjectKindName(u"m_pTrailPS", k)), kindNames[k]);
        EXPECT_EQ(fly->GetObjectKindID(u"m_pTrailPS", k), k);
    }
    // Without a renderer the old trail goes and none is made.
    fly->m_pTrailPS = CreateParticleSystem(nEPSK_General, nullptr);
    EXPECT_FALSE(fly->CreateParamObject(u"m_pTrailPS", nEPSK_3State));
    EXPECT_EQ(fly->m_pTrailPS, nullptr);
    fly->SetRenderer(m_renderer.Get());
    // With a renderer, each kind yields a trail of that kind in place of the one before. Kind 7 is
    // none of the three, so it fails and leaves no trail.
    for (int kind : {nEPSK_Ext, nEPSK_3State, nEPSK_General}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(fly->CreateParamObject(u"m_pTrailPS", kind));
        ASSERT_NE(fly->m_pTrailPS, nullptr);
        EXPECT_EQ(fly->m_pTrailPS->GetKind(), kind);
    }
    EXPECT_FALSE(fly->CreateParamObject(u"m_pTrailPS", 7));
    EXPECT_EQ(fly->m_pTrailPS, nullptr);
    // Other names are not the fly's to make.
    EXPECT_FALSE(fly->CreateParamObject(u"m_pAnimNorm", 0));
    fly->Clear();
}

TEST_F(FlyFighters, TheGamesEditorRowsFollowTheCommonOnesAndItsButtonsActWhateverTheValue)
{
    auto g = Place(2);
    // The game's group begins at row 36; the rows before it are not checked here.
    const int base = 36;
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"Game Fly Fighters", nEPT_GroupBegin, nullptr},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_strSndMoveFilename", nEPT_FileName, u"Snd Filename"},
        {u"m_rcFlyEmitter", nEPT_Rect, u"Emitter Rect"},
        {u"m_pFlyTemplate", nEPT_Object, u"Fly template"},
        {u"m_fNearZ", nEPT_Float, u"Near Z"},
        {u"m_fFarZ", nEPT_Float, u"Far Z"},
        {u"m_boxArea.vMin", nEPT_Vector3, u"BoxArea.vMin"},
        {u"m_boxArea.vMax", nEPT_Vector3, u"BoxArea.vMax"},
        {u"m_boxWaitArea.vMin", nEPT_Vector3, u"WaitArea.vMin"},
        {u"m_boxWaitArea.vMax", nEPT_Vector3, u"WaitArea.vMax"},
        {u"m_pOnFlyClickEvents", nEPT_Object, u"OnFlyClick Events"},
        {u"m_pOnFlyKickEvents", nEPT_Object, u"OnFlyKick Events"},
        {u"m_nInitFlyCount", nEPT_Int, u"Fly Count"},
        {u"m_vAttackWaitingMinMax", nEPT_FloatRange, u"Attack Waiting"},
        {u"m_vWaitingSpeedMinMax", nEPT_FloatRange, u"Waiting Speed"},
        {u"m_fAttackSpeed", nEPT_Float, u"Attack Speed"},
        {u"m_pAppearFlyPS", nEPT_Object, u"Appear Fly PS"},
        {u"m_blEditMode", nEPT_Bool, u"Edit Mode"},
        {u"m_btnInit", nEPT_Button, u"Init"},
        {u"m_btnSkip", nEPT_Button, u"Skip"},
        {u"__Game Fly Fighters", nEPT_GroupEnd, nullptr},
    };
    ASSERT_EQ(g->GetParamCount(), base + 23);
    for (int i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(g->GetParamName(base + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        if (rows[i].caption) {
            EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
        }
        // Only row 18, m_pAppearFlyPS, has edit flag 1; every other row of the group has 0.
        EXPECT_EQ(g->GetParamEditFlags(rows[i].name), rows[i].type == nEPT_Object && i == 18 ? 1 : 0);
    }
    CEditParamValue v;
    ASSERT_TRUE(g->GetParamValue(u"m_strSndMoveFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 71);  // 142 bytes, terminators included
    // The buttons read true; skip wins whatever the value, init starts over.
    ASSERT_TRUE(g->GetParamValue(u"m_btnSkip", v));
    EXPECT_TRUE(v.m_blValue);
    // The value written to both buttons is false: skip still ends the game with the solved bits
    // set, and init still spawns a new swarm of two.
    v.SetBool(false);
    ASSERT_TRUE(g->SetParamValue(u"m_btnSkip", v));
    EXPECT_TRUE(g->IsGameOver());
    EXPECT_NE(g->m_nFlags & kSolvedStateBits, 0u);
    ASSERT_TRUE(g->SetParamValue(u"m_btnInit", v));
    EXPECT_FALSE(g->IsGameOver());
    EXPECT_EQ(g->GetFlyCount(), 2);
}

TEST_F(FlyFighters, DamagedRecordsFailCleanlyOrGiveAGameThatPlaysAndSaves)
{
    // The damaged copies come from a record written by a reset two-fly game. The limits set how
    // many cuts and integer changes are tried.
    auto g = Place(2);
    g->ResetGame();
    const std::string valid = memtest::WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 80;
    limits.denseInts = 48;
    limits.intPositions = 80;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes);
        auto* r = dynamic_cast<FlyGame*>(read.Get());
        if (!r)
            continue;
        // The fly count is capped at 8 before the reset, so no damaged count spawns a large swarm.
        // Each readable game is updated, clicked and run 300 seconds, and must still write a
        // non-empty record.
        r->m_nInitFlyCount = std::min(r->m_nInitFlyCount, 8);
        r->ResetGame();
        r->Update(1, 0.5f);
        r->OnMouseLBtnDown(0, 0, 1);
        r->Update(2, 300.0f);
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
    }
}

} // namespace
