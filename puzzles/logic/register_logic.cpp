#include <cstdint>
#include <initializer_list>
#include <new>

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

void RegisterLogicPuzzles()
{
    // One row per class, in type-id order: {LOTID_..., &Make<Class>}.
    const std::initializer_list<CGPuzzleRow> rows = {
        {LOTID_GameDice, &Make<CGGameDiceLevelObject>},
        {LOTID_GameSudoku4x4, &Make<CGGameSudoku4x4LevelObject>},
        {LOTID_FourNumbersPuzzle, &Make<CGFourNumbersPuzzleLevelObject>},
        {LOTID_ChainReactionPuzzle, &Make<CGChainReactionPuzzleLevelObject>},
        {LOTID_GameNumberPipes, &Make<CGGameNumberPipesLevelObject>},
        {LOTID_XInvertPuzzle, &Make<CGXInvertPuzzleLevelObject>},
        {LOTID_GameEulerGraph, &Make<CGGameEulerGraphLevelObject>},
        {LOTID_GameFillRect, &Make<CGGameFillRectLevelObject>},
        {LOTID_GamePour, &Make<CGGamePourLevelObject>},
        {LOTID_GameHanoiTower, &Make<CGGameHanoiTowerLevelObject>},
        {LOTID_GameSudoku, &Make<CGGameSudokuLevelObject>},
        {LOTID_GameJpnMtrxBW, &Make<CGGameJpnMtrxBWLevelObject>},
    };
    for (const CGPuzzleRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

} // namespace QX20
