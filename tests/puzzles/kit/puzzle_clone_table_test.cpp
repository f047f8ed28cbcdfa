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
#include "support/clone_records.h"
#include "support/whole_records.h"

namespace {

using namespace QX20;

struct PuzzleCloneCase {
    int32_t typeId;
    // Properties the class's clone leaves at the new object's values on
    // purpose; they keep their defaults in the source.
    std::vector<std::u16string> notCopied;
    // Held objects that are made but not stirred: their own copies leave
    // parts behind by their own rules.
    std::vector<std::u16string> madeOnly = {};
};

// No clone takes the free bits of the game (m_nUserExecFlags): the base's
// common copy leaves them out.
const PuzzleCloneCase kPuzzleCloneCases[] = {
    {LOTID_GameSound, {}},
    // Its container part copies the position alone: the copy keeps its own
    // scale and angle.
    {LOTID_GameScanner, {u"m_vScale", u"m_fAngleZ"}},
    {LOTID_GameMouseHole, {}},
};

void PrintTo(const PuzzleCloneCase& c, std::ostream* os) { *os << "type " << c.typeId; }

bool ListedPath(const std::vector<std::u16string>& list, const std::u16string& path)
{
    for (const auto& entry : list)
        if (entry == path)
            return true;
    return false;
}

// The puzzles alone in the type table, whatever an earlier test in the same
// process registered.
void RegisterPuzzlesAlone()
{
    for (int32_t id = 1; id <= LOTID_GameFlyFighters; ++id)
        RegisterLevelObjectType(id, nullptr);
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
}

class PuzzleCloneTable : public ::testing::TestWithParam<PuzzleCloneCase> {
protected:
    static void SetUpTestSuite() { RegisterPuzzlesAlone(); }
};

TEST_P(PuzzleCloneTable, CloneWritesTheSourcesBytes)
{
    const PuzzleCloneCase& c = GetParam();
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto source = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
    ASSERT_TRUE(source);
    qxtest::Stirrer stirrer(
        renderer.Get(),
        [&c](int depth, int, const std::u16string& path) {
            return depth == 0 && (path == u"m_nUserExecFlags" || ListedPath(c.notCopied, path));
        },
        [&c](int, int, const std::u16string& path) { return ListedPath(c.madeOnly, path); });
    stirrer.Stir(*source);
    const std::string before = qxtest::WriteWhole(*source);
    {
        auto fresh = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
        EXPECT_NE(before, qxtest::WriteWhole(*fresh)) << "the stirring changed nothing that is written";
        fresh->Clear();
    }
    auto clone = CRefPtr<CGLevelObject>::Adopt(source->Clone());
    ASSERT_TRUE(clone);
    const std::string copied = qxtest::WithoutCloneEndings(qxtest::WriteWhole(*clone));
    EXPECT_TRUE(copied == before) << qxtest::FirstDifference(before, copied);
    clone->Clear();
    source->Clear();
}

INSTANTIATE_TEST_SUITE_P(EveryClass, PuzzleCloneTable, ::testing::ValuesIn(kPuzzleCloneCases),
                         [](const ::testing::TestParamInfo<PuzzleCloneCase>& info) {
                             return "type_" + std::to_string(info.param.typeId);
                         });

// A puzzle class that can be cloned comes into the table above.
TEST(PuzzleClones, TableHoldsEveryClonableClass)
{
    RegisterPuzzlesAlone();
    for (int32_t id = 1; id <= LOTID_GameFlyFighters; ++id) {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(id));
        if (!object)
            continue;
        auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
        if (!clone)
            continue;
        bool listed = false;
        for (const auto& c : kPuzzleCloneCases)
            listed = listed || c.typeId == id;
        EXPECT_TRUE(listed) << "type " << id;
        clone->Clear();
        object->Clear();
    }
}

} // namespace
