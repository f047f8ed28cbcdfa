#pragma once
// The application's services, the lowest layer of the application object:
// the folders, the settings, the languages, the renderer it hosts (its side
// of the renderer's host interface), the sound with the menu music and the
// interface sounds, the GUI manager, the screen fade, the message box, the
// display mode, activation and quitting. The game's flow and the player's
// progress build on it (main_logic.h).

#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/resource_user.h"
#include "platform/window.h"
#include "render/render_callback.h"

namespace QX20 {
class CGBassSound;
class CGSndManager;
class CGUIManager3;
class CQXRenderer;
class CQXRFadePostEffect;
}

class CGUIWndMessageBox;

class CAppServices : public CFrameLoopClient, public QX20::IQXRenderCallback, public IGameApp {
public:
    static constexpr int kVirtualWidth = 1024;
    static constexpr int kVirtualHeight = 768;
    // The command of the Alt+Enter accelerator.
    static constexpr WORD kCmdToggleFullScreen = 32771;

    ~CAppServices() override;
    // Both the loops and the windows ask for a frame: the application object draws it.
    void Draw() override {}

    // Full paths: the data folder, the compiled-effect folder, the per-user folder.
    void SetFolders(const std::u16string& data, const std::u16string& effects, const std::u16string& user);
    // The sound files' folder; without one, the program folder's "Common/audio".
    void SetAudioFolder(const std::u16string& folder) { m_strAudioFolder = folder; }
    const std::u16string& GetUserFolder() const override { return m_strUserFolder; }
    const std::u16string& GetProgramFolder() const { return m_strProgramFolder; }
    // The folder that holds the language folders, Extras and StrategyGuide.
    void SetProgramFolder(const std::u16string& folder) { m_strProgramFolder = folder; }
    // Counted: replaces the renderer StartupInit created (tests host their own).
    void SetRenderer(QX20::CQXRenderer* renderer);

    // Stores the language in the settings (written at once), switches the
    // search folders to the language's (its folder, its Extras, the program's
    // Extras, its strategy-guide folder and that one's screens), reloads the
    // GUI's string tables and the textures and sounds that came from a
    // language folder.
    void SetLanguage(const char16_t* folder) override;
    // The language folder to start in: `wanted` (the "LocalFolder" setting),
    // else the list's default language's. The folder becomes part of every
    // search path, so it must be one relative path component; a refused or
    // missing one gives the first usable language of the list instead, with
    // a log line (empty when the list has none).
    static std::u16string PickLanguageFolder(const char16_t* wanted, const CLangXmlParser* languages);
    // The start's language: "LocalFolder", else the list's default, as above.
    void SetStartLanguage();
    // Read by StartupInit from the program folder; null before.
    const CLangXmlParser* PeekLanguages() const override { return m_pLanguages; }
    const std::u16string& GetLanguage() const override { return m_strLanguage; }
    const std::u16string& GetLangExtrasFolder() const override { return m_strLangExtrasFolder; }

    // "settings.cfg" of the per-user folder into a new table; an empty table
    // (every key at its default) when there is no file: false then. A file of
    // some bytes from which no pair reads (one saved by hand in an encoding
    // without a mark, say) is false too: it is logged and kept beside under a
    // free name ("settings.cfg.unread", else with "_" and a number), so the
    // first save does not replace the player's edits, and the main menu says so.
    // A file that is there but does not open or read just now (its rights, a
    // device error, a link to a drive not mounted) is false and held: not
    // saved over in this run, logged, and said once by the main menu.
    bool LoadSettings();
    // "TotalPlayTime" stored, then the table written to the per-user folder.
    // False without a table or a folder, or when the file cannot be written
    // (said on screen as any failed write of the player's files is).
    bool SaveSettings();
    QX20::CStrLocTable* GetSettings() const { return m_pSettings; }

    // Alt+Enter: windowed to full screen or back; back only when the desktop
    // is larger than the virtual screen, else the message box says so
    // ("msgLowResError"). The mode is stored as "WindowedScreenMode" (written
    // with the next save). False without a renderer, when refused, or when the
    // renderer could not switch.
    bool ToggleFullScreen();
    // The desktop is wider than 1024 and higher than 768.
    bool CanRunWindowed() const override;
    // Counted; replaces (and cleans up) the one StartupInit created. The GUI
    // manager hears the renderer's resource events first and takes the input.
    void SetGUIManager(QX20::CGUIManager3* manager);
    // Told of every resource event from now on (not held); a user leaves
    // before it goes. Users hear the events in the order they came.
    void AddResourceUser(IResourceUser* user);
    void RemoveResourceUser(IResourceUser* user);

    // Creates the sound manager and starts the output from the audio folder.
    // When the output cannot start the game goes on silent with the same
    // manager (its volumes and aliases set as usual) and `m_blNoSoundCard`
    // set. The volumes come from "SoundMusic" and "SoundFX". The manager, not held.
    QX20::CGSndManager* StartSound(HWND window, const std::u16string& audioFolder);
    QX20::CGSndManager* PeekSoundManager() const { return m_pSndManager; }

