#include "platform/present.h"

namespace qxplat {

// Replaced by the window layer's implementation.
bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels) {
    (void)window; (void)pixels; (void)width; (void)height; (void)pitchPixels;
    return false;
}

} // namespace qxplat
