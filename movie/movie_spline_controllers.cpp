/*
 * Spline controllers that animate a camera viewport, a 3D vector or a float along a list of timed
 * keys. Each key holds a duration. RecomputeSplineKeyTimes turns those durations into cumulative
 * start times and the total action time, and it must run after any change to the list. A segment
 * is a window of GetSplinePointsPerSegment consecutive keys; SelectSplineSegment caches its start
 * time and duration. Next and Prev step by points-per-segment minus one, so neighbouring segments
 * share an end key. UpdateControllers advances time, walks to the segment holding it, maps the
 * time to t in [0,1], then calls the subclass's Evaluate and Deliver.
 */
#include "movie/movie_spline_controllers.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/scalar_function.h"
#include "movie/movie_chunk.h"

namespace QX20 {

namespace {

// Parallel to kSplineTypeValues, with four entries, matching the count in kMovieSplineTypeTable.
constexpr const char16_t* kSplineTypeNames[] = {u"Linear", u"Bezier quadratic", u"Bezier cubic", u"Bezier quartic"};
constexpr int32_t kSplineTypeValues[] = {nGST_Linear, nGST_BezierQuadratic, nGST_BezierCubic, nGST_BezierQuartic};

// Unchecked casts: these are valid only for parameters that sit in a spline controller's own
// table.
CGMovieSplineController* Spline(CEditParams* self) { return static_cast<CGMovieSplineController*>(self); }
const CGMovieSplineController* Spline(const CEditParams* self)
{
    return static_cast<const CGMovieSplineController*>(self);
}

bool GetSplineType(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(Spline(self)->m_nSplineType);
    return true;
}

// The segment is reselected because a new type changes how many keys a segment spans. Key start
// times do not depend on the type, so they are not recomputed.
bool SetSplineType(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Spline(self)->m_nSplineType = in.m_nValue;
    Spline(self)->SelectSplineSegment();
    return true;
}

// The editor's key-list operations. In order: count, get, copy into a key, append, insert, remove,
// clear and swap. Each mutator ends up in a method that recomputes key times.
constexpr CEditArrayAccess kSplineKeyAccess = {
    nEPT_Object,
    [](const CEditParams* self) { return Spline(self)->GetKeyCount(); },
    [](const CEditParams* self, int i, CEditParamValue& out) {
        out.SetObject(Spline(self)->PeekKey(i));
        return true;
    },
    [](CEditParams* self, int i, const CEditParamValue& in) { return Spline(self)->CopyKeyFrom(i, in.PeekObject()); },
    [](CEditParams* self, const CEditParamValue*) {
        // The new key comes from NewAppendedKey, so vector and float keys start at the first
        // target's current value.
        return Spline(self)->AppendKey(CRefPtr<CGMovieSplineKey>::Adopt(Spline(self)->NewAppendedKey()).Get());
    },
    [](CEditParams* self, int i) { return Spline(self)->InsertKey(i); },
    [](CEditParams* self, int i) { return Spline(self)->RemoveKey(i); },
    [](CEditParams* self) { return Spline(self)->ClearKeys(); },
    [](CEditParams* self, int i, int j) { return Spline(self)->SwapKeys(i, j); },
    nullptr,
    nullptr,
};

// Five significant digits, as the key lists show their keys.
void AppendNumber(CGString& s, float v) { s.AppendFloat(v, 5); }

} // namespace

constinit const CEditEnumTable kMovieSplineTypeTable = {kSplineTypeNames, kSplineTypeValues, 4};

// One parameter block shared by all three controllers: the spline type enum and the key array.
#define QX_SPLINE_CONTROLLER_PARAMS(Group)                                                                    \
    EditParamGroup(Group),                                                                                    \
        EditParamEnumCustom(u"m_nSplineType", u"Spline type", &GetSplineType, &SetSplineType,                \
                            &kMovieSplineTypeTable),                                                          \
        EditParamArray(u"m_arrPoints", u"Key-points", &kSplineKeyAccess), QX_EDIT_GROUP_END(Group)

// ---------------------------------------------------------------- keys

constinit const CEditParamDesc CGMovieSplineKey::s_arrEditParams[] = {
    EditParam<&CGMovieSplineKey::m_fKeyTime>(u"m_fKeyTime", u"Key time"),
};
// The base key table has no parent; the key subclasses chain to it.
QX_DEFINE_EDIT_PARAMS(CGMovieSplineKey, nullptr);

constinit const CEditParamDesc CGMVPSplineKey::s_arrEditParams[] = {
    EditParamObject<&CGMVPSplineKey::m_pVP>(u"m_pVP", u"Viewport", CGMovieViewport::kClassID).ReadOnly(),
};
QX_DEFINE_EDIT_PARAMS(CGMVPSplineKey, &CGMovieSplineKey::s_EditParams);

// A camera key is built with its own viewport, which Clone and CopyKeyFrom copy into.
CGMVPSplineKey::CGMVPSplineKey() { MakeInto(m_pVP); }
CGMVPSplineKey::~CGMVPSplineKey() { ReleaseAndNull(m_pVP); }
void CGMVPSplineKey::ClearKey() { ReleaseAndNull(m_pVP); }

// Builds the text into the member m_strDisplay, so the returned pointer stays valid only until the
// next call on this key. With a viewport, the text reads " (x, y, z) width - time sec"; without
// one, only the brackets and the time.
const char16_t* CGMVPSplineKey::GetDisplayText() const
{
    m_strDisplay.Assign(u" (");
    if (m_pVP) {
        AppendNumber(m_strDisplay, m_pVP->m_vCenterPoint.x);
        m_strDisplay.Append(u", ");
        AppendNumber(m_strDisplay, m_pVP->m_vCenterPoint.y);
        m_strDisplay.Append(u", ");
        AppendNumber(m_strDisplay, m_pVP->m_vCenterPoint.z);
        m_strDisplay.Append(u") ");
        AppendNumber(m_strDisplay, m_pVP->m_fWidth);
    } else {
        m_strDisplay.Append(u") ");
    }
    m_strDisplay.Append(u" - ");
    AppendNumber(m_strDisplay, m_fKeyTime);
    m_strDisplay.Append(u" sec");
    return m_strDisplay.c_str();
}

// The camera is copied into the viewport that the new key's constructor made. When either viewport
// is missing, the copy keeps its constructed camera.
CGMVPSplineKey* CGMVPSplineKey::Clone() const
{
    auto* copy = new (std::nothrow) CGMVPSplineKey;
    if (!copy)
        return nullptr;
    copy->m_fKeyTime = m_fKeyTime;
    copy->m_fStartTime = m_fStartTime;
    if (m_pVP && copy->m_pVP)
        copy->m_pVP->CopyCamera(*m_pVP);
    return copy;
}

constinit const CEditParamDesc CGMVSplineKey::s_arrEditParams[] = {
    EditParam<&CGMVSplineKey::m_vPos>(u"m_vPos", u"Key point"),
};
QX_DEFINE_EDIT_PARAMS(CGMVSplineKey, &CGMovieSplineKey::s_EditParams);

const char16_t* CGMVSplineKey::GetDisplayText() const
{
    m_strDisplay.Assign(u" (");
    AppendNumber(m_strDisplay, m_vPos.x);
    m_strDisplay.Append(u", ");
    AppendNumber(m_strDisplay, m_vPos.y);
    m_strDisplay.Append(u", ");
    AppendNumber(m_strDisplay, m_vPos.z);
    m_strDisplay.Append(u") - ");
    AppendNumber(m_strDisplay, m_fKeyTime);
    m_strDisplay.Append(u" sec");
    return m_strDisplay.c_str();
}

// Copies the duration, the cached start time and the position; a failed allocation returns null.
CGMVSplineKey* CGMVSplineKey::Clone() const
{
    auto* copy = new (std::nothrow) CGMVSplineKey;
    if (copy) {
        copy->m_fKeyTime = m_fKeyTime;
        copy->m_fStartTime = m_fStartTime;
        copy->m_vPos = m_vPos;
    }
    return copy;
}

constinit const CEditParamDesc CGMFSplineKey::s_arrEditParams[] = {
    EditParam<&CGMFSplineKey::m_fValue>(u"m_fValue", u"Key point"),
};
QX_DEFINE_EDIT_PARAMS(CGMFSplineKey, &CGMovieSplineKey::s_EditParams);

const char16_t* CGMFSplineKey::GetDisplayText() const
{
    m_strDisplay.Assign(u" ( ");
    AppendNumber(m_strDisplay, m_fValue);
    m_strDisplay.Append(u" ) - ");
    AppendNumber(m_strDisplay, m_fKeyTime);
    m_strDisplay.Append(u" sec");
    return m_strDisplay.c_str();
}

// Copies the duration, the cached start time and the value; a failed allocation returns null.
CGMFSplineKey* CGMFSplineKey::Clone() const
{
    auto* copy = new (std::nothrow) CGMFSplineKey;
    if (copy) {
        copy->m_fKeyTime = m_fKeyTime;
        copy->m_fStartTime = m_fStartTime;
        copy->m_fValue = m_fValue;
    }
    return copy;
}

// ---------------------------------------------------------------- key list

// The list releases the keys; a camera key lets its viewport go with it.
CGMovieSplineController::~CGMovieSplineController() = default;

// Every key gets ClearKey before the list is released, so camera keys drop their viewports even if
// another holder keeps the key alive. The spline type returns to 0.
void CGMovieSplineController::Clear()
{
    m_nSegment = 0;
    m_fSegmentDuration = 0.0f;
    m_fSegmentStart = 0.0f;
    m_nSplineType = 0;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        if (CGMovieSplineKey* key = m_arrPoints.ObjectAt(i))
            key->ClearKey();
    m_arrPoints.ReleaseObjects();
}

// m_fActionTime is refused because it is always derived from the key durations.
bool CGMovieSplineController::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    if (name && CGString(u"m_fActionTime").Equals(name))
        return false;
    return CGMovieParamController::SetParamValue(name, value);
}

