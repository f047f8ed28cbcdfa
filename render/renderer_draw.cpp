// The renderer's transforms, vertex layouts and buffers, fixed-function state
// bundles and immediate drawing through the shared dynamic vertex buffer.

#include <cstring>

#include "core/log.h"
#include "core/math.h"
#include "render/material.h"
#include "render/renderer.h"

namespace QX20 {

using namespace qxplat;

namespace {

// Copies the sixteen floats byte for byte into the device's matrix layout, so no transpose or
// conversion happens here; the static_assert stops the build if the two arrays ever differ in
// size.
D3DMATRIX ToDevice(const CGMatrix& m) {
    D3DMATRIX d;
    static_assert(sizeof d.m == sizeof m.m);
    std::memcpy(d.m, m.m, sizeof d.m);
    return d;
}

// One element of stream 0.
constexpr D3DVERTEXELEMENT9 El(WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
    // Every element goes to stream 0 with the default method, and offsets are in bytes: a FLOAT3
    // takes 12, a FLOAT2 8, a FLOAT4 16 and a packed colour 4, which is how each layout below gets
    // its offsets.
    return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}
constexpr BYTE kF2 = D3DDECLTYPE_FLOAT2, kF3 = D3DDECLTYPE_FLOAT3, kF4 = D3DDECLTYPE_FLOAT4;
constexpr BYTE kColor = D3DDECLTYPE_D3DCOLOR;
constexpr BYTE kPos = D3DDECLUSAGE_POSITION, kPosT = D3DDECLUSAGE_POSITIONT, kNormal = D3DDECLUSAGE_NORMAL;
constexpr BYTE kDiffuse = D3DDECLUSAGE_COLOR, kTex = D3DDECLUSAGE_TEXCOORD;

// The five layouts by index; 0 is CVertexCT1.
constexpr D3DVERTEXELEMENT9 kDecl0[] = {El(0, kF3, kPos), El(12, kColor, kDiffuse), El(16, kF2, kTex), D3DDECL_END()};
// Layout 0 plus a second texture-coordinate set (usage index 1) at byte 24, for a 32-byte vertex.
constexpr D3DVERTEXELEMENT9 kDecl1[] = {El(0, kF3, kPos), El(12, kColor, kDiffuse), El(16, kF2, kTex),
                                        El(24, kF2, kTex, 1), D3DDECL_END()};
// Position, then a normal at 12, colour at 24 and one texture-coordinate set at 28, for 36 bytes
// per vertex.
constexpr D3DVERTEXELEMENT9 kDecl2[] = {El(0, kF3, kPos), El(12, kF3, kNormal), El(24, kColor, kDiffuse),
                                        El(28, kF2, kTex), D3DDECL_END()};
// Layout 2 with a second texture-coordinate set at byte 36, for 44 bytes per vertex.
constexpr D3DVERTEXELEMENT9 kDecl3[] = {El(0, kF3, kPos),  El(12, kF3, kNormal),   El(24, kColor, kDiffuse),
                                        El(28, kF2, kTex), El(36, kF2, kTex, 1), D3DDECL_END()};
// A pre-transformed FLOAT4 position takes the first 16 bytes, so the colour moves to 16 and the
// texture coordinate to 20, for 28 bytes.
constexpr D3DVERTEXELEMENT9 kDecl4[] = {El(0, kF4, kPosT), El(16, kColor, kDiffuse), El(20, kF2, kTex), D3DDECL_END()};
// CreateVertexDecls walks this array by index and stores each index as the format number, so the
// order here fixes which number means which layout.
constexpr const D3DVERTEXELEMENT9* kDecls[kQXRVertexDeclCount] = {kDecl0, kDecl1, kDecl2, kDecl3, kDecl4};

// Fields follow layout 0: position, packed ARGB colour and one texture-coordinate pair; u and v
// default to 0 for the untextured lines and fills.
CVertexCT1 Vertex(float x, float y, float z, uint32_t argb, float u = 0.0f, float v = 0.0f) {
    return CVertexCT1{x, y, z, argb, u, v};
}

// The four edges of a rectangle as a line list: left, bottom, right, top.
void RectLines(CVertexCT1* out, float l, float t, float r, float b, float z, uint32_t argb) {
    // Corners are named horizontal edge first, then vertical: lb is (l, b) and rt is (r, t).
    const CVertexCT1 lt = Vertex(l, t, z, argb), lb = Vertex(l, b, z, argb);
    const CVertexCT1 rb = Vertex(r, b, z, argb), rt = Vertex(r, t, z, argb);
    // Eight vertices, two per edge, with each corner repeated for the two edges that meet there;
    // the caller's buffer must hold eight CVertexCT1.
    const CVertexCT1 lines[8] = {lt, lb, lb, rb, rb, rt, rt, lt};
    std::memcpy(out, lines, sizeof lines);
}

// Truncated toward zero, then moved half a pixel. Rectangles come from files:
// beyond int's range (or NaN) they saturate rather than convert undefined.
float Snap(float v, float offset) { return static_cast<float>(SaturatedInt(v)) + offset; }

} // namespace

// ---- Transforms ----

void CQXRenderer::RecomputeCombined() { m_matWorld.Multiply(m_matViewProj, m_matCombined); }

// Each setter recomputes m_matCombined at once, so it always equals world times view-projection;
// the device sees the new value only after ApplyTransforms.
void CQXRenderer::SetWorldTransform(const CGMatrix& m) {
    m_matWorld = m;
    RecomputeCombined();
}

void CQXRenderer::SetViewProjTransform(const CGMatrix& m) {
    m_matViewProj = m;
    RecomputeCombined();
}

// m is the receiver of Multiply and the current world its argument, and the product replaces the
// world; matrix products do not commute, so swapping the operands changes the result.
void CQXRenderer::MultWorldTransform(const CGMatrix& m) {
    m.Multiply(m_matWorld, m_matWorld);
    RecomputeCombined();
}

void CQXRenderer::PushTransform() {
    // When NewNode yields nothing, nothing is pushed, so a later PopTransform pairs with an older
    // node or finds the stack empty.
    CQXRMatrixStack::Node* node = m_WorldStack.NewNode();
    if (!node)
        return;
    node->mat = m_matWorld;
    m_WorldStack.Push(node);
}

// Returns a pointer to the renderer's own combined matrix, which the next transform change
// overwrites; on an empty stack it returns null and leaves the world unchanged.
const CGMatrix* CQXRenderer::PopTransform() {
    CQXRMatrixStack::Node* node = m_WorldStack.Pop();
    if (!node)
        return nullptr;
    m_matWorld = node->mat;
    m_WorldStack.FreeNode(node);
    RecomputeCombined();
    return &m_matCombined;
}

// The saved node comes from m_WorldStack's allocator, and PopProjectionMatrix hands it back to
// that same allocator.
void CQXRenderer::PushProjectionMatrix() {
    CQXRMatrixStack::Node* node = m_WorldStack.NewNode();
    if (!node)
        return;
    node->mat = m_matViewProj;
    m_ProjectionStack.Push(node);
}

void CQXRenderer::PopProjectionMatrix() {
    CQXRMatrixStack::Node* node = m_ProjectionStack.Pop();
    if (!node)
        return;
    m_matViewProj = node->mat;
    m_WorldStack.FreeNode(node);
    RecomputeCombined();
}

// Every saved node of both stacks is dropped, while the current world and view-projection matrices
// stay as they are.
void CQXRenderer::EmptyMatrixStacks() {
    m_ProjectionStack.Empty();
    m_WorldStack.Empty();
}

// Maps a point on a fixed 1024 x 768 logical grid into viewport pixels: with a viewport at (100,
// 50) sized 2048 x 1536, the point (512, 384) becomes (1124, 818). Without a renderer the point
// comes back unchanged.
CGVector2 LogicalToViewportPoint(const CGVector2& point, const CQXRenderer* renderer) {
    if (!renderer)
        return point;
    const CQXRViewport& vp = renderer->GetViewport();
    return {static_cast<float>(vp.width) * point.x / 1024.0f + static_cast<float>(vp.x),
            static_cast<float>(vp.height) * point.y / 768.0f + static_cast<float>(vp.y)};
}

// The whole transform goes into the projection slot while world and view receive `identity`, so
// the fixed pipeline applies m_matCombined by itself.
void CQXRenderer::ApplyTransforms() {
    if (!m_pD3DDevice)
        return;
    const D3DMATRIX identity;
    const D3DMATRIX combined = ToDevice(m_matCombined);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    m_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
    m_pD3DDevice->SetTransform(D3DTS_PROJECTION, &combined);
}

// ---- Vertex buffers and layouts ----

CQXRDynamicVB* CQXRenderer::CreateDynamicVB() { return CQXRDynamicVB::Create(m_pD3DDevice); }

CQXRStaticVB* CQXRenderer::CreateStaticVB(uint32_t bytes, D3DPOOL pool) {
    return CQXRStaticVB::Create(m_pD3DDevice, bytes, pool);
}

// The caller receives an extra reference and must release it; when no shared buffer exists the
// result is null and no count changes.
CQXRDynamicVB* CQXRenderer::GetSharedVB() {
    if (m_pSharedVB)
        m_pSharedVB->AddRef();
    return m_pSharedVB;
}

HRESULT CQXRenderer::SetStreamSource(CQXRBaseVB* vb) {
    if (!m_pD3DDevice || !vb)
        return E_FAIL;
    // The stride is always sizeof(CVertexCT1), so any buffer bound here must hold vertices in
    // layout 0.
    return m_pD3DDevice->SetStreamSource(0, vb->GetBuffer(), 0, sizeof(CVertexCT1));
}

// triangles is a primitive count: n triangles read 3n vertices starting at firstVertex.
HRESULT CQXRenderer::DrawTriangles(UINT firstVertex, UINT triangles) {
    if (!m_pD3DDevice)
        return E_FAIL;
    return m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, firstVertex, triangles);
}

