/*
 * Emulates Win32 window calls on top of SDL windows: a window class is registered into a list, and
 * CreateWindow builds a QxWindow from it that wraps one SDL window plus its Win32 state. The style
 * bits, including WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE, are the record this layer keeps and
 * mirrors onto SDL. A popup style without caption or child bits means full screen, whose client
 * area is the desktop size. Some messages call the window procedure directly (WM_CREATE,
 * WM_DESTROY, WM_GETMINMAXINFO), while sizing and activation go through PostLayerMessage. The
 * OnSystem functions feed SDL's own changes back into the same state.
 */
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/platform_log.h"
#include "platform/text_convert.h"

// One window's Win32 state beside its SDL window; the style field is what visibility, minimized,
// maximized and full-screen tests read.
struct QxWindow {
    SDL_Window* sdl = nullptr;
    // Stays 0 until the SDL window exists, and FindWindowBySdlId treats 0 as matching no window.
    uint32_t sdlId = 0;
    std::u16string className;
    qxplat::WNDPROC proc = nullptr;
    qxplat::HCURSOR classCursor = nullptr;
    DWORD style = 0;
    std::u16string title;
    // Set whenever a repaint is due; UpdateWindow and FindInvalidWindow only act on visible
    // windows with it set, and only ValidateRect clears it here.
    bool invalid = false;
    // Lets only the first Reveal post WM_SIZE, so a newly shown window hears its size once.
    bool shownOnce = false;
    // Set by DestroyWindow before WM_DESTROY, so a nested DestroyWindow returns at once and the
    // lookups by class, title or SDL id skip the window.
    bool destroying = false;
    // Windowed placement; full screen covers the desktop instead.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The tracking sizes the procedure left in its last WM_GETMINMAXINFO.
    qxplat::POINT minTrack;
    qxplat::POINT maxTrack;
};

