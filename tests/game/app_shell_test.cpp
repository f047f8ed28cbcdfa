// The application as the program runs it: start-up and clean-up through the
// real window and queue, the mouse on a full-screen 1920 x 1080 desktop, F12,
// device loss, quitting, and a second application object in the same test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

// Holds the log lines recorded since the last clear, shared by the observer and every test. It is
// a function-local static, so it is built on first use, even when that use is a line logged during
// start-up.
std::vector<std::string>& AppShellLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The log-line observer. The first argument is ignored, and trailing newline and carriage-return
// characters are stripped so tests match on the content alone: "abc\r\n" is stored as "abc". A
// line made only of newlines is still recorded, as an empty string.
void RecordAppShellLine(const char16_t*, const char16_t* line)
{
    std::string text = Utf16ToUtf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    AppShellLines().push_back(text);
}

// Adds log capture to the application fixture. The record is cleared before each test, and the
// observer is installed from m_beforeStart, so it is in place before the start-up sections write
// their headers.
class AppShell : public qxtest::AppFixture {
protected:
    void SetUp() override
    {
        AppShellLines().clear();
        // m_beforeStart runs before every start, so the observer is set again when a test calls
        // Stop and then Start.
        m_beforeStart = [] { QX20::SetLogLineObserver(RecordAppShellLine); };
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        // The observer is removed only after the application has stopped, so lines written by
        // OnGameExit and ExitCleanUp are still recorded.
        QX20::SetLogLineObserver(nullptr);
    }
    // True when any recorded line contains part as a substring, and false on an empty record.
    static bool Logged(const std::string& part)
    {
        return std::any_of(AppShellLines().begin(), AppShellLines().end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Gives the index of the first line containing part, or -1 when there is none. A missing later
    // section then fails the ordering checks against an earlier, non-negative index.
    static int IndexOf(const std::string& part)
    {
        for (size_t i = 0; i < AppShellLines().size(); ++i)
            if (AppShellLines()[i].find(part) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
};

// The close is posted from the loop-turn hook, so it reaches the window through the queue as a
// click on the close box would, rather than calling Quit directly.
TEST_F(AppShell, ClosingTheWindowQuitsThroughTheExitSectionsInOrder)
{
    ASSERT_TRUE(Logic()->m_blStarted);
    EXPECT_NE(Logic()->PeekRenderer(), nullptr);
    EXPECT_NE(Manager(), nullptr);
    EXPECT_NE(Logic()->PeekFade(), nullptr);
    EXPECT_NE(Logic()->m_clickEffect.PeekEffect(), nullptr) << "click_penalty.gef of the sample data";
    EXPECT_NE(Logic()->m_nGameState, 0);
    Later([this] { PostMessage(Window(), WM_CLOSE, 0, 0); });
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the quit message"));
    // Stop runs OnGameExit and ExitCleanUp, so the exit sections exist in the record only after
    // this call. Searching earlier would give -1 for them.
    Stop();
    // The chain of comparisons below fixes this order: start-up, game start, game exit, exit time,
    // clean-up, render time, clean-up time.
    const int startup = IndexOf("-----CMainLogic::StartupInit()-----");
    const int gameStart = IndexOf("-----CMainLogic::OnGameStart()-----");
    const int gameExit = IndexOf("-----CMainLogic::OnGameExit()-----");
    const int exitTime = IndexOf("OnGameExit(): time = ");
    const int cleanUp = IndexOf("-----CMainLogic::ExitCleanUp()-----");
    const int render = IndexOf("ExitCleanUp(): render_time = ");
    const int cleanTime = IndexOf("\t\tExitCleanUp(): time = ");
    EXPECT_GE(startup, 0);
    EXPECT_LT(startup, gameStart);
    EXPECT_LT(gameStart, gameExit);
    EXPECT_LT(gameExit, exitTime);
    EXPECT_LT(exitTime, cleanUp);
    EXPECT_LT(cleanUp, render);
    EXPECT_LT(render, cleanTime);
    // settings.cfg in the per-user temp folder shows that the exit path wrote the settings.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "settings.cfg"));
}

TEST_F(AppShell, QuitLeavesTheScreenBlackAndEndsEveryLoop)
{
    // The menu of a first start opens the name entry in its own loop at
    // once: quitting from inside that loop must end it and the main loop.
    m_stepNs = 50000000;  // the opening in fewer frames
    bool quitting = false;
    m_onTurn = [this, &quitting] {
        auto entry = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager() ? Manager()->FindWindow(u"wnd_entername.wnd")
                                                                    : nullptr);
        // Quit runs the fade's loop, which calls this hook again while the entry window is still
        // open. The flag keeps Quit from being entered a second time from inside itself.
        if (entry && !quitting) {
            quitting = true;  // Quit runs its fade's loop, which calls back here
            Logic()->Quit();
        }
    };
    RunUntil([this] { return Logic()->m_blQuit; }, "the quit");
    EXPECT_TRUE(Logic()->m_blQuit);
    EXPECT_TRUE(Logic()->m_blClosing);
    EXPECT_TRUE(Logic()->m_blScreenFaded) << "the fade stays over the screen";
    EXPECT_EQ(Logic()->m_nMusicState, 2);
    EXPECT_EQ(Logic()->PeekFade()->GetState(), QX20::kQXRFadeIdle);
    // An idle fade with alpha 1 means the fade has finished and stays fully opaque.
    EXPECT_FLOAT_EQ(Logic()->PeekFade()->GetColor().a, 1.0f);
}

TEST_F(AppShell, TheMouseIsMappedOntoTheVirtualScreenOfAFullScreenDesktop)
{
    ASSERT_FALSE(Logic()->PeekRenderer()->IsWindowed());
    // The desktop is 1920 x 1080. The 4:3 viewport uses the full 1080 height, so it is 1440 wide
    // and starts at (1920 - 1440) / 2 = 240.
    const QX20::CQXRViewport& vp = Logic()->PeekRenderer()->GetViewport();
    EXPECT_EQ(vp.width, 1440);
    EXPECT_EQ(vp.x, 240);
    const struct {
        int x, y;
        float vx, vy;
    } cases[] = {{240, 0, 0.0f, 0.0f}, {1680, 1080, 1024.0f, 768.0f}, {960, 540, 512.0f, 384.0f}, {0, 0, -170.6667f, 0.0f}};
    for (const auto& c : cases) {
        float vx = 0, vy = 0;
        Logic()->ClientToVirtual(c.x, c.y, &vx, &vy);
        EXPECT_NEAR(vx, c.vx, 0.001f) << c.x << ", " << c.y;
        EXPECT_NEAR(vy, c.vy, 0.001f) << c.x << ", " << c.y;
    }
}

TEST_F(AppShell, F12SavesAScreenshotInThePerUserFolder)
{
    Turns(5);
    // VK_F1 + 11 is F12, because F1 to F12 are consecutive virtual-key codes.
    Key(VK_F1 + 11);
    Turns(3);
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        shots += entry.path().filename().string().rfind("screenshot", 0) == 0 ? 1 : 0;
    EXPECT_EQ(shots, 1);
}

TEST_F(AppShell, ScreenshotNamesCarryAPaddedTimeAndNeverOverwrite)
{
    Turns(5);
    Key(VK_F1 + 11);
    // Both presses are posted in the same turn, so they fall within one millisecond and the second
    // picture needs a different name.
    Key(VK_F1 + 11);
    Turns(3);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        if (entry.path().filename().string().rfind("screenshot", 0) == 0)
            names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u) << "a second press in the same millisecond keeps the first picture";
    for (const std::string& name : names) {
        // "screenshot_" + 17 digits (year to millisecond), maybe "_" + a counter, ".bmp"
        ASSERT_GE(name.size(), 11u + 17u + 4u) << name;
        EXPECT_EQ(name.substr(0, 11), "screenshot_") << name;
        for (size_t i = 11; i < 28; ++i)
            EXPECT_TRUE(name[i] >= '0' && name[i] <= '9') << name;
        EXPECT_TRUE(name[28] == '.' || name[28] == '_') << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".bmp") << name;
    }
}

TEST_F(AppShell, FramesAfterAModeSwitchArePaintedBackToFrontAsBefore)
{
    Turns(5);
    // Two toggles go to windowed mode and back. After each one the depth test must be off.
    for (int i = 0; i < 2; ++i) {
        Logic()->ToggleFullScreen();
        Turns(3);
        DWORD z = D3DZB_TRUE;
        Logic()->PeekRenderer()->GetDevice()->GetRenderState(D3DRS_ZENABLE, &z);
        EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE)) << "a window's panel would hide behind what was drawn first";
    }
}

