#include "platform/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/platform_log.h"
#include "platform/window.h"

namespace qxplat {

namespace {

struct PresentState {
    // With a display: a renderer on the graphics card, else the window's own
    // surface (no card, or one that only emulates it in software).
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool chosen = false;
    bool vsync = false;
    // Headless: the last frame, for tests and screenshots of the window.
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    int count = 0;
    // What the window shows: a frame of this size, whole unless it was damaged since.
    int shownWidth = 0;
    int shownHeight = 0;
    bool shownWhole = false;
    SDL_Surface* shownSurface = nullptr;
};

std::map<HWND, PresentState> g_present;

constexpr int kMaxSide = 16384;
// Most pieces of a frame sent one by one.
constexpr size_t kMaxPieces = 64;

// An OpenGL renderer whose "card" is a rasterizer on the processor (a virtual
// display, a machine without a driver): it would draw every frame a second
// time on the processor's cores and cannot wait for a refresh that is not there.
bool IsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0 ||
        !SDL_GL_GetCurrentContext())
        return false;
    using GetStringFn = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer") || std::strstr(name, "SWR"));
}

void ChoosePresenter(SDL_Window* window, HWND hwnd, PresentState& s) {
    s.chosen = true;
    s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (s.renderer && IsSoftwareGl(s.renderer)) {
        SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
    }
    if (s.renderer) {
        SDL_RendererInfo info;
        s.vsync = SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    } else {
        // SDL would put the window's surface on an OpenGL texture again: the
        // system's own image transfer is the cheap way without a card.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    PlatformLog("PresentPixels: window %p shows its frames through %s%s", static_cast<void*>(hwnd),
                s.renderer ? "the graphics card" : "its own surface",
                s.vsync ? ", waiting for the display's refresh" : "");
}

// The pieces of the frame that changed since the last one; the rest the
// texture (or the window's surface) still holds.
struct Changes {
    std::vector<SDL_Rect> rects;
    bool Any() const { return !rects.empty(); }
    void All(int width, int height) { rects.assign(1, SDL_Rect{0, 0, width, height}); }
};

// Copies the changed pieces from pixels into a buffer of the frame's size.
void CopyPieces(const Changes& c, const uint32_t* pixels, int pitch, uint8_t* to, size_t toPitch) {
    for (const SDL_Rect& r : c.rects)
        for (int row = r.y; row < r.y + r.h; ++row)
            std::memcpy(to + static_cast<size_t>(row) * toPitch + static_cast<size_t>(r.x) * 4,
                        pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch) + r.x,
                        static_cast<size_t>(r.w) * 4);
}

bool ShowThroughRenderer(PresentState& s, const uint32_t* pixels, int width, int height, int pitch, Changes& changes) {
    if (!s.texture || s.textureWidth != width || s.textureHeight != height) {
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        s.textureWidth = s.texture ? width : 0;
        s.textureHeight = s.texture ? height : 0;
        if (!s.texture)
            return false;
        changes.All(width, height);
    }
    for (const SDL_Rect& r : changes.rects)
        SDL_UpdateTexture(s.texture, &r, pixels + static_cast<size_t>(r.y) * static_cast<size_t>(pitch) + r.x,
                          pitch * 4);
    // Presented every frame all the same: a card that waits for the refresh paces the loop.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);  // scaled to the client area
    SDL_RenderPresent(s.renderer);
    return true;
}

// The frame into the window's surface: copied as it is when the sizes agree
// (the back buffer follows the client area), else scaled to the window. Nothing
// travels for a frame the surface already shows.
bool ShowOnSurface(SDL_Window* window, PresentState& s, const uint32_t* pixels, int width, int height, int pitch,
                   Changes& changes) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return false;
    if (target != s.shownSurface)
        changes.All(width, height);
    s.shownSurface = nullptr;  // until this frame is in
    if (!changes.Any()) {
        s.shownSurface = target;
        return true;
    }
    const bool sameFormat =
        target->format->format == SDL_PIXELFORMAT_ARGB8888 || target->format->format == SDL_PIXELFORMAT_RGB888;
    if (sameFormat && target->w == width && target->h == height) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
            return false;
        CopyPieces(changes, pixels, pitch, static_cast<uint8_t*>(target->pixels), static_cast<size_t>(target->pitch));
        if (SDL_MUSTLOCK(target))
            SDL_UnlockSurface(target);
        if (SDL_UpdateWindowSurfaceRects(window, changes.rects.data(), static_cast<int>(changes.rects.size())) != 0)
            return false;
    } else {
        changes.All(width, height);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                                 pitch * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!source)
            return false;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect all{0, 0, target->w, target->h};
        SDL_BlitScaled(source, nullptr, target, &all);
        SDL_FreeSurface(source);
        if (SDL_UpdateWindowSurface(window) != 0)
            return false;
    }
    s.shownSurface = target;
    return true;
}

