#include "platform/gfx/gfx_raster.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/gfx_hot.h"
#include "platform/gfx/gfx_sampler.h"
#include "platform/gfx/gfx_span.h"

namespace qxplat {

namespace {

constexpr int kSub = 256;  // sub-pixel steps per pixel

struct Setup {
    const GfxDrawState* st = nullptr;
    const GfxTarget* tg = nullptr;
    bool persp = false;
    GfxPlane z, rhw;
    bool flat = false;
    uint32_t flatColor = 0;
    GfxPlane col[4];  // a, r, g, b (times rhw in perspective)
    GfxStageSetup stage[kStageCount];
    int fastBlend = -1;   // gfxspan::FastBlend when a fast path may run
    bool fastTextured = false;
    bool fastSolid = false;
    uint32_t fastColor = 0;
    bool fastDepth = false;  // a fast path under a depth test at one constant depth
    float fastZ = 0;
};

// Screen positions beyond this many pixels are not drawn (only pre-transformed
// vertices, which the clipper does not cut, can get there).
constexpr double kMaxScreen = 1 << 22;
inline bool OnScreenRange(float x, float y) {
    return std::fabs(static_cast<double>(x)) < kMaxScreen && std::fabs(static_cast<double>(y)) < kMaxScreen;
}

inline bool Compare(DWORD func, float a, float b) {
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true;
    }
}

inline uint32_t PackColor(double a, double r, double g, double b) {
    auto ch = [](double v) {
        if (!(v > 0.0)) return 0u;  // NaN included
        return v >= 255.0 ? 255u : static_cast<uint32_t>(GfxRoundToInt(v));
    };
    return ch(a) << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
}

bool StageReadsTexture(const GfxStageConfig& s) {
    auto tex = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return tex(s.colorArg1) || tex(s.colorArg2) ||
           (s.alphaOp != D3DTOP_DISABLE && (tex(s.alphaArg1) || tex(s.alphaArg2)));
}

int ActiveStages(const GfxDrawState& st) {
    int n = 0;
    while (n < static_cast<int>(kStageCount) && st.stage[n].colorOp != D3DTOP_DISABLE) ++n;
    return n;
}

// ---- per-run shading ----

// The argument of a stage as a row: the source row itself where no modifier
// applies, else a copy in scratch.
const uint32_t* ArgRow(uint32_t* scratch, DWORD arg, int n, const uint32_t* diffuse, const uint32_t* current,
                       const uint32_t* texel, uint32_t tfactor, uint32_t constant) {
    const uint32_t* src = nullptr;
    uint32_t value = 0;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: src = diffuse; break;
    case D3DTA_CURRENT: src = current; break;
    case D3DTA_TEXTURE: src = texel; break;
    case D3DTA_TFACTOR: value = tfactor; break;
    case D3DTA_CONSTANT: value = constant; break;
    default: src = current; break;
    }
    if (src && !(arg & (D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT))) return src;
    if (src) std::copy(src, src + n, scratch);
    else std::fill(scratch, scratch + n, value);
    if (arg & D3DTA_ALPHAREPLICATE)
        for (int i = 0; i < n; ++i) scratch[i] = (scratch[i] >> 24) * 0x01010101u;
    if (arg & D3DTA_COMPLEMENT)
        for (int i = 0; i < n; ++i) scratch[i] = ~scratch[i];
    return scratch;
}

void DiffuseRow(const Setup& s, int x, int y, int n, uint32_t* out) {
    if (s.flat) {
        gfxspan::SolidRow(out, n, s.flatColor, gfxspan::kOpaque);
        return;
    }
    for (int i = 0; i < n; ++i) {
        double w = s.persp ? 1.0 / s.rhw.At(x + i, y) : 1.0;
        out[i] = PackColor(s.col[0].At(x + i, y) * w, s.col[1].At(x + i, y) * w, s.col[2].At(x + i, y) * w,
                           s.col[3].At(x + i, y) * w);
    }
}