void CQXRenderer::CreateVertexDecls() {
    // Releasing first keeps repeated calls from leaking declarations.
    ReleaseVertexDecls();
    if (!m_pD3DDevice)
        return;
    for (int i = 0; i < kQXRVertexDeclCount; ++i) {
        VertexDecl decl{i, nullptr};
        // A declaration that fails to create is skipped, and one the array refuses is released, so
        // the array can hold fewer than kQXRVertexDeclCount entries and its positions need not
        // match the format numbers.
        if (SUCCEEDED(m_pD3DDevice->CreateVertexDeclaration(kDecls[i], &decl.pDecl)) && decl.pDecl &&
            !m_arrVertexDecls.Add(decl))
            decl.pDecl->Release();
    }
}

void CQXRenderer::ReleaseVertexDecls() {
    for (uint32_t i = 0; i < m_arrVertexDecls.GetCount(); ++i)
        if (GfxVertexDeclaration* decl = m_arrVertexDecls.GetAt(i)->pDecl)
            decl->Release();
    m_arrVertexDecls.Clear();
    // After this no declaration or FVF is bound, so the next draw must set its own input layout.
    m_nCurrentVertexFmt = kQXRNoVertexFmt;
    if (m_pD3DDevice) {
        m_pD3DDevice->SetVertexDeclaration(nullptr);
        m_pD3DDevice->SetFVF(0);
    }
}

