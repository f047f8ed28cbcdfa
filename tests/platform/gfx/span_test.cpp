// The vector span loops against the scalar reference: every variant the
// processor can run must give exactly the reference's pixels, for every blend
// mode, weight and run length (whole vectors, tails, runs shorter than a vector).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gfx_fixture.h"
#include "support/span_isa_param.h"
#include "platform/gfx/gfx_span.h"

using namespace qxplat;
using namespace qxplat::gfxspan;
using qxtest::GfxFixture;

namespace {

// Channel values that sit on the rounding edges, mixed with arbitrary ones.
class Bytes {
public:
    uint8_t Next() {
        m_s = m_s * 1103515245u + 12345u;
        uint32_t r = m_s >> 8;
        static const uint8_t kEdges[] = {0, 1, 2, 127, 128, 129, 254, 255};
        return (r & 3) == 0 ? kEdges[(r >> 2) & 7] : static_cast<uint8_t>(r >> 4);
    }
    uint32_t Pixel() {
        uint32_t p = 0;
        for (int i = 0; i < 4; ++i) p = p << 8 | Next();
        return p;
    }
    std::vector<uint32_t> Pixels(size_t n) {
        std::vector<uint32_t> v(n);
        for (uint32_t& p : v) p = Pixel();
        return v;
    }
    std::vector<uint8_t> Weights(size_t n) {
        std::vector<uint8_t> v(n);
        for (uint8_t& w : v) w = Next();
        return v;
    }

private:
    uint32_t m_s = 2024;
};

// Run lengths around the vector widths, and a whole chunk; offsets make the rows unaligned.
const int kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 256};

// Runs each test with one variant selected, and its loops at hand.
class SpanVariant : public qxtest::SpanIsaTest {
protected:
    void SetUp() override {
        SpanIsaTest::SetUp();
        m_variant = ActiveKernels();
    }

    static const SpanKernels* ActiveKernels() {
        switch (ActiveSpanIsa()) {
        case SpanIsa::kSse2: return Sse2Kernels();
        case SpanIsa::kAvx2: return Avx2Kernels();
        case SpanIsa::kAvx512: return Avx512Kernels();
        default: return &ScalarKernels();
        }
    }

    const SpanKernels* m_variant = nullptr;
    Bytes m_bytes;
};

} // namespace

TEST_P(SpanVariant, BlendLoopsMatchTheReferenceForEveryModeAndLength) {
    const uint32_t colors[] = {0xFFFFFFFFu, 0x00000000u, 0x80FF4001u, 0xC0FFFFFFu, 0xFF7F7F7Fu, 0x01020304u};
    for (int mode : {kOpaque, kAlpha, kAdd, kAlphaAdd})
        for (uint32_t color : colors)
            for (int n : kLengths) {
                std::vector<uint32_t> src = m_bytes.Pixels(n + 3), dst = m_bytes.Pixels(n + 3);
                std::vector<uint32_t> want = dst, got = dst;
                ScalarKernels().textured(want.data() + 1, src.data() + 3, n, color, mode);
                m_variant->textured(got.data() + 1, src.data() + 3, n, color, mode);
                ASSERT_EQ(got, want) << "textured mode " << mode << " colour " << std::hex << color << std::dec
                                     << " n " << n;
                want = dst;
                got = dst;
                ScalarKernels().solid(want.data() + 1, n, color, mode);
                m_variant->solid(got.data() + 1, n, color, mode);
                ASSERT_EQ(got, want) << "solid mode " << mode << " colour " << std::hex << color << std::dec << " n "
                                     << n;
            }
}

TEST_P(SpanVariant, FilterAndModulateLoopsMatchTheReference) {
    for (int n : kLengths) {
        std::vector<uint32_t> c00 = m_bytes.Pixels(n), c10 = m_bytes.Pixels(n), c01 = m_bytes.Pixels(n),
                              c11 = m_bytes.Pixels(n);
        std::vector<uint8_t> fx = m_bytes.Weights(n), fy = m_bytes.Weights(n);
        std::vector<uint32_t> want(n + 1, 0xDEADBEEF), got(n + 1, 0xDEADBEEF);
        ScalarKernels().bilinear(want.data(), c00.data(), c10.data(), c01.data(), c11.data(), fx.data(), fy.data(), n);
        m_variant->bilinear(got.data(), c00.data(), c10.data(), c01.data(), c11.data(), fx.data(), fy.data(), n);
        ASSERT_EQ(got, want) << "bilinear n " << n;
        for (uint32_t wx : {0u, 1u, 128u, 255u})
            for (uint32_t wy : {0u, 77u, 255u}) {
                ScalarKernels().bilinearConst(want.data(), c00.data(), c10.data(), c01.data(), c11.data(), wx, wy, n);
                m_variant->bilinearConst(got.data(), c00.data(), c10.data(), c01.data(), c11.data(), wx, wy, n);
                ASSERT_EQ(got, want) << "bilinear weights " << wx << "," << wy << " n " << n;
            }
        ScalarKernels().modulate(want.data(), c00.data(), c10.data(), n);
        m_variant->modulate(got.data(), c00.data(), c10.data(), n);
        ASSERT_EQ(got, want) << "modulate n " << n;
        // In place, as the stage combiner runs it.
        std::vector<uint32_t> inPlace = c00;
        m_variant->modulate(inPlace.data(), inPlace.data(), c10.data(), n);
        ASSERT_EQ(inPlace, std::vector<uint32_t>(want.begin(), want.begin() + n));
    }
}

