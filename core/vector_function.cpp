/*
 * Maps a distance along a path to a 3-D point, for a circle and for a spline of keys, and exposes
 * both to the editor's reflection tables, to records and to a factory keyed by kind. Each function
 * caches its length behind m_blLengthValid; GetLength recomputes it on demand. On a spline,
 * UpdateLength also stamps each segment-start key with its start distance (m_fKeyTime) and its
 * measured length (m_fSegLength). Locate and GetPoint search those stamps, so GetPoint calls
 * GetLength before locating. Markers are counted objects kept in ascending distance order; keys
 * are counted objects kept in path order.
 */
#include "core/vector_function.h"

#include <cmath>
#include <new>

#include "core/color_line.h"
#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

constexpr const char16_t* kVectorKindNames[] = {u"Circle", u"Spline"};
constexpr int32_t kVectorKindIDs[] = {0, 1};

// Adapts the factory to the kind table's creator signature; an unknown kind yields null.
CEditParams* CreateVectorFunctionParam(int32_t kind) { return CreateVectorFunction(kind); }

using Marker = CGBaseVectorFunction::CGVFMarker;

// Sign of a.length - b.length; the slots hold marker pointers.
int CompareMarkers(const void* keySlot, const void* itemSlot)
{
    const auto* a = *static_cast<const Marker* const*>(keySlot);
    const auto* b = *static_cast<const Marker* const*>(itemSlot);
    // A null slot compares equal to anything, so it never moves the order.
    if (!a || !b)
        return 0;
    const float d = a->m_fLength - b->m_fLength;
    return d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
}

float Distance(const CGVector3& a, const CGVector3& b) { return (b - a).Length(); }

// The Bernstein polynomial of degree (n - 1) of the points at t, per coordinate.
CGVector3 BernsteinPoint(const CGVector3* p, int n, float t)
{
    // Sums p[k] weighted by the Bernstein basis of degree n - 1. With n = 2 this is the straight
    // blend p0 (1 - t) + p1 t.
    CGVector3 sum;
    for (int k = 0; k < n; ++k)
        sum += p[k] * BernsteinWeight(n - 1, k, t);
    return sum;
}

} // namespace

// Pairs each kind ID with its display name at the same index; the two arrays must stay the same
// length as the count given here.
const CEditKindTable g_VectorFunctionKinds = {kVectorKindIDs, kVectorKindNames, 2, &CreateVectorFunctionParam};

// ---------------------------------------------------------------- reflection accessors

struct VectorFunctionAccess {
    static CGBaseVectorFunction* Self(CEditParams* p) { return static_cast<CGBaseVectorFunction*>(p); }
    static const CGBaseVectorFunction* Self(const CEditParams* p) { return static_cast<const CGBaseVectorFunction*>(p); }
    static CGSplineVectorFunction* Spline(CEditParams* p) { return static_cast<CGSplineVectorFunction*>(p); }
    static const CGSplineVectorFunction* Spline(const CEditParams* p)
    {
        return static_cast<const CGSplineVectorFunction*>(p);
    }

    static bool GetClassName(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        const char16_t* name = Self(p)->GetKindName();
        out.SetString(name ? name : u"");
        return true;
    }
    static bool SetClosed(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Self(p)->SetClosed(in.m_blValue);
        return true;
    }
    static bool SetEpsilon(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Self(p)->SetEpsilon(in.m_fValue);
        return true;
    }
    static bool GetLengthParam(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        // Reading may measure the path; the object is the editor's, not a constant.
        out.SetFloat(const_cast<CGBaseVectorFunction*>(Self(p))->GetLength());
        return true;
    }
    static bool GetRadius(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        // Recomputes the length before reporting the radius, so the read-only length the editor
        // shows matches the radius it reads.
        auto* c = const_cast<CGCircleVectorFinction*>(static_cast<const CGCircleVectorFinction*>(p));
        c->UpdateLength();
        out.SetFloat(c->m_fRadius);
        return true;
    }
    static bool SetRadius(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<CGCircleVectorFinction*>(p)->SetRadius(in.m_fValue);
        return true;
    }
    static bool SetSplineType(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Spline(p)->SetSplineType(in.m_nValue);
        return true;
    }

