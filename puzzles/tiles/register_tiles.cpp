/*
 * Registers the tile puzzle level object classes with the level object factory.
 * RegisterTilePuzzles hands RegisterLevelObjectRows a single list of rows. Each row pairs a type
 * id with the MakeLevelObject instantiation that builds that class. The Simple15 and
 * SimpleRotateRect ids have classes of their own, separate from Game15 and RotateRect.
 */
#include "level/level_object_factory.h"
#include "puzzles/tiles/digital_jump.h"
#include "puzzles/tiles/game15.h"
#include "puzzles/tiles/game_eight.h"
#include "puzzles/tiles/move_blocks.h"
#include "puzzles/tiles/orbox.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/release_brick.h"
#include "puzzles/tiles/rings_puzzle.h"
#include "puzzles/tiles/rolling_cubes.h"
#include "puzzles/tiles/rotate_rect.h"
#include "puzzles/tiles/rotate_rect_ext.h"
#include "puzzles/tiles/rotta_balls.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "puzzles/tiles/triple_rect_rotate.h"
#include "puzzles/tiles/triplets.h"

namespace QX20 {

// Each row maps a LOTID_ value to the matching MakeLevelObject factory, so the factory can build
// an object from a stored type id. A new tile puzzle needs its header included above and a row
// here, otherwise its id has no factory.
void RegisterTilePuzzles()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Game15, &MakeLevelObject<CGGame15LevelObject>},
        {LOTID_GameTriplets, &MakeLevelObject<CGGameTripletsLevelObject>},
        {LOTID_GameEight, &MakeLevelObject<CGGameEightLevelObject>},
        {LOTID_GameSimple15, &MakeLevelObject<CGGameSimple15LevelObject>},
        {LOTID_GameRings, &MakeLevelObject<CGGameRingsLevelObject>},
        {LOTID_GameRotateRect, &MakeLevelObject<CGGameRotateRectLevelObject>},
        {LOTID_GameSimpleRotateRect, &MakeLevelObject<CGGameSimpleRotateRectLevelObject>},
        {LOTID_GameRotateRectExt, &MakeLevelObject<CGGameRotateRectExtLevelObject>},
        {LOTID_GameRottaBalls, &MakeLevelObject<CGGameRottaBallsLevelObject>},
        {LOTID_OrboxPuzzle, &MakeLevelObject<CGOrboxPuzzleLevelObject>},
        {LOTID_ReleaseBrick, &MakeLevelObject<CGReleaseBrickLevelObject>},
        {LOTID_GameRollingCubes, &MakeLevelObject<CGGameRollingCubesLevelObject>},
        {LOTID_GameTripleRectRotate, &MakeLevelObject<CGGameTripleRectRotateLevelObject>},
        {LOTID_GameMoveBlocks, &MakeLevelObject<CGGameMoveBlocksLevelObject>},
        {LOTID_GameDigitalJump, &MakeLevelObject<CGGameDigitalJumpLevelObject>},
    });
}

} // namespace QX20
