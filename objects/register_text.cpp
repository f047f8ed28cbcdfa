/*
 * Registers the text family of scene classes with the level-object factory, each type id paired
 * with the MakeLevelObject instance for its class.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/text_message.h"
#include "objects/text_string.h"

namespace QX20 {

// RegisterSceneObjects calls this first among the families, right after the base class is
// registered.
void RegisterTextObjects()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_TxtMsg, &MakeLevelObject<CGTxtMsgLevelObject>},
        {LOTID_TextString, &MakeLevelObject<CGTextStringLevelObject>},
        {LOTID_Number, &MakeLevelObject<CGNumberLevelObject>},
        {LOTID_BalonMsg, &MakeLevelObject<CGBalonMsgLevelObject>},
        {LOTID_Counter, &MakeLevelObject<CGCounterLevelObject>},
        {LOTID_EditString, &MakeLevelObject<CGEditStringLevelObject>},
    });
}

} // namespace QX20
