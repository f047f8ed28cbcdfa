/*
 * Shared fixture for the window and message tests. SetUp initialises the platform, registers
 * kClass with RecordingProc, and creates a visible 1024x768 window at (10, 20); it then pumps and
 * clears the log, so a test sees only what its own calls cause. Log and CreateAnswer are
 * function-local statics shared by every window on RecordingProc, and they outlive each test,
 * which is why SetUp resets both. The event builders address SDL events to the fixture window's
 * SDL id; tests Push them and then Pump so that the message layer translates them.
 */
#pragma once
// A headless window whose procedure records every message it receives, and
// builders of the SDL events that the message layer translates.

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace qxtest {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Two records are equal only when the message and both parameters match.
    bool operator==(const Received& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// Printing hook that gtest finds by name, so that mismatched logs print as hex triples.
inline void PrintTo(const Received& r, std::ostream* os) {
    *os << "{0x" << std::hex << r.message << ", 0x" << r.wParam << ", 0x" << r.lParam << std::dec << "}";
}

inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

// The answer RecordingProc gives to WM_CREATE: 0 lets creation go on, while -1 makes CreateWindow
// return null.
inline LRESULT& CreateAnswer() {
    static LRESULT answer = 0;
    return answer;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_SETCURSOR carries the window handle, which no table can spell.
    Log().push_back({message, message == qxplat::WM_SETCURSOR ? 0 : wParam, lParam});
    // Only WM_CREATE takes its answer from the test; every other message goes on to DefWindowProc,
    // so the default behaviour still runs.
    if (message == qxplat::WM_CREATE)
        return CreateAnswer();
    return qxplat::DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
protected:
    static constexpr const char16_t* kClass = u"QX_TEST_CLASS";

    void SetUp() override {
        ASSERT_TRUE(qxplat::InitPlatform());
        qxplat::WNDCLASS wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = kClass;
        ASSERT_NE(qxplat::RegisterClass(&wc), 0);
        Log().clear();
        // Reset before CreateWindow, so a -1 left by an earlier test cannot refuse the fixture
        // window.
        CreateAnswer() = 0;
        m_hwnd = qxplat::CreateWindow(kClass, u"Test", qxplat::WS_OVERLAPPEDWINDOW | qxplat::WS_VISIBLE, 10, 20, 1024, 768,
                                      nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        // Dispatches the creation and first-show messages so that the following clear drops them.
        Pump();
        Log().clear();
    }

    void TearDown() override {
        // Ends any desktop size a test faked, before the platform shuts down.
        qxplat::SetDesktopSizeOverride(0, 0);
        qxplat::ShutdownPlatform();
    }

    // Every builder stamps this id, so the message layer routes the event to the fixture window.
    uint32_t WindowId() const { return SDL_GetWindowID(qxplat::GetSdlWindow(m_hwnd)); }

    // The loop every game loop runs: accelerators first, then translate and dispatch.
    // Returns true when the quit message came.
    bool Pump(qxplat::HACCEL accelerators = nullptr) {
        qxplat::MSG msg;
        // Drains the queue until it is empty. On WM_QUIT it returns at once, leaving any later
        // messages queued.
        while (qxplat::PeekMessage(&msg, nullptr, 0, 0, qxplat::PM_REMOVE)) {
            if (msg.message == qxplat::WM_QUIT)
                return true;
            // A message the accelerator table consumes is neither translated nor dispatched.
            if (accelerators && qxplat::TranslateAccelerator(m_hwnd, accelerators, &msg))
                continue;
            qxplat::TranslateMessage(&msg);
            qxplat::DispatchMessage(&msg);
        }
        return false;
    }

    // SDL_PushEvent returns 1 only when the event was queued, so a filtered or failed push fails
    // the test along with SDL's error text.
    void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }

    SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, bool repeat = false) const {
        // Zero-initialised, so fields not set here, such as the timestamp, stay 0.
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = WindowId();
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.repeat = repeat ? 1 : 0;
        ev.key.keysym.sym = sym;
        ev.key.keysym.scancode = scancode;
        ev.key.keysym.mod = mod;
        return ev;
    }

    SDL_Event Text(const char* utf8) const {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = WindowId();
        // Copying one byte short of the buffer keeps the zeroed last byte, so longer text is cut
        // but still terminated.
        std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
        return ev;
    }

    SDL_Event Button(bool down, Uint8 button, int x, int y) const {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = WindowId();
        ev.button.button = button;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    }

    SDL_Event Motion(int x, int y) const {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = WindowId();
        ev.motion.x = x;
        ev.motion.y = y;
        return ev;
    }

    SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) const {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = WindowId();
        // Narrowed to Uint8 to fit the event's window-event field.
        ev.window.event = static_cast<Uint8>(id);
        ev.window.data1 = data1;
        ev.window.data2 = data2;
        return ev;
    }

    HWND m_hwnd = nullptr;
};

} // namespace qxtest
