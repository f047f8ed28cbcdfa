// Textures and the texture cache: picture and surface sizes, alpha files,
// grey masks, the copies into textures, sharing by name, pools, the device
// events, reloading after a language switch and the clean-up report.

#include "texture_fixture.h"

#include "platform/gfx/gfx_device.h"
#include "render/img.h"
#include "render/texture.h"
#include "render/texture_manager.h"

namespace rendertest {
namespace {

using namespace qxplat;

// Releases a counted pointer at the end of a scope.
template <class T>
CRefPtr<T> Held(T* p) {
    // Adopt takes the reference a Create call returns without adding another, so each holder
    // counts exactly once; the letter-case test sees 3 for two holders and the cache.
    return CRefPtr<T>::Adopt(p);
}

// A 600 x 300 picture goes on a 1024 x 512 surface, the next powers of two. The UV scale is
// picture over surface: 600 / 1024 = 300 / 512 = 0.5859375, which a float holds exactly, so plain
// equality works.
TEST_F(TextureTest, PictureSizeAndSurfaceSizeGiveTheUVScale) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("wide.png", 600, 300, 0xFF336699u);
    // Both paths must give the same surface, picture size, scale and texels.
    for (bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "through the cache" : "without the cache");
        // Format 0 asks for the default format, which the description reports as D3DFMT_A8R8G8B8;
        // the pool asked for is kept.
        auto t = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, cached, u"wide.png", nullptr, D3DX_FILTER_NONE,
                                                 D3DX_FILTER_NONE));
        ASSERT_TRUE(t);
        CQXRTextureDesc desc;
        ASSERT_EQ(t->GetDesc(&desc), S_OK);
        EXPECT_EQ(desc.Width, 1024);
        EXPECT_EQ(desc.Height, 512);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(t->GetImageWidth(), 600u);
        EXPECT_EQ(t->GetImageHeight(), 300u);
        float u = 0, v = 0;
        t->GetUVScale(&u, &v);
        EXPECT_EQ(u, 0.5859375f);
        EXPECT_EQ(v, 0.5859375f);
        EXPECT_FALSE(t->IsLocal());
        // Unscaled at the top left, transparent black beside it.
        EXPECT_EQ(Texel(t->GetD3DTexture(), 599, 299), 0xFF336699u);
        EXPECT_EQ(Texel(t->GetD3DTexture(), 600, 0), 0u);
    }
    // A texture with no device texture answers E_INVALIDARG whether or not a description is
    // passed. Its UV scale is written as 0 over the 1 put in beforehand.
    CQXRTexture empty(nullptr, 1, 1, false);
    EXPECT_EQ(empty.GetDesc(nullptr), E_INVALIDARG);
    CQXRTextureDesc desc;
    EXPECT_EQ(empty.GetDesc(&desc), E_INVALIDARG);
    float u = 1, v = 1;
    empty.GetUVScale(&u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

// The cache key ignores letter case and the filters but includes the pool and the format, with
// format 0 counted as D3DFMT_A8R8G8B8. So a, b and d are one entry, and c and e bring the count to
// 3.
TEST_F(TextureTest, TheSameFileInOtherLetterCaseSharesOneTextureAndAnotherPoolDoesNot) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("Rock.png", 8, 8, 0xFF808080u);
    auto a = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"Rock.png", nullptr, 1, 1));
    // Other filters do not make another entry.
    auto b = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"rOCK.PNG", nullptr, 3, 3));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a->GetRefCount(), 3);  // two holders and the cache
    auto c = Held(m_r->CreateTextureFromFile(0, D3DPOOL_DEFAULT, true, u"rock.png", nullptr, 1, 1));
    ASSERT_TRUE(c);
    EXPECT_NE(c.Get(), a.Get());
    // Another format is another entry too; format 0 is the default format.
    auto d = Held(m_r->CreateTextureFromFile(D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true, u"rock.png", nullptr, 1, 1));
    EXPECT_EQ(d.Get(), a.Get());
    auto e = Held(m_r->CreateTextureFromFile(D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, true, u"rock.png", nullptr, 1, 1));
    ASSERT_TRUE(e);
    EXPECT_NE(e.Get(), a.Get());
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 3);
}

