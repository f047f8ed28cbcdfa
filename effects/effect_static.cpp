/*
 * Keeps a list of counted drawable geometries and hands them each effect step in list order,
 * skipping null slots: resource creation and release, buffer rebuilds, drawing under the node's
 * local matrix and alpha, hit tests and the bounds union. Copies share the same geometry objects,
 * and each effect holds its own reference to them. Reading builds each geometry from its record
 * and turns it into a renderable one with the effect's renderer.
 */
#include "effects/effect_static.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_record.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The smallest geometry record: kind, base version, empty name, version,
// matrix and the face-group presence.
constexpr uint32_t kMinGeometryRecordBytes = 4 + 4 + 4 + 4 + 64 + 4;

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

void CGStaticEffect::OnCreateResources(EDXResourceType type)
{
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        if (auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i))
            g->OnCreateResources(m_pRenderer, type);
}

void CGStaticEffect::OnReleaseResources(EDXResourceType type)
{
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        if (auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i))
            g->OnReleaseResources(m_pRenderer, type);
}

void CGStaticEffect::CreateDeviceResources()
{
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        if (auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i))
            g->RecreateBuffers(m_pRenderer);
}

CGStaticEffect* CGStaticEffect::Clone() const
{
    return NewCopyOf(this);
}

CGExpSimpleGeometryR* CGStaticEffect::GetGeometry(int i) const
{
    // Both ends are checked: with three geometries, -1 and 3 both give null.
    return i >= 0 && i < GetGeometryCount() ? m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(static_cast<uint32_t>(i))
                                            : nullptr;
}

bool CGStaticEffect::AddGeometry(CGExpSimpleGeometryR* geometry)
{
    return geometry && m_arrGeom.AddObject(geometry);
}

bool CGStaticEffect::Draw()
{
    // The base gate fails with no renderer, on a template, or when hidden with no fade running,
    // and nothing is pushed then.
    if (!CGEffect::Draw())
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    // Push and Pop bracket the local matrix so it does not stay on the renderer for the next node.
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(local);
    const float alpha = GetAlpha();
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i)
        if (auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i)) {
            // Alpha is set on the geometry object itself, so a geometry shared with copies takes
            // the alpha of whichever effect draws it last.
            g->SetAlpha(alpha);
            g->Draw(m_pRenderer);
        }
    m_pRenderer->PopTransform();
    return true;
}

bool CGStaticEffect::HitTest(float x, float y, float* depth)
{
    if (m_arrGeom.GetCount() == 0)
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i);
        float z = 0.0f;
        if (g && g->HitTestTransformed(x, y, &z, local)) {
            if (depth)
                *depth = m_vPos.z;
            return true;
        }
    }
    return false;
}

bool CGStaticEffect::GetBoundingRect(CGRect& out, bool world)
{
    CGRect united;
    bool any = false;
    for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
        auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i);
        CGRect rc;
        if (g && g->GetBounds(&rc))
            UniteRect(united, any, rc);
    }
    out = ToBoundsSpace(united, world);
    // Answers true even when no geometry gave bounds; united then stays as constructed.
    return true;
}

void CGStaticEffect::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    CGEffect::CopyFrom(source);
    // The base part is copied from any kind, but geometries only from another static effect, and
    // they are appended to the ones already held.
    if (source->GetKindID() != kKindStatic)
        return;
    const auto& other = static_cast<const CGStaticEffect*>(source)->m_arrGeom;
    for (uint32_t i = 0; i < other.GetCount(); ++i)
        AddGeometry(other.ObjectAt<CGExpSimpleGeometryR>(i));
}

bool CGStaticEffect::Serialize(CGRecord& r)
{
    if (!CGEffect::Serialize(r))
        return false;
    int32_t version = kVersion;
    int32_t count = GetGeometryCount();
    // Count checks the count against the bytes left at 84 bytes per geometry (4+4+4+4+64+4), so
    // 840 bytes left allow at most 10.
    if (!r.Int32(version) || !r.Count(count, kMinGeometryRecordBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_arrGeom.GetCount(); ++i) {
            auto* g = m_arrGeom.ObjectAt<CGExpSimpleGeometryR>(i);
            // The count is already written, so a null slot cannot be skipped and fails the record.
            if (!g || !g->SerializeAsGeometry(r))
                return r.Fail();
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A geometry of an unknown kind leaves the bytes after it unplaceable.
        auto loaded = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
        if (!loaded)
            return r.Fail();
        // Both CRefPtrs drop their references at the end of the step, so only the list's reference
        // stays; a null drawable skips the entry without failing.
        auto drawable =
            CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(loaded.Get(), m_pRenderer, r.LoadNow()));
        if (drawable && !AddGeometry(drawable.Get()))
            return r.Fail();
    }
    return true;
}

} // namespace QX20
