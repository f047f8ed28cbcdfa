#pragma once
// The rasterizer: screen-space triangles and lines in, pixels out. The device
// hands it one consistent snapshot of its state per draw (plain structs below);
// nothing in here looks at the device's state tables or calls a virtual.
//
// Rules: pixel centres lie on integer coordinates; a pixel belongs to a
// triangle when its centre is inside or on a top or left edge; positions are
// snapped to 1/256 pixel; depth is 0..1 after the viewport.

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

struct GfxTarget {
    GfxImage* color = nullptr;  // A8R8G8B8 or X8R8G8B8
    float* depth = nullptr;     // one float per pixel, width x height, or null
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
