#pragma once
// Inner loops of the rasterizer: straight loops over ARGB rows with no state
// lookups, built with vectorisation and dispatched at run time to the widest
// instruction set the processor has. Every kernel computes exactly what the
// general per-pixel arithmetic computes, so fast and general paths agree.

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace qxplat::gfxspan {

// Blend modes the fast paths cover.
enum FastBlend : int {
    kOpaque = 0,    // blending off
    kAlpha = 1,     // source alpha, inverse source alpha
    kAdd = 2,       // one, one
    kAlphaAdd = 3,  // source alpha, one
};

// dst[i] = blend(modulate(src[i], color), dst[i]); color 0xFFFFFFFF skips the modulation.
void TexturedRow(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode);
// dst[i] = blend(color, dst[i]).
void SolidRow(uint32_t* dst, int n, uint32_t color, int mode);

// General blending of src into dst where mask[i] is non-zero.
void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* mask, int n, bool enable, DWORD srcFactor,
              DWORD dstFactor, DWORD op);

// Bilinear filtering with 8-bit weights, across then down, each step rounded:
// row0/row1 are the word offsets of the two rows and x0/x1 the two columns, all
// after the address mode; fx/fy are the weights of x1 and row1 in 256ths.
void BilinearRow(uint32_t* out, const uint32_t* tex, const int32_t* row0, const int32_t* row1, const int32_t* x0,
                 const int32_t* x1, const uint8_t* fx, const uint8_t* fy, int n);

// Per-channel texture-stage operation over packed ARGB words.
void StageOpRow(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, DWORD op);

} // namespace qxplat::gfxspan
