// A 1024 x 768 picture drawn with the simple material (effect parameters,
// Begin, the pass, End, through CQXRenderer::DrawMaterialRect) against the
// same quad drawn straight on the device with the same states, in one run;
// the last line prints the ratio, what the material path costs over the bare
// draw. Both frames are waited for, so the raster work is in both figures.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "platform/file_api.h"
#include "platform/image_encode.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/effect_files.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/material_kinds.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;
using namespace qxplat;

namespace {

constexpr int kW = 1024, kH = 768;

struct World {
    qxbench::BenchRenderer bench{kW, kH};
    CQXRMaterial* material = nullptr;
};

World g_world;
qxbench::Ratio g_ratio{"1024 x 768 picture", "simple material", "straight on the device"};

bool SetUp() {
    World& w = g_world;
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            px[static_cast<size_t>(y) * kW + x] = 0xFF000000u | static_cast<uint32_t>((x ^ y) & 0xFF) << 16 |
                                                  static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>(x & 0xFF);
    std::vector<uint8_t> png;
    if (!w.bench.MakeFolder("material") || !EncodePng(px.data(), kW, kH, false, &png) ||
        !qxbench::WriteFile(w.bench.folder + "/picture.png", png.data(), png.size()) ||
        !qxbench::WriteEffectFile(w.bench.folder, u"one_tex_common.fxo") || !w.bench.Start("material"))
        return false;
    w.bench.renderer->GetDevice()->SetRasterThreads(1);
    auto description = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    description->m_pTexDiffuse.Assign(u"picture.png");
    w.material = CreateRendererMaterial(description.Get(), w.bench.renderer, true);
    return w.material && static_cast<CQXRSimpleMaterial*>(w.material)->PeekDiffuseTexture();
}

void TearDown() {
    if (g_world.material)
        g_world.material->Release();
    g_world.material = nullptr;
    g_world.bench.Stop();
}

// The picture's own part of its 1024 x 1024 surface.
constexpr float kV = static_cast<float>(kH) / 1024.0f;

// One frame around the draw, waited for.
template <class Draw>
void Frames(benchmark::State& state, double* perFrame, Draw&& draw) {
    CQXRenderer* r = g_world.bench.renderer;
    qxbench::Timed(state, perFrame, [&] {
        r->BeginScene();
        r->ApplyTransforms();
        draw(r);
        r->EndScene();
        qxbench::FinishFrame(r, kW / 2, kH / 2);
    });
}

void SimpleMaterial(benchmark::State& state) {
    Frames(state, &g_ratio.fFirstSeconds, [](CQXRenderer* r) {
        r->DrawMaterialRect(g_world.material, CGRect{0, 0, kW, kH}, 0xFFFFFFFFu, CGRect{0, 0, 1, kV});
    });
}

// The same quad and states as the simple program sets, straight on the device.
void StraightOnDevice(benchmark::State& state) {
    CQXRTexture* texture = static_cast<CQXRSimpleMaterial*>(g_world.material)->PeekDiffuseTexture();
    Frames(state, &g_ratio.fSecondSeconds, [texture](CQXRenderer* r) {
        GfxDevice* d = r->GetDevice();
        d->SetTexture(0, texture->GetD3DTexture());
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        const CVertexCT1 v[4] = {{0.5f, kH + 0.5f, 0, 0xFFFFFFFFu, 0, kV},
                                 {0.5f, 0.5f, 0, 0xFFFFFFFFu, 0, 0},
                                 {kW + 0.5f, kH + 0.5f, 0, 0xFFFFFFFFu, 1, kV},
                                 {kW + 0.5f, 0.5f, 0, 0xFFFFFFFFu, 1, 0}};
        d->SetFVF(kFvfCT1);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCT1));
    });
}

BENCHMARK(SimpleMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StraightOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return qxbench::RunBenchmarks(argc, argv, "material_draw", &SetUp, &TearDown, g_ratio);
}
