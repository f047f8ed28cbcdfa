/*
 * Places particle births. The base region folds position, scale and Z angle into one matrix. The
 * geometry region picks random points on a counted geometry's triangles, weighted by face area,
 * and maps them through the geometry's matrix and then the region matrix. SetGeometry precomputes
 * running area sums that GetRandomPoint scans, and Serialize and CopyFrom rebuild the matrix after
 * changing its fields. SerializeBornRegion reads the kind word itself and replaces the slot only
 * once a whole region was read.
 */
#include "effects/particle_born_region.h"

#include "core/crt.h"
#include "core/record.h"
#include "render/exp_geometry.h"
#include "render/renderer.h"

namespace QX20 {

void CGPSBornRegion::RebuildMatrix()
{
    const float c = CosF(m_fAngleZ), s = SinF(m_fAngleZ);
    m_mtrxRegion.SetZero();
    // Row-vector layout with translation in the last row: scale, then turn about Z, then move.
    // With angle 0, scale (2,3,1) and position (5,0,0), the point (1,1,0) lands at (7,3,0).
    m_mtrxRegion.m[0][0] = m_vScale.x * c;
    m_mtrxRegion.m[0][1] = m_vScale.x * s;
    m_mtrxRegion.m[1][0] = -m_vScale.y * s;
    m_mtrxRegion.m[1][1] = m_vScale.y * c;
    m_mtrxRegion.m[2][2] = m_vScale.z;
    m_mtrxRegion.m[3][0] = m_vPos.x;
    m_mtrxRegion.m[3][1] = m_vPos.y;
    m_mtrxRegion.m[3][2] = m_vPos.z;
    m_mtrxRegion.m[3][3] = 1.0f;
}

bool CGPSBornRegion::Serialize(CGRecord& r)
{
    if (r.IsWriting()) {
        // The kind is written here but never read here: SerializeBornRegion reads it to pick the
        // class.
        int32_t kind = m_nCLSID;
        r.Int32(kind);
    }
    // The version is not checked: every stored version has these fields.
    int32_t version = kVersion;
    r.Int32(version);
    r.Bytes(&m_vPos, sizeof(m_vPos));
    r.Bytes(&m_vScale, sizeof(m_vScale));
    r.Float(m_fAngleZ);
    r.Bool8(m_blEnableDrawing);
    // The matrix follows the fields just read; without this, births would use the old placement.
    if (r.IsReading())
        RebuildMatrix();
    return r.Ok();
}

void CGPSBornRegion::CopyFrom(const CGPSBornRegion* other)
{
    if (!other)
        return;
    m_vPos = other->m_vPos;
    m_vScale = other->m_vScale;
    m_fAngleZ = other->m_fAngleZ;
    m_blEnableDrawing = other->m_blEnableDrawing;
    RebuildMatrix();
}

// ---------------------------------------------------------------- geometry region

CGGeometryPSBornRegion::~CGGeometryPSBornRegion()
{
    Clear();
}

void CGGeometryPSBornRegion::Clear()
{
    AssignRef(m_pGeom, nullptr);
    m_fTotalArea = 0.0f;
    std::vector<float>().swap(m_arrAreaSums);
}

CGPSBornRegion* CGGeometryPSBornRegion::Clone() const
{
    auto* copy = new CGGeometryPSBornRegion();
    copy->CopyFrom(this);
    return copy;
}

void CGGeometryPSBornRegion::CopyFrom(const CGPSBornRegion* other)
{
    if (!other)
        return;
    CGPSBornRegion::CopyFrom(other);
    if (other->GetKind() == nEBRK_Geometry)
        SetGeometry(static_cast<const CGGeometryPSBornRegion*>(other)->m_pGeom);
}

void CGGeometryPSBornRegion::SetGeometry(CGExpSimpleGeometry* g)
{
    if (g == m_pGeom)
        return;
    AssignRef(m_pGeom, nullptr);
    if (!g)
        return;
    AssignRef(m_pGeom, g);
    m_fTotalArea = 0.0f;
    m_arrAreaSums.clear();
    TVFG* group = g->GetFaceGroup();
    if (!group)
        return;
    group->SetMaterial(nullptr);
    const CGExpFace* faces = group->GetFaces();
    m_arrAreaSums.reserve(group->GetFaceCount());
    for (uint32_t i = 0; i < group->GetFaceCount(); ++i) {
        const CVertexCT1* v = faces[i].v;
        const CGVector3 p0{v[0].x, v[0].y, v[0].z};
        const CGVector3 e1 = CGVector3{v[1].x, v[1].y, v[1].z} - p0;
        const CGVector3 e2 = CGVector3{v[2].x, v[2].y, v[2].z} - p0;
        // Half the cross product's length is the triangle's area: (0,0,0),(2,0,0),(0,3,0) give 3.
        // Face areas 2, 1 and 3 store sums 2, 3 and 6.
        m_fTotalArea += (Vec3Cross(e1, e2) * 0.5f).Length();
        m_arrAreaSums.push_back(m_fTotalArea);
    }
    // Each GetFaceGroup result is released after use, here and in the other methods.
    group->Release();
}

void CGGeometryPSBornRegion::GetRandomPoint(CGVector3& out)
{
    CGVector3 p;
    if (m_pGeom) {
        const float r = RandomFraction() * m_fTotalArea;
        size_t face = 0;
        // This finds the first face whose running sum reaches r: with sums 2, 3, 6 and r 2.5 it is
        // face 1. If no sum reaches r, face 0 is taken.
        while (face < m_arrAreaSums.size() && m_arrAreaSums[face] < r)
            ++face;
        if (face == m_arrAreaSums.size())
            face = 0;
        TVFG* group = m_pGeom->GetFaceGroup();
        if (group && face < group->GetFaceCount()) {
            const CVertexCT1* v = group->GetFaces()[face].v;
            float a = RandomFraction();
            float b = RandomFraction();
            // A pair past the diagonal is folded back into the triangle: a 0.7 and b 0.6 become a
            // 0.4 and b 0.3, so points stay uniform inside the face.
            if (a + b > 1.0f) {
                const float na = 1.0f - b;
                b = 1.0f - a;
                a = na;
            }
            const CGVector3 p0{v[0].x, v[0].y, v[0].z};
            p = p0 + (CGVector3{v[1].x, v[1].y, v[1].z} - p0) * a + (CGVector3{v[2].x, v[2].y, v[2].z} - p0) * b;
            p.TransformCoord(m_pGeom->GetMatrix());
        }
        if (group)
            group->Release();
    }
    p.TransformCoordTo(out, m_mtrxRegion);
}

bool CGGeometryPSBornRegion::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_blEnableDrawing || !m_pGeom)
        return false;
    renderer->PushTransform();
    // The lines are given in geometry coordinates, so the geometry's matrix comes first, then the
    // region's.
    renderer->MultWorldTransform(m_pGeom->GetMatrix() * m_mtrxRegion);
    renderer->ApplyTransforms();
    // The outline: every face edge in opaque green.
    if (TVFG* group = m_pGeom->GetFaceGroup()) {
        for (uint32_t i = 0; i < group->GetFaceCount(); ++i) {
            const CVertexCT1* v = group->GetFaces()[i].v;
            for (int e = 0; e < 3; ++e) {
                const CVertexCT1& a = v[e];
                const CVertexCT1& b = v[(e + 1) % 3];
                renderer->DrawLine({a.x, a.y, a.z}, {b.x, b.y, b.z}, 0xFF00FF00u);
            }
        }
        group->Release();
    }
    renderer->PopTransform();
    return true;
}

