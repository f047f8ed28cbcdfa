// The developer hosts' application objects: a host run's object takes the
// frame's update and draw and the window's input in place of the game; the
// level run's is the game itself with one level started at its first update.

#include "devhosts/developer_hosts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/crt.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "devhosts/gui_host.h"
#include "devhosts/gui_sample_handler.h"
#include "devhosts/movie_player.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"

using namespace qxplat;

namespace {

// What the entry asked for; the application object is made from it inside WinMain.
CDeveloperHostRequest g_HostRequest;
bool g_blHostFailed = false;

// The application object of a host run: the host takes the frame's update
// and draw, and the window's input, in place of the game.
class CHostMainLogic final : public CMainLogic {
public:
    ~CHostMainLogic() override { Release(); }

    int Update(float dt) override {
        if (!m_blSetUp) {
            m_blSetUp = true;
            if (!SetUp()) {
                g_blHostFailed = true;
                DestroyWindow(GetMainWindow());
                return 0;
            }
            // The next tick counts from the end of the loading, not from its
            // start: a movie begins at its first frame instead of ahead by its
            // load time.
            g_FrameTimer.Restart();
        }
        if (QX20::CQXRenderer* renderer = PeekRenderer())
            renderer->Update(dt);
        if (m_pGUIHost) {
            auto held = QX20::CRefPtr<QX20::CGUIManager3>::Share(m_pGUIHost->PeekManager());
            held->Update(dt);
        } else if (m_pMovie && m_pMovie->PeekMovie() && !m_pMovie->Advance(dt)) {
            // The movie has run out: the run ends on its last frame.
            Draw();
            QX20::WriteLogLine(nullptr, u"The movie ended after %d frame(s)", static_cast<int>(m_nFramesPresented));
            std::printf("vesk-brimmel: the movie ended after %ld frame(s)\n", m_nFramesPresented);
            if (!g_HostRequest.shot.empty() && !PeekRenderer()->SaveScreenshot(g_HostRequest.shot.c_str()))
                std::fprintf(stderr, "vesk-brimmel: the frame could not be saved\n");
            m_pMovie->Close();
            m_dTimeStamp = GetTimeSeconds();
            DestroyWindow(GetMainWindow());
        }
        return 0;
    }

    void Draw() override {
        QX20::CQXRenderer* renderer = PeekRenderer();
        if (!renderer || !m_blStarted || !m_blAppActive)
            return;
        if (m_pGUIHost) {
            m_pGUIHost->DrawScene();
            renderer->Present(false);
        } else if (m_pMovie && m_pMovie->PeekMovie()) {
            m_pMovie->DrawFrame(renderer);
        } else {
            return;
        }
        ++m_nFramesPresented;
    }

    // The window's messages to the host first.
    bool OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            // A close request: the clean-up is timed from here, not from the start.
            m_dTimeStamp = GetTimeSeconds();
            DestroyWindow(GetMainWindow());
            return true;
        }
        if (m_pGUIHost)
            return ForwardWindowMessage(m_pGUIHost->PeekManager(), PeekRenderer(), message, wParam, lParam);
        return false;
    }

private:
    bool SetUp() {
        QX20::CQXRenderer* renderer = PeekRenderer();
        QX20::CGSndManager* sound = PeekSoundManager();
        const std::u16string data = GetMainDataRoot() + u"/Common/data";
        const std::string name = Utf16ToUtf8(g_HostRequest.name.c_str());
        switch (g_HostRequest.kind) {
        case DeveloperHostKind::GUI:
            m_pGUIHost = new CGUIHost;
            if (!m_pGUIHost->Init(renderer, sound, data.c_str()) ||
                !m_pGUIHost->OpenWindow(g_HostRequest.name.c_str(), &m_guiHandler)) {
                std::fprintf(stderr, "vesk-brimmel: the window %s could not be loaded\n", name.c_str());
                return false;
            }
            SetGUIManager(m_pGUIHost->PeekManager());
            return true;
        case DeveloperHostKind::Movie:
            m_pMovieGUI = new CGUIHost;
            m_pMovie = new CMoviePlayer;
            if (!m_pMovieGUI->Init(renderer, sound, data.c_str()) ||
                !m_pMovie->Open((data + u"/" + g_HostRequest.name).c_str(), renderer, sound,
                                m_pMovieGUI->PeekManager())) {
                std::fprintf(stderr, "vesk-brimmel: the movie %s could not be loaded\n", name.c_str());
                return false;
            }
            SetGUIManager(m_pMovieGUI->PeekManager());
            AddResourceUser(m_pMovie);
            return true;
        case DeveloperHostKind::None:
        case DeveloperHostKind::Level:
            break;
        }
        return true;
    }

    // The hosts hold the renderer and the sound manager: they go before them.
    void Release() {
        if (m_pMovie)
            RemoveResourceUser(m_pMovie);
        delete m_pMovie;
        m_pMovie = nullptr;
        delete m_pMovieGUI;
        m_pMovieGUI = nullptr;
        m_guiHandler.Detach();
        delete m_pGUIHost;
        m_pGUIHost = nullptr;
    }

