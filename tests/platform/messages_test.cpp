/*
 * Drives a window fixture with synthetic SDL events and keyboard calls and checks the Win32
 * messages they turn into, as recorded in the fixture's log. A table pairs each event builder with
 * the exact messages expected, covering keys, text, mouse, window events and an alt+enter
 * accelerator. Other tests check accelerator matching, the order of posted, quit and paint
 * messages, what destroying a window drops, and when key state changes. The table's cases run one
 * after another on one fixture, which gets a new window whenever a case has destroyed it.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "window_test_support.h"

using namespace qxplat;
using qxtest::Log;
using qxtest::Received;

namespace {

// Key-up messages carry both the previous-state bit and the transition bit on top of the repeat
// count of 1.
constexpr LPARAM kUp = KF_REPEAT_BIT | KF_UP_BIT;
// The command id sent by the alt+enter accelerator; it appears both in the tables and in the
// expected WM_COMMAND.
constexpr WORD kToggleCmd = 32771;

// One table row. The builder receives the fixture because the event makers are its members, and
// the expected list is compared whole and in order with the log.
struct TranslationCase {
    const char* name;
    std::vector<SDL_Event> (*events)(const qxtest::WindowFixture&);
    std::vector<Received> expected;
};

class MessageTranslation : public qxtest::WindowFixture {
public:
    // Lets the table's builders reach the protected event makers.
    SDL_Event K(bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod, bool repeat = false) const {
        return Key(down, sym, sc, mod, repeat);
    }
    SDL_Event T(const char* text) const { return Text(text); }
    SDL_Event B(bool down, Uint8 button, int x, int y) const { return Button(down, button, x, y); }
    SDL_Event M(int x, int y) const { return Motion(x, y); }
    SDL_Event W(SDL_WindowEventID id) const { return WindowEvent(id); }
};

// A downcast for the builders, valid only because the test hands its own MessageTranslation
// fixture to every builder.
const MessageTranslation& F(const qxtest::WindowFixture& f) { return static_cast<const MessageTranslation&>(f); }

// These lambdas fit the plain function pointer in TranslationCase only because none of them
// captures anything.
const TranslationCase kCases[] = {
    {"letter down and up",
     [](const qxtest::WindowFixture& f) {
         return std::vector<SDL_Event>{F(f).K(true, SDLK_a, SDL_SCANCODE_A, 0), F(f).K(false, SDLK_a, SDL_SCANCODE_A, 0)};
     },
     {{WM_KEYDOWN, 'A', 1}, {WM_KEYUP, 'A', 1 | kUp}}},
    {"escape, enter, backspace and tab also give their control characters",
     [](const qxtest::WindowFixture& f) {
         // Each of these keys gives its WM_KEYDOWN followed by a WM_CHAR with its control code:
         // 27, 13, 8 and 9.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0),
                                       F(f).K(true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0),
                                       F(f).K(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0),
                                       F(f).K(true, SDLK_TAB, SDL_SCANCODE_TAB, 0)};
     },
     {{WM_KEYDOWN, VK_ESCAPE, 1}, {WM_CHAR, 27, 1}, {WM_KEYDOWN, VK_RETURN, 1}, {WM_CHAR, 13, 1},
      {WM_KEYDOWN, VK_BACK, 1}, {WM_CHAR, 8, 1}, {WM_KEYDOWN, VK_TAB, 1}, {WM_CHAR, 9, 1}}},
    {"function, arrow and punctuation keys; auto-repeat marks the previous state",
     [](const qxtest::WindowFixture& f) {
         // Left arrow is an extended key. Its second press, marked as a repeat, adds the
         // previous-state bit, and keypad 5 maps to VK_NUMPAD0 + 5.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_F12, SDL_SCANCODE_F12, 0),
                                       F(f).K(true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0),
                                       F(f).K(true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true),
                                       F(f).K(true, SDLK_MINUS, SDL_SCANCODE_MINUS, 0),
                                       F(f).K(true, SDLK_KP_5, SDL_SCANCODE_KP_5, 0)};
     },
     {{WM_KEYDOWN, VK_F12, 1}, {WM_KEYDOWN, VK_LEFT, 1 | KF_EXTENDED_BIT},
      {WM_KEYDOWN, VK_LEFT, 1 | KF_EXTENDED_BIT | KF_REPEAT_BIT}, {WM_KEYDOWN, VK_OEM_MINUS, 1},
      {WM_KEYDOWN, VK_NUMPAD0 + 5, 1}}},
    {"a digit key of another layout keeps its position's code",
     [](const qxtest::WindowFixture& f) {
         // The key code follows the layout but the virtual key follows the scancode. An ampersand
         // on the 1 key gives '1', and a Cyrillic letter on the A key gives 'A'.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_AMPERSAND, SDL_SCANCODE_1, 0),
                                       F(f).K(true, 0x0444 /* Cyrillic ef */, SDL_SCANCODE_A, 0)};
     },
     {{WM_KEYDOWN, '1', 1}, {WM_KEYDOWN, 'A', 1}}},
    {"alt makes system keys and F10 is one too",
     [](const qxtest::WindowFixture& f) {
         // Alt turns both the press and the release into system messages with the alt-down bit.
         // F10 alone is a system key without that bit.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
                                       F(f).K(false, SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
                                       F(f).K(true, SDLK_F10, SDL_SCANCODE_F10, 0)};
     },
     {{WM_SYSKEYDOWN, 'X', 1 | KF_ALTDOWN_BIT}, {WM_SYSKEYUP, 'X', 1 | KF_ALTDOWN_BIT | kUp}, {WM_SYSKEYDOWN, VK_F10, 1}}},
    {"ctrl+alt (AltGr) keys stay ordinary keys; alt+F4 closes through the default procedure",
     [](const qxtest::WindowFixture& f) {
         // Ctrl with right alt gives a plain key-down and no character. Alt+F4 reaches the default
         // procedure, which sends WM_CLOSE and then destroys the window, so the next case needs a
         // new one.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT),
                                       F(f).K(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)};
     },
     {{WM_KEYDOWN, 'E', 1}, {WM_SYSKEYDOWN, VK_F4, 1 | KF_ALTDOWN_BIT}, {WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}},
    {"ctrl and a letter give the control character",
     [](const qxtest::WindowFixture& f) {
         // Ctrl+C gives character 3, the letter's place in the alphabet. The ctrl key itself gives
         // no character.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
                                       F(f).K(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)};
     },
     {{WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, 'C', 1}, {WM_CHAR, 3, 1}}},
    {"text arrives as UTF-16 units, a character outside the BMP as two",
     [](const qxtest::WindowFixture& f) {
         // The UTF-8 é becomes 0xE9 and the three-byte sequence becomes 0x4E2D. The four-byte
         // sequence becomes two surrogate units, 0xD83D then 0xDE00.
         return std::vector<SDL_Event>{F(f).T("a\xC3\xA9"), F(f).T("\xE4\xB8\xAD"), F(f).T("\xF0\x9F\x98\x80")};
     },
     {{WM_CHAR, u'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0x4E2D, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
    {"left drag carries the held button in wParam until it is released",
     [](const qxtest::WindowFixture& f) {
         // Every move is preceded by a WM_SETCURSOR for the client area. MK_LBUTTON stays in
         // wParam from the press until the release, and the release's own wParam is already 0.
         return std::vector<SDL_Event>{F(f).B(true, SDL_BUTTON_LEFT, 10, 20), F(f).M(15, 25),
                                       F(f).B(false, SDL_BUTTON_LEFT, 15, 25), F(f).M(16, 26)};
     },
     {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
      {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 25)},
      {WM_LBUTTONUP, 0, MAKELPARAM(15, 25)},
      {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
      {WM_MOUSEMOVE, 0, MAKELPARAM(16, 26)}}},
    {"right button with shift and ctrl held; coordinates outside the client stay signed",
     [](const qxtest::WindowFixture& f) {
         // Modifiers held from the shift key's event show as MK_SHIFT and MK_CONTROL on both
         // button messages. MAKELPARAM packs -5 and 700 as 16-bit halves, so a negative x outside
         // the client area survives.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT | KMOD_LCTRL),
                                       F(f).B(true, SDL_BUTTON_RIGHT, -5, 700),
                                       F(f).B(false, SDL_BUTTON_RIGHT, -5, 700)};
     },
     {{WM_KEYDOWN, VK_SHIFT, 1},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(-5, 700)},
      {WM_RBUTTONUP, MK_SHIFT | MK_CONTROL, MAKELPARAM(-5, 700)}}},
    {"leaving, losing and regaining focus, and the close box",
     [](const qxtest::WindowFixture& f) {
         // Focus loss sends WM_ACTIVATE before WM_ACTIVATEAPP, and focus gain sends them in the
         // reverse order. The close box, like alt+F4, ends in WM_DESTROY.
         return std::vector<SDL_Event>{F(f).W(SDL_WINDOWEVENT_LEAVE), F(f).W(SDL_WINDOWEVENT_FOCUS_LOST),
                                       F(f).W(SDL_WINDOWEVENT_FOCUS_GAINED), F(f).W(SDL_WINDOWEVENT_CLOSE)};
     },
     {{WM_MOUSELEAVE, 0, 0},
      {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0},
      {WM_ACTIVATEAPP, 0, 0},
      {WM_ACTIVATEAPP, 1, 0},
      {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
      {WM_CLOSE, 0, 0},
      {WM_DESTROY, 0, 0}}},
    {"alt+enter is the accelerator: a command, and no key message",
     [](const qxtest::WindowFixture& f) {
         // Alt+enter gives only the WM_COMMAND, with 1 in the high word of wParam. Adding shift
         // breaks the exact modifier match, so that press stays a system key.
         return std::vector<SDL_Event>{F(f).K(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
                                       F(f).K(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT)};
     },
     {{WM_COMMAND, MAKEWPARAM(kToggleCmd, 1), 0}, {WM_SYSKEYDOWN, VK_RETURN, 1 | KF_ALTDOWN_BIT}}},
};

TEST_F(MessageTranslation, SdlEventsBecomeWin32Messages) {
    const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), kToggleCmd};
    HACCEL accel = CreateAcceleratorTable(&altEnter, 1);
    ASSERT_NE(accel, nullptr);
    for (const TranslationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A case that closed the window leaves the fixture without one; a full teardown and setup
        // gives the next case a fresh window.
        if (!IsWindow(m_hwnd)) {
            TearDown();
            SetUp();
        }
        // Cleared before pushing, so the previous case's release messages are never compared.
        Log().clear();
        for (const SDL_Event& ev : c.events(*this))
            Push(ev);
        Pump(accel);
        EXPECT_EQ(Log(), c.expected);
        // Release whatever the case held so the next starts clean.
        Push(Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0));
        Pump(accel);
    }
    DestroyAcceleratorTable(accel);
}

