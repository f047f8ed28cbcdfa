#include "effects/effect_static.h"

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_record.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The smallest geometry record: kind, base version, empty name, version,
// matrix and the face-group presence.
constexpr uint32_t kMinGeometryRecordBytes = 4 + 4 + 4 + 4 + 64 + 4;

// The faces of a geometry moved by its own matrix and then by m; false without faces.
template <class Visit>
bool ForEachFace(const CGStaticGeometry* g, const CGMatrix& m, Visit&& visit)
{
    auto group = CRefPtr<TVFG>::Adopt(g ? g->GetFaceGroup() : nullptr);
    if (!group || !group->GetFaces())
        return false;
    const CGMatrix full = g->GetMatrix() * m;
    for (uint32_t f = 0; f < group->GetFaceCount(); ++f) {
        CGVector2 corners[3];
        for (int k = 0; k < 3; ++k) {
            const CVertexCT1& v = group->GetFaces()[f].v[k];
            CGVector3 p{v.x, v.y, v.z};
            p.TransformCoord(full);
            corners[k] = {p.x, p.y};
        }
        if (visit(corners))
            return true;
    }
    return false;
}

} // namespace

CGStaticEffect::CGStaticEffect() : CGEffect(kKindStatic) {}

CGStaticEffect::~CGStaticEffect()
{
    CGStaticEffect::Clear();
}

void CGStaticEffect::Clear()
{
    m_arrGeom.ReleaseAll();
    CGEffect::Clear();
}

// The drawable geometry brings buffers of its own; serialised geometries hold none.
void CGStaticEffect::OnCreateResources(EDXResourceType) {}
void CGStaticEffect::OnReleaseResources(EDXResourceType) {}
void CGStaticEffect::CreateDeviceResources() {}

CGStaticEffect* CGStaticEffect::Clone() const
{
    return NewCopyOf(this);
}

CGStaticGeometry* CGStaticEffect::GetGeometry(int i) const
{
    return i >= 0 && i < GetGeometryCount() ? m_arrGeom.ObjectAt<CGStaticGeometry>(static_cast<uint32_t>(i)) : nullptr;
}

bool CGStaticEffect::AddGeometry(CGStaticGeometry* geometry)
{
    return geometry && m_arrGeom.AddObject(geometry);
}

bool CGStaticEffect::Draw()
{
    if (!CGEffect::Draw())
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(local);
    m_fDrawnAlpha = GetAlpha();
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        if (auto* g = m_arrGeom.ObjectAt<CGStaticGeometry>(i))
            g->SetAlpha(m_fDrawnAlpha);
    m_pRenderer->PopTransform();
    return true;
}

bool CGStaticEffect::HitTest(float x, float y, float* depth)
{
    if (m_arrGeom.GetCount() == 0)
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    const CGVector2 point{x, y};
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        const bool hit = ForEachFace(m_arrGeom.ObjectAt<CGStaticGeometry>(i), local, [&](const CGVector2* c) {
            return IsPointInTriangle(point, c[0], c[1], c[2]);
        });
        if (hit) {
            if (depth)
                *depth = m_vPos.z;
            return true;
        }
    }
    return false;
}

bool CGStaticEffect::GetBoundingRect(CGRect& out, bool world)
{
    CGMatrix identity;
    identity.SetIdentity();
    CGRect united;
    bool first = true;
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        ForEachFace(m_arrGeom.ObjectAt<CGStaticGeometry>(i), identity, [&](const CGVector2* c) {
            for (int k = 0; k < 3; ++k) {
                if (first) {
                    united.Set(c[k].x, c[k].y, c[k].x, c[k].y);
                    first = false;
                    continue;
                }
                united.left = c[k].x < united.left ? c[k].x : united.left;
                united.top = c[k].y < united.top ? c[k].y : united.top;
                united.right = c[k].x > united.right ? c[k].x : united.right;
                united.bottom = c[k].y > united.bottom ? c[k].y : united.bottom;
            }
            return false;
        });
    CGMatrix m;
    if (world)
        GetWorldMatrix(m);
    else
        GetLocalMatrix(m);
    united.Transform(m);
    out = united;
    return true;
}

void CGStaticEffect::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    CGEffect::CopyFrom(source);
    if (source->GetKindID() != kKindStatic)
        return;
    const auto& other = static_cast<const CGStaticEffect*>(source)->m_arrGeom;
    for (uint32_t i = 0; i < other.GetCount(); ++i)
        AddGeometry(other.ObjectAt<CGStaticGeometry>(i));
}

bool CGStaticEffect::Serialize(CGRecord& r)
{
    if (!CGEffect::Serialize(r))
        return false;
    int32_t version = kVersion;
    int32_t count = GetGeometryCount();
    if (!r.Int32(version) || !r.Count(count, kMinGeometryRecordBytes))
        return false;
    CGFile* file = r.GetFile();
    if (!file)
        return r.Fail();
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
            auto* g = m_arrGeom.ObjectAt<CGStaticGeometry>(i);
            if (!g || !g->Write(file))
                return r.Fail();
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Only the simple kind exists; ReadExpGeometry refuses any other.
        auto g = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(file));
        if (!g || g->GetKind() != nEGK_Simple)
            return r.Fail();
        if (!AddGeometry(static_cast<CGStaticGeometry*>(g.Get())))
            return r.Fail();
    }
    return true;
}

} // namespace QX20
