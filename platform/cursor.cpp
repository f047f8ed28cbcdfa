/*
 * Keeps every cursor the layer makes in a registry (g_cursors) plus one separate device picture,
 * and pushes the chosen one to SDL. Each cursor holds decoded ARGB frames and a step table, and
 * builds an SDL cursor for a frame only when that frame is first shown. Apply() is the single
 * place that turns the shared state into SDL calls. It picks the window cursor's current frame, or
 * else the device picture, and sets visibility from the display counter. SetCursor restarts a
 * newly chosen cursor's animation, and UpdateCursorAnimation then advances its steps by elapsed
 * time. Public calls taking a handle first check it against the registry, so unknown handles act
 * as none.
 */
#include "platform/cursor.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/cursor_file.h"
#include "platform/file_api.h"
#include "platform/window.h"

namespace qxplat {

// A handle points straight at one of these. sdl runs parallel to anim.frames, and step indexes
// anim.stepFrames. stepStart is the time the current step began, and it is only meaningful once
// clockStarted is set.
struct QxCursor {
    CursorAnimation anim;
    std::vector<SDL_Cursor*> sdl;  // per frame, made when first shown
    std::u16string path;           // for files: loading it again shares this cursor
    size_t step = 0;
    DWORD stepStart = 0;
    bool clockStarted = false;
};

namespace {

constexpr size_t kMaxCursorFileBytes = 16 * 1024 * 1024;

// Membership in this list is what makes a handle valid; the layer owns every entry.
std::vector<QxCursor*> g_cursors;
HCURSOR g_current = nullptr;
// A Win32-style display counter: it starts at 0, so a set cursor shows until ShowCursor(FALSE)
// drives it below zero.
int g_showCount = 0;
QxCursor* g_device = nullptr;  // the device's picture, not among g_cursors
bool g_deviceShown = false;

bool IsKnown(HCURSOR c) { return c && std::find(g_cursors.begin(), g_cursors.end(), c) != g_cursors.end(); }

// A cursor with no steps shows frame 0; otherwise the step maps to a frame, so steps may repeat or
// reorder frames.
size_t CurrentFrame(const QxCursor* c) { return c->anim.stepFrames.empty() ? 0 : c->anim.stepFrames[c->step]; }

// Returns null for a frame that does not exist, or when SDL fails, so callers keep the previous
// SDL cursor. The surface wraps the frame's pixels (pitch is width * 4 bytes) and is freed right
// after the cursor is built. A slot left null is tried again on the next call.
SDL_Cursor* SdlCursorFor(QxCursor* c, size_t frame) {
    if (frame >= c->anim.frames.size())
        return nullptr;
    if (c->sdl.size() != c->anim.frames.size())
        c->sdl.assign(c->anim.frames.size(), nullptr);
    if (!c->sdl[frame]) {
        CursorImage& img = c->anim.frames[frame];
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(img.pixels.data(), img.width, img.height, 32,
                                                                  img.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return nullptr;
        c->sdl[frame] = SDL_CreateColorCursor(surface, img.hotX, img.hotY);  // null without cursor support
        SDL_FreeSurface(surface);
    }
    return c->sdl[frame];
}

// The device picture only counts while no window cursor is set.
bool DeviceCursorShowing() { return !g_current && g_device && g_deviceShown; }

// Before video is initialised nothing is touched. With no cursor to show, SDL keeps its last
// cursor but hides it. The window cursor obeys the counter, but the device picture does not: with
// the counter at -1 and the device shown, the cursor still shows.
void Apply() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (g_current) {
        if (SDL_Cursor* s = SdlCursorFor(g_current, CurrentFrame(g_current)))
            SDL_SetCursor(s);
    } else if (DeviceCursorShowing()) {
        if (SDL_Cursor* s = SdlCursorFor(g_device, 0))
            SDL_SetCursor(s);
    }
    const bool show = (g_current && g_showCount >= 0) || DeviceCursorShowing();
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The caller must already have taken the cursor out of g_cursors, since the handle dangles
// afterwards.
void FreeCursor(QxCursor* c) {
    for (SDL_Cursor* s : c->sdl)
        if (s)
            SDL_FreeCursor(s);
    delete c;
}

// Ownership passes to the layer; an empty path means the cursor is never shared by
// LoadCursorFromFile.
HCURSOR Adopt(CursorAnimation&& anim, const std::u16string& path) {
    auto* c = new QxCursor;
    c->anim = std::move(anim);
    c->path = path;
    g_cursors.push_back(c);
    return c;
}

// Cursor and animated-cursor formats are tried first, then any picture DecodeImage knows, as one
// still frame with a single 0 ms step. The hot spot is clamped into the picture: pngHotX 40 on a
// 32-pixel-wide image gives 31.
bool DecodeAny(const void* data, size_t size, int pngHotX, int pngHotY, CursorAnimation* anim) {
    if (ReadCursorFile(data, size, anim))
        return true;
    DecodedImage image;
    if (!DecodeImage(data, size, &image) || image.width <= 0 || image.height <= 0)
        return false;
    CursorImage frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.hotX = std::clamp(pngHotX, 0, image.width - 1);
    frame.hotY = std::clamp(pngHotY, 0, image.height - 1);
    frame.pixels = std::move(image.pixels);
    *anim = CursorAnimation{};
    anim->frames.push_back(std::move(frame));
    anim->stepFrames.push_back(0);
    anim->stepMilliseconds.push_back(0);
    return true;
}

} // namespace

HCURSOR LoadCursorFromFile(const std::u16string& path) {
    if (path.empty())
        return nullptr;
    // Data names carry backslashes and Windows letter case and may be relative
    // to the virtual current directory: one cursor per file, whatever its spelling.
    const std::u16string full = GetFullPathName(path.c_str());
    // The lookup comes before reading, so a second load of the same file neither reads nor decodes
    // it.
    for (QxCursor* c : g_cursors)
        if (c->path == full)
            return c;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), kMaxCursorFileBytes, &bytes))
        return nullptr;
    CursorAnimation anim;
    if (!DecodeAny(bytes.data(), bytes.size(), 0, 0, &anim))
        return nullptr;
    return Adopt(std::move(anim), full);
}

