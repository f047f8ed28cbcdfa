// The application test harness: the fixtures' set-ups, input and loops,
// compiled once for every test that builds on them.

#include "support/app_harness.h"

#include "core/log.h"
#include "game/app_main.h"
#include "game/frame_timer.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "render/renderer.h"
#include "support/core_records.h"

#ifndef QX_SAMPLE_DATA_DIR
#error "the harness needs the sample data folder (QX_SAMPLE_DATA_DIR)"
#endif

namespace qxtest {

// The folder comes from the build's QX_SAMPLE_DATA_DIR definition, which the #error above
// requires, so every fixture reads the same sample data.
std::string SampleDataFolder() { return QX_SAMPLE_DATA_DIR; }

// ---- the step runner

void StepScript::Then(std::string what, Ready ready, Act act)
{
    // Steps are appended at the back while Turn takes them from the front, so they run in the
    // order Then was called.
    m_steps.push_back({std::move(what), std::move(ready), std::move(act)});
}

bool StepScript::Turn()
{
    // An empty script returns false just as a waiting step does; callers tell the two apart with
    // Empty.
    if (m_steps.empty())
        return false;
    Step& step = m_steps.front();
    // A null condition counts as met at once; a false one adds a waited turn and leaves the step
    // at the front for the next call.
    if (step.ready && !step.ready()) {
        ++m_nWaited;
        return false;
    }
    // The act may add steps: it runs once the step has left.
    Act act = std::move(step.act);
    m_steps.pop_front();
    // The count restarts so that WaitedTurns measures only the step now at the front.
    m_nWaited = 0;
    // A step given no act only waits: it leaves the script on the turn its condition holds and
    // does nothing else.
    if (act)
        act();
    return true;
}

const std::string& StepScript::Waiting() const
{
    // A static empty string keeps the returned reference valid when no step is left; a step's name
    // is valid only until that step leaves.
    static const std::string none;
    return m_steps.empty() ? none : m_steps.front().what;
}

void StepScript::Clear()
{
    // The steps still waiting are dropped without running their acts.
    m_steps.clear();
    m_nWaited = 0;
}

// ---- the frame loop's turns

void StartLoopTurns(FrameLoopTurnHook hook, void* context)
{
    // The clock goes to manual time 0 before the frame timer is initialised, the same order Start
    // uses.
    qxplat::SetManualClock(true, 0);
    g_FrameTimer.Init();
    SetFrameLoopTurnHook(hook, context);
}

void StopLoopTurns()
{
    // The hook is removed before the real clock returns, so no further turn reaches it.
    SetFrameLoopTurnHook(nullptr, nullptr);
    qxplat::SetManualClock(false);
}

// ---- the game as the program starts it

void PressAltEnter()
{
    // Alt goes down, then Enter down and up, then Alt up, so Enter arrives while Alt is held and
    // matches the FALT plus VK_RETURN accelerator that Start registers.
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_MENU), 0, 0, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_RETURN), 0, 0, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_RETURN), 0, qxplat::KEYEVENTF_KEYUP, 0);
    qxplat::keybd_event(static_cast<BYTE>(qxplat::VK_MENU), 0, qxplat::KEYEVENTF_KEYUP, 0);
}

void AppFixture::SetUp()
{
    // TearDown hands this directory to RestoreFileLayer once the platform has shut down.
    m_saved = qxplat::GetCurrentDirectory();
    ASSERT_TRUE(qxplat::InitPlatform());
    // The desktop size is set before Start so the window and renderer that Start creates find the
    // 1920 x 1080 default or a fixture's own size.
    qxplat::SetDesktopSizeOverride(m_desktopWidth, m_desktopHeight);
    Start();
}

void AppFixture::TearDown()
{
    // Stop runs before the platform shuts down because it destroys the window, accelerator table
    // and window class through the platform.
    Stop();
    qxplat::SetDesktopSizeOverride(0, 0);
    qxplat::ShutdownPlatform();
    RestoreFileLayer(m_saved);
}

