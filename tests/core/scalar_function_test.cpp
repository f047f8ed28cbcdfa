/*
 * Checks the scalar functions `CGLinearScalarFinction` (y = Kx + B) and `CGSplineScalarFinction`,
 * which interpolate through points by a selectable spline type. Values and integrals are compared
 * with curves computed by hand. The tests cover an integration that refuses or bounds bad
 * tolerances and stops on values that aren't finite, and an integral cache that is rebuilt after
 * edits. Point editing keeps the ends pinned and x increasing. The byte layout of both records is
 * pinned down and read back through the factory reader `ReadScalarFunction`, which refuses damaged
 * or disordered input. A final group covers the reflection interface: parameter tables,
 * array-element editing and `QueryInterface`.
 */
#include "core/scalar_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Bytes;
using qxtest::FileWith;
using qxtest::ReadOn;
using qxtest::Written;

CRefPtr<CGSplineScalarFinction> MakeSpline(int type, std::initializer_list<CGVector2> points, bool looped = false)
{
    // A new object starts with one reference, which `Adopt` takes over instead of adding a second.
    auto f = CRefPtr<CGSplineScalarFinction>::Adopt(new CGSplineScalarFinction());
    f->SetSplineType(type);
    f->SetLooped(looped);
    for (const CGVector2& p : points) {
        CGScalarPoint sp;
        sp.x = p.x;
        sp.y = p.y;
        f->AppendPoint(sp);
    }
    return f;
}

} // namespace

