// The utility calls: textures from pictures in memory (power-of-two surfaces,
// the picture's own size reported apart), surface loads between formats,
// fills and the BMP writer.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gfx_fixture.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_d3dx.h"
#include "support/temp_dir.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

// Appends the low n bytes of v, least significant first, which is the byte order of BMP header
// fields; Le(b, 54, 4) adds 0x36 0 0 0.
void Le(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 24-bit bottom-up BMP of w x h with pixel (x, y) = 0xFF000000 | x << 20 | y << 12 | 0x33.
std::vector<uint8_t> MakeBmp(int w, int h) {
    // Rows of 24-bit pixels are padded to a multiple of four bytes: w = 5 gives 15 bytes, and (15
    // + 3) & ~3 = 16, so each row gets one pad byte.
    int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b{'B', 'M'};
    // File size is the 14-byte file header plus the 40-byte info header (54 bytes), then the
    // padded rows: 54 + 16 * 3 = 102 for 5 x 3.
    Le(b, 54 + row * h, 4);
    Le(b, 0, 4);
    // The pixel data starts straight after both headers.
    Le(b, 54, 4);
    Le(b, 40, 4);
    Le(b, w, 4);
    Le(b, h, 4);
    Le(b, 1, 2);
    Le(b, 24, 2);
    // Compression, image size, both resolutions and both colour counts, all zero.
    for (int i = 0; i < 6; ++i) Le(b, 0, 4);
    // Rows are stored bottom-up, so the picture's last row is written first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel is stored blue, green, red, and BmpPixel puts green at bit 8 and red at
            // bit 16. For (4, 2), red 0x40 and green 0x20 give 0xFF402033.
            b.push_back(0x33);
            b.push_back(static_cast<uint8_t>(y << 4));
            b.push_back(static_cast<uint8_t>(x << 4));
        }
        for (int p = w * 3; p < row; ++p) b.push_back(0);
    }
    return b;
}

uint32_t BmpPixel(int x, int y) { return 0xFF000000u | uint32_t(x) << 20 | uint32_t(y) << 12 | 0x33u; }

} // namespace

TEST(GfxD3dx, PictureTexturesRoundUpToPowersOfTwoAndReportTheirOwnSize) {
    GfxFixture f;
    const std::vector<uint8_t> bmp = MakeBmp(5, 3);
    struct Case {
        UINT w, h;
        UINT texW, texH;
    };
    // The default and zero sizes round the 5 x 3 picture up to powers of two, giving 8 x 4. The
    // NONPOW2 value keeps 5 x 3, and an explicit 6 x 6 rounds up to 8 x 8.
    const Case cases[] = {
        {D3DX_DEFAULT, D3DX_DEFAULT, 8, 4},
        {0, 0, 8, 4},
        {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 5, 3},
        {6, 6, 8, 8},
    };
    for (const Case& c : cases) {
        GfxTexture* t = nullptr;
        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(f.Dev(), bmp.data(), static_cast<UINT>(bmp.size()), c.w, c.h, 1,
                                                      0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0, &info, nullptr, &t),
                  D3D_OK);
        D3DSURFACE_DESC d;
        t->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Width, c.texW);
        EXPECT_EQ(d.Height, c.texH);
        // The info always reports the picture's own size, whatever size the texture has.
        EXPECT_EQ(info.Width, 5u);
        EXPECT_EQ(info.Height, 3u);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
        // Unscaled at the top left, transparent black beside and below.
        const GfxImage& img = t->Level(0);
        EXPECT_EQ(img.ReadArgb(0, 0), BmpPixel(0, 0));
        EXPECT_EQ(img.ReadArgb(4, 2), BmpPixel(4, 2));
        // Only padded textures have texels beside or below the picture to check.
        if (c.texW > 5) {
            EXPECT_EQ(img.ReadArgb(5, 0), 0u);
        }
        if (c.texH > 3) {
            EXPECT_EQ(img.ReadArgb(0, 3), 0u);
        }
        t->Release();
    }
    // Reading only the info gives the same picture size without creating a texture.
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), static_cast<UINT>(bmp.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 5u);
    EXPECT_EQ(info.Height, 3u);

    // A full chain from the default mip filter: 8x4, 4x2, 2x1, 1x1.
    GfxTexture* chain = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(f.Dev(), bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &chain),
              D3D_OK);
    EXPECT_EQ(chain->GetLevelCount(), 4u);
    chain->Release();
}

