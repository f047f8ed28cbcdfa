// The current player profile of the application object.

#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_players.h"

bool CMainLogic::ChooseProfile(bool withWindow) {
    if (withWindow) {
        CGUIWndPlayers players;
        players.Run(m_pGUIManager);
        return false;
    }
    if (m_pProfile)
        return false;
    // An empty name is the "no player" a deletion stores: nothing to report.
    const char16_t* name = m_pSettings ? m_pSettings->GetValue(u"CurUserProfile") : nullptr;
    if (name && !*name)
        name = nullptr;
    bool damaged = false;
    CUserProfile* profile = LoadUserProfile(name, &damaged);
    SetCurrentProfile(profile);
    return damaged;
}

void CMainLogic::SetCurrentProfile(CUserProfile* profile) {
    if (profile != m_pProfile) {
        // The previous player is not saved here: the game saves at its own steps.
        if (m_pProfile) {
            m_pProfile->FreeLists();
            delete m_pProfile;
        }
        m_pProfile = profile;
    }
    if (m_pSettings) {
        m_pSettings->SetValue(u"CurUserProfile", m_pProfile ? m_pProfile->m_strPlayerName.c_str() : u"");
        SaveSettings();
    }
    m_wndMain.UpdateTexts();
}
