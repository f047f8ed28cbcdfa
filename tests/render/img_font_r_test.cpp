// Drawable fonts: pixels of short texts in the back buffer (positions,
// kerning, shadow, colours), measuring, the placement flags, the device states
// of the text effect, batches through the shared buffer, the device-loss
// protocol, loading a font by file name, and the renderer's frame counter.

#include "font_fixture.h"

#include <filesystem>

#include "platform/time.h"
#include "render/font_loader.h"
#include "render/texture.h"

namespace rendertest {
namespace {

using namespace qxplat;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Line height 10, top baseline 7, bottom baseline 2, spacing 1. 'A' is 3 x 4
// one pixel down, 'B' 2 x 4 with a trailing kerning of 2, 'C' 4 x 4 with a
// leading kerning of -1; the digits are 3 x 5. Everything else is uncovered.
const CGImgFontMetrics kMetrics{10, 7, 2, 1};
const std::vector<FontGroup> kGroups = {
    {u'A', u'A', {0, 0, 3, 4, 1, 0, 0}},
    {u'B', u'B', {4, 0, 2, 4, 0, 0, 2}},
    {u'C', u'C', {8, 0, 4, 4, 0, -1, 0}},
    {u'0', u'9', {0, 8, 3, 5, 0, 0, 0}},
};

class ImgFontRTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        m_font = MakeFontR(kMetrics, kGroups);
        ASSERT_TRUE(m_font);
    }
    void TearDown() override {
        m_font.Reset();
        SetFakeTimeGetTime(false);
        FontTest::TearDown();
    }
    int Draw(const char16_t* text, float x, float y, uint32_t argb, uint32_t flags, int length = 0) {
        return m_font->DrawText(m_r, text, length, x, y, 0.0f, argb, flags);
    }
    static uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

    CRefPtr<CGImgFontR> m_font;
};

TEST_F(ImgFontRTest, CreateCopiesTheFontAndMakesItsResources) {
    EXPECT_EQ(m_font->GetName().Compare(u"tiny.tf3"), 0);
    EXPECT_EQ(m_font->GetMetrics(), kMetrics);
    ASSERT_NE(m_font->GetTexture(), nullptr);
    ASSERT_NE(m_font->GetEffect(), nullptr);
    // The atlas size as the texture reports it.
    EXPECT_EQ(m_font->GetAtlasWidth(), 32.0f);
    EXPECT_EQ(m_font->GetAtlasHeight(), 16.0f);
    EXPECT_EQ(m_font->GetAtlasImage()->GetName().Compare(u"tiny.tf3"), 0);
    EXPECT_TRUE(m_font->HasChar(u'B'));
    EXPECT_FALSE(m_font->HasChar(u'?'));
    EXPECT_EQ(m_font->GetCharWidth(u'C'), 4);  // without the spacing
    EXPECT_EQ(m_font->GetCharWidth(u'?'), 0);

    m_font->Clear();
    EXPECT_EQ(m_font->GetTexture(), nullptr);
    EXPECT_EQ(m_font->GetEffect(), nullptr);
    EXPECT_EQ(m_font->GetMarkup(), nullptr);
    EXPECT_EQ(m_font->GetAtlasWidth(), 1.0f);
    EXPECT_EQ(m_font->GetTextWidth(u"AB", 0), 0);
}

TEST_F(ImgFontRTest, CreateFailsWithoutArgumentsAnAtlasOrTheEffect) {
    auto vessel = MakeFont(kMetrics, kGroups, u"second.tf3");
    CGImgFontR font;
    EXPECT_FALSE(font.Create(nullptr, vessel.Get()));
    EXPECT_FALSE(font.Create(m_r, nullptr));

    // No atlas: measuring works, drawing cannot.
    vessel->SetAtlas(nullptr);
    EXPECT_FALSE(font.Create(m_r, vessel.Get()));
    EXPECT_NE(font.GetEffect(), nullptr);
    EXPECT_EQ(font.GetTexture(), nullptr);
    EXPECT_EQ(font.GetTextWidth(u"AB", 0), 7);

    // No effect file: the texture is made all the same, the font is refused.
    font.Clear();
    m_font.Reset();
    m_r->FreeUnusedResources();
    std::filesystem::remove(m_dir / "data/text_render.fxo");
    auto withAtlas = MakeFont(kMetrics, kGroups, u"third.tf3");
    EXPECT_FALSE(font.Create(m_r, withAtlas.Get()));
    EXPECT_EQ(font.GetEffect(), nullptr);
    EXPECT_NE(font.GetTexture(), nullptr);
}

