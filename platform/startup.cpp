#include "platform/startup.h"

#include <SDL.h>

#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/cursor.h"
#include "platform/messages.h"
#include "platform/platform_log.h"
#include "platform/window.h"

namespace qxplat {

namespace {

int g_initCount = 0;

// A picture load allocates and frees blocks of megabytes (the file's bytes, the
// decoder's buffers, surfaces). glibc's sliding thresholds give them back to
// the system after a load and fault every page in again on the next; fixed
// ones keep up to 32 MB of freed heap for reuse and map only larger blocks apart.
void SetHeapPolicy() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

} // namespace

bool InitPlatform() {
    if (g_initCount > 0) {
        ++g_initCount;
        return true;
    }
    SetHeapPolicy();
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
