/*
 * Tests the vector functions, paths that map a distance to a point: CGCircleVectorFinction, and
 * CGSplineVectorFunction with linear, Bezier and B-spline segments. Cases check lengths, points,
 * tangents and key lookup against hand-computed paths, and the marker list kept in distance order.
 * Records are checked against golden bytes and read back through ReadVectorFunction, damaged
 * records are refused, and the editor's reflection calls are exercised on parameters and arrays.
 * Paths come from MakePath and live in CRefPtr, which releases them at the end of each test.
 */
#include "core/vector_function.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/file.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Bytes;
using qxtest::FileWith;
using qxtest::ReadOn;
using qxtest::Written;

CRefPtr<CGSplineVectorFunction> MakePath(int type, std::initializer_list<CGVector3> keys, bool closed = false,
                                         bool looped = false)
{
    // Adopt takes over the reference the new object starts with, so no extra reference is left
    // over.
    auto f = CRefPtr<CGSplineVectorFunction>::Adopt(new CGSplineVectorFunction());
    // The type and flags are set before any key is appended.
    f->SetSplineType(type);
    f->SetClosed(closed);
    f->SetLoopedMotion(looped);
    for (const CGVector3& k : keys)
        f->AppendKey(k);
    return f;
}

// Compares component by component within the tolerance, since computed points carry rounding
// error.
void ExpectNear(const CGVector3& got, const CGVector3& expected, float tolerance)
{
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

} // namespace