TEST_F(ImgFontRTest, WidthsAddSpacingAndKerningByPosition) {
    struct Case {
        const char16_t* text;
        int length;
        int width;
    };
    const Case cases[] = {
        {u"", 0, 0},
        {u"A", 0, 4},
        {u"AB", 0, 7},     // the last glyph gets no trailing kerning
        {u"BA", 0, 9},     // 2 + 1 + 2, then 3 + 1
        {u"AC", 0, 8},     // 'C' not first: -1 before it
        {u"C", 0, 5},
        {u"B?", 0, 5},     // the uncovered last character still makes 'B' not last
        {u"?C", 0, 4},     // and makes 'C' not first
        {u"B?C", 0, 9},
        {u"???", 0, 0},
        {u"BB", 1, 3},     // a length cuts the text: 'B' is last
        {u"BB", -1, 8},    // 0 or less: the whole text
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_font->GetTextWidth(c.text, c.length), c.width) << qxplat::Utf16ToUtf8(c.text) << " " << c.length;
    EXPECT_EQ(m_font->GetTextWidth(nullptr, 0), 0);
}

TEST_F(ImgFontRTest, AShortTextLandsOnItsPixelsInItsColour) {
    BeginFrame(kWhite);
    EXPECT_EQ(Draw(u"AB", 10.0f, 20.0f, kRed, 0), 7);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // 'A' covers x 10-12, y 21-24 (one pixel down); 'B' x 14-15, y 20-23.
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {10, 21, 0xFF0000}, {12, 24, 0xFF0000}, {14, 20, 0xFF0000}, {15, 23, 0xFF0000},
        {9, 21, 0xFFFFFF},  {13, 21, 0xFFFFFF}, {10, 20, 0xFFFFFF}, {10, 25, 0xFFFFFF},
        {16, 20, 0xFFFFFF}, {14, 24, 0xFFFFFF},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Rgb(Pixel(p.x, p.y)), p.rgb) << p.x << "," << p.y;
}

TEST_F(ImgFontRTest, TheShadowLiesOnePixelDownRightAndKeepsTheWidth) {
    BeginFrame(kWhite);
    EXPECT_EQ(Draw(u"AB", 10.0f, 20.0f, kRed, kFontDrawShadow), 7);
    // Two quads per glyph, in one batch.
    EXPECT_EQ(m_draws, (std::vector<UINT>{8}));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // Black at 60 % of the text's alpha over white leaves 40 % of it.
    auto shadowed = [](uint32_t c) {
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF);
        return r >= 100 && r <= 104 && r == g && (c & 0xFF) == static_cast<uint32_t>(g);
    };
    EXPECT_TRUE(shadowed(Pixel(13, 22))) << std::hex << Pixel(13, 22);
    EXPECT_TRUE(shadowed(Pixel(12, 25))) << std::hex << Pixel(12, 25);
    EXPECT_TRUE(shadowed(Pixel(16, 21))) << std::hex << Pixel(16, 21);
    // The text itself covers its shadow.
    EXPECT_EQ(Rgb(Pixel(11, 22)), 0xFF0000u);
    EXPECT_EQ(Rgb(Pixel(15, 21)), 0xFF0000u);
    EXPECT_EQ(Rgb(Pixel(10, 25)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(Pixel(14, 24)), 0xFFFFFFu);
}

