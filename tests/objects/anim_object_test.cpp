// The animation object: life cycles, frame-marker reports, commands, Reset and
// the record with its saved frame.

#include <gtest/gtest.h>

#include <string>

#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "objects/anim_object.h"
#include "objects/media_test_support.h"
#include "objects/scene_objects.h"

using namespace QX20;
using mediatest::FrameWithVariables;

namespace {

// Frames of 0.1 s each; the frame at markerAt (if any) carries the marker "hit".
CRefPtr<CGSpriteAnimation> Strip(int frames, int markerAt = -1)
{
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    // The object takes its name from this ID, "walk", and a clone gets "walk_clone".
    anim->SetID(u"walk");
    for (int i = 0; i < frames; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame());
        // At 0.1 s per frame, one default Tick of 0.1 s moves exactly one frame.
        frame->m_fDelay = 0.1f;
        // The default -1 never equals a frame index, so then no frame gets the marker.
        if (i == markerAt)
            frame->SetMarkerID(u"hit");
        anim->AddFrame(frame.Get());
    }
    return anim;
}

CRefPtr<CGAnimLevelObject> AnimHolding(CGSpriteAnimation* anim)
{
    auto object = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    object->SetAnimation(anim);
    return object;
}

// The stamp is incremented before use, so a counter starting at 0 passes 1, 2, 3 and so on, a new
// stamp for every call.
void Tick(CGLevelObject* object, int& stamp, float dt = 0.1f) { object->Update(++stamp, dt); }

bool AnimSend(CGLevelObject* object, int command)
{
    auto event = CRefPtr<CGAnimationEvent>::Adopt(new CGAnimationEvent());
    event->m_nCmdID = command;
    object->OnEvent(event.Get());
    // Answers whether the object marked the event as handled.
    return event->IsProcessed();
}

} // namespace

TEST(AnimObject, OneLifeCycleEndsInTheTickOfTheFirstWrap)
{
    struct Case {
        int maxCycles;
        bool aliveAfterWrap;
    } cases[] = {{1, false}, {2, true}, {0, true}, {-1, true}};
    // A limit of 1 ends the life at the first wrap; limits of 2, 0 and -1 leave the object alive
    // after it.
    for (const Case& c : cases) {
        auto object = AnimHolding(Strip(3).Get());
        object->m_nMaxLifeCycles = c.maxCycles;
        int stamp = 0;
        Tick(object.Get(), stamp);
        Tick(object.Get(), stamp);
        EXPECT_TRUE(object->IsAlive()) << "max " << c.maxCycles;
        // Two 0.1 s ticks of a three-frame strip stand on the last frame, 2.
        EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 2);
        Tick(object.Get(), stamp);  // steps from the last frame back to the first
        EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 0);
        EXPECT_EQ(object->IsAlive(), c.aliveAfterWrap) << "max " << c.maxCycles;
    }
}

TEST(AnimObject, TimeFactorScalesTheStepAndAHiddenObjectStandsStill)
{
    auto fast = AnimHolding(Strip(4).Get());
    // A factor of 2 makes one 0.1 s tick cover 0.2 s, two frames.
    fast->m_fTimeFactor = 2.0f;
    auto hidden = AnimHolding(Strip(4).Get());
    // Enabled but not visible, so its animation stays on frame 0.
    hidden->m_nFlags = kFlagEnable;
    int stamp = 0;
    Tick(fast.Get(), stamp);
    Tick(hidden.Get(), stamp);
    EXPECT_EQ(fast->GetAnimation()->GetCurrentFrame(), 2);
    EXPECT_EQ(hidden->GetAnimation()->GetCurrentFrame(), 0);
}

