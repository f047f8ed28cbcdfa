// The particle-system object: its death report, commands, hit test, record and
// run-time creation.

#include <gtest/gtest.h>

#include "core/ref_counter.h"
#include "effects/particle_systems.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_interfaces.h"
#include "level/object_records.h"
#include "objects/ps_object.h"
#include "objects/scene_objects.h"
#include "objects/media_test_support.h"

using namespace QX20;
using mediatest::FrameWithVariables;

namespace {

// An emitter of four particles that each live once for 0.25 s: it dies within half a second.
CRefPtr<CGeneralParticleSystem> ShortLived()
{
    // Every particle gets the same 0.25 s life, is born at once with no velocity spread, and lives
    // one cycle only. At RunFor's 0.125 s ticks the whole emitter is spent after about two ticks,
    // well inside any one-second run.
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->m_nParticlesCount = 4;
    ps->m_vLifeTime = {0.25f, 0.25f};
    ps->m_nMaxLifeCycles = 1;
    ps->m_vInitVelocityDisp = {};
    ps->m_vBornWaiting = {0.0f, 0.0f};
    // The born area also drives the object's hit test. The rectangle is placed around the object's
    // position, and the fifth value is added to its z. The hit-test case below works this through:
    // position (100, 50, 2) gives 90..110 by 45..55 at depth 2.25.
    ps->m_rcBornArea = {-10.0f, -5.0f, 10.0f, 5.0f, 0.25f};
    // Reset comes after every field is set, so the run starts from these values.
    ps->Reset();
    return ps;
}

// The name matters: the tests' frame variable "smoke.OnDead" is the one this object sets when its
// emitter dies.
CRefPtr<CGPSLevelObject> PSHolding(CParticleSystem* ps)
{
    auto object = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    object->SetName(u"smoke");
    object->SetParticleSystem(ps);
    return object;
}

// Each call advances the object in fixed 0.125 s steps and counts the ticks. A run of 1.0 s takes
// eight ticks (t = 0, 0.125, …, 0.875). The stamp is passed by reference, so a second run in the
// same test keeps numbering upward instead of reusing stamps.
int RunFor(CGLevelObject* object, int& stamp, float seconds)
{
    int ticks = 0;
    for (float t = 0.0f; t < seconds; t += 0.125f, ++ticks)
        object->Update(++stamp, 0.125f);
    return ticks;
}

// Wraps the command in an animation event and delivers it to the object. The result is whether the
// object marked the event as processed, which the command table compares against.
bool PSSend(CGLevelObject* object, int command)
{
    auto event = CRefPtr<CGAnimationEvent>::Adopt(new CGAnimationEvent());
    event->m_nCmdID = command;
    object->OnEvent(event.Get());
    return event->IsProcessed();
}

} // namespace

TEST(PSObject, DeathIsReportedOnceAndAgainAfterResetAndPlay)
{
    FrameWithVariables f;
    // The variable starts false. The test watches it flip when the object reports its emitter's
    // death.
    auto onDead = f.Add(u"smoke.OnDead");
    auto ps = ShortLived();
    auto object = PSHolding(ps.Get());
    object->m_blImmortal = true;
    f.Hold(object.Get());
    int stamp = 0;

    // Eight ticks, against a life of about two: the emitter dies during this run.
    RunFor(object.Get(), stamp, 1.0f);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(onDead->GetValue());
    EXPECT_TRUE(object->m_blPaused);  // OnDead -> SetPaused by default
    EXPECT_TRUE(object->IsAlive());   // immortal

    // A dead emitter is not advanced: no second report without a reset.
    onDead->SetValue(false);
    // The pause set by the death report is cleared by hand. Without that, the object would be held
    // still anyway, and the check at 82 would prove nothing. With it cleared, only the dead
    // emitter can be what prevents a second report.
    object->m_blPaused = false;
    RunFor(object.Get(), stamp, 1.0f);
    EXPECT_FALSE(onDead->GetValue());

    // ResetAndPlay must be both processed and bring the emitter back to life, so that the next run
    // can report a fresh death.
    EXPECT_TRUE(PSSend(object.Get(), GAnim_Cmd_ResetAndPlay));
    EXPECT_TRUE(ps->IsAlive());
    RunFor(object.Get(), stamp, 1.0f);
    EXPECT_TRUE(onDead->GetValue());
}

