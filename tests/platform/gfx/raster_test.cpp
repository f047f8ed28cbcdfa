// Pixel-exact behaviour of the rasterizer through the device's draw calls:
// which pixels a triangle covers, blending, sampling, the stage combiner and
// the depth test. Every table runs with the fast paths on and off and with each
// variant of the span loops, so all of them are held to the same pixels.

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/gfx_fixture.h"
#include "platform/gfx/gfx_span.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

std::string RectPicture(int w, int h, int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s += (x >= x0 && x < x1 && y >= y0 && y < y1) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Variants the processor lacks are skipped; the scalar reference always runs.
class BothPaths : public ::testing::TestWithParam<std::tuple<bool, gfxspan::SpanIsa>> {
protected:
    void SetUp() override {
        m_saved = gfxspan::ActiveSpanIsa();
        if (!gfxspan::SelectSpanIsa(std::get<1>(GetParam())))
            GTEST_SKIP() << gfxspan::SpanIsaName(std::get<1>(GetParam())) << " not available here";
    }
    void TearDown() override { gfxspan::SelectSpanIsa(m_saved); }
    bool Fast() const { return std::get<0>(GetParam()); }

private:
    gfxspan::SpanIsa m_saved = gfxspan::SpanIsa::kScalar;
};

} // namespace

TEST_P(BothPaths, QuadCoversThePixelsWhoseCentresAreInsideByTheTopLeftRule) {
    struct Case {
        float l, t, r, b;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {-0.5f, -0.5f, 3.5f, 2.5f, 0, 0, 4, 3},    // the renderer's half-pixel quads: exactly 4 x 3
        {0, 0, 4, 4, 0, 0, 4, 4},                  // centres on the left and top edges are in, right and bottom out
        {2.5f, 3.5f, 5.5f, 4.5f, 3, 4, 6, 5},
        {0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 0, 0},  // no centre inside
        {1.5f, 1.5f, 1.5f, 9.5f, 0, 0, 0, 0},      // zero width
        {-40, -40, 100, 100, 0, 0, 16, 16},        // clipped to the target
        {14.5f, 14.5f, 30, 30, 15, 15, 16, 16},
    };
    for (const Case& c : cases) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        f.Untextured();
        ASSERT_EQ(f.Quad(c.l, c.t, c.r, c.b, 0xFFFFFFFF), D3D_OK);
        EXPECT_EQ(f.Coverage(), RectPicture(16, 16, c.x0, c.y0, c.x1, c.y1))
            << "quad " << c.l << "," << c.t << " - " << c.r << "," << c.b;
    }
}

TEST_P(BothPaths, TrianglesSharingEdgesDrawEachPixelOnce) {
    GfxFixture f;
    f.Dev()->SetFastPaths(Fast());
    f.Untextured();
    f.Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    // A fan around an off-grid centre, its rim through pixel centres and odd fractions.
    const float cx = 7.3f, cy = 8.6f;
    const float rim[][2] = {{1, 1}, {8, 0.5f}, {15, 2.25f}, {14.5f, 9}, {15, 15}, {7.5f, 14.5f}, {0.75f, 15}, {2, 8}};
    std::vector<CVertexCT1> fan{{cx, cy, 0, 0x01010101, 0, 0}};
    for (const auto& p : rim) fan.push_back({p[0], p[1], 0, 0x01010101, 0, 0});
    fan.push_back(fan[1]);
    ASSERT_EQ(f.Dev()->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 8, fan.data(), sizeof(CVertexCT1)), D3D_OK);
    int covered = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t c = f.Pixel(x, y);
            EXPECT_TRUE(c == 0 || c == 0x01010101u) << x << "," << y << " = " << std::hex << c;
            covered += c != 0;
        }
    EXPECT_GT(covered, 150);
}

