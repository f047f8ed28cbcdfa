/*
 * Turns a loaded simple geometry into something the renderer can draw and the editor can edit.
 * CreateRenderableGeometry makes a CGExpSimpleGeometryR, whose InitFromGeometry copies the
 * geometry's matrix, name and flags and wraps its face group in a TVFGR. That group holds the
 * renderer material and, for 64 or more non-dynamic faces, a static vertex buffer holding a byte
 * copy of the faces. Drawing, hit tests, bounds and depth all apply the drawable's world matrix to
 * the group's faces. Vertex edits change the face group first and are then copied into the static
 * buffer by RefreshBuffer, while device release and create events drop and rebuild that buffer
 * from the faces kept in memory.
 */
#include "render/exp_geometry_r.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/record.h"
#include "render/face_stream.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/vertex_buffer.h"

namespace QX20 {

// ---------------------------------------------------------------- TVFGR

TVFGR::~TVFGR()
{
    // Clear releases the three counted references, so destruction drops the face group, material
    // and buffer.
    Clear();
}

void TVFGR::ReleaseBuffer()
{
    // Only the buffer is released here; m_nVBFaceCount is left to the caller, which Clear and
    // OnReleaseResources reset.
    AssignRef(m_pVB, nullptr);
}

void TVFGR::Clear()
{
    AssignRef(m_pVFG, nullptr);
    AssignRef(m_pMaterial, nullptr);
    ReleaseBuffer();
    m_nVBFaceCount = 0;
    m_dwColor = 0;
    m_nPool = 0;
    m_blDynamic = false;
    m_fAlpha = 0.0f;
}

bool TVFGR::Init(TVFG* faces, CQXRenderer* renderer, bool build)
{
    // Clearing first means a second Init drops the previous group, material and buffer before
    // taking the new group.
    Clear();
    if (!faces)
        return false;
    AssignRef(m_pVFG, faces);
    // Without the build flag only the faces are kept: no material or buffer exists until
    // BuildBuffers runs, so Draw answers false until then because it needs a material.
    return build ? BuildBuffers(renderer, true) : true;
}

bool TVFGR::BuildBuffers(CQXRenderer* renderer, bool newMaterial)
{
    if (!renderer || !m_pVFG)
        return false;
    if (newMaterial) {
        // The old material is released even when the face group has no description, leaving the
        // group without a material.
        AssignRef(m_pMaterial, nullptr);
        if (CGExpMaterial* description = m_pVFG->GetMaterial())
            m_pMaterial = CreateRendererMaterial(description, renderer, true);
    }
    const uint32_t n = m_pVFG->GetFaceCount();
    // For example, with 40 faces the count is below kStaticFaces, so any old buffer is dropped and
    // false is answered; Draw then streams the faces through the shared buffer every frame.
    // Dynamic groups take the same path whatever their size.
    if (n < kStaticFaces || m_blDynamic) {
        ReleaseBuffer();
        return false;
    }
    // The buffer is remade only when it is missing or was sized for another count: a group grown
    // from 64 to 80 faces gets a new buffer of 80 * sizeof(CGExpFace) bytes in the pool held by
    // m_nPool.
    if (!m_pVB || static_cast<int64_t>(n) != m_nVBFaceCount) {
        ReleaseBuffer();
        m_nVBFaceCount = static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX));
        m_pVB = renderer->CreateStaticVB(n * static_cast<uint32_t>(sizeof(CGExpFace)),
                                         static_cast<qxplat::D3DPOOL>(m_nPool));
    }
    // CreateStaticVB may answer null; the group then has no buffer and draws through the chunked
    // path.
    if (!m_pVB || m_nVBFaceCount <= 0)
        return false;
    return RefreshBuffer();
}