    // Quitting: a report still due is said first while the screen shows;
    // then the screen fades to black in nested frames (the window may be
    // inactive: the closing flag keeps the updates going), stays black, and
    // the quit message is posted with the quit flag set.
    void Quit() override;
    // A fade in from black or out to black in nested frames, GUI input off
    // meanwhile; nothing without a fade.
    void RunScreenFade(bool fadeIn, bool restartTimer) override;
    void FadeOutAndStayBlack() override;
    // The message box over everything (window flags as given): the pressed
    // button (1 OK, 2 Yes, 4 No, 8 Escape), 0 without a text key, a GUI
    // manager or the layout.
    int MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags) override;
    // Activation: the sounds pause or resume on a change; the frame timer
    // starts counting from now in any case, so the inactive time is no tick.
    void OnActivateApp(bool active);
    // Counted; null removes it. While `m_blScreenFaded` it is updated and drawn.
    void SetFade(QX20::CQXRFadePostEffect* fade);
    QX20::CQXRFadePostEffect* PeekFade() const { return m_pFade; }

    // IQXRenderCallback
    void SetEffectFolder(bool windowed) override;
    void SetDataFolder() override;
    // The GUI manager, then the game's own resources, then the resource users.
    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnDeviceReady(QX20::CQXRenderer* renderer) override;
    void GetRenderSettings(QX20::CQXRenderer* renderer, QX20::CQXRInitParams* params) override;
    int GetCursorResourceID(const char16_t* name, const char16_t* fileText) override;

    QX20::CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    QX20::CGUIManager3* PeekGUIManager() const override { return m_pGUIManager; }

    void ResetGUIScreenRect();
    bool OnGetMinMaxInfo(qxplat::MINMAXINFO* info);
    void StartMenuMusic(bool noFadeIn) override;
    bool PlayInterfaceSound(int index) override;
    void FadeOutMusic() override;

    // The options window's settings.
    bool GetSoundVolumes(float* music, float* effects) const override;
    bool SetSoundVolume(bool music, float volume) override;
    bool GetDisplayModes(bool* windowed, bool* wideScreen, bool* customCursor) const override;
    void SwitchDisplayMode(bool windowed, int32_t refusalBoxFlags) override;
    void SetWideScreenCorrection(bool on) override;
    void SetCustomCursor(bool on) override;

    void GetDesktopSize(float* width, float* height) const override;
    bool IsQuitting() const override { return m_blQuit; }
    bool TakeNoSoundCardReport() override;
    bool TakeNoUserFolderReport() override;
    std::u16string TakeUnreadSettingsReport() override;
    bool TakeRefusedSettingsReport() override;

    // The player's files whose failed writes are told. All of them share one
    // report: the first failure is logged and becomes due to be said, and
    // every further failure is logged and says nothing more until a write of
    // any of them has worked; then the next failure is said again.
    enum EUserFile : int { kUserFileProfile = 0, kUserFileSettings = 1, kUserFileLevelSave = 2, kUserFileKinds = 3 };
    // The outcome of a write of a player's file. A success also drops a
    // report not yet said once no file's last write failed. Without a
    // per-user folder nothing is logged nor said: the player knows already.
    void NoteUserFileWrite(EUserFile kind, bool written, const char16_t* name);
    // The current player's file is another player's from now on: a failure
    // said of the player who went says nothing of the new one's.
    void RestartProfileWriteReport();
    // The last write of a player's file failed (the Leave question says so).
    bool LastUserFileWriteFailed() const { return m_blLastWriteFailed; }
    // The due report of a failed write, said where the player sees it and
    // nothing moves on behind it (CanSayWriteReport); kept due otherwise.
    // A close held for it (HoldCloseForReport) says it wherever the player
    // is, once the screen shows, and then closes again.
    void ShowDueWriteReport();
    // A close request that would end the game at once while a report is due
    // or the player's progress is not on disk (its file tried once more
    // first): true when it is held, the closing report to be said first by
    // the frame update as soon as the screen shows (no fade, zoom or box),
    // which then posts the close again. A second request, one once the
    // closing report was said, or one while no one sees the window, is not
    // held.
    bool HoldCloseForReport();
    // Where a close of the program stands, the one state every close request
    // reads (in a level and in the menu alike): none under way; the level
    // being saved for it (asked of the in-game window, or writing); a box of
    // its own standing (its failed save, what it could not save); the
    // closing fade or the window's end.
    enum class ECloseStep { None, Saving, Saying, Ending };
    // The window is active and not minimised: a box shown now is seen.
    bool IsSeen() const;
    // A failed write said now, in the warning box, by its text key, with
    // the buttons given (OK alone, or Yes and No to ask): the answer. Said
    // while a close saves the level, it is that close's own box.
    int SayWriteFailure(const char16_t* textKey, int buttons);
    bool TakeWriteFailedReport() override;
    CGStrategyGuideXML* GetStrategyGuide() override;
    CGStrategyGuideXML* PeekStrategyGuide() const override { return m_pStrategyGuide; }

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
    // The close request's time; it starts at construction, so a quit without
    // a close request measures its clean-up from the start.
    double m_dTimeStamp = 0.0;
    bool m_blNoSoundCard = false;  // reported once by the main menu
    // No per-user folder could be made: the game plays on and saves nothing.
    bool m_blNoUserFolder = false;
    bool m_blNoUserFolderReport = false;  // reported once by the main menu
    // The kinds of player's file whose last write failed; a failure said (or
    // due) with no write working since; a failure not yet said; and whether
    // the last write of any kind failed.
    bool m_arrUserWriteFailed[kUserFileKinds] = {};
    bool m_blWriteFailureTold = false;
    bool m_blWriteReportDue = false;
    bool m_blLastWriteFailed = false;
    // A close request waits for the due report to be said (HoldCloseForReport).
    bool m_blCloseAfterReport = false;
    // What the game could not save was said as it closes: no close or quit
    // says it again.
    bool m_blClosingReportSaid = false;
    // Where an unreadable "settings.cfg" was kept, reported once by the main
    // menu; "settings.cfg" itself when it could not be moved aside, and then
    // the settings are not written over it in this run.
    std::u16string m_strUnreadSettings;
    bool m_blSettingsHeld = false;
    // A "settings.cfg" held because it did not open or read, reported once by the main menu.
    bool m_blSettingsRefusedReport = false;
    // The message box that MessageBox runs now (the innermost), for Return.
    CGUIWndMessageBox* m_pShownBox = nullptr;
    // Boxes that hold a movie under them now: its sound stays paused while
    // any does, whatever the window's activation does meanwhile.
    int m_nMovieHolds = 0;
    float m_fDesktopWidth = 0.0f;
    float m_fDesktopHeight = 0.0f;
    CGStrategyGuideXML* m_pStrategyGuide = nullptr;  // counted, loaded on first use
    int m_nMusicState = 1;  // 0 the menu music plays, 1 not started yet, 2 stopped
    QX20::CGBassSound* m_pMusic = nullptr;  // counted
    QX20::CGBassSound* m_arrInterfaceSounds[kInterfaceSoundCount] = {};  // counted

