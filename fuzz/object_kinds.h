#pragma once
// Every kind of event and level object a level file may name, puzzles
// included, installed once per harness process.

#include "level/event.h"
#include "objects/scene_objects.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"

namespace qxfuzz {

inline void RegisterObjectKinds()
{
    QX20::RegisterEventKinds();
    QX20::RegisterSceneObjects();
    QX20::RegisterTilePuzzles();
    QX20::RegisterPlacementPuzzles();
    QX20::RegisterLogicPuzzles();
    QX20::RegisterMemoryPuzzles();
}

} // namespace qxfuzz
