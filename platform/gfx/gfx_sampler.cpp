#include "platform/gfx/gfx_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/gfx_span.h"

namespace qxplat {

namespace {

// 32.32 offsets: a point sample rounds to the nearest texel, a bilinear one to
// the nearest 1/256 texel.
constexpr int64_t kPointRound = int64_t(1) << 31;
constexpr int64_t kWeightRound = int64_t(1) << 23;

// Turns texel indices i into the pair (i, i + 1), both reduced by the address mode;
// the mode is chosen once per run, and in-range runs need no reduction.
QX_GFX_HOT void AddressRow(int32_t* first, int32_t* second, int n, int size, DWORD mode) {
    int32_t lo = first[0], hi = first[0];
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, first[i]);
        hi = std::max(hi, first[i]);
    }
    if (lo >= 0 && hi + 1 < size) {
        for (int i = 0; i < n; ++i) second[i] = first[i] + 1;
        return;
    }
    bool pow2 = (size & (size - 1)) == 0;
    if (mode == D3DTADDRESS_CLAMP) {
        for (int i = 0; i < n; ++i) {
            second[i] = std::clamp(first[i] + 1, 0, size - 1);
            first[i] = std::clamp(first[i], 0, size - 1);
        }
    } else if (mode == D3DTADDRESS_MIRROR && pow2) {
        int32_t period = 2 * size - 1;
        for (int i = 0; i < n; ++i) {
            int32_t a = first[i] & period, b = (first[i] + 1) & period;
            first[i] = a < size ? a : period - a;
            second[i] = b < size ? b : period - b;
        }
    } else if (mode != D3DTADDRESS_MIRROR && pow2) {
        for (int i = 0; i < n; ++i) {
            second[i] = (first[i] + 1) & (size - 1);
            first[i] &= size - 1;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            second[i] = GfxAddress(first[i] + 1, size, mode);
            first[i] = GfxAddress(first[i], size, mode);
        }
    }
}

// The end (exclusive, at most n) of the pixels from i on whose column
// (a + j * du) >> 32 stays within lo..hi; pixel i is inside.
int RunEnd(int64_t a, int64_t du, int i, int n, int64_t lo, int64_t hi) {
    auto inside = [&](int j) {
        int64_t col = (a + du * j) >> 32;
        return col >= lo && col <= hi;
    };
    int64_t end = n;
    if (du > 0) end = -GfxFloorDiv(a - ((hi + 1) << 32), du);                  // ceil(((hi + 1) << 32 - a) / du)
    else if (du < 0) end = GfxFloorDiv(a - (lo << 32), -du) + 1;
    int e = static_cast<int>(std::clamp<int64_t>(end, i + 1, n));
    // The division settles it; these steps only guard its rounding.
    while (e > i + 1 && !inside(e - 1)) --e;
    while (e < n && inside(e)) ++e;
    return e;
}

// Narrows begin .. end (exclusive) to the pixels i whose column (a + i * d) >> 32
// lies within lo..hi; the column moves one way along a run, so they are one stretch.
// A run with both ends inside needs no more; otherwise its ends are estimated
// in floating point and settled by the exact test.
void KeepInside(int64_t a, int64_t d, int64_t lo, int64_t hi, int& begin, int& end) {
    // lo * 2^32 <= a + i * d < (hi + 1) * 2^32; every term within 2^61 for i within a chunk.
    const int64_t low = lo * (int64_t(1) << 32), high = (hi + 1) * (int64_t(1) << 32);
    auto inside = [&](int i) {
        const int64_t p = a + d * i;
        return p >= low && p < high;
    };
    int first = begin, last = end;
    if (begin >= end || (inside(begin) && inside(end - 1))) return;  // both ends inside: all of it
    if (d == 0) {
        last = first;
    } else {
        // The real bounds t0, t1 of i: inside from ceil(t0) up to before ceil(t1) when d > 0,
        // after floor(t1) up to floor(t0) when d < 0.
        const double t0 = static_cast<double>(low - a) / static_cast<double>(d);
        const double t1 = static_cast<double>(high - a) / static_cast<double>(d);
        auto clampTo = [](double t, int from, int to) {
            return static_cast<int>(std::clamp(t, static_cast<double>(from), static_cast<double>(to)));
        };
        first = clampTo(d > 0 ? std::ceil(t0) : std::floor(t1) + 1, begin, end);
        last = clampTo(d > 0 ? std::ceil(t1) : std::floor(t0) + 1, first, end);
        if (first > begin && inside(first - 1)) --first;
        if (first < last && !inside(first)) ++first;
        if (last < end && inside(last)) ++last;
        if (last > first && !inside(last - 1)) --last;
        // Both ends inside means all between are; should rounding ever have misled
        // the estimates further, the general sampler takes the run (the same pixels).
        if (first < last && !(inside(first) && inside(last - 1))) last = first;
    }
    begin = first;
    end = std::max(first, last);
}

