#include <cstdint>
#include <initializer_list>
#include <new>

#include "level/level_object_factory.h"
#include "puzzles/tiles/digital_jump.h"
#include "puzzles/tiles/game15.h"
#include "puzzles/tiles/game_eight.h"
#include "puzzles/tiles/move_blocks.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/release_brick.h"
#include "puzzles/tiles/rolling_cubes.h"
#include "puzzles/tiles/rotate_rect.h"
#include "puzzles/tiles/rotate_rect_ext.h"
#include "puzzles/tiles/rotta_balls.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "puzzles/tiles/triple_rect_rotate.h"
#include "puzzles/tiles/triplets.h"

namespace QX20 {

namespace {

struct CGPuzzleRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterTilePuzzles()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGPuzzleRow> rows = {
        {LOTID_Game15, &Make<CGGame15LevelObject>},
        {LOTID_GameTriplets, &Make<CGGameTripletsLevelObject>},
        {LOTID_GameEight, &Make<CGGameEightLevelObject>},
        {LOTID_GameSimple15, &Make<CGGameSimple15LevelObject>},
        {LOTID_GameRotateRect, &Make<CGGameRotateRectLevelObject>},
        {LOTID_GameSimpleRotateRect, &Make<CGGameSimpleRotateRectLevelObject>},
        {LOTID_GameRotateRectExt, &Make<CGGameRotateRectExtLevelObject>},
        {LOTID_GameRottaBalls, &Make<CGGameRottaBallsLevelObject>},
        {LOTID_ReleaseBrick, &Make<CGReleaseBrickLevelObject>},
        {LOTID_GameRollingCubes, &Make<CGGameRollingCubesLevelObject>},
        {LOTID_GameTripleRectRotate, &Make<CGGameTripleRectRotateLevelObject>},
        {LOTID_GameMoveBlocks, &Make<CGGameMoveBlocksLevelObject>},
        {LOTID_GameDigitalJump, &Make<CGGameDigitalJumpLevelObject>},
    };
    for (const CGPuzzleRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
