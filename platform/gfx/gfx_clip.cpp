/*
 * Clips clip-space triangles and lines against the near and far planes, a guard band of 64 times
 * w, a minimum-w plane and each user plane whose bit is set in the mask, then projects what
 * survives to screen space and passes it to a GfxPrimitiveSink. Triangles are cut one plane at a
 * time, alternating between two vertex buffers, and the resulting convex polygon is fanned back
 * into triangles. Lines are cut by narrowing a parameter interval. GfxTryDrawQuad recognises two
 * triangles that together cover an axis-aligned screen rectangle with constant depth, w and
 * colour, and emits one Rect instead.
 */
#include "platform/gfx/gfx_clip.h"

#include <cmath>
#include <cstring>

namespace qxplat {

namespace {

// The guard band keeps projected positions well inside the rasterizer's fixed-point range.
constexpr float kGuard = 64.0f;
// Keeps w positive, so the 1 / w in Project stays finite.
constexpr float kMinW = 1e-6f;
// Three starting vertices, one more for each of the 7 + kGfxMaxClipPlanes planes (each plane adds
// at most one vertex to a convex polygon), and one spare.
constexpr int kMaxPoly = 3 + 6 + kGfxMaxClipPlanes + 2;

// Signed distance to plane p (>= 0 keeps the point): 0 near, 1 far, 2..5 guard band, 6.. user.
float Dist(const GfxClipVertex& v, int p) {
    const float* c = v.pos;
    switch (p) {
    case 0: return c[2];
    case 1: return c[3] - c[2];
    case 2: return c[3] * kGuard + c[0];
    case 3: return c[3] * kGuard - c[0];
    case 4: return c[3] * kGuard + c[1];
    case 5: return c[3] * kGuard - c[1];
    case 6: return c[3] - kMinW;
    // Plane 6 keeps w at or above kMinW; planes 7 and up read userDist[p - 7].
    default: return v.userDist[p - 7];
    }
}

// Position, user distances, colour and per-stage u and v are interpolated linearly in clip space.
// The screen fields of attr stay as constructed, because Project overwrites them.
GfxClipVertex Lerp(const GfxClipVertex& a, const GfxClipVertex& b, float t) {
    GfxClipVertex r;
    for (int i = 0; i < 4; ++i) r.pos[i] = a.pos[i] + (b.pos[i] - a.pos[i]) * t;
    for (int i = 0; i < kGfxMaxClipPlanes; ++i) r.userDist[i] = a.userDist[i] + (b.userDist[i] - a.userDist[i]) * t;
    for (int i = 0; i < 4; ++i) r.attr.color[i] = a.attr.color[i] + (b.attr.color[i] - a.attr.color[i]) * t;
    for (DWORD k = 0; k < kStageCount; ++k) {
        r.attr.u[k] = a.attr.u[k] + (b.attr.u[k] - a.attr.u[k]) * t;
        r.attr.v[k] = a.attr.v[k] + (b.attr.v[k] - a.attr.v[k]) * t;
    }
    return r;
}

GfxScreenVertex Project(const GfxViewTransform& vp, const GfxClipVertex& v) {
    GfxScreenVertex s = v.attr;
    if (v.pretransformed) {
        s.x = v.pos[0];
        s.y = v.pos[1];
        s.z = v.pos[2];
        s.rhw = v.pos[3];
        return s;
    }
    // Example: with vp.x 0 and width 640, a vertex at x = w maps to 640 and one at x = -w maps to
    // 0. y is flipped so that +w lands at vp.y, and z in [0, w] maps to [minZ, maxZ].
    float iw = 1.0f / v.pos[3];
    s.x = vp.x + (1.0f + v.pos[0] * iw) * vp.width * 0.5f;
    s.y = vp.y + (1.0f - v.pos[1] * iw) * vp.height * 0.5f;
    s.z = vp.minZ + v.pos[2] * iw * (vp.maxZ - vp.minZ);
    s.rhw = iw;
    return s;
}

// Applies the same tests as Dist >= 0 over every enabled plane, so a wholly inside triangle or
// line skips the clip loop. Pretransformed vertices always pass.
bool Inside(const GfxClipVertex& v, DWORD mask) {
    if (v.pretransformed) return true;
    const float* c = v.pos;
    float g = c[3] * kGuard;
    if (c[2] < 0 || c[2] > c[3] || c[3] < kMinW || c[0] < -g || c[0] > g || c[1] < -g || c[1] > g) return false;
    for (int i = 0; i < kGfxMaxClipPlanes; ++i)
        if ((mask >> i & 1) && v.userDist[i] < 0) return false;
    return true;
}

} // namespace

void GfxClipTriangle(const GfxViewTransform& vp, DWORD mask, const GfxClipVertex& a, const GfxClipVertex& b,
                     const GfxClipVertex& c, GfxPrimitiveSink& out) {
    if (Inside(a, mask) && Inside(b, mask) && Inside(c, mask)) {
        out.Triangle(Project(vp, a), Project(vp, b), Project(vp, c));
        return;
    }
    GfxClipVertex buf[2][kMaxPoly];
    int n = 3;
    buf[0][0] = a;
    buf[0][1] = b;
    buf[0][2] = c;
    int cur = 0;
    // Stops early once fewer than three vertices remain, because the polygon has then vanished.
    for (int p = 0; p < 7 + kGfxMaxClipPlanes && n >= 3; ++p) {
        if (p >= 7 && !(mask >> (p - 7) & 1)) continue;
        const GfxClipVertex* in = buf[cur];
        GfxClipVertex* out = buf[cur ^ 1];
        int m = 0;
        // The m < kMaxPoly - 1 bound leaves room for both the kept vertex and a crossing point in
        // the same step.
        for (int i = 0; i < n && m < kMaxPoly - 1; ++i) {
            const GfxClipVertex& v0 = in[i];
            const GfxClipVertex& v1 = in[(i + 1) % n];
            float d0 = Dist(v0, p), d1 = Dist(v1, p);
            if (d0 >= 0) out[m++] = v0;
            // t is where the distance reaches zero: d0 = 2 and d1 = -6 give t = 2 / 8 = 0.25.
            if ((d0 >= 0) != (d1 >= 0) && m < kMaxPoly) out[m++] = Lerp(v0, v1, d0 / (d0 - d1));
        }
        n = m;
        cur ^= 1;
    }
    if (n < 3) return;
    // A clipped triangle stays one convex polygon; fan it out from its first vertex.
    GfxScreenVertex s0 = Project(vp, buf[cur][0]);
    for (int i = 1; i + 1 < n; ++i)
        out.Triangle(s0, Project(vp, buf[cur][i]), Project(vp, buf[cur][i + 1]));
}

bool GfxTryDrawQuad(const GfxDrawState& st, const GfxViewTransform& vp, DWORD mask, const GfxClipVertex* const first[3],
                    const GfxClipVertex* const second[3], GfxPrimitiveSink& out) {
    // Only without user planes, culling or non-solid fill; in every other case the caller draws
    // the two triangles itself.
    if (!st.fastPaths || mask != 0 || st.raster.cullMode != D3DCULL_NONE || st.raster.fillMode != D3DFILL_SOLID)
        return false;
    const GfxClipVertex* all[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    for (const GfxClipVertex* v : all)
        if (v->pretransformed || !Inside(*v, 0)) return false;
    // Built in place: sprites come by the thousand, and a zeroed array first costs as much as the projection.
    const GfxScreenVertex s[6] = {Project(vp, *all[0]), Project(vp, *all[1]), Project(vp, *all[2]),
                                  Project(vp, *all[3]), Project(vp, *all[4]), Project(vp, *all[5])};
    // Two distinct x and two distinct y values, u following x and v following y, one colour, depth and w.
    float xs[2] = {s[0].x, s[0].x}, ys[2] = {s[0].y, s[0].y};
    for (const GfxScreenVertex& v : s) {
        xs[0] = v.x < xs[0] ? v.x : xs[0];
        xs[1] = v.x > xs[1] ? v.x : xs[1];
        ys[0] = v.y < ys[0] ? v.y : ys[0];
        ys[1] = v.y > ys[1] ? v.y : ys[1];
    }
    // A rectangle of zero width or height is refused.
    if (!(xs[0] < xs[1] && ys[0] < ys[1])) return false;
    const GfxScreenVertex* corner[4] = {};  // tl, tr, bl, br
    int missing[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        bool has[4] = {};
        for (int i = 0; i < 3; ++i) {
            const GfxScreenVertex& v = s[t * 3 + i];
            if ((v.x != xs[0] && v.x != xs[1]) || (v.y != ys[0] && v.y != ys[1])) return false;
            // Bit 0 marks the larger x and bit 1 the larger y, giving 0 top left, 1 top right, 2
            // bottom left and 3 bottom right (y grows downward after Project).
            int c = (v.x == xs[1] ? 1 : 0) + (v.y == ys[1] ? 2 : 0);
            if (has[c]) return false;
            has[c] = true;
            // A corner used by both triangles must be bitwise identical in each, including colour
            // and texture coordinates.
            if (!corner[c]) corner[c] = &v;
            else if (std::memcmp(corner[c], &v, sizeof(v)) != 0) return false;
        }
        for (int c = 0; c < 4; ++c)
            if (!has[c]) missing[t] = c;
    }
    // Each triangle leaves out one corner; opposite corners mean they meet on a diagonal.
    if (missing[0] + missing[1] != 3) return false;
    const GfxScreenVertex& a = *corner[0];
    for (int c = 1; c < 4; ++c) {
        const GfxScreenVertex& v = *corner[c];
        if (v.z != a.z || v.rhw != a.rhw || std::memcmp(v.color, a.color, sizeof(a.color)) != 0) return false;
        for (DWORD k = 0; k < kStageCount; ++k) {
            // Corners in the same column must share u, and corners in the same row must share v,
            // so texture coordinates vary along one axis each.
            const GfxScreenVertex& sameX = (c & 1) ? *corner[1] : *corner[0];
            const GfxScreenVertex& sameY = (c & 2) ? *corner[2] : *corner[0];
            if (v.u[k] != sameX.u[k] || v.v[k] != sameY.v[k]) return false;
        }
    }
    // The rectangle is given by its top-left and bottom-right corners.
    out.Rect(*corner[0], *corner[3]);
    return true;
}

void GfxClipLine(const GfxViewTransform& vp, DWORD mask, const GfxClipVertex& a, const GfxClipVertex& b,
                 GfxPrimitiveSink& out) {
    // When a is pretransformed, the line goes out unclipped.
    if (a.pretransformed || (Inside(a, mask) && Inside(b, mask))) {
        out.Line(Project(vp, a), Project(vp, b));
        return;
    }
    // t0 and t1 bound the part of a to b that is still kept; each plane can only narrow them.
    float t0 = 0, t1 = 1;
    for (int p = 0; p < 7 + kGfxMaxClipPlanes; ++p) {
        if (p >= 7 && !(mask >> (p - 7) & 1)) continue;
        float d0 = Dist(a, p), d1 = Dist(b, p);
        if (d0 < 0 && d1 < 0) return;
        // Entering case: d0 = -1 and d1 = 3 give t = -1 / -4 = 0.25, so the start moves a quarter
        // of the way toward b.
        if (d0 < 0) t0 = std::fmax(t0, d0 / (d0 - d1));
        else if (d1 < 0) t1 = std::fmin(t1, d0 / (d0 - d1));
    }
    // When the interval is empty, the line lies outside across two planes and nothing is drawn.
    if (t0 >= t1) return;
    out.Line(Project(vp, Lerp(a, b, t0)), Project(vp, Lerp(a, b, t1)));
}

} // namespace qxplat