TEST_F(MessageTranslation, SynthesisedKeyStrokesArriveAsTypedOnes) {
    const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), kToggleCmd};
    HACCEL accel = CreateAcceleratorTable(&altEnter, 1);
    ASSERT_NE(accel, nullptr);
    // Alt held over Return makes the accelerator's command; released, keys are plain again.
    keybd_event(static_cast<BYTE>(VK_MENU), 0, 0, 0);
    keybd_event(static_cast<BYTE>(VK_RETURN), 0, 0, 0);
    keybd_event(static_cast<BYTE>(VK_RETURN), 0, KEYEVENTF_KEYUP, 0);
    keybd_event(static_cast<BYTE>(VK_MENU), 0, KEYEVENTF_KEYUP, 0);
    keybd_event('A', 0, 0, 0);
    // A release with no press before it still gives a key-up with both up bits set.
    keybd_event(static_cast<BYTE>(VK_F12), 0, KEYEVENTF_KEYUP, 0);
    keybd_event(0xFF, 0, 0, 0);  // no key has this code: nothing
    Pump(accel);
    // Alt pressed alone is a system key-down, and Return pressed under it yields only the command.
    // Return's release is a system key-up. Alt's own release is a plain WM_KEYUP without the
    // alt-down bit, because alt is no longer held.
    const std::vector<Received> expected = {
        {WM_SYSKEYDOWN, VK_MENU, 1 | KF_ALTDOWN_BIT},
        {WM_COMMAND, MAKEWPARAM(kToggleCmd, 1), 0},
        {WM_SYSKEYUP, VK_RETURN, 1 | KF_ALTDOWN_BIT | kUp},
        {WM_KEYUP, VK_MENU, 1 | kUp},
        {WM_KEYDOWN, 'A', 1},
        {WM_KEYUP, VK_F12, 1 | kUp},
    };
    EXPECT_EQ(Log(), expected);
    // Alt's recorded state is cleared once its release has been taken.
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
    DestroyAcceleratorTable(accel);
}

