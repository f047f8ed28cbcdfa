/*
 * Registers the base level object and then each family of scene classes with the level-object
 * factory.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"

namespace QX20 {

void RegisterSceneObjects()
{
    RegisterLevelObjectBase();
    RegisterTextObjects();
    RegisterContainerObjects();
    RegisterControlObjects();
    RegisterMediaObjects();
    RegisterMotionObjects();
}

} // namespace QX20