TEST_P(BothPaths, BlendFactorsAndOperationsGiveRoundedResults) {
    struct Case {
        uint32_t src, dst;
        DWORD sf, df, op;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x80FF0000, 0xFF0000FF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xBF80007F},
        {0x40808080, 0x40C0C0C0, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80FFFFFF},
        {0x80FF8000, 0x00101010, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x40905010},
        {0xFF808080, 0xFF4080C0, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0xFF204060},
        {0xFF808080, 0xFF4080C0, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF204060},
        {0xFFFF0000, 0x400000FF, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, D3DBLENDOP_ADD, 0xCFBF0040},
        {0x10203040, 0x80808080, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x70605040},
        {0x80808080, 0x10203040, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x70605040},
        {0x10C03040, 0x80808080, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0x10803040},
        {0x10C03040, 0x80808080, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0x80C08080},
        {0xC0FF8040, 0x40204080, D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0xD0BF8090},
        {0x33CCAA11, 0x77112288, D3DBLEND_INVSRCALPHA, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 0x68B3A54D},
    };
    for (const Case& c : cases) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        f.Untextured();
        f.Fill(c.dst);
        f.Blend(c.sf, c.df, c.op);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, c.src), D3D_OK);
        EXPECT_EQ(f.Pixel(3, 5), c.expected) << std::hex << c.src << " over " << c.dst << " factors " << std::dec
                                             << c.sf << "/" << c.df << " op " << c.op;
    }
    // Blending off writes the source as it is, alpha included.
    GfxFixture f;
    f.Dev()->SetFastPaths(Fast());
    f.Untextured();
    f.Fill(0xFF123456);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0x40ABCDEF), D3D_OK);
    EXPECT_EQ(f.Pixel(0, 0), 0x40ABCDEFu);
}