// The stage combiner: current starts as the diffuse colour. Returns the result:
// out, or an input row where the stages leave one unchanged. diffuseWhite says
// the diffuse row is all opaque white, which modulation leaves out exactly.
const uint32_t* CombineRow(const GfxDrawState& st, int stages, int n, const uint32_t* diffuse, bool diffuseWhite,
                           const uint32_t* const texel[kStageCount], uint32_t* out) {
    const uint32_t* current = diffuse;
    uint32_t s1[kGfxChunk], s2[kGfxChunk], rgb[kGfxChunk], alpha[kGfxChunk];
    for (int k = 0; k < stages; ++k) {
        const GfxStageConfig& sc = st.stage[k];
        const uint32_t* a1 = ArgRow(s1, sc.colorArg1, n, diffuse, current, texel[k], st.textureFactor, sc.constant);
        const uint32_t* a2 = ArgRow(s2, sc.colorArg2, n, diffuse, current, texel[k], st.textureFactor, sc.constant);
        if (sc.alphaOp == sc.colorOp && sc.alphaArg1 == sc.colorArg1 && sc.alphaArg2 == sc.colorArg2) {
            // The colour result already holds the alpha result.
            bool white1 = diffuseWhite && a1 == diffuse, white2 = diffuseWhite && a2 == diffuse;
            if (sc.colorOp == D3DTOP_MODULATE && (white1 || white2)) {
                current = white1 ? a2 : a1;  // x * 255 / 255 == x
                continue;
            }
            // The operations work pixel by pixel, so writing over an argument row is safe.
            gfxspan::StageOpRow(out, a1, a2, n, sc.colorOp);
            current = out;
            continue;
        }
        gfxspan::StageOpRow(rgb, a1, a2, n, sc.colorOp);
        const uint32_t* alphaRow = current;
        if (sc.alphaOp != D3DTOP_DISABLE) {
            a1 = ArgRow(s1, sc.alphaArg1, n, diffuse, current, texel[k], st.textureFactor, sc.constant);
            a2 = ArgRow(s2, sc.alphaArg2, n, diffuse, current, texel[k], st.textureFactor, sc.constant);
            gfxspan::StageOpRow(alpha, a1, a2, n, sc.alphaOp);
            alphaRow = alpha;
        }
        for (int i = 0; i < n; ++i) out[i] = (rgb[i] & 0x00FFFFFFu) | (alphaRow[i] & 0xFF000000u);
        current = out;
    }
    return current;
}

// Shades a run of at most kGfxChunk pixels of row y starting at x, and writes
// its pixels i0 .. i1 - 1: a run is worked out whole whichever of its pixels a
// pass writes, so each comes out the same.
void ShadeRun(const Setup& s, int x, int y, int n, int i0, int i1) {
    const GfxDrawState& st = *s.st;
    GfxImage& img = *s.tg->color;
    uint32_t* dst = img.ArgbMutable() + static_cast<size_t>(y) * img.width + x;
    // Pixels the depth or alpha test keep; null while every pixel is kept.
    uint8_t maskRow[kGfxChunk];
    uint8_t* mask = nullptr;
    float zv[kGfxChunk];
    float* zrow = nullptr;
    bool depth = st.depth.enable && s.tg->depth;
    if (depth) {
        mask = maskRow;
        zrow = s.tg->depth + static_cast<size_t>(y) * img.width + x;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            zv[i] = static_cast<float>(s.z.At(x + i, y));
            mask[i] = Compare(st.depth.func, zv[i], zrow[i]);
            any |= mask[i] != 0;
        }
        if (!any) return;
    }
    uint32_t diffuse[kGfxChunk], texelRow[kStageCount][kGfxChunk], colorRow[kGfxChunk];
    const uint32_t* color = colorRow;
    const uint32_t* texel[kStageCount] = {};
    float u[kStageCount][kGfxChunk], v[kStageCount][kGfxChunk];
    DiffuseRow(s, x, y, n, diffuse);
    for (int k = 0; k < static_cast<int>(kStageCount); ++k) {
        texel[k] = texelRow[k];
        if (!s.stage[k].sample) continue;
        texel[k] = GfxSampleRow(s.stage[k], s.persp, s.rhw, x, y, n, texelRow[k], st.program ? u[k] : nullptr,
                                st.program ? v[k] : nullptr);
    }
    if (st.program) {
        GfxPixelChunk c;
        c.n = n;
        c.x = x;
        c.y = y;
        c.diffuse = diffuse;
        for (int k = 0; k < static_cast<int>(kStageCount); ++k) {
            if (!s.stage[k].sample) gfxspan::SolidRow(texelRow[k], n, 0xFFFFFFFFu, gfxspan::kOpaque);
            c.texel[k] = texel[k];
            c.u[k] = u[k];
            c.v[k] = v[k];
        }
        c.out = colorRow;
        st.program(c, st.programContext);
    } else {
        color = CombineRow(st, ActiveStages(st), n, diffuse, s.flat && s.flatColor == 0xFFFFFFFFu, texel, colorRow);
    }
    if (st.alphaTest.enable) {
        if (!mask) {
            mask = maskRow;
            std::fill(mask, mask + n, uint8_t(1));
        }
        for (int i = 0; i < n; ++i)
            if (!Compare(st.alphaTest.func, static_cast<float>(color[i] >> 24), static_cast<float>(st.alphaTest.ref)))
                mask[i] = 0;
    }
    gfxspan::BlendRow(dst + i0, color + i0, mask ? mask + i0 : nullptr, i1 - i0, st.blend.enable, st.blend.src,
                      st.blend.dst, st.blend.op);
    if (depth && st.depth.write) {
        for (int i = i0; i < i1; ++i)
            if (mask[i]) zrow[i] = zv[i];
    }
}