// The fallback table leads the missing .png to its .a name, and the picture is read from there. A
// file found under neither name returns null and logs one renderer line with the format and E_FAIL
// and one manager line. It adds no cache entry, so the count stays 1.
TEST_F(TextureTest, AMissingPngIsReadUnderItsFallbackName) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("only_fallback.a", 4, 4, 0xFF00FF00u);
    auto t = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"only_fallback.png", nullptr, 1, 1));
    ASSERT_TRUE(t);
    EXPECT_EQ(Texel(t->GetD3DTexture(), 1, 1), 0xFF00FF00u);

    EXPECT_FALSE(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"nowhere.png", nullptr, 1, 1));
    EXPECT_TRUE(Logged("CQXRenderer::CreateTexture() error: Can't create texture: \"nowhere.png\", D3DFMT_A8R8G8B8, "
                       "E_FAIL"));
    EXPECT_TRUE(Logged("CTextureManager::CreateTexture() CAN NOT CREATE texture = [nowhere.png]"));
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 1);
}

// The alpha file's red becomes alpha, and the colour keeps its own red, green and blue. The alpha
// file's name is part of the key, so other is a second entry. A missing alpha file fails the whole
// texture, and the log names both files in brackets.
TEST_F(TextureTest, AnAlphaFileGivesItsRedAsAlphaWhenTheSurfacesMatch) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    // Colour with alpha of its own; the grey alpha file decides where the sizes match.
    PutPlainPng("colour.png", 6, 6, 0x40102030u);
    std::vector<uint32_t> alpha(36);
    for (int i = 0; i < 36; ++i)
        alpha[i] = 0xFF000000u | static_cast<uint32_t>(i * 7) << 16 | 0x0000FF00u;
    PutPng("alpha.png", alpha, 6, 6);
    PutPlainPng("big_alpha.png", 20, 20, 0xFF777777u);  // a 32 x 32 surface against 8 x 8

    auto same = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"colour.png", u"alpha.png", 1, 1));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetImageWidth(), 6u);
    for (int i : {0, 5, 35})
        EXPECT_EQ(Texel(same->GetD3DTexture(), i % 6, i / 6), static_cast<uint32_t>(i * 7) << 24 | 0x102030u) << i;

    auto other = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"colour.png", u"big_alpha.png", 1, 1));
    ASSERT_TRUE(other);
    EXPECT_NE(other.Get(), same.Get());
    EXPECT_EQ(Texel(other->GetD3DTexture(), 3, 3), 0x40102030u);

    EXPECT_FALSE(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"colour.png", u"no_alpha.png", 1, 1));
    EXPECT_TRUE(Logged("CQXRenderer::CreateTexture() error: Can't create texture: [\"colour.png\", \"no_alpha.png\"] "
                       "D3DFMT_A8R8G8B8"));
    EXPECT_TRUE(Logged("CTextureManager::CreateTexture() CAN NOT CREATE texture = [colour.png, no_alpha.png]"));
}

// Worked values: red 0.2125 * 255 = 54.19 gives 54, green 0.7154 * 255 = 182.43 gives 182, and
// blue 0.0721 * 255 = 18.39 gives 18. The last pixel has alpha 0 and grey 100 and still reads 100.
TEST_F(TextureTest, AGreyMaskHoldsTheLuminanceOfEveryPixel) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    const std::vector<uint32_t> pixels = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u, 0x00646464u};
    PutPng("mask.png", pixels, 3, 2);
    auto mask = Held(m_r->CreateMaskFromFile(u"mask.png"));
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->GetWidth(), 3);
    ASSERT_EQ(mask->GetHeight(), 2);
    // trunc(0.2125 R + 0.7154 G + 0.0721 B); alpha plays no part.
    const uint8_t expected[] = {255, 54, 182, 18, 0, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*mask->GetPixelPtr(i % 3, i / 3), expected[i]) << i;
    // A missing file and a null name both give null.
    EXPECT_FALSE(m_r->CreateMaskFromFile(u"missing.png"));
    EXPECT_FALSE(m_r->CreateMaskFromFile(nullptr));
}

