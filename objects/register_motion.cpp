/*
 * Registers the motion family of scene classes, each type id with its MakeLevelObject instance, in
 * the level-object factory.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"
#include "objects/appear_effect_object.h"
#include "objects/path_object.h"
#include "objects/video_object.h"

namespace QX20 {

// Called last by RegisterSceneObjects.
void RegisterMotionObjects()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Path, &MakeLevelObject<CGPathLevelObject>},
        {LOTID_AppearEffect, &MakeLevelObject<CGAppearEffectLevelObject>},
        {LOTID_Video, &MakeLevelObject<CGVideoLevelObject>},
    });
}

} // namespace QX20