TEST(Accelerators, MatchKeyAndExactModifiers) {
    const ACCEL table[] = {
        {FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), 32771},
        {FVIRTKEY | FCONTROL | FSHIFT, static_cast<WORD>('S'), 40001},
        {0, static_cast<WORD>('Q'), 40002},  // a character entry: never matched by key
    };
    HACCEL accel = CreateAcceleratorTable(table, 3);
    ASSERT_NE(accel, nullptr);
    struct Case { UINT vk; BYTE mods; int cmd; };
    // Modifiers must equal an entry's exactly: an extra shift, or a missing one, gives -1.
    const Case cases[] = {
        {VK_RETURN, FALT, 32771},     {VK_RETURN, 0, -1},   {VK_RETURN, FALT | FSHIFT, -1},
        {'S', FCONTROL | FSHIFT, 40001}, {'S', FCONTROL, -1}, {'Q', 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAccelerator(accel, c.vk, c.mods), c.cmd) << "vk " << c.vk << " mods " << int(c.mods);
    // A null table and an empty one both fail: the lookup gives -1 and the creation gives nullptr.
    EXPECT_EQ(FindAccelerator(nullptr, VK_RETURN, FALT), -1);
    EXPECT_EQ(CreateAcceleratorTable(table, 0), nullptr);
    EXPECT_EQ(DestroyAcceleratorTable(accel), TRUE_);
}

