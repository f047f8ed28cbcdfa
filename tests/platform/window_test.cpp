/*
 * Tests the Win32-style window layer of qxplat as it runs headless over SDL. Each test starts from
 * the fixture's visible 1024x768 window at (10, 20), whose procedure appends every message to a
 * shared log. Tests compare that log with expected sequences after Pump dispatches what is queued.
 * The tests cover creation and first show, class registration, switching styles against an
 * overridden desktop size, activation when minimising and restoring, cursor coordinates, titles
 * and destruction. They also cover the present calls that keep the last frame, whether it is sent
 * whole, by changed rows or by changed rectangles.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/present.h"
#include "window_test_support.h"

using namespace qxplat;
using qxtest::Log;
using qxtest::Received;

namespace {

using Window = qxtest::WindowFixture;

// Keeps only the message ids from the log, for checks whose parameters carry handles or sizes not
// worth spelling.
std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const Received& r : Log())
        out.push_back(r.message);
    return out;
}

TEST_F(Window, CreationAndFirstShowSendWhatWin32Sends) {
    HWND second = CreateWindow(kClass, u"Second", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr);
    ASSERT_NE(second, nullptr);
    // WM_GETMINMAXINFO and WM_CREATE are already logged when CreateWindow returns, before any
    // pump.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE}));
    EXPECT_EQ(GetWindowLong(second, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0) << "created hidden";
    Log().clear();
    // ShowWindow answers false here, matching the hidden state before the call; the size,
    // activation and paint messages only arrive once Pump runs.
    EXPECT_FALSE(ShowWindow(second, SW_SHOW));
    Pump();
    EXPECT_EQ(GetActiveWindow(), second);
    // Both windows share RecordingProc and so one log: the deactivation goes to the fixture window
    // naming the new one, then the activation goes to the new window naming the old one.
    const std::vector<Received> expected = {
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)},
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(second)},  // to the first window
        {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(m_hwnd)},
        {WM_PAINT, 0, 0},
    };
    EXPECT_EQ(Log(), expected);
}

// An unknown class fails without logging anything. A WM_CREATE answer of -1 makes RecordingProc
// refuse creation, so no window with that title survives. SetUp has already registered kClass, so
// a second registration of it returns 0.
TEST_F(Window, CreationFailsForAnUnknownClassOrARefusingProcedure) {
    EXPECT_EQ(CreateWindow(u"NO_SUCH_CLASS", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr), nullptr);
    qxtest::CreateAnswer() = -1;
    EXPECT_EQ(CreateWindow(kClass, u"Refused", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr), nullptr);
    EXPECT_EQ(FindWindow(kClass, u"Refused"), nullptr);
    WNDCLASS dup;
    dup.lpfnWndProc = qxtest::RecordingProc;
    dup.lpszClassName = kClass;
    EXPECT_EQ(RegisterClass(&dup), 0) << "a class name is registered once";
}

TEST_F(Window, StylesSwitchBetweenWindowedAndFullScreenAtTheDesktopSize) {
    // The override fakes a 1920x1080 desktop; TearDown ends it, so it cannot leak into later
    // tests.
    SetDesktopSizeOverride(1920, 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT rc;
    ASSERT_TRUE(GetClientRect(m_hwnd, &rc));
    EXPECT_EQ(rc.right, 1024);
    EXPECT_EQ(rc.bottom, 768);

    const DWORD windowed = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
    EXPECT_EQ(windowed, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const DWORD fullScreen = 0x90080000u;  // popup, visible, system menu
    // SetWindowLong hands back the previous style. Under the full-screen style the client area
    // grows to the desktop size and the window moves to the left edge.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLong(m_hwnd, GWL_STYLE, static_cast<LONG>(fullScreen))), windowed);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE)), fullScreen);
    ASSERT_TRUE(GetClientRect(m_hwnd, &rc));
    EXPECT_EQ(rc.right, 1920);
    EXPECT_EQ(rc.bottom, 1080);
    ASSERT_TRUE(GetWindowRect(m_hwnd, &rc));
    EXPECT_EQ(rc.left, 0);

    SetWindowLong(m_hwnd, GWL_STYLE, static_cast<LONG>(windowed));
    // Back in windowed style, the outer rectangle becomes 1030x800 at (445, 112).
    ASSERT_TRUE(SetWindowPos(m_hwnd, HWND_NOTOPMOST, 445, 112, 1030, 800, SWP_SHOWWINDOW));
    ASSERT_TRUE(GetWindowRect(m_hwnd, &rc));
    EXPECT_EQ(rc.left, 445);
    EXPECT_EQ(rc.top, 112);
    EXPECT_EQ(rc.right, 445 + 1030);
    EXPECT_EQ(rc.bottom, 112 + 800);
    POINT p{450, 120};
    // (450, 120) maps to (5, 8), so here the client origin sits exactly on the window rectangle's
    // corner; 450 - 445 = 5 and 120 - 112 = 8.
    ASSERT_TRUE(ScreenToClient(m_hwnd, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 8);
    Pump();
    // Searched rather than compared whole, because other messages may be logged alongside the new
    // size.
    EXPECT_NE(std::find(Log().begin(), Log().end(), Received{WM_SIZE, SIZE_RESTORED, MAKELPARAM(1030, 800)}), Log().end());
}

TEST_F(Window, MinimiseDeactivatesAndRestoreBringsItBack) {
    ASSERT_EQ(GetActiveWindow(), m_hwnd);
    // The active window is cleared at once, but the messages are only logged on the next pump.
    ShowWindow(m_hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_hwnd));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Pump();
    // A high word of 1 in WM_ACTIVATE marks the window as minimised; WM_ACTIVATEAPP with 0 reports
    // that the application lost activation.
    EXPECT_EQ(Log(), (std::vector<Received>{{WM_SIZE, SIZE_MINIMIZED, 0},
                                            {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},
                                            {WM_ACTIVATEAPP, 0, 0}}));
    Log().clear();
    // Bringing the window to the foreground also restores it. The logged order then puts
    // WM_ACTIVATEAPP before WM_ACTIVATE, the reverse of the minimise order.
    ASSERT_TRUE(SetForegroundWindow(m_hwnd));
    EXPECT_FALSE(IsIconic(m_hwnd));
    Pump();
    EXPECT_EQ(Log(), (std::vector<Received>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768)},
                                            {WM_ACTIVATEAPP, 1, 0},
                                            {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0}}));
}

TEST_F(Window, CursorPositionFollowsTheMouseInScreenAndClientPixels) {
    // The motion event carries client coordinates; GetCursorPos reports screen ones.
    Push(Motion(15, 25));
    Pump();
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 10 + 15);  // the window's client area starts at (10, 20)
    EXPECT_EQ(p.y, 20 + 25);
    ASSERT_TRUE(ScreenToClient(m_hwnd, &p));
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    // SetCursorPos takes screen coordinates and reads back unchanged.
    ASSERT_TRUE(SetCursorPos(110, 220));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 220);
}

TEST_F(Window, TitleFindAndDestroy) {
    // The title holds a non-ASCII char16_t, to check it round-trips and still matches in
    // FindWindow.
    ASSERT_TRUE(SetWindowText(m_hwnd, u"Vesk \u00e9"));
    EXPECT_EQ(GetWindowText(m_hwnd), u"Vesk \u00e9");
    EXPECT_EQ(FindWindow(kClass, u"Vesk \u00e9"), m_hwnd);
    EXPECT_EQ(FindWindow(kClass, u"Test"), nullptr);
    EXPECT_EQ(FindWindow(u"OTHER", nullptr), nullptr);
    // Destruction logs only WM_DESTROY and invalidates the handle. Later calls on it fail, and
    // GetClientRect fails before it could touch the null rectangle.
    ASSERT_TRUE(DestroyWindow(m_hwnd));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_FALSE(IsWindow(m_hwnd));
    EXPECT_FALSE(DestroyWindow(m_hwnd));
    EXPECT_FALSE(GetClientRect(m_hwnd, nullptr));
}

TEST_F(Window, HeadlessPresentKeepsTheLastFrameRowByRow) {
    // Two rows of three pixels, stored with a pitch of four.
    const uint32_t pixels[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xDEADBEEF,
                               0xFF000004, 0xFF000005, 0xFF000006, 0xDEADBEEF};
    // With width 3 and pitch 4, the fourth value of each row is padding. The kept frame is packed
    // to width times height, so the padding never appears in it.
    ASSERT_TRUE(PresentPixels(m_hwnd, pixels, 3, 2, 4));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &frame, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(frame, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}));
    EXPECT_EQ(GetPresentCount(m_hwnd), 1);

    // Each rejected call is checked on its own: a pitch narrower than the width, null pixels, and
    // zero width.
    EXPECT_FALSE(PresentPixels(m_hwnd, pixels, 3, 2, 2)) << "pitch below width";
    EXPECT_FALSE(PresentPixels(m_hwnd, nullptr, 3, 2, 4));
    EXPECT_FALSE(PresentPixels(m_hwnd, pixels, 0, 2, 4));
    HWND gone = m_hwnd;
    DestroyWindow(m_hwnd);
    // Once the window is destroyed, both presenting to the old handle and reading its frame fail.
    EXPECT_FALSE(PresentPixels(gone, pixels, 3, 2, 4));
    EXPECT_FALSE(GetLastPresentedFrame(gone, &frame, &w, &h));
}

TEST_F(Window, PresentOfChangedRowsSendsThoseRowsUnlessTheWindowLostItsPicture) {
    const std::vector<uint32_t> first = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // three rows of three
    const std::vector<uint32_t> second = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    const std::vector<uint32_t> wide = {21, 22, 23, 24, 25, 26};  // three rows of two
    struct Case {
        const char* what;
        bool lost;  // the window's picture was lost before the present
        const std::vector<uint32_t>* pixels;
        int width, rowFirst, rowEnd;
        std::vector<uint32_t> shown;
    };
    // The cases run in order on one window, so each expected frame builds on the one before.
    // rowFirst and rowEnd form a half-open range. Middle row [1, 2) replaces 4, 5, 6 with 14, 15,
    // 16. An empty range [0, 0) changes nothing. The range [2, 9) is cut to [2, 3). A lost picture
    // or a new width sends the whole frame whatever the range says.
    const Case cases[] = {
        {"first frame: whole whatever the rows", false, &first, 3, 1, 2, first},
        {"middle row changed", false, &second, 3, 1, 2, {1, 2, 3, 14, 15, 16, 7, 8, 9}},
        {"nothing changed", false, &first, 3, 0, 0, {1, 2, 3, 14, 15, 16, 7, 8, 9}},
        {"rows past the frame are cut", false, &second, 3, 2, 9, {1, 2, 3, 14, 15, 16, 17, 18, 19}},
        {"picture lost: whole", true, &first, 3, 0, 0, first},
        {"another size: whole", false, &wide, 2, 0, 1, wide},
    };
    for (const Case& c : cases) {
        if (c.lost) MarkPresentedFrameLost(m_hwnd);
        // Height is always 3 and pitch equals width, so only the width and the row range vary
        // between cases.
        ASSERT_TRUE(PresentPixelRows(m_hwnd, c.pixels->data(), c.width, 3, c.width, c.rowFirst, c.rowEnd)) << c.what;
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &frame, &w, &h)) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(frame, c.shown) << c.what;
    }
}

TEST_F(Window, PresentOfChangedRectanglesSendsOnlyTheirPixels) {
    // Every pixel of every frame is distinct (base plus index), so any pixel copied from the wrong
    // place shows up in the comparison.
    constexpr int kW = 160, kH = 3;
    auto frame = [](uint32_t base) {
        std::vector<uint32_t> px(kW * kH);
        for (size_t i = 0; i < px.size(); ++i) px[i] = base + static_cast<uint32_t>(i);
        return px;
    };
    const std::vector<uint32_t> first = frame(0), second = frame(1000), third = frame(2000);
    // What travelled, as the device's figures count it.
    std::vector<RECT> sent(1, RECT{9, 9, 9, 9});
    // Compares every field of every rectangle, in order.
    auto sentIs = [&sent](std::vector<RECT> want) {
        if (sent.size() != want.size()) return false;
        for (size_t i = 0; i < want.size(); ++i)
            if (sent[i].left != want[i].left || sent[i].top != want[i].top || sent[i].right != want[i].right ||
                sent[i].bottom != want[i].bottom)
                return false;
        return true;
    };
    // A first frame goes whole, however little it says changed.
    const RECT one[] = {{4, 1, 6, 2}};
    ASSERT_TRUE(PresentPixelRects(m_hwnd, first.data(), kW, kH, kW, one, 1, &sent));
    EXPECT_TRUE(sentIs({{0, 0, kW, kH}}));
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &shown, &w, &h));
    EXPECT_EQ(shown, first);
    // Nothing changed: nothing travels.
    ASSERT_TRUE(PresentPixelRects(m_hwnd, first.data(), kW, kH, kW, nullptr, 0, &sent));
    // An empty change list clears what was sent rather than leaving the previous list.
    EXPECT_TRUE(sent.empty());

    // Two pieces, one of them reaching past the frame.
    const RECT two[] = {{1, 0, 3, 2}, {158, 2, 190, 9}};
    ASSERT_TRUE(PresentPixelRects(m_hwnd, second.data(), kW, kH, kW, two, 2, &sent));
    // The second piece, 158..190 by 2..9, is clipped to the 160x3 frame: 158..160 by 2..3.
    EXPECT_TRUE(sentIs({{1, 0, 3, 2}, {158, 2, kW, kH}}));
    std::vector<uint32_t> want = first;
    // The expected picture takes second's pixels at x 1..2 in rows 0..1 and at x 158..159 in row
    // 2; the rest stays first's.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((x >= 1 && x < 3 && y < 2) || (x >= 158 && y == 2)) want[y * kW + x] = second[y * kW + x];
    ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &shown, &w, &h));
    EXPECT_EQ(shown, want);

    // More pieces than the window takes one by one: the rows they span go whole, the gaps too.
    std::vector<RECT> many;
    // Eighty one-pixel pieces lie on row 1 at even x. They are merged into one full row, so the
    // odd gap columns also take third's pixels.
    for (LONG x = 0; x < kW; x += 2) many.push_back(RECT{x, 1, x + 1, 2});
    ASSERT_TRUE(
        PresentPixelRects(m_hwnd, third.data(), kW, kH, kW, many.data(), static_cast<int>(many.size()), &sent));
    EXPECT_TRUE(sentIs({{0, 1, kW, 2}}));
    for (int x = 0; x < kW; ++x) want[kW + x] = third[kW + x];
    ASSERT_TRUE(GetLastPresentedFrame(m_hwnd, &shown, &w, &h));
    EXPECT_EQ(shown, want);

    // A count of 1 with no rectangles is refused; the travelled-rectangle output is left out of
    // this call.
    EXPECT_FALSE(PresentPixelRects(m_hwnd, third.data(), kW, kH, kW, nullptr, 1)) << "a count without rectangles";
}

} // namespace