TEST_F(AppShell, ALostDeviceIsResetWithTheResourceEventsLogged)
{
    Turns(3);
    // The record is cleared so IndexOf sees only the lines produced by this loss.
    AppShellLines().clear();
    Logic()->PeekRenderer()->GetDevice()->SimulateDeviceLost(3);
    Turns(20);
    const int freed = IndexOf("CMainLogic::OnFreeResources()");
    const int recreated = IndexOf("CMainLogic::OnRecreateResources()");
    EXPECT_GE(freed, 0);
    EXPECT_GT(recreated, freed);
    EXPECT_TRUE(Logged("CMainLogic::OnRecreateResources() ended;\t time = "));
    // Counting presented frames after recovery shows that drawing resumed, not just that the reset
    // was logged.
    const long before = Logic()->m_nFramesPresented;
    Turns(3);
    EXPECT_GT(Logic()->m_nFramesPresented, before) << "frames are drawn again";
}

TEST_F(AppShell, ASecondApplicationObjectStartsAfterTheFirstHasGone)
{
    // Play time is zeroed so it can be compared with simulated time. At 1/60 s steps, RunFor(2)
    // runs 120 turns. The 0.1 s tolerance covers turns that take a message and add no time.
    Logic()->m_fTotalPlayTime = 0.0f;
    RunFor(2.0f);
    const float played = Logic()->m_fTotalPlayTime;
    EXPECT_NEAR(played, 2.0f, 0.1f) << "turns that take a message do not tick";
    // Stop deletes the application object and Start builds a new one over the same per-user
    // folder, so the play time must come back from settings.cfg.
    Stop();
    Start();
    ASSERT_NE(Logic(), nullptr);
    EXPECT_NEAR(Logic()->m_fTotalPlayTime, played, 0.001f) << "read back from settings.cfg";
    RunFor(0.5f);
    EXPECT_TRUE(Logic()->m_blStarted);
}

