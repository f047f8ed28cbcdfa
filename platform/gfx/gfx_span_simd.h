#pragma once
// The span loops written once over 16-bit lanes, for an instruction set given
// as a small operations type V (gfx_span_sse2.cpp, gfx_span_avx2.cpp,
// gfx_span_avx512.cpp). A unit includes this after its target pragma, so the
// loops are compiled for that set only; everything here has internal linkage,
// so one unit's wider code can never be linked in place of another's.
//
// Each channel is widened to 16 bits: products of two channels (at most
// 255 * 256 plus rounding) fit, so every step rounds exactly as the scalar
// reference does. The tails of the blend and modulate runs (short runs are
// common there) take one partial vector step; the other loops hand their
// tails to the scalar reference.

#include <algorithm>
#include <cstdint>

#include "platform/gfx/gfx_span.h"

namespace qxplat::gfxspan {
namespace {

#define QX_SPAN_INLINE inline __attribute__((always_inline))

// Texels read this far ahead of a long run are asked for early: a texture row
// is often a memory page of its own, and the processor's own prefetcher stops
// at the end of each page. A prefetch past the texture is harmless.
constexpr int kPrefetchAhead = 256;
QX_SPAN_INLINE void PrefetchAhead(const uint32_t* p) {
    // As an address, not a pointer: it may lie past the end of the texture.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead * sizeof(uint32_t)));
}

// round(x / 255) for x <= 255 * 255, per 16-bit lane: with t = x + 128,
// (t * 257) >> 16 equals the reference's (t + (t >> 8)) >> 8 for every such t.
template <class V>
QX_SPAN_INLINE typename V::R Div255(typename V::R x) {
    return V::MulHi(V::Add(x, V::Set16(128)), V::Set16(257));
}

// The low or high half of packed pixels widened to 16-bit lanes: the channels
// themselves, or each channel times 256 plus 128 (its byte unpacked over 0x80),
// the rounded start of a lerp or blend in one instruction.
template <class V, bool High>
QX_SPAN_INLINE typename V::R Wide(typename V::R v) {
    if constexpr (High) return V::Hi(v);
    else return V::Lo(v);
}
template <class V, bool High>
QX_SPAN_INLINE typename V::R WideRounded(typename V::R v) {
    if constexpr (High) return V::HiR(v);
    else return V::LoR(v);
}

// a * (256 - w) + b * w + 128 per channel of one half of packed pixels a, b, taken
// as a * 256 + 128 + (b - a) * w: one multiply. The difference and its product
// wrap, but the sum is the same number, below 2^16, so it comes out exact.
template <class V, bool High>
QX_SPAN_INLINE typename V::R LerpUnshifted(typename V::R a, typename V::R b, typename V::R w) {
    return V::Add(WideRounded<V, High>(a), V::Mul(V::Sub(Wide<V, High>(b), Wide<V, High>(a)), w));
}

// round((a * (256 - w) + b * w) / 256) per channel of one half of packed pixels.
template <class V, bool High>
QX_SPAN_INLINE typename V::R LerpHalf(typename V::R a, typename V::R b, typename V::R w) {
    return V::Shr8(LerpUnshifted<V, High>(a, b, w));
}

// One half of the bilinear samples of packed texels a, b (upper row), c, d (lower
// row): across, rounded, then down. The upper lerp's high byte over 0x80 is its
// rounded result times 256 plus 128, the start of the lerp down.
template <class V, bool High>
QX_SPAN_INLINE typename V::R BilerpHalf(typename V::R a, typename V::R b, typename V::R c, typename V::R d,
                                        typename V::R wx, typename V::R wy) {
    const typename V::R top = LerpUnshifted<V, High>(a, b, wx), bottom = LerpUnshifted<V, High>(c, d, wx);
    return V::Shr8(V::Add(V::RoundHigh(top), V::Mul(V::Sub(V::Shr8(bottom), V::Shr8(top)), wy)));
}

// Source alpha over the destination, on widened source s and destination d
// (dr: d * 256 + 128): s * a + d * (255 - a) as d * 255 + (s - d) * a, exact as in
// LerpUnshifted, then divided by 255 as Div255 does.
template <class V>
QX_SPAN_INLINE typename V::R OverHalf(typename V::R s, typename V::R d, typename V::R dr, typename V::R a) {
    return V::MulHi(V::Add(V::Sub(dr, d), V::Mul(V::Sub(s, d), a)), V::Set16(257));
}

// The widened source scaled by its own alpha.
template <class V>
QX_SPAN_INLINE typename V::R ScaleHalf(typename V::R s, typename V::R a) {
    return Div255<V>(V::Mul(s, a));
}

// Blends one vector of source pixels s into the target at dst.
template <class V, int Mode, bool Mod>
QX_SPAN_INLINE void BlendStep(uint32_t* dst, typename V::R s, typename V::R c) {
    using R = typename V::R;
    R sl = V::Lo(s), sh = V::Hi(s);
    if constexpr (Mod) {
        sl = Div255<V>(V::Mul(sl, c));
        sh = Div255<V>(V::Mul(sh, c));
        if constexpr (Mode != kAlpha && Mode != kAlphaAdd) s = V::Pack(sl, sh);
    }
    // Widened alphas: straight from the packed texels unless modulated.
    R al, ah;
    if constexpr (Mode == kAlpha || Mode == kAlphaAdd) {
        if constexpr (Mod) {
            al = V::Alpha(sl);
            ah = V::Alpha(sh);
        } else {
            al = V::AlphaLo(s);
            ah = V::AlphaHi(s);
        }
    }
    R out;
    if constexpr (Mode == kOpaque) {
        out = s;
    } else if constexpr (Mode == kAdd) {
        out = V::AddSat8(s, V::Load(dst));
    } else if constexpr (Mode == kAlpha) {
        R d = V::Load(dst);
        out = V::Pack(OverHalf<V>(sl, V::Lo(d), V::LoR(d), al), OverHalf<V>(sh, V::Hi(d), V::HiR(d), ah));
    } else {
        R scaled = V::Pack(ScaleHalf<V>(sl, al), ScaleHalf<V>(sh, ah));
        out = V::AddSat8(scaled, V::Load(dst));
    }
    V::Store(dst, out);
}

// Blends one vector of source pixels given widened, low and high halves (as the
// filters leave them), without packing and unpacking them in between.
template <class V, int Mode, bool Mod>
QX_SPAN_INLINE void BlendHalves(uint32_t* dst, typename V::R sl, typename V::R sh, typename V::R c) {
    using R = typename V::R;
    if constexpr (Mod) {
        sl = Div255<V>(V::Mul(sl, c));
        sh = Div255<V>(V::Mul(sh, c));
    }
    R out;
    if constexpr (Mode == kOpaque) {
        out = V::Pack(sl, sh);
    } else if constexpr (Mode == kAdd) {
        out = V::AddSat8(V::Pack(sl, sh), V::Load(dst));
    } else if constexpr (Mode == kAlpha) {
        R d = V::Load(dst);
        out = V::Pack(OverHalf<V>(sl, V::Lo(d), V::LoR(d), V::AlphaWide(sl)),
                      OverHalf<V>(sh, V::Hi(d), V::HiR(d), V::AlphaWide(sh)));
    } else {
        R scaled = V::Pack(ScaleHalf<V>(sl, V::AlphaWide(sl)), ScaleHalf<V>(sh, V::AlphaWide(sh)));
        out = V::AddSat8(scaled, V::Load(dst));
    }
    V::Store(dst, out);
}

// The first k < kPixels pixels of a run in one step through a local copy of the target.
template <class V, int Mode, bool Mod>
QX_SPAN_INLINE void BlendPart(uint32_t* dst, typename V::R s, int k, typename V::R c) {
    uint32_t d[V::kPixels];
    V::Store(d, V::LoadPart(dst, k));
    BlendStep<V, Mode, Mod>(d, s, c);
    V::StorePart(dst, V::Load(d), k);
}

template <class V, int Mode, bool Mod>
QX_SPAN_INLINE void TexturedStep(uint32_t* dst, const uint32_t* src, typename V::R c) {
    BlendStep<V, Mode, Mod>(dst, V::Load(src), c);
}

template <class V, int Mode, bool Mod>
QX_SPAN_INLINE void TexturedPart(uint32_t* dst, const uint32_t* src, int k, typename V::R c) {
    BlendPart<V, Mode, Mod>(dst, V::LoadPart(src, k), k, c);
}

template <class V, int Mode, bool Mod>
void TexturedLoop(uint32_t* dst, const uint32_t* src, int n, uint32_t color) {
    const typename V::R c = V::Lo(V::Set32(color));
    int i = 0;
    // Long runs first step up to a vector boundary of the target, so that its loads
    // and stores never straddle two cache lines.
    int head = static_cast<int>((0 - reinterpret_cast<uintptr_t>(dst) / sizeof(uint32_t)) & (V::kPixels - 1));
    if (head > 0 && n >= 2 * V::kPixels) {
        TexturedPart<V, Mode, Mod>(dst, src, head, c);
        i = head;
    }
    for (; i + V::kPixels <= n; i += V::kPixels) {
        PrefetchAhead(src + i);
        TexturedStep<V, Mode, Mod>(dst + i, src + i, c);
    }
    // The tail also takes one partial step: short runs (small sprites, the ends
    // of triangle rows) are common enough to matter.
    if (i < n) TexturedPart<V, Mode, Mod>(dst + i, src + i, n - i, c);
}

template <class V>
void Textured(uint32_t* dst, const uint32_t* src, int n, uint32_t color, int mode) {
    bool mod = color != 0xFFFFFFFFu;
    switch (mode * 2 + (mod ? 1 : 0)) {
    case 0: std::copy(src, src + n, dst); break;
    case 1: TexturedLoop<V, kOpaque, true>(dst, src, n, color); break;
    case 2: TexturedLoop<V, kAlpha, false>(dst, src, n, color); break;
    case 3: TexturedLoop<V, kAlpha, true>(dst, src, n, color); break;
    case 4: TexturedLoop<V, kAdd, false>(dst, src, n, color); break;
    case 5: TexturedLoop<V, kAdd, true>(dst, src, n, color); break;
    case 6: TexturedLoop<V, kAlphaAdd, false>(dst, src, n, color); break;
    default: TexturedLoop<V, kAlphaAdd, true>(dst, src, n, color); break;
    }
}

template <class V>
void Solid(uint32_t* dst, int n, uint32_t color, int mode) {
    using R = typename V::R;
    const R c = V::Set32(color);
    // As with the textured loop, long runs start on a vector boundary of the target.
    int head = static_cast<int>((0 - reinterpret_cast<uintptr_t>(dst) / sizeof(uint32_t)) & (V::kPixels - 1));
    if (head > 0 && n >= 2 * V::kPixels) {
        ScalarKernels().solid(dst, head, color, mode);
        dst += head;
        n -= head;
    }
    if (mode == kOpaque) {
        int i = 0;
        for (; i + V::kPixels <= n; i += V::kPixels) V::Store(dst + i, c);
        std::fill(dst + i, dst + n, color);
        return;
    }
    const R cl = V::Lo(c);
    // The source side of each blend is the same for every pixel: work it out once.
    const R a = V::Alpha(cl);
    const R sa = V::Mul(cl, a), ia = V::Sub(V::Set16(255), a);
    const R scaled = V::Pack(Div255<V>(sa), Div255<V>(sa));
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
        R d = V::Load(dst + i), out;
        if (mode == kAlpha)
            out = V::Pack(Div255<V>(V::Add(sa, V::Mul(V::Lo(d), ia))), Div255<V>(V::Add(sa, V::Mul(V::Hi(d), ia))));
        else if (mode == kAdd)
            out = V::AddSat8(c, d);
        else
            out = V::AddSat8(scaled, d);
        V::Store(dst + i, out);
    }
    if (i < n) ScalarKernels().solid(dst + i, n - i, color, mode);
}

template <class V>
void Bilinear(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01, const uint32_t* c11,
              const uint8_t* fx, const uint8_t* fy, int n) {
    using R = typename V::R;
    int i = 0;
    auto step = [](uint32_t* o, R a, R b, R c, R d, const uint8_t* x, const uint8_t* y) {
        // Per-pixel weights, each in both 16-bit halves of its pixel's 32-bit lane.
        R wx = V::Weights(x), wy = V::Weights(y);
        R lo = BilerpHalf<V, false>(a, b, c, d, V::Lo32(wx), V::Lo32(wy));
        R hi = BilerpHalf<V, true>(a, b, c, d, V::Hi32(wx), V::Hi32(wy));
        V::Store(o, V::Pack(lo, hi));
    };
    for (; i + V::kPixels <= n; i += V::kPixels)
        step(out + i, V::Load(c00 + i), V::Load(c10 + i), V::Load(c01 + i), V::Load(c11 + i), fx + i, fy + i);
    if (i < n) {
        // The rest in one vector: short runs (small turned sprites) are common.
        const int k = n - i;
        uint8_t x[V::kPixels] = {}, y[V::kPixels] = {};
        std::copy(fx + i, fx + n, x);
        std::copy(fy + i, fy + n, y);
        uint32_t o[V::kPixels];
        step(o, V::LoadPart(c00 + i, k), V::LoadPart(c10 + i, k), V::LoadPart(c01 + i, k), V::LoadPart(c11 + i, k),
             x, y);
        V::StorePart(out + i, V::Load(o), k);
    }
}

template <class V>
void BilinearConst(uint32_t* out, const uint32_t* c00, const uint32_t* c10, const uint32_t* c01, const uint32_t* c11,
                   uint32_t fx, uint32_t fy, int n) {
    using R = typename V::R;
    const R wx = V::Set16(static_cast<uint16_t>(fx)), wy = V::Set16(static_cast<uint16_t>(fy));
    int i = 0;
    if (fy == 0) {
        // The lower pair has no weight: the result is the upper lerp alone.
        for (; i + V::kPixels <= n; i += V::kPixels) {
            R a = V::Load(c00 + i), b = V::Load(c10 + i);
            V::Store(out + i, V::Pack(LerpHalf<V, false>(a, b, wx), LerpHalf<V, true>(a, b, wx)));
        }
    } else {
        for (; i + V::kPixels <= n; i += V::kPixels) {
            R a = V::Load(c00 + i), b = V::Load(c10 + i), c = V::Load(c01 + i), d = V::Load(c11 + i);
            R lo = BilerpHalf<V, false>(a, b, c, d, wx, wy);
            R hi = BilerpHalf<V, true>(a, b, c, d, wx, wy);
            V::Store(out + i, V::Pack(lo, hi));
        }
    }
    if (i < n) ScalarKernels().bilinearConst(out + i, c00 + i, c10 + i, c01 + i, c11 + i, fx, fy, n - i);
}

template <class V>
void Modulate(uint32_t* out, const uint32_t* a, const uint32_t* b, int n) {
    using R = typename V::R;
    int i = 0;
    auto step = [](uint32_t* o, const uint32_t* p, const uint32_t* q) {
        R x = V::Load(p), y = V::Load(q);
        V::Store(o, V::Pack(Div255<V>(V::Mul(V::Lo(x), V::Lo(y))), Div255<V>(V::Mul(V::Hi(x), V::Hi(y)))));
    };
    for (; i + V::kPixels <= n; i += V::kPixels) step(out + i, a + i, b + i);
    if (i < n) {
        uint32_t x[V::kPixels], y[V::kPixels];
        V::Store(x, V::LoadPart(a + i, n - i));
        V::Store(y, V::LoadPart(b + i, n - i));
        step(x, x, y);
        V::StorePart(out + i, V::Load(x), n - i);
    }
}

// Point samples stepped along a row: the columns are gathered a vector at a time
// so the stores are whole vectors.
template <class V>
void ScaledPoint(uint32_t* out, const uint32_t* row, int64_t base, int64_t step, int n) {
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
        alignas(64) uint32_t t[V::kPixels];
        for (int j = 0; j < V::kPixels; ++j, base += step) t[j] = row[base >> 32];
        V::Store(out + i, V::Load(t));
    }
    if (i < n) ScalarKernels().scaledPoint(out + i, row, base, step, n - i);
}

