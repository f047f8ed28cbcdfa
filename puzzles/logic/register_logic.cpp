#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "puzzles/logic/dice.h"
#include "puzzles/logic/logic_puzzles.h"

namespace QX20 {

namespace {

struct CGPuzzleRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
[[maybe_unused]] CGLevelObject* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterLogicPuzzles()
{
    // One row per class, in type-id order: {LOTID_..., &Make<Class>}.
    const std::initializer_list<CGPuzzleRow> rows = {
        {LOTID_GameDice, &Make<CGGameDiceLevelObject>},
    };
    for (const CGPuzzleRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
