#include "game/main_logic.h"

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
#include "effects/sprite_anim.h"
#include "game/documents/lang_list.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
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

const char16_t* const kSectionEnd = u"\n\t+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n";
const char16_t* const kExitSectionEnd = u"\n\t++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n\n\n";

// One relative path component: no separator, no drive, not "." or "..".
bool IsPlainFolderName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

} // namespace

CMainLogic::CMainLogic() : m_wndMain(this) { m_dTimeStamp = GetTimeSeconds(); }

CMainLogic::~CMainLogic() {
    if (m_pSettings)
        m_pSettings->Release();
    SetFade(nullptr);
    if (m_pLanguages)
        m_pLanguages->Release();
    delete m_pProfile;
    if (m_pSndManager) {
        m_pSndManager->CleanUp();
        m_pSndManager->Release();
    }
}

void CMainLogic::SetFade(CQXRFadePostEffect* fade) {
    if (fade)
        fade->AddRef();
    if (m_pFade)
        m_pFade->Release();
    m_pFade = fade;
}

CGSndManager* CMainLogic::StartSound(HWND window, const std::u16string& audioFolder) {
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

void CMainLogic::RunScreenFade(bool fadeIn, bool restartTimer) {
    if (!m_pFade)
        return;
    // Held across the nested frames: a handler in them may replace the fade.
    auto fade = CRefPtr<CQXRFadePostEffect>::Share(m_pFade);
    fade->StartFade(fadeIn);
    m_blScreenFaded = true;
    m_blGUIInput = false;
    FadeFrameLoop(fade.Get(), restartTimer);
    m_blScreenFaded = false;
    m_blGUIInput = true;
}

void CMainLogic::Quit() {
    m_blClosing = true;
    RunScreenFade(false, true);
    // The screen stays black until the program ends.
    m_blScreenFaded = true;
    PostQuitMessage(0);
    m_blQuit = true;
}

int CMainLogic::MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags) {
    if (!textKey)
        return 0;
    m_blGUIInput = true;
    CGUIWndMessageBox box;
    box.Run(wndFlags, m_pGUIManager, captionKey, textKey, buttons, false);
    return box.m_nResult;
}

void CMainLogic::OnActivateApp(bool active) {
    if (active != m_blAppActive) {
        m_blAppActive = active;
        if (m_pGUIManager) {
            if (CGSndManager* sound = m_pGUIManager->GetSoundManager()) {
                sound->SetActive(active);
                sound->Release();
            }
        }
    }
    g_FrameTimer.Restart();
}

int CMainLogic::Update(float dt) {
    if (m_pRenderer)
        m_pRenderer->Update(dt);
    if (m_pGUIManager)
        m_pGUIManager->Update(dt);
    if (m_blScreenFaded && m_pFade)
        m_pFade->Update(dt);
    return 0;
}

void CMainLogic::Draw() {
    if (!m_pRenderer || !m_blStarted || !m_blAppActive)
        return;
    m_pRenderer->Clear(1.0f);
    if (SUCCEEDED(m_pRenderer->BeginScene())) {
        if (m_blScreenFaded && m_pFade)
            m_pFade->PreRender();
        CGMatrix identity;
        identity.SetIdentity();
        m_pRenderer->SetWorldTransform(identity);
        if (m_pGUIManager) {
            m_pGUIManager->Draw();
            m_pGUIManager->DrawSystemTopmost();
        }
        if (m_blScreenFaded && m_pFade)
            m_pFade->PostRender();
        m_pRenderer->EndScene();
    }
    m_pRenderer->Present(false);
}

void CMainLogic::SetFolders(const std::u16string& data, const std::u16string& effects, const std::u16string& user) {
    m_strDataFolder = data;
    m_strEffectFolder = effects;
    m_strUserFolder = user;
}