// Bilinear samples stepped along a row. Where the picture is enlarged (at most
// one texel per pixel) a vector's pixels read neighbouring columns: the texels
// are loaded side by side and permuted into place, the columns and weights
// worked out in 32-bit lanes. Elsewhere the four texels and the weight of each
// pixel are gathered one by one; either way the filter runs a vector at a time
// with the row weight shared.
template <class V>
void ScaledBilinear(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                    int n) {
    using R = typename V::R;
    constexpr int K = V::kPixels;
    const R wy = V::Set16(static_cast<uint16_t>(fy));
    int i = 0;
    if constexpr (V::kPermute) {
        if (step >= 0 && step <= (int64_t(1) << 32) && n >= K) {
            // q = (base + j * step) >> 24 split exactly: with base = bh * 2^24 + bl and
            // step = sh * 2^24 + sl, q = bh + j * sh + ((bl + j * sl) >> 24), the last sum
            // below 2^32 for the few lanes of a vector.
            const uint32_t sh = static_cast<uint32_t>(step >> 24), sl = static_cast<uint32_t>(step & 0xFFFFFF);
            alignas(64) uint32_t laneSh[K], laneSl[K];
            for (int j = 0; j < K; ++j) {
                laneSh[j] = static_cast<uint32_t>(j) * sh;
                laneSl[j] = static_cast<uint32_t>(j) * sl;
            }
            const R vSh = V::Load(laneSh), vSl = V::Load(laneSl), lowByte = V::Set32(255);
            for (; i + K <= n; i += K, base += step * K) {
                const uint32_t bh = static_cast<uint32_t>(base >> 24), bl = static_cast<uint32_t>(base & 0xFFFFFF);
                const R q = V::Add32(V::Add32(V::Set32(bh), vSh), V::Shr32(V::Add32(V::Set32(bl), vSl), 24));
                const uint32_t x0 = bh >> 8;
                const R rel = V::Sub32(V::Shr32(q, 8), V::Set32(x0));
                // Columns x0 .. x0 + span - 1 and their right neighbours; nothing past them is read.
                const int span = static_cast<int>(((base + step * (K - 1)) >> 32) - x0) + 1;
                R a = V::LoadPart(r0 + x0, span), b = V::LoadPart(r0 + x0 + 1, span);
                R c = V::LoadPart(r1 + x0, span), d = V::LoadPart(r1 + x0 + 1, span);
                a = V::Permute(a, rel);
                b = V::Permute(b, rel);
                c = V::Permute(c, rel);
                d = V::Permute(d, rel);
                const R wx = V::WeightsOf(V::And(q, lowByte));
                R lo = BilerpHalf<V, false>(a, b, c, d, V::Lo32(wx), wy);
                R hi = BilerpHalf<V, true>(a, b, c, d, V::Hi32(wx), wy);
                V::Store(out + i, V::Pack(lo, hi));
            }
        }
    }
    for (; i + K <= n; i += K) {
        alignas(64) uint32_t a[K], b[K], c[K], d[K];
        alignas(64) uint8_t fx[K];
        for (int j = 0; j < K; ++j, base += step) {
            int64_t q = base >> 24;
            int64_t x = q >> 8;
            fx[j] = static_cast<uint8_t>(q);
            a[j] = r0[x];
            b[j] = r0[x + 1];
            c[j] = r1[x];
            d[j] = r1[x + 1];
        }
        R ta = V::Load(a), tb = V::Load(b), tc = V::Load(c), td = V::Load(d);
        R wx = V::Weights(fx);
        R lo = BilerpHalf<V, false>(ta, tb, tc, td, V::Lo32(wx), wy);
        R hi = BilerpHalf<V, true>(ta, tb, tc, td, V::Hi32(wx), wy);
        V::Store(out + i, V::Pack(lo, hi));
    }
    if (i < n) ScalarKernels().scaledBilinear(out + i, r0, r1, base, step, fy, n - i);
}

