// Every scene object class of the type table that can be cloned, cloned
// after each of its properties (and those of what it holds) was moved off
// its default: the clone writes the source's bytes but for the names, which
// gain "_clone", and the fields its class leaves out of its copy on purpose.
// A clone that forgets a field shows here.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "support/clone_records.h"
#include "support/whole_records.h"

namespace {

using namespace QX20;

struct ObjectCloneCase {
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
const ObjectCloneCase kObjectCloneCases[] = {
    {LOTID_Static, {}},
    {LOTID_Anim, {u"m_blDrawFiltered"}},
    {LOTID_PS, {}},
    // The copy keeps its own scale and angle.
    {LOTID_Container, {u"m_vScale", u"m_fAngleZ"}},
    {LOTID_ActiveRect, {}},
    {LOTID_TxtMsg, {}},
    {LOTID_TextString, {}},
    {LOTID_Button, {}},
    // A value set is judged at once; a clone starts unjudged.
    {LOTID_Number, {u"m_nMinValue", u"m_nMaxValue", u"m_nValue", u"m_nTrueValue"}},
    {LOTID_Lever, {}},
    {LOTID_SkipButton, {}},
    {LOTID_BalonMsg, {}},
    {LOTID_Hint, {u"m_vScale", u"m_fAngleZ"}},
    {LOTID_Counter, {}},
    // A replace handler's clone keeps the default name.
    {LOTID_Replace, {u"m_nOBJID"}},
    {LOTID_Path, {u"m_blUseDirection", u"m_blCorrectVelocityByPath", u"m_fVelocityFactor", u"m_arrHandlers"}},
    {LOTID_EditString, {}},
    {LOTID_AppearEffect, {}},
    {LOTID_ActiveMesh, {}},
    // The effect tree copies by the effects' own rules, which leave parts behind.
    {LOTID_Effect, {}, {u"m_pEffect"}},
    {LOTID_Video, {}},
};

void PrintTo(const ObjectCloneCase& c, std::ostream* os) { *os << "type " << c.typeId; }

bool Listed(const std::vector<std::u16string>& list, const std::u16string& path)
{
    for (const auto& entry : list)
        if (entry == path)
            return true;
    return false;
}

class ObjectCloneTable : public ::testing::TestWithParam<ObjectCloneCase> {
protected:
    static void SetUpTestSuite() { RegisterSceneObjects(); }
};

TEST_P(ObjectCloneTable, CloneWritesTheSourcesBytes)
{
    const ObjectCloneCase& c = GetParam();
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto source = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
    ASSERT_TRUE(source);
    qxtest::Stirrer stirrer(
        renderer.Get(),
        [&c](int depth, int, const std::u16string& path) {
            return depth == 0 && (path == u"m_nUserExecFlags" || Listed(c.notCopied, path));
        },
        [&c](int, int, const std::u16string& path) { return Listed(c.madeOnly, path); });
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

INSTANTIATE_TEST_SUITE_P(EveryClass, ObjectCloneTable, ::testing::ValuesIn(kObjectCloneCases),
                         [](const ::testing::TestParamInfo<ObjectCloneCase>& info) {
                             return "type_" + std::to_string(info.param.typeId);
                         });

// A class of the type table that can be cloned comes into the table above.
TEST(ObjectClones, TableHoldsEveryClonableClass)
{
    // The scene objects alone: a test run before this one in the same process
    // may have registered the puzzles, whose clones this table does not hold.
    for (int32_t id = 1; id <= LOTID_SndPalette; ++id)
        RegisterLevelObjectType(id, nullptr);
    RegisterSceneObjects();
    for (int32_t id = 1; id <= LOTID_SndPalette; ++id) {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(id));
        if (!object)
            continue;
        auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
        if (!clone)
            continue;
        bool listed = false;
        for (const auto& c : kObjectCloneCases)
            listed = listed || c.typeId == id;
        EXPECT_TRUE(listed) << "type " << id;
        clone->Clear();
        object->Clear();
    }
}

} // namespace
