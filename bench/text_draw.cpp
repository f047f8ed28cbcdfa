// 2,000 glyphs per frame (40 lines of 50) drawn with CGImgFontR::DrawText
// against the same quads drawn from memory with one device call under the same
// effect, in one run; the last line prints the ratio, what measuring, placing
// and batching text costs over the bare draw.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/file.h"
#include "core/log.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/effect_files.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;
using namespace qxplat;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kLines = 40, kPerLine = 50;
// Each glyph advances kGlyphW + kSpacing = 9 pixels, so a line of 50 glyphs starting at x = 4 ends
// at x = 454, well inside kW.
constexpr int kGlyphW = 8, kGlyphH = 12, kSpacing = 1;

struct World {
    qxbench::BenchRenderer bench{kW, kH};
    CGImgFontR* font = nullptr;
    std::u16string line;
    // Six vertices per glyph, so 2,000 glyphs make 12,000 vertices.
    std::vector<CVertexCT1> quads;  // the same glyphs, prepared once
};
World g_world;
// DrawText2000 writes fFirstSeconds and OneDeviceCall2000 writes fSecondSeconds, so the ratio is
// DrawText over the bare call.
qxbench::Ratio g_ratio{"2,000 glyphs", "DrawText", "one device call"};

// Printable ASCII, every glyph an 8 x 12 cell of a 128 x 96 atlas with a pattern.
CGImgFont* MakeFont() {
    auto* font = new CGImgFont;
    font->SetMetrics({14, 11, 3, kSpacing});
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    atlas->Create(128, 96);
    // Bit 1 of x ^ y picks opaque white or fully transparent white; for example, x = 2, y = 0
    // gives an opaque pixel and x = 1, y = 1 a transparent one.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            atlas->GetPixels()[y * 128 + x] = ((x ^ y) & 2) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    std::vector<CFontSymbol> glyphs;
    // The 95 codes fill 16 cells per row over 6 rows (72 of 96 pixels high); for example, '~' (i =
    // 94) sits at column 14, row 5, so its cell starts at (112, 60).
    for (int c = 0x20; c <= 0x7E; ++c) {
        const int i = c - 0x20;
        glyphs.push_back(CFontSymbol{(i % 16) * kGlyphW, (i / 16) * kGlyphH, kGlyphW, kGlyphH, 0, 0, 0});
    }
    markup->AddGroup(0x20, 0x7E, glyphs.data());
    font->SetMarkup(markup.Get());
    font->SetAtlas(atlas.Get());
    return font;
}

bool SetUp() {
    World& w = g_world;
    if (!w.bench.MakeFolder("text") || !qxbench::WriteEffectFile(w.bench.folder, kTextRenderFxFile) ||
        !w.bench.Start("text"))
        return false;
    auto vessel = CRefPtr<CGImgFont>::Adopt(MakeFont());
    // w.font is set before Create, so a failed Create still leaves it for TearDown to release.
    w.font = new CGImgFontR;
    if (!w.font->Create(w.bench.renderer, vessel.Get()))
        return false;
    // Because 7 and 94 share no factor, the 50 characters are distinct and all lie in 0x21..0x7E;
    // for example, i = 14 gives 0x21 + 4 = 0x25.
    for (int i = 0; i < kPerLine; ++i)
        w.line.push_back(static_cast<char16_t>(0x21 + (i * 7) % 94));
    // The quads DrawText makes for the same lines: half-pixel edges, the atlas's texture coordinates.
    const float aw = w.font->GetAtlasWidth(), ah = w.font->GetAtlasHeight();
    for (int row = 0; row < kLines; ++row) {
        float x = 4.0f;
        // The same 19-pixel row pitch and 4-pixel origin as the DrawText calls, so both sides draw
        // the same places.
        const float y = 4.0f + static_cast<float>(row * 19);
        for (char16_t c : w.line) {
            const int i = c - 0x20;
            const float u0 = static_cast<float>((i % 16) * kGlyphW) / aw, u1 = u0 + kGlyphW / aw;
            const float v0 = static_cast<float>((i / 16) * kGlyphH) / ah, v1 = v0 + kGlyphH / ah;
            const float l = x - 0.5f, r = x + kGlyphW - 0.5f, t = y - 0.5f, b = y + kGlyphH - 0.5f;
            // Two triangles per glyph, (l,b)(l,t)(r,b) and (l,t)(r,t)(r,b), with white vertex
            // colour.
            const CVertexCT1 q[6] = {{l, b, 0, 0xFFFFFFFFu, u0, v1}, {l, t, 0, 0xFFFFFFFFu, u0, v0},
                                     {r, b, 0, 0xFFFFFFFFu, u1, v1}, {l, t, 0, 0xFFFFFFFFu, u0, v0},
                                     {r, t, 0, 0xFFFFFFFFu, u1, v0}, {r, b, 0, 0xFFFFFFFFu, u1, v1}};
            w.quads.insert(w.quads.end(), q, q + 6);
            x += kGlyphW + kSpacing;
        }
    }
    return true;
}

