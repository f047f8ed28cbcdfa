#pragma once
// Win32-shaped windows over SDL2: window classes, one SDL window per HWND,
// styles (a popup style without a caption is full screen at the desktop's
// size), placement, title and the desktop metrics. With SDL_VIDEODRIVER=dummy
// everything works without a display.
//
// The frame the system draws around a window lies outside our client area, so
// the outer size of a window is its client size here.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/win_geometry.h"
#include "platform/win_types.h"

struct SDL_Window;

namespace qxplat {

struct QxCursor;
using HCURSOR = QxCursor*;
using ATOM = WORD;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Z-order pseudo handles of SetWindowPos; we keep no z-order, they are accepted and ignored.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HCURSOR hCursor = nullptr;       // applied by DefWindowProc on WM_SETCURSOR
    const char16_t* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char16_t* lpszName = nullptr;
    const char16_t* lpszClass = nullptr;
};

// Frees every window and class left (at platform shut-down).
void ReleaseAllWindows();

// 0 when the class has no name or procedure, or the name is taken.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char16_t* className);

// Sends WM_GETMINMAXINFO and WM_CREATE to the procedure before it returns; a
// WM_CREATE answer of -1 destroys the window again and gives null. A style
// without WS_VISIBLE creates a hidden window. x, y, width, height may be
// CW_USEDEFAULT.
HWND CreateWindow(const char16_t* className, const char16_t* title, DWORD style, int x, int y,
                  int width, int height, void* createParams);
// Sends WM_DESTROY, then frees the window and drops its queued messages.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The first live window of a class whose title matches (null title: any).
HWND FindWindow(const char16_t* className, const char16_t* title);

LONG GetWindowLong(HWND hwnd, int index);
// Applies the style: WS_POPUP without WS_CAPTION is full screen at the
// desktop's size, anything else windowed; WS_VISIBLE shows or hides. Returns
// the previous value, 0 on failure.
LONG SetWindowLong(HWND hwnd, int index, LONG value);

BOOL ShowWindow(HWND hwnd, int command);  // the previous visibility
BOOL UpdateWindow(HWND hwnd);             // sends WM_PAINT now when the window is invalid
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL SetWindowText(HWND hwnd, const char16_t* text);
std::u16string GetWindowText(HWND hwnd);
BOOL IsIconic(HWND hwnd);
// Restores, raises and focuses; the window becomes the active one.
BOOL SetForegroundWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetActiveWindow();

int GetSystemMetrics(int index);
// Test switch: a desktop size in place of the display's; 0 x 0 restores it.
void SetDesktopSizeOverride(int width, int height);

// Headless frames: with the dummy video driver PresentPixels keeps the last
// frame here. false when nothing was presented to the window.
bool GetLastPresentedFrame(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
int GetPresentCount(HWND hwnd);

// --- Shared by the platform's own files; not for engine code. ---
SDL_Window* GetSdlWindow(HWND hwnd);
// A point in the system window's pixels as a client point (they differ only
// for a full-screen window the system did not give the display's size).
POINT SystemToClient(HWND hwnd, int x, int y);
HWND FindWindowBySdlId(uint32_t sdlWindowId);
WNDPROC GetWindowProc(HWND hwnd);
HCURSOR GetClassCursor(HWND hwnd);
bool IsWindowInvalid(HWND hwnd);
// The first window waiting for paint, or null.
HWND FindInvalidWindow();
// Updates the active window (the one with SDL's keyboard focus) and posts
// WM_ACTIVATEAPP / WM_ACTIVATE when it changes.
void SetActiveWindowFromSystem(HWND hwnd);
// Size and minimise changes that the system made (SDL window events).
void OnSystemSize(HWND hwnd, int width, int height);
void OnSystemMinimized(HWND hwnd, bool minimized);
void OnSystemMove(HWND hwnd, int x, int y);
// Called by DestroyWindow and ShutdownPlatform.
void DropWindowMessages(HWND hwnd);
void ReleasePresentState(HWND hwnd);

} // namespace qxplat