// The samples of the `count` pixels (1..kPixels) from base where the picture is
// enlarged (step at most one texel): one load of neighbouring texels permuted
// into place. vSh / vSl hold lane j times the step's parts above and below bit 24;
// lanes past count are don't-cares.
// The columns of the `count` pixels (1..kPixels) from base where the picture is
// enlarged (step at most one texel), relative to the first one, x0, and how many
// columns from x0 they span. vSh / vSl hold lane j times the step's parts above and
// below bit 24; lanes past count are don't-cares.
template <class V>
QX_SPAN_INLINE typename V::R PermutedColumns(int64_t base, int64_t step, typename V::R vSh, typename V::R vSl,
                                             int count, typename V::R& q, uint32_t& x0, int& span) {
    const uint32_t bh = static_cast<uint32_t>(base >> 24), bl = static_cast<uint32_t>(base & 0xFFFFFF);
    q = V::Add32(V::Add32(V::Set32(bh), vSh), V::Shr32(V::Add32(V::Set32(bl), vSl), 24));
    x0 = bh >> 8;
    // Columns x0 .. x0 + span - 1 (and their right neighbours); nothing past them is read.
    span = static_cast<int>(((base + step * (count - 1)) >> 32) - x0) + 1;
    return V::Sub32(V::Shr32(q, 8), V::Set32(x0));
}