TEST_P(BothPaths, SamplingFollowsFilterAndAddressMode) {
    struct Case {
        DWORD filter, address;
        float u, v;
        uint32_t expected;
    };
    const DWORD P = D3DTEXF_POINT, L = D3DTEXF_LINEAR;
    const DWORD W = D3DTADDRESS_WRAP, C = D3DTADDRESS_CLAMP, M = D3DTADDRESS_MIRROR;
    const Case cases[] = {
        {P, W, 0.375f, 0.625f, 0xFF408010},   // a texel centre
        {P, W, -0.125f, 0.375f, 0xFFC04010},  // left of the texture wraps to the last column
        {P, C, -0.125f, 0.375f, 0xFF004010},
        {P, C, 1.125f, 0.375f, 0xFFC04010},
        {P, M, 1.125f, 0.375f, 0xFFC04010},
        {P, M, -0.375f, 0.375f, 0xFF404010},
        {L, W, 0.375f, 0.625f, 0xFF408010},   // at a texel centre bilinear is that texel
        {L, W, 0.5f, 0.375f, 0xFF604010},     // halfway between two columns
        {L, W, 0.5f, 0.5f, 0xFF606010},       // halfway in both directions
        {L, W, 0.3125f, 0.125f, 0xFF300010},  // a quarter of the way
        {L, W, 0.0f, 0.125f, 0xFF600010},     // the left edge mixes in the last column
        {L, C, 0.0f, 0.125f, 0xFF000010},
        {L, M, 0.0f, 0.125f, 0xFF000010},
        {L, W, 1.0f, 0.125f, 0xFF600010},     // the right edge mixes in the first column
        {L, C, 1.0f, 0.125f, 0xFFC00010},
        {L, M, 1.0f, 0.125f, 0xFFC00010},
    };
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) px.push_back(0xFF000000u | (x * 64) << 16 | (y * 64) << 8 | 0x10);
    for (const Case& c : cases) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        GfxTexture* tex = f.Texture(4, 4, px);
        f.Dev()->SetTexture(0, tex);
        f.Dev()->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        f.Dev()->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        f.Dev()->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        f.Dev()->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        // Every vertex carries the same coordinate, so every pixel samples it.
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF, c.u, c.v, c.u, c.v), D3D_OK);
        EXPECT_EQ(f.Pixel(6, 6), c.expected)
            << "filter " << c.filter << " address " << c.address << " at " << c.u << "," << c.v;
        f.Dev()->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_P(BothPaths, UnitScaleQuadCopiesTexelsOneToOneUnderBothFilters) {
    std::vector<uint32_t> px;
    for (uint32_t i = 0; i < 64; ++i) px.push_back(0x80000000u | i * 0x030507u);
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        GfxTexture* tex = f.Texture(8, 8, px);
        f.Dev()->SetTexture(0, tex);
        f.Dev()->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        f.Dev()->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        f.Dev()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        f.Fill(0xFF000000);
        f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // Placed at (3, 5), one texel per pixel.
        ASSERT_EQ(f.Quad(2.5f, 4.5f, 10.5f, 12.5f, 0xFFFFFFFF), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint32_t t = px[y * 8 + x];
                // 0x80 alpha over opaque black: each colour channel times 128/255 rounded
                // to nearest (c * 256 + 255) / 510, alpha 0xBF.
                uint32_t expect = 0xBF000000u;
                for (int sh = 0; sh < 24; sh += 8) expect |= ((((t >> sh) & 0xFF) * 256 + 255) / 510) << sh;
                ASSERT_EQ(f.Pixel(3 + x, 5 + y), expect) << "filter " << filter << " texel " << x << "," << y;
            }
        EXPECT_EQ(f.Pixel(2, 5), 0xFF000000u);
        EXPECT_EQ(f.Pixel(11, 12), 0xFF000000u);
        f.Dev()->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_P(BothPaths, UnitScaleRunsBetweenTexelCentresFilterNeighboursInsideAndAcrossTheEdge) {
    // One texel per pixel, shifted by a fraction: each pixel mixes two or four
    // texels with the same weights. Runs that stay inside the texture read it
    // in place; runs that reach the edge wrap around.
    const int tw = 8, th = 4;
    std::vector<uint32_t> px;
    for (uint32_t i = 0; i < tw * th; ++i) px.push_back((i * 0x9E3779B9u) | 0x01000000u);
    auto lerp = [](uint32_t a, uint32_t b, uint32_t w) {
        uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8)
            r |= ((((a >> sh) & 0xFF) * (256 - w) + ((b >> sh) & 0xFF) * w + 128) >> 8) << sh;
        return r;
    };
    struct Case {
        int w, h;
        float ox, oy;  // texel offset of the sample points
    };
    const Case cases[] = {{7, 3, 0.5f, 0.5f}, {8, 4, 0.5f, 0.5f}, {7, 4, 0.25f, 0}, {16, 4, 0.75f, 0}, {5, 3, 0, 0.5f}};
    for (const Case& c : cases) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        GfxTexture* tex = f.Texture(tw, th, px);
        f.Dev()->SetTexture(0, tex);
        f.Dev()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        f.Dev()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        f.Dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, c.w - 0.5f, c.h - 0.5f, 0xFFFFFFFF, c.ox / tw, c.oy / th, (c.w + c.ox) / tw,
                         (c.h + c.oy) / th),
                  D3D_OK);
        uint32_t wx = static_cast<uint32_t>(c.ox * 256), wy = static_cast<uint32_t>(c.oy * 256);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                auto t = [&](int i, int j) { return px[(j % th) * tw + i % tw]; };
                uint32_t want = lerp(lerp(t(x, y), t(x + 1, y), wx), lerp(t(x, y + 1), t(x + 1, y + 1), wx), wy);
                ASSERT_EQ(f.Pixel(x, y), want) << c.w << "x" << c.h << " offset " << c.ox << "," << c.oy << " at "
                                               << x << "," << y;
            }
        f.Dev()->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_P(BothPaths, StageCombinerOpsOnTextureAndDiffuse) {
    const uint32_t T = 0x80C04020, D = 0x60FF8010;
    struct Case {
        DWORD op;
        uint32_t expected;
    };
    const Case cases[] = {
        {D3DTOP_SELECTARG1, 0x80C04020}, {D3DTOP_SELECTARG2, 0x60FF8010}, {D3DTOP_MODULATE, 0x30C02002},
        {D3DTOP_MODULATE2X, 0x60FF4004}, {D3DTOP_MODULATE4X, 0xC1FF8108}, {D3DTOP_ADD, 0xE0FFC030},
        {D3DTOP_ADDSIGNED, 0x60FF4000},  {D3DTOP_ADDSIGNED2X, 0xC0FF8000}, {D3DTOP_SUBTRACT, 0x20000010},
        {D3DTOP_ADDSMOOTH, 0xB0FFA02E},  {D3DTOP_DISABLE, 0x60FF8010},  // a disabled first stage passes the diffuse
    };
    for (const Case& c : cases) {
        GfxFixture f;
        f.Dev()->SetFastPaths(Fast());
        GfxTexture* tex = f.Texture(1, 1, {T});
        f.Dev()->SetTexture(0, tex);
        for (DWORD s : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) f.Dev()->SetTextureStageState(0, s, c.op);
        for (DWORD s : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1}) f.Dev()->SetTextureStageState(0, s, D3DTA_TEXTURE);
        for (DWORD s : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2}) f.Dev()->SetTextureStageState(0, s, D3DTA_DIFFUSE);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, D), D3D_OK);
        EXPECT_EQ(f.Pixel(7, 7), c.expected) << "op " << c.op;
        f.Dev()->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_P(BothPaths, SecondStageConstantsAndAnUnboundTextureReadingWhite) {
    GfxFixture f;
    f.Dev()->SetFastPaths(Fast());
    // Stage 0: texture x diffuse with no texture bound gives the diffuse colour.
    f.Dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    f.Dev()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    f.Dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0x60FF8010), D3D_OK);
    EXPECT_EQ(f.Pixel(1, 1), 0x60FF8010u);
    // Stage 1: current x stage constant; its alpha from the texture factor's replicated complement.
    f.Dev()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    f.Dev()->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    f.Dev()->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CONSTANT);
    f.Dev()->SetTextureStageState(1, D3DTSS_CONSTANT, 0xFF808080);
    f.Dev()->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    f.Dev()->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    f.Dev()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40000000);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0x60FF8010), D3D_OK);
    EXPECT_EQ(f.Pixel(1, 1), 0xBF804008u);
}

