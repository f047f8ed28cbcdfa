#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "objects/appear_effect_object.h"
#include "objects/path_object.h"
#include "objects/video_object.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* New()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterMotionObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_Path, &New<CGPathLevelObject>},
        {LOTID_AppearEffect, &New<CGAppearEffectLevelObject>},
        {LOTID_Video, &New<CGVideoLevelObject>},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
