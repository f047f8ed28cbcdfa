// Renderer materials: the six kinds made from descriptions, their effect
// files and programs drawn through DrawMaterialRect, resource events and
// pools, write-back, duplicates, the fallback flag and the editor tables.

#include "texture_fixture.h"

#include <cmath>
#include <cstring>

#include "core/edit_params.h"
#include "exp_test_records.h"
#include "platform/gfx/gfx_device.h"
#include "render/effect_files.h"
#include "render/exp_material.h"
#include "render/fx_manager.h"
#include "render/material.h"
#include "render/material_kinds.h"
#include "render/texture.h"

namespace rendertest {
namespace {

using namespace qxplat;
using qxtest::LeRecord;

// The back buffer has no alpha of its own: cleared, it reads opaque black.
constexpr uint32_t kBlack = 0xFF000000u;
// Colours are ARGB with alpha in the top byte, so shifts of 16, 8 and 0 pick red, green and blue.
constexpr uint32_t kMaterialRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kMaterialWhite = 0xFFFFFFFFu;

// Channel(0xFF204040, 16) is 0x20, that is 32.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Colours within a step of rounding.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
    // All four channels, alpha included, must lie within the tolerance, so 0x7F passes for 0x80
    // with the default of 2.
    for (int shift : {24, 16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    return ::testing::AssertionSuccess();
}

template <class T>
CRefPtr<T> Adopt(T* p) {
    // Lets the pointer type be deduced from the argument instead of written out at each call.
    return CRefPtr<T>::Adopt(p);
}

class MaterialTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // Each shipped effect file is written as text into the test's data before the renderer
        // starts, so every material can load its effect.
        for (const CQXREffectFile& f : GetEffectFiles())
            PutText(qxplat::Utf16ToUtf8(f.pszFile), BuildEffectFileText(f));
        ASSERT_NE(Start(1920, 1080), nullptr);  // windowed, 1024 x 768
    }

    // A material of the description (pool 1, resources created); the test keeps the description too.
    template <class D>
    CRefPtr<CQXRMaterial> Make(const CRefPtr<D>& d) {
        // The pointer adopts the factory's reference, so the material lives as long as the
        // returned pointer.
        return Adopt(CreateRendererMaterial(d.Get(), m_r, true));
    }

    // Clears the target, draws the rectangle with the material and answers the result.
    HRESULT Draw(CQXRMaterial* m, const CGRect& rc, uint32_t argb = kMaterialWhite, bool clear = true) {
        // Passing clear as false lets a draw blend onto the previous one, as the additive particle
        // test needs.
        if (clear)
            m_r->Clear(1.0f);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        // The last rectangle spans the whole 0..1 texture range, which is the u and v the vertex
        // check at the end of DrawMaterialRectRefuses... expects.
        const HRESULT hr = m_r->DrawMaterialRect(m, rc, argb, CGRect{0, 0, 1, 1});
        m_r->EndScene();
        return hr;
    }
    uint32_t Pixel(int x, int y) {
        GfxSurface* back = nullptr;
        // The surface is released after one read because GetBackBuffer hands out a reference.
        EXPECT_EQ(m_r->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
        const uint32_t c = back->Image().ReadArgb(static_cast<UINT>(x), static_cast<UINT>(y));
        back->Release();
        return c;
    }

    // An effect parameter's value after the material set it (Begin, then End).
    static D3DVECTOR4 VectorAfterBegin(CQXRMaterial* m, const char* name) {
        // The cast takes every material given here to be an effect material, as all six kinds made
        // by the factory are.
        auto* fx = static_cast<CQXRFXMaterial*>(m)->GetEffect();
        // Begin is what pushes the material's values into the effect; End pairs it before the
        // value is read back.
        m->Begin();
        m->End();
        D3DVECTOR4 v;
        EXPECT_EQ(fx->GetVector(fx->GetParameterByName(nullptr, name), &v), D3D_OK) << name;
        return v;
    }
    static float FloatAfterBegin(CQXRMaterial* m, const char* name) {
        auto* fx = static_cast<CQXRFXMaterial*>(m)->GetEffect();
        m->Begin();
        m->End();
        // Starting from -1 makes a read that fails show as a wrong value as well as a failed
        // expectation.
        float f = -1;
        EXPECT_EQ(fx->GetFloat(fx->GetParameterByName(nullptr, name), &f), D3D_OK) << name;
        return f;
    }
    static int IntAfterBegin(CQXRMaterial* m, const char* name) {
        auto* fx = static_cast<CQXRFXMaterial*>(m)->GetEffect();
        m->Begin();
        m->End();
        int i = -1;
        EXPECT_EQ(fx->GetInt(fx->GetParameterByName(nullptr, name), &i), D3D_OK) << name;
        return i;
    }

    // The bytes WriteExpMaterial leaves in a file.
    std::string WrittenBy(CQXRMaterial* m) {
        // Answers the bytes of a file written through WriteExpMaterialTo, so they can be compared
        // with bytes built by hand.
        return qxtest::Written(m_dir, [m](CGFile* f) { return WriteExpMaterialTo(m, *f); });
    }
    static bool WriteExpMaterialTo(CQXRMaterial* m, CGFile& f) {
        return qxtest::WriteOn(f, [m](CGRecord& r) { return m->WriteExpMaterial(r); });
    }
    CQXRMaterial* ReadMaterial(CGFile& f, CQXRenderer* renderer) {
        // The renderer travels in the read context; a null one is tried in
        // FactoryAndReaderRefuse....
        return qxtest::ReadOn(f, &ReadRendererMaterial, {.pRenderer = renderer});
    }
};

template <class D>
CRefPtr<D> Desc() {
    return Adopt(new D);
}

// ---- kinds, factory, reader ----

TEST_F(MaterialTest, EachDescriptionKindMakesItsMaterialWithItsEffectLoaded) {
    // Kind 1 to 6 gives type 3 to 8, which GetMaterialTypeName names as simple, particle, mask,
    // electric, spot-light and wave, with class IDs 0x500 to 0x505 in the same order.
    struct Case {
        int kind;
        int type;
        int classId;
        const char16_t* effect;
    } cases[] = {
        {1, 3, 0x500, u"one_tex_common.fxo"},     {2, 4, 0x501, u"one_tex_adv.fxo"},
        {3, 5, 0x502, u"two_tex_mask_blend.fxo"}, {4, 6, 0x503, u"noise_lighting.fxo"},
        {5, 7, 0x504, u"spot_light.fxo"},         {6, 8, 0x505, u"one_tex_adv_waves.fxo"},
    };
    for (const Case& c : cases) {
        auto d = Adopt(CreateExpMaterial(c.kind));
        auto m = Adopt(CreateRendererMaterial(d.Get(), m_r, true));
        ASSERT_TRUE(m) << c.kind;
        EXPECT_EQ(m->GetMaterialType(), c.type);
        EXPECT_EQ(m->GetClassID(), c.classId);
        EXPECT_EQ(m->GetTexturePool(), 1);
        auto* fx = static_cast<CQXRFXMaterial*>(m.Get());
        EXPECT_EQ(std::u16string(fx->GetEffectFile()), c.effect);
        ASSERT_NE(fx->GetEffect(), nullptr) << c.kind;
        // Every parameter of the shipped file is one the material sets.
        const CQXREffectFile* file = FindEffectFile(c.effect);
        ASSERT_NE(file, nullptr);
        // The test fails if the effect lacks any parameter the shipped file declares.
        for (const CQXREffectParam& p : file->params)
            EXPECT_NE(fx->GetEffect()->GetParameterByName(nullptr, p.pszName), nullptr) << p.pszName;
        // GetExpMaterial adds a reference, which back adopts; without Adopt the count would stay
        // raised.
        auto back = Adopt(m->GetExpMaterial());
        EXPECT_EQ(back.Get(), d.Get());  // the description is shared, not copied
        // Begin answers the number of passes, so 0 would mean nothing can be drawn.
        EXPECT_GT(m->Begin(), 0u) << c.kind;
        m->End();
    }
}

TEST_F(MaterialTest, FactoryAndReaderRefuseWhatTheyCannotUse) {
    auto d = Desc<CGSimpleExpMaterial>();
    // A null description or a null renderer each yields no material.
    EXPECT_EQ(CreateRendererMaterial(nullptr, m_r, true), nullptr);
    EXPECT_EQ(CreateRendererMaterial(d.Get(), nullptr, true), nullptr);

    // The bytes are the description's own record, from which the reader builds a renderer material
    // of the matching kind.
    const std::string bytes = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*d, *f); });
    {
        qxtest::FileWith in(m_dir, bytes);
        auto m = Adopt(ReadMaterial(in.f, m_r));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetMaterialType(), EQXM_QXRSimpleMaterial);
        auto desc = Adopt(m->GetExpMaterial());
        EXPECT_EQ(desc->GetRefCount(), 2);  // the material's and ours: the reader let go of its own
    }
    {
        // Three bytes off the end make the record unreadable, and the reader answers null.
        qxtest::FileWith in(m_dir, bytes.substr(0, bytes.size() - 3));
        EXPECT_EQ(ReadMaterial(in.f, m_r), nullptr);
        qxtest::FileWith again(m_dir, bytes);
        // The full bytes still fail without a renderer to make the material on.
        EXPECT_EQ(ReadMaterial(again.f, nullptr), nullptr);
    }
    CGFile closed;
    EXPECT_EQ(ReadMaterial(closed, m_r), nullptr);
}

