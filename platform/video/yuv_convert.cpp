#include "platform/video/yuv_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define QX_YUV_X86 1
#include <immintrin.h>
#endif

namespace qxplat {

namespace {

// Limited-range BT.601 with six fraction bits, small enough that every sum
// fits a signed 16-bit lane: luma (y * 149) >> 1 is y * 1.164 * 64, and each
// chroma term is one product per chroma sample, shared by the pixels it covers.
constexpr int kYMul = 149;
constexpr int kBU = 129, kGU = -25, kGV = -52, kRV = 102;
// Rounding half, less luma's offset of 16 (16 * 74.5).
constexpr int kBias = 32 - 1192;

inline uint8_t Clamp8(int v) {
    v >>= 6;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The widest picture the stream layer accepts; the scalar kernel keeps one row
// of chroma terms on the stack.
constexpr int kMaxWidth = 8192;

struct ChromaTerms {
    int16_t b[kMaxWidth + 1], g[kMaxWidth + 1], r[kMaxWidth + 1];
};

// One term per pixel from a chroma row, worked out once per chroma sample.
void SpreadTerms(const uint8_t* u, const uint8_t* v, int x0, int sx, int width, ChromaTerms* t) {
    auto put = [&](int at, int c) {
        const int cu = u[c] - 128, cv = v[c] - 128;
        t->b[at] = static_cast<int16_t>(kBU * cu + kBias);
        t->g[at] = static_cast<int16_t>(kGU * cu + kGV * cv + kBias);
        t->r[at] = static_cast<int16_t>(kRV * cv + kBias);
    };
    if (sx == 1 && (x0 & 1) == 0) {
        for (int x = 0; x < width; x += 2) {
            put(x, (x0 + x) >> 1);
            t->b[x + 1] = t->b[x];
            t->g[x + 1] = t->g[x];
            t->r[x + 1] = t->r[x];
        }
        return;
    }
    for (int x = 0; x < width; ++x) put(x, (x0 + x) >> sx);
}

// GCC is asked for -O3 on these loops; clang has no such attribute and
// vectorises them at its usual level.
#if defined(__clang__)
#define QX_VECTORISE
#else
#define QX_VECTORISE [[gnu::optimize("O3")]]
#endif

// Plain loops over contiguous arrays, which the compiler vectorises.
template <int Bpp>
QX_VECTORISE void ScalarRow(const uint8_t* __restrict y, const ChromaTerms& t, uint8_t* __restrict out,
                                       int width) {
    static_assert(Bpp == 4);
    for (int x = 0; x < width; ++x) {
        const int yt = (y[x] * kYMul) >> 1;
        const uint32_t b = Clamp8(yt + t.b[x]), g = Clamp8(yt + t.g[x]), r = Clamp8(yt + t.r[x]);
        const uint32_t word = b | (g << 8) | (r << 16) | 0xFF000000u;
        std::memcpy(out + static_cast<size_t>(x) * 4, &word, 4);  // little-endian: B, G, R, A
    }
}

// Three-byte pixels in two steps, each of which vectorises: channel rows first,
// then interleaving them.
template <>
QX_VECTORISE void ScalarRow<3>(const uint8_t* __restrict y, const ChromaTerms& t,
                                          uint8_t* __restrict out, int width) {
    constexpr int kChunk = 256;
    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int n = std::min(kChunk, width - x0);
        uint8_t b[kChunk], g[kChunk], r[kChunk];
        for (int x = 0; x < n; ++x) {
            const int yt = (y[x0 + x] * kYMul) >> 1;
            b[x] = Clamp8(yt + t.b[x0 + x]);
            g[x] = Clamp8(yt + t.g[x0 + x]);
            r[x] = Clamp8(yt + t.r[x0 + x]);
        }
        uint8_t* o = out + static_cast<size_t>(x0) * 3;
        for (int x = 0; x < n; ++x) {
            o[3 * x] = b[x];
            o[3 * x + 1] = g[x];
            o[3 * x + 2] = r[x];
        }
    }
}

template <int Bpp>
void ConvertScalar(const YuvPlanes& p, uint8_t* dst, int stridePixels) {
    if (p.width > kMaxWidth) return;
    ChromaTerms terms;
    int termsRow = -1;
    for (int row = 0; row < p.height; ++row) {
        const int ly = p.picY + row;
        const int cy = ly >> p.shiftY;
        if (cy != termsRow) {
            SpreadTerms(p.data[1] + static_cast<ptrdiff_t>(cy) * p.stride[1],
                        p.data[2] + static_cast<ptrdiff_t>(cy) * p.stride[2], p.picX, p.shiftX, p.width, &terms);
            termsRow = cy;
        }
        ScalarRow<Bpp>(p.data[0] + static_cast<ptrdiff_t>(ly) * p.stride[0] + p.picX, terms,
                       dst + static_cast<ptrdiff_t>(row) * stridePixels * Bpp, p.width);
    }
}

#ifdef QX_YUV_X86

#define QX_AVX2 gnu::target("avx2"), gnu::always_inline

// 16 pixels of one row in natural order (pixels 0-7 in the low lane) to memory.
// The 3-byte layout writes 4 bytes past the 48 it owns.
template <int Bpp>
[[QX_AVX2]] inline void Store16(__m256i b, __m256i g, __m256i r, uint8_t* out) {
    const __m256i br = _mm256_packus_epi16(b, r);  // per lane: 8 blue, 8 red
    const __m256i ga = _mm256_packus_epi16(g, _mm256_set1_epi16(255));
    const __m256i bg = _mm256_unpacklo_epi8(br, ga);
    const __m256i ra = _mm256_unpackhi_epi8(br, ga);
    const __m256i p0 = _mm256_unpacklo_epi16(bg, ra);  // pixels 0-3 | 8-11
    const __m256i p1 = _mm256_unpackhi_epi16(bg, ra);  // pixels 4-7 | 12-15
    if constexpr (Bpp == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(p0, p1, 0x31));
    } else {
        const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                              6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i q0 = _mm256_shuffle_epi8(p0, drop);
        const __m256i q1 = _mm256_shuffle_epi8(p1, drop);
        // Each store's 4 spare bytes are overwritten by the next one.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(q0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_castsi256_si128(q1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(q0, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 36), _mm256_extracti128_si256(q1, 1));
    }
}

template <int Bpp>
[[QX_AVX2]] inline void Row16(const uint8_t* y, __m256i bt, __m256i gt, __m256i rt, uint8_t* out) {
    const __m256i y16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    // The product passes 32767 for bright pixels: it is read unsigned.
    const __m256i yt = _mm256_srli_epi16(_mm256_mullo_epi16(y16, _mm256_set1_epi16(kYMul)), 1);
    // Saturation only touches sums far outside 0..255 after the shift, which clamp the same.
    const __m256i b = _mm256_srai_epi16(_mm256_adds_epi16(yt, bt), 6);
    const __m256i g = _mm256_srai_epi16(_mm256_adds_epi16(yt, gt), 6);
    const __m256i r = _mm256_srai_epi16(_mm256_adds_epi16(yt, rt), 6);
    Store16<Bpp>(b, g, r, out);
}

// 32 pixels across one or two rows sharing 16 chroma samples (chroma halved across).
// Reads exactly 32 luma and 16 chroma bytes; writes 32 * Bpp bytes per row, plus
// 4 spare bytes past them in the 3-byte layout.
template <int Bpp, bool Two>
[[QX_AVX2]] inline void Block32(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                uint8_t* o0, uint8_t* o1) {
    // Chroma in the order the in-lane unpacks below spread it: samples 0-3, 8-11 | 4-7, 12-15.
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i cu = _mm256_sub_epi16(
        _mm256_permute4x64_epi64(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), 0xD8),
        c128);
    const __m256i cv = _mm256_sub_epi16(
        _mm256_permute4x64_epi64(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), 0xD8),
        c128);
    const __m256i bias = _mm256_set1_epi16(kBias);
    const __m256i bt = _mm256_add_epi16(_mm256_mullo_epi16(cu, _mm256_set1_epi16(kBU)), bias);
    const __m256i gt = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(cu, _mm256_set1_epi16(kGU)), _mm256_mullo_epi16(cv, _mm256_set1_epi16(kGV))),
        bias);
    const __m256i rt = _mm256_add_epi16(_mm256_mullo_epi16(cv, _mm256_set1_epi16(kRV)), bias);
    // Each term twice: pixels 0-15, then 16-31.
    const __m256i bt0 = _mm256_unpacklo_epi16(bt, bt), bt1 = _mm256_unpackhi_epi16(bt, bt);
    const __m256i gt0 = _mm256_unpacklo_epi16(gt, gt), gt1 = _mm256_unpackhi_epi16(gt, gt);
    const __m256i rt0 = _mm256_unpacklo_epi16(rt, rt), rt1 = _mm256_unpackhi_epi16(rt, rt);
    Row16<Bpp>(y0, bt0, gt0, rt0, o0);
    Row16<Bpp>(y0 + 16, bt1, gt1, rt1, o0 + 16 * Bpp);
    if constexpr (Two) {
        Row16<Bpp>(y1, bt0, gt0, rt0, o1);
        Row16<Bpp>(y1 + 16, bt1, gt1, rt1, o1 + 16 * Bpp);
    }
}