TEST(AnimObject, MarkerSetsItsFramesVariableNotAParentFramesOne)
{
    FrameWithVariables parent;
    FrameWithVariables own;
    parent.frame->AddFrame(own.frame.Get());
    // Variables are named by the animation ID, "OnFrameMarker" and the marker ID; the same name in
    // the parent frame and a different marker in the own frame must stay false.
    auto mine = own.Add(u"walk.OnFrameMarker.hit");
    auto theirs = parent.Add(u"walk.OnFrameMarker.hit");
    auto other = own.Add(u"walk.OnFrameMarker.miss");
    auto object = AnimHolding(Strip(3, 1).Get());
    own.Hold(object.Get());

    int stamp = 0;
    // The first tick lands on frame 1, which carries "hit".
    Tick(object.Get(), stamp);
    EXPECT_TRUE(mine->GetValue());
    EXPECT_FALSE(theirs->GetValue());
    EXPECT_FALSE(other->GetValue());

    // Once per pass over the frame.
    mine->SetValue(false);
    // 0.05 s keeps the strip on frame 1, so the marker is not reported again.
    Tick(object.Get(), stamp, 0.05f);
    EXPECT_FALSE(mine->GetValue());
    // A step that runs over the whole strip still fires the marker once.
    Tick(object.Get(), stamp, 0.3f);
    EXPECT_TRUE(mine->GetValue());

    CGStringArray names;
    // The marker's variable name is among the names the object lists.
    EXPECT_TRUE(object->CollectEventNames(names));
    bool listed = false;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        listed = listed || std::u16string(names.GetText(i)) == u"walk.OnFrameMarker.hit";
    EXPECT_TRUE(listed);
    // Detaches the own frame from the parent before both holders go out of scope.
    parent.frame->RemoveFrame(own.frame.Get());
}

TEST(AnimObject, AnimationCommands)
{
    struct Case {
        int command;
        bool processed;
        int frameAfter;  // from frame 2 of 4, running
        bool paused;
        bool reversed;
    } cases[] = {
        {GAnim_Cmd_Play, true, 2, false, false},
        {GAnim_Cmd_Stop, true, 0, true, false},
        {GAnim_Cmd_Pause, true, 2, true, false},
        {GAnim_Cmd_Reverse, true, 2, false, true},
        {GAnim_Cmd_Forward, true, 2, false, false},
        {GAnim_Cmd_Reset, true, 0, false, false},
        {GAnim_Cmd_DisableParticleBorn, false, 2, false, false},
        {GAnim_Cmd_EnableParticleBorn, false, 2, false, false},
        {GAnim_Cmd_ResetAndPlay, true, 0, false, false},
        {0, false, 2, false, false},
    };
    // Stop rewinds to 0 and pauses, Pause keeps frame 2, Reverse sets the reversed flag, Reset and
    // ResetAndPlay rewind and clear the life count, and the particle commands and command 0 are
    // left unprocessed with nothing changed.
    for (const Case& c : cases) {
        auto object = AnimHolding(Strip(4).Get());
        int stamp = 0;
        Tick(object.Get(), stamp);
        Tick(object.Get(), stamp);
        // A non-zero count shows which commands reset it.
        object->m_nLifeCycleCount = 3;
        EXPECT_EQ(AnimSend(object.Get(), c.command), c.processed) << "command " << c.command;
        const CGSpriteAnimation* anim = object->GetAnimation();
        EXPECT_EQ(anim->GetCurrentFrame(), c.frameAfter) << "command " << c.command;
        EXPECT_EQ((anim->GetFlags() & SpriteAnim_Paused) != 0, c.paused) << "command " << c.command;
        EXPECT_EQ((anim->GetFlags() & SpriteAnim_PlayReversed) != 0, c.reversed) << "command " << c.command;
        const bool resetsCount = c.command == GAnim_Cmd_Reset || c.command == GAnim_Cmd_ResetAndPlay;
        EXPECT_EQ(object->m_nLifeCycleCount, resetsCount ? 0 : 3) << "command " << c.command;
    }
    auto empty = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    // With no animation a command is not processed and the object has no name.
    EXPECT_FALSE(AnimSend(empty.Get(), GAnim_Cmd_Play));
    EXPECT_EQ(empty->GetName(), nullptr);
}