bool CQXRenderer::SetVertexFmt() {
    // A current format of 0 returns false at once; otherwise array entry 0 is bound and its format
    // number recorded, which is layout 0 only when that one was created and stored first.
    if (m_nCurrentVertexFmt == 0)
        return false;
    if (m_arrVertexDecls.GetCount() > 0 && m_pD3DDevice) {
        const VertexDecl* decl = m_arrVertexDecls.GetAt(0);
        m_pD3DDevice->SetVertexDeclaration(decl->pDecl);
        m_nCurrentVertexFmt = decl->nFormat;
        return true;
    }
    WriteLogLine(nullptr, u"CQXRenderer::SetVertexFmt() ->> failed: n_fmt = %d", 0);
    return false;
}

// ---- State bundles ----

void CQXRenderer::ShadersOff() {
    // Both calls go straight to the device without a null check, so callers test m_pD3DDevice
    // before using this.
    m_pD3DDevice->SetVertexShader(nullptr);
    m_pD3DDevice->SetPixelShader(nullptr);
}

// Stage 0 multiplies texture by vertex diffuse for both colour and alpha, and disabling stage 1
// ends the cascade after stage 0.
void CQXRenderer::SetModulateStages() {
    GfxDevice* d = m_pD3DDevice;
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

// Standard over blending: result = source * srcAlpha + destination * (1 - srcAlpha), so an alpha
// of 0x40 (0.25) keeps a quarter of the source and three quarters of what is already there.
void CQXRenderer::SetAlphaBlending() {
    GfxDevice* d = m_pD3DDevice;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void CQXRenderer::SetTextureStates(GfxTexture* texture) {
    if (!m_pD3DDevice)
        return;
    // The order is shaders off, modulate stages, linear filtering for minification, mip levels and
    // magnification, then blending, and finally the texture on stage 0.
    ShadersOff();
    SetModulateStages();
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetAlphaBlending();
    m_pD3DDevice->SetTexture(0, texture);
}

void CQXRenderer::SetConstantColorStates(uint32_t argb) {
    if (!m_pD3DDevice)
        return;
    GfxDevice* d = m_pD3DDevice;
    ShadersOff();
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Colour comes from the stage constant times vertex diffuse, while alpha still takes texture
    // times diffuse with the texture slot emptied above.
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_CONSTANT, argb);
    SetAlphaBlending();
    // Wireframe stays in effect after this call until SetSolidFill switches it back.
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
}

void CQXRenderer::SetSolidFill() {
    if (m_pD3DDevice)
        m_pD3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

void CQXRenderer::SetDepthTest(bool on) {
    if (m_pD3DDevice)
        m_pD3DDevice->SetRenderState(D3DRS_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE);
}

bool CQXRenderer::SetClipPlane(const CGRect* rect) {
    if (!m_pD3DDevice)
        return false;
    // A null rectangle switches every user clip plane off.
    if (!rect)
        return SUCCEEDED(m_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0));
    // The plane through the bottom edge, the rectangle's centre on the kept side.
    // It is stored as plane 0 while the mask enables plane 1, so nothing is
    // clipped: the inventory relies on drawing exactly as it does.
    const float cy = (rect->top + rect->bottom) * 0.5f;
    // Example: top 0 and bottom 100 give cy 50, b = -50 and plane (0, -50, 0, 5000). At y = 50
    // this yields 2500 (the kept side) and at y = 100 it yields 0.
    const float b = cy - rect->bottom;
    const float plane[4] = {0.0f, b, 0.0f, -rect->bottom * b};
    m_pD3DDevice->SetClipPlane(0, plane);
    return SUCCEEDED(m_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 2));
}