TEST(ScalarFunction, ValuesAndIntegralsMatchHandComputedCurves)
{
    auto linear = CRefPtr<CGLinearScalarFinction>::Adopt(new CGLinearScalarFinction());
    linear->SetKB(2.0f, 0.0f);
    auto ramp = MakeSpline(nGST_Linear, {{0, 0}, {1, 1}});
    auto loopedRamp = MakeSpline(nGST_Linear, {{0, 0}, {1, 1}}, true);
    auto flat = MakeSpline(nGST_BezierQuadratic, {{0, 1}, {0.5f, 1}, {1, 1}});
    // y0 = y1 = 0, y2 = 1 with x running evenly: y = x^2.
    auto square = MakeSpline(nGST_BezierQuadratic, {{0, 0}, {0.5f, 0}, {1, 1}});
    CEditParamValue fine;
    fine.SetFloat(0.00001f);
    // The default tolerance is 0.1; a finer one lets the x² integral below be checked to 1e-4.
    ASSERT_TRUE(square->SetParamValue(u"m_fIntegralEpsilon", fine));
    // The inner control values 5 and -5 push the curve far outside the y range of 0 to 1, so
    // values get clamped.
    auto cubic = MakeSpline(nGST_BezierCubic, {{0, 0.2f}, {0.3f, 5}, {0.6f, -5}, {1, 0.7f}});
    // The point before the first is missing and reads as zero.
    auto bspline = MakeSpline(nGST_BSpline, {{0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}});

    struct Case {
        const char* what;
        IGScalarFunction* f;
        bool integral;
        float x;
        float expected;
        float tolerance;
    };
    // A tolerance of 0 means the result must be exact; spline values outside the x range come back
    // as exactly 0.
    const Case cases[] = {
        {"y = 2x at 0.5", linear.Get(), false, 0.5f, 1.0f, 1e-6f},
        {"y = 2x integral to 1", linear.Get(), true, 1.0f, 1.0f, 1e-6f},
        {"y = 2x has no range check", linear.Get(), false, 3.0f, 6.0f, 1e-6f},
        {"ramp at 0.25", ramp.Get(), false, 0.25f, 0.25f, 1e-6f},
        {"ramp integral to 1", ramp.Get(), true, 1.0f, 0.5f, 1e-6f},
        {"ramp past its range", ramp.Get(), false, 1.5f, 0.0f, 0.0f},
        {"ramp below its range", ramp.Get(), false, -0.5f, 0.0f, 0.0f},
        {"looped ramp at 1.25", loopedRamp.Get(), false, 1.25f, 0.25f, 1e-6f},
        {"looped ramp integral to 1.25", loopedRamp.Get(), true, 1.25f, 0.5f + 0.03125f, 1e-6f},
        {"flat quadratic integral to 0.05", flat.Get(), true, 0.05f, 0.05f, 0.1f},
        {"flat quadratic integral to 1", flat.Get(), true, 1.0f, 1.0f, 0.1f},
        {"x^2 at 0.5", square.Get(), false, 0.5f, 0.25f, 1e-6f},
        {"x^2 integral to 1", square.Get(), true, 1.0f, 1.0f / 3.0f, 1e-4f},
        {"x^2 integral to 0.55 (inside a cache cell)", square.Get(), true, 0.55f, 0.55f * 0.55f * 0.55f / 3.0f, 1e-4f},
        {"cubic at its first point", cubic.Get(), false, 0.0f, 0.2f, 1e-6f},
        {"cubic at its last point", cubic.Get(), false, 1.0f, 0.7f, 1e-6f},
        {"cubic clamped to the y range", cubic.Get(), false, 0.25f, 1.0f, 0.0f},
        {"B-spline of a flat run at t = 0.5", bspline.Get(), false, 0.25f, 47.0f / 96.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case checks either a value or the integral from the start of the range up to `x`.
        const float got = c.integral ? c.f->GetIntegral(c.x) : c.f->GetValue(c.x);
        // Worked example for the looped ramp: past x = 1 it wraps, so its integral to 1.25 is the
        // full 0.5 plus 0.25²/2 = 0.03125.
        EXPECT_NEAR(got, c.expected, c.tolerance);
    }

    // The tangent is the unit vector of (0.1, f(x + 0.1) - f(x)).
    const CGVector2 t = linear->GetTangent(0.0f);
    // With y = 2x the step is (0.1, 0.2), whose length is 0.1·√5, giving (1, 2)/√5.
    EXPECT_NEAR(t.x, 1.0f / std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(t.y, 2.0f / std::sqrt(5.0f), 1e-5f);
}

TEST(ScalarFunction, IntegrationEndsForEveryTolerance)
{
    auto square = MakeSpline(nGST_BezierQuadratic, {{0, 0}, {0.5f, 0}, {1, 1}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float epsilon;
        float expected;
        float tolerance;
    };
    // A tolerance that can never be met gives 0 rather than looping; a tiny positive one runs
    // every halving and ends.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},    // never met: refused
        {-1.0f, 0.0f, 0.0f},   // never met: refused
        {nan, 0.0f, 0.0f},     // never met: refused
        {1e-30f, 1.0f / 3.0f, 1e-4f},  // below float precision: ends after the last halving
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epsilon);
        EXPECT_NEAR(square->Integrate(0.0f, 1.0f, c.epsilon), c.expected, c.tolerance);
    }
    // Swapped bounds give the negated integral.
    EXPECT_NEAR(square->Integrate(1.0f, 0.0f, 1e-6f), -1.0f / 3.0f, 1e-4f);
    auto ramp = MakeSpline(nGST_Linear, {{0, 0}, {0.5f, 1}, {1, 0}});
    // The tent rises from 0.5 at x = 0.25 to 1 at 0.5 and falls back to 0.5 at 0.75: two
    // trapezoids of 0.25·0.75 = 0.1875 each give 0.375, exact for straight pieces at any
    // tolerance.
    EXPECT_NEAR(ramp->Integrate(0.25f, 0.75f, 0.1f), 0.375f, 1e-6f);
    EXPECT_NEAR(ramp->Integrate(0.75f, 0.25f, 0.1f), -0.375f, 1e-6f);

    // A curve of NaN never meets any tolerance and still ends.
    auto broken = MakeSpline(nGST_BezierQuadratic, {{0, nan}, {0.5f, 0}, {1, 1}});
    // A NaN y range keeps clamping from turning the NaN values into numbers, so the NaN reaches
    // the integrator.
    broken->SetYRange(nan, nan);
    EXPECT_TRUE(std::isnan(broken->Integrate(0.0f, 1.0f, 0.1f)));

    // The editor refuses such a tolerance; a sound one is kept.
    CEditParamValue v;
    v.SetFloat(0.0f);
    EXPECT_FALSE(square->SetParamValue(u"m_fIntegralEpsilon", v));
    v.SetFloat(0.5f);
    EXPECT_TRUE(square->SetParamValue(u"m_fIntegralEpsilon", v));
    CEditParamValue out;
    ASSERT_TRUE(square->GetParamValue(u"m_fIntegralEpsilon", out));
    EXPECT_EQ(out.m_fValue, 0.5f);
}

TEST(ScalarFunction, CacheIsRebuiltAfterEditsAndOddCellCounts)
{
    auto ramp = MakeSpline(nGST_BezierQuadratic, {{0, 0}, {0.5f, 0.5f}, {1, 1}});
    // The first integral builds the cache of 10 cells.
    EXPECT_NEAR(ramp->GetIntegral(1.0f), 0.5f, 1e-3f);
    EXPECT_TRUE(ramp->IsCacheValid());
    EXPECT_EQ(ramp->GetCacheCount(), 10);

    // With the last point down at 0 the curve is t(1 - t), whose integral is 1/6.
    CGScalarPoint p;
    ASSERT_TRUE(ramp->GetPoint(2, p));
    p.y = 0.0f;
    // Any point edit marks the cache stale, and the next integral rebuilds it from the new curve.
    EXPECT_TRUE(ramp->SetPoint(2, p));
    EXPECT_FALSE(ramp->IsCacheValid());
    // Worked example: control values 0, 0.5 and 0 give y = 2·0.5·t(1−t) = t(1−t) with x = t, and
    // its integral over 0..1 is 1/2 − 1/3 = 1/6.
    EXPECT_NEAR(ramp->GetIntegral(1.0f), 1.0f / 6.0f, 0.01f);

    // Without cells the stretch is integrated at once; a stored huge count is bounded.
    struct Cells {
        int stored;
        int used;
    };
    // A count of zero or below means no cache; a count of 1<<30 is bounded to 1024 cells.
    for (const Cells& c : {Cells{0, 0}, Cells{-3, 0}, Cells{1, 1}, Cells{7, 7}, Cells{1 << 30, 1024}}) {
        SCOPED_TRACE(c.stored);
        CEditParamValue v;
        v.SetInt(c.stored);
        ASSERT_TRUE(ramp->SetParamValue(u"m_nCashSize", v));
        // Restoring the last point also invalidates the cache, so the next integral rebuilds it
        // with the newly set count.
        ASSERT_TRUE(ramp->SetPoint(2, CGScalarPoint{1, 1}));
        EXPECT_NEAR(ramp->GetIntegral(0.5f), 0.125f, 1e-3f);
        EXPECT_EQ(ramp->GetCacheCount(), c.used);
        EXPECT_NEAR(ramp->GetIntegral(1.0f), 0.5f, 1e-3f);
        // Up to a point below the range, the integral is exactly 0.
        EXPECT_EQ(ramp->GetIntegral(-1.0f), 0.0f);
    }

    // Widening the x range stretches the points with it.
    auto line = MakeSpline(nGST_Linear, {{0, 0}, {0.5f, 1}, {1, 1}});
    line->SetXRange(0.0f, 2.0f);
    ASSERT_TRUE(line->GetPoint(1, p));
    EXPECT_EQ(p.x, 1.0f);
    // The stretched line rises from 0 to 1 over 0..1 (area 0.5) and stays at 1 over 1..2 (area 1),
    // giving 1.5.
    EXPECT_NEAR(line->GetIntegral(2.0f), 1.5f, 1e-6f);
}

TEST(ScalarFunction, SetPointPinsTheEndsAndKeepsXIncreasing)
{
    auto f = MakeSpline(nGST_Linear, {{0, 0}, {0.4f, 0.5f}, {1, 1}});
    struct Case {
        const char* what;
        int index;
        CGScalarPoint point;
        bool accepted;
        float storedX;
    };
    const Case cases[] = {
        {"first point is pinned to minimum x", 0, {0.3f, 0.2f}, true, 0.0f},
        {"last point is pinned to maximum x", 2, {0.2f, 0.8f}, true, 1.0f},
        {"inner point strictly between its neighbours", 1, {0.6f, 0.3f}, true, 0.6f},
        {"inner point on its neighbour", 1, {1.0f, 0.3f}, false, 0.6f},
        {"inner point beyond its neighbour", 1, {-0.1f, 0.3f}, false, 0.6f},
        {"index past the end", 3, {0.5f, 0.5f}, false, 0.0f},
        {"negative index", -1, {0.5f, 0.5f}, false, 0.0f},
    };
    // The cases run in order on one spline, so later cases see the x of 0.6 set by the third case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f->SetPoint(c.index, c.point), c.accepted);
        CGScalarPoint back;
        // A refused index also fails `GetPoint`, so `storedX` is only checked for valid indices.
        if (f->GetPoint(c.index, back)) {
            EXPECT_EQ(back.x, c.storedX);
        }
    }
    CGScalarPoint back;
    ASSERT_TRUE(f->GetPoint(1, back));
    EXPECT_EQ(back.y, 0.3f);  // the refused edits changed nothing
}

