#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "puzzles/memory/catalog.h"
#include "puzzles/memory/memorizer.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/similarity.h"
#include "puzzles/memory/vector_cleaning.h"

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

void RegisterMemoryPuzzles()
{
    // One row per class, in type-id order: {LOTID_..., &Make<Class>}.
    const std::initializer_list<CGPuzzleRow> rows = {
        {LOTID_Catalog, &Make<CGCatalogLevelObject>},
        {LOTID_GameMemorizer, &Make<CGGameMemorizerLevelObject>},
        {LOTID_GameSimilarity, &Make<CGGameSimilarityLevelObject>},
        {LOTID_GameVectorCleaning, &Make<CGGameVectorCleaningLevelObject>},
    };
    for (const CGPuzzleRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
