// The game states: the splash and logo pictures with their fades and holds,
// the logo movie, the opening of the main menu, and the skipping of the
// opening sequence by a click or Escape.

#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/achievements.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "movie/movie.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;

namespace {

// Each picture's hold, counted down by dt in the Splash and Logo states. LoadStatePicture sets it
// again for every picture.
constexpr float kPictureHoldTime = 3.0f;
constexpr const char16_t* kSplashPicture = u"splash_1024x768.jpg";
constexpr const char16_t* kLogoPicture = u"logo_2.png";
constexpr const char16_t* kLogoMovie = u"Zandor_logo_Vesk.vs";
// For this many updates after Play, UpdateState only counts down and does not yet call the movie's
// Update.
constexpr int kLogoMovieHoldFrames = 2;
// Five hours in seconds (5 × 3600 = 18000), compared with the profile's play time, which grows by
// dt.
constexpr float kFiveHours = 18000.0f;

// This relies on the six picture states being numbered in a row from SplashFadeIn to LogoFadeOut.
// UpdateState's m_nGameState + 1 relies on the same order.
bool IsPictureState(int state) { return state >= CMainLogic::kStateSplashFadeIn && state <= CMainLogic::kStateLogoFadeOut; }

} // namespace

// With no fade object, every fade counts as finished, so the fade states move on at their first
// update.
bool CMainLogic::IsFadeIdle() const { return !m_pFade || m_pFade->GetState() == kQXRFadeIdle; }

// Answers whether a picture texture is held. A texture already held is kept as it is, and the
// given name is then not loaded.
bool CMainLogic::LoadStatePicture(const char16_t* name) {
    m_fHoldTime = kPictureHoldTime;
    m_fSplashU = m_fSplashV = 1.0f;
    if (!m_pRenderer || m_pSplashTexture)
        return m_pSplashTexture != nullptr;
    // The pictures lie in the program folder, not the data folder.
    SetCurrentFolder(m_strProgramFolder.c_str(), true);
    // If the load fails, the UV scale stays at 1. If it succeeds, the scale read back below bounds
    // the source rectangle that DrawState samples.
    m_pSplashTexture = m_pRenderer->CreateTextureFromFile(0, qxplat::D3DPOOL_MANAGED, true, name, nullptr, 1, 1);
    if (m_pSplashTexture)
        m_pSplashTexture->GetUVScale(&m_fSplashU, &m_fSplashV);
    return m_pSplashTexture != nullptr;
}

void CMainLogic::StartStateFade(bool fromBlack) {
    if (!m_pFade)
        return;
    // While this flag is set, Update advances the fade and Draw wraps the frame in the fade's pre-
    // and post-render.
    m_blScreenFaded = true;
    m_pFade->StartFade(fromBlack);
    g_FrameTimer.Restart();
}

// This sets the state directly and cleans nothing, so callers clean the previous state first. If
// the movie fails to load, the music stays off and the next UpdateState moves on to LogoMovieEnd.
void CMainLogic::EnterLogoMovie() {
    m_nGameState = kStateLogoMovie;
    SetDataFolder();
    CGSndManager* sound = m_pSndManager;
    m_pLogoMovie = LoadMovieFile(kLogoMovie, m_pRenderer, sound, m_pGUIManager, nullptr, nullptr);
    if (!m_pLogoMovie)
        return;
    StartMenuMusic(true);
    m_nLogoSkipFrames = kLogoMovieHoldFrames;
    m_pLogoMovie->Play();
}

void CMainLogic::EnterMainMenu(bool fadeIn) {
    StartMenuMusic(false);
    if (m_pRenderer)
        m_pRenderer->SetMouseCursor(u"default");
    if (fadeIn) {
        // During the Run that fades the window in, the state reads MainMenuEnter. Only after that
        // does it become MainMenu.
        m_nGameState = kStateMainMenuEnter;
        m_wndMain.Run(m_pGUIManager, true);
        m_nGameState = kStateMainMenu;
    } else {
        m_wndMain.Run(m_pGUIManager, false);
    }
}

void CMainLogic::SetGameState(int state) {
    // Asking for the current state does nothing. Any other state first frees what the current one
    // holds.
    if (state == m_nGameState)
        return;
    CleanCurGameState();
    m_nGameState = state;
    switch (state) {
    case kStateSplashFadeIn:
    case kStateSplash:
    case kStateSplashFadeOut:
    case kStateLogoFadeIn:
    case kStateLogo:
    case kStateLogoFadeOut: {
        // This relies on every splash state being numbered below the logo states.
        const bool splash = state <= kStateSplashFadeOut;
        if (!LoadStatePicture(splash ? kSplashPicture : kLogoPicture)) {
            // Without the picture its fade and hold are skipped.
            m_nGameState = splash ? kStateSplash : kStateLogo;
            break;
        }
        if (state == kStateSplashFadeIn || state == kStateLogoFadeIn)
            StartStateFade(true);
        else if (state == kStateSplashFadeOut || state == kStateLogoFadeOut)
            StartStateFade(false);
        break;
    }
    case kStateLogoMovie:
        EnterLogoMovie();
        break;
    case kStateMainMenu:
        EnterMainMenu(false);
        break;
    case kStateMainMenuEnter:
        EnterMainMenu(true);
        break;
    default:
        break;
    }
}