TEST_F(MaterialTest, InitialisationNeedsARendererAndMostKindsADescription) {
    // The electric and spot-light materials make a default description of their own.
    auto* electric = new CQXRElectricMaterial;
    auto* spot = new CQXRSpotLightMaterial;
    auto* simple = new CQXRSimpleMaterial;
    auto* mask = new CQXRMaskMaterial;
    auto* particle = new CQXRParticleMaterial;
    auto held = std::vector<CRefPtr<CQXRMaterial>>{Adopt<CQXRMaterial>(electric), Adopt<CQXRMaterial>(spot),
                                                   Adopt<CQXRMaterial>(simple), Adopt<CQXRMaterial>(mask),
                                                   Adopt<CQXRMaterial>(particle)};
    // Only the electric and spot-light kinds accept a null description here.
    EXPECT_TRUE(electric->Init(m_r, nullptr, 1, true));
    EXPECT_TRUE(spot->Init(m_r, nullptr, 1, true));
    for (CQXRMaterial* m : {static_cast<CQXRMaterial*>(electric), static_cast<CQXRMaterial*>(spot)}) {
        auto d = Adopt(m->GetExpMaterial());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetKind(), m == electric ? nEMK_Electric : nEMK_SpotLight);
        EXPECT_EQ(d->GetRefCount(), 2);  // the material's and ours
    }
    // The simple, mask and particle kinds need a description and refuse a null one.
    EXPECT_FALSE(simple->Init(m_r, nullptr, 1, true));
    EXPECT_FALSE(mask->Init(m_r, nullptr, 1, true));
    EXPECT_FALSE(particle->Init(m_r, nullptr, 1, true));
    // A description of another kind is refused too.
    auto wave = Desc<CGWaveExpMaterial>();
    // A wave description does not satisfy the particle material.
    EXPECT_FALSE(particle->Init(m_r, wave.Get(), 1, true));
    // Without a renderer: no effect, nothing to draw.
    auto d = Desc<CGSimpleExpMaterial>();
    // Without a renderer Init fails and leaves no effect, so Begin answers 0 passes; End is still
    // paired with it.
    EXPECT_FALSE(simple->Init(nullptr, d.Get(), 1, true));
    EXPECT_EQ(simple->GetEffect(), nullptr);
    EXPECT_EQ(simple->Begin(), 0u);
    simple->End();
}

TEST(MaterialTypeNames, NameTypesZeroToEight) {
    const char16_t* names[] = {u"EQXM_QXRMaterial",         u"EQXM_QXRFontMaterial",     u"EQXM_QXRFXMaterial",
                               u"EQXM_QXRSimpleMaterial",   u"EQXM_QXRParticleMaterial", u"EQXM_QXRMaskMaterial",
                               u"EQXM_QXRElectricMaterial", u"EQXM_QXRSpotLightMaterial", u"EQXM_QXRWaveMaterial"};
    // Types 0 to 8 each have a name; -1 and 9 lie outside the table and answer null.
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(std::u16string(GetMaterialTypeName(t)), names[t]);
    EXPECT_EQ(GetMaterialTypeName(-1), nullptr);
    EXPECT_EQ(GetMaterialTypeName(9), nullptr);
}

// ---- drawing through each program ----