bool TVFGR::RefreshBuffer()
{
    if (!m_pVFG)
        return false;
    // Small, dynamic or bufferless groups are read straight from memory at draw time, so there is
    // nothing to copy and the answer is true.
    if (m_pVFG->GetFaceCount() < kStaticFaces || !m_pVB || m_nVBFaceCount <= 0 || m_blDynamic)
        return true;
    void* out = m_pVB->LockAll();
    if (!out)
        return false;
    // Never past the faces in memory nor past the buffer.
    const size_t faces = std::min<size_t>(static_cast<size_t>(m_nVBFaceCount), m_pVFG->GetFaceCount());
    // For example, a buffer made for 80 faces while the group now holds 100 receives only the
    // first 80. The capacity is clamped to at least 0 before the size_t cast, so a negative
    // capacity copies nothing.
    const size_t bytes = std::min(faces * sizeof(CGExpFace), static_cast<size_t>(std::max(m_pVB->GetCapacity(), 0)));
    std::memcpy(out, m_pVFG->GetFaces(), bytes);
    // Each successful LockAll is matched by this Unlock; the only early return comes before it,
    // when the lock failed.
    m_pVB->Unlock();
    return true;
}

void TVFGR::SetMaterial(CQXRMaterial* material)
{
    AssignRef(m_pMaterial, material);
    if (!m_pVFG)
        return;
    // The description is held by an adopting pointer, so its reference is released when this
    // method returns, after the face group has been given it.
    auto description = CRefPtr<CGExpMaterial>::Adopt(material ? material->GetExpMaterial() : nullptr);
    m_pVFG->SetMaterial(description.Get());
}

void TVFGR::SetColor(uint32_t argb)
{
    m_dwColor = argb;
    if (m_pMaterial) {
        // Only red, green and blue reach the material, although the full argb value is stored;
        // alpha goes through SetAlpha.
        const CGColor c = UnpackARGB(argb);
        m_pMaterial->SetForcedRGB(c.r, c.g, c.b);
    }
}

void TVFGR::SetAlpha(float alpha)
{
    m_fAlpha = alpha;
    if (m_pMaterial)
        m_pMaterial->SetForcedAlpha(alpha);
}

bool TVFGR::DrawStatic(CQXRenderer* renderer, CQXRMaterial* material)
{
    // A buffer together with a positive count means BuildBuffers succeeded for a group of at least
    // kStaticFaces.
    if (!m_pVB || m_nVBFaceCount <= 0)
        return false;
    // The buffer must be bound first, because DrawTrianglesWithMaterial draws m_nVBFaceCount
    // triangles from the bound stream.
    renderer->SetStreamSource(m_pVB);
    DrawTrianglesWithMaterial(renderer, material, static_cast<uint32_t>(m_nVBFaceCount));
    return true;
}

bool TVFGR::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pMaterial)
        return false;
    // The vertex format is set before either path, so both the static buffer and the shared chunks
    // use it.
    renderer->SetVertexFmt();
    if (DrawStatic(renderer, m_pMaterial))
        return true;
    if (!m_pVFG)
        return false;
    // This is the fallback for small, dynamic or bufferless groups: the faces in memory are fed
    // through the renderer's shared buffer in chunks.
    CQXRFaceArraySource faces(m_pVFG->GetFaces(), m_pVFG->GetFaceCount());
    return DrawFacesChunked(renderer, m_pMaterial, faces);
}

bool TVFGR::DrawHighlight(CQXRenderer* renderer, uint32_t argb)
{
    if (!renderer)
        return false;
    bool drawn = false;
    if (m_pVFG) {
        // With no texture and a constant colour, every face draws in argb; the null material
        // passed below means no material states are applied.
        renderer->SetTextureStates(nullptr);
        renderer->SetConstantColorStates(argb);
        renderer->SetVertexFmt();
        drawn = DrawStatic(renderer, nullptr);
        if (!drawn) {
            CQXRFaceArraySource faces(m_pVFG->GetFaces(), m_pVFG->GetFaceCount());
            drawn = DrawFacesChunked(renderer, nullptr, faces);
        }
    }
    // Called even when nothing was drawn, so the fill mode is restored after every highlight.
    renderer->SetSolidFill();
    return drawn;
}