// The whole run at x, when the pass writes all of it.
void ShadeRun(const Setup& s, int x, int y, int n) { ShadeRun(s, x, y, n, 0, n); }

// With a constant depth, a fast span runs only when every pixel it writes passes
// the test (the usual 2D case); it then writes the depth as the general path
// would. Either path gives those pixels the same values.
bool FastDepthPasses(const Setup& s, int x0, int x1, int y) {
    if (!s.fastDepth) return true;
    const GfxDepthRange* known = s.tg->depthRange;
    if (known && known->color == s.tg->color && known->depth == s.tg->depth && known->Holds(x0, x1, y) &&
        known->AllPass(s.st->depth.func, s.fastZ)) {
        // Every depth the pass holds here lets this one through: only the writes are left.
        if (s.st->depth.write) std::fill(s.tg->depth + static_cast<size_t>(y) * s.tg->color->width + x0,
                                         s.tg->depth + static_cast<size_t>(y) * s.tg->color->width + x1, s.fastZ);
        return true;
    }
    const float* z = s.tg->depth + static_cast<size_t>(y) * s.tg->color->width;
    const float q = s.fastZ;
    // One loop per test, four depths at a time where the processor has vectors
    // (the compiler leaves the scalar loop one compare at a time); each vector
    // compare answers as its scalar one does, NaNs included.
    auto all = [z, x0, x1, q](auto pass, [[maybe_unused]] auto pass4) {
        int x = x0;
        bool ok = true;
#if defined(__SSE2__)
        const __m128 qv = _mm_set1_ps(q);
        for (; x + 4 <= x1; x += 4)
            if (_mm_movemask_ps(pass4(qv, _mm_loadu_ps(z + x))) != 0xF) return false;
#endif
        for (; x < x1; ++x) ok &= pass(z[x]);
        return ok;
    };
    bool passes = true;
    switch (s.st->depth.func) {
    case D3DCMP_NEVER: passes = x0 >= x1; break;
    case D3DCMP_LESS:
        passes = all([q](float d) { return q < d; }, [](auto a, auto b) { return _mm_cmplt_ps(a, b); });
        break;
    case D3DCMP_EQUAL:
        passes = all([q](float d) { return q == d; }, [](auto a, auto b) { return _mm_cmpeq_ps(a, b); });
        break;
    case D3DCMP_LESSEQUAL:
        passes = all([q](float d) { return q <= d; }, [](auto a, auto b) { return _mm_cmple_ps(a, b); });
        break;
    case D3DCMP_GREATER:
        passes = all([q](float d) { return q > d; }, [](auto a, auto b) { return _mm_cmpgt_ps(a, b); });
        break;
    case D3DCMP_NOTEQUAL:
        passes = all([q](float d) { return q != d; }, [](auto a, auto b) { return _mm_cmpneq_ps(a, b); });
        break;
    case D3DCMP_GREATEREQUAL:
        passes = all([q](float d) { return q >= d; }, [](auto a, auto b) { return _mm_cmpge_ps(a, b); });
        break;
    default: break;
    }
    if (!passes) return false;
    if (s.st->depth.write) std::fill(s.tg->depth + static_cast<size_t>(y) * s.tg->color->width + x0,
                                     s.tg->depth + static_cast<size_t>(y) * s.tg->color->width + x1, s.fastZ);
    return true;
}

// The general path over the span x0 .. x1 - 1 of row y, in runs from x0; only
// columns w0 .. w1 - 1 are written.
void ShadeRuns(const Setup& s, int x0, int x1, int w0, int w1, int y) {
    for (int x = x0 + (w0 - x0) / kGfxChunk * kGfxChunk; x < w1; x += kGfxChunk) {
        const int n = std::min(kGfxChunk, x1 - x);
        ShadeRun(s, x, y, n, std::max(x, w0) - x, std::min(x + n, w1) - x);
    }
}

