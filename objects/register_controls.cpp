/*
 * Registers the control family of scene classes, from buttons to triggers, with the level-object
 * factory; each row pairs a type id with the MakeLevelObject instance for its class.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"
#include "objects/button_object.h"
#include "objects/fish_layer.h"
#include "objects/lever.h"
#include "objects/lights_trigger.h"
#include "objects/sequence_trigger.h"
#include "objects/skip_button.h"

namespace QX20 {

// RegisterSceneObjects calls this third, after the containers and before the media classes.
void RegisterControlObjects()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Button, &MakeLevelObject<CGButtonLevelObject>},
        {LOTID_Lever, &MakeLevelObject<CGLeverLevelObject>},
        {LOTID_SkipButton, &MakeLevelObject<CGSkipButtonLevelObject>},
        {LOTID_LightsTrigger, &MakeLevelObject<CGLightsTriggerLevelObject>},
        {LOTID_FishLayer, &MakeLevelObject<CGFishLayerLevelObject>},
        {LOTID_SequenceTrigger, &MakeLevelObject<CGSequenceTriggerLevelObject>},
    });
}

} // namespace QX20
