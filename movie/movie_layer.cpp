/*
 * Implements the movie layer base: default tree answers for leaf layers, the child list used by
 * containers, the base layer with its parent and chunk links, naming, record and chunk-forwarded
 * services, the transform-block layer, and the kind-name table, factory and reader. Each layer
 * holds a counted reference to its parent layer and to its chunk. GetParent prefers the parent
 * layer and falls back to the chunk, and world transforms, positions, alpha and control names are
 * built by walking up that chain. Clear breaks links in both directions, so layers caught in
 * reference cycles can be freed.
 */
#include "movie/movie_layer.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_chunk.h"
#include "movie/movie_layers.h"
#include "movie/movie_media_layers.h"
#include "render/renderer.h"

namespace QX20 {

// ---------------------------------------------------------------- tree defaults

CGMovieLayer* IGMovieLayerCAPI::GetChild(int) const { return nullptr; }
// Leaf defaults: a layer without children refuses every tree change, and index -1 means no child.
bool IGMovieLayerCAPI::AddChild(CGMovieLayer*) { return false; }
bool IGMovieLayerCAPI::RemoveChildAt(int) { return false; }
bool IGMovieLayerCAPI::RemoveChild(CGMovieLayer*) { return false; }
int IGMovieLayerCAPI::IndexOfChild(const CGMovieLayer*) const { return -1; }
bool IGMovieLayerCAPI::SwapChildren(int, int) { return false; }

// No child lies under any point; the depth, if asked for, is kMovieNoDepth.
CGMovieLayer* IGMovieLayerCAPI::ChildFromPoint(float, float, float* depth)
{
    if (depth)
        *depth = kMovieNoDepth;
    return nullptr;
}

// ---------------------------------------------------------------- child list

CGMovieLayer* CGMovieLayerList::GetAt(int i) const
{
    // A negative index gives null before the cast to uint32_t.
    return i < 0 ? nullptr : m_arrLayers.GetObject(static_cast<uint32_t>(i));
}

bool CGMovieLayerList::RemoveAt(int i)
{
    return i >= 0 && m_arrLayers.RemoveObjectAt(static_cast<uint32_t>(i));
}

int CGMovieLayerList::IndexOf(const CGMovieLayer* layer) const
{
    // Compares pointers and returns the first match, or -1 when the layer is absent.
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        if (m_arrLayers.ObjectAt(i) == layer)
            return static_cast<int>(i);
    return -1;
}

bool CGMovieLayerList::Swap(int i, int j)
{
    const int n = static_cast<int>(m_arrLayers.GetCount());
    // Both indices are checked against the count before reaching the array.
    if (i < 0 || j < 0 || i >= n || j >= n)
        return false;
    return m_arrLayers.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

CGMovieLayer* CGMovieLayerList::FromPoint(float x, float y, float* depth) const
{
    CGMovieLayer* best = nullptr;
    float bestDepth = kMovieNoDepth;
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i) {
        CGMovieLayer* layer = m_arrLayers.ObjectAt(i);
        float d = kMovieNoDepth;
        // The strict comparison keeps the earlier layer on equal depths. Example: depths 5, 2, 2
        // pick index 1.
        if (layer && layer->HitTest(x, y, &d) && (!best || d < bestDepth)) {
            best = layer;
            bestDepth = d;
        }
    }
    if (depth)
        *depth = bestDepth;
    // The caller owns the reference added to the returned layer.
    if (best)
        best->AddRef();
    return best;
}

void CGMovieLayerList::ClearAndRelease()
{
    // Each layer is cleared before it is released, so its parent, chunk and controller links are
    // dropped and no cycle keeps it alive after the list lets go.
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_arrLayers.ObjectAt(i))
            layer->Clear();
    m_arrLayers.ReleaseAll();
}

// ---------------------------------------------------------------- layer base

namespace {

bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const char16_t* name = GetMovieLayerKindName(static_cast<const CGMovieLayer*>(self)->GetKind());
    out.SetString(name ? name : u"");
    return true;
}

} // namespace

constinit const CEditParamDesc CGMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Common MovieLayer properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGMovieLayer::m_strID>(u"m_strID", u"ObjectID"),
    EditParam<&CGMovieLayer::m_blViewportSpace>(u"m_blViewportSpace", u"Draw in Viewport space"),
    EditParam<&CGMovieLayer::m_vStaticPos>(u"m_vStaticPos", u"Static Pos"),
    QX_EDIT_GROUP_END(u"Common MovieLayer properties"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieLayer, nullptr);

