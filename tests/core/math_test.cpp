/*
 * Tests the math types, with CGMatrix in the row-vector convention: in a * b the transform a
 * applies first, and the translation sits in the bottom row. A product may be written into either
 * operand. The file checks inversion against hand-worked inverses and the refusal of singular or
 * NaN matrices. It also covers orthographic screen projection, built transforms, vector transforms
 * and normalisation, rectangle and triangle hit tests, colour packing and alpha scaling, and
 * saturating float-to-int conversion. Rows, ExpectMatrixNear and ExpectVec3Near are helpers for
 * building and comparing values.
 */
#include "core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QX20;

namespace {

// Pi as a float: quarter turns built from it are compared within a tolerance, because the rounded
// angle leaves tiny residues.
constexpr float kPi = 3.14159265f;

// Fills the matrix row by row, value i going to row i/4 and column i%4; the fourth group of four
// is therefore the bottom row, where translation lives.
CGMatrix Rows(std::initializer_list<float> v)
{
    CGMatrix m;
    int i = 0;
    for (float f : v) {
        m.m[i / 4][i % 4] = f;
        ++i;
    }
    return m;
}

// Compares all 16 elements within tol; a failure names the element by its row digit followed by
// its column digit.
void ExpectMatrixNear(const CGMatrix& actual, const CGMatrix& expected, float tol = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element " << i << j;
}

void ExpectVec3Near(const CGVector3& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace

TEST(Matrix, ProductAppliesLeftOperandFirstAndMayAliasEitherOperand)
{
    CGMatrix t, s;
    t.SetTranslation(1, 2, 3);
    s.SetScaling(2, 3, 4);
    // Translate then scale: the translation is scaled too.
    ExpectMatrixNear(t * s, Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}));
    // Scaling first leaves the later translation untouched at 1,2,3.
    ExpectMatrixNear(s * t, Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}));

    // A full product worked by hand.
    const CGMatrix a = Rows({1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 0, 4, 0, 0, 1});
    const CGMatrix b = Rows({1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 2, 0, 0, 5, 0, 1});
    // Worked by rows of a times b. Row 0 is 1*(1,0,0,0) + 2*(2,1,0,0) = (5,2,0,0). Row 1 is
    // (2,1,0,0) + 3*(0,0,2,0) = (2,1,6,0). Row 3 is 4*(1,0,0,0) + (0,5,0,1) = (4,5,0,1).
    const CGMatrix ab = Rows({5, 2, 0, 0, 2, 1, 6, 0, 0, 0, 2, 0, 4, 5, 0, 1});
    ExpectMatrixNear(a * b, ab);

    // Multiply(m, out) stores this * m in out. Both aliased calls must still give ab, which rules
    // out overwriting an operand's elements before they have all been read.
    CGMatrix x = a;
    x.Multiply(b, x);  // out is the left operand
    ExpectMatrixNear(x, ab);
    CGMatrix y = b;
    a.Multiply(y, y);  // out is the right operand
    ExpectMatrixNear(y, ab);
    x = a;
    // MultiplyBy multiplies on the right in place, so x becomes a * b.
    x.MultiplyBy(b);
    ExpectMatrixNear(x, ab);
}