public:
    // Before the application object's own clean-up lets go of the devices.
    void ReleaseHosts() {
        SetGUIManager(nullptr);
        Release();
    }

private:
    bool m_blSetUp = false;
    CGUIHost* m_pGUIHost = nullptr;
    CGUISampleHandler m_guiHandler;
    CGUIHost* m_pMovieGUI = nullptr;
    CMoviePlayer* m_pMovie = nullptr;
};

// The game itself with one level started at its first update, as a
// scenario's level step starts it but with no player: state 12, the in-game
// frame, a fresh start from the level file. Its completion runs the game's
// countdown, but from a longer delay that a click or a key starts again: a
// sample level has no closing scene of its own, and its finished look (the
// solved boards, the bar's last text) is what the run is for, so it stays
// while the player still looks at it. Once that end has faded out the run
// ends: without a player there is no scenario step to go on with, and the
// screen would stay black.
class CLevelRunMainLogic final : public CMainLogic {
public:
    static constexpr float kEndDelay = 4.0f;

    // A click or a key: a finished level waits the whole delay again.
    void OnPlayerInput() {
        if (m_pLevel && m_fLevelCompleteTimer > 0.0f)
            m_fLevelCompleteTimer = std::max(m_fLevelCompleteTimer, kEndDelay);
    }

    int Update(float dt) override {
        if (!m_blSetUp) {
            m_blSetUp = true;
            if (!StartRequestedLevel()) {
                g_blHostFailed = true;
                DestroyWindow(GetMainWindow());
                return 0;
            }
        }
        const int result = CMainLogic::Update(dt);
        if (m_blPlaying && HasLevelEnded()) {
            m_blPlaying = false;
            QX20::WriteLogLine(nullptr, u"The level run ends: its level is complete");
            // The clean-up is timed from the completion, as the game's is.
            DestroyWindow(GetMainWindow());
        }
        return result;
    }

    // The first paint, the loading window and the fade-in draw before the
    // level plays: a run of a number of frames counts only the frames of play
    // (and its click comes after the first of them).
    void Draw() override {
        const long before = m_nFramesPresented;
        CMainLogic::Draw();
        if (!m_blPlaying)
            m_nFramesPresented = before;
    }

protected:
    void OnLevelCompleteCommand() override {
        if (m_nGameState == c_nGameState_Level)
            OnLevelComplete(kEndDelay);
    }

private:
    bool StartRequestedLevel() {
        const std::u16string file = g_HostRequest.name + u".dat";
        // The objects lay out or shuffle their start from fixed seeds in a
        // run of a number of frames.
        if (g_HostRequest.fixedSeeds) {
            QX20::SeedRandom(1);
            std::srand(1);
        }
        const bool started = StartLevel(true, file.c_str());
        if (!started || !m_pLevel) {
            const std::string name = Utf16ToUtf8(g_HostRequest.name.c_str());
            std::fprintf(stderr, "vesk-brimmel: the level %s could not be loaded\n", name.c_str());
            return false;
        }
        QX20::WriteLogLine(nullptr, u"Playing the level %s", file.c_str());
        m_blPlaying = true;
        return true;
    }

    bool m_blSetUp = false;
    bool m_blPlaying = false;
};

CLevelRunMainLogic* g_pLevelRun = nullptr;

CMainLogic* CreateLevelRunMainLogic() {
    g_pLevelRun = new CLevelRunMainLogic;
    return g_pLevelRun;
}

// The level run's window messages go on to the game; its input is noted
// while its application object is the one that runs.
bool LevelRunMessageFilter(UINT message, WPARAM, LPARAM) {
    const bool input = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_KEYDOWN;
    if (input && g_pLevelRun && g_pMainLogic == g_pLevelRun)
        g_pLevelRun->OnPlayerInput();
    return false;
}

CHostMainLogic* g_pHostLogic = nullptr;

CMainLogic* CreateHostMainLogic() {
    g_pHostLogic = new CHostMainLogic;
    return g_pHostLogic;
}

bool HostMessageFilter(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && g_pHostLogic) {
        // The window goes: the hosts let go of the devices first.
        g_pHostLogic->ReleaseHosts();
        return false;
    }
    return g_pHostLogic && g_pHostLogic->OnHostMessage(message, wParam, lParam);
}

} // namespace

void InstallDeveloperHost(const CDeveloperHostRequest& request)
{
    g_HostRequest = request;
    g_blHostFailed = false;
    if (request.kind == DeveloperHostKind::Level) {
        SetMainLogicFactory(CreateLevelRunMainLogic);
        SetMainWndMessageFilter(LevelRunMessageFilter);
    } else if (request.kind != DeveloperHostKind::None) {
        SetMainLogicFactory(CreateHostMainLogic);
        SetMainWndMessageFilter(HostMessageFilter);
    }
}

bool RemoveDeveloperHost()
{
    SetMainWndMessageFilter(nullptr);
    SetMainLogicFactory(nullptr);
    g_pHostLogic = nullptr;
    g_pLevelRun = nullptr;
    g_HostRequest = CDeveloperHostRequest{};
    return g_blHostFailed;
}