    // Markers: counted objects in distance order.
    static int MarkerCount(const CEditParams* p) { return Self(p)->GetMarkerCount(); }
    static bool GetMarkerElem(const CEditParams* p, int i, CEditParamValue& out)
    {
        Marker* m = Self(p)->MarkerAt(i);
        if (!m)
            return false;
        out.SetObject(m);
        return true;
    }
    static int AddMarkerElem(CEditParams* p, const CEditParamValue* value)
    {
        if (value) {
            // An incoming value is accepted only if its object really is a marker; anything else
            // is refused with -1. Otherwise InsertMarker places it by distance and returns the
            // index it got.
            auto* m = dynamic_cast<Marker*>(value->PeekObject());
            return m ? Self(p)->InsertMarker(m) : -1;
        }
        // Without a value, the editor gets a new marker with an empty ID at distance 0, which
        // sorts after every other marker at 0.
        return Self(p)->AddMarker(u"", 0.0f);
    }
    static bool RemoveMarkerElem(CEditParams* p, int i) { return Self(p)->RemoveMarker(i); }
    static bool ClearMarkerElems(CEditParams* p)
    {
        Self(p)->ClearMarkers();
        return true;
    }

    // Keys: counted objects in path order.
    static int KeyCount(const CEditParams* p) { return Spline(p)->GetKeyCount(); }
    static bool GetKeyElem(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGVFVSplineKey* k = Spline(p)->KeyAt(i);
        if (!k)
            return false;
        out.SetObject(k);
        return true;
    }
    static int AddKeyElem(CEditParams* p, const CEditParamValue*) { return Spline(p)->AddDefaultKey(); }
    static bool InsertKeyElem(CEditParams* p, int i) { return Spline(p)->InsertKeyAt(i); }
    static bool RemoveKeyElem(CEditParams* p, int i) { return Spline(p)->RemoveKeyAt(i); }
    static bool ClearKeyElems(CEditParams* p)
    {
        Spline(p)->ClearKeys();
        return true;
    }
    static bool SwapKeyElems(CEditParams* p, int i, int j) { return Spline(p)->SwapKeys(i, j); }

    // Key time can be neither read nor written from the editor. In this file only UpdateLength
    // writes it, from the measured segment lengths.
    static bool RefuseKeyTime(const CEditParams*, const CEditParamDesc&, CEditParamValue&) { return false; }
    static bool RefuseKeyTimeSet(CEditParams*, const CEditParamDesc&, const CEditParamValue&) { return false; }
};

namespace {

// Unlike the key table, it has no positional insert and no swap. InsertMarker chooses every
// marker's place by distance, and moving one by hand would break that order.
constexpr CEditArrayAccess kMarkerArrayAccess = {
    nEPT_Object,
    &VectorFunctionAccess::MarkerCount,
    &VectorFunctionAccess::GetMarkerElem,
    nullptr,
    &VectorFunctionAccess::AddMarkerElem,
    nullptr,
    &VectorFunctionAccess::RemoveMarkerElem,
    &VectorFunctionAccess::ClearMarkerElems,
    nullptr,
    nullptr,
    nullptr,
};

// Keys have a caller-chosen order, so insert-at, remove and swap are all offered. Each of these
// operations re-measures the path.
constexpr CEditArrayAccess kKeyArrayAccess = {
    nEPT_Object,
    &VectorFunctionAccess::KeyCount,
    &VectorFunctionAccess::GetKeyElem,
    nullptr,
    &VectorFunctionAccess::AddKeyElem,
    &VectorFunctionAccess::InsertKeyElem,
    &VectorFunctionAccess::RemoveKeyElem,
    &VectorFunctionAccess::ClearKeyElems,
    &VectorFunctionAccess::SwapKeyElems,
    nullptr,
    nullptr,
};

} // namespace