int CGMovieSplineController::GetSplinePointsPerSegment() const { return GetSplineSegmentPointCount(m_nSplineType); }

// For types above nGST_BSpline, the result is the key count; otherwise it is the key count minus
// the points per segment. For example, 5 keys with 2 points per segment give a last start of 3.
// With fewer keys than points the result is negative, which callers treat as no segment.
int CGMovieSplineController::GetLastSplineSegmentStart() const
{
    const int count = GetKeyCount();
    return m_nSplineType > nGST_BSpline ? count : count - GetSplinePointsPerSegment();
}

// Null entries are skipped and add nothing. For example, durations 1, 2 and 0.5 give start times
// 0, 1 and 3 and an action time of 3.5.
void CGMovieSplineController::RecomputeSplineKeyTimes()
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMovieSplineKey* key = m_arrPoints.ObjectAt(i);
        if (!key)
            continue;
        key->m_fStartTime = sum;
        sum += key->m_fKeyTime;
    }
    m_fActionTime = sum;
    SelectSplineSegment();
}

// The segment index is clamped into [0, last]. Its duration sums the key times of keys first to
// first+n-2, which are the n-1 spans inside the window. For example, with the durations above, n =
// 2 and segment 1, the start is 1 and the duration is 2.
bool CGMovieSplineController::SelectSplineSegment()
{
    const int last = GetLastSplineSegmentStart();
    if (last < 0) {
        // A negative index is stored, so UpdateControllers' range check skips evaluation until
        // there are enough keys.
        m_nSegment = last;
        return false;
    }
    m_nSegment = m_nSegment < 0 ? 0 : (m_nSegment > last ? last : m_nSegment);
    const int n = GetSplinePointsPerSegment();
    float duration = 0.0f;
    for (int i = m_nSegment; i <= m_nSegment + n - 2; ++i)
        if (const CGMovieSplineKey* key = PeekKey(i))
            duration += key->m_fKeyTime;
    m_fSegmentDuration = duration;
    const CGMovieSplineKey* first = PeekKey(m_nSegment);
    m_fSegmentStart = first ? first->m_fStartTime : 0.0f;
    return true;
}

