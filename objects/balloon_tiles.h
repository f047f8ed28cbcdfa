#pragma once
// The balloon frame drawn from a 4 x 4 sheet of square tiles (centre, edges,
// corners, the tail, a centre ornament and four extra corners), shared by the
// level's balloon object and the HUD's balloon and balloon container: the
// quads of a frame around a body rectangle, and their batched draw through
// the renderer's shared dynamic vertex buffer.

#include <cstdint>
#include <vector>

#include "core/math.h"

namespace qxplat {
struct CVertexCT1;
}

namespace QX20 {

class CQXRenderer;
class CQXRTexture;
using CVertexCT1 = qxplat::CVertexCT1;

// One tile quad: the rectangle, its texture corners (u0 > u1 when mirrored)
// and its colour.
struct CGBalloonQuad {
    CGRect rc;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    uint32_t color = 0;
};

// Where the tail sits and how it is mirrored (file data).
enum EBalloonAppendix : int32_t {
    nBalloonAppendix_None = 0,
    nBalloonAppendix_LeftTop = 1,
    nBalloonAppendix_LeftBottom = 2,
    nBalloonAppendix_RightTop = 3,
    nBalloonAppendix_RightBottom = 4,
    nBalloonAppendix_TopLeft = 5,
    nBalloonAppendix_TopRight = 6,
    nBalloonAppendix_BottomLeft = 7,
    nBalloonAppendix_BottomRight = 8,
};

// A fill run longer than this along one edge draws no tiles at all: records
// hold any size, and such loops would not end in useful time.
inline constexpr int kMaxBalloonTilesPerEdge = 4096;

// What a frame is drawn with; the colours already carry the caller's alpha.
struct CGBalloonFrameStyle {
    int32_t nTileSize = 32;
    float fTexWidth = 1.0f;
    float fTexHeight = 1.0f;
    uint32_t dwBackColor = 0xFFFFFFFFu;
    uint32_t dwBorderColor = 0xFFFFFFFFu;
    int32_t nAppendixType = nBalloonAppendix_None;
    float fAppendixPos = 0.5f;
    bool blEnableTopCenter = false;
    bool blEnableBtmCenter = false;
    int32_t nCenterDX = 0;
    int32_t nCenterDY = 0;
    bool blEnableAddCorner = false;
    int32_t nAddCornerDX = 0;
    int32_t nAddCornerDY = 0;
};

// Covers the rectangle with copies of tile (col, row) from its top left, row
// by row; the last row and column take what remains and still show the whole
// tile, squeezed. Nothing for a rectangle without positive width and height,
// a tile size of 0 or less, a non-finite edge or a run past the bound.
void FillBalloonTiles(const CGRect& rc, int col, int row, uint32_t color, bool mirrorU, bool mirrorV,
                      const CGBalloonFrameStyle& style, std::vector<CGBalloonQuad>& out);

// The whole frame around the body in drawing order: centre, the four edges,
// the tail, the centre ornaments, each corner followed by its extra corner.
// Empty when the tiling cannot end.
void CollectBalloonFrameQuads(const CGRect& body, const CGBalloonFrameStyle& style, std::vector<CGBalloonQuad>& out);

// Six vertices, two triangles (left-bottom, left-top, right-bottom, then
// left-top, right-top, right-bottom), half a pixel up and left so texels
// meet pixels, z 0. False when a pointer is missing.
bool BuildQuadVertices(CVertexCT1* first, CVertexCT1* last, const CGBalloonQuad& quad);

// Draws the quads with the texture (none: the untextured states) through the
// renderer's shared buffer, flushed whenever it is full; nothing when the
// buffer cannot be had or locked.
void DrawBalloonQuads(CQXRenderer* renderer, CQXRTexture* texture, const std::vector<CGBalloonQuad>& quads);

} // namespace QX20
