#pragma once
// Names and bit depths of device formats, for log lines.

#include "platform/gfx/gfx_types.h"

namespace QX20 {

// "D3DFMT_A8R8G8B8" and the like; "(Unknown format)" for formats not named here.
const char16_t* GetD3DFormatName(qxplat::D3DFORMAT format);
// Bits per pixel; 0 for formats not listed.
int GetD3DFormatBits(qxplat::D3DFORMAT format);

} // namespace QX20
