// The decoration geometry of the cell-matrix puzzles: its two properties.

#include <gtest/gtest.h>

#include <string>

#include "core/ref_counter.h"
#include "objects/env_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"

using namespace QX20;

TEST(EnvGeometry, ListsItsTwoPropertiesWithoutGroups)
{
    auto env = CRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry);
    ASSERT_EQ(env->GetParamCount(), 2);
    EXPECT_EQ(std::u16string(env->GetParamName(0)), u"m_pGeometry");
    EXPECT_EQ(std::u16string(env->GetParamName(1)), u"m_vPos");
    EXPECT_EQ(env->GetParamType(u"m_pGeometry"), nEPT_Object);
    EXPECT_EQ(env->GetParamType(u"m_vPos"), nEPT_Vector3);
    EXPECT_EQ(std::u16string(env->GetParamCaption(u"m_pGeometry")), u"Geometry");
    EXPECT_EQ(std::u16string(env->GetParamCaption(u"m_vPos")), u"Position");
    EXPECT_EQ(env->GetParamEditFlags(u"m_pGeometry"), 0x300);
    EXPECT_EQ(env->GetClassID(), 0);
    EXPECT_EQ(env->GetObjectKindCount(u"m_pGeometry"), 0);
}

TEST(EnvGeometry, KeepsTheGeometryItIsGivenAndLetsItGo)
{
    auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    {
        auto env = CRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry);
        CEditParamValue v;
        v.SetObject(g.Get());
        ASSERT_TRUE(env->SetParamValue(u"m_pGeometry", v));
        EXPECT_EQ(env->GetGeometry(), g.Get());
        // With v holding the geometry and the env holding it too, three references exist before
        // out is filled.
        EXPECT_EQ(g->GetRefCount(), 3);  // here, the value, the object
        CEditParamValue out;
        ASSERT_TRUE(env->GetParamValue(u"m_pGeometry", out));
        EXPECT_EQ(out.PeekObject(), g.Get());
        v.SetObject(nullptr);
        ASSERT_TRUE(env->SetParamValue(u"m_pGeometry", v));
        EXPECT_EQ(env->GetGeometry(), nullptr);
        // By these counts out took its own reference in GetParamValue. Clearing v dropped v's
        // reference and the null set made the env drop its own, leaving g and out.
        EXPECT_EQ(g->GetRefCount(), 2);
        // The env is given a reference again just before the block ends, so the check after the
        // block can only pass if the env's destructor releases it.
        env->SetGeometry(g.Get());
    }
    EXPECT_EQ(g->GetRefCount(), 1);  // the destructor let it go
}

TEST(EnvGeometry, RefusesAWrongValueType)
{
    auto env = CRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry);
    env->SetPos({1, 2, 3});
    CEditParamValue v;
    v.SetInt(3);
    // A value of the wrong kind is refused with false and leaves the stored position as it was.
    EXPECT_FALSE(env->SetParamValue(u"m_vPos", v));
    EXPECT_EQ(env->GetPos(), (CGVector3{1, 2, 3}));
    v.SetVector3({4, 5, 6});
    // A vector is refused for the object property, and a name missing from the table is refused
    // even with a usable value.
    EXPECT_FALSE(env->SetParamValue(u"m_pGeometry", v));
    EXPECT_FALSE(env->SetParamValue(u"m_vRot", v));
    EXPECT_TRUE(env->SetParamValue(u"m_vPos", v));
    CEditParamValue out;
    ASSERT_TRUE(env->GetParamValue(u"m_vPos", out));
    EXPECT_EQ(out.m_v3Value, (CGVector3{4, 5, 6}));
    // An object of another class is not a geometry.
    auto button = CRefPtr<CGButton>::Adopt(new CGButton);
    v.SetObject(button.Get());
    // Only an object of the geometry class is taken. The failed set leaves the geometry null, as
    // it was when the env was created.
    EXPECT_FALSE(env->SetParamValue(u"m_pGeometry", v));
    EXPECT_EQ(env->GetGeometry(), nullptr);
}
