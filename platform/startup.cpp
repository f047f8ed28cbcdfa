#include "platform/startup.h"

#include <SDL.h>

#include <cstring>

#include "platform/cursor.h"
#include "platform/messages.h"
#include "platform/platform_log.h"
#include "platform/window.h"

namespace qxplat {

namespace {

int g_initCount = 0;

} // namespace

bool InitPlatform() {
    if (g_initCount > 0) {
        ++g_initCount;
        return true;
    }
    // Closing the last window is a WM_CLOSE like any other; SDL_QUIT then means a signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        PlatformLog("InitPlatform: SDL video could not start: %s", SDL_GetError());
        return false;
    }
    g_initCount = 1;
    return true;
}

void ShutdownPlatform() {
    if (g_initCount == 0 || --g_initCount > 0)
        return;
    ReleaseAllWindows();
    ReleaseAllCursors();
    ResetMessageQueue();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool IsPlatformStarted() { return g_initCount > 0; }

bool IsHeadlessVideo() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

} // namespace qxplat
