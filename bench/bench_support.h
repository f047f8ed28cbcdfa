#pragma once
// What the renderer benchmarks share: a headless renderer over a window in a
// temporary folder, a timed loop that keeps the mean time of one pass, and the
// run itself with the closing ratio line.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/log.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/effect_files.h"
#include "render/material.h"
#include "render/renderer.h"

namespace qxbench {

using namespace QX20;
using namespace qxplat;

// An orthographic screen of the window's size, no lighting, no culling.
class BenchHost : public IQXRenderCallback {
public:
    BenchHost(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    void SetEffectFolder(bool) override {}
    void SetDataFolder() override {}
    void OnFreeResources(CQXRenderer*, EDXResourceType) override {}
    void OnRecreateResources(CQXRenderer*, EDXResourceType) override {}
    void OnDeviceReady(CQXRenderer* renderer) override
    {
        renderer->GetDevice()->SetRenderState(D3DRS_LIGHTING, FALSE_);
        renderer->GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        CGMatrix ortho;
        ortho.SetOrthoOffCenter(0, 0, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight), -1000, 1000);
        renderer->SetViewProjTransform(ortho);
    }
    void GetRenderSettings(CQXRenderer*, CQXRInitParams* p) override
    {
        p->m_nClientWidth = m_nWidth;
        p->m_nClientHeight = m_nHeight;
        p->m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
        p->m_dwDefaultTextureFilter = 1;
        p->m_blWindowed = true;
    }
    int GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }

private:
    int m_nWidth, m_nHeight;
};

inline bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The built-in effect file of that name, written into the folder.
inline bool WriteEffectFile(const std::string& folder, const char16_t* name)
{
    const CQXREffectFile* fx = FindEffectFile(name);
    const std::string text = fx ? BuildEffectFileText(*fx) : std::string();
    const std::u16string name16(name);
    return !text.empty() &&
           WriteFile(folder + "/" + Utf16ToUtf8(name16.data(), name16.size()), text.data(), text.size());
}

// A new temporary folder named after the benchmark, its log folder too; empty on failure.
inline std::string MakeTempFolder(const char* name)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() /
         ("qx-bench-" + std::string(name) + "-" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
            .string();
    std::error_code error;
    if (!std::filesystem::create_directories(folder, error))
        return std::string();
    SetLogFolder(Utf8ToUtf16(folder).c_str());
    return folder;
}

// The folder, the log closed first.
inline void RemoveTempFolder(const std::string& folder)
{
    ShutdownLog();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::remove_all(folder, error);
}

// A renderer over a window of a given size; its temporary folder is the
// current folder and holds the log.
// Draws the vertex colours with the fixed-function states, as a plain loop of
// quads does: what the particle benchmarks draw their particles with.
class VertexColourMaterial : public QX20::CQXRMaterial {
public:
    explicit VertexColourMaterial(QX20::CQXRenderer* r) { SetRenderer(r); }
    ~VertexColourMaterial() override { Clear(); }
    int GetClassID() const override { return 0; }
    QX20::CQXRMaterial* Duplicate() override { return new VertexColourMaterial(m_pRenderer); }
    void Clear() override { ReleaseRenderer(); }
    bool RecreateResources() override { return true; }
    UINT Begin() override
    {
        m_pRenderer->ApplyTransforms();
        m_pRenderer->SetTextureStates(nullptr);
        return 1;
    }
    void End() override {}
    void BeginPass(UINT) override {}
    void EndPass() override {}
    bool WriteExpMaterial(QX20::CGRecord&) override { return false; }
    void OnCreateResources(QX20::EDXResourceType) override {}
    void OnReleaseResources(QX20::EDXResourceType) override {}
};

struct BenchRenderer {
    BenchRenderer(int width, int height) : host(width, height), nWidth(width), nHeight(height) {}
    BenchRenderer(const BenchRenderer&) = delete;
    BenchRenderer& operator=(const BenchRenderer&) = delete;

    // The folder, made before the renderer so callers can write files into it first.
    bool MakeFolder(const char* name)
    {
        folder = MakeTempFolder(name);
        return !folder.empty();
    }
    // The platform, a window and the renderer (the folder made first when it is not).
    bool Start(const char* name)
    {
        if (folder.empty() && !MakeFolder(name))
            return false;
        const std::u16string folder16 = Utf8ToUtf16(folder.data(), folder.size());
        if (!InitPlatform())
            return false;
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"QX_BENCH";
        RegisterClass(&wc);
        window = CreateWindow(u"QX_BENCH", u"bench", WS_OVERLAPPEDWINDOW, 0, 0, nWidth, nHeight,
                                      nullptr);
        renderer = QXRender_CreateQXRenderer(&host, nullptr, window);
        return renderer && SetCurrentFolder(folder16.c_str(), true);
    }
    // The renderer, the window, the platform, the log and the folder; what the
    // benchmark made over the renderer is released before.
    void Stop()
    {
        if (renderer)
            renderer->Release();
        renderer = nullptr;
        if (window)
            DestroyWindow(window);
        window = nullptr;
        ShutdownPlatform();
        RemoveTempFolder(folder);
    }

    BenchHost host;
    int nWidth, nHeight;
    HWND window = nullptr;
    CQXRenderer* renderer = nullptr;
    std::string folder;
};

// Waits for the frame's raster work by reading a pixel of it.
inline void FinishFrame(CQXRenderer* r, int x, int y)
{
    GfxSurface* back = nullptr;
    if (SUCCEEDED(r->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        benchmark::DoNotOptimize(back->Image().ReadArgb(x, y));
        back->Release();
    }
}

// One frame around the work: clear, scene, identity world, the work, present
// (which waits for the raster work).
template <class Work>
void DrawFrame(QX20::CQXRenderer* r, Work&& work)
{
    r->Clear(1.0f);
    r->BeginScene();
    QX20::CGMatrix identity;
    identity.SetIdentity();
    r->SetWorldTransform(identity);
    r->ApplyTransforms();
    work(r);
    r->EndScene();
    r->Present(false);
}

// Runs the work once per iteration and keeps the mean seconds of one run.
template <class Work>
void Timed(benchmark::State& state, double* perRun, Work&& work)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    *perRun = total / static_cast<double>(state.iterations());
}

// The two figures a benchmark compares, printed after the run as one ratio line.
struct Ratio {
    std::string strWhat;
    const char* pszFirst;
    const char* pszSecond;
    double fFirstSeconds = 0;
    double fSecondSeconds = 0;
};

// Headless drivers, set-up, the registered benchmarks, tear-down, the ratio
// line; the exit code.
inline int RunBenchmarks(int argc, char** argv, const char* name, bool (*setUp)(), void (*tearDown)(),
                         const Ratio& ratio)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!setUp()) {
        std::fprintf(stderr, "%s: the benchmark could not be set up\n", name);
        tearDown();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    if (ratio.fFirstSeconds > 0 && ratio.fSecondSeconds > 0)
        std::printf("\n%s: %s %.3f ms / %s %.3f ms = %.2f\n", ratio.strWhat.c_str(), ratio.pszFirst,
                    ratio.fFirstSeconds * 1e3, ratio.pszSecond, ratio.fSecondSeconds * 1e3,
                    ratio.fFirstSeconds / ratio.fSecondSeconds);
    return 0;
}

} // namespace qxbench
