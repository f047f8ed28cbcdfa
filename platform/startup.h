#pragma once
// Start-up and shut-down of the platform layers that need SDL's video and
// events (windows, messages, cursors, presentation).

namespace qxplat {

// Starts SDL's video and events (once; later calls count up) and stops them
// when the last user is gone, freeing every window, class and cursor left.
bool InitPlatform();
void ShutdownPlatform();
bool IsPlatformStarted();

// True without a display: SDL's dummy or offscreen driver, or video not started.
bool IsHeadlessVideo();

} // namespace qxplat