void GatherRow(const GfxStageSetup& t, const int64_t* U, const int64_t* V, int n, uint32_t* out);

// The few pixels at the ends of a turned run (most rows of a small sprite have
// one or two) one by one, as the gather takes them, without its set-up per row.
void GatherEdge(const GfxStageSetup& t, const int64_t* U, const int64_t* V, int n, uint32_t* out) {
    if (n > 4 || !t.bilinear) {
        GatherRow(t, U, V, n, out);
        return;
    }
    const uint32_t* tex = t.img->Argb();
    for (int i = 0; i < n; ++i) {
        const int64_t qx = (U[i] + kWeightRound) >> 24, qy = (V[i] + kWeightRound) >> 24;
        const int32_t x0 = static_cast<int32_t>(qx >> 8), y0 = static_cast<int32_t>(qy >> 8);
        const int32_t xa = GfxAddress(x0, t.w, t.addrU), xb = GfxAddress(x0 + 1, t.w, t.addrU);
        const uint32_t* r0 = tex + static_cast<size_t>(GfxAddress(y0, t.h, t.addrV)) * t.w;
        const uint32_t* r1 = tex + static_cast<size_t>(GfxAddress(y0 + 1, t.h, t.addrV)) * t.w;
        out[i] = GfxBilerp(r0[xa], r0[xb], r1[xa], r1[xb], static_cast<uint32_t>(qx & 255),
                           static_cast<uint32_t>(qy & 255));
    }
}

} // namespace

