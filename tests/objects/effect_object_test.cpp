// The effect object: the two relays to the level's rules, commands, clones and
// the record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "objects/effect_object.h"
#include "objects/media_test_support.h"
#include "objects/scene_objects.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using mediatest::FrameWithVariables;

namespace {

// A container that lives until killed, with an External variable "lit" (now
// TRUE, FALSE after a reset), a plain variable "plain" likewise, and an
// "OnReset" handler that sends "Complete" outward.
CRefPtr<CGEffectContainer> Tree()
{
    auto root = efftest::New<CGEffectContainer>(u"root");
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    // Only the External flag sets "lit" apart from "plain"; the first test relies on that
    // difference to show that a reset relays only External variables to the level.
    efftest::TestEffect::AddVarTo(root->GetVariables(), u"lit", true, CGBasicEffectLogicVariable::kFlagExternal);
    efftest::TestEffect::AddVarTo(root->GetVariables(), u"plain", true);
    // The "done" command goes to the external handler, which EffectHolding sets to the level
    // object; that object turns it into the "fx.OnComplete" variable.
    efftest::Sends(efftest::HandlerOf(root.Get(), u"OnReset"), u"done", CGCmdEffectEvent::kCmdComplete,
                   CGEffectEvent::kToExternalHandler);
    return root;
}

// The name "fx" is the prefix of every variable name the tests look up. SetEffect also makes the
// object the effect's external handler, as DroppingTheEffectUnlinksIt checks.
CRefPtr<CGEffectLevelObject> EffectHolding(CGEffect* effect)
{
    auto object = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
    object->SetName(u"fx");
    object->SetEffect(effect);
    return object;
}

// The command reaches the object through the generic OnEvent path. The result is whether the
// object marked the event processed, not whether the effect changed.
bool EffectSend(CGLevelObject* object, int command)
{
    auto event = CRefPtr<CGAnimationEvent>::Adopt(new CGAnimationEvent());
    event->m_nCmdID = command;
    object->OnEvent(event.Get());
    return event->IsProcessed();
}

} // namespace

TEST(EffectObject, ExternalVariableGoingFalseIsRelayedAndCompleteSetsItsVariable)
{
    FrameWithVariables f;
    auto lit = f.Add(u"fx.OnExtVarChanged.lit");
    auto plain = f.Add(u"fx.OnExtVarChanged.plain");
    auto complete = f.Add(u"fx.OnComplete");
    // Both variables start TRUE, so a relayed change shows as FALSE and a change that is not
    // relayed leaves TRUE.
    lit->SetValue(true);
    plain->SetValue(true);
    auto tree = Tree();
    auto object = EffectHolding(tree.Get());
    f.Hold(object.Get());

    // Reset turns both effect variables FALSE and runs "OnReset". That relays the External "lit"
    // as FALSE and sends "done", which sets "fx.OnComplete".
    EXPECT_TRUE(EffectSend(object.Get(), GAnim_Cmd_Reset));  // resets the variables, runs "OnReset"
    EXPECT_FALSE(lit->GetValue());
    EXPECT_TRUE(plain->GetValue());  // not External: nothing relayed
    EXPECT_TRUE(complete->GetValue());

    CGStringArray names;
    // The listed names follow the same rule as the relays: "fx.OnComplete" and the External "lit"
    // are present, and "plain" is absent.
    EXPECT_TRUE(object->CollectEventNames(names));
    std::vector<std::u16string> listed;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        listed.emplace_back(names.GetText(i));
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"fx.OnComplete"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"fx.OnExtVarChanged.lit"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), u"fx.OnExtVarChanged.plain"), listed.end());
}

TEST(EffectObject, CompleteWithoutAFrameIsProcessedAndOtherEventsAreLeft)
{
    // No frame holds this object, so no variable exists for Complete to set. The event is still
    // marked processed.
    auto object = EffectHolding(Tree().Get());
    auto complete = CRefPtr<CGCmdEffectEvent>::Adopt(efftest::Command(u"c", CGCmdEffectEvent::kCmdComplete));
    object->OnEffectEvent(object->GetEffect(), complete.Get());
    EXPECT_TRUE(complete->IsProcessed());
    auto other = CRefPtr<CGCmdEffectEvent>::Adopt(efftest::Command(u"c", CGCmdEffectEvent::kCmdShow));
    object->OnEffectEvent(object->GetEffect(), other.Get());
    EXPECT_FALSE(other->IsProcessed());
}

TEST(EffectObject, CloneKeepsItsPlaceAndSetsNoVariables)
{
    FrameWithVariables f;
    auto lit = f.Add(u"fx_clone.OnExtVarChanged.lit");
    auto complete = f.Add(u"fx_clone.OnComplete");
    lit->SetValue(true);
    auto object = EffectHolding(Tree().Get());
    object->SetPosition(40.0f, 50.0f, 0.5f);
    object->SetScale(2.0f, 2.0f, 1.0f);
    object->SetAngleZ(0.3f);
    // The clone is named after the source with "_clone" appended, so the frame's variables use
    // that prefix.
    auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
    auto* copy = dynamic_cast<CGEffectLevelObject*>(clone.Get());
    ASSERT_TRUE(copy && copy->GetEffect());
    EXPECT_EQ(std::u16string(copy->GetName()), u"fx_clone");
    EXPECT_EQ(copy->GetPosition(), (CGVector3{40.0f, 50.0f, 0.5f}));
    EXPECT_EQ(copy->GetScale(), (CGVector3{2.0f, 2.0f, 1.0f}));
    EXPECT_FLOAT_EQ(copy->GetAngleZ(), 0.3f);
    // The copied effect has no external handler. After the reset below, "lit" stays TRUE and
    // Complete stays FALSE, so no variable is set through it.
    EXPECT_EQ(copy->GetEffect()->GetExternalHandler(), nullptr);
    f.Hold(copy);
    EXPECT_TRUE(EffectSend(copy, GAnim_Cmd_Reset));
    EXPECT_TRUE(lit->GetValue());
    EXPECT_FALSE(complete->GetValue());
}

