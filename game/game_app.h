#pragma once
// The application as the game's windows see it: the game states, the
// interface sounds, and the named operations a window asks of the
// application. A window is handed this interface when it is made and never
// reaches the application object itself. Every operation has a neutral
// answer here (nothing done, nothing there) for an application that does not
// offer it; a window made without an application does nothing at all.

#include <cstdint>
#include <string>

namespace QX20 {
class CGBookProgress;
class CGLevel;
class CGUIManager3;
}

class CGStrategyGuideXML;
class CLangXmlParser;
class CUserProfile;

// The game states (the application's `m_nGameState`; 0 before the first and after the exit).
enum c_nGameState : int {
    c_nGameState_None = 0,
    c_nGameState_SplashFadeIn = 1,
    c_nGameState_Splash = 2,
    c_nGameState_SplashFadeOut = 3,
    c_nGameState_LogoFadeIn = 4,
    c_nGameState_Logo = 5,
    c_nGameState_LogoFadeOut = 6,
    c_nGameState_LogoMovie = 7,
    c_nGameState_LogoMovieEnd = 8,   // the main menu opens at the next update
    c_nGameState_MainMenu = 9,
    c_nGameState_MainMenuEnter = 10,  // while the menu fades in
    c_nGameState_CampaignStart = 11,
    c_nGameState_Level = 12,
    c_nGameState_ScenarioMovie = 13,
    c_nGameState_StoryBook = 14,
};

class IGameApp {
public:
    // The interface sounds by index, each with its sound file below.
    enum EInterfaceSound : int {
        kSoundCursorDestroy = 0,
        kSoundCursorAppear = 1,
        kSoundGetAchievement = 2,
        kSoundOpenBook = 3,
        kSoundCloseBook = 4,
        kSoundHintFail = 5,
        kSoundClosedDoorChain = 6,
        kInterfaceSoundCount = 7,
    };
    static constexpr const char16_t* kInterfaceSoundFiles[kInterfaceSoundCount] = {
        u"Interface\\cursor_destroy", u"Interface\\cursor_appear", u"Sound\\GetAchievement",
        u"Interface\\open_book",      u"Interface\\close_book",    u"Interface\\hint_fail",
        u"Sound\\closed_door_chain.ogg",
    };

    // ---- what a window reads
    virtual QX20::CGUIManager3* PeekGUIManager() const { return nullptr; }
    virtual CUserProfile* PeekProfile() const { return nullptr; }
    // The level in play, null outside a level.
    virtual QX20::CGLevel* PeekLevel() const { return nullptr; }
    virtual int GetGameState() const { return c_nGameState_None; }
    virtual const CLangXmlParser* PeekLanguages() const { return nullptr; }
    virtual const std::u16string& GetLanguage() const { return NoText(); }
    virtual const std::u16string& GetLangExtrasFolder() const { return NoText(); }
    virtual const std::u16string& GetUserFolder() const { return NoText(); }
    // The primary screen's size in pixels, as read at start-up.
    virtual void GetDesktopSize(float* width, float* height) const {
        *width = 0.0f;
        *height = 0.0f;
    }
    // The quit flag: every frame loop ends.
    virtual bool IsQuitting() const { return true; }
    virtual bool IsLevelEnding() const { return false; }
    // Loaded on first use (a guide that fails to load stays, empty).
    virtual CGStrategyGuideXML* GetStrategyGuide() { return nullptr; }
    // Without loading it.
    virtual CGStrategyGuideXML* PeekStrategyGuide() const { return nullptr; }
    // The failed sound start, reported once: true the first time it is asked.
    virtual bool TakeNoSoundCardReport() { return false; }
    // The per-user folder that cannot be made or entered, reported once.
    virtual bool TakeNoUserFolderReport() { return false; }
    // The name under which an unreadable "settings.cfg" was kept, reported
    // once: empty when there is nothing to report.
    virtual std::u16string TakeUnreadSettingsReport() { return {}; }
    // A "settings.cfg" that is there but could not be opened or read, and is
    // left as it is in this run, reported once.
    virtual bool TakeRefusedSettingsReport() { return false; }
    // A failed write of the player's files not yet said (one at the start,
    // say), taken by the main menu to say it among the start's reports.
    virtual bool TakeWriteFailedReport() { return false; }