std::u16string CMainLogic::PickLanguageFolder(const char16_t* wanted, const CLangXmlParser* languages) {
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

void CMainLogic::SetStartLanguage() {
    const char16_t* wanted = m_pSettings ? m_pSettings->GetValue(u"LocalFolder") : nullptr;
    SetLanguage(PickLanguageFolder(wanted, m_pLanguages).c_str());
}

bool CMainLogic::SaveSettings() {
    if (!m_pSettings)
        return false;
    m_pSettings->SetFloat(u"TotalPlayTime", m_fTotalPlayTime);
    if (m_strUserFolder.empty() || !SetCurrentFolder(m_strUserFolder.c_str(), true))
        return false;
    return m_pSettings->SaveSettings();
}

void CMainLogic::SetLanguage(const char16_t* folder) {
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

bool CMainLogic::StartupInit() {
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::StartupInit()-----------------\n");
    // The level's event kinds and object classes are built by number from data
    // files; static libraries keep no self-registering tables, so they are
    // installed here.
    RegisterEventKinds();
    RegisterSceneObjects();
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
    RegisterGUIControls();
    RegisterHUDControls();
    InstallCursorAnimationLoader();
    InitScrambleVersion();
    const bool ok = LoadScrambleKey() && LoadScrambleMarker() && InitExtFallbackTable();
    LoadSettings();
    m_fTotalPlayTime = m_pSettings->GetFloat(u"TotalPlayTime", 0.0f);
    m_pSettings->SetInt(u"NotFirstTimeRun", 1);
    if (!m_strProgramFolder.empty() && SetCurrentFolder(m_strProgramFolder.c_str(), true)) {
        if (!m_pLanguages)
            m_pLanguages = new CLangXmlParser;
        m_pLanguages->Clear();
        m_pLanguages->Load();
    }
    WriteLogLine(nullptr, kSectionEnd);
    return ok;
}

bool CMainLogic::OnGameStart() {
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::OnGameStart()-----------------\n");
    if (m_pRenderer)
        OnDeviceReady(m_pRenderer);
    if (m_pGUIManager)
        m_pGUIManager->SetScreenRect(0, 0, kVirtualWidth, kVirtualHeight);
    WriteLogLine(nullptr, kSectionEnd);
    m_blStarted = true;
    return true;
}

void CMainLogic::OnGameExit() {
    const double start = GetTimeSeconds();
    m_blStarted = false;
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::OnGameExit()-----------------\n");
    m_blTearDown = true;
    m_wndMain.Close();
    m_wndBorder.Close();
    WriteLogLine(nullptr, u"\n\t\tOnGameExit(): time = %f\n", GetTimeSeconds() - start);
    WriteLogLine(nullptr, kExitSectionEnd);
}

void CMainLogic::ExitCleanUp() {
    const double start = GetTimeSeconds();
    WriteLogLine(nullptr, u"\n\t-----------------CMainLogic::ExitCleanUp()-----------------\n");
    SetFade(nullptr);
    m_blScreenFaded = false;
    if (m_pSettings) {
        SaveSettings();
        m_pSettings->Release();
        m_pSettings = nullptr;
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
    ReleaseFileLayer();
    WriteLogLine(nullptr, u"\n\t\tExitCleanUp(): time = %f\n", GetTimeSeconds() - start);
    WriteLogLine(nullptr, kSectionEnd);
}

bool CMainLogic::LoadSettings() {
    if (m_pSettings) {
        m_pSettings->Release();
        m_pSettings = nullptr;
    }
    // Every key has its default without a file, so the table always exists.
    m_pSettings = new CStrLocTable;
    if (m_strUserFolder.empty() || !SetCurrentFolder(m_strUserFolder.c_str(), true))
        return false;
    CGFile file;
    CGMemBuffer bytes;
    if (!file.OpenNoSearch(u"settings.cfg", GENERIC_READ) || !file.ReadAll(bytes))
        return false;
    // The game saves the file scrambled, without a byte-order mark; a copy
    // edited by hand and saved as UTF-16 text carries one, which would
    // otherwise become part of the first key and hide that setting.
    const auto* text = reinterpret_cast<const char16_t*>(bytes.GetData());
    size_t units = bytes.GetSize() / 2;
    if (units > 0 && text[0] == 0xFEFF) {
        ++text;
        --units;
    }
    auto* table = new CStrLocTable;
    if (!table->ParseText(text, units, false)) {
        table->Release();
        return false;
    }
    m_pSettings->Release();
    m_pSettings = table;
    return true;
}

void CMainLogic::SetEffectFolder(bool windowed) {
    SetCurrentFolder(m_strEffectFolder.c_str(), true);
    // Remembered too: a file not found in the search folders is looked for in
    // the remembered folder, and full-screen effects live in this one.
    if (!windowed)
        SetCurrentFolder(u".\\full_hd\\", true);
}

void CMainLogic::SetDataFolder() { SetCurrentFolder(m_strDataFolder.c_str(), true); }

void CMainLogic::OnFreeResources(CQXRenderer* renderer, EDXResourceType type) {
    // A default-pool resource still held here would make the device's reset fail.
    LogTimedStep(u"CMainLogic::OnFreeResources()", [&] {
        if (m_pGUIManager)
            m_pGUIManager->OnReleaseResources(renderer, type);
        for (IResourceUser* user : m_arrResourceUsers)
            user->OnFreeResources(renderer, type);
    });
}

void CMainLogic::OnRecreateResources(CQXRenderer* renderer, EDXResourceType type) {
    LogTimedStep(u"CMainLogic::OnRecreateResources()", [&] {
        if (m_pGUIManager)
            m_pGUIManager->OnCreateResources(renderer, type);
        for (IResourceUser* user : m_arrResourceUsers)
            user->OnRecreateResources(renderer, type);
    });
}

bool CMainLogic::CanRunWindowed() const {
    return m_pRenderer && m_pRenderer->GetDesktopSize().cx > kVirtualWidth &&
           m_pRenderer->GetDesktopSize().cy > kVirtualHeight;
}

bool CMainLogic::ToggleFullScreen() {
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

void CMainLogic::AddResourceUser(IResourceUser* user) {
    if (user && std::find(m_arrResourceUsers.begin(), m_arrResourceUsers.end(), user) == m_arrResourceUsers.end())
        m_arrResourceUsers.push_back(user);
}

void CMainLogic::RemoveResourceUser(IResourceUser* user) {
    m_arrResourceUsers.erase(std::remove(m_arrResourceUsers.begin(), m_arrResourceUsers.end(), user),
                             m_arrResourceUsers.end());
}

void CMainLogic::OnDeviceReady(CQXRenderer* renderer) {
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

void CMainLogic::GetRenderSettings(CQXRenderer* renderer, CQXRInitParams* params) {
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

int CMainLogic::GetCursorResourceID(const char16_t* name, const char16_t*) {
    if (!name)
        return 0;
    for (const CursorId& c : kCursorIds)
        if (std::u16string_view(c.name) == std::u16string_view(name))
            return c.id;
    return 0;
}
