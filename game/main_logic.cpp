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

void CMainLogic::ExitFromLevel() {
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
