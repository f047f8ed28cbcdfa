#pragma once
// Inner loops of the rasterizer: straight loops over ARGB rows with no state
// lookups. Each loop exists as a plain scalar reference and as 16-bit-lane
// vector versions for SSE2, AVX2 and AVX-512, one set picked at load time from
// what the processor has. Every version computes exactly the scalar reference's pixels,
// so results never depend on the machine.

#include <cstdint>

#include "platform/gfx/gfx_pixel.h"
#include "platform/gfx/gfx_types.h"

namespace qxplat::gfxspan {

// dst[i] = blend(modulate(src[i], color), dst[i]); color 0xFFFFFFFF skips the modulation.
void TexturedRow(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode);
// One pixel of TexturedRow: the blend of src (modulated by color) over dst, returned.
uint32_t TexturedPixel(uint32_t src, uint32_t dst, uint32_t color, int mode);
// dst[i] = blend(color, dst[i]).
void SolidRow(uint32_t* dst, int n, uint32_t color, int mode);

// General blending of src into dst where mask[i] is non-zero; a null mask keeps every pixel.
void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* mask, int n, bool enable, DWORD srcFactor,
              DWORD dstFactor, DWORD op);

// Bilinear filtering with 8-bit weights, across then down, each step rounded:
// round((a * (256 - w) + b * w) / 256) per channel. c00/c10 are the upper
// texel pair of each pixel, c01/c11 the lower one; fx/fy are the weights of
// the second column and the lower row in 256ths.
void BilinearRow(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01, const uint32_t* c11,
                 const uint8_t* fx, const uint8_t* fy, int n);
// The same with one pair of weights for the whole run; the four inputs are
// usually neighbouring texels of two texture rows read in place.
void BilinearConstRow(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                      const uint32_t* c11, uint32_t fx, uint32_t fy, int n);

// Texels of one texture row at any scale, the column stepped in 32.32 fixed
// point: pixel i reads row[(base + i * step) >> 32]. Every column read must be
// inside the row (the caller splits runs at the texture's edges).
void ScaledPointRow(uint32_t* out, const uint32_t* row, int64_t base, int64_t step, int n);
// Bilinear samples between two texture rows (r1 below r0) at any scale: with
// q = (base + i * step) >> 24, pixel i mixes columns q >> 8 and (q >> 8) + 1
// with weight q & 255 across and fy down, rounded as BilinearRow does. Both
// columns must be inside the rows.
void ScaledBilinearRow(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                       int n);

// Scaled texels blended straight into the target: what ScaledBilinearRow (or,
// with bilinear false, ScaledPointRow on r0) samples, blended as TexturedRow
// blends it, without a row of samples in between. r1 is read only when bilinear.
void ScaledTexturedRow(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                       bool bilinear, int n, uint32_t color, int mode);

// Samples of a turned (rotated or sheared) picture: pixel i reads the texture
// at u + i * du across and v + i * dv down, 32.32 fixed point. A point sample
// reads texel (column (u + i * du) >> 32, row (v + i * dv) >> 32); a bilinear one
// takes qx = (u + i * du) >> 24 and qy likewise, mixes columns qx >> 8 and one
// right, rows qy >> 8 and one down, with weights qx & 255 and qy & 255, rounded
// as BilinearRow does. Every texel read must be inside the texture (the caller
// leaves the pixels that need an address mode to the general sampler), and
// pitch * height below 2^31.
void AffineRow(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv,
               bool bilinear, int n);

// Per-channel texture-stage operation over packed ARGB words; out may be a or b.
void StageOpRow(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, DWORD op);

// ---- variants ----

// One set of the loops above; the scalar set is the reference the others match.
struct SpanKernels {
    void (*textured)(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode);
    void (*solid)(uint32_t* dst, int n, uint32_t color, int mode);
    void (*bilinear)(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                     const uint32_t* c11, const uint8_t* fx, const uint8_t* fy, int n);
    void (*bilinearConst)(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                          const uint32_t* c11, uint32_t fx, uint32_t fy, int n);
    void (*modulate)(uint32_t* out, const uint32_t* a, const uint32_t* b, int n);
    void (*scaledPoint)(uint32_t* out, const uint32_t* row, int64_t base, int64_t step, int n);
    void (*scaledBilinear)(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                           uint32_t fy, int n);
    void (*scaledTextured)(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                           uint32_t fy, bool bilinear, int n, uint32_t color, int mode);
    void (*affine)(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv,
                   bool bilinear, int n);
};

enum class SpanIsa { kScalar, kSse2, kAvx2, kAvx512 };

const SpanKernels& ScalarKernels();
// Null where this build has no such variant; the caller checks the processor.
const SpanKernels* Sse2Kernels();
const SpanKernels* Avx2Kernels();
const SpanKernels* Avx512Kernels();

// Test seam: runs the loops of one variant from now on. False, and nothing
// changes, when the build or the processor lacks it. Not for use while drawing.
bool SelectSpanIsa(SpanIsa isa);
SpanIsa ActiveSpanIsa();
const char* SpanIsaName(SpanIsa isa);

} // namespace qxplat::gfxspan