TEST(PSObject, MortalObjectDiesWithItsEmitterAndKeepsRunningWithoutPause)
{
    FrameWithVariables f;
    auto onDead = f.Add(u"smoke.OnDead");
    // The temporary pointer goes away at the end of this statement, so the emitter lives on only
    // through the object's own hold on it.
    auto object = PSHolding(ShortLived().Get());
    object->m_blOnDeadSetPaused = false;
    f.Hold(object.Get());
    int stamp = 0;
    RunFor(object.Get(), stamp, 1.0f);
    EXPECT_TRUE(onDead->GetValue());
    EXPECT_FALSE(object->m_blPaused);
    // Not immortal, so the object's own life ends with its emitter's.
    EXPECT_FALSE(object->IsAlive());
}

TEST(PSObject, HiddenPausedOrInFlightObjectsDoNotRunTheirEmitter)
{
    // runs is true when a one-second run leaves the emitter dead, that is, when the object
    // advanced it. Visible or alpha-fading objects run. Enable alone does not make an object run.
    // Pausing stops it, and so does the in-flight flag, even on a visible object.
    struct Case {
        uint32_t flags;
        bool paused;
        bool runs;
    } cases[] = {
        {kFlagVisible, false, true},
        {kFlagAlphaFadeOut, false, true},
        {kFlagEnable, false, false},
        {kFlagVisible, true, false},
        {kFlagVisible | kFlagInFlight, false, false},
    };
    for (const Case& c : cases) {
        auto ps = ShortLived();
        auto object = PSHolding(ps.Get());
        object->m_nFlags = c.flags;
        object->m_blPaused = c.paused;
        int stamp = 0;
        RunFor(object.Get(), stamp, 1.0f);
        // A dead emitter after eight ticks is the sign that it was advanced at all.
        EXPECT_EQ(!ps->IsAlive(), c.runs) << "flags " << std::hex << c.flags << " paused " << c.paused;
    }
}

TEST(PSObject, AnimationCommands)
{
    // Every case starts from a fresh object: running, with particle birth on. Stop and Pause both
    // leave it paused. Only DisableParticleBorn turns birth off. Reverse, Forward and the unknown
    // id 42 are not processed and change nothing.
    struct Case {
        int command;
        bool processed;
        bool pausedAfter;  // starting from running
        bool bornAfter;
    } cases[] = {
        {GAnim_Cmd_Play, true, false, true},
        {GAnim_Cmd_Stop, true, true, true},
        {GAnim_Cmd_Pause, true, true, true},
        {GAnim_Cmd_Reverse, false, false, true},
        {GAnim_Cmd_Forward, false, false, true},
        {GAnim_Cmd_Reset, true, false, true},
        {GAnim_Cmd_DisableParticleBorn, true, false, false},
        {GAnim_Cmd_EnableParticleBorn, true, false, true},
        {GAnim_Cmd_ResetAndPlay, true, false, true},
        {42, false, false, true},
    };
    for (const Case& c : cases) {
        auto ps = ShortLived();
        auto object = PSHolding(ps.Get());
        EXPECT_EQ(PSSend(object.Get(), c.command), c.processed) << "command " << c.command;
        EXPECT_EQ(object->m_blPaused, c.pausedAfter) << "command " << c.command;
        EXPECT_EQ(ps->GetEnableParticleBorn(), c.bornAfter) << "command " << c.command;
    }
    // Without an emitter every command is ignored.
    auto empty = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    EXPECT_FALSE(PSSend(empty.Get(), GAnim_Cmd_Pause));
    EXPECT_FALSE(empty->m_blPaused);
}

TEST(PSObject, HitTestIgnoresScaleAndRotation)
{
    auto object = PSHolding(ShortLived().Get());
    // z = 2 plus the born area's 0.25 gives the depth 2.25 expected below.
    object->SetPosition(100.0f, 50.0f, 2.0f);
    // Neither the scale of 4 nor the rotation changes the hit rectangle. The born area stays 20 x
    // 10 around the position.
    object->SetScale(4.0f, 4.0f, 1.0f);
    object->SetAngleZ(1.0f);
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{100.0f, 50.0f, true}, {110.0f, 55.0f, true}, {90.0f, 45.0f, true},
                 {111.0f, 50.0f, false}, {100.0f, 56.0f, false}, {130.0f, 50.0f, false}};
    for (const Case& c : cases) {
        float depth = 0.0f;
        EXPECT_EQ(object->HitTest(c.x, c.y, &depth), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_FLOAT_EQ(depth, 2.25f);
        }
    }
    // GetRealZ gives the same 2.25 as the depth reported by a hit.
    EXPECT_FLOAT_EQ(object->GetRealZ(), 2.25f);
    CGRect r;
    ASSERT_TRUE(object->GetBoundingRect(r, false));
    EXPECT_FLOAT_EQ(r.left, 90.0f);
    EXPECT_FLOAT_EQ(r.bottom, 55.0f);

    // Without an emitter the object has no area. The hit test, the bounding rect and the clip rect
    // all return false, and the real z is the far value 1e38.
    auto empty = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    float depth = 0.0f;
    EXPECT_FALSE(empty->HitTest(0.0f, 0.0f, &depth));
    EXPECT_FALSE(empty->GetBoundingRect(r, true));
    EXPECT_FALSE(empty->GetWorldClipRect(r));
    EXPECT_FLOAT_EQ(empty->GetRealZ(), 1e38f);
}