TEST(AnimObject, ResetLeavesAPausedAnimationWhereItStands)
{
    auto object = AnimHolding(Strip(4).Get());
    int stamp = 0;
    Tick(object.Get(), stamp);
    Tick(object.Get(), stamp);
    AnimSend(object.Get(), GAnim_Cmd_Pause);
    // Reset leaves a paused animation on frame 2.
    object->Reset();
    EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 2);
    // The editor's button rewinds also a paused animation.
    object->PressReset();
    EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 0);

    // A running one rewinds, then jumps to the forced start frame.
    Tick(object.Get(), stamp);
    // 3 lies inside the four-frame strip, so Reset rewinds and then moves to frame 3.
    object->m_nOnResetForcedAnimFrame = 3;
    object->Reset();
    EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 3);
    // A forced frame past the strip is ignored.
    object->m_nOnResetForcedAnimFrame = 9;
    object->Reset();
    EXPECT_EQ(object->GetAnimation()->GetCurrentFrame(), 0);
}

TEST(AnimObject, NonLoopingAnimationEndsPausedAndCountsEveryTickAfter)
{
    auto anim = Strip(2);
    // Clearing all flags makes the strip stop at its end instead of wrapping.
    anim->SetFlags(0);
    auto object = AnimHolding(anim.Get());
    object->m_nMaxLifeCycles = 3;
    int stamp = 0;
    Tick(object.Get(), stamp);
    Tick(object.Get(), stamp);  // passes the end
    // It stays on the last frame, 1, and is paused.
    EXPECT_EQ(anim->GetCurrentFrame(), 1);
    EXPECT_TRUE(anim->GetFlags() & SpriteAnim_Paused);
    AnimSend(object.Get(), GAnim_Cmd_Play);  // does not rewind
    EXPECT_EQ(anim->GetCurrentFrame(), 1);
    Tick(object.Get(), stamp);
    Tick(object.Get(), stamp);
    // With a limit of 3, the tick that passed the end and the two after it use up the life cycles.
    EXPECT_FALSE(object->IsAlive());
}

TEST(AnimObject, CloneRewindsItsOwnAnimationAndTakesTheNameWithSuffix)
{
    auto object = AnimHolding(Strip(4).Get());
    object->SetPosition(5.0f, 6.0f, 0.5f);
    object->m_nMaxLifeCycles = 2;
    object->m_blDrawFiltered = true;
    int stamp = 0;
    Tick(object.Get(), stamp);
    // The clone is taken after one tick, with the original on frame 1.
    auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
    auto* copy = dynamic_cast<CGAnimLevelObject*>(clone.Get());
    ASSERT_TRUE(copy && copy->GetAnimation());
    EXPECT_NE(copy->GetAnimation(), object->GetAnimation());
    // The clone's animation is its own copy, back on frame 0.
    EXPECT_EQ(copy->GetAnimation()->GetCurrentFrame(), 0);
    EXPECT_EQ(std::u16string(copy->GetName()), u"walk_clone");
    EXPECT_EQ(std::u16string(object->GetName()), u"walk");
    EXPECT_EQ(copy->GetPosition(), (CGVector3{5.0f, 6.0f, 0.5f}));
    EXPECT_EQ(copy->m_nMaxLifeCycles, 2);
    // Position and life-cycle limit carry over; the filtered-drawing flag does not.
    EXPECT_FALSE(copy->m_blDrawFiltered);
}

class AnimObjectRecord : public ::testing::Test {
protected:
    // Each record test writes its files into its own temporary directory.
    qxtest::TempDir m_dir;
};