protected:
    CAppServices();

    // The start-up's steps of the services. The files: the registrations,
    // the file layer, the settings and the languages.
    bool StartupFiles();
    // The window's services: the desktop size, then the renderer on the
    // window (its failure logged: false, nothing more starts), the cursors,
    // the sound from the audio folder (a failed start goes on silent), the
    // GUI manager, the language, the frame counter's font, the window title
    // and the fade.
    bool StartWindowServices(void* instance, HWND window);
    // The menu music and the interface sounds, with a sound manager.
    void CreateMenuSounds();
    // Each stopped at once and freed, the window answering after the music
    // and after the sounds.
    void FreeMenuSounds();
    // The clean-up's steps of the services, in their order.
    void ReleaseStrategyGuide();
    void ReleaseFadeAndSettings();
    void ReleaseEngine();
    // The game's resources between the GUI manager's and the resource users'.
    virtual void FreeGameResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) {
        (void)renderer, (void)type;
    }
    virtual void RecreateGameResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) {
        (void)renderer, (void)type;
    }

    // The unreadable "settings.cfg" of the current folder moved aside, or held.
    void KeepUnreadSettings();
    // The "settings.cfg" of the current folder that did not open or read, held.
    void HoldUnopenedSettings();
    // The screen the player acts in (the main menu or a level) shows, and a
    // box said now would stop nothing that is under way.
    virtual bool CanSayWriteReport() const;
    // The screen shows one of the game's places (a menu, a window the
    // player uses, a level), not the black between two of them: a report
    // may be said there as the game closes.
    virtual bool ShowsAPlace() const { return true; }
    // A box said now is in sight and stands alone: the game runs active, the
    // screen is not faded, no other box is open and no window scales or fades.
    bool ReportCanShow() const;
    // The due report said now.
    void SayDueReport();
    // As the game closes: the player's files whose last write failed are
    // written again first; what is still not on disk then (the player's
    // progress, a failure not yet said) is said now, logged, as lost with the
    // game (no box at a close promises a later try). True when said; nothing
    // is said once everything is on disk.
    bool SayClosingReport();
    // Before a close or a quit: the current player's file written again
    // when its last write failed (room may have been made since).
    virtual void RetryUnsavedProgress() {}
    // A box of the close's own, said as the close's step: a further close
    // while it stands ends the game.
    int SayForTheClose(const char16_t* textKey, int buttons);
    // The warning box of a failed write, whoever says it.
    int ShowWriteFailureBox(const char16_t* textKey, int buttons);
    // The sound output runs while the window is active and no box holds a
    // movie; paused otherwise.
    void ApplySoundActivity();
    // The current player's progress is not on disk: the last write of the
    // player's file failed, and nothing written since.
    virtual bool HasUnsavedProgress() const { return false; }

    ECloseStep m_eCloseStep = ECloseStep::None;
    QX20::CQXRFadePostEffect* m_pFade = nullptr;
    CLangXmlParser* m_pLanguages = nullptr;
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