// Moves on by n-1 keys, so the new segment begins at the old one's last key. For example, with n =
// 4, segment 0 moves to segment 3. It returns false and stays clamped where it was when the step
// would pass the last start.
bool CGMovieSplineController::NextSplineSegment()
{
    const int last = GetLastSplineSegmentStart();
    if (last < 0)
        return false;
    m_nSegment = m_nSegment < 0 ? 0 : (m_nSegment > last ? last : m_nSegment);
    const int next = m_nSegment + (GetSplinePointsPerSegment() - 1);
    if (next < 0 || next > last)
        return false;
    m_nSegment = next;
    return SelectSplineSegment();
}

// Mirrors NextSplineSegment, moving back by n-1 keys. It returns false at the start of the list.
bool CGMovieSplineController::PrevSplineSegment()
{
    const int last = GetLastSplineSegmentStart();
    if (last < 0)
        return false;
    m_nSegment = m_nSegment < 0 ? 0 : (m_nSegment > last ? last : m_nSegment);
    const int prev = m_nSegment - (GetSplinePointsPerSegment() - 1);
    if (prev < 0 || prev > last)
        return false;
    m_nSegment = prev;
    return SelectSplineSegment();
}

// Returns the index of the new key, or -1 when the key is null or the list refuses it.
int CGMovieSplineController::AppendKey(CGMovieSplineKey* key)
{
    if (!key || !m_arrPoints.AddObject(key))
        return -1;
    RecomputeSplineKeyTimes();
    return GetKeyCount() - 1;
}