constinit const CEditParamDesc CGBaseVectorFunction::CGVFMarker::s_arrEditParams[] = {
    EditParam<&CGBaseVectorFunction::CGVFMarker::m_strMarkerID>(u"m_strMarkerID", u"MarkerID"),
    EditParam<&CGBaseVectorFunction::CGVFMarker::m_fLength>(u"m_fLength", u"Length"),
};
// Markers have no parent parameter list; the circle and the spline chain to the base list instead.
QX_DEFINE_EDIT_PARAMS(CGBaseVectorFunction::CGVFMarker, nullptr);

constinit const CEditParamDesc CGBaseVectorFunction::s_arrEditParams[] = {
    EditParamGroup(u"Base Vector Function"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"Class ID", &VectorFunctionAccess::GetClassName, nullptr),
    EditParamCustom(u"m_blClosed", nEPT_Bool, u"Closed", &editparam_detail::GetMember<&CGBaseVectorFunction::m_blClosed>,
                    &VectorFunctionAccess::SetClosed),
    EditParam<&CGBaseVectorFunction::m_blLoopedMotion>(u"m_blLoopedMotion", u"LoopedMotion"),
    EditParamCustom(u"m_fEpsilon", nEPT_Float, u"Epsilon", &editparam_detail::GetMember<&CGBaseVectorFunction::m_fEpsilon>,
                    &VectorFunctionAccess::SetEpsilon),
    EditParamCustom(u"m_fLength", nEPT_Float, u"Length[ReadOnly]", &VectorFunctionAccess::GetLengthParam, nullptr),
    EditParamArray(u"m_arrMarkers", u"Markers", &kMarkerArrayAccess),
    QX_EDIT_GROUP_END(u"Base Vector Function"),
};
QX_DEFINE_EDIT_PARAMS(CGBaseVectorFunction, nullptr);

constinit const CEditParamDesc CGCircleVectorFinction::s_arrEditParams[] = {
    EditParamGroup(u"Circle Vector Function"),
    EditParamCustom(u"m_fRadius", nEPT_Float, u"Radius", &VectorFunctionAccess::GetRadius, &VectorFunctionAccess::SetRadius),
    QX_EDIT_GROUP_END(u"Circle Vector Function"),
};
QX_DEFINE_EDIT_PARAMS(CGCircleVectorFinction, &CGBaseVectorFunction::s_EditParams);

constinit const CEditParamDesc CGSplineVectorFunction::s_arrEditParams[] = {
    EditParamGroup(u"Spline Vector Function"),
    EditParamEnumCustom(u"m_nSplineType", u"Spline Type",
                    &editparam_detail::GetIntMember<&CGSplineVectorFunction::m_nSplineType>,
                    &VectorFunctionAccess::SetSplineType, &g_SplineTypeEnum),
    EditParamArray(u"m_arrPoints", u"Control Points", &kKeyArrayAccess),
    QX_EDIT_GROUP_END(u"Spline Vector Function"),
};
QX_DEFINE_EDIT_PARAMS(CGSplineVectorFunction, &CGBaseVectorFunction::s_EditParams);

constinit const CEditParamDesc CGVFVSplineKey::s_arrEditParams[] = {
    EditParamCustom(u"m_fKeyTime", nEPT_Float, u"Key time", &VectorFunctionAccess::RefuseKeyTime,
                    &VectorFunctionAccess::RefuseKeyTimeSet),
    EditParam<&CGVFVSplineKey::m_vPos>(u"m_vPos", u"Key point"),
    EditParam<&CGVFVSplineKey::m_vNormal>(u"m_vNormal", u"Normal"),
};
QX_DEFINE_EDIT_PARAMS(CGVFVSplineKey, nullptr);

// ---------------------------------------------------------------- key