int32_t GfxAddress(int32_t i, int size, DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_CLAMP: return std::clamp(i, 0, size - 1);
    case D3DTADDRESS_MIRROR: {
        int32_t p = 2 * size;
        int32_t m = i % p;
        if (m < 0) m += p;
        return m < size ? m : p - 1 - m;
    }
    default: {
        int32_t m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}

void GfxChooseLevel(GfxStageSetup& t, GfxTexture* tex, const GfxSamplerConfig& smp, double dudx, double dvdx,
                    double dudy, double dvdy) {
    t.addrU = smp.addressU;
    t.addrV = smp.addressV;
    if (!tex || !tex->IsValid()) {
        t.img = nullptr;
        return;
    }
    const GfxImage& l0 = tex->Level(0);
    double sx = std::hypot(dudx * l0.width, dvdx * l0.height);
    double sy = std::hypot(dudy * l0.width, dvdy * l0.height);
    double rho = std::max(sx, sy);
    UINT level = 0;
    DWORD filter = smp.magFilter;
    if (rho > 1.0) {
        filter = smp.minFilter;
        if (smp.mipFilter != D3DTEXF_NONE && tex->GetLevelCount() > 1) {
            double l = std::floor(std::log2(rho) + 0.5);
            level = static_cast<UINT>(std::clamp(l, 0.0, static_cast<double>(tex->GetLevelCount() - 1)));
        }
    }
    t.img = &tex->Level(level);
    t.w = static_cast<int>(t.img->width);
    t.h = static_cast<int>(t.img->height);
    t.bilinear = filter >= D3DTEXF_LINEAR;
}

namespace {

// Runs across the texture's edge spanning at most this many columns are sampled
// from a copy of those columns.
constexpr int kEdgeRunColumns = 64;

// Walks n pixels whose texel row is the same for all of them, u starting at u0
// and stepping du in 32.32 fixed point: runs whose columns (and right neighbours)
// stay inside one copy of the texture go to run(i, end, r0, r1, base, fy) with
// base relative to the copy's first texel, as the stepping loops take it; a pixel
// across an edge goes to edge(i, texel), its sample taken by the address mode.
template <class Edge, class Run>
QX_GFX_INLINE void WalkAlongRow(const GfxStageSetup& t, int64_t u0, int64_t du, int64_t v0, int n, Edge edge, Run run) {
    const uint32_t* tex = t.img->Argb();
    const uint32_t *r0, *r1;
    uint32_t fy = 0;
    if (t.bilinear) {
        int64_t qy = (v0 + kWeightRound) >> 24;
        int32_t y0 = static_cast<int32_t>(qy >> 8);
        fy = static_cast<uint32_t>(qy & 255);
        r0 = tex + static_cast<size_t>(GfxAddress(y0, t.h, t.addrV)) * t.w;
        r1 = tex + static_cast<size_t>(GfxAddress(y0 + 1, t.h, t.addrV)) * t.w;
    } else {
        r0 = r1 = tex + static_cast<size_t>(GfxAddress(static_cast<int32_t>((v0 + kPointRound) >> 32), t.h, t.addrV)) * t.w;
    }
    // Column of pixel j: (a + j * du) >> 32, for either filter (a bilinear sample's
    // left column is its 1/256 position divided by 256).
    const int64_t a = u0 + (t.bilinear ? kWeightRound : kPointRound);
    // Wrapping repeats the copies, the other modes have one.
    const int64_t last = t.bilinear ? t.w - 2 : t.w - 1;
    const bool wrap = t.addrU != D3DTADDRESS_CLAMP && t.addrU != D3DTADDRESS_MIRROR;
    if (n > 0) {
        // The columns (and right neighbours) the run reads: the column moves one way.
        const int64_t c0 = a >> 32, c1 = (a + du * (n - 1)) >> 32;
        const int64_t first = std::min(c0, c1), end = std::max(c0, c1) + (t.bilinear ? 2 : 1);
        // The first column of its copy (rounded down to a multiple of a power-of-two width by a mask).
        const bool pow2 = (t.w & (t.w - 1)) == 0;
        const int64_t lo = !wrap ? 0 : pow2 ? first & ~int64_t(t.w - 1) : GfxFloorDiv(first, t.w) * t.w;
        if (first >= lo && end <= lo + t.w) {
            // All inside one copy of the texture: one run, its end known.
            run(0, n, r0, r1, a - lo * (int64_t(1) << 32), fy);
            return;
        }
        // A short run across the texture's edge (a small sprite's rows mostly are, at
        // both ends): its few columns are copied out, those off the texture by the
        // address mode, and the whole run is one stepped run with no pixel taken alone.
        if (end - first <= kEdgeRunColumns) {
            uint32_t p0[kEdgeRunColumns], p1[kEdgeRunColumns];
            const int count = static_cast<int>(end - first);
            int32_t m = static_cast<int32_t>(first - lo);  // wrapping: the column within its copy
            for (int k = 0; k < count; ++k) {
                const int64_t x = first + k;
                int32_t at;
                if (wrap) {
                    at = m;
                    if (++m == t.w) m = 0;
                } else {
                    at = static_cast<int32_t>(x);
                    if (x < 0 || x >= t.w) at = GfxAddress(at, t.w, t.addrU);
                }
                p0[k] = r0[at];
                p1[k] = r1[at];
            }
            run(0, n, p0, p1, a - first * (int64_t(1) << 32), fy);
            return;
        }
    }
    int i = 0;
    while (i < n) {
        int64_t col = (a + du * i) >> 32;
        int64_t lo = wrap ? GfxFloorDiv(col, t.w) * t.w : 0;
        if (col < lo || col > lo + last) {
            // Off the texture or across its edge: this pixel by the address mode.
            int64_t u = u0 + du * i;
            uint32_t texel;
            if (t.bilinear) {
                int64_t q = (u + kWeightRound) >> 24;
                int32_t x0 = static_cast<int32_t>(q >> 8);
                int32_t xa = GfxAddress(x0, t.w, t.addrU), xb = GfxAddress(x0 + 1, t.w, t.addrU);
                texel = GfxBilerp(r0[xa], r0[xb], r1[xa], r1[xb], static_cast<uint32_t>(q & 255), fy);
            } else {
                texel = r0[GfxAddress(static_cast<int32_t>(col), t.w, t.addrU)];
            }
            edge(i, texel);
            ++i;
            continue;
        }
        int end = RunEnd(a, du, i, n, lo, lo + last);
        run(i, end, r0, r1, a + du * i - (lo << 32), fy);
        i = end;
    }
}

} // namespace

QX_GFX_HOT void GfxSampleAlongRow(const GfxStageSetup& t, int64_t u0, int64_t du, int64_t v0, int n,
                                  uint32_t* out) {
    WalkAlongRow(
        t, u0, du, v0, n, [out](int i, uint32_t texel) { out[i] = texel; },
        [&](int i, int end, const uint32_t* r0, const uint32_t* r1, int64_t base, uint32_t fy) {
            if (t.bilinear) gfxspan::ScaledBilinearRow(out + i, r0, r1, base, du, fy, end - i);
            else gfxspan::ScaledPointRow(out + i, r0, base, du, end - i);
        });
}

QX_GFX_HOT void GfxBlendAlongRow(const GfxStageSetup& t, int64_t u0, int64_t du, int64_t v0, int n, uint32_t* dst,
                                 uint32_t color, int mode) {
    WalkAlongRow(
        t, u0, du, v0, n, [&](int i, uint32_t texel) { dst[i] = gfxspan::TexturedPixel(texel, dst[i], color, mode); },
        [&](int i, int end, const uint32_t* r0, const uint32_t* r1, int64_t base, uint32_t fy) {
            gfxspan::ScaledTexturedRow(dst + i, r0, r1, base, du, fy, t.bilinear, end - i, color, mode);
        });
}

QX_GFX_HOT const uint32_t* GfxSampleRow(const GfxStageSetup& t, bool persp, const GfxPlane& rhw, int x, int y,
                                        int n, uint32_t* out, float* uo, float* vo) {
    int64_t U[kGfxChunk], V[kGfxChunk];
    int64_t u0 = 0, du = 0, v0 = 0, dv = 0;
    if (!persp) {
        u0 = GfxToFix32(t.tu.At(x, y));
        du = GfxToFix32(t.tu.a);
        v0 = GfxToFix32(t.tv.At(x, y));
        dv = GfxToFix32(t.tv.a);
    }
    if (persp || uo) {
        for (int i = 0; i < n; ++i) {
            double w = persp ? 1.0 / rhw.At(x + i, y) : 1.0;
            double u = t.u.At(x + i, y) * w, v = t.v.At(x + i, y) * w;
            if (uo) {
                uo[i] = static_cast<float>(u);
                vo[i] = static_cast<float>(v);
            }
            if (persp) {
                U[i] = GfxToFix32(u * t.w - 0.5);
                V[i] = GfxToFix32(v * t.h - 0.5);
            }
        }
    }
    if (!t.img) {
        gfxspan::SolidRow(out, n, 0xFFFFFFFFu, gfxspan::kOpaque);
        return out;
    }
    const uint32_t* tex = t.img->Argb();
    if (!persp && du == (int64_t(1) << 32) && dv == 0) {
        // One texel per pixel along one texture row: where the run stays inside the
        // texture the texels are neighbours in memory and need no address mode.
        if (!t.bilinear) {
            int64_t ix = (u0 + kPointRound) >> 32, iy = (v0 + kPointRound) >> 32;
            if (ix >= 0 && ix + n <= t.w && iy >= 0 && iy < t.h) {
                return tex + static_cast<size_t>(iy) * t.w + ix;
            }
        } else {
            int64_t qx = (u0 + kWeightRound) >> 24, qy = (v0 + kWeightRound) >> 24;
            int64_t ix = qx >> 8, iy = qy >> 8;
            uint32_t fx = static_cast<uint32_t>(qx & 255), fy = static_cast<uint32_t>(qy & 255);
            if (ix >= 0 && ix + n - 1 + (fx ? 1 : 0) < t.w && iy >= 0 && iy + (fy ? 1 : 0) < t.h) {
                // A texel of zero weight is never read: its neighbour stands in for it.
                const uint32_t* r0 = tex + static_cast<size_t>(iy) * t.w + ix;
                if (fx == 0 && fy == 0) return r0;  // a zero weight keeps its first input exactly
                const uint32_t* r1 = fy ? r0 + t.w : r0;
                int step = fx ? 1 : 0;
                gfxspan::BilinearConstRow(out, r0, r0 + step, r1, r1 + step, fx, fy, n);
                return out;
            }
        }
    }
    if (t.stepAlongRow && !persp && dv == 0) {
        // Any scale along one texture row (axis-aligned pictures): stepped, not gathered.
        GfxSampleAlongRow(t, u0, du, v0, n, out);
        return out;
    }
    if (!persp) {
        // A turned picture: the pixels whose texels (and, filtered, their right and
        // lower neighbours) lie inside the texture are sampled a vector at a time
        // without an address mode; only the rest go through the gather below.
        int begin = n, end = n;  // the pixels sampled that way
        if (t.stepAlongRow && static_cast<int64_t>(t.w) * t.h < (int64_t(1) << 31)) {
            const int64_t round = t.bilinear ? kWeightRound : kPointRound, inner = t.bilinear ? 1 : 0;
            begin = 0;
            KeepInside(u0 + round, du, 0, t.w - 1 - inner, begin, end);
            KeepInside(v0 + round, dv, 0, t.h - 1 - inner, begin, end);
            if (begin < end) {
                gfxspan::AffineRow(out + begin, tex, t.w, u0 + round + du * begin, du, v0 + round + dv * begin, dv,
                                   t.bilinear, end - begin);
            } else {
                begin = end = n;
            }
        }
        for (int i = 0; i < begin; ++i) {
            U[i] = u0 + du * i;
            V[i] = v0 + dv * i;
        }
        for (int i = end; i < n; ++i) {
            U[i] = u0 + du * i;
            V[i] = v0 + dv * i;
        }
        if (begin > 0) GatherEdge(t, U, V, begin, out);
        if (end < n) GatherEdge(t, U + end, V + end, n - end, out + end);
        return out;
    }
    GatherRow(t, U, V, n, out);
    return out;
}

namespace {

// Samples n texels at 32.32 texel coordinates (minus one half) U, V.
QX_GFX_HOT void GatherRow(const GfxStageSetup& t, const int64_t* U, const int64_t* V, int n, uint32_t* out) {
    const uint32_t* tex = t.img->Argb();
    if (!t.bilinear) {
        for (int i = 0; i < n; ++i) {
            int32_t ix = static_cast<int32_t>((U[i] + kPointRound) >> 32);
            int32_t iy = static_cast<int32_t>((V[i] + kPointRound) >> 32);
            ix = GfxAddress(ix, t.w, t.addrU);
            iy = GfxAddress(iy, t.h, t.addrV);
            out[i] = tex[static_cast<size_t>(iy) * t.w + ix];
        }
        return;
    }
    int32_t x0[kGfxChunk], x1[kGfxChunk], y0[kGfxChunk], y1[kGfxChunk];
    uint8_t fx[kGfxChunk], fy[kGfxChunk];
    // Coordinates are within +-2^52 in 32.32 fixed point; a bias makes them positive so the
    // rounding shift is a plain (vectorisable) one: q = round(U / 2^24), floor q / 256 per axis.
    constexpr uint64_t kBias = uint64_t(1) << 62;
    for (int i = 0; i < n; ++i) {
        uint64_t qx = (static_cast<uint64_t>(U[i]) + kBias + kWeightRound) >> 24;
        uint64_t qy = (static_cast<uint64_t>(V[i]) + kBias + kWeightRound) >> 24;
        x0[i] = static_cast<int32_t>(static_cast<int64_t>(qx >> 8) - (int64_t(1) << 30));
        y0[i] = static_cast<int32_t>(static_cast<int64_t>(qy >> 8) - (int64_t(1) << 30));
        fx[i] = static_cast<uint8_t>(qx & 255);
        fy[i] = static_cast<uint8_t>(qy & 255);
    }
    AddressRow(x0, x1, n, t.w, t.addrU);
    AddressRow(y0, y1, n, t.h, t.addrV);
    uint32_t c00[kGfxChunk], c10[kGfxChunk], c01[kGfxChunk], c11[kGfxChunk];
    for (int i = 0; i < n; ++i) {
        const uint32_t* r0 = tex + static_cast<size_t>(y0[i]) * t.w;
        const uint32_t* r1 = tex + static_cast<size_t>(y1[i]) * t.w;
        c00[i] = r0[x0[i]];
        c10[i] = r0[x1[i]];
        c01[i] = r1[x0[i]];
        c11[i] = r1[x1[i]];
    }
    gfxspan::BilinearRow(out, c00, c10, c01, c11, fx, fy, n);
}

} // namespace

GfxTexelSampler GfxMakeTexelSampler(const GfxTexture* texture, bool bilinear, DWORD addressU, DWORD addressV) {
    GfxTexelSampler s;
    s.stage.addrU = addressU;
    s.stage.addrV = addressV;
    s.stage.bilinear = bilinear;
    if (texture && texture->IsValid()) {
        s.stage.img = &texture->Level(0);
        s.stage.w = static_cast<int>(s.stage.img->width);
        s.stage.h = static_cast<int>(s.stage.img->height);
    }
    return s;
}

void GfxSampleTexels(const GfxTexelSampler& s, const float* u, const float* v, int n, uint32_t* out) {
    const GfxStageSetup& t = s.stage;
    if (!t.img) {
        gfxspan::SolidRow(out, n, 0xFFFFFFFFu, gfxspan::kOpaque);
        return;
    }
    int64_t U[kGfxChunk], V[kGfxChunk];
    while (n > 0) {
        const int m = std::min(n, kGfxChunk);
        for (int i = 0; i < m; ++i) {
            U[i] = GfxToFix32(static_cast<double>(u[i]) * t.w - 0.5);
            V[i] = GfxToFix32(static_cast<double>(v[i]) * t.h - 0.5);
        }
        GatherRow(t, U, V, m, out);
        u += m;
        v += m;
        out += m;
        n -= m;
    }
}

uint32_t GfxSampleTexel(const GfxTexelSampler& s, float u, float v) {
    uint32_t out = 0;
    GfxSampleTexels(s, &u, &v, 1, &out);
    return out;
}

} // namespace qxplat