namespace qxplat {

namespace {

// Holds its own copy of the class name, because the stored WNDCLASS has its name pointer cleared.
struct ClassEntry {
    std::u16string name;
    WNDCLASS wc;
    ATOM atom = 0;
};

struct WindowState {
    std::vector<ClassEntry> classes;
    // Each registration takes the next atom, 0xC000 then 0xC001 and so on; unregistering frees
    // none for reuse.
    ATOM nextAtom = 0xC000;
    // Kept in creation order, so FindWindow and FindInvalidWindow return the earliest match.
    std::vector<QxWindow*> windows;
    HWND active = nullptr;
    int desktopWidth = 0;  // override, 0 = the display's
    int desktopHeight = 0;
};

WindowState g_state;
// Guards the window list against PostMessage's validity test from other threads.
std::mutex g_windowsMutex;

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// True only for a popup that has neither a caption nor the child bit; such a window takes the
// desktop's size and is never moved or sized by SetWindowPos.
bool IsFullScreenStyle(DWORD style) {
    return (style & WS_POPUP) && !(style & WS_CAPTION) && !(style & WS_CHILD);
}

// The override wins only when both sides are set; otherwise display 0's desktop mode, and 0 by 0
// before SDL video is started or when the query fails.
void DesktopSize(int* w, int* h) {
    *w = 0;
    *h = 0;
    if (g_state.desktopWidth > 0 && g_state.desktopHeight > 0) {
        *w = g_state.desktopWidth;
        *h = g_state.desktopHeight;
        return;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = mode.w;
        *h = mode.h;
    }
}

// Full-screen windows report the desktop size whatever their stored width and height.
void ClientSize(const QxWindow* w, int* cw, int* ch) {
    if (IsFullScreenStyle(w->style)) {
        DesktopSize(cw, ch);
        return;
    }
    *cw = w->width;
    *ch = w->height;
}

const ClassEntry* FindClass(const char16_t* name) {
    if (!name)
        return nullptr;
    for (const ClassEntry& c : g_state.classes)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A plain pointer search with no lock; IsWindow wraps it in the lock for callers on other threads.
bool IsLive(HWND hwnd) {
    return hwnd && std::find(g_state.windows.begin(), g_state.windows.end(), hwnd) != g_state.windows.end();
}

// Offers the procedure desktop-sized maximum sizes and a 1 by 1 minimum track, with 16384 standing
// in for each side the desktop size is unknown on, then stores what it returns.
void SendMinMax(QxWindow* w) {
    int dw = 0, dh = 0;
    DesktopSize(&dw, &dh);
    MINMAXINFO info;
    info.ptMaxSize = POINT{dw, dh};
    info.ptMaxPosition = POINT{0, 0};
    info.ptMinTrackSize = POINT{1, 1};
    info.ptMaxTrackSize = POINT{dw > 0 ? dw : 16384, dh > 0 ? dh : 16384};
    if (w->proc)
        w->proc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    w->minTrack = info.ptMinTrackSize;
    w->maxTrack = info.ptMaxTrackSize;
    if (w->sdl && !IsFullScreenStyle(w->style)) {
        // A procedure that pins both tracking sizes to one value makes the window fixed.
        const bool pinned = w->minTrack.x == w->maxTrack.x && w->minTrack.y == w->maxTrack.y;
        // Resizable needs WS_THICKFRAME and unpinned tracking; a procedure setting both tracking
        // sizes to 640 by 480 leaves the window fixed.
        SDL_SetWindowResizable(w->sdl, (w->style & WS_THICKFRAME) && !pinned ? SDL_TRUE : SDL_FALSE);
    }
}

// Applies the full-screen or windowed frame to the SDL window; it does nothing before the SDL
// window exists.
void ApplyFrame(QxWindow* w) {
    if (!w->sdl)
        return;
    const bool full = IsFullScreenStyle(w->style);
    if (full && !IsHeadlessVideo()) {
        // Full screen is a request to the window manager. Without one nobody
        // acts on it: the window would keep its size while SDL takes it for the
        // display's, and the frame would be cut. Covering the display by plain
        // geometry first holds with or without one.
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w->sdl), 0), &display) == 0) {
            SDL_SetWindowBordered(w->sdl, SDL_FALSE);
            SDL_SetWindowPosition(w->sdl, display.x, display.y);
            SDL_SetWindowSize(w->sdl, display.w, display.h);
        }
    }
    SDL_SetWindowFullscreen(w->sdl, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Windowed: the border follows WS_CAPTION, the size is kept at least 1 by 1, and the stored
    // position is restored.
    if (!full) {
        SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(w->sdl, std::max(1, w->width), std::max(1, w->height));
        SDL_SetWindowPosition(w->sdl, w->x, w->y);
    }
}

// Minimized beats maximized when both bits are set, and a minimized window reports 0 by 0;
// MAKELPARAM packs width low and height high.
void PostSize(QxWindow* w) {
    int cw = 0, ch = 0;
    ClientSize(w, &cw, &ch);
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (kind == SIZE_MINIMIZED)
        cw = ch = 0;
    PostLayerMessage(w, WM_SIZE, kind, MAKELPARAM(cw, ch));
}

// Visible, painted, and (first time) told its size, as a shown Win32 window is.
void Reveal(QxWindow* w) {
    // Showing an already visible window neither repaints it nor posts a size.
    if (w->style & WS_VISIBLE)
        return;
    w->style |= WS_VISIBLE;
    if (w->sdl)
        SDL_ShowWindow(w->sdl);
    w->invalid = true;
    if (!w->shownOnce) {
        w->shownOnce = true;
        PostSize(w);
    }
}

// Hiding the active window deactivates it, which posts WM_ACTIVATE and WM_ACTIVATEAPP through
// SetActiveWindowFromSystem.
void Conceal(QxWindow* w) {
    if (!(w->style & WS_VISIBLE))
        return;
    w->style &= ~WS_VISIBLE;
    if (w->sdl)
        SDL_HideWindow(w->sdl);
    if (g_state.active == w)
        SetActiveWindowFromSystem(nullptr);
}

