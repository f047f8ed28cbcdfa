#pragma once
// The Win32-shaped rectangle and point records, on their own so that code
// which only measures (the graphics device, the renderer) need not pull in
// the window layer.

#include "platform/win_types.h"

namespace qxplat {

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

} // namespace qxplat