const char16_t* CGVFVSplineKey::GetDisplayText() const
{
    // The text is rebuilt into m_strDisplay on each call, and the returned pointer stays good only
    // until the next call or until the key is destroyed.
    char x[32], y[32], z[32];
    FormatGcvt(m_vPos.x, 5, x, sizeof x);
    FormatGcvt(m_vPos.y, 5, y, sizeof y);
    FormatGcvt(m_vPos.z, 5, z, sizeof z);
    m_strDisplay.Assign(u" (");
    m_strDisplay.AppendAnsi(x);
    m_strDisplay.Append(u", ");
    m_strDisplay.AppendAnsi(y);
    m_strDisplay.Append(u", ");
    m_strDisplay.AppendAnsi(z);
    m_strDisplay.Append(u")");
    return m_strDisplay.c_str();
}

// ---------------------------------------------------------------- base

CGBaseVectorFunction::CGBaseVectorFunction(int kind) : m_nKind(kind), m_arrMarkers(&CompareMarkers) {}

// Releases the array's reference on every marker. A marker still held elsewhere outlives the
// function.
CGBaseVectorFunction::~CGBaseVectorFunction() { ClearMarkers(); }

const char16_t* CGBaseVectorFunction::GetKindName() const
{
    // Any other kind, including a value read from a bad record, yields null. GetClassName turns
    // that null into "".
    return (m_nKind == nVFK_Circle || m_nKind == nVFK_Spline) ? kVectorKindNames[m_nKind] : nullptr;
}

// The base draws nothing: every distance maps to the origin, so its tangent below normalizes a
// zero vector.
CGVector3 CGBaseVectorFunction::GetPoint(float) { return {}; }

CGVector3 CGBaseVectorFunction::GetTangent(float s)
{
    // Forward difference over 0.1 units of path. Near the end of an open spline both points may be
    // clamped to the same place.
    CGVector3 d = GetPoint(s + 0.1f) - GetPoint(s);
    d.Normalize();
    return d;
}

float CGBaseVectorFunction::GetLength()
{
    // The length is measured lazily. Setters and reads from a record only clear the flag, and the
    // next call pays for the measurement.
    if (!m_blLengthValid)
        UpdateLength();
    return m_fLength;
}

bool CGBaseVectorFunction::GetKey(int, CGVector3&, CGVector3&) const { return false; }
bool CGBaseVectorFunction::SetKey(int, const CGVector3&, const CGVector3&) { return false; }

CGBaseVectorFunction::CGVFMarker* CGBaseVectorFunction::MarkerAt(int index) const
{
    // Returns null for an index out of range in either direction; the uint32_t cast is used only
    // after negatives are rejected.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrMarkers.GetCount())
        return nullptr;
    return m_arrMarkers.ObjectAt(static_cast<uint32_t>(index));
}

CEditParams* CGBaseVectorFunction::GetMarker(int index) const
{
    // Unlike MarkerAt, the caller receives its own reference and must release it.
    CGVFMarker* m = MarkerAt(index);
    if (m)
        m->AddRef();
    return m;
}

int CGBaseVectorFunction::InsertMarker(CGVFMarker* marker)
{
    if (!marker)
        return -1;
    // After every marker at the same distance: two markers may share a place.
    uint32_t lo = 0;
    uint32_t hi = m_arrMarkers.GetCount();
    while (lo < hi) {
        // Upper-bound search. For markers at 1, 2, 2, a new one at 2 ends with lo = 3, so it goes
        // after both equal ones. Equal distances therefore keep the order they arrived in.
        const uint32_t mid = lo + (hi - lo) / 2;
        if (marker->m_fLength < m_arrMarkers.ObjectAt(mid)->m_fLength)
            hi = mid;
        else
            lo = mid + 1;
    }
    const uint32_t at = lo;
    // Returns the index the marker took, or -1 if the array could not grow. The array holds its
    // own reference either way the caller's reference is kept.
    return m_arrMarkers.InsertObject(at, marker) ? static_cast<int>(at) : -1;
}

int CGBaseVectorFunction::AddMarker(const char16_t* id, float length)
{
    auto* m = new (std::nothrow) CGVFMarker();
    if (!m)
        return -1;
    m->m_strMarkerID.Assign(id);
    m->m_fLength = length;
    const int at = InsertMarker(m);
    // The array took its own reference in InsertMarker. Dropping this function's reference leaves
    // the array as the only holder, or frees the marker if insertion failed.
    m->Release();
    return at;
}

