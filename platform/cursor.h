#pragma once
// Mouse cursors: still and animated Windows cursor files and PNG pictures
// become SDL colour cursors. The layer owns every cursor it makes (like
// shared Win32 cursors, callers never have to destroy them) and frees them
// at platform shutdown. Without cursor support (the dummy video driver) the
// handles and their pictures still exist; only nothing is drawn.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image_decode.h"
#include "platform/messages.h"
#include "platform/win_types.h"

namespace qxplat {

struct QxCursor;
using HCURSOR = QxCursor*;

constexpr DWORD CURSOR_SHOWING = 0x00000001;

struct CURSORINFO {
    DWORD cbSize = sizeof(CURSORINFO);
    DWORD flags = 0;
    HCURSOR hCursor = nullptr;
    POINT ptScreenPos;
};

// A ".cur", ".ani" or PNG file (told apart by its bytes) at a POSIX path.
// Loading the same path again gives the same handle. null when unreadable.
HCURSOR LoadCursorFromFile(const std::u16string& path);
// The same from bytes in memory (the engine reads files through its own
// layer); each call makes a new cursor. PNG pictures get the hot spot given.
HCURSOR LoadCursorFromMemory(const void* data, size_t size, int pngHotX = 0, int pngHotY = 0);
HCURSOR CreateCursorFromImage(const DecodedImage& image, int hotX, int hotY);
// The program carries no cursor resources: always null.
HCURSOR LoadCursorResource(UINT resourceId);
// Frees a cursor that is not current; FALSE otherwise.
BOOL DestroyCursor(HCURSOR cursor);

// Returns the previous cursor. null shows no cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);
BOOL GetCursorInfo(CURSORINFO* info);
// Screen pixels.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Size of the picture the cursor shows now.
BOOL GetCursorImageSize(HCURSOR cursor, int* width, int* height);

// Animated cursors switch frames here; the message pump calls it with timeGetTime().
void UpdateCursorAnimation(DWORD nowMilliseconds);
// The frame an animated cursor shows now (0 for still cursors), -1 for no cursor.
int GetCursorFrame(HCURSOR cursor);
int GetCursorFrameCount(HCURSOR cursor);

// The graphics device's own cursor: a picture (ARGB rows, `pitch` pixels
// apart) shown in place of the window cursor while no window cursor is set
// and the device shows it. Setting a new picture replaces the old one;
// setting the window cursor (SetCursor, null too) hides the picture until
// the device shows it again.
void SetDeviceCursorImage(const uint32_t* argb, int width, int height, int pitch, int hotX, int hotY);
void ShowDeviceCursor(bool show);
// Whether the device's picture is the cursor that shows now.
bool IsDeviceCursorShowing();
// The size of the device's picture; FALSE without one.
BOOL GetDeviceCursorSize(int* width, int* height);

// Platform shutdown.
void ReleaseAllCursors();

} // namespace qxplat
