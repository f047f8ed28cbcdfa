#include "game/app_services.h"

#include <algorithm>
#include <string_view>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/file_layer.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/ref_counter.h"
#include "core/math.h"
#include "core/scramble.h"
#include "core/crt.h"
#include "effects/sprite_anim.h"
#include "game/documents/lang_list.h"
#include "game/documents/strategy_guide.h"
#include "game/frame_timer.h"
#include "game/user_files.h"
#include "game/windows/gui_wnd_movie.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
#include "gui/gui_wnd.h"
#include "hud/hud_register.h"
#include "level/event.h"
#include "objects/scene_objects.h"
#include "platform/gfx/gfx_device.h"
#include "platform/time.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace QX20;
using namespace qxplat;

namespace {

struct CursorId {
    const char16_t* name;
    int id;
};

// The program carries no cursor resources, so these ids find nothing; they
// stay so that a build with resources would find its cursors.
constexpr CursorId kCursorIds[] = {
    {u"default", 147}, {u"penalty", 148}, {u"action", 149},   {u"hand", 150}, {u"drag_object", 150},
    {u"forward", 151}, {u"back", 152},    {u"left", 153},     {u"right", 154}, {u"up", 155},
    {u"down", 156},    {u"lupa", 157},    {u"eye", 158},
};

// The step's name, its work one level further in, then the name with the seconds it took.
template <class Work>
void LogTimedStep(const char16_t* name, Work&& work) {
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceCounter(&start);
    WriteLogLine(nullptr, name);
    LogIndent();
    work();
    LogUnindent();
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    const double seconds = frequency.QuadPart > 0 ? static_cast<double>(end.QuadPart - start.QuadPart) /
                                                        static_cast<double>(frequency.QuadPart)
                                                  : 0.0;
    WriteLogLine(nullptr, (std::u16string(name) + u" ended;\t time = %f\n").c_str(), seconds);
}

// Centred, modal, topmost, shading the rest, above the system layer.
constexpr int32_t kLowResBoxFlags = static_cast<int32_t>(0x80000017u);

const char16_t* const kMenuMusic = u"Music\\main_menu.ogg";

constexpr const char16_t* kSettingsFile = u"settings.cfg";
// The name an unreadable settings file is kept under (a number follows when taken).
constexpr const char16_t* kUnreadSettingsHead = u"settings.cfg.unread";
// Centred, modal, topmost, shading the rest, above the system layer too: a
// failed write may be said over the options, the pause window or the story
// book, which stand in that layer.
constexpr int32_t kWriteFailedBoxFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;

// The log line of a failed write said as the game closes.
constexpr const char16_t* kReportBeforeClosing = u"CMainLogic: the unsaved progress is told before the game closes";

// One relative path component: no separator, no drive, not "." or "..".
bool IsPlainFolderName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

} // namespace

CAppServices::CAppServices() { m_dTimeStamp = GetTimeSeconds(); }

CAppServices::~CAppServices() {
    // Normally ExitCleanUp has let go of all of this already.
    if (m_pSettings)
        m_pSettings->Release();
    SetFade(nullptr);
    if (m_pLanguages)
        m_pLanguages->Release();
    SetGUIManager(nullptr);
    SetRenderer(nullptr);
    if (m_pSndManager) {
        m_pSndManager->CleanUp();
        m_pSndManager->Release();
    }
}

void CAppServices::SetRenderer(CQXRenderer* renderer) {
    if (renderer == m_pRenderer)
        return;
    if (renderer)
        renderer->AddRef();
    if (CQXRenderer* old = m_pRenderer) {
        m_pRenderer = nullptr;
        old->Release();
    }
    m_pRenderer = renderer;
}

void CAppServices::SetGUIManager(CGUIManager3* manager) {
    if (manager == m_pGUIManager)
        return;
    if (manager)
        manager->AddRef();
    if (CGUIManager3* old = m_pGUIManager) {
        m_pGUIManager = nullptr;
        // Its windows and fonts hold the renderer: our own goes whole.
        if (m_blOwnsGUIManager)
            old->CleanUp();
        old->Release();
    }
    m_blOwnsGUIManager = false;
    m_pGUIManager = manager;
}

void CAppServices::SetFade(CQXRFadePostEffect* fade) {
    if (fade)
        fade->AddRef();
    if (m_pFade)
        m_pFade->Release();
    m_pFade = fade;
}