bool CGBaseVectorFunction::RemoveMarker(int index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrMarkers.GetCount())
        return false;
    return m_arrMarkers.RemoveObjectAt(static_cast<uint32_t>(index));
}

// Releases every marker and frees the array's block.
void CGBaseVectorFunction::ClearMarkers() { m_arrMarkers.ReleaseAll(); }

bool CGBaseVectorFunction::CGVFMarker::Serialize(CGRecord& r)
{
    // Writes or checks version 1 before the fields. The marker's ID is written before its
    // distance, and readers depend on that order.
    AnyVersionWord(r, 1);
    r.String(m_strMarkerID);
    return r.Float(m_fLength);
}

bool CGBaseVectorFunction::Serialize(CGRecord& r)
{
    // The kind leads the record; a reader has taken it before the object existed.
    if (r.IsWriting())
        r.Int32(m_nKind);
    AnyVersionWord(r, 1);
    r.Bool8(m_blClosed);
    r.Bool8(m_blLoopedMotion);
    r.Float(m_fEpsilon);
    if (r.IsReading())
        m_blLengthValid = false;
    // Each marker takes at least its version, an empty string and its distance.
    int32_t count = GetMarkerCount();
    if (!r.Count(count, 12))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i)
            if (!MarkerAt(i)->Serialize(r))
                return false;
        return true;
    }
    // Any markers already present are dropped, so a read replaces the list rather than merging
    // into it.
    ClearMarkers();
    // One growth for the whole list, then the usual step again.
    m_arrMarkers.SetGrowStep(count > 8 ? count : 8);
    for (int32_t i = 0; i < count; ++i) {
        auto* m = new (std::nothrow) CGVFMarker();
        if (!m)
            break;
        const bool ok = m->Serialize(r);
        if (ok)
            InsertMarker(m);
        m->Release();
        if (!ok)
            break;
        if (i == 0)
            m_arrMarkers.SetGrowStep(8);
    }
    m_arrMarkers.SetGrowStep(8);
    return m_arrMarkers.GetCount() == static_cast<uint32_t>(count) || r.Fail();
}

CEditParams* CGBaseVectorFunction::QueryInterface(int id)
{
    // Answers for both interface IDs with this same object and a new reference; any other ID
    // yields null.
    if (id != nEIID_EditParams && id != nEIID_VectorFunction)
        return nullptr;
    AddRef();
    return this;
}

// ---------------------------------------------------------------- circle

void CGCircleVectorFinction::UpdateLength()
{
    // Circumference 2πr; for r = 2 the length is about 12.566.
    m_fLength = m_fRadius * 6.2831855f;
    m_blLengthValid = true;
}

CGVector3 CGCircleVectorFinction::GetPoint(float s)
{
    const float r = m_fRadius;
    if (r == 0.0f)
        return {};
    // The angle is s / r, so s is arc length. With r = 2, s = 2π gives the angle π and the point
    // (-2, ~0, 0). A zero radius maps every distance to the origin rather than dividing by zero.
    return {r * std::cos(s / r), r * std::sin(s / r), 0.0f};
}

bool CGCircleVectorFinction::Serialize(CGRecord& r)
{
    if (!CGBaseVectorFunction::Serialize(r))
        return false;
    AnyVersionWord(r, 1);
    r.Float(m_fRadius);
    if (r.IsReading())
        UpdateLength();
    return r.Ok();
}

// ---------------------------------------------------------------- spline

CGSplineVectorFunction::CGSplineVectorFunction() : CGBaseVectorFunction(nVFK_Spline) { m_blClosed = false; }

CGSplineVectorFunction::~CGSplineVectorFunction() { m_arrPoints.ReleaseAll(); }

CGVFVSplineKey* CGSplineVectorFunction::KeyAt(int index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrPoints.GetCount())
        return nullptr;
    return m_arrPoints.ObjectAt(static_cast<uint32_t>(index));
}