TEST_F(MaterialTest, SimpleDrawsTexelsTimesVertexColourTimesForcedColour) {
    // Texels run row by row: red and green on top, blue and white below.
    PutPng("quad.png", {kMaterialRed, kGreen, kBlue, kMaterialWhite}, 2, 2);
    auto d = Desc<CGSimpleExpMaterial>();
    d->m_pTexDiffuse.Assign(u"quad.png");
    // Point filtering, so each covered pixel takes exactly one texel and the colours compare
    // exactly.
    d->m_blDrawFiltered = false;
    auto m = Make(d);
    EXPECT_EQ(m->GetTextureWidth(0), 2);
    EXPECT_EQ(m->GetTextureHeight(0), 2);
    // Corners move half a pixel forward: (10, 10)-(12, 12) covers pixels 11 and 12.
    ASSERT_EQ(Draw(m.Get(), CGRect{10, 10, 12, 12}), S_OK);
    EXPECT_EQ(Pixel(11, 11), kMaterialRed);
    EXPECT_EQ(Pixel(12, 11), kGreen);
    EXPECT_EQ(Pixel(11, 12), kBlue);
    EXPECT_EQ(Pixel(12, 12), kMaterialWhite);
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(13, 13), kBlack);

    // The forced colour multiplies the white texel: green 255 x 0.5 is about 0x80, giving
    // 0xFFFF80FF.
    m->SetForcedColor(CGColor{1.0f, 0.5f, 1.0f, 1.0f});
    ASSERT_EQ(Draw(m.Get(), CGRect{10, 10, 12, 12}), S_OK);
    EXPECT_TRUE(Near(Pixel(12, 12), 0xFFFF80FFu));
    // The vertex alpha (the drawables' alpha brush) blends over the black target.
    m->SetForcedColor(CGColor{1, 1, 1, 1});
    // Vertex alpha 0x80 blends white over black to about 128 in each colour channel.
    ASSERT_EQ(Draw(m.Get(), CGRect{10, 10, 12, 12}, 0x80FFFFFFu), S_OK);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(Pixel(12, 12), shift), 128, 1);
}

TEST_F(MaterialTest, SimpleFilterSwitchChoosesPointOrLinear) {
    auto d = Desc<CGSimpleExpMaterial>();
    auto m = Make(d);
    for (bool filtered : {false, true}) {
        // The switch writes through to the shared description, and Begin passes 2 to the effect
        // when filtered and 1 when not.
        m->SetDrawFiltered(filtered);
        EXPECT_EQ(d->m_blDrawFiltered, filtered);
        EXPECT_EQ(IntAfterBegin(m.Get(), "g_dwTexFilter"), filtered ? 2 : 1);
    }
}

TEST_F(MaterialTest, ParticleAppliesTheDescriptionStatesAndTheForcedColourOnTop) {
    // 0x40 in each colour channel, which makes the additive sum easy to predict.
    PutPlainPng("grey.png", 4, 4, 0xFF404040u);
    auto d = Desc<CGParticleExpMaterial>();
    d->m_pTexDiffuse.Assign(u"grey.png");
    d->g_dwAlphaBlendSrc = 2;  // one
    d->g_dwAlphaBlendDst = 2;  // one: additive
    d->g_dwZEnable = 0;
    d->g_dwTexFilter = 1;
    auto m = Make(d);
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    // The second draw keeps the first, so with one-plus-one blending 0x40 + 0x40 = 0x80.
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}, kMaterialWhite, false), S_OK);
    EXPECT_TRUE(Near(Pixel(2, 2), 0xFF808080u));  // 0x40 twice
    m->SetForcedColor(CGColor{0.5f, 1, 1, 1});
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    // After a clear, red scaled by 0.5 gives 0x20 while green and blue stay 0x40.
    EXPECT_TRUE(Near(Pixel(2, 2), 0xFF204040u));
}

TEST_F(MaterialTest, DeviceValuesOutOfRangeFromAFileStillDraw) {
    // A description read from a damaged file may carry any numbers.
    for (int kind : {nEMK_Particle, nEMK_Wave}) {
        // Every state field of the description gets its own value from 0x7FFFFF00 up, far outside
        // any device setting, and the draw must still succeed.
        auto d = Adopt(static_cast<CGParticleExpMaterial*>(CreateExpMaterial(kind)));
        for (const CGParticleExpMaterial::CStateField& f : CGParticleExpMaterial::s_arrStates)
            d.Get()->*f.pMember = 0x7FFFFF00 + static_cast<int32_t>(&f - CGParticleExpMaterial::s_arrStates);
        auto m = Make(d);
        EXPECT_EQ(Draw(m.Get(), CGRect{0, 0, 8, 8}), S_OK) << kind;
    }
}

TEST_F(MaterialTest, ColourChannelsOutOfRangeOrNotNumbersDrawAsTheNearestByte) {
    // A description's colour comes from the file as it is: NaN draws as 0,
    // values beyond 0..1 as its ends.
    PutPlainPng("white.png", 4, 4, 0xFFFFFFFFu);
    auto d = Desc<CGSimpleExpMaterial>();
    d->m_pTexDiffuse.Assign(u"white.png");
    // Red NaN, green 2 and blue -1 over a white texel come out as 0, 255 and 0, that is
    // 0xFF00FF00.
    d->m_vColor = CGColor{std::nanf(""), 2.0f, -1.0f, 1.0f};
    auto m = Make(d);
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
    // The forced colour's alpha is NaN, which draws as 0, so the target stays black.
    m->SetForcedColor(CGColor{1.0f, std::nanf(""), 1e30f, std::nanf("")});
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);  // no alpha: nothing drawn on the black target
}

TEST_F(MaterialTest, WaveTimeIsCommonSpeedTimesRunningTime) {
    // The running time is 10 from here on; speeds 1 and 0.5 must give 10 and 5.
    m_r->Update(10.0f);
    for (float speed : {1.0f, 0.5f}) {
        auto d = Desc<CGWaveExpMaterial>();
        d->m_fCommonSpeed = speed;
        auto m = Make(d);
        EXPECT_FLOAT_EQ(FloatAfterBegin(m.Get(), "g_fTime"), 10.0f * speed);
        const D3DVECTOR4 ws = VectorAfterBegin(m.Get(), "g_vWaveSizeSpeed");
        // A new description's wave size and speed reach the effect unchanged.
        EXPECT_EQ((std::vector<float>{ws.x, ws.y, ws.z, ws.w}), (std::vector<float>{2.0f, 1.55f, 3.0f, 5.0f}));
    }
}