    // ---- the screen, the sounds and the settings
    virtual void SetDataFolder() {}
    // The message box over everything: the pressed button, 0 when none ran.
    virtual int MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags) {
        (void)textKey, (void)captionKey, (void)buttons, (void)wndFlags;
        return 0;
    }
    virtual bool PlayInterfaceSound(int index) {
        (void)index;
        return false;
    }
    virtual void RunScreenFade(bool fadeIn, bool restartTimer) { (void)fadeIn, (void)restartTimer; }
    // The screen fades to black and stays so: the caller fades back in over what comes next.
    virtual void FadeOutAndStayBlack() {}
    // One frame drawn with the screen unfaded (a loading screen comes into sight).
    virtual void DrawUnfaded() {}
    // One frame drawn as it stands.
    virtual void Draw() {}
    virtual void StartMenuMusic(bool noFadeIn) { (void)noFadeIn; }
    virtual void FadeOutMusic() {}
    virtual bool OnMouseMove(int x, int y, uintptr_t keys) {
        (void)x, (void)y, (void)keys;
        return false;
    }
    virtual void SetLanguage(const char16_t* folder) { (void)folder; }
    // The options window's settings, each stored in the settings and saved:
    // the music and effects volumes (false without a sound manager) ...
    virtual bool GetSoundVolumes(float* music, float* effects) const {
        (void)music, (void)effects;
        return false;
    }
    virtual bool SetSoundVolume(bool music, float volume) {
        (void)music, (void)volume;
        return false;
    }
    // ... and the renderer's modes (false without a renderer).
    virtual bool GetDisplayModes(bool* windowed, bool* wideScreen, bool* customCursor) const {
        (void)windowed, (void)wideScreen, (void)customCursor;
        return false;
    }
    // The desktop is larger than the virtual screen.
    virtual bool CanRunWindowed() const { return false; }
    // Full screen, or windowed where the desktop allows it (else the message
    // box says so, with the given window flags).
    virtual void SwitchDisplayMode(bool windowed, int32_t refusalBoxFlags) { (void)windowed, (void)refusalBoxFlags; }
    virtual void SetWideScreenCorrection(bool on) { (void)on; }
    virtual void SetCustomCursor(bool on) { (void)on; }

    // ---- the player
    // The damaged flag: the named player's profile could not be read.
    virtual bool ChooseProfile(bool withWindow) {
        (void)withWindow;
        return false;
    }
    // After a damaged answer of ChooseProfile: no player's file holds the
    // name the settings gave, and every one of them reads, so the fault lies
    // with the settings, not with a player's file.
    virtual bool IsLastPlayerUnknown() const { return false; }
    // The current player's file written whole: false without a player or
    // when the write failed, which the player is told of once until a write
    // succeeds again.
    virtual bool SaveProfile() { return false; }
    // Before another player, or none, takes over: the current player's file
    // is written. When that fails the player is asked whether to stay with
    // that player, whose progress stays in memory for the next write that
    // works (the default answer), or to switch and lose what was not saved.
    // True: the switch goes on; false: the player stays.
    virtual bool LeaveCurrentProfile() { return true; }
    // Takes the profile (owned; null: none) and stores its player in the
    // settings, written at once. The player who goes is left first
    // (LeaveCurrentProfile): when the player stays, the profile given is
    // freed and the answer is false. The current profile given again is
    // stored and written again, nothing more.
    virtual bool SetCurrentProfile(CUserProfile* profile) {
        (void)profile;
        return false;
    }
    // SetCurrentProfile for a caller that has left the player who goes
    // itself (LeaveCurrentProfile answered true): nothing of that player is
    // written again nor asked.
    virtual void TakeProfile(CUserProfile* profile) { (void)profile; }
    // The current player's file is deleted: no player is current, and nothing is written.
    virtual void ForgetCurrentProfile() {}
    virtual bool QueueAchievement(int32_t mask, float delay) {
        (void)mask, (void)delay;
        return false;
    }
    virtual bool SetBookPages(const QX20::CGBookProgress& book) {
        (void)book;
        return false;
    }
    virtual bool UseHint() { return false; }

    // ---- the game's flow
    // The main menu's play and bonus commands: the campaign runs its steps from the next update.
    virtual void StartCampaign(bool bonus) { (void)bonus; }
    // The pause window's way out of a level: saved, faded out, the main menu
    // fading in; a save that fails keeps the player in the level.
    virtual void LeaveLevelToMenu() {}
    // The text key of the question before leaving a level: it says whether
    // the level is saved, and whether the last try to save failed.
    virtual const char16_t* LeaveLevelQuestion() const { return u"msgQuitLevel"; }
    // The text key of what the question adds about the saved game that
    // leaving replaces (one that could not be opened), or null.
    virtual const char16_t* LeaveLevelNote() const { return nullptr; }
    virtual bool UserSaveCurLevel(bool showSavingWindow) {
        (void)showSavingWindow;
        return false;
    }
    // Closing the program during a level: logged, the level saved with the saving window, then Quit.
    virtual void ExitFromLevel() {}
    virtual void Quit() {}

protected:
    IGameApp() = default;
    ~IGameApp() = default;
    IGameApp(const IGameApp&) = default;
    IGameApp& operator=(const IGameApp&) = default;

private:
    static const std::u16string& NoText() {
        static const std::u16string empty;
        return empty;
    }
};