CGMovieLayer::~CGMovieLayer()
{
    // Both links are counted references and are released here.
    ReleaseAndNull(m_pParentLayer);
    ReleaseAndNull(m_pChunk);
}

const char16_t* CGMovieLayer::GetControlName() const
{
    // Joins IDs up the chain with a backslash: parent "scene" and child "tree" give "scene\tree".
    // A parent with an empty name gives only the layer's own ID. The text is held in
    // m_strControlName, so the pointer is valid until the next call on this layer.
    if (m_pParentLayer) {
        const char16_t* parent = m_pParentLayer->GetControlName();
        if (parent && *parent) {
            CGString name(parent);
            name.Append(u"\\");
            name.Append(m_strID.c_str());
            m_strControlName = name;
            return m_strControlName.c_str();
        }
    }
    m_strControlName.Assign(m_strID.c_str());
    return m_strControlName.c_str();
}

IGMovieLayerCAPI* CGMovieLayer::GetParent() const
{
    // Parent layer first, the chunk otherwise, null when neither is set; the caller owns the added
    // reference.
    IGMovieLayerCAPI* parent = m_pParentLayer;
    if (!parent)
        parent = m_pChunk;
    if (parent)
        parent->AddRef();
    return parent;
}

void CGMovieLayer::GetWorldTransform(CGMatrix& out) const
{
    // The base layer has no transform of its own: it takes the parent's world transform, or
    // identity when there is no parent.
    const CRefPtr<IGMovieLayerCAPI> parent = CRefPtr<IGMovieLayerCAPI>::Adopt(GetParent());
    if (parent)
        parent->GetWorldTransform(out);
    else
        out.SetIdentity();
}

CEditParams* CGMovieLayer::QueryInterface(int id)
{
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

void CGMovieLayer::Clear()
{
    // The hold keeps this layer alive while links drop, since releasing them may release other
    // references to it. A layer whose count is already zero is not held.
    const CRefPtr<CGMovieLayer> hold = CRefPtr<CGMovieLayer>::Share(GetRefCount() > 0 ? this : nullptr);
    ReleaseAndNull(m_pParentLayer);
    ReleaseAndNull(m_pChunk);
    // Each controller that drives this layer lets go of it; UnbindAll takes
    // its links off this layer, so the list shrinks as it goes.
    for (int guard = GetLinkCount(); guard > 0 && GetLinkCount() > 0; --guard) {
        CGString name;
        const CRefPtr<CGControlable> controller = CRefPtr<CGControlable>::Adopt(GetLink(0, &name));
        if (!controller)
            break;
        controller->UnbindAll(this);
    }
    // Links of controllers that dropped their bindings earlier (cleared first).
    ClearBindings();
}

bool CGMovieLayer::SetChunk(CGMovieChunk* chunk)
{
    // AssignRef trades references; null clears the link, and the result says whether a chunk is
    // now set.
    AssignRef(m_pChunk, chunk);
    return chunk != nullptr;
}

CGMovieChunk* CGMovieLayer::GetChunk() const
{
    // The caller owns the added reference.
    if (m_pChunk)
        m_pChunk->AddRef();
    return m_pChunk;
}

bool CGMovieLayer::SetParentLayer(CGMovieLayer* parent)
{
    AssignRef(m_pParentLayer, parent);
    return parent != nullptr;
}

CGMovieLayer* CGMovieLayer::GetParentLayer() const
{
    if (m_pParentLayer)
        m_pParentLayer->AddRef();
    return m_pParentLayer;
}

void CGMovieLayer::SetPosition(float, float, float) {}

CGVector3 CGMovieLayer::GetPosition() const
{
    // The base ignores SetPosition; static positions add up the chain. Example: parent (10,0,0)
    // and child (5,2,0) give (15,2,0).
    return m_pParentLayer ? m_pParentLayer->GetPosition() + m_vStaticPos : m_vStaticPos;
}

void CGMovieLayer::SetAngleZ(float) {}
void CGMovieLayer::SetAlpha(float) {}
void CGMovieLayer::SetColor(uint32_t) {}
// A base layer draws nothing and counts that as drawn; DrawInRect falls back to Draw, and the base
// reports no bounds.
bool CGMovieLayer::Draw(CQXRenderer*) { return true; }
bool CGMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect&) { return Draw(renderer); }
void CGMovieLayer::Update(float) {}
bool CGMovieLayer::HitTest(float, float, float*) { return false; }
bool CGMovieLayer::GetBoundingRect(CGRect&) const { return false; }
bool CGMovieLayer::CreateDeviceResources(CQXRenderer*) { return true; }
void CGMovieLayer::OnCreateResources(CQXRenderer*, EDXResourceType) {}
void CGMovieLayer::OnReleaseResources(CQXRenderer*, EDXResourceType) {}