bool CGSplineVectorFunction::GetKey(int index, CGVector3& pos, CGVector3& normal) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return false;
    if (m_blClosed) {
        // A closed spline wraps the index. C++ % keeps the sign, so with 4 keys -1 % 4 = -1, and
        // adding 4 gives key 3. An open spline clamps to the first or the last key instead.
        index %= count;
        if (index < 0)
            index += count;
    } else if (index < 0) {
        index = 0;
    } else if (index >= count) {
        index = count - 1;
    }
    const CGVFVSplineKey* k = KeyAt(index);
    pos = k->m_vPos;
    normal = k->m_vNormal;
    return true;
}

bool CGSplineVectorFunction::SetKey(int index, const CGVector3& pos, const CGVector3& normal)
{
    CGVFVSplineKey* k = KeyAt(index);
    if (!k)
        return false;
    k->m_vPos = pos;
    k->m_vNormal = normal;
    // Moving a key changes the path, so the cached length and key times go stale until the next
    // GetLength.
    m_blLengthValid = false;
    return true;
}

bool CGSplineVectorFunction::AppendKey(const CGVector3& pos, const CGVector3& normal)
{
    auto* k = new (std::nothrow) CGVFVSplineKey();
    if (!k)
        return false;
    k->m_vPos = pos;
    k->m_vNormal = normal;
    const bool ok = m_arrPoints.AddObject(k);
    k->Release();
    // The length is marked stale even when AddObject failed; that only costs a re-measurement.
    m_blLengthValid = false;
    return ok;
}

int CGSplineVectorFunction::AddDefaultKey()
{
    if (!AppendKey({}))
        return -1;
    const int count = GetKeyCount();
    // When the list already held at least two keys, the new key copies the previous key's normal
    // and sits 100 units further along x. Otherwise it stays at the origin.
    if (count > 2) {
        const CGVFVSplineKey* prev = KeyAt(count - 2);
        CGVFVSplineKey* k = KeyAt(count - 1);
        k->m_vPos = prev->m_vPos + CGVector3{100.0f, 0.0f, 0.0f};
        k->m_vNormal = prev->m_vNormal;
    }
    UpdateLength();
    return count - 1;
}

bool CGSplineVectorFunction::InsertKeyAt(int index)
{
    // index may equal the count, which appends at the end.
    if (index < 0 || index > GetKeyCount())
        return false;
    auto* k = new (std::nothrow) CGVFVSplineKey();
    if (!k)
        return false;
    // Positional insert: the new key is at the origin with the default normal. The reference taken
    // by the array keeps it alive after the Release below.
    const bool ok = m_arrPoints.InsertObject(static_cast<uint32_t>(index), k);
    k->Release();
    UpdateLength();
    return ok;
}

bool CGSplineVectorFunction::RemoveKeyAt(int index)
{
    if (index < 0 || index >= GetKeyCount())
        return false;
    const bool ok = m_arrPoints.RemoveObjectAt(static_cast<uint32_t>(index));
    UpdateLength();
    return ok;
}

void CGSplineVectorFunction::ClearKeys()
{
    m_arrPoints.ReleaseAll();
    UpdateLength();
}

bool CGSplineVectorFunction::SwapKeys(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetKeyCount() || j >= GetKeyCount())
        return false;
    const bool ok = m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    UpdateLength();
    return ok;
}

int CGSplineVectorFunction::GetLastSegmentStart() const
{
    const int count = GetKeyCount();
    const int step = GetSplineSegmentPointCount(m_nSplineType) - 1;
    if (count == 0 || step <= 0)
        return 0;
    // Rounds the last key's index down to a multiple of the step, the last index where a segment
    // begins. For example, with a step of 3 and 7 or 8 keys this gives 6.
    return count - 1 - ((count - 1) % step);
}