INSTANTIATE_TEST_SUITE_P(FastAndGeneral, BothPaths,
                         ::testing::Combine(::testing::Values(true, false),
                                            ::testing::Values(gfxspan::SpanIsa::kScalar, gfxspan::SpanIsa::kSse2,
                                                              gfxspan::SpanIsa::kAvx2, gfxspan::SpanIsa::kAvx512)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Fast" : "General") + "_" +
                                    gfxspan::SpanIsaName(std::get<1>(info.param));
                         });

TEST(GfxRaster, DepthTestKeepsOrReplacesByFunctionAndWriteSwitch) {
    struct Case {
        DWORD func;
        float z2;
        bool write2;
        uint32_t afterSecond, afterThird;  // the third quad is at z 0.6 with LESS
    };
    const uint32_t A = 0xFF0000FF, B = 0xFF00FF00, C = 0xFFFF0000;
    const Case cases[] = {
        {D3DCMP_LESSEQUAL, 0.7f, true, A, A},   // behind: rejected, depth stays 0.5
        {D3DCMP_LESSEQUAL, 0.5f, true, B, B},   // equal passes; 0.6 < 0.5 fails
        {D3DCMP_GREATER, 0.7f, true, B, C},     // in front by the reversed test, depth 0.7
        {D3DCMP_GREATER, 0.7f, false, B, B},    // drawn but depth left at 0.5
        {D3DCMP_NEVER, 0.1f, true, A, A},
        {D3DCMP_ALWAYS, 0.9f, true, B, C},
    };
    for (const Case& c : cases) for (bool fast : {true, false}) {
        GfxFixture f(16, 16, true);
        f.Dev()->SetFastPaths(fast);
        f.Untextured();
        f.Dev()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, A, 0, 0, 1, 1, 0.5f), D3D_OK);
        f.Dev()->SetRenderState(D3DRS_ZFUNC, c.func);
        f.Dev()->SetRenderState(D3DRS_ZWRITEENABLE, c.write2 ? TRUE_ : FALSE_);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, B, 0, 0, 1, 1, c.z2), D3D_OK);
        EXPECT_EQ(f.Pixel(4, 4), c.afterSecond) << "func " << c.func << " z " << c.z2;
        f.Dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        f.Dev()->SetRenderState(D3DRS_ZWRITEENABLE, TRUE_);
        ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, C, 0, 0, 1, 1, 0.6f), D3D_OK);
        EXPECT_EQ(f.Pixel(4, 4), c.afterThird) << "func " << c.func << " z " << c.z2;
    }
    // A sloped triangle against a flat depth: only the part in front is drawn.
    GfxFixture f(16, 16, true);
    f.Untextured();
    f.Dev()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, A, 0, 0, 1, 1, 0.5f), D3D_OK);
    CVertexCT1 slope[4] = {{-0.5f, 15.5f, 0.0f, B, 0, 0}, {-0.5f, -0.5f, 0.0f, B, 0, 0},
                           {15.5f, 15.5f, 1.0f, B, 0, 0}, {15.5f, -0.5f, 1.0f, B, 0, 0}};
    ASSERT_EQ(f.Dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, slope, sizeof(CVertexCT1)), D3D_OK);
    EXPECT_EQ(f.Pixel(7, 3), B);   // depth (7 + 0.5) / 16 < 0.5
    EXPECT_EQ(f.Pixel(8, 3), A);   // depth (8 + 0.5) / 16 > 0.5
}

