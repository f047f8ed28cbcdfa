// The renderer's frame: clear, scene, present (with recovery of a lost
// device), the per-frame update, the viewport and the mouse in virtual-screen
// units.

#include "core/log.h"
#include "platform/cursor.h"
#include "platform/gfx/gfx_errors.h"
#include "render/renderer.h"
#include "render/video/video_system.h"

namespace QX20 {

using namespace qxplat;

HRESULT CQXRenderer::Clear(float z) {
    if (!m_pD3DDevice)
        return E_FAIL;
    return m_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, z, 0);
}

HRESULT CQXRenderer::BeginScene() { return m_pD3DDevice ? m_pD3DDevice->BeginScene() : E_FAIL; }

HRESULT CQXRenderer::EndScene() { return m_pD3DDevice ? m_pD3DDevice->EndScene() : E_FAIL; }

HRESULT CQXRenderer::Present(bool showFps) {
    if (!m_pD3DDevice)
        return E_FAIL;
    ++m_nFrameCounter;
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
    if (GetVideoManager())
        VideoSystemUpdate(dt);
}

void CQXRenderer::ResetFpsCounter() {
    // Only with a frames-per-second font, which comes with the fonts.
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

// ---- A step whose content comes with the fonts ----

void CQXRenderer::DrawFpsText() {}

} // namespace QX20