void Activate(QxWindow* w) {
    // Without a display there is nothing to raise, but the window still becomes the active one.
    if (w->sdl && !IsHeadlessVideo())
        SDL_RaiseWindow(w->sdl);
    SetActiveWindowFromSystem(w);
}

// Frees a window without sending WM_DESTROY; removing it from the list first, under the lock,
// stops IsWindow on other threads from reporting it live while its memory is released.
void FreeWindow(QxWindow* w) {
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        g_state.windows.erase(std::remove(g_state.windows.begin(), g_state.windows.end(), w), g_state.windows.end());
    }
    // Cleared directly, so no deactivation messages are posted for a window being freed.
    if (g_state.active == w)
        g_state.active = nullptr;
    DropWindowMessages(w);
    ReleasePresentState(w);
    if (w->sdl)
        SDL_DestroyWindow(w->sdl);
    delete w;
}

} // namespace

// Frees every window, newest first, without WM_DESTROY, and then forgets every class.
void ReleaseAllWindows() {
    while (!g_state.windows.empty())
        FreeWindow(g_state.windows.back());
    g_state.classes.clear();
    g_state.active = nullptr;
}

ATOM RegisterClass(const WNDCLASS* wc) {
    // Refuses a null record, a missing procedure, a missing or empty name, or a name already
    // registered; 0 is the failure value.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !wc->lpszClassName[0] || FindClass(wc->lpszClassName))
        return 0;
    ClassEntry entry;
    entry.name = wc->lpszClassName;
    entry.wc = *wc;
    entry.wc.lpszClassName = nullptr;  // the caller's text need not outlive the call
    entry.atom = g_state.nextAtom++;
    g_state.classes.push_back(entry);
    return entry.atom;
}

BOOL UnregisterClass(const char16_t* className) {
    const ClassEntry* c = FindClass(className);
    if (!c)
        return FALSE_;
    for (QxWindow* w : g_state.windows)
        if (w->className == c->name)
            return FALSE_;  // still in use, as on Windows
    // The index comes from the entry's address in the vector, which nothing has changed since
    // FindClass.
    g_state.classes.erase(g_state.classes.begin() + (c - g_state.classes.data()));
    return TRUE_;
}