CGVector3 CGSplineVectorFunction::EvaluateSegment(int i, float t) const
{
    CGVector3 p[5];
    CGVector3 normal;
    switch (m_nSplineType) {
    case nGST_Linear:
        // The normal is read only to satisfy GetKey and is discarded. Indices past either end wrap
        // or clamp inside GetKey.
        GetKey(i, p[0], normal);
        GetKey(i + 1, p[1], normal);
        return p[0] * (1.0f - t) + p[1] * t;
    case nGST_BSpline:
        // A B-spline segment starting at key i is shaped by keys i - 1 to i + 2, one before and
        // two after it.
        for (int k = 0; k < 4; ++k)
            GetKey(i - 1 + k, p[k], normal);
        return CubicBSplinePoint(p[0], p[1], p[2], p[3], t);
    case nGST_BezierQuadratic:
    case nGST_BezierCubic:
    case nGST_BezierQuartic: {
        // Reads n consecutive keys into p, which has room for five.
        const int n = GetSplineSegmentPointCount(m_nSplineType);
        for (int k = 0; k < n; ++k)
            GetKey(i + k, p[k], normal);
        return BernsteinPoint(p, n, t);
    }
    default:
        return {};
    }
}

float CGSplineVectorFunction::MeasureSegment(int i, float segEps) const
{
    CGVector3 normal;
    if (m_nSplineType == nGST_Linear) {
        CGVector3 a, b;
        // A linear segment is exactly its chord, so no sampling is needed.
        GetKey(i, a, normal);
        GetKey(i + 1, b, normal);
        return Distance(a, b);
    }
    // The chord sum starts at the first point handed over: for a B-spline the
    // key before the segment.
    CGVector3 first;
    GetKey(m_nSplineType == nGST_BSpline ? i - 1 : i, first, normal);
    // Samples at steps of 0.1 in t, halving the step between passes, with at most
    // kMaxLengthHalvings halvings.
    float h = 0.1f;
    float previous = 0.0f;
    float sum = 0.0f;
    for (int halving = 0;; ++halving) {
        CGVector3 prev = first;
        sum = 0.0f;
        for (float t = 0.0f; t <= 1.0f; t += h) {
            const CGVector3 p = EvaluateSegment(i, t);
            sum += Distance(prev, p);
            prev = p;
        }
        if (!(std::fabs(sum - previous) < segEps) || halving >= kMaxLengthHalvings)
            break;
        previous = sum;
        h /= 2.0f;
    }
    return sum;
}

void CGSplineVectorFunction::UpdateLength()
{
    const int count = GetKeyCount();
    const int n = GetSplineSegmentPointCount(m_nSplineType);
    if (count == 0 || n == 0) {
        // Without keys (or with a type that draws nothing) the path is a point.
        m_fLength = 0.0f;
        m_blLengthValid = true;
        return;
    }
    const int step = n - 1;
    // Each segment's share of the tolerance: m_fEpsilon 1.0 with 7 keys and a step of 3 gives 2
    // segments and a tolerance of 0.5 each.
    const int segments = count / step;
    const float segEps = m_fEpsilon / static_cast<float>(segments > 0 ? segments : 1);
    float total = 0.0f;
    for (int i = 0; i < count; i += step) {
        CGVFVSplineKey* k = KeyAt(i);
        // Each segment-start key records the distance at which its segment begins; Locate and
        // GetPoint search these values.
        k->m_fKeyTime = total;
        const float len = MeasureSegment(i, segEps);
        k->m_fSegLength = len;
        // On an open path a segment starting at the very last key adds nothing to the total,
        // though its measured length is still stored on the key.
        if (m_blClosed || i != count - 1)
            total += len;
    }
    m_fLength = total;
    m_blLengthValid = true;
}