CGSndManager* CAppServices::StartSound(HWND window, const std::u16string& audioFolder) {
    if (m_pSndManager)
        return m_pSndManager;
    m_pSndManager = new CGSndManager;
    if (!m_pSndManager->Initialize(audioFolder.c_str(), window)) {
        WriteLogLine(nullptr, u"Sound output could not start: running silent");
        m_blNoSoundCard = true;
    }
    const float fx = m_pSettings ? m_pSettings->GetFloat(u"SoundFX", 0.5f) : 0.5f;
    const float music = m_pSettings ? m_pSettings->GetFloat(u"SoundMusic", 0.25f) : 0.25f;
    m_pSndManager->SetGroupVolume(SndType_Music, music);
    m_pSndManager->SetGroupVolume(SndType_FX, fx);
    SetCurrentFolder(audioFolder.c_str(), true);
    m_pSndManager->LoadAliases();
    return m_pSndManager;
}

void CAppServices::RunScreenFade(bool fadeIn, bool restartTimer) {
    if (!m_pFade)
        return;
    // Held across the nested frames: a handler in them may replace the fade.
    auto fade = CRefPtr<CQXRFadePostEffect>::Share(m_pFade);
    fade->StartFade(fadeIn);
    m_blScreenFaded = true;
    m_blGUIInput = false;
    // A click or key kept from an earlier fade-in belongs to a picture now going away.
    if (!fadeIn) {
        m_heldClick = SHeldClick{};
        m_heldKey = SHeldKey{};
    }
    const bool outerFadingIn = m_blFadingIn;
    m_blFadingIn = fadeIn;
    FadeFrameLoop(fade.Get(), restartTimer);
    m_blFadingIn = outerFadingIn;
    m_blScreenFaded = false;
    m_blGUIInput = true;
}

void CAppServices::Quit() {
    // What could not be saved is said while the screen still shows, before
    // it goes dark: the player leaves knowing.
    if (!m_blClosingReportSaid && ReportCanShow() && ShowsAPlace())
        SayClosingReport();
    m_blCloseAfterReport = false;
    m_blClosing = true;
    m_eCloseStep = ECloseStep::Ending;
    FadeOutMusic();
    RunScreenFade(false, true);
    // The screen stays black until the program ends.
    m_blScreenFaded = true;
    PostQuitMessage(0);
    m_blQuit = true;
}

int CAppServices::MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags) {
    if (!textKey)
        return 0;
    m_blGUIInput = true;
    // A movie under the box waits for the answer: its window stands still,
    // its video clips' clock stops and the sound pauses, so that nothing
    // plays on behind the box.
    auto movie = CRefPtr<CGUIWnd3>::Adopt(m_pGUIManager ? m_pGUIManager->FindWindow(CGUIWndMovie::kLayout) : nullptr);
    if (movie && (movie->GetGUICtrlFlags() & kGUICtrl_WantTU)) {
        movie->ModifyGUICtrlFlags(kGUICtrl_WantTU, 0);
        ++m_nMovieHolds;
        ApplySoundActivity();
        if (m_pRenderer)
            m_pRenderer->HoldVideoClock(true);
    } else {
        movie.Reset();
    }
    CGUIWndMessageBox box;
    CGUIWndMessageBox* outer = m_pShownBox;
    m_pShownBox = &box;
    box.Run(wndFlags, m_pGUIManager, captionKey, textKey, buttons, false);
    m_pShownBox = outer;
    if (movie) {
        movie->ModifyGUICtrlFlags(0, kGUICtrl_WantTU);
        --m_nMovieHolds;
        ApplySoundActivity();
        if (m_pRenderer)
            m_pRenderer->HoldVideoClock(false);
    }
    return box.m_nResult;
}

void CAppServices::OnActivateApp(bool active) {
    if (active != m_blAppActive) {
        m_blAppActive = active;
        ApplySoundActivity();
    }
    g_FrameTimer.Restart();
}

void CAppServices::ApplySoundActivity() {
    // Both reasons to pause are counted here alone: an activation while a
    // box holds a movie leaves its sound paused until the box is answered.
    if (!m_pGUIManager)
        return;
    if (CGSndManager* sound = m_pGUIManager->GetSoundManager()) {
        sound->SetActive(m_blAppActive && m_nMovieHolds == 0);
        sound->Release();
    }
}

void CAppServices::SetFolders(const std::u16string& data, const std::u16string& effects, const std::u16string& user) {
    m_strDataFolder = data;
    m_strEffectFolder = effects;
    m_strUserFolder = user;
    m_blNoUserFolder = m_blNoUserFolderReport = user.empty();
}