void AppFixture::Start()
{
    // Only one application object can exist through the global g_pMainLogic, so Start twice
    // without Stop fails here.
    ASSERT_EQ(g_pMainLogic, nullptr) << "an application object is running already";
    SetMainFolderOverrides(Wide(SampleDataFolder()), Wide(m_dir.Path()));
    qxplat::SetManualClock(true, 0);
    g_FrameTimer.Init();
    if (m_beforeStart)
        m_beforeStart();
    ASSERT_NE(RegisterMainWindowClass(nullptr), 0);
    // The flag is set before the window is created, so a failed assertion from here on still lets
    // Stop clean up what was made.
    m_blRunning = true;
    ASSERT_TRUE(CreateMainWindow(nullptr, qxplat::SW_SHOWDEFAULT));
    const qxplat::ACCEL altEnter{qxplat::FVIRTKEY | qxplat::FALT, static_cast<WORD>(qxplat::VK_RETURN),
                                 CMainLogic::kCmdToggleFullScreen};
    g_hMainAccel = qxplat::CreateAcceleratorTable(&altEnter, 1);
    // The hook goes in before OnGameStart, so loop turns taken during start-up already tick the
    // clock and run pending input.
    SetFrameLoopTurnHook(&AppFixture::Turn, this);
    ASSERT_TRUE(Logic()->OnGameStart());
    // The timer restarts after start-up, so the first measured interval leaves out any clock
    // movement during OnGameStart.
    g_FrameTimer.Restart();
}

void AppFixture::Stop()
{
    // A failed Start before the flag was set, or an earlier explicit Stop, makes this a no-op.
    if (!m_blRunning)
        return;
    m_blRunning = false;
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    if (logic) {
        logic->OnGameExit();
        logic->ExitCleanUp();
        // The window is destroyed only if it still exists after OnGameExit and ExitCleanUp.
        if (logic->GetMainWindow() && qxplat::IsWindow(logic->GetMainWindow()))
            qxplat::DestroyWindow(logic->GetMainWindow());
    }
    // The hook is cleared first, so draining the queue neither ticks the clock nor runs pending
    // input.
    SetFrameLoopTurnHook(nullptr, nullptr);
    PumpMessagesNoAccel();
    // The queue is drained while the global still points at the object; it is cleared before the
    // delete.
    g_pMainLogic = nullptr;
    delete logic;
    qxplat::DestroyAcceleratorTable(g_hMainAccel);
    g_hMainAccel = nullptr;
    qxplat::UnregisterClass(kMainWindowClass);
    // Pending input and the per-turn callback go, so a later Start begins with neither.
    m_pending.clear();
    m_onTurn = nullptr;
    SetMainFolderOverrides(u"", u"");
    qxplat::SetManualClock(false);
    QX20::ShutdownLog();
}

qxplat::POINT AppFixture::ClientPoint(float vx, float vy) const
{
    const QX20::CQXRViewport& vp = Logic()->PeekRenderer()->GetViewport();
    // Virtual coordinates scale to the viewport and round to nearest, for example vx 512 in a
    // viewport at x 240 and 1440 wide gives 240 + 720 = 960.
    return qxplat::POINT{vp.x + static_cast<int>(vx * static_cast<float>(vp.width) / 1024.0f + 0.5f),
                         vp.y + static_cast<int>(vy * static_cast<float>(vp.height) / 768.0f + 0.5f)};
}

namespace {

// A press and release of the left button at a client pixel, the pointer moved there first.
void PostAppClick(HWND window, const qxplat::POINT& p)
{
    // MAKELPARAM packs x in the low word and y in the high word; the move comes first so the
    // pointer is there before the button goes down.
    const LPARAM at = qxplat::MAKELPARAM(p.x, p.y);
    qxplat::PostMessage(window, qxplat::WM_MOUSEMOVE, 0, at);
    qxplat::PostMessage(window, qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, at);
    qxplat::PostMessage(window, qxplat::WM_LBUTTONUP, 0, at);
}

} // namespace

void AppFixture::ClickAt(float vx, float vy)
{
    // The client point is computed when the action runs at the next turn, so it uses the viewport
    // of that moment.
    Later([this, vx, vy] { PostAppClick(Window(), ClientPoint(vx, vy)); });
}