bool CGMovieLayer::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nClassID);
    // The version gates fields and the record has no length: a newer one cannot be read.
    int32_t version = 3;
    // Writing stores version 3. Reading replaces version with the stored value, and 3 is the
    // highest accepted. Version 1 holds the ID only, 2 adds the viewport flag, and 3 adds the
    // static position.
    if (!r.Version(version, 3) || !r.String(m_strID))
        return false;
    if (version >= 2) {
        // The flag travels as an int32, so any nonzero value reads as true.
        int32_t viewportSpace = m_blViewportSpace ? 1 : 0;
        if (!r.Int32(viewportSpace))
            return false;
        m_blViewportSpace = viewportSpace != 0;
    }
    if (version >= 3)
        Vector3As12ByteBlock(r, m_vStaticPos);
    return r.Ok();
}

const char16_t* CGMovieLayer::GetMovieString(const char16_t* id) const
{
    // Without a chunk the id itself is returned; the other chunk services give null.
    return m_pChunk ? m_pChunk->GetMovieString(id) : id;
}

CGImgFontR* CGMovieLayer::GetMovieFont(const char16_t* name) const
{
    return m_pChunk ? m_pChunk->GetMovieFont(name) : nullptr;
}

CQXRenderer* CGMovieLayer::GetMovieRenderer() const
{
    return m_pChunk ? m_pChunk->GetMovieRenderer() : nullptr;
}

CGSndManager* CGMovieLayer::GetMovieSoundManager() const
{
    return m_pChunk ? m_pChunk->GetMovieSoundManager() : nullptr;
}

void CopyMovieLayerBase(CGMovieLayer& to, const CGMovieLayer& from)
{
    // Copies the ID, flag and static position and shares the same parent and chunk. The kind and
    // controller bindings are not copied.
    to.m_blViewportSpace = from.m_blViewportSpace;
    to.m_strID.Assign(from.m_strID.c_str());
    to.SetParentLayer(from.m_pParentLayer);
    to.SetChunk(from.m_pChunk);
    to.m_vStaticPos = from.m_vStaticPos;
}

CGMatrix BuildMovieLayerMatrix(const CGVector3& pos, const CGVector3& staticPos, const CGVector3& scale, float angle)
{
    return BuildLocalTransform(pos + staticPos, scale, angle);
}

// ---------------------------------------------------------------- transform block

CGVector3 CGTransformMovieLayer::GetPosition() const
{
    // Static plus animated position, added to the parent's position when there is a parent.
    const CGVector3 own = m_vStaticPos + m_vPos;
    return PeekParentLayer() ? PeekParentLayer()->GetPosition() + own : own;
}

float CGTransformMovieLayer::GetAlpha() const
{
    // Alpha multiplies down the chain: 0.5 under a parent at 0.5 gives 0.25.
    return PeekParentLayer() ? m_fAlpha * PeekParentLayer()->GetAlpha() : m_fAlpha;
}

void CGTransformMovieLayer::GetWorldTransform(CGMatrix& out) const
{
    const CGMatrix local = GetLocalMatrix();
    const CRefPtr<IGMovieLayerCAPI> parent = CRefPtr<IGMovieLayerCAPI>::Adopt(GetParent());
    // Without a parent the local matrix is the world transform; otherwise the parent's world
    // transform, possibly the chunk's, multiplies it.
    if (!parent) {
        out = local;
        return;
    }
    CGMatrix world;
    parent->GetWorldTransform(world);
    out = world * local;
}

bool CGTransformMovieLayer::SerializeTransform(CGRecord& r)
{
    // Fixed order: position and scale as 12-byte blocks, then angle, visibility and alpha. There
    // is no version word here; callers write one before this block.
    return Vector3As12ByteBlock(r, m_vPos) && Vector3As12ByteBlock(r, m_vScale) && r.Float(m_fAngleZ) &&
           r.Int32(m_nVisible) && r.Float(m_fAlpha);
}

