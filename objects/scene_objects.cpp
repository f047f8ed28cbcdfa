#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>

#include "level/level_object_factory.h"

namespace QX20 {

namespace {

struct CGSceneObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

} // namespace

void RegisterSceneObjects()
{
    RegisterLevelObjectBase();
    // One row per scene class, in type-id order.
    const std::initializer_list<CGSceneObjectRow> rows = {};
    for (const CGSceneObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