TEST(GfxD3dx, PictureTexturesKeepTheColourKeyThePadAndTheMipChainInEachFormat) {
    // The 5 x 3 picture unscaled in 8 x 4 (or 4 x 4, cropped) and a box-filtered
    // level below, with its pixel (1, 0) keyed out. Level 1's texel (0, 0) is the
    // box over BmpPixel(0, 0), the keyed texel, BmpPixel(0, 1) and BmpPixel(1, 1):
    // 0xBF040826 before the format has its say.
    GfxFixture f;
    const std::vector<uint8_t> bmp = MakeBmp(5, 3);
    struct Case {
        const char* what;
        D3DFORMAT format;
        UINT width;
        // As the sampler reads them: level 0's texel (0, 0), the keyed texel (1, 0),
        // the last texel of row 0, the texel below the picture, level 1's texel (0, 0).
        uint32_t first, keyed, rowEnd, below, level1;
    };
    // In ARGB, the keyed texel and the pad read as transparent black, while XRGB reads them with
    // alpha 0xFF. A width of 4 crops the fifth column, so row 0 ends with BmpPixel(3, 0). For L8,
    // blue 0x33 (51) times 0.0722 is about 3.7, which gives 0x04. Level 1's channels 0x04, 0x08
    // and 0x26, weighted 0.2126, 0.7152 and 0.0722, sum to about 9.3, which gives 0x09.
    const Case cases[] = {
        {"ARGB", D3DFMT_A8R8G8B8, D3DX_DEFAULT, BmpPixel(0, 0), 0, 0, 0, 0xBF040826u},
        {"XRGB", D3DFMT_X8R8G8B8, D3DX_DEFAULT, BmpPixel(0, 0), 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF040826u},
        {"ARGB cropped to 4 wide", D3DFMT_A8R8G8B8, 4, BmpPixel(0, 0), 0, BmpPixel(3, 0), 0, 0xBF040826u},
        // Rec. 709 luminance; level 1 from the level above before it was made grey.
        {"L8", D3DFMT_L8, D3DX_DEFAULT, 0xFF040404u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF090909u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxTexture* t = nullptr;
        D3DXIMAGE_INFO info;
        // Asks for two levels with the default mip filter, and makes the opaque pixel at (1, 0)
        // the colour key so that exactly that texel is keyed out.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(f.Dev(), bmp.data(), static_cast<UINT>(bmp.size()), c.width,
                                                      D3DX_DEFAULT, 2, 0, c.format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                      D3DX_DEFAULT, BmpPixel(1, 0), &info, nullptr, &t),
                  D3D_OK);
        EXPECT_EQ(info.Width, 5u);
        EXPECT_EQ(info.Height, 3u);
        ASSERT_EQ(t->GetLevelCount(), 2u);
        const GfxImage& top = t->Level(0);
        // The height is 4 in every case, because only the width is overridden.
        EXPECT_EQ(top.height, 4u);
        EXPECT_EQ(top.ReadArgb(0, 0), c.first);
        EXPECT_EQ(top.ReadArgb(1, 0), c.keyed);
        EXPECT_EQ(top.ReadArgb(top.width - 1, 0), c.rowEnd);
        EXPECT_EQ(top.ReadArgb(0, 3), c.below);
        EXPECT_EQ(t->Level(1).ReadArgb(0, 0), c.level1);
        t->Release();
    }
}

TEST(GfxD3dx, DamagedPicturesFailWithoutATexture) {
    GfxFixture f;
    const std::vector<uint8_t> bmp = MakeBmp(5, 3);
    // Each input must fail: no bytes, the magic alone, a header cut at 30 bytes, a PNG signature
    // with a truncated header chunk, and 300 bytes of filler.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'B', 'M'},
        std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30),  // a header cut short
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0xFF, 0xFF},
        std::vector<uint8_t>(300, 0xAB),
    };
    for (const auto& bytes : bad) {
        // Seeding a non-null value lets the test see whether a failing call cleared the output.
        GfxTexture* t = reinterpret_cast<GfxTexture*>(&f);  // must be cleared
        D3DXIMAGE_INFO info;
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(f.Dev(), bytes.data(), static_cast<UINT>(bytes.size()),
                                                         D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info,
                                                         nullptr, &t);
        EXPECT_TRUE(FAILED(hr)) << bytes.size();
        EXPECT_EQ(t, nullptr);
    }
}