std::u16string CAppServices::PickLanguageFolder(const char16_t* wanted, const CLangXmlParser* languages) {
    std::u16string name = wanted ? wanted : u"";
    if (name.empty() && languages) {
        if (CLang* def = languages->GetDefault()) {
            name = def->m_strFolder.c_str();
            def->Release();
        }
    }
    if (IsPlainFolderName(name))
        return name;
    std::u16string fallback;
    const int count = languages ? languages->GetCount() : 0;
    for (int i = 0; i < count && fallback.empty(); ++i) {
        const CLang* lang = languages->GetAt(i);
        if (lang && IsPlainFolderName(lang->m_strFolder.c_str()))
            fallback = lang->m_strFolder.c_str();
    }
    WriteLogLine(nullptr, u"CMainLogic: the language folder \"%s\" is refused; \"%s\" is used", name.c_str(),
                 fallback.c_str());
    return fallback;
}

void CAppServices::SetStartLanguage() {
    const char16_t* wanted = m_pSettings ? m_pSettings->GetValue(u"LocalFolder") : nullptr;
    SetLanguage(PickLanguageFolder(wanted, m_pLanguages).c_str());
}

bool CAppServices::SaveSettings() {
    if (!m_pSettings)
        return false;
    m_pSettings->SetFloat(u"TotalPlayTime", m_fTotalPlayTime);
    // Without a folder the player was told at the start that nothing is
    // saved; an unreadable file that could not be moved aside is left whole.
    if (m_strUserFolder.empty() || m_blSettingsHeld)
        return false;
    const bool written = SetCurrentFolder(m_strUserFolder.c_str(), true) && m_pSettings->SaveSettings();
    NoteUserFileWrite(kUserFileSettings, written, kSettingsFile);
    return written;
}

void CAppServices::SetLanguage(const char16_t* folder) {
    m_strLanguage = folder ? folder : u"";
    if (m_pSettings) {
        m_pSettings->SetValue(u"LocalFolder", m_strLanguage.c_str());
        SaveSettings();
    }
    const std::u16string language = m_strProgramFolder + u"\\" + m_strLanguage;
    const std::u16string guide = m_strProgramFolder + u"\\StrategyGuide\\" + m_strLanguage;
    m_strLangExtrasFolder = language + u"\\Extras";
    ClearSearchPaths();
    for (const std::u16string& path :
         {language, m_strLangExtrasFolder, m_strProgramFolder + u"\\Extras", guide, guide + u"\\screens"})
        AddSearchPath(path.c_str());
    if (m_pGUIManager) {
        m_pGUIManager->LoadStringTable(u"fonts.loc", false);
        m_pGUIManager->LoadStringTable(u"strings.loc", true);
        m_pGUIManager->LoadStringTable(u"txt_hint.loc", true);
    }
    if (m_pRenderer)
        m_pRenderer->ReloadLocalTextures();
    if (m_pGUIManager) {
        if (CGSndManager* sound = m_pGUIManager->GetSoundManager()) {
            sound->ReloadSounds();
            sound->Release();
        }
    }
}

namespace {

// The level's event kinds and object classes are built by number from data
// files; static libraries keep no self-registering tables, so they are
// installed at start-up.
void RegisterGameKinds() {
    RegisterEventKinds();
    RegisterSceneObjects();
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
    RegisterGUIControls();
    RegisterHUDControls();
    InstallCursorAnimationLoader();
}

} // namespace

bool CAppServices::StartupFiles() {
    RegisterGameKinds();
    InitScrambleVersion();
    const bool ok = LoadScrambleKey() && LoadScrambleMarker() && InitExtFallbackTable();
    LoadSettings();
    m_fTotalPlayTime = m_pSettings->GetFloat(u"TotalPlayTime", 0.0f);
    if (!m_strProgramFolder.empty() && SetCurrentFolder(m_strProgramFolder.c_str(), true)) {
        if (!m_pLanguages)
            m_pLanguages = new CLangXmlParser;
        m_pLanguages->Clear();
        m_pLanguages->Load();
    }
    return ok;
}