void ShadeSpan(const Setup& s, int x0, int x1, int y) {
    // The columns of this pass. Runs keep their places from x0 and the texel origin
    // stays x0's, so a pixel is the same whichever columns a pass writes; only which
    // of two pixel-identical paths runs may depend on them.
    const int w0 = static_cast<int>(std::max<LONG>(x0, s.tg->colFirst));
    const int w1 = static_cast<int>(std::min<LONG>(x1, s.tg->colEnd));
    if (w0 >= w1) return;
    if ((s.fastSolid || s.fastTextured) && FastDepthPasses(s, w0, w1, y)) {
        GfxImage& img = *s.tg->color;
        uint32_t* dst = img.ArgbMutable() + static_cast<size_t>(y) * img.width + x0;
        if (s.fastSolid) {
            gfxspan::SolidRow(dst + (w0 - x0), w1 - w0, s.fastColor, s.fastBlend);
            return;
        }
        const GfxStageSetup& t = s.stage[0];
        if (t.unitScale) {
            // Texel centres on pixel centres: the texels are read where they are.
            int64_t qx = (GfxToFix32(t.tu.At(x0, y)) + (int64_t(1) << 23)) >> 24;
            int64_t qy = (GfxToFix32(t.tv.At(x0, y)) + (int64_t(1) << 23)) >> 24;
            int64_t ix = qx >> 8, iy = qy >> 8;
            if ((qx & 255) == 0 && (qy & 255) == 0 && ix >= 0 && iy >= 0 && ix + (x1 - x0) <= t.w && iy < t.h) {
                gfxspan::TexturedRow(dst + (w0 - x0), t.img->Argb() + static_cast<size_t>(iy) * t.w + ix + (w0 - x0),
                                     w1 - w0, s.fastColor, s.fastBlend);
                return;
            }
        }
        // Any other scale: the general path's samples, in its runs (each starts its
        // coordinates afresh), blended as they are taken where they step along one
        // texture row, else through a row of samples.
        const int64_t du = GfxToFix32(t.tu.a), dv = GfxToFix32(t.tv.a);
        const bool along = t.img && t.stepAlongRow && dv == 0 && du != (int64_t(1) << 32);
        uint32_t texels[kGfxChunk];
        for (int x = x0 + (w0 - x0) / kGfxChunk * kGfxChunk; x < w1; x += kGfxChunk) {
            const int n = std::min(kGfxChunk, x1 - x);
            const int a = std::max(x, w0), b = std::min(x + n, w1);
            if (along) {
                // Pixel i of a run reads u0 + i * du: a part of the run starts that far in.
                GfxBlendAlongRow(t, GfxToFix32(t.tu.At(x, y)) + du * (a - x), du, GfxToFix32(t.tv.At(x, y)), b - a,
                                 dst + (a - x0), s.fastColor, s.fastBlend);
                continue;
            }
            const uint32_t* row = GfxSampleRow(t, false, s.rhw, x, y, n, texels, nullptr, nullptr);
            gfxspan::TexturedRow(dst + (a - x0), row + (a - x), b - a, s.fastColor, s.fastBlend);
        }
        return;
    }
    ShadeRuns(s, x0, x1, w0, w1, y);
}

// Small shapes (sprites, particles) land anywhere in the target, so each of their
// rows starts with a cache miss. Asking for every row at once, before the set-up
// runs, lets the misses overlap instead of stalling row after row.
constexpr int64_t kPrefetchSpan = 64;
void PrefetchArea(GfxImage& img, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    if (x1 - x0 > kPrefetchSpan || y1 - y0 > kPrefetchSpan || x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y) {
        uint32_t* row = img.ArgbMutable() + static_cast<size_t>(y) * img.width;
        for (int64_t x = x0; x < x1; x += 16) __builtin_prefetch(row + x, 1);
        __builtin_prefetch(row + x1 - 1, 1);
    }
}

inline double Snap(double v, double target) { return std::fabs(v - target) < 1e-6 ? target : v; }

