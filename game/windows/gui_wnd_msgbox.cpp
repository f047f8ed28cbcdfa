/*
 * Runs a modal message box. Run opens the layout and Fill sets the caption, the text's font and
 * the visible buttons. The nested loop then runs until Answer records a result and either zooms
 * out or ends the loop directly. OnGUIMessage and PressReturn both answer through Answer, and a
 * nonzero m_nResult blocks any later answer.
 */
#include "game/windows/gui_wnd_msgbox.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "gui/gui_manager.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"

using namespace QX20;

int CGUIWndMessageBox::Run(int32_t wndFlags, CGUIManager3* manager, const char16_t* captionKey,
                           const char16_t* textKey, int buttons, bool smallFont) {
    if (!manager || !textKey)
        return 0;
    if (!manager->OpenWindow(wndFlags, this, kLayout))
        return 0;
    if (!Fill(captionKey, textKey, buttons, smallFont))
        return 0;
    if (m_blZoomIn)
        ZoomIn();
    // Reset just before the loop; the Escape and button handlers answer only while it is 0.
    m_nResult = 0;
    return RunModalWindow(this);
}

bool CGUIWndMessageBox::Fill(const char16_t* captionKey, const char16_t* textKey, int buttons, bool smallFont) {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return false;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    if (captionKey)
        wnd->SetChildText(u"stext_caption", captionKey);
    CRefPtr<CGUIControl3> label = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"stext_msgbox"));
    if (auto* text = dynamic_cast<CGUIStaticText3*>(label.Get())) {
        text->m_strFontName.Assign(smallFont ? u"Font_small" : u"Font_big");
        text->UpdateFont();  // a missing font keeps the layout's
        text->SetText(textKey);
    }
    m_nButtons = buttons;
    // Each bit shows one button. kButtonsYesNo (6) shows "btn_yes" and "btn_no" and hides
    // "btn_ok".
    wnd->ShowChild(u"btn_ok", (buttons & 1) != 0);
    wnd->ShowChild(u"btn_yes", (buttons & 2) != 0);
    wnd->ShowChild(u"btn_no", (buttons & 4) != 0);
    return true;
}

void CGUIWndMessageBox::Answer(int result) {
    m_nResult = result;
    if (m_blZoomOut)
        ZoomOut(true);
    else
        m_nModalLoop = 0;
}

int CGUIWndMessageBox::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Escape answers only once; later presses are swallowed but still return 1.
        if (m_nResult == 0)
            Answer(kResultEscape);
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command || m_nResult != 0)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    // Other command ids give 0, leaving the box open and the message unanswered.
    const int result = id == u"btn_ok" ? kResultOk : id == u"btn_yes" ? kResultYes : id == u"btn_no" ? kResultNo : 0;
    if (result != 0)
        Answer(result);
    return result;
}

bool CGUIWndMessageBox::PressReturn(CGUIManager3* manager) {
    if (!manager || !m_pControl || m_nResult != 0 || !(m_nButtons & kButtonsOk))
        return false;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    // Only the focus window takes Return, so a Return meant for a window above the box is not
    // taken.
    if (!wnd || manager->PeekFocusWindow() != wnd.Get())
        return false;
    Answer(kResultOk);
    return true;
}
