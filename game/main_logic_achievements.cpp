// The application's achievement queue: achievements earned during play wait
// in the profile's queue until they are shown.

#include "game/main_logic.h"
#include "game/user_profile.h"

bool CMainLogic::QueueAchievement(int32_t mask, float delay) {
    CUserProfile* profile = PeekProfile();
    if (!profile || (static_cast<uint32_t>(mask) & profile->m_nAchievements) != 0)
        return false;
    if (!profile->AddPending(mask, delay))
        return false;
    profile->Save();
    return true;
}

void CMainLogic::AdoptProfile(CUserProfile* profile) {
    if (profile != m_pProfile)
        delete m_pProfile;
    m_pProfile = profile;
}