// A fresh key with default values goes in at index. A negative index, or one the list rejects,
// returns false and leaves the list unchanged.
bool CGMovieSplineController::InsertKey(int index)
{
    const CRefPtr<CGMovieSplineKey> key = CRefPtr<CGMovieSplineKey>::Adopt(NewKey());
    if (!key || index < 0 || !m_arrPoints.InsertObject(static_cast<uint32_t>(index), key.Get()))
        return false;
    RecomputeSplineKeyTimes();
    return true;
}

bool CGMovieSplineController::RemoveKey(int index)
{
    if (index < 0 || !m_arrPoints.RemoveObjectAt(static_cast<uint32_t>(index)))
        return false;
    RecomputeSplineKeyTimes();
    return true;
}

bool CGMovieSplineController::ClearKeys()
{
    m_arrPoints.ReleaseObjects();
    RecomputeSplineKeyTimes();
    return true;
}

bool CGMovieSplineController::SwapKeys(int i, int j)
{
    if (i < 0 || j < 0 || !m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j)))
        return false;
    RecomputeSplineKeyTimes();
    return true;
}

// The controller's base data comes first, then the keys, in the same order on read and write.
bool CGMovieSplineController::Serialize(CGRecord& r)
{
    return CGMovieParamController::Serialize(r) && SerializeKeys(r);
}

// The stored layout is version word, spline type, key count, then each key in the subclass's
// SerializeKey format.
bool CGMovieSplineController::SerializeKeys(CGRecord& r)
{
    if (!AnyVersionWord(r, 1) || !r.Int32(m_nSplineType))
        return false;
    int32_t count = GetKeyCount();
    // A key is at least its duration.
    if (!r.Count(count, sizeof(float)))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < count; ++i)
            if (!PeekKey(i) || !SerializeKey(r, *PeekKey(i)))
                return r.Fail();
        return r.Ok();
    }
    // Each key is read into a fresh object and appended. On any failure, the partly read key is
    // cleared and the whole record is marked failed.
    for (int i = 0; i < count; ++i) {
        const CRefPtr<CGMovieSplineKey> key = CRefPtr<CGMovieSplineKey>::Adopt(NewKey());
        if (!key || !SerializeKey(r, *key) || !m_arrPoints.AddObject(key.Get())) {
            if (key)
                key->ClearKey();
            return r.Fail();
        }
    }
    // After reading, playback starts from the first segment with freshly derived start times.
    m_nSegment = 0;
    RecomputeSplineKeyTimes();
    return r.Ok();
}