// The vector filter and blend take a * (256 - w) + b * w as a * 256 + (b - a) * w
// and s * a + d * (255 - a) as d * 255 + (s - d) * a, in 16-bit lanes that wrap:
// every pair of channel values (and, blending, every source, alpha and target) at
// the weights where a wrong rounding or a lost borrow would show.
TEST_P(SpanVariant, FilterAndAlphaBlendAreExactForEveryChannelValue) {
    const int n = 65536;
    // Pixel i pairs channel values i & 255 and i >> 8 (red), mirrored (green) and mixed (blue, alpha).
    std::vector<uint32_t> first(n), second(n), third(n), fourth(n);
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        const uint32_t a = i & 255, b = i >> 8;
        first[i] = (a * 77 & 255) << 24 | a << 16 | (255 - a) << 8 | (a * 7 & 255);
        second[i] = (b * 13 & 255) << 24 | b << 16 | (255 - b) << 8 | (b * 3 & 255);
        third[i] = second[i] ^ 0x00FFFFFFu;
        fourth[i] = first[i] ^ 0x00FFFFFFu;
    }
    for (uint32_t wx : {0u, 1u, 127u, 128u, 129u, 255u})
        for (uint32_t wy : {0u, 1u, 128u, 255u}) {
            std::vector<uint32_t> want(n), got(n);
            ScalarKernels().bilinearConst(want.data(), first.data(), second.data(), third.data(), fourth.data(), wx,
                                          wy, n);
            m_variant->bilinearConst(got.data(), first.data(), second.data(), third.data(), fourth.data(), wx, wy, n);
            ASSERT_EQ(got, want) << "weights " << wx << "," << wy;
        }
    // Alpha i >> 8 over source channel i & 255, on every target channel value.
    std::vector<uint32_t> src(n);
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        const uint32_t s = i & 255;
        src[i] = (i >> 8) << 24 | s << 16 | (255 - s) << 8 | (s * 5 & 255);
    }
    for (uint32_t d = 0; d < 256; ++d) {
        const uint32_t target = 0x5A000000u | d << 16 | (255 - d) << 8 | (d * 3 & 255);
        // Modulated sources go through the same blend: a few targets suffice.
        for (uint32_t color : {0xFFFFFFFFu, 0xC080FF40u}) {
            if (color != 0xFFFFFFFFu && d % 17 != 0) continue;
            std::vector<uint32_t> want(n, target), got(n, target);
            ScalarKernels().textured(want.data(), src.data(), n, color, kAlpha);
            m_variant->textured(got.data(), src.data(), n, color, kAlpha);
            ASSERT_EQ(got, want) << "target channel " << d << " colour " << std::hex << color;
        }
    }
}

