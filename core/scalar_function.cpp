/*
 * Defines scalar functions y = f(x) over an x and y range, the edit tables that expose them, and
 * their record format. The base class holds the ranges, the integral tolerance and a cell count,
 * integrates by repeated trapezoid halving, and keeps a lazily built table of running integrals
 * that point or range edits invalidate. The spline kind keeps control points sorted by x and
 * evaluates linear, Bernstein (Bezier) or B-spline segments, clamping to the y range and wrapping
 * past maximum x when looped. The linear kind stores K and B and integrates as one trapezoid. The
 * free Bezier helpers and the factory serve both kinds.
 */
#include "core/scalar_function.h"

#include <bit>
#include <cmath>
#include <new>

#include "core/color_line.h"
#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

// Serialize copies the point array to and from the record as raw bytes, so the stored layout is
// this machine's memory layout; a big-endian build is refused at compile time rather than writing
// or reading mismatched bytes.
static_assert(std::endian::native == std::endian::little, "point blocks are written as they lie in memory");

namespace {

// Paired by index with kSplineTypeValues through g_SplineTypeEnum, so both arrays must keep the
// same order and length.
constexpr const char16_t* kSplineTypeNames[] = {u"Linear", u"Bezier quadratic", u"Bezier cubic", u"Bezier quartic",
                                                u"B-Spline"};
constexpr int32_t kSplineTypeValues[] = {0, 1, 2, 3, 4};

// GetKindName indexes this array directly by the kind value, so its order must follow the kind ids
// in kScalarKindIDs.
constexpr const char16_t* kScalarKindNames[] = {u"Spline", u"Linear"};
constexpr int32_t kScalarKindIDs[] = {0, 1};

// Factory entry for g_ScalarFunctionKinds; it forwards to CreateScalarFunction and returns null
// for an unknown kind.
CEditParams* CreateScalarFunctionParam(int32_t kind) { return CreateScalarFunction(kind); }

// t in [0, 1] along a segment; 0 where the segment has no width.
float SegmentParam(float x, float x0, float x1)
{
    // Example: x = 3 on a segment from 2 to 6 gives (3 - 2) / 4 = 0.25; points piled on one x give
    // width 0 and t = 0, the segment's start.
    const float w = x1 - x0;
    return w != 0.0f ? (x - x0) / w : 0.0f;
}

// Stored points must be finite and in x order (equal x is allowed: the
// editor piles added points up on maximum x). Out of order, a segment's x
// span no longer holds the place looked up, its parameter t runs to infinity
// and every value after it is NaN.
bool ArePointsUsable(const CGScalarPoint* points, int count)
{
    // Used after points are read from a record, before they become visible, so a bad file cannot
    // leave NaN or unordered points behind.
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
        if (i > 0 && points[i].x < points[i - 1].x)
            return false;
    }
    return true;
}

// The Bernstein polynomial of degree (n - 1) of the values at t.
float Bernstein(const float* v, int n, float t)
{
    // n values give degree n - 1; for n = 3 and t = 0.5 the weights are 0.25, 0.5, 0.25, so values
    // 0, 4, 0 give 2.
    float sum = 0.0f;
    for (int k = 0; k < n; ++k)
        sum += BernsteinWeight(n - 1, k, t) * v[k];
    return sum;
}

} // namespace

float BernsteinWeight(int degree, int k, float t)
{
    // Row d holds the binomial coefficients C(d, k), so the weight is C(d, k) * (1 - t)^(d - k) *
    // t^k; only degrees 0 to 4 are tabled.
    static constexpr float kBinomial[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    // Degrees or indices outside the table contribute nothing instead of reading past it.
    if (degree < 0 || degree > 4 || k < 0 || k > degree)
        return 0.0f;
    const float u = 1.0f - t;
    float w = kBinomial[degree][k];
    // Example: degree 3, k = 1, t = 0.5 gives 3 * 0.25 * 0.5 = 0.375.
    for (int i = 0; i < degree - k; ++i)
        w *= u;
    for (int i = 0; i < k; ++i)
        w *= t;
    return w;
}

namespace {

// The Bernstein weights of one degree at t, each a float.
struct BezierWeights {
    // Entries a degree does not use stay zero, so summing all five with zero-padded controls is
    // harmless.
    float w[5] = {};
    BezierWeights(int degree, float t)
    {
        const float u = 1.0f - t;
        // Closed forms of the same weights BernsteinWeight computes; any degree other than 1, 2 or
        // 3, including 0, falls to the quartic weights.
        switch (degree) {
        case 1:
            w[0] = u;
            w[1] = t;
            break;
        case 2:
            w[0] = u * u;
            w[1] = 2.0f * t * u;
            w[2] = t * t;
            break;
        case 3:
            w[0] = u * u * u;
            w[1] = 3.0f * t * u * u;
            w[2] = 3.0f * t * t * u;
            w[3] = t * t * t;
            break;
        default:
            w[0] = u * u * u * u;
            w[1] = 4.0f * t * u * u * u;
            w[2] = 6.0f * t * t * u * u;
            w[3] = 4.0f * t * t * t * u;
            w[4] = t * t * t * t;
            break;
        }
    }
};

// Weighted sum of the first n controls; p must hold at least n values.
float Sum(const BezierWeights& b, const float* p, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float term = p[i] * b.w[i];
        sum += term;
    }
    return sum;
}

CGVector3& SumVec3(const BezierWeights& b, const CGVector3* const* p, int n, CGVector3& out)
{
    // Each component is split into a five-slot array padded with zero; only the first n pointers
    // are read, and p[0] is always read, so n must be at least 1.
    const float xs[5] = {p[0]->x, n > 1 ? p[1]->x : 0, n > 2 ? p[2]->x : 0, n > 3 ? p[3]->x : 0, n > 4 ? p[4]->x : 0};
    const float ys[5] = {p[0]->y, n > 1 ? p[1]->y : 0, n > 2 ? p[2]->y : 0, n > 3 ? p[3]->y : 0, n > 4 ? p[4]->y : 0};
    const float zs[5] = {p[0]->z, n > 1 ? p[1]->z : 0, n > 2 ? p[2]->z : 0, n > 3 ? p[3]->z : 0, n > 4 ? p[4]->z : 0};
    out.Set(Sum(b, xs, n), Sum(b, ys, n), Sum(b, zs, n));
    return out;
}

} // namespace

