// The game states and their transitions: the splash and logo pictures with
// their fades and holds, the logo movie, the opening of the main menu, the
// skipping of the opening sequence by a click or Escape, and the states the
// scenario and the windows move the game into.

#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/game_states.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "movie/movie.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;

namespace {

// Seconds each picture stays up between its fades. LoadStatePicture puts it into m_fHoldTime, and
// UpdateOpening takes dt off it in the Splash and Logo states.
constexpr float kPictureHoldTime = 3.0f;
constexpr const char16_t* kSplashPicture = u"splash_1024x768.jpg";
constexpr const char16_t* kLogoPicture = u"logo_2.png";
constexpr const char16_t* kLogoMovie = u"Zandor_logo_Vesk.vs";
// The number of updates the logo movie is left alone after it starts to play. EnterLogoMovie
// copies it into m_nLogoSkipFrames. With 2, the first two updates only count down, and the third
// is the first to call the movie's Update.
constexpr int kLogoMovieHoldFrames = 2;

// Keeps the window answering while a level goes.
void PumpOnLevelCleanUp(int32_t) { PumpMessagesNoAccel(); }

// This range test needs the six picture states to be numbered in a row, in the order of the case
// labels below, with the splash ones first. The `<=` test in SetGameState and the `+ 1` steps in
// UpdateOpening need the same order.
bool IsPictureState(int state) { return state >= c_nGameState_SplashFadeIn && state <= c_nGameState_LogoFadeOut; }

} // namespace

CGameStates::CGameStates() : m_wndMain(this) {}

// With no fade object the fade counts as idle, so a fade state ends at the next update.
bool CGameStates::IsFadeIdle() const { return !m_pFade || m_pFade->GetState() == kQXRFadeIdle; }

// The hold time and UV scale are reset on every call, even when nothing is loaded. A texture
// already held is kept and reported as loaded. Without a renderer nothing loads and the call
// returns false.
bool CGameStates::LoadStatePicture(const char16_t* name) {
    m_fHoldTime = kPictureHoldTime;
    m_fSplashU = m_fSplashV = 1.0f;
    if (!m_pRenderer || m_pSplashTexture)
        return m_pSplashTexture != nullptr;
    // The pictures lie in the program folder, not the data folder.
    SetCurrentFolder(m_strProgramFolder.c_str(), true);
    m_pSplashTexture = m_pRenderer->CreateTextureFromFile(0, qxplat::D3DPOOL_MANAGED, true, name, nullptr, 1, 1);
    if (m_pSplashTexture)
        m_pSplashTexture->GetUVScale(&m_fSplashU, &m_fSplashV);
    return m_pSplashTexture != nullptr;
}

void CGameStates::StartStateFade(bool fromBlack) {
    if (!m_pFade)
        return;
    // The flag stays set until UpdateOpening sees the fade go idle or a click skips it.
    m_blScreenFaded = true;
    m_pFade->StartFade(fromBlack);
    g_FrameTimer.Restart();
}

// The state is set directly, with no clean-up, so each caller cleans first. If the movie fails to
// load, the state stays LogoMovie with no movie, and the next UpdateOpening moves on to
// LogoMovieEnd. The menu music starts only when the movie loads.
void CGameStates::EnterLogoMovie() {
    m_nGameState = c_nGameState_LogoMovie;
    SetDataFolder();
    CGSndManager* sound = m_pSndManager;
    m_pLogoMovie = LoadMovieFile(kLogoMovie, m_pRenderer, sound, m_pGUIManager, nullptr, nullptr);
    if (!m_pLogoMovie)
        return;
    StartMenuMusic(true);
    m_nLogoSkipFrames = kLogoMovieHoldFrames;
    m_pLogoMovie->Play();
}

// With the fade-in, the state is MainMenuEnter while the window's Run is called, and MainMenu once
// it returns. Without it, the state the caller set is left as it is.
void CGameStates::EnterMainMenu(bool fadeIn) {
    StartMenuMusic(false);
    if (m_pRenderer)
        m_pRenderer->SetMouseCursor(u"default");
    if (fadeIn) {
        m_nGameState = c_nGameState_MainMenuEnter;
        m_wndMain.Run(m_pGUIManager, true);
        m_nGameState = c_nGameState_MainMenu;
    } else {
        m_wndMain.Run(m_pGUIManager, false);
    }
}

