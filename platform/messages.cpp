/*
 * Runs a Windows-style message queue on top of SDL. PumpSystem polls SDL events and translates
 * keys, text, mouse and window events into MSG entries in one process-wide, mutex-guarded queue.
 * PeekMessage and GetMessage search and remove those entries, and DispatchMessage and SendMessage
 * call the window's procedure. Held modifiers, buttons and the last mouse position live in
 * g_input; translation updates them, and key state for GetKeyState is updated only as messages are
 * removed. A posted quit is kept as a flag, and WM_PAINT is made on demand for invalid windows.
 * Synthetic keys, clicks and text are pushed into SDL's own queue, so they pass through the same
 * translation as real input.
 */
#include "platform/messages.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/cursor.h"
#include "platform/present.h"
#include "platform/single_instance.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/window.h"

namespace qxplat {

// A HACCEL points to one of these. CreateAcceleratorTable allocates it and the caller frees it
// with DestroyAcceleratorTable.
struct QxAccelTable {
    std::vector<ACCEL> entries;
};

namespace {

// Only these bits take part when an entry's modifiers are compared; FVIRTKEY is tested separately.
constexpr DWORD kModMask = FSHIFT | FCONTROL | FALT;

// Messages are kept in post order. The quit request sits beside them as a flag and code, so it is
// answered only when no queued message matches.
struct Queue {
    std::mutex mutex;
    std::deque<MSG> messages;
    bool quitPosted = false;
    int quitCode = 0;
};

Queue& TheQueue() {
    static Queue* queue = new Queue;  // never destroyed: other threads may post at exit
    return *queue;
}

// Input state as the translation of SDL events sees it (main thread).
struct InputState {
    DWORD mods = 0;           // FSHIFT | FCONTROL | FALT held
    WPARAM buttons = 0;       // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON held
    HWND mouseWindow = nullptr;
    // Client coordinates of mouseWindow; only meaningful while mouseWindow is non-null.
    POINT mouseClient;
    // As of the last message taken from the queue (GetKeyState).
    DWORD currentMods = 0;
    // Indexed by virtual key. Set as key messages are removed rather than as they are translated,
    // so it agrees with the message being handled.
    bool keyDown[256] = {};
};

InputState g_input;

// SDL's left and right masks collapse into one bit each.
DWORD ModsFromSdl(uint16_t mod) {
    DWORD m = 0;
    if (mod & KMOD_SHIFT) m |= FSHIFT;
    if (mod & KMOD_CTRL) m |= FCONTROL;
    if (mod & KMOD_ALT) m |= FALT;
    return m;
}

// Alt has no MK_ flag, so it is left out of mouse messages.
WPARAM MouseKeyState() {
    WPARAM w = g_input.buttons;
    if (g_input.mods & FSHIFT) w |= MK_SHIFT;
    if (g_input.mods & FCONTROL) w |= MK_CONTROL;
    return w;
}

// lPrivate carries the modifiers held at translation time; TranslateMessage, TranslateAccelerator
// and GetKeyState read them later. pt is filled only while the last mouse window still exists,
// converted from client to screen coordinates.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.lPrivate = g_input.mods;
    if (g_input.mouseWindow && IsWindow(g_input.mouseWindow)) {
        POINT p = g_input.mouseClient;
        ClientToScreen(g_input.mouseWindow, &p);
        msg.pt = p;
    }
    return msg;
}

// Every translated message goes to the back; only TranslateMessage uses EnqueueFront.
void Enqueue(const MSG& msg) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.push_back(msg);
}

void EnqueueFront(const MSG& msg) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.push_front(msg);
}

// Input goes to the window SDL names, else to the active one.
HWND TargetWindow(uint32_t sdlWindowId) {
    if (HWND w = FindWindowBySdlId(sdlWindowId))
        return w;
    return GetActiveWindow();
}

// Keys that get KF_EXTENDED_BIT in lParam, for example to tell numpad Enter from the main Return
// key, which share VK_RETURN.
bool IsExtendedKey(int32_t sym) {
    switch (sym) {
    case SDLK_RCTRL: case SDLK_RALT: case SDLK_INSERT: case SDLK_DELETE: case SDLK_HOME: case SDLK_END:
    case SDLK_PAGEUP: case SDLK_PAGEDOWN: case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
    case SDLK_KP_ENTER: case SDLK_KP_DIVIDE:
        return true;
    default:
        return false;
    }
}