// ---- Immediate drawing ----

template <class States>
HRESULT CQXRenderer::DrawImmediate(D3DPRIMITIVETYPE type, UINT primitives, const CVertexCT1* v, UINT count,
                                   States&& states) {
    // Vertices are copied into the shared dynamic buffer, the caller's state lambda runs, and the
    // draw starts at vertex 0 of that buffer with the layout-0 FVF; primitives must agree with
    // count and type.
    if (!m_pD3DDevice || !m_pSharedVB)
        return E_FAIL;
    // The byte count is count times the vertex stride, narrowed to int32_t for Lock.
    const auto bytes = static_cast<int32_t>(count * sizeof(CVertexCT1));
    void* out = m_pSharedVB->Lock(bytes);
    if (!out)
        return E_FAIL;
    std::memcpy(out, v, static_cast<size_t>(bytes));
    m_pSharedVB->Unlock();
    // The lambda runs after the unlock and before the FVF and stream are set, so it cannot change
    // the FVF that the draw uses.
    states();
    // Setting an FVF replaces any declaration that SetVertexFmt bound earlier.
    m_pD3DDevice->SetFVF(kFvfCT1);
    SetStreamSource(m_pSharedVB);
    return m_pD3DDevice->DrawPrimitive(type, 0, primitives);
}

HRESULT CQXRenderer::DrawLine(const CGVector3& a, const CGVector3& b, uint32_t argb) {
    const CVertexCT1 v[2] = {Vertex(a.x, a.y, a.z, argb), Vertex(b.x, b.y, b.z, argb)};
    // One segment: two vertices, a primitive count of 1, no texture, colour taken from the
    // vertices.
    return DrawImmediate(D3DPT_LINELIST, 1, v, 2, [this] {
        ShadersOff();
        m_pD3DDevice->SetTexture(0, nullptr);
    });
}