// The texture is A8, so a copied mask value shows up as the top byte of the ARGB read back. It
// starts filled with 0 so that uncopied texels read 0.
TEST_F(TextureTest, AMaskIsCopiedWithBothRectanglesClippedToMaskAndTexture) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    auto texture = Held(m_r->CreateTexture(8, 8, 0, D3DFMT_A8, D3DPOOL_MANAGED));
    ASSERT_TRUE(texture);
    ASSERT_TRUE(m_r->FillTexture(texture.Get(), 0));
    CGImg8 mask;
    ASSERT_TRUE(mask.Create(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            *mask.GetPixelPtr(x, y) = static_cast<uint8_t>(10 * (y * 4 + x) + 5);

    // A source reaching past the mask copies only what the mask holds.
    const CGImgRect source{2, 1, 10, 10};
    const CGImgRect destination{5, 6, 10, 10};
    // CGImgRect is x, y, width, height, as the dirty-rectangle test below shows. The source is cut
    // to the mask's 2 x 2 block from (2, 1) and lands at texture (5, 6). Mask (2, 1) is 10 * (1 *
    // 4 + 2) + 5 = 65 and mask (3, 2) is 115.
    EXPECT_TRUE(m_r->CopyMaskToTexture(&mask, &source, texture.Get(), &destination));
    GfxTexture* d3d = texture->GetD3DTexture();
    EXPECT_EQ(Texel(d3d, 5, 6) >> 24, 65u);   // mask (2, 1)
    EXPECT_EQ(Texel(d3d, 6, 7) >> 24, 115u);  // mask (3, 2)
    EXPECT_EQ(Texel(d3d, 4, 6) >> 24, 0u);

    // The whole mask at the top left; negative corners start at 0.
    const CGImgRect negative{-3, -3, 5, 5};
    // With the corner at -3, -3, the mask's (0, 0) still lands at texel (0, 0) and is not shifted
    // off. So texel (1, 1) holds mask (1, 1) = 10 * 5 + 5 = 55.
    EXPECT_TRUE(m_r->CopyMaskToTexture(&mask, nullptr, texture.Get(), &negative));
    EXPECT_EQ(Texel(d3d, 0, 0) >> 24, 5u);
    EXPECT_EQ(Texel(d3d, 1, 1) >> 24, 55u);

    CGImg8 empty;
    // An empty mask has nothing to copy and succeeds; a null mask or null texture fails.
    EXPECT_TRUE(m_r->CopyMaskToTexture(&empty, nullptr, texture.Get(), nullptr));
    EXPECT_FALSE(m_r->CopyMaskToTexture(nullptr, nullptr, texture.Get(), nullptr));
    EXPECT_FALSE(m_r->CopyMaskToTexture(&mask, nullptr, nullptr, nullptr));
}

// Colour is read as blue, green, red from a pixel's first three bytes, and alpha from the first
// byte of the matching pixel in the other half. A fourth byte 0x99 plays no part, as the expected
// alpha of 2 or 5 shows.
TEST_F(TextureTest, PixelsWithAlphaTakeColourFromOneHalfAndAlphaFromTheOther) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    auto texture = Held(m_r->CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    ASSERT_TRUE(texture);
    struct Case {
        int bytesPerPixel;
        bool alphaBelow;
    };
    for (const Case c : {Case{3, true}, Case{3, false}, Case{4, true}, Case{4, false}}) {
        SCOPED_TRACE(testing::Message() << c.bytesPerPixel << " bytes, alpha below " << c.alphaBelow);
        // An 8 x 8 frame whose pixels are exactly bytesPerPixel bytes: (x, y, 0x77[, 0x99]).
        const uint32_t pitch = static_cast<uint32_t>(8 * c.bytesPerPixel);
        std::vector<uint8_t> frame(static_cast<size_t>(pitch) * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = &frame[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * c.bytesPerPixel];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 0x77;
                if (c.bytesPerPixel == 4)
                    p[3] = 0x99;
            }
        // Each case starts from zero, so texel (0, 0) shows the copy did not reach it, whatever
        // the previous case wrote.
        ASSERT_TRUE(m_r->FillTexture(texture.Get(), 0));
        ASSERT_TRUE(m_r->CopyPixelsWithAlphaToTexture(texture.Get(), 1, frame.data(), pitch, c.bytesPerPixel, 1, 3, 3,
                                                      c.alphaBelow));
        // The alpha pixel of (2, 2) is (2, 5) below or (5, 2) to the right; its low byte is its x.
        const uint32_t expectedAlpha = c.alphaBelow ? 2 : 5;
        // At texel (2, 2), blue and green are its x and y (2 and 2) and red is 0x77, giving
        // 0x770202 under the alpha byte.
        EXPECT_EQ(Texel(texture->GetD3DTexture(), 2, 2), expectedAlpha << 24 | 0x770202u);
        EXPECT_EQ(Texel(texture->GetD3DTexture(), 0, 0), 0u);
        // The alpha half would leave level 0.
        EXPECT_FALSE(m_r->CopyPixelsWithAlphaToTexture(texture.Get(), 3, frame.data(), pitch, c.bytesPerPixel, 3, 3, 3,
                                                       c.alphaBelow));
    }
    std::vector<uint8_t> frame(16 * 16 * 4);
    // The remaining calls are all refused: one carries a 9, one a -1, and one has no frame.
    EXPECT_FALSE(m_r->CopyPixelsWithAlphaToTexture(texture.Get(), 0, frame.data(), 64, 4, 0, 9, 1, true));
    EXPECT_FALSE(m_r->CopyPixelsWithAlphaToTexture(texture.Get(), -1, frame.data(), 64, 4, 0, 2, 2, true));
    EXPECT_FALSE(m_r->CopyPixelsWithAlphaToTexture(texture.Get(), 0, nullptr, 64, 4, 0, 2, 2, true));
}

TEST_F(TextureTest, PixelRowsLoadIntoEveryLevelAndASystemTextureUpdatesADefaultOne) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    auto staging = Held(m_r->CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    auto shown = Held(m_r->CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    ASSERT_TRUE(staging && shown);
    // A texture made by size has no picture, so its image width is 0.
    EXPECT_EQ(staging->GetImageWidth(), 0u);
    // Only the first pixel is set, to 0x10, 0x20, 0x30. With pitch 12 = 4 pixels * 3 bytes, those
    // bytes become blue, green and red with full alpha, giving 0xFF302010.
    const uint8_t rgb[4 * 4 * 3] = {0x10, 0x20, 0x30};
    const RECT whole{0, 0, 4, 4};
    EXPECT_TRUE(m_r->CopyPixelsToTexture(CQXRPixelSource{staging.Get(), rgb, D3DFMT_R8G8B8, 12}, whole, nullptr));
    EXPECT_EQ(Texel(staging->GetD3DTexture(), 0, 0), 0xFF302010u);
    // UpdateTexture copies the system-memory texture into the default-pool one. A null source or a
    // null pixel pointer is refused.
    EXPECT_TRUE(m_r->UpdateTexture(shown.Get(), staging.Get()));
    EXPECT_EQ(Texel(shown->GetD3DTexture(), 0, 0), 0xFF302010u);
    EXPECT_FALSE(m_r->UpdateTexture(shown.Get(), nullptr));
    EXPECT_FALSE(m_r->CopyPixelsToTexture(CQXRPixelSource{staging.Get(), nullptr, D3DFMT_R8G8B8, 12}, whole, nullptr));

    EXPECT_TRUE(m_r->FillTexture(shown.Get(), 0x80FF0000u));
    EXPECT_EQ(Texel(shown->GetD3DTexture(), 3, 3), 0x80FF0000u);
    EXPECT_FALSE(m_r->FillTexture(nullptr, 0));

    // The rectangle at 1, 2, sized 3 x 1, is recorded as edges: left 1, top 2, right 1 + 3 = 4,
    // bottom 2 + 1 = 3.
    MarkTextureRectDirty(CGImgRect{1, 2, 3, 1}, shown.Get());
    ASSERT_FALSE(shown->GetD3DTexture()->DirtyRects().empty());
    const RECT& dirty = shown->GetD3DTexture()->DirtyRects().back();
    EXPECT_EQ(dirty.left, 1);
    EXPECT_EQ(dirty.top, 2);
    EXPECT_EQ(dirty.right, 4);
    EXPECT_EQ(dirty.bottom, 3);
}

// Pixel i is 0xFF000000 | i, so texel (2, 1) is pixel 5. Level 1 holds the same top-left pixels,
// not a reduction, so its (1, 0) is pixel 1. The image name is the key without letter case.
TEST_F(TextureTest, ImagesAreCachedByNameWithTheirPictureInEveryLevel) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    CGImg32 image;
    ASSERT_TRUE(image.Create(3, 2));
    ASSERT_TRUE(image.SetName(u"Portrait"));
    for (int i = 0; i < 6; ++i)
        image.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    auto a = Held(m_r->CreateTextureFromImage(&image));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetImageWidth(), 3u);
    GfxTexture* d3d = a->GetD3DTexture();
    EXPECT_GT(d3d->GetLevelCount(), 1u);
    EXPECT_EQ(Texel(d3d, 2, 1), 0xFF000005u);
    EXPECT_EQ(Texel(d3d, 1, 0, 1), 0xFF000001u);  // the top-left part, unscaled
    ASSERT_TRUE(image.SetName(u"PORTRAIT"));
    auto b = Held(m_r->CreateTextureFromImage(&image));
    EXPECT_EQ(b.Get(), a.Get());
    EXPECT_FALSE(m_r->CreateTextureFromImage(nullptr));
}

