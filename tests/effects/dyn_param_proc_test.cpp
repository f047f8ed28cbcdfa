// Time-function parameter procs: the value they compute, the field they
// write, their time, copies and editor table.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "effects/effect_dyn_param_proc.h"

using namespace QX20;

namespace {

// Eight distinct starting values, so the comparisons show any field a proc wrongly writes or
// leaves alone.
struct Block {
    float f[nEPS_Count] = {1, 2, 3, 4, 5, 6, 7, 8};
};

CRefPtr<CGEffectDynParamProcTimeFunc> TimeFunc(int32_t func, float a, float b, float c, float d, int32_t field)
{
    auto p = CRefPtr<CGEffectDynParamProcTimeFunc>::Adopt(new CGEffectDynParamProcTimeFunc);
    p->m_nFuncID = func;
    p->m_fA = a;
    p->m_fB = b;
    p->m_fC = c;
    p->m_fD = d;
    p->SetResultFieldID(field);
    return p;
}

TEST(TimeFunction, NewOneDrivesTheAngleWithSineOfTime)
{
    // A default proc writes the sine of its summed time into AngleZ; the two updates add up to t =
    // 0.75.
    CGEffectDynParamProcTimeFunc p;
    Block block;
    p.Update(0.5f, block.f);
    p.Update(0.25f, block.f);
    EXPECT_EQ(block.f[nEPS_AngleZ], static_cast<float>(std::sin(0.75)));
    EXPECT_EQ(block.f[nEPS_PosX], 1.0f) << "other fields keep their values";
    EXPECT_EQ(p.GetTime(), 0.75f);
}

TEST(TimeFunction, ComputesEachFunctionIntoItsField)
{
    struct Case {
        const char* what;
        int32_t func;
        float a, b, c, d;
        int32_t field;
        float t;
        int slot;
        float expected;
    };
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    // Each case reads as a + b x f(c x t + d), written to the slot its field ID names. Cosine
    // gives 0.5 + 2 x cos(0) = 2.5 into field 7, ScaleY. Square gives 1 + (2 x 3 - 1)^2 = 26 into
    // field 4, PosZ. A negative root counts as 0, so 4 + 9 x 0 = 4. Function 7 counts as 1, so 0.5
    // + 2 = 2.5. Sine gives 0.5 + 1 = 1.5 in ForcedAlpha, above 1.
    const Case cases[] = {
        {"cosine into scale y", 1, 0.5f, 2.0f, 1.0f, 0.0f, 7, 0.0f, nEPS_ScaleY, 2.5f},
        {"square into position z", 4, 1.0f, 1.0f, 2.0f, -1.0f, 4, 3.0f, nEPS_PosZ, 26.0f},
        {"root of a negative is 0", 3, 4.0f, 9.0f, -1.0f, 0.0f, 2, 1.5f, nEPS_PosX, 4.0f},
        {"unknown function is 1", 7, 0.5f, 2.0f, 3.0f, 4.0f, 10, 9.0f, nEPS_ForcedAlpha, 2.5f},
        {"no clamping of alpha", 0, 0.5f, 1.0f, 1.0f, 0.0f, 10, halfPi, nEPS_ForcedAlpha, 1.5f},
    };
    for (const Case& c : cases) {
        auto p = TimeFunc(c.func, c.a, c.b, c.c, c.d, c.field);
        Block block;
        p->Update(c.t, block.f);
        EXPECT_FLOAT_EQ(block.f[c.slot], c.expected) << c.what;
    }
}

TEST(TimeFunction, ConvertsArgumentAndResultFromDegrees)
{
    // 90 degrees as the argument: sin(90 x pi/180) = 1.
    auto arg = TimeFunc(0, 0.0f, 1.0f, 1.0f, 0.0f, 9);
    arg->m_blConvertArgToRradians = true;
    Block block;
    arg->Update(90.0f, block.f);
    EXPECT_FLOAT_EQ(block.f[nEPS_AngleZ], 1.0f);
    // A result in degrees, 90 x sin(pi/2), stored in radians.
    auto result = TimeFunc(0, 0.0f, 90.0f, 1.0f, 0.0f, 9);
    result->m_blConvertResultToRradians = true;
    result->Update(std::numbers::pi_v<float> / 2.0f, block.f);
    EXPECT_NEAR(block.f[nEPS_AngleZ], 1.5707964f, 1e-6f);
}

TEST(TimeFunction, FieldsThatNameNoFloatWriteNothing)
{
    for (int32_t field : {0, 1, 5, 11, -1}) {
        // With b = 0 the value is a = 100 whatever the function, so any slot these field IDs wrote
        // would show 100.
        auto p = TimeFunc(7, 100.0f, 0.0f, 1.0f, 0.0f, field);
        Block block;
        p->Update(1.0f, block.f);
        const Block untouched;
        EXPECT_EQ(std::vector<float>(block.f, block.f + nEPS_Count),
                  std::vector<float>(untouched.f, untouched.f + nEPS_Count))
            << "field " << field;
    }
}

TEST(TimeFunction, LaterProcOnTheSameFieldWinsAndResetRestartsTime)
{
    auto first = TimeFunc(0, 1.0f, 0.0f, 1.0f, 0.0f, 2);
    auto second = TimeFunc(0, 2.0f, 0.0f, 1.0f, 0.0f, 2);
    Block block;
    // Both procs write field 2, PosX, and the second's 2 + 0 replaces the first's 1.
    first->Update(0.1f, block.f);
    second->Update(0.1f, block.f);
    EXPECT_EQ(block.f[nEPS_PosX], 2.0f);

    // Squared time goes into field 3, PosY. Without the reset, t would be 3.5 and the value 12.25;
    // with it, t is 0.5 and the value 0.5 x 0.5 = 0.25.
    auto p = TimeFunc(4, 0.0f, 1.0f, 1.0f, 0.0f, 3);
    p->Update(3.0f, block.f);
    p->Reset();
    p->Update(0.5f, block.f);
    EXPECT_EQ(block.f[nEPS_PosY], 0.25f) << "after a reset the next update computes with t = dt";
}

TEST(TimeFunction, CopiesStartAtTimeZeroUnderASuffixedID)
{
    auto p = TimeFunc(2, 1.0f, 2.0f, 3.0f, 4.0f, 6);
    p->SetID(u"wobble");
    p->m_blConvertArgToRradians = true;
    Block block;
    // The original has run a second of time, so the copy's zero time shows that Clone does not
    // carry it over.
    p->Update(1.0f, block.f);
    auto copy = CRefPtr<CGEffectDynParamProc>::Adopt(p->Clone());
    auto* c = static_cast<CGEffectDynParamProcTimeFunc*>(copy.Get());
    EXPECT_EQ(std::u16string(c->GetID()), u"wobble_clone");
    EXPECT_EQ(c->GetTime(), 0.0f);
    EXPECT_EQ(c->GetResultFieldID(), 6);
    EXPECT_EQ(c->m_nFuncID, 2);
    EXPECT_EQ(c->m_fD, 4.0f);
    EXPECT_TRUE(c->m_blConvertArgToRradians);
    // Clear: the function's own fields return, the base fields stay.
    c->Clear();
    EXPECT_EQ(c->m_fB, 1.0f);
    EXPECT_FALSE(c->m_blConvertArgToRradians);
    EXPECT_EQ(c->GetResultFieldID(), 6);
    // Only the base Clear puts the result field back to 9, the AngleZ field a default proc writes.
    c->CGEffectDynParamProc::Clear();
    EXPECT_EQ(c->GetResultFieldID(), 9);
}

TEST(TimeFunction, FactoryAndEditorTable)
{
    // Kind -1 creates nothing yet still has a name, while the name of kind 1 is null.
    EXPECT_EQ(CreateDynParamProc(-1), nullptr);
    EXPECT_EQ(std::u16string(GetDynParamProcKindName(-1)), u"Basic class");
    EXPECT_EQ(GetDynParamProcKindName(1), nullptr);
    EXPECT_EQ(GetDynParamProcKindID(0), 0);
    EXPECT_EQ(GetDynParamProcKindID(3), 2);
    CGEffectDynParamProcTimeFunc p;
    // Fourteen editor entries, the last a section heading marked by the __ prefix. Captions drop
    // the member's prefix and split its words, and a plain heading name comes back unchanged.
    ASSERT_EQ(p.GetParamCount(), 14);
    EXPECT_EQ(std::u16string(p.GetParamName(13)), u"__TimeFunc properties");
    EXPECT_EQ(std::u16string(p.GetParamCaption(u"m_blConvertArgToRradians")), u"Convert Arg To Rradians");
    EXPECT_EQ(std::u16string(p.GetParamCaption(u"TimeFunc properties")), u"TimeFunc properties");
    EXPECT_EQ(p.GetEnumCount(u"m_nResultFieldID"), 11);
    EXPECT_EQ(std::u16string(p.GetEnumNames(u"m_nResultFieldID")[0]), u"All)");
    EXPECT_EQ(p.GetEnumCount(u"m_nFuncID"), 5);
    // Values pass through CEditParamValue as strings: a string is taken for the ID but refused for
    // the float m_fA.
    CEditParamValue v;
    ASSERT_TRUE(p.GetParamValue(u"m_nClassID", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"Time Function");
    v.SetString(u"named");
    EXPECT_TRUE(p.SetParamValue(u"m_strID", v));
    EXPECT_EQ(std::u16string(p.GetID()), u"named");
    EXPECT_FALSE(p.SetParamValue(u"m_fA", v)) << "a string for a float is refused";
}

} // namespace
