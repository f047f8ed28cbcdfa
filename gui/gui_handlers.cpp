// Control and window handlers: attaching, detaching, closing, and the fades
// that end a modal loop.

#include "gui/gui_handlers.h"

#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"

namespace QX20 {

// Releases the held control, so a destroyed handler leaves no counted reference and no control
// whose link still names it.
CGUICtrlHandler3::~CGUICtrlHandler3() { CGUICtrlHandler3::Detach(); }

bool CGUICtrlHandler3::Close()
{
    Detach();
    return true;
}

bool CGUICtrlHandler3::Attach(CGUIControl3* control)
{
    // Detaching first drops any earlier control's reference and back link, so re-attaching never
    // leaks; a null control leaves the handler empty.
    Detach();
    if (!control)
        return false;
    control->SetHandler(this);
    // Only the handler's pointer is counted; the control's link back, set just above, is not.
    AssignRef(m_pControl, control);
    return true;
}

void CGUICtrlHandler3::Detach()
{
    // The field is nulled before the control is touched, so anything reached through SetHandler or
    // Release already sees this handler detached.
    if (CGUIControl3* control = m_pControl) {
        m_pControl = nullptr;
        // A control that has since taken another handler keeps that link; only a link naming this
        // handler is cleared.
        if (control->GetHandler() == this)
            control->SetHandler(nullptr);
        control->Release();
    }
}

bool CGUICtrlHandler3::PostMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                   int32_t flags)
{
    if (!m_pControl)
        return false;
    // Share holds an extra reference for the call, so the control stays alive even if delivery
    // detaches this handler.
    return CRefPtr<CGUIControl3>::Share(m_pControl)->PostMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

// ---------------------------------------------------------------- window handler

CGUIWndHandler3::~CGUIWndHandler3() { CGUIWndHandler3::Close(); }

CGUIWnd3* CGUIWndHandler3::GetWnd() const
{
    auto* wnd = dynamic_cast<CGUIWnd3*>(m_pControl);
    // Both the dynamic type and the class ID must say window.
    if (!wnd || wnd->GetCLSID() != GUICLSID_Wnd)
        return nullptr;
    // The caller owns this reference; Close adopts it.
    wnd->AddRef();
    return wnd;
}

bool CGUIWndHandler3::Close()
{
    // The window is held before Detach drops the handler's reference, so it is still alive to be
    // closed at its manager.
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    Detach();
    if (!wnd)
        return false;
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(wnd->GetManager());
    return manager && manager->CloseWindow(wnd.Get());
}

bool CGUIWndHandler3::Attach(CGUIControl3* control)
{
    Detach();
    // The handler is detached even when the control is refused, so a failed Attach leaves it
    // empty.
    if (!dynamic_cast<CGUIWnd3*>(control) || control->GetCLSID() != GUICLSID_Wnd)
        return false;
    return CGUICtrlHandler3::Attach(control);
}

void CGUIWndHandler3::OnFadeDone(int32_t kind)
{
    // Only the end of a fade out (1) or zoom out (3) counts, and only when that out-move asked to
    // close; each such end lowers the modal counter by one.
    if ((kind == 1 || kind == 3) && m_blCloseAfterFade)
        --m_nModalLoop;
}

void CGUIWndHandler3::FadeIn()
{
    if (m_pControl)
        m_pControl->FadeIn(kFadeInSpeed);
}

void CGUIWndHandler3::FadeOut(bool close)
{
    if (m_pControl)
        m_pControl->FadeOut(kFadeOutSpeed);
    // The close flag is recorded even without an attached control.
    m_blCloseAfterFade = close ? 1 : 0;
}

void CGUIWndHandler3::ZoomIn()
{
    if (m_pControl)
        m_pControl->ZoomIn(kZoomSpeed);
}

void CGUIWndHandler3::ZoomOut(bool close)
{
    if (m_pControl)
        m_pControl->ZoomOut(kZoomSpeed);
    m_blCloseAfterFade = close ? 1 : 0;
}

} // namespace QX20
