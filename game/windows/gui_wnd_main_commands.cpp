// The main menu's buttons: the windows they open and the campaign start.

#include <string_view>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/main_logic.h"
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

constexpr int32_t kMenuQuestionFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

} // namespace

bool CGUIWndMain::RequireProfile() {
    if (m_pOwner->PeekProfile())
        return true;
    m_pOwner->MessageBox(u"UserMustExist", u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kMenuQuestionFlags);
    return false;
}

void CGUIWndMain::StartCampaign(bool bonus) {
    m_pOwner->m_blStepDue = true;
    if (CUserProfile* profile = m_pOwner->PeekProfile())
        profile->m_blBonusCampaign = bonus;
    if (m_pOwner->m_nGameState != CMainLogic::kStateCampaignStart) {
        m_pOwner->CleanCurGameState();
        m_pOwner->SetGameState(CMainLogic::kStateCampaignStart);
    }
}

void CGUIWndMain::Play() {
    if (!RequireProfile())
        return;
    CUserProfile* profile = m_pOwner->PeekProfile();
    if (profile->m_blMainCompleted) {
        if (m_pOwner->MessageBox(u"msgReplayQuestion", u"MsgBoxCap_Play", CGUIWndMessageBox::kButtonsYesNo,
                                 kMenuQuestionFlags) != CGUIWndMessageBox::kResultYes)
            return;
        // The reset deletes the campaign's save files, which live with the profile.
        SetCurrentFolder(m_pOwner->GetUserFolder().c_str(), true);
        profile->ResetMainCampaign();
    }
    if (profile->m_blChooseDifficulty) {
        CGUIWndAdvancedMode mode;
        mode.m_nResult = CGUIWndAdvancedMode::kResultNone;
        mode.m_nDifficulty = 0;
        mode.Run(m_pOwner->PeekGUIManager());
        profile = m_pOwner->PeekProfile();
        if (mode.m_nResult != CGUIWndAdvancedMode::kResultAccepted || !profile)
            return;
        // Saved by the next scenario step, with the rest of the start.
        profile->m_nGameDifficulty = mode.m_nDifficulty;
        profile->m_blChooseDifficulty = false;
    }
    m_pOwner->RunScreenFade(false, true);
    StartCampaign(false);
}

void CGUIWndMain::About() {
    m_pOwner->RunScreenFade(false, true);
    CGUIWndAbout about;
    about.Run(m_pOwner->PeekGUIManager());
    // The pointer has not moved: hover highlights of the menu would stay lit.
    m_pOwner->OnMouseMove(1, 1, 0);
    m_pOwner->RunScreenFade(true, true);
}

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

void CGUIWndMain::Extras() {
    if (!RequireProfile())
        return;
    m_pOwner->FadeOutMusic();
    PauseBackground(true);
    m_pOwner->RunScreenFade(false, true);
    CGUIWndExtras extras;
    extras.Run(m_pOwner->PeekGUIManager(), false);
    m_pOwner->OnMouseMove(1, 1, 0);
    PauseBackground(false);
    if (extras.m_blPlayBonus) {
        StartCampaign(true);
        return;
    }
    m_pOwner->StartMenuMusic(false);
    m_pOwner->RunScreenFade(true, true);
}

int CGUIWndMain::OnGUIMessage(const CGUIMsg3& msg) {
    if (msg.m_nMsgID == c_nGUIMsg3_CreateWnd)
        return 1;
    if (msg.m_nMsgID != c_nGUIMsg3_Command || !m_pOwner)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    m_arrCommands.emplace_back(id);
    CGUIManager3* manager = m_pOwner->PeekGUIManager();
    if (id == u"btn_play") {
        Play();
    } else if (id == u"btn_options") {
        CGUIWndOptions options;
        options.Run(manager);
    } else if (id == u"btn_language") {
        CGUIWndLanguage language;
        language.m_strLangFolder.Assign(m_pOwner->GetLanguage().c_str());
        language.Run(manager);
        // Escape leaves the preset: the current language is loaded again.
        m_pOwner->SetLanguage(language.m_strLangFolder.c_str());
        // The reload gave every label its key's text again; the welcome line names the player.
        UpdateTexts();
    } else if (id == u"btn_about") {
        About();
    } else if (id == u"btn_achievements") {
        if (RequireProfile()) {
            m_pOwner->RunScreenFade(false, true);
            CGUIWndAchievements achievements;
            achievements.Run(manager);
            m_pOwner->RunScreenFade(true, true);
        }
    } else if (id == u"btn_extras") {
        Extras();
    } else if (id == u"btn_story") {
        if (RequireProfile()) {
            CGUIWndStoryBook book;
            book.Run(manager, true);
        }
    } else if (id == u"btn_player") {
        m_pOwner->ChooseProfile(true);
    } else if (id == u"btn_exit") {
        if (m_pOwner->MessageBox(u"msgExitQuestion", u"MsgBoxCap_Exit", CGUIWndMessageBox::kButtonsYesNo,
                                 kMenuQuestionFlags) == CGUIWndMessageBox::kResultYes)
            m_pOwner->Quit();
    } else {
        return 0;
    }
    return 1;
}
