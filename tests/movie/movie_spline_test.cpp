// The curve functions in their callers' parameter orders, the key lists of
// the spline controllers (segments, the walk, durations of 0), the camera
// controller on the chunk's viewport, the vector and float splines, and
// their records.

#include <gtest/gtest.h>

#include <vector>

#include "core/scalar_function.h"
#include "movie_media_support.h"

using namespace movietest;

namespace {

// The Bernstein sum of the points in natural order, from the landed weights.
float Reference(const std::vector<float>& p, float t)
{
    float sum = 0.0f;
    for (size_t k = 0; k < p.size(); ++k)
        sum += p[k] * BernsteinWeight(static_cast<int>(p.size()) - 1, static_cast<int>(k), t);
    return sum;
}

CRefPtr<CGMovieFloatSplineController> FloatSpline(int type, const std::vector<std::pair<float, float>>& keys)
{
    auto c = CRefPtr<CGMovieFloatSplineController>::Adopt(new CGMovieFloatSplineController);
    c->m_nSplineType = type;
    for (const auto& [time, value] : keys) {
        auto key = CRefPtr<CGMFSplineKey>::Adopt(new CGMFSplineKey);
        key->m_fKeyTime = time;
        key->m_fValue = value;
        EXPECT_GE(c->AppendKey(key.Get()), 0);
    }
    return c;
}

} // namespace