TEST_F(AppShell, TheGameStartsItsMusicAndInterfaceSoundsByName)
{
    ASSERT_NE(Logic()->m_pMusic, nullptr);
    EXPECT_EQ(Logic()->m_pMusic->GetPlayFlags(), 0xE0000000u);
    for (int i = 0; i < CMainLogic::kInterfaceSoundCount; ++i) {
        ASSERT_NE(Logic()->m_arrInterfaceSounds[i], nullptr) << i;
        EXPECT_NE(Logic()->m_arrInterfaceSounds[i]->GetHandle(), 0u) << "the alias names a file: " << i;
    }
    EXPECT_TRUE(Logic()->PlayInterfaceSound(1));
    EXPECT_FALSE(Logic()->PlayInterfaceSound(7));
    EXPECT_FALSE(Logic()->PlayInterfaceSound(-1));
}

TEST_F(AppShell, AltEnterSwitchesBothWaysButNotWhileALevelLoadsOrTheGameEnds)
{
    Turns(3);
    ASSERT_FALSE(Logic()->PeekRenderer()->IsWindowed());
    // The cases in order: the first press goes windowed, the loading, saving and tear-down cases
    // leave it windowed, and the last press returns to full screen. That is why the saved
    // WindowedScreenMode reads 0.
    struct {
        bool loading, saving, tearDown, windowedAfter;
    } cases[] = {{false, false, false, true}, {true, false, false, true}, {false, true, false, true},
                 {false, false, true, true},  {false, false, false, false}};
    for (const auto& c : cases) {
        Logic()->m_blLevelLoading = c.loading;
        Logic()->m_blLevelSaving = c.saving;
        Logic()->m_blTearDown = c.tearDown;
        // The keys are sent from the hook, so they pass through the accelerator table as a
        // person's would.
        Later(qxtest::PressAltEnter);
        Turns(6);
        EXPECT_EQ(Logic()->PeekRenderer()->IsWindowed(), c.windowedAfter)
            << c.loading << c.saving << c.tearDown;
    }
    Logic()->m_blTearDown = false;
    EXPECT_EQ(Logic()->GetSettings()->GetInt(u"WindowedScreenMode", -1), 0);
}

class AppShellSmallDesktop : public AppShell {
protected:
    // Set in the constructor, before SetUp applies the desktop override and starts the game.
    AppShellSmallDesktop()
    {
        m_desktopWidth = 1024;
        m_desktopHeight = 768;
    }
};

TEST_F(AppShellSmallDesktop, AltEnterShowsTheLowResolutionMessageAndEscapeAnswersIt)
{
    Turns(3);
    ASSERT_FALSE(Logic()->PeekRenderer()->IsWindowed());
    bool boxSeen = false;
    // boxSeen makes sure Escape is posted only once, on the first turn the box is found.
    m_onTurn = [&] {
        auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
        if (box && !boxSeen) {
            boxSeen = true;
            auto text = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(box->FindChild(u"stext_msgbox"));
            EXPECT_TRUE(text);
            Key(VK_ESCAPE);
        }
    };
    Later(qxtest::PressAltEnter);
    // Done only when the box has been seen and has since closed.
    ASSERT_TRUE(RunUntil([&] { return boxSeen && !QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(
                                                       Manager()->FindWindow(CGUIWndMessageBox::kLayout)); },
                         "the message box answered"));
    EXPECT_FALSE(Logic()->PeekRenderer()->IsWindowed());
}