// Re-entering the current state therefore reloads nothing. Every other state is cleaned up before
// the new one is set. States with no case below, such as the level or campaign states, are only
// recorded.
void CGameStates::SetGameState(int state) {
    if (state == m_nGameState)
        return;
    CleanCurGameState();
    m_nGameState = state;
    switch (state) {
    case c_nGameState_SplashFadeIn:
    case c_nGameState_Splash:
    case c_nGameState_SplashFadeOut:
    case c_nGameState_LogoFadeIn:
    case c_nGameState_Logo:
    case c_nGameState_LogoFadeOut: {
        const bool splash = state <= c_nGameState_SplashFadeOut;
        if (!LoadStatePicture(splash ? kSplashPicture : kLogoPicture)) {
            // Without the picture its fade and hold are skipped.
            m_nGameState = splash ? c_nGameState_Splash : c_nGameState_Logo;
            break;
        }
        // Fade-ins start from black and fade-outs start toward it. The hold states start no fade.
        if (state == c_nGameState_SplashFadeIn || state == c_nGameState_LogoFadeIn)
            StartStateFade(true);
        else if (state == c_nGameState_SplashFadeOut || state == c_nGameState_LogoFadeOut)
            StartStateFade(false);
        break;
    }
    case c_nGameState_LogoMovie:
        EnterLogoMovie();
        break;
    case c_nGameState_MainMenu:
        EnterMainMenu(false);
        break;
    case c_nGameState_MainMenuEnter:
        EnterMainMenu(true);
        break;
    default:
        break;
    }
}

// This releases what the current state holds but leaves m_nGameState alone, so the caller must set
// the next state. A second call finds the texture and movie pointers already empty.
void CGameStates::CleanCurGameState() {
    switch (m_nGameState) {
    case c_nGameState_SplashFadeIn:
    case c_nGameState_Splash:
    case c_nGameState_SplashFadeOut:
    case c_nGameState_LogoFadeIn:
    case c_nGameState_Logo:
    case c_nGameState_LogoFadeOut:
        m_fHoldTime = 0.0f;
        ReleaseAndNull(m_pSplashTexture);
        if (m_pRenderer)
            m_pRenderer->FreeUnusedResources();
        break;
    case c_nGameState_LogoMovie:
    case c_nGameState_LogoMovieEnd:
        if (CGMovie* movie = m_pLogoMovie) {
            // The member is emptied before the movie is cleared and released, so a later clean-up
            // or draw finds no movie.
            m_pLogoMovie = nullptr;
            movie->Clear();
            movie->Release();
        }
        if (m_pRenderer)
            m_pRenderer->FreeUnusedResources();
        break;
    case c_nGameState_MainMenu:
    case c_nGameState_MainMenuEnter:
        m_wndMain.Close();
        break;
    case c_nGameState_Level:
        CleanLevelState();
        break;
    default:
        break;
    }
}

// Fade states wait for the fade to go idle, and hold states count down their time. Both then step
// to the next state number.
void CGameStates::UpdateOpening(float dt) {
    switch (m_nGameState) {
    case c_nGameState_SplashFadeIn:
    case c_nGameState_SplashFadeOut:
    case c_nGameState_LogoFadeIn:
        if (IsFadeIdle()) {
            m_blScreenFaded = false;
            // This steps SplashFadeIn to Splash, SplashFadeOut to LogoFadeIn and LogoFadeIn to
            // Logo.
            SetGameState(m_nGameState + 1);
        }
        break;
    case c_nGameState_Splash:
    case c_nGameState_Logo:
        // A hold without its picture ends at once. The logo's hold goes straight to the movie, and
        // its fade-out is skipped.
        if (!m_pSplashTexture) {
            m_fHoldTime = 0.0f;
            if (m_nGameState == c_nGameState_Splash)
                SetGameState(c_nGameState_LogoFadeIn);
            else {
                CleanCurGameState();
                EnterLogoMovie();
            }
            break;
        }
        // With 3 seconds held and a dt of 0.016, the hold ends after about 188 updates.
        m_fHoldTime -= dt;
        if (m_fHoldTime <= 0.0f)
            SetGameState(m_nGameState + 1);
        break;
    case c_nGameState_LogoFadeOut:
        // The logo's fade-out enters the movie directly rather than through SetGameState.
        if (IsFadeIdle()) {
            m_blScreenFaded = false;
            CleanCurGameState();
            EnterLogoMovie();
        }
        break;
    case c_nGameState_LogoMovie:
        // A movie that failed to load ends at once. Otherwise the hold frames are used up before
        // Update is called, and an Update result of 0 ends the movie.
        if (!m_pLogoMovie) {
            SetGameState(c_nGameState_LogoMovieEnd);
        } else if (m_nLogoSkipFrames > 0) {
            --m_nLogoSkipFrames;
        } else if (m_pLogoMovie->Update(dt) == 0) {
            SetGameState(c_nGameState_LogoMovieEnd);
        }
        break;
    // LogoMovieEnd lasts for one update only. The movie is already gone, so the clean-up finds
    // nothing left, and the menu opens with its fade-in.
    case c_nGameState_LogoMovieEnd:
        CleanCurGameState();
        EnterMainMenu(true);
        break;
    // In this state only the profile's movie time is counted.
    case c_nGameState_ScenarioMovie:
        if (m_pProfile)
            m_pProfile->m_fMovieTime += dt;
        break;
    default:
        break;
    }
}

