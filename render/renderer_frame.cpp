// The renderer's frame: clear, scene, present (with recovery of a lost
// device), the per-frame update, the viewport and the mouse in virtual-screen
// units.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "platform/cursor.h"
#include "platform/gfx/gfx_errors.h"
#include "platform/time.h"
#include "platform/window.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/video/video_system.h"

namespace QX20 {

using namespace qxplat;

HRESULT CQXRenderer::Clear(float z) {
    if (!m_pD3DDevice)
        return E_FAIL;
    return m_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, z, 0);
}

HRESULT CQXRenderer::BeginScene() {
    if (m_blSwitchingMode)
        return D3DERR_INVALIDCALL;
    return m_pD3DDevice ? m_pD3DDevice->BeginScene() : E_FAIL;
}

HRESULT CQXRenderer::EndScene() { return m_pD3DDevice ? m_pD3DDevice->EndScene() : E_FAIL; }

HRESULT CQXRenderer::Present(bool showFps) {
    if (!m_pD3DDevice)
        return E_FAIL;
    // Counted also while the display is off, for as long as the program runs.
    if (m_nFrameCounter < INT32_MAX)
        ++m_nFrameCounter;
    // While a failed reset waits for its next try the device draws nothing anyway.
    if (IsWaitingForReset())
        return D3DERR_DEVICENOTRESET;
    if (m_blSwitchingMode)
        return D3DERR_INVALIDCALL;
    if (showFps)
        DrawFpsText();
    DrawAnimatedCursor();
    const HRESULT hr = m_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr))
        return hr;
    WriteLogLine(nullptr, u"CQXRenderer::Present() ->> failed hr = %s", GfxErrorString(hr));
    WriteLogLine(nullptr, u"CQXRenderer::Present() ->> failed hr = %s\n", GfxErrorDescription(hr));
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_INVALIDCALL)
        return Restore();
    if (hr == D3DERR_DEVICENOTRESET)
        return ResetDevice();
    return hr;
}

void CQXRenderer::Update(float dt) {
    m_fTotalTime += dt;
    m_fLastStep = dt;
    AdvanceCursorAnimation(dt);
    if (GetVideoManager() && m_nVideoClockHolds == 0)
        VideoSystemUpdate(dt);
}

void CQXRenderer::HoldVideoClock(bool hold) {
    if (hold)
        ++m_nVideoClockHolds;
    else if (m_nVideoClockHolds > 0)
        --m_nVideoClockHolds;
}

namespace {

// "%d" into a 16-unit buffer.
void FormatInt(int32_t value, char16_t (&out)[16]) {
    char16_t digits[12];
    int n = 0;
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v);
    int k = 0;
    if (value < 0)
        out[k++] = u'-';
    while (n)
        out[k++] = digits[--n];
    out[k] = 0;
}

} // namespace

void CQXRenderer::ResetFpsCounter() {
    if (!m_pFpsFont)
        return;
    m_nFpsValue = 0;
    m_nFrameCounter = 0;
    m_dwFpsTimerStart = timeGetTime();
    std::char_traits<char16_t>::copy(m_szFpsText, u"000", 4);
    // In 64 bits: the metrics come from a font file. Three glyph widths leave
    // room for the spacing of at most one pixel between them; a font spaced
    // wider moves the text left until its last glyph ends inside the client.
    const int64_t drawn = int64_t{m_pFpsFont->GetTextWidth(u"000", 3)} - m_pFpsFont->GetSpacing();
    const int64_t x = int64_t{m_sClientSize.cx} - 3 * int64_t{m_pFpsFont->GetCharWidth(u'0')} - 2;
    m_fFpsX = static_cast<float>(std::min(x, int64_t{m_sClientSize.cx} - drawn));
    m_fFpsY = static_cast<float>(int64_t{m_sClientSize.cy} - m_pFpsFont->GetLineHeight() - 2);
}

bool CQXRenderer::SetFpsFont(CGImgFontR* font) {
    AssignRef(m_pFpsFont, font);
    if (!font)
        return false;
    ResetFpsCounter();
    return true;
}

