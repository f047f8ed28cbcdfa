#pragma once
// The application object. So far it is the renderer's host: it names the
// folders the renderer loads from, sets the render states and the projection
// of the 1024 x 768 virtual screen after every device set-up, gives the
// start-up settings (from "settings.cfg" in the per-user folder when there is
// one) and the ids of its built-in cursors. The file layer's start-up and exit
// steps are here too.

#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "game/resource_user.h"
#include "game/windows/gui_wnd_game_border.h"
#include "game/windows/gui_wnd_main.h"
#include "level/user_handler.h"
#include "platform/window.h"
#include "render/render_callback.h"

namespace QX20 {
class CGBassSound;
class CGLevel;
class CGMovie;
class CGSndManager;
class CGUIManager3;
class CQXRenderer;
class CQXRFadePostEffect;
class CQXRTexture;
class CGBookProgress;
}

class CGStrategyGuideXML;
class CLangXmlParser;
class CUserProfile;

class CMainLogic : public QX20::IQXRenderCallback, public QX20::IUserHandler {
public:
    static constexpr int kVirtualWidth = 1024;
    static constexpr int kVirtualHeight = 768;
    // The command of the Alt+Enter accelerator.
    static constexpr WORD kCmdToggleFullScreen = 32771;

    // The close-request time starts at construction, so a quit without a
    // close request measures its clean-up from the start.
    CMainLogic();
    virtual ~CMainLogic();
    CMainLogic(const CMainLogic&) = delete;
    CMainLogic& operator=(const CMainLogic&) = delete;

    // Full paths: the data folder, the compiled-effect folder, the per-user folder.
    void SetFolders(const std::u16string& data, const std::u16string& effects, const std::u16string& user);
    void SetMainWindow(HWND hwnd) { m_hWnd = hwnd; }
    HWND GetMainWindow() const { return m_hWnd; }
    // The folder that holds the language folders, Extras and StrategyGuide.
    void SetProgramFolder(const std::u16string& folder) { m_strProgramFolder = folder; }
    // Not counted: the program creates the renderer after this object and releases it before.
    void SetRenderer(QX20::CQXRenderer* renderer) { m_pRenderer = renderer; }

    // Stores the language in the settings (written at once), switches the
    // search folders to the language's (its folder, its Extras, the program's
    // Extras, its strategy-guide folder and that one's screens), reloads the
    // GUI's string tables and the textures and sounds that came from a
    // language folder.
    void SetLanguage(const char16_t* folder);
    // The language folder to start in: `wanted` (the "LocalFolder" setting),
    // else the list's default language's. The folder becomes part of every
    // search path, so it must be one relative path component; a refused or
    // missing one gives the first usable language of the list instead, with
    // a log line (empty when the list has none).
    static std::u16string PickLanguageFolder(const char16_t* wanted, const CLangXmlParser* languages);
    // The start's language: "LocalFolder", else the list's default, as above.
    void SetStartLanguage();
    // Read by StartupInit from the program folder; null before.
    const CLangXmlParser* PeekLanguages() const { return m_pLanguages; }
    const std::u16string& GetLanguage() const { return m_strLanguage; }
    const std::u16string& GetLangExtrasFolder() const { return m_strLangExtrasFolder; }
    // The per-user folder (saved games, profiles, settings): the extras window
    // deletes bonus saves there and falls back to it for a wallpaper copy.
    const std::u16string& GetUserFolder() const { return m_strUserFolder; }

    // Scrambling and the extension fallback before any file is opened, then the
    // settings, between its log section's lines.
    bool StartupInit();
    // The game's frame set-up after start-up: projection, GUI screen, the
    // started flag. Its log section.
    bool OnGameStart();
    // After the main loop: the game lets go of what it started. Its log section.
    void OnGameExit();
    // Writes the settings, then lets go of the settings table and the file
    // layer's shared state. Its log section.
    void ExitCleanUp();
    // "settings.cfg" of the per-user folder into a new table; an empty table
    // (every key at its default) when there is no file: false then.
    bool LoadSettings();
    // "TotalPlayTime" stored, then the table written to the per-user folder.
    // False without a table or a folder, or when the file cannot be written.
    bool SaveSettings();
    QX20::CStrLocTable* GetSettings() const { return m_pSettings; }

