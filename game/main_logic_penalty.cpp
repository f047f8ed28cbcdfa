// The misclick penalty: the level stops taking input, the cursor turns to
// "penalty" and may not change, and the effect plays at the click until it
// reports its end.

#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"

namespace {

constexpr int kSoundCursorDestroy = 0;
constexpr int kSoundCursorAppear = 1;

} // namespace

void CMainLogic::StartMisclickPenalty(float x, float y) {
    // A casual player is never punished.
    if (!m_pProfile || m_pProfile->m_nGameDifficulty == 0 || m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(false);
    PlayInterfaceSound(kSoundCursorDestroy);
    m_clickEffect.Start(x, y);
    m_blPenalty = true;
    m_nMisclicks = 0;
    if (m_pRenderer) {
        m_pRenderer->SetMouseCursor(u"penalty");
        m_pRenderer->SetCursorChangeEnabled(false);
    }
}

void CMainLogic::EndMisclickPenalty() {
    if (!m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(true);
    m_blPenalty = false;
    PlayInterfaceSound(kSoundCursorAppear);
    if (m_pRenderer) {
        m_pRenderer->SetCursorChangeEnabled(true);
        m_pRenderer->SetMouseCursor(u"default");
    }
}

void CMainLogic::UpdateMisclickPenalty(float dt) {
    if (!m_blPenalty)
        return;
    m_clickEffect.Update(dt);
    if (m_clickEffect.m_blEnded)
        EndMisclickPenalty();
}
