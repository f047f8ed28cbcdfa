/*
 * Implements the container movie layer, which keeps an ordered list of child layers and passes
 * drawing, updating, hit-testing, bounds and device-resource calls to each child in list order. It
 * also implements the parallax layer built on top of it. AddChild and RemoveChildAt keep each
 * child's chunk and parent links in step with list membership, and Clear and the destructor depend
 * on those links being dropped. Serialize handles the base layer record, a version word, the
 * transform block, a child count and then each child record, with a depth guard on nesting. The
 * parallax layer draws child 0 in place and slides each later child left by an amount taken from
 * the camera's position across child 0.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_chunk.h"
#include "movie/movie_layers.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// A layer record takes at least its kind, version and ID count.
constexpr uint32_t kMinLayerRecordBytes = 12;

// Message given to the record's depth guard when nested containers go past its limit.
const char16_t* const kTooDeep = u"CGContainerMovieLayer: layers nested deeper than %d levels, the %s fails";

} // namespace

// The edit table holds only the shared transform group under this layer's heading, chained to the
// base layer's table.
constinit const CEditParamDesc CGContainerMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Container Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGContainerMovieLayer),
    QX_EDIT_GROUP_END(u"Container Movie Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGContainerMovieLayer, &CGMovieLayer::s_EditParams);

CGContainerMovieLayer::~CGContainerMovieLayer()
{
    // Children whose links to this container were not cleared would keep it
    // alive, so a container that reaches here has none that link back.
    m_Children.ClearAndRelease();
}

// A null layer is refused without touching the list. The child receives this container's chunk and
// this container as parent before the append, so its control name, alpha and position resolve
// through this container.
bool CGContainerMovieLayer::AddChild(CGMovieLayer* layer)
{
    if (!layer)
        return false;
    layer->SetChunk(PeekChunk());
    layer->SetParentLayer(this);
    return m_Children.Append(layer);
}

bool CGContainerMovieLayer::RemoveChildAt(int index)
{
    // A negative index gives null before the list is reached, so the cast to uint32_t never sees a
    // negative value.
    CGMovieLayer* child = index >= 0 ? m_Children.PeekAt(static_cast<uint32_t>(index)) : nullptr;
    if (!child)
        return false;
    // Both links are cleared before removal, so the removed layer no longer holds a reference to
    // this container or the chunk.
    child->SetChunk(nullptr);
    child->SetParentLayer(nullptr);
    return m_Children.RemoveAt(index);
}

bool CGContainerMovieLayer::RemoveChild(CGMovieLayer* layer)
{
    // Finds the first matching entry; a layer that is not in the list answers false.
    const int index = m_Children.IndexOf(layer);
    return index >= 0 && RemoveChildAt(index);
}

void CGContainerMovieLayer::Clear()
{
    // Each child drops its own links to this container and chunk first, then the base Clear drops
    // this container's links; the children stay in the list.
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->Clear();
    CGMovieLayer::Clear();
}

CGMovieLayer* CGContainerMovieLayer::Clone() const
{
    auto* copy = NewTransformClone<CGContainerMovieLayer>(*this);
    if (!copy)
        return nullptr;
    // Each child is cloned deeply and attached through AddChild, so the clones link to the copy
    // rather than to this container. A child whose clone fails is skipped, so the copy can end up
    // with fewer children.
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
        const CGMovieLayer* child = m_Children.PeekAt(i);
        const CRefPtr<CGMovieLayer> cloned = CRefPtr<CGMovieLayer>::Adopt(child ? child->Clone() : nullptr);
        if (cloned)
            copy->AddChild(cloned.Get());
    }
    return copy;
}

bool CGContainerMovieLayer::Draw(CQXRenderer* renderer)
{
    // Below the minimum alpha nothing is drawn and false is returned; the results of the
    // children's draws are ignored.
    if (!renderer || GetAlpha() < kMovieMinAlpha)
        return false;
    // The push and pop around the children make each child draw relative to this container, then
    // restore the renderer's transform.
    renderer->PushTransform();
    renderer->MultWorldTransform(GetLocalMatrix());
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->Draw(renderer);
    renderer->PopTransform();
    return true;
}

bool CGContainerMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect)
{
    if (!renderer || m_nVisible <= 0 || GetAlpha() < kMovieMinAlpha)
        return false;
    renderer->PushTransform();
    renderer->PushProjectionMatrix();
    // In viewport space the projection becomes an orthographic box centred on the rectangle: a
    // 1280x720 rect spans x from -640 to 640 and y from -360 to 360, with depth from -1000 to
    // 1000. The world transform is then set, not multiplied, so any parent transform is discarded.
    if (m_blViewportSpace) {
        const float hw = rect.Width() / 2.0f, hh = rect.Height() / 2.0f;
        CGMatrix projection;
        projection.SetOrthoOffCenter(-hw, -hh, hw, hh, -1000.0f, 1000.0f);
        renderer->SetViewProjTransform(projection);
        renderer->SetWorldTransform(GetLocalMatrix());
    } else {
        renderer->MultWorldTransform(GetLocalMatrix());
    }
    // Every child gets the same rectangle.
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->DrawInRect(renderer, rect);
    renderer->PopProjectionMatrix();
    renderer->PopTransform();
    return true;
}

void CGContainerMovieLayer::Update(float dt)
{
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->Update(dt);
}

bool CGContainerMovieLayer::Serialize(CGRecord& r)
{
    // Record order: base record, version word, transform block, child count, children.
    if (!CGMovieLayer::Serialize(r) || !AnyVersionWord(r, 1) || !SerializeTransform(r))
        return false;
    // When writing, the count comes from the list; when reading, Count replaces it with the stored
    // value.
    int32_t count = static_cast<int32_t>(m_Children.GetCount());
    if (!r.Count(count, kMinLayerRecordBytes))
        return false;
    // Nested containers recurse: a crafted file must not exhaust the stack.
    CGRecordDepth level(r, ERecordNesting::MovieLayers, kTooDeep);
    // The guard is declared before the child loops, so it stays in scope while the children,
    // including nested containers, are serialized.
    if (level.TooDeep())
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
            CGMovieLayer* child = m_Children.PeekAt(i);
            // A null or failing child fails the whole record, because the count written above
            // would no longer match.
            if (!child || !child->Serialize(r))
                return r.Fail();
        }
        return r.Ok();
    }
    for (int32_t i = 0; i < count; ++i) {
        // ReadMovieLayer reads a kind word and builds that kind, linked to this container's chunk.
        // Children are appended in record order after any existing ones.
        const CRefPtr<CGMovieLayer> child = CRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(r, PeekChunk()));
        if (!child)
            return r.Fail();
        if (!AddChild(child.Get())) {
            // AddChild has already linked the child to this container and chunk; Clear drops those
            // links so the child can be freed when its holder lets go.
            child->Clear();
            return r.Fail();
        }
    }
    return r.Ok();
}

bool CGContainerMovieLayer::HitTest(float x, float y, float* depth)
{
    bool hit = false;
    float nearest = kMovieNoDepth;
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
        CGMovieLayer* child = m_Children.PeekAt(i);
        float d = kMovieNoDepth;
        // The point moves by the container's x and y into the children's space. Example: with pos
        // (10, 5, 2), the point (15, 8) is tested at (5, 3), and child depths 4 and 7 give 4 + 2 =
        // 6.
        if (child && child->HitTest(x - m_vPos.x, y - m_vPos.y, &d)) {
            hit = true;
            nearest = std::min(nearest, d);
        }
    }
    if (depth)
        *depth = nearest + m_vPos.z;
    return hit;
}

bool CGContainerMovieLayer::GetBoundingRect(CGRect& out) const
{
    // The any flag tells UniteRect whether out already holds a rectangle. With no child reporting
    // bounds, the result is an empty rectangle and false.
    out = CGRect{};
    bool any = false;
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
        const CGMovieLayer* child = m_Children.PeekAt(i);
        CGRect rc;
        if (child && child->GetBoundingRect(rc))
            UniteRect(out, any, rc);
    }
    if (!any)
        out = CGRect{};
    return any;
}

bool CGContainerMovieLayer::CreateDeviceResources(CQXRenderer* renderer)
{
    // True means only that a renderer was given; the children's results are not checked.
    if (!renderer)
        return false;
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->CreateDeviceResources(renderer);
    return true;
}

void CGContainerMovieLayer::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (!renderer)
        return;
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->OnCreateResources(renderer, kind);
}

void CGContainerMovieLayer::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (!renderer)
        return;
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
        if (CGMovieLayer* child = m_Children.PeekAt(i))
            child->OnReleaseResources(renderer, kind);
}

// ---------------------------------------------------------------- parallax

bool CGParallaxMovieLayer::Serialize(CGRecord& r)
{
    // Adds only a version word after the full container record.
    return CGContainerMovieLayer::Serialize(r) && AnyVersionWord(r, 1);
}

float CGParallaxMovieLayer::GetParallaxRatio() const
{
    // Returns 0..1: where the visible left edge stands across the distance child 0 can travel
    // under the camera. Example: child 0 at left 0 and width 3000, viewport width 1000, gives a
    // range of 2000; a visible left of 500 gives 0.25, and -100 or 2500 clamp to 0 or 1. Returns 0
    // with no chunk, viewport or child 0.
    const CGMovieChunk* chunk = PeekChunk();
    const CGMovieViewport* viewport = chunk ? chunk->PeekViewport() : nullptr;
    const CGMovieLayer* first = m_Children.PeekAt(0);
    if (!viewport || !first)
        return 0.0f;
    CGRect r0;
    // A child without bounds counts as an empty rectangle.
    if (!first->GetBoundingRect(r0))
        r0 = CGRect{};
    const float range = r0.Width() - viewport->m_fWidth;
    // Child 0 no wider than the camera leaves nothing to travel across: the
    // children stay left-aligned (0 / 0 would otherwise decide).
    if (!(range > 0.0f))
        return 0.0f;
    CGRect visible = viewport->GetVisibleRect();
    // The visible rectangle is moved by the camera's centre point before it is compared with child
    // 0's left edge.
    visible.Offset(viewport->m_vCenterPoint);
    const float s = std::clamp(visible.left - r0.left, 0.0f, range);
    return s / range;
}

bool CGParallaxMovieLayer::Draw(CQXRenderer* renderer)
{
    const CGMovieChunk* chunk = PeekChunk();
    if (!renderer || !chunk || GetAlpha() < kMovieMinAlpha)
        return false;
    // Child 0 draws with only this layer's transform.
    CGMovieLayer* first = m_Children.PeekAt(0);
    if (!chunk->PeekViewport() || !first)
        return false;
    renderer->PushTransform();
    renderer->MultWorldTransform(GetLocalMatrix());
    CGRect r0;
    if (!first->GetBoundingRect(r0))
        r0 = CGRect{};
    first->Draw(renderer);
    const float t = GetParallaxRatio();
    for (uint32_t i = 1; i < m_Children.GetCount(); ++i) {
        CGMovieLayer* child = m_Children.PeekAt(i);
        if (!child)
            continue;
        CGRect ri;
        if (!child->GetBoundingRect(ri))
            ri = CGRect{};
        // Each later child moves left by x = |w0 - wi| * t + (left_i - left0). Example: w0 3000,
        // wi 1500, both left 0, t 0.25 gives x = 375.
        const float d = std::fabs(r0.Width() - ri.Width());
        const float x = d * t + (ri.left - r0.left);
        CGMatrix shift;
        shift.SetTranslation(-x, 0.0f, 0.0f);
        // Each shift is pushed and popped per child, so the shifts do not add up.
        renderer->PushTransform();
        renderer->MultWorldTransform(shift);
        child->Draw(renderer);
        renderer->PopTransform();
    }
    renderer->PopTransform();
    return false;
}

} // namespace QX20