// The end point comes first in the parameter list: t = 0 yields p0 and t = 1 yields p1; for p0 =
// (0,0,0), p1 = (2,4,6) and t = 0.5 the result is (1,2,3).
CGVector3& LerpVec3(const CGVector3& p1, const CGVector3& p0, CGVector3& out, float t)
{
    const CGVector3* p[] = {&p0, &p1};
    return SumVec3(BezierWeights(1, t), p, 2, out);
}

// Controls are listed from the last to the first; t = 0 yields p0, t = 1 yields p2, and p1 only
// pulls the curve.
CGVector3& BezierQuadraticVec3(const CGVector3& p2, const CGVector3& p1, const CGVector3& p0, CGVector3& out, float t)
{
    const CGVector3* p[] = {&p0, &p1, &p2};
    return SumVec3(BezierWeights(2, t), p, 3, out);
}

CGVector3& BezierCubicVec3(const CGVector3& p3, const CGVector3& p2, const CGVector3& p1, const CGVector3& p0,
                           CGVector3& out, float t)
{
    const CGVector3* p[] = {&p0, &p1, &p2, &p3};
    return SumVec3(BezierWeights(3, t), p, 4, out);
}

// The output sits between p1 and p0 in the parameter list, so p0 is the sixth argument; t = 0
// yields p0 and t = 1 yields p4.
CGVector3& BezierQuarticVec3(const CGVector3& p4, const CGVector3& p3, const CGVector3& p2, const CGVector3& p1,
                             CGVector3& out, const CGVector3& p0, float t)
{
    const CGVector3* p[] = {&p0, &p1, &p2, &p3, &p4};
    return SumVec3(BezierWeights(4, t), p, 5, out);
}

// The middle control comes first: the curve starts at p0, ends at p2, and at t = 0.5 gives 0.25 *
// p0 + 0.5 * p1 + 0.25 * p2.
float BezierQuadratic(float p1, float p0, float p2, float t)
{
    const float p[] = {p0, p1, p2};
    return Sum(BezierWeights(2, t), p, 3);
}

// As with the quadratic, p1 is listed first; the curve runs from p0 at t = 0 to p3 at t = 1.
float BezierCubic(float p1, float p0, float p2, float p3, float t)
{
    const float p[] = {p0, p1, p2, p3};
    return Sum(BezierWeights(3, t), p, 4);
}

// p1 is listed first; the curve runs from p0 at t = 0 to p4 at t = 1, with weights 1, 4, 6, 4, 1
// sixteenths at t = 0.5.
float BezierQuartic(float p1, float p0, float p2, float p3, float p4, float t)
{
    const float p[] = {p0, p1, p2, p3, p4};
    return Sum(BezierWeights(4, t), p, 5);
}

// The count must equal the length of both arrays above.
const CEditEnumTable g_SplineTypeEnum = {kSplineTypeNames, kSplineTypeValues, 5};
const CEditKindTable g_ScalarFunctionKinds = {kScalarKindIDs, kScalarKindNames, 2, &CreateScalarFunctionParam};

