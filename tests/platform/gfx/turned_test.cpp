// Turned pictures: rotated and sheared textured quads sample the pixels whose
// texels lie inside the texture a vector at a time and leave the rest to the
// general sampler; they must draw exactly the general path's pixels for every
// filter, address mode, texture size, blend and angle, on every span-loop
// variant the processor has.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_span.h"
#include "support/gfx_fixture.h"
#include "support/span_isa_param.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

constexpr UINT kTurnW = 61, kTurnH = 47;

std::vector<uint32_t> TurnNoise(size_t n, uint32_t seed) {
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    return v;
}

// A quad turned by `angle` about (cx, cy), sides w and h, its texture coordinates
// running from (u0, v0) to (u1, v1); shear slants its sides apart from the turn.
void TurnedQuad(GfxFixture& f, float cx, float cy, float w, float h, float angle, float shear, uint32_t color,
                uint32_t corner, float u0, float v0, float u1, float v1) {
    const float c = std::cos(angle), s = std::sin(angle);
    auto at = [&](float x, float y, uint32_t col, float u, float v) {
        x += shear * y;
        return CVertexCT1{cx + c * x - s * y, cy + s * x + c * y, 0, col, u, v};
    };
    CVertexCT1 v[4] = {at(-w / 2, h / 2, color, u0, v1), at(-w / 2, -h / 2, color, u0, v0),
                       at(w / 2, h / 2, corner, u1, v1), at(w / 2, -h / 2, color, u1, v0)};
    f.Dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCT1));
}

struct TurnCase {
    DWORD filter;
    DWORD address;
    UINT tw, th;
};

std::string DescribeTurn(const TurnCase& c) {
    const char* address = c.address == D3DTADDRESS_CLAMP ? " clamp" : c.address == D3DTADDRESS_WRAP ? " wrap"
                                                                                                     : " mirror";
    return std::string(c.filter == D3DTEXF_LINEAR ? "bilinear" : "point") + address + " " + std::to_string(c.tw) +
           "x" + std::to_string(c.th);
}

// A busy background, then turned quads: inside the texture, past its edges (the
// address mode decides there), enlarged, shrunk, sheared, blended each way, one
// with a vertex colour of its own (the general span path), one mirrored.
std::vector<uint32_t> DrawTurned(const TurnCase& c, bool fast) {
    GfxFixture f(kTurnW, kTurnH);
    GfxDevice* dev = f.Dev();
    dev->SetFastPaths(fast);
    GfxTexture* back = f.Texture(kTurnW, kTurnH, TurnNoise(kTurnW * kTurnH, 5));
    GfxTexture* tex = f.Texture(c.tw, c.th, TurnNoise(static_cast<size_t>(c.tw) * c.th, 77));
    f.TextureTimesDiffuse();
    dev->SetTexture(0, back);
    f.Quad(-0.5f, -0.5f, kTurnW - 0.5f, kTurnH - 0.5f, 0xFFFFFFFF);
    dev->SetTexture(0, tex);
    f.Filter(c.filter);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                               {D3DBLEND_ONE, D3DBLEND_ONE},
                               {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
    int step = 0;
    for (float angle : {0.3f, -0.9f, 1.7f, 3.0f, 4.4f}) {
        const auto& blend = blends[step % 3];
        f.Blend(blend[0], blend[1]);
        if (step == 4) dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE_);
        const uint32_t color = step % 2 ? 0xFFFFFFFFu : 0xC080FF40u;
        const float o = 0.37f * static_cast<float>(step);
        // Inside the texture, at about its own size.
        TurnedQuad(f, 20.3f + o, 17.6f, static_cast<float>(c.tw), static_cast<float>(c.th), angle, 0, color, color,
                   0, 0, 1, 1);
        // A quarter past each edge, enlarged; then shrunk and sheared.
        TurnedQuad(f, 38.1f, 25.2f - o, 40, 30, angle, 0, color, color, -0.25f, -0.25f, 1.25f, 1.25f);
        TurnedQuad(f, 12.7f, 36.4f, 9, 7, angle, 0.6f, color, color, 0.05f, -0.1f, 1.9f, 2.3f);
        // Mirrored within the texture, and one with a corner of another colour.
        TurnedQuad(f, 45.5f, 10.5f + o, 24, 18, angle, -0.3f, color, color, 0.9f, 0.95f, 0.1f, 0.02f);
        TurnedQuad(f, 30.2f, 30.9f, 26, 22, -angle, 0, color, 0x80FF00FFu, 0, 0, 1, 1);
        ++step;
    }
    dev->SetTexture(0, nullptr);
    tex->Release();
    back->Release();
    return f.Pixels();
}

class TurnedQuads : public qxtest::SpanIsaTest {};

} // namespace

TEST_P(TurnedQuads, DrawTheGeneralPathsPixelsByteForByte) {
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
        for (DWORD address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR})
            for (auto size : {std::pair<UINT, UINT>{16, 8}, std::pair<UINT, UINT>{13, 10}, {1, 5}}) {
                TurnCase c{filter, address, size.first, size.second};
                std::vector<uint32_t> fast = DrawTurned(c, true);
                std::vector<uint32_t> general = DrawTurned(c, false);
                ASSERT_EQ(fast.size(), static_cast<size_t>(kTurnW * kTurnH));
                for (size_t i = 0; i < fast.size(); ++i)
                    ASSERT_EQ(fast[i], general[i]) << DescribeTurn(c) << " at " << i % kTurnW << "," << i / kTurnW;
            }
}

INSTANTIATE_TEST_SUITE_P(Variants, TurnedQuads, qxtest::EverySpanIsa(), qxtest::SpanIsaParamName);
