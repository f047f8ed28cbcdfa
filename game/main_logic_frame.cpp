// The application object's frame: the update and the draw of every state,
// and the routing of keys, characters and the mouse to the GUI manager.

#include "core/log.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/main_logic.h"
#include "game/user_files.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "movie/movie.h"
#include "platform/gfx/gfx_device.h"
#include "platform/virtual_keys.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;
using namespace qxplat;

void CMainLogic::UpdateState(float dt) {
    if (m_nGameState == c_nGameState_Level)
        UpdateLevelFrame(dt);
    else
        UpdateOpening(dt);
    // A step runs its windows and fades: never under a message box's loop.
    if (!m_pShownBox)
        RunDueStep();
    ShowDueWriteReport();
}

int CMainLogic::Update(float dt) {
    DeliverHeldClick();
    DeliverHeldKey();
    if (m_pRenderer)
        m_pRenderer->Update(dt);
    if (m_pGUIManager) {
        // A window handler run by this update may replace the manager.
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->Update(dt);
    }
    if (m_blScreenFaded && m_pFade)
        m_pFade->Update(dt);
    UpdateProfileTime(dt);
    UpdateState(dt);
    return 0;
}

void CMainLogic::Draw() {
    if (!m_pRenderer || !m_blStarted || !m_blAppActive)
        return;
    // Held: a device reset in the present may run handlers that let go of it.
    auto renderer = CRefPtr<CQXRenderer>::Share(m_pRenderer);
    renderer->Clear(1.0f);
    if (SUCCEEDED(renderer->BeginScene())) {
        // The screen is painted back to front, as from the first fade on (its fill
        // leaves depth testing off); a device reset after a mode switch turns it on
        // again, and windows then lost their panels behind what was drawn before.
        if (GfxDevice* device = renderer->GetDevice())
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        if (m_blScreenFaded && m_pFade)
            m_pFade->PreRender();
        CGMatrix identity;
        identity.SetIdentity();
        renderer->SetWorldTransform(identity);
        DrawState();
        if (m_pGUIManager)
            m_pGUIManager->Draw();
        if (m_blPenalty)
            m_clickEffect.Draw(renderer.Get());
        if (m_pGUIManager)
            m_pGUIManager->DrawSystemTopmost();
        if (m_blScreenFaded && m_pFade)
            m_pFade->PostRender();
        renderer->EndScene();
    }
    renderer->Present(false);
    ++m_nFramesPresented;
}

void CMainLogic::DrawUnfaded() {
    m_blScreenFaded = false;
    Draw();
}

void CMainLogic::ClientToVirtual(int x, int y, float* vx, float* vy) const {
    *vx = static_cast<float>(x);
    *vy = static_cast<float>(y);
    if (!m_pRenderer)
        return;
    const CQXRViewport& vp = m_pRenderer->GetViewport();
    if (vp.width > 0)
        *vx = static_cast<float>(x - vp.x) * static_cast<float>(kVirtualWidth) / static_cast<float>(vp.width);
    if (vp.height > 0)
        *vy = static_cast<float>(y - vp.y) * static_cast<float>(kVirtualHeight) / static_cast<float>(vp.height);
}

bool CMainLogic::AcceptsMouse() const { return m_pGUIManager && m_blGUIInput; }

bool CMainLogic::ActiveWindowZoomsIn() const {
    const CGUIWnd3* active = m_pGUIManager ? m_pGUIManager->PeekActiveWindow() : nullptr;
    return active && active->GetFadeKind() == nGUIFade_ZoomIn;
}

void CMainLogic::DeliverHeldClick() {
    if (!m_heldClick.pressed || !AcceptsMouse() || m_blFadingIn || ActiveWindowZoomsIn())
        return;
    const SHeldClick click = m_heldClick;
    m_heldClick = SHeldClick{};
    float vx = 0, vy = 0;
    ClientToVirtual(click.x, click.y, &vx, &vy);
    auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
    // The moves made during the fade were not seen: the press needs its hover.
    held->OnMouseMove(vx, vy, static_cast<uint32_t>(click.keys));
    held->OnLButtonDown(vx, vy, static_cast<uint32_t>(click.keys));
    // The release may open a modal window: its own frames may drop this manager.
    if (click.released && m_pGUIManager == held.Get() && AcceptsMouse()) {
        ClientToVirtual(click.upX, click.upY, &vx, &vy);
        held->OnLButtonUp(vx, vy, 0);
    }
}

void CMainLogic::DeliverHeldKey() {
    if (!m_heldKey.pressed || !AcceptsMouse() || m_blFadingIn)
        return;
    const SHeldKey held = m_heldKey;
    m_heldKey = SHeldKey{};
    SendKeyToGUI(held.key, held.low, held.high);
}