bool CAppServices::StartWindowServices(void* instance, HWND window) {
    m_hInstance = instance;
    m_hWnd = window;
    if (!StartupFiles())
        WriteLogLine(nullptr, u"CMainLogic::StartupInit(): the file layer's tables could not be set up");
    m_fDesktopWidth = static_cast<float>(GetSystemMetrics(SM_CXSCREEN));
    m_fDesktopHeight = static_cast<float>(GetSystemMetrics(SM_CYSCREEN));
    CQXRenderer* renderer = QXRender_CreateQXRenderer(this, instance, window);
    if (!renderer) {
        WriteLogLine(nullptr, u"QXRender_CreateQXRenderer() failed!");
        return false;
    }
    SetRenderer(renderer);
    renderer->Release();
    SetDataFolder();
    m_pRenderer->LoadCursorTable();
    // The renderer's mouse flag counts as on here: the named cursors are drawn by the renderer.
    m_pRenderer->SetCustomCursorMode(true);
    m_pRenderer->SetMouseCursor(u"default");

    if (m_strAudioFolder.empty())
        m_strAudioFolder = m_strProgramFolder + u"/Common/audio";
    StartSound(window, m_strAudioFolder);
    m_pSettings->SetInt(u"NotFirstTimeRun", 1);

    SetDataFolder();
    auto* manager = new CGUIManager3();
    manager->Init(m_pRenderer, m_pSndManager, m_strDataFolder.c_str());
    SetGUIManager(manager);
    manager->Release();
    m_blOwnsGUIManager = true;

    SetStartLanguage();
    if (CGImgFontR* font = m_pGUIManager->GetFont(u"Font_small"))
        m_pRenderer->SetFpsFont(font);
    if (window)
        SetWindowText(window, m_pGUIManager->GetLocString(u"AppWndTitle"));
    SeedRandom(GetTickCount());

    m_blScreenFaded = false;
    auto* fade = new CQXRFadePostEffect;
    fade->SetRenderer(m_pRenderer);
    SetFade(fade);
    fade->Release();

    return true;
}

void CAppServices::CreateMenuSounds() {
    if (!m_pSndManager)
        return;
    if (!m_pMusic)
        m_pMusic = m_pSndManager->CreateSound(kMenuMusic, SndPlay_Loop | SndPlay_FadeIn | SndPlay_FadeOut, SndType_Music);
    for (int i = 0; i < kInterfaceSoundCount; ++i)
        if (!m_arrInterfaceSounds[i])
            m_arrInterfaceSounds[i] = m_pSndManager->CreateSound(kInterfaceSoundFiles[i], SndPlay_Static, SndType_FX);
}

namespace {

void StopAndFree(CGBassSound*& sound) {
    if (CGBassSound* held = sound) {
        sound = nullptr;
        held->StopNow();
        held->Free();
        held->Release();
    }
}

} // namespace

void CAppServices::FreeMenuSounds() {
    StopAndFree(m_pMusic);
    PumpMessagesNoAccel();
    for (CGBassSound*& sound : m_arrInterfaceSounds)
        StopAndFree(sound);
    PumpMessagesNoAccel();
}

void CAppServices::ReleaseStrategyGuide() { ReleaseAndNull(m_pStrategyGuide); }

void CAppServices::ReleaseFadeAndSettings() {
    SetFade(nullptr);
    m_blScreenFaded = false;
    if (m_pSettings) {
        SaveSettings();
        m_pSettings->Release();
        m_pSettings = nullptr;
    }
}

void CAppServices::ReleaseEngine() {
    if (m_pGUIManager) {
        SetGUIManager(nullptr);
        PumpMessagesNoAccel();
    }
    if (m_pRenderer) {
        const double renderStart = GetTimeSeconds();
        m_pRenderer->CleanUp();
        SetRenderer(nullptr);
        WriteLogLine(nullptr, u"\t\t\tExitCleanUp(): render_time = %f\n", GetTimeSeconds() - renderStart);
        PumpMessagesNoAccel();
    }
    if (m_pSndManager) {
        m_pSndManager->CleanUp();  // the cached sounds hold the manager until the cache empties
        m_pSndManager->Release();
        m_pSndManager = nullptr;
        PumpMessagesNoAccel();
    }
    if (m_pLanguages) {
        m_pLanguages->Release();
        m_pLanguages = nullptr;
    }
}