TEST(MovieCurves, EachFormTakesItsPointsInItsOwnOrder)
{
    // Distinct points, so a swapped pair shows.
    const std::vector<float> p = {1.0f, 7.0f, -3.0f, 11.0f, 5.0f};
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        EXPECT_FLOAT_EQ(BezierQuadratic(p[1], p[0], p[2], t), Reference({p[0], p[1], p[2]}, t)) << t;
        EXPECT_FLOAT_EQ(BezierCubic(p[1], p[0], p[2], p[3], t), Reference({p[0], p[1], p[2], p[3]}, t)) << t;
        EXPECT_FLOAT_EQ(BezierQuartic(p[1], p[0], p[2], p[3], p[4], t), Reference(p, t)) << t;
        const CGVector3 v[5] = {{p[0], 0, 1}, {p[1], 0, 1}, {p[2], 0, 1}, {p[3], 0, 1}, {p[4], 0, 1}};
        CGVector3 out;
        EXPECT_FLOAT_EQ(LerpVec3(v[1], v[0], out, t).x, Reference({p[0], p[1]}, t)) << t;
        EXPECT_FLOAT_EQ(BezierQuadraticVec3(v[2], v[1], v[0], out, t).x, Reference({p[0], p[1], p[2]}, t)) << t;
        EXPECT_FLOAT_EQ(BezierCubicVec3(v[3], v[2], v[1], v[0], out, t).x, Reference({p[0], p[1], p[2], p[3]}, t))
            << t;
        EXPECT_FLOAT_EQ(BezierQuarticVec3(v[4], v[3], v[2], v[1], out, v[0], t).x, Reference(p, t)) << t;
        // Every other component with equal points stays put.
        EXPECT_FLOAT_EQ(out.z, 1.0f);
    }
    // The curve passes through the end points only.
    CGVector3 out;
    EXPECT_FLOAT_EQ(BezierQuarticVec3({5, 0, 0}, {}, {}, {}, out, {1, 0, 0}, 0.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(BezierQuadratic(10.0f, 0.0f, 0.0f, 0.5f), 5.0f);
}

TEST(MovieSplineKeys, KeyDurationsGiveStartsActionTimeAndSegments)
{
    // Linear keys of 2, 3 and 1 seconds: starts 0, 2, 5; the action is 6.
    CRefPtr<CGMovieFloatSplineController> c = FloatSpline(nGST_Linear, {{2, 0}, {3, 10}, {1, 40}});
    EXPECT_FLOAT_EQ(c->m_fActionTime, 6.0f);
    EXPECT_FLOAT_EQ(c->PeekKey(1)->m_fStartTime, 2.0f);
    EXPECT_FLOAT_EQ(c->PeekKey(2)->m_fStartTime, 5.0f);
    EXPECT_EQ(c->GetLastSplineSegmentStart(), 1);

    struct Case {
        int type, keys;
        int lastStart;
    } cases[] = {
        {nGST_Linear, 1, -1}, {nGST_BezierQuadratic, 2, -1}, {nGST_BezierCubic, 7, 3},
        {nGST_BezierCubic, 8, 4}, {nGST_BSpline, 3, 1},      {5, 3, 3},
    };
    for (const Case& k : cases) {
        std::vector<std::pair<float, float>> keys(static_cast<size_t>(k.keys), {1.0f, 0.0f});
        CRefPtr<CGMovieFloatSplineController> s = FloatSpline(k.type, keys);
        EXPECT_EQ(s->GetLastSplineSegmentStart(), k.lastStart) << k.type << " / " << k.keys;
        // Too few keys: the segment index is the (negative) last start.
        if (k.lastStart < 0) {
            EXPECT_EQ(s->GetSegmentIndex(), k.lastStart);
        }
    }
}

TEST(MovieSplineKeys, CubicSegmentsShareEndKeysAndAnEighthKeyIsNeverReached)
{
    for (int keys : {7, 8}) {
        std::vector<std::pair<float, float>> list;
        for (int i = 0; i < keys; ++i)
            list.push_back({1.0f, static_cast<float>(10 * i)});
        CRefPtr<CGMovieFloatSplineController> c = FloatSpline(nGST_BezierCubic, list);
        EXPECT_FLOAT_EQ(c->m_fActionTime, static_cast<float>(keys));
        Steps steps(c.Get());
        steps.Step(1.5f);
        EXPECT_EQ(c->GetSegmentIndex(), 0);
        steps.Step(2.0f);  // 3.5
        EXPECT_EQ(c->GetSegmentIndex(), 3);
        EXPECT_FLOAT_EQ(c->GetSegmentStart(), 3.0f);
        EXPECT_FLOAT_EQ(c->GetSegmentDuration(), 3.0f);
        steps.Step(3.0f);  // 6.5: past the last segment's end, held at key 6
        EXPECT_EQ(c->GetSegmentIndex(), 3) << keys;
        EXPECT_FLOAT_EQ(c->GetValue(), 60.0f) << keys;
    }
}

TEST(MovieSplineKeys, AFloatSplineFollowsItsKeysOnLocalTimeAndRests)
{
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    struct Case {
        const char* what;
        int type;
        std::vector<std::pair<float, float>> keys;
        float delay;
        std::vector<std::pair<float, float>> steps;  // dt, the alpha after it
    } cases[] = {
        // Quadratic 0, 10, 0: half way is 5, not 10.
        {"quadratic", nGST_BezierQuadratic, {{1, 0}, {1, 10}, {1, 0}}, 0.0f, {{1.0f, 5.0f}, {1.0f, 0.0f}}},
        // A key of no duration: its segment stands at its end.
        {"zero duration", nGST_Linear, {{0, 3}, {1, 8}}, 0.0f, {{0.5f, 8.0f}}},
        // Linear keys of 2 and 1 s, start delay 1: nothing before 1 (alpha stays 9),
        // then the path; the step across the end clamps, the next rests.
        {"delayed", nGST_Linear, {{2, 0}, {1, 100}}, 1.0f,
         {{0.5f, 9.0f}, {1.5f, 50.0f}, {1.0f, 100.0f}, {1.5f, 100.0f}}},
        // Back through the segments after a seek.
        {"three keys", nGST_Linear, {{2, 0}, {3, 30}, {1, 60}}, 0.0f, {{3.5f, 45.0f}, {1.5f, 60.0f}}},
        // A type without a curve gives 0.
        {"B-spline", nGST_BSpline, {{1, 4}, {1, 8}}, 0.0f, {{0.5f, 0.0f}}},
    };
    for (const Case& k : cases) {
        CRefPtr<CGMovieFloatSplineController> c = FloatSpline(k.type, k.keys);
        c->m_fStartDelay = k.delay;
        ASSERT_TRUE(c->Bind(pic.Get(), u"m_fAlpha"));
        pic->m_fAlpha = 9.0f;
        Steps steps(c.Get());
        float elapsed = 0.0f;
        for (const auto& [dt, alpha] : k.steps) {
            elapsed += dt;
            steps.Step(dt);
            EXPECT_FLOAT_EQ(pic->m_fAlpha, alpha) << k.what << " at " << elapsed;
        }
        if (std::string(k.what) == "delayed") {
            pic->m_fAlpha = 9.0f;
            steps.Step(0.5f);
            EXPECT_FLOAT_EQ(pic->m_fAlpha, 9.0f) << "resting";
        }
        if (std::string(k.what) == "three keys") {
            // A seek back walks back to the first segment; play goes on from there.
            c->SetTime(1.0f);
            EXPECT_EQ(c->GetSegmentIndex(), 0);
            EXPECT_FLOAT_EQ(pic->m_fAlpha, 15.0f);
            steps.Step(1.5f);
            EXPECT_EQ(c->GetSegmentIndex(), 1);
            EXPECT_FLOAT_EQ(pic->m_fAlpha, 35.0f);
        }
        c->UnbindAll(pic.Get());
    }
}

// A float spline's key set from the editor: a key of another class is
// refused, one of its own class gives its time and value.
TEST(MovieSplineKeys, AFloatSplineCopiesInOnlyItsOwnKeyClass)
{
    CRefPtr<CGMovieFloatSplineController> c = FloatSpline(nGST_Linear, {{1, 4}, {1, 8}});
    auto key = CRefPtr<CGMFSplineKey>::Adopt(new CGMFSplineKey);
    key->m_fKeyTime = 3.0f;
    key->m_fValue = -2.5f;
    const CRefPtr<CEditParams> offered[] = {CRefPtr<CEditParams>::Adopt(new CGMVSplineKey),
                                            CRefPtr<CEditParams>::Adopt(new CGMVPSplineKey),
                                            CRefPtr<CEditParams>::Share(key.Get())};
    for (const CRefPtr<CEditParams>& each : offered) {
        CEditParamValue obj;
        obj.SetObject(each.Get());
        EXPECT_EQ(c->SetArrayElement(u"m_arrPoints", 1, obj), each.Get() == key.Get());
    }
    const auto* copied = static_cast<const CGMFSplineKey*>(c->PeekKey(1));
    EXPECT_NE(copied, key.Get());
    EXPECT_FLOAT_EQ(copied->m_fValue, -2.5f);
    EXPECT_FLOAT_EQ(copied->m_fKeyTime, 3.0f);
    EXPECT_FLOAT_EQ(c->m_fActionTime, 4.0f);
}

TEST(MovieSplineKeys, TooFewKeysDeliverOnlyOnApplyAndNoKeysDeliverZero)
{
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    CRefPtr<CGMovieFloatSplineController> two = FloatSpline(nGST_BezierQuadratic, {{1, 0.25f}, {1, 0.75f}});
    ASSERT_TRUE(two->Bind(pic.Get(), u"m_fAlpha"));
    Steps steps(two.Get());
    EXPECT_TRUE(steps.Step(0.5f));
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 1.0f);
    two->ApplyControllers();
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 0.25f);
    two->UnbindAll(pic.Get());

    CRefPtr<CGMovieFloatSplineController> none = FloatSpline(nGST_Linear, {});
    ASSERT_TRUE(none->Bind(pic.Get(), u"m_fAlpha"));
    EXPECT_FLOAT_EQ(none->m_fActionTime, 0.0f);
    Steps noSteps(none.Get());
    EXPECT_FALSE(noSteps.Step(0.5f));
    none->ApplyControllers();
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 0.0f);
    none->UnbindAll(pic.Get());
}

