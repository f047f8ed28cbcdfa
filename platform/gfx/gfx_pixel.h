#pragma once
// Pixel helpers shared by the rasterizer and the span loops: the exact divide
// by 255, the run length both work in, the blend modes the span loops cover
// and the one place that tells which of them a blend state is, and what a
// built-in pixel program receives.

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace qxplat {

// Exact round(x / 255) for 0 <= x <= 255 * 255.
inline uint32_t GfxDiv255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
// The same, saturating at 255 for any larger x.
inline uint32_t GfxDiv255Sat(uint32_t x) { return GfxDiv255(x < 65025u ? x : 65025u); }

// Two channels per 32-bit lane: round((a * (256 - w) + b * w) / 256), w in 0..256.
inline uint32_t GfxLerp256(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t iw = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}
// One bilinear sample as every sampler takes it: across, then down.
inline uint32_t GfxBilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
    return GfxLerp256(GfxLerp256(c00, c10, fx), GfxLerp256(c01, c11, fx), fy);
}

// Pixels the rasterizer shades in one go: the length of its scratch rows.
constexpr int kGfxChunk = 256;

// Inputs of a built-in pixel program for a run of up to kGfxChunk pixels of one row.
struct GfxPixelChunk {
    int n = 0;
    int x = 0, y = 0;                  // first pixel
    const uint32_t* diffuse = nullptr; // interpolated vertex colour, ARGB
    const uint32_t* texel[2] = {};     // stage samples (opaque white without a texture)
    const float* u[2] = {};            // interpolated texture coordinates: stage 0's always,
                                       // stage 1's when it has a texture
    const float* v[2] = {};
    uint32_t* out = nullptr;           // result colour, ARGB
};
using GfxPixelProgramFn = void (*)(const GfxPixelChunk& chunk, const void* context);

namespace gfxspan {

// Blend modes the span loops cover.
enum FastBlend : int {
    kOpaque = 0,    // blending off
    kAlpha = 1,     // source alpha, inverse source alpha
    kAdd = 2,       // one, one
    kAlphaAdd = 3,  // source alpha, one
};

// The span-loop mode of a blend state, or -1 when only the general blender does it.
inline int FastBlendOf(bool enable, DWORD srcFactor, DWORD dstFactor, DWORD op) {
    if (!enable) return kOpaque;
    if (op != D3DBLENDOP_ADD) return -1;
    if (srcFactor == D3DBLEND_SRCALPHA && dstFactor == D3DBLEND_INVSRCALPHA) return kAlpha;
    if (srcFactor == D3DBLEND_ONE && dstFactor == D3DBLEND_ONE) return kAdd;
    if (srcFactor == D3DBLEND_SRCALPHA && dstFactor == D3DBLEND_ONE) return kAlphaAdd;
    return -1;
}

} // namespace gfxspan
} // namespace qxplat