TEST(VectorFunction, PointsAndLengthsMatchHandComputedPaths)
{
    auto circle = CRefPtr<CGCircleVectorFinction>::Adopt(new CGCircleVectorFinction());
    const std::initializer_list<CGVector3> corner = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
    auto open = MakePath(nGST_Linear, corner);
    auto looped = MakePath(nGST_Linear, corner, false, true);
    auto closed = MakePath(nGST_Linear, corner, true);
    auto empty = MakePath(nGST_Linear, {});
    // The chord sum of a curved segment stops at t = 0.9: a straight Bezier of
    // 100 measures 90, and the distance is spread over the whole curve.
    auto bezier = MakePath(nGST_BezierQuadratic, {{0, 0, 0}, {50, 0, 7}, {100, 0, 0}});

    // The default circle has radius 100, so its length is 2π·100 ≈ 628.31855.
    EXPECT_NEAR(circle->GetLength(), 628.31855f, 1e-3f);
    EXPECT_EQ(open->GetLength(), 200.0f);
    // Closing the corner adds the diagonal from (100, 100, 0) back to the origin, √(100² + 100²) ≈
    // 141.42136.
    EXPECT_NEAR(closed->GetLength(), 200.0f + 141.42136f, 1e-3f);
    EXPECT_EQ(empty->GetLength(), 0.0f);
    EXPECT_NEAR(bezier->GetLength(), 90.0f, 1.0f);

    struct Case {
        const char* what;
        IGVectorFunction* f;
        float s;
        CGVector3 expected;
    };
    // Traced: the circle starts at (100, 0, 0), and a quarter of its length, 157.08, reaches (0,
    // 100, 0). On the open corner, 150 is 50 up the second segment; the looped path wraps 250 to
    // 250 − 200 = 50 along the first. The closed path at 200 + 70.71 is halfway down the diagonal.
    // Distances past the end stop at the last point, which on the closed path is the start.
    const Case cases[] = {
        {"circle start", circle.Get(), 0.0f, {100, 0, 0}},
        {"circle quarter", circle.Get(), 157.07964f, {0, 100, 0}},
        {"circle half", circle.Get(), 314.15927f, {-100, 0, 0}},
        {"open second segment", open.Get(), 150.0f, {100, 50, 0}},
        {"open first key", open.Get(), 0.0f, {0, 0, 0}},
        {"open past the end stays at the end", open.Get(), 250.0f, {100, 100, 0}},
        {"looped motion wraps", looped.Get(), 250.0f, {50, 0, 0}},
        {"closed path's closing segment", closed.Get(), 200.0f + 70.71068f, {50, 50, 0}},
        {"closed path past the end stays at the start", closed.Get(), 400.0f, {0, 0, 0}},
        {"empty path", empty.Get(), 10.0f, {0, 0, 0}},
        {"bezier ends at its last key, flattened", bezier.Get(), 1000.0f, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(c.f->GetPoint(c.s), c.expected, 0.01f);
    }
    // The circle turns from (100, 0, 0) towards (0, 100, 0), so its tangent there points along +y,
    // and the open corner's second segment also rises along +y.
    ExpectNear(circle->GetTangent(0.0f), {0, 1, 0}, 1e-3f);
    ExpectNear(open->GetTangent(150.0f), {0, 1, 0}, 1e-5f);
}

TEST(VectorFunction, KeysWrapOnClosedPathsAndClampOnOpenOnes)
{
    const std::initializer_list<CGVector3> corner = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
    auto open = MakePath(nGST_Linear, corner);
    auto closed = MakePath(nGST_Linear, corner, true);
    struct Case {
        IGVectorFunction* f;
        int index;
        CGVector3 expected;
    };
    // Closed paths wrap: 3 becomes key 0, and both -1 and -4 land on key 2 (-4 + 2·3 = 2). Open
    // paths clamp: -1 gives key 0 and 7 gives key 2.
    const Case cases[] = {
        {closed.Get(), 3, {0, 0, 0}},   {closed.Get(), -1, {100, 100, 0}}, {closed.Get(), -4, {100, 100, 0}},
        {open.Get(), -1, {0, 0, 0}},    {open.Get(), 7, {100, 100, 0}},    {open.Get(), 1, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CGVector3 pos, normal;
        ASSERT_TRUE(c.f->GetKey(c.index, pos, normal));
        EXPECT_EQ(pos, c.expected);
    }
    CGVector3 pos, normal;
    EXPECT_FALSE(MakePath(nGST_Linear, {})->GetKey(0, pos, normal));
    // SetKey does not clamp, so index 3 on three keys fails.
    EXPECT_FALSE(open->SetKey(3, pos, normal));
    EXPECT_TRUE(open->SetKey(2, {100, 300, 0}, {0, 0, 1}));
    // Moving key 2 to (100, 300, 0) makes the second segment 300 long, so the length is 100 + 300.
    EXPECT_EQ(open->GetLength(), 400.0f);  // the length follows the moved key

    // Two Bezier keys at one place never change the chord sum: the measuring still ends.
    auto point = MakePath(nGST_BezierCubic, {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}});
    // All four cubic keys coincide, so the length is 0 and any distance returns that point.
    EXPECT_NEAR(point->GetLength(), 0.0f, 0.01f);
    ExpectNear(point->GetPoint(3.0f), {5, 5, 0}, 1e-5f);

    // A B-spline segment starts at (P0 + 4 P1 + P2) / 6 of the keys around it.
    auto bs = MakePath(nGST_BSpline, {{0, 0, 0}, {60, 0, 0}, {120, 60, 0}, {180, 60, 0}});
    EXPECT_GT(bs->GetLength(), 0.0f);
    CGVFVSplineKey* k1 = bs->KeyAt(1);
    ASSERT_NE(k1, nullptr);
    // Traced: x is (0 + 4·60 + 120) / 6 = 60 and y is (0 + 4·0 + 60) / 6 = 10.
    ExpectNear(bs->GetPoint(k1->m_fKeyTime), {(0 + 240 + 120) / 6.0f, 60 / 6.0f, 0}, 1e-3f);
}

TEST(VectorFunction, MarkersStayInDistanceOrder)
{
    auto path = MakePath(nGST_Linear, {{0, 0, 0}, {100, 0, 0}});
    // AddMarker returns the index the marker landed at: "end" is first, at 0, then "start" goes
    // before it and "middle" goes between them.
    EXPECT_EQ(path->AddMarker(u"end", 100.0f), 0);
    EXPECT_EQ(path->AddMarker(u"start", 0.0f), 0);
    EXPECT_EQ(path->AddMarker(u"middle", 50.0f), 1);
    // A new marker at an equal distance goes after the one already there.
    EXPECT_EQ(path->AddMarker(u"middle again", 50.0f), 2);  // both markers at 50 are kept
    ASSERT_EQ(path->GetMarkerCount(), 4);
    const char16_t* order[] = {u"start", u"middle", u"middle again", u"end"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(path->MarkerAt(i)->m_strMarkerID.c_str()), order[i]);

    CEditParams* m = path->GetMarker(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetRefCount(), 2);  // the path's and ours
    m->Release();
    // Indices outside 0 to 3 give null.
    EXPECT_EQ(path->GetMarker(4), nullptr);
    EXPECT_EQ(path->GetMarker(-1), nullptr);

    // The editor adds an empty marker at distance 0, after the one already there.
    EXPECT_EQ(path->AddArrayElement(u"m_arrMarkers"), 1);
    // The array calls name the member m_arrMarkers, the same list AddMarker fills, so clearing it
    // empties the markers.
    EXPECT_TRUE(path->RemoveArrayElement(u"m_arrMarkers", 1));
    EXPECT_TRUE(path->ClearArray(u"m_arrMarkers"));
    EXPECT_EQ(path->GetMarkerCount(), 0);
}

TEST(VectorFunction, RecordsMatchTheirFieldLayout)
{
    qxtest::TempDir dir;
    auto circle = CRefPtr<CGCircleVectorFinction>::Adopt(new CGCircleVectorFinction());
    circle->AddMarker(u"A", 50.0f);
    const std::string circleGolden = Bytes({
        0x00, 0x00, 0x00, 0x00,  // kind 0
        0x01, 0x00, 0x00, 0x00,  // version
        0x01, 0x00,              // closed, no looped motion
        0xCD, 0xCC, 0xCC, 0x3D,  // epsilon 0.1
        0x01, 0x00, 0x00, 0x00,  // one marker:
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x48, 0x42,  // v1, "A", 50
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x42,  // circle version, radius 100
    });
    // Written runs the writer on a file in dir and returns the bytes it produced.
    EXPECT_EQ(Written(dir, [&](CGFile* f) { return WriteRecord(*circle, *f); }), circleGolden);

    auto spline = MakePath(nGST_Linear, {}, false, true);
    spline->AppendKey({1, 2, 0}, {0, 0, 1});
    const std::string splineGolden = Bytes({
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // kind 1, version
        0x00, 0x01,                                      // open, looped motion
        0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0x00, 0x00,  // epsilon, no markers
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // spline version, linear
        0x01, 0x00, 0x00, 0x00,                          // one key:
        0x01, 0x00, 0x00, 0x00,                          // its version
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,  // position 1, 2, 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // normal 0, 0, 1
    });
    EXPECT_EQ(Written(dir, [&](CGFile* f) { return WriteRecord(*spline, *f); }), splineGolden);

    {
        FileWith in(dir, circleGolden);
        // ReadOn reads one record from the file, and Adopt takes the new object's reference.
        auto back = CRefPtr<IGVectorFunction>::Adopt(ReadOn(in.f, &ReadVectorFunction));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetClassID(), 1536);
        EXPECT_NEAR(back->GetLength(), 628.31855f, 1e-3f);
        ASSERT_EQ(back->GetMarkerCount(), 1);
        // MarkerAt belongs to CGBaseVectorFunction, reached through a static_cast of the object
        // read back.
        auto* m = static_cast<CGBaseVectorFunction*>(back.Get())->MarkerAt(0);
        EXPECT_EQ(std::u16string(m->m_strMarkerID.c_str()), u"A");
        EXPECT_EQ(m->m_fLength, 50.0f);
    }
    {
        // A second key appended by hand: the length is measured after reading.
        std::string twoKeys = splineGolden;
        // Raises the stored key count to match the extra key appended next.
        twoKeys[26] = 0x02;
        twoKeys += Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xB0, 0x40, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // (1, 5.5, 0)
        FileWith in(dir, twoKeys);
        auto back = CRefPtr<IGVectorFunction>::Adopt(ReadOn(in.f, &ReadVectorFunction));
        ASSERT_TRUE(back);
        EXPECT_TRUE(static_cast<CGBaseVectorFunction*>(back.Get())->IsLengthValid());
        // The length is the gap from (1, 2, 0) to (1, 5.5, 0), which is 3.5, and it is already
        // valid right after reading.
        EXPECT_EQ(back->GetLength(), 3.5f);
        CGVector3 pos, normal;
        ASSERT_TRUE(back->GetKey(0, pos, normal));
        // The normal written as (0, 0, 1) comes back unchanged.
        EXPECT_EQ(normal, (CGVector3{0, 0, 1}));
    }
}

