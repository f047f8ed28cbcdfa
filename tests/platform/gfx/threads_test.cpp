// Banded raster threads: the device records each frame's draws and the bands of
// the target replay them, so the bytes must not depend on the number of threads,
// whatever the draws straddle, and every read of the target (locks, copies,
// presenting, a device loss in between) must see all the work before it.

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_device.h"
#include "support/gfx_fixture.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

constexpr UINT kW = 61, kH = 47;  // bands of any count end on odd rows

std::vector<uint32_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) p = seed = seed * 1664525u + 1013904223u;
    return v;
}

// Everything the scene lets a caller see, in order.
struct Seen {
    std::vector<uint32_t> midFrame;   // a lock of the back buffer between draws
    std::vector<uint32_t> texChange;  // after draws around a change of their texture
    std::vector<uint32_t> afterLoss;  // the target once the device was lost
    std::vector<uint32_t> presented;  // the frame presented after the reset
    std::vector<uint32_t> final;      // the target at the end
};

// Pixel program: a stripe pattern from the texel and the row, through a context it reads when it runs.
void Stripes(const GfxPixelChunk& c, const void* context) {
    const uint32_t mask = *static_cast<const uint32_t*>(context);
    for (int i = 0; i < c.n; ++i) c.out[i] = ((c.y + c.x + i) & 1) ? (c.texel[0][i] ^ mask) : c.diffuse[i];
}

Seen DrawScene(int threads) {
    Seen seen;
    GfxFixture f(kW, kH, true);
    GfxDevice* dev = f.Dev();
    dev->SetRasterThreads(threads);
    EXPECT_EQ(dev->RasterThreads(), threads);
    GfxTexture* tex = f.Texture(16, 16, Noise(256, 5));
    f.Fill(0xFF102030);
    // Clears of parts of the target, across band edges.
    const RECT parts[2] = {{3, 5, 40, 21}, {20, 18, 61, 46}};
    dev->Clear(2, parts, D3DCLEAR_TARGET, 0x80406080, 1.0f, 0);
    // Scaled, rotated, blended and depth-tested pictures, all straddling the bands.
    dev->SetTexture(0, tex);
    f.TextureTimesDiffuse();
    f.Filter(D3DTEXF_LINEAR);
    f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    f.Quad(-3.3f, 1.7f, 52.9f, 44.2f, 0xFFFFFFFF, -0.2f, -0.1f, 1.3f, 1.2f);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    CVertexCT1 tri[3] = {{2, 45, 0.3f, 0xC0FF8040, 0, 1}, {58, 30, 0.6f, 0xFF40FF80, 1.4f, 0.2f},
                         {11, 1, 0.1f, 0x8080FFFF, 0.1f, -0.6f}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(CVertexCT1));
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // A lock in the middle of the frame sees the draws before it.
    seen.midFrame = f.Pixels();
    // A texture changed after a draw: that draw keeps the old texels, the next ones see the new.
    f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    f.Quad(10.5f, 8.5f, 30.5f, 40.5f, 0xA0FFFFFF);
    {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        static_cast<uint32_t*>(lr.pBits)[17] = 0xFFFFFFFFu;
        tex->UnlockRect(0);
    }
    f.Quad(33.2f, 2.1f, 60.4f, 45.8f, 0xFF80FF80, 0.0f, 0.0f, 0.5f, 0.5f);
    seen.texChange = f.Pixels();
    // Lines, a pixel program whose context changes after the draw, a viewport.
    f.Untextured();
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE_);
    CVertexCT1 lines[4] = {{0.5f, 0.5f, 0, 0xFFFF0000, 0, 0}, {60.5f, 46.5f, 0, 0xFF00FF00, 0, 0},
                           {59.5f, 1.5f, 0, 0xFFFFFF00, 0, 0}, {2.5f, 44.5f, 0, 0xFF00FFFF, 0, 0}};
    dev->DrawPrimitiveUP(D3DPT_LINELIST, 2, lines, sizeof(CVertexCT1));
    uint32_t mask = 0x00FF00FF;
    dev->SetPixelProgram(Stripes, &mask);
    f.Quad(5.5f, 20.5f, 25.5f, 35.5f, 0xFF0000FF);
    mask = 0x0000FF00;
    dev->SetPixelProgram(nullptr, nullptr);
    D3DVIEWPORT9 vp{7, 9, 40, 30, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    f.Quad(-10, -10, 80, 80, 0x40FFFFFF);
    dev->EndScene();
    // Lost while work is recorded: what came before is drawn, what comes after is not.
    D3DVIEWPORT9 whole{0, 0, kW, kH, 0.0f, 1.0f};
    dev->SetViewport(&whole);
    dev->BeginScene();
    f.Quad(0, 0, 20, 20, 0xFF00FF00);
    dev->SimulateDeviceLost(0);
    f.Quad(20, 20, 40, 40, 0xFFFF00FF);
    dev->EndScene();
    seen.afterLoss = f.Pixels();
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    dev->SetTexture(0, nullptr);
    D3DPRESENT_PARAMETERS pp = dev->PresentParameters();
    EXPECT_EQ(dev->Reset(&pp), D3D_OK);
    // After the reset: a fresh frame, presented.
    f.SetPixelProjection(kW, kH);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
    dev->SetFVF(kFvfCT1);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    dev->SetTexture(0, tex);
    f.Filter(D3DTEXF_POINT);
    f.Quad(-0.5f, -0.5f, 45.5f, 45.5f, 0xFFFFFFFF, 0, 0, 2, 2);
    dev->EndScene();
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    seen.presented = dev->PresentedFrame(nullptr, nullptr);
    dev->BeginScene();
    f.Quad(4.5f, 4.5f, 50.5f, 30.5f, 0x80FFFFFF);
    seen.final = f.Pixels();
    dev->SetTexture(0, nullptr);
    tex->Release();
    return seen;
}

} // namespace