// Points per segment, with shared end points between neighbouring segments. A B-spline segment
// spans two points and GetValue reads the outer neighbours separately. An unknown type gives 0,
// and GetValue then returns 0 clamped into the y range.
int GetSplineSegmentPointCount(int splineType)
{
    switch (splineType) {
    case nGST_Linear:
    case nGST_BSpline:
        return 2;
    case nGST_BezierQuadratic:
        return 3;
    case nGST_BezierCubic:
        return 4;
    case nGST_BezierQuartic:
        return 5;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- reflection accessors

struct ScalarFunctionAccess {
    // The casts rely on each descriptor table being reached only through objects of the class it
    // is registered for.
    static CGBaseScalarFunction* Self(CEditParams* p) { return static_cast<CGBaseScalarFunction*>(p); }
    static const CGBaseScalarFunction* Self(const CEditParams* p) { return static_cast<const CGBaseScalarFunction*>(p); }
    static CGSplineScalarFinction* Spline(CEditParams* p) { return static_cast<CGSplineScalarFinction*>(p); }
    static const CGSplineScalarFinction* Spline(const CEditParams* p)
    {
        return static_cast<const CGSplineScalarFinction*>(p);
    }

    static bool GetClassName(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        // An unknown kind yields an empty string rather than a null string.
        const char16_t* name = Self(p)->GetKindName();
        out.SetString(name ? name : u"");
        return true;
    }
    // A range bound beyond the other bound is ignored; the call still succeeds.
    static bool SetMinX(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        CGBaseScalarFunction* f = Self(p);
        // Equal bounds pass the test, so the range may collapse to one x; a later range change
        // then cannot rescale the points, as the old width is zero.
        if (!(in.m_fValue > f->m_fMaxX))
            f->SetXRange(in.m_fValue, f->m_fMaxX);
        return true;
    }
    static bool SetMaxX(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        CGBaseScalarFunction* f = Self(p);
        if (!(in.m_fValue < f->m_fMinX))
            f->SetXRange(f->m_fMinX, in.m_fValue);
        return true;
    }
    static bool SetMinY(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        CGBaseScalarFunction* f = Self(p);
        if (!(in.m_fValue > f->m_fMaxY))
            f->SetYRange(in.m_fValue, f->m_fMaxY);
        return true;
    }
    static bool SetMaxY(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        CGBaseScalarFunction* f = Self(p);
        if (!(in.m_fValue < f->m_fMinY))
            f->SetYRange(f->m_fMinY, in.m_fValue);
        return true;
    }
    static bool SetCashSize(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Any integer is stored; GetCacheCells clamps it when the table is built.
        Self(p)->m_nCashSize = in.m_nValue;
        Self(p)->InvalidateCache();
        return true;
    }
    // A tolerance of zero or below would never be met: refused.
    static bool SetEpsilon(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        if (!(in.m_fValue > 0.0f))
            return false;
        Self(p)->m_fIntegralEpsilon = in.m_fValue;
        Self(p)->InvalidateCache();
        return true;
    }
    static bool GetIntegralParam(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        // Reading builds the cache; the object is the editor's, not a constant.
        CGBaseScalarFunction* f = const_cast<CGBaseScalarFunction*>(Self(p));
        // Integral from minimum x to maximum x, which builds the cache on first read after an
        // edit.
        out.SetFloat(f->GetIntegral(f->m_fMaxX));
        return true;
    }
    static bool SetK(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* f = static_cast<CGLinearScalarFinction*>(p);
        // The other coefficient is read back so that only K changes.
        f->SetKB(in.m_fValue, f->GetB());
        return true;
    }
    static bool SetB(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* f = static_cast<CGLinearScalarFinction*>(p);
        f->SetKB(f->GetK(), in.m_fValue);
        return true;
    }
    static bool SetSplineType(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Spline(p)->SetSplineType(in.m_nValue);
        return true;
    }
    static bool SetLooped(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Spline(p)->SetLooped(in.m_blValue);
        return true;
    }

    // The point array: elements are (x, y, z) vectors.
    static int PointCount(const CEditParams* p) { return Spline(p)->m_nPointCount; }
    static bool GetPointElem(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGScalarPoint pt;
        // An index outside the array fails the read.
        if (!Spline(p)->GetPoint(i, pt))
            return false;
        out.SetVector3({pt.x, pt.y, pt.z});
        return true;
    }
    static bool SetPointElem(CEditParams* p, int i, const CEditParamValue& in)
    {
        CGScalarPoint pt;
        // Reading first makes an out-of-range index fail before anything is written; SetPoint then
        // pins end points to the range and refuses interior x outside the neighbours.
        if (!Spline(p)->GetPoint(i, pt))
            return false;
        pt.x = in.m_v3Value.x;
        pt.y = in.m_v3Value.y;
        pt.z = in.m_v3Value.z;
        return Spline(p)->SetPoint(i, pt);
    }
    static int AddPointElem(CEditParams* p, const CEditParamValue* value)
    {
        CGSplineScalarFinction* f = Spline(p);
        const int i = f->AddDefaultPoint();
        // A negative index means the point could not be added; without a value the default point
        // stays.
        if (i < 0 || !value)
            return i;
        // The index of the added point is returned even if SetPoint refuses the given value, in
        // which case the default point stays.
        SetPointElem(p, i, *value);
        return i;
    }
    static bool InsertPointElem(CEditParams* p, int i) { return Spline(p)->InsertPointAt(i); }
    static bool RemovePointElem(CEditParams* p, int i) { return Spline(p)->RemovePointAt(i); }
    static bool ClearPointElems(CEditParams* p)
    {
        Spline(p)->ClearPoints();
        return true;
    }
    static bool SwapPointElems(CEditParams* p, int i, int j) { return Spline(p)->SwapPoints(i, j); }
};

namespace {
// Routes the editor's array operations on the control points to the spline methods below; the last
// two slots are left empty.
constexpr CEditArrayAccess kPointArrayAccess = {
    nEPT_Vector3,
    &ScalarFunctionAccess::PointCount,
    &ScalarFunctionAccess::GetPointElem,
    &ScalarFunctionAccess::SetPointElem,
    &ScalarFunctionAccess::AddPointElem,
    &ScalarFunctionAccess::InsertPointElem,
    &ScalarFunctionAccess::RemovePointElem,
    &ScalarFunctionAccess::ClearPointElems,
    &ScalarFunctionAccess::SwapPointElems,
    nullptr,
    nullptr,
};
} // namespace

// Class ID and Integral have no setter, so the editor can only read them; the range setters go
// through SetXRange and SetYRange so points rescale with the range.
constinit const CEditParamDesc CGBaseScalarFunction::s_arrEditParams[] = {
    EditParamGroup(u"Base Scalar Function"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"Class ID", &ScalarFunctionAccess::GetClassName, nullptr),
    EditParam<&CGBaseScalarFunction::m_blNormInterval>(u"m_blNormInterval", u"Norm Interval"),
    EditParamCustom(u"m_fMinX", nEPT_Float, u"MinX", &editparam_detail::GetMember<&CGBaseScalarFunction::m_fMinX>,
                    &ScalarFunctionAccess::SetMinX),
    EditParamCustom(u"m_fMaxX", nEPT_Float, u"MaxX", &editparam_detail::GetMember<&CGBaseScalarFunction::m_fMaxX>,
                    &ScalarFunctionAccess::SetMaxX),
    EditParamCustom(u"m_fMinY", nEPT_Float, u"MinY", &editparam_detail::GetMember<&CGBaseScalarFunction::m_fMinY>,
                    &ScalarFunctionAccess::SetMinY),
    EditParamCustom(u"m_fMaxY", nEPT_Float, u"MaxY", &editparam_detail::GetMember<&CGBaseScalarFunction::m_fMaxY>,
                    &ScalarFunctionAccess::SetMaxY),
    EditParamCustom(u"m_nCashSize", nEPT_Int, u"CashSize",
                    &editparam_detail::GetMember<&CGBaseScalarFunction::m_nCashSize>, &ScalarFunctionAccess::SetCashSize),
    EditParamCustom(u"m_fIntegralEpsilon", nEPT_Float, u"Integral Epsilon",
                    &editparam_detail::GetMember<&CGBaseScalarFunction::m_fIntegralEpsilon>,
                    &ScalarFunctionAccess::SetEpsilon),
    EditParamCustom(u"m_fIntegral", nEPT_Float, u"Integral[Read Only]", &ScalarFunctionAccess::GetIntegralParam,
                    nullptr),
    QX_EDIT_GROUP_END(u"Base Scalar Function"),
};
// The base table has no parent table.
QX_DEFINE_EDIT_PARAMS(CGBaseScalarFunction, nullptr);

constinit const CEditParamDesc CGLinearScalarFinction::s_arrEditParams[] = {
    EditParamGroup(u"Linear Scalar Function"),
    EditParamCustom(u"m_fK", nEPT_Float, u"K [y = Kx + B]", &editparam_detail::GetMember<&CGLinearScalarFinction::m_fK>,
                    &ScalarFunctionAccess::SetK),
    EditParamCustom(u"m_fB", nEPT_Float, u"B [y = Kx + B]", &editparam_detail::GetMember<&CGLinearScalarFinction::m_fB>,
                    &ScalarFunctionAccess::SetB),
    QX_EDIT_GROUP_END(u"Linear Scalar Function"),
};
// Linear functions show their own group followed by the base table's entries.
QX_DEFINE_EDIT_PARAMS(CGLinearScalarFinction, &CGBaseScalarFunction::s_EditParams);

constinit const CEditParamDesc CGSplineScalarFinction::s_arrEditParams[] = {
    EditParamGroup(u"Spline Scalar Function"),
    EditParamEnumCustom(u"m_nSplineType", u"Spline Type",
                        &editparam_detail::GetIntMember<&CGSplineScalarFinction::m_nSplineType>,
                        &ScalarFunctionAccess::SetSplineType, &g_SplineTypeEnum),
    EditParamCustom(u"m_blLooped", nEPT_Bool, u"Looped", &editparam_detail::GetMember<&CGSplineScalarFinction::m_blLooped>,
                    &ScalarFunctionAccess::SetLooped),
    EditParamArray(u"m_arrPoints", u"Control Points", &kPointArrayAccess),
    QX_EDIT_GROUP_END(u"Spline Scalar Function"),
};
// Spline functions chain to the base table the same way.
QX_DEFINE_EDIT_PARAMS(CGSplineScalarFinction, &CGBaseScalarFunction::s_EditParams);

// ---------------------------------------------------------------- base

CGBaseScalarFunction::~CGBaseScalarFunction() { FreeCache(); }

const char16_t* CGBaseScalarFunction::GetKindName() const
{
    // Any other kind value yields null instead of indexing past the name table.
    return (m_nKind == nSFK_Spline || m_nKind == nSFK_Linear) ? kScalarKindNames[m_nKind] : nullptr;
}

// The base function is zero everywhere; the derived kinds supply their own GetValue.
float CGBaseScalarFunction::GetValue(float) const { return 0.0f; }

CGVector2 CGBaseScalarFunction::GetTangent(float x) const
{
    // Forward difference over a step of 0.1, normalized; a flat function gives (0.1, 0), which
    // becomes (1, 0).
    CGVector2 t{0.1f, GetValue(x + 0.1f) - GetValue(x)};
    Vec2Normalize(t);
    return t;
}

// The base class holds no points, so every index fails.
bool CGBaseScalarFunction::GetPoint(int, CGScalarPoint&) const { return false; }

bool CGBaseScalarFunction::SetPoint(int, const CGScalarPoint&)
{
    // The cache is dropped even though nothing was stored.
    m_blCacheValid = false;
    return false;
}

void CGBaseScalarFunction::SetXRange(float a, float b)
{
    const float oldMin = m_fMinX;
    const float oldMax = m_fMaxX;
    m_fMinX = a;
    // A maximum below the minimum collapses the range to the minimum.
    m_fMaxX = b > a ? b : a;
    // Points are mapped from the old range to the new; old [0, 10] to new [0, 20] moves a point at
    // x = 5 to 10.
    RescaleX(oldMin, oldMax, a, m_fMaxX);
    m_blCacheValid = false;
}

void CGBaseScalarFunction::SetYRange(float a, float b)
{
    const float oldMin = m_fMinY;
    const float oldMax = m_fMaxY;
    m_fMinY = a;
    m_fMaxY = b > a ? b : a;
    RescaleY(oldMin, oldMax, a, m_fMaxY);
    m_blCacheValid = false;
}

// Generic rescale through GetPoint and SetPoint; the spline kind overrides it with direct writes,
// since SetPoint pins ends and refuses out-of-order interior points.
void CGBaseScalarFunction::RescaleX(float a, float b, float c, float d)
{
    // With a zero-width old range there is no proportion to keep, so points stay put.
    if (b - a == 0.0f)
        return;
    CGScalarPoint p;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (GetPoint(i, p)) {
            // a..b is the old range and c..d the new one; the point keeps its fraction of the way
            // across.
            p.x = c + (p.x - a) / (b - a) * (d - c);
            SetPoint(i, p);
        }
    }
}

void CGBaseScalarFunction::RescaleY(float a, float b, float c, float d)
{
    if (b - a == 0.0f)
        return;
    CGScalarPoint p;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (GetPoint(i, p)) {
            p.y = c + (p.y - a) / (b - a) * (d - c);
            SetPoint(i, p);
        }
    }
}

