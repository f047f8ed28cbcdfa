#pragma once
// Paths p = f(s) parameterised by the distance s travelled along them, with a
// cached total length and named markers at given distances: a circle around
// the origin, or keys joined by one of the spline types of the scalar curves.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/typed_array.h"
#include "core/scalar_function.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

enum EGVectorFunctionKind : int32_t {
    nVFK_Circle = 0,
    nVFK_Spline = 1,
};

class CGBaseVectorFunction;

class IGVectorFunction : public CEditParams {
public:
    virtual CGVector3 GetPoint(float s) = 0;
    // The normalised difference GetPoint(s + 0.1) - GetPoint(s).
    virtual CGVector3 GetTangent(float s) = 0;
    // Recomputes the length first when it is not valid.
    virtual float GetLength() = 0;
    virtual int GetKeyCount() const = 0;
    virtual bool GetKey(int index, CGVector3& pos, CGVector3& normal) const = 0;
    virtual bool SetKey(int index, const CGVector3& pos, const CGVector3& normal) = 0;
    // Both directions of the record: writing starts with the kind, reading
    // after it (ReadVectorFunction takes the kind). Reading ends with a
    // length update.
    virtual bool Serialize(CGRecord& r) = 0;
    virtual void UpdateLength() = 0;
    virtual int GetMarkerCount() const = 0;
    // The marker with a new reference; null out of range.
    virtual CEditParams* GetMarker(int index) const = 0;
};

class CGBaseVectorFunction : public IGVectorFunction {
public:
    // A named distance along the path.
    class CGVFMarker : public CEditParams {
    public:
        CGVFMarker() = default;
        int GetClassID() const override { return 1538; }
        // int32 version 1 (read and not checked), the id, the distance.
        bool Serialize(CGRecord& r);

        CGString m_strMarkerID;
        float m_fLength = 0.0f;

        QX_DECLARE_EDIT_PARAMS();
    };

    ~CGBaseVectorFunction() override;

    int GetKind() const { return m_nKind; }
    // "Circle" or "Spline"; null in the bare base.
    const char16_t* GetKindName() const;

    CGVector3 GetPoint(float s) override;
    CGVector3 GetTangent(float s) override;
    float GetLength() override;
    int GetKeyCount() const override { return 0; }
    bool GetKey(int index, CGVector3& pos, CGVector3& normal) const override;
    bool SetKey(int index, const CGVector3& pos, const CGVector3& normal) override;
    // Each kind moves the base part first, then its own.
    bool Serialize(CGRecord& r) override;
    int GetMarkerCount() const override { return static_cast<int>(m_arrMarkers.GetCount()); }
    CEditParams* GetMarker(int index) const override;

    CEditParams* QueryInterface(int id) override;

    // The marker without a new reference; null out of range.
    CGVFMarker* MarkerAt(int index) const;
    // A new marker at its sorted place, after any at the same distance; its index or -1.
    int AddMarker(const char16_t* id, float length);
    bool RemoveMarker(int index);
    void ClearMarkers();

    bool IsClosed() const { return m_blClosed; }
    void SetClosed(bool closed) { m_blClosed = closed; m_blLengthValid = false; }
    bool IsLoopedMotion() const { return m_blLoopedMotion; }
    void SetLoopedMotion(bool looped) { m_blLoopedMotion = looped; }
    float GetEpsilon() const { return m_fEpsilon; }
    void SetEpsilon(float eps) { m_fEpsilon = eps; m_blLengthValid = false; }
    bool IsLengthValid() const { return m_blLengthValid; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGBaseVectorFunction(int kind);

    // Inserts a marker (taking a reference) after those at the same distance.
    int InsertMarker(CGVFMarker* marker);

    int32_t m_nKind = -1;
    bool m_blClosed = true;
    bool m_blLoopedMotion = false;
    bool m_blLengthValid = false;
    float m_fLength = 0.0f;
    float m_fEpsilon = 0.1f;
    CGRefArray<CGVFMarker, CGSortedPtrArray> m_arrMarkers;

private:
    friend struct VectorFunctionAccess;
};

class CGCircleVectorFinction : public CGBaseVectorFunction {
public:
    CGCircleVectorFinction() : CGBaseVectorFunction(nVFK_Circle) {}

