/*
 * The scalar reference span loops, and the dispatch that sends every public row function through
 * one table of function pointers. g_kernels starts at the scalar table, is switched once during
 * static initialisation to the widest variant Supported accepts, and afterwards changes only
 * through SelectSpanIsa. Pixels are packed ARGB words with 8-bit channels, and several helpers
 * work on two channels per 32-bit multiply. BlendRow and StageOpRow do the general factor blends
 * and stage operations in scalar code and pass the common cases to the kernels.
 */
#include "platform/gfx/gfx_span.h"

#include <algorithm>

#include "platform/gfx/gfx_hot.h"

namespace qxplat::gfxspan {

namespace {

// Each channel of t is multiplied by the matching channel of c and reduced with GfxDiv255, so a
// colour of 0xFFFFFFFF is the case the callers skip.
QX_GFX_INLINE uint32_t Modulate(uint32_t t, uint32_t c) {
    uint32_t a = GfxDiv255((t >> 24) * (c >> 24));
    uint32_t r = GfxDiv255(((t >> 16) & 0xFF) * ((c >> 16) & 0xFF));
    uint32_t g = GfxDiv255(((t >> 8) & 0xFF) * ((c >> 8) & 0xFF));
    uint32_t b = GfxDiv255((t & 0xFF) * (c & 0xFF));
    return a << 24 | r << 16 | g << 8 | b;
}

// round((s * a + d * (255 - a)) / 255) on all four channels, two at a time.
QX_GFX_INLINE uint32_t BlendAlpha(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, ia = 255 - a;
    // Masking with 0x00FF00FF puts red and blue in separate 16-bit halves. s * a + d * (255 - a)
    // is at most 255 * 255 = 65025, and adding 128 gives 65153, so neither half carries into the
    // other.
    uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
    // (x + (x >> 8)) >> 8 with x = v + 128 rounds v / 255. For example, 255 at alpha 255 gives
    // 65153, then 65153 + 254 = 65407, and 65407 >> 8 = 255.
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    // Alpha and green were shifted down by 8, so their results end up in the high byte of each
    // half, and the mask puts them back in place without a shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Per-byte saturating add, four channels at once.
QX_GFX_INLINE uint32_t SatAdd(uint32_t x, uint32_t y) {
    // The low seven bits of each byte are added, so no carry can cross a byte. The top bits are
    // then merged back in with xor.
    uint32_t low = (x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu);
    uint32_t sum = low ^ ((x ^ y) & 0x80808080u);
    // A byte overflows when both top bits are set, or when either is set and the sum's top bit
    // came out clear.
    uint32_t over = ((x & y) | ((x | y) & ~sum)) & 0x80808080u;
    // over - (over >> 7) turns each overflowing 0x80 into 0x7F, which together with over fills the
    // byte with 0xFF. For example, 0xC0 + 0x80 gives sum 0x40 and over 0x80, so the result is
    // 0xFF.
    return sum | (over - (over >> 7)) | over;
}

// round(s * a / 255) on all four channels, a being the source alpha.
QX_GFX_INLINE uint32_t ScaleByAlpha(uint32_t s) {
    uint32_t a = s >> 24;
    uint32_t rb = (s & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// min(255, round((s * a + d * 255) / 255)) = min(255, d + round(s * a / 255)) per channel.
QX_GFX_INLINE uint32_t BlendAlphaAdd(uint32_t s, uint32_t d) { return SatAdd(ScaleByAlpha(s), d); }

// The mode is a template argument, so each loop carries no per-pixel branch. Any mode other than
// the first three is treated as alpha-add.
template <int Mode>
QX_GFX_INLINE uint32_t BlendFast(uint32_t s, uint32_t d) {
    if constexpr (Mode == kOpaque) return s;
    else if constexpr (Mode == kAlpha) return BlendAlpha(s, d);
    else if constexpr (Mode == kAdd) return SatAdd(s, d);
    else return BlendAlphaAdd(s, d);
}

// __restrict promises that dst and src do not overlap. The loop is only correct for rows that are
// disjoint or identical element by element.
template <int Mode, bool Mod>
void TexturedLoop(uint32_t* __restrict dst, const uint32_t* __restrict src, int n, uint32_t c) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        if constexpr (Mod) s = Modulate(s, c);
        dst[i] = BlendFast<Mode>(s, dst[i]);
    }
}

template <int Mode>
void SolidLoop(uint32_t* __restrict dst, int n, uint32_t c) {
    for (int i = 0; i < n; ++i) dst[i] = BlendFast<Mode>(c, dst[i]);
}

// Factor of one channel: s and d are the source and destination channel,
// sa and da the two alphas; alpha says the channel is the alpha one.
QX_GFX_INLINE uint32_t Factor(DWORD f, uint32_t s, uint32_t d, uint32_t sa, uint32_t da, bool alpha) {
    // Unlisted factors, D3DBLEND_ONE among them, give 255. SRCALPHASAT gives min(sa, 255 - da) on
    // the colour channels and 255 on alpha.
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 255 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return 255 - d;
    case D3DBLEND_SRCALPHASAT: return alpha ? 255 : std::min(sa, 255 - da);
    default: return 255;
    }
}

// Writes four bytes per pixel in memory order, blue first and alpha at index 3, which is the
// channel flagged as alpha.
template <DWORD F>
QX_GFX_INLINE void FactorLoop(uint8_t* __restrict out, const uint32_t* src, const uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        for (int ch = 0; ch < 4; ++ch)
            out[i * 4 + ch] = static_cast<uint8_t>(
                Factor(F, (s >> (ch * 8)) & 0xFF, (d >> (ch * 8)) & 0xFF, s >> 24, d >> 24, ch == 3));
    }
}

// The switch turns the factor into a template argument, so the switch inside Factor folds away in
// the inner loop. The default case covers D3DBLEND_ONE and any unknown factor.
void FactorRow(uint8_t* __restrict out, const uint32_t* src, const uint32_t* dst, int n, DWORD f) {
    switch (f) {
    case D3DBLEND_ZERO: FactorLoop<D3DBLEND_ZERO>(out, src, dst, n); break;
    case D3DBLEND_SRCCOLOR: FactorLoop<D3DBLEND_SRCCOLOR>(out, src, dst, n); break;
    case D3DBLEND_INVSRCCOLOR: FactorLoop<D3DBLEND_INVSRCCOLOR>(out, src, dst, n); break;
    case D3DBLEND_SRCALPHA: FactorLoop<D3DBLEND_SRCALPHA>(out, src, dst, n); break;
    case D3DBLEND_INVSRCALPHA: FactorLoop<D3DBLEND_INVSRCALPHA>(out, src, dst, n); break;
    case D3DBLEND_DESTALPHA: FactorLoop<D3DBLEND_DESTALPHA>(out, src, dst, n); break;
    case D3DBLEND_INVDESTALPHA: FactorLoop<D3DBLEND_INVDESTALPHA>(out, src, dst, n); break;
    case D3DBLEND_DESTCOLOR: FactorLoop<D3DBLEND_DESTCOLOR>(out, src, dst, n); break;
    case D3DBLEND_INVDESTCOLOR: FactorLoop<D3DBLEND_INVDESTCOLOR>(out, src, dst, n); break;
    case D3DBLEND_SRCALPHASAT: FactorLoop<D3DBLEND_SRCALPHASAT>(out, src, dst, n); break;
    default: FactorLoop<D3DBLEND_ONE>(out, src, dst, n); break;
    }
}

// f must return at most 255, because each result is ORed into its byte and anything larger would
// spill into the next channel.
template <class F>
QX_GFX_INLINE void ChannelLoop(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, F f) {
    for (int i = 0; i < n; ++i) {
        uint32_t x = a[i], y = b[i], r = 0;
        for (int sh = 0; sh < 32; sh += 8) r |= f((x >> sh) & 0xFF, (y >> sh) & 0xFF) << sh;
        out[i] = r;
    }
}

QX_GFX_INLINE uint32_t Lerp256(uint32_t a, uint32_t b, uint32_t w) { return GfxLerp256(a, b, w); }

// ---- the scalar reference ----

void ScalarTextured(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode) {
    // The case labels take the modes as 0 to 3, in the order opaque, alpha, add, alpha-add, and
    // add one when modulating. Any index from 7 upward lands in default as modulated alpha-add.
    bool mod = color != 0xFFFFFFFFu;
    switch (mode * 2 + (mod ? 1 : 0)) {
    case 0: TexturedLoop<kOpaque, false>(dst, src, n, color); break;
    case 1: TexturedLoop<kOpaque, true>(dst, src, n, color); break;
    case 2: TexturedLoop<kAlpha, false>(dst, src, n, color); break;
    case 3: TexturedLoop<kAlpha, true>(dst, src, n, color); break;
    case 4: TexturedLoop<kAdd, false>(dst, src, n, color); break;
    case 5: TexturedLoop<kAdd, true>(dst, src, n, color); break;
    case 6: TexturedLoop<kAlphaAdd, false>(dst, src, n, color); break;
    default: TexturedLoop<kAlphaAdd, true>(dst, src, n, color); break;
    }
}

void ScalarSolid(uint32_t* dst, int n, uint32_t color, int mode) {
    switch (mode) {
    // An opaque blend returns the source unchanged, so a plain fill gives the same pixels.
    case kOpaque: std::fill(dst, dst + n, color); break;
    case kAlpha: SolidLoop<kAlpha>(dst, n, color); break;
    case kAdd: SolidLoop<kAdd>(dst, n, color); break;
    default: SolidLoop<kAlphaAdd>(dst, n, color); break;
    }
}

void ScalarBilinear(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                    const uint32_t* c11, const uint8_t* fx, const uint8_t* fy, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = Lerp256(Lerp256(c00[i], c10[i], fx[i]), Lerp256(c01[i], c11[i], fx[i]), fy[i]);
}

void ScalarBilinearConst(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                         const uint32_t* c11, uint32_t fx, uint32_t fy, int n) {
    for (int i = 0; i < n; ++i) out[i] = Lerp256(Lerp256(c00[i], c10[i], fx), Lerp256(c01[i], c11[i], fx), fy);
}

void ScalarModulate(uint32_t* out, const uint32_t* a, const uint32_t* b, int n) {
    for (int i = 0; i < n; ++i) out[i] = Modulate(a[i], b[i]);
}

void ScalarScaledPoint(uint32_t* out, const uint32_t* row, int64_t base, int64_t step, int n) {
    // The column is the integer part of the 32.32 position. With base 1.5 (0x180000000) and step
    // 0.5, the columns read are 1, 2, 2, 3.
    for (int i = 0; i < n; ++i, base += step) out[i] = row[base >> 32];
}

void ScalarScaledBilinear(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                          uint32_t fy, int n) {
    for (int i = 0; i < n; ++i, base += step) {
        // Shifting by 24 keeps 8 fraction bits. Position 2.25 gives q = 576, which is column 2
        // with weight 64.
        int64_t q = base >> 24;
        int64_t x = q >> 8;
        uint32_t fx = static_cast<uint32_t>(q & 255);
        out[i] = Lerp256(Lerp256(r0[x], r0[x + 1], fx), Lerp256(r1[x], r1[x + 1], fx), fy);
    }
}

// The samples first, then the blend: the definition the vector loops match.
void ScalarScaledTextured(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                          uint32_t fy, bool bilinear, int n, uint32_t color, int mode) {
    // The samples go through a fixed stack buffer of kGfxChunk. The position is recomputed as base
    // + step * i for each chunk, which matches continuing the step.
    uint32_t texels[kGfxChunk];
    for (int i = 0; i < n; i += kGfxChunk) {
        const int m = std::min(kGfxChunk, n - i);
        const int64_t at = base + step * i;
        if (bilinear) ScalarScaledBilinear(texels, r0, r1, at, step, fy, m);
        else ScalarScaledPoint(texels, r0, at, step, m);
        ScalarTextured(dst + i, texels, m, color, mode);
    }
}

void ScalarAffine(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv,
                  bool bilinear, int n) {
    // The offset is computed in size_t from row times pitch plus column. It relies on the header's
    // rule that every texel read lies inside the texture.
    const size_t p = static_cast<size_t>(pitch);
    if (!bilinear) {
        for (int i = 0; i < n; ++i, u += du, v += dv)
            out[i] = tex[static_cast<size_t>(v >> 32) * p + static_cast<size_t>(u >> 32)];
        return;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const int64_t qx = u >> 24, qy = v >> 24;
        const uint32_t* r0 = tex + static_cast<size_t>(qy >> 8) * p + static_cast<size_t>(qx >> 8);
        // The row below sits one pitch further on. A bilinear read needs both rows, and columns qx
        // >> 8 and one to the right, to be inside the texture.
        const uint32_t* r1 = r0 + p;
        const uint32_t fx = static_cast<uint32_t>(qx & 255);
        out[i] = Lerp256(Lerp256(r0[0], r0[1], fx), Lerp256(r1[0], r1[1], fx), static_cast<uint32_t>(qy & 255));
    }
}

constexpr SpanKernels kScalar{ScalarTextured,       ScalarSolid,          ScalarBilinear,       ScalarBilinearConst,
                              ScalarModulate,       ScalarScaledPoint,    ScalarScaledBilinear, ScalarScaledTextured,
                              ScalarAffine};

// __builtin_cpu_init is called because this can run from g_picked before the compiler's own
// processor detection has initialised. SSE2 needs no runtime check, since every x86-64 processor
// has it.
bool Supported(SpanIsa isa) {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();  // may run among the static initialisers
#endif
    switch (isa) {
    case SpanIsa::kScalar: return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case SpanIsa::kSse2: return Sse2Kernels() != nullptr;
    case SpanIsa::kAvx2: return Avx2Kernels() != nullptr && __builtin_cpu_supports("avx2");
    case SpanIsa::kAvx512:
        return Avx512Kernels() != nullptr && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default: return false;
    }
}

// Tries the widest variant first, so the first one accepted wins.
SpanIsa BestIsa() {
    if (Supported(SpanIsa::kAvx512)) return SpanIsa::kAvx512;
    if (Supported(SpanIsa::kAvx2)) return SpanIsa::kAvx2;
    if (Supported(SpanIsa::kSse2)) return SpanIsa::kSse2;
    return SpanIsa::kScalar;
}

// Dereferences the table pointer without a check. It is only reached after Supported has accepted
// isa, which rules out null.
const SpanKernels& KernelsOf(SpanIsa isa) {
    switch (isa) {
    case SpanIsa::kSse2: return *Sse2Kernels();
    case SpanIsa::kAvx2: return *Avx2Kernels();
    case SpanIsa::kAvx512: return *Avx512Kernels();
    default: return kScalar;
    }
}

// Constant-initialised, so draws made by other static initialisers find the
// scalar loops; the widest variant is picked once before main, and only the
// test seam changes it afterwards.
SpanIsa g_isa = SpanIsa::kScalar;
// Constant initialisation means this already points at the scalar set before any dynamic
// initialiser runs.
const SpanKernels* g_kernels = &kScalar;

} // namespace

