#pragma once
// Names and descriptions of the device's result codes, for log lines.

#include "platform/gfx/gfx_types.h"

namespace qxplat {

// The code's symbolic name ("D3DERR_DEVICELOST"); "Unknown" for codes not in the table.
const char16_t* GfxErrorString(HRESULT hr);
// One sentence on what the code means; "n/a" for codes not in the table.
const char16_t* GfxErrorDescription(HRESULT hr);

} // namespace qxplat