HWND CreateWindow(const char16_t* className, const char16_t* title, DWORD style, int x, int y, int width, int height,
                  void* createParams) {
    // Windows can be made only after the platform is started.
    if (!IsPlatformStarted()) {
        PlatformLog("CreateWindow: the platform is not initialised");
        return nullptr;
    }
    const ClassEntry* cls = FindClass(className);
    if (!cls) {
        PlatformLog("CreateWindow: no window class \"%s\"", Utf16ToUtf8(className).c_str());
        return nullptr;
    }
    auto* w = new QxWindow;
    w->className = cls->name;
    w->proc = cls->wc.lpfnWndProc;
    w->classCursor = cls->wc.hCursor;
    // WS_VISIBLE is held back so that the ShowWindow at the end does the showing; with the bit
    // already set, Reveal would return early and the window would stay hidden in SDL.
    w->style = style & ~WS_VISIBLE;
    w->title = title ? title : u"";
    // A width or height of zero, below zero or CW_USEDEFAULT becomes 800 by 600.
    w->width = (width == CW_USEDEFAULT || width <= 0) ? kDefaultWidth : width;
    w->height = (height == CW_USEDEFAULT || height <= 0) ? kDefaultHeight : height;
    // CW_USEDEFAULT on either coordinate lets SDL place the window, and the position it chose is
    // read back once the window exists.
    const bool defaultPos = x == CW_USEDEFAULT || y == CW_USEDEFAULT;
    w->x = defaultPos ? 0 : x;
    w->y = defaultPos ? 0 : y;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        // Listed before the SDL window is made, so FreeWindow can undo a failure and the procedure
        // sees a live window during WM_CREATE.
        g_state.windows.push_back(w);
    }
    const int sx = defaultPos ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : w->x;
    const int sy = defaultPos ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : w->y;
    // With a display the frames may go through OpenGL. A window made for it
    // from the start is not made again by the renderer, which would put it
    // back at its windowed place while full screen.
    const std::string utf8Title = Utf16ToUtf8(w->title);
    if (!IsHeadlessVideo())
        w->sdl = SDL_CreateWindow(utf8Title.c_str(), sx, sy, w->width, w->height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // Falls back to a window without OpenGL when that creation fails or there is no display.
    if (!w->sdl)
        w->sdl = SDL_CreateWindow(utf8Title.c_str(), sx, sy, w->width, w->height, SDL_WINDOW_HIDDEN);
    if (!w->sdl) {
        PlatformLog("CreateWindow: SDL_CreateWindow failed: %s", SDL_GetError());
        FreeWindow(w);
        return nullptr;
    }
    w->sdlId = SDL_GetWindowID(w->sdl);
    if (defaultPos)
        SDL_GetWindowPosition(w->sdl, &w->x, &w->y);
    // Tracking sizes are gathered first, so the frame and resizability agree with what the
    // procedure asked for.
    SendMinMax(w);
    ApplyFrame(w);

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.x = w->x;
    cs.y = w->y;
    cs.cx = w->width;
    cs.cy = w->height;
    // The procedure sees the caller's style, WS_VISIBLE included.
    cs.style = style;
    cs.lpszName = w->title.c_str();
    cs.lpszClass = w->className.c_str();
    // A procedure answering -1 to WM_CREATE cancels the window, and CreateWindow returns null.
    if (w->proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        FreeWindow(w);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE; only the pointer value is
    // compared, and null is returned.
    if (!IsLive(w))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(w, SW_SHOW);
    return w;
}

// Sends WM_DESTROY to the procedure and then frees the window; the destroying flag turns any
// nested call during WM_DESTROY into a plain TRUE.
BOOL DestroyWindow(HWND hwnd) {
    if (!IsLive(hwnd))
        return FALSE_;
    if (hwnd->destroying)
        return TRUE_;
    hwnd->destroying = true;
    if (hwnd->proc)
        hwnd->proc(hwnd, WM_DESTROY, 0, 0);
    FreeWindow(hwnd);
    return TRUE_;
}

// The only check that takes the window-list lock, for callers off the window thread.
BOOL IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    return IsLive(hwnd) ? TRUE_ : FALSE_;
}

// A null class or title matches any window.
HWND FindWindow(const char16_t* className, const char16_t* title) {
    for (QxWindow* w : g_state.windows) {
        if (w->destroying)
            continue;
        if (className && w->className != className)
            continue;
        if (title && w->title != title)
            continue;
        return w;
    }
    return nullptr;
}

// Only GWL_STYLE is kept; every other index, or a dead window, reads 0.
LONG GetWindowLong(HWND hwnd, int index) {
    if (!IsLive(hwnd) || index != GWL_STYLE)
        return 0;
    return static_cast<LONG>(hwnd->style);
}

// Stores the new style, but visibility changes go through Reveal or Conceal so that SDL and the
// messages follow; returns the previous style.
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (!IsLive(hwnd) || index != GWL_STYLE)
        return 0;
    const DWORD old = hwnd->style;
    const DWORD style = static_cast<DWORD>(value);
    hwnd->style = (style & ~WS_VISIBLE) | (old & WS_VISIBLE);
    // The frame and tracking sizes are redone when full screen turns on or off or the caption or
    // thick-frame bits change, for example a captioned window given a bare popup style.
    if (IsFullScreenStyle(old) != IsFullScreenStyle(style) || ((old ^ style) & (WS_CAPTION | WS_THICKFRAME))) {
        ApplyFrame(hwnd);
        SendMinMax(hwnd);
        hwnd->invalid = true;
    }
    if ((style & WS_VISIBLE) && !(old & WS_VISIBLE))
        Reveal(hwnd);
    else if (!(style & WS_VISIBLE) && (old & WS_VISIBLE))
        Conceal(hwnd);
    return static_cast<LONG>(old);
}