void CGTransformMovieLayer::CopyTransform(const CGTransformMovieLayer& from)
{
    m_vPos = from.m_vPos;
    m_vScale = from.m_vScale;
    m_fAngleZ = from.m_fAngleZ;
    m_nVisible = from.m_nVisible;
    m_fAlpha = from.m_fAlpha;
}

bool CGTransformMovieLayer::DrawContent(CQXRenderer*, float) { return true; }

bool CGTransformMovieLayer::DrawByRule(CQXRenderer* renderer, const CGRect* rect)
{
    // DrawContent receives this chain alpha.
    const float alpha = GetAlpha();
    if (!renderer || alpha < kMovieMinAlpha)
        return false;
    renderer->PushTransform();
    // A null rect is the plain Draw path: the projection is neither pushed nor replaced. Viewport
    // space without a rect sets the world transform but keeps the current projection.
    if (rect)
        renderer->PushProjectionMatrix();
    const CGMatrix local = GetLocalMatrix();
    if (m_blViewportSpace) {
        // Placed from the centre of the target rectangle in virtual-screen
        // units, whatever the camera does.
        if (rect) {
            const float hw = rect->Width() / 2.0f, hh = rect->Height() / 2.0f;
            CGMatrix projection;
            projection.SetOrthoOffCenter(-hw, -hh, hw, hh, -1000.0f, 1000.0f);
            renderer->SetViewProjTransform(projection);
        }
        renderer->SetWorldTransform(local);
    } else {
        renderer->MultWorldTransform(local);
    }
    const bool drawn = DrawContent(renderer, alpha);
    // Pops mirror the pushes above, in reverse order.
    if (rect)
        renderer->PopProjectionMatrix();
    renderer->PopTransform();
    return drawn;
}

// ---------------------------------------------------------------- factory

const char16_t* GetMovieLayerKindName(int kind)
{
    switch (kind) {
    case nMLK_Simple:
        return u"Simple Movie Layer";
    case nMLK_Text:
        return u"Text Movie Layer";
    case nMLK_Sound:
        return u"Sound Movie Layer";
    case nMLK_ParticleSystem:
        return u"PS Movie Layer";
    case nMLK_Anim:
        return u"Anim Movie Layer";
    case nMLK_Parallax:
        return u"Parallax Movie Layer";
    case nMLK_Container:
        return u"Container Movie Layer";
    case nMLK_Video:
        return u"Video Movie Layer";
    default:
        return nullptr;
    }
}

CGMovieLayer* CreateMovieLayer(int kind)
{
    // A kind without a factory entry, or a failed nothrow allocation, gives null.
    switch (kind) {
    case nMLK_Simple:
        return new (std::nothrow) CGSimpleMovieLayer;
    case nMLK_Text:
        return new (std::nothrow) CGTextMovieLayer;
    case nMLK_Sound:
        return new (std::nothrow) CGSndMovieLayer;
    case nMLK_ParticleSystem:
        return new (std::nothrow) CGPSMovieLayer;
    case nMLK_Anim:
        return new (std::nothrow) CGAnimMovieLayer;
    case nMLK_Video:
        return new (std::nothrow) CGVideoMovieLayer;
    case nMLK_Parallax:
        return new (std::nothrow) CGParallaxMovieLayer;
    case nMLK_Container:
        return new (std::nothrow) CGContainerMovieLayer;
    default:
        return nullptr;
    }
}

CGMovieLayer* ReadMovieLayer(CGRecord& r, CGMovieChunk* chunk)
{
    int32_t kind = -1;
    if (!r.IsReading() || !r.Int32(kind))
        return nullptr;
    CGMovieLayer* layer = CreateMovieLayer(kind);
    if (!layer) {
        r.Fail();
        return nullptr;
    }
    // Linking the chunk before Serialize lets a container read its children with PeekChunk during
    // its own read.
    if (chunk)
        layer->SetChunk(chunk);
    if (!layer->Serialize(r) || !r.Ok()) {
        // A half-read layer (a container with some children) links back to
        // its chunk and its children to it.
        layer->Clear();
        // Release drops the creating reference after Clear has broken the links.
        layer->Release();
        r.Fail();
        return nullptr;
    }
    return layer;
}

} // namespace QX20