bool CGGeometryPSBornRegion::Serialize(CGRecord& r)
{
    if (!CGPSBornRegion::Serialize(r))
        return false;
    int32_t version = kGeometryVersion;
    r.Int32(version);
    int32_t present = m_pGeom ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (!present) {
        if (r.IsReading())
            SetGeometry(nullptr);
        return true;
    }
    if (r.IsWriting())
        return m_pGeom->Serialize(r);
    int32_t kind = 0;
    if (!r.Int32(kind))
        return false;
    CGExpGeometry* g = CreateExpGeometry(kind);
    // A geometry of another kind carries no length: what follows is lost.
    if (!g)
        return r.Fail();
    const bool ok = g->Serialize(r) && r.Ok();
    // A failed read clears the geometry; SetGeometry takes its own reference, so the creation
    // reference is released next.
    SetGeometry(ok ? static_cast<CGExpSimpleGeometry*>(g) : nullptr);
    g->Release();
    return ok;
}

// ---------------------------------------------------------------- module functions

CGPSBornRegion* CreateBornRegion(int32_t kind)
{
    // Only the geometry kind exists; any other kind gives null, and SerializeBornRegion then fails
    // the record.
    return kind == nEBRK_Geometry ? new CGGeometryPSBornRegion() : nullptr;
}

bool SerializeBornRegion(CGRecord& r, CGPSBornRegion*& slot)
{
    if (r.IsWriting())
        return slot ? slot->Serialize(r) : r.Fail();
    int32_t kind = -1;
    if (!r.Int32(kind))
        return false;
    CGPSBornRegion* region = CreateBornRegion(kind);
    if (!region)
        return r.Fail();
    if (!region->Serialize(r) || !r.Ok()) {
        region->Release();
        return r.Fail();
    }
    // The old region is cleared and released only after the new one was read whole; on failure the
    // slot keeps its old region.
    if (slot) {
        slot->Clear();
        slot->Release();
    }
    slot = region;
    return true;
}

} // namespace QX20
