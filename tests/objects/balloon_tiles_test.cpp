// The shared balloon tiler: a fill that cannot end yields nothing, a cut last
// cell keeps the whole tile, and the six vertices of a quad in their order.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "objects/balloon_tiles.h"
#include "render/renderer.h"

namespace {

using namespace QX20;

// Each case gives a tile size of zero or below, an infinite or NaN edge, 4097 tiles along one
// edge, a zero width (right 0) or a zero height (top and bottom both 10). FillBalloonTiles must
// append no quad for any of them.
TEST(SharedBalloonTiler, FillsThatCannotEndYieldNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct NoTilesCase {
        int32_t tile;
        CGRect rc;
    };
    const NoTilesCase cases[] = {
        {0, {0, 0, 64, 64, 0}},     {-32, {0, 0, 64, 64, 0}},  {32, {0, 0, inf, 64, 0}},
        {32, {nan, 0, 64, 64, 0}},  {1, {0, 0, 4097, 1, 0}},    {32, {0, 0, 0, 64, 0}},
        {32, {0, 10, 64, 10, 0}},
    };
    for (const NoTilesCase& c : cases) {
        CGBalloonFrameStyle style;
        style.nTileSize = c.tile;
        std::vector<CGBalloonQuad> quads;
        FillBalloonTiles(c.rc, 1, 1, 0xFFFFFFFFu, false, false, style, quads);
        EXPECT_TRUE(quads.empty()) << c.tile << " " << c.rc.left << " " << c.rc.right;
        CollectBalloonFrameQuads(c.rc, style, quads);
        // The frame collector is held to empty only for the size, infinity, NaN and too-many
        // cases; left != left is true only for NaN. The zero-width and zero-height rows are left
        // unchecked for it.
        if (c.tile <= 0 || c.rc.right == inf || c.rc.left != c.rc.left || c.rc.right > 4096) {
            EXPECT_TRUE(quads.empty()) << c.tile;
        }
    }
    // 4,096 tiles along an edge still fill.
    CGBalloonFrameStyle one;
    one.nTileSize = 1;
    std::vector<CGBalloonQuad> quads;
    // 4096 tiles of size 1 along the width, in one row, give exactly 4096 quads, so 4096 is still
    // inside the bound.
    FillBalloonTiles({0, 0, 4096, 1, 0}, 0, 0, 0, false, false, one, quads);
    EXPECT_EQ(quads.size(), 4096u);
}

TEST(SharedBalloonTiler, ACutCellShowsTheWholeTileAndMirrorsSwapTheCorners)
{
    CGBalloonFrameStyle style;
    style.fTexWidth = 128;
    style.fTexHeight = 128;
    std::vector<CGBalloonQuad> quads;
    // The default tile size, 32 as the rectangles show, cuts 40 x 70 into columns 0..32 and 32..40
    // and rows 0..32, 32..64 and 64..70. Quads come row by row, so index 1 is row 0, column 1, and
    // index 5 is row 2, column 1.
    FillBalloonTiles({0, 0, 40, 70, 0}, 2, 1, 0xFF00FF00u, true, false, style, quads);
    ASSERT_EQ(quads.size(), 6u);  // two columns, three rows
    EXPECT_EQ(quads[1].rc, (CGRect{32, 0, 40, 32, 0}));
    EXPECT_EQ(quads[5].rc, (CGRect{32, 64, 40, 70, 0}));
    for (const CGBalloonQuad& q : quads) {
        // A tile of 32 on a 128 texture spans 0.25. Cell (2, 1) maps to u 0.5..0.75 and v
        // 0.25..0.5, and the mirror swaps u0 and u1. Cut cells keep the full range instead of a
        // shortened one.
        EXPECT_EQ(q.u0, 0.75f);  // mirrored: right edge of column 2 first
        EXPECT_EQ(q.u1, 0.5f);
        EXPECT_EQ(q.v0, 0.25f);
        EXPECT_EQ(q.v1, 0.5f);
        EXPECT_EQ(q.color, 0xFF00FF00u);
    }
}

TEST(SharedBalloonTiler, BuildQuadVerticesWritesTwoTrianglesHalfAPixelUpAndLeft)
{
    CGBalloonQuad q;
    q.rc = {10, 20, 42, 52, 0};
    q.u0 = 0.25f;
    q.v0 = 0.5f;
    q.u1 = 0.5f;
    q.v1 = 0.75f;
    q.color = 0x80FF0000u;
    CVertexCT1 v[6] = {};
    // The two pointers receive three vertices each.
    ASSERT_TRUE(BuildQuadVertices(v, v + 3, q));
    // Left 10 becomes 9.5, right 42 becomes 41.5, top 20 becomes 19.5 and bottom 52 becomes 51.5.
    // The first triangle runs bottom-left, top-left, bottom-right; the second runs top-left,
    // top-right, bottom-right. v0 belongs to the top edge and v1 to the bottom.
    const float expect[6][4] = {{9.5f, 51.5f, 0.25f, 0.75f}, {9.5f, 19.5f, 0.25f, 0.5f}, {41.5f, 51.5f, 0.5f, 0.75f},
                                {9.5f, 19.5f, 0.25f, 0.5f},  {41.5f, 19.5f, 0.5f, 0.5f}, {41.5f, 51.5f, 0.5f, 0.75f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expect[i][0]) << i;
        EXPECT_EQ(v[i].y, expect[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(v[i].u, expect[i][2]) << i;
        EXPECT_EQ(v[i].v, expect[i][3]) << i;
        EXPECT_EQ(v[i].color, 0x80FF0000u) << i;
    }
    // A null for either triangle's pointer returns false.
    EXPECT_FALSE(BuildQuadVertices(nullptr, v, q));
    EXPECT_FALSE(BuildQuadVertices(v, nullptr, q));
}

} // namespace
