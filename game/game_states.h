#pragma once
// The game states of the application object (c_nGameState, game_app.h) and
// every change of state: this layer alone writes `m_nGameState`, through the
// transitions named here. It also runs the opening (the splash and logo
// pictures with their fades and holds, the logo movie and their skipping)
// and holds the main menu window.

#include "game/player_progress.h"
#include "game/windows/gui_wnd_main.h"

namespace QX20 {
class CGMovie;
class CQXRTexture;
}

class CGameStates : public CPlayerProgress {
public:
    int GetGameState() const override { return m_nGameState; }
    // Leaves the current state and enters another; nothing when it is the current one.
    void SetGameState(int state);
    void CleanCurGameState();
    // The level state's part of the clean-up: the level and the in-game window go.
    void CleanLevelState();

    // ---- named transitions
    // The main menu's play and bonus commands: a step is due, the campaign
    // state starts.
    void StartCampaign(bool bonus) override;
    // The end of the main campaign chose the bonus one: a step is due.
    void EnterCampaignStart();
    // A level opens: the state before it is cleaned up.
    void EnterLevelState();
    // The scenario's movie and story book run in states of their own.
    void EnterScenarioMovieState();
    void EnterStoryBookState();
    // Back to the main menu from a step, unless it is open already; with the
    // fade-in the menu opens in its entering state.
    void ReturnToMainMenu(bool fadeIn);
    // The pause window's way out of a level: saved, faded out, the main menu
    // fading in. A save that fails keeps the player in the level once, so that
    // room can be made; the next leave goes even when its save fails too.
    void LeaveLevelToMenu() override;
    const char16_t* LeaveLevelQuestion() const override;
    const char16_t* LeaveLevelNote() const override;
    // Before the first state and after the exit.
    void ResetGameState() { m_nGameState = c_nGameState_None; }

    // The main menu window.
    CGUIWndMain m_wndMain;
    // The game's state (c_nGameState); the windows and the frame read it.
    int m_nGameState = c_nGameState_None;
    // The scenario runs its step at the end of the next update.
    bool m_blStepDue = false;
    QX20::CGMovie* m_pLogoMovie = nullptr;  // counted
    float m_fHoldTime = 0.0f;
    QX20::CQXRTexture* m_pSplashTexture = nullptr;  // counted
    float m_fSplashU = 1.0f;
    float m_fSplashV = 1.0f;
    int m_nLogoSkipFrames = 0;

protected:
    CGameStates();

    // The opening's part of a frame: the pictures' fades and holds, the
    // logo movie, the opening of the main menu, the scenario movie's time.
    void UpdateOpening(float dt);
    void DrawState();
    void SkipOpeningOnClick();
    void SkipLogoMovieChunk();
    void OnProfileChanged() override;

private:
    bool IsFadeIdle() const;
    bool LoadStatePicture(const char16_t* name);
    void StartStateFade(bool fromBlack);
    void EnterLogoMovie();
    void EnterMainMenu(bool fadeIn);
    // The logo movie ran out or was skipped: the menu opens at the next update.
    void EndLogoMovie();
};
