#pragma once
// One renderer for the whole run, as the program has one, on the headless
// graphics device: a hidden window of the dummy video driver, a small back
// buffer, one raster thread, and the material effect files in a folder of
// their own. A harness draws what it read through it once, as the program
// would; what an input loaded (textures, effects) is let go after it, so
// every input starts from the same state.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "core/file.h"
#include "core/math.h"
#include "fuzz/fuzz_common.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/effect_files.h"
#include "render/render_callback.h"
#include "render/renderer.h"

namespace qxfuzz {

namespace detail {

class HeadlessHost final : public QX20::IQXRenderCallback {
public:
    explicit HeadlessHost(std::u16string effects) : m_strEffects(std::move(effects)) {}
    void SetEffectFolder(bool) override { QX20::SetCurrentFolder(m_strEffects.c_str(), true); }
    void SetDataFolder() override { QX20::SetCurrentFolder(DataFolder(), true); }
    void OnFreeResources(QX20::CQXRenderer*, QX20::EDXResourceType) override {}
    void OnRecreateResources(QX20::CQXRenderer*, QX20::EDXResourceType) override {}
    void OnDeviceReady(QX20::CQXRenderer* renderer) override
    {
        renderer->GetDevice()->SetRenderState(qxplat::D3DRS_LIGHTING, FALSE_);
        renderer->GetDevice()->SetRenderState(qxplat::D3DRS_CULLMODE, qxplat::D3DCULL_NONE);
        QX20::CGMatrix ortho;
        ortho.SetOrthoOffCenter(0, 0, 1024, 768, -1000, 1000);
        renderer->SetViewProjTransform(ortho);
    }
    void GetRenderSettings(QX20::CQXRenderer*, QX20::CQXRInitParams* p) override
    {
        // The virtual screen drawn onto few pixels: every draw still runs the raster.
        p->m_nClientWidth = 64;
        p->m_nClientHeight = 48;
        p->m_nFullScreenWidth = 0;
        p->m_nFullScreenHeight = 0;
        p->m_fmtDefaultTexture = qxplat::D3DFMT_A8R8G8B8;
        p->m_dwDefaultTextureFilter = 1;
        p->m_blWindowed = true;
        p->m_dwMinHWVertexShaderVersion = qxplat::VertexShaderVersion(2, 0);
    }
    int GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }

private:
    std::u16string m_strEffects;
};

inline std::filesystem::path g_effectFolder;

inline void RemoveEffectFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(g_effectFolder, ec);
}

// The material effect files, written once into a folder of their own.
inline std::u16string MakeEffectFolder()
{
    std::random_device random;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100 && g_effectFolder.empty(); ++attempt) {
        const std::filesystem::path p = base / ("qx-fuzz-fx-" + std::to_string(random()));
        if (std::filesystem::create_directory(p, ec))
            g_effectFolder = p;
    }
    if (g_effectFolder.empty())
        return {};
    std::atexit(RemoveEffectFolder);
    for (const QX20::CQXREffectFile& f : QX20::GetEffectFiles()) {
        std::ofstream out(g_effectFolder / qxplat::Utf16ToUtf8(f.pszFile), std::ios::binary);
        out << QX20::BuildEffectFileText(f);
    }
    return qxplat::Utf8ToUtf16(g_effectFolder.string());
}

inline LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return qxplat::DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace detail

// Null when the platform or the device cannot start (then nothing is drawn).
// Kept to the end of the run, as the program keeps its renderer.
inline QX20::CQXRenderer* HeadlessRenderer()
{
    static QX20::CQXRenderer* renderer = [] () -> QX20::CQXRenderer* {
        setenv("QX_GFX_THREADS", "1", 0);  // the fuzzer's own process: one raster thread
        DataFolder();
        static detail::HeadlessHost host(detail::MakeEffectFolder());
        if (!qxplat::InitPlatform())
            return nullptr;
        qxplat::WNDCLASS wc;
        wc.lpfnWndProc = detail::WindowProc;
        wc.lpszClassName = u"QX_FUZZ";
        qxplat::RegisterClass(&wc);
        HWND window = qxplat::CreateWindow(u"QX_FUZZ", u"fuzz", qxplat::WS_OVERLAPPEDWINDOW, 0, 0, 64, 48,
                                                   nullptr);
        QX20::CQXRenderer* made = window ? QX20::QXRender_CreateQXRenderer(&host, nullptr, window) : nullptr;
        QX20::SetCurrentFolder(DataFolder(), true);
        return made;
    }();
    return renderer;
}

// One frame: a scene around draw, presented, so that the raster has drawn it
// when this returns.
template <class Draw>
void DrawOnce(Draw&& draw)
{
    QX20::CQXRenderer* renderer = HeadlessRenderer();
    if (!renderer)
        return;
    if (SUCCEEDED(renderer->BeginScene())) {
        renderer->ApplyTransforms();
        draw(renderer);
        renderer->EndScene();
    }
    renderer->Present(false);
}

// After an input: the textures and effects it loaded and no longer holds go.
inline void FreeUnused()
{
    if (QX20::CQXRenderer* renderer = HeadlessRenderer())
        renderer->FreeUnusedResources();
}

} // namespace qxfuzz