TEST(GfxThreads, OutputIsTheSameForOneTwoAndFourThreads) {
    const Seen one = DrawScene(1);
    ASSERT_EQ(one.final.size(), static_cast<size_t>(kW * kH));
    // The loss kept the first quad of its frame and dropped the second.
    EXPECT_EQ(one.afterLoss[5 * kW + 5], 0xFF00FF00u);
    EXPECT_NE(one.afterLoss[30 * kW + 30], 0xFFFF00FFu);
    for (int threads : {2, 4}) {
        const Seen many = DrawScene(threads);
        EXPECT_EQ(many.midFrame, one.midFrame) << threads << " threads, mid-frame lock";
        EXPECT_EQ(many.texChange, one.texChange) << threads << " threads, texture changed between draws";
        EXPECT_EQ(many.afterLoss, one.afterLoss) << threads << " threads, after the loss";
        EXPECT_EQ(many.presented, one.presented) << threads << " threads, presented";
        EXPECT_EQ(many.final, one.final) << threads << " threads, final";
    }
}

// A wide target: even one thread draws it in several bands, each thread count
// splits its rows differently, and a frame read after every draw replays each
// draw on its own. All of them must give the same bytes.
std::vector<uint32_t> DrawWideScene(int threads, bool readAfterEachDraw) {
    constexpr UINT w = 1600, h = 100;
    GfxFixture f(w, h);
    GfxDevice* dev = f.Dev();
    dev->SetRasterThreads(threads);
    GfxTexture* layer = f.Texture(64, 32, Noise(64 * 32, 11));
    GfxTexture* spot = f.Texture(8, 8, Noise(64, 12));
    auto drawn = [&] {
        if (readAfterEachDraw) f.Pixels();
    };
    f.Fill(0xFF000000);
    drawn();
    f.TextureTimesDiffuse();
    f.Filter(D3DTEXF_LINEAR);
    f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    dev->SetTexture(0, layer);
    // Layers scaled over the whole target, then off the pixel grid and past its edges.
    f.Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0xFFFFFFFF);
    drawn();
    f.Quad(-7.3f, 3.1f, w + 4.6f, h - 12.7f, 0xC0FF8040, -0.3f, 0.1f, 1.7f, 0.9f);
    drawn();
    // Small sprites scattered over every band edge, added on.
    f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    dev->SetTexture(0, spot);
    for (int i = 0; i < 60; ++i) {
        const float x = static_cast<float>((i * 257) % (w - 20)) + 0.37f, y = static_cast<float>((i * 37) % h) - 6.2f;
        f.Quad(x, y, x + 13.6f, y + 13.6f, 0xFF000000u | (static_cast<uint32_t>(i) * 0x040813u));
        if (i % 10 == 0) drawn();
    }
    // A long thin triangle from the top band to the bottom one.
    CVertexCT1 tri[3] = {{3, 99, 0, 0xC0FF8040, 0, 1}, {1590, 2, 0, 0xFF40FF80, 1.4f, 0.2f},
                         {800, 60, 0, 0x8080FFFF, 0.1f, -0.6f}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(CVertexCT1));
    dev->SetTexture(0, nullptr);
    layer->Release();
    spot->Release();
    return f.Pixels();
}