HRESULT CQXRenderer::DrawRect(const CGRect& rc, uint32_t argb) {
    CVertexCT1 v[8];
    // Every edge moves by -0.5: a rectangle from 10 to 20 is drawn along 9.5 and 19.5.
    RectLines(v, rc.left - 0.5f, rc.top - 0.5f, rc.right - 0.5f, rc.bottom - 0.5f, rc.z, argb);
    return DrawImmediate(D3DPT_LINELIST, 4, v, 8, [this] {
        ShadersOff();
        m_pD3DDevice->SetTexture(0, nullptr);
    });
}

HRESULT CQXRenderer::DrawDoubleRect(const CGRect& rc, uint32_t inner, uint32_t outer) {
    CVertexCT1 v[16];
    RectLines(v, rc.left - 0.5f, rc.top - 0.5f, rc.right - 0.5f, rc.bottom - 0.5f, rc.z, inner);
    // The outer ring sits one unit beyond the inner ring on every side: left and top at -1.5,
    // right and bottom at +0.5.
    RectLines(v + 8, rc.left - 1.5f, rc.top - 1.5f, rc.right + 0.5f, rc.bottom + 0.5f, rc.z, outer);
    return DrawImmediate(D3DPT_LINELIST, 8, v, 16, [this] {
        ShadersOff();
        m_pD3DDevice->SetTexture(0, nullptr);
    });
}

HRESULT CQXRenderer::DrawTripleRect(const CGRect& rc, uint32_t inner, uint32_t middle, uint32_t outer) {
    CVertexCT1 v[24];
    // Three rings on whole coordinates with no half-unit shift: the middle ring on the rectangle,
    // the outer one unit outside and the inner one unit inside; rings written later are drawn over
    // earlier ones where they meet.
    RectLines(v, rc.left, rc.top, rc.right, rc.bottom, rc.z, middle);
    RectLines(v + 8, rc.left - 1.0f, rc.top - 1.0f, rc.right + 1.0f, rc.bottom + 1.0f, rc.z, outer);
    RectLines(v + 16, rc.left + 1.0f, rc.top + 1.0f, rc.right - 1.0f, rc.bottom - 1.0f, rc.z, inner);
    return DrawImmediate(D3DPT_LINELIST, 12, v, 24, [this] {
        ShadersOff();
        m_pD3DDevice->SetTexture(0, nullptr);
    });
}

HRESULT CQXRenderer::DrawTexturedRect(GfxTexture* texture, const CGRect& rc, uint32_t argb, const CGRect& uv) {
    // Snap truncates and then subtracts 0.5: 10.7 becomes 9.5, and -3.2 becomes -3.5 because
    // truncation goes toward zero.
    const float l = Snap(rc.left, -0.5f), t = Snap(rc.top, -0.5f);
    const float r = Snap(rc.right, -0.5f), b = Snap(rc.bottom, -0.5f);
    // The strip order lb, lt, rb, rt gives the triangles (lb, lt, rb) and (lt, rb, rt); the uv
    // corners follow the same order, so uv.top lands on the top edge.
    const CVertexCT1 v[4] = {Vertex(l, b, rc.z, argb, uv.left, uv.bottom), Vertex(l, t, rc.z, argb, uv.left, uv.top),
                             Vertex(r, b, rc.z, argb, uv.right, uv.bottom),
                             Vertex(r, t, rc.z, argb, uv.right, uv.top)};
    return DrawImmediate(D3DPT_TRIANGLESTRIP, 2, v, 4, [this, texture] {
        ShadersOff();
        SetTextureStates(texture);
    });
}