// Trapezoid rule refined by halving: each round adds only the new midpoints, s = t / 2 + h * sum.
// It stops when two rounds differ by at most epsilon or after kMaxHalvings rounds. Example: f(x) =
// x on [0, 2] starts at t = 2, the first halving adds f(1) = 1 and gives s = 2, the difference is
// 0, and it returns 2. Reversed bounds negate the result.
float CGBaseScalarFunction::Integrate(float a, float b, float epsilon) const
{
    // A tolerance that can never be met is refused rather than looped on.
    if (!(epsilon > 0.0f))
        return 0.0f;
    float lo = a;
    float hi = b;
    const bool swapped = lo > hi;
    if (swapped) {
        lo = b;
        hi = a;
    }
    // A non-finite first trapezoid skips the loop, and that value is returned as is.
    float h = hi - lo;
    float t = (GetValue(lo) + GetValue(hi)) / 2.0f * h;
    float s = t;
    // m is the number of intervals before this halving, so the midpoints are lo + (2i + 1) * h for
    // i below m.
    int m = 1;
    // A sum that is no longer finite never meets the tolerance and never
    // becomes finite again: it is answered at once instead of halved on.
    for (int halving = 0; halving < kMaxHalvings && std::isfinite(t); ++halving) {
        h /= 2.0f;
        float sum = 0.0f;
        for (int i = 0; i < m; ++i)
            sum += GetValue(lo + static_cast<float>(2 * i + 1) * h);
        s = t / 2.0f + h * sum;
        m *= 2;
        if (std::fabs(t - s) <= epsilon)
            break;
        t = s;
    }
    return swapped ? -s : s;
}

