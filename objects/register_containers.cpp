#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>

#include "level/level_object_factory.h"
#include "objects/active_rect.h"
#include "objects/black_bar.h"
#include "objects/container.h"
#include "objects/hint_object.h"
#include "objects/static_object.h"
#include "objects/sys_handler_object.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* Make()
{
    return new T;
}

} // namespace

void RegisterContainerObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_Static, &Make<CGStaticLevelObject>},
        {LOTID_Container, &Make<CGContainerLevelObject>},
        {LOTID_ActiveRect, &Make<CGActiveRectLevelObject>},
        {LOTID_Hint, &Make<CGHintLevelObject>},
        {LOTID_Replace, &Make<CGReplaceLevelObject>},
        {LOTID_ActiveMesh, &Make<CGActiveMeshLevelObject>},
        {LOTID_SendMsgToBlackBar, &Make<CGSendMsgToBlackBarLevelObject>},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
