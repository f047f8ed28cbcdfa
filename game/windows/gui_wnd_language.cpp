/*
 * Runs a modal language picker. Run fills the "strlist_lang" list with the titles from the
 * application's language parser, selects the entry whose folder matches the preset
 * m_strLangFolder, zooms the window in and enters the nested modal loop. OnGUIMessage ends it:
 * Escape zooms out and leaves the folder as preset, while "btn_ok" replaces it with the selected
 * entry's folder. m_blClosed stops a second close from starting another zoom-out.
 */
#include "game/windows/gui_wnd_language.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/documents/lang_list.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "gui/gui_manager.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kLanguageFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

// Null when the handler has no window, the window has no such child, or the child is not a string
// list.
CRefPtr<CGUIStrList3> LanguageList(const CGUIWndHandler3& handler) {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(handler.GetWnd());
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(u"strlist_lang") : nullptr);
    return CRefPtr<CGUIStrList3>::Share(dynamic_cast<CGUIStrList3*>(found.Get()));
}

} // namespace

int CGUIWndLanguage::Run(CGUIManager3* manager) {
    const CLangXmlParser* languages = m_pApp ? m_pApp->PeekLanguages() : nullptr;
    if (!languages || !manager || !manager->OpenWindow(kLanguageFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    if (CRefPtr<CGUIStrList3> list = LanguageList(*this)) {
        // Stays -1 when no entry's folder matches the preset.
        int32_t selected = -1;
        for (int i = 0; i < languages->GetCount(); ++i) {
            const CLang* lang = languages->GetAt(i);
            list->AddString(lang->m_strTitle.c_str());
            // Each match overwrites the last, so with duplicate folders the last matching entry is
            // selected.
            if (lang->m_strFolder.Compare(m_strLangFolder.c_str()) == 0)
                selected = i;
        }
        // With no match the list clamps to its first entry.
        list->SetCurSel(selected);
    }
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    m_blClosed = false;
    ZoomIn();
    RunModalWindow(this);
    return 0;
}

int CGUIWndLanguage::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (!m_blClosed) {
            ZoomOut(true);
            m_blClosed = true;
        }
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    const std::u16string_view id = msg.GetCtrlID();
    if (id != u"btn_ok" || m_blClosed)
        return 0;
    // Cleared first, so a missing parser, list or entry at the selection hands back an empty
    // folder rather than the preset.
    m_strLangFolder.Clear();
    const CLangXmlParser* languages = m_pApp ? m_pApp->PeekLanguages() : nullptr;
    CRefPtr<CGUIStrList3> list = LanguageList(*this);
    if (languages && list)
        if (const CLang* lang = languages->GetAt(list->GetCurSel()))
            m_strLangFolder = lang->m_strFolder;
    // Set before the zoom-out so that a later OK or Escape during the zoom is ignored.
    m_blClosed = true;
    ZoomOut(true);
    return 1;
}
