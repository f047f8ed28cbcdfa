#include "puzzles/kit/pointer_tools.h"

#include <cmath>

#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/particle_system_list.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

CGScopedGeometryTransform::CGScopedGeometryTransform(CGExpSimpleGeometryR* geometry, const CGMatrix& m)
    : m_pGeometry(geometry)
{
    if (!m_pGeometry)
        return;
    m_mtrxSaved = m_pGeometry->GetMatrix();
    m_pGeometry->SetMatrix(m);
}

CGScopedGeometryTransform::~CGScopedGeometryTransform()
{
    if (m_pGeometry)
        m_pGeometry->SetMatrix(m_mtrxSaved);
}

bool AddBurst(CGPSInstanceArray& list, const CParticleSystem* templateSystem, const CGVector3& pos, float countScale,
              const CGColor* tint)
{
    if (!templateSystem)
        return false;
    auto burst = CRefPtr<CParticleSystem>::Adopt(templateSystem->Clone());
    if (!burst)
        return false;
    const int count = templateSystem->GetParticleCount();
    if (count > 0 && countScale != 1.0f) {
        const float scaled = std::trunc(static_cast<float>(count) * countScale);
        // Kept within the template's order of size: a scale from data must not ask for billions.
        const float bounded = scaled < 1.0f ? 1.0f : (scaled > 1e6f ? 1e6f : scaled);
        burst->SetParticlesCount(static_cast<int>(bounded));
    }
    if (tint)
        burst->SetColor(*tint);
    return list.Add(burst.Get(), pos, nullptr, false);
}

CGMatrix QuarterTurnMatrix(int32_t turns)
{
    CGMatrix m;
    m.SetRotationZ(static_cast<float>(turns) * kQuarterTurn);
    return m;
}

CGRect CGCursorPicture::RectFor(float x, float y, float z) const
{
    CGRect rc;
    rc.Set(x - vHotPoint.x, y - vHotPoint.y, x - vHotPoint.x + vSize.x, y - vHotPoint.y + vSize.y, z);
    return rc;
}

bool CGCursorPicture::Draw(CQXRenderer* renderer, float x, float y, uint32_t argb) const
{
    CQXRTexture* t = texture.Peek();
    if (!renderer || !t)
        return false;
    CGRect uv;
    uv.Set(0.0f, 0.0f, texture.UVScaleU(), texture.UVScaleV());
    renderer->DrawTexturedRect(t->GetD3DTexture(), RectFor(x, y), argb, uv);
    return true;
}

void CGCursorPicture::SizeFromTexture()
{
    if (!texture.Peek())
        return;
    const float w = texture.SurfaceWidth() * texture.UVScaleU();
    const float h = texture.SurfaceHeight() * texture.UVScaleV();
    vSize = {2.0f * std::trunc(w * 0.5f), 2.0f * std::trunc(h * 0.5f)};
}

} // namespace QX20