TEST(EffectObject, AnimationCommands)
{
    // Each row gives the expected processed flag, paused state and Complete variable after one
    // command on a fresh tree. Stop pauses and resets, Pause only pauses, and Reverse, Forward and
    // the particle commands are left unprocessed.
    struct Case {
        int command;
        bool processed;
        bool paused;
        bool resets;
    } cases[] = {
        {GAnim_Cmd_Play, true, false, false},
        {GAnim_Cmd_Stop, true, true, true},
        {GAnim_Cmd_Pause, true, true, false},
        {GAnim_Cmd_Reverse, false, false, false},
        {GAnim_Cmd_Forward, false, false, false},
        {GAnim_Cmd_Reset, true, false, true},
        {GAnim_Cmd_DisableParticleBorn, false, false, false},
        {GAnim_Cmd_EnableParticleBorn, false, false, false},
        {GAnim_Cmd_ResetAndPlay, true, false, true},
    };
    for (const Case& c : cases) {
        FrameWithVariables f;
        auto complete = f.Add(u"fx.OnComplete");
        auto object = EffectHolding(Tree().Get());
        f.Hold(object.Get());
        EXPECT_EQ(EffectSend(object.Get(), c.command), c.processed) << "command " << c.command;
        EXPECT_EQ(object->GetEffect()->IsPaused(), c.paused) << "command " << c.command;
        EXPECT_EQ(complete->GetValue(), c.resets) << "command " << c.command;
    }
    // An object with no effect leaves Play unprocessed, stays alive and reports nothing drawn.
    auto empty = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
    EXPECT_FALSE(EffectSend(empty.Get(), GAnim_Cmd_Play));
    EXPECT_TRUE(empty->IsAlive());
    EXPECT_FALSE(empty->Draw(nullptr));
}

TEST(EffectObject, DroppingTheEffectUnlinksIt)
{
    auto tree = Tree();
    {
        auto object = EffectHolding(tree.Get());
        EXPECT_EQ(tree->GetExternalHandler(), object.Get());
    }
    // The object is gone; the effect no longer points at it.
    EXPECT_EQ(tree->GetExternalHandler(), nullptr);
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    // Reading the nearest callback after the object is gone must yield no user pointer that still
    // refers to the object.
    tree->GetNearestExtVarCallback(callback, user);
    EXPECT_EQ(user, nullptr);
}

class EffectObjectRecord : public ::testing::Test {
protected:
    qxtest::TempDir m_dir;
};

TEST_F(EffectObjectRecord, WriterStoresTheFieldsInRecordOrder)
{
    auto object = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
    object->SetName(u"e");
    object->m_vPos = {1.0f, 2.0f, 3.0f};
    object->m_vScale = {4.0f, 5.0f, 6.0f};
    object->m_fAngleZ = 0.75f;
    qxtest::LeRecord own;
    // The object's own part follows the base part: a leading integer, the name, three position
    // floats, three scale floats, the Z angle and a trailing integer, in that order.
    own.I32(1).Str(u"e").F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).F32(5.0f).F32(6.0f).F32(0.75f).I32(0);
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    EXPECT_EQ(written, mediatest::BasePart(m_dir, *object) + own.bytes);
}

TEST_F(EffectObjectRecord, ReadEffectIsLinkedAndABrokenOneFailsTheRead)
{
    auto object = EffectHolding(Tree().Get());
    const std::string written = qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    {
        FrameWithVariables f;
        auto complete = f.Add(u"fx.OnComplete");
        mediatest::RecordFile file(m_dir, written);
        auto back = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
        // A read of the written record creates the effect and links it to the object that read it.
        // The Reset below then reaches the frame's "fx.OnComplete" variable.
        ASSERT_TRUE(leveltest::ReadInto(*back, *file.Get()));
        ASSERT_TRUE(back->GetEffect());
        EXPECT_EQ(back->GetEffect()->GetExternalHandler(), back.Get());
        f.Hold(back.Get());
        EffectSend(back.Get(), GAnim_Cmd_Reset);
        EXPECT_TRUE(complete->GetValue());
    }
    {
        // Dropping the last 8 bytes makes the read fail. The object is then left without an
        // effect.
        mediatest::RecordFile file(m_dir, written.substr(0, written.size() - 8));
        auto back = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
        EXPECT_FALSE(leveltest::ReadInto(*back, *file.Get()));
        EXPECT_FALSE(back->GetEffect());
    }
}

TEST(EffectObjectFactory, TypeFiftyThreeBuildsTheEffectObject)
{
    RegisterSceneObjects();
    // The object is built through the factory registered just above, so the check covers the
    // type-to-class mapping and not only the class itself.
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Effect));
    ASSERT_TRUE(dynamic_cast<CGEffectLevelObject*>(object.Get()));
    EXPECT_EQ(object->GetClassID(), 1045);
    EXPECT_EQ(object->m_nAvailableFlags, 0x20000006u);
}
