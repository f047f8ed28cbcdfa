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
#include "support/level_object_clones.h"

namespace {

using namespace QX20;

using ObjectCloneCase = qxtest::LevelObjectCloneCase;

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

class ObjectCloneTable : public ::testing::TestWithParam<ObjectCloneCase> {
protected:
    static void SetUpTestSuite() { RegisterSceneObjects(); }
};

TEST_P(ObjectCloneTable, CloneWritesTheSourcesBytes) { qxtest::ExpectCloneWritesTheSourcesBytes(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryClass, ObjectCloneTable, ::testing::ValuesIn(kObjectCloneCases),
                         [](const ::testing::TestParamInfo<ObjectCloneCase>& info) {
                             return "type_" + std::to_string(info.param.typeId);
                         });

// A class of the type table that can be cloned comes into the table above.
TEST(ObjectClones, TableHoldsEveryClonableClass)
{
    // The scene objects alone: a test run before this one in the same process
    // may have registered the puzzles, whose clones this table does not hold.
    qxtest::ClearLevelObjectTypes(LOTID_SndPalette);
    RegisterSceneObjects();
    EXPECT_EQ(qxtest::UnlistedClonableTypes(LOTID_SndPalette, kObjectCloneCases), std::vector<int32_t>{});
}

} // namespace