TEST(ScalarFunction, RecordsMatchTheirFieldLayout)
{
    qxtest::TempDir dir;
    auto linear = CRefPtr<CGLinearScalarFinction>::Adopt(new CGLinearScalarFinction());
    linear->SetKB(2.0f, 0.5f);
    const std::string linearGolden = Bytes({
        0x01, 0x00, 0x00, 0x00,  // kind 1
        0x01, 0x00, 0x00, 0x00,  // version
        0x00,                    // norm interval
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // x range 0 .. 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // y range 0 .. 1
        0xCD, 0xCC, 0xCC, 0x3D,  // epsilon 0.1
        0x0A, 0x00, 0x00, 0x00,  // cache size 10
        0x01, 0x00, 0x00, 0x00,  // linear version
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F,  // K 2, B 0.5
    });
    // `Written` runs the callback on a temporary file and returns the bytes it holds.
    EXPECT_EQ(Written(dir, [&](CGFile* f) { return WriteRecord(*linear, *f); }), linearGolden);

    // The spline starts with no points and is then given one that carries three extra floats
    // beyond x, y and z.
    auto spline = MakeSpline(nGST_BezierCubic, {}, true);
    CGScalarPoint p{0.5f, 0.25f, 0.0f, {1.0f, 2.0f, -1.0f}};
    spline->AppendPoint(p);
    const std::string splineGolden = Bytes({
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,                   // kind 0, version, flag
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,                         // x range
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,                         // y range
        0xCD, 0xCC, 0xCC, 0x3D, 0x0A, 0x00, 0x00, 0x00,                         // epsilon, cache size
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,                   // version, cubic, looped
        0x01, 0x00, 0x00, 0x00,                                                 // one point
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x00,  // x 0.5, y 0.25, z 0
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xBF,  // carried floats 1, 2, -1
    });
    EXPECT_EQ(Written(dir, [&](CGFile* f) { return WriteRecord(*spline, *f); }), splineGolden);

    // Both read back through the factory reader.
    {
        FileWith in(dir, splineGolden);
        // The factory reader reads the kind first, then builds and fills the matching class;
        // ownership of the result passes to `back`.
        auto back = CRefPtr<IGScalarFunction>::Adopt(ReadOn(in.f, &ReadScalarFunction));
        ASSERT_TRUE(back);
        auto* s = static_cast<CGSplineScalarFinction*>(back.Get());
        EXPECT_EQ(s->GetClassID(), 1540);
        EXPECT_EQ(s->GetSplineType(), nGST_BezierCubic);
        EXPECT_TRUE(s->IsLooped());
        CGScalarPoint q;
        ASSERT_TRUE(s->GetPoint(0, q));
        EXPECT_EQ(q.y, 0.25f);
        EXPECT_EQ(q.extra[2], -1.0f);
        // A freshly read spline has no cache until an integral is asked for.
        EXPECT_FALSE(s->IsCacheValid());
    }
    {
        FileWith in(dir, linearGolden);
        auto back = CRefPtr<IGScalarFunction>::Adopt(ReadOn(in.f, &ReadScalarFunction));
        ASSERT_TRUE(back);
        // With K = 2 and B = 0.5, y at 1 is 2.5.
        EXPECT_EQ(back->GetValue(1.0f), 2.5f);
    }
}