#undef QX_AVX2

// Byte tables that interleave 64 blue, green and red bytes (and alpha) into
// Bpp-byte pixels, one 64-byte output vector at a time.
template <int Bpp>
struct InterleaveTables {
    uint8_t fromBlueGreen[Bpp][64];  // index into blue (0..63) and green (64..127)
    uint8_t fromRed[Bpp][64];
    uint64_t redMask[Bpp];
    uint64_t alphaMask[Bpp];
};

template <int Bpp>
constexpr InterleaveTables<Bpp> MakeInterleaveTables() {
    InterleaveTables<Bpp> t{};
    for (int k = 0; k < Bpp; ++k)
        for (int i = 0; i < 64; ++i) {
            const int j = 64 * k + i;
            const int pixel = j / Bpp, channel = j % Bpp;
            t.fromBlueGreen[k][i] = static_cast<uint8_t>(channel == 1 ? 64 + pixel : pixel);
            t.fromRed[k][i] = static_cast<uint8_t>(pixel);
            if (channel == 2) t.redMask[k] |= uint64_t{1} << i;
            if (channel == 3) t.alphaMask[k] |= uint64_t{1} << i;
        }
    return t;
}

template <int Bpp>
constexpr InterleaveTables<Bpp> kInterleave = MakeInterleaveTables<Bpp>();

