#include "platform/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/platform_log.h"
#include "platform/window.h"

namespace qxplat {

namespace {

struct PresentState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool rendererFailed = false;
    // Headless: the last frame, for tests and screenshots of the window.
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    int count = 0;
};

std::map<HWND, PresentState> g_present;

constexpr int kMaxSide = 16384;

bool ShowOnScreen(SDL_Window* window, PresentState& s, const uint32_t* pixels, int width, int height, int pitch) {
    if (s.rendererFailed)
        return false;
    if (!s.renderer) {
        s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!s.renderer)
            s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!s.renderer) {
            PlatformLog("PresentPixels: no SDL renderer: %s", SDL_GetError());
            s.rendererFailed = true;
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    }
    if (!s.texture || s.textureWidth != width || s.textureHeight != height) {
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        s.textureWidth = s.texture ? width : 0;
        s.textureHeight = s.texture ? height : 0;
        if (!s.texture)
            return false;
    }
    SDL_UpdateTexture(s.texture, nullptr, pixels, pitch * 4);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);  // scaled to the client area
    SDL_RenderPresent(s.renderer);
    return true;
}

} // namespace

bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels) {
    if (!IsWindow(window) || !pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        pitchPixels < width)
        return false;
    PresentState& s = g_present[window];
    ++s.count;
    if (IsHeadlessVideo()) {
        s.frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(s.frame.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                        pixels + static_cast<size_t>(row) * static_cast<size_t>(pitchPixels), static_cast<size_t>(width) * 4);
        s.frameWidth = width;
        s.frameHeight = height;
        return true;
    }
    if (SDL_Window* sdl = GetSdlWindow(window))
        ShowOnScreen(sdl, s, pixels, width, height, pitchPixels);
    return true;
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
