// A 1024 x 768 picture drawn with the simple material (effect parameters,
// Begin, the pass, End, through CQXRenderer::DrawMaterialRect) against the
// same quad drawn straight on the device with the same states, in one run;
// the last line prints the ratio, what the material path costs over the bare
// draw. Both frames are waited for, so the raster work is in both figures.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

class BenchHost : public IQXRenderCallback {
public:
    void SetEffectFolder(bool) override {}
    void SetDataFolder() override {}
    void OnFreeResources(CQXRenderer*, EDXResourceType) override {}
    void OnRecreateResources(CQXRenderer*, EDXResourceType) override {}
    void OnDeviceReady(CQXRenderer* renderer) override {
        renderer->GetDevice()->SetRenderState(D3DRS_LIGHTING, FALSE_);
        renderer->GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        CGMatrix ortho;
        ortho.SetOrthoOffCenter(0, 0, kW, kH, -1000, 1000);
        renderer->SetViewProjTransform(ortho);
    }
    void GetRenderSettings(CQXRenderer*, CQXRInitParams* p) override {
        p->m_nClientWidth = kW;
        p->m_nClientHeight = kH;
        p->m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
        p->m_dwDefaultTextureFilter = 1;
        p->m_blWindowed = true;
    }
    int GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
};

struct World {
    BenchHost host;
    HWND window = nullptr;
    CQXRenderer* renderer = nullptr;
    CQXRMaterial* material = nullptr;
    std::string folder;
};

World* g_world = nullptr;
double g_materialSeconds = 0, g_deviceSeconds = 0;

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

bool SetUpWorld(World& w) {
    w.folder = (std::filesystem::temp_directory_path() /
                ("qx-bench-material-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                   .string();
    std::filesystem::create_directories(w.folder);
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            px[static_cast<size_t>(y) * kW + x] = 0xFF000000u | static_cast<uint32_t>((x ^ y) & 0xFF) << 16 |
                                                  static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>(x & 0xFF);
    std::vector<uint8_t> png;
    if (!EncodePng(px.data(), kW, kH, false, &png) || !WriteFile(w.folder + "/picture.png", png.data(), png.size()))
        return false;
    const CQXREffectFile* fx = FindEffectFile(u"one_tex_common.fxo");
    const std::string text = fx ? BuildEffectFileText(*fx) : std::string();
    if (text.empty() || !WriteFile(w.folder + "/one_tex_common.fxo", text.data(), text.size()))
        return false;
    SetLogFolder(Utf8ToUtf16(w.folder).c_str());
    if (!InitPlatform())
        return false;
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"QX_BENCH_MATERIAL";
    RegisterClass(&wc);
    w.window = CreateWindow(u"QX_BENCH_MATERIAL", u"bench", WS_OVERLAPPEDWINDOW, 0, 0, kW, kH, nullptr);
    w.renderer = QXRender_CreateQXRenderer(&w.host, nullptr, w.window);
    if (!w.renderer || !SetCurrentFolder(Utf8ToUtf16(w.folder).c_str(), true))
        return false;
    w.renderer->GetDevice()->SetRasterThreads(1);
    auto description = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    description->m_pTexDiffuse.Assign(u"picture.png");
    w.material = CreateRendererMaterial(description.Get(), w.renderer, true);
    return w.material && static_cast<CQXRSimpleMaterial*>(w.material)->PeekDiffuseTexture();
}

void TearDownWorld(World& w) {
    if (w.material)
        w.material->Release();
    if (w.renderer)
        w.renderer->Release();
    if (w.window)
        DestroyWindow(w.window);
    ShutdownPlatform();
    ShutdownLog();
    std::filesystem::remove_all(w.folder);
}

// The picture's own part of its 1024 x 1024 surface.
constexpr float kV = static_cast<float>(kH) / 1024.0f;

// Waits for the frame by reading a pixel of it.
void Finish(CQXRenderer* r) {
    GfxSurface* back = nullptr;
    if (SUCCEEDED(r->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        benchmark::DoNotOptimize(back->Image().ReadArgb(kW / 2, kH / 2));
        back->Release();
    }
}

template <class Draw>
void Timed(benchmark::State& state, double* perItem, Draw&& draw) {
    CQXRenderer* r = g_world->renderer;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        r->BeginScene();
        r->ApplyTransforms();
        draw(r);
        r->EndScene();
        Finish(r);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    *perItem = total / static_cast<double>(state.iterations());
}

void SimpleMaterial(benchmark::State& state) {
    Timed(state, &g_materialSeconds, [](CQXRenderer* r) {
        r->DrawMaterialRect(g_world->material, CGRect{0, 0, kW, kH}, 0xFFFFFFFFu, CGRect{0, 0, 1, kV});
    });
}

// The same quad and states as the simple program sets, straight on the device.
void StraightOnDevice(benchmark::State& state) {
    CQXRTexture* texture = static_cast<CQXRSimpleMaterial*>(g_world->material)->PeekDiffuseTexture();
    Timed(state, &g_deviceSeconds, [texture](CQXRenderer* r) {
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
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    World world;
    g_world = &world;
    if (!SetUpWorld(world)) {
        std::fprintf(stderr, "material_draw: the renderer or the material could not start\n");
        TearDownWorld(world);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TearDownWorld(world);
    if (g_materialSeconds > 0 && g_deviceSeconds > 0)
        std::printf("\n1024 x 768 picture: simple material %.3f ms / straight on the device %.3f ms = %.2f\n",
                    g_materialSeconds * 1e3, g_deviceSeconds * 1e3, g_materialSeconds / g_deviceSeconds);
    return 0;
}