#define QX_AVX512 gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline

// Streaming stores (out 64-byte aligned) write the frame without first reading
// it into the cache, where it would push out the decoder's reference pictures;
// the frame is read much later, by another thread, from memory anyway.
template <int Bpp, bool Stream>
[[QX_AVX512]] inline void Store64(__m512i b, __m512i g, __m512i r, uint8_t* out) {
    const InterleaveTables<Bpp>& t = kInterleave<Bpp>;
    for (int k = 0; k < Bpp; ++k) {
        __m512i o = _mm512_permutex2var_epi8(b, _mm512_loadu_si512(t.fromBlueGreen[k]), g);
        o = _mm512_mask_permutexvar_epi8(o, t.redMask[k], _mm512_loadu_si512(t.fromRed[k]), r);
        if constexpr (Bpp == 4) o = _mm512_mask_mov_epi8(o, t.alphaMask[k], _mm512_set1_epi8(-1));
        if constexpr (Stream) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 64 * k), o);
        else _mm512_storeu_si512(out + 64 * k, o);
    }
}

// Per 128-bit lane, the unpacks below hold pixels 0-7 (lo) and 8-15 (hi) of that
// lane's 16; packing lo with hi puts all 64 back in order.
template <int Bpp, bool Stream>
[[QX_AVX512]] inline void Row64(const uint8_t* y, __m512i btl, __m512i bth, __m512i gtl, __m512i gth, __m512i rtl,
                                __m512i rth, uint8_t* out) {
    const __m512i y8 = _mm512_loadu_si512(y);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i mul = _mm512_set1_epi16(kYMul);
    const __m512i ytl = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(y8, zero), mul), 1);
    const __m512i yth = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(y8, zero), mul), 1);
    const __m512i b = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_adds_epi16(ytl, btl), 6),
                                          _mm512_srai_epi16(_mm512_adds_epi16(yth, bth), 6));
    const __m512i g = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_adds_epi16(ytl, gtl), 6),
                                          _mm512_srai_epi16(_mm512_adds_epi16(yth, gth), 6));
    const __m512i r = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_adds_epi16(ytl, rtl), 6),
                                          _mm512_srai_epi16(_mm512_adds_epi16(yth, rth), 6));
    Store64<Bpp, Stream>(b, g, r, out);
}