TEST_F(AppShellSmallDesktop, ReturnAnswersABoxThatOffersOk)
{
    Turns(3);
    bool boxSeen = false;
    m_onTurn = [&] {
        auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
        // Return is sent only after the box's fade has ended.
        if (box && !boxSeen && box->GetFadeKind() == QX20::nGUIFade_None) {
            boxSeen = true;
            Key(VK_RETURN);
        }
    };
    Later(qxtest::PressAltEnter);
    ASSERT_TRUE(RunUntil([&] { return boxSeen && !QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(
                                                       Manager()->FindWindow(CGUIWndMessageBox::kLayout)); },
                         "the box answered by Return"));
    m_onTurn = nullptr;
    EXPECT_EQ(Logic()->m_pShownBox, nullptr);
}

class AppShellSilent : public AppShell {
protected:
    // This repeats AppShell's setup instead of calling it, so that m_beforeStart can also make
    // audio start-up fail.
    void SetUp() override
    {
        AppShellLines().clear();
        m_beforeStart = [] {
            QX20::SetLogLineObserver(RecordAppShellLine);
            qxplat::AudioSetFailInit(true);
        };
        AppFixture::SetUp();
        // Failure is switched off once start-up is over, so only this start is affected.
        qxplat::AudioSetFailInit(false);
    }
};

TEST_F(AppShellSilent, AFailedSoundStartKeepsTheManagerAndTheGameGoesOn)
{
    EXPECT_TRUE(Logic()->m_blNoSoundCard);
    ASSERT_NE(Logic()->PeekSoundManager(), nullptr);
    EXPECT_NE(Logic()->m_pMusic, nullptr) << "the sounds are asked for as usual";
    EXPECT_TRUE(Logged("Sound output could not start"));
    RunFor(1.0f);
    EXPECT_TRUE(Logic()->m_blStarted);
}

// The size the window first tells its procedure: the size it is first shown at.
LPARAM g_appShellFirstSize = 0;

// Keeps the lParam of the first WM_SIZE and ignores later ones. A size whose lParam is 0 would
// leave the value unset. The function returns false for every message.
bool RecordAppShellFirstSize(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_SIZE && g_appShellFirstSize == 0)
        g_appShellFirstSize = lParam;
    return false;
}

class AppShellFirstShow : public AppShell {
protected:
    void SetUp() override
    {
        // The value is a global, so it is reset before each test.
        g_appShellFirstSize = 0;
        m_beforeStart = [] {
            QX20::SetLogLineObserver(RecordAppShellLine);
            SetMainWndMessageFilter(RecordAppShellFirstSize);
        };
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        AppShell::TearDown();
        // The filter is removed only after the application has stopped, so it stays in place while
        // the window is destroyed.
        SetMainWndMessageFilter(nullptr);
    }
};

// Shown at its windowed size first, a full-screen window stayed so on the
// screen until the mode's frames came: a black corner over what the system
// left in the rest.
TEST_F(AppShellFirstShow, AFullScreenStartShowsTheWindowAtTheDesktopSizeFirst)
{
    ASSERT_TRUE(RunUntil([] { return g_appShellFirstSize != 0; }, "the window's first size"));
    // For WM_SIZE, the low word of lParam is the client width and the high word is the height.
    EXPECT_EQ(LOWORD(g_appShellFirstSize), 1920);
    EXPECT_EQ(HIWORD(g_appShellFirstSize), 1080);
    EXPECT_FALSE(Logic()->PeekRenderer()->IsWindowed());
}

// Records the commands reaching it; "ask" runs a message box's modal loop
// from inside the delivery of that posted command.
class CAskingWndHandler : public QX20::CGUIWndHandler3 {
public:
    // Only command messages are recorded. Other messages return 0, and commands return 1. "ask"
    // opens a modal yes/no box and stores its result in answer once the box's loop ends.
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override
    {
        if (msg.m_nMsgID != QX20::c_nGUIMsg3_Command)
            return 0;
        // A null control ID is recorded as an empty string.
        const std::u16string id = msg.m_strCtrlID.c_str() ? msg.m_strCtrlID.c_str() : u"";
        seen.push_back(id);
        if (id == u"ask" && g_pMainLogic)
            answer = static_cast<CMainLogic*>(g_pMainLogic)->MessageBox(u"msgQuitLevel", u"MsgBoxCap_Exit", CGUIWndMessageBox::kButtonsYesNo,
                                              QX20::kGUIWnd_ModalMode | QX20::kGUIWnd_Topmost);
        return 1;
    }
    std::vector<std::u16string> seen;
    int answer = -1;
};

