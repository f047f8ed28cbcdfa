#pragma once
// A renderer on a headless window with "text_render.fxo" in its data folder,
// and a tiny generated font: a 32 x 16 atlas whose glyph cells are opaque
// white, glyph groups of our choosing, and a device observer that records the
// primitive count of every draw.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/effect_files.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "texture_fixture.h"

namespace rendertest {

struct FontGroup {
    char16_t first;
    char16_t last;
    CFontSymbol glyph;  // the same glyph for every character of the group
};

class FontTest : public TextureTest {
protected:
    static constexpr int kAtlasW = 32;
    static constexpr int kAtlasH = 16;

    void SetUp() override {
        TextureTest::SetUp();
        const CQXREffectFile* fx = FindEffectFile(kTextRenderFxFile);
        ASSERT_NE(fx, nullptr);
        PutText("text_render.fxo", BuildEffectFileText(*fx));
        ASSERT_NE(Start(1920, 1080), nullptr);  // windowed, 1024 x 768
        m_dev = m_r->GetDevice();
        m_dev->SetDrawObserver([this](qxplat::D3DPRIMITIVETYPE, UINT count) { m_draws.push_back(count); });
    }
    void TearDown() override {
        if (m_dev)
            m_dev->SetDrawObserver(nullptr);
        TextureTest::TearDown();
    }

    // The loading vessel of a font: metrics, groups and an atlas whose glyph
    // cells (from the glyph records) are opaque white, the rest clear.
    static CRefPtr<CGImgFont> MakeFont(const CGImgFontMetrics& metrics, const std::vector<FontGroup>& groups,
                                       const char16_t* name = u"tiny.tf3") {
        auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
        font->SetMetrics(metrics);
        auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
        auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
        EXPECT_TRUE(atlas->Create(kAtlasW, kAtlasH));
        for (const FontGroup& g : groups) {
            std::vector<CFontSymbol> glyphs(static_cast<size_t>(g.last - g.first + 1), g.glyph);
            EXPECT_TRUE(markup->AddGroup(g.first, g.last, glyphs.data()));
            // Glyphs wider than the atlas keep to its edge.
            for (int y = g.glyph.m_nAtlasY; y < g.glyph.m_nAtlasY + g.glyph.m_nHeight && y < kAtlasH; ++y)
                for (int x = g.glyph.m_nAtlasX; x < g.glyph.m_nAtlasX + g.glyph.m_nWidth && x < kAtlasW; ++x)
                    atlas->GetPixels()[y * kAtlasW + x] = 0xFFFFFFFFu;
        }
        font->SetMarkup(markup.Get());
        font->SetAtlas(atlas.Get());
        // Through a file, as fonts arrive: the file name becomes the font's
        // name, which keys its atlas in the texture cache.
        EXPECT_TRUE(font->SaveToFile(name));
        auto loaded = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
        EXPECT_TRUE(loaded->LoadFromFile(name));
        return loaded;
    }

    CRefPtr<CGImgFontR> MakeFontR(const CGImgFontMetrics& metrics, const std::vector<FontGroup>& groups,
                                  const char16_t* name = u"tiny.tf3") {
        auto vessel = MakeFont(metrics, groups, name);
        auto font = CRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
        EXPECT_TRUE(font->Create(m_r, vessel.Get()));
        return font;
    }

    // The back buffer's pixel.
    uint32_t Pixel(int x, int y) const {
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_dev->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return 0xDEADBEEFu;
        const uint32_t c = back->Image().ReadArgb(static_cast<UINT>(x), static_cast<UINT>(y));
        back->Release();
        return c;
    }

    // Clears to a colour and opens a scene with the virtual screen's transforms.
    void BeginFrame(uint32_t argb) {
        m_r->Clear(1.0f);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        if (argb)
            m_r->FillScreen(argb);
        m_draws.clear();
    }

    qxplat::GfxDevice* m_dev = nullptr;
    std::vector<UINT> m_draws;
};

} // namespace rendertest