// The modifiers are stored before the window check, so they follow the keyboard even when no
// window takes the key.
void TranslateKey(const SDL_KeyboardEvent& key) {
    HWND hwnd = TargetWindow(key.windowID);
    g_input.mods = ModsFromSdl(key.keysym.mod);
    if (!hwnd)
        return;
    const UINT vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    // A key with no virtual-key mapping produces no message.
    if (vk == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    // As on Windows: with Alt held (and for F10) keys are "system" keys, but
    // Ctrl+Alt (AltGr) keys stay ordinary ones, as they type characters.
    const bool alt = (g_input.mods & FALT) != 0 && (g_input.mods & FCONTROL) == 0;
    const bool system = alt || vk == VK_F10;
    // The low bits hold a repeat count of 1. A release always carries the repeat and up bits.
    // Example: a first press of Alt+X gives WM_SYSKEYDOWN with lp = 1 | KF_ALTDOWN_BIT.
    LPARAM lp = 1;
    if (IsExtendedKey(key.keysym.sym)) lp |= KF_EXTENDED_BIT;
    if (alt) lp |= KF_ALTDOWN_BIT;
    if (!down) lp |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (key.repeat) lp |= KF_REPEAT_BIT;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Enqueue(MakeMessage(hwnd, message, vk, lp));
}

void TranslateText(const SDL_TextInputEvent& text) {
    HWND hwnd = TargetWindow(text.windowID);
    if (!hwnd)
        return;
    // Bounded by the event's buffer, so the length is found even without a terminator.
    const size_t length = strnlen(text.text, sizeof text.text);
    // One message per UTF-16 unit: a character outside the BMP comes as its two surrogates.
    for (char16_t unit : Utf8ToUtf16(text.text, length))
        Enqueue(MakeMessage(hwnd, WM_CHAR, unit, 1));
}

void TranslateMotion(const SDL_MouseMotionEvent& motion) {
    HWND hwnd = TargetWindow(motion.windowID);
    if (!hwnd)
        return;
    const POINT at = SystemToClient(hwnd, motion.x, motion.y);
    g_input.mouseWindow = hwnd;
    g_input.mouseClient = at;
    // WM_SETCURSOR precedes every move so the window can set its cursor first. Its lParam holds
    // the HTCLIENT hit code and WM_MOUSEMOVE as the triggering message.
    Enqueue(MakeMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    Enqueue(MakeMessage(hwnd, WM_MOUSEMOVE, MouseKeyState(), MAKELPARAM(at.x, at.y)));
}

void TranslateButton(const SDL_MouseButtonEvent& button) {
    HWND hwnd = TargetWindow(button.windowID);
    if (!hwnd)
        return;
    WPARAM flag = 0;
    UINT downMsg = 0, upMsg = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT: flag = MK_LBUTTON; downMsg = WM_LBUTTONDOWN; upMsg = WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: flag = MK_RBUTTON; downMsg = WM_RBUTTONDOWN; upMsg = WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON; downMsg = WM_MBUTTONDOWN; upMsg = WM_MBUTTONUP; break;
    default: return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // The held-button mask changes before the message is built, so MouseKeyState includes a button
    // just pressed and leaves out one just released.
    if (down) g_input.buttons |= flag;
    else g_input.buttons &= ~flag;
    const POINT at = SystemToClient(hwnd, button.x, button.y);
    g_input.mouseWindow = hwnd;
    g_input.mouseClient = at;
    Enqueue(MakeMessage(hwnd, down ? downMsg : upMsg, MouseKeyState(), MAKELPARAM(at.x, at.y)));
}

void TranslateWindowEvent(const SDL_WindowEvent& ev) {
    HWND hwnd = FindWindowBySdlId(ev.windowID);
    if (!hwnd)
        return;
    switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Only queued: the window procedure decides, and DefWindowProc destroys the window.
        Enqueue(MakeMessage(hwnd, WM_CLOSE, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetActiveWindowFromSystem(hwnd);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The held state is cleared only when the window losing focus is the active one.
        if (GetActiveWindow() == hwnd) {
            // Buttons and modifiers released elsewhere never reach us.
            g_input.buttons = 0;
            g_input.mods = 0;
            SetActiveWindowFromSystem(nullptr);
        }
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (g_input.mouseWindow == hwnd)
            g_input.mouseWindow = nullptr;
        Enqueue(MakeMessage(hwnd, WM_MOUSELEAVE, 0, 0));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The presented frame is marked lost, and invalidating the window makes the next
        // PeekMessage produce WM_PAINT for it.
        MarkPresentedFrameLost(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE_);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        MarkPresentedFrameLost(hwnd);
        OnSystemSize(hwnd, ev.data1, ev.data2);
        break;
    case SDL_WINDOWEVENT_MOVED:
        OnSystemMove(hwnd, ev.data1, ev.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        OnSystemMinimized(hwnd, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        MarkPresentedFrameLost(hwnd);
        OnSystemMinimized(hwnd, false);
        break;
    default:
        break;
    }
}

void TranslateEvent(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(ev.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(ev.text);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(ev.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(ev.button);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(ev.window);
        break;
    case SDL_QUIT:
        // A terminal's interrupt or the session ending: ask the window to close, as its close box would.
        if (HWND w = GetActiveWindow() ? GetActiveWindow() : FindWindow(nullptr, nullptr))
            Enqueue(MakeMessage(w, WM_CLOSE, 0, 0));
        else
            PostQuitMessage(0);
        break;
    default:
        break;
    }
}

// Drains every pending SDL event, then serves single-instance requests and advances the cursor
// animation. It runs on each PeekMessage, so input reaches the queue only when someone polls.
void PumpSystem() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            TranslateEvent(ev);
    }
    ServeSingleInstanceRequests();
    UpdateCursorAnimation(timeGetTime());
}

// A null hwnd matches any window, and lo = hi = 0 matches any message. Example: lo = hi = WM_PAINT
// matches only paint messages.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

// Called only on removal, so peeking without PM_REMOVE leaves GetKeyState as of the last message
// taken.
void NoteRetrieved(const MSG& m) {
    g_input.currentMods = m.lPrivate;
    const bool keyMsg = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (keyMsg && m.wParam < 256)
        g_input.keyDown[m.wParam] = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
}

} // namespace

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
    if (!msg)
        return FALSE_;
    PumpSystem();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    bool found = false;
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Takes the first matching message anywhere in the queue; the non-matching messages ahead
        // of it stay in place.
        auto it = std::find_if(q.messages.begin(), q.messages.end(), [&](const MSG& m) { return Matches(m, hwnd, lo, hi); });
        if (it != q.messages.end()) {
            *msg = *it;
            if (remove)
                q.messages.erase(it);
            found = true;
        } else if (q.quitPosted && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
            msg->time = timeGetTime();
            msg->lPrivate = g_input.mods;
            if (remove)
                q.quitPosted = false;
            found = true;
        }
    }
    if (found) {
        if (remove)
            NoteRetrieved(*msg);
        return TRUE_;
    }
    // Paint is made on demand and stays until the window is validated.
    if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
        // With a window given, only that window is checked for invalidity; otherwise any invalid
        // window is used. Paint is never removed, so it repeats until validated.
        HWND invalid = hwnd ? (IsWindowInvalid(hwnd) ? hwnd : nullptr) : FindInvalidWindow();
        if (invalid) {
            *msg = MSG{};
            msg->hwnd = invalid;
            msg->message = WM_PAINT;
            msg->time = timeGetTime();
            msg->lPrivate = g_input.mods;
            return TRUE_;
        }
    }
    return FALSE_;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    // Returns -1 for a null msg or a dead window, FALSE for WM_QUIT, and TRUE otherwise.
    if (!msg || (hwnd && !IsWindow(hwnd)))
        return -1;
    // Blocks until a match arrives; each pass pumps SDL again through PeekMessage.
    while (!PeekMessage(msg, hwnd, lo, hi, PM_REMOVE)) {
        // Short waits keep animated cursors and other threads' posts moving.
        if (SDL_WasInit(SDL_INIT_EVENTS))
            SDL_WaitEventTimeout(nullptr, 10);
        else
            Sleep(10);
    }
    return msg->message == WM_QUIT ? FALSE_ : TRUE_;
}