TEST(PSObject, WorldClipRectFollowsTheParentFrameAndTheClipSwitch)
{
    auto ps = ShortLived();
    auto object = PSHolding(ps.Get());
    object->SetPosition(10.0f, 20.0f, 0.0f);
    CGRect r;
    // With clipping switched off the object reports no clip rect, even though a rectangle may be
    // stored.
    ps->m_nClipRectEnable = 0;
    EXPECT_FALSE(object->GetWorldClipRect(r));
    ps->m_nClipRectEnable = 1;
    ps->m_rcClipRect = {-1.0f, -2.0f, 3.0f, 4.0f, 0.0f};
    ASSERT_TRUE(object->GetWorldClipRect(r));
    // The clip rect is moved by the object's position (10, 20): left -1+10 = 9, top -2+20 = 18,
    // right 3+10 = 13, bottom 4+20 = 24.
    EXPECT_FLOAT_EQ(r.left, 9.0f);
    EXPECT_FLOAT_EQ(r.top, 18.0f);
    EXPECT_FLOAT_EQ(r.right, 13.0f);
    EXPECT_FLOAT_EQ(r.bottom, 24.0f);
}

TEST(PSObject, HostingHoldsAResetSystemAndCloneCopiesThePlacement)
{
    auto made = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    // The particle-host interface is reached through AsParticleHost, not a cast. It must exist for
    // this object type.
    IGParticleHost* host = AsParticleHost(made.Get());
    ASSERT_TRUE(host);
    // A null system is refused, and the object stays without one.
    EXPECT_FALSE(host->HostParticleSystem(nullptr));
    EXPECT_FALSE(made->GetParticleSystem());
    auto ps = ShortLived();
    ps->SetEnableParticleBorn(true);
    int stamp = 0;
    ASSERT_TRUE(host->HostParticleSystem(ps.Get()));
    EXPECT_EQ(made->GetParticleSystem(), ps.Get());
    // Once hosted, the system is advanced with the object's updates, and it dies within the
    // one-second run.
    RunFor(made.Get(), stamp, 1.0f);
    EXPECT_FALSE(ps->IsAlive());

    auto object = PSHolding(ShortLived().Get());
    object->SetPosition(1.0f, 2.0f, 3.0f);
    object->SetAngleZ(0.5f);
    object->m_blImmortal = true;
    auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
    auto* copy = dynamic_cast<CGPSLevelObject*>(clone.Get());
    ASSERT_TRUE(copy);
    // The clone's name is the original's with "_clone" appended.
    EXPECT_EQ(std::u16string(copy->GetName()), u"smoke_clone");
    EXPECT_EQ(copy->GetPosition(), (CGVector3{1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(copy->GetAngleZ(), 0.5f);
    EXPECT_TRUE(copy->m_blImmortal);
    ASSERT_TRUE(copy->GetParticleSystem());
    // The clone holds its own emitter, distinct from the original's.
    EXPECT_NE(copy->GetParticleSystem(), object->GetParticleSystem());
}

// Gives each record test a temporary directory for the files written and read.
class PSObjectRecord : public ::testing::Test {
protected:
    qxtest::TempDir m_dir;
};

TEST_F(PSObjectRecord, WriterStoresTheFieldsInRecordOrder)
{
    auto object = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    object->SetName(u"ps1");
    object->m_blPaused = true;
    object->m_blMoveEmitterPos = true;
    object->m_vScale = {2.0f, 3.0f, 1.0f};
    object->m_fAngleZ = 0.5f;
    object->m_blImmortal = true;
    object->m_blOnDeadSetPaused = false;
    object->m_vPos = {7.0f, 8.0f, 9.0f};
    qxtest::LeRecord own;
    // The own part follows the base part in this order: version 5, paused, move-emitter, scale,
    // angle, immortal, on-dead-pause as a single byte, position and name. It ends with a zero
    // word, since this object has no emitter.
    own.I32(5).I32(1).I32(1).F32(2.0f).F32(3.0f).F32(1.0f).F32(0.5f).I32(1).U8(0);
    own.F32(7.0f).F32(8.0f).F32(9.0f).Str(u"ps1").I32(0);
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    // The whole record is the shared base part, built from the same object, followed by the bytes
    // above.
    EXPECT_EQ(written, mediatest::BasePart(m_dir, *object) + own.bytes);
}

TEST_F(PSObjectRecord, VersionOneLeavesTheLaterFieldsAtTheirDefaults)
{
    auto like = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    qxtest::LeRecord own;
    // A version-1 record holds only the version, a paused word (7 here), the position, the name
    // and the trailing zero word.
    own.I32(1).I32(7).F32(1.0f).F32(2.0f).F32(3.0f).Str(u"old").I32(0);
    mediatest::RecordFile file(m_dir, mediatest::BasePart(m_dir, *like) + own.bytes);
    auto object = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    object->m_blMoveEmitterPos = true;  // kept: version 1 does not store it
    ASSERT_TRUE(leveltest::ReadInto(*object, *file.Get()));
    // Any non-zero paused word reads as true.
    EXPECT_TRUE(object->m_blPaused);  // any non-zero word
    EXPECT_TRUE(object->m_blMoveEmitterPos);
    // The fields that version 1 does not store keep the values the new object started with: scale
    // 1, angle 0, mortal, and pausing on death.
    EXPECT_EQ(object->m_vScale, (CGVector3{1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(object->m_fAngleZ, 0.0f);
    EXPECT_FALSE(object->m_blImmortal);
    EXPECT_TRUE(object->m_blOnDeadSetPaused);
    EXPECT_EQ(object->m_vPos, (CGVector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::u16string(object->GetName()), u"old");
}

TEST_F(PSObjectRecord, EmitterTravelsWithTheObjectAndABrokenOneFailsTheRead)
{
    auto object = PSHolding(ShortLived().Get());
    object->m_blPaused = true;
    // This object holds an emitter, so the record ends with the emitter's own data after the
    // object's fields.
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    {
        mediatest::RecordFile file(m_dir, written);
        auto back = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
        ASSERT_TRUE(leveltest::ReadInto(*back, *file.Get()));
        ASSERT_TRUE(back->GetParticleSystem());
        // The read builds an emitter of the general kind, matching the one written.
        EXPECT_EQ(back->GetParticleSystem()->GetKind(), nEPSK_General);
        EXPECT_EQ(std::u16string(back->GetName()), u"smoke");
    }
    // Cut inside the emitter: the object's read fails, nothing leaks.
    for (size_t cut : {size_t{4}, size_t{40}}) {
        mediatest::RecordFile file(m_dir, written.substr(0, written.size() - cut));
        auto back = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
        EXPECT_FALSE(leveltest::ReadInto(*back, *file.Get())) << "cut " << cut;
        EXPECT_FALSE(back->GetParticleSystem());
    }
}

TEST(PSObjectFactory, TypeThreeBuildsTheParticleObject)
{
    // Registration comes before creation, so that the factory knows the object types.
    RegisterSceneObjects();
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_PS));
    ASSERT_TRUE(dynamic_cast<CGPSLevelObject*>(object.Get()));
    // The particle object's class id, available flags and inventory category are fixed values,
    // checked here as created by the factory.
    EXPECT_EQ(object->GetClassID(), 1045);
    EXPECT_EQ(object->m_nAvailableFlags, 0x20000006u);
    EXPECT_EQ(object->m_nInventoryCategory, InvCat_NoArrangeableItems);
}

TEST(PSObjectFactory, TypeThreeIsTheExecutorsParticleHost)
{
    RegisterSceneObjects();
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_PS));
    IGParticleHost* host = AsParticleHost(object.Get());
    ASSERT_TRUE(host);
    // Pausing through the host interface sets the same m_blPaused flag that the update path
    // checks.
    host->SetPaused(true);
    EXPECT_TRUE(dynamic_cast<CGPSLevelObject*>(object.Get())->m_blPaused);
}