TEST_F(MaterialTest, WaveShiftsTheTextureCoordinatesAndWavesTheAlpha) {
    // Red on the left half of a 256-texel row, blue on the right.
    std::vector<uint32_t> px(256 * 4);
    // Each of the four rows is red for texels 0 to 127 and blue from 128.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x)
            px[static_cast<size_t>(y) * 256 + x] = x < 128 ? kMaterialRed : kBlue;
    PutPng("halves.png", px, 256, 4);
    auto d = Desc<CGWaveExpMaterial>();
    d->m_pTexDiffuse.Assign(u"halves.png");
    // Point filtering keeps the red and blue edge sharp, so one pixel either side tells which
    // texel was sampled.
    d->g_dwTexFilter = 1;
    d->g_dwZEnable = 0;
    d->m_vWaveSize = CGVector2{0, 0};
    d->m_vWaveSpeed = CGVector2{1.5707964f, 0};  // u moves by the amplitude at time 1
    // Alpha base 1 with no sine share keeps alpha fixed at 1 while the shift is checked.
    d->m_fAlphaBase = 1;
    d->m_fSinAlphaFactor = 0;
    auto m = Make(d);
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 256, 4}), S_OK);
    EXPECT_EQ(Pixel(127, 2), kMaterialRed);  // time 0: no shift, texel 126
    EXPECT_EQ(Pixel(129, 2), kBlue);
    // Advancing the running time by 1 moves the texture by the speed set above.
    m_r->Update(1.0f);
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 256, 4}), S_OK);
    EXPECT_EQ(Pixel(124, 2), kMaterialRed);   // 2.56 texels further right: texel 125.6
    EXPECT_EQ(Pixel(127, 2), kBlue);  // texel 128.6

    // The description is shared, so the new alpha reaches the material without making it again.
    d->m_fAlphaBase = 0.5f;
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 256, 4}), S_OK);
    EXPECT_NEAR(Channel(Pixel(10, 2), 16), 0x80, 1);  // half the red over black
    // The texture's blue is 0 in the red half, so a half-alpha draw adds none.
    EXPECT_EQ(Channel(Pixel(10, 2), 0), 0);
}

TEST_F(MaterialTest, MaskShowsTheTopWhereTheMaskIsClearAndTheBottomWhereRubbed) {
    PutPlainPng("top.png", 4, 4, kMaterialRed);
    PutPlainPng("bottom.png", 4, 4, kBlue);
    std::vector<uint32_t> mask(16);
    for (int i = 0; i < 16; ++i)
        mask[i] = (i % 4) < 2 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    PutPng("mask.png", mask, 4, 4);
    auto d = Desc<CGMaskExpMaterial>();
    d->m_pTexTop.Assign(u"top.png");
    d->m_pTexBtm.Assign(u"bottom.png");
    d->m_pTexMask.Assign(u"mask.png");
    auto m = Make(d);
    auto* mask_m = static_cast<CQXRMaskMaterial*>(m.Get());
    EXPECT_FALSE(mask_m->UsesFallbackTechnique());
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    // With corners moved half a pixel forward, pixel 1 shows texel column 0, where the mask is
    // clear, and pixel 4 shows column 3, where it is full.
    EXPECT_EQ(Pixel(1, 2), kMaterialRed);
    EXPECT_EQ(Pixel(4, 2), kBlue);
    m->SetForcedColor(CGColor{0.5f, 1, 1, 1});
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), S_OK);
    // The forced colour scales the top texture: red 255 x 0.5 is about 0x80.
    EXPECT_TRUE(Near(Pixel(1, 2), 0xFF800000u));
}

TEST_F(MaterialTest, AMissingMaskFileGivesAClearAlphaMaskOfTheBottomSize) {
    PutPlainPng("top.png", 8, 4, kMaterialRed);
    PutPlainPng("bottom.png", 8, 4, kBlue);
    auto d = Desc<CGMaskExpMaterial>();
    d->m_pTexTop.Assign(u"top.png");
    d->m_pTexBtm.Assign(u"bottom.png");
    d->m_pTexMask.Assign(u"absent.png");
    auto m = Make(d);
    // The mask texture is adopted because GetMaskTexture hands back a reference, as with
    // GetExpMaterial.
    auto mask = Adopt(static_cast<CQXRMaskMaterial*>(m.Get())->GetMaskTexture());
    ASSERT_TRUE(mask);
    CQXRTextureDesc desc;
    ASSERT_EQ(mask->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8);
    EXPECT_EQ(desc.Pool, 0);
    EXPECT_EQ(desc.Width, 8);
    EXPECT_EQ(desc.Height, 4);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(Texel(mask->GetD3DTexture(), x, y) >> 24, 0u);
    EXPECT_EQ(m->GetTextureWidth(0), 8);  // the bottom texture's
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 8, 4}), S_OK);
    EXPECT_EQ(Pixel(4, 2), kMaterialRed);
}

TEST_F(MaterialTest, MaskFallbackFlagFollowsTheCurrentTechnique) {
    struct Case {
        const char* techniques;
        bool fallback;
    } cases[] = {
        {"technique RenderScene_norm\npass P0\n", false},
        {"technique RenderScene_norm invalid\npass P0\ntechnique RenderScene_top\npass P0\n", true},
        {"technique RenderScene_top\npass P0\ntechnique RenderScene_norm\npass P0\n", true},
        {"technique RenderScene_norm invalid\npass P0\n", true},  // chosen as technique 0, does not validate
    };
    for (const Case& c : cases) {
        // Each case writes a different file under the same name, so the cached effect must go
        // first.
        m_r->GetFxManager()->ReleaseUnused();  // the effect cache forgets the last file
        PutText("two_tex_mask_blend.fxo", std::string("qxfx 1\nprogram qx_material_mask\nparam matrix g_mtrxWVP\n") +
                                              c.techniques);
        auto m = Make(Desc<CGMaskExpMaterial>());
        // Only a file whose sole technique is a valid RenderScene_norm clears the flag;
        // RenderScene_top first sets it even when a valid RenderScene_norm follows.
        EXPECT_EQ(static_cast<CQXRMaskMaterial*>(m.Get())->UsesFallbackTechnique(), c.fallback) << c.techniques;
    }
}

