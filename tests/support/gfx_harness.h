#pragma once
// A headless graphics device set up for pixel work, shared by the graphics
// tests and the raster benchmark: positions are given in target pixels (an
// orthographic projection maps them through), textures are filled from ARGB
// words, reads come from the back buffer. No test framework in here.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_device.h"

namespace qxtest {

class GfxHarness {
public:
    explicit GfxHarness(UINT w = 16, UINT h = 16, bool depth = false) : m_w(w), m_h(h) {
        using namespace qxplat;
        m_system = GfxSystem::Create(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = Windowed(w, h, depth);
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        m_created = m_system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                           &m_dev);
        if (!m_dev) return;
        SetPixelProjection(w, h);
        m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
        m_dev->SetFVF(kFvfCT1);
    }
    ~GfxHarness() { Close(); }

    // Windowed parameters of a w x h back buffer (0: the window's size), with a D32 depth buffer or none.
    static qxplat::D3DPRESENT_PARAMETERS Windowed(UINT w, UINT h, bool depth) {
        qxplat::D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.Windowed = TRUE_;
        pp.SwapEffect = qxplat::D3DSWAPEFFECT_DISCARD;
        pp.EnableAutoDepthStencil = depth ? TRUE_ : FALSE_;
        pp.AutoDepthStencilFormat = qxplat::D3DFMT_D32;
        return pp;
    }
    GfxHarness(const GfxHarness&) = delete;
    GfxHarness& operator=(const GfxHarness&) = delete;

    // The result of creating the device.
    HRESULT Created() const { return m_created; }
    qxplat::GfxDevice* Dev() { return m_dev; }
    UINT Width() const { return m_w; }
    UINT Height() const { return m_h; }

    // Releases the device; answers the references left on it (0 when nothing leaked one).
    uint32_t Close() {
        uint32_t left = 0;
        if (m_dev) left = m_dev->Release();
        if (m_system) m_system->Release();
        m_dev = nullptr;
        m_system = nullptr;
        return left;
    }

    // Maps w x h "virtual" pixels onto the viewport.
    void SetPixelProjection(UINT w, UINT h) {
        qxplat::D3DMATRIX proj;
        proj.m[0][0] = 2.0f / static_cast<float>(w);
        proj.m[1][1] = -2.0f / static_cast<float>(h);
        proj.m[3][0] = -1.0f;
        proj.m[3][1] = 1.0f;
        m_dev->SetTransform(qxplat::D3DTS_PROJECTION, &proj);
    }

    uint32_t Pixel(int x, int y) {
        qxplat::GfxSurface* bb = nullptr;
        m_dev->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &bb);
        uint32_t c = bb->Image().ReadArgb(static_cast<UINT>(x), static_cast<UINT>(y));
        bb->Release();
        return c;
    }
    // The whole target, row by row (read through a lock, as a caller would).
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        qxplat::GfxSurface* bb = nullptr;
        m_dev->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &bb);
        qxplat::D3DLOCKED_RECT lr;
        if (bb->LockRect(&lr, nullptr, qxplat::D3DLOCK_READONLY) == qxplat::D3D_OK) {
            for (UINT y = 0; y < m_h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) +
                                                                    static_cast<size_t>(y) * lr.Pitch);
                out.insert(out.end(), row, row + m_w);
            }
            bb->UnlockRect();
        }
        bb->Release();
        return out;
    }
    void Fill(uint32_t color) { m_dev->Clear(0, nullptr, qxplat::D3DCLEAR_TARGET, color, 1.0f, 0); }
    // Returns once the frame is drawn: a read of the target waits for the raster threads.
    void WaitForFrame() {
        qxplat::GfxSurface* bb = nullptr;
        m_dev->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &bb);
        qxplat::D3DLOCKED_RECT lr;
        if (bb->LockRect(&lr, nullptr, qxplat::D3DLOCK_READONLY) == qxplat::D3D_OK) bb->UnlockRect();
        bb->Release();
    }

    // A quad as a two-triangle strip; texture coordinates run from (u0, v0) to (u1, v1).
    HRESULT Quad(float l, float t, float r, float b, uint32_t color, float u0 = 0, float v0 = 0,
                         float u1 = 1, float v1 = 1, float z = 0) {
        qxplat::CVertexCT1 v[4] = {{l, b, z, color, u0, v1}, {l, t, z, color, u0, v0}, {r, b, z, color, u1, v1},
                                   {r, t, z, color, u1, v0}};
        return m_dev->DrawPrimitiveUP(qxplat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(qxplat::CVertexCT1));
    }

    // Stage 0 passes the diffuse colour alone.
    void Untextured() {
        using namespace qxplat;
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Stage 0 modulates the texture by the diffuse colour, alpha too.
    void TextureTimesDiffuse() {
        using namespace qxplat;
        for (DWORD s : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) m_dev->SetTextureStageState(0, s, D3DTOP_MODULATE);
        for (DWORD s : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1}) m_dev->SetTextureStageState(0, s, D3DTA_TEXTURE);
        for (DWORD s : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2}) m_dev->SetTextureStageState(0, s, D3DTA_DIFFUSE);
    }
    void Blend(DWORD src, DWORD dst, DWORD op = qxplat::D3DBLENDOP_ADD) {
        m_dev->SetRenderState(qxplat::D3DRS_ALPHABLENDENABLE, TRUE_);
        m_dev->SetRenderState(qxplat::D3DRS_SRCBLEND, src);
        m_dev->SetRenderState(qxplat::D3DRS_DESTBLEND, dst);
        m_dev->SetRenderState(qxplat::D3DRS_BLENDOP, op);
    }
    void Filter(DWORD filter) {
        m_dev->SetSamplerState(0, qxplat::D3DSAMP_MAGFILTER, filter);
        m_dev->SetSamplerState(0, qxplat::D3DSAMP_MINFILTER, filter);
    }

    // A w x h A8R8G8B8 texture filled from row-major ARGB words; null when creation or the lock fails.
    qxplat::GfxTexture* Texture(UINT w, UINT h, const std::vector<uint32_t>& px,
                                qxplat::D3DPOOL pool = qxplat::D3DPOOL_MANAGED) {
        using namespace qxplat;
        GfxTexture* t = nullptr;
        if (m_dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, pool, &t, nullptr) != D3D_OK) return nullptr;
        D3DLOCKED_RECT lr;
        if (t->LockRect(0, &lr, nullptr, 0) != D3D_OK) {
            t->Release();
            return nullptr;
        }
        for (UINT y = 0; y < h; ++y)
            std::copy_n(px.data() + static_cast<size_t>(y) * w, w,
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch));
        t->UnlockRect(0);
        return t;
    }

private:
    UINT m_w, m_h;
    qxplat::GfxSystem* m_system = nullptr;
    qxplat::GfxDevice* m_dev = nullptr;
    HRESULT m_created = E_FAIL;
};

} // namespace qxtest