    // Alt+Enter: windowed to full screen or back; back only when the desktop
    // is larger than the virtual screen, else the message box says so
    // ("msgLowResError"). The mode is stored as "WindowedScreenMode" (written
    // with the next save). False without a renderer, when refused, or when the
    // renderer could not switch.
    bool ToggleFullScreen();
    // The desktop is wider than 1024 and higher than 768.
    bool CanRunWindowed() const;
    // The GUI manager hears the renderer's resource events first (not held:
    // the program lets go of it before this object; null forgets it).
    void SetGUIManager(QX20::CGUIManager3* manager) { m_pGUIManager = manager; }
    // Told of every resource event from now on (not held); a user leaves
    // before it goes. Users hear the events in the order they came.
    void AddResourceUser(IResourceUser* user);
    void RemoveResourceUser(IResourceUser* user);

    // One frame: the renderer, the GUI manager and, while the screen is faded,
    // the fade move on by `dt` seconds. Answers 0.
    virtual int Update(float dt);
    // Only with a renderer, started and active: black, the GUI, its top layer,
    // the fade above everything, then the present.
    virtual void Draw();
    // Creates the sound manager and starts the output from the audio folder.
    // When the output cannot start the game goes on silent with the same
    // manager (its volumes and aliases set as usual) and `m_blNoSoundCard`
    // set. The volumes come from "SoundMusic" and "SoundFX". The manager, not held.
    QX20::CGSndManager* StartSound(HWND window, const std::u16string& audioFolder);
    QX20::CGSndManager* PeekSoundManager() const { return m_pSndManager; }