HRESULT CQXRenderer::DrawTexturedLine(GfxTexture* texture, const CGVector3& a, const CGVector3& b, uint32_t argb,
                                      float width, float uDivisor) {
    // n is the segment direction turned a quarter turn, normalised and scaled to half the width,
    // so the quad spans `width` across the segment and is centred on it.
    const CGVector2 d{b.x - a.x, b.y - a.y};
    CGVector2 n{-d.y, d.x};
    Vec2Normalize(n);
    n *= width * 0.5f;
    // The u range is the squared length over the divisor, not the length.
    const float uEnd = (d.x * d.x + d.y * d.y) / uDivisor;
    // z is 0 whatever a.z and b.z are; v is 1 along the -n side and 0 along the +n side.
    const CVertexCT1 v[4] = {
        Vertex(Snap(a.x - n.x, -0.5f), Snap(a.y - n.y, -0.5f), 0.0f, argb, 0.0f, 1.0f),
        Vertex(Snap(a.x + n.x, -0.5f), Snap(a.y + n.y, -0.5f), 0.0f, argb, 0.0f, 0.0f),
        Vertex(Snap(b.x - n.x, -0.5f), Snap(b.y - n.y, -0.5f), 0.0f, argb, uEnd, 1.0f),
        Vertex(Snap(b.x + n.x, -0.5f), Snap(b.y + n.y, -0.5f), 0.0f, argb, uEnd, 0.0f),
    };
    return DrawImmediate(D3DPT_TRIANGLESTRIP, 2, v, 4, [this, texture] {
        ShadersOff();
        SetTextureStates(texture);
    });
}

HRESULT CQXRenderer::DrawMaterialRect(CQXRMaterial* material, const CGRect& rc, uint32_t argb, const CGRect& uv) {
    // These checks repeat DrawImmediate's because this path locks and draws by itself.
    if (!material || !m_pD3DDevice || !m_pSharedVB)
        return E_FAIL;
    // Here the offset is +0.5, so 10.7 becomes 10.5, unlike the -0.5 the textured quads use.
    const float l = Snap(rc.left, 0.5f), t = Snap(rc.top, 0.5f);
    const float r = Snap(rc.right, 0.5f), b = Snap(rc.bottom, 0.5f);
    const CVertexCT1 v[4] = {Vertex(l, b, rc.z, argb, uv.left, uv.bottom), Vertex(l, t, rc.z, argb, uv.left, uv.top),
                             Vertex(r, b, rc.z, argb, uv.right, uv.bottom),
                             Vertex(r, t, rc.z, argb, uv.right, uv.top)};
    void* out = m_pSharedVB->Lock(static_cast<int32_t>(sizeof v));
    if (!out)
        return E_FAIL;
    std::memcpy(out, v, sizeof v);
    m_pSharedVB->Unlock();
    // This path binds the vertex declaration instead of an FVF, and its result is ignored: when it
    // fails, whatever input layout was bound before stays.
    SetVertexFmt();
    SetStreamSource(m_pSharedVB);
    HRESULT hr = E_FAIL;
    // One draw per pass the material reports; hr keeps the last pass's result and stays E_FAIL
    // when there are no passes, and End runs in every case.
    const UINT passes = material->Begin();
    for (UINT i = 0; i < passes; ++i) {
        material->BeginPass(i);
        hr = m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        material->EndPass();
    }
    material->End();
    return hr;
}

HRESULT CQXRenderer::FillScreen(uint32_t argb) {
    // The quad covers the client area from (0, 0) to (cx, cy) and is drawn with an identity world,
    // so only the view-projection applies.
    const auto w = static_cast<float>(m_sClientSize.cx), h = static_cast<float>(m_sClientSize.cy);
    const CVertexCT1 v[4] = {Vertex(0, h, 0, argb), Vertex(0, 0, 0, argb), Vertex(w, h, 0, argb),
                             Vertex(w, 0, 0, argb)};
    PushTransform();
    CGMatrix identity;
    identity.SetIdentity();
    SetWorldTransform(identity);
    // Needed because SetWorldTransform only updates m_matCombined and does not touch the device.
    ApplyTransforms();
    const HRESULT hr = DrawImmediate(D3DPT_TRIANGLESTRIP, 2, v, 4, [this] {
        ShadersOff();
        SetModulateStages();
        SetAlphaBlending();
        m_pD3DDevice->SetTexture(0, nullptr);
        // Left off: whatever follows a full-screen fill draws over it.
        m_pD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    });
    // This restores the saved world and m_matCombined, but the device keeps the identity-world
    // transform until the next ApplyTransforms.
    PopTransform();
    return hr;
}

} // namespace QX20