TEST_F(MaterialTest, ElectricGlowsAlongTheMiddleOfTheStrip) {
    PutPlainPng("noise.png", 16, 16, 0xFF808080u);  // noise 0: the bolt runs straight
    auto d = Desc<CGElectricExpMaterial>();
    d->m_pTexNoise.Assign(u"noise.png");
    auto m = Make(d);
    // Green only, so the bolt shows in the green channel and red must stay 0.
    m->SetForcedColor(CGColor{0.0f, 1.0f, 0.0f, 1.0f});
    m_r->Update(3.0f);
    EXPECT_FLOAT_EQ(FloatAfterBegin(m.Get(), "fTime_0_X"), 3.0f);
    // 2.5 is the glow strength a new description passes to the effect.
    EXPECT_FLOAT_EQ(FloatAfterBegin(m.Get(), "fGlowStrength"), 2.5f);
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 16, 64}), S_OK);
    // Pixel 32 is the middle row of the 64-high strip, where the straight bolt runs.
    EXPECT_EQ(Channel(Pixel(8, 32), 8), 255);  // on the bolt
    // Row 1 is near the top edge, far from the bolt, so only the dim ambient glow reaches it.
    const int edge = Channel(Pixel(8, 1), 8);  // only the ambient glow
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 40);
    EXPECT_EQ(Channel(Pixel(8, 32), 16), 0);
}

TEST_F(MaterialTest, SpotLightRadiusAndLightUnderTheMouse) {
    auto d = Desc<CGSpotLightExpMaterial>();
    d->m_vColorDark = CGColor{0, 0, 1, 1};
    d->m_vColorLight = CGColor{1, 1, 0, 1};
    auto m = Make(d);
    const D3DVECTOR4 radius = VectorAfterBegin(m.Get(), "g_vRadiusParams");
    // A 64-pixel radius on the 1024 x 768 screen is 64 / 1024 = 0.0625 across and 64 / 768 =
    // 0.083333 down.
    EXPECT_FLOAT_EQ(radius.x, 0.0625f);
    EXPECT_NEAR(radius.y, 0.083333f, 1e-6);
    EXPECT_EQ(radius.z, 0.0f);
    // (512, 384) is the screen centre, which the effect receives as 0.5, 0.5.
    m_r->OnMouseMove(512, 384);
    const D3DVECTOR4 mouse = VectorAfterBegin(m.Get(), "g_vMouseCoordsXY_NDC");
    EXPECT_EQ((std::vector<float>{mouse.x, mouse.y, mouse.z, mouse.w}), (std::vector<float>{0.5f, 0.5f, 0, 1}));
    ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 1024, 768}), S_OK);
    EXPECT_EQ(Pixel(512, 384), 0xFFFFFF00u);  // light under the mouse
    EXPECT_EQ(Pixel(100, 100), kBlue);        // the plane beyond the radius
    // 544 is 32 pixels from the mouse, half the radius, where yellow and blue mix to about 0x80 in
    // each channel.
    EXPECT_TRUE(Near(Pixel(544, 384), 0xFF808080u, 3));  // half way out: 32 of 64 pixels
    // The forced colour scales both colours.
    m->SetForcedColor(CGColor{0.5f, 0.5f, 0.5f, 1});
    // The light colour's red, 1, scaled by the forced 0.5.
    EXPECT_FLOAT_EQ(VectorAfterBegin(m.Get(), "g_vColorLight").x, 0.5f);
}

TEST_F(MaterialTest, SpotLightIsRoundAndEndsAtItsRadiusOnEverySide) {
    auto d = Desc<CGSpotLightExpMaterial>();
    d->m_vColorDark = CGColor{0, 0, 1, 1};
    d->m_vColorLight = CGColor{1, 1, 0, 1};
    auto m = Make(d);
    // A radius of 64 pixels either way; the second place is half off the screen.
    for (const auto& [mx, my] : {std::pair{512, 384}, std::pair{20, 740}}) {
        // (20, 740) lies near the bottom-left corner, so several of the points checked fall off
        // the screen and are skipped.
        SCOPED_TRACE(testing::Message() << "mouse at " << mx << ", " << my);
        m_r->OnMouseMove(mx, my);
        ASSERT_EQ(Draw(m.Get(), CGRect{0, 0, 1024, 768}), S_OK);
        const double kDiagonal = 0.70710678;
        for (const auto& [ux, uy] : {std::pair{1.0, 0.0}, std::pair{-1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0},
                                     std::pair{kDiagonal, kDiagonal}, std::pair{-kDiagonal, kDiagonal},
                                     std::pair{kDiagonal, -kDiagonal}, std::pair{-kDiagonal, -kDiagonal}}) {
            // 61 pixels lies just inside the 64-pixel radius and 67 just beyond it, in each of
            // eight directions.
            for (const auto& [distance, lit] : {std::pair{61.0, true}, std::pair{67.0, false}}) {
                const int x = mx + static_cast<int>(std::lround(ux * distance));
                const int y = my + static_cast<int>(std::lround(uy * distance));
                if (x < 0 || y < 0 || x >= 1024 || y >= 768)
                    continue;
                if (lit)
                    EXPECT_NE(Pixel(x, y), kBlue) << x << ", " << y << " inside the radius";
                else
                    EXPECT_EQ(Pixel(x, y), kBlue) << x << ", " << y << " beyond the radius";
            }
        }
        EXPECT_EQ(Pixel(mx, my), 0xFFFFFF00u);
        // The far side of the screen from the mouse is beyond the light.
        EXPECT_EQ(Pixel(mx < 512 ? 1000 : 10, my), kBlue);
    }
}

