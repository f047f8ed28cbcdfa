#pragma once
// The application object: it starts the engine services in a fixed order
// (the file layer, the settings, the languages, the renderer it hosts, the
// sound, the GUI manager, the fade) and releases them in the reverse order,
// runs the game states, routes the input, and offers its services (settings,
// language, display mode, sounds, profile choice) to the windows.

#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "effects/anti_click.h"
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
class CGUIWndMessageBox;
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
    // The sound files' folder; without one, the program folder's "Common/audio".
    void SetAudioFolder(const std::u16string& folder) { m_strAudioFolder = folder; }
    const std::u16string& GetUserFolder() const { return m_strUserFolder; }
    const std::u16string& GetProgramFolder() const { return m_strProgramFolder; }
    void SetMainWindow(HWND hwnd) { m_hWnd = hwnd; }
    HWND GetMainWindow() const { return m_hWnd; }
    // The folder that holds the language folders, Extras and StrategyGuide.
    void SetProgramFolder(const std::u16string& folder) { m_strProgramFolder = folder; }
    // Counted: replaces the renderer StartupInit created (tests host their own).
    void SetRenderer(QX20::CQXRenderer* renderer);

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

    // The whole start-up, between its log section's lines: registrations,
    // the file layer, the settings, the languages, then the renderer on the
    // window (its failure logged: false, nothing more starts), the cursors,
    // the sound from the audio folder (a failed start goes on silent), the
    // GUI manager, the language, the frame counter's font, the window title,
    // the fade, the profile folder and the achievement scenes.
    bool StartupInit(void* instance, HWND window);
    // The start-up without a window, for hosts that make their own renderer:
    // the registrations, the file layer, the settings and the languages.
    bool StartupInit();
    // The game's set-up after start-up: projection, GUI screen, the menu
    // music and interface sounds, the misclick effect, "script.map", state 1.
    // Its log section; the started flag at its end.
    bool OnGameStart();
    // After the main loop: the states, the windows, the logo movie, the
    // level, the profile, the scenario table and the sounds go. Its log section.
    void OnGameExit();
    // After OnGameExit: the misclick effect, the fade, the settings (written
    // first), the GUI manager, the renderer, the sound manager, the languages
    // and the file layer's shared state go. Its log section.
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
    // Counted; replaces (and cleans up) the one StartupInit created. The GUI
    // manager hears the renderer's resource events first and takes the input.
    void SetGUIManager(QX20::CGUIManager3* manager);
    // Told of every resource event from now on (not held); a user leaves
    // before it goes. Users hear the events in the order they came.
    void AddResourceUser(IResourceUser* user);
    void RemoveResourceUser(IResourceUser* user);

    // One frame: the renderer, the GUI manager and, while the screen is faded,
    // the fade move on by `dt` seconds; then the state's work. Answers 0.
    virtual int Update(float dt);
    // Only with a renderer, started and active: black, the state's picture or
    // movie, the GUI, the misclick effect, the GUI's top layer, the fade above
    // everything, then the present.
    virtual void Draw();
    // Frames presented so far (developer runs of a number of frames count them).
    long m_nFramesPresented = 0;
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
    // The game states (m_nGameState; 0 before the first and after the exit).
    static constexpr int kStateSplashFadeIn = 1;
    static constexpr int kStateSplash = 2;
    static constexpr int kStateSplashFadeOut = 3;
    static constexpr int kStateLogoFadeIn = 4;
    static constexpr int kStateLogo = 5;
    static constexpr int kStateLogoFadeOut = 6;
    static constexpr int kStateLogoMovie = 7;
    static constexpr int kStateLogoMovieEnd = 8;  // the main menu opens at the next update
    static constexpr int kStateMainMenu = 9;
    static constexpr int kStateMainMenuEnter = 10;  // while the menu fades in
    static constexpr int kStateCampaignStart = 11;
    static constexpr int kStateLevel = 12;
    static constexpr int kStateScenarioMovie = 13;
    static constexpr int kStateStoryBook = 14;
    // The campaigns' level files, compared by exact name: the main campaign's
    // counters follow the first, the bonus campaign's and its completion
    // achievements the second.
    static constexpr const char16_t* kMainCampaignLevel = u"Level0_Prague.dat";
    static constexpr const char16_t* kBonusCampaignLevel = u"Level1_QZ.dat";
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
    // F12: "screenshot" + time suffix + ".bmp" in the per-user folder.
    bool SaveScreenshot();
    // A client point on the 1024 x 768 virtual screen through the renderer's viewport.
    void ClientToVirtual(int x, int y, float* vx, float* vy) const;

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
    // The level state's first step each frame: the penalty's effect moves on
    // and the penalty ends when the effect reports its end.
    void UpdateMisclickPenalty(float dt);

    // IUserHandler: the current level's reports.
    void HandleEvent(QX20::CGEvent* event) override;
    void OnHintInsideObject(QX20::CGLevelObject* object, bool autoHint) override;
    void OnMouseClick(uint32_t result, float x, float y, uint32_t keyFlags) override;
    void OnPredicateExecuted(QX20::CGLogicPredicate* rule) override;

    // The main menu and in-game frame windows' handlers.
    CGUIWndMain m_wndMain;
    CGUIWndGameBorder m_wndBorder;
    // The misclick penalty's effect, loaded by OnGameStart.
    CAntiClickeffect m_clickEffect;

    // The loops' view of the game (frame_loop.h) and the close request's time.
    bool m_blAppActive = false;
    bool m_blStarted = false;
    bool m_blQuit = false;      // ends every frame loop
    bool m_blClosing = false;   // quitting has begun: updates go on while inactive
    bool m_blTearDown = false;  // input and painting are ignored
    bool m_blGUIInput = true;   // false while a screen fade runs
    bool m_blScreenFaded = false;
    // A left click made while the screen fades in: the picture is already in
    // sight, so the click is kept and handed to the GUI once the fade is over.
    struct SHeldClick {
        bool pressed = false;
        bool released = false;
        int x = 0, y = 0;
        WPARAM keys = 0;
        int upX = 0, upY = 0;
    };
    bool m_blFadingIn = false;
    SHeldClick m_heldClick;
    // A key pressed while the screen fades in (Escape on a window that has
    // come into sight): kept, as the click is, and handed over after the fade.
    struct SHeldKey {
        bool pressed = false;
        WPARAM key = 0;
        WORD low = 0, high = 0;
    };
    SHeldKey m_heldKey;
    float m_fTotalPlayTime = 0.0f;
    float m_fAutosaveTimer = kAutosaveInterval;
    double m_dTimeStamp = 0.0;
    bool m_blNoSoundCard = false;  // reported once by the main menu
    // The message box that MessageBox runs now (the innermost), for Return.
    CGUIWndMessageBox* m_pShownBox = nullptr;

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
    // The start-up steps before the window's services.
    bool StartupFiles();
    // The states' work of a frame, their pictures and movie, and the skips.
    void UpdateProfileTime(float dt);
    void UpdateState(float dt);
    void DrawState();
    void SkipOpeningOnClick();
    void SkipLogoMovieChunk();
    bool IsFadeIdle() const;
    bool LoadStatePicture(const char16_t* name);
    void StartStateFade(bool fromBlack);
    void EnterLogoMovie();
    void EnterMainMenu(bool fadeIn);
    bool AcceptsMouse() const;
    void DeliverHeldClick();
    // The window that takes the mouse still scales in: its buttons are not yet
    // where they come to rest, so a click is held until it stands.
    bool ActiveWindowZoomsIn() const;
    void DeliverHeldKey();
    // A key to the windows: Return answers a box that offers OK, as a click on
    // it would; anything else goes to the GUI manager.
    bool SendKeyToGUI(WPARAM key, WORD low, WORD high);

    HWND m_hWnd = nullptr;
    QX20::CQXRFadePostEffect* m_pFade = nullptr;
    CLangXmlParser* m_pLanguages = nullptr;
    CUserProfile* m_pProfile = nullptr;
    QX20::CGSndManager* m_pSndManager = nullptr;
    QX20::CQXRenderer* m_pRenderer = nullptr;      // counted
    QX20::CGUIManager3* m_pGUIManager = nullptr;   // counted
    bool m_blOwnsGUIManager = false;  // created by StartupInit: cleaned up here
    void* m_hInstance = nullptr;
    std::u16string m_strAudioFolder;
    std::u16string m_strProgramFolder;
    std::u16string m_strLanguage;
    std::u16string m_strLangExtrasFolder;
    std::u16string m_strDataFolder;
    std::u16string m_strEffectFolder;
    std::u16string m_strUserFolder;
    QX20::CStrLocTable* m_pSettings = nullptr;
    std::vector<IResourceUser*> m_arrResourceUsers;
};