TEST_F(AppShell, AHandlerRunningAModalLoopFromAPostedCommandGetsEachCommandOnce)
{
    CAskingWndHandler handler;
    Logic()->SetDataFolder();
    ASSERT_TRUE(Manager()->OpenWindow(QX20::kGUIWnd_Topmost, &handler, u"wnd_mainmenu.wnd"));
    // The box's Escape once it is open.
    bool asked = false;
    m_onTurn = [&] {
        auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
        if (!asked && box) {
            asked = true;
            Key(VK_ESCAPE);
        }
    };
    // Both commands are queued before either runs. "after" must still be delivered once, after the
    // box opened by "ask" has closed.
    handler.PostMessage(u"ask", QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    handler.PostMessage(u"after", QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    ASSERT_TRUE(RunUntil([&] { return handler.answer != -1 && handler.seen.size() >= 2; }, "both commands", 600));
    Turns(10);
    EXPECT_EQ(handler.seen, (std::vector<std::u16string>{u"ask", u"after"}));
    EXPECT_EQ(handler.answer, CGUIWndMessageBox::kResultEscape);
    m_onTurn = nullptr;
    // The handler is a local, so its window is closed before the handler goes out of scope.
    handler.Close();
}

TEST_F(AppShell, ReturnLeavesAYesNoQuestionToTheButtons)
{
    CAskingWndHandler handler;
    Logic()->SetDataFolder();
    ASSERT_TRUE(Manager()->OpenWindow(QX20::kGUIWnd_Topmost, &handler, u"wnd_mainmenu.wnd"));
    // Return first: a question is not answered "yes" by a stray key; then Escape.
    int stage = 0;
    m_onTurn = [&] {
        auto box = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->FindWindow(CGUIWndMessageBox::kLayout));
        // stage counts turns on which the box is open and its fade has finished. Return is sent on
        // the first such turn and Escape ten turns later, which gives Return time to act if it
        // would.
        if (!box || box->GetFadeKind() != QX20::nGUIFade_None)
            return;
        if (stage == 0)
            Key(VK_RETURN);
        else if (stage == 10)
            Key(VK_ESCAPE);
        ++stage;
    };
    handler.PostMessage(u"ask", QX20::c_nGUIMsg3_Command, 0, nullptr, 0);
    ASSERT_TRUE(RunUntil([&] { return handler.answer != -1; }, "the question answered", 600));
    // An Escape result shows that Return did not answer the question.
    EXPECT_EQ(handler.answer, CGUIWndMessageBox::kResultEscape);
    m_onTurn = nullptr;
    handler.Close();
}

// Runs without the fixture: a CMainLogic on the stack, all folders pointing at an empty temp
// folder, null start-up arguments. The start must fail before any renderer, manager or state
// exists.
TEST(AppShellStart, AFailingRendererLogsItsLineAndEntersNoState)
{
    qxtest::TempDir dir;
    const std::u16string saved = GetCurrentDirectory();
    AppShellLines().clear();
    QX20::SetLogLineObserver(RecordAppShellLine);
    {
        CMainLogic logic;
        logic.SetFolders(qxtest::Wide(dir.Path()), qxtest::Wide(dir.Path()), qxtest::Wide(dir.Path()));
        EXPECT_FALSE(logic.StartupInit(nullptr, nullptr));
        EXPECT_EQ(logic.PeekRenderer(), nullptr);
        EXPECT_EQ(logic.PeekGUIManager(), nullptr);
        EXPECT_EQ(logic.m_nGameState, 0);
        // ExitCleanUp is still run on the object whose start failed.
        logic.ExitCleanUp();
    }
    QX20::SetLogLineObserver(nullptr);
    // The log and file layer are restored here, as the fixture's tear-down would do.
    QX20::ShutdownLog();
    qxtest::RestoreFileLayer(saved);
    EXPECT_TRUE(std::find(AppShellLines().begin(), AppShellLines().end(), "QXRender_CreateQXRenderer() failed!") !=
                AppShellLines().end());
}

} // namespace