TEST(Matrix, InverseOfHandComputedCasesAndRefusalOfSingularOnes)
{
    struct Case {
        const char* what;
        CGMatrix m;
        CGMatrix inverse;
    };
    // First case: the scales invert to 0.5, 0.25 and 2, and the translation is undone after
    // scaling: -10*0.5 = -5, -20*0.25 = -5, -30*2 = -60. In the shear case the off-diagonal 2
    // becomes -2.
    const Case cases[] = {
        {"scale and translate", Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 10, 20, 30, 1}),
         Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -5, -5, -60, 1})},
        {"shear", Rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         Rows({1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"uniform scale", Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}),
         Rows({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGMatrix inv = c.m;
        ASSERT_TRUE(inv.Invert());
        ExpectMatrixNear(inv, c.inverse);
    }

    // A general transform times its inverse is the identity.
    CGMatrix full, inv, id;
    // SetTransform takes scale, rotation angles and position; the looser tolerance allows for
    // float error magnified by the translation of 100.
    full.SetTransform({1.5f, 0.5f, 2.0f}, {0.3f, -0.7f, 1.1f}, {100, -50, 7});
    inv = full;
    ASSERT_TRUE(inv.Invert());
    id.SetIdentity();
    ExpectMatrixNear(full * inv, id, 1e-4f);

    // Determinant 0.000001 is within eps: refused, the matrix unchanged.
    CGMatrix tiny;
    tiny.SetScaling(0.001f, 0.001f, 1.0f);
    const CGMatrix before = tiny;
    EXPECT_FALSE(tiny.Invert());
    // The comparison is exact, so a refused Invert must not touch any element.
    EXPECT_TRUE(tiny == before);
    // A NaN element makes the determinant NaN, and that too must be refused.
    CGMatrix nan = Rows({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_FALSE(nan.Invert());
}

TEST(Matrix, ScreenProjectionMapsTheVirtualScreenOntoDeviceCoordinates)
{
    CGMatrix p;
    // Arguments are left, top, right, bottom, near and far. x runs from 0..1024 to -1..1, y from
    // 0..768 to 1..-1, so screen down maps to device down, and z from -1000..1000 to 0..1. For
    // example, the centre 512,384,0 lands on 0,0,0.5.
    p.SetOrthoOffCenter(0, 0, 1024, 768, -1000, 1000);
    struct Case {
        CGVector3 in;
        CGVector3 out;
    };
    const Case cases[] = {
        {{0, 0, -1000}, {-1, 1, 0}},     {{1024, 0, 0}, {1, 1, 0.5f}},     {{0, 768, 0}, {-1, -1, 0.5f}},
        {{1024, 768, 1000}, {1, -1, 1}}, {{512, 384, 0}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        CGVector3 v = c.in;
        v.TransformCoord(p);
        ExpectVec3Near(v, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrix, BuiltTransformsFollowTheRowVectorConvention)
{
    const CGVector3 scale{2, 3, 4}, pos{10, 20, 30};
    const float angle = 0.6f;
    CGMatrix s, r, t;
    s.SetScalingVec(scale);
    r.SetRotationZ(angle);
    t.SetTranslationVec(pos);
    // BuildLocalTransform(pos, scale, angle) must equal scaling, then rotation about z, then
    // translation, in that order, since the left factor applies first.
    ExpectMatrixNear(BuildLocalTransform(pos, scale, angle), s * r * t);

    // With no rotation about x and y the full transform is the same matrix.
    CGMatrix full;
    full.SetTransform(scale, {0, 0, angle}, pos);
    ExpectMatrixNear(full, s * r * t);
    // First row as the rotation order dictates: (Sx cy cz, Sx cy sz, -Sx sy).
    const float ay = 0.4f, az = 0.9f;
    full.SetTransform(scale, {0.2f, ay, az}, pos);
    // With ay = 0.4 and az = 0.9: 2 * 0.921 * 0.622 is about 1.145, and -2 * sin 0.4 is about
    // -0.779. The x angle 0.2 does not enter the first row.
    EXPECT_NEAR(full.m[0][0], 2 * std::cos(ay) * std::cos(az), 1e-5f);
    EXPECT_NEAR(full.m[0][1], 2 * std::cos(ay) * std::sin(az), 1e-5f);
    EXPECT_NEAR(full.m[0][2], -2 * std::sin(ay), 1e-5f);

    // A 90 degree turn about z takes the x axis to the y axis.
    CGVector2 v{1, 0};
    // The lambda builds a quarter turn about z, assigns it to r and passes r to Transform; float
    // pi leaves results only near 0 and 1.
    v.Transform(r = [] { CGMatrix m; m.SetRotationZ(kPi / 2); return m; }());
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    CGMatrix rt;
    // The transposed rotation is the inverse of the forward one, so their product is the identity.
    rt.SetRotationZTransposed(0.6f);
    CGMatrix back;
    back.SetRotationZ(0.6f);
    CGMatrix id;
    id.SetIdentity();
    ExpectMatrixNear(rt * back, id);

    CGMatrix axes;
    // The three vectors become the columns, not the rows, and the bottom row is 0,0,0,1.
    axes.SetFromAxes({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    ExpectMatrixNear(axes, Rows({1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1}));
}

TEST(Vector, TransformCoordDividesByWOnlyOutsideEps)
{
    CGMatrix m;
    m.SetIdentity();
    // w = 1.000001 lies within eps of 1, so no division happens and the point stays exactly 2,4,6
    // at tolerance 0.
    m.m[3][3] = 1.000001f;
    CGVector3 v{2, 4, 6};
    v.TransformCoord(m);
    ExpectVec3Near(v, 2, 4, 6, 0);
    // w = 2 is outside eps, so every coordinate is halved into out, giving 1,2,3.
    m.m[3][3] = 2.0f;
    CGVector3 out;
    v.TransformCoordTo(out, m);
    ExpectVec3Near(out, 1, 2, 3, 0);
}

TEST(Vector, NormalizeLeavesTinyAndInvalidVectorsAlone)
{
    struct Case {
        CGVector3 in;
        float length;
        CGVector3 out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.001 on each axis has length about 0.0017, which is too short: Normalize returns 0 and
    // leaves the vector as it was. 3,0,4 has length 5, giving 0.6,0,0.8.
    const Case cases[] = {
        {{0.001f, 0.001f, 0.001f}, 0, {0.001f, 0.001f, 0.001f}},
        {{3, 0, 4}, 5, {0.6f, 0, 0.8f}},
        {{0, 0, -2}, 2, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CGVector3 v = c.in;
        EXPECT_NEAR(v.Normalize(), c.length, 1e-6f);
        ExpectVec3Near(v, c.out.x, c.out.y, c.out.z, 1e-6f);
        // The 2D check uses x and z, so each case keeps the same expected length.
        CGVector2 v2{c.in.x, c.in.z};
        EXPECT_NEAR(Vec2Normalize(v2), c.length, 1e-6f);
    }
    // A NaN component also yields length 0, and the other components stay as they were.
    CGVector3 bad{nan, 1, 1};
    EXPECT_EQ(bad.Normalize(), 0.0f);
    EXPECT_EQ(bad.y, 1.0f);

    // Vec2Round truncates toward zero: -1.7 becomes -1 and 2.9 becomes 2.
    const CGVector2 r = Vec2Round({-1.7f, 2.9f});
    EXPECT_EQ(r, (CGVector2{-1, 2}));
    EXPECT_EQ(Vec2Sub({1, 1}, {4, 5}), (CGVector2{3, 4}));  // b - a
    CGVector2 l;
    // t weights the first point: at 0.25 the result is 1 + 0.75*4 = 4 and 2 + 0.75*4 = 5.
    EXPECT_EQ(l.Lerp({1, 2}, {5, 6}, 1.0f), (CGVector2{1, 2}));
    EXPECT_EQ(l.Lerp({1, 2}, {5, 6}, 0.25f), (CGVector2{4, 5}));
}

TEST(Rect, ContainsPointCountsTheEdges)
{
    // Fields are left, top, right, bottom and z. Points on edges and corners count as inside, and
    // HitCode gives 0 for inside points and 2 for each outside point tested here.
    const CGRect rc{10, 20, 110, 70, 0};
    struct Case {
        CGVector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},     {{110, 70}, true},    {{10, 70}, true},     {{60, 45}, true},
        {{9.99f, 20}, false}, {{60, 70.01f}, false}, {{110.01f, 45}, false}, {{60, 19.99f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rc.ContainsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(rc.HitCode(c.p), c.inside ? 0 : 2);
    }
}

TEST(Rect, TransformTakesTheBoundingBoxAndIntersectionClipsOrEmpties)
{
    CGMatrix rot;
    rot.SetRotationZ(kPi / 2);
    CGRect rc{0, 0, 10, 20, 3};
    // A quarter turn takes the corners (10,0), (0,20) and (10,20) to (0,10), (-20,0) and (-20,10).
    // The rect becomes their bounding box, -20..0 by 0..10, and keeps z = 3.
    rc.Transform(rot);
    EXPECT_NEAR(rc.left, -20, 1e-5f);
    EXPECT_NEAR(rc.top, 0, 1e-5f);
    EXPECT_NEAR(rc.right, 0, 1e-5f);
    EXPECT_NEAR(rc.bottom, 10, 1e-5f);
    EXPECT_EQ(rc.z, 3);
    CGRect out{0, 0, 0, 0, 9};
    // TransformRectBounds writes the box into out with z set to 0, unlike Transform, which keeps
    // the source depth.
    TransformRectBounds(out, CGRect{0, 0, 10, 20, 3}, rot);
    EXPECT_NEAR(out.left, -20, 1e-5f);
    EXPECT_EQ(out.z, 0);

    struct Case {
        CGRect other;
        bool overlap;
        CGRect result;
    };
    // RectIntersects clips a in place to the overlap and keeps a's depth 7. Touching at x = 10
    // still counts as overlap, with zero width. A disjoint rect sets a to all zeros, depth still
    // 7.
    const Case cases[] = {
        {{5, 5, 20, 20, 0}, true, {5, 5, 10, 10, 7}},
        {{10, 0, 30, 10, 0}, true, {10, 0, 10, 10, 7}},  // touching edge
        {{11, 0, 30, 10, 0}, false, {0, 0, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        CGRect a{0, 0, 10, 10, 7};
        EXPECT_EQ(RectIntersects(a, c.other), c.overlap);
        EXPECT_EQ(a, c.result);
    }

    // A union takes the first rectangle whole (its depth too), then grows.
    CGRect sum{9, 9, 9, 9, 9};
    // any starts false and is set by the first UniteRect call.
    bool any = false;
    UniteRect(sum, any, CGRect{0, 5, 10, 6, 2});
    EXPECT_TRUE(any);
    EXPECT_EQ(sum, (CGRect{0, 5, 10, 6, 2}));
    // The second rect widens left to -4 and bottom to 20, but its depth 8 is ignored and z stays
    // 2.
    UniteRect(sum, any, CGRect{-4, 7, 3, 20, 8});
    EXPECT_EQ(sum, (CGRect{-4, 5, 10, 20, 2}));

    CGRect off{1, 2, 3, 4, 5};
    // Offset adds x and y to both edges and the third value to z: 5 + 30 = 35.
    off.Offset({10, 20, 30});
    EXPECT_EQ(off, (CGRect{11, 22, 13, 24, 35}));
    // The arguments are centre, half width, half height and z: x is 5±2 and y is 5±3.
    off.SetCentered({5, 5}, 2, 3, 1);
    EXPECT_EQ(off, (CGRect{3, 2, 7, 8, 1}));
    EXPECT_EQ(RectCenter(off), (CGVector2{5, 5}));
}

TEST(Triangle, HitTestCountsEdgesAndRejectsDegenerateTriangles)
{
    const CGVector2 a{0, 0}, b{10, 0}, c{0, 10};
    struct Case {
        CGVector2 p;
        bool inside;
    };
    // Corners, edges and the hypotenuse point 5,5 all count as inside; 5.1,5.1 lies just past the
    // hypotenuse x + y = 10.
    const Case cases[] = {
        {{0, 0}, true},  {{10, 0}, true},      {{0, 10}, true},      {{5, 5}, true},  // corners, hypotenuse
        {{5, 0}, true},  {{2, 2}, true},       {{5.1f, 5.1f}, false}, {{-0.01f, 5}, false},
        {{5, -0.01f}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsPointInTriangle(k.p, a, b, c), k.inside) << k.p.x << "," << k.p.y;

    // All x equal (a degenerate triangle) and corners on a diagonal line: nothing hits.
    EXPECT_TRUE(IsDegenerateTriangle({0, 0}, {0, 5}, {0, 9}));
    EXPECT_FALSE(IsPointInTriangle({0, 5}, {0, 0}, {0, 5}, {0, 9}));
    EXPECT_FALSE(IsDegenerateTriangle({0, 0}, {1, 1}, {2, 2}));
    EXPECT_FALSE(IsPointInTriangle({1, 1}, {0, 0}, {1, 1}, {2, 2}));
}

TEST(Color, PackingClampsAndAlphaScalingKeepsTheColourBytes)
{
    // Channels clamp to 0..1 and then truncate: 1.5 gives FF, -0.2 gives 00, and 0.5 gives 7F,
    // since 127.5 is cut down.
    EXPECT_EQ(PackARGB({1.5f, 0.5f, -0.2f, 1.0f}), 0xFFFF7F00u);
    // A NaN channel packs as 0.
    EXPECT_EQ(PackARGB({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}), 0xFF000000u);
    const CGColor c = UnpackARGB(0x80FF0000u);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    // Every byte value survives a round trip through floats.
    for (uint32_t i = 0; i < 256; ++i) {
        // Each channel takes a different byte value for each i, so all four channels sweep 0..255.
        const uint32_t w = (i << 24) | ((255 - i) << 16) | (i << 8) | (i ^ 0x5A);
        EXPECT_EQ(PackARGB(UnpackARGB(w)), w);
    }

    struct Case {
        uint32_t in;
        float f;
        uint32_t out;
    };
    // Only the alpha byte changes. The factor's product is truncated and held to 0..255, so 1e30
    // gives FF and NaN gives 00, while the colour bytes pass through untouched.
    const Case cases[] = {
        {0xFF123456u, 0.5f, 0x7F123456u},  // 127.5 truncated
        {0xFF123456u, 1.0f, 0xFF123456u},
        {0xFF123456u, 0.0f, 0x00123456u},
        {0x80ABCDEFu, 2.0f, 0xFFABCDEFu},  // out-of-range factors stay within the byte
        {0x80ABCDEFu, -1.0f, 0x00ABCDEFu},
        // A damaged record's world alpha: a full white stays within its byte.
        {0xFFFFFFFFu, 1e30f, 0xFFFFFFFFu},
        {0xFFFFFFFFu, std::numeric_limits<float>::quiet_NaN(), 0x00FFFFFFu},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ScaleColorAlpha(k.in, k.f), k.out) << std::hex << k.in << " x " << k.f;

    CGColor l;
    // t weights the first colour here too: red is 0.25*1 = 0.25, and blue is 0.75*1 = 0.75.
    l.Lerp({1, 0, 0, 1}, {0, 0, 1, 0}, 0.25f);
    EXPECT_EQ(l, (CGColor{0.25f, 0, 0.75f, 0.25f}));
}

TEST(Conversion, SaturatedIntTruncatesWithinRangeAndHoldsToItsEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31 and converts exactly. 2^31 itself is outside int
    // range and holds at INT32_MAX. NaN gives 0.
    const struct {
        float v;
        int expected;
    } cases[] = {
        {1.9f, 1},           {-1.9f, -1},          {0.0f, 0},           {nan, 0},
        {2147483520.0f, 2147483520},               {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},               {1e30f, INT32_MAX},  {-1e30f, INT32_MIN},
        {inf, INT32_MAX},    {-inf, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QX20::SaturatedInt(c.v), c.expected) << c.v;
}

TEST(Conversion, SaturatedByteTruncatesWithinRangeAndHoldsToItsEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values truncate toward zero and then hold to 0..255: 254.99 gives 254, 255.5 gives 255, -0.5
    // gives 0, and NaN gives 0.
    const struct {
        float v;
        int expected;
    } cases[] = {
        {0.0f, 0},   {0.99f, 0},  {1.5f, 1},    {254.99f, 254}, {255.0f, 255}, {255.5f, 255},
        {-0.5f, 0},  {-1e30f, 0}, {1e30f, 255}, {inf, 255},     {-inf, 0},     {nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QX20::SaturatedByte(c.v), c.expected) << c.v;
}