// Rewinds the clocks and the segment, derives the key times, and delivers the first key's value so
// targets hold the start pose before the first update.
void CGMovieSplineController::ApplyControllers()
{
    CGControlable::ApplyControllers();
    m_fElapsed = 0.0f;
    m_fLocalTime = 0.0f;
    m_nSegment = 0;
    RecomputeSplineKeyTimes();
    TakeFirstKey();
    Deliver();
}

// Returns false when the base update fails or the action time is zero. Otherwise it returns true,
// even when nothing is evaluated.
bool CGMovieSplineController::UpdateControllers(int32_t stamp, float dt)
{
    if (!CGControlable::UpdateControllers(stamp, dt))
        return false;
    if (m_fActionTime == 0.0f)
        return false;
    if (m_nSegment < 0 || m_nSegment > GetLastSplineSegmentStart())
        return true;
    const float before = m_fLocalTime;
    AdvanceTime(dt);
    // The step that carries the time across the end is still evaluated (it
    // clamps to the end); after it the controller rests.
    if (m_fElapsed < m_fStartDelay || before >= m_fActionTime)
        return true;
    // The curve's clock is either the elapsed time or the local time, as CurveOnElapsedTime
    // selects.
    const float tau = CurveOnElapsedTime() ? m_fElapsed : m_fLocalTime;
    // Walked one segment at a time from where the last update left off.
    if (tau < m_fSegmentStart) {
        // Each walk stops at the ends of the list, where PrevSplineSegment or NextSplineSegment
        // returns false. The clamp below then pins t to 0 or 1.
        while (m_fSegmentStart > tau && PrevSplineSegment()) {
        }
    } else if (tau > m_fSegmentStart + m_fSegmentDuration) {
        while (m_fSegmentStart + m_fSegmentDuration < tau && NextSplineSegment()) {
        }
    }
    // A segment of no duration stands at its end.
    float t = m_fSegmentDuration > 0.0f ? (tau - m_fSegmentStart) / m_fSegmentDuration : 1.0f;
    // For example, a segment starting at 1 with duration 2 and tau = 2.5 gives t = 0.75.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    Evaluate(m_nSegment, t);
    Deliver();
    return true;
}

// ---------------------------------------------------------------- camera

