#pragma once
// A renderer on a headless window with a recording host. The host's calls and
// the renderer's log lines go into one trace, in the order they happened, so
// tests can check who was called when.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/math.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/temp_dir.h"

namespace rendertest {

using namespace QX20;

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

inline const char* TypeName(EDXResourceType type) { return type == nEDXRT_Pure ? "Pure" : "Managed"; }

class RecordingHost : public IQXRenderCallback {
public:
    // Changes the settings after the host's own answers.
    std::function<void(CQXRInitParams&)> adjust;
    bool windowed = true;
    bool wideScreen = true;

    void SetEffectFolder(bool windowed_) override { Trace().push_back(std::string("host SetEffectFolder ") + (windowed_ ? "1" : "0")); }
    void SetDataFolder() override { Trace().push_back("host SetDataFolder"); }
    void OnFreeResources(CQXRenderer*, EDXResourceType type) override {
        Trace().push_back(std::string("host OnFreeResources ") + TypeName(type));
    }
    void OnRecreateResources(CQXRenderer*, EDXResourceType type) override {
        Trace().push_back(std::string("host OnRecreateResources ") + TypeName(type));
    }
    void OnDeviceReady(CQXRenderer* renderer) override {
        Trace().push_back("host OnDeviceReady");
        renderer->GetDevice()->SetRenderState(qxplat::D3DRS_LIGHTING, FALSE_);
        renderer->GetDevice()->SetRenderState(qxplat::D3DRS_CULLMODE, qxplat::D3DCULL_NONE);
        CGMatrix ortho;
        ortho.SetOrthoOffCenter(0, 0, 1024, 768, -1000, 1000);
        renderer->SetViewProjTransform(ortho);
    }
    void GetRenderSettings(CQXRenderer*, CQXRInitParams* p) override {
        Trace().push_back("host GetRenderSettings");
        p->m_nClientWidth = 1024;
        p->m_nClientHeight = 768;
        p->m_nFullScreenWidth = 0;
        p->m_nFullScreenHeight = 0;
        p->m_fmtDefaultTexture = qxplat::D3DFMT_A8R8G8B8;
        p->m_dwDefaultTextureFilter = 1;
        p->m_blWindowed = windowed;
        p->m_blWideScreenCorrection = wideScreen;
        p->m_dwMinHWVertexShaderVersion = qxplat::VertexShaderVersion(2, 0);
        if (adjust)
            adjust(*p);
    }
    int GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
};

class RendererTest : public testing::Test {
protected:
    static constexpr const char16_t* kClass = u"QX_RENDER_TEST";

    void SetUp() override {
        m_saved = qxplat::GetCurrentDirectory();
        SetLogFolder(qxplat::Utf8ToUtf16(m_dir.Path()).c_str());
        Trace().clear();
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            std::string text = qxplat::Utf16ToUtf8(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            Trace().push_back(text);
        });
        ASSERT_TRUE(qxplat::InitPlatform());
        qxplat::WNDCLASS wc;
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = kClass;
        ASSERT_NE(qxplat::RegisterClass(&wc), 0);
    }

    void TearDown() override {
        Release();
        if (m_hwnd)
            qxplat::DestroyWindow(m_hwnd);
        s_onUser = nullptr;
        qxplat::SetDesktopSizeOverride(0, 0);
        qxplat::ShutdownPlatform();
        ShutdownLog();
        qxplat::SetCurrentDirectory(m_saved.c_str());
    }

    // A window on a desktop of the given size and a renderer on it; null when start-up failed.
    CQXRenderer* Start(int desktopW, int desktopH) { return StartWith(&m_host, desktopW, desktopH); }
    // The same with a host of the test's own (a 1920 x 1080 desktop: windowed, 1024 x 768).
    CQXRenderer* StartWith(IQXRenderCallback* host, int desktopW = 1920, int desktopH = 1080) {
        qxplat::SetDesktopSizeOverride(desktopW, desktopH);
        m_hwnd = qxplat::CreateWindow(kClass, u"Test", qxplat::WS_OVERLAPPEDWINDOW | qxplat::WS_VISIBLE, 0, 0, 640, 480,
                                      nullptr);
        EXPECT_NE(m_hwnd, nullptr);
        m_r = QXRender_CreateQXRenderer(host, nullptr, m_hwnd);
        return m_r;
    }

    // A pixel of the back buffer as ARGB (0xDEADBEEF when it cannot be read).
    uint32_t BackPixel(int x, int y) const {
        qxplat::GfxSurface* back = nullptr;
        if (!m_r || FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return 0xDEADBEEFu;
        const uint32_t c = back->Image().ReadArgb(static_cast<unsigned>(x), static_cast<unsigned>(y));
        back->Release();
        return c;
    }

    void Release() {
        if (m_r)
            m_r->Release();
        m_r = nullptr;
    }

    // Dispatches whatever waits, so that a test's own message comes next.
    static void Drain() {
        qxplat::MSG msg;
        while (qxplat::PeekMessage(&msg, nullptr, 0, 0, qxplat::PM_REMOVE))
            qxplat::DispatchMessage(&msg);
    }

    // The trace without the lines that only report details: the host's calls
    // and the resource classes released and created.
    static std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::string& line : Trace())
            if (line.rfind("host ", 0) == 0 || line.find("n_res_type") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static bool Logged(const std::string& line) {
        for (const std::string& l : Trace())
            if (l == line)
                return true;
        return false;
    }

    static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == qxplat::WM_USER && s_onUser) {
            s_onUser();
            return 0;
        }
        return qxplat::DefWindowProc(hwnd, message, wParam, lParam);
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    RecordingHost m_host;
    HWND m_hwnd = nullptr;
    CQXRenderer* m_r = nullptr;
    // Run by the window procedure for WM_USER.
    static inline std::function<void()> s_onUser;
};

} // namespace rendertest