bool CMainLogic::SendKeyToGUI(WPARAM key, WORD low, WORD high) {
    if (key == VK_RETURN && m_pShownBox && m_pShownBox->PressReturn(m_pGUIManager))
        return true;
    auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
    return held->OnKeyDown(static_cast<uint32_t>(key), low, high);
}

bool CMainLogic::OnMouseMove(int x, int y, WPARAM keys) {
    if (AcceptsMouse()) {
        float vx = 0, vy = 0;
        ClientToVirtual(x, y, &vx, &vy);
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->OnMouseMove(vx, vy, static_cast<uint32_t>(keys));
    }
    return true;
}

bool CMainLogic::OnLButtonDown(int x, int y, WPARAM keys) {
    // The logo movie takes no click of its own: a click only skips it.
    const bool toGUI = AcceptsMouse() && m_nGameState != c_nGameState_LogoMovie && m_nGameState != c_nGameState_LogoMovieEnd;
    // A window that has just come up scaling in, or a screen fading in: the
    // click meant for what shows is answered once it stands.
    const bool hold = !m_blTearDown && (toGUI ? ActiveWindowZoomsIn() : m_blFadingIn && m_pGUIManager);
    if (hold) {
        m_heldClick = SHeldClick{true, false, x, y, keys, x, y};
    } else if (toGUI) {
        DeliverHeldClick();
        float vx = 0, vy = 0;
        ClientToVirtual(x, y, &vx, &vy);
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->OnLButtonDown(vx, vy, static_cast<uint32_t>(keys));
    }
    SkipOpeningOnClick();
    return false;
}

bool CMainLogic::OnLButtonUp(int x, int y, WPARAM keys) {
    // The release of a held press goes with it, even when it comes after the fade.
    if (m_heldClick.pressed && !m_heldClick.released) {
        m_heldClick.released = true;
        m_heldClick.upX = x;
        m_heldClick.upY = y;
        DeliverHeldClick();
        return false;
    }
    if (AcceptsMouse()) {
        float vx = 0, vy = 0;
        ClientToVirtual(x, y, &vx, &vy);
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->OnLButtonUp(vx, vy, static_cast<uint32_t>(keys));
    }
    return false;
}

bool CMainLogic::OnRButtonDown(int x, int y, WPARAM keys) {
    if (AcceptsMouse()) {
        float vx = 0, vy = 0;
        ClientToVirtual(x, y, &vx, &vy);
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->OnRButtonDown(vx, vy, static_cast<uint32_t>(keys));
    }
    return false;
}

bool CMainLogic::OnRButtonUp(int x, int y, WPARAM keys) {
    if (AcceptsMouse()) {
        float vx = 0, vy = 0;
        ClientToVirtual(x, y, &vx, &vy);
        auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
        held->OnRButtonUp(vx, vy, static_cast<uint32_t>(keys));
    }
    return false;
}

bool CMainLogic::SaveScreenshot() {
    // A name of the per-user folder, so it does not depend on the current folder;
    // without one there is nowhere to put it.
    if (!m_pRenderer || m_strUserFolder.empty())
        return false;
    CGString base(m_strUserFolder.c_str());
    base.Append(u"/");
    base.Append(u"screenshot");
    base.AppendSortableTimeStamp();
    // Two presses within one millisecond: the second takes a counter rather than overwrite.
    CGString name;
    MakeFreeFileName(base, u".bmp", &name);
    const bool saved = m_pRenderer->SaveScreenshot(name.c_str());
    WriteLogLine(nullptr, saved ? u"Screenshot saved: %s" : u"The screenshot %s could not be saved", name.c_str());
    return saved;
}

bool CMainLogic::OnKeyDown(WPARAM key, WORD low, WORD high) {
    if (key == VK_ESCAPE)
        SkipLogoMovieChunk();
    if (key == VK_F1 + 11)  // F12
        SaveScreenshot();
    if (m_pGUIManager && !m_blGUIInput && m_blFadingIn && !m_blTearDown && m_nGameState != c_nGameState_LogoMovie &&
        m_nGameState != c_nGameState_LogoMovieEnd) {
        m_heldKey = SHeldKey{true, key, low, high};
        return true;
    }
    if (!AcceptsMouse())
        return false;
    DeliverHeldKey();
    return SendKeyToGUI(key, low, high);
}

bool CMainLogic::OnChar(WPARAM ch, WORD low, WORD high) {
    if (!m_pGUIManager || !m_blGUIInput)
        return false;
    auto held = CRefPtr<CGUIManager3>::Share(m_pGUIManager);
    return held->OnChar(static_cast<uint32_t>(ch), low, high);
}