int CGBaseScalarFunction::GetCacheCells() const
{
    // A zero or negative size means no table; larger sizes are capped at kMaxCacheCells.
    if (m_nCashSize <= 0)
        return 0;
    return m_nCashSize < kMaxCacheCells ? m_nCashSize : kMaxCacheCells;
}

void CGBaseScalarFunction::FreeCache()
{
    delete[] m_pCache;
    m_pCache = nullptr;
    m_nCacheCount = 0;
    m_nCacheCapacity = 0;
}

bool CGBaseScalarFunction::AppendCache(float v)
{
    // Refuses writes past the allocated cells instead of overrunning the block.
    if (m_nCacheCount >= m_nCacheCapacity)
        return false;
    m_pCache[m_nCacheCount++] = v;
    return true;
}

void CGBaseScalarFunction::RebuildIntegralCache()
{
    // The old table goes first, so a failed allocation below leaves an empty table rather than a
    // stale one.
    FreeCache();
    const int cells = GetCacheCells();
    if (cells > 0) {
        // On allocation failure the count stays zero, and lookups fall back to integrating
        // directly.
        m_pCache = new (std::nothrow) float[cells];
        if (m_pCache) {
            m_nCacheCapacity = cells;
            const float w = (m_fMaxX - m_fMinX) / static_cast<float>(cells);
            // Each cell gets an equal share of the tolerance, so the shares add up to the whole
            // epsilon.
            const float eps = m_fIntegralEpsilon / static_cast<float>(cells);
            float sum = 0.0f;
            // Entry k - 1 holds the integral from minimum x to the end of cell k; for [0, 10] and
            // 5 cells the entries cover up to 2, 4, 6, 8 and 10.
            for (int k = 1; k <= cells; ++k) {
                sum += Integrate(m_fMinX + static_cast<float>(k - 1) * w, m_fMinX + static_cast<float>(k) * w, eps);
                AppendCache(sum);
            }
        }
    }
    // Marked valid even without cells, so reads do not rebuild on every call.
    m_blCacheValid = true;
}

float CGBaseScalarFunction::GetCachedIntegral(float x)
{
    if (!m_blCacheValid)
        RebuildIntegralCache();
    if (x < m_fMinX)
        return 0.0f;
    // At maximum x, within 0.00001, and beyond it, the answer is the whole-range integral; nothing
    // past the range is added.
    if (x > m_fMaxX || std::fabs(x - m_fMaxX) <= 0.00001f)
        return GetWholeIntegral();
    const int cells = GetCacheCells();
    // Without cells the whole stretch is integrated at once.
    if (cells <= 0 || m_nCacheCount == 0)
        return Integrate(m_fMinX, x, m_fIntegralEpsilon);
    const float w = (m_fMaxX - m_fMinX) / static_cast<float>(cells);
    // q is the position in cells. For [0, 10], 5 cells and x = 5: q = 2.5 and f = 2, so the answer
    // is entry 1 (0 to 4) plus the integral from 4 to 5.
    const float q = (x - m_fMinX) / w;
    // A NaN q or one past the table gives 0 instead of an index outside it.
    if (!(q >= 0.0f) || q >= static_cast<float>(cells) + 1.0f)
        return 0.0f;
    const int f = static_cast<int>(q);
    if (f >= 1 && f - 1 >= m_nCacheCount)
        return 0.0f;
    const float before = f >= 1 ? m_pCache[f - 1] : 0.0f;
    return before + Integrate(m_fMinX + static_cast<float>(f) * w, x, m_fIntegralEpsilon);
}

float CGBaseScalarFunction::GetWholeIntegral()
{
    if (!m_blCacheValid)
        RebuildIntegralCache();
    // Without cells there is no last entry to answer with.
    if (m_nCacheCount == 0)
        return Integrate(m_fMinX, m_fMaxX, m_fIntegralEpsilon);
    // The last entry already holds the integral over the whole range.
    return m_pCache[m_nCacheCount - 1];
}

