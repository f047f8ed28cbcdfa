// A pass of the recorded work keeps the range of the depths it holds, and a
// draw at one depth that passes against the whole range skips reading them.
// The pictures must be those of passes that know nothing: each draw read back
// at once starts a pass of its own.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_raster.h"
#include "support/gfx_fixture.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

constexpr UINT kDrW = 61, kDrH = 47;  // bands of any count end on odd rows

struct DrQuad {
    float l, t, r, b, z;
    DWORD func;
    bool write;
};

std::vector<uint32_t> DrDrawDepthScene(int threads, bool readAfterEachDraw) {
    GfxFixture f(kDrW, kDrH, true);
    GfxDevice* dev = f.Dev();
    dev->SetRasterThreads(threads);
    // Each draw adds a bit of its own: a pixel ends up telling every draw that passed there.
    int bit = 0;
    auto nextBit = [&bit] { return uint32_t(1) << (bit++ % 32); };
    auto drawn = [&] {
        if (readAfterEachDraw) f.Pixels();
    };
    auto quad = [&](const DrQuad& q) {
        dev->SetRenderState(D3DRS_ZFUNC, q.func);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, q.write ? TRUE_ : FALSE_);
        f.Quad(q.l, q.t, q.r, q.b, nextBit(), 0, 0, 1, 1, q.z);
        drawn();
    };
    auto clearDepth = [&](const RECT* rect, float z) {
        dev->Clear(rect ? 1 : 0, rect, D3DCLEAR_ZBUFFER, 0, z, 0);
        drawn();
    };
    f.Untextured();
    f.Fill(0);
    f.Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    const float W = kDrW - 0.5f, H = kDrH - 0.5f;
    clearDepth(nullptr, 0.5f);
    // In front of everything, then over part of it: that part passes only where it is still 0.5.
    quad({-0.5f, -0.5f, 30.5f, 20.5f, 0.3f, D3DCMP_LESS, true});
    quad({10.5f, 5.5f, W, 40.5f, 0.4f, D3DCMP_LESSEQUAL, true});
    // Behind all, level with the nearest, and beyond all, each way round.
    quad({-0.5f, -0.5f, W, H, 0.2f, D3DCMP_GREATER, true});
    quad({-0.5f, 8.5f, W, 30.5f, 0.3f, D3DCMP_GREATEREQUAL, false});
    quad({-0.5f, -0.5f, W, H, 0.95f, D3DCMP_GREATER, false});
    // A part cleared far across the bands; a draw at the nearest depth equal only there.
    const RECT part{5, 11, 50, 39};
    clearDepth(&part, 0.9f);
    quad({-0.5f, -0.5f, W, H, 0.9f, D3DCMP_EQUAL, false});
    quad({-0.5f, -0.5f, W, H, 0.9f, D3DCMP_NOTEQUAL, false});
    quad({-0.5f, -0.5f, W, H, 0.6f, D3DCMP_LESS, false});
    // Depths that vary over a triangle and along lines: nothing is known after them.
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE_);
    const uint32_t sloped = nextBit();
    CVertexCT1 slope[3] = {{-0.5f, H, 0.0f, sloped, 0, 0}, {W, -0.5f, 1.0f, sloped, 0, 0}, {W, H, 0.45f, sloped, 0, 0}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, slope, sizeof(CVertexCT1));
    drawn();
    quad({-0.5f, -0.5f, W, H, 0.5f, D3DCMP_LESS, true});
    clearDepth(nullptr, 0.7f);
    const uint32_t lined = nextBit();
    CVertexCT1 lines[4] = {{0.5f, 2.5f, 0.0f, lined, 0, 0}, {60.5f, 44.5f, 1.0f, lined, 0, 0},
                           {3.5f, 45.5f, 0.1f, lined, 0, 0}, {57.5f, 1.5f, 0.9f, lined, 0, 0}};
    dev->DrawPrimitiveUP(D3DPT_LINELIST, 2, lines, sizeof(CVertexCT1));
    drawn();
    quad({-0.5f, -0.5f, W, H, 0.5f, D3DCMP_LESSEQUAL, true});
    // A clear to NaN: every ordered test fails against it, and nothing is known.
    clearDepth(nullptr, std::numeric_limits<float>::quiet_NaN());
    quad({-0.5f, -0.5f, W, H, 0.1f, D3DCMP_LESS, true});
    quad({-0.5f, -0.5f, W, H, 0.1f, D3DCMP_NOTEQUAL, true});
    quad({-0.5f, -0.5f, W, H, 0.05f, D3DCMP_LESS, true});
    // A viewport smaller than the target: its clear covers no band whole.
    D3DVIEWPORT9 vp{7, 9, 40, 30, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    clearDepth(nullptr, 0.8f);
    D3DVIEWPORT9 all{0, 0, kDrW, kDrH, 0.0f, 1.0f};
    dev->SetViewport(&all);
    quad({-0.5f, -0.5f, W, H, 0.7f, D3DCMP_LESS, true});
    return f.Pixels();
}