bool ShowOnScreen(SDL_Window* window, HWND hwnd, PresentState& s, const uint32_t* pixels, int width, int height,
                  int pitch, Changes& changes) {
    if (!s.chosen)
        ChoosePresenter(window, hwnd, s);
    return s.renderer ? ShowThroughRenderer(s, pixels, width, height, pitch, changes)
                      : ShowOnSurface(window, s, pixels, width, height, pitch, changes);
}

void NoteSent(const Changes& changes, std::vector<RECT>* sent) {
    if (!sent)
        return;
    sent->clear();
    for (const SDL_Rect& r : changes.rects)
        sent->push_back(RECT{r.x, r.y, r.x + r.w, r.y + r.h});
}

} // namespace

bool PresentPixelRects(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels, const RECT* rects,
                       int count, std::vector<RECT>* sent) {
    if (sent)
        sent->clear();
    if (!IsWindow(window) || !pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        pitchPixels < width || count < 0 || (count > 0 && !rects))
        return false;
    PresentState& s = g_present[window];
    ++s.count;
    Changes changes;
    int top = height, bottom = 0;
    for (int i = 0; i < count; ++i) {
        const int left = static_cast<int>(std::clamp<LONG>(rects[i].left, 0, width));
        const int right = static_cast<int>(std::clamp<LONG>(rects[i].right, 0, width));
        const int rowFirst = static_cast<int>(std::clamp<LONG>(rects[i].top, 0, height));
        const int rowEnd = static_cast<int>(std::clamp<LONG>(rects[i].bottom, 0, height));
        if (left >= right || rowFirst >= rowEnd)
            continue;
        changes.rects.push_back(SDL_Rect{left, rowFirst, right - left, rowEnd - rowFirst});
        top = std::min(top, rowFirst);
        bottom = std::max(bottom, rowEnd);
    }
    // Each piece is a transfer of its own: past a few, the rows they span go at once.
    if (changes.rects.size() > kMaxPieces)
        changes.rects.assign(1, SDL_Rect{0, top, width, bottom - top});
    if (!s.shownWhole || s.shownWidth != width || s.shownHeight != height)
        changes.All(width, height);
    s.shownWidth = width;
    s.shownHeight = height;
    if (IsHeadlessVideo()) {
        s.frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        CopyPieces(changes, pixels, pitchPixels, reinterpret_cast<uint8_t*>(s.frame.data()),
                   static_cast<size_t>(width) * 4);
        s.frameWidth = width;
        s.frameHeight = height;
        s.shownWhole = true;
        NoteSent(changes, sent);
        return true;
    }
    s.shownWhole = false;
    if (SDL_Window* sdl = GetSdlWindow(window)) {
        s.shownWhole = ShowOnScreen(sdl, window, s, pixels, width, height, pitchPixels, changes);
        NoteSent(changes, sent);
    }
    return true;
}

bool PresentPixelRows(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels, int rowFirst,
                      int rowEnd) {
    const RECT rows{0, rowFirst, width, rowEnd};
    return PresentPixelRects(window, pixels, width, height, pitchPixels, &rows, rowEnd > rowFirst ? 1 : 0);
}

bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels) {
    if (IsWindow(window))
        MarkPresentedFrameLost(window);
    return PresentPixelRows(window, pixels, width, height, pitchPixels, 0, height);
}

void MarkPresentedFrameLost(HWND window) {
    auto it = g_present.find(window);
    if (it != g_present.end())
        it->second.shownWhole = false;
}

bool PresentWaitsForRefresh(HWND hwnd) {
    auto it = g_present.find(hwnd);
    return it != g_present.end() && it->second.vsync;
}

bool GetLastPresentedFrame(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
    auto it = g_present.find(hwnd);
    if (it == g_present.end() || it->second.frame.empty() || !pixels)
        return false;
    *pixels = it->second.frame;
    if (width) *width = it->second.frameWidth;
    if (height) *height = it->second.frameHeight;
    return true;
}

int GetPresentCount(HWND hwnd) {
    auto it = g_present.find(hwnd);
    return it == g_present.end() ? 0 : it->second.count;
}

void ReleasePresentState(HWND hwnd) {
    auto it = g_present.find(hwnd);
    if (it == g_present.end())
        return;
    if (it->second.texture)
        SDL_DestroyTexture(it->second.texture);
    if (it->second.renderer)
        SDL_DestroyRenderer(it->second.renderer);
    g_present.erase(it);
}

} // namespace qxplat