// The base answer comes entirely from the cache; the spline and linear kinds override it.
float CGBaseScalarFunction::GetIntegral(float x) { return GetCachedIntegral(x); }

bool CGBaseScalarFunction::Serialize(CGRecord& r)
{
    // The kind leads the record; a reader has taken it before the object existed.
    if (r.IsWriting())
        r.Int32(m_nKind);
    // The same code reads and writes, so the fields below must keep this order in both directions.
    AnyVersionWord(r, 1);
    r.Bool8(m_blNormInterval);
    r.Float(m_fMinX);
    r.Float(m_fMaxX);
    r.Float(m_fMinY);
    r.Float(m_fMaxY);
    r.Float(m_fIntegralEpsilon);
    r.Int32(m_nCashSize);
    // The integral table is not stored; it is rebuilt from the loaded fields on first use.
    if (r.IsReading())
        m_blCacheValid = false;
    return r.Ok();
}

CEditParams* CGBaseScalarFunction::QueryInterface(int id)
{
    // Both interfaces are served by the same object; the added reference belongs to the caller.
    if (id != nEIID_EditParams && id != nEIID_ScalarFunction)
        return nullptr;
    AddRef();
    return this;
}

// ---------------------------------------------------------------- spline

CGSplineScalarFinction::~CGSplineScalarFinction() { delete[] m_pPoints; }

CGScalarPoint CGSplineScalarFinction::PointOrZero(int index) const
{
    // Neighbours before the first or after the last point read as a zero point, which is how
    // segments at either end get their missing controls.
    return (index >= 0 && index < m_nPointCount) ? m_pPoints[index] : CGScalarPoint{};
}

bool CGSplineScalarFinction::Reserve(int n)
{
    // Grows to exactly n and copies the live points; on allocation failure the old array and count
    // are left untouched.
    if (n <= m_nPointCapacity)
        return true;
    auto* block = new (std::nothrow) CGScalarPoint[n];
    if (!block)
        return false;
    for (int i = 0; i < m_nPointCount; ++i)
        block[i] = m_pPoints[i];
    delete[] m_pPoints;
    m_pPoints = block;
    m_nPointCapacity = n;
    return true;
}

bool CGSplineScalarFinction::InsertRaw(int index, const CGScalarPoint& p)
{
    if (index < 0 || index > m_nPointCount)
        return false;
    // Storage grows by eight points at a time.
    if (m_nPointCount >= m_nPointCapacity && !Reserve(m_nPointCapacity + 8))
        return false;
    // The tail moves up one place from the end so nothing is overwritten; x order is not checked
    // here and is left to the callers.
    for (int i = m_nPointCount; i > index; --i)
        m_pPoints[i] = m_pPoints[i - 1];
    m_pPoints[index] = p;
    ++m_nPointCount;
    InvalidateCache();
    return true;
}

bool CGSplineScalarFinction::AppendPoint(const CGScalarPoint& point) { return InsertRaw(m_nPointCount, point); }

bool CGSplineScalarFinction::GetPoint(int index, CGScalarPoint& out) const
{
    if (index < 0 || index >= m_nPointCount)
        return false;
    out = m_pPoints[index];
    return true;
}

bool CGSplineScalarFinction::SetPoint(int index, const CGScalarPoint& point)
{
    // The cache is dropped before the checks, so even a refused write invalidates it.
    InvalidateCache();
    if (index < 0 || index >= m_nPointCount)
        return false;
    CGScalarPoint p = point;
    // The first and last points always sit at the range ends whatever x is given; with points at
    // 0, 5, 10, moving index 1 to x = 10 is refused.
    if (index == 0) {
        p.x = m_fMinX;
    } else if (index == m_nPointCount - 1) {
        p.x = m_fMaxX;
    } else if (!(m_pPoints[index - 1].x < p.x && p.x < m_pPoints[index + 1].x)) {
        return false;
    }
    m_pPoints[index] = p;
    return true;
}

// Keeps the invariant that the first point lies at minimum x and the last at maximum x; a single
// point is pinned to minimum x only.
void CGSplineScalarFinction::RepinEnds()
{
    if (m_nPointCount > 0) {
        m_pPoints[0].x = m_fMinX;
        if (m_nPointCount > 1)
            m_pPoints[m_nPointCount - 1].x = m_fMaxX;
    }
    InvalidateCache();
}

int CGSplineScalarFinction::AddDefaultPoint()
{
    CGScalarPoint p;
    p.y = (m_fMinY + m_fMaxY) / 2.0f;
    // The first point goes to minimum x and the second to maximum x; the second copies the first's
    // y, so two points give a flat line. Both default to the middle of the y range.
    if (m_nPointCount < 2) {
        p.x = m_nPointCount == 0 ? m_fMinX : m_fMaxX;
        if (m_nPointCount == 1)
            p.y = m_pPoints[0].y;
        if (!AppendPoint(p))
            return -1;
        RepinEnds();
        return m_nPointCount - 1;
    }
    // Later points draw a random x in the range and are stored at the end
    // through SetPoint, which pins the new last point to maximum x; the old
    // last point stays there too until the author moves one of them.
    p.x = m_fMinX + (m_fMaxX - m_fMinX) * static_cast<float>(Random()) / 32768.0f;
    if (!AppendPoint(p))
        return -1;
    const int last = m_nPointCount - 1;
    SetPoint(last, p);
    return last;
}

