#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "objects/button_object.h"
#include "objects/fish_layer.h"
#include "objects/lever.h"
#include "objects/lights_trigger.h"
#include "objects/sequence_trigger.h"
#include "objects/skip_button.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterControlObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_Button, &Make<CGButtonLevelObject>},
        {LOTID_Lever, &Make<CGLeverLevelObject>},
        {LOTID_SkipButton, &Make<CGSkipButtonLevelObject>},
        {LOTID_LightsTrigger, &Make<CGLightsTriggerLevelObject>},
        {LOTID_FishLayer, &Make<CGFishLayerLevelObject>},
        {LOTID_SequenceTrigger, &Make<CGSequenceTriggerLevelObject>},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