// The filtered samples of those pixels as widened low and high halves: one load
// of neighbouring texels permuted into place per corner.
template <class V>
QX_SPAN_INLINE void PermutedBilinear(const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                                     typename V::R vSh, typename V::R vSl, typename V::R wy, int count,
                                     typename V::R& lo, typename V::R& hi) {
    using R = typename V::R;
    R q;
    uint32_t x0;
    int span;
    const R rel = PermutedColumns<V>(base, step, vSh, vSl, count, q, x0, span);
    R a = V::Permute(V::LoadPart(r0 + x0, span), rel), b = V::Permute(V::LoadPart(r0 + x0 + 1, span), rel);
    R c = V::Permute(V::LoadPart(r1 + x0, span), rel), d = V::Permute(V::LoadPart(r1 + x0 + 1, span), rel);
    const R wx = V::WeightsOf(V::And(q, V::Set32(255)));
    lo = BilerpHalf<V, false>(a, b, c, d, V::Lo32(wx), wy);
    hi = BilerpHalf<V, true>(a, b, c, d, V::Hi32(wx), wy);
}

// The samples of those pixels, packed.
template <class V, bool Bilinear>
QX_SPAN_INLINE typename V::R PermutedSamples(const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                                             typename V::R vSh, typename V::R vSl, typename V::R wy, int count) {
    using R = typename V::R;
    if constexpr (Bilinear) {
        R lo, hi;
        PermutedBilinear<V>(r0, r1, base, step, vSh, vSl, wy, count, lo, hi);
        return V::Pack(lo, hi);
    } else {
        R q;
        uint32_t x0;
        int span;
        const R rel = PermutedColumns<V>(base, step, vSh, vSl, count, q, x0, span);
        return V::Permute(V::LoadPart(r0 + x0, span), rel);
    }
}