HCURSOR LoadCursorFromMemory(const void* data, size_t size, int pngHotX, int pngHotY) {
    CursorAnimation anim;
    if (!data || !DecodeAny(data, size, pngHotX, pngHotY, &anim))
        return nullptr;
    return Adopt(std::move(anim), std::u16string());
}

// The pixel count must match width * height exactly, because SdlCursorFor reads rows of width
// pixels. The pixels are copied, since the image stays the caller's.
HCURSOR CreateCursorFromImage(const DecodedImage& image, int hotX, int hotY) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return nullptr;
    CursorAnimation anim;
    CursorImage frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.hotX = std::clamp(hotX, 0, image.width - 1);
    frame.hotY = std::clamp(hotY, 0, image.height - 1);
    frame.pixels = image.pixels;
    anim.frames.push_back(std::move(frame));
    anim.stepFrames.push_back(0);
    anim.stepMilliseconds.push_back(0);
    return Adopt(std::move(anim), std::u16string());
}

HCURSOR LoadCursorResource(UINT resourceId) {
    (void)resourceId;
    return nullptr;
}

// The current cursor is refused because g_current would dangle. The entry is erased before
// freeing, so the registry never holds a freed pointer.
BOOL DestroyCursor(HCURSOR cursor) {
    if (!IsKnown(cursor) || cursor == g_current)
        return FALSE_;
    g_cursors.erase(std::find(g_cursors.begin(), g_cursors.end(), cursor));
    FreeCursor(cursor);
    return TRUE_;
}

// An unknown handle becomes null, which hides the cursor. Setting the cursor already current keeps
// its animation position; a different one restarts at step 0, and its clock starts on the next
// update.
HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor && !IsKnown(cursor))
        cursor = nullptr;
    HCURSOR previous = g_current;
    // Whatever the window shows is replaced, the device's picture included.
    g_deviceShown = false;
    if (cursor != g_current) {
        g_current = cursor;
        if (cursor) {
            cursor->step = 0;
            cursor->clockStarted = false;
        }
    }
    Apply();
    return previous;
}

HCURSOR GetCursor() { return g_current; }

// The counter is not clamped: two hides need two shows before the cursor reappears.
int ShowCursor(BOOL show) {
    g_showCount += show ? 1 : -1;
    Apply();
    return g_showCount;
}

BOOL GetCursorInfo(CURSORINFO* info) {
    if (!info)
        return FALSE_;
    // The flag follows the counter alone, even when no cursor is set.
    info->flags = g_showCount >= 0 ? CURSOR_SHOWING : 0;
    info->hCursor = g_current;
    GetCursorPos(&info->ptScreenPos);
    return TRUE_;
}

// With a real video driver SDL reports the global mouse position. Headless, it reports the last
// mouse position noted for a live window, mapped to screen coordinates, or else (0, 0), and still
// returns TRUE.
BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE_;
    if (SDL_WasInit(SDL_INIT_VIDEO) && !IsHeadlessVideo()) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        *point = POINT{x, y};
        return TRUE_;
    }
    // Headless: where the last mouse event put it.
    HWND window = nullptr;
    POINT client;
    *point = POINT{};
    if (GetLastMousePosition(&window, &client) && IsWindow(window)) {
        ClientToScreen(window, &client);
        *point = client;
    }
    return TRUE_;
}

