#pragma once
// The rasterizer: screen-space triangles and lines in, pixels out. The device
// hands it one consistent snapshot of its state per draw (plain structs below);
// nothing in here looks at the device's state tables or calls a virtual.
//
// Rules: pixel centres lie on integer coordinates; a pixel belongs to a
// triangle when its centre is inside or on a top or left edge; positions are
// snapped to 1/256 pixel; depth is 0..1 after the viewport.

#include <algorithm>
#include <cstdint>

#include "platform/gfx/gfx_pixel.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/gfx/gfx_types.h"

namespace qxplat {

struct GfxRasterConfig {
    DWORD fillMode = D3DFILL_SOLID;
    DWORD shadeMode = D3DSHADE_GOURAUD;
    DWORD cullMode = D3DCULL_CCW;
};

struct GfxDepthConfig {
    bool enable = false;
    bool write = true;
    DWORD func = D3DCMP_LESSEQUAL;
};

struct GfxBlendConfig {
    bool enable = false;
    DWORD src = D3DBLEND_ONE;
    DWORD dst = D3DBLEND_ZERO;
    DWORD op = D3DBLENDOP_ADD;
};

struct GfxAlphaTestConfig {
    bool enable = false;
    DWORD func = D3DCMP_ALWAYS;
    uint32_t ref = 0;
};

struct GfxStageConfig {
    DWORD colorOp = D3DTOP_DISABLE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    DWORD texCoordIndex = 0;
    uint32_t constant = 0xFFFFFFFFu;
};

struct GfxSamplerConfig {
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
};

// One draw's complete state.
struct GfxDrawState {
    GfxRasterConfig raster;
    GfxDepthConfig depth;
    GfxBlendConfig blend;
    GfxAlphaTestConfig alphaTest;
    GfxStageConfig stage[kStageCount];
    GfxSamplerConfig sampler[kStageCount];
    GfxTexture* texture[kStageCount] = {};
    uint32_t textureFactor = 0xFFFFFFFFu;
    GfxPixelProgramFn program = nullptr;  // replaces the stage combiner when set
    const void* programContext = nullptr;
    // Keeps the context alive while a recorded draw waits (counted by the device and the record).
    GfxObject* programHolder = nullptr;
    bool fastPaths = true;
};

// What a pass knows of the depths in an area of its rows and columns (the
// last depth clear's, within the pass): every one lies in lo .. hi while
// `known`. A draw whose constant depth passes the test against the whole range
// then skips reading the depths there. Kept for one target (colour and depth)
// at a time; any other depth written is forgotten.
struct GfxDepthRange {
    bool known = false;
    float lo = 0, hi = 0;
    RECT area{0, 0, 0, 0};
    const GfxImage* color = nullptr;
    const float* depth = nullptr;

    // Before writing depths of the target (color, depth): false when the range
    // is of another target, which it then takes up, knowing nothing.
    bool Of(const GfxImage* c, const float* d) {
        if (c == color && d == depth) return true;
        color = c;
        depth = d;
        known = false;
        return false;
    }
    // Every depth of `where` (within the pass) is now z: the range becomes that
    // area's unless it knows a part of it only.
    void Clear(const RECT& where, float z) {
        const bool covers = where.left <= area.left && where.top <= area.top && where.right >= area.right &&
                            where.bottom >= area.bottom;
        if (known && !covers) {
            Include(z);
            return;
        }
        known = z == z;  // a NaN tells nothing
        lo = hi = z;
        area = where;
    }
    // Some depths may now be z.
    void Include(float z) {
        if (!known) return;
        if (z != z) known = false;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    // True when columns x0 .. x1 - 1 of row y lie in the area.
    bool Holds(LONG x0, LONG x1, LONG y) const {
        return y >= area.top && y < area.bottom && x0 >= area.left && x1 <= area.right;
    }
    // True when a depth of q passes the test func against every depth held.
    bool AllPass(DWORD func, float q) const {
        if (!known || q != q) return false;
        switch (func) {
        case D3DCMP_LESS: return q < lo;
        case D3DCMP_EQUAL: return q == lo && q == hi;
        case D3DCMP_LESSEQUAL: return q <= lo;
        case D3DCMP_GREATER: return q > hi;
        case D3DCMP_NOTEQUAL: return q < lo || q > hi;
        case D3DCMP_GREATEREQUAL: return q >= hi;
        case D3DCMP_NEVER: return false;
        default: return true;
        }
    }
};

struct GfxTarget {
    GfxImage* color = nullptr;  // A8R8G8B8 or X8R8G8B8
    float* depth = nullptr;     // one float per pixel, width x height, or null
    // What the pass knows of its depths (kept up to date by its clears and
    // draws), or null: every test then reads them.
    GfxDepthRange* depthRange = nullptr;
    RECT clip;                  // viewport within the target
    // The rows and columns this pass writes (a band of the target when several
    // threads draw, a few tiles of it when only they changed); every pixel comes
    // out the same whichever pass draws it.
    LONG rowFirst = 0;
    LONG rowEnd = 0x7FFFFFFF;
    LONG colFirst = 0;
    LONG colEnd = 0x7FFFFFFF;
};

// A vertex after the viewport transform. Colour channels are 0..255 floats so
// that clipping interpolates them without rounding.
struct GfxScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    float color[4] = {};  // a, r, g, b
    float u[kStageCount] = {}, v[kStageCount] = {};
};

void GfxDrawTriangle(const GfxDrawState& state, const GfxTarget& target, const GfxScreenVertex& a,
                     const GfxScreenVertex& b, const GfxScreenVertex& c);
// An axis-aligned rectangle: tl holds the left/top position and coordinates, br the
// right/bottom ones; colour, depth and rhw come from tl. Covers what the two
// triangles of the rectangle would cover.
void GfxDrawRect(const GfxDrawState& state, const GfxTarget& target, const GfxScreenVertex& tl,
                 const GfxScreenVertex& br);
void GfxDrawLine(const GfxDrawState& state, const GfxTarget& target, const GfxScreenVertex& a,
                 const GfxScreenVertex& b);

// Where the clipper's screen-space primitives go: straight to the rasterizer, or
// into a record that bands of the target replay later.
class GfxPrimitiveSink {
public:
    virtual void Triangle(const GfxScreenVertex& a, const GfxScreenVertex& b, const GfxScreenVertex& c) = 0;
    virtual void Rect(const GfxScreenVertex& topLeft, const GfxScreenVertex& bottomRight) = 0;
    virtual void Line(const GfxScreenVertex& a, const GfxScreenVertex& b) = 0;

protected:
    ~GfxPrimitiveSink() = default;
};

} // namespace qxplat