BOOL TranslateMessage(const MSG* msg) {
    // Only WM_KEYDOWN gives a character here. Printable characters come from SDL text events, so
    // this makes just control characters. Example: Ctrl+H has wParam 72, and 72 - 65 + 1 = 8
    // (backspace). Ctrl+Tab gives 0, so no character is made.
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE_;
    const bool ctrl = (msg->lPrivate & FCONTROL) != 0;
    const bool alt = (msg->lPrivate & FALT) != 0;
    char16_t ch = 0;
    switch (msg->wParam) {
    case VK_BACK: ch = ctrl ? 0x7F : 0x08; break;
    case VK_TAB: ch = ctrl ? 0 : 0x09; break;
    case VK_RETURN: ch = ctrl ? 0x0A : 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default:
        // Ctrl+Alt is left alone because AltGr combinations type their characters through text
        // input.
        if (ctrl && !alt && msg->wParam >= 'A' && msg->wParam <= 'Z')
            ch = static_cast<char16_t>(msg->wParam - 'A' + 1);
        break;
    }
    if (!ch)
        return FALSE_;
    // Comes next, ahead of anything queued after the key.
    MSG c = *msg;
    c.message = WM_CHAR;
    c.wParam = ch;
    EnqueueFront(c);
    return TRUE_;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    // A window without a procedure yields 0.
    WNDPROC proc = GetWindowProc(msg->hwnd);
    if (!proc)
        return 0;
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null hwnd is allowed and posts a message to the thread. Unlike PostLayerMessage, it does
    // not take the modifiers or mouse point from input state.
    if (hwnd && !IsWindow(hwnd))
        return FALSE_;
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    Enqueue(m);
    return TRUE_;
}

