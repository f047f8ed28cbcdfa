#pragma once
// A small headless device for pixel tests: positions are given in target
// pixels (an orthographic projection maps them through), reads come from the
// back buffer.

#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_span.h"

// Test names and failures show the span-loop variant by name.
namespace qxplat::gfxspan {
inline void PrintTo(SpanIsa isa, std::ostream* os) { *os << SpanIsaName(isa); }
} // namespace qxplat::gfxspan

namespace qxtest {

using namespace qxplat;

class GfxFixture {
public:
    explicit GfxFixture(UINT w = 16, UINT h = 16, bool depth = false) : m_w(w), m_h(h) {
        m_system = GfxSystem::Create(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = TRUE_;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.EnableAutoDepthStencil = depth ? TRUE_ : FALSE_;
        pp.AutoDepthStencilFormat = D3DFMT_D32;
        EXPECT_EQ(m_system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_dev),
                  D3D_OK);
        D3DMATRIX proj;
        proj.m[0][0] = 2.0f / w;
        proj.m[1][1] = -2.0f / h;
        proj.m[3][0] = -1.0f;
        proj.m[3][1] = 1.0f;
        m_dev->SetTransform(D3DTS_PROJECTION, &proj);
        m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
        m_dev->SetFVF(kFvfCT1);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), 0, 1.0f, 0);
        m_dev->BeginScene();
    }
    ~GfxFixture() {
        m_dev->EndScene();
        EXPECT_EQ(m_dev->Release(), 0u);
        m_system->Release();
    }
    GfxFixture(const GfxFixture&) = delete;
    GfxFixture& operator=(const GfxFixture&) = delete;

    GfxDevice* Dev() { return m_dev; }

    uint32_t Pixel(int x, int y) {
        GfxSurface* bb = nullptr;
        m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        uint32_t c = bb->Image().ReadArgb(static_cast<UINT>(x), static_cast<UINT>(y));
        bb->Release();
        return c;
    }
    void Fill(uint32_t color) { m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }

    // A quad as a two-triangle strip; texture coordinates run from (u0, v0) to (u1, v1).
    HRESULT Quad(float l, float t, float r, float b, uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
                 float v1 = 1, float z = 0) {
        CVertexCT1 v[4] = {{l, b, z, color, u0, v1}, {l, t, z, color, u0, v0}, {r, b, z, color, u1, v1},
                           {r, t, z, color, u1, v0}};
        return m_dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCT1));
    }

    // Stage 0 passes the diffuse colour alone.
    void Untextured() {
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    void Blend(DWORD src, DWORD dst, DWORD op = D3DBLENDOP_ADD) {
        m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
        m_dev->SetRenderState(D3DRS_SRCBLEND, src);
        m_dev->SetRenderState(D3DRS_DESTBLEND, dst);
        m_dev->SetRenderState(D3DRS_BLENDOP, op);
    }

    // A managed A8R8G8B8 texture filled from row-major ARGB words.
    GfxTexture* Texture(UINT w, UINT h, const std::vector<uint32_t>& px, D3DPOOL pool = D3DPOOL_MANAGED) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(m_dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch))[x] =
                    px[y * w + x];
        t->UnlockRect(0);
        return t;
    }

    // The set of covered pixels as a string picture ('#' covered, '.' not) of the target.
    std::string Coverage() {
        std::string s;
        for (UINT y = 0; y < m_h; ++y) {
            for (UINT x = 0; x < m_w; ++x) s += Pixel(static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

private:
    UINT m_w, m_h;
    GfxSystem* m_system = nullptr;
    GfxDevice* m_dev = nullptr;
};

} // namespace qxtest
