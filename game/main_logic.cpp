// The application object's start-up, game start, exit and clean-up, in the
// order of its layers, and the game's own resources in the renderer's events.

#include "game/main_logic.h"

#include "core/file_layer.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "movie/movie.h"
#include "platform/time.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

const char16_t* const kSectionEnd = u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n";
const char16_t* const kExitSectionEnd = u"\n\t++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n";

} // namespace

bool CMainLogic::StartupInit() {
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::StartupInit()-----------------\n");
    ResetGameState();
    const bool ok = StartupFiles();
    m_pSettings->SetInt(u"NotFirstTimeRun", 1);
    WriteLogLine(nullptr, kSectionEnd);
    return ok;
}

bool CMainLogic::StartupInit(void* instance, HWND window) {
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::StartupInit()-----------------\n");
    ResetGameState();
    if (!StartWindowServices(instance, window))
        return false;
    StartProgress();
    WriteLogLine(nullptr, kSectionEnd);
    return true;
}

bool CMainLogic::OnGameStart() {
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::OnGameStart()-----------------\n");
    m_fLevelCompleteTimer = -1.0f;
    m_blStepDue = false;
    if (m_pRenderer)
        OnDeviceReady(m_pRenderer);
    ResetGUIScreenRect();
    CreateMenuSounds();
    if (m_pRenderer) {
        m_pRenderer->SetDataFolder();
        m_clickEffect.Load(m_pRenderer);
        m_pRenderer->SetMouseCursor(u"default");
    }
    LoadScript();
    SetGameState(c_nGameState_SplashFadeIn);
    WriteLogLine(nullptr, kSectionEnd);
    m_blStarted = true;
    return true;
}

void CMainLogic::OnGameExit() {
    const double start = GetTimeSeconds();
    m_blStarted = false;
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::OnGameExit()-----------------\n");
    CleanCurGameState();
    m_blTearDown = true;
    m_wndMain.Close();
    m_wndBorder.Close();
    if (CGMovie* movie = m_pLogoMovie) {
        m_pLogoMovie = nullptr;
        movie->Clear();
        movie->Release();
    }
    PumpMessagesNoAccel();
    if (CGLevel* level = m_pLevel) {
        const double levelStart = GetTimeSeconds();
        m_pLevel = nullptr;
        if (m_pGUIManager && m_pGUIManager->PeekLevel() == level)
            m_pGUIManager->SetLevel(nullptr);
        level->CleanUp(nullptr);
        level->Release();
        WriteLogLine(nullptr, u"\n OnGameExit(): Level CleanUp() time = %f\n\n", GetTimeSeconds() - levelStart);
    }
    if (m_pProfile) {
        SaveProfile();  // a failure is logged: the program is on its way out
        delete m_pProfile;
        m_pProfile = nullptr;
        PumpMessagesNoAccel();
    }
    ReleaseAndNull(m_pScript);
    FreeMenuSounds();
    ResetGameState();
    WriteLogLine(nullptr, u"\n\t\tOnGameExit(): time = %f\n", GetTimeSeconds() - start);
    WriteLogLine(nullptr, kExitSectionEnd);
}

void CMainLogic::ExitCleanUp() {
    const double start = GetTimeSeconds();
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::ExitCleanUp()-----------------\n");
    m_clickEffect.Clear();
    ReleaseStrategyGuide();
    ReleaseFadeAndSettings();
    ReleaseAchievementScenes();
    ReleaseEngine();
    ResetGameState();
    ReleaseFileLayer();
    // The profile folder is process-wide: the next start sets its own.
    SetUserProfileFolder(u"");
    WriteLogLine(nullptr, u"\n\t\tExitCleanUp(): time = %f\n", GetTimeSeconds() - start);
    WriteLogLine(nullptr, kSectionEnd);
}

void CMainLogic::OnCloseRequest() {
    m_dTimeStamp = GetTimeSeconds();
    // No one sees the window (inactive, minimised): nothing may wait on the player.
    const bool seen = IsSeen();
    switch (m_eCloseStep) {
    case ECloseStep::Saying:
    case ECloseStep::Ending:
        // A box of the close's own stands (its failed save, what it could
        // not save), or only the closing fade is left: a further close ends
        // the game at once, as a session's end or a process manager expects.
        EndAtOnce();
        return;
    case ECloseStep::Saving:
        // The level is saved for the close, or about to be: a further close
        // never cuts that short; the game ends once it is over. Asked of the
        // in-game window while no one sees it (it takes no command then),
        // the save runs now.
        if (!seen && !m_blClosing && !m_blLevelSaving)
            ExitFromLevel();
        return;
    case ECloseStep::None:
        break;
    }
    if (m_pLevel && !m_blLevelLoading) {
        // The Leave's save or an autosave: a close then is not heard.
        if (m_blLevelSaving)
            return;
        // The in-game window saves the level, then quits. Without its window,
        // or while the window is not seen (it updates nothing then), nothing
        // would take the command: the same sequence runs from here.
        m_eCloseStep = ECloseStep::Saving;
        m_wndBorder.m_blExitRequested = true;
        if (!seen || !m_wndBorder.PostMessage(u"btn_exit", c_nGUIMsg3_Command, 0, nullptr, 0))
            ExitFromLevel();
        return;
    }
    if (m_blLevelSaving)
        return;
    // A failed write not yet said is said before the game goes.
    if (HoldCloseForReport())
        return;
    EndAtOnce();
}

void CMainLogic::EndAtOnce() {
    m_eCloseStep = ECloseStep::Ending;
    qxplat::DestroyWindow(m_hWnd);
}

void CMainLogic::ExitFromLevel() {
    // Once: a close that ran it directly leaves the in-game window's command nothing to do.
    if (m_blClosing)
        return;
    m_eCloseStep = ECloseStep::Saving;
    m_blClosing = true;
    m_dTimeStamp = GetTimeSeconds();
    WriteLogLine(nullptr, u"\n\n******************* OnExit() *******************\n\n");
    // A window no one sees shows no saving window and waits on no box: a
    // failure is only logged. One seen says a failed save as what the close
    // loses, and the quit says nothing more.
    const bool seen = IsSeen();
    if (!SaveCurLevel(seen, seen ? u"msgQuitUnsaved" : nullptr) && seen)
        m_blClosingReportSaid = true;
    Quit();
}

void CMainLogic::FreeGameResources(CQXRenderer* renderer, EDXResourceType type) {
    if (m_pLevel)
        m_pLevel->OnFreeResources(renderer, type);
    if (m_pLogoMovie)
        m_pLogoMovie->OnReleaseResources(renderer, type);
    m_clickEffect.OnReleaseResources(type);
}

void CMainLogic::RecreateGameResources(CQXRenderer* renderer, EDXResourceType type) {
    if (m_pLevel)
        m_pLevel->OnRecreateResources(renderer, type);
    if (m_pLogoMovie)
        m_pLogoMovie->OnCreateResources(renderer, type);
    m_clickEffect.OnCreateResources(type);
}
