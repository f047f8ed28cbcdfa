// Scaled pictures: axis-aligned textured quads at any scale take the fast path
// (texel columns stepped along the row, the blend straight after), and must
// draw exactly the general path's pixels, for every filter, address mode,
// blend mode and kind of source, on every span-loop variant the processor has.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_span.h"
#include "support/gfx_fixture.h"
#include "support/span_isa_param.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

constexpr UINT kW = 64, kH = 48;

std::vector<uint32_t> Noise(size_t n, uint32_t seed, bool alpha) {
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) {
        seed = seed * 1664525u + 1013904223u;
        p = alpha ? seed : (seed | 0xFF000000u);
    }
    return v;
}

struct ScaledCase {
    float scale;   // target pixels per texel
    DWORD filter;
    DWORD address;
    int blend;     // gfxspan::FastBlend
    bool alpha;    // the source has varying alpha (else opaque)
    bool flipped;  // u runs right to left
    uint32_t color;
};

std::string Describe(const ScaledCase& c) {
    return "scale " + std::to_string(c.scale) + (c.filter == D3DTEXF_LINEAR ? " bilinear" : " point") +
           (c.address == D3DTADDRESS_CLAMP ? " clamp" : c.address == D3DTADDRESS_MIRROR ? " mirror" : " wrap") +
           " blend " + std::to_string(c.blend) +
           (c.alpha ? " alpha" : " opaque") + (c.flipped ? " flipped" : "");
}

// The background, then one scaled quad; answers the whole target.
std::vector<uint32_t> DrawScaled(const ScaledCase& c, bool fast, UINT tw, UINT th) {
    GfxFixture f(kW, kH);
    GfxDevice* dev = f.Dev();
    dev->SetFastPaths(fast);
    GfxTexture* back = f.Texture(kW, kH, Noise(kW * kH, 7, true));
    GfxTexture* tex = f.Texture(tw, th, Noise(tw * th, 99, c.alpha));
    // A busy background, so that every blend mode shows: unit scale, blending off.
    f.TextureTimesDiffuse();
    dev->SetTexture(0, back);
    f.Quad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF);
    dev->SetTexture(0, tex);
    f.Filter(c.filter);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    const DWORD factors[][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_ONE, D3DBLEND_ONE},
                                {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
    if (c.blend == gfxspan::kOpaque) dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE_);
    else f.Blend(factors[c.blend][0], factors[c.blend][1]);
    // A quarter texture past each edge, so the address mode matters; off the pixel grid.
    const float u0 = -0.25f, u1 = 1.25f;
    const float w = 1.5f * static_cast<float>(tw) * c.scale, h = 1.5f * static_cast<float>(th) * c.scale;
    const float l = 1.3f, t = 2.6f;
    if (c.flipped) f.Quad(l, t, l + w, t + h, c.color, u1, u0, u0, u1);
    else f.Quad(l, t, l + w, t + h, c.color, u0, u0, u1, u1);
    dev->SetTexture(0, nullptr);
    tex->Release();
    back->Release();
    return f.Pixels();
}

class ScaledQuads : public qxtest::SpanIsaTest {};

} // namespace

TEST_P(ScaledQuads, DrawTheGeneralPathsPixelsByteForByte) {
    int index = 0;
    for (float scale : {0.5f, 1.0f, 1.40625f, 2.0f})
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
            for (DWORD address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR})
                for (int blend : {gfxspan::kOpaque, gfxspan::kAlpha, gfxspan::kAdd, gfxspan::kAlphaAdd})
                    for (bool alpha : {false, true}) {
                        ++index;
                        // Flipped pictures, modulated colours, a texture whose sides are no powers of two
                        // and a wide one (rows across its edges too long to be copied out, so their edge
                        // pixels are taken one by one) take turns rather than multiplying the table.
                        ScaledCase c{scale, filter, address, blend, alpha, index % 3 == 0,
                                     index % 2 ? 0xFFFFFFFFu : 0xC080FF40u};
                        UINT tw = index % 4 == 1 ? 12 : index % 4 == 3 ? 96 : 16, th = index % 4 == 1 ? 10 : 8;
                        std::vector<uint32_t> fast = DrawScaled(c, true, tw, th);
                        std::vector<uint32_t> general = DrawScaled(c, false, tw, th);
                        ASSERT_EQ(fast.size(), static_cast<size_t>(kW * kH));
                        for (size_t i = 0; i < fast.size(); ++i)
                            ASSERT_EQ(fast[i], general[i]) << Describe(c) << " at " << i % kW << "," << i / kW;
                    }
}

TEST_P(ScaledQuads, PointSamplingAtTwiceTheSizeRepeatsEachTexelOverTwoByTwoPixels) {
    GfxFixture f(kW, kH);
    const std::vector<uint32_t> px = Noise(16 * 8, 3, false);
    GfxTexture* tex = f.Texture(16, 8, px);
    f.Dev()->SetTexture(0, tex);
    f.Dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 31.5f, 15.5f, 0xFFFFFFFF), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(f.Pixel(x, y), px[(y / 2) * 16 + x / 2]) << x << "," << y;
    f.Dev()->SetTexture(0, nullptr);
    tex->Release();
}

INSTANTIATE_TEST_SUITE_P(Variants, ScaledQuads, qxtest::EverySpanIsa(), qxtest::SpanIsaParamName);
