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
#include "platform/window.h"
#include "render/render_callback.h"

namespace QX20 {
class CGUIManager3;
class CQXRenderer;
}

class CMainLogic : public QX20::IQXRenderCallback {
public:
    static constexpr int kVirtualWidth = 1024;
    static constexpr int kVirtualHeight = 768;
    // The command of the Alt+Enter accelerator.
    static constexpr WORD kCmdToggleFullScreen = 32771;

    CMainLogic() = default;
    virtual ~CMainLogic();
    CMainLogic(const CMainLogic&) = delete;
    CMainLogic& operator=(const CMainLogic&) = delete;

    // Full paths: the data folder, the compiled-effect folder, the per-user folder.
    void SetFolders(const std::u16string& data, const std::u16string& effects, const std::u16string& user);
    void SetMainWindow(HWND hwnd) { m_hWnd = hwnd; }
    // The folder that holds the language folders, Extras and StrategyGuide.
    void SetProgramFolder(const std::u16string& folder) { m_strProgramFolder = folder; }
    // Not counted: the program creates the renderer after this object and releases it before.
    void SetRenderer(QX20::CQXRenderer* renderer) { m_pRenderer = renderer; }

    // Switches the search folders to the language's (its folder, its Extras,
    // the program's Extras, its strategy-guide folder and that one's screens)
    // and reloads the textures that came from a language folder.
    void SetLanguage(const char16_t* folder);
    const std::u16string& GetLanguage() const { return m_strLanguage; }
    const std::u16string& GetLangExtrasFolder() const { return m_strLangExtrasFolder; }

    // Scrambling and the extension fallback before any file is opened, then the settings.
    bool StartupInit();
    // The settings table, the file layer's shared state.
    void ExitCleanUp();
    // "settings.cfg" of the per-user folder; false (and no table) when there is none.
    bool LoadSettings();
    // Null when no settings file was read.
    QX20::CStrLocTable* GetSettings() const { return m_pSettings; }

    // Alt+Enter: windowed to full screen or back. False without a renderer or
    // when the renderer could not switch.
    bool ToggleFullScreen();
    // The GUI manager hears the renderer's resource events first (not held:
    // the program lets go of it before this object; null forgets it).
    void SetGUIManager(QX20::CGUIManager3* manager) { m_pGUIManager = manager; }
    // Told of every resource event from now on (not held); a user leaves
    // before it goes. Users hear the events in the order they came.
    void AddResourceUser(IResourceUser* user);
    void RemoveResourceUser(IResourceUser* user);

    // IQXRenderCallback
    void SetEffectFolder(bool windowed) override;
    void SetDataFolder() override;
    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnDeviceReady(QX20::CQXRenderer* renderer) override;
    void GetRenderSettings(QX20::CQXRenderer* renderer, QX20::CQXRInitParams* params) override;
    int GetCursorResourceID(const char16_t* name, const char16_t* fileText) override;

private:
    HWND m_hWnd = nullptr;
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