// FreeUnusedResources drops entries whose only reference is the cache's. dropped.png was released
// at once and goes. kept.png keeps its holder plus the cache, hence 2, and asking again hands back
// the same object.
TEST_F(TextureTest, ReleaseUnusedKeepsOnlyTexturesHeldElsewhere) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("kept.png", 4, 4, 0xFF000000u);
    PutPlainPng("dropped.png", 4, 4, 0xFF000000u);
    auto kept = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"kept.png", nullptr, 1, 1));
    m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"dropped.png", nullptr, 1, 1)->Release();
    ASSERT_EQ(m_r->GetTextureManager()->GetCount(), 2);
    m_r->FreeUnusedResources();
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 1);
    EXPECT_EQ(kept->GetRefCount(), 2);
    auto again = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"kept.png", nullptr, 1, 1));
    EXPECT_EQ(again.Get(), kept.Get());
}

// One file in three pools makes three entries. Releasing nEDXRT_Pure removes the default-pool
// entry and the cache's reference to it. Releasing nEDXRT_Managed empties the cache, taking the
// system-memory entry as well.
TEST_F(TextureTest, DeviceEventsForgetTheTexturesOfTheirPools) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("p.png", 4, 4, 0xFF000000u);
    auto managed = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"p.png", nullptr, 1, 1));
    auto system = Held(m_r->CreateTextureFromFile(0, D3DPOOL_SYSTEMMEM, true, u"p.png", nullptr, 1, 1));
    auto pure = Held(m_r->CreateTextureFromFile(0, D3DPOOL_DEFAULT, true, u"p.png", nullptr, 1, 1));
    ASSERT_EQ(m_r->GetTextureManager()->GetCount(), 3);

    // The holder keeps a working object.
    m_r->GetTextureManager()->ReleasePool(nEDXRT_Pure);
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 2);
    EXPECT_EQ(pure->GetRefCount(), 1);
    EXPECT_NE(pure->GetD3DTexture(), nullptr);

    // Once its holder let go (as hosts do in their release step) the device
    // resets, and the managed textures stay cached through it.
    pure.Reset();
    ASSERT_EQ(m_r->ResetDevice(), S_OK);
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 2);

    m_r->GetTextureManager()->ReleasePool(nEDXRT_Managed);
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 0);
    EXPECT_EQ(managed->GetRefCount(), 1);
    EXPECT_EQ(system->GetRefCount(), 1);
}