TEST(GfxThreads, AWideTargetDrawsTheSameInAnyBandsAndWhenReadAfterEveryDraw) {
    const std::vector<uint32_t> one = DrawWideScene(1, false);
    ASSERT_EQ(one.size(), size_t(1600) * 100);
    EXPECT_EQ(DrawWideScene(1, true), one) << "1 thread, read after every draw";
    for (int threads : {2, 4}) {
        EXPECT_EQ(DrawWideScene(threads, false), one) << threads << " threads";
        EXPECT_EQ(DrawWideScene(threads, true), one) << threads << " threads, read after every draw";
    }
}

TEST(GfxThreads, PresentCopiesEveryBandOfTheFrameMadeOpaque) {
    for (int threads : {1, 4}) {
        GfxFixture f(1500, 90);
        GfxDevice* dev = f.Dev();
        dev->SetRasterThreads(threads);
        GfxSurface* bb = nullptr;
        ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
        D3DSURFACE_DESC desc;
        ASSERT_EQ(bb->GetDesc(&desc), D3D_OK);
        bb->Release();
        // Translucent rows over the whole height, so every band's alpha bytes are left below 0xFF.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        f.Untextured();
        f.Blend(D3DBLEND_ONE, D3DBLEND_ONE);
        for (int i = 0; i < 30; ++i)
            f.Quad(static_cast<float>(i * 41) - 0.5f, static_cast<float>(i * 3) - 0.5f, static_cast<float>(i * 41 + 300),
                   static_cast<float>(i * 3 + 7), 0x10000000u | (static_cast<uint32_t>(i) * 0x070503u));
        ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<uint32_t> target = f.Pixels();
        int w = 0, h = 0;
        const std::vector<uint32_t> presented = dev->PresentedFrame(&w, &h);
        ASSERT_EQ(w, 1500);
        ASSERT_EQ(h, 90);
        ASSERT_EQ(presented.size(), target.size());
        bool translucentLeft = false;
        for (size_t i = 0; i < target.size(); ++i) {
            translucentLeft |= (target[i] >> 24) != 0xFF;
            const uint32_t want = desc.Format == D3DFMT_X8R8G8B8 ? (target[i] | 0xFF000000u) : target[i];
            ASSERT_EQ(presented[i], want) << threads << " threads, pixel " << i % 1500 << "," << i / 1500;
        }
        // The target itself keeps what blending left in its alpha bytes.
        EXPECT_TRUE(translucentLeft);
        // Drawing on changes the target, not the frame presented before.
        f.Quad(-0.5f, -0.5f, 1499.5f, 89.5f, 0xFF808080u);
        EXPECT_EQ(dev->PresentedFrame(nullptr, nullptr), presented) << threads << " threads";
    }
}

TEST(GfxThreads, CopiesAndSavesOfTheTargetWaitForTheRecordedDraws) {
    GfxFixture f(kW, kH);
    f.Dev()->SetRasterThreads(4);
    f.Untextured();
    for (int i = 0; i < 40; ++i) f.Quad(-0.5f, -0.5f + i, kW - 0.5f, 0.5f + i, 0xFF000000u | (i * 0x030507u));
    GfxSurface* bb = nullptr;
    ASSERT_EQ(f.Dev()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    // A copy into a texture level reads the whole frame so far.
    GfxTexture* copy = nullptr;
    ASSERT_EQ(f.Dev()->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &copy, nullptr), D3D_OK);
    GfxSurface* level = nullptr;
    copy->GetSurfaceLevel(0, &level);
    ASSERT_EQ(f.Dev()->UpdateSurface(bb, nullptr, level, nullptr), D3D_OK);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(copy->Level(0).ReadArgb(7, i), 0xFF000000u | (i * 0x030507u)) << i;
    level->Release();
    copy->Release();
    bb->Release();
}

TEST(GfxThreads, TheThreadCountDefaultsToTheCoresUpToFourAndOneWhenTheEnvironmentAsks) {
    unsetenv("QX_GFX_THREADS");
    {
        GfxFixture f;
        unsigned cores = std::thread::hardware_concurrency();
        int expected = cores == 0 ? 1 : static_cast<int>(cores < 4 ? cores : 4);
        EXPECT_EQ(f.Dev()->RasterThreads(), expected);
    }
    setenv("QX_GFX_THREADS", "1", 1);
    {
        GfxFixture f;
        EXPECT_EQ(f.Dev()->RasterThreads(), 1);
    }
    unsetenv("QX_GFX_THREADS");
}
