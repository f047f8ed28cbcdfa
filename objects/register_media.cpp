/*
 * Registers the media family of scene classes with the level-object factory, each type id paired
 * with the MakeLevelObject instance for its class.
 */
#include "objects/scene_objects.h"

#include "level/level_object_factory.h"
#include "objects/anim_object.h"
#include "objects/effect_object.h"
#include "objects/ps_object.h"
#include "objects/snd_object.h"

namespace QX20 {

// Called fourth, after the controls and before the motion family.
void RegisterMediaObjects()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Anim, &MakeLevelObject<CGAnimLevelObject>},
        {LOTID_PS, &MakeLevelObject<CGPSLevelObject>},
        {LOTID_Snd, &MakeLevelObject<CGSndLevelObject>},
        {LOTID_Effect, &MakeLevelObject<CGEffectLevelObject>},
        {LOTID_SndPalette, &MakeLevelObject<CGSndPaletteLevelObject>},
    });
}

} // namespace QX20