void CMainLogic::CleanCurGameState() {
    switch (m_nGameState) {
    case kStateSplashFadeIn:
    case kStateSplash:
    case kStateSplashFadeOut:
    case kStateLogoFadeIn:
    case kStateLogo:
    case kStateLogoFadeOut:
        m_fHoldTime = 0.0f;
        ReleaseAndNull(m_pSplashTexture);
        if (m_pRenderer)
            m_pRenderer->FreeUnusedResources();
        break;
    case kStateLogoMovie:
    case kStateLogoMovieEnd:
        if (CGMovie* movie = m_pLogoMovie) {
            m_pLogoMovie = nullptr;
            movie->Clear();
            movie->Release();
        }
        if (m_pRenderer)
            m_pRenderer->FreeUnusedResources();
        break;
    case kStateMainMenu:
    case kStateMainMenuEnter:
        m_wndMain.Close();
        break;
    case kStateLevel:
        CleanLevelState();
        break;
    default:
        break;
    }
}

void CMainLogic::UpdateState(float dt) {
    switch (m_nGameState) {
    case kStateSplashFadeIn:
    case kStateSplashFadeOut:
    case kStateLogoFadeIn:
        if (IsFadeIdle()) {
            m_blScreenFaded = false;
            // SplashFadeIn goes to Splash, SplashFadeOut to LogoFadeIn, and LogoFadeIn to Logo.
            SetGameState(m_nGameState + 1);
        }
        break;
    case kStateSplash:
    case kStateLogo:
        if (!m_pSplashTexture) {
            m_fHoldTime = 0.0f;
            if (m_nGameState == kStateSplash)
                SetGameState(kStateLogoFadeIn);
            else {
                // The logo's texture is released here because EnterLogoMovie frees nothing itself.
                CleanCurGameState();
                EnterLogoMovie();
            }
            break;
        }
        m_fHoldTime -= dt;
        if (m_fHoldTime <= 0.0f)
            SetGameState(m_nGameState + 1);
        break;
    case kStateLogoFadeOut:
        if (IsFadeIdle()) {
            m_blScreenFaded = false;
            CleanCurGameState();
            EnterLogoMovie();
        }
        break;
    case kStateLogoMovie:
        if (!m_pLogoMovie) {
            SetGameState(kStateLogoMovieEnd);
        } else if (m_nLogoSkipFrames > 0) {
            --m_nLogoSkipFrames;
        } else if (m_pLogoMovie->Update(dt) == 0) {
            SetGameState(kStateLogoMovieEnd);
        }
        break;
    case kStateLogoMovieEnd:
        // The movie is released, and the main menu opens fading in, leaving the state at MainMenu.
        CleanCurGameState();
        EnterMainMenu(true);
        break;
    case kStateScenarioMovie:
        if (m_pProfile)
            m_pProfile->m_fMovieTime += dt;
        break;
    case kStateLevel:
        UpdateLevelFrame(dt);
        break;
    default:
        break;
    }
    // Every state, including the level, reaches the due scenario step on each update.
    RunDueStep();
}

void CMainLogic::DrawState() {
    if (!m_pRenderer)
        return;
    CGMatrix identity;
    identity.SetIdentity();
    // The picture fills the 1024 × 768 virtual screen. Only the part of the texture given by the
    // UV scale is sampled.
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

void CMainLogic::SkipOpeningOnClick() {
    switch (m_nGameState) {
    case kStateSplashFadeIn:
    case kStateSplash:
    case kStateSplashFadeOut:
        // The fade of the splash stops: the logo shows at once.
        m_blScreenFaded = false;
        // This skips the logo's fade-in. SetGameState releases the splash texture and loads the
        // logo.
        SetGameState(kStateLogo);
        break;
    case kStateLogoFadeIn:
    case kStateLogo:
    case kStateLogoFadeOut:
        m_blScreenFaded = false;
        CleanCurGameState();
        EnterLogoMovie();
        break;
    case kStateLogoMovie:
        if (m_pLogoMovie && !m_pLogoMovie->SkipForward()) {
            CleanCurGameState();
            // The state is set directly because the clean has already run. The next UpdateState
            // opens the main menu from LogoMovieEnd.
            m_nGameState = kStateLogoMovieEnd;
        }
        break;
    default:
        break;
    }
}

void CMainLogic::SkipLogoMovieChunk() {
    if (m_nGameState != kStateLogoMovie || !m_pLogoMovie)
        return;
    // Any answer other than 1 from NextChunk ends the movie as a click on its last part does.
    if (m_pLogoMovie->NextChunk() != 1) {
        CleanCurGameState();
        m_nGameState = kStateLogoMovieEnd;
    }
}

void CMainLogic::UpdateProfileTime(float dt) {
    if (!m_pProfile)
        return;
    // Update calls this on every frame with a profile, whatever the state, so time in menus counts
    // too. Every frame within the one-second window calls QueueAchievement, which refuses an
    // achievement already earned.
    m_pProfile->m_fPlayTime += dt;
    // The play time passes the five-hour mark within one second.
    if (m_pProfile->m_fPlayTime >= kFiveHours && m_pProfile->m_fPlayTime < kFiveHours + 1.0f)
        QueueAchievement(kAchievementFiveHours, 2.0f);
}