TEST_F(ImgFontRTest, KerningMovesGlyphsByPositionAcrossAnUncoveredCharacter) {
    BeginFrame(kWhite);
    EXPECT_EQ(Draw(u"B?C", 10.0f, 20.0f, kRed, 0), 9);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // 'B' at 10-11; then 2 + 1 + 2 (trailing) and -1 (leading): 'C' at 14-17.
    EXPECT_EQ(Rgb(Pixel(11, 20)), 0xFF0000u);
    EXPECT_EQ(Rgb(Pixel(12, 20)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(Pixel(13, 20)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(Pixel(14, 20)), 0xFF0000u);
    EXPECT_EQ(Rgb(Pixel(17, 20)), 0xFF0000u);
    EXPECT_EQ(Rgb(Pixel(18, 20)), 0xFFFFFFu);
}

TEST_F(ImgFontRTest, PlacementFlagsShiftTheTextBeforeItIsTruncated) {
    struct Case {
        uint32_t flags;
        const char16_t* text;
        float x, y;
        int left, top;  // the first glyph's top-left pixel
    };
    const Case cases[] = {
        {0, u"B", 200.0f, 100.0f, 200, 100},
        {0, u"B", 200.9f, 100.7f, 200, 100},
        {kFontHCenter, u"B", 200.0f, 100.0f, 199, 100},  // width 3: half is 1
        {kFontRight, u"B", 200.0f, 100.0f, 197, 100},
        {kFontHCenter | kFontRight, u"B", 200.0f, 100.0f, 196, 100},
        {kFontHCenter, u"AAB", 100.0f, 100.0f, 95, 101},  // width 11 at x 100 starts at 95
        {kFontVCenter, u"B", 200.0f, 100.0f, 200, 95},
        {kFontBottom, u"B", 200.0f, 100.0f, 200, 90},
        {kFontTopBaseline, u"B", 200.0f, 100.0f, 200, 93},
        {kFontBottomBaseline, u"B", 200.0f, 100.0f, 200, 98},
        {kFontVCenter | kFontBottom | kFontTopBaseline | kFontBottomBaseline, u"B", 200.0f, 100.0f, 200, 76},
    };
    for (const Case& c : cases) {
        BeginFrame(kWhite);
        Draw(c.text, c.x, c.y, kRed, c.flags);
        ASSERT_EQ(m_r->EndScene(), S_OK);
        EXPECT_EQ(Rgb(Pixel(c.left, c.top)), 0xFF0000u) << c.flags << " " << c.x;
        EXPECT_EQ(Rgb(Pixel(c.left - 1, c.top)), 0xFFFFFFu) << c.flags << " " << c.x;
        EXPECT_EQ(Rgb(Pixel(c.left, c.top - 1)), 0xFFFFFFu) << c.flags << " " << c.x;
    }
}

TEST_F(ImgFontRTest, TextFlagsBecomeTheEffectsDeviceStates) {
    struct States {
        DWORD zEnable, colorOp, magFilter, blend;
    };
    States seen{};
    m_dev->SetDrawObserver([&](D3DPRIMITIVETYPE, UINT) {
        m_dev->GetRenderState(D3DRS_ZENABLE, &seen.zEnable);
        m_dev->GetTextureStageState(0, D3DTSS_COLOROP, &seen.colorOp);
        m_dev->GetSamplerState(0, D3DSAMP_MAGFILTER, &seen.magFilter);
        m_dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &seen.blend);
    });
    struct Case {
        uint32_t flags;
        States want;
        uint32_t rgb;  // of a glyph pixel drawn in 0xFF404040 over black
    };
    const Case cases[] = {
        {0, {D3DZB_FALSE, D3DTOP_MODULATE, D3DTEXF_POINT, 1}, 0x404040},
        {kFontDrawZEnable, {D3DZB_TRUE, D3DTOP_MODULATE, D3DTEXF_POINT, 1}, 0x404040},
        {kFontDrawBright, {D3DZB_FALSE, D3DTOP_MODULATE2X, D3DTEXF_POINT, 1}, 0x808080},
        {kFontDrawFiltered, {D3DZB_FALSE, D3DTOP_MODULATE, D3DTEXF_LINEAR, 1}, 0x404040},
    };
    for (const Case& c : cases) {
        seen = States{};
        BeginFrame(0);
        Draw(u"C", 300.0f, 300.0f, 0xFF404040u, c.flags);
        ASSERT_EQ(m_r->EndScene(), S_OK);
        EXPECT_EQ(seen.zEnable, c.want.zEnable) << c.flags;
        EXPECT_EQ(seen.colorOp, c.want.colorOp) << c.flags;
        EXPECT_EQ(seen.magFilter, c.want.magFilter) << c.flags;
        EXPECT_EQ(seen.blend, c.want.blend) << c.flags;
        // Inside the glyph, away from its edges, filtering changes nothing.
        EXPECT_EQ(Rgb(Pixel(301, 301)), c.rgb) << c.flags;
    }
}

TEST_F(ImgFontRTest, AThousandGlyphsGoInBatchesOf908) {
    const std::u16string text(1000, u'A');
    BeginFrame(0);
    EXPECT_EQ(Draw(text.c_str(), 0.0f, 0.0f, kWhite, 0), 4000);
    EXPECT_EQ(m_draws, (std::vector<UINT>{2 * 908, 2 * 92}));
    m_draws.clear();
    // With the shadow every glyph costs two quads; the width stays.
    EXPECT_EQ(Draw(text.c_str(), 0.0f, 0.0f, kWhite, kFontDrawShadow), 4000);
    EXPECT_EQ(m_draws, (std::vector<UINT>{2 * 908, 2 * 908, 2 * 184}));
    ASSERT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(ImgFontRTest, NothingToDrawAnswersZero) {
    BeginFrame(0);
    EXPECT_EQ(Draw(u"", 0.0f, 0.0f, kWhite, 0), 0);
    EXPECT_EQ(Draw(u"???", 0.0f, 0.0f, kWhite, 0), 0);
    EXPECT_EQ(Draw(nullptr, 0.0f, 0.0f, kWhite, 0), 0);
    EXPECT_EQ(m_font->DrawText(nullptr, u"AB", 0, 0.0f, 0.0f, 0.0f, kWhite, 0), 0);
    // A length of 1 draws one glyph of a longer text.
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0, 1), 4);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(m_draws, (std::vector<UINT>{2}));
}