void AppFixture::ClickControl(const char16_t* path)
{
    // Only the pointer is captured, so the path text must stay alive until the next turn runs the
    // action.
    Later([this, path] {
        QX20::CGRect r;
        auto c = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Manager() ? Manager()->FindControl(path, nullptr) : nullptr);
        if (!c || !c->GetRect(r)) {
            // ADD_FAILURE rather than an assertion: this runs inside a loop turn, so the test goes
            // on and RunUntil reports what was not reached.
            ADD_FAILURE() << "no control " << qxplat::Utf16ToUtf8(path);
            return;
        }
        PostAppClick(Window(), ClientPoint((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f));
    });
}

void AppFixture::ClickRect(const QX20::CGRect& r) { ClickAt((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f); }

void AppFixture::Key(UINT vk)
{
    // An lParam of 1 is a repeat count of one.
    Later([this, vk] { qxplat::PostMessage(Window(), qxplat::WM_KEYDOWN, vk, 1); });
}

void AppFixture::Type(const std::u16string& text)
{
    // The text is copied into the action, so the caller's string may go before the turn runs.
    Later([this, text] {
        for (char16_t unit : text)
            qxplat::PostMessage(Window(), qxplat::WM_CHAR, unit, 1);
    });
}

bool AppFixture::RunUntil(const std::function<bool()>& done, const std::string& what, int bound)
{
    for (int i = 0; i < bound; ++i) {
        // The condition is asked before each turn, so a goal already met costs no turn.
        if (done())
            return true;
        if (!RunMainLoopTurn() || Logic()->m_blQuit) {
            // The condition is asked once more because the last turn may have reached the goal
            // while the game was quitting.
            if (done())
                return true;
            ADD_FAILURE() << "the game quit while waiting for: " << what << " (state " << Logic()->m_nGameState
                          << ")";
            return false;
        }
    }
    ADD_FAILURE() << "not reached within " << bound << " turns: " << what << " (state "
                  << (Logic() ? Logic()->m_nGameState : -1) << ")";
    return false;
}

void AppFixture::Turns(int n)
{
    // The loop ends early, with no failure, when RunMainLoopTurn reports the loop has ended.
    for (int i = 0; i < n && RunMainLoopTurn(); ++i) {
    }
}

void AppFixture::RunFor(float seconds)
{
    // With the default step of 16666666 ns, 1.0 second gives 60.0000024 + 0.5, which truncates to
    // 60 turns.
    Turns(static_cast<int>(static_cast<double>(seconds) * 1e9 / static_cast<double>(m_stepNs) + 0.5));
}

void AppFixture::Turn(void* context)
{
    auto* self = static_cast<AppFixture*>(context);
    qxplat::MSG waiting;
    // A turn that takes a message does not tick; the clock moves only on the others.
    if (!qxplat::PeekMessage(&waiting, nullptr, 0, 0, qxplat::PM_NOREMOVE))
        qxplat::AdvanceManualClock(self->m_stepNs);
    // Window answers come before m_onTurn, so a test's own callback sees the state after the
    // fixture's answers.
    if (self->m_answerWindows)
        self->m_answerWindows();
    if (self->m_onTurn)
        self->m_onTurn();
    while (!self->m_pending.empty()) {
        // Each action is moved out and popped before it runs, so an action may queue more and the
        // loop runs those in the same turn.
        auto action = std::move(self->m_pending.front());
        self->m_pending.pop_front();
        action();
    }
}

// ---- the program's pieces

ProgramWindow::ProgramWindow(qxplat::WNDPROC proc, const char16_t* windowClass, const char16_t* title)
    : m_proc(proc), m_windowClass(windowClass), m_title(title)
{
}

void ProgramWindow::SetUp()
{
    using namespace qxplat;
    CMainLogic& host = Host();
    m_saved = GetCurrentDirectory();
    // The log folder is set first so start-up logging already goes to the temporary folder.
    QX20::SetLogFolder(Wide(m_dir.Path()).c_str());
    const std::string data = DataFolder();
    host.SetFolders(Wide(data + "/Common/data"), Wide(data + "/Common/csh"), Wide(m_dir.Path()));
    host.SetProgramFolder(Wide(m_programFolder.empty() ? data : m_programFolder));
    // StartupInit runs before InitPlatform, and both before the window and renderer exist.
    ASSERT_TRUE(host.StartupInit());
    ASSERT_TRUE(InitPlatform());
    SetDesktopSizeOverride(m_nDesktopWidth, m_nDesktopHeight);
    WNDCLASS wc;
    wc.lpfnWndProc = m_proc;
    wc.lpszClassName = m_windowClass;
    ASSERT_NE(RegisterClass(&wc), 0);
    // The window is 1024 x 768, the size of the virtual screen.
    m_hwnd = CreateWindow(m_windowClass, m_title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    host.SetMainWindow(m_hwnd);
    m_renderer = QX20::QXRender_CreateQXRenderer(&host, nullptr, m_hwnd);
    ASSERT_NE(m_renderer, nullptr);
    host.SetRenderer(m_renderer);
    host.SetLanguage(u"English");
    // The mouse is posted in client pixels; on the usual desktop they are
    // the virtual screen's (a larger one's full screen scales them).
    if (m_nDesktopWidth == CMainLogic::kVirtualWidth && m_nDesktopHeight == CMainLogic::kVirtualHeight) {
        float x = 0, y = 0;
        // On a desktop the size of the virtual screen, client (300, 200) must map to virtual (300,
        // 200).
        m_renderer->ClientToVirtual(300.0f, 200.0f, &x, &y);
        ASSERT_EQ(x, 300.0f);
        ASSERT_EQ(y, 200.0f);
    }
}

void ProgramWindow::TearDown()
{
    using namespace qxplat;
    CMainLogic& host = Host();
    if (m_renderer) {
        // The host lets go of the renderer before the renderer is cleaned up and released, so it
        // keeps no pointer to a released object.
        host.SetRenderer(nullptr);
        m_renderer->CleanUp();
        m_renderer->Release();
    }
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    SetDesktopSizeOverride(0, 0);
    ShutdownPlatform();
    host.ExitCleanUp();
    QX20::ShutdownLog();
    // The file layer is restored last, after the log is shut down.
    RestoreFileLayer(m_saved);
}

namespace {

// The manager and renderer GUIWindowProc hands the messages to.
QX20::CGUIManager3* g_pDrivenManager = nullptr;
// One pair serves the whole process, so only one GUI manager is driven through GUIWindowProc at a
// time.
QX20::CQXRenderer* g_pDrivenRenderer = nullptr;

} // namespace

LRESULT GUIWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message the forwarder takes returns 0; any other message, or any message when no manager
    // is set, goes to the default procedure.
    if (g_pDrivenManager && ForwardWindowMessage(g_pDrivenManager, g_pDrivenRenderer, message, wParam, lParam))
        return 0;
    return qxplat::DefWindowProc(hwnd, message, wParam, lParam);
}

void DriveGUIManager(QX20::CGUIManager3* manager, QX20::CQXRenderer* renderer)
{
    g_pDrivenManager = manager;
    g_pDrivenRenderer = renderer;
}

GUIWindowBase::GUIWindowBase(const char16_t* windowClass, const char16_t* title)
    : ProgramWindow(GUIWindowProc, windowClass, title)
{
}

void GUIWindowBase::SetUp()
{
    ProgramWindow::SetUp();
    // An assertion in the base set-up returns only from that function, so this check stops the
    // derived set-up.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m_host.Init(m_renderer, nullptr, Wide(DataFolder() + "/Common/data").c_str()));
    // The application passes the renderer's device calls on to the manager.
    Host().SetGUIManager(m_host.PeekManager());
    DriveGUIManager(m_host.PeekManager(), m_renderer);
}

void GUIWindowBase::TearDown()
{
    // Forwarding stops first, so messages during clean-up reach only the default procedure; the
    // base tear-down comes last because the host draws with the renderer.
    DriveGUIManager(nullptr, nullptr);
    Host().SetGUIManager(nullptr);
    if (QX20::CGUICtrlHandler3* handler = WindowHandler())
        handler->Detach();
    m_host.CleanUp();
    ProgramWindow::TearDown();
}

void GUIWindowBase::Open(const char16_t* file)
{
    m_renderer->SetDataFolder();
    ASSERT_TRUE(m_host.OpenWindow(file, WindowHandler())) << Narrow(file);
}

QX20::CGUIControl3* GUIWindowBase::FindControl(const char16_t* path) const
{
    return Manager()->FindControl(path, nullptr);
}

QX20::CGVector2 GUIWindowBase::Centre(const char16_t* path) const
{
    QX20::CRefPtr<QX20::CGUIControl3> c = Control(path);
    QX20::CGRect r;
    // On failure the test is marked failed, but a centre is still returned from the rectangle as
    // constructed.
    EXPECT_TRUE(c && c->GetRect(r)) << Narrow(path);
    return QX20::CGVector2{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
}

void GUIWindowBase::Post(UINT message, const QX20::CGVector2& at, WPARAM keys)
{
    // Coordinates are truncated, not rounded: 10.9 becomes 10.
    qxplat::PostMessage(m_hwnd, message, keys, qxplat::MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y)));
}