void TVFGR::OnReleaseResources(EDXResourceType type)
{
    // The material follows every event, but the buffer follows only the event that matches its
    // pool.
    if (m_pMaterial)
        m_pMaterial->OnReleaseResources(type);
    // Pool 0 buffers go with the pure-resource event and every other pool with the managed one;
    // for example, m_nPool 1 reacts only to nEDXRT_Managed.
    const EDXResourceType bufferEvent = m_nPool == 0 ? nEDXRT_Pure : nEDXRT_Managed;
    if (type == bufferEvent && m_pVB) {
        ReleaseBuffer();
        // Zeroing the count makes DrawStatic fail, so drawing uses the chunked path until the
        // buffer is rebuilt.
        m_nVBFaceCount = 0;
    }
}

void TVFGR::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pMaterial)
        m_pMaterial->OnCreateResources(type);
    const EDXResourceType bufferEvent = m_nPool == 0 ? nEDXRT_Pure : nEDXRT_Managed;
    // The faces never leave memory: the buffer is only copied again.
    if (type == bufferEvent)
        BuildBuffers(renderer, false);
}

// ---------------------------------------------------------------- base

CGExpGeometryR::~CGExpGeometryR()
{
    // The base releases only the renderer; the derived class drops its group in its own
    // destructor.
    AssignRef(m_pRenderer, nullptr);
}

void CGExpGeometryR::Clear()
{
    m_strID.Free();
    AssignRef(m_pRenderer, nullptr);
}

bool CGExpGeometryR::InitFromGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool)
{
    // Only simple geometries are accepted, so m_nCLSID can only become nEGK_Simple here; the build
    // flag is not used at this level.
    if (!geometry || !renderer || geometry->GetKind() != nEGK_Simple)
        return false;
    m_nCLSID = geometry->GetKind();
    SetID(geometry->GetName());
    AssignRef(m_pRenderer, renderer);
    return true;
}

void CGExpGeometryR::SetID(const char16_t* id)
{
    // Clearing before Append replaces the id rather than extending it.
    m_strID.Clear();
    m_strID.Append(id);
}

// ---------------------------------------------------------------- simple drawable

CGExpSimpleGeometryR::CGExpSimpleGeometryR()
{
    // The matrix stays identity until InitFromGeometry copies the geometry's matrix.
    m_mtrxWorld.SetIdentity();
}

CGExpSimpleGeometryR::~CGExpSimpleGeometryR()
{
    Clear();
}

void CGExpSimpleGeometryR::Clear()
{
    // The group is released first, then the base's id and renderer; the dynamic and wireframe
    // flags keep their values.
    AssignRef(m_pVFGR, nullptr);
    m_mtrxWorld.SetIdentity();
    CGExpGeometryR::Clear();
}

bool CGExpSimpleGeometryR::InitFromGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool build)
{
    if (!CGExpGeometryR::InitFromGeometry(geometry, renderer, build))
        return false;
    // The base check has already confirmed the kind is nEGK_Simple, which this static_cast relies
    // on.
    auto* simple = static_cast<CGExpSimpleGeometry*>(geometry);
    m_blDynamicVB = simple->GetDynamicVB();
    m_mtrxWorld = simple->GetMatrix();
    AssignRef(m_pVFGR, nullptr);
    // The adopted face group is released at scope end; TVFGR::Init takes its own reference.
    auto faces = CRefPtr<TVFG>::Adopt(simple->GetFaceGroup());
    if (faces) {
        // If allocation or Init fails, the drawable is left without a group but this method still
        // answers true.
        auto group = CRefPtr<TVFGR>::Adopt(new (std::nothrow) TVFGR);
        if (group && group->Init(faces.Get(), renderer, false)) {
            // The dynamic flag is set before BuildBuffers, so a dynamic geometry never gets a
            // static buffer.
            group->SetDynamic(m_blDynamicVB);
            // A read geometry writes back what it read, not whatever the last draw left.
            group->KeepStoredColor(simple->GetColor(), simple->GetAlpha());
            if (build)
                group->BuildBuffers(renderer, true);
            // Detach moves the adopted reference into m_pVFGR without another AddRef.
            m_pVFGR = group.Detach();
        }
    }
    m_blForceDrawWireframe = false;
    return true;
}