// One edge of a triangle row by row: b (its B) grows by a step each row, and
// with a divisor d = |A| > 0, q = floor(b / d) and r = b - q * d in 0 .. d - 1.
struct EdgeStep {
    int64_t b = 0, step = 0;
    int sign = 0;  // of A
    int64_t d = 1, q = 0, r = 0, stepQ = 0, stepR = 0;
    void Start(int64_t b0, int64_t rowStep, int64_t a) {
        b = b0;
        step = rowStep;
        sign = a > 0 ? 1 : (a < 0 ? -1 : 0);
        if (!sign) return;
        d = a > 0 ? a : -a;
        q = GfxFloorDiv(b, d);
        r = b - q * d;
        stepQ = GfxFloorDiv(step, d);
        stepR = step - stepQ * d;
    }
    void Next() {
        b += step;
        if (!sign) return;
        q += stepQ;
        r += stepR;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

} // namespace

namespace {

// Plane equations, texture levels and fast-path choice of a triangle whose
// vertices are v at the snapped positions fx, fy.
void SetupPlanes(Setup& s, const GfxDrawState& st, const GfxTarget& tg, const GfxScreenVertex* const v[3],
                 const double fx[3], const double fy[3]) {
    const GfxScreenVertex& va = *v[0];
    const GfxScreenVertex& vb = *v[1];
    const GfxScreenVertex& vc = *v[2];
    s.st = &st;
    s.tg = &tg;
    double det = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
    auto plane = [&](double a0, double a1, double a2) {
        GfxPlane p;
        p.a = ((a1 - a0) * (fy[2] - fy[0]) - (a2 - a0) * (fy[1] - fy[0])) / det;
        p.b = ((a2 - a0) * (fx[1] - fx[0]) - (a1 - a0) * (fx[2] - fx[0])) / det;
        p.c = a0 - p.a * fx[0] - p.b * fy[0];
        return p;
    };
    s.persp = !(va.rhw == vb.rhw && vb.rhw == vc.rhw);
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = s.persp ? v[i]->rhw : 1.0;
    s.z = plane(va.z, vb.z, vc.z);
    s.rhw = plane(va.rhw, vb.rhw, vc.rhw);
    bool sameColor = true;
    for (int c = 0; c < 4; ++c) sameColor &= va.color[c] == vb.color[c] && vb.color[c] == vc.color[c];
    if (st.raster.shadeMode == D3DSHADE_FLAT || sameColor) {
        s.flat = true;
        s.flatColor = PackColor(va.color[0], va.color[1], va.color[2], va.color[3]);
    } else {
        for (int c = 0; c < 4; ++c)
            s.col[c] = plane(va.color[c] * w[0], vb.color[c] * w[1], vc.color[c] * w[2]);
    }

    int stages = ActiveStages(st);
    for (int k = 0; k < static_cast<int>(kStageCount); ++k) {
        GfxStageSetup& t = s.stage[k];
        // A program always gets stage 0's coordinates, texture or not.
        bool usesTex = (k < stages && StageReadsTexture(st.stage[k])) || (st.program && (st.texture[k] || k == 0));
        if (!usesTex) continue;
        t.sample = true;
        t.stepAlongRow = st.fastPaths;
        DWORD ci = std::min<DWORD>(st.stage[k].texCoordIndex & 0xFFFF, kStageCount - 1);
        t.u = plane(va.u[ci] * w[0], vb.u[ci] * w[1], vc.u[ci] * w[2]);
        t.v = plane(va.v[ci] * w[0], vb.v[ci] * w[1], vc.v[ci] * w[2]);
        double dudx = t.u.a, dudy = t.u.b, dvdx = t.v.a, dvdy = t.v.b;
        if (s.persp) {
            // The footprint at the centroid is enough to choose a level.
            double cx = (fx[0] + fx[1] + fx[2]) / 3, cy = (fy[0] + fy[1] + fy[2]) / 3;
            double q = s.rhw.At(cx, cy), uu = t.u.At(cx, cy) / q, vv = t.v.At(cx, cy) / q;
            dudx = (t.u.a - uu * s.rhw.a) / q;
            dudy = (t.u.b - uu * s.rhw.b) / q;
            dvdx = (t.v.a - vv * s.rhw.a) / q;
            dvdy = (t.v.b - vv * s.rhw.b) / q;
        }
        GfxChooseLevel(t, st.texture[k], st.sampler[k], dudx, dvdx, dudy, dvdy);
        if (!s.persp) {
            // Unit-scale mappings are snapped to exact steps so that long spans do not drift.
            t.tu = GfxPlane{Snap(t.u.a * t.w, 1.0), Snap(t.u.b * t.w, 0.0), t.u.c * t.w - 0.5};
            t.tv = GfxPlane{Snap(t.v.a * t.h, 0.0), Snap(t.v.b * t.h, 1.0), t.v.c * t.h - 0.5};
            t.tu.a = Snap(t.tu.a, 0.0);
            t.tv.b = Snap(t.tv.b, 0.0);
            t.unitScale = t.tu.a == 1.0 && t.tu.b == 0.0 && t.tv.a == 0.0 && t.tv.b == 1.0;
        }
    }

    // Fast paths: whole spans of one constant colour, or of one texture's samples
    // (modulated by one colour, or alone) blended by a mode the span loops know.
    s.fastBlend = gfxspan::FastBlendOf(st.blend.enable, st.blend.src, st.blend.dst, st.blend.op);
    bool plain = st.fastPaths && !st.program && s.fastBlend >= 0 && s.flat &&
                 !(st.alphaTest.enable && st.alphaTest.func != D3DCMP_ALWAYS);
    if (st.depth.enable && tg.depth) {
        s.fastDepth = s.z.a == 0.0 && s.z.b == 0.0;
        s.fastZ = static_cast<float>(s.z.c);
        plain = plain && s.fastDepth;
    }
    if (plain) {
        bool textured = s.stage[0].sample && s.stage[0].img;
        bool texturedOther = s.stage[1].sample && s.stage[1].img;
        if (!textured && !texturedOther) {
            const uint32_t white = 0xFFFFFFFFu;
            const uint32_t* texel[kStageCount] = {&white, &white};
            uint32_t out = 0;
            s.fastSolid = true;
            s.fastColor = *CombineRow(st, stages, 1, &s.flatColor, false, texel, &out);
        } else if (textured && !texturedOther && stages == 1 && !s.persp) {
            const GfxStageConfig& sc = st.stage[0];
            auto isPair = [](DWORD op, DWORD a1, DWORD a2) {
                return (op == D3DTOP_MODULATE && ((a1 == D3DTA_TEXTURE && a2 == D3DTA_DIFFUSE) ||
                                                  (a1 == D3DTA_DIFFUSE && a2 == D3DTA_TEXTURE) ||
                                                  (a1 == D3DTA_TEXTURE && a2 == D3DTA_CURRENT) ||
                                                  (a1 == D3DTA_CURRENT && a2 == D3DTA_TEXTURE)));
            };
            auto isSelect = [](DWORD op, DWORD a1, DWORD a2) {
                return (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) ||
                       (op == D3DTOP_SELECTARG2 && a2 == D3DTA_TEXTURE);
            };
            if (isPair(sc.colorOp, sc.colorArg1, sc.colorArg2) && isPair(sc.alphaOp, sc.alphaArg1, sc.alphaArg2)) {
                s.fastTextured = true;
                s.fastColor = s.flatColor;
            } else if (isSelect(sc.colorOp, sc.colorArg1, sc.colorArg2) &&
                       isSelect(sc.alphaOp, sc.alphaArg1, sc.alphaArg2)) {
                s.fastTextured = true;
                s.fastColor = 0xFFFFFFFFu;
            }
        }
    }

}

// Keeps the pass's depth range up to date with the depths a draw may write,
// before it writes any: one constant depth widens it, any other forgets it.
void NoteDepthWrites(const GfxDrawState& st, const GfxTarget& tg, const Setup* s) {
    GfxDepthRange* known = tg.depthRange;
    if (!known || !st.depth.enable || !st.depth.write || !tg.depth) return;
    if (!known->Of(tg.color, tg.depth)) return;
    if (s && s->fastDepth) known->Include(s->fastZ);
    else known->known = false;
}

} // namespace

void GfxDrawTriangle(const GfxDrawState& st, const GfxTarget& tg, const GfxScreenVertex& va,
                     const GfxScreenVertex& vb, const GfxScreenVertex& vc) {
    if (!tg.color) return;
    const GfxScreenVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        if (!OnScreenRange(v[i]->x, v[i]->y)) return;
        X[i] = GfxRoundToInt(static_cast<double>(v[i]->x) * kSub);
        Y[i] = GfxRoundToInt(static_cast<double>(v[i]->y) * kSub);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    // Positive area is clockwise on screen (y down).
    if (st.raster.cullMode == D3DCULL_CCW && area < 0) return;
    if (st.raster.cullMode == D3DCULL_CW && area > 0) return;
    if (st.raster.fillMode == D3DFILL_WIREFRAME || st.raster.fillMode == D3DFILL_POINT) {
        GfxDrawLine(st, tg, va, vb);
        GfxDrawLine(st, tg, vb, vc);
        GfxDrawLine(st, tg, vc, va);
        return;
    }
    int o[3] = {0, 1, 2};
    if (area < 0) std::swap(o[1], o[2]);

    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int64_t y0 = std::max<int64_t>(-GfxFloorDiv(-minY, kSub), tg.clip.top);
    int64_t y1 = std::min<int64_t>(GfxFloorDiv(maxY, kSub), tg.clip.bottom - 1);
    // Only the rows of this pass; nothing per row depends on where the pass starts.
    y0 = std::max<int64_t>(y0, tg.rowFirst);
    y1 = std::min<int64_t>(y1, tg.rowEnd - 1);
    if (y0 > y1) return;
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    PrefetchArea(*tg.color, std::max<int64_t>(GfxFloorDiv(minX, kSub), tg.clip.left),
                 std::min<int64_t>(GfxFloorDiv(maxX, kSub) + 1, tg.clip.right), y0, y1 + 1);

    Setup s;
    double fx[3], fy[3];
    for (int i = 0; i < 3; ++i) {
        fx[i] = static_cast<double>(X[i]) / kSub;
        fy[i] = static_cast<double>(Y[i]) / kSub;
    }
    SetupPlanes(s, st, tg, v, fx, fy);
    NoteDepthWrites(st, tg, &s);

    // Edges in the clockwise order; E >= 0 inside, with a bias of -1 on edges that are
    // neither top nor left so that shared edges are drawn once.
    int64_t ex[3], ey[3], edx[3], edy[3], bias[3];
    for (int e = 0; e < 3; ++e) {
        int i0 = o[e], i1 = o[(e + 1) % 3];
        ex[e] = X[i0];
        ey[e] = Y[i0];
        edx[e] = X[i1] - X[i0];
        edy[e] = Y[i1] - Y[i0];
        bool topLeft = edy[e] < 0 || (edy[e] == 0 && edx[e] > 0);
        bias[e] = topLeft ? 0 : -1;
    }
    // E(px) = A * px + B with A = -dy * 256, and B growing by dx * 256 a row. A
    // pixel is in where px >= ceil(-B / A) (A > 0), px <= floor(B / -A) (A < 0), or
    // B >= 0 (A == 0). The quotient floor(B / |A|) is carried from row to row with
    // its remainder: the same integers as a division per edge and row, without one.
    EdgeStep edge[3];
    for (int e = 0; e < 3; ++e) {
        const int64_t A = -edy[e] * kSub;
        edge[e].Start(edy[e] * ex[e] + edx[e] * (y0 * kSub - ey[e]) + bias[e], edx[e] * kSub, A);
    }
    for (int64_t py = y0; py <= y1; ++py) {
        int64_t lo = tg.clip.left, hi = tg.clip.right - 1;
        for (int e = 0; e < 3; ++e) {
            EdgeStep& g = edge[e];
            if (g.sign > 0) lo = std::max(lo, -g.q);
            else if (g.sign < 0) hi = std::min(hi, g.q);
            else if (g.b < 0) hi = lo - 1;
            g.Next();
        }
        if (lo <= hi) ShadeSpan(s, static_cast<int>(lo), static_cast<int>(hi) + 1, static_cast<int>(py));
    }
}

void GfxDrawRect(const GfxDrawState& st, const GfxTarget& tg, const GfxScreenVertex& tl, const GfxScreenVertex& br) {
    if (!tg.color || !OnScreenRange(tl.x, tl.y) || !OnScreenRange(br.x, br.y)) return;
    int64_t xl = GfxRoundToInt(static_cast<double>(tl.x) * kSub), yt = GfxRoundToInt(static_cast<double>(tl.y) * kSub);
    int64_t xr = GfxRoundToInt(static_cast<double>(br.x) * kSub), yb = GfxRoundToInt(static_cast<double>(br.y) * kSub);
    if (xl >= xr || yt >= yb) return;
    // Centres with xl <= x < xr and yt <= y < yb: the left and top edges are in.
    int64_t x0 = std::max<int64_t>(-GfxFloorDiv(-xl, kSub), tg.clip.left);
    int64_t x1 = std::min<int64_t>(-GfxFloorDiv(-xr, kSub), tg.clip.right);
    int64_t y0 = std::max<int64_t>(-GfxFloorDiv(-yt, kSub), tg.clip.top);
    int64_t y1 = std::min<int64_t>(-GfxFloorDiv(-yb, kSub), tg.clip.bottom);
    // The rows of this pass; y0 stays the rectangle's first row in the view, so the
    // texel origin below is the same whichever rows a pass draws.
    int64_t r0 = std::max<int64_t>(y0, tg.rowFirst), r1 = std::min<int64_t>(y1, tg.rowEnd);
    if (x0 >= x1 || r0 >= r1) return;
    GfxImage& img = *tg.color;
    int n = static_cast<int>(x1 - x0);
    PrefetchArea(img, x0, x1, r0, r1);
    // The plane of the upper-left triangle of the rectangle serves the whole of it.
    GfxScreenVertex tr = tl, bl = tl;
    tr.x = br.x;
    tr.u[0] = br.u[0];
    tr.u[1] = br.u[1];
    bl.y = br.y;
    bl.v[0] = br.v[0];
    bl.v[1] = br.v[1];
    const GfxScreenVertex* v[3] = {&tl, &tr, &bl};
    double fx[3] = {xl / double(kSub), xr / double(kSub), xl / double(kSub)};
    double fy[3] = {yt / double(kSub), yt / double(kSub), yb / double(kSub)};
    Setup s;
    SetupPlanes(s, st, tg, v, fx, fy);
    NoteDepthWrites(st, tg, &s);
    if (s.fastTextured && s.stage[0].unitScale) {
        // One texel origin for the whole rectangle: unit scale steps one texel per pixel and row.
        const GfxStageSetup& t = s.stage[0];
        int64_t qx = (GfxToFix32(t.tu.At(static_cast<double>(x0), static_cast<double>(y0))) + (int64_t(1) << 23)) >> 24;
        int64_t qy = (GfxToFix32(t.tv.At(static_cast<double>(x0), static_cast<double>(y0))) + (int64_t(1) << 23)) >> 24;
        int64_t ix = qx >> 8, iy = qy >> 8;
        if ((qx & 255) == 0 && (qy & 255) == 0 && ix >= 0 && iy >= 0 && ix + n <= t.w && iy + (y1 - y0) <= t.h) {
            const uint32_t* src = t.img->Argb() + static_cast<size_t>(iy + (r0 - y0)) * t.w + ix;
            const int w0 = static_cast<int>(std::max<int64_t>(x0, tg.colFirst));
            const int w1 = static_cast<int>(std::min<int64_t>(x1, tg.colEnd));
            if (w0 >= w1) return;
            for (int64_t y = r0; y < r1; ++y, src += t.w) {
                if (!FastDepthPasses(s, w0, w1, static_cast<int>(y))) {
                    ShadeRuns(s, static_cast<int>(x0), static_cast<int>(x1), w0, w1, static_cast<int>(y));
                    continue;
                }
                uint32_t* row = img.ArgbMutable() + static_cast<size_t>(y) * img.width + w0;
                gfxspan::TexturedRow(row, src + (w0 - x0), w1 - w0, s.fastColor, s.fastBlend);
            }
            return;
        }
    }
    for (int64_t y = r0; y < r1; ++y) ShadeSpan(s, static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y));
}