bool CAppServices::LoadSettings() {
    if (m_pSettings) {
        m_pSettings->Release();
        m_pSettings = nullptr;
    }
    // Every key has its default without a file, so the table always exists.
    m_pSettings = new CStrLocTable;
    m_blSettingsHeld = false;
    if (m_strUserFolder.empty() || !SetCurrentFolder(m_strUserFolder.c_str(), true))
        return false;
    CGFile file;
    CGMemBuffer bytes;
    const bool opened = file.OpenNoSearch(kSettingsFile, GENERIC_READ);
    if (!opened || !file.ReadAll(bytes)) {
        // No file is the first start. One that is there but does not open or
        // read just now (its rights, a device error, a link to a drive not
        // mounted) still holds the player's settings.
        if (opened ? file.HasReadFailed() : !qxplat::IsMissingFile(kSettingsFile))
            HoldUnopenedSettings();
        return false;
    }
    file.Close();
    // The game saves the file scrambled, without a byte-order mark; a copy
    // edited by hand carries the mark of the encoding it was saved in. What
    // was read decides, not the parser's answer: bytes that give no pair at
    // all are no settings the game can use.
    auto* table = new CStrLocTable;
    table->ParseBytes(bytes.GetData(), bytes.GetSize(), false);
    if (table->GetCount() == 0) {
        table->Release();
        KeepUnreadSettings();
        return false;
    }
    m_pSettings->Release();
    m_pSettings = table;
    return true;
}

void CAppServices::HoldUnopenedSettings() {
    m_blSettingsHeld = true;
    m_blSettingsRefusedReport = true;
    WriteLogLine(nullptr, u"settings.cfg is there but cannot be opened or read just now: the settings start at their "
                          u"defaults and are not saved over it in this run");
}

void CAppServices::KeepUnreadSettings() {
    // A free name: a copy kept at an earlier start stays as it is.
    CGString kept;
    if (MakeFreeFileName(CGString(kUnreadSettingsHead), u"", &kept) && MoveFileReplace(kSettingsFile, kept.c_str())) {
        FlushFolderOf(kept.c_str());
        m_strUnreadSettings = kept.c_str();
        WriteLogLine(nullptr, u"No setting of settings.cfg can be read: the file is kept as <%s>, the settings start "
                              u"at their defaults", kept.c_str());
        return;
    }
    m_blSettingsHeld = true;
    m_strUnreadSettings = kSettingsFile;
    WriteLogLine(nullptr, u"No setting of settings.cfg can be read, and the file cannot be moved aside: the settings "
                          u"start at their defaults and are not saved over it");
}

void CAppServices::NoteUserFileWrite(EUserFile kind, bool written, const char16_t* name) {
    if (m_blNoUserFolder)
        return;
    bool& failed = m_arrUserWriteFailed[kind];
    m_blLastWriteFailed = !written;
    if (written) {
        if (failed)
            WriteLogLine(nullptr, u"The player's file <%s> is written again", name ? name : u"");
        failed = false;
        // A write that works re-arms the report, whichever file it was.
        m_blWriteFailureTold = false;
        if (std::find(std::begin(m_arrUserWriteFailed), std::end(m_arrUserWriteFailed), true) ==
            std::end(m_arrUserWriteFailed))
            m_blWriteReportDue = false;
        // There is room again: the player's progress that the disk refused
        // (kept when staying with that player) is written with it, so that a
        // kill after this write loses nothing.
        if (kind != kUserFileProfile)
            RetryUnsavedProgress();
        return;
    }
    failed = true;
    WriteLogLine(nullptr, u"The player's file <%s> could not be written: the game keeps what it holds and writes it "
                          u"again at the next save", name ? name : u"");
    if (!m_blWriteFailureTold)
        m_blWriteFailureTold = m_blWriteReportDue = true;
}

void CAppServices::RestartProfileWriteReport() {
    m_arrUserWriteFailed[kUserFileProfile] = false;
    m_blWriteFailureTold = false;
}

bool CAppServices::CanSayWriteReport() const {
    const int state = GetGameState();
    return state == c_nGameState_MainMenu || state == c_nGameState_Level;
}

bool CAppServices::IsSeen() const { return m_blAppActive && !(m_hWnd && IsIconic(m_hWnd)); }

bool CAppServices::ReportCanShow() const {
    // Never over a fade nor over another box, whose loop runs these updates
    // too: it waits for that box.
    if (!m_blStarted || !IsSeen() || m_blQuit || !m_pGUIManager || !m_blGUIInput || m_blScreenFaded || m_pShownBox)
        return false;
    // Nor under a window that scales or fades in or out, nor over one that
    // has scaled or faded out to nothing and is about to close: the box
    // would open over a window not yet (or no longer) standing, or be
    // covered by it.
    for (int i = 0; i < m_pGUIManager->GetWindowCount(); ++i) {
        auto window = CRefPtr<CGUIWnd3>::Adopt(m_pGUIManager->GetWindow(i));
        if (!window)
            continue;
        if (window->GetFadeKind() != nGUIFade_None)
            return false;
        if ((window->GetGUICtrlFlags() & kGUICtrl_Visible) &&
            (window->GetZoomValue() < 1.0f || window->GetFadeValue() < 1.0f))
            return false;
    }
    return true;
}