TEST_P(SpanVariant, SteppedRowSamplersMatchTheReferenceAtAnyScale) {
    const int w = 40;
    std::vector<uint32_t> r0 = m_bytes.Pixels(w), r1 = m_bytes.Pixels(w);
    // Steps in 32.32 texels per pixel: shrinking, unit, the full-screen scale, enlarging, odd fractions.
    const int64_t one = int64_t(1) << 32;
    const int64_t steps[] = {2 * one, one, one * 32 / 45, one / 2, one / 7 + 12345, 0};
    for (int64_t step : steps)
        for (int n : kLengths) {
            // Start where the last pixel still reads columns inside the rows.
            int64_t span = step * (n > 0 ? n - 1 : 0);
            if (span >= int64_t(w - 2) * one) continue;
            int64_t base = (int64_t(w - 2) * one - span) / 3 + 77;
            for (uint32_t fy : {0u, 1u, 128u, 255u}) {
                std::vector<uint32_t> want(n + 1, 0xDEADBEEF), got(n + 1, 0xDEADBEEF);
                ScalarKernels().scaledBilinear(want.data(), r0.data(), r1.data(), base, step, fy, n);
                m_variant->scaledBilinear(got.data(), r0.data(), r1.data(), base, step, fy, n);
                ASSERT_EQ(got, want) << "bilinear step " << step << " fy " << fy << " n " << n;
            }
            std::vector<uint32_t> want(n + 1, 0xDEADBEEF), got(n + 1, 0xDEADBEEF);
            ScalarKernels().scaledPoint(want.data(), r0.data(), base, step, n);
            m_variant->scaledPoint(got.data(), r0.data(), base, step, n);
            ASSERT_EQ(got, want) << "point step " << step << " n " << n;
            // The reference itself: column (base + i * step) >> 32, exactly.
            for (int i = 0; i < n; ++i) ASSERT_EQ(want[i], r0[(base + step * i) >> 32]) << i;
        }
}

TEST_P(SpanVariant, ScaledSamplesBlendedStraightIntoTheTargetMatchTheReference) {
    const int w = 40;
    std::vector<uint32_t> r0 = m_bytes.Pixels(w), r1 = m_bytes.Pixels(w);
    const int64_t one = int64_t(1) << 32;
    // Shrinking (gathered), unit, the full-screen scale, enlarging (permuted), a still column.
    const int64_t steps[] = {2 * one + 999, one, one * 32 / 45, one / 2, one / 7 + 12345, 0};
    const uint32_t colors[] = {0xFFFFFFFFu, 0xC080FF40u};
    for (int64_t step : steps)
        for (int n : kLengths) {
            int64_t span = step * (n > 0 ? n - 1 : 0);
            if (span >= int64_t(w - 2) * one) continue;
            int64_t base = (int64_t(w - 2) * one - span) / 3 + 77;
            for (bool bilinear : {false, true})
                for (int mode : {kOpaque, kAlpha, kAdd, kAlphaAdd})
                    for (uint32_t color : colors) {
                        const uint32_t fy = bilinear ? static_cast<uint32_t>(n * 37 + mode) & 255 : 0;
                        // The target one pixel in, so the vector steps straddle its alignment.
                        std::vector<uint32_t> dst = m_bytes.Pixels(n + 2), want = dst, got = dst;
                        ScalarKernels().scaledTextured(want.data() + 1, r0.data(), r1.data(), base, step, fy, bilinear,
                                                       n, color, mode);
                        m_variant->scaledTextured(got.data() + 1, r0.data(), r1.data(), base, step, fy, bilinear, n,
                                                  color, mode);
                        ASSERT_EQ(got, want) << (bilinear ? "bilinear" : "point") << " step " << step << " n " << n
                                             << " mode " << mode << " colour " << std::hex << color;
                        // The reference is the sampler's row blended by the blend loop.
                        std::vector<uint32_t> texels(n + 1), twoStep = dst;
                        if (bilinear)
                            ScalarKernels().scaledBilinear(texels.data(), r0.data(), r1.data(), base, step, fy, n);
                        else
                            ScalarKernels().scaledPoint(texels.data(), r0.data(), base, step, n);
                        ScalarKernels().textured(twoStep.data() + 1, texels.data(), n, color, mode);
                        ASSERT_EQ(want, twoStep) << "reference, step " << step << " n " << n;
                    }
        }
}

