// The span loops for SSE2, the x86-64 baseline: four pixels per step.

#include "platform/gfx/gfx_span.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gfx/gfx_span_simd.h"

namespace qxplat::gfxspan {
namespace {

// Vector traits for the shared kernels. One register holds four 32-bit pixels; Lo and Hi widen the
// low or high two pixels to 16-bit lanes, one channel per lane.
struct VSse2 {
    using R = __m128i;
    static constexpr int kPixels = 4;
    static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // The first k < kPixels pixels; the rest of the vector is zero.
    static R LoadPart(const uint32_t* p, int k) {
        // Zeroed so lanes past k stay zero. Copying only k pixels never reads past the span.
        uint32_t b[kPixels] = {};
        std::memcpy(b, p, static_cast<size_t>(k) * sizeof(uint32_t));
        return Load(b);
    }
    static void StorePart(uint32_t* p, R v, int k) {
        // Storing the whole vector to scratch first means only k pixels at p get written.
        uint32_t b[kPixels];
        Store(b, v);
        std::memcpy(p, b, static_cast<size_t>(k) * sizeof(uint32_t));
    }
    static R Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static R Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static R Lo(R v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static R Hi(R v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static R Pack(R lo, R hi) { return _mm_packus_epi16(lo, hi); }
    static R Add(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub(R a, R b) { return _mm_sub_epi16(a, b); }
    static R Mul(R a, R b) { return _mm_mullo_epi16(a, b); }
    // High half of each unsigned 16-bit product, i.e. (a*b)>>16.
    static R MulHi(R a, R b) { return _mm_mulhi_epu16(a, b); }
    static R Shr8(R a) { return _mm_srli_epi16(a, 8); }
    // Each channel times 256 plus 128: its byte unpacked over 0x80.
    static R LoR(R v) { return _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(0x80)), v); }
    static R HiR(R v) { return _mm_unpackhi_epi8(_mm_set1_epi8(static_cast<char>(0x80)), v); }
    // Each lane's high byte over 0x80.
    static R RoundHigh(R v) { return _mm_or_si128(_mm_and_si128(v, Set16(0xFF00)), Set16(0x0080)); }
    // 0xFF copies lane 3 of each four-lane group across it, so each widened pixel's top byte
    // (alpha in little-endian ARGB) fills its lanes.
    static R Alpha(R v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
    static R AlphaWide(R v) { return Alpha(v); }
    static R AlphaLo(R v) { return Alpha(Lo(v)); }
    static R AlphaHi(R v) { return Alpha(Hi(v)); }
    static R AddSat8(R a, R b) { return _mm_adds_epu8(a, b); }
    static R Weights(const uint8_t* p) {
        int32_t bytes;
        std::memcpy(&bytes, p, sizeof(bytes));
        // Four weights are widened and doubled: w0 w0 w1 w1 w2 w2 w3 w3. Lo32 then spreads w0 and
        // w1 over the two pixels Lo widens, and Hi32 does w2 and w3 for Hi.
        R w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128());
        return _mm_unpacklo_epi16(w, w);
    }
    static R Lo32(R w) { return _mm_unpacklo_epi32(w, w); }
    static R Hi32(R w) { return _mm_unpackhi_epi32(w, w); }
    static constexpr bool kPermute = false;  // no cross-lane permute before SSSE3 / AVX2
    static constexpr bool kGather = false;   // nor gathers
};

} // namespace

const SpanKernels* Sse2Kernels() { return &kVectorKernels<VSse2>; }

} // namespace qxplat::gfxspan

#else

namespace qxplat::gfxspan {
// Without x86-64 and a GNU-compatible compiler there is no SSE2 table.
const SpanKernels* Sse2Kernels() { return nullptr; }
} // namespace qxplat::gfxspan

#endif