void GfxDrawLine(const GfxDrawState& st, const GfxTarget& tg, const GfxScreenVertex& a, const GfxScreenVertex& b) {
    if (!tg.color || !OnScreenRange(a.x, a.y) || !OnScreenRange(b.x, b.y)) return;
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    double len = xMajor ? dx : dy;
    if (len == 0) return;
    NoteDepthWrites(st, tg, nullptr);  // depths along the line vary
    Setup s;
    s.st = &st;
    s.tg = &tg;
    s.persp = a.rhw != b.rhw;
    double wa = s.persp ? a.rhw : 1.0, wb = s.persp ? b.rhw : 1.0;
    double origin = xMajor ? a.x : a.y;
    // Attributes vary along the major axis only.
    auto plane = [&](double va, double vb) {
        GfxPlane p;
        double g = (vb - va) / len;
        (xMajor ? p.a : p.b) = g;
        p.c = va - g * origin;
        return p;
    };
    s.z = plane(a.z, b.z);
    s.rhw = plane(a.rhw, b.rhw);
    bool sameColor = true;
    for (int c = 0; c < 4; ++c) sameColor &= a.color[c] == b.color[c];
    if (st.raster.shadeMode == D3DSHADE_FLAT || sameColor) {
        s.flat = true;
        s.flatColor = PackColor(a.color[0], a.color[1], a.color[2], a.color[3]);
    } else {
        for (int c = 0; c < 4; ++c) s.col[c] = plane(a.color[c] * wa, b.color[c] * wb);
    }
    int stages = ActiveStages(st);
    for (int k = 0; k < static_cast<int>(kStageCount); ++k) {
        GfxStageSetup& t = s.stage[k];
        if (!((k < stages && StageReadsTexture(st.stage[k])) || (st.program && (st.texture[k] || k == 0)))) continue;
        t.sample = true;
        DWORD ci = std::min<DWORD>(st.stage[k].texCoordIndex & 0xFFFF, kStageCount - 1);
        t.u = plane(a.u[ci] * wa, b.u[ci] * wb);
        t.v = plane(a.v[ci] * wa, b.v[ci] * wb);
        GfxChooseLevel(t, st.texture[k], st.sampler[k], 0, 0, 0, 0);
        t.tu = GfxPlane{t.u.a * t.w, t.u.b * t.w, t.u.c * t.w - 0.5};
        t.tv = GfxPlane{t.v.a * t.h, t.v.b * t.h, t.v.c * t.h - 0.5};
    }
    // Pixels whose major coordinate lies in [start, end): the last pixel is left out.
    double start = xMajor ? a.x : a.y, end = xMajor ? b.x : b.y;
    double mStart = xMajor ? a.y : a.x;
    double slope = (xMajor ? dy : dx) / len;
    int64_t p0, p1;
    if (start <= end) {
        p0 = static_cast<int64_t>(std::ceil(start));
        p1 = static_cast<int64_t>(std::ceil(end)) - 1;
    } else {
        p0 = static_cast<int64_t>(std::floor(end)) + 1;
        p1 = static_cast<int64_t>(std::floor(start));
    }
    int64_t limit = xMajor ? tg.clip.right : tg.clip.bottom;
    p0 = std::max<int64_t>(p0, xMajor ? tg.clip.left : tg.clip.top);
    p1 = std::min<int64_t>(p1, limit - 1);
    for (int64_t p = p0; p <= p1; ++p) {
        int64_t m = static_cast<int64_t>(std::floor(mStart + (static_cast<double>(p) - start) * slope + 0.5));
        int64_t px = xMajor ? p : m, py = xMajor ? m : p;
        if (px < tg.clip.left || px >= tg.clip.right || py < tg.clip.top || py >= tg.clip.bottom) continue;
        if (py < tg.rowFirst || py >= tg.rowEnd || px < tg.colFirst || px >= tg.colEnd) continue;
        ShadeRun(s, static_cast<int>(px), static_cast<int>(py), 1);
    }
}

} // namespace qxplat