TEST(GfxRaster, ViewportMapsTheProjectedScreenAndClipsToIt) {
    GfxFixture f;
    f.Untextured();
    // The projection covers 16 x 16; a viewport of 8 x 8 at (4, 4) shrinks the picture into it.
    D3DVIEWPORT9 vp{4, 4, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(f.Dev()->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF), D3D_OK);
    // The quad's left half of the virtual screen lands on x 4 .. 7 (centres 4..7 after the half scale).
    EXPECT_EQ(f.Coverage(), RectPicture(16, 16, 4, 4, 8, 8));
    // A quad past the viewport is cut at its edge.
    f.Fill(0);
    ASSERT_EQ(f.Quad(-40, -40, 40, 40, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(f.Coverage(), RectPicture(16, 16, 4, 4, 12, 12));
}

TEST(GfxRaster, UserClipPlaneCutsOnlyWhenEnabled) {
    GfxFixture f;
    f.Untextured();
    // Keep y <= 7.5: plane (0, -1, 0, 7.5).
    const float plane[4] = {0, -1, 0, 7.5f};
    ASSERT_EQ(f.Dev()->SetClipPlane(0, plane), D3D_OK);
    f.Dev()->SetRenderState(D3DRS_CLIPPLANEENABLE, 2);  // plane 1 only: nothing clipped
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(f.Coverage(), RectPicture(16, 16, 0, 0, 16, 16));
    f.Fill(0);
    f.Dev()->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(f.Coverage(), RectPicture(16, 16, 0, 0, 16, 8));
}

TEST(GfxRaster, LinesLeaveOutTheirLastPixel) {
    GfxFixture f;
    f.Untextured();
    // The renderer's rectangle outline of {2, 3, 10, 7}: edges through 1.5 / 2.5 / 9.5 / 6.5.
    const float l = 1.5f, t = 2.5f, r = 9.5f, b = 6.5f;
    CVertexCT1 v[8] = {{l, t, 0, 0xFFFFFFFF, 0, 0}, {l, b, 0, 0xFFFFFFFF, 0, 0}, {l, b, 0, 0xFFFFFFFF, 0, 0},
                       {r, b, 0, 0xFFFFFFFF, 0, 0}, {r, b, 0, 0xFFFFFFFF, 0, 0}, {r, t, 0, 0xFFFFFFFF, 0, 0},
                       {r, t, 0, 0xFFFFFFFF, 0, 0}, {l, t, 0, 0xFFFFFFFF, 0, 0}};
    ASSERT_EQ(f.Dev()->DrawPrimitiveUP(D3DPT_LINELIST, 4, v, sizeof(CVertexCT1)), D3D_OK);
    const char* expected =
        "................\n"
        "................\n"
        "................\n"
        "..#########.....\n"
        "..#.......#.....\n"
        "..#.......#.....\n"
        "..#.......#.....\n"
        "..########......\n"
        "................\n";
    EXPECT_EQ(f.Coverage().substr(0, 17 * 9), expected);
}

TEST(GfxRaster, LongTriangleListsDrawEveryPrimitive) {
    // More vertices than the device transforms in one go, with a lone triangle
    // first so that the sprite pairs do not start on an even triangle.
    GfxFixture f;
    f.Untextured();
    std::vector<CVertexCT1> v{{0, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 0, 0, 0xFFFFFFFF, 0, 0}};
    auto color = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 16 + y) * 0x010203u; };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float l = x - 0.5f, t = y - 0.5f, r = l + 1, b = t + 1;
            uint32_t c = color(x, y);
            CVertexCT1 q[6] = {{l, b, 0, c, 0, 0}, {l, t, 0, c, 0, 0}, {r, b, 0, c, 0, 0},
                               {l, t, 0, c, 0, 0}, {r, t, 0, c, 0, 0}, {r, b, 0, c, 0, 0}};
            v.insert(v.end(), q, q + 6);
        }
    ASSERT_EQ(f.Dev()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(v.size() / 3), v.data(),
                                       sizeof(CVertexCT1)),
              D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(f.Pixel(x, y), color(x, y)) << x << "," << y;
}