// Only a flag and a code: a second call before retrieval replaces the code, and one WM_QUIT is
// still reported.
void PostQuitMessage(int exitCode) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quitPosted = true;
    q.quitCode = exitCode;
}

// Synchronous: calls the procedure directly and bypasses the queue.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = GetWindowProc(hwnd);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        // Validating here is what stops the synthesised WM_PAINT from repeating.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes, as the system menu would.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR:
        // A class without a cursor leaves the cursor to the procedure.
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && GetClassCursor(hwnd)) {
            SetCursor(GetClassCursor(hwnd));
            // TRUE tells the caller that the cursor was set.
            return TRUE_;
        }
        return FALSE_;
    default:
        return 0;
    }
}

// Shift, Ctrl and Alt are read from the message's modifier bits, so either left or right key
// counts. Down is reported as the high bit, which makes the value negative: Shift held gives
// -32768.
int16_t GetKeyState(int vk) {
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = (g_input.currentMods & FSHIFT) != 0; break;
    case VK_CONTROL: down = (g_input.currentMods & FCONTROL) != 0; break;
    case VK_MENU: down = (g_input.currentMods & FALT) != 0; break;
    default: down = vk >= 0 && vk < 256 && g_input.keyDown[vk]; break;
    }
    return down ? static_cast<int16_t>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE keys[256]) {
    if (!keys)
        return FALSE_;
    for (int vk = 0; vk < 256; ++vk)
        keys[vk] = GetKeyState(vk) < 0 ? 0x80 : 0;
    return TRUE_;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    auto* table = new QxAccelTable;
    table->entries.assign(entries, entries + count);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!table)
        return FALSE_;
    delete table;
    return TRUE_;
}

int FindAccelerator(HACCEL table, UINT vk, BYTE modifiers) {
    if (!table)
        return -1;
    for (const ACCEL& a : table->entries) {
        // Only virtual-key entries: character entries would need the keyboard layout.
        if ((a.fVirt & FVIRTKEY) && a.key == vk && (a.fVirt & kModMask) == (modifiers & kModMask))
            return a.cmd;
    }
    return -1;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!table || !msg || !IsWindow(hwnd))
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    // Modifiers come from the message's lPrivate, as held when the key was translated.
    const int cmd = FindAccelerator(table, static_cast<UINT>(msg->wParam), static_cast<BYTE>(msg->lPrivate & kModMask));
    if (cmd < 0)
        return 0;
    // The high word 1 in wParam marks the command as coming from an accelerator.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}

UINT VirtualKeyFromSdl(int32_t sym, int32_t scancode) {
    // Letters and F1..F12 are taken from keycode ranges. Example: SDLK_c becomes 'C'. Numpad 1..9
    // map by offset, so SDLK_KP_5 becomes VK_NUMPAD0 + 5.
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<UINT>('A' + (sym - SDLK_a));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(sym - SDLK_F1);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<UINT>(sym - SDLK_KP_1);
    switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: break;
    }
    // Layouts whose keys give other characters (digits shifted on AZERTY,
    // Cyrillic letters) still have Windows' key codes by position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<UINT>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<UINT>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH)
        return VK_OEM_102;
    return 0;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, uintptr_t) {
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    // The key of the current layout that the translation maps to this virtual key.
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    // Scans scancodes from 1 upward for the first one whose current keycode maps back to vk;
    // scancode 0 is SDL's unknown key. Digits are found through the scancode fallback.
    for (int sc = 1; sc < SDL_NUM_SCANCODES && sym == SDLK_UNKNOWN; ++sc) {
        const SDL_Keycode candidate = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
        if (candidate != SDLK_UNKNOWN && VirtualKeyFromSdl(candidate, sc) == vk) {
            scancode = static_cast<SDL_Scancode>(sc);
            sym = candidate;
        }
    }
    if (sym == SDLK_UNKNOWN)
        return;
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    // Events pushed into SDL's queue leave its modifier state alone: keep it here.
    uint16_t mod = 0;
    switch (vk) {
    case VK_SHIFT: mod = KMOD_LSHIFT; break;
    case VK_CONTROL: mod = KMOD_LCTRL; break;
    case VK_MENU: mod = KMOD_LALT; break;
    default: break;
    }
    // The modifier state is updated before the event is pushed, so both this event's mod and later
    // keys see it.
    if (mod)
        SDL_SetModState(static_cast<SDL_Keymod>(up ? (SDL_GetModState() & ~mod) : (SDL_GetModState() | mod)));
    SDL_Event ev{};
    ev.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    ev.key.state = up ? SDL_RELEASED : SDL_PRESSED;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    // A focus id of 0 leaves the choice of window to TargetWindow.
    ev.key.windowID = focus ? SDL_GetWindowID(focus) : 0;
    ev.key.keysym.scancode = scancode;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = static_cast<uint16_t>(SDL_GetModState());
    SDL_PushEvent(&ev);
}