void GUIWindowBase::Move(const QX20::CGVector2& at) { Post(qxplat::WM_MOUSEMOVE, at, 0); }

void GUIWindowBase::Click(const QX20::CGVector2& at)
{
    Post(qxplat::WM_MOUSEMOVE, at, 0);
    Post(qxplat::WM_LBUTTONDOWN, at, qxplat::MK_LBUTTON);
    Post(qxplat::WM_LBUTTONUP, at, 0);
}

void GUIWindowBase::Click(const char16_t* path) { Click(Centre(path)); }

void GUIWindowBase::Key(UINT vk) { qxplat::PostMessage(m_hwnd, qxplat::WM_KEYDOWN, vk, 1); }

void GUIWindowBase::Char(char16_t ch) { qxplat::PostMessage(m_hwnd, qxplat::WM_CHAR, ch, 1); }

void GUIWindowBase::Pump()
{
    qxplat::MSG msg;
    // Messages are translated before dispatch, so a posted WM_KEYDOWN can also produce a WM_CHAR
    // in the same pump.
    while (qxplat::PeekMessage(&msg, nullptr, 0, 0, qxplat::PM_REMOVE)) {
        qxplat::TranslateMessage(&msg);
        qxplat::DispatchMessage(&msg);
    }
}

void GUIWindowBase::Frame()
{
    Pump();
    m_host.RunFrame(kStep);
}

