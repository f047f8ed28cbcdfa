// The device outside the rasterizer: creation and modes, loss and reset, frames
// handed to the window, vertex buffers and texture updates by dirty region.

#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/gfx_fixture.h"
#include "platform/gfx/gfx_errors.h"
#include "platform/window.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

D3DPRESENT_PARAMETERS Windowed(UINT w = 0, UINT h = 0) { return qxtest::GfxHarness::Windowed(w, h, true); }

} // namespace

TEST(GfxDevice, LostDeviceReportsLostThenNotResetAndResetNeedsDefaultPoolReleased) {
    GfxSystem* sys = GfxSystem::Create(D3D_SDK_VERSION);
    ASSERT_NE(sys, nullptr);
    D3DPRESENT_PARAMETERS pp = Windowed(32, 16);
    GfxDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    GfxTexture* pure = nullptr;
    GfxTexture* managed = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pure, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);

    // From here, as the next lines expect, a Reset is refused as lost, the next two
    // TestCooperativeLevel polls report lost and the third reports not reset.
    dev->SimulateDeviceLost(2);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST);  // too early
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present keeps reporting lost even after the device has moved on to waiting for a reset.
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A default-pool texture still alive makes the reset fail, as the renderer's protocol expects.
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Releasing the caller's only reference returns 0 and brings the default-pool count to zero;
    // only after that does the same Reset succeed and Present work again.
    EXPECT_EQ(pure->Release(), 0u);
    EXPECT_EQ(dev->DefaultPoolResources(), 0);
    EXPECT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Managed resources survive.
    D3DSURFACE_DESC desc;
    // The managed texture is still usable after the reset and keeps its 8-wide level.
    EXPECT_EQ(managed->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    managed->Release();
    EXPECT_EQ(dev->Release(), 0u);
    sys->Release();
    // GfxErrorString maps a known code to its name and any other code to "Unknown".
    EXPECT_EQ(std::u16string(GfxErrorString(D3DERR_DEVICENOTRESET)), u"D3DERR_DEVICENOTRESET");
    EXPECT_EQ(std::u16string(GfxErrorString(0x12345678)), u"Unknown");
}