TEST_F(ImgFontRTest, ReleasedResourcesStopDrawingButNotMeasuring) {
    BeginFrame(0);
    m_font->OnReleaseResources(nEDXRT_Managed);
    EXPECT_EQ(m_font->GetTexture(), nullptr);
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0), 0);
    EXPECT_EQ(m_font->GetTextWidth(u"AB", 0), 7);
    EXPECT_TRUE(m_draws.empty());
    EXPECT_TRUE(m_font->OnCreateResources(nEDXRT_Managed, m_r));
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0), 7);

    m_font->OnReleaseResources(nEDXRT_Pure);
    EXPECT_EQ(m_font->GetEffect(), nullptr);
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0), 0);
    EXPECT_TRUE(m_font->OnCreateResources(nEDXRT_Pure, m_r));
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0), 7);
    // Other types are no concern of a font.
    EXPECT_TRUE(m_font->OnCreateResources(static_cast<EDXResourceType>(3), nullptr));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(m_draws, (std::vector<UINT>{4, 4}));
}

TEST_F(ImgFontRTest, ExtremeGlyphRecordsNeitherOverflowNorCrash) {
    // Glyph records are taken from the file as they stand.
    const CFontSymbol wild{INT32_MAX, INT32_MIN, INT32_MAX, 4, INT32_MIN, INT32_MIN, INT32_MAX};
    auto vessel = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    vessel->SetMetrics({INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX});
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    ASSERT_TRUE(markup->AddGroup(u'X', u'X', &wild));
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    ASSERT_TRUE(atlas->Create(4, 4));
    vessel->SetMarkup(markup.Get());
    vessel->SetAtlas(atlas.Get());
    ASSERT_TRUE(vessel->SaveToFile(u"wild.tf3"));
    auto loaded = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    ASSERT_TRUE(loaded->LoadFromFile(u"wild.tf3"));
    CGImgFontR font;
    ASSERT_TRUE(font.Create(m_r, loaded.Get()));
    EXPECT_EQ(font.GetTextWidth(u"XXX", 0), INT32_MAX);
    BeginFrame(0);
    EXPECT_EQ(font.DrawText(m_r, u"XXX", 0, 10.0f, 10.0f, 0.0f, kWhite,
                            kFontHCenter | kFontRight | kFontVCenter | kFontBottom | kFontTopBaseline |
                                kFontBottomBaseline | kFontDrawShadow),
              INT32_MAX);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    ASSERT_TRUE(m_r->SetFpsFont(&font));
    EXPECT_TRUE(m_r->SetFpsFont(m_font.Get()));
}

