/*
 * Registers one factory row per placement puzzle class with the level-object factory. Each row
 * pairs a type id with MakeLevelObject for that class, so an object can be made from its id. The
 * pipe puzzle and the extended pipe puzzle are among the eleven rows.
 */
#include "level/level_object_factory.h"
#include "puzzles/placement/anchored_puzzle.h"
#include "puzzles/placement/clock_puzzle.h"
#include "puzzles/placement/construct_puzzle.h"
#include "puzzles/placement/dependent_rings.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/placement/gear_chain.h"
#include "puzzles/placement/jigsaw_puzzle.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/placement/painting_puzzle.h"
#include "puzzles/placement/pipe_ext_puzzle.h"
#include "puzzles/placement/pipe_puzzle.h"
#include "puzzles/placement/placement_puzzles.h"

namespace QX20 {

// The list goes to RegisterLevelObjectRows in one call. A new placement class needs its header
// included above and a row added here.
void RegisterPlacementPuzzles()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Puzzle, &MakeLevelObject<CGPuzzleLevelObject>},
        {LOTID_GameClock, &MakeLevelObject<CGGameClockLevelObject>},
        {LOTID_GameGearWheel, &MakeLevelObject<CGGameGearWheelLevelObject>},
        {LOTID_LogicPuzzle, &MakeLevelObject<CGLogicPuzzleLevelObject>},
        {LOTID_GamePipe, &MakeLevelObject<CGGamePipeLevelObject>},
        {LOTID_GameConstruct, &MakeLevelObject<CGGameConstructLevelObject>},
        {LOTID_GameLabyrinth, &MakeLevelObject<CGGameLabyrinthLevelObject>},
        {LOTID_GamePipeExt, &MakeLevelObject<CGGamePipeExtLevelObject>},
        {LOTID_GamePainting, &MakeLevelObject<CGGamePaintingLevelObject>},
        {LOTID_GameDirectTriplets, &MakeLevelObject<CGGameDirectTripletsLevelObject>},
        {LOTID_GameDependentRings, &MakeLevelObject<CGGameDependentRingsLevelObject>},
    });
}

} // namespace QX20
