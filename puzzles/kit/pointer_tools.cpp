/*
 * Small helpers for pointer-driven puzzles. A scope object swaps a geometry's matrix and puts it
 * back. Bursts are cloned from an emitter template into a placed list. The marks under a carried
 * piece are a dropped shadow and a two-band frame drawn with the renderer's transform stack.
 * Quarter-turn matrices and cursor pictures are sized and drawn from a CGTextureHolder.
 */
#include "puzzles/kit/pointer_tools.h"

#include <cmath>

#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/particle_system_list.h"
#include "render/exp_geometry_r.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

CGScopedGeometryTransform::CGScopedGeometryTransform(CGExpSimpleGeometryR* geometry, const CGMatrix& m)
    : m_pGeometry(geometry)
{
    // Without a geometry the saved matrix is never read, because the destructor checks the same
    // pointer.
    if (!m_pGeometry)
        return;
    m_mtrxSaved = m_pGeometry->GetMatrix();
    m_pGeometry->SetMatrix(m);
}

CGScopedGeometryTransform::~CGScopedGeometryTransform()
{
    // Runs on every way out of the scope, so an early return or exception in the caller still
    // leaves the geometry as it was.
    if (m_pGeometry)
        m_pGeometry->SetMatrix(m_mtrxSaved);
}

bool AddBurst(CGPSInstanceArray& list, const CParticleSystem* templateSystem, const CGVector3& pos, float countScale,
              const CGColor* tint)
{
    if (!templateSystem)
        return false;
    // The clone is adopted, so its reference is let go when this function returns, whether or not
    // the list took it.
    auto burst = CRefPtr<CParticleSystem>::Adopt(templateSystem->Clone());
    if (!burst)
        return false;
    const int count = templateSystem->GetParticleCount();
    // A template with no particles is left at zero, and a scale of exactly 1 skips the rounding.
    // For example, 40 particles at 0.01 gives trunc(0.4) = 0, raised to 1, and at 2.5 gives 100.
    if (count > 0 && countScale != 1.0f) {
        const float scaled = std::trunc(static_cast<float>(count) * countScale);
        // Kept within the template's order of size: a scale from data must not ask for billions.
        const float bounded = scaled < 1.0f ? 1.0f : (scaled > 1e6f ? 1e6f : scaled);
        burst->SetParticlesCount(static_cast<int>(bounded));
    }
    if (tint)
        burst->SetColor(*tint);
    // The result is the list's own answer.
    return list.Add(burst.Get(), pos, nullptr, false);
}

void DrawCarriedMarks(CQXRenderer* renderer, CGExpSimpleGeometryR* shape, const CGVector3& at, float alpha)
{
    if (!renderer || !shape)
        return;
    CGMatrix m;
    m.SetIdentity();
    const auto group = CRefPtr<TVFGR>::Adopt(shape->GetFaceGroupR());
    // The shadow is drawn only when the shape has a face group with a material. The frame below is
    // drawn either way.
    if (CQXRMaterial* material = group ? group->GetMaterial() : nullptr) {
        // The shape in black, half seen, under the piece: its own colour,
        // alpha and the material's forced colour come back afterwards.
        const uint32_t color = group->GetColor();
        const float shapeAlpha = group->GetAlpha();
        const CGColor forced = material->GetForcedColor();
        m.SetTranslationVec({at.x + kCarryShadowDrop, at.y + kCarryShadowDrop, at.z});
        // The push and pop keep the drop offset out of the caller's transform; ApplyTransforms
        // makes the multiplied matrix take effect before the draw.
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        renderer->ApplyTransforms();
        shape->SetColor(0xFF000000u);
        shape->SetAlpha(alpha * kCarryShadowAlpha);
        shape->Draw(renderer);
        renderer->PopTransform();
        // Puts back the colour and alpha read before SetColor and SetAlpha, so the piece itself
        // then draws in its own look.
        group->KeepStoredColor(color, shapeAlpha);
        material->SetForcedColor(forced);
    }
    m.SetTranslationVec(at);
    CGRect rc;
    // The frame needs the shape's bounds placed at `at`; without them nothing more is drawn.
    if (!shape->GetBoundsTransformed(&rc, m))
        return;
    renderer->ApplyTransforms();
    // A band between two distances from the bounds, as four filled bars: solid
    // at any scale of the screen, where thin lines leave gaps.
    const auto band = [&](float in, float out, uint32_t argb) {
        const uint32_t c = ScaleColorAlpha(argb, alpha);
        const CGRect uv{0, 0, 1, 1, 0};
        // The top and bottom bars span the full outer width. The side bars only cover from top -
        // in to bottom + in, so no area is filled twice. With rc.top = 10, the 0..3 band's top bar
        // runs from y 7 to 10.
        const CGRect bars[] = {
            {rc.left - out, rc.top - out, rc.right + out, rc.top - in, rc.z},
            {rc.left - out, rc.bottom + in, rc.right + out, rc.bottom + out, rc.z},
            {rc.left - out, rc.top - in, rc.left - in, rc.bottom + in, rc.z},
            {rc.right + in, rc.top - in, rc.right + out, rc.bottom + in, rc.z},
        };
        for (const CGRect& bar : bars)
            renderer->DrawTexturedRect(nullptr, bar, c, uv);
    };
    band(0.0f, kCarryFrameWidth, kCarryFrameArgb);
    // The dark edge is one unit just outside the light frame, from 3 to 4 units off the bounds.
    band(kCarryFrameWidth, kCarryFrameWidth + 1.0f, kCarryFrameEdgeArgb);
}

CGMatrix QuarterTurnMatrix(int32_t turns)
{
    CGMatrix m;
    // Negative turns rotate the other way. Four turns come back to the start only up to float
    // rounding of kQuarterTurn.
    m.SetRotationZ(static_cast<float>(turns) * kQuarterTurn);
    return m;
}

CGRect CGCursorPicture::RectFor(float x, float y, float z) const
{
    CGRect rc;
    // The hot point is subtracted so it lands on the pointer. With hot point (16, 16), size 32 ×
    // 32 and pointer (100, 50), the rect is 84, 34 to 116, 66.
    rc.Set(x - vHotPoint.x, y - vHotPoint.y, x - vHotPoint.x + vSize.x, y - vHotPoint.y + vSize.y, z);
    return rc;
}

bool CGCursorPicture::Draw(CQXRenderer* renderer, float x, float y, uint32_t argb) const
{
    CQXRTexture* t = texture.Peek();
    if (!renderer || !t)
        return false;
    CGRect uv;
    // The UV scale samples only the part of the surface the picture fills, not the padding.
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
    // The picture's size, rounded down to even. With a surface of 64 and U scale 0.703125, w = 45
    // and trunc(22.5) = 22 gives 44.
    vSize = {2.0f * std::trunc(w * 0.5f), 2.0f * std::trunc(h * 0.5f)};
}

} // namespace QX20