// Returns whether the window was visible before the call, as Win32 does.
BOOL ShowWindow(HWND hwnd, int command) {
    if (!IsLive(hwnd))
        return FALSE_;
    const BOOL wasVisible = (hwnd->style & WS_VISIBLE) ? TRUE_ : FALSE_;
    switch (command) {
    case SW_HIDE:
        Conceal(hwnd);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        Reveal(hwnd);
        // Minimizing reports a 0 by 0 size and drops activation from this window.
        if (!(hwnd->style & WS_MINIMIZE)) {
            hwnd->style |= WS_MINIMIZE;
            if (hwnd->sdl)
                SDL_MinimizeWindow(hwnd->sdl);
            PostSize(hwnd);
        }
        if (g_state.active == hwnd)
            SetActiveWindowFromSystem(nullptr);
        break;
    case SW_MAXIMIZE:
        Reveal(hwnd);
        if (!(hwnd->style & WS_MAXIMIZE)) {
            hwnd->style = (hwnd->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            if (hwnd->sdl)
                SDL_MaximizeWindow(hwnd->sdl);
        }
        Activate(hwnd);
        break;
    case SW_RESTORE:
        Reveal(hwnd);
        // Restoring clears both minimized and maximized and reports the windowed size again.
        if (hwnd->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            hwnd->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (hwnd->sdl)
                SDL_RestoreWindow(hwnd->sdl);
            PostSize(hwnd);
        }
        Activate(hwnd);
        break;
    // Every other command, SW_SHOW among them, shows and activates.
    default:
        Reveal(hwnd);
        Activate(hwnd);
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsLive(hwnd))
        return FALSE_;
    // Paints at once only a visible window with a pending repaint; the flag stays set until the
    // painting side validates the window.
    if (hwnd->invalid && (hwnd->style & WS_VISIBLE))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE_;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    (void)rect;  // we repaint whole windows
    (void)erase;
    // A null window marks every window, hidden ones too, for repainting.
    if (!hwnd) {
        for (QxWindow* w : g_state.windows)
            w->invalid = true;
        return TRUE_;
    }
    if (!IsLive(hwnd))
        return FALSE_;
    hwnd->invalid = true;
    return TRUE_;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    (void)rect;
    if (!IsLive(hwnd))
        return FALSE_;
    hwnd->invalid = false;
    return TRUE_;
}

// Full-screen windows ignore position and size; insertion order is ignored for all windows.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    (void)insertAfter;
    if (!IsLive(hwnd))
        return FALSE_;
    const bool full = IsFullScreenStyle(hwnd->style);
    if (!(flags & SWP_NOMOVE) && !full) {
        hwnd->x = x;
        hwnd->y = y;
        if (hwnd->sdl)
            SDL_SetWindowPosition(hwnd->sdl, x, y);
    }
    if (!(flags & SWP_NOSIZE) && !full) {
        width = std::max(1, width);
        height = std::max(1, height);
        // An unchanged size is skipped, so no WM_SIZE is posted, and the later OnSystemSize echo
        // is skipped too.
        if (width != hwnd->width || height != hwnd->height) {
            hwnd->width = width;
            hwnd->height = height;
            SendMinMax(hwnd);
            if (hwnd->sdl)
                SDL_SetWindowSize(hwnd->sdl, width, height);
            hwnd->invalid = true;
            // A hidden window hears its size when it is first shown instead.
            if (hwnd->style & WS_VISIBLE)
                PostSize(hwnd);
        }
    }
    if (flags & SWP_FRAMECHANGED)
        ApplyFrame(hwnd);
    if (flags & SWP_SHOWWINDOW) {
        Reveal(hwnd);
        if (!(flags & SWP_NOACTIVATE))
            Activate(hwnd);
    } else if (flags & SWP_HIDEWINDOW) {
        Conceal(hwnd);
    }
    return TRUE_;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Never activates the window; repaint marks it invalid even when nothing changed.
    if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE_;
    if (repaint)
        hwnd->invalid = true;
    return TRUE_;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    (void)style;
    (void)menu;
    (void)exStyle;
    // The rectangle is left as given, so a window's outer size equals its client size.
    return rect ? TRUE_ : FALSE_;  // the system's frame is outside the client area here
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!IsLive(hwnd) || !rect)
        return FALSE_;
    int cw = 0, ch = 0;
    ClientSize(hwnd, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE_;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!IsLive(hwnd) || !rect)
        return FALSE_;
    int cw = 0, ch = 0;
    ClientSize(hwnd, &cw, &ch);
    // A full-screen window spans the desktop from the origin.
    if (IsFullScreenStyle(hwnd->style))
        *rect = RECT{0, 0, cw, ch};
    else
        *rect = RECT{hwnd->x, hwnd->y, hwnd->x + cw, hwnd->y + ch};
    return TRUE_;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!IsLive(hwnd) || !point)
        return FALSE_;
    // A full-screen window sits at the origin, so its points stay as they are.
    if (!IsFullScreenStyle(hwnd->style)) {
        point->x += hwnd->x;
        point->y += hwnd->y;
    }
    return TRUE_;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!IsLive(hwnd) || !point)
        return FALSE_;
    if (!IsFullScreenStyle(hwnd->style)) {
        point->x -= hwnd->x;
        point->y -= hwnd->y;
    }
    return TRUE_;
}