TEST_F(MaterialTest, DrawMaterialRectRefusesWithoutMaterialOrPassAndMovesCornersForward) {
    // A null material is refused before anything is drawn.
    EXPECT_EQ(m_r->DrawMaterialRect(nullptr, CGRect{0, 0, 4, 4}, kMaterialWhite, CGRect{0, 0, 1, 1}), E_FAIL);
    // No effect file: the material draws nothing.
    m_r->GetFxManager()->ReleaseUnused();
    // The cache is released first so the removed file is not found there instead.
    std::filesystem::remove(m_dir / "data/one_tex_common.fxo");
    auto m = Make(Desc<CGSimpleExpMaterial>());
    EXPECT_EQ(static_cast<CQXRFXMaterial*>(m.Get())->GetEffect(), nullptr);
    EXPECT_EQ(m->Begin(), 0u);
    // With no effect there is no technique to select.
    EXPECT_FALSE(static_cast<CQXRFXMaterial*>(m.Get())->SelectTechnique());
    EXPECT_EQ(Draw(m.Get(), CGRect{0, 0, 4, 4}), E_FAIL);

    PutText("one_tex_common.fxo", BuildEffectFileText(*FindEffectFile(u"one_tex_common.fxo")));
    // RecreateResources looks for the effect file again, so the draw below now succeeds.
    m->RecreateResources();  // tries the file again
    ASSERT_EQ(Draw(m.Get(), CGRect{10.7f, 20.2f, 30.9f, 40.0f}), S_OK);
    CQXRDynamicVB* vb = m_r->GetSharedVB();
    CVertexCT1 v[4];
    // The first four vertices of the shared buffer are the quad just drawn; Release pairs with
    // GetSharedVB.
    std::memcpy(v, vb->GetBuffer()->Data(), sizeof v);
    vb->Release();
    // Each corner keeps its whole-pixel part plus a half: 10.7 gives 10.5, 30.9 gives 30.5 and
    // 40.0 gives 40.5; the order is bottom-left, top-left, bottom-right, top-right with u and v
    // from 0 to 1.
    const float expected[4][4] = {{10.5f, 40.5f, 0, 1}, {10.5f, 20.5f, 0, 0}, {30.5f, 40.5f, 1, 1}, {30.5f, 20.5f, 1, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((std::vector<float>{v[i].x, v[i].y, v[i].u, v[i].v}),
                  (std::vector<float>{expected[i][0], expected[i][1], expected[i][2], expected[i][3]}));
}

TEST_F(MaterialTest, DrawsOfOneFrameKeepTheirOwnParametersOnTheRasterThreads) {
    // With four raster threads, the three draws of one scene must each show the shade set just
    // before it, not the last one set.
    m_r->GetDevice()->SetRasterThreads(4);
    auto d = Desc<CGSpotLightExpMaterial>();
    d->m_vColorDark = CGColor{1, 1, 1, 1};
    auto m = Make(d);
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    const float shades[] = {1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        m->SetForcedColor(CGColor{shades[i], shades[i], shades[i], 1});
        // Bands start at y 100, 300 and 500, 150 high, so rows 150, 350 and 550 each lie inside
        // one band.
        const float y = 100.0f + 200.0f * static_cast<float>(i);
        EXPECT_EQ(m_r->DrawMaterialRect(m.Get(), CGRect{0, y, 1024, y + 150}, kMaterialWhite, CGRect{0, 0, 1, 1}), S_OK);
    }
    m_r->EndScene();
    EXPECT_EQ(Pixel(500, 150), kMaterialWhite);
    // White plane colour scaled by 0.5 gives about 0x80 and by 0.25 about 0x40.
    EXPECT_TRUE(Near(Pixel(500, 350), 0xFF808080u));
    EXPECT_TRUE(Near(Pixel(500, 550), 0xFF404040u));
}

// ---- resources, pools, duplicates, write-back ----

TEST_F(MaterialTest, PoolOneKeepsTexturesAcrossAPureReleaseAndPoolZeroDoesNot) {
    PutPlainPng("grey.png", 4, 4, 0xFF808080u);
    auto d = Desc<CGSimpleExpMaterial>();
    d->m_pTexDiffuse.Assign(u"grey.png");
    auto managed = Make(d);
    auto* pureSimple = new CQXRSimpleMaterial;
    auto pure = Adopt<CQXRMaterial>(pureSimple);
    // The same description, but pool 0.
    ASSERT_TRUE(pureSimple->Init(m_r, d.Get(), 0, true));
    auto* sm = static_cast<CQXRSimpleMaterial*>(managed.Get());
    auto* sp = static_cast<CQXRSimpleMaterial*>(pure.Get());
    ASSERT_NE(sm->PeekDiffuseTexture(), nullptr);
    ASSERT_NE(sp->PeekDiffuseTexture(), nullptr);

    for (CQXRMaterial* m : {managed.Get(), pure.Get()})
        m->OnReleaseResources(nEDXRT_Pure);
    EXPECT_NE(sm->PeekDiffuseTexture(), nullptr);
    EXPECT_EQ(sp->PeekDiffuseTexture(), nullptr);
    EXPECT_EQ(sm->GetEffect(), nullptr);
    EXPECT_EQ(sp->GetEffect(), nullptr);
    EXPECT_EQ(sm->Begin(), 0u);

    // Event 16 is not the default pool's.
    pure->OnCreateResources(nEDXRT_Managed);
    // A managed-pool create does not bring back the pool-0 texture.
    EXPECT_EQ(sp->PeekDiffuseTexture(), nullptr);
    for (CQXRMaterial* m : {managed.Get(), pure.Get()})
        m->OnCreateResources(nEDXRT_Pure);
    EXPECT_NE(sp->PeekDiffuseTexture(), nullptr);
    EXPECT_NE(sm->GetEffect(), nullptr);
    EXPECT_GT(sm->Begin(), 0u);
    sm->End();
    // A managed release drops the pool-1 texture and keeps the effect, which only the pure event
    // releases.
    managed->OnReleaseResources(nEDXRT_Managed);
    EXPECT_EQ(sm->PeekDiffuseTexture(), nullptr);
    EXPECT_NE(sm->GetEffect(), nullptr);  // effects belong to the default pool's event
}

TEST_F(MaterialTest, ForcedColourIsWrittenBackOnlyByTheKindsThatOwnIt) {
    auto simple = Desc<CGSimpleExpMaterial>();
    simple->m_blDrawFiltered = false;
    auto m = Make(simple);
    // The simple kind writes the forced alpha into the colour of its record.
    m->SetForcedAlpha(0.5f);
    // kind 1, version 3, two empty names, not filtered, colour with alpha 0.5
    const std::string golden =
        LeRecord().I32(1).I32(3).Str(u"").Str(u"").U8(0).Color(1, 1, 1, 0.5f).bytes;
    EXPECT_EQ(WrittenBy(m.Get()), golden);

    auto particle = Desc<CGParticleExpMaterial>();
    auto p = Make(particle);
    p->SetForcedAlpha(0.5f);
    const std::string written = WrittenBy(p.Get());
    ASSERT_GE(written.size(), 16u);
    // The last 16 bytes are the four colour floats, still 1, 1, 1, 1: the particle kind writes its
    // description's colour, not the forced alpha.
    EXPECT_EQ(written.substr(written.size() - 16), LeRecord().Color(1, 1, 1, 1).bytes);

    // A write that fails is reported at every cut.
    for (size_t budget = 0; budget < golden.size(); budget += 5) {
        // Budgets of 0, 5, 10 and so on, each below the golden size, stop the write somewhere in
        // each part of the record.
        qxplat::FileFaults faults;
        faults.writeBudget = static_cast<int64_t>(budget);
        qxplat::SetFileFaults(faults);
        CGFile cut;
        EXPECT_TRUE(cut.Create(qxtest::Wide(m_dir / "cut.bin").c_str()));
        EXPECT_FALSE(WriteExpMaterialTo(m.Get(), cut)) << budget;
        qxplat::ClearFileFaults();
    }
    CGFile closed;
    EXPECT_FALSE(WriteExpMaterialTo(m.Get(), closed));
    // After Clear there is no description to write, so even an open file gets nothing.
    m->Clear();
    CGFile out;
    ASSERT_TRUE(out.Create(qxtest::Wide(m_dir / "none.bin").c_str()));
    EXPECT_FALSE(WriteExpMaterialTo(m.Get(), out));  // no description
}

TEST_F(MaterialTest, EveryKindWritesItsDescriptionRecordWithOrWithoutTheForcedColour) {
    const CGColor forced{0.25f, 0.5f, 0.75f, 0.5f};
    struct Case {
        int kind;
        bool takesForcedColour;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, false}, {6, false}};
    for (const Case& c : cases) {
        auto d = Adopt(CreateExpMaterial(c.kind));
        auto m = Make(d);
        // The forced colour holds four different channel values, so finding its bytes in the
        // record cannot be a chance match with a default colour.
        m->SetForcedColor(forced);
        const std::string written = WrittenBy(m.Get());
        // The record is the description's own (its golden bytes are held by the description tests).
        EXPECT_EQ(written, qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*d, *f); })) << c.kind;
        // The forced colour is in the record exactly when the kind writes it back.
        const std::string bytes = LeRecord().Color(forced.r, forced.g, forced.b, forced.a).bytes;
        EXPECT_EQ(written.find(bytes) != std::string::npos, c.takesForcedColour) << c.kind;
    }
}

