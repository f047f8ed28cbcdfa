/*
 * Runs the new player's name entry as a modal window and checks what was typed before taking it.
 * Run clears the field and the stored name, zooms the window in and blocks in the modal loop.
 * OnGUIMessage turns Escape, Enter and the buttons into answers, and Answer stores the result and
 * starts the zoom-out. m_nResult is the shared state: zero means no answer yet, and each answering
 * path checks it, so a second click during the zoom-out does nothing.
 */
#include "game/windows/gui_wnd_enter_name.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/name_chars.h"

using namespace QX20;

namespace {

constexpr int32_t kEnterNameFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;
// The refusal warning opens with the same flags as this window.
constexpr int32_t kEnterNameWarningFlags = kEnterNameFlags;

} // namespace

int CGUIWndEnterName::Run(CGUIManager3* manager) {
    if (!manager || !manager->OpenWindow(kEnterNameFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    wnd->SetChildText(u"edit_name", u"");
    // Typing goes to the field at once, without a click into it first.
    if (CRefPtr<CGUIControl3> field = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"edit_name")))
        wnd->SetFocusChild(field.Get());
    m_strName.Clear();
    ZoomIn();
    // Zeroed last, just before the loop, because the handlers refuse any answer while it is
    // non-zero.
    m_nResult = 0;
    return RunModalWindow(this);
}

// For example, " \t" gives the empty-name key, "Ann 2" fails at the blank, and a null name leaves
// blank true, so it is refused as empty.
const char16_t* CGUIWndEnterName::CheckName(const char16_t* name) {
    bool blank = true;
    for (const char16_t* p = name; p && *p; ++p)
        if (*p != u' ' && *p != u'\t')
            blank = false;
    if (blank)
        return u"guiname_msg_EmptyName";
    // Reached only after a non-blank character was found, so name is not null here.
    for (const char16_t* p = name; *p; ++p)
        if (!qxplat::IsCharAlphaNumeric(*p))
            return u"guiname_msg_NonAlphanumChars";
    return nullptr;
}

void CGUIWndEnterName::Answer(int result) {
    m_nResult = result;
    ZoomOut(true);
}

int CGUIWndEnterName::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pApp || !m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // While a fade runs or after an answer, Escape is swallowed without answering.
        if (m_nResult == 0 && m_pControl->GetFadeKind() == nGUIFade_None)
            Answer(kResultEscape);
        return 1;
    }
    if (msg.m_nMsgID == c_nGUIMsg3_KeyReturn) {
        // Enter goes through the Yes command, so it passes the same name check.
        PostMessage(u"btn_yes", c_nGUIMsg3_Command, 0, nullptr, 0);
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    const std::u16string_view id = msg.GetCtrlID();
    if ((id == u"btn_yes" || id == u"btn_ok") && m_nResult == 0) {
        CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
        CRefPtr<CGUIControl3> field =
            CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(u"edit_name") : nullptr);
        // A missing field or text gives an empty name, which the check refuses.
        m_strName.Assign(field && field->GetText() ? field->GetText() : u"");
        if (const char16_t* refusal = CheckName(m_strName.c_str())) {
            m_pApp->MessageBox(refusal, u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk,
                                     kEnterNameWarningFlags);
            // No Answer here: m_nResult stays 0, and the window stays open for another try.
            return 1;
        }
        Answer(kResultAccepted);
        return 1;
    }
    if (id == u"btn_no" && m_nResult == 0) {
        Answer(kResultNo);
        return 1;
    }
    return 0;
}
