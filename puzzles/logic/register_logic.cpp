/*
 * Registers the logic puzzle classes with the level object factory, pairing each type id with a
 * function that makes an object of that class.
 */
#include "level/level_object_factory.h"
#include "puzzles/logic/chain_reaction.h"
#include "puzzles/logic/dice.h"
#include "puzzles/logic/euler_graph.h"
#include "puzzles/logic/fill_rect.h"
#include "puzzles/logic/four_numbers.h"
#include "puzzles/logic/hanoi_tower.h"
#include "puzzles/logic/jpn_matrix_bw.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/logic/number_pipes.h"
#include "puzzles/logic/pour.h"
#include "puzzles/logic/rune_sudoku.h"
#include "puzzles/logic/sudoku4x4.h"
#include "puzzles/logic/x_invert.h"

namespace QX20 {

// Each row maps a type id to MakeLevelObject for its class. For example, LOTID_GamePour makes the
// pour puzzle, which is the same id that puzzle's constructor stores in m_nCLSID.
void RegisterLogicPuzzles()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_GameDice, &MakeLevelObject<CGGameDiceLevelObject>},
        {LOTID_GameSudoku4x4, &MakeLevelObject<CGGameSudoku4x4LevelObject>},
        {LOTID_FourNumbersPuzzle, &MakeLevelObject<CGFourNumbersPuzzleLevelObject>},
        {LOTID_ChainReactionPuzzle, &MakeLevelObject<CGChainReactionPuzzleLevelObject>},
        {LOTID_GameNumberPipes, &MakeLevelObject<CGGameNumberPipesLevelObject>},
        {LOTID_XInvertPuzzle, &MakeLevelObject<CGXInvertPuzzleLevelObject>},
        {LOTID_GameEulerGraph, &MakeLevelObject<CGGameEulerGraphLevelObject>},
        {LOTID_GameFillRect, &MakeLevelObject<CGGameFillRectLevelObject>},
        {LOTID_GamePour, &MakeLevelObject<CGGamePourLevelObject>},
        {LOTID_GameHanoiTower, &MakeLevelObject<CGGameHanoiTowerLevelObject>},
        {LOTID_GameSudoku, &MakeLevelObject<CGGameSudokuLevelObject>},
        {LOTID_GameJpnMtrxBW, &MakeLevelObject<CGGameJpnMtrxBWLevelObject>},
    });
}

} // namespace QX20
