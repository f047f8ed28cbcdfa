// Stand-ins for operations of the application object that other parts of
// the game define in their own files (the achievement queue, the choice of
// the current player). Weak: a real definition linked into the program
// replaces each one. This file goes once those have landed.

#include "core/log.h"
#include "core/str_loc_table.h"
#include "game/main_logic.h"
#include "game/profile_list.h"
#include "game/user_profile.h"

__attribute__((weak)) bool CMainLogic::QueueAchievement(int32_t mask, float delay) {
    if (!m_pProfile || (m_pProfile->m_nAchievements & static_cast<uint32_t>(mask)) != 0)
        return false;
    if (!m_pProfile->m_arrPending.Add(CProfilePendingAchievement{mask, delay}))
        return false;
    m_pProfile->Save();
    return true;
}

__attribute__((weak)) bool CMainLogic::ChooseProfile(bool withWindow) {
    if (withWindow || m_pProfile)
        return false;
    const char16_t* name = m_pSettings ? m_pSettings->GetValue(u"CurUserProfile") : nullptr;
    bool damaged = false;
    CUserProfile* profile = name && *name ? LoadUserProfile(name, &damaged) : nullptr;
    SetCurrentProfile(profile);
    return damaged;
}

__attribute__((weak)) void CMainLogic::SetCurrentProfile(CUserProfile* profile) {
    if (profile != m_pProfile) {
        if (m_pProfile)
            m_pProfile->FreeLists();
        delete m_pProfile;
        m_pProfile = profile;
    }
    if (m_pSettings) {
        m_pSettings->SetValue(u"CurUserProfile", m_pProfile ? m_pProfile->m_strPlayerName.c_str() : u"");
        SaveSettings();
    }
    m_wndMain.UpdateTexts();
}
