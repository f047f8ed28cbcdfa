// The GUI manager as the application will run it, and the window-message
// forwarder.

#include "devhosts/gui_host.h"

#include "core/ref_counter.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "platform/messages.h"
#include "render/renderer.h"

using namespace QX20;

// The manager is released before the renderer it was given.
CGUIHost::~CGUIHost() { CleanUp(); }

bool CGUIHost::Init(CQXRenderer* renderer, CGSndManager* soundManager, const char16_t* dataFolder)
{
    // Init may be called again: CleanUp first drops any earlier manager and renderer, so a null
    // renderer leaves nothing held and returns false.
    CleanUp();
    if (!renderer)
        return false;
    AssignRef(m_pRenderer, renderer);
    m_pManager = new CGUIManager3();
    m_pManager->Init(renderer, soundManager, dataFolder);
    m_pManager->SetScreenRect(0, 0, 1024, 768);
    // As the language switch loads them: the font aliases, then the texts.
    m_pManager->LoadStringTable(u"fonts.loc", false);
    m_pManager->LoadStringTable(u"strings.loc", true);
    m_pManager->LoadStringTable(u"txt_hint.loc", true);
    return true;
}

void CGUIHost::CleanUp()
{
    if (m_pManager) {
        // The manager's own CleanUp runs before its reference is released and the pointer nulled.
        m_pManager->CleanUp();
        ReleaseAndNull(m_pManager);
    }
    ReleaseAndNull(m_pRenderer);
}

bool CGUIHost::OpenWindow(const char16_t* fileName, CGUICtrlHandler3* handler, int32_t wndFlags)
{
    // False when Init has not made a manager.
    return m_pManager && m_pManager->OpenWindow(wndFlags, handler, fileName);
}

void CGUIHost::DrawScene()
{
    if (!m_pManager || !m_pRenderer)
        return;
    // Nothing is presented here: RunFrame and the host run's Draw call Present after it, and the
    // manager draws only when BeginScene succeeds.
    m_pRenderer->Clear(1.0f);
    if (SUCCEEDED(m_pRenderer->BeginScene())) {
        m_pRenderer->ApplyTransforms();
        m_pRenderer->FillScreen(0xFF000000u);
        m_pManager->Draw();
        m_pManager->DrawSystemTopmost();
        m_pRenderer->EndScene();
    }
}

void CGUIHost::RunFrame(float dt)
{
    if (!m_pManager)
        return;
    // The shared reference keeps the manager alive while its Update runs.
    CRefPtr<CGUIManager3> held = CRefPtr<CGUIManager3>::Share(m_pManager);
    held->Update(dt);
    DrawScene();
    m_pRenderer->Present(false);
}

WindowMessagePoint MapWindowMessagePoint(CQXRenderer* renderer, LPARAM lParam)
{
    // cx and cy keep the client coordinates. x and y become the renderer's virtual ones, or equal
    // them with no renderer: an lParam of x 100, y 50 gives 100.0f, 50.0f.
    WindowMessagePoint point;
    point.cx = qxplat::GET_X_LPARAM(lParam);
    point.cy = qxplat::GET_Y_LPARAM(lParam);
    point.x = static_cast<float>(point.cx);
    point.y = static_cast<float>(point.cy);
    if (renderer)
        renderer->ClientToVirtual(static_cast<float>(point.cx), static_cast<float>(point.cy), &point.x, &point.y);
    return point;
}

bool ForwardWindowMessage(CGUIManager3* manager, CQXRenderer* renderer, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!manager)
        return false;
    CRefPtr<CGUIManager3> held = CRefPtr<CGUIManager3>::Share(manager);
    const auto [cx, cy, x, y] = MapWindowMessagePoint(renderer, lParam);
    const auto keys = static_cast<uint32_t>(wParam);
    // The low 16 bits of lParam are the repeat count and the high 16 the key flags. Going through
    // uint64_t keeps the shift unsigned: 0x00410001 gives repeat 1, flags 0x41.
    const auto repeat = static_cast<int32_t>(lParam & 0xFFFF);
    const auto keyFlags = static_cast<uint32_t>((static_cast<uint64_t>(lParam) >> 16) & 0xFFFF);
    switch (message) {
    case qxplat::WM_MOUSEMOVE:
        // The renderer takes client coordinates, the manager virtual ones.
        if (renderer)
            renderer->OnMouseMove(cx, cy);
        held->OnMouseMove(x, y, keys);
        return true;
    case qxplat::WM_LBUTTONDOWN:
        held->OnLButtonDown(x, y, keys);
        return true;
    case qxplat::WM_LBUTTONUP:
        held->OnLButtonUp(x, y, keys);
        return true;
    case qxplat::WM_RBUTTONDOWN:
        held->OnRButtonDown(x, y, keys);
        return true;
    case qxplat::WM_RBUTTONUP:
        held->OnRButtonUp(x, y, keys);
        return true;
    case qxplat::WM_KEYDOWN:
        held->OnKeyDown(static_cast<uint32_t>(wParam), repeat, keyFlags);
        return true;
    case qxplat::WM_CHAR:
        held->OnChar(static_cast<uint32_t>(wParam), repeat, keyFlags);
        return true;
    default:
        // Other messages return false, so OnHostMessage reports them as not handled.
        return false;
    }
}