    int GetClassID() const override { return 1536; }

    CGVector3 GetPoint(float s) override;
    bool Serialize(CGRecord& r) override;
    void UpdateLength() override;

    float GetRadius() const { return m_fRadius; }
    void SetRadius(float r) { m_fRadius = r; UpdateLength(); }

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct VectorFunctionAccess;
    float m_fRadius = 100.0f;
};

// One key of a spline path.
class CGVFVSplineKey : public CEditParams {
public:
    CGVFVSplineKey() = default;
    int GetClassID() const override { return 1537; }
    // " (x, y, z)" with five significant digits each.
    const char16_t* GetDisplayText() const override;
    // int32 version 1 (read and not checked), then position and normal as one
    // block of six floats.
    bool Serialize(CGRecord& r);

    float m_fKeyTime = 0.0f;    // distance from the path's start (computed)
    float m_fSegLength = 0.0f;  // length of the segment that starts here (computed)
    CGVector3 m_vPos;
    CGVector3 m_vNormal;  // stored and edited; the path does not use it

    QX_DECLARE_EDIT_PARAMS();

private:
    mutable CGString m_strDisplay;
};

class CGSplineVectorFunction : public CGBaseVectorFunction {
public:
    CGSplineVectorFunction();
    ~CGSplineVectorFunction() override;

    int GetClassID() const override { return 1539; }

    CGVector3 GetPoint(float s) override;
    int GetKeyCount() const override { return static_cast<int>(m_arrPoints.GetCount()); }
    bool GetKey(int index, CGVector3& pos, CGVector3& normal) const override;
    bool SetKey(int index, const CGVector3& pos, const CGVector3& normal) override;
    bool Serialize(CGRecord& r) override;
    void UpdateLength() override;
    void OnParamsChanged() override { UpdateLength(); }

    int GetSplineType() const { return m_nSplineType; }
    void SetSplineType(int type) { m_nSplineType = type; UpdateLength(); }

    // The key without a new reference; null out of range.
    CGVFVSplineKey* KeyAt(int index) const;
    // Appends a key (the length is not recomputed: builders add many).
    bool AppendKey(const CGVector3& pos, const CGVector3& normal = {});
    // Editor operations; each recomputes the length.
    int AddDefaultKey();
    bool InsertKeyAt(int index);
    bool RemoveKeyAt(int index);
    void ClearKeys();
    bool SwapKeys(int i, int j);

    // The halvings of a segment's chord sum at most: a segment shorter than
    // the tolerance never changes its sum by it.
    static constexpr int kMaxLengthHalvings = 8;

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct VectorFunctionAccess;
    int GetLastSegmentStart() const;
    // The segment start holding distance s, or -1 when s lies past the end.
    int Locate(float s) const;
    // The curve point at t of the segment starting at key i.
    CGVector3 EvaluateSegment(int i, float t) const;
    float MeasureSegment(int i, float segEps) const;

    int32_t m_nSplineType = nGST_Linear;
    CGRefArray<CGVFVSplineKey> m_arrPoints;
};

// A new path (count 1) of kind 0 (circle) or 1 (spline); null otherwise.
IGVectorFunction* CreateVectorFunction(int kind);
// Reads the kind and the record; null when the kind is unknown or the record
// cannot be read (which fails the record).
IGVectorFunction* ReadVectorFunction(CGRecord& r);
// The editor's kind list: choice i is kind i, "Circle" and "Spline".
extern const CEditKindTable g_VectorFunctionKinds;

} // namespace QX20