void CAppServices::ShowDueWriteReport() {
    if (!ReportCanShow())
        return;
    // A close waiting for the report says it wherever the player is, when
    // something is still lost with it.
    const bool leaving = m_blCloseAfterReport && ShowsAPlace();
    if (leaving)
        SayClosingReport();
    else if (m_blWriteReportDue && CanSayWriteReport())
        SayDueReport();
    // The box answered (or nothing left to say), the close goes on.
    if (leaving && !m_blQuit) {
        m_blCloseAfterReport = false;
        PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    }
}

void CAppServices::SayDueReport() {
    m_blWriteReportDue = false;
    SayWriteFailure(u"msgProgressNotSaved", CGUIWndMessageBox::kButtonsOk);
}

bool CAppServices::SayClosingReport() {
    // Room may have been made since: what can be written now is not lost.
    if (m_arrUserWriteFailed[kUserFileSettings])
        SaveSettings();
    RetryUnsavedProgress();
    if (!m_blWriteReportDue && !HasUnsavedProgress())
        return false;
    m_blClosingReportSaid = true;
    m_blWriteReportDue = false;
    WriteLogLine(nullptr, kReportBeforeClosing);
    // The game is closing: there is no later save to promise.
    SayForTheClose(u"msgQuitUnsaved", CGUIWndMessageBox::kButtonsOk);
    return true;
}

int CAppServices::SayForTheClose(const char16_t* textKey, int buttons) {
    const ECloseStep outer = m_eCloseStep;
    m_eCloseStep = ECloseStep::Saying;
    const int answer = ShowWriteFailureBox(textKey, buttons);
    // A further close may have ended the game meanwhile: that step stays.
    if (m_eCloseStep == ECloseStep::Saying)
        m_eCloseStep = outer;
    return answer;
}

bool CAppServices::HoldCloseForReport() {
    // A second request, one after the closing report, or one while no one
    // sees the window (it would wait on a box never seen), closes at once.
    if (m_blCloseAfterReport || m_blClosingReportSaid || !IsSeen() || !m_blStarted || m_blQuit) {
        m_blCloseAfterReport = false;
        return false;
    }
    RetryUnsavedProgress();
    m_blCloseAfterReport = m_blWriteReportDue || HasUnsavedProgress();
    return m_blCloseAfterReport;
}

int CAppServices::SayWriteFailure(const char16_t* textKey, int buttons) {
    return m_eCloseStep == ECloseStep::Saving ? SayForTheClose(textKey, buttons) : ShowWriteFailureBox(textKey, buttons);
}

int CAppServices::ShowWriteFailureBox(const char16_t* textKey, int buttons) {
    // The box's layout is data; the failed write left the per-user folder current.
    SetDataFolder();
    return MessageBox(textKey, u"MsgBoxCap_warning", buttons, kWriteFailedBoxFlags);
}

void CAppServices::SetEffectFolder(bool windowed) {
    SetCurrentFolder(m_strEffectFolder.c_str(), true);
    // Remembered too: a file not found in the search folders is looked for in
    // the remembered folder, and full-screen effects live in this one.
    if (!windowed)
        SetCurrentFolder(u".\\full_hd\\", true);
}

void CAppServices::SetDataFolder() { SetCurrentFolder(m_strDataFolder.c_str(), true); }

void CAppServices::OnFreeResources(CQXRenderer* renderer, EDXResourceType type) {
    // A default-pool resource still held here would make the device's reset fail.
    LogTimedStep(u"CMainLogic::OnFreeResources()", [&] {
        if (m_pGUIManager)
            m_pGUIManager->OnReleaseResources(renderer, type);
        FreeGameResources(renderer, type);
        for (IResourceUser* user : m_arrResourceUsers)
            user->OnFreeResources(renderer, type);
    });
}

void CAppServices::OnRecreateResources(CQXRenderer* renderer, EDXResourceType type) {
    LogTimedStep(u"CMainLogic::OnRecreateResources()", [&] {
        if (m_pGUIManager)
            m_pGUIManager->OnCreateResources(renderer, type);
        RecreateGameResources(renderer, type);
        for (IResourceUser* user : m_arrResourceUsers)
            user->OnRecreateResources(renderer, type);
    });
}