TEST(MovieSplineKeys, AVectorSplineWalksItsPathAndNewKeysStartAtTheTarget)
{
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    auto c = CRefPtr<CGMovieVectorSplineController>::Adopt(new CGMovieVectorSplineController);
    ASSERT_TRUE(c->Bind(pic.Get(), u"m_vPos"));
    EXPECT_FALSE(c->Bind(pic.Get(), u"m_fAlpha"));
    pic->m_vPos.Set(7, 8, 9);
    ASSERT_EQ(c->AddArrayElement(u"m_arrPoints"), 0);
    pic->m_vPos.Set(100, 0, 0);
    ASSERT_EQ(c->AddArrayElement(u"m_arrPoints"), 1);
    auto* first = static_cast<CGMVSplineKey*>(c->PeekKey(0));
    EXPECT_EQ(first->m_vPos, (CGVector3{7, 8, 9}));
    EXPECT_FLOAT_EQ(first->m_fKeyTime, 1.0f);
    EXPECT_FLOAT_EQ(c->m_fActionTime, 2.0f);
    // The action time follows the keys only.
    CEditParamValue v;
    v.SetFloat(10.0f);
    EXPECT_FALSE(c->SetParamValue(u"m_fActionTime", v));
    // A key of another class is refused; one of the own class is copied in.
    auto other = CRefPtr<CGMFSplineKey>::Adopt(new CGMFSplineKey);
    CEditParamValue obj;
    obj.SetObject(other.Get());
    EXPECT_FALSE(c->SetArrayElement(u"m_arrPoints", 0, obj));
    auto key = CRefPtr<CGMVSplineKey>::Adopt(new CGMVSplineKey);
    key->m_fKeyTime = 2.0f;
    key->m_vPos.Set(0, 0, 0);
    obj.SetObject(key.Get());
    EXPECT_TRUE(c->SetArrayElement(u"m_arrPoints", 0, obj));
    EXPECT_FLOAT_EQ(c->m_fActionTime, 3.0f);
    Steps steps(c.Get());
    steps.Step(1.0f);
    EXPECT_EQ(pic->m_vPos, (CGVector3{50, 0, 0}));
    EXPECT_EQ(Text(c->PeekKey(1)->GetDisplayText()), u" (100, 0, 0) - 1 sec");
    c->UnbindAll(pic.Get());
}