TEST(VectorFunction, DamagedRecordsAreRefused)
{
    qxtest::TempDir dir;
    // base is the part shared by every case after the kind; each case puts a different kind and
    // tail around it.
    const std::string base = Bytes({0x01, 0, 0, 0, 0x00, 0x00, 0xCD, 0xCC, 0xCC, 0x3D});  // version, flags, epsilon
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case names an unknown kind or claims more data than its bytes supply, so reading must
    // give null.
    const Case cases[] = {
        {"unknown kind", Bytes({0x02, 0, 0, 0}) + base + Bytes({0, 0, 0, 0})},
        {"marker count beyond the bytes left", Bytes({0, 0, 0, 0}) + base + Bytes({0x10, 0, 0, 0}) +
                                                   std::string(12, '\0')},
        {"marker name beyond the bytes left", Bytes({0, 0, 0, 0}) + base + Bytes({1, 0, 0, 0, 1, 0, 0, 0}) +
                                                  Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
        {"key count beyond the bytes left", Bytes({1, 0, 0, 0}) + base + Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) +
                                                Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {"key cut short", Bytes({1, 0, 0, 0}) + base + Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) +
                              std::string(27, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWith in(dir, c.bytes);
        auto f = CRefPtr<IGVectorFunction>::Adopt(ReadOn(in.f, &ReadVectorFunction));
        EXPECT_FALSE(f);
    }
    // A CGFile that was never opened refuses both reading and writing.
    CGFile closed;
    EXPECT_EQ(ReadOn(closed, &ReadVectorFunction), nullptr);
    EXPECT_FALSE(WriteRecord(*MakePath(nGST_Linear, {}), closed));
    // Kind 2, the unknown kind of the first case, creates nothing.
    EXPECT_EQ(CreateVectorFunction(2), nullptr);
}

TEST(VectorFunction, ReflectionAnswersTheParameterTables)
{
    auto circle = CRefPtr<IGVectorFunction>::Adopt(CreateVectorFunction(nVFK_Circle));
    auto spline = CRefPtr<IGVectorFunction>::Adopt(CreateVectorFunction(nVFK_Spline));
    ASSERT_TRUE(circle && spline);
    EXPECT_EQ(circle->GetParamCount(), 11);
    EXPECT_EQ(spline->GetParamCount(), 12);
    EXPECT_EQ(std::u16string(spline->GetParamName(8)), u"Spline Vector Function");
    EXPECT_EQ(std::u16string(circle->GetParamName(9)), u"m_fRadius");

    CEditParamValue v;
    ASSERT_TRUE(spline->GetParamValue(u"m_nCLSID", v));
    // The class id parameter reads back as the text "Spline".
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"Spline");
    ASSERT_TRUE(spline->GetParamValue(u"m_blClosed", v));
    EXPECT_FALSE(v.m_blValue);  // a new spline is open, a new circle closed
    ASSERT_TRUE(circle->GetParamValue(u"m_blClosed", v));
    EXPECT_TRUE(v.m_blValue);

    CEditParamValue r;
    r.SetFloat(10.0f);
    // Setting the radius to 10 re-measures the circle: 2π·10 ≈ 62.831855.
    EXPECT_TRUE(circle->SetParamValue(u"m_fRadius", r));
    ASSERT_TRUE(circle->GetParamValue(u"m_fLength", v));
    EXPECT_NEAR(v.m_fValue, 62.831855f, 1e-4f);
    // m_fLength cannot be set, and a radius given as an int is refused because the value's type
    // must match.
    EXPECT_FALSE(circle->SetParamValue(u"m_fLength", r));
    r.SetInt(10);
    EXPECT_FALSE(circle->SetParamValue(u"m_fRadius", r));

    // Keys added by the editor: from the third on, 100 to the right of the one before.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spline->AddArrayElement(u"m_arrPoints"), i);
    // The length of 100 over three keys, with the third 100 from the second, means the first two
    // coincide: 0 + 100.
    ASSERT_TRUE(spline->GetArrayElement(u"m_arrPoints", 2, v));
    auto* key = dynamic_cast<CGVFVSplineKey*>(v.PeekObject());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_vPos, (CGVector3{100, 0, 0}));
    EXPECT_EQ(std::u16string(key->GetDisplayText()), u" (100, 0, 0)");
    EXPECT_EQ(spline->GetLength(), 100.0f);
    CEditParamValue t;
    // The key's time is not readable through the parameter calls, and a key does not clone.
    EXPECT_FALSE(key->GetParamValue(u"m_fKeyTime", t));
    EXPECT_EQ(key->Clone(), nullptr);
    // Swapping keys 0 and 2 puts (100, 0, 0) first, and the length stays 100 because the other two
    // keys still coincide. Removing that key then leaves two coinciding keys, so the length
    // becomes 0.
    EXPECT_TRUE(spline->SwapArrayElements(u"m_arrPoints", 0, 2));
    EXPECT_EQ(spline->GetPoint(0.0f), (CGVector3{100, 0, 0}));
    EXPECT_EQ(spline->GetLength(), 100.0f);
    EXPECT_TRUE(spline->RemoveArrayElement(u"m_arrPoints", 0));
    EXPECT_EQ(spline->GetLength(), 0.0f);

    for (int id : {nEIID_EditParams, nEIID_VectorFunction}) {
        // QueryInterface hands back the same object with a reference, which the loop releases; a
        // scalar-function request gives null.
        CEditParams* q = spline->QueryInterface(id);
        EXPECT_EQ(q, spline.Get());
        if (q)
            q->Release();
    }
    EXPECT_EQ(spline->QueryInterface(nEIID_ScalarFunction), nullptr);
}
