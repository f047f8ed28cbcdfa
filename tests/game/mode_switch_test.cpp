// Alt+Enter as a person presses it: the key strokes enter the window layer's
// input queue, the accelerator table turns them into the program's command and
// the application object switches the renderer, with a level on screen (its
// materials, pictures and effects hold device resources).
// Full screen and windowed, both ways and back: the device resets, the back
// buffer, the viewport and the virtual-screen projection follow the new size,
// and the next frame is drawn there.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/str_loc_table.h"
#include "devhosts/level_host.h"
#include "game/main_logic.h"
#include "level/text_resources.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;
using namespace qxplat;

// One turn of the level at sixty turns a second; ShowTheLevel runs 30 of them, half a second,
// before the first check.
constexpr float kStep = 1.0f / 60.0f;
constexpr const char16_t* kWindowClass = u"QX_MODE_SWITCH_TEST";

// The window procedure is a free function, so it reaches the fixture's application object through
// this pointer. SetUp sets it, and TearDown clears it first, so a command arriving during teardown
// falls through to DefWindowProc.
CMainLogic* g_pSwitching = nullptr;

// Only the WM_COMMAND carrying the toggle id calls ToggleFullScreen, and it does so inside the
// dispatch of PressAltEnter's loop. The accelerator table built in SetUp is what turns Alt+Enter
// into that message.
LRESULT SwitchWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == CMainLogic::kCmdToggleFullScreen && g_pSwitching) {
        g_pSwitching->ToggleFullScreen();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The log observer set in SetUp is a lambda without captures, so the lines it collects live in
// this function-local static; SetUp empties it for each test.
std::vector<std::string>& ModeSwitchLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Where the virtual screen lies on a 1920 x 1080 desktop, in each mode.
struct Placement {
    bool windowed;
    int width, height;  // the back buffer and the client area
    RECT viewport;      // left, top, right, bottom
};
// The 4:3 virtual screen scaled to the 1080 rows is 1440 wide: (1920 - 1440) / 2 = 240 gives
// 240..1680, with black bars on both sides.
constexpr Placement kFull{false, 1920, 1080, {240, 0, 1680, 1080}};
// Windowed, the client area is exactly the 1024 x 768 virtual screen, so the viewport covers all
// of it and there are no bars.
constexpr Placement kWindowed{true, 1024, 768, {0, 0, 1024, 768}};

class ModeSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetCurrentDirectory();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        ModeSwitchLines().clear();
        // Trailing CR and LF are stripped, so Logged matches against the text of each line alone.
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            std::string text = Utf16ToUtf8(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            ModeSwitchLines().push_back(text);
        });
        const std::string data = QX_SAMPLE_DATA_DIR;
        m_logic.SetFolders(qxtest::Wide(data + "/Common/data"), qxtest::Wide(data + "/Common/csh"),
                           qxtest::Wide(m_dir.Path()));
        m_logic.SetProgramFolder(qxtest::Wide(data));
        ASSERT_TRUE(InitPlatform());
        // Pins the desktop to the 1920 x 1080 that kFull is computed for; TearDown undoes it with
        // 0, 0.
        SetDesktopSizeOverride(1920, 1080);
        WNDCLASS wc;
        wc.lpfnWndProc = SwitchWndProc;
        wc.lpszClassName = kWindowClass;
        ASSERT_NE(RegisterClass(&wc), 0);
        const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), CMainLogic::kCmdToggleFullScreen};
        m_accel = CreateAcceleratorTable(&altEnter, 1);
        g_pSwitching = &m_logic;
    }

    void TearDown() override
    {
        // Teardown runs in reverse dependency order: the host stops being a resource user before
        // it closes, and the renderer is detached from the logic before CleanUp and Release.
        g_pSwitching = nullptr;
        m_logic.RemoveResourceUser(&m_host);
        m_host.Close();
        m_text.Reset();
        if (m_r) {
            m_logic.SetRenderer(nullptr);
            m_r->CleanUp();
            m_r->Release();
        }
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        DestroyAcceleratorTable(m_accel);
        SetDesktopSizeOverride(0, 0);
        ShutdownPlatform();
        m_logic.ExitCleanUp();
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    // The program's start-up in the mode a settings file asks for (none: full screen).
    void Start(bool windowed)
    {
        // For a windowed start, WindowedScreenMode=1 is stored in the temporary user folder, made
        // current first so the settings land there. The StartupInit at 226 is the start whose
        // result the IsWindowed assertion checks.
        if (windowed) {
            ASSERT_TRUE(m_logic.StartupInit());
            CStrLocTable settings;
            ASSERT_TRUE(settings.SetInt(u"WindowedScreenMode", 1));
            ASSERT_TRUE(SetCurrentFolder(qxtest::Wide(m_dir.Path()).c_str(), true));
            ASSERT_TRUE(settings.SaveSettings());
        }
        ASSERT_TRUE(m_logic.StartupInit());
        // Without a thick frame or maximize box, the window cannot be resized away from the size
        // the placements expect.
        m_hwnd = CreateWindow(kWindowClass, u"Switch", WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX),
                              CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        ShowWindow(m_hwnd, SW_SHOWDEFAULT);
        m_logic.SetMainWindow(m_hwnd);
        m_r = QXRender_CreateQXRenderer(&m_logic, nullptr, m_hwnd);
        ASSERT_NE(m_r, nullptr);
        m_logic.SetRenderer(m_r);
        m_logic.SetLanguage(u"English");
        ASSERT_EQ(m_r->IsWindowed(), windowed);
    }

    void ShowTheLevel(const char16_t* file)
    {
        const std::string data = QX_SAMPLE_DATA_DIR;
        m_text = CRefPtr<CGTextResources>::Adopt(new CGTextResources());
        m_text->Init(m_r, qxtest::Wide(data + "/Common/data").c_str());
        m_text->LoadStringTable(u"strings.loc", false);
        m_text->LoadStringTable(u"fonts.loc", true);
        m_r->SetDataFolder();
        ASSERT_TRUE(m_host.Open(file, m_r, nullptr, m_text.Get()));
        // The host is registered so its device resources go through the renderer's reset. TearDown
        // removes it before closing it.
        m_logic.AddResourceUser(&m_host);
        for (int i = 0; i < 30; ++i)
            m_host.Advance(kStep);
    }

    // Alt+Enter through the keyboard's path, then one turn of the program's loop.
    void PressAltEnter()
    {
        // Four key events: Alt down, Enter down, Enter up, Alt up. The drain loop below empties
        // the queue, so the mode switch has finished when this returns.
        keybd_event(static_cast<BYTE>(VK_MENU), 0, 0, 0);
        keybd_event(static_cast<BYTE>(VK_RETURN), 0, 0, 0);
        keybd_event(static_cast<BYTE>(VK_RETURN), 0, KEYEVENTF_KEYUP, 0);
        keybd_event(static_cast<BYTE>(VK_MENU), 0, KEYEVENTF_KEYUP, 0);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A nonzero return means the accelerator already sent WM_COMMAND to SwitchWndProc, so
            // that key message must not be translated or dispatched again.
            if (!TranslateAccelerator(m_hwnd, m_accel, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    void DrawFrame()
    {
        m_host.Advance(kStep);
        m_host.DrawFrame(m_r);
        ++m_nFrame;
    }

    static bool Logged(const std::string& part)
    {
        return std::any_of(ModeSwitchLines().begin(), ModeSwitchLines().end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // The device, the window, the viewport and the mouse mapping of the mode,
    // and a frame drawn there: the virtual screen is painted, the bars beside it black.
    void ExpectShownAs(const Placement& p)
    {
        EXPECT_EQ(m_r->IsWindowed(), p.windowed);
        GfxDevice* device = m_r->GetDevice();
        // D3D_OK means the device is usable again after the reset the switch caused.
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
        EXPECT_FALSE(m_r->IsWaitingForReset());
        EXPECT_FALSE(Logged("ResetDevice() ->> failed")) << "a reset failed";
        EXPECT_EQ(device->PresentParameters().BackBufferWidth, static_cast<UINT>(p.width));
        EXPECT_EQ(device->PresentParameters().BackBufferHeight, static_cast<UINT>(p.height));
        RECT client;
        ASSERT_TRUE(GetClientRect(m_hwnd, &client));
        EXPECT_EQ(client.right, p.width);
        EXPECT_EQ(client.bottom, p.height);
        const CQXRViewport& vp = m_r->GetViewport();
        EXPECT_EQ(vp.x, p.viewport.left);
        EXPECT_EQ(vp.y, p.viewport.top);
        EXPECT_EQ(vp.x + vp.width, p.viewport.right);
        EXPECT_EQ(vp.y + vp.height, p.viewport.bottom);
        float x = 0, y = 0;
        // The viewport's bottom-right corner must map to the virtual screen's corner. Full screen:
        // ((1680 - 240) / 1440 * 1024, 1080 / 1080 * 768) = (1024, 768).
        m_r->ClientToVirtual(static_cast<float>(p.viewport.right), static_cast<float>(p.viewport.bottom), &x, &y);
        EXPECT_FLOAT_EQ(x, 1024.0f);
        EXPECT_FLOAT_EQ(y, 768.0f);

        // Exactly one more present proves that DrawFrame reached the window in the new mode.
        const int before = GetPresentCount(m_hwnd);
        DrawFrame();
        EXPECT_EQ(GetPresentCount(m_hwnd), before + 1) << "the frame was not shown";
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &frame, &w, &h));
        ASSERT_EQ(w, p.width);
        ASSERT_EQ(h, p.height);
        // Pixels are row-major; the mask drops the top byte, so only RGB is compared against
        // black.
        auto at = [&](int px, int py) { return frame[static_cast<size_t>(py) * static_cast<size_t>(w) + px] & 0xFFFFFFu; };
        // The virtual screen's corners and middle, mapped into the viewport.
        const float sx = static_cast<float>(p.viewport.right - p.viewport.left) / 1024.0f;
        const float sy = static_cast<float>(p.viewport.bottom - p.viewport.top) / 768.0f;
        int painted = 0;
        for (const auto& [vx, vy] : {std::pair{4, 4}, std::pair{1019, 4}, std::pair{4, 763}, std::pair{1019, 763},
                                     std::pair{512, 384}, std::pair{300, 600}, std::pair{800, 200}})
            painted += at(p.viewport.left + static_cast<int>(vx * sx), p.viewport.top + static_cast<int>(vy * sy)) != 0;
        // Six of the seven sample points must be non-black, which allows one spot that is dark in
        // the picture itself.
        EXPECT_GE(painted, 6) << "the picture does not fill the viewport";
        // Every 97th row is checked, 12 rows for a height of 1080. Only a viewport with a left
        // offset has bars; the columns just outside it, 239 and 1680, must be black.
        for (int row = 0; row < h; row += 97) {
            if (p.viewport.left > 0) {
                EXPECT_EQ(at(p.viewport.left - 1, row), 0u) << "left bar, row " << row;
                EXPECT_EQ(at(p.viewport.right, row), 0u) << "right bar, row " << row;
            }
        }
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CMainLogic m_logic;
    HACCEL m_accel = nullptr;
    HWND m_hwnd = nullptr;
    CQXRenderer* m_r = nullptr;
    CLevelHost m_host;
    CRefPtr<CGTextResources> m_text;
    long m_nFrame = 0;
};

// Started windowed or full screen (the parameter: windowed).
class SceneModeSwitch : public ModeSwitch, public testing::WithParamInterface<bool> {};

TEST_P(SceneModeSwitch, ASceneSwitchesBothWaysTwice)
{
    // The parameter selects the starting mode; each run switches four times, two round trips, and
    // checks the full placement after every press.
    const bool windowed = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(windowed));
    ASSERT_NO_FATAL_FAILURE(ShowTheLevel(u"sample_hunt.dat"));
    const Placement& first = windowed ? kWindowed : kFull;
    const Placement& other = windowed ? kFull : kWindowed;
    ASSERT_NO_FATAL_FAILURE(ExpectShownAs(first));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        PressAltEnter();
        ASSERT_NO_FATAL_FAILURE(ExpectShownAs(other));
        PressAltEnter();
        ASSERT_NO_FATAL_FAILURE(ExpectShownAs(first));
    }
}

// The parameter becomes the test name suffix, Windowed or FullScreen.
INSTANTIATE_TEST_SUITE_P(StartedIn, SceneModeSwitch, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Windowed" : "FullScreen");
                         });

// A single round trip from a windowed start, checked with the same placements.
TEST_F(ModeSwitch, ALevelGoesFullScreenAndBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_NO_FATAL_FAILURE(ShowTheLevel(u"sample_hunt.dat"));
    ASSERT_NO_FATAL_FAILURE(ExpectShownAs(kWindowed));
    PressAltEnter();
    ASSERT_NO_FATAL_FAILURE(ExpectShownAs(kFull));
    PressAltEnter();
    ASSERT_NO_FATAL_FAILURE(ExpectShownAs(kWindowed));
}

} // namespace
