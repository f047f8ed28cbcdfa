#pragma once
// The seam between the graphics device and the window: the device renders into
// memory and hands each finished frame to the window, which shows it scaled to
// its client area (or keeps it, headless).

#include <cstdint>

#include "platform/win_types.h"

namespace qxplat {

// pixels: 0xAARRGGBB words, top row first, pitchPixels words per row.
// false when the window does not exist.
bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels);

} // namespace qxplat