TEST(MovieViewportKeys, TheCameraFollowsKeysOnElapsedTimeFromItsDelay)
{
    OwnChunk chunk;
    auto c = CRefPtr<CGMovieViewportController>::Adopt(new CGMovieViewportController);
    const float widths[] = {100.0f, 200.0f, 500.0f};
    const float times[] = {2.0f, 3.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(c->AddArrayElement(u"m_arrPoints"), i);
        auto* key = static_cast<CGMVPSplineKey*>(c->PeekKey(i));
        key->m_fKeyTime = times[i];
        key->PeekViewport()->m_fWidth = widths[i];
        key->PeekViewport()->m_vCenterPoint.Set(widths[i], 0, 0);
    }
    c->OnParamsChanged();
    EXPECT_FLOAT_EQ(c->m_fActionTime, 6.0f);
    // Only a viewport parameter is taken.
    EXPECT_FALSE(c->Bind(chunk.Get(), u"m_nSplineType"));
    ASSERT_TRUE(c->Bind(chunk.Get(), u"m_pMovieViewport"));
    c->m_fStartDelay = 1.0f;
    c->ApplyControllers();
    CGMovieViewport* camera = chunk->PeekViewport();
    EXPECT_FLOAT_EQ(camera->m_fWidth, 100.0f);
    Steps steps(c.Get());
    steps.Step(0.5f);
    EXPECT_FLOAT_EQ(camera->m_fWidth, 100.0f);
    // Elapsed 1.5 on the keys' own timeline (not 0.5 after the delay).
    steps.Step(1.0f);
    EXPECT_FLOAT_EQ(camera->m_fWidth, 175.0f);
    EXPECT_FLOAT_EQ(camera->m_vCenterPoint.x, 175.0f);
    steps.Step(2.0f);  // 3.5: half way from B to C
    EXPECT_FLOAT_EQ(camera->m_fWidth, 350.0f);
    // The camera's own name and frame stay.
    EXPECT_EQ(Text(camera->m_strID), u"Viewport");
    EXPECT_EQ(Text(c->PeekKey(1)->GetDisplayText()), u" (200, 0, 0) 200 - 3 sec");
    // Another type keeps the key times and picks the segment again.
    CEditParamValue type;
    type.SetInt(nGST_BezierQuadratic);
    EXPECT_TRUE(c->SetParamValue(u"m_nSplineType", type));
    EXPECT_EQ(c->GetSegmentIndex(), 0);
    EXPECT_FLOAT_EQ(c->GetSegmentDuration(), 5.0f);
    c->UnbindAll(chunk.Get());
}

