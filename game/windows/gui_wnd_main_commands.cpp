// The main menu's buttons: the windows they open and the campaign start.

#include <string_view>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_about.h"
#include "game/windows/gui_wnd_achievements.h"
#include "game/windows/gui_wnd_advanced_mode.h"
#include "game/windows/gui_wnd_extras.h"
#include "game/windows/gui_wnd_language.h"
#include "game/windows/gui_wnd_main.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_options.h"
#include "game/windows/gui_wnd_story_book.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "level/level.h"

using namespace QX20;

namespace {

// Every question and warning the menu's buttons raise is centred, modal, topmost and shades the
// windows behind it.
constexpr int32_t kMenuQuestionFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

} // namespace

// The warning is answered before this returns false, so callers only have to return.
bool CGUIWndMain::RequireProfile() {
    if (m_pApp->PeekProfile())
        return true;
    m_pApp->MessageBox(u"UserMustExist", u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kMenuQuestionFlags);
    return false;
}

void CGUIWndMain::Play() {
    if (!RequireProfile())
        return;
    CUserProfile* profile = m_pApp->PeekProfile();
    // A finished campaign is replayed only after a Yes; any other answer, Escape included, leaves
    // the profile untouched.
    if (profile->m_blMainCompleted) {
        if (m_pApp->MessageBox(u"msgReplayQuestion", u"MsgBoxCap_Play", CGUIWndMessageBox::kButtonsYesNo,
                                 kMenuQuestionFlags) != CGUIWndMessageBox::kResultYes)
            return;
        // The reset deletes the campaign's save files, which live with the profile.
        SetCurrentFolder(m_pApp->GetUserFolder().c_str(), true);
        profile->ResetMainCampaign();
    }
    if (profile->m_blChooseDifficulty) {
        CGUIWndAdvancedMode mode(m_pApp);
        mode.m_nResult = CGUIWndAdvancedMode::kResultNone;
        mode.m_nDifficulty = 0;
        mode.Run(m_pApp->PeekGUIManager());
        // The profile is looked up again after the modal window, and the start is abandoned unless
        // the choice was accepted and a profile still exists.
        profile = m_pApp->PeekProfile();
        if (mode.m_nResult != CGUIWndAdvancedMode::kResultAccepted || !profile)
            return;
        // Saved by the next scenario step, with the rest of the start.
        profile->m_nGameDifficulty = mode.m_nDifficulty;
        profile->m_blChooseDifficulty = false;
    }
    // Fades to black before the campaign state takes over.
    m_pApp->RunScreenFade(false, true);
    m_pApp->StartCampaign(false);
}

void CGUIWndMain::About() {
    // The about window runs between a fade out and a fade back into the menu.
    m_pApp->RunScreenFade(false, true);
    CGUIWndAbout about(m_pApp);
    about.Run(m_pApp->PeekGUIManager());
    // The pointer has not moved: hover highlights of the menu would stay lit.
    m_pApp->OnMouseMove(1, 1, 0);
    m_pApp->RunScreenFade(true, true);
}

// Does nothing without the window, the background level control, or a level inside it.
void CGUIWndMain::PauseBackground(bool pause) {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kBackgroundLevel));
    auto* host = dynamic_cast<CGUILevel3*>(found.Get());
    CGLevel* level = host ? host->PeekLevel() : nullptr;
    if (!level)
        return;
    if (pause) {
        level->PauseSounds();
        level->m_blEnabled = false;
    } else {
        level->ResumeSounds();
        level->m_blEnabled = true;
    }
}

// The music fades out and the background pauses while the full-screen extras window runs, and both
// come back afterwards.
void CGUIWndMain::Extras() {
    if (!RequireProfile())
        return;
    m_pApp->FadeOutMusic();
    PauseBackground(true);
    m_pApp->RunScreenFade(false, true);
    CGUIWndExtras extras(m_pApp);
    extras.Run(m_pApp->PeekGUIManager(), false);
    m_pApp->OnMouseMove(1, 1, 0);
    PauseBackground(false);
    // A bonus start skips the menu music and the fade-in, since the campaign state takes over.
    if (extras.m_blPlayBonus) {
        m_pApp->StartCampaign(true);
        return;
    }
    m_pApp->StartMenuMusic(false);
    m_pApp->RunScreenFade(true, true);
}

// The window's creation answers 1. Every command id is recorded before dispatch, including ids
// that no branch handles.
int CGUIWndMain::OnGUIMessage(const CGUIMsg3& msg) {
    if (msg.m_nMsgID == c_nGUIMsg3_CreateWnd)
        return 1;
    // Messages other than commands, Escape included, answer 0, as does everything when there is no
    // application.
    if (msg.m_nMsgID != c_nGUIMsg3_Command || !m_pApp)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    m_arrCommands.emplace_back(id);
    CGUIManager3* manager = m_pApp->PeekGUIManager();
    if (id == u"btn_play") {
        Play();
    } else if (id == u"btn_options") {
        CGUIWndOptions options(m_pApp);
        options.Run(manager);
    } else if (id == u"btn_language") {
        CGUIWndLanguage language(m_pApp);
        // The window is preset with the current language, and the folder it hands back goes to
        // SetLanguage whether OK or Escape closed it.
        language.m_strLangFolder.Assign(m_pApp->GetLanguage().c_str());
        language.Run(manager);
        // Escape leaves the preset: the current language is loaded again.
        m_pApp->SetLanguage(language.m_strLangFolder.c_str());
        // The reload gave every label its key's text again; the welcome line names the player.
        UpdateTexts();
    } else if (id == u"btn_about") {
        About();
    } else if (id == u"btn_achievements") {
        if (RequireProfile()) {
            m_pApp->RunScreenFade(false, true);
            CGUIWndAchievements achievements(m_pApp);
            achievements.Run(manager);
            m_pApp->RunScreenFade(true, true);
        }
    } else if (id == u"btn_extras") {
        Extras();
    } else if (id == u"btn_story") {
        if (RequireProfile()) {
            CGUIWndStoryBook book(m_pApp);
            book.Run(manager, true);
        }
    } else if (id == u"btn_player") {
        m_pApp->ChooseProfile(true);
    } else if (id == u"btn_exit") {
        // Quits only on Yes.
        if (m_pApp->MessageBox(u"msgExitQuestion", u"MsgBoxCap_Exit", CGUIWndMessageBox::kButtonsYesNo,
                                 kMenuQuestionFlags) == CGUIWndMessageBox::kResultYes)
            m_pApp->Quit();
    } else {
        // Unknown ids answer 0; every handled command answers 1.
        return 0;
    }
    return 1;
}