TEST_F(AnimObjectRecord, WriterStoresTheFieldsInRecordOrder)
{
    auto object = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    object->m_vPos = {1.0f, 2.0f, 3.0f};
    object->m_vScale = {2.0f, 2.0f, 1.0f};
    object->m_fAngleZ = 0.25f;
    object->m_nMaxLifeCycles = 4;
    object->m_blDrawFiltered = true;
    object->m_fTimeFactor = 1.5f;
    object->m_nOnResetForcedAnimFrame = 2;
    qxtest::LeRecord own;
    // After the base part come version 5, the position, the scale, the Z angle, the life-cycle
    // limit and the filtered flag as one byte.
    own.I32(5).F32(1.0f).F32(2.0f).F32(3.0f).F32(2.0f).F32(2.0f).F32(1.0f).F32(0.25f).I32(4).U8(1);
    own.I32(0).F32(1.5f).I32(2).I32(0);  // saved frame 0 without an animation, no animation
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    EXPECT_EQ(written, mediatest::BasePart(m_dir, *object) + own.bytes);
}

TEST_F(AnimObjectRecord, VersionOneLeavesTheDefaults)
{
    auto like = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    qxtest::LeRecord own;
    // Version 1 carries only the version, the position and a trailing 0 field.
    own.I32(1).F32(4.0f).F32(5.0f).F32(6.0f).I32(0);
    mediatest::RecordFile file(m_dir, mediatest::BasePart(m_dir, *like) + own.bytes);
    auto object = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    ASSERT_TRUE(leveltest::ReadInto(*object, *file.Get()));
    EXPECT_EQ(object->m_vPos, (CGVector3{4.0f, 5.0f, 6.0f}));
    // Scale 1, life-cycle limit -1, time factor 1 and forced frame -1 stay at their defaults, and
    // there is no animation.
    EXPECT_EQ(object->m_vScale, (CGVector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(object->m_nMaxLifeCycles, -1);
    EXPECT_FLOAT_EQ(object->m_fTimeFactor, 1.0f);
    EXPECT_EQ(object->m_nOnResetForcedAnimFrame, -1);
    EXPECT_FALSE(object->GetAnimation());
}

TEST_F(AnimObjectRecord, SavedFrameIsRestoredAndACutAnimationFailsTheRead)
{
    auto object = AnimHolding(Strip(4, 2).Get());
    int stamp = 0;
    Tick(object.Get(), stamp);
    Tick(object.Get(), stamp);
    Tick(object.Get(), stamp);
    // Three ticks of a four-frame strip leave it on frame 3, which writing stores in
    // m_nSavedAnimFrame.
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    EXPECT_EQ(object->m_nSavedAnimFrame, 3);
    {
        mediatest::RecordFile file(m_dir, written);
        auto back = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
        ASSERT_TRUE(leveltest::ReadInto(*back, *file.Get()));
        ASSERT_TRUE(back->GetAnimation());
        // Reading rebuilds the animation with its four frames and puts it back on the saved frame.
        EXPECT_EQ(back->GetAnimation()->GetCurrentFrame(), 3);
        EXPECT_EQ(back->GetAnimation()->GetFrameCount(), 4);
        EXPECT_EQ(std::u16string(back->GetName()), u"walk");
    }
    {
        // Dropping the last 6 bytes cuts the animation's data, and the whole read fails.
        mediatest::RecordFile file(m_dir, written.substr(0, written.size() - 6));
        auto back = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
        EXPECT_FALSE(leveltest::ReadInto(*back, *file.Get()));
    }
}

TEST(AnimObjectFactory, TypeTwoBuildsTheAnimationObject)
{
    // Registers the scene object types so the factory can build them.
    RegisterSceneObjects();
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Anim));
    ASSERT_TRUE(dynamic_cast<CGAnimLevelObject*>(object.Get()));
    EXPECT_EQ(object->GetClassID(), 1026);
    // Both bits of the mask 0x20000002 are set on a new object.
    EXPECT_EQ(object->m_nFlags & 0x20000002u, 0x20000002u);
}