TEST(ScalarFunction, DamagedRecordsAreRefused)
{
    qxtest::TempDir dir;
    // The header shared by both kinds, without the leading kind.
    const std::string base = Bytes({
        0x01, 0x00, 0x00, 0x00, 0x00,                    // version, flag
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // x range
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // y range
        0xCD, 0xCC, 0xCC, 0x3D, 0x0A, 0x00, 0x00, 0x00,  // epsilon, cache size
    });
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"unknown kind", Bytes({0x02, 0, 0, 0}) + base},
        {"no kind", Bytes({0x00, 0x00})},
        {"point count beyond the bytes left", Bytes({0, 0, 0, 0}) + base + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                                 Bytes({2, 0, 0, 0}) + std::string(24, '\0')},
        {"huge point count", Bytes({0, 0, 0, 0}) + base + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                 Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {"no point count", Bytes({0, 0, 0, 0}) + base + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWith in(dir, c.bytes);
        auto f = CRefPtr<IGScalarFunction>::Adopt(ReadOn(in.f, &ReadScalarFunction));
        EXPECT_FALSE(f);
    }
    CGFile closed;
    // Reading from a file that was never opened answers null; writing and reading a record on it
    // fail too.
    EXPECT_EQ(ReadOn(closed, &ReadScalarFunction), nullptr);
    auto f = MakeSpline(nGST_Linear, {{0, 0}});
    EXPECT_FALSE(WriteRecord(*f, closed));
    EXPECT_FALSE(ReadRecord(*f, closed));
    // Only the kinds 0 and 1 exist in the factory.
    EXPECT_EQ(CreateScalarFunction(2), nullptr);
    EXPECT_EQ(CreateScalarFunction(-1), nullptr);
}