using MessageQueue = qxtest::WindowFixture;

TEST_F(MessageQueue, PostedMessagesKeepOrderAndQuitComesLast) {
    // Window messages, a thread message and the quit request are mixed; quit is posted second but
    // must come out last.
    PostMessage(m_hwnd, WM_USER + 1, 1, 0);
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER + 2, 2, 0);  // a thread message
    PostMessage(m_hwnd, WM_USER + 3, 3, 0);

    MSG msg;
    // Without removing, the same message is seen again; a range filter skips others.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // Removing WM_USER + 3 through the filter leaves the other two in their order.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);

    std::vector<UINT> order;
    // GetMessage returns a positive value for ordinary messages and 0 for WM_QUIT. That ends the
    // loop with the quit message and its exit code 3 still in msg.
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "quit is taken once";
    // A null message pointer is an error, reported as -1.
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
}

TEST_F(MessageQueue, PaintRepeatsUntilValidatedAndComesAfterPostedMessages) {
    // A pending paint does not jump the queue: the posted WM_USER comes out first.
    InvalidateRect(m_hwnd, nullptr, FALSE_);
    PostMessage(m_hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    // WM_PAINT is produced again on each removal for as long as the window stays invalid.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_PAINT);
    }
    DispatchMessage(&msg);  // the default procedure validates
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, DestroyingAWindowDropsItsMessagesAndPostsToItFail) {
    // One message is for the window and one is a thread message; destroying the window must drop
    // only the first.
    PostMessage(m_hwnd, WM_USER, 0, 0);
    PostMessage(nullptr, WM_USER + 1, 0, 0);
    HWND old = m_hwnd;
    ASSERT_TRUE(DestroyWindow(m_hwnd));
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(PostMessage(old, WM_USER, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, KeyStateFollowsTheMessagesTaken) {
    // Three key events are pushed, but key state changes only as each message is removed.
    Push(Key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    Push(Key(true, SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT));
    Push(Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, VK_F1);
    // After two removals, shift and F1 are down although the shift release is already queued; a
    // key that is down reads as negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_F1), 0);
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    // The keyboard array marks a key that is down with 0x80 and an untouched key with 0.
    EXPECT_EQ(keys[VK_F1], 0x80);
    EXPECT_EQ(keys[VK_F2], 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // Taking the third message, the shift release, clears shift.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

} // namespace