const SpanKernels& ScalarKernels() { return kScalar; }

// Supported is checked first, so a refusal leaves both g_isa and g_kernels unchanged.
bool SelectSpanIsa(SpanIsa isa) {
    if (!Supported(isa)) return false;
    g_isa = isa;
    g_kernels = &KernelsOf(isa);
    return true;
}

SpanIsa ActiveSpanIsa() { return g_isa; }

namespace {
// Runs as a dynamic initialiser of this unit. Draws made by static initialisers that run before it
// still use the scalar kernels.
[[maybe_unused]] const bool g_picked = SelectSpanIsa(BestIsa());
} // namespace

const char* SpanIsaName(SpanIsa isa) {
    switch (isa) {
    case SpanIsa::kSse2: return "sse2";
    case SpanIsa::kAvx2: return "avx2";
    case SpanIsa::kAvx512: return "avx512";
    default: return "scalar";
    }
}

void TexturedRow(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode) {
    g_kernels->textured(dst, src, n, color, mode);
}

// src and dst are passed as one-element rows; dst is blended in place and returned.
uint32_t TexturedPixel(uint32_t src, uint32_t dst, uint32_t color, int mode) {
    // Every variant gives the reference's pixels, so one pixel needs no vector loop.
    ScalarTextured(&dst, &src, 1, color, mode);
    return dst;
}