// Scaled texels blended straight into the target. Where the picture is enlarged
// the samples of a vector come from one load of neighbouring texels permuted
// into place (as in ScaledBilinear), the run's last partial vector included;
// elsewhere they are gathered one by one. Either way they go from registers
// into the blend, never through memory.
template <class V, int Mode, bool Mod, bool Bilinear>
void ScaledTexturedLoop(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step,
                        uint32_t fy, int n, uint32_t color) {
    using R = typename V::R;
    constexpr int K = V::kPixels;
    const R c = V::Lo(V::Set32(color));
    const R wy = V::Set16(static_cast<uint16_t>(fy));
    int i = 0;
    if constexpr (V::kPermute) {
        if (step >= 0 && step <= (int64_t(1) << 32)) {
            // q = (base + j * step) >> 24 split exactly, as in ScaledBilinear; a point
            // sample's column is q >> 8 too (its rounding is in base).
            const uint32_t sh = static_cast<uint32_t>(step >> 24), sl = static_cast<uint32_t>(step & 0xFFFFFF);
            alignas(64) uint32_t laneSh[K], laneSl[K];
            for (int j = 0; j < K; ++j) {
                laneSh[j] = static_cast<uint32_t>(j) * sh;
                laneSl[j] = static_cast<uint32_t>(j) * sl;
            }
            const R vSh = V::Load(laneSh), vSl = V::Load(laneSl);
            for (; i + K <= n; i += K, base += step * K) {
                const size_t column = static_cast<size_t>(base >> 32);
                PrefetchAhead(r0 + column);
                if constexpr (Bilinear) PrefetchAhead(r1 + column);
                if constexpr (Bilinear) {
                    R lo, hi;
                    PermutedBilinear<V>(r0, r1, base, step, vSh, vSl, wy, K, lo, hi);
                    BlendHalves<V, Mode, Mod>(dst + i, lo, hi, c);
                } else {
                    BlendStep<V, Mode, Mod>(dst + i, PermutedSamples<V, false>(r0, r1, base, step, vSh, vSl, wy, K),
                                            c);
                }
            }
            if (i < n)
                BlendPart<V, Mode, Mod>(
                    dst + i, PermutedSamples<V, Bilinear>(r0, r1, base, step, vSh, vSl, wy, n - i), n - i, c);
            return;
        }
    }
    for (; i + K <= n; i += K) {
        alignas(64) uint32_t a[K];
        if constexpr (Bilinear) {
            alignas(64) uint32_t b[K], cc[K], d[K];
            alignas(64) uint8_t fx[K];
            for (int j = 0; j < K; ++j, base += step) {
                int64_t q = base >> 24;
                int64_t x = q >> 8;
                fx[j] = static_cast<uint8_t>(q);
                a[j] = r0[x];
                b[j] = r0[x + 1];
                cc[j] = r1[x];
                d[j] = r1[x + 1];
            }
            R wx = V::Weights(fx);
            R ta = V::Load(a), tb = V::Load(b), tc = V::Load(cc), td = V::Load(d);
            R lo = BilerpHalf<V, false>(ta, tb, tc, td, V::Lo32(wx), wy);
            R hi = BilerpHalf<V, true>(ta, tb, tc, td, V::Hi32(wx), wy);
            BlendHalves<V, Mode, Mod>(dst + i, lo, hi, c);
        } else {
            for (int j = 0; j < K; ++j, base += step) a[j] = r0[base >> 32];
            BlendStep<V, Mode, Mod>(dst + i, V::Load(a), c);
        }
    }
    if (i < n) {
        alignas(64) uint32_t t[K];
        if constexpr (Bilinear) ScalarKernels().scaledBilinear(t, r0, r1, base, step, fy, n - i);
        else ScalarKernels().scaledPoint(t, r0, base, step, n - i);
        BlendPart<V, Mode, Mod>(dst + i, V::LoadPart(t, n - i), n - i, c);
    }
}