void SendMouseInput(HWND hwnd, DWORD flags, int clientX, int clientY) {
    SDL_Window* window = GetSdlWindow(hwnd);
    if (!window || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    const uint32_t id = SDL_GetWindowID(window);
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = id;
    ev.motion.x = clientX;
    ev.motion.y = clientY;
    // The motion is pushed first, so the button events are translated at the new point.
    SDL_PushEvent(&ev);
    const struct {
        DWORD flag;
        uint8_t button;
        bool down;
    } presses[] = {{MOUSEEVENTF_LEFTDOWN, SDL_BUTTON_LEFT, true},
                   {MOUSEEVENTF_LEFTUP, SDL_BUTTON_LEFT, false},
                   {MOUSEEVENTF_RIGHTDOWN, SDL_BUTTON_RIGHT, true},
                   {MOUSEEVENTF_RIGHTUP, SDL_BUTTON_RIGHT, false}};
    // Presses are pushed in the order of the list, down before up, so LEFTDOWN | LEFTUP gives a
    // complete click.
    for (const auto& press : presses) {
        if (!(flags & press.flag))
            continue;
        SDL_Event b{};
        b.type = press.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        b.button.windowID = id;
        b.button.button = press.button;
        b.button.state = press.down ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = clientX;
        b.button.y = clientY;
        SDL_PushEvent(&b);
    }
}

void SendTextInput(HWND hwnd, const char* utf8) {
    SDL_Window* window = GetSdlWindow(hwnd);
    if (!window || !utf8 || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    // One event per character, as a keyboard types them: an event holds 31 bytes.
    const size_t length = std::strlen(utf8);
    for (size_t at = 0; at < length;) {
        size_t end = at + 1;
        // A character runs on over UTF-8 continuation bytes (10xxxxxx), up to 4 bytes. Example:
        // "é" (C3 A9) goes as one 2-byte event. ev{} zero-fills the buffer, which terminates the
        // text.
        while (end < length && end - at < 4 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = SDL_GetWindowID(window);
        std::memcpy(ev.text.text, utf8 + at, end - at);
        SDL_PushEvent(&ev);
        at = end;
    }
}

// Drops the queued messages of one window and forgets it as the mouse window; the quit flag is
// untouched.
void DropWindowMessages(HWND hwnd) {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.messages.erase(std::remove_if(q.messages.begin(), q.messages.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                         q.messages.end());
    }
    if (g_input.mouseWindow == hwnd)
        g_input.mouseWindow = nullptr;
}

void ResetMessageQueue() {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.messages.clear();
        q.quitPosted = false;
        q.quitCode = 0;
    }
    // Input state is reset along with the queue, so held keys, buttons and the mouse window are
    // all forgotten.
    g_input = InputState{};
}

bool GetLastMousePosition(HWND* window, POINT* client) {
    if (!g_input.mouseWindow)
        return false;
    if (window) *window = g_input.mouseWindow;
    if (client) *client = g_input.mouseClient;
    return true;
}

void NoteMousePosition(HWND window, POINT client) {
    g_input.mouseWindow = window;
    g_input.mouseClient = client;
}

void PostLayerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes through MakeMessage, so the message gets the time, modifiers and mouse point, unlike
    // PostMessage. There is no window check.
    Enqueue(MakeMessage(hwnd, message, wParam, lParam));
}

} // namespace qxplat