void SolidRow(uint32_t* dst, int n, uint32_t color, int mode) { g_kernels->solid(dst, n, color, mode); }

void ScaledPointRow(uint32_t* out, const uint32_t* row, int64_t base, int64_t step, int n) {
    g_kernels->scaledPoint(out, row, base, step, n);
}

void ScaledTexturedRow(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                       bool bilinear, int n, uint32_t color, int mode) {
    g_kernels->scaledTextured(dst, r0, r1, base, step, fy, bilinear, n, color, mode);
}

void ScaledBilinearRow(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                       int n) {
    g_kernels->scaledBilinear(out, r0, r1, base, step, fy, n);
}

void AffineRow(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv,
               bool bilinear, int n) {
    g_kernels->affine(out, tex, pitch, u, du, v, dv, bilinear, n);
}

void BilinearRow(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01, const uint32_t* c11,
                 const uint8_t* fx, const uint8_t* fy, int n) {
    g_kernels->bilinear(out, c00, c10, c01, c11, fx, fy, n);
}

void BilinearConstRow(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                      const uint32_t* c11, uint32_t fx, uint32_t fy, int n) {
    // A zero weight takes its first input unchanged: (a * 256 + 128) >> 8 == a.
    if (fx == 0 && fy == 0) {
        // With both weights zero the result is exactly c00, so the kernel call is skipped.
        std::copy(c00, c00 + n, out);
        return;
    }
    g_kernels->bilinearConst(out, c00, c10, c01, c11, fx, fy, n);
}