TEST(MovieSplineRecords, TheWritersWriteTheRecordTablesAndTheReadersReadThemBack)
{
    CRefPtr<CGMovieFloatSplineController> f = FloatSpline(nGST_BezierQuadratic, {{1.5f, 2.0f}, {0.5f, -1.0f}});
    f->SetID(u"f");
    LeRecord want;
    want.I32(nMCK_FloatSpline).I32(1).Str(u"f").F32(0).F32(2.0f).I32(1).I32(0);
    want.I32(1).I32(nGST_BezierQuadratic).I32(2).F32(1.5f).F32(2.0f).F32(0.5f).F32(-1.0f);
    EXPECT_EQ(RecordBytes(*f), want.bytes);

    auto v = CRefPtr<CGMovieVectorSplineController>::Adopt(new CGMovieVectorSplineController);
    v->SetID(u"v");
    auto vk = CRefPtr<CGMVSplineKey>::Adopt(new CGMVSplineKey);
    vk->m_vPos.Set(1, 2, 3);
    v->AppendKey(vk.Get());
    LeRecord vwant;
    vwant.I32(nMCK_VectorSpline).I32(1).Str(u"v").F32(0).F32(1.0f).I32(1).I32(0);
    vwant.I32(1).I32(0).I32(1).F32(1.0f).F32(1).F32(2).F32(3);
    EXPECT_EQ(RecordBytes(*v), vwant.bytes);

    auto cam = CRefPtr<CGMovieViewportController>::Adopt(new CGMovieViewportController);
    cam->SetID(u"cam");
    ASSERT_EQ(cam->AddArrayElement(u"m_arrPoints"), 0);
    cam->PeekKey(0)->m_fKeyTime = 4.0f;
    cam->OnParamsChanged();
    LeRecord cwant;
    cwant.I32(nMCK_Viewport).I32(1).Str(u"cam").F32(0).F32(4.0f).I32(1).I32(0);
    cwant.I32(1).I32(0).I32(1).F32(4.0f);
    cwant.I32(2).Str(u"Viewport").F32(0).F32(0).F32(0).F32(1.0f).F32(800.0f).F32(0);
    cwant.F32(-400).F32(-400).F32(400).F32(400).F32(0);
    EXPECT_EQ(RecordBytes(*cam), cwant.bytes);

    // Read back: the stored action time gives way to the keys' sum.
    for (const std::string& bytes : {want.bytes, vwant.bytes, cwant.bytes}) {
        std::string changed = bytes;
        int64_t left = -1;
        auto read = CRefPtr<CGMovieParamController>::Adopt(
            ReadBytes(changed, [](CGRecord& r) { return ReadMovieController(r); }, &left));
        ASSERT_TRUE(read);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(RecordBytes(*read), bytes);
        // A key count beyond the bytes left fails the record.
        std::string cut = bytes.substr(0, bytes.size() - 4);
        auto none = CRefPtr<CGMovieParamController>::Adopt(
            ReadBytes(cut, [](CGRecord& r) { return ReadMovieController(r); }));
        EXPECT_FALSE(none);
    }
}
