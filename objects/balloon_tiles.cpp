/*
 * Builds the quads of a tiled balloon frame and draws them in batches. CollectBalloonFrameQuads
 * lays out the body's centre and edges through FillBalloonTiles, which cuts a rectangle into
 * tile-sized runs. It places single tiles (tail, centre ornaments, corners) through
 * AddBalloonTile, and each quad carries its sheet cell as texture coordinates. DrawBalloonQuads
 * turns each quad into six vertices with BuildQuadVertices, fills the renderer's shared vertex
 * buffer from its start and draws whenever a batch is full.
 */
#include "objects/balloon_tiles.h"

#include <algorithm>
#include <cmath>

#include "core/ref_counter.h"
#include "platform/gfx/gfx_types.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertex_buffer.h"

namespace QX20 {

namespace {

// One quad: two triangles of six 24-byte vertices.
constexpr int32_t kBalloonQuadBytes = 6 * static_cast<int32_t>(sizeof(CVertexCT1));

// False when any edge is NaN or infinite. Both public builders stop on such a rectangle before
// they divide by the tile size.
bool FiniteRect(const CGRect& rc)
{
    return std::isfinite(rc.left) && std::isfinite(rc.top) && std::isfinite(rc.right) && std::isfinite(rc.bottom);
}

// Tiles along an extent (cut last one included); -1 past the bound.
int BalloonTileRuns(float extent, float tile)
{
    // Zero, negative and NaN extents all fail this test and give 0 runs.
    if (!(extent > 0.0f))
        return 0;
    // Example: an extent of 70 with 32-pixel tiles gives ceil(2.1875) = 3 runs. FillBalloonTiles
    // clips the third run to 6 wide.
    const float runs = std::ceil(extent / tile);
    // The test is negated so that a NaN or infinite count also lands in the -1 case.
    if (!(runs <= static_cast<float>(kMaxBalloonTilesPerEdge)))
        return -1;
    return static_cast<int>(runs);
}

void AddBalloonTile(float l, float t, float r, float b, int col, int row, uint32_t color, bool mirrorU, bool mirrorV,
                    const CGBalloonFrameStyle& style, std::vector<CGBalloonQuad>& out)
{
    const float tile = static_cast<float>(style.nTileSize);
    // A texture size of 0 or less is taken as 1, which keeps the divisions below finite.
    const float texW = style.fTexWidth > 0.0f ? style.fTexWidth : 1.0f;
    const float texH = style.fTexHeight > 0.0f ? style.fTexHeight : 1.0f;
    CGBalloonQuad q;
    q.rc.Set(l, t, r, b, 0.0f);
    // The cell (col, row) of the sheet spans one tile. With 32-pixel tiles on a 128-wide sheet,
    // column 1 gives u0 = 32/128 = 0.25 and u1 = 64/128 = 0.5.
    q.u0 = static_cast<float>(col) * tile / texW;
    q.u1 = (static_cast<float>(col) * tile + tile) / texW;
    q.v0 = static_cast<float>(row) * tile / texH;
    q.v1 = (static_cast<float>(row) * tile + tile) / texH;
    // Mirroring swaps the ends of the coordinates rather than changing the rectangle, so the cell
    // is sampled backwards.
    if (mirrorU)
        std::swap(q.u0, q.u1);
    if (mirrorV)
        std::swap(q.v0, q.v1);
    q.color = color;
    out.push_back(q);
}

} // namespace

void FillBalloonTiles(const CGRect& rc, int col, int row, uint32_t color, bool mirrorU, bool mirrorV,
                      const CGBalloonFrameStyle& style, std::vector<CGBalloonQuad>& out)
{
    if (style.nTileSize <= 0 || !FiniteRect(rc))
        return;
    const float tile = static_cast<float>(style.nTileSize);
    const int columns = BalloonTileRuns(rc.right - rc.left, tile);
    const int rows = BalloonTileRuns(rc.bottom - rc.top, tile);
    // Covers both the empty case (0) and a run past the bound (-1).
    if (columns <= 0 || rows <= 0)
        return;
    for (int j = 0; j < rows; ++j) {
        const float y = rc.top + tile * static_cast<float>(j);
        // The last row and column are clipped to the rectangle, while their texture coordinates
        // still span the whole cell.
        const float y1 = std::min(y + tile, rc.bottom);
        for (int i = 0; i < columns; ++i) {
            const float x = rc.left + tile * static_cast<float>(i);
            AddBalloonTile(x, y, std::min(x + tile, rc.right), y1, col, row, color, mirrorU, mirrorV, style, out);
        }
    }
}

void CollectBalloonFrameQuads(const CGRect& body, const CGBalloonFrameStyle& style, std::vector<CGBalloonQuad>& out)
{
    const float l = body.left, t = body.top, r = body.right, b = body.bottom;
    const float T = static_cast<float>(style.nTileSize);
    // A tiling that could not end draws nothing, not a part of the frame.
    if (style.nTileSize <= 0 || !FiniteRect(body))
        return;
    if ((r - l) / T > static_cast<float>(kMaxBalloonTilesPerEdge) ||
        (b - t) / T > static_cast<float>(kMaxBalloonTilesPerEdge))
        return;
    const uint32_t K = style.dwBackColor, B = style.dwBorderColor;
    // Only the centre cell (1, 1) is tinted with the back colour. Every edge strip uses the border
    // colour, and so does every single tile placed through add.
    auto fill = [&](float fl, float ft, float fr, float fb, int col, int row) {
        FillBalloonTiles(CGRect{fl, ft, fr, fb, 0.0f}, col, row, col == 1 && row == 1 ? K : B, false, false, style,
                         out);
    };
    auto add = [&](float al, float at, float ar, float ab, int col, int row, bool mu, bool mv) {
        AddBalloonTile(al, at, ar, ab, col, row, B, mu, mv, style, out);
    };

    // The edges sit one tile outside the body: row 0 above, row 2 below, column 0 left and column
    // 2 right. Each edge run is as long as the body's side.
    fill(l, t, r, b, 1, 1);
    fill(l, t - T, r, t, 1, 0);
    fill(l, b, r, b + T, 1, 2);
    fill(l - T, t, l, b, 0, 1);
    fill(r, t, r + T, b, 2, 1);

    // The tail slides along its side. With t = 0, b = 100, T = 32 and P = 0.5, ys = 0 + 68 × 0.5 =
    // 34, so the tile spans 34..66. P = 0 puts it flush with the top and P = 1 flush with the
    // bottom.
    const float P = std::clamp(style.fAppendixPos, 0.0f, 1.0f);
    const float ys = t + (b - t - T) * P, xs = l + (r - l - T) * P;
    // Side tails use cell (3, 0) and top or bottom tails use cell (3, 1). The two mirror flags
    // turn that one drawing to face each of the eight places.
    switch (style.nAppendixType) {
    case nBalloonAppendix_LeftTop: add(l - T, ys, l, ys + T, 3, 0, true, false); break;
    case nBalloonAppendix_LeftBottom: add(l - T, ys, l, ys + T, 3, 0, true, true); break;
    case nBalloonAppendix_RightTop: add(r, ys, r + T, ys + T, 3, 0, false, false); break;
    case nBalloonAppendix_RightBottom: add(r, ys, r + T, ys + T, 3, 0, false, true); break;
    case nBalloonAppendix_TopLeft: add(xs, t - T, xs + T, t, 3, 1, false, true); break;
    case nBalloonAppendix_TopRight: add(xs, t - T, xs + T, t, 3, 1, true, true); break;
    case nBalloonAppendix_BottomLeft: add(xs, b, xs + T, b + T, 3, 1, false, false); break;
    case nBalloonAppendix_BottomRight: add(xs, b, xs + T, b + T, 3, 1, true, false); break;
    default: break;
    }

    // Both ornaments use cell (3, 2), centred on the body's width and moved by DX. DY is added
    // above and subtracted below, so a positive DY moves both ornaments toward the body.
    const float cx = (l + r) / 2.0f;
    const float dx = static_cast<float>(style.nCenterDX), dy = static_cast<float>(style.nCenterDY);
    if (style.blEnableTopCenter)
        add(cx - T / 2 + dx, t - T + dy, cx + T / 2 + dx, t + dy, 3, 2, false, false);
    if (style.blEnableBtmCenter)
        add(cx - T / 2 + dx, b - dy, cx + T / 2 + dx, b + T - dy, 3, 2, false, true);

    const float ax = static_cast<float>(style.nAddCornerDX), ay = static_cast<float>(style.nAddCornerDY);
    struct Corner {
        float l, t, r, b;
        int col, row, extraCol;
        float mx, my;
    };
    // Corners use the sheet's corner cells, and their extras use row 3, columns 0..3. The offset
    // signs flip per corner, so positive DX and DY move every extra corner toward the body's
    // middle.
    const Corner corners[] = {
        {l - T, t - T, l, t, 0, 0, 0, ax, ay},
        {r, t - T, r + T, t, 2, 0, 1, -ax, ay},
        {r, b, r + T, b + T, 2, 2, 2, -ax, -ay},
        {l - T, b, l, b + T, 0, 2, 3, ax, -ay},
    };
    for (const Corner& c : corners) {
        add(c.l, c.t, c.r, c.b, c.col, c.row, false, false);
        if (style.blEnableAddCorner)
            add(c.l + c.mx, c.t + c.my, c.r + c.mx, c.b + c.my, c.extraCol, 3, false, false);
    }
}

bool BuildQuadVertices(CVertexCT1* first, CVertexCT1* last, const CGBalloonQuad& q)
{
    if (!first || !last)
        return false;
    // Shifted half a pixel so texels meet pixels.
    const float l = q.rc.left - 0.5f, t = q.rc.top - 0.5f, r = q.rc.right - 0.5f, b = q.rc.bottom - 0.5f;
    // Both triangles share the left-top to right-bottom diagonal. first and last may point into
    // one buffer, as DrawBalloonQuads passes v and v + 3.
    const CVertexCT1 lt{l, t, 0.0f, q.color, q.u0, q.v0}, rt{r, t, 0.0f, q.color, q.u1, q.v0};
    const CVertexCT1 lb{l, b, 0.0f, q.color, q.u0, q.v1}, rb{r, b, 0.0f, q.color, q.u1, q.v1};
    first[0] = lb;
    first[1] = lt;
    first[2] = rb;
    last[0] = lt;
    last[1] = rt;
    last[2] = rb;
    return true;
}

void DrawBalloonQuads(CQXRenderer* renderer, CQXRTexture* texture, const std::vector<CGBalloonQuad>& quads)
{
    if (!renderer || quads.empty())
        return;
    // The shared buffer lives only while the renderer has a device.
    auto vb = CRefPtr<CQXRDynamicVB>::Adopt(renderer->GetSharedVB());
    if (!vb)
        return;
    // States and stream source are set once, before any lock, and serve every batch.
    renderer->SetTextureStates(texture ? texture->GetD3DTexture() : nullptr);
    renderer->SetVertexFmt();
    renderer->SetStreamSource(vb.Get());
    // Quads per batch: a 14400-byte buffer holds 14400 / 144 = 100 quads, less 2 gives 98.
    const int32_t batch = vb->GetCapacity() / kBalloonQuadBytes - 2;
    if (batch <= 0)
        return;
    // Every lock starts at offset 0, so each batch overwrites the one just drawn.
    auto* out = static_cast<CVertexCT1*>(vb->Lock(0));
    if (!out)
        return;
    int32_t pending = 0;
    for (const CGBalloonQuad& q : quads) {
        CVertexCT1* v = out + 6 * pending;
        BuildQuadVertices(v, v + 3, q);
        // A full batch is unlocked and drawn as 2 triangles per quad from vertex 0, then the
        // buffer is locked again. A failed relock drops the remaining quads.
        if (++pending < batch)
            continue;
        vb->Unlock();
        renderer->DrawTriangles(0, static_cast<UINT>(2 * pending));
        pending = 0;
        out = static_cast<CVertexCT1*>(vb->Lock(0));
        if (!out)
            return;
    }
    // The final lock is always released. When the count is an exact multiple of the batch, pending
    // is 0 here and nothing more is drawn.
    vb->Unlock();
    if (pending > 0)
        renderer->DrawTriangles(0, static_cast<UINT>(2 * pending));
}

} // namespace QX20
