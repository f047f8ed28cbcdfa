#pragma once
// Win32-shaped window messages over SDL events. The layer keeps one message
// queue for the process: SDL events are translated into messages when the
// queue is read (PeekMessage / GetMessage), posted messages keep their order,
// the quit message comes once nothing else waits, and paint comes last, for as
// long as a window stays invalid. Everything runs on the main thread, except
// PostMessage, which any thread may call.

#include <cstdint>

#include "platform/virtual_keys.h"
#include "platform/win_geometry.h"
#include "platform/win_types.h"

namespace qxplat {

// Message numbers: our own enum, with the Win32 values so that logs read alike.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_COMMAND = 0x0111,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_EXITSIZEMOVE = 0x0232,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,
};

// WM_ACTIVATE: low word of wParam.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
// WM_SIZE: wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_SETCURSOR: low word of lParam (hit test).
constexpr WORD HTCLIENT = 1;
// Key message lParam bits above the repeat count (bits 0-15) and scan code (16-23).
constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
constexpr LPARAM KF_UP_BIT = LPARAM(1) << 31;

// PeekMessage options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;   // timeGetTime when the message was queued
    POINT pt;         // cursor position in screen pixels at that time
    DWORD lPrivate = 0;  // layer use: modifier keys held when the message was queued
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return static_cast<WPARAM>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF));
}
// Signed client coordinates of the mouse messages.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(lp & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }

// The queue. hwnd null: messages of every window (and thread messages).
// min == max == 0: every message number.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeFlags);
// Waits for a message. 0 for WM_QUIT, -1 for a bad argument, otherwise 1.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax);
// Key downs that carry control characters (Backspace, Tab, Enter, Escape,
// Ctrl+letter) post their WM_CHAR; printable text arrives as WM_CHAR from SDL
// text input on its own. TRUE when a character was posted.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Any thread. FALSE for a window that does not exist (null posts a thread message).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Calls the window procedure at once.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Key state as of the last message taken from the queue: bit 15 set while held.
int16_t GetKeyState(int virtualKey);
// The same for all 256 keys: bit 7 set while held. The characters of WM_CHAR
// are final here (SDL's text input applied the layout), so no re-translation
// of characters through the keyboard state is needed.
BOOL GetKeyboardState(BYTE keys[256]);

// Accelerators.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = 0;  // FVIRTKEY plus the modifiers that must be held (and no others)
    WORD key = 0;    // virtual key
    WORD cmd = 0;    // WM_COMMAND id
};

struct QxAccelTable;
using HACCEL = QxAccelTable*;

// null for a bad table.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key down (or system key down) that matches an entry sends WM_COMMAND
// (high word 1, low word the id) to the window; TRUE when it did.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);
// The command id the table gives for a key with modifier flags (FSHIFT |
// FCONTROL | FALT), or -1.
int FindAccelerator(HACCEL table, UINT virtualKey, BYTE modifiers);

// A synthesised key stroke, as Win32's keybd_event: it enters the system's
// event queue and reaches the window the way a typed key does, so accelerators
// and system keys apply. Shift, Ctrl and Alt pressed this way stay held until
// released this way. The scan code and extra information are not used.
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, uintptr_t extraInfo);

// Synthesised mouse actions and typed text, as Win32's SendInput: they enter
// the system's event queue at a client point of the window and reach it the
// way a person's mouse and typing do (the developer runs' input scripts).
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
void SendMouseInput(HWND hwnd, DWORD flags, int clientX, int clientY);
void SendTextInput(HWND hwnd, const char* utf8);

// SDL key and modifier values to virtual keys, for the translation of key
// events; 0 for a key without a virtual key.
UINT VirtualKeyFromSdl(int32_t sdlKeycode, int32_t sdlScancode);

// --- Shared by the platform's own files; not for engine code. ---
// Empties the queue and forgets the input state (platform shutdown).
void ResetMessageQueue();
// The window the mouse was last seen over and its client position.
bool GetLastMousePosition(HWND* window, POINT* client);
void NoteMousePosition(HWND window, POINT client);
// Queues a message stamped with the current input state.
void PostLayerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qxplat