void BlendRow(uint32_t* dst, const uint32_t* src, const uint8_t* mask, int n, bool enable, DWORD srcFactor,
              DWORD dstFactor, DWORD op) {
    // The mask is scanned once for the whole row. Only when every pixel is kept can the fast path
    // blend straight into dst.
    bool all = true;
    if (mask)
        for (int i = 0; i < n; ++i) all &= mask[i] != 0;
    // A negative mode means no fast kernel matches this combination of factors and operation.
    const int mode = FastBlendOf(enable, srcFactor, dstFactor, op);
    uint32_t out[kGfxChunk];
    for (int base = 0; base < n; base += kGfxChunk) {
        int m = std::min(kGfxChunk, n - base);
        const uint32_t* s = src + base;
        uint32_t* d = dst + base;
        // The common factor pairs share the span kernels; the arithmetic is the same.
        if (mode >= 0 && all) {
            TexturedRow(d, s, m, 0xFFFFFFFFu, mode);
            continue;
        }
        // TexturedRow blends into whatever it is given, so out must first hold the destination.
        // The mask is applied only when out is copied back.
        std::copy(d, d + m, out);
        if (mode >= 0) {
            TexturedRow(out, s, m, 0xFFFFFFFFu, mode);
        } else {
            // Each holds four factor bytes per pixel, as FactorRow lays them out.
            uint8_t fs[kGfxChunk * 4], fd[kGfxChunk * 4];
            FactorRow(fs, s, d, m, srcFactor);
            FactorRow(fd, s, d, m, dstFactor);
            for (int i = 0; i < m; ++i) {
                uint32_t r = 0;
                for (int ch = 0; ch < 4; ++ch) {
                    uint32_t sc = (s[i] >> (ch * 8)) & 0xFF, dc = (d[i] >> (ch * 8)) & 0xFF;
                    // Each product is at most 255 * 255, so the sums below fit easily in 32 bits.
                    uint32_t ps = sc * fs[i * 4 + ch], pd = dc * fd[i * 4 + ch], v;
                    switch (op) {
                    // The subtractions clamp at zero, and the difference is reduced only when it
                    // is positive.
                    case D3DBLENDOP_SUBTRACT: v = ps > pd ? GfxDiv255(ps - pd) : 0; break;
                    case D3DBLENDOP_REVSUBTRACT: v = pd > ps ? GfxDiv255(pd - ps) : 0; break;
                    // MIN and MAX compare the raw channels and ignore both factors.
                    case D3DBLENDOP_MIN: v = std::min(sc, dc); break;
                    case D3DBLENDOP_MAX: v = std::max(sc, dc); break;
                    // Any other operation adds. The sum can reach 130050 and is reduced with
                    // saturation by GfxDiv255Sat.
                    default: v = GfxDiv255Sat(ps + pd); break;
                    }
                    r |= v << (ch * 8);
                }
                out[i] = r;
            }
        }
        // Only pixels whose mask byte is non-zero are written; a null mask writes them all.
        for (int i = 0; i < m; ++i)
            if (!mask || mask[base + i]) d[i] = out[i];
    }
}

