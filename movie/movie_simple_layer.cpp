/*
 * Shows a single static geometry object as a movie layer. The layer holds a counted reference to a
 * CGExpSimpleGeometryR. The editor setter, Clone and SetGeometry all go through AssignRef, so a
 * clone shares the geometry with its source, and alpha or colour changes reach both. Draw and
 * DrawInRect first check the renderer, visibility and geometry, then hand off to DrawByRule, which
 * reaches DrawContent. Hit tests and bounds pass the layer's world transform to the geometry.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_layers.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

struct SimpleLayerParams {
    // The geometry is taken; the layer's ID stays (a drawable has an ID of its own).
    static bool SetGeometry(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // The dynamic_cast keeps other object classes out. An object of any other class is
        // ignored, yet the setter still returns true. A null object clears the geometry.
        auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(in.PeekObject());
        if (geometry || !in.PeekObject())
            static_cast<CGSimpleMovieLayer*>(self)->SetGeometry(geometry);
        return true;
    }
};

constinit const CEditParamDesc CGSimpleMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Simple Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGSimpleMovieLayer),
    EditParamObject<&CGSimpleMovieLayer::m_pGeometry>(u"m_pGeometry", u"Geometry", CGExpSimpleGeometryR::kClassID)
        .WithSet(&SimpleLayerParams::SetGeometry),
    QX_EDIT_GROUP_END(u"Simple Movie Layer"),
};
// Chains this table to the base movie layer's parameters.
QX_DEFINE_EDIT_PARAMS(CGSimpleMovieLayer, &CGMovieLayer::s_EditParams);

CGSimpleMovieLayer::~CGSimpleMovieLayer() { ReleaseAndNull(m_pGeometry); }

void CGSimpleMovieLayer::Clear()
{
    ReleaseAndNull(m_pGeometry);
    CGMovieLayer::Clear();
}

CGSimpleMovieLayer* CGSimpleMovieLayer::Clone() const
{
    auto* copy = NewTransformClone<CGSimpleMovieLayer>(*this);
    if (!copy)
        return nullptr;
    // The geometry is shared through a reference, not duplicated.
    copy->SetGeometry(m_pGeometry);
    return copy;
}

void CGSimpleMovieLayer::SetGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pGeometry, geometry); }

void CGSimpleMovieLayer::SetAlpha(float alpha)
{
    if (m_pGeometry)
        m_pGeometry->SetAlpha(alpha);
}

void CGSimpleMovieLayer::SetColor(uint32_t argb)
{
    if (m_pGeometry)
        m_pGeometry->SetColor(argb);
}

// Does not check m_pGeometry. It relies on Draw and DrawInRect having rejected a null geometry
// before DrawByRule is called. The alpha passed in is pushed into the geometry before it draws.
bool CGSimpleMovieLayer::DrawContent(CQXRenderer* renderer, float alpha)
{
    m_pGeometry->SetAlpha(alpha);
    return m_pGeometry->Draw(renderer);
}

bool CGSimpleMovieLayer::Draw(CQXRenderer* renderer)
{
    if (!renderer || m_nVisible == 0 || !m_pGeometry)
        return false;
    return DrawByRule(renderer, nullptr);
}

bool CGSimpleMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect)
{
    if (!renderer || m_nVisible == 0 || !m_pGeometry)
        return false;
    return DrawByRule(renderer, &rect);
}

// The stored order is base layer, version word, transform, then geometry slot; reading must follow
// the same order.
bool CGSimpleMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r) || !AnyVersionWord(r, 1) || !SerializeTransform(r))
        return false;
    // Without a renderer the geometry cannot become drawable; the layer still reads.
    return SerializeGeometrySlot(r, m_pGeometry);
}

bool CGSimpleMovieLayer::HitTest(float x, float y, float* depth)
{
    if (!m_pGeometry)
        return false;
    CGMatrix world;
    GetWorldTransform(world);
    // The geometry tests itself under the layer's world matrix, so the caller's x and y are in the
    // same space that the layer draws into.
    return m_pGeometry->HitTestTransformed(x, y, depth, world);
}

bool CGSimpleMovieLayer::GetBoundingRect(CGRect& out) const
{
    if (!m_pGeometry)
        return false;
    CGMatrix world;
    GetWorldTransform(world);
    return m_pGeometry->GetBoundsTransformed(&out, world);
}

bool CGSimpleMovieLayer::CreateDeviceResources(CQXRenderer* renderer)
{
    // Returns false when there is no geometry, and otherwise returns whether the geometry rebuilt
    // its buffers on this renderer.
    return m_pGeometry && m_pGeometry->RecreateBuffers(renderer);
}

void CGSimpleMovieLayer::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pGeometry)
        m_pGeometry->OnCreateResources(renderer, kind);
}

void CGSimpleMovieLayer::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pGeometry)
        m_pGeometry->OnReleaseResources(renderer, kind);
}

} // namespace QX20
