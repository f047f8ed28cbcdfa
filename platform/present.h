#pragma once
// The seam between the graphics device and the window: the device renders into
// memory and hands each finished frame to the window, which shows it scaled to
// its client area (or keeps it, headless): through the graphics card where
// there is one, else on the window's own surface.

#include <cstdint>

#include "platform/win_types.h"

namespace qxplat {

// pixels: 0xAARRGGBB words, top row first, pitchPixels words per row.
// false when the window does not exist.
bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels);
// True once the window shows its frames through a graphics card that waits for
// the display's refresh (vertical sync); a loop without it paces itself.
bool PresentWaitsForRefresh(HWND window);

} // namespace qxplat