// ---- Loading by file name ----

TEST_F(ImgFontRTest, LoadingByNameKeepsNothingOfTheLoadedFile) {
    MakeFont(kMetrics, kGroups, u"menu.tf3");
    Trace().clear();
    auto font = CRefPtr<CGImgFontR>::Adopt(LoadImgFontR(m_r, u"menu.tf3"));
    ASSERT_TRUE(font);
    EXPECT_TRUE(Logged("host SetDataFolder"));
    EXPECT_EQ(font->GetRefCount(), 1);
    EXPECT_EQ(font->GetName().Compare(u"menu.tf3"), 0);
    EXPECT_EQ(font->GetTextWidth(u"AB", 0), 7);
    // The loaded file's glyph table and atlas are the drawable font's alone now.
    EXPECT_EQ(font->GetMarkup()->GetRefCount(), 1);
    EXPECT_EQ(font->GetAtlasImage()->GetRefCount(), 1);
}

TEST_F(ImgFontRTest, LoadingByNameFallsBackAndFailsCleanly) {
    // Only the ".fn" copy exists: it is read under the name asked for.
    auto vessel = MakeFont(kMetrics, kGroups, u"menu.tf3");
    ASSERT_TRUE(vessel->SaveToFile(u"old.fn"));
    auto old = CRefPtr<CGImgFontR>::Adopt(LoadImgFontR(m_r, u"old.tf3"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->GetName().Compare(u"old.tf3"), 0);

    PutBytes("cut.tf3", {10, 0, 0});
    EXPECT_EQ(LoadImgFontR(m_r, u"cut.tf3"), nullptr);
    EXPECT_EQ(LoadImgFontR(m_r, u"absent.tf3"), nullptr);
    EXPECT_EQ(LoadImgFontR(m_r, nullptr), nullptr);
    EXPECT_EQ(LoadImgFontR(nullptr, u"menu.tf3"), nullptr);

    // A font whose effect cannot be made is not handed out.
    m_font.Reset();
    old.Reset();
    m_r->FreeUnusedResources();
    std::filesystem::remove(m_dir / "data/text_render.fxo");
    EXPECT_EQ(LoadImgFontR(m_r, u"menu.tf3"), nullptr);
}

// ---- The renderer's frame counter ----

TEST_F(ImgFontRTest, TheFpsFontSitsInTheBottomRightCornerShowingZeros) {
    EXPECT_FALSE(m_r->SetFpsFont(nullptr));
    EXPECT_TRUE(m_r->SetFpsFont(m_font.Get()));
    EXPECT_EQ(m_font->GetRefCount(), 2);
    EXPECT_EQ(std::u16string(m_r->GetFpsText()), u"000");
    // 1024 - 3 x 3 - 2 and 768 - 10 - 2.
    EXPECT_EQ(m_r->GetFpsX(), 1013.0f);
    EXPECT_EQ(m_r->GetFpsY(), 756.0f);

    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->Present(true), S_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_dev->PresentedFrame(&w, &h);
    ASSERT_EQ(w, 1024);
    for (int x : {1013, 1015, 1017, 1019, 1021, 1023})
        EXPECT_EQ(frame[static_cast<size_t>(756) * 1024 + x] & 0xFFFFFFu, 0xFFFFFFu) << x;
    for (int x : {1012, 1016, 1020})
        EXPECT_EQ(frame[static_cast<size_t>(756) * 1024 + x] & 0xFFFFFFu, 0u) << x;

    EXPECT_FALSE(m_r->SetFpsFont(nullptr));
    EXPECT_EQ(m_font->GetRefCount(), 1);
}

TEST_F(ImgFontRTest, ZerosOfAWidelySpacedFpsFontEndInsideTheClient) {
    CGImgFontMetrics wide = kMetrics;
    wide.m_nSpacing = 3;
    CRefPtr<CGImgFontR> font = MakeFontR(wide, kGroups);
    ASSERT_TRUE(font);
    ASSERT_TRUE(m_r->SetFpsFont(font.Get()));
    // Three glyphs of 3 with two gaps of 3 take 15 pixels: 1024 - 15.
    EXPECT_EQ(m_r->GetFpsX(), 1009.0f);
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->Present(true), S_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_dev->PresentedFrame(&w, &h);
    ASSERT_EQ(w, 1024);
    EXPECT_EQ(frame[static_cast<size_t>(756) * 1024 + 1023] & 0xFFFFFFu, 0xFFFFFFu);  // the last zero's right edge
    EXPECT_FALSE(m_r->SetFpsFont(nullptr));
}

TEST_F(ImgFontRTest, TheFpsValueComesEveryHundredFramesAndTakesZeroMsAsOne) {
    SetFakeTimeGetTime(true, 5000);
    ASSERT_TRUE(m_r->SetFpsFont(m_font.Get()));
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(m_r->Present(true), S_OK);
    EXPECT_EQ(std::u16string(m_r->GetFpsText()), u"000");
    EXPECT_EQ(m_r->GetFrameCounter(), 99);
    SetFakeTimeGetTime(true, 7000);
    ASSERT_EQ(m_r->Present(true), S_OK);
    EXPECT_EQ(m_r->GetFpsValue(), 50);  // 100 frames in 2 s
    EXPECT_EQ(std::u16string(m_r->GetFpsText()), u"50");
    EXPECT_EQ(m_r->GetFrameCounter(), 0);

    // The clock did not move: 100 frames in "1 ms".
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(m_r->Present(true), S_OK);
    EXPECT_EQ(m_r->GetFpsValue(), 100000);
    EXPECT_EQ(std::u16string(m_r->GetFpsText()), u"100000");

    // Without the display the frames are counted and nothing is computed.
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(m_r->Present(false), S_OK);
    EXPECT_EQ(m_r->GetFrameCounter(), 150);
    EXPECT_EQ(m_r->GetFpsValue(), 100000);
    m_r->ResetFpsCounter();
    EXPECT_EQ(m_r->GetFrameCounter(), 0);
    EXPECT_EQ(m_r->GetFpsValue(), 0);
    EXPECT_EQ(std::u16string(m_r->GetFpsText()), u"000");
}

TEST_F(ImgFontRTest, TheRendererCarriesItsFpsFontThroughDeviceEventsAndDropsItAtCleanUp) {
    ASSERT_TRUE(m_r->SetFpsFont(m_font.Get()));
    m_r->OnReleaseResources(nEDXRT_Managed);
    EXPECT_EQ(m_font->GetTexture(), nullptr);
    m_r->OnReleaseResources(nEDXRT_Pure);
    EXPECT_EQ(m_font->GetEffect(), nullptr);
    m_r->OnCreateResources(nEDXRT_Pure);
    EXPECT_NE(m_font->GetEffect(), nullptr);
    m_r->OnCreateResources(nEDXRT_Managed);
    EXPECT_NE(m_font->GetTexture(), nullptr);

    // A lost device comes back with the font drawing again.
    m_dev->SimulateDeviceLost(1);
    EXPECT_EQ(m_r->Restore(), S_OK);
    EXPECT_NE(m_font->GetEffect(), nullptr);
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    EXPECT_EQ(Draw(u"AB", 0.0f, 0.0f, kWhite, 0), 7);
    ASSERT_EQ(m_r->EndScene(), S_OK);

    m_font->OnReleaseResources(nEDXRT_Managed);
    m_font->OnReleaseResources(nEDXRT_Pure);
    m_dev->SetDrawObserver(nullptr);
    m_dev = nullptr;  // the clean-up lets the device go
    m_r->CleanUp();
    EXPECT_EQ(m_r->GetFpsFont(), nullptr);
    EXPECT_EQ(m_font->GetRefCount(), 1);
}

} // namespace
} // namespace rendertest