// Each ChannelLoop lambda reads a[i] and b[i] before writing out[i], so out may alias either
// input.
void StageOpRow(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, DWORD op) {
    switch (op) {
    case D3DTOP_SELECTARG1:
        // When out already is a, the copy is skipped.
        if (a != out) std::copy(a, a + n, out);
        break;
    case D3DTOP_SELECTARG2:
        if (b != out) std::copy(b, b + n, out);
        break;
    case D3DTOP_MODULATE: g_kernels->modulate(out, a, b, n); break;
    case D3DTOP_MODULATE2X:
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) { return GfxDiv255Sat(x * y * 2); });
        break;
    case D3DTOP_MODULATE4X:
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) { return GfxDiv255Sat(x * y * 4); });
        break;
    case D3DTOP_ADD:
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) { return std::min(x + y, 255u); });
        break;
    case D3DTOP_ADDSIGNED:
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) {
            // The channels are biased by -128 and clamped. For example, 100 + 60 - 128 = 32, and
            // 50 + 40 - 128 = -38 clamps to 0.
            int v = static_cast<int>(x + y) - 128;
            return static_cast<uint32_t>(std::clamp(v, 0, 255));
        });
        break;
    case D3DTOP_ADDSIGNED2X:
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) {
            // The biased sum is doubled before the clamp, so 160 + 100 gives (260 - 128) * 2 =
            // 264, which clamps to 255.
            int v = (static_cast<int>(x + y) - 128) * 2;
            return static_cast<uint32_t>(std::clamp(v, 0, 255));
        });
        break;
    case D3DTOP_SUBTRACT:
        // The difference is clamped at zero rather than wrapping.
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
        break;
    case D3DTOP_ADDSMOOTH:
        // a + b - a * b, never above 255.
        ChannelLoop(out, a, b, n, [](uint32_t x, uint32_t y) { return x + y - GfxDiv255(x * y); });
        break;
    default:
        // An unknown operation behaves as SELECTARG1.
        if (a != out) std::copy(a, a + n, out);
        break;
    }
}

} // namespace qxplat::gfxspan