    // Quitting: the screen fades to black in nested frames (the window may be
    // inactive: the closing flag keeps the updates going), stays black, and
    // the quit message is posted with the quit flag set.
    void Quit();
    // A fade in from black or out to black in nested frames, GUI input off
    // meanwhile; nothing without a fade.
    void RunScreenFade(bool fadeIn, bool restartTimer);
    // The message box over everything (window flags as given): the pressed
    // button (1 OK, 2 Yes, 4 No, 8 Escape), 0 without a text key, a GUI
    // manager or the layout.
    virtual int MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags);
    // Activation: the sounds pause or resume on a change; the frame timer
    // starts counting from now in any case, so the inactive time is no tick.
    void OnActivateApp(bool active);
    // Counted; null removes it. While `m_blScreenFaded` it is updated and drawn.
    void SetFade(QX20::CQXRFadePostEffect* fade);
    QX20::CQXRFadePostEffect* PeekFade() const { return m_pFade; }

    // IQXRenderCallback
    void SetEffectFolder(bool windowed) override;
    void SetDataFolder() override;
    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnDeviceReady(QX20::CQXRenderer* renderer) override;
    void GetRenderSettings(QX20::CQXRenderer* renderer, QX20::CQXRInitParams* params) override;
    int GetCursorResourceID(const char16_t* name, const char16_t* fileText) override;

    // The current player profile (owned), null when none.
    CUserProfile* PeekProfile() const { return m_pProfile; }
    // Takes the profile (owned; null: none) and destroys the old one, without
    // the settings write of SetCurrentProfile: tests give the windows a
    // player this way.
    void AdoptProfile(CUserProfile* profile);
    QX20::CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    QX20::CGUIManager3* PeekGUIManager() const { return m_pGUIManager; }
    QX20::CGLevel* PeekLevel() const { return m_pLevel; }

    // ---- game states, frame and input routing (defined with the states)
    void SetGameState(int state);
    void CleanCurGameState();
    // The level state's part of both: leaving it lets go of the level and the
    // in-game window; each of its frames runs the completion countdown, the
    // misclick count, the autosaves and the achievement queue.
    void CleanLevelState();
    void UpdateLevelFrame(float dt);
    // The end of every update: the scenario step, when one is due.
    void RunDueStep();
    bool OnKeyDown(WPARAM key, WORD low, WORD high);
    bool OnChar(WPARAM ch, WORD low, WORD high);
    bool OnMouseMove(int x, int y, WPARAM keys);
    bool OnLButtonDown(int x, int y, WPARAM keys);
    bool OnLButtonUp(int x, int y, WPARAM keys);
    bool OnRButtonDown(int x, int y, WPARAM keys);
    bool OnRButtonUp(int x, int y, WPARAM keys);

    // ---- services
    void ResetGUIScreenRect();
    bool OnGetMinMaxInfo(qxplat::MINMAXINFO* info);
    void StartMenuMusic(bool noFadeIn);
    bool PlayInterfaceSound(int index);
    void FadeOutMusic();
    // The damaged flag: the named player's profile could not be read.
    bool ChooseProfile(bool withWindow);
    // Takes the profile (owned; null: none) and stores its name as "CurUserProfile".
    void SetCurrentProfile(CUserProfile* profile);

    // ---- scenario and levels
    int GetStepCommand();
    const char16_t* GetStepData();
    int GetStepDataInt();
    int GetStepMaxBook();
    int RaiseBookPageLimit(int n);
    bool SetBookPages(const QX20::CGBookProgress& book);
    int NextScenarioStep();
    void RunScenarioStep();
    bool StartLevel(bool openLevelFile, const char16_t* levelFile);
    bool OnLevelComplete(float delay);
    bool IsLevelEnding() const;
    bool UserSaveCurLevel(bool showSavingWindow);
    void RunMovieWindow(const char16_t* movieFile);

    // ---- achievements and misclicks
    bool QueueAchievement(int32_t mask, float delay);
    void UpdateAchievements(bool flush, float dt);
    bool IsAchievementScene();
    bool UseHint();
    void StartMisclickPenalty(float x, float y);
    void EndMisclickPenalty();

    // IUserHandler: the current level's reports.
    void HandleEvent(QX20::CGEvent* event) override;
    void OnHintInsideObject(QX20::CGLevelObject* object, bool autoHint) override;
    void OnMouseClick(uint32_t result, float x, float y, uint32_t keyFlags) override;
    void OnPredicateExecuted(QX20::CGLogicPredicate* rule) override;

    // The main menu and in-game frame windows' handlers.
    CGUIWndMain m_wndMain;
    CGUIWndGameBorder m_wndBorder;

    // The loops' view of the game (frame_loop.h) and the close request's time.
    bool m_blAppActive = false;
    bool m_blStarted = false;
    bool m_blQuit = false;      // ends every frame loop
    bool m_blClosing = false;   // quitting has begun: updates go on while inactive
    bool m_blTearDown = false;  // input and painting are ignored
    bool m_blGUIInput = true;   // false while a screen fade runs
    bool m_blScreenFaded = false;
    float m_fTotalPlayTime = 0.0f;
    float m_fAutosaveTimer = kAutosaveInterval;
    double m_dTimeStamp = 0.0;
    bool m_blNoSoundCard = false;  // reported once by the main menu

    static constexpr float kAutosaveInterval = 2100.0f;
    static constexpr int kInterfaceSoundCount = 7;

    // The game's state; the windows and the frame read these.
    float m_fDesktopWidth = 0.0f;
    float m_fDesktopHeight = 0.0f;
    int m_nGameState = 0;
    CGStrategyGuideXML* m_pStrategyGuide = nullptr;      // counted, loaded on first use
    QX20::CStrLocTable* m_pAchievementScenes = nullptr;  // counted, "Achievements.loc"
    int m_nMusicState = 1;  // 0 the menu music plays, 1 not started yet, 2 stopped
    QX20::CGBassSound* m_pMusic = nullptr;  // counted
    QX20::CGBassSound* m_arrInterfaceSounds[kInterfaceSoundCount] = {};  // counted
    bool m_blLevelLoading = false;
    bool m_blLevelSaving = false;
    QX20::CGLevel* m_pLevel = nullptr;  // counted
    float m_fLevelCompleteTimer = -1.0f;
    QX20::CStrLocTable* m_pScript = nullptr;  // counted, "script.map"
    bool m_blStepDue = false;
    QX20::CGMovie* m_pLogoMovie = nullptr;  // counted
    float m_fHoldTime = 0.0f;
    QX20::CQXRTexture* m_pSplashTexture = nullptr;  // counted
    float m_fSplashU = 1.0f;
    float m_fSplashV = 1.0f;
    unsigned m_nMisclicks = 0;
    float m_fMisclickTimer = 0.0f;
    bool m_blPenalty = false;
    int m_nLogoSkipFrames = 0;

private:
    HWND m_hWnd = nullptr;
    QX20::CQXRFadePostEffect* m_pFade = nullptr;
    CLangXmlParser* m_pLanguages = nullptr;
    CUserProfile* m_pProfile = nullptr;
    QX20::CGSndManager* m_pSndManager = nullptr;
    QX20::CQXRenderer* m_pRenderer = nullptr;
    QX20::CGUIManager3* m_pGUIManager = nullptr;
    std::u16string m_strProgramFolder;
    std::u16string m_strLanguage;
    std::u16string m_strLangExtrasFolder;
    std::u16string m_strDataFolder;
    std::u16string m_strEffectFolder;
    std::u16string m_strUserFolder;
    QX20::CStrLocTable* m_pSettings = nullptr;
    std::vector<IResourceUser*> m_arrResourceUsers;
};