// The picture is drawn over the whole virtual screen only while a texture is held and the state is
// a picture state. The movie is drawn whenever one is held, whatever the state.
void CGameStates::DrawState() {
    if (!m_pRenderer)
        return;
    CGMatrix identity;
    identity.SetIdentity();
    if (m_pSplashTexture && IsPictureState(m_nGameState)) {
        m_pRenderer->SetWorldTransform(identity);
        m_pRenderer->ApplyTransforms();
        const CGRect place{0.0f, 0.0f, static_cast<float>(kVirtualWidth), static_cast<float>(kVirtualHeight)};
        m_pRenderer->DrawTexturedRect(m_pSplashTexture->GetD3DTexture(), place, 0xFFFFFFFFu,
                                      CGRect{0.0f, 0.0f, m_fSplashU, m_fSplashV});
    }
    if (m_pLogoMovie) {
        m_pRenderer->SetWorldTransform(identity);
        m_pLogoMovie->DrawInRect(m_pRenderer,
                                 CGRect{0.0f, 0.0f, static_cast<float>(kVirtualWidth), static_cast<float>(kVirtualHeight)});
    }
}

void CGameStates::SkipOpeningOnClick() {
    switch (m_nGameState) {
    case c_nGameState_SplashFadeIn:
    case c_nGameState_Splash:
    case c_nGameState_SplashFadeOut:
        // The fade of the splash stops: the logo shows at once.
        m_blScreenFaded = false;
        // Entering Logo through SetGameState cleans up the splash and loads the logo picture with
        // a full hold time. The logo's fade-in is skipped.
        SetGameState(c_nGameState_Logo);
        break;
    case c_nGameState_LogoFadeIn:
    case c_nGameState_Logo:
    case c_nGameState_LogoFadeOut:
        // Any of the logo's states goes straight to the movie. Inside the movie, a false result
        // from SkipForward ends it.
        m_blScreenFaded = false;
        CleanCurGameState();
        EnterLogoMovie();
        break;
    case c_nGameState_LogoMovie:
        if (m_pLogoMovie && !m_pLogoMovie->SkipForward())
            EndLogoMovie();
        break;
    default:
        break;
    }
}

// This acts only in the movie state with a movie loaded. Any NextChunk result other than 1 ends
// the movie.
void CGameStates::SkipLogoMovieChunk() {
    if (m_nGameState != c_nGameState_LogoMovie || !m_pLogoMovie)
        return;
    if (m_pLogoMovie->NextChunk() != 1)
        EndLogoMovie();
}


// The level state's teardown is logged at its start along with the time it took. The border window
// closes and the GUI lets go of the level before the level itself is cleaned up.
void CGameStates::CleanLevelState()
{
    const double start = GetTimeSeconds();
    WriteLogLine(nullptr, u"\nCleanCurGameState( <GameLevelScenario> ): started\n");
    EndMisclickPenalty();
    m_wndBorder.Close();
    if (m_pGUIManager)
        m_pGUIManager->SetLevel(nullptr);
    if (m_pLevel) {
        // m_blTearDown is true only while the level cleans up. m_pLevel is already empty by then,
        // so anything that reads it during the teardown finds no level.
        m_blTearDown = true;
        CGLevel* level = m_pLevel;
        m_pLevel = nullptr;
        level->CleanUp(&PumpOnLevelCleanUp);
        level->Release();
        m_blTearDown = false;
    }
    WriteLogLine(nullptr, u"\nCleanCurGameState( <GameLevelScenario> ): Clean time = %f\n\n",
                 GetTimeSeconds() - start);
}