TEST_F(MaterialTest, ADuplicateSharesTheDescriptionAndStartsFromItsColour) {
    PutPlainPng("a.png", 4, 4, kMaterialRed);
    PutPlainPng("b.png", 8, 8, kBlue);
    auto d = Desc<CGSimpleExpMaterial>();
    d->m_pTexDiffuse.Assign(u"a.png");
    d->m_vColor = CGColor{1, 1, 1, 0.25f};
    auto first = Make(d);
    first->SetForcedAlpha(0.75f);
    // Duplicate adds a reference to the same description: d, first and copy make 3.
    auto copy = Adopt(first->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetMaterialType(), EQXM_QXRSimpleMaterial);
    // The copy takes alpha 0.25 from the description's colour, not 0.75 from first's forced alpha.
    EXPECT_EQ(copy->GetForcedAlpha(), 0.25f);
    EXPECT_EQ(d->GetRefCount(), 3);

    CEditParamValue file;
    file.SetString(u"b.png");  // a plain string is taken as a file name
    // The copy changes the shared description's file name, so both materials now refer to b.png.
    ASSERT_TRUE(copy->SetParamValue(u"m_pTexDiffuse", file));
    EXPECT_EQ(std::u16string(d->m_pTexDiffuse.c_str()), u"b.png");
    EXPECT_EQ(copy->GetTextureWidth(0), 8);   // loaded at once
    EXPECT_EQ(first->GetTextureWidth(0), 4);  // until it creates its resources again
    // A managed create keeps the texture already loaded; only RecreateResources loads b.png for
    // first.
    first->OnCreateResources(nEDXRT_Managed);
    EXPECT_EQ(first->GetTextureWidth(0), 4);  // a loaded texture stays
    first->RecreateResources();
    EXPECT_EQ(first->GetTextureWidth(0), 8);
}

// ---- editor tables ----

TEST_F(MaterialTest, EditorTablesListEachKindsParametersInOrder) {
    struct Case {
        int kind;
        std::vector<std::u16string> names;
    } cases[] = {
        {1,
         {u"Material properties", u"m_nClassID", u"m_pTexDiffuse", u"m_pTexDiffuse_mask", u"m_vColor",
          u"m_pMaterial->m_blDrawFiltered", u"__Material properties"}},
        {3,
         {u"Material properties", u"m_nClassID", u"m_pTexTop", u"m_pTexTop_mask", u"m_pTexMask", u"m_pTexBtm",
          u"m_pTexBtm_mask", u"m_vColor", u"__Material properties"}},
        {4,
         {u"Material properties", u"m_nClassID", u"m_vColor", u"m_fGlowStrength", u"m_fHeight", u"m_fGlowFallOff",
          u"m_fSpeed", u"m_fSampleDist", u"m_fAmbientGlow", u"m_fAmbientGlowHeightScale", u"m_fVertNoise",
          u"m_pTexNoise", u"__Material properties"}},
        {5,
         {u"Material properties", u"m_nClassID", u"m_vColorDark", u"m_vColorLight", u"m_fRadius",
          u"__Material properties"}},
    };
    for (const Case& c : cases) {
        auto m = Make(Adopt(CreateExpMaterial(c.kind)));
        // Each table opens with the group name and closes with the same name after "__".
        ASSERT_EQ(m->GetParamCount(), static_cast<int>(c.names.size())) << c.kind;
        for (int i = 0; i < m->GetParamCount(); ++i)
            EXPECT_EQ(std::u16string(m->GetParamName(i)), c.names[static_cast<size_t>(i)]);
    }
    auto particle = Make(Desc<CGParticleExpMaterial>());
    auto wave = Make(Desc<CGWaveExpMaterial>());
    // The wave table repeats the particle table's 18 entries, then adds its own group, 18 to 26.
    EXPECT_EQ(particle->GetParamCount(), 18);
    ASSERT_EQ(wave->GetParamCount(), 27);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(std::u16string(wave->GetParamName(i)), particle->GetParamName(i));
    EXPECT_EQ(std::u16string(wave->GetParamName(18)), u"Wave Material properties");
    EXPECT_EQ(std::u16string(wave->GetParamName(26)), u"__Wave Material properties");

    struct Typed {
        CQXRMaterial* m;
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } typed[] = {
        {particle.Get(), u"g_dwTexFilter", nEPT_Enum, u"Tex Filter"},
        {particle.Get(), u"g_dwZWriteEnable", nEPT_Bool, u"Z-Write Enable"},
        {particle.Get(), u"g_dwColorOp", nEPT_Enum, u"Color Op."},
        {wave.Get(), u"m_vWaveSize", nEPT_Vector2, u"Wave Size"},
        {wave.Get(), u"m_fSinAlphaArg1", nEPT_Float, u"Sin Alpha Arg"},
        {wave.Get(), u"__Wave Material properties", nEPT_GroupEnd, u"__Wave Material properties"},
        {particle.Get(), u"Material properties", nEPT_GroupBegin, u"Material properties"},
        {particle.Get(), u"m_nClassID", nEPT_String, u"Class ID"},
    };
    for (const Typed& t : typed) {
        // For group markers the caption is the name itself.
        EXPECT_EQ(t.m->GetParamType(t.name), t.type);
        EXPECT_EQ(std::u16string(t.m->GetParamCaption(t.name)), t.caption);
    }
    // Enum names and values are parallel arrays of GetEnumCount entries; the values need not rise
    // with the index, as 1 then 0 shows.
    ASSERT_EQ(particle->GetEnumCount(u"g_dwColorArg1"), 3);
    EXPECT_EQ(std::u16string(particle->GetEnumNames(u"g_dwColorArg1")[0]), u"D3DTA_CURRENT");
    EXPECT_EQ(particle->GetEnumValues(u"g_dwColorArg1")[0], 1);
    EXPECT_EQ(particle->GetEnumValues(u"g_dwColorArg1")[1], 0);
    EXPECT_EQ(particle->GetEnumCount(u"g_dwAlphaOp"), 11);
    EXPECT_EQ(particle->GetEnumValues(u"g_dwAlphaBlendDst")[5], 6);
}

