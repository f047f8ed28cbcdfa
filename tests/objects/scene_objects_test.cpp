// The scene objects' registration.

#include <gtest/gtest.h>

#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"

using namespace QX20;

TEST(SceneObjects, RegistrationInstallsTheBaseClass)
{
    RegisterSceneObjects();
    auto base = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_LevelObject));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetTypeID(), 0);
}

// The scene objects that answer one event kind themselves (animation or sound
// commands) hand every other kind to the level object.
TEST(ObjectEventKinds, OtherKindsGoToTheLevelObjectAndTheOwnKindStaysWithTheObject)
{
    RegisterEventKinds();
    RegisterSceneObjects();
    const struct {
        const char* name;
        int32_t type;
        int ownKind;
        bool ownTaken;  // a new palette holds one, which plays the command
    } objects[] = {
        {"anim", LOTID_Anim, EGLEID_AnimationEvent, false},     {"ps", LOTID_PS, EGLEID_AnimationEvent, false},
        {"effect", LOTID_Effect, EGLEID_AnimationEvent, false}, {"video", LOTID_Video, EGLEID_AnimationEvent, false},
        {"snd", LOTID_Snd, EGLEID_SoundEvent, false},           {"palette", LOTID_SndPalette, EGLEID_SoundEvent, true},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(o.type));
        ASSERT_TRUE(object);
        // The level object takes a logic event.
        auto logic = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_LogicEvent));
        object->OnEvent(logic.Get());
        EXPECT_TRUE(logic->IsProcessed());
        // With nothing to command the own kind is left unanswered.
        auto own = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(o.ownKind));
        object->OnEvent(own.Get());
        EXPECT_EQ(own->IsProcessed(), o.ownTaken);
        object->OnEvent(nullptr);
    }
}