BOOL SetWindowText(HWND hwnd, const char16_t* text) {
    if (!IsLive(hwnd))
        return FALSE_;
    hwnd->title = text ? text : u"";
    if (hwnd->sdl)
        SDL_SetWindowTitle(hwnd->sdl, Utf16ToUtf8(hwnd->title).c_str());
    return TRUE_;
}

std::u16string GetWindowText(HWND hwnd) { return IsLive(hwnd) ? hwnd->title : std::u16string(); }

BOOL IsIconic(HWND hwnd) { return IsLive(hwnd) && (hwnd->style & WS_MINIMIZE) ? TRUE_ : FALSE_; }

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsLive(hwnd))
        return FALSE_;
    // A minimized window is restored, any other one shown, and both paths activate it.
    ShowWindow(hwnd, (hwnd->style & WS_MINIMIZE) ? SW_RESTORE : SW_SHOW);
    if (hwnd->sdl && !IsHeadlessVideo())
        SDL_SetWindowInputFocus(hwnd->sdl);
    return TRUE_;
}

HWND SetFocus(HWND hwnd) {
    // Returns the previous active window even when the given one is not live and nothing changes.
    HWND previous = g_state.active;
    if (IsLive(hwnd))
        Activate(hwnd);
    return previous;
}

HWND GetActiveWindow() { return g_state.active; }

// Only the screen width and height are known; every other index gives 0.
int GetSystemMetrics(int index) {
    int w = 0, h = 0;
    DesktopSize(&w, &h);
    if (index == SM_CXSCREEN)
        return w;
    if (index == SM_CYSCREEN)
        return h;
    return 0;
}

void SetDesktopSizeOverride(int width, int height) {
    // Both sides must be positive, or the override is cleared and the display's size is used
    // again.
    const bool valid = width > 0 && height > 0;
    g_state.desktopWidth = valid ? width : 0;
    g_state.desktopHeight = valid ? height : 0;
}

SDL_Window* GetSdlWindow(HWND hwnd) { return IsLive(hwnd) ? hwnd->sdl : nullptr; }