// 64 pixels across one or two rows sharing 32 chroma samples. Reads exactly 64
// luma and 32 chroma bytes per row; writes exactly 64 * Bpp bytes per row.
template <int Bpp, bool Two, bool Stream = false>
[[QX_AVX512]] inline void Block64(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                  uint8_t* o0, uint8_t* o1) {
    // Lane L holds chroma samples 8L..8L+7, which cover that lane's 16 pixels.
    const __m512i c128 = _mm512_set1_epi16(128);
    const __m512i cu = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(u))), c128);
    const __m512i cv = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v))), c128);
    const __m512i bias = _mm512_set1_epi16(kBias);
    const __m512i bt = _mm512_add_epi16(_mm512_mullo_epi16(cu, _mm512_set1_epi16(kBU)), bias);
    const __m512i gt = _mm512_add_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(cu, _mm512_set1_epi16(kGU)), _mm512_mullo_epi16(cv, _mm512_set1_epi16(kGV))),
        bias);
    const __m512i rt = _mm512_add_epi16(_mm512_mullo_epi16(cv, _mm512_set1_epi16(kRV)), bias);
    const __m512i btl = _mm512_unpacklo_epi16(bt, bt), bth = _mm512_unpackhi_epi16(bt, bt);
    const __m512i gtl = _mm512_unpacklo_epi16(gt, gt), gth = _mm512_unpackhi_epi16(gt, gt);
    const __m512i rtl = _mm512_unpacklo_epi16(rt, rt), rth = _mm512_unpackhi_epi16(rt, rt);
    Row64<Bpp, Stream>(y0, btl, bth, gtl, gth, rtl, rth, o0);
    if constexpr (Two) Row64<Bpp, Stream>(y1, btl, bth, gtl, gth, rtl, rth, o1);
}

#undef QX_AVX512

template <int Bpp, bool Two>
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void RowsAvx512(const uint8_t* y0, const uint8_t* y1,
                                                               const uint8_t* u, const uint8_t* v, uint8_t* o0,
                                                               uint8_t* o1, int width) {
    int x = 0;
    // Every block lands on a 64-byte boundary when both row starts do.
    const bool aligned = ((reinterpret_cast<uintptr_t>(o0) | reinterpret_cast<uintptr_t>(o1)) & 63) == 0;
    if (aligned)
        for (; x + 64 <= width; x += 64)
            Block64<Bpp, Two, true>(y0 + x, y1 + x, u + x / 2, v + x / 2, o0 + x * Bpp, o1 + x * Bpp);
    else
        for (; x + 64 <= width; x += 64)
            Block64<Bpp, Two>(y0 + x, y1 + x, u + x / 2, v + x / 2, o0 + x * Bpp, o1 + x * Bpp);
    if (x < width) {
        const int n = width - x;
        alignas(64) uint8_t ty0[64] = {}, ty1[64] = {}, tu[32] = {}, tv[32] = {};
        alignas(64) uint8_t to0[64 * Bpp], to1[64 * Bpp];
        std::memcpy(ty0, y0 + x, static_cast<size_t>(n));
        if constexpr (Two) std::memcpy(ty1, y1 + x, static_cast<size_t>(n));
        std::memcpy(tu, u + x / 2, static_cast<size_t>(n + 1) / 2);
        std::memcpy(tv, v + x / 2, static_cast<size_t>(n + 1) / 2);
        Block64<Bpp, Two>(ty0, ty1, tu, tv, to0, to1);
        std::memcpy(o0 + x * Bpp, to0, static_cast<size_t>(n) * Bpp);
        if constexpr (Two) std::memcpy(o1 + x * Bpp, to1, static_cast<size_t>(n) * Bpp);
    }
}

// One row, or two sharing a chroma row. Blocks run in place while they keep
// clear of the row's end; the rest goes through small copies.
template <int Bpp, bool Two>
[[gnu::target("avx2")]] void RowsAvx2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                      uint8_t* o0, uint8_t* o1, int width) {
    constexpr int kSpare = Bpp == 3 ? 2 : 0;  // pixels that cover the 3-byte layout's spare bytes
    int x = 0;
    for (; x + 32 + kSpare <= width; x += 32)
        Block32<Bpp, Two>(y0 + x, y1 + x, u + x / 2, v + x / 2, o0 + x * Bpp, o1 + x * Bpp);
    while (x < width) {
        const int n = std::min(32, width - x);
        alignas(32) uint8_t ty0[32] = {}, ty1[32] = {}, tu[16] = {}, tv[16] = {};
        alignas(32) uint8_t to0[32 * Bpp + 16], to1[32 * Bpp + 16];
        std::memcpy(ty0, y0 + x, static_cast<size_t>(n));
        if constexpr (Two) std::memcpy(ty1, y1 + x, static_cast<size_t>(n));
        std::memcpy(tu, u + x / 2, static_cast<size_t>(n + 1) / 2);
        std::memcpy(tv, v + x / 2, static_cast<size_t>(n + 1) / 2);
        Block32<Bpp, Two>(ty0, ty1, tu, tv, to0, to1);
        std::memcpy(o0 + x * Bpp, to0, static_cast<size_t>(n) * Bpp);
        if constexpr (Two) std::memcpy(o1 + x * Bpp, to1, static_cast<size_t>(n) * Bpp);
        x += n;
    }
}