TEST_F(MaterialTest, EditorValuesComeFromTheMaterialAndItsDescription) {
    auto simple = Make(Desc<CGSimpleExpMaterial>());
    CEditParamValue v;
    ASSERT_TRUE(simple->GetParamValue(u"m_pTexDiffuse", v));
    // Texture parameters are edited as file names.
    EXPECT_EQ(v.m_nType, nEPT_FileName);
    EXPECT_EQ(kEditFilterImageAll.nBytes, 156);
    CEditParamValue cls;
    ASSERT_TRUE(simple->GetParamValue(u"m_nClassID", cls));
    EXPECT_EQ(std::u16string(cls.m_strValue.c_str()), u"EQXM_QXRSimpleMaterial");
    CEditParamValue id;
    id.SetString(u"x");
    // The class ID can be read but not set.
    EXPECT_FALSE(simple->SetParamValue(u"m_nClassID", id));
    // The simple material has no radius parameter.
    EXPECT_FALSE(simple->GetParamValue(u"m_fRadius", v));

    auto particle = Make(Desc<CGParticleExpMaterial>());
    ASSERT_TRUE(particle->GetParamValue(u"m_nClassID", cls));
    // The particle kind answers its class ID without the EQXM_ prefix the simple kind uses.
    EXPECT_EQ(std::u16string(cls.m_strValue.c_str()), u"QXRParticleMaterial");
    CEditParamValue state;
    state.SetInt(1);
    ASSERT_TRUE(particle->SetParamValue(u"g_dwAlphaBlendDst", state));
    state.SetBool(false);
    ASSERT_TRUE(particle->SetParamValue(u"g_dwZEnable", state));
    state.SetFloat(1);
    // g_dwAlphaBlendDst takes an int, so a float is refused and the 1 set above stays.
    EXPECT_FALSE(particle->SetParamValue(u"g_dwAlphaBlendDst", state));  // wrong type
    auto pd = Adopt(particle->GetExpMaterial());
    EXPECT_EQ(static_cast<CGParticleExpMaterial*>(pd.Get())->g_dwAlphaBlendDst, 1);
    EXPECT_EQ(static_cast<CGParticleExpMaterial*>(pd.Get())->g_dwZEnable, 0);
    CEditParamValue zv;
    ASSERT_TRUE(particle->GetParamValue(u"g_dwZEnable", zv));
    // Z-enable is edited as a bool and stored as 0 or 1 in the description.
    EXPECT_EQ(zv.m_nType, nEPT_Bool);
    ASSERT_TRUE(particle->GetParamValue(u"g_dwAlphaBlendDst", zv));
    EXPECT_EQ(zv.m_nType, nEPT_Int);

    // m_vColor sets the forced colour and the description's colour.
    auto mask = Make(Desc<CGMaskExpMaterial>());
    CEditParamValue color;
    color.SetColor(CGColor{0.1f, 0.2f, 0.3f, 0.4f});
    ASSERT_TRUE(mask->SetParamValue(u"m_vColor", color));
    // One set reaches both the forced colour and the description's colour.
    EXPECT_EQ(mask->GetForcedColor().b, 0.3f);
    EXPECT_EQ(static_cast<CQXRMaskMaterial*>(mask.Get())->GetDescription()->m_vColor.a, 0.4f);

    // The spot light's plane colour is its forced colour as well.
    auto spot = Make(Desc<CGSpotLightExpMaterial>());
    ASSERT_TRUE(spot->SetParamValue(u"m_vColorDark", color));
    EXPECT_EQ(spot->GetForcedColor().g, 0.2f);
    EXPECT_EQ(static_cast<CQXRSpotLightMaterial*>(spot.Get())->GetDescription()->m_vColorDark.r, 0.1f);

    // Without a description the electric and spot-light materials answer nothing.
    auto electric = Make(Desc<CGElectricExpMaterial>());
    for (CQXRMaterial* m : {electric.Get(), spot.Get()}) {
        // Clear drops the description, after which these two kinds answer no parameter, the class
        // ID included.
        m->Clear();
        EXPECT_FALSE(m->GetParamValue(u"m_nClassID", v));
        EXPECT_FALSE(m->GetParamValue(u"m_fRadius", v));
        EXPECT_FALSE(m->GetParamValue(u"m_fHeight", v));
    }
    // A simple material given a file name without a description makes one.
    simple->Clear();
    CEditParamValue keep;
    keep.SetFloat(7);
    // Without a description the read answers true but leaves the value as it was.
    EXPECT_TRUE(simple->GetParamValue(u"m_pTexDiffuse", keep));
    EXPECT_EQ(keep.m_fValue, 7.0f);  // unchanged
    CEditParamValue file;
    file.SetFileName(u"x.png", nullptr, 0);
    // Setting a file name makes a new simple description to hold it.
    EXPECT_TRUE(simple->SetParamValue(u"m_pTexDiffuse", file));
    auto made = Adopt(simple->GetExpMaterial());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetKind(), nEMK_Simple);
}

} // namespace
} // namespace rendertest
