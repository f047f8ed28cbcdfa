// The span loops for AVX2: eight pixels per step. Only this unit is compiled
// for AVX2, and it runs only where the processor reports it.

#include "platform/gfx/gfx_span.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#pragma GCC push_options
#pragma GCC target("avx2")

#include "platform/gfx/gfx_span_simd.h"

namespace qxplat::gfxspan {
namespace {

// Unpacks and packs work within each 128-bit half, so a vector's Lo holds
// pixels 0, 1, 4, 5 and its Hi pixels 2, 3, 6, 7; Pack restores the order.
struct VAvx2 {
    using R = __m256i;
    static constexpr int kPixels = 8;
    static R Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // The first k < kPixels pixels, the others neither read nor written.
    static R PartMask(int k) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static R LoadPart(const uint32_t* p, int k) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), PartMask(k));
    }
    static void StorePart(uint32_t* p, R v, int k) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), PartMask(k), v);
    }
    static R Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static R Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static R Lo(R v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static R Hi(R v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static R Pack(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
    static R Add(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R Mul(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R MulHi(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    static R Shr8(R a) { return _mm256_srli_epi16(a, 8); }
    // Each channel times 256 plus 128: its byte unpacked over 0x80.
    static R LoR(R v) { return _mm256_unpacklo_epi8(_mm256_set1_epi8(static_cast<char>(0x80)), v); }
    static R HiR(R v) { return _mm256_unpackhi_epi8(_mm256_set1_epi8(static_cast<char>(0x80)), v); }
    // Each lane's high byte over 0x80.
    static R RoundHigh(R v) { return _mm256_or_si256(_mm256_and_si256(v, Set16(0xFF00)), Set16(0x0080)); }
    static R Alpha(R v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
    // Alpha of widened pixels into their four lanes, one shuffle.
    static R AlphaWide(R v) {
        return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(_mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14,
                                                                                 15, 14, 15, 14, 15)));
    }
    // Each pixel's alpha byte into the four 16-bit lanes of its widened channels.
    static R AlphaLo(R v) {
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3,
                                                       -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
    }
    static R AlphaHi(R v) {
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,
                                                       11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
    }
    static R AddSat8(R a, R b) { return _mm256_adds_epu8(a, b); }
    static R Weights(const uint8_t* p) {
        R w = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    }
    static R Lo32(R w) { return _mm256_unpacklo_epi32(w, w); }
    static R Hi32(R w) { return _mm256_unpackhi_epi32(w, w); }
    // 32-bit lanes and a cross-lane permute, for stepping texel columns.
    static constexpr bool kPermute = true;
    static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
    static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    static R Shr32(R a, int n) { return _mm256_srli_epi32(a, n); }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R WeightsOf(R w) { return _mm256_or_si256(w, _mm256_slli_epi32(w, 16)); }
    static R Permute(R table, R index) { return _mm256_permutevar8x32_epi32(table, index); }
    // Gathers of texels at 32-bit indices; the partial one reads only the first k < kPixels lanes.
    static constexpr bool kGather = true;
    static R Mul32(R a, R b) { return _mm256_mullo_epi32(a, b); }
    static R Gather(const uint32_t* base, R index) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    }
    static R GatherPart(const uint32_t* base, R index, int k) {
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(base), index,
                                           PartMask(k), 4);
    }
    // Texels index and index + 1 of the first k pixels (all from kPixels on), as two
    // vectors in pixel order: four 64-bit reads per gather instead of eight 32-bit ones.
    static void GatherPairs(const uint32_t* base, R index, int k, R& first, R& second) {
        const auto* b = reinterpret_cast<const long long*>(base);
        const __m128i lowIndex = _mm256_castsi256_si128(index), highIndex = _mm256_extracti128_si256(index, 1);
        __m256i lo, hi;
        if (k >= kPixels) {
            lo = _mm256_i32gather_epi64(b, lowIndex, 4);
            hi = _mm256_i32gather_epi64(b, highIndex, 4);
        } else {
            const __m256i lane = _mm256_setr_epi64x(0, 1, 2, 3);
            const __m256i lowMask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(k), lane);
            const __m256i highMask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(k - 4), lane);
            lo = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), b, lowIndex, lowMask, 4);
            hi = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), b, highIndex, highMask, 4);
        }
        // [a0 b0 a1 b1 | a2 b2 a3 b3] -> [a0 a1 a2 a3 | b0 b1 b2 b3], then the halves joined.
        const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        lo = _mm256_permutevar8x32_epi32(lo, split);
        hi = _mm256_permutevar8x32_epi32(hi, split);
        first = _mm256_permute2x128_si256(lo, hi, 0x20);
        second = _mm256_permute2x128_si256(lo, hi, 0x31);
    }
};

} // namespace
} // namespace qxplat::gfxspan

#pragma GCC pop_options

namespace qxplat::gfxspan {
// Plain code: it runs before anyone has asked the processor what it has.
const SpanKernels* Avx2Kernels() { return &kVectorKernels<VAvx2>; }
} // namespace qxplat::gfxspan

#else

namespace qxplat::gfxspan {
const SpanKernels* Avx2Kernels() { return nullptr; }
} // namespace qxplat::gfxspan

#endif