TEST(GfxD3dx, LoadSurfaceFromMemoryConvertsEachSourceFormat) {
    GfxFixture f;
    struct Case {
        D3DFORMAT srcFormat;
        std::vector<uint8_t> bytes;  // one pixel
        D3DFORMAT dstFormat;
        uint32_t colorKey;
        uint32_t expected;  // as the sampler reads the destination
    };
    // Source bytes are little-endian, so {0x30, 0x20, 0x10, 0x80} reads as 0x80102030. X8 and
    // R8G8B8 gain alpha 0xFF, A8 gives black with its alpha, and L8 copies the grey into every
    // channel. An A8 destination keeps only the alpha, and a pixel equal to the colour key becomes
    // 0.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, D3DFMT_A8R8G8B8, 0, 0x80102030},
        {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, D3DFMT_A8R8G8B8, 0, 0xFF102030},
        {D3DFMT_R8G8B8, {0x30, 0x20, 0x10}, D3DFMT_A8R8G8B8, 0, 0xFF102030},
        {D3DFMT_A8, {0x5A}, D3DFMT_A8R8G8B8, 0, 0x5A000000},
        {D3DFMT_L8, {0x5A}, D3DFMT_A8R8G8B8, 0, 0xFF5A5A5A},
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, D3DFMT_A8, 0, 0x80000000},
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0xFF}, D3DFMT_A8R8G8B8, 0xFF102030, 0},  // colour key
    };
    for (const Case& c : cases) {
        GfxTexture* t = nullptr;
        ASSERT_EQ(f.Dev()->CreateTexture(1, 1, 1, 0, c.dstFormat, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        GfxSurface* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        RECT r{0, 0, 1, 1};
        // The source pitch is the case's byte count, which is exactly one pixel wide.
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, c.bytes.data(), c.srcFormat,
                                            static_cast<UINT>(c.bytes.size()), nullptr, &r, D3DX_FILTER_NONE,
                                            c.colorKey),
                  D3D_OK);
        EXPECT_EQ(t->Level(0).ReadArgb(0, 0), c.expected) << "from format " << c.srcFormat;
        // A source rectangle wider than the pitch allows is refused.
        RECT wide{0, 0, 2, 1};
        // Two pixels need twice that pitch, so the wider rectangle is refused.
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, c.bytes.data(), c.srcFormat,
                                            static_cast<UINT>(c.bytes.size()), nullptr, &wide, D3DX_FILTER_NONE, 0),
                  D3DERR_INVALIDCALL);
        s->Release();
        t->Release();
    }
}

TEST(GfxD3dx, SurfaceCopyWithoutFilterNeitherScalesNorWrapsAndFillReachesEveryLevel) {
    GfxFixture f;
    std::vector<uint32_t> px;
    // Pixel i sits at x = i % 4, y = i / 4, so its blue byte gives its place.
    for (uint32_t i = 0; i < 16; ++i) px.push_back(0xFF000000u | i);
    GfxTexture* src = f.Texture(4, 4, px);
    GfxTexture* dst = nullptr;
    // The 3 x 3 request is rounded up to 4 x 4, and zero levels asks for the full chain.
    ASSERT_EQ(D3DXCreateTexture(f.Dev(), 3, 3, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &dst), D3D_OK);
    EXPECT_EQ(dst->GetLevelCount(), 3u);  // 4x4, 2x2, 1x1
    GfxSurface* s = nullptr;
    GfxSurface* d = nullptr;
    src->GetSurfaceLevel(0, &s);
    dst->GetSurfaceLevel(1, &d);
    RECT from{1, 1, 4, 4};
    // The 3 x 3 rectangle lands unscaled in the 2 x 2 level. Destination (0, 0) takes source (1,
    // 1), which is pixel 5, and (1, 1) takes (2, 2), which is pixel 10. The part that does not fit
    // is dropped, not wrapped.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(d, nullptr, nullptr, s, nullptr, &from, D3DX_FILTER_NONE, 0), D3D_OK);
    EXPECT_EQ(dst->Level(1).ReadArgb(0, 0), 0xFF000005u);
    EXPECT_EQ(dst->Level(1).ReadArgb(1, 1), 0xFF00000Au);
    s->Release();
    d->Release();

    // The callback receives each texel centre in tc and returns red, green, blue and alpha as
    // floats, with blue following u.
    auto fill = [](D3DVECTOR4* out, const D3DVECTOR2* tc, const D3DVECTOR2*, void*) {
        *out = D3DVECTOR4{1.0f, 0.5f, tc->x, 0.25f};
    };
    // Each channel is scaled by 255 and rounded: 0.5 gives 0x80, 0.25 gives 0x40, and 1/8 gives
    // 0x20.
    ASSERT_EQ(D3DXFillTexture(dst, fill, nullptr), D3D_OK);
    EXPECT_EQ(dst->Level(0).ReadArgb(0, 0), 0x40FF8020u);  // u of the first texel centre: 1/8
    EXPECT_EQ(dst->Level(2).ReadArgb(0, 0), 0x40FF8080u);  // the 1x1 level's centre: 1/2
    src->Release();
    dst->Release();
}