bool CQXRenderer::SetViewport(const CQXRViewport& viewport) {
    if (!m_pD3DDevice)
        return false;
    m_qxrViewport = viewport;
    m_fViewportWidth = static_cast<float>(viewport.width);
    m_fViewportHeight = static_cast<float>(viewport.height);
    const D3DVIEWPORT9 vp{static_cast<DWORD>(viewport.x), static_cast<DWORD>(viewport.y),
                          static_cast<DWORD>(viewport.width), static_cast<DWORD>(viewport.height), viewport.fMinZ,
                          viewport.fMaxZ};
    // Answers what the device says: a refused viewport is not in effect.
    return SUCCEEDED(m_pD3DDevice->SetViewport(&vp));
}

CQXRViewport CQXRenderer::ReadViewport() {
    D3DVIEWPORT9 vp;
    if (m_pD3DDevice && SUCCEEDED(m_pD3DDevice->GetViewport(&vp))) {
        m_qxrViewport = CQXRViewport{static_cast<int32_t>(vp.X),     static_cast<int32_t>(vp.Y),
                                     static_cast<int32_t>(vp.Width), static_cast<int32_t>(vp.Height),
                                     vp.MinZ,                        vp.MaxZ};
        m_fViewportWidth = static_cast<float>(vp.Width);
        m_fViewportHeight = static_cast<float>(vp.Height);
    }
    return m_qxrViewport;
}

void CQXRenderer::ClientToVirtual(float clientX, float clientY, float* x, float* y) const {
    const float w = m_qxrViewport.width > 0 ? static_cast<float>(m_qxrViewport.width) : 1.0f;
    const float h = m_qxrViewport.height > 0 ? static_cast<float>(m_qxrViewport.height) : 1.0f;
    *x = (clientX - static_cast<float>(m_qxrViewport.x)) * static_cast<float>(m_sClientSize.cx) / w;
    *y = (clientY - static_cast<float>(m_qxrViewport.y)) * static_cast<float>(m_sClientSize.cy) / h;
}

bool CQXRenderer::GetMousePos(float* x, float* y) const {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(m_hWnd, &p);
    float vx = 0.0f, vy = 0.0f;
    ClientToVirtual(static_cast<float>(p.x), static_cast<float>(p.y), &vx, &vy);
    if (x)
        *x = vx;
    if (y)
        *y = vy;
    return true;
}

void CQXRenderer::OnMouseMove(int x, int y) {
    m_blMouseAway = false;
    m_fMouseX = static_cast<float>(x - m_qxrViewport.x);
    m_fMouseY = static_cast<float>(y - m_qxrViewport.y);
    m_fMouseRelX = m_fViewportWidth != 0.0f ? m_fMouseX / m_fViewportWidth : 0.0f;
    m_fMouseRelY = m_fViewportHeight != 0.0f ? m_fMouseY / m_fViewportHeight : 0.0f;
    if (!m_InitParams.m_blWindowed)
        MoveDeviceCursor(x, y);
}

// ---- The frame counter's text ----

void CQXRenderer::DrawFpsText() {
    if (!m_pFpsFont)
        return;
    if (m_nFrameCounter > 99) {
        const uint32_t now = timeGetTime();
        // Within one millisecond the clock has not moved: count it as one.
        uint32_t elapsed = now - m_dwFpsTimerStart;
        if (elapsed == 0)
            elapsed = 1;
        const double fps = static_cast<double>(m_nFrameCounter) * 1000.0 / static_cast<double>(elapsed);
        m_nFpsValue = fps >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(fps);
        m_dwFpsTimerStart = now;
        FormatInt(m_nFpsValue, m_szFpsText);
        m_nFrameCounter = 0;
    }
    CGMatrix identity;
    identity.SetIdentity();
    SetWorldTransform(identity);
    if (SUCCEEDED(m_pD3DDevice->BeginScene())) {
        m_pFpsFont->DrawText(this, m_szFpsText, 0, m_fFpsX, m_fFpsY, 0.0f, 0xFFFFFFFFu, 0);
        m_pD3DDevice->EndScene();
    }
}

} // namespace QX20