template <class V, bool Bilinear>
void ScaledTexturedOf(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                      int n, uint32_t color, int mode) {
    bool mod = color != 0xFFFFFFFFu;
    switch (mode * 2 + (mod ? 1 : 0)) {
    case 0: ScaledTexturedLoop<V, kOpaque, false, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 1: ScaledTexturedLoop<V, kOpaque, true, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 2: ScaledTexturedLoop<V, kAlpha, false, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 3: ScaledTexturedLoop<V, kAlpha, true, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 4: ScaledTexturedLoop<V, kAdd, false, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 5: ScaledTexturedLoop<V, kAdd, true, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    case 6: ScaledTexturedLoop<V, kAlphaAdd, false, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    default: ScaledTexturedLoop<V, kAlphaAdd, true, Bilinear>(dst, r0, r1, base, step, fy, n, color); break;
    }
}

template <class V>
void ScaledTextured(uint32_t* dst, const uint32_t* r0, const uint32_t* r1, int64_t base, int64_t step, uint32_t fy,
                    bool bilinear, int n, uint32_t color, int mode) {
    if (bilinear) ScaledTexturedOf<V, true>(dst, r0, r1, base, step, fy, n, color, mode);
    else ScaledTexturedOf<V, false>(dst, r0, r1, base, step, fy, n, color, mode);
}

