// The span loops for AVX-512 (with its byte and word instructions): sixteen
// pixels per step. Only this unit is compiled for it, and it runs only where
// the processor reports both AVX512F and AVX512BW.

#include "platform/gfx/gfx_span.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

// GCC 12's AVX-512 header starts results from a self-initialised "undefined"
// vector, which its own uninitialised-use check then reports (GCC bug 105593).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")

#include "platform/gfx/gfx_span_simd.h"

namespace qxplat::gfxspan {
namespace {

// Unpacks and packs work within each 128-bit quarter, as with the narrower sets.
struct VAvx512 {
    using R = __m512i;
    static constexpr int kPixels = 16;
    static R Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, R v) { _mm512_storeu_si512(p, v); }
    // The first k < kPixels pixels, the others neither read nor written.
    static __mmask16 PartMask(int k) { return static_cast<__mmask16>((1u << k) - 1u); }
    static R LoadPart(const uint32_t* p, int k) { return _mm512_maskz_loadu_epi32(PartMask(k), p); }
    static void StorePart(uint32_t* p, R v, int k) { _mm512_mask_storeu_epi32(p, PartMask(k), v); }
    static R Set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static R Set16(uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
    static R Lo(R v) { return _mm512_unpacklo_epi8(v, _mm512_setzero_si512()); }
    static R Hi(R v) { return _mm512_unpackhi_epi8(v, _mm512_setzero_si512()); }
    static R Pack(R lo, R hi) { return _mm512_packus_epi16(lo, hi); }
    static R Add(R a, R b) { return _mm512_add_epi16(a, b); }
    static R Sub(R a, R b) { return _mm512_sub_epi16(a, b); }
    static R Mul(R a, R b) { return _mm512_mullo_epi16(a, b); }
    static R MulHi(R a, R b) { return _mm512_mulhi_epu16(a, b); }
    static R Shr8(R a) { return _mm512_srli_epi16(a, 8); }
    // Each channel times 256 plus 128: its byte unpacked over 0x80.
    static R LoR(R v) { return _mm512_unpacklo_epi8(_mm512_set1_epi8(static_cast<char>(0x80)), v); }
    static R HiR(R v) { return _mm512_unpackhi_epi8(_mm512_set1_epi8(static_cast<char>(0x80)), v); }
    // Each lane's high byte over 0x80, (v & 0xFF00) | 0x80 in one instruction.
    static R RoundHigh(R v) { return _mm512_ternarylogic_epi32(v, Set16(0xFF00), Set16(0x0080), 0xEA); }
    static R Alpha(R v) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, 0xFF), 0xFF); }
    // Alpha of widened pixels into their four lanes, one shuffle.
    static R AlphaWide(R v) {
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(_mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14,
                                                                           15, 14, 15)));
    }
    // Each pixel's alpha byte into the four 16-bit lanes of its widened channels.
    static R AlphaLo(R v) {
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(_mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1,
                                                                           7, -1, 7, -1)));
    }
    static R AlphaHi(R v) {
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(_mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15,
                                                                           -1, 15, -1, 15, -1)));
    }
    static R AddSat8(R a, R b) { return _mm512_adds_epu8(a, b); }
    static R Weights(const uint8_t* p) {
        R w = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    }
    static R Lo32(R w) { return _mm512_unpacklo_epi32(w, w); }
    static R Hi32(R w) { return _mm512_unpackhi_epi32(w, w); }
    // 32-bit lanes and a cross-lane permute, for stepping texel columns.
    static constexpr bool kPermute = true;
    static R Add32(R a, R b) { return _mm512_add_epi32(a, b); }
    static R Sub32(R a, R b) { return _mm512_sub_epi32(a, b); }
    static R Shr32(R a, int n) { return _mm512_srli_epi32(a, static_cast<unsigned>(n)); }
    static R And(R a, R b) { return _mm512_and_si512(a, b); }
    static R WeightsOf(R w) { return _mm512_or_si512(w, _mm512_slli_epi32(w, 16)); }
    static R Permute(R table, R index) { return _mm512_permutexvar_epi32(index, table); }
    // Gathers of texels at 32-bit indices; the partial one reads only the first k < kPixels lanes.
    static constexpr bool kGather = true;
    static R Mul32(R a, R b) { return _mm512_mullo_epi32(a, b); }
    static R Gather(const uint32_t* base, R index) { return _mm512_i32gather_epi32(index, base, 4); }
    static R GatherPart(const uint32_t* base, R index, int k) {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), PartMask(k), index, base, 4);
    }
    // Texels index and index + 1 of the first k pixels (all from kPixels on), as two
    // vectors in pixel order: eight 64-bit reads per gather instead of sixteen 32-bit ones.
    static void GatherPairs(const uint32_t* base, R index, int k, R& first, R& second) {
        const __m256i lowIndex = _mm512_castsi512_si256(index), highIndex = _mm512_extracti64x4_epi64(index, 1);
        __m512i lo, hi;
        if (k >= kPixels) {
            lo = _mm512_i32gather_epi64(lowIndex, base, 4);
            hi = _mm512_i32gather_epi64(highIndex, base, 4);
        } else {
            const auto lowMask = static_cast<__mmask8>(k >= 8 ? 0xFF : (1u << k) - 1u);
            const auto highMask = static_cast<__mmask8>(k > 8 ? (1u << (k - 8)) - 1u : 0u);
            lo = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), lowMask, lowIndex, base, 4);
            hi = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), highMask, highIndex, base, 4);
        }
        const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        first = _mm512_permutex2var_epi32(lo, evens, hi);
        second = _mm512_permutex2var_epi32(lo, odds, hi);
    }
};

} // namespace
} // namespace qxplat::gfxspan

#pragma GCC pop_options

namespace qxplat::gfxspan {
// Plain code: it runs before anyone has asked the processor what it has.
const SpanKernels* Avx512Kernels() { return &kVectorKernels<VAvx512>; }
} // namespace qxplat::gfxspan

#else

namespace qxplat::gfxspan {
const SpanKernels* Avx512Kernels() { return nullptr; }
} // namespace qxplat::gfxspan

#endif