bool CAppServices::CanRunWindowed() const {
    return m_pRenderer && m_pRenderer->GetDesktopSize().cx > kVirtualWidth &&
           m_pRenderer->GetDesktopSize().cy > kVirtualHeight;
}

bool CAppServices::ToggleFullScreen() {
    if (!m_pRenderer)
        return false;
    bool switched = false;
    if (m_pRenderer->IsWindowed())
        switched = SUCCEEDED(m_pRenderer->SwitchToFullscreen());
    else if (CanRunWindowed())
        switched = SUCCEEDED(m_pRenderer->SwitchToWindowed());
    else
        MessageBox(u"msgLowResError", u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kLowResBoxFlags);
    if (m_pSettings)
        m_pSettings->SetInt(u"WindowedScreenMode", m_pRenderer->IsWindowed() ? 1 : 0);
    return switched;
}

void CAppServices::AddResourceUser(IResourceUser* user) {
    if (user && std::find(m_arrResourceUsers.begin(), m_arrResourceUsers.end(), user) == m_arrResourceUsers.end())
        m_arrResourceUsers.push_back(user);
}

void CAppServices::RemoveResourceUser(IResourceUser* user) {
    m_arrResourceUsers.erase(std::remove(m_arrResourceUsers.begin(), m_arrResourceUsers.end(), user),
                             m_arrResourceUsers.end());
}

void CAppServices::OnDeviceReady(CQXRenderer* renderer) {
    if (!renderer)
        return;
    if (GfxDevice* device = renderer->GetDevice()) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE_);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE_);
        device->SetRenderState(D3DRS_DITHERENABLE, FALSE_);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    CGMatrix ortho;
    ortho.SetOrthoOffCenter(0.0f, 0.0f, static_cast<float>(kVirtualWidth), static_cast<float>(kVirtualHeight),
                            -1000.0f, 1000.0f);
    renderer->SetViewProjTransform(ortho);
}

void CAppServices::GetRenderSettings(CQXRenderer* renderer, CQXRInitParams* params) {
    if (!params)
        return;
    HWND window = m_hWnd ? m_hWnd : (renderer ? renderer->GetWindow() : nullptr);
    params->m_dwWindowedStyle = static_cast<uint32_t>(GetWindowLong(window, GWL_STYLE));
    params->m_nClientWidth = kVirtualWidth;
    params->m_nClientHeight = kVirtualHeight;
    params->m_nFullScreenWidth = 0;
    params->m_nFullScreenHeight = 0;
    params->m_fmtFullScreen = D3DFMT_A8R8G8B8;
    params->m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
    params->m_fmtDepthStencil = D3DFMT_D32;
    params->m_dwDefaultTextureFilter = 1;
    params->m_nBackBufferCount = 2;
    params->m_nAdapter = 0;
    params->m_dwMinHWVertexShaderVersion = VertexShaderVersion(2, 0);
    if (m_pSettings) {
        params->m_blWindowed = m_pSettings->GetInt(u"WindowedScreenMode", 0) != 0;
        params->m_blWideScreenCorrection = m_pSettings->GetInt(u"WideScreenCorrection", 1) != 0;
        params->m_blCustomMouseCursor = m_pSettings->GetInt(u"CustomMouseCursor", 0) != 0;
    } else {
        params->m_blWindowed = false;
        params->m_blWideScreenCorrection = true;
        params->m_blCustomMouseCursor = false;
    }
    // A window of the whole virtual screen needs a larger desktop.
    if (renderer && (renderer->GetDesktopSize().cx <= kVirtualWidth || renderer->GetDesktopSize().cy <= kVirtualHeight))
        params->m_blWindowed = false;
}

int CAppServices::GetCursorResourceID(const char16_t* name, const char16_t*) {
    if (!name)
        return 0;
    for (const CursorId& c : kCursorIds)
        if (std::u16string_view(c.name) == std::u16string_view(name))
            return c.id;
    return 0;
}

void CAppServices::ResetGUIScreenRect() {
    if (m_pGUIManager)
        m_pGUIManager->SetScreenRect(0, 0, kVirtualWidth, kVirtualHeight);
}

bool CAppServices::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (!info || !m_pRenderer || !m_pRenderer->IsWindowed())
        return false;
    const CQXRSize& size = m_pRenderer->GetWindowSize();
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    // The window cannot be resized: every size it may take is its own.
    info->ptMaxSize = {size.cx, size.cy};
    info->ptMinTrackSize = {size.cx, size.cy};
    info->ptMaxTrackSize = {size.cx, size.cy};
    return true;
}

