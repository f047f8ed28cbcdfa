#pragma once
// Born regions: the area a particle system gives birth in. The geometry
// region picks a point uniformly over the triangles of a geometry (faces
// weighted by their area), then places it by the region's own position,
// scale and z angle.
//
// Region object (little-endian): int32 kind (0); int32 version (1, not
// checked); position 3 x float32; scale 3 x float32; float32 z angle in
// radians; uint8 draw outline; then for the geometry region int32 version (1,
// not checked), int32 geometry presence and, when not 0, the geometry record
// (int32 geometry kind, then the simple geometry record).

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"

namespace QX20 {

class CGRecord;
class CGExpSimpleGeometry;
class CQXRenderer;

enum EGBornRegionKind : int32_t {
    nEBRK_Geometry = 0,
    nEBRK_Spline = 1,  // named by the editor; no such region exists
};

class CGPSBornRegion : public CEditParams {
public:
    static constexpr int32_t kVersion = 1;

    CGPSBornRegion(const CGPSBornRegion&) = delete;
    CGPSBornRegion& operator=(const CGPSBornRegion&) = delete;

    virtual void Clear() = 0;
    // A new region (count 1) that copies this one.
    CGPSBornRegion* Clone() const override = 0;
    // The outline, when drawing is enabled and there is something to draw.
    virtual bool Draw(CQXRenderer* renderer) = 0;
    virtual void GetRandomPoint(CGVector3& out) = 0;
    // Writing puts the kind first; reading starts after it.
    virtual bool Serialize(CGRecord& r);
    virtual void CopyFrom(const CGPSBornRegion* other);

    int32_t GetKind() const { return m_nCLSID; }
    const CGVector3& GetPos() const { return m_vPos; }
    const CGVector3& GetScale() const { return m_vScale; }
    float GetAngleZ() const { return m_fAngleZ; }
    void SetPos(const CGVector3& v) { m_vPos = v; RebuildMatrix(); }
    void SetScale(const CGVector3& v) { m_vScale = v; RebuildMatrix(); }
    void SetAngleZ(float radians) { m_fAngleZ = radians; RebuildMatrix(); }
    bool GetEnableDrawing() const { return m_blEnableDrawing; }
    void SetEnableDrawing(bool on) { m_blEnableDrawing = on; }
    const CGMatrix& GetMatrix() const { return m_mtrxRegion; }
    // Scale, then rotation about z, then translation (row vectors).
    void RebuildMatrix();
    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGPSBornRegion(int32_t kind) : m_nCLSID(kind) { RebuildMatrix(); }

    int32_t m_nCLSID;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGMatrix m_mtrxRegion;
    bool m_blEnableDrawing = false;
};

class CGGeometryPSBornRegion : public CGPSBornRegion {
public:
    static constexpr int32_t kGeometryVersion = 1;

    CGGeometryPSBornRegion() : CGPSBornRegion(nEBRK_Geometry) {}
    ~CGGeometryPSBornRegion() override;

    int GetClassID() const override { return 0; }
    void Clear() override;
    CGPSBornRegion* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    void GetRandomPoint(CGVector3& out) override;
    bool Serialize(CGRecord& r) override;
    void CopyFrom(const CGPSBornRegion* other) override;

    // Keeps g with a reference (the old one is let go), drops its material:
    // the geometry serves only as a shape. Null leaves the region without one.
    void SetGeometry(CGExpSimpleGeometry* g);
    // Without a new reference.
    CGExpSimpleGeometry* GetGeometry() const { return m_pGeom; }
    float GetTotalArea() const { return m_fTotalArea; }
    QX_DECLARE_EDIT_PARAMS();
    const std::vector<float>& GetAreaSums() const { return m_arrAreaSums; }

private:
    CGExpSimpleGeometry* m_pGeom = nullptr;  // counted
    float m_fTotalArea = 0.0f;
    std::vector<float> m_arrAreaSums;
};

// A new region (count 1) of kind 0; null for any other kind.
CGPSBornRegion* CreateBornRegion(int32_t kind);
// The region object inside another record. Writing moves the slot's region;
// reading puts a new region into the slot or fails the record (an unknown
// kind cannot be skipped: the object carries no length).
bool SerializeBornRegion(CGRecord& r, CGPSBornRegion*& slot);

} // namespace QX20
