/*
 * Gives each of the seven memory puzzle classes a factory keyed by its level-object type id, so
 * objects of these classes can be made from their ids.
 */
#include "level/level_object_factory.h"
#include "puzzles/memory/catalog.h"
#include "puzzles/memory/fly_fighters.h"
#include "puzzles/memory/memorizer.h"
#include "puzzles/memory/scanner.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/similarity.h"
#include "puzzles/memory/sound_sequence.h"
#include "puzzles/memory/vector_cleaning.h"

namespace QX20 {

// Adding a puzzle class means including its header above and adding a row here that pairs its
// LOTID_ constant with MakeLevelObject for that class.
void RegisterMemoryPuzzles()
{
    // One row per class, in type-id order.
    RegisterLevelObjectRows({
        {LOTID_Catalog, &MakeLevelObject<CGCatalogLevelObject>},
        {LOTID_GameSound, &MakeLevelObject<CGGameSoundLevelObject>},
        {LOTID_GameMemorizer, &MakeLevelObject<CGGameMemorizerLevelObject>},
        {LOTID_GameSimilarity, &MakeLevelObject<CGGameSimilarityLevelObject>},
        {LOTID_GameScanner, &MakeLevelObject<CGGameScannerLevelObject>},
        {LOTID_GameVectorCleaning, &MakeLevelObject<CGGameVectorCleaningLevelObject>},
        {LOTID_GameFlyFighters, &MakeLevelObject<CGGameFlyFightersLevelObject>},
    });
}

} // namespace QX20
