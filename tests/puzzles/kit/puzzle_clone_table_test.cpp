// Every puzzle class of the four families that can be cloned, cloned after
// each of its properties (and those of what it holds) was moved off its
// default: the clone writes the source's bytes but for the names, which gain
// "_clone", and the fields its class leaves out of its copy on purpose. A
// clone that forgets a field shows here.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/renderer.h"
#include "support/level_object_clones.h"

namespace {

using namespace QX20;

using PuzzleCloneCase = qxtest::LevelObjectCloneCase;

// No clone takes the free bits of the game (m_nUserExecFlags): the base's
// common copy leaves them out.
const PuzzleCloneCase kPuzzleCloneCases[] = {
    {LOTID_GameSound, {}},
    // Its container part copies the position alone: the copy keeps its own
    // scale and angle.
    {LOTID_GameScanner, {u"m_vScale", u"m_fAngleZ"}},
    {LOTID_GameMouseHole, {}},
};

// The puzzles alone in the type table, whatever an earlier test in the same
// process registered.
void RegisterPuzzlesAlone()
{
    qxtest::ClearLevelObjectTypes(LOTID_GameFlyFighters);
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
}

class PuzzleCloneTable : public ::testing::TestWithParam<PuzzleCloneCase> {
protected:
    static void SetUpTestSuite() { RegisterPuzzlesAlone(); }
};

TEST_P(PuzzleCloneTable, CloneWritesTheSourcesBytes) { qxtest::ExpectCloneWritesTheSourcesBytes(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryClass, PuzzleCloneTable, ::testing::ValuesIn(kPuzzleCloneCases),
                         [](const ::testing::TestParamInfo<PuzzleCloneCase>& info) {
                             return "type_" + std::to_string(info.param.typeId);
                         });

// A puzzle class that can be cloned comes into the table above.
TEST(PuzzleClones, TableHoldsEveryClonableClass)
{
    RegisterPuzzlesAlone();
    EXPECT_EQ(qxtest::UnlistedClonableTypes(LOTID_GameFlyFighters, kPuzzleCloneCases), std::vector<int32_t>{});
}

} // namespace