POINT SystemToClient(HWND hwnd, int x, int y) {
    POINT p{x, y};
    if (!IsLive(hwnd) || !hwnd->sdl || !IsFullScreenStyle(hwnd->style) || IsHeadlessVideo())
        return p;
    // A full-screen window the system made smaller than the display shows the
    // whole frame scaled: its pixels map back onto the client area's.
    int realW = 0, realH = 0, cw = 0, ch = 0;
    SDL_GetWindowSize(hwnd->sdl, &realW, &realH);
    ClientSize(hwnd, &cw, &ch);
    // With a client of 1920 by 1080 and a real window of 1280 by 720, x 640 maps to 640 * 1920 /
    // 1280 = 960; the 64-bit product keeps large coordinates from overflowing.
    if (realW > 0 && realH > 0 && cw > 0 && ch > 0 && (realW != cw || realH != ch)) {
        p.x = static_cast<int>(static_cast<int64_t>(x) * cw / realW);
        p.y = static_cast<int>(static_cast<int64_t>(y) * ch / realH);
    }
    return p;
}

HWND FindWindowBySdlId(uint32_t sdlWindowId) {
    if (sdlWindowId == 0)
        return nullptr;
    for (QxWindow* w : g_state.windows)
        if (w->sdlId == sdlWindowId && !w->destroying)
            return w;
    return nullptr;
}

WNDPROC GetWindowProc(HWND hwnd) { return IsLive(hwnd) ? hwnd->proc : nullptr; }

HCURSOR GetClassCursor(HWND hwnd) { return IsLive(hwnd) ? hwnd->classCursor : nullptr; }

bool IsWindowInvalid(HWND hwnd) {
    // Minimized windows never count as needing a paint.
    return IsLive(hwnd) && hwnd->invalid && (hwnd->style & WS_VISIBLE) && !(hwnd->style & WS_MINIMIZE);
}

HWND FindInvalidWindow() {
    for (QxWindow* w : g_state.windows)
        if (IsWindowInvalid(w))
            return w;
    return nullptr;
}

void SetActiveWindowFromSystem(HWND hwnd) {
    if (hwnd && !IsLive(hwnd))
        return;
    // Setting the window that is already active posts nothing.
    HWND old = g_state.active;
    if (old == hwnd)
        return;
    g_state.active = hwnd;
    // Win32 order: the old window hears WM_ACTIVATE before the application loses
    // activation; a newly activated application hears WM_ACTIVATEAPP first.
    if (old && IsLive(old)) {
        const WORD minimized = (old->style & WS_MINIMIZE) ? 1 : 0;
        PostLayerMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized), reinterpret_cast<LPARAM>(hwnd));
        if (!hwnd)
            PostLayerMessage(old, WM_ACTIVATEAPP, FALSE_, 0);
    }
    if (hwnd) {
        if (!old)
            PostLayerMessage(hwnd, WM_ACTIVATEAPP, TRUE_, 0);
        const WORD minimized = (hwnd->style & WS_MINIMIZE) ? 1 : 0;
        PostLayerMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized), reinterpret_cast<LPARAM>(old));
    }
}

void OnSystemSize(HWND hwnd, int width, int height) {
    // Full-screen and minimized windows keep their stored windowed size.
    if (!IsLive(hwnd) || IsFullScreenStyle(hwnd->style) || (hwnd->style & WS_MINIMIZE))
        return;
    if (width == hwnd->width && height == hwnd->height)
        return;  // our own SetWindowPos, already reported
    hwnd->width = std::max(1, width);
    hwnd->height = std::max(1, height);
    hwnd->invalid = true;
    PostSize(hwnd);
    // Each system resize is reported as a finished size-and-move.
    PostLayerMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void OnSystemMove(HWND hwnd, int x, int y) {
    // Full-screen windows keep their stored windowed position.
    if (!IsLive(hwnd) || IsFullScreenStyle(hwnd->style))
        return;
    hwnd->x = x;
    hwnd->y = y;
}

void OnSystemMinimized(HWND hwnd, bool minimized) {
    if (!IsLive(hwnd))
        return;
    const bool was = (hwnd->style & WS_MINIMIZE) != 0;
    if (minimized && !was) {
        hwnd->style |= WS_MINIMIZE;
        PostSize(hwnd);
    } else if (!minimized && (was || (hwnd->style & WS_MAXIMIZE))) {
        hwnd->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        hwnd->invalid = true;
        PostSize(hwnd);
    }
}

} // namespace qxplat