void CAppServices::StartMenuMusic(bool noFadeIn) {
    if (m_nMusicState == 0 || !m_pMusic)
        return;
    m_nMusicState = 0;
    m_pMusic->Play(noFadeIn);
}

void CAppServices::FadeOutMusic() {
    m_nMusicState = 2;
    if (m_pMusic)
        m_pMusic->Stop();
}

bool CAppServices::PlayInterfaceSound(int index) {
    if (index < 0 || index >= kInterfaceSoundCount || !m_arrInterfaceSounds[index])
        return false;
    m_arrInterfaceSounds[index]->Stop();
    m_arrInterfaceSounds[index]->Play(false);
    return true;
}

void CAppServices::FadeOutAndStayBlack() {
    RunScreenFade(false, true);
    m_blScreenFaded = true;
}

bool CAppServices::GetSoundVolumes(float* music, float* effects) const {
    if (!m_pSndManager)
        return false;
    *music = m_pSndManager->GetGroupVolume(SndType_Music);
    *effects = m_pSndManager->GetGroupVolume(SndType_FX);
    return true;
}

bool CAppServices::SetSoundVolume(bool music, float volume) {
    if (!m_pSndManager)
        return false;
    m_pSndManager->SetGroupVolume(music ? SndType_Music : SndType_FX, volume);
    if (m_pSettings)
        m_pSettings->SetFloat(music ? u"SoundMusic" : u"SoundFX", volume);
    SaveSettings();
    return true;
}

bool CAppServices::GetDisplayModes(bool* windowed, bool* wideScreen, bool* customCursor) const {
    if (!m_pRenderer)
        return false;
    const CQXRInitParams settings = m_pRenderer->GetSettings();
    *windowed = settings.m_blWindowed;
    *wideScreen = settings.m_blWideScreenCorrection;
    *customCursor = settings.m_blCustomMouseCursor;
    return true;
}

void CAppServices::SwitchDisplayMode(bool windowed, int32_t refusalBoxFlags) {
    int stored = 0;
    if (!windowed) {
        if (m_pRenderer)
            m_pRenderer->SwitchToFullscreen();
    } else if (CanRunWindowed()) {
        m_pRenderer->SwitchToWindowed();  // CanRunWindowed holds only with a renderer
        stored = 1;
    } else {
        // The renderer keeps running full screen: the setting says so.
        MessageBox(u"msgLowResError", u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, refusalBoxFlags);
    }
    if (m_pSettings)
        m_pSettings->SetInt(u"WindowedScreenMode", stored);
    SaveSettings();
}

void CAppServices::SetWideScreenCorrection(bool on) {
    if (m_pSettings)
        m_pSettings->SetInt(u"WideScreenCorrection", on ? 1 : 0);
    if (m_pRenderer)
        m_pRenderer->SetWideScreenCorrection(on);
    SaveSettings();
}

void CAppServices::SetCustomCursor(bool on) {
    if (m_pSettings)
        m_pSettings->SetInt(u"CustomMouseCursor", on ? 1 : 0);
    if (m_pRenderer)
        m_pRenderer->SetCustomCursorMode(on);
    SaveSettings();
}

void CAppServices::GetDesktopSize(float* width, float* height) const {
    *width = m_fDesktopWidth;
    *height = m_fDesktopHeight;
}

bool CAppServices::TakeNoUserFolderReport() {
    const bool report = m_blNoUserFolderReport;
    m_blNoUserFolderReport = false;
    return report;
}

bool CAppServices::TakeWriteFailedReport() {
    const bool report = m_blWriteReportDue;
    m_blWriteReportDue = false;
    return report;
}

std::u16string CAppServices::TakeUnreadSettingsReport() {
    std::u16string kept;
    kept.swap(m_strUnreadSettings);
    return kept;
}

bool CAppServices::TakeNoSoundCardReport() {
    const bool report = m_blNoSoundCard;
    m_blNoSoundCard = false;
    return report;
}

bool CAppServices::TakeRefusedSettingsReport() {
    const bool report = m_blSettingsRefusedReport;
    m_blSettingsRefusedReport = false;
    return report;
}

CGStrategyGuideXML* CAppServices::GetStrategyGuide() {
    if (!m_pStrategyGuide) {
        SetDataFolder();
        m_pStrategyGuide = new CGStrategyGuideXML;
        m_pStrategyGuide->Load();  // a guide that fails to load stays, empty
    }
    return m_pStrategyGuide;
}