TEST(GfxD3dx, BmpWriterWritesBottomUpRowsPaddedToFourBytes) {
    GfxFixture f;
    GfxTexture* t = f.Texture(2, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC});
    GfxSurface* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    qxtest::TempDir dir;
    std::string path = dir / "shot.bmp";
    std::u16string path16(path.begin(), path.end());
    ASSERT_EQ(D3DXSaveSurfaceToFileW(path16.c_str(), D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
    // Each row holds two pixels in 6 bytes, padded to 8. That makes 16 raw bytes and 54 + 16 = 70
    // bytes in all. The bottom row comes first, with each pixel stored blue, green, red.
    const uint8_t expected[70] = {
        'B',  'M',  70,   0,    0,    0,    0,    0,    0,    0,    54,   0,    0,    0,     // file header
        40,   0,    0,    0,    2,    0,    0,    0,    2,    0,    0,    0,    1,    0,     // size, w, h, planes
        24,   0,    0,    0,    0,    0,    16,   0,    0,    0,    0x13, 0x0B, 0,    0,     // bits, raw, bytes, dpi
        0x13, 0x0B, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,                 // dpi, colours
        0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0,    0,                                         // bottom row
        0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0,    0,                                         // top row
    };
    std::string bytes = qxtest::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
    // And the picture decoder reads the file back as the surface held it.
    GfxTexture* back = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(f.Dev(), bytes.data(), static_cast<UINT>(bytes.size()),
                                                  D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                                  nullptr, &back),
              D3D_OK);
    // Read back top-down, the bottom-right texel is the fourth pixel given, with alpha 0xFF.
    EXPECT_EQ(back->Level(0).ReadArgb(1, 1), 0xFFAABBCCu);
    EXPECT_EQ(back->Level(0).ReadArgb(1, 0), 0xFF445566u);
    back->Release();
    RECT outside{1, 1, 3, 3};
    // This source rectangle reaches past the 2 x 2 surface, so the save is refused.
    EXPECT_EQ(D3DXSaveSurfaceToFileW(path16.c_str(), D3DXIFF_BMP, s, nullptr, &outside), D3DERR_INVALIDCALL);
    s->Release();
    t->Release();
}

TEST(GfxD3dx, ScreenshotPathsGoThroughTheFileLayer) {
    GfxFixture f;
    GfxTexture* t = f.Texture(2, 1, {0xFF010203, 0xFF040506});
    GfxSurface* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    qxtest::TempDir dir;
    std::filesystem::create_directory(dir / "shots");
    // The working directory is saved and then restored at the end, because the relative names
    // below resolve against it.
    const std::u16string saved = GetCurrentDirectory();
    const std::string root = dir / "";
    ASSERT_TRUE(SetCurrentDirectory(std::u16string(root.begin(), root.end()).c_str()));
    // A relative name in the data's style: backslash, a folder in another letter case.
    EXPECT_EQ(D3DXSaveSurfaceToFileW(u"Shots\\Frame.bmp", D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
    // The file holds 54 header bytes plus one row of two pixels, which is 6 bytes padded to 8.
    EXPECT_EQ(qxtest::ReadFileBytes(dir / "shots/Frame.bmp").size(), 54u + 8u);
    // The layer's fault switches reach the writer: no file, or a disk that fills up.
    SetFileFaults(FileFaults{-1, true, false});
    EXPECT_EQ(D3DXSaveSurfaceToFileW(u"Shots\\Failed.bmp", D3DXIFF_BMP, s, nullptr, nullptr), E_FAIL);
    SetFileFaults(FileFaults{20, false, false});
    EXPECT_EQ(D3DXSaveSurfaceToFileW(u"Shots\\Short.bmp", D3DXIFF_BMP, s, nullptr, nullptr), E_FAIL);
    ClearFileFaults();
    // The failed open left no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "shots/Failed.bmp"));
    SetCurrentDirectory(saved.c_str());
    s->Release();
    t->Release();
}
