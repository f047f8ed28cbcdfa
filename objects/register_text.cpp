#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>

#include "level/level_object_factory.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/text_message.h"
#include "objects/text_string.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* Create()
{
    return new T();
}

} // namespace

void RegisterTextObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_TxtMsg, &Create<CGTxtMsgLevelObject>},     {LOTID_TextString, &Create<CGTextStringLevelObject>},
        {LOTID_Number, &Create<CGNumberLevelObject>},     {LOTID_BalonMsg, &Create<CGBalonMsgLevelObject>},
        {LOTID_Counter, &Create<CGCounterLevelObject>},   {LOTID_EditString, &Create<CGEditStringLevelObject>},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
