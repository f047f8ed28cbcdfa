#pragma once
// The seam between the graphics device and the window: the device renders into
// memory and hands each finished frame to the window, which shows it scaled to
// its client area (or keeps it, headless): through the graphics card where
// there is one, else on the window's own surface.

#include <cstdint>
#include <vector>

#include "platform/win_geometry.h"
#include "platform/win_types.h"

namespace qxplat {

// pixels: 0xAARRGGBB words, top row first, pitchPixels words per row.
// false when the window does not exist.
bool PresentPixels(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels);
// The same, when only rows rowFirst .. rowEnd - 1 differ from the frame of the
// same size this window was given last (none when rowEnd <= rowFirst): only
// those rows travel, unless the window lost what it showed.
bool PresentPixelRows(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels, int rowFirst,
                      int rowEnd);
// The same, when only the pixels in the given rectangles (which do not overlap)
// differ: only they travel, or the rows they span where the window cannot take
// many pieces at once. `sent`, when given, receives the rectangles that
// travelled (the whole frame when the window lost what it showed; none when
// it already shows this frame).
bool PresentPixelRects(HWND window, const uint32_t* pixels, int width, int height, int pitchPixels, const RECT* rects,
                       int count, std::vector<RECT>* sent = nullptr);
// The window's picture was damaged or resized: the next frame is shown whole.
void MarkPresentedFrameLost(HWND window);
// True once the window shows its frames through a graphics card that waits for
// the display's refresh (vertical sync); a loop without it paces itself.
bool PresentWaitsForRefresh(HWND window);

} // namespace qxplat
