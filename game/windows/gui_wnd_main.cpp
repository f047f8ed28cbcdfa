#include "game/windows/gui_wnd_main.h"

#include "core/ref_counter.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_wnd.h"

using namespace QX20;

void CGUIWndMain::UpdateTexts() {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    wnd->SetChildText(u"stext_version", kVersion);
    CRefPtr<CGUIControl3> welcome =
        CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(u"wnd_mainmenu\\container_buttons\\stext_welcome", nullptr));
    if (!welcome)
        return;
    const CUserProfile* profile = m_pOwner ? m_pOwner->PeekProfile() : nullptr;
    // The label looks a key up in the string table; a name is shown as it is.
    welcome->SetText(profile ? profile->m_strPlayerName.c_str() : u"WELCOME_GUEST");
}