void GUIWindowBase::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

bool GUIWindowBase::RunUntil(const std::function<bool()>& done, const char* what)
{
    // Unlike AppFixture::RunUntil, the condition is asked only after a frame, so at least one
    // frame always runs.
    for (int i = 0; i < kFrameBound; ++i) {
        Frame();
        if (done())
            return true;
    }
    ADD_FAILURE() << "not reached within " << kFrameBound << " frames: " << what;
    return false;
}

std::vector<uint32_t> GUIWindowBase::DrawnBlock(int x0, int y0, int x1, int y1)
{
    using namespace qxplat;
    std::vector<uint32_t> out;
    // The scene is drawn first so the back buffer holds the current windows.
    m_host.DrawScene();
    GfxSurface* back = nullptr;
    if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return out;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (int y = y0; y <= y1; ++y) {
            // Pitch counts bytes per row and may exceed four times the width, so rows are found
            // from a byte pointer, for example row 2 at a pitch of 4096 starts 8192 bytes in.
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
            for (int x = x0; x <= x1; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(row)[x]);
        }
        back->UnlockRect();
    }
    // The surface is released whether or not the lock succeeded; it is unlocked only when locked.
    back->Release();
    return out;
}

uint32_t GUIWindowBase::DrawnPixel(int x, int y)
{
    using namespace qxplat;
    m_host.DrawScene();
    GfxSurface* back = nullptr;
    if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return 0xDEADBEEFu;
    D3DLOCKED_RECT locked{};
    // The sentinel stays when the lock fails, the same value returned when no back buffer is
    // obtained.
    uint32_t argb = 0xDEADBEEFu;
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        argb = reinterpret_cast<const uint32_t*>(row)[x];
        back->UnlockRect();
    }
    back->Release();
    return argb;
}

} // namespace qxtest