TEST(GfxDepthRange, DrawsTestedAgainstWhatAPassKnowsOfItsDepthsAreThoseOfPassesThatKnowNothing) {
    const std::vector<uint32_t> reference = DrDrawDepthScene(1, true);
    ASSERT_EQ(reference.size(), size_t(kDrW) * kDrH);
    for (int threads : {1, 2, 4}) EXPECT_EQ(DrDrawDepthScene(threads, false), reference) << threads << " threads";
}

TEST(GfxDepthRange, ATestPassesAgainstTheRangeOnlyWhenItPassesAgainstEveryDepthInIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        DWORD func;
        float q;
        bool pass;
    };
    // Depths 0.25 .. 0.75.
    const Case cases[] = {
        {D3DCMP_LESS, 0.2f, true},          {D3DCMP_LESS, 0.25f, false},      {D3DCMP_LESSEQUAL, 0.25f, true},
        {D3DCMP_LESSEQUAL, 0.3f, false},    {D3DCMP_GREATER, 0.8f, true},     {D3DCMP_GREATER, 0.75f, false},
        {D3DCMP_GREATEREQUAL, 0.75f, true}, {D3DCMP_GREATEREQUAL, 0.7f, false}, {D3DCMP_EQUAL, 0.25f, false},
        {D3DCMP_NOTEQUAL, 0.1f, true},      {D3DCMP_NOTEQUAL, 0.9f, true},    {D3DCMP_NOTEQUAL, 0.5f, false},
        {D3DCMP_NEVER, 0.1f, false},        {D3DCMP_ALWAYS, 0.5f, true},      {D3DCMP_LESS, nan, false},
    };
    const RECT area{2, 3, 10, 9};
    GfxDepthRange range;
    range.Clear(area, 0.25f);
    range.Include(0.75f);
    for (const Case& c : cases) EXPECT_EQ(range.AllPass(c.func, c.q), c.pass) << "func " << c.func << " q " << c.q;
    // Only the cleared area is known.
    EXPECT_TRUE(range.Holds(2, 10, 3));
    EXPECT_TRUE(range.Holds(5, 6, 8));
    EXPECT_FALSE(range.Holds(1, 5, 4));
    EXPECT_FALSE(range.Holds(5, 11, 4));
    EXPECT_FALSE(range.Holds(5, 6, 2));
    EXPECT_FALSE(range.Holds(5, 6, 9));
    // After a clear of a part of the area, whatever is known of the part holds the new depth.
    range.Clear(RECT{2, 3, 10, 5}, 0.9f);
    EXPECT_TRUE(range.Holds(2, 10, 4));
    EXPECT_FALSE(range.AllPass(D3DCMP_GREATER, 0.8f));
    EXPECT_FALSE(range.AllPass(D3DCMP_LESS, 0.8f));
    EXPECT_TRUE(range.AllPass(D3DCMP_GREATER, 0.95f));
    range.Clear(RECT{0, 0, 20, 20}, 0.5f);
    EXPECT_TRUE(range.AllPass(D3DCMP_EQUAL, 0.5f));
    EXPECT_TRUE(range.Holds(0, 20, 19));
    // A NaN among the depths, or a clear to one, leaves nothing known.
    range.Include(nan);
    EXPECT_FALSE(range.AllPass(D3DCMP_ALWAYS, 0.5f));
    range.Include(0.5f);
    EXPECT_FALSE(range.AllPass(D3DCMP_LESS, 0.1f));
    GfxDepthRange cleared;
    cleared.Clear(area, nan);
    EXPECT_FALSE(cleared.AllPass(D3DCMP_GREATER, 0.9f));
    // Another target's depths: what was known is forgotten.
    GfxImage a, b;
    float za = 0, zb = 0;
    GfxDepthRange kept;
    EXPECT_FALSE(kept.Of(&a, &za));
    kept.Clear(area, 0.5f);
    EXPECT_TRUE(kept.Of(&a, &za));
    EXPECT_TRUE(kept.AllPass(D3DCMP_LESS, 0.4f));
    EXPECT_FALSE(kept.Of(&b, &za));
    EXPECT_FALSE(kept.AllPass(D3DCMP_LESS, 0.4f));
    kept.Clear(area, 0.5f);
    EXPECT_FALSE(kept.Of(&b, &zb));
    EXPECT_FALSE(kept.AllPass(D3DCMP_LESS, 0.4f));
}

} // namespace