bool CGExpSimpleGeometryR::RecreateBuffers(CQXRenderer* renderer)
{
    // Answers false without a group; otherwise it gives BuildBuffers' answer, which is false for
    // small or dynamic groups even when the material was rebuilt.
    return m_pVFGR && m_pVFGR->BuildBuffers(renderer, true);
}

void CGExpSimpleGeometryR::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pVFGR)
        m_pVFGR->OnCreateResources(renderer ? renderer : m_pRenderer, type);
}

void CGExpSimpleGeometryR::OnReleaseResources(CQXRenderer*, EDXResourceType type)
{
    if (m_pVFGR)
        m_pVFGR->OnReleaseResources(type);
}

bool CGExpSimpleGeometryR::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pVFGR)
        return false;
    renderer->PushTransform();
    // The own matrix is combined with the current world transform inside the push/pop pair, so
    // later draws see the transform unchanged.
    renderer->MultWorldTransform(m_mtrxWorld);
    m_pVFGR->Draw(renderer);
    renderer->PopTransform();
    // The wireframe is drawn after the pop because DrawHighlight pushes and multiplies the matrix
    // itself.
    if (m_blForceDrawWireframe)
        DrawHighlight(renderer, kWireframeColor);
    return true;
}

bool CGExpSimpleGeometryR::DrawHighlight(CQXRenderer* renderer, uint32_t argb)
{
    if (!renderer || !m_pVFGR)
        return false;
    renderer->PushTransform();
    renderer->MultWorldTransform(m_mtrxWorld);
    // Drawn without an effect: the fixed-function matrices must hold the transform.
    renderer->ApplyTransforms();
    m_pVFGR->DrawHighlight(renderer, argb);
    renderer->PopTransform();
    return true;
}

TVFG* CGExpSimpleGeometryR::GetFaces() const
{
    TVFG* faces = m_pVFGR ? m_pVFGR->GetFaceGroup() : nullptr;
    // A group with zero faces counts as none, so bounds and intersection tests see no faces.
    return faces && faces->GetFaceCount() > 0 ? faces : nullptr;
}

float CGExpSimpleGeometryR::GetMinZTransformed(const CGMatrix& m) const
{
    // Without a group the sentinel depth is answered; a group without a face group answers 0.
    if (!m_pVFGR)
        return kExpGeometryNoDepth;
    const TVFG* faces = m_pVFGR->GetFaceGroup();
    // The faces are transformed by the own matrix times m before their minimum z is taken.
    return faces ? faces->GetMinZTransformed(m_mtrxWorld * m) : 0.0f;
}

float CGExpSimpleGeometryR::GetMinZ() const
{
    if (!m_pVFGR)
        return kExpGeometryNoDepth;
    const TVFG* faces = m_pVFGR->GetFaceGroup();
    return faces ? faces->GetMinZTransformed(m_mtrxWorld) : 0.0f;
}

namespace {

bool HitFaces(const TVFG* faces, float x, float y, float* z, const CGMatrix& m)
{
    // The face group's HitTest gives the face under (x, y) after transform m, or null.
    const CGExpFace* hit = faces ? faces->HitTest(x, y, m) : nullptr;
    if (!hit)
        return false;
    if (z) {
        // For example, transformed z values of 1, 2 and 6 give *z = 3; z may be null when only a
        // yes or no is wanted.
        float sum = 0.0f;
        for (const CVertexCT1& v : hit->v) {
            CGVector3 t;
            CGVector3{v.x, v.y, v.z}.TransformCoordTo(t, m);
            sum += t.z;
        }
        *z = sum / 3.0f;
    }
    return true;
}

bool BoundsOfFaces(const TVFG* faces, CGRect* out, const CGMatrix& m)
{
    if (!out || !faces || faces->GetFaceCount() == 0)
        return false;
    // The face array is read as 3 * count consecutive vertices starting at the first face, so 10
    // faces give 30 vertices to ComputeScreenBounds.
    return ComputeScreenBounds(faces->GetFaces()[0].v, 3 * faces->GetFaceCount(), m, *out);
}

} // namespace

