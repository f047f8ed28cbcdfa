// Stand-ins, weak, for the application object's operations that are built
// beside the scenario on other branches; the branches' own definitions take
// their place as they land, and this file goes then.

#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"

#define QX_INTERIM __attribute__((weak))

QX_INTERIM void CMainLogic::CleanCurGameState()
{
    if (m_nGameState == 12)
        CleanLevelState();
}

QX_INTERIM void CMainLogic::StartMenuMusic(bool) { m_nMusicState = 0; }
QX_INTERIM void CMainLogic::FadeOutMusic() { m_nMusicState = 2; }

QX_INTERIM void CMainLogic::StartMisclickPenalty(float, float)
{
    if (!m_pProfile || m_pProfile->m_nGameDifficulty == 0 || m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(false);
    m_blPenalty = true;
    m_nMisclicks = 0;
}

QX_INTERIM void CMainLogic::EndMisclickPenalty()
{
    if (!m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(true);
    m_blPenalty = false;
}