// CleanUp logs one line for each entry still held outside the cache, then empties it. A single
// name is logged bare and an alpha pair in brackets. c.png alone was released and is not reported.
TEST_F(TextureTest, CleanUpReportsEachTextureStillHeld) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("a.png", 4, 4, 0xFF000000u);
    PutPlainPng("b.png", 4, 4, 0xFF000000u);
    PutPlainPng("c.png", 4, 4, 0xFF000000u);
    auto a = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"a.png", nullptr, 1, 1));
    auto a2 = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"a.png", nullptr, 1, 1));
    auto b = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"b.png", u"c.png", 1, 1));
    m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"c.png", nullptr, 1, 1)->Release();
    m_r->CleanUp();
    EXPECT_EQ(LinesStartingWith("CTextureManager::CleanUp() FREE texture"), 2);
    EXPECT_TRUE(Logged("CTextureManager::CleanUp() FREE texture = a.png, n_refs = 2"));
    EXPECT_TRUE(Logged("CTextureManager::CleanUp() FREE texture = [b.png, c.png], n_refs = 1"));
    EXPECT_EQ(m_r->GetTextureManager()->GetCount(), 0);
}

// A texture is local when its file came through a search path: sign.png is found in English,
// plain.png only in the data folder.
TEST_F(TextureTest, ALocalTextureIsReloadedInPlaceAfterALanguageSwitch) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("sign.png", 4, 4, 0xFF0000FFu);
    PutPlainPng("English/sign.png", 4, 4, 0xFFFF0000u);
    PutPlainPng("Deutsch/sign.png", 16, 8, 0xFF00FF00u);
    PutPlainPng("plain.png", 4, 4, 0xFF123456u);
    ClearSearchPaths();
    ASSERT_TRUE(AddSearchPath(Data("English").c_str()));
    auto sign = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"sign.png", nullptr, 1, 1));
    auto plain = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"plain.png", nullptr, 1, 1));
    ASSERT_TRUE(sign && plain);
    EXPECT_TRUE(sign->IsLocal());
    EXPECT_FALSE(plain->IsLocal());
    EXPECT_EQ(Texel(sign->GetD3DTexture(), 0, 0), 0xFFFF0000u);

    ClearSearchPaths();
    ASSERT_TRUE(AddSearchPath(Data("Deutsch").c_str()));
    // The log must not move the current folder that the reload relies on.
    WriteLogLine(nullptr, u"language switched");
    // Only local textures are reloaded, each in place, so the held object takes the 16 x 8 picture
    // while plain keeps its texels. The return value counts the reloads.
    EXPECT_EQ(m_r->ReloadLocalTextures(), 1);
    EXPECT_TRUE(sign->IsLocal());
    EXPECT_EQ(sign->GetImageWidth(), 16u);
    EXPECT_EQ(Texel(sign->GetD3DTexture(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(plain->GetD3DTexture(), 0, 0), 0xFF123456u);
    EXPECT_TRUE(Logged("CTextureManager::ReloadTextures() LOCAL texture = sign.png"));
    EXPECT_TRUE(Logged("CTextureManager::ReloadTextures() ended; total_count=1"));

    // Without a language folder the picture of the data folder is loaded; it is no longer local.
    ClearSearchPaths();
    // This reload still counts sign, which was local until now; the next finds no local texture
    // and returns 0.
    EXPECT_EQ(m_r->ReloadLocalTextures(), 1);
    EXPECT_FALSE(sign->IsLocal());
    EXPECT_EQ(Texel(sign->GetD3DTexture(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(m_r->ReloadLocalTextures(), 0);
}

TEST_F(TextureTest, ATextureThatFailsToReloadHasNoPicturesUntilTheNextLoad) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutPlainPng("English/only_here.png", 4, 4, 0xFFFF0000u);
    ClearSearchPaths();
    ASSERT_TRUE(AddSearchPath(Data("English").c_str()));
    auto t = Held(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, true, u"only_here.png", nullptr, 1, 1));
    ASSERT_TRUE(t);
    ClearSearchPaths();
    // A reload that finds no file still counts toward the 1 returned, but leaves the texture with
    // no device texture, width 0 and not local.
    EXPECT_EQ(m_r->ReloadLocalTextures(), 1);
    EXPECT_EQ(t->GetD3DTexture(), nullptr);
    EXPECT_EQ(t->GetImageWidth(), 0u);
    EXPECT_FALSE(t->IsLocal());
}

} // namespace
} // namespace rendertest