bool CGExpSimpleGeometryR::HitTestTransformed(float x, float y, float* z, const CGMatrix& m) const
{
    // As in the bounds and depth methods, the own matrix comes first in the product with the
    // caller's matrix.
    return m_pVFGR && HitFaces(m_pVFGR->GetFaceGroup(), x, y, z, m_mtrxWorld * m);
}

bool CGExpSimpleGeometryR::HitTest(float x, float y, float* z) const
{
    return m_pVFGR && HitFaces(m_pVFGR->GetFaceGroup(), x, y, z, m_mtrxWorld);
}

bool CGExpSimpleGeometryR::GetBoundsTransformed(CGRect* out, const CGMatrix& m) const
{
    return BoundsOfFaces(GetFaces(), out, m_mtrxWorld * m);
}

bool CGExpSimpleGeometryR::GetBounds(CGRect* out) const
{
    return BoundsOfFaces(GetFaces(), out, m_mtrxWorld);
}

bool CGExpSimpleGeometryR::IntersectsObject(const CGExpSimpleGeometryR* other) const
{
    if (!m_pVFGR || !other)
        return false;
    CGRect own, theirs;
    GetBounds(&own);
    other->GetBounds(&theirs);
    // Only the two rectangles are compared, so overlapping bounds count as an intersection even
    // when no triangles overlap.
    return RectIntersects(own, theirs);
}

bool CGExpSimpleGeometryR::IntersectsObjectTransformed(const CGMatrix& m, const CGExpSimpleGeometryR* other,
                                                       const CGMatrix& otherM) const
{
    if (!m_pVFGR || !other)
        return false;
    CGRect own, theirs;
    GetBoundsTransformed(&own, m);
    other->GetBoundsTransformed(&theirs, otherM);
    return RectIntersects(own, theirs);
}

void CGExpSimpleGeometryR::SetAlpha(float alpha)
{
    if (m_pVFGR)
        m_pVFGR->SetAlpha(alpha);
}

void CGExpSimpleGeometryR::SetColor(uint32_t argb)
{
    if (m_pVFGR)
        m_pVFGR->SetColor(argb);
}

void CGExpSimpleGeometryR::SetDrawFiltered(bool filtered)
{
    // The flag is forwarded to the material only; without a group or material nothing changes.
    if (m_pVFGR && m_pVFGR->GetMaterial())
        m_pVFGR->GetMaterial()->SetDrawFiltered(filtered);
}

void CGExpSimpleGeometryR::SetVertexAlpha(float alpha)
{
    if (!m_pVFGR || !m_pVFGR->GetFaceGroup())
        return;
    // The face group's vertices change first, then RefreshBuffer copies them into the static
    // buffer when one exists.
    m_pVFGR->GetFaceGroup()->SetAlpha(alpha);
    m_pVFGR->RefreshBuffer();
}

void CGExpSimpleGeometryR::SetVertexColor(uint32_t argb)
{
    if (!m_pVFGR || !m_pVFGR->GetFaceGroup())
        return;
    m_pVFGR->GetFaceGroup()->SetColor(argb);
    m_pVFGR->RefreshBuffer();
}

float CGExpSimpleGeometryR::GetAverageVertexAlpha() const
{
    const TVFG* faces = m_pVFGR ? m_pVFGR->GetFaceGroup() : nullptr;
    return faces ? faces->GetAverageAlpha() : 0.0f;
}

float CGExpSimpleGeometryR::LowerAlphaTransformed(float x, float y, const CGMatrix& m, float radius, float amount)
{
    TVFG* faces = m_pVFGR ? m_pVFGR->GetFaceGroup() : nullptr;
    if (!faces)
        return 0.0f;
    // The total comes from the face group's LowerAlpha, with the brush tested against the faces
    // under the own matrix times m.
    const float total = faces->LowerAlpha(x, y, m_mtrxWorld * m, radius, amount);
    m_pVFGR->RefreshBuffer();
    return total;
}

