#pragma once
// Curves y = f(x) on [minimum x, maximum x] with a cached integral, so that an
// object moving along a path can turn elapsed time into travelled distance.
// Two kinds: control points joined by one of five spline types, and y = Kx + B.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"

namespace QX20 {

class CGRecord;

// The spline types shared by the scalar and the vector curves.
enum EGSplineType : int32_t {
    nGST_Linear = 0,
    nGST_BezierQuadratic = 1,
    nGST_BezierCubic = 2,
    nGST_BezierQuartic = 3,
    nGST_BSpline = 4,
};

// Points per segment of a spline type: 2 (linear, B-spline), 3, 4, 5 (Bezier);
// 0 for an unknown type.
int GetSplineSegmentPointCount(int splineType);

// The weight of control value k in a Bezier segment of the given degree
// (0-4) at t: binomial(degree, k) (1 - t)^(degree - k) t^k.
float BernsteinWeight(int degree, int k, float t);

// The start of the segment holding a place, among segment starts 0, step,
// 2 step ... up to hi (step > 0): bisects them, keyBefore(i) telling whether
// key i lies before the place. Shared by curves that keep keys in order.
template <class KeyBefore>
int FindSegmentStart(int hi, int step, KeyBefore keyBefore)
{
    int lo = 0;
    while (hi - lo > step) {
        int mid = (lo + hi) / 2 / step * step;
        if (mid == lo)
            mid = lo + step;
        if (keyBefore(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The Bezier curves of degree 1 to 4 in Bernstein form: P0 at t = 0, the
// last point at t = 1, the inner points only approached. Single precision,
// u = 1 - t once, each product rounded to a float before the sum. The
// parameter orders are the callers' (movie controllers, the map) and differ
// from form to form on purpose; the vector forms also answer out.
CGVector3& LerpVec3(const CGVector3& p1, const CGVector3& p0, CGVector3& out, float t);
CGVector3& BezierQuadraticVec3(const CGVector3& p2, const CGVector3& p1, const CGVector3& p0, CGVector3& out, float t);
CGVector3& BezierCubicVec3(const CGVector3& p3, const CGVector3& p2, const CGVector3& p1, const CGVector3& p0,
                           CGVector3& out, float t);
CGVector3& BezierQuarticVec3(const CGVector3& p4, const CGVector3& p3, const CGVector3& p2, const CGVector3& p1,
                             CGVector3& out, const CGVector3& p0, float t);
float BezierQuadratic(float p1, float p0, float p2, float t);
float BezierCubic(float p1, float p0, float p2, float p3, float t);
float BezierQuartic(float p1, float p0, float p2, float p3, float p4, float t);

// The spline type names as the editor lists them (five entries, values 0-4).
extern const CEditEnumTable g_SplineTypeEnum;

enum EGScalarFunctionKind : int32_t {
    nSFK_Spline = 0,
    nSFK_Linear = 1,
};

// A control point: only x and y take part in evaluation; z and the three
// further floats are carried through records unchanged.
struct CGScalarPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float extra[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(CGScalarPoint) == 24, "a point is six floats in the record");

class IGScalarFunction : public CEditParams {
public:
    virtual float GetValue(float x) const = 0;
    // The integral from minimum x to x (built on the lazily rebuilt cache).
    virtual float GetIntegral(float x) = 0;
    // Unit vector of (0.1, f(x + 0.1) - f(x)).
    virtual CGVector2 GetTangent(float x) const = 0;
    virtual int GetPointCount() const = 0;
    virtual bool GetPoint(int index, CGScalarPoint& out) const = 0;
    virtual bool SetPoint(int index, const CGScalarPoint& point) = 0;
    virtual void GetXRange(float& min, float& max) const = 0;
    virtual void GetYRange(float& min, float& max) const = 0;
    virtual void SetXRange(float a, float b) = 0;
    virtual void SetYRange(float a, float b) = 0;
    // Both directions of the record: writing starts with the kind, reading
    // after it (ReadScalarFunction takes the kind). Reading leaves the cache
    // invalid.
    virtual bool Serialize(CGRecord& r) = 0;
    virtual float Integrate(float a, float b, float epsilon) const = 0;
    virtual void RebuildIntegralCache() = 0;
    virtual void RescaleX(float a, float b, float c, float d) = 0;
    virtual void RescaleY(float a, float b, float c, float d) = 0;
};

class CGBaseScalarFunction : public IGScalarFunction {
public:
    ~CGBaseScalarFunction() override;

    int GetKind() const { return m_nKind; }
    // "Spline" or "Linear"; null in the bare base.
    const char16_t* GetKindName() const;

    float GetValue(float x) const override;
    float GetIntegral(float x) override;
    CGVector2 GetTangent(float x) const override;
    int GetPointCount() const override { return 0; }
    bool GetPoint(int index, CGScalarPoint& out) const override;
    bool SetPoint(int index, const CGScalarPoint& point) override;
    void GetXRange(float& min, float& max) const override { min = m_fMinX; max = m_fMaxX; }
    void GetYRange(float& min, float& max) const override { min = m_fMinY; max = m_fMaxY; }
    void SetXRange(float a, float b) override;
    void SetYRange(float a, float b) override;
    // Each kind moves the base part first, then its own.
    bool Serialize(CGRecord& r) override;
    float Integrate(float a, float b, float epsilon) const override;
    void RebuildIntegralCache() override;
    void RescaleX(float a, float b, float c, float d) override;
    void RescaleY(float a, float b, float c, float d) override;

    CEditParams* QueryInterface(int id) override;

    bool IsCacheValid() const { return m_blCacheValid; }
    int GetCacheCount() const { return m_nCacheCount; }
    // Entry k: the integral from minimum x to minimum x + (k + 1) x cell width.
    float GetCacheEntry(int k) const { return (k >= 0 && k < m_nCacheCount) ? m_pCache[k] : 0.0f; }
    void InvalidateCache() { m_blCacheValid = false; }

    // The halvings Integrate makes at most: beyond them float sums stop
    // improving. A sum that is not finite ends the halving at once.
    static constexpr int kMaxHalvings = 16;
    // The cache cells used at most, whatever m_nCashSize a file holds: each cell
    // may take a full integration, so this bounds the work of one rebuild.
    static constexpr int kMaxCacheCells = 1024;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGBaseScalarFunction(int kind) : m_nKind(kind) {}

    int GetCacheCells() const;
    void FreeCache();
    bool AppendCache(float v);
    // The integral over the whole range: the last cache entry.
    float GetWholeIntegral();
    // The base part of GetIntegral: cache lookup plus one short integration.
    float GetCachedIntegral(float x);

    int32_t m_nKind = -1;
    bool m_blNormInterval = false;
    float m_fMinX = 0.0f;
    float m_fMaxX = 1.0f;
    float m_fMinY = 0.0f;
    float m_fMaxY = 1.0f;
    bool m_blCacheValid = false;
    float m_fIntegralEpsilon = 0.1f;
    int32_t m_nCashSize = 10;

private:
    friend struct ScalarFunctionAccess;
    float* m_pCache = nullptr;
    int m_nCacheCount = 0;
    int m_nCacheCapacity = 0;
};

class CGSplineScalarFinction : public CGBaseScalarFunction {
public:
    CGSplineScalarFinction() : CGBaseScalarFunction(nSFK_Spline) {}
    ~CGSplineScalarFinction() override;

    int GetClassID() const override { return 1540; }

    float GetValue(float x) const override;
    float GetIntegral(float x) override;
    int GetPointCount() const override { return m_nPointCount; }
    bool GetPoint(int index, CGScalarPoint& out) const override;
    bool SetPoint(int index, const CGScalarPoint& point) override;
    // Reading refuses points that are not finite or not in x order.
    bool Serialize(CGRecord& r) override;
    float Integrate(float a, float b, float epsilon) const override;
    void RebuildIntegralCache() override;
    void RescaleX(float a, float b, float c, float d) override;
    void RescaleY(float a, float b, float c, float d) override;

    int GetSplineType() const { return m_nSplineType; }
    void SetSplineType(int type) { m_nSplineType = type; InvalidateCache(); }
    bool IsLooped() const { return m_blLooped; }
    void SetLooped(bool looped) { m_blLooped = looped; InvalidateCache(); }

    // Appends a point as it stands (no pinning): builders and readers fill the
    // array in x order this way.
    bool AppendPoint(const CGScalarPoint& point);
    // Editor operations on the point array; each keeps x in order and the end
    // points pinned to the range. Adding puts the first point on minimum x,
    // the second on maximum x and every later one at the end, pinned to
    // maximum x by SetPoint; it answers the new point's index.
    int AddDefaultPoint();
    bool InsertPointAt(int index);
    bool RemovePointAt(int index);
    void ClearPoints();
    bool SwapPoints(int i, int j);

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct ScalarFunctionAccess;
    // The point at index, all zeros when it does not exist.
    CGScalarPoint PointOrZero(int index) const;
    bool Reserve(int n);
    bool InsertRaw(int index, const CGScalarPoint& p);
    void RepinEnds();

    int32_t m_nSplineType = nGST_Linear;
    bool m_blLooped = false;
    CGScalarPoint* m_pPoints = nullptr;
    int m_nPointCount = 0;
    int m_nPointCapacity = 0;
};

class CGLinearScalarFinction : public CGBaseScalarFunction {
public:
    CGLinearScalarFinction() : CGBaseScalarFunction(nSFK_Linear) {}

    int GetClassID() const override { return 1541; }

    float GetValue(float x) const override { return m_fK * x + m_fB; }
    float GetIntegral(float x) override;
    bool Serialize(CGRecord& r) override;

    float GetK() const { return m_fK; }
    float GetB() const { return m_fB; }
    void SetKB(float k, float b) { m_fK = k; m_fB = b; InvalidateCache(); }

    QX_DECLARE_EDIT_PARAMS();

private:
    float m_fK = 1.0f;
    float m_fB = 0.0f;
};

// A new function (count 1) of kind 0 (spline) or 1 (linear); null otherwise.
IGScalarFunction* CreateScalarFunction(int kind);
// Reads the kind and the record; null when the kind is unknown or the record
// cannot be read (which fails the record).
IGScalarFunction* ReadScalarFunction(CGRecord& r);
// The editor's kind list: choice i is kind i, "Spline" and "Linear".
extern const CEditKindTable g_ScalarFunctionKinds;

} // namespace QX20
