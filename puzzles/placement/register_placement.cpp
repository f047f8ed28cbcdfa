#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "puzzles/placement/anchored_puzzle.h"
#include "puzzles/placement/clock_puzzle.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/placement/gear_chain.h"
#include "puzzles/placement/jigsaw_puzzle.h"
#include "puzzles/placement/pipe_ext_puzzle.h"
#include "puzzles/placement/pipe_puzzle.h"
#include "puzzles/placement/placement_puzzles.h"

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

void RegisterPlacementPuzzles()
{
    // One row per class, in type-id order: {LOTID_..., &Make<Class>}.
    const std::initializer_list<CGPuzzleRow> rows = {
        {LOTID_Puzzle, &Make<CGPuzzleLevelObject>},
        {LOTID_GameClock, &Make<CGGameClockLevelObject>},
        {LOTID_GameGearWheel, &Make<CGGameGearWheelLevelObject>},
        {LOTID_LogicPuzzle, &Make<CGLogicPuzzleLevelObject>},
        {LOTID_GamePipe, &Make<CGGamePipeLevelObject>},
        {LOTID_GamePipeExt, &Make<CGGamePipeExtLevelObject>},
        {LOTID_GameDirectTriplets, &Make<CGGameDirectTripletsLevelObject>},
    };
    for (const CGPuzzleRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
