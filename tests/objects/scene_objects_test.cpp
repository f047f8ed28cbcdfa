// The scene objects' registration.

#include <gtest/gtest.h>

#include "core/ref_counter.h"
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