// TearDown runs after a SetUp that may have stopped early, so the font is checked before release.
void TearDown() {
    if (g_world.font)
        g_world.font->Release();
    g_world.font = nullptr;
    g_world.bench.Stop();
}

// One frame: clear, draw, end, and wait for the pixels by presenting.
template <class Draw>
void Frame(Draw&& draw) {
    CQXRenderer* r = g_world.bench.renderer;
    r->Clear(1.0f);
    r->BeginScene();
    r->ApplyTransforms();
    draw();
    r->EndScene();
    r->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
}

void DrawText2000(benchmark::State& state) {
    qxbench::Timed(state, &g_ratio.fFirstSeconds, [] {
        Frame([] {
            for (int row = 0; row < kLines; ++row)
                g_world.font->DrawText(g_world.bench.renderer, g_world.line.c_str(), 0, 4.0f,
                                        4.0f + static_cast<float>(row * 19), 0.0f, 0xFFFFFFFFu, 0);
        });
    });
}

void OneDeviceCall2000(benchmark::State& state) {
    qxbench::Timed(state, &g_ratio.fSecondSeconds, [] {
        Frame([] {
            CQXRenderer* r = g_world.bench.renderer;
            GfxEffect* fx = g_world.font->GetEffect();
            r->SetVertexFmt();
            // The parameters are looked up by name every frame, so that cost is counted on this
            // side as well.
            fx->SetInt(fx->GetParameterByName(nullptr, "g_dwTexFilter"), 1);
            fx->SetInt(fx->GetParameterByName(nullptr, "g_dwZEnable"), 0);
            fx->SetInt(fx->GetParameterByName(nullptr, "g_dwColorOp"), 4);
            fx->SetTexture(fx->GetParameterByName(nullptr, "g_texDiffuse"),
                           g_world.font->GetTexture()->GetD3DTexture());
            D3DMATRIX wvp;
            // The memcpy is sound only while both matrix types have the same storage size; the
            // assert stops the build otherwise.
            static_assert(sizeof wvp.m == sizeof r->GetCombinedMatrix().m);
            std::memcpy(wvp.m, r->GetCombinedMatrix().m, sizeof wvp.m);
            fx->SetMatrix(fx->GetParameterByName(nullptr, "g_mtrxWVP"), &wvp);
            UINT passes = 0;
            fx->Begin(&passes, 0);
            fx->BeginPass(0);
            // The triangle count is the vertex count over three: 12,000 / 3 = 4,000 triangles in
            // one call.
            r->GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(g_world.quads.size() / 3),
                                            g_world.quads.data(), sizeof(CVertexCT1));
            fx->EndPass();
            fx->End();
        });
    });
}

// Real time is used so that time spent waiting in Present is measured, not only CPU time.
BENCHMARK(DrawText2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneDeviceCall2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return qxbench::RunBenchmarks(argc, argv, "text_draw", &SetUp, &TearDown, g_ratio);
}
