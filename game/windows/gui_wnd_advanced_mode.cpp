/*
 * Runs the difficulty choice as a screen-centred modal window that shades the others. Run opens
 * the layout, checks the casual box and zooms the window in. OnGUIMessage turns OK into
 * kResultAccepted, with m_nDifficulty taken from the checked box, and Cancel into
 * kResultCancelled. Escape zooms out and leaves m_nResult at kResultNone, and Run's caller reads
 * both fields afterwards.
 */
#include "game/windows/gui_wnd_advanced_mode.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "gui/gui_check_box.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kModeFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

// Returns the child only when it is a check box. A null window, an unknown id or another control
// type give an empty pointer.
CRefPtr<CGUICheckBox3> ModeBox(const CGUIWnd3* wnd, const char16_t* id) {
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(id) : nullptr);
    return CRefPtr<CGUICheckBox3>::Share(dynamic_cast<CGUICheckBox3*>(found.Get()));
}

} // namespace

int CGUIWndAdvancedMode::Run(CGUIManager3* manager) {
    if (!manager || !manager->OpenWindow(kModeFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    // Casual is the first choice; checking it through the change lets the
    // layout's check group clear the others.
    if (CRefPtr<CGUICheckBox3> casual = ModeBox(wnd.Get(), u"chkbox_casual")) {
        casual->SetCheck(false);
        casual->SetCheck(true);
    }
    ZoomIn();
    RunModalWindow(this);
    return 0;
}

int CGUIWndAdvancedMode::OnGUIMessage(const CGUIMsg3& msg) {
    // Without a current profile every message, Escape included, is dropped unhandled.
    if (!m_pControl || !m_pApp || !m_pApp->PeekProfile())
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // After OK or Cancel the window is already zooming out, so a second zoom-out is not
        // started.
        if (m_nResult != kResultNone)
            return 0;
        ZoomOut(true);
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    // Once a result is set, later commands are ignored while the window closes.
    if (m_nResult != kResultNone)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    if (id == u"btn_ok") {
        CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
        // The array order gives the indices stored in m_nDifficulty: 0 casual, 1 advanced, 2 hard.
        const char16_t* boxes[] = {u"chkbox_casual", u"chkbox_advanced", u"chkbox_hard"};
        // Every box is checked in order and the last checked one wins. If none is checked,
        // m_nDifficulty keeps its earlier value, 0 by default.
        for (int i = 0; i < 3; ++i) {
            CRefPtr<CGUICheckBox3> box = ModeBox(wnd.Get(), boxes[i]);
            if (box && box->IsChecked())
                m_nDifficulty = i;
        }
        m_nResult = kResultAccepted;
    } else if (id == u"btn_cancel") {
        m_nResult = kResultCancelled;
    } else {
        return 0;
    }
    ZoomOut(true);
    return 1;
}