BOOL SetCursorPos(int x, int y) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && !IsHeadlessVideo())
        return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE_ : FALSE_;
    // Headless, the point is stored relative to the active window, so a later GetCursorPos reads
    // it back; without an active window the call fails.
    HWND window = GetActiveWindow();
    if (!window)
        return FALSE_;
    POINT p{x, y};
    ScreenToClient(window, &p);
    NoteMousePosition(window, p);
    return TRUE_;
}

BOOL GetCursorImageSize(HCURSOR cursor, int* width, int* height) {
    if (!IsKnown(cursor) || !width || !height)
        return FALSE_;
    const CursorImage& img = cursor->anim.frames[CurrentFrame(cursor)];
    *width = img.width;
    *height = img.height;
    return TRUE_;
}

// The first call only starts the clock, so time spent before the first pump does not skip frames.
// The unsigned subtraction stays correct across a timer wraparound. With steps of 100 and 200 ms
// and 750 ms elapsed, the modulo leaves 150: step 0 takes 100, and the remaining 50 ms stay in
// step 1. stepStart is set to now - 50, so that remainder carries into the next call.
void UpdateCursorAnimation(DWORD now) {
    QxCursor* c = g_current;
    if (!c || c->anim.stepFrames.size() < 2)
        return;
    if (!c->clockStarted) {
        c->clockStarted = true;
        c->stepStart = now;
        return;
    }
    uint64_t total = 0;
    for (uint32_t ms : c->anim.stepMilliseconds)
        total += ms;
    DWORD elapsed = now - c->stepStart;
    // After a long pause only the position within one cycle matters.
    if (total > 0 && elapsed > total)
        elapsed = static_cast<DWORD>(elapsed % total);
    const size_t before = CurrentFrame(c);
    while (elapsed >= c->anim.stepMilliseconds[c->step]) {
        elapsed -= c->anim.stepMilliseconds[c->step];
        c->step = (c->step + 1) % c->anim.stepFrames.size();
    }
    c->stepStart = now - elapsed;
    // SDL is only updated when the shown frame changes, not on every step.
    if (CurrentFrame(c) != before)
        Apply();
}

int GetCursorFrame(HCURSOR cursor) { return IsKnown(cursor) ? static_cast<int>(CurrentFrame(cursor)) : -1; }

int GetCursorFrameCount(HCURSOR cursor) { return IsKnown(cursor) ? static_cast<int>(cursor->anim.frames.size()) : 0; }

// The rows, pitch pixels apart, are packed into width-wide rows. An identical picture keeps the
// existing SDL cursor and only calls Apply. Otherwise the old picture is freed only after the new
// one is fully built. Because g_device is never in g_cursors, no handle can reach it.
void SetDeviceCursorImage(const uint32_t* argb, int width, int height, int pitch, int hotX, int hotY) {
    if (!argb || width <= 0 || height <= 0 || pitch < width)
        return;
    auto* c = new QxCursor;
    CursorImage frame;
    frame.width = width;
    frame.height = height;
    frame.hotX = std::clamp(hotX, 0, width - 1);
    frame.hotY = std::clamp(hotY, 0, height - 1);
    frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(argb + static_cast<size_t>(y) * static_cast<size_t>(pitch), width,
                    frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    // The same picture again (the cursor is applied at every mouse move) keeps its system cursor.
    if (g_device) {
        const CursorImage& old = g_device->anim.frames[0];
        if (old.width == frame.width && old.height == frame.height && old.hotX == frame.hotX &&
            old.hotY == frame.hotY && old.pixels == frame.pixels) {
            delete c;
            Apply();
            return;
        }
    }
    c->anim.frames.push_back(std::move(frame));
    c->anim.stepFrames.push_back(0);
    c->anim.stepMilliseconds.push_back(0);
    if (g_device)
        FreeCursor(g_device);
    g_device = c;
    Apply();
}

void ShowDeviceCursor(bool show) {
    g_deviceShown = show;
    Apply();
}

bool IsDeviceCursorShowing() { return DeviceCursorShowing(); }

// The device picture always has exactly one frame, so frames[0] exists.
BOOL GetDeviceCursorSize(int* width, int* height) {
    if (!g_device || !width || !height)
        return FALSE_;
    *width = g_device->anim.frames[0].width;
    *height = g_device->anim.frames[0].height;
    return TRUE_;
}

// SDL's current cursor is not reset here (Apply is not called); only the layer's cursors and
// counters are.
void ReleaseAllCursors() {
    g_current = nullptr;
    g_showCount = 0;
    if (g_device)
        FreeCursor(g_device);
    g_device = nullptr;
    g_deviceShown = false;
    for (QxCursor* c : g_cursors)
        FreeCursor(c);
    g_cursors.clear();
}

} // namespace qxplat
