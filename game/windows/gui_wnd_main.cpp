#include "game/windows/gui_wnd_main.h"

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_timer.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "level/level.h"

using namespace QX20;

namespace {

// Centred, modal, topmost, shading the rest: every warning of the menu.
constexpr int32_t kMainWarningFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;
// Messages held while the menu fades in.
constexpr int32_t kMainHeldMessages = 8;

} // namespace

int CGUIWndMain::Run(CGUIManager3* manager, bool fadeIn) {
    if (!manager || !m_pApp)
        return 0;
    m_pApp->SetDataFolder();
    if (!manager->OpenWindow(kGUIWnd_ModalMode | kGUIWnd_Topmost, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    auto back = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kBackgroundLevel));
    if (auto* host = dynamic_cast<CGUILevel3*>(back.Get()))
        if (CGLevel* level = host->PeekLevel())
            level->SetUserHandler(this);
    // The returning player is taken before any warning shows, so the menu
    // behind the warning already greets them by name.
    const bool restoring = !m_pApp->PeekProfile();
    bool damaged = false;
    if (restoring)
        damaged = m_pApp->ChooseProfile(false);
    UpdateTexts();
    if (m_pApp->TakeNoSoundCardReport()) {
        m_pApp->MessageBox(u"guimsg_NoSoundCard", u"MsgBoxCap_warning", 1, kMainWarningFlags);
    }
    if (m_pApp->TakeNoUserFolderReport())
        m_pApp->MessageBox(u"msgNoUserFolder", u"MsgBoxCap_warning", 1, kMainWarningFlags);
    const std::u16string unreadSettings = m_pApp->TakeUnreadSettingsReport();
    if (!unreadSettings.empty()) {
        const CGString text = UnreadSettingsText(wnd.Get(), unreadSettings.c_str());
        m_pApp->MessageBox(text.c_str(), u"MsgBoxCap_warning", 1, kMainWarningFlags);
    }
    if (m_pApp->TakeRefusedSettingsReport())
        m_pApp->MessageBox(u"msgSettingsRefused", u"MsgBoxCap_warning", 1, kMainWarningFlags);
    // The player's file that does not read, or a name that no file holds.
    if (restoring && damaged)
        m_pApp->MessageBox(m_pApp->IsLastPlayerUnknown() ? u"msgLastPlayerUnknown" : u"CorruptUserFile",
                           u"MsgBoxCap_warning", 1, kMainWarningFlags);
    g_FrameTimer.Restart();
    if (fadeIn) {
        wnd->SetHandlerMask(wnd->GetHandlerMask() | kMainHeldMessages);
        m_pApp->RunScreenFade(true, true);
        wnd->SetHandlerMask(wnd->GetHandlerMask() & ~kMainHeldMessages);
    }
    // A failed write is said once the menu is in sight (after a level the
    // screen was black until the fade-in), and before the players window,
    // which the posted command opens over any box shown later.
    if (m_pApp->TakeWriteFailedReport())
        m_pApp->MessageBox(u"msgProgressNotSaved", u"MsgBoxCap_warning", 1, kMainWarningFlags);
    if (restoring && !m_pApp->PeekProfile())
        PostMessage(u"btn_player", c_nGUIMsg3_Command, 0, nullptr, 0);
    return 0;
}

CGString CGUIWndMain::UnreadSettingsText(const CGUIControl3* control, const char16_t* kept) {
    return LocTextWithQuotedName(control, u"msgSettingsUnread", kept, u".");
}

void CGUIWndMain::UpdateTexts() {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    wnd->SetChildText(u"stext_version", kVersion);
    CRefPtr<CGUIControl3> welcome =
        CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(u"wnd_mainmenu\\container_buttons\\stext_welcome", nullptr));
    if (!welcome)
        return;
    const CUserProfile* profile = m_pApp ? m_pApp->PeekProfile() : nullptr;
    // The label looks a key up in the string table; a name is shown as it is.
    welcome->SetText(profile ? profile->m_strPlayerName.c_str() : u"WELCOME_GUEST");
}

void CGUIWndMain::HandleEvent(CGEvent* event) { PostLevelCommandToWindow(this, event); }