constinit const CEditParamDesc CGMovieViewportController::s_arrEditParams[] = {
    QX_SPLINE_CONTROLLER_PARAMS(u"Viewport Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieViewportController, &CGMovieParamController::s_EditParams);

// The controller kind and name prefix go to the base. The interpolated camera is written into
// m_pOutput, which is made here.
CGMovieViewportController::CGMovieViewportController() : CGMovieSplineController(nMCK_Viewport, u"Viewport_ctrl_")
{
    MakeInto(m_pOutput);
}

CGMovieViewportController::~CGMovieViewportController() { ReleaseAndNull(m_pOutput); }

void CGMovieViewportController::Clear()
{
    CGMovieSplineController::Clear();
    ReleaseAndNull(m_pOutput);
}

CGMVPSplineKey* CGMovieViewportController::NewKey() const { return new (std::nothrow) CGMVPSplineKey; }

// The source must be a camera key. Its duration and camera are copied into the existing key's
// viewport, and the times are re-derived because the duration may have changed.
bool CGMovieViewportController::CopyKeyFrom(int index, const CEditParams* other)
{
    auto* key = static_cast<CGMVPSplineKey*>(PeekKey(index));
    if (!key || !other || other->GetClassID() != CGMVPSplineKey::kClassID)
        return false;
    const auto* from = static_cast<const CGMVPSplineKey*>(other);
    key->m_fKeyTime = from->m_fKeyTime;
    if (key->m_pVP && from->m_pVP)
        key->m_pVP->CopyCamera(*from->m_pVP);
    RecomputeSplineKeyTimes();
    return true;
}

// A key is stored as its duration followed by its viewport. A key read without a viewport gets one
// made first.
bool CGMovieViewportController::SerializeKey(CGRecord& r, CGMovieSplineKey& key)
{
    auto& vp = static_cast<CGMVPSplineKey&>(key);
    if (!r.Float(vp.m_fKeyTime))
        return false;
    if (!vp.m_pVP && !MakeInto(vp.m_pVP))
        return r.Fail();
    return vp.m_pVP->Serialize(r);
}

// Reads n keys starting at first. A missing key or viewport returns early and leaves the previous
// output in place. In the linear case, t = 0 gives key 0 and t = 1 gives key 1; for example,
// widths 10 and 20 at t = 0.25 give 12.5.
void CGMovieViewportController::Evaluate(int first, float t)
{
    const int n = GetSplinePointsPerSegment();
    if (!m_pOutput || m_nSplineType < nGST_Linear || m_nSplineType > nGST_BezierQuartic)
        return;
    // Five slots hold the largest window, the quartic case. The type check above makes the default
    // branch the quartic one.
    const CGMovieViewport* k[5] = {};
    for (int i = 0; i < n; ++i) {
        const auto* key = static_cast<const CGMVPSplineKey*>(PeekKey(first + i));
        k[i] = key ? key->PeekViewport() : nullptr;
        if (!k[i])
            return;
    }
    CGMovieViewport& out = *m_pOutput;
    switch (m_nSplineType) {
    case nGST_Linear:
        out.m_fAngleZ = t * k[1]->m_fAngleZ + (1.0f - t) * k[0]->m_fAngleZ;
        out.m_fAspectRatio = t * k[1]->m_fAspectRatio + (1.0f - t) * k[0]->m_fAspectRatio;
        out.m_fWidth = t * k[1]->m_fWidth + (1.0f - t) * k[0]->m_fWidth;
        LerpVec3(k[1]->m_vCenterPoint, k[0]->m_vCenterPoint, out.m_vCenterPoint, t);
        break;
    case nGST_BezierQuadratic:
        out.m_fAngleZ = BezierQuadratic(k[1]->m_fAngleZ, k[0]->m_fAngleZ, k[2]->m_fAngleZ, t);
        out.m_fAspectRatio = BezierQuadratic(k[1]->m_fAspectRatio, k[0]->m_fAspectRatio, k[2]->m_fAspectRatio, t);
        out.m_fWidth = BezierQuadratic(k[1]->m_fWidth, k[0]->m_fWidth, k[2]->m_fWidth, t);
        BezierQuadraticVec3(k[2]->m_vCenterPoint, k[1]->m_vCenterPoint, k[0]->m_vCenterPoint, out.m_vCenterPoint, t);
        break;
    case nGST_BezierCubic:
        out.m_fAngleZ = BezierCubic(k[1]->m_fAngleZ, k[0]->m_fAngleZ, k[2]->m_fAngleZ, k[3]->m_fAngleZ, t);
        out.m_fAspectRatio =
            BezierCubic(k[1]->m_fAspectRatio, k[0]->m_fAspectRatio, k[2]->m_fAspectRatio, k[3]->m_fAspectRatio, t);
        out.m_fWidth = BezierCubic(k[1]->m_fWidth, k[0]->m_fWidth, k[2]->m_fWidth, k[3]->m_fWidth, t);
        BezierCubicVec3(k[3]->m_vCenterPoint, k[2]->m_vCenterPoint, k[1]->m_vCenterPoint, k[0]->m_vCenterPoint,
                        out.m_vCenterPoint, t);
        break;
    default:
        out.m_fAngleZ =
            BezierQuartic(k[1]->m_fAngleZ, k[0]->m_fAngleZ, k[2]->m_fAngleZ, k[3]->m_fAngleZ, k[4]->m_fAngleZ, t);
        out.m_fAspectRatio = BezierQuartic(k[1]->m_fAspectRatio, k[0]->m_fAspectRatio, k[2]->m_fAspectRatio,
                                           k[3]->m_fAspectRatio, k[4]->m_fAspectRatio, t);
        out.m_fWidth =
            BezierQuartic(k[1]->m_fWidth, k[0]->m_fWidth, k[2]->m_fWidth, k[3]->m_fWidth, k[4]->m_fWidth, t);
        BezierQuarticVec3(k[4]->m_vCenterPoint, k[3]->m_vCenterPoint, k[2]->m_vCenterPoint, k[1]->m_vCenterPoint,
                          out.m_vCenterPoint, k[0]->m_vCenterPoint, t);
        break;
    }
}

// Copies the first key's camera into the output, if both exist.
void CGMovieViewportController::TakeFirstKey()
{
    const auto* key = static_cast<const CGMVPSplineKey*>(PeekKey(0));
    if (key && key->PeekViewport() && m_pOutput)
        m_pOutput->CopyCamera(*key->PeekViewport());
}

// Each binding with a target and a callback receives the target's GetThis() and the output
// viewport. The CRefPtr holds the output for the length of the loop.
void CGMovieViewportController::Deliver()
{
    if (!m_pOutput)
        return;
    const CRefPtr<CGMovieViewport> output = CRefPtr<CGMovieViewport>::Share(m_pOutput);
    for (int i = 0; i < GetBindingCount(); ++i) {
        const CGControlBinding* b = GetBindingRecord(i);
        if (b && b->PeekTarget() && b->m_pfnCallback)
            b->m_pfnCallback(b->PeekTarget()->GetThis(), output.Get());
    }
}

// ---------------------------------------------------------------- vector spline

constinit const CEditParamDesc CGMovieVectorSplineController::s_arrEditParams[] = {
    QX_SPLINE_CONTROLLER_PARAMS(u"Vector Spline Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieVectorSplineController, &CGMovieParamController::s_EditParams);

CGMVSplineKey* CGMovieVectorSplineController::NewKey() const { return new (std::nothrow) CGMVSplineKey; }

// A new key takes the first binding's current value, but only when that value is a Vector3;
// otherwise it keeps its default position.
CGMVSplineKey* CGMovieVectorSplineController::NewAppendedKey() const
{
    CGMVSplineKey* key = NewKey();
    // A new key starts where the first target stands now.
    CEditParamValue now;
    if (key && GetBindingRecord(0) && GetBindingRecord(0)->ReadValue(now) && now.m_nType == nEPT_Vector3)
        key->m_vPos = now.m_v3Value;
    return key;
}

bool CGMovieVectorSplineController::CopyKeyFrom(int index, const CEditParams* other)
{
    return CopyValueKeyFrom<CGMVSplineKey, &CGMVSplineKey::m_vPos>(index, other);
}

// A key is stored as its duration followed by x, y and z.
bool CGMovieVectorSplineController::SerializeKey(CGRecord& r, CGMovieSplineKey& key)
{
    auto& k = static_cast<CGMVSplineKey&>(key);
    return r.Float(k.m_fKeyTime) && r.Float(k.m_vPos.x) && r.Float(k.m_vPos.y) && r.Float(k.m_vPos.z);
}

// Reads at most five keys. A missing key returns early and leaves m_vValue unchanged, and an
// unknown spline type zeroes it.
void CGMovieVectorSplineController::Evaluate(int first, float t)
{
    const CGVector3* k[5] = {};
    const int n = GetSplinePointsPerSegment();
    for (int i = 0; i < n && i < 5; ++i) {
        const auto* key = static_cast<const CGMVSplineKey*>(PeekKey(first + i));
        if (!key)
            return;
        k[i] = &key->m_vPos;
    }
    switch (m_nSplineType) {
    case nGST_Linear:
        LerpVec3(*k[1], *k[0], m_vValue, t);
        break;
    case nGST_BezierQuadratic:
        BezierQuadraticVec3(*k[2], *k[1], *k[0], m_vValue, t);
        break;
    case nGST_BezierCubic:
        BezierCubicVec3(*k[3], *k[2], *k[1], *k[0], m_vValue, t);
        break;
    case nGST_BezierQuartic:
        BezierQuarticVec3(*k[4], *k[3], *k[2], *k[1], m_vValue, *k[0], t);
        break;
    default:
        m_vValue = CGVector3{};
        break;
    }
}

// With no keys, the value falls back to the zero vector.
void CGMovieVectorSplineController::TakeFirstKey()
{
    const auto* key = static_cast<const CGMVSplineKey*>(PeekKey(0));
    m_vValue = key ? key->m_vPos : CGVector3{};
}

// Sends the current vector to every bound target as a Vector3 parameter value.
void CGMovieVectorSplineController::Deliver()
{
    CEditParamValue v;
    v.SetVector3(m_vValue);
    WriteToTargets(v);
}

// ---------------------------------------------------------------- float spline

constinit const CEditParamDesc CGMovieFloatSplineController::s_arrEditParams[] = {
    QX_SPLINE_CONTROLLER_PARAMS(u"Float Spline Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieFloatSplineController, &CGMovieParamController::s_EditParams);

CGMFSplineKey* CGMovieFloatSplineController::NewKey() const { return new (std::nothrow) CGMFSplineKey; }

// A new key takes the first binding's current value, but only when that value is a float.
CGMFSplineKey* CGMovieFloatSplineController::NewAppendedKey() const
{
    CGMFSplineKey* key = NewKey();
    CEditParamValue now;
    if (key && GetBindingRecord(0) && GetBindingRecord(0)->ReadValue(now) && now.m_nType == nEPT_Float)
        key->m_fValue = now.m_fValue;
    return key;
}

bool CGMovieFloatSplineController::CopyKeyFrom(int index, const CEditParams* other)
{
    return CopyValueKeyFrom<CGMFSplineKey, &CGMFSplineKey::m_fValue>(index, other);
}

// A key is stored as its duration followed by its value.
bool CGMovieFloatSplineController::SerializeKey(CGRecord& r, CGMovieSplineKey& key)
{
    auto& k = static_cast<CGMFSplineKey&>(key);
    return r.Float(k.m_fKeyTime) && r.Float(k.m_fValue);
}

// For example, in the linear case with key values 2 and 6 and t = 0.5, the value is 4. A missing
// key leaves m_fValue unchanged, and an unknown type sets it to 0.
void CGMovieFloatSplineController::Evaluate(int first, float t)
{
    float k[5] = {};
    const int n = GetSplinePointsPerSegment();
    for (int i = 0; i < n && i < 5; ++i) {
        const auto* key = static_cast<const CGMFSplineKey*>(PeekKey(first + i));
        if (!key)
            return;
        k[i] = key->m_fValue;
    }
    switch (m_nSplineType) {
    case nGST_Linear:
        m_fValue = (1.0f - t) * k[0] + t * k[1];
        break;
    case nGST_BezierQuadratic:
        m_fValue = BezierQuadratic(k[1], k[0], k[2], t);
        break;
    case nGST_BezierCubic:
        m_fValue = BezierCubic(k[1], k[0], k[2], k[3], t);
        break;
    case nGST_BezierQuartic:
        m_fValue = BezierQuartic(k[1], k[0], k[2], k[3], k[4], t);
        break;
    default:
        m_fValue = 0.0f;
        break;
    }
}

// With no keys, the value falls back to 0.
void CGMovieFloatSplineController::TakeFirstKey()
{
    const auto* key = static_cast<const CGMFSplineKey*>(PeekKey(0));
    m_fValue = key ? key->m_fValue : 0.0f;
}

// Sends the current value to every bound target as a float parameter value.
void CGMovieFloatSplineController::Deliver()
{
    CEditParamValue v;
    v.SetFloat(m_fValue);
    WriteToTargets(v);
}

} // namespace QX20
