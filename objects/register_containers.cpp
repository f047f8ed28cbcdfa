/*
 * Registers the container family of scene classes with the level-object factory; each row pairs a
 * type id with the MakeLevelObject instance that builds that class.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"
#include "objects/active_rect.h"
#include "objects/black_bar.h"
#include "objects/container.h"
#include "objects/hint_object.h"
#include "objects/static_object.h"
#include "objects/sys_handler_object.h"

namespace QX20 {

// RegisterSceneObjects calls this second, after the text family and before the controls.
void RegisterContainerObjects()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Static, &MakeLevelObject<CGStaticLevelObject>},
        {LOTID_Container, &MakeLevelObject<CGContainerLevelObject>},
        {LOTID_ActiveRect, &MakeLevelObject<CGActiveRectLevelObject>},
        {LOTID_Hint, &MakeLevelObject<CGHintLevelObject>},
        {LOTID_Replace, &MakeLevelObject<CGReplaceLevelObject>},
        {LOTID_ActiveMesh, &MakeLevelObject<CGActiveMeshLevelObject>},
        {LOTID_SendMsgToBlackBar, &MakeLevelObject<CGSendMsgToBlackBarLevelObject>},
    });
}

} // namespace QX20