float CGExpSimpleGeometryR::RaiseAlphaTransformed(float x, float y, const CGMatrix& m, float radius, float amount)
{
    TVFG* faces = m_pVFGR ? m_pVFGR->GetFaceGroup() : nullptr;
    if (!faces)
        return 0.0f;
    const float total = faces->RaiseAlpha(x, y, m_mtrxWorld * m, radius, amount);
    m_pVFGR->RefreshBuffer();
    return total;
}

float CGExpSimpleGeometryR::LowerAlpha(float x, float y, float radius, float amount)
{
    CGMatrix identity;
    identity.SetIdentity();
    // This is the transformed form with the identity, so only the own matrix applies.
    return LowerAlphaTransformed(x, y, identity, radius, amount);
}

float CGExpSimpleGeometryR::RaiseAlpha(float x, float y, float radius, float amount)
{
    CGMatrix identity;
    identity.SetIdentity();
    return RaiseAlphaTransformed(x, y, identity, radius, amount);
}

bool CGExpSimpleGeometryR::SwapAxes(int a, int b, void (TVFG::*swap)())
{
    TVFG* faces = m_pVFGR ? m_pVFGR->GetFaceGroup() : nullptr;
    if (!faces)
        return false;
    (faces->*swap)();
    m_pVFGR->RefreshBuffer();
    // P x world with P the identity with axes a and b exchanged: rows a and b trade places.
    for (int j = 0; j < 4; ++j)
        std::swap(m_mtrxWorld.m[a][j], m_mtrxWorld.m[b][j]);
    return true;
}

bool CGExpSimpleGeometryR::SwapXY()
{
    return SwapAxes(0, 1, &TVFG::SwapXY);
}

bool CGExpSimpleGeometryR::SwapXZ()
{
    return SwapAxes(0, 2, &TVFG::SwapXZ);
}

bool CGExpSimpleGeometryR::SwapYZ()
{
    return SwapAxes(1, 2, &TVFG::SwapYZ);
}

bool CGExpSimpleGeometryR::SetFaceGroupR(TVFGR* group)
{
    AssignRef(m_pVFGR, group);
    // The new group replaces the old one even when it is null; the answer only reports whether a
    // group is held now.
    return group != nullptr;
}

TVFGR* CGExpSimpleGeometryR::GetFaceGroupR() const
{
    // The caller receives its own reference and must release it.
    if (m_pVFGR)
        m_pVFGR->AddRef();
    return m_pVFGR;
}

bool CGExpSimpleGeometryR::SerializeAsGeometry(CGRecord& r) const
{
    if (r.IsReading())
        return r.Fail();
    auto geometry = CRefPtr<CGExpSimpleGeometry>::Adopt(new (std::nothrow) CGExpSimpleGeometry);
    if (!geometry)
        return r.Fail();
    // A temporary geometry carries the current state and is released when this method returns.
    geometry->SetDynamicVB(m_blDynamicVB);
    geometry->SetMatrix(m_mtrxWorld);
    geometry->SetName(m_strID.c_str());
    if (m_pVFGR) {
        // These are the group's stored colour and alpha: those kept from the record, or from the
        // last SetColor or SetAlpha.
        geometry->SetColor(m_pVFGR->GetColor());
        geometry->SetAlpha(m_pVFGR->GetAlpha());
        geometry->SetFaceGroup(m_pVFGR->GetFaceGroup());
    }
    return geometry->Serialize(r);
}

bool CGExpSimpleGeometryR::WriteID(CGRecord& r) const
{
    if (r.IsReading())
        return r.Fail();
    CGString id;
    // The id is copied into a CGString because r.String works on a string object.
    id.Append(m_strID.c_str());
    return r.String(id);
}

// ---------------------------------------------------------------- making

CGExpSimpleGeometryR* CreateRenderableGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool build)
{
    // Other kinds get null; a simple geometry always gets a drawable unless allocation fails.
    if (!geometry || geometry->GetKind() != nEGK_Simple)
        return nullptr;
    auto* drawable = new (std::nothrow) CGExpSimpleGeometryR;
    // The answer of InitFromGeometry is ignored; for example, a null renderer leaves an empty
    // drawable with no group.
    if (drawable)
        drawable->InitFromGeometry(geometry, renderer, build);
    return drawable;
}

} // namespace QX20
