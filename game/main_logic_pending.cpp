// Stand-ins for two services other branches build (the interface sounds and
// the profile choice), so the reading windows link and run on their own.
// The merge replaces this file with the real definitions.

#include "game/main_logic.h"
#include "game/user_profile.h"

bool CMainLogic::PlayInterfaceSound(int index) {
    return index >= 0 && index < kInterfaceSoundCount && m_arrInterfaceSounds[index] != nullptr;
}

void CMainLogic::SetCurrentProfile(CUserProfile* profile) {
    if (profile == m_pProfile)
        return;
    delete m_pProfile;
    m_pProfile = profile;
}