template <int Bpp, template <int, bool> class Rows>
void ConvertVector(const YuvPlanes& p, uint8_t* dst, int stridePixels) {
    const ptrdiff_t outStride = static_cast<ptrdiff_t>(stridePixels) * Bpp;
    for (int row = 0; row < p.height;) {
        const int ly = p.picY + row;
        const int cy = ly >> p.shiftY;
        const bool two = p.shiftY == 1 && row + 1 < p.height && ((ly + 1) >> 1) == cy;
        const uint8_t* y0 = p.data[0] + static_cast<ptrdiff_t>(ly) * p.stride[0] + p.picX;
        const uint8_t* u = p.data[1] + static_cast<ptrdiff_t>(cy) * p.stride[1] + (p.picX >> 1);
        const uint8_t* v = p.data[2] + static_cast<ptrdiff_t>(cy) * p.stride[2] + (p.picX >> 1);
        uint8_t* o0 = dst + row * outStride;
        if (two)
            Rows<Bpp, true>::Run(y0, y0 + p.stride[0], u, v, o0, o0 + outStride, p.width);
        else
            Rows<Bpp, false>::Run(y0, y0, u, v, o0, o0, p.width);
        row += two ? 2 : 1;
    }
    // Streamed stores are weakly ordered: they must be done before the frame is handed on.
    _mm_sfence();
}

template <int Bpp, bool Two>
struct Avx2Rows {
    static void Run(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* o0,
                    uint8_t* o1, int width) {
        RowsAvx2<Bpp, Two>(y0, y1, u, v, o0, o1, width);
    }
};

template <int Bpp, bool Two>
struct Avx512Rows {
    static void Run(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* o0,
                    uint8_t* o1, int width) {
        RowsAvx512<Bpp, Two>(y0, y1, u, v, o0, o1, width);
    }
};

#endif

template <int Bpp>
void Convert(const YuvPlanes& p, uint8_t* dst, int stridePixels, YuvKernel kernel) {
    if (kernel != YuvKernel::Scalar && YuvKernelSupported(kernel) && YuvVectorLayout(p)) {
#ifdef QX_YUV_X86
        if (kernel == YuvKernel::Avx512) ConvertVector<Bpp, Avx512Rows>(p, dst, stridePixels);
        else ConvertVector<Bpp, Avx2Rows>(p, dst, stridePixels);
        return;
#endif
    }
    ConvertScalar<Bpp>(p, dst, stridePixels);
}

} // namespace

bool YuvKernelSupported(YuvKernel kernel) {
    // Asked at run time rather than through an ifunc, whose resolver runs
    // before the sanitizer runtimes are up.
    switch (kernel) {
    case YuvKernel::Scalar: return true;
#ifdef QX_YUV_X86
    case YuvKernel::Avx2: {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }
    case YuvKernel::Avx512: {
        static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
        return has;
    }
#else
    case YuvKernel::Avx2:
    case YuvKernel::Avx512: return false;
#endif
    }
    return false;
}

YuvKernel BestYuvKernel() {
    if (YuvKernelSupported(YuvKernel::Avx512)) return YuvKernel::Avx512;
    if (YuvKernelSupported(YuvKernel::Avx2)) return YuvKernel::Avx2;
    return YuvKernel::Scalar;
}

bool YuvVectorLayout(const YuvPlanes& planes) { return planes.shiftX == 1 && (planes.picX & 1) == 0; }

void ConvertYuv(const YuvPlanes& planes, uint8_t* dst, int stridePixels, int bytesPerPixel, YuvKernel kernel) {
    if (planes.width <= 0 || planes.height <= 0) return;
    if (bytesPerPixel == 4) Convert<4>(planes, dst, stridePixels, kernel);
    else Convert<3>(planes, dst, stridePixels, kernel);
}

} // namespace qxplat