bool CGSplineScalarFinction::InsertPointAt(int index)
{
    if (index < 0 || index > m_nPointCount)
        return false;
    // Inserting at the end is the same as adding a point.
    if (index == m_nPointCount)
        return AddDefaultPoint() >= 0;
    CGScalarPoint p;
    p.y = (m_fMinY + m_fMaxY) / 2.0f;
    if (index == 0) {
        // The new first point takes the range's start; the old one moves inside.
        if (m_nPointCount >= 2 && !(m_fMinX < m_pPoints[1].x))
            return false;
        p.x = m_fMinX;
        if (!InsertRaw(0, p))
            return false;
        // With points at 0 and 10, inserting at 0 gives 0, 0, 10, and the old first point moves to
        // 5.
        if (m_nPointCount > 2)
            m_pPoints[1].x = (m_pPoints[0].x + m_pPoints[2].x) / 2.0f;
        RepinEnds();
        return true;
    }
    // An interior point goes halfway between its neighbours; neighbours sharing one x leave no
    // room, and the insert is refused.
    p.x = (m_pPoints[index - 1].x + m_pPoints[index].x) / 2.0f;
    if (!(m_pPoints[index - 1].x < p.x && p.x < m_pPoints[index].x))
        return false;
    return InsertRaw(index, p);
}

bool CGSplineScalarFinction::RemovePointAt(int index)
{
    if (index < 0 || index >= m_nPointCount)
        return false;
    for (int i = index; i + 1 < m_nPointCount; ++i)
        m_pPoints[i] = m_pPoints[i + 1];
    --m_nPointCount;
    // Removing an end point moves the new first or last point onto the range end.
    RepinEnds();
    return true;
}

void CGSplineScalarFinction::ClearPoints()
{
    // Unlike RemovePointAt, this also frees the storage.
    delete[] m_pPoints;
    m_pPoints = nullptr;
    m_nPointCount = 0;
    m_nPointCapacity = 0;
    InvalidateCache();
}

bool CGSplineScalarFinction::SwapPoints(int i, int j)
{
    if (i < 0 || j < 0 || i >= m_nPointCount || j >= m_nPointCount)
        return false;
    // The x positions stay where they are so that x keeps increasing; the
    // values travel.
    CGScalarPoint a = m_pPoints[i];
    CGScalarPoint b = m_pPoints[j];
    std::swap(a.x, b.x);
    m_pPoints[i] = b;
    m_pPoints[j] = a;
    InvalidateCache();
    return true;
}

float CGSplineScalarFinction::GetValue(float x) const
{
    if (x < m_fMinX)
        return 0.0f;
    // Past maximum x a looped function wraps by whole range widths, so with range [0, 4] x = 9
    // becomes 9 - 4 * 2 = 1; otherwise it is 0.
    if (x > m_fMaxX) {
        const float r = m_fMaxX - m_fMinX;
        if (!m_blLooped || !(r > 0.0f))
            return 0.0f;
        x = x - r * std::trunc(x / r);
    }
    float v = 0.0f;
    const int n = GetSplineSegmentPointCount(m_nSplineType);
    if (n > 0) {
        // The segment start comes from FindSegmentStart, with the predicate that a point's x lies
        // below x; the segment covers n points from lo.
        const int lo = FindSegmentStart(m_nPointCount - 1, n - 1, [&](int i) { return m_pPoints[i].x < x; });
        const CGScalarPoint p0 = PointOrZero(lo);
        if (m_nSplineType == nGST_Linear) {
            const CGScalarPoint p1 = PointOrZero(lo + 1);
            const float t = SegmentParam(x, p0.x, p1.x);
            v = (1.0f - t) * p0.y + t * p1.y;
        } else if (m_nSplineType == nGST_BSpline) {
            // B-spline: t runs across lo to lo + 1, while the y of lo - 1 and lo + 2 shape the
            // curve; only y is used, with x and z set to zero.
            const float t = SegmentParam(x, p0.x, PointOrZero(lo + 1).x);
            const CGVector3 pt = CubicBSplinePoint({0.0f, PointOrZero(lo - 1).y, 0.0f}, {0.0f, p0.y, 0.0f},
                                                   {0.0f, PointOrZero(lo + 1).y, 0.0f},
                                                   {0.0f, PointOrZero(lo + 2).y, 0.0f}, t);
            v = pt.y;
        } else {
            float ys[5];
            for (int k = 0; k < n; ++k)
                ys[k] = PointOrZero(lo + k).y;
            // Bezier kinds take n consecutive y values as controls, and t runs over the whole span
            // from lo to lo + n - 1.
            const float t = SegmentParam(x, p0.x, PointOrZero(lo + n - 1).x);
            v = Bernstein(ys, n, t);
        }
    }
    // Every result is clamped into the y range, including the 0 from an unknown spline type.
    if (v < m_fMinY)
        v = m_fMinY;
    if (v > m_fMaxY)
        v = m_fMaxY;
    return v;
}