// ---------------------------------------------------------------- named transitions

void CGameStates::EndLogoMovie() {
    // The movie is released here, and LogoMovieEnd is set without SetGameState. The next
    // UpdateOpening then only has to open the menu.
    CleanCurGameState();
    m_nGameState = c_nGameState_LogoMovieEnd;
}

void CGameStates::StartCampaign(bool bonus) {
    // The step flag and the profile's bonus flag are set even when the campaign state is already
    // current.
    m_blStepDue = true;
    if (m_pProfile)
        m_pProfile->m_blBonusCampaign = bonus;
    if (m_nGameState != c_nGameState_CampaignStart) {
        CleanCurGameState();
        SetGameState(c_nGameState_CampaignStart);
    }
}

void CGameStates::EnterCampaignStart() {
    // This is StartCampaign's transition without the profile's bonus flag, and it sets the state
    // directly.
    m_blStepDue = true;
    if (m_nGameState != c_nGameState_CampaignStart) {
        CleanCurGameState();
        m_nGameState = c_nGameState_CampaignStart;
    }
}

void CGameStates::EnterLevelState() {
    // Whatever state is current is cleaned up, whichever it is.
    CleanCurGameState();
    m_nGameState = c_nGameState_Level;
}

// The scenario movie and the story book states are set with no clean-up of the state before them.
void CGameStates::EnterScenarioMovieState() { m_nGameState = c_nGameState_ScenarioMovie; }

void CGameStates::EnterStoryBookState() { m_nGameState = c_nGameState_StoryBook; }

void CGameStates::ReturnToMainMenu(bool fadeIn) {
    // The call returns early only when the requested state is already current. Asking for the
    // fade-in while in MainMenu still runs the window again. Either way the state ends as
    // MainMenu.
    if (m_nGameState == (fadeIn ? c_nGameState_MainMenuEnter : c_nGameState_MainMenu))
        return;
    CleanCurGameState();
    m_nGameState = fadeIn ? c_nGameState_MainMenuEnter : c_nGameState_MainMenu;
    StartMenuMusic(false);
    if (m_pRenderer)
        m_pRenderer->SetMouseCursor(u"default");
    m_wndMain.Run(m_pGUIManager, fadeIn);
    m_nGameState = c_nGameState_MainMenu;
}

void CGameStates::LeaveLevelToMenu() {
    // On the first leave, a failed save sets the flag and the player stays in the level. On the
    // next leave, the retry message key is passed, and a failed save no longer stops the leave. A
    // level that cannot be saved leaves without saving.
    if (CanSaveLevel()) {
        const bool retry = m_blLeaveSaveFailed;
        if (!SaveCurLevel(true, retry ? u"msgSaveFailed" : u"msgLeaveSaveFailed") && !retry) {
            m_blLeaveSaveFailed = true;
            return;
        }
    }
    // The flag is cleared once the level is really left, so the next level starts with a fresh
    // first attempt.
    m_blLeaveSaveFailed = false;
    FadeOutAndStayBlack();
    ReturnToMainMenu(true);
}

const char16_t* CGameStates::LeaveLevelQuestion() const {
    // An unsaveable level is checked first, then a pending retry, then whether the last user file
    // write failed.
    if (!CanSaveLevel())
        return u"msgQuitLevelUnsaved";
    if (m_blLeaveSaveFailed)
        return u"msgQuitLevelRetry";
    return LastUserFileWriteFailed() ? u"msgQuitLevelLastFailed" : u"msgQuitLevel";
}

const char16_t* CGameStates::LeaveLevelNote() const {
    // There is a note only when the level can be saved and a kept save was refused.
    return CanSaveLevel() && m_blKeptSaveRefused ? u"msgQuitLevelKeptSave" : nullptr;
}

// The main menu's texts are refreshed whenever the profile changes.
void CGameStates::OnProfileChanged() { m_wndMain.UpdateTexts(); }