// Stepping a 32.32 coordinate across the lanes of a vector: lane j of Q(c) is
// (c + j * d) >> 24, taken apart as in ScaledBilinear. With c = ch * 2^24 + cl and
// d = dh * 2^24 + dl (dl, cl in 0 .. 2^24 - 1), it is ch + j * dh + ((cl + j * dl) >> 24);
// the 32-bit sums wrap, but the result is a texel position inside the texture
// (times 256), so it comes out exact.
template <class V>
struct LaneStepper {
    using R = typename V::R;
    R hi, lo;
    explicit LaneStepper(int64_t d) {
        alignas(64) uint32_t h[V::kPixels], l[V::kPixels];
        const uint32_t dh = static_cast<uint32_t>(d >> 24), dl = static_cast<uint32_t>(d & 0xFFFFFF);
        for (int j = 0; j < V::kPixels; ++j) {
            h[j] = static_cast<uint32_t>(j) * dh;
            l[j] = static_cast<uint32_t>(j) * dl;
        }
        hi = V::Load(h);
        lo = V::Load(l);
    }
    QX_SPAN_INLINE R Q(int64_t c) const {
        return V::Add32(V::Add32(V::Set32(static_cast<uint32_t>(c >> 24)), hi),
                        V::Shr32(V::Add32(V::Set32(static_cast<uint32_t>(c & 0xFFFFFF)), lo), 24));
    }
};

