#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>

#include "level/level_object_factory.h"
#include "objects/anim_object.h"
#include "objects/effect_object.h"
#include "objects/ps_object.h"
#include "objects/snd_object.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

} // namespace

void RegisterMediaObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_Anim, [] () -> CGLevelObject* { return new CGAnimLevelObject(); }},
        {LOTID_PS, [] () -> CGLevelObject* { return new CGPSLevelObject(); }},
        {LOTID_Snd, [] () -> CGLevelObject* { return new CGSndLevelObject(); }},
        {LOTID_Effect, [] () -> CGLevelObject* { return new CGEffectLevelObject(); }},
        {LOTID_SndPalette, [] () -> CGLevelObject* { return new CGSndPaletteLevelObject(); }},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