// Checks that the device's own bindings alone do not block a reset, and that a caller's reference
// still does.
TEST(GfxDevice, WhatOnlyTheDeviceStillBindsDoesNotHoldAResetBack) {
    GfxSystem* sys = GfxSystem::Create(D3D_SDK_VERSION);
    ASSERT_NE(sys, nullptr);
    D3DPRESENT_PARAMETERS pp = Windowed(32, 16);
    GfxDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    GfxTexture* texture = nullptr;
    GfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    // Drawn with, then let go of by their owner while still bound: the device's
    // stream source and texture stage are the last holders.
    dev->SetTexture(0, texture);
    dev->SetStreamSource(0, vb, 0, 32);
    texture->Release();
    vb->Release();
    // Both objects are still counted because the texture stage and the stream source hold the last
    // references.
    EXPECT_EQ(dev->DefaultPoolResources(), 2);

    D3DPRESENT_PARAMETERS bigger = Windowed(64, 48);
    // The reset to 64x48 drops both bound objects, leaves texture stage 0 empty and resizes the
    // viewport to the new back buffer.
    ASSERT_EQ(dev->Reset(&bigger), D3D_OK);
    EXPECT_EQ(dev->DefaultPoolResources(), 0);
    EXPECT_EQ(dev->PresentParameters().BackBufferWidth, 64u);
    GfxTexture* bound = nullptr;
    EXPECT_EQ(dev->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    D3DVIEWPORT9 vp;
    ASSERT_EQ(dev->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 48u);

    // One the caller still holds does.
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    dev->SetTexture(0, texture);
    // This texture holds the caller's reference from CreateTexture as well as the binding, so the
    // reset fails and the device stays waiting for a reset until the caller releases it.
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    texture->Release();
    EXPECT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(dev->Release(), 0u);
    sys->Release();
}

TEST(GfxDevice, WindowedZeroSizeTakesTheClientAreaAndPresentsToTheWindow) {
    ASSERT_TRUE(InitPlatform());
    WNDCLASS wc;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = u"GfxDeviceTestClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The window's outer size is 40x24. The back buffer must match the client area that
    // GetClientRect reports, not the outer size.
    HWND wnd = CreateWindow(u"GfxDeviceTestClass", u"gfx", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 24, nullptr);
    ASSERT_NE(wnd, nullptr);
    RECT rc;
    ASSERT_TRUE(GetClientRect(wnd, &rc));

    GfxSystem* sys = GfxSystem::Create(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Windowed();
    pp.hDeviceWindow = wnd;
    GfxDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, D3DDEVTYPE_HAL, wnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    // CreateDevice writes the size it chose back into pp when the requested size is zero.
    EXPECT_EQ(pp.BackBufferWidth, static_cast<UINT>(rc.right - rc.left));
    EXPECT_EQ(pp.BackBufferHeight, static_cast<UINT>(rc.bottom - rc.top));
    D3DDISPLAYMODE desk;
    ASSERT_EQ(sys->GetAdapterDisplayMode(0, &desk), D3D_OK);
    // The back buffer format is also filled in, from the desktop's display mode.
    EXPECT_EQ(pp.BackBufferFormat, desk.Format);

    // A clear limited to a rectangle, then the frame as the window receives it.
    RECT part{2, 1, 5, 3};
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    // The rectangle excludes its right and bottom edges, so white covers x 2..4 and y 1..2. Frame
    // index y*w+x: (2,1) and (4,2) are white, and (4,3), just below, keeps the base colour.
    ASSERT_EQ(dev->Clear(1, &part, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = dev->PresentedFrame(&w, &h);
    ASSERT_EQ(w, rc.right - rc.left);
    EXPECT_EQ(frame[0], 0xFF102030u);
    EXPECT_EQ(frame[1 * w + 2], 0xFFFFFFFFu);
    EXPECT_EQ(frame[2 * w + 4], 0xFFFFFFFFu);
    EXPECT_EQ(frame[3 * w + 4], 0xFF102030u);
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    // Reading the window's frame may report nothing; it is compared with the device's frame only
    // when one is returned.
    if (GetLastPresentedFrame(wnd, &shown, &sw, &sh)) {
        EXPECT_EQ(sw, w);
        EXPECT_EQ(shown, frame);
    }
    // The figures count what went to the window: the whole first frame, nothing
    // of the same frame again, then only the tiles of a change.
    const GfxRasterStats first = dev->RasterStats();
    // The first present sends every tile of the frame.
    EXPECT_EQ(first.tilesSent, first.tiles);
    auto again = [&](const RECT* r) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        dev->Clear(1, r, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    // Redrawing the same picture changes no tile, so neither the drawn count nor the sent count
    // moves.
    again(&part);
    const GfxRasterStats still = dev->RasterStats();
    EXPECT_EQ(still.tilesDrawn, first.tilesDrawn);
    EXPECT_EQ(still.tilesSent, first.tilesSent);
    // Moving the white rectangle up one row changes some tiles. Exactly the tiles drawn since the
    // last figures are the ones sent.
    RECT moved{2, 0, 5, 2};
    again(&moved);
    const GfxRasterStats changed = dev->RasterStats();
    EXPECT_GT(changed.tilesDrawn, still.tilesDrawn);
    EXPECT_EQ(changed.tilesSent - still.tilesSent, changed.tilesDrawn - still.tilesDrawn);
    EXPECT_EQ(dev->Release(), 0u);
    sys->Release();
    DestroyWindow(wnd);
    UnregisterClass(u"GfxDeviceTestClass");
    ShutdownPlatform();
}

TEST(GfxDevice, FullScreenNeedsOneOfTheAdapterModes) {
    // All mode checks below are against a 1280x1024 desktop. The override is cleared at the end so
    // it does not leak into later tests.
    SetDesktopSizeOverride(1280, 1024);
    GfxSystem* sys = GfxSystem::Create(D3D_SDK_VERSION);
    // Any SDK version other than D3D_SDK_VERSION, such as 31 here, yields no system object.
    EXPECT_EQ(GfxSystem::Create(31), nullptr);
    EXPECT_EQ(sys->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);  // not a display format
    UINT n = sys->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(n, 3u);
    bool desktopListed = false;
    // Every listed mode fits inside the desktop, and the desktop size itself must appear among
    // them.
    for (UINT i = 0; i < n; ++i) {
        D3DDISPLAYMODE m;
        ASSERT_EQ(sys->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
        EXPECT_LE(m.Width, 1280u);
        EXPECT_LE(m.Height, 1024u);
        desktopListed |= m.Width == 1280 && m.Height == 1024;
    }
    EXPECT_TRUE(desktopListed);
    D3DDISPLAYMODE m;
    // Index n is one past the last mode and is refused.
    EXPECT_EQ(sys->EnumAdapterModes(0, D3DFMT_X8R8G8B8, n, &m), D3DERR_INVALIDCALL);

    D3DCAPS9 caps;
    ASSERT_EQ(sys->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.VertexShaderVersion, VertexShaderVersion(2, 0));
    // D32 is accepted as a depth-stencil format on this adapter; D24FS8 is reported as not
    // available.
    EXPECT_EQ(sys->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D32),
              D3D_OK);
    EXPECT_EQ(sys->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24FS8),
              D3DERR_NOTAVAILABLE);

    struct Case {
        UINT w, h;
        HRESULT expected;
    };
    // 800x600 and the desktop size are listed modes and succeed. 1000x700 is not a listed mode, so
    // creation fails and dev stays null.
    for (const Case& c : {Case{800, 600, D3D_OK}, Case{1280, 1024, D3D_OK}, Case{1000, 700, D3DERR_INVALIDCALL}}) {
        D3DPRESENT_PARAMETERS pp = Windowed(c.w, c.h);
        pp.Windowed = FALSE_;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_FLIP;
        GfxDevice* dev = nullptr;
        EXPECT_EQ(sys->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
                  c.expected)
            << c.w << " x " << c.h;
        EXPECT_EQ(dev != nullptr, c.expected == D3D_OK);
        if (dev) {
            D3DVIEWPORT9 vp;
            dev->GetViewport(&vp);
            EXPECT_EQ(vp.Width, c.w);
            // While it runs, the adapter reports its mode; afterwards the desktop again.
            D3DDISPLAYMODE now;
            // While the full-screen device is alive the adapter reports its width; after Release
            // it reports the 1280 desktop again.
            sys->GetAdapterDisplayMode(0, &now);
            EXPECT_EQ(now.Width, c.w);
            dev->Release();
            sys->GetAdapterDisplayMode(0, &now);
            EXPECT_EQ(now.Width, 1280u);
        }
    }
    sys->Release();
    SetDesktopSizeOverride(0, 0);
}

TEST(GfxDevice, VertexBuffersLockByUsageAndDrawWhatTheyHold) {
    GfxFixture f;
    GfxDevice* dev = f.Dev();
    GfxVertexBuffer* dyn = nullptr;
    GfxVertexBuffer* stat = nullptr;
    // 0x20000 bytes, dynamic, in the default pool, so it is counted by DefaultPoolResources until
    // released.
    ASSERT_EQ(dev->CreateVertexBuffer(0x20000, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dyn,
                                      nullptr),
              D3D_OK);
    GfxVertexBuffer* bad = nullptr;
    // Dynamic usage in the managed pool is refused, and the out pointer is left null.
    EXPECT_EQ(dev->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);
    ASSERT_EQ(dev->CreateVertexBuffer(4 * sizeof(CVertexCT1), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &stat, nullptr),
              D3D_OK);
    void* p = nullptr;
    struct LockCase {
        GfxVertexBuffer* vb;
        UINT offset, size;
        DWORD flags;
        HRESULT expected;
    };
    const LockCase locks[] = {
        {dyn, 0, 0, D3DLOCK_DISCARD, D3D_OK},
        {dyn, 96, 96, D3DLOCK_NOOVERWRITE, D3D_OK},
        {dyn, 0x20000 - 8, 16, 0, D3DERR_INVALIDCALL},  // past the end
        {stat, 0, 0, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},  // discard needs a dynamic buffer
        {stat, 0, 0, 0, D3D_OK},
    };
    for (const LockCase& c : locks) {
        EXPECT_EQ(c.vb->Lock(c.offset, c.size, &p, c.flags), c.expected) << c.offset << "+" << c.size;
        // A failed Lock leaves p null and a successful one sets it, so the loop unlocks only what
        // it locked.
        EXPECT_EQ(p != nullptr, c.expected == D3D_OK);
        if (p) c.vb->Unlock();
    }
    // The same quad from the static buffer, at offset 0, and from the dynamic one at a byte offset.
    const CVertexCT1 quad[4] = {{1.5f, 3.5f, 0, 0xFF00FF00, 0, 0}, {1.5f, 1.5f, 0, 0xFF00FF00, 0, 0},
                                {4.5f, 3.5f, 0, 0xFF00FF00, 0, 0}, {4.5f, 1.5f, 0, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(stat->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, quad, sizeof(quad));
    stat->Unlock();
    // The dynamic copy sits at byte 48 and is drawn below from start vertex 2. The coverage check
    // therefore holds only if two vertices of the stride span those 48 bytes.
    ASSERT_EQ(dyn->Lock(48, sizeof(quad), &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memcpy(p, quad, sizeof(quad));
    f.Untextured();
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // nothing bound
    dev->SetStreamSource(0, dyn, 0, sizeof(CVertexCT1));
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3DERR_INVALIDCALL);  // still locked
    dyn->Unlock();
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
    // Coverage rows are 16 cells plus a newline. The quad's edges at 1.5 and 4.5 across, and 1.5
    // and 3.5 down, take in pixel centres 2..4 across on rows 2 and 3.
    EXPECT_EQ(f.Coverage().substr(0, 17 * 4), "................\n"
                                              "................\n"
                                              "..###...........\n"
                                              "..###...........\n");
    f.Fill(0);
    dev->SetStreamSource(0, stat, 0, sizeof(CVertexCT1));
    // Three strip triangles need five vertices, but the static buffer holds four.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);  // one vertex short
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(f.Pixel(2, 2), 0xFF00FF00u);
    dev->SetStreamSource(0, nullptr, 0, 0);
    // Only dyn is counted, because stat lives in the managed pool.
    EXPECT_EQ(dev->DefaultPoolResources(), 1);
    dyn->Release();
    stat->Release();
    EXPECT_EQ(dev->DefaultPoolResources(), 0);
}

TEST(GfxDevice, UpdateTextureCopiesOnlyTheDirtyRegions) {
    GfxFixture f;
    GfxDevice* dev = f.Dev();
    GfxTexture* sys = nullptr;
    GfxTexture* vid = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &vid, nullptr), D3D_OK);
    EXPECT_EQ(dev->UpdateTexture(vid, sys), D3DERR_INVALIDCALL);  // wrong direction
    // Writes colour c over r, or the whole 8x8 level when r is null. It steps rows by lr.Pitch
    // from the start of the locked area, so x and y are relative to r.
    auto fill = [](GfxTexture* t, const RECT* r, uint32_t c, DWORD flags) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, r, flags), D3D_OK);
        RECT whole{0, 0, 8, 8};
        const RECT& a = r ? *r : whole;
        for (LONG y = 0; y < a.bottom - a.top; ++y)
            for (LONG x = 0; x < a.right - a.left; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = c;
        t->UnlockRect(0);
    };
    fill(sys, nullptr, 0xFF111111, 0);
    // A new texture counts as dirty as a whole, so the first update copies 0x11 everywhere and
    // empties the source's dirty list.
    ASSERT_EQ(dev->UpdateTexture(sys, vid), D3D_OK);  // a new texture is dirty as a whole
    EXPECT_TRUE(sys->DirtyRects().empty());
    // A change without a dirty mark, one with a locked-rect mark, one added by hand.
    fill(sys, nullptr, 0xFF222222, D3DLOCK_NO_DIRTY_UPDATE);
    RECT locked{1, 1, 3, 2};
    fill(sys, &locked, 0xFF333333, 0);
    RECT added{6, 5, 8, 8};
    ASSERT_EQ(sys->AddDirtyRect(&added), D3D_OK);
    ASSERT_EQ(dev->UpdateTexture(sys, vid), D3D_OK);
    const GfxImage& img = vid->Level(0);
    EXPECT_EQ(img.ReadArgb(0, 0), 0xFF111111u);
    EXPECT_EQ(img.ReadArgb(1, 1), 0xFF333333u);
    EXPECT_EQ(img.ReadArgb(2, 1), 0xFF333333u);
    EXPECT_EQ(img.ReadArgb(3, 1), 0xFF111111u);
    EXPECT_EQ(img.ReadArgb(1, 2), 0xFF111111u);
    EXPECT_EQ(img.ReadArgb(6, 5), 0xFF222222u);
    EXPECT_EQ(img.ReadArgb(7, 7), 0xFF222222u);
    EXPECT_EQ(img.ReadArgb(5, 7), 0xFF111111u);
    sys->Release();
    vid->Release();
}

TEST(GfxDevice, NarrowFormatsLockInTheirOwnLayoutAndSampleAsArgb) {
    GfxFixture f;
    struct Case {
        D3DFORMAT format;
        uint8_t byte;
        uint32_t sampled;
    };
    // Each format is one byte per texel, so a 4-wide level has pitch 4 and 8 bytes fill both rows.
    // A8 samples as alpha over black, and L8 as the byte in red, green and blue with full alpha.
    for (const Case& c : {Case{D3DFMT_A8, 0x7F, 0x7F000000u}, Case{D3DFMT_L8, 0x42, 0xFF424242u}}) {
        GfxTexture* t = nullptr;
        ASSERT_EQ(f.Dev()->CreateTexture(4, 2, 1, D3DUSAGE_DYNAMIC, c.format, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_DISCARD), D3D_OK);
        EXPECT_EQ(lr.Pitch, 4);
        std::memset(lr.pBits, c.byte, 8);
        t->UnlockRect(0);
        EXPECT_EQ(t->Level(0).ReadArgb(3, 1), c.sampled);
        t->Release();
    }
}

TEST(GfxDevice, HostileDrawsAreRefusedOrDrawNothing) {
    GfxFixture f;
    GfxDevice* dev = f.Dev();
    f.Untextured();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN position, non-finite values in the last two fields, and coordinates of ±1e30. Each
    // draw below is checked only for returning D3D_OK.
    const CVertexCT1 bad[][3] = {
        {{nan, 0, 0, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 0xFFFFFFFF, 0, 0}},
        {{0, 0, 0, 0xFFFFFFFF, nan, inf}, {8, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 0xFFFFFFFF, 0, 0}},
        {{-1e30f, -1e30f, 0, 0xFFFFFFFF, 0, 0}, {1e30f, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 1e30f, 0, 0xFFFFFFFF, 0, 0}},
    };
    GfxTexture* tex = f.Texture(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    for (const auto& tri : bad) EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(CVertexCT1)), D3D_OK);
    // Pre-transformed vertices skip the clipper; far-away ones are dropped, near ones drawn where they say.
    struct Rhw {
        float x, y, z, rhw;
        uint32_t color;
    };
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // Coordinates of ±1e20 lie far outside the target and are dropped; the call still succeeds.
    const Rhw far[3] = {{-1e20f, 0, 0, 1, 0xFFFFFFFF}, {1e20f, 0, 0, 1, 0xFFFFFFFF}, {0, 1e20f, 0, 1, 0xFFFFFFFF}};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, far, sizeof(Rhw)), D3D_OK);
    const Rhw near[4] = {{1.5f, 3.5f, 0, 1, 0xFF0000FF}, {1.5f, 1.5f, 0, 1, 0xFF0000FF}, {3.5f, 3.5f, 0, 1, 0xFF0000FF},
                         {3.5f, 1.5f, 0, 1, 0xFF0000FF}};
    // The target is cleared after the far triangle, so the near quad's pixels are judged alone.
    // Its edges at 1.5 and 3.5 cover centres 2..3, leaving (4,2) black.
    f.Fill(0);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(Rhw)), D3D_OK);
    EXPECT_EQ(f.Pixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(f.Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(f.Pixel(4, 2), 0u);
    // Calls the device refuses.
    dev->SetFVF(kFvfCT1);
    CVertexCT1 one[3] = {};
    // A zero stride is refused, as are 12 bytes below the format's size, 1<<30 primitives and
    // primitive type 99.
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, 12), D3DERR_INVALIDCALL);  // stride below the format
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1u << 30, one, sizeof(CVertexCT1)), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitiveUP(99, 1, one, sizeof(CVertexCT1)), D3DERR_INVALIDCALL);
    // With no vertex format set, the draw is refused.
    dev->SetFVF(0);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, sizeof(CVertexCT1)), D3DERR_INVALIDCALL);
    // After EndScene, draws are refused until BeginScene opens a new scene.
    dev->EndScene();
    dev->SetFVF(kFvfCT1);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, sizeof(CVertexCT1)), D3DERR_INVALIDCALL);  // outside a scene
    dev->BeginScene();
    // Stage 0 is unbound before the release so the device no longer holds the fixture texture.
    dev->SetTexture(0, nullptr);
    tex->Release();
}
