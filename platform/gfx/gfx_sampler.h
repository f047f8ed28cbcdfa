#pragma once
// Texture sampling for the rasterizer: the level and filter a draw reads, the
// address modes, and rows of point or bilinear samples along a span. Texel
// coordinates are 32.32 fixed point, minus one half so that texel centres sit
// on whole numbers; bilinear weights are 8-bit.

#include <cstdint>

#include "platform/gfx/gfx_hot.h"
#include "platform/gfx/gfx_raster.h"

namespace qxplat {

// A quantity linear over the target: a * x + b * y + c.
struct GfxPlane {
    double a = 0, b = 0, c = 0;
    double At(double x, double y) const { return a * x + b * y + c; }
};

// One texture stage of one primitive, set up once for all its pixels.
struct GfxStageSetup {
    bool sample = false;            // the combiner or program reads this stage's texture
    const GfxImage* img = nullptr;  // chosen level; null reads as opaque white
    int w = 1, h = 1;
    bool bilinear = false;
    DWORD addrU = D3DTADDRESS_WRAP, addrV = D3DTADDRESS_WRAP;
    GfxPlane u, v;    // raw coordinates (times rhw in perspective)
    GfxPlane tu, tv;  // affine only: texel coordinates minus one half
    bool unitScale = false;
    // Runs along one texture row may be stepped, and turned runs inside the
    // texture sampled a vector at a time, rather than gathered (the same samples;
    // off, the general gather stays the reference they are held to).
    bool stepAlongRow = false;
};

// Texture coordinates beyond this many texels are clamped before fixed-point conversion.
constexpr double kGfxMaxTexel = 1 << 20;
constexpr double kGfxFix32 = 4294967296.0;

// Round half away from zero without a library call; the input is range-limited by the callers.
QX_GFX_INLINE int64_t GfxRoundToInt(double v) {
    return v >= 0 ? static_cast<int64_t>(v + 0.5) : -static_cast<int64_t>(0.5 - v);
}

QX_GFX_INLINE int64_t GfxToFix32(double v) {
    if (!(v >= -kGfxMaxTexel)) v = -kGfxMaxTexel;  // NaN lands here too
    if (v > kGfxMaxTexel) v = kGfxMaxTexel;
    return GfxRoundToInt(v * kGfxFix32);
}

// floor(a / b) for b > 0.
inline int64_t GfxFloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Texel index i reduced into 0..size-1 by the address mode.
int32_t GfxAddress(int32_t i, int size, DWORD mode);

// Chooses level and filter of a stage from the texel footprint of one pixel.
void GfxChooseLevel(GfxStageSetup& t, GfxTexture* tex, const GfxSamplerConfig& smp, double dudx, double dvdx,
                    double dudy, double dvdy);

// Samples a run of n pixels of row y from x: the result is out, or the texels in
// place where the run reads one texture row one to one. uo / vo (optional)
// receive the interpolated coordinates.
const uint32_t* GfxSampleRow(const GfxStageSetup& t, bool persp, const GfxPlane& rhw, int x, int y, int n,
                             uint32_t* out, float* uo, float* vo);

// Samples n pixels whose texel row is the same for all of them (v does not
// change along the run), u starting at u0 and stepping du in 32.32 fixed point.
// The same samples as the general sampler, stepped along the row.
void GfxSampleAlongRow(const GfxStageSetup& t, int64_t u0, int64_t du, int64_t v0, int n, uint32_t* out);
// The same samples blended straight into the target at dst, as gfxspan::TexturedRow
// blends them (colour and mode as it takes them). The texture must be there (t.img).
void GfxBlendAlongRow(const GfxStageSetup& t, int64_t u0, int64_t du, int64_t v0, int n, uint32_t* dst,
                      uint32_t color, int mode);

// A texture read by a pixel program outside the two stages (a third texture,
// or coordinates the program moves): level 0, point or bilinear, with the
// stage address modes, giving the same samples as a stage would.
struct GfxTexelSampler {
    GfxStageSetup stage;  // img null reads as opaque white
};

// The texture must outlive the sampler; null or empty reads as opaque white.
GfxTexelSampler GfxMakeTexelSampler(const GfxTexture* texture, bool bilinear, DWORD addressU = D3DTADDRESS_WRAP,
                                    DWORD addressV = D3DTADDRESS_WRAP);
// Samples n texels at texture coordinates (u[i], v[i]), 0..1 across the texture.
void GfxSampleTexels(const GfxTexelSampler& sampler, const float* u, const float* v, int n, uint32_t* out);
uint32_t GfxSampleTexel(const GfxTexelSampler& sampler, float u, float v);

} // namespace qxplat
