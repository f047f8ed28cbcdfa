/*
 * Runs the about box as a modal, topmost, view-only window. Run opens the layout, shows it, fades
 * the screen in and hands control to RunModalWindow, with the fade-out passed as its callback.
 * OnGUIMessage then records how the player left, through the Back button or Escape, in m_nResult
 * and clears m_nModalLoop.
 */
#include "game/windows/gui_wnd_about.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"

using namespace QX20;

int CGUIWndAbout::Run(CGUIManager3* manager) {
    if (!manager || !manager->OpenWindow(kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ViewOnly, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    // Reset so that a handler run again can accept a new Back or Escape, since OnGUIMessage
    // ignores both while m_nResult is non-zero.
    m_nResult = 0;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    if (m_pApp)
        m_pApp->RunScreenFade(true, false);
    RunModalWindow(this, [this] {
        if (m_pApp)
            m_pApp->RunScreenFade(false, false);
    });
    return 0;
}

int CGUIWndAbout::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // The first way out wins: a later Escape leaves the result alone but is still reported as
        // handled.
        if (m_nResult == 0) {
            m_nResult = kResultEscape;
            m_nModalLoop = 0;
        }
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    const std::u16string_view id = msg.GetCtrlID();
    // Other commands, and Back after a result is set, go unhandled without reaching the base
    // handler.
    if (id != u"btn_back" || m_nResult != 0)
        return 0;
    m_nResult = kResultBack;
    m_nModalLoop = 0;
    return 1;
}