TEST(ScalarFunction, ReflectionAnswersTheParameterTables)
{
    auto spline = CRefPtr<IGScalarFunction>::Adopt(CreateScalarFunction(nSFK_Spline));
    auto linear = CRefPtr<IGScalarFunction>::Adopt(CreateScalarFunction(nSFK_Linear));
    ASSERT_TRUE(spline && linear);
    // The spline has one parameter more than the linear function, 16 against 15, so index 16 is
    // past the end for it.
    EXPECT_EQ(spline->GetParamCount(), 16);
    EXPECT_EQ(linear->GetParamCount(), 15);
    EXPECT_EQ(std::u16string(spline->GetParamName(0)), u"Base Scalar Function");
    EXPECT_EQ(std::u16string(spline->GetParamName(10)), u"__Base Scalar Function");
    EXPECT_EQ(std::u16string(linear->GetParamName(12)), u"m_fK");
    EXPECT_EQ(std::u16string(spline->GetParamName(14)), u"m_arrPoints");
    EXPECT_EQ(spline->GetParamName(16), nullptr);
    EXPECT_EQ(spline->GetArrayElementType(u"m_arrPoints"), nEPT_Vector3);
    EXPECT_EQ(spline->GetEnumCount(u"m_nSplineType"), 5);
    EXPECT_EQ(std::u16string(spline->GetEnumNames(u"m_nSplineType")[4]), u"B-Spline");

    CEditParamValue v;
    ASSERT_TRUE(linear->GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"Linear");
    ASSERT_TRUE(spline->GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"Spline");
    // The class name can be read but not set.
    EXPECT_FALSE(spline->SetParamValue(u"m_nCLSID", v));

    // A minimum above the maximum is ignored, yet answered true.
    CEditParamValue x;
    x.SetFloat(5.0f);
    // 5 lies above the maximum of 1, so the minimum stays 0 while the call still answers true.
    EXPECT_TRUE(linear->SetParamValue(u"m_fMinX", x));
    float lo = 0, hi = 0;
    linear->GetXRange(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    // As a maximum the same 5 is accepted, widening the range to 0..5.
    EXPECT_TRUE(linear->SetParamValue(u"m_fMaxX", x));
    linear->GetXRange(lo, hi);
    EXPECT_EQ(hi, 5.0f);
    ASSERT_TRUE(linear->GetParamValue(u"m_fIntegral", v));
    // 12.5 equals the integral of y = x over the new range 0..5.
    EXPECT_FLOAT_EQ(v.m_fValue, 12.5f);
    EXPECT_FALSE(linear->SetParamValue(u"m_fIntegral", x));

    // Adding points: the first two sit on the range's ends, every later one
    // goes to the end, pinned to maximum x, after one random draw. Inserting
    // at the front moves the old first point halfway in; inserting between two
    // points puts the new one halfway between them.
    SeedRandom(7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(spline->AddArrayElement(u"m_arrPoints"), i);
    // Replays the same seed and two draws, so the check below proves that adding two later points
    // draws exactly once each.
    SeedRandom(7);
    Random();
    Random();
    const uint32_t afterTwoDraws = GetRandomState();
    SeedRandom(7);
    EXPECT_EQ(spline->AddArrayElement(u"m_arrPoints"), 4);
    EXPECT_EQ(spline->AddArrayElement(u"m_arrPoints"), 5);
    EXPECT_EQ(GetRandomState(), afterTwoDraws);
    EXPECT_TRUE(spline->RemoveArrayElement(u"m_arrPoints", 5));
    EXPECT_TRUE(spline->RemoveArrayElement(u"m_arrPoints", 4));
    // Trace: the four points lie at 0, 1, 1, 1. Inserting at 0 adds a new 0 and moves the old
    // first point halfway to the next, giving 0, 0.5, 1, 1, 1. Inserting at 2 then puts 0.75
    // halfway between 0.5 and 1.
    EXPECT_TRUE(spline->InsertArrayElement(u"m_arrPoints", 0));
    EXPECT_TRUE(spline->InsertArrayElement(u"m_arrPoints", 2));
    const float xs[] = {0.0f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(spline->GetArraySize(u"m_arrPoints"), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(spline->GetArrayElement(u"m_arrPoints", i, v));
        EXPECT_EQ(v.m_v3Value.x, xs[i]);
    }
    // Points piled up on maximum x are moved in one by one, left to right.
    CEditParamValue moved;
    moved.SetVector3({0.8f, 0.5f, 0.0f});
    // Point 4 must lie strictly between point 3 at 1 and point 5 at 1, which 0.8 cannot do; point
    // 3 can, between 0.75 and 1.
    EXPECT_FALSE(spline->SetArrayElement(u"m_arrPoints", 4, moved));
    EXPECT_TRUE(spline->SetArrayElement(u"m_arrPoints", 3, moved));
    moved.SetVector3({0.9f, 0.5f, 0.0f});
    // With point 3 now at 0.8, 0.9 fits strictly between 0.8 and point 5 at 1.
    EXPECT_TRUE(spline->SetArrayElement(u"m_arrPoints", 4, moved));
    EXPECT_TRUE(spline->RemoveArrayElement(u"m_arrPoints", 5));
    ASSERT_TRUE(spline->GetArrayElement(u"m_arrPoints", 4, v));
    EXPECT_EQ(v.m_v3Value.x, 1.0f);  // the new last point is pinned again

    // The scalar function interface is offered besides the reflection itself.
    const int refs = spline->GetRefCount();
    for (int id : {nEIID_EditParams, nEIID_ScalarFunction}) {
        // A supported id answers the same object with one reference added for the caller, released
        // right after.
        CEditParams* q = spline->QueryInterface(id);
        EXPECT_EQ(q, spline.Get());
        EXPECT_EQ(spline->GetRefCount(), refs + 1);
        if (q)
            q->Release();
    }
    // An unsupported id answers null and adds no reference.
    EXPECT_EQ(spline->QueryInterface(nEIID_VectorFunction), nullptr);
    EXPECT_EQ(spline->GetRefCount(), refs);
}

namespace {

// Counts evaluations, so a test can tell a stopped integration from one that
// ran every halving.
class CountingSpline : public CGSplineScalarFinction {
public:
    float GetValue(float x) const override
    {
        // `GetValue` is const, so the counter must be mutable.
        ++m_nCalls;
        return CGSplineScalarFinction::GetValue(x);
    }
    mutable long m_nCalls = 0;
};

std::string FromHex(const char* hex)
{
    std::string out;
    // Reads two hex digits per byte; a trailing odd digit is ignored.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

} // namespace

TEST(ScalarFunction, PointsOutOfOrderOrNotFiniteAreRefusedOnRead)
{
    qxtest::TempDir dir;
    // Found by fuzzing: a quadratic spline of 1,024 cache cells whose third x
    // (1e-30) lies before the second (0.5); it used to cost seconds per file.
    const std::string fuzzed = FromHex(
        "000000000100000000000000000000803f000000000000803fcdcccc3d0004000001000000010000000003000000"
        "0000000000000000000000000000000000000000000000000000003f0000803f00000000000000000000000000000000"
        "6042a20d0000000000000000000000000000000000000000");
    // The length check ensures the literal was copied whole.
    ASSERT_EQ(fuzzed.size(), 118u);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<CGVector2> points;
        bool readable;
    };
    // Appending accepts every one of these, so the writer writes them; only the reader's check can
    // refuse them.
    const Case cases[] = {
        {"in order", {{0, 0}, {0.5f, 1}, {1, 1}}, true},
        {"equal x, as added points pile up", {{0, 0}, {1, 1}, {1, 0.5f}}, true},
        {"out of order", {{0, 0}, {0.5f, 1}, {0.25f, 1}}, false},
        {"x not a number", {{0, 0}, {nan, 1}, {1, 1}}, false},
        {"infinite y", {{0, 0}, {0.5f, inf}, {1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto spline = CRefPtr<CGSplineScalarFinction>::Adopt(new CGSplineScalarFinction());
        for (const CGVector2& p : c.points)
            ASSERT_TRUE(spline->AppendPoint(CGScalarPoint{p.x, p.y}));
        // Each spline goes through a write and a read, so the test checks what the reader accepts.
        const std::string bytes = Written(dir, [&](CGFile* f) { return WriteRecord(*spline, *f); });
        FileWith in(dir, bytes);
        auto back = CRefPtr<IGScalarFunction>::Adopt(ReadOn(in.f, &ReadScalarFunction));
        EXPECT_EQ(static_cast<bool>(back), c.readable);
    }
    FileWith in(dir, fuzzed);
    // The reader answers null for this stored record.
    EXPECT_EQ(ReadOn(in.f, &ReadScalarFunction), nullptr);
}

TEST(ScalarFunction, IntegrationStopsOnAValueThatIsNotFinite)
{
    // Points in order, but the last quadratic segment lacks its third point
    // (read as x = 0) and starts at x = 1e-30: its t runs to -1e30 there and
    // the values beyond 1e-30 come out NaN.
    CountingSpline curve;
    curve.SetSplineType(nGST_BezierQuadratic);
    curve.SetXRange(-1.0f, 1.0f);
    for (const CGVector2& p : {CGVector2{-1, 0.5f}, CGVector2{-0.5f, 0.5f}, CGVector2{1e-30f, 1}, CGVector2{1, 1}})
        ASSERT_TRUE(curve.AppendPoint(CGScalarPoint{p.x, p.y}));
    ASSERT_TRUE(std::isnan(curve.GetValue(0.5f)));

    curve.m_nCalls = 0;
    EXPECT_TRUE(std::isnan(curve.Integrate(0.25f, 0.75f, 0.1f)));
    EXPECT_LE(curve.m_nCalls, 4);  // the first sum and at most one halving

    // A whole cache of such cells: a few evaluations each, not every halving.
    CEditParamValue cells;
    cells.SetInt(1024);
    ASSERT_TRUE(curve.SetParamValue(u"m_nCashSize", cells));
    curve.m_nCalls = 0;
    EXPECT_TRUE(std::isnan(curve.GetIntegral(1.0f)));
    // At most 4 evaluations per cell: the cache build stops each cell early instead of running
    // every halving.
    EXPECT_LE(curve.m_nCalls, 4 * 1024);
    // The cache counts as built even though its sums are NaN, so a later integral will not rebuild
    // it.
    EXPECT_TRUE(curve.IsCacheValid());
}