int CGSplineVectorFunction::Locate(float s) const
{
    const int step = GetSplineSegmentPointCount(m_nSplineType) - 1;
    const int last = GetLastSegmentStart();
    const CGVFVSplineKey* kl = KeyAt(last);
    // No keys, or a type with no segment points, leaves nothing to locate.
    if (!kl || step <= 0)
        return -1;
    if (m_blClosed) {
        // A closed path runs on past its last segment start for that segment's own length. An open
        // path ends at the last segment start's key time.
        if (s > kl->m_fKeyTime + kl->m_fSegLength)
            return -1;
        if (s > kl->m_fKeyTime)
            return last;
    } else if (s > kl->m_fKeyTime) {
        return -1;
    }
    // Searches the segment starts up to last, using whether s lies beyond a key's start distance.
    return FindSegmentStart(last, step, [&](int i) { return s > KeyAt(i)->m_fKeyTime; });
}

CGVector3 CGSplineVectorFunction::GetPoint(float s)
{
    if (GetKeyCount() == 0 || GetSplineSegmentPointCount(m_nSplineType) == 0)
        return {};
    const float length = GetLength();
    int i = Locate(s);
    if (i < 0) {
        // Looped motion wraps an overshoot: length 10 and s 25 give 25 - 10 × 2 = 5. Any other
        // miss, including a negative s, is moved to the end of the path.
        if (m_blLoopedMotion && s >= length && length > 0.0f)
            s = s - length * std::trunc(s / length);
        else
            s = length;
        i = Locate(s);
        if (i < 0)
            i = GetLastSegmentStart();
    }
    const CGVFVSplineKey* k = KeyAt(i);
    // t is the fraction of the found segment already covered. A segment of zero length gives t =
    // 0, its start.
    const float t = k->m_fSegLength != 0.0f ? (s - k->m_fKeyTime) / k->m_fSegLength : 0.0f;
    CGVector3 p = EvaluateSegment(i, t);
    // Output points lie in the z = 0 plane whatever the keys' z values.
    p.z = 0.0f;
    return p;
}

bool CGVFVSplineKey::Serialize(CGRecord& r)
{
    AnyVersionWord(r, 1);
    // Position and normal go as one block of six floats.
    float block[6] = {m_vPos.x, m_vPos.y, m_vPos.z, m_vNormal.x, m_vNormal.y, m_vNormal.z};
    if (!r.Bytes(block, sizeof block))
        return false;
    m_vPos = {block[0], block[1], block[2]};
    m_vNormal = {block[3], block[4], block[5]};
    return true;
}

bool CGSplineVectorFunction::Serialize(CGRecord& r)
{
    if (!CGBaseVectorFunction::Serialize(r))
        return false;
    AnyVersionWord(r, 1);
    r.Int32(m_nSplineType);
    // Each key is its version and six floats.
    int32_t count = GetKeyCount();
    if (!r.Count(count, 28))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i)
            if (!KeyAt(i)->Serialize(r))
                return false;
        return true;
    }
    // Any existing keys are dropped, so a read replaces the key list.
    m_arrPoints.ReleaseAll();
    // One growth for the whole list, then the usual step again.
    m_arrPoints.SetGrowStep(count > 8 ? count : 8);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        auto* k = new (std::nothrow) CGVFVSplineKey();
        ok = k && k->Serialize(r) && m_arrPoints.AddObject(k);
        if (k)
            k->Release();
        m_arrPoints.SetGrowStep(8);
    }
    m_arrPoints.SetGrowStep(8);
    // Key times and segment lengths are not stored in the record, so they are rebuilt from the
    // keys just read.
    UpdateLength();
    return ok || r.Fail();
}

// ---------------------------------------------------------------- factory

IGVectorFunction* CreateVectorFunction(int kind)
{
    switch (kind) {
    case nVFK_Circle:
        // Allocation failure yields null rather than throwing, as does any unknown kind.
        return new (std::nothrow) CGCircleVectorFinction();
    case nVFK_Spline:
        return new (std::nothrow) CGSplineVectorFunction();
    default:
        return nullptr;
    }
}

// Counterpart of CGBaseVectorFunction::Serialize, which writes the kind first. The kind is read
// here to pick the object that then reads the rest of the record.
IGVectorFunction* ReadVectorFunction(CGRecord& r) { return ReadKindAndRecord(r, &CreateVectorFunction); }

} // namespace QX20