float CGSplineScalarFinction::Integrate(float a, float b, float epsilon) const
{
    // Only straight segments are integrated exactly here; the epsilon is not used for them.
    if (m_nSplineType != nGST_Linear)
        return CGBaseScalarFunction::Integrate(a, b, epsilon);
    // Straight segments integrate exactly as trapezoids.
    float lo = a;
    float hi = b;
    const bool swapped = lo > hi;
    if (swapped) {
        lo = b;
        hi = a;
    }
    // first is the first point strictly right of lo, and last the last point strictly left of hi.
    int first = 0;
    while (first < m_nPointCount && !(m_pPoints[first].x > lo))
        ++first;
    int last = m_nPointCount - 1;
    while (last >= 0 && !(m_pPoints[last].x < hi))
        --last;
    float sum;
    if (first >= m_nPointCount || last < 0 || first > last) {
        // No point lies strictly inside the interval, so one trapezoid from lo to hi covers it.
        sum = (hi - lo) * (GetValue(lo) + GetValue(hi)) / 2.0f;
    } else {
        const CGScalarPoint& pf = m_pPoints[first];
        const CGScalarPoint& pl = m_pPoints[last];
        // Example: points (0,0), (2,2), (4,0) from 1 to 3: first = last = 1, the left part is 1 *
        // (1 + 2) / 2 = 1.5, the right part is also 1.5, and the sum is 3.
        sum = (pf.x - lo) * (GetValue(lo) + pf.y) / 2.0f;
        for (int k = first; k < last; ++k) {
            const CGScalarPoint& p0 = m_pPoints[k];
            const CGScalarPoint& p1 = m_pPoints[k + 1];
            sum += (p1.x - p0.x) * (p0.y + p1.y) / 2.0f;
        }
        sum += (hi - pl.x) * (pl.y + GetValue(hi)) / 2.0f;
    }
    return swapped ? -sum : sum;
}

void CGSplineScalarFinction::RebuildIntegralCache()
{
    FreeCache();
    // Linear splines need no table, as Integrate is exact; other types build the base table, which
    // frees again harmlessly.
    if (m_nSplineType != nGST_Linear)
        CGBaseScalarFunction::RebuildIntegralCache();
    m_blCacheValid = true;
}

float CGSplineScalarFinction::GetIntegral(float x)
{
    const float r = m_fMaxX - m_fMinX;
    // A looped function splits x into whole turns plus a remainder: with range width 4, x = 9
    // gives 2 turns and x = 1, so the result is twice the full-range integral plus the integral up
    // to 1.
    const bool looped = m_blLooped && r > 0.0f;
    float turns = 0.0f;
    if (looped) {
        turns = std::trunc(x / r);
        x = x - r * turns;
    }
    float part;
    if (m_nSplineType == nGST_Linear) {
        // A linear spline has no table, so only the valid flag is refreshed here.
        if (!m_blCacheValid)
            RebuildIntegralCache();
        part = Integrate(m_fMinX, x, m_fIntegralEpsilon);
    } else {
        part = GetCachedIntegral(x);
    }
    if (!looped)
        return part;
    const float period =
        m_nSplineType == nGST_Linear ? Integrate(m_fMinX, m_fMaxX, m_fIntegralEpsilon) : GetWholeIntegral();
    return turns * period + part;
}

void CGSplineScalarFinction::RescaleX(float a, float b, float c, float d)
{
    if (b - a == 0.0f)
        return;
    // Points are written directly, bypassing SetPoint, which would pin the ends and refuse
    // interior points mid-rescale.
    for (int i = 0; i < m_nPointCount; ++i)
        m_pPoints[i].x = c + (m_pPoints[i].x - a) / (b - a) * (d - c);
    InvalidateCache();
}

void CGSplineScalarFinction::RescaleY(float a, float b, float c, float d)
{
    if (b - a == 0.0f)
        return;
    for (int i = 0; i < m_nPointCount; ++i)
        m_pPoints[i].y = c + (m_pPoints[i].y - a) / (b - a) * (d - c);
    InvalidateCache();
}

bool CGSplineScalarFinction::Serialize(CGRecord& r)
{
    // The base fields come first, including the leading kind when writing.
    if (!CGBaseScalarFunction::Serialize(r))
        return false;
    AnyVersionWord(r, 1);
    r.Int32(m_nSplineType);
    r.Bool8(m_blLooped);
    int32_t count = m_nPointCount;
    if (!r.Count(count, sizeof(CGScalarPoint)))
        return false;
    // The points go as one block, as they lie in memory.
    if (r.IsWriting())
        return count == 0 || r.Bytes(m_pPoints, static_cast<uint32_t>(count) * sizeof(CGScalarPoint));
    // Reading replaces the existing points; a read that fails below leaves the function with no
    // points.
    ClearPoints();
    if (count > 0) {
        if (!Reserve(count))
            return r.Fail();
        if (!r.Bytes(m_pPoints, static_cast<uint32_t>(count) * sizeof(CGScalarPoint)))
            return false;
        if (!ArePointsUsable(m_pPoints, count))
            return r.Fail();
        // The count is set only after the bytes pass ArePointsUsable, so rejected data never
        // becomes visible as points.
        m_nPointCount = count;
    }
    InvalidateCache();
    return true;
}

// ---------------------------------------------------------------- linear

float CGLinearScalarFinction::GetIntegral(float x)
{
    // One trapezoid from minimum x to x using GetValue at both ends; for a straight line this is
    // exact, and x below minimum gives a negative area.
    return (GetValue(m_fMinX) + GetValue(x)) / 2.0f * (x - m_fMinX);
}

bool CGLinearScalarFinction::Serialize(CGRecord& r)
{
    if (!CGBaseScalarFunction::Serialize(r))
        return false;
    // K and B follow the base fields; the result reports whether the record is still sound after
    // B.
    AnyVersionWord(r, 1);
    r.Float(m_fK);
    return r.Float(m_fB);
}

// ---------------------------------------------------------------- factory

IGScalarFunction* CreateScalarFunction(int kind)
{
    // Returns null for an unknown kind or a failed allocation.
    switch (kind) {
    case nSFK_Spline:
        return new (std::nothrow) CGSplineScalarFinction();
    case nSFK_Linear:
        return new (std::nothrow) CGLinearScalarFinction();
    default:
        return nullptr;
    }
}

// Base Serialize does not read the kind, so the record must be read through here, where the
// factory receives the kind before the object reads its own fields.
IGScalarFunction* ReadScalarFunction(CGRecord& r) { return ReadKindAndRecord(r, &CreateScalarFunction); }

} // namespace QX20