TEST_P(SpanVariant, TurnedSamplersMatchTheReferenceUpToTheTexturesEdges) {
    const int w = 23, h = 17;  // no powers of two: the rows are not vector-aligned
    const std::vector<uint32_t> tex = m_bytes.Pixels(static_cast<size_t>(w) * h);
    const int64_t one = int64_t(1) << 32;
    // Turns and shears in 32.32 texels per pixel: shrinking, enlarging, straight down, odd fractions.
    const int64_t steps[][2] = {{one * 7 / 10, one * 3 / 10}, {-one / 2, one * 9 / 10},  {0, one * 13 / 10},
                                {one * 21 / 10, -one * 4 / 10}, {one / 7 + 123, -one / 5}, {-one / 3, -one / 11},
                                {one / 2, 0}};
    for (bool bilinear : {false, true}) {
        // The last position a pixel may take: its texel (and, filtered, the next one) inside.
        const int64_t maxU = int64_t(w - (bilinear ? 1 : 0)) * one - 1, maxV = int64_t(h - (bilinear ? 1 : 0)) * one - 1;
        for (const auto& st : steps)
            for (int n : kLengths) {
                const int64_t du = st[0], dv = st[1], spanU = du * (n > 0 ? n - 1 : 0), spanV = dv * (n > 0 ? n - 1 : 0);
                if (std::abs(spanU) > maxU || std::abs(spanV) > maxV) continue;
                // Runs that touch the first or the last texel, and one in the middle.
                const int64_t startsU[] = {spanU >= 0 ? 0 : -spanU, spanU >= 0 ? maxU - spanU : maxU,
                                           (maxU - std::abs(spanU)) / 3 + (spanU < 0 ? -spanU : 0)};
                const int64_t startsV[] = {spanV >= 0 ? maxV - spanV : maxV, spanV >= 0 ? 0 : -spanV,
                                           (maxV - std::abs(spanV)) / 2 + (spanV < 0 ? -spanV : 0)};
                for (int k = 0; k < 3; ++k) {
                    const int64_t u = startsU[k], v = startsV[k];
                    std::vector<uint32_t> want(n + 1, 0xDEADBEEF), got(n + 1, 0xDEADBEEF);
                    ScalarKernels().affine(want.data(), tex.data(), w, u, du, v, dv, bilinear, n);
                    m_variant->affine(got.data(), tex.data(), w, u, du, v, dv, bilinear, n);
                    ASSERT_EQ(got, want) << (bilinear ? "bilinear" : "point") << " step " << du << "," << dv
                                         << " start " << u << "," << v << " n " << n;
                    // The reference's point samples are texel (u >> 32, v >> 32), exactly.
                    for (int i = 0; i < n && !bilinear; ++i)
                        ASSERT_EQ(want[i], tex[static_cast<size_t>((v + dv * i) >> 32) * w + ((u + du * i) >> 32)]);
                }
            }
    }
}

// Whole draws through the device, general and fast paths, against the same draws
// with the scalar loops: odd sizes, sub-texel offsets, scaling, every address mode.
TEST_P(SpanVariant, ScenesDrawTheSamePixelsAsTheScalarLoops) {
    auto render = [](bool fast) {
        GfxFixture f(45, 37);
        GfxDevice* dev = f.Dev();
        dev->SetFastPaths(fast);
        Bytes bytes;
        GfxTexture* tex = f.Texture(16, 8, bytes.Pixels(16 * 8));
        dev->SetTexture(0, tex);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        f.Fill(0xFF203040);
        const DWORD filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR};
        const DWORD addresses[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR};
        const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE},
                                   {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
        int step = 0;
        for (DWORD filter : filters)
            for (DWORD address : addresses)
                for (const auto& blend : blends) {
                    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                    dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
                    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
                    f.Blend(blend[0], blend[1]);
                    float o = static_cast<float>(step % 5) * 0.3f;
                    uint32_t color = step % 2 ? 0xFFFFFFFFu : 0xC0FF8040u + static_cast<uint32_t>(step);
                    // Unit scale (texel centres and between them), then stretched past the texture's edges.
                    f.Quad(-0.5f + o, -0.5f + o, 15.5f + o, 7.5f + o, color);
                    f.Quad(3.5f, 9.5f + o, 28.5f, 14.5f, color, 0.03125f * static_cast<float>(step % 3), 0.0625f,
                           1.03125f, 1.0625f);
                    f.Quad(20.25f - o, 1.5f, 44.5f, 36.5f, color, -0.7f, -0.4f, 1.9f, 2.2f);
                    CVertexCT1 tri[3] = {{2, 36, 0, 0x80FFFFFF, 0, 1}, {40, 20, 0, 0xFF00FF80, 1.3f, 0.2f},
                                         {9, 17, 0, 0x40FF0000, 0.1f, -0.6f}};
                    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(CVertexCT1));
                    ++step;
                }
        dev->SetTexture(0, nullptr);
        tex->Release();
        std::vector<uint32_t> px;
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 45; ++x) px.push_back(f.Pixel(x, y));
        return px;
    };
    for (bool fast : {true, false}) {
        std::vector<uint32_t> got = render(fast);
        ASSERT_TRUE(SelectSpanIsa(SpanIsa::kScalar));
        std::vector<uint32_t> want = render(fast);
        ASSERT_TRUE(SelectSpanIsa(GetParam()));
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << (fast ? "fast" : "general") << " pixel " << i % 45 << "," << i / 45;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SpanVariant,
                         ::testing::Values(SpanIsa::kSse2, SpanIsa::kAvx2, SpanIsa::kAvx512),
                         qxtest::SpanIsaParamName);