// One vector of turned samples from the lanes' positions qx, qy (times 256);
// lanes from `count` on are neither read nor kept.
template <class V, bool Bilinear>
QX_SPAN_INLINE typename V::R AffineSamples(const uint32_t* tex, typename V::R pitch, int p, typename V::R qx,
                                           typename V::R qy, int count) {
    using R = typename V::R;
    const R at = V::Add32(V::Mul32(V::Shr32(qy, 8), pitch), V::Shr32(qx, 8));
    if constexpr (Bilinear) {
        // Each pixel's two neighbouring texels of a row come in one 64-bit read.
        R a, b, c, d;
        V::GatherPairs(tex, at, count, a, b);
        V::GatherPairs(tex + p, at, count, c, d);
        const R lowByte = V::Set32(255);
        const R wx = V::WeightsOf(V::And(qx, lowByte)), wy = V::WeightsOf(V::And(qy, lowByte));
        R lo = BilerpHalf<V, false>(a, b, c, d, V::Lo32(wx), V::Lo32(wy));
        R hi = BilerpHalf<V, true>(a, b, c, d, V::Hi32(wx), V::Hi32(wy));
        return V::Pack(lo, hi);
    } else {
        return count >= V::kPixels ? V::Gather(tex, at) : V::GatherPart(tex, at, count);
    }
}

// Turned samples: where the set has gathers, the positions are stepped in 32-bit
// lanes and the texels gathered a vector at a time, the run's last partial vector
// included; elsewhere they are read one by one and filtered a vector at a time.
template <class V, bool Bilinear>
void AffineLoop(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv, int n) {
    using R = typename V::R;
    constexpr int K = V::kPixels;
    int i = 0;
    if constexpr (V::kGather) {
        // A point sample's texel is its position >> 8 as well: (c >> 24) >> 8 == c >> 32.
        const LaneStepper<V> su(du), sv(dv);
        const R vp = V::Set32(static_cast<uint32_t>(pitch));
        for (; i + K <= n; i += K, u += du * K, v += dv * K)
            V::Store(out + i, AffineSamples<V, Bilinear>(tex, vp, pitch, su.Q(u), sv.Q(v), K));
        if (i < n) V::StorePart(out + i, AffineSamples<V, Bilinear>(tex, vp, pitch, su.Q(u), sv.Q(v), n - i), n - i);
        return;
    } else {
        const size_t p = static_cast<size_t>(pitch);
        for (; i + K <= n; i += K) {
            alignas(64) uint32_t a[K];
            if constexpr (Bilinear) {
                alignas(64) uint32_t b[K], c[K], d[K];
                alignas(64) uint8_t fx[K], fy[K];
                for (int j = 0; j < K; ++j, u += du, v += dv) {
                    const int64_t qx = u >> 24, qy = v >> 24;
                    const uint32_t* r0 = tex + static_cast<size_t>(qy >> 8) * p + static_cast<size_t>(qx >> 8);
                    fx[j] = static_cast<uint8_t>(qx);
                    fy[j] = static_cast<uint8_t>(qy);
                    a[j] = r0[0];
                    b[j] = r0[1];
                    c[j] = r0[p];
                    d[j] = r0[p + 1];
                }
                R ta = V::Load(a), tb = V::Load(b), tc = V::Load(c), td = V::Load(d);
                R wx = V::Weights(fx), wy = V::Weights(fy);
                R lo = BilerpHalf<V, false>(ta, tb, tc, td, V::Lo32(wx), V::Lo32(wy));
                R hi = BilerpHalf<V, true>(ta, tb, tc, td, V::Hi32(wx), V::Hi32(wy));
                V::Store(out + i, V::Pack(lo, hi));
            } else {
                for (int j = 0; j < K; ++j, u += du, v += dv)
                    a[j] = tex[static_cast<size_t>(v >> 32) * p + static_cast<size_t>(u >> 32)];
                V::Store(out + i, V::Load(a));
            }
        }
        if (i < n) ScalarKernels().affine(out + i, tex, pitch, u, du, v, dv, Bilinear, n - i);
    }
}

template <class V>
void Affine(uint32_t* out, const uint32_t* tex, int pitch, int64_t u, int64_t du, int64_t v, int64_t dv, bool bilinear,
            int n) {
    if (bilinear) AffineLoop<V, true>(out, tex, pitch, u, du, v, dv, n);
    else AffineLoop<V, false>(out, tex, pitch, u, du, v, dv, n);
}

template <class V>
constexpr SpanKernels kVectorKernels{Textured<V>,   Solid<V>,       Bilinear<V>,       BilinearConst<V>,
                                     Modulate<V>,   ScaledPoint<V>, ScaledBilinear<V>, ScaledTextured<V>,
                                     Affine<V>};

#undef QX_SPAN_INLINE

} // namespace
} // namespace qxplat::gfxspan
