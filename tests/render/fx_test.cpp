// The compiled-effect cache (exact names, the .csh fallback, error text,
// device events) and the screen fade.

#include "texture_fixture.h"

#include "render/fx_manager.h"
#include "render/post_effect.h"

namespace rendertest {
namespace {

using namespace qxplat;

// The effect text every test writes: a header, a program line, a matrix and a texture parameter,
// and one technique with one pass. The broken-effect test keeps the header but names a program
// that does not exist.
constexpr const char* kEffectText =
    "qxfx 1\n"
    "program fixed_textured\n"
    "param matrix g_mtrxWVP\n"
    "param texture g_texDiffuse\n"
    "technique RenderScene\n"
    "pass P0\n";

class FxTest : public TextureTest {
protected:
    // The host makes the effect folder current: here the data folder.
    void SetUp() override {
        TextureTest::SetUp();
        // Written before Start so that every test finds one_tex_common.fxo in the data folder.
        PutText("one_tex_common.fxo", kEffectText);
    }
    CFxManager* Cache() const { return m_r->GetFxManager(); }
};

TEST_F(FxTest, OneEffectPerExactName) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    // A second file whose name differs only in letter case, so that the upper-case request below
    // has a file of its own to load.
    PutText("ONE_TEX_COMMON.fxo", kEffectText);
    GfxEffect* a = m_r->LoadEffect(u"one_tex_common.fxo");
    GfxEffect* b = m_r->LoadEffect(u"one_tex_common.fxo");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Two loads handed out two references. The third belongs to the cache, since after all three
    // are released, ReleaseUnused still finds entries to drop.
    EXPECT_EQ(a->RefCount(), 3u);
    EXPECT_TRUE(Logged("host SetEffectFolder 1"));
    // Letter case matters: another entry and another effect.
    GfxEffect* c = m_r->LoadEffect(u"ONE_TEX_COMMON.fxo");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(Cache()->GetCount(), 2);
    for (GfxEffect* e : {a, b, c})
        e->Release();
    // ReleaseUnused drops the entries no caller still holds. After the three releases both entries
    // qualify, so the count goes from 2 to 0.
    Cache()->ReleaseUnused();
    EXPECT_EQ(Cache()->GetCount(), 0);
}

TEST_F(FxTest, AMissingCompiledEffectIsReadUnderItsCshName) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutText("font.csh", kEffectText);
    // font.fxo was never written, so this load succeeds only by reading font.csh.
    GfxEffect* e = m_r->LoadEffect(u"font.fxo");
    ASSERT_NE(e, nullptr);
    e->Release();
    EXPECT_EQ(m_r->LoadEffect(u"absent.fxo"), nullptr);
    EXPECT_TRUE(Logged("CFxManager::GetMaterialFx() ->> FAILED: [absent.fxo]"));
    // A null name yields null and must not crash.
    EXPECT_EQ(m_r->LoadEffect(nullptr), nullptr);
}

TEST_F(FxTest, ABrokenEffectLogsItsErrorTextAndTheFailure) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    PutText("broken.fxo", "qxfx 1\nprogram no_such_program\n");
    EXPECT_EQ(m_r->LoadEffect(u"broken.fxo"), nullptr);
    // Of the two lines with this prefix, one carries an hr value and the other the effect's error
    // text. A further line reports the hr on its own. The failed effect is not cached.
    EXPECT_EQ(LinesStartingWith("CFxManager::GetMaterialFx() ->> failed: "), 2);
    EXPECT_EQ(LinesStartingWith("CFxManager::GetMaterialFx() ->> failed: hr = "), 1);
    EXPECT_EQ(LinesStartingWith("CFxManager::GetMaterialFx() ->> hr = "), 1);
    EXPECT_EQ(Cache()->GetCount(), 0);
}

TEST_F(FxTest, APureReleaseEmptiesTheCacheAndTheNextRequestLoadsAgain) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    GfxEffect* first = m_r->LoadEffect(u"one_tex_common.fxo");
    ASSERT_NE(first, nullptr);
    // The holder lets go in its own release step, before the cache's.
    first->Release();
    ASSERT_EQ(Cache()->GetCount(), 1);
    // A managed release leaves the cache untouched. Only the pure release below empties it.
    Cache()->OnReleaseResources(nEDXRT_Managed);
    EXPECT_EQ(Cache()->GetCount(), 1);

    GfxEffect* held = m_r->LoadEffect(u"one_tex_common.fxo");
    m_r->OnReleaseResources(nEDXRT_Pure);
    EXPECT_EQ(Cache()->GetCount(), 0);
    // The cache dropped its reference and marked the effect lost. The caller's one reference
    // remains, so the object stays alive but unusable.
    EXPECT_TRUE(held->IsLost());
    EXPECT_EQ(held->RefCount(), 1u);
    GfxEffect* next = m_r->LoadEffect(u"one_tex_common.fxo");
    ASSERT_NE(next, nullptr);
    // With the old entry gone, the same name builds a new effect object.
    EXPECT_NE(next, held);
    EXPECT_EQ(Cache()->GetCount(), 1);
    held->Release();
    next->Release();
}

TEST_F(FxTest, EffectsStillCachedHearOfTheReset) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    GfxEffect* e = m_r->LoadEffect(u"one_tex_common.fxo");
    ASSERT_NE(e, nullptr);
    e->OnLostDevice();
    Cache()->OnCreateResources(nEDXRT_Managed);
    EXPECT_TRUE(e->IsLost());
    // Only the pure create step brings back effects that are still cached. The managed step leaves
    // them lost.
    Cache()->OnCreateResources(nEDXRT_Pure);
    EXPECT_FALSE(e->IsLost());
    e->Release();
}

TEST_F(FxTest, NothingLoadsWithoutADevice) {
    // A renderer that was never started has no device, so nothing loads and nothing enters the
    // cache.
    CQXRenderer renderer;
    EXPECT_EQ(renderer.LoadEffect(u"one_tex_common.fxo"), nullptr);
    EXPECT_EQ(renderer.GetFxManager()->GetCount(), 0);
}

// ---- The screen fade ----

TEST(FadePostEffect, StartsBlackAndIdleAndRunsItsStates) {
    CQXRFadePostEffect fade;
    // A new fade is idle (state 0), fades from its colour, runs at speed 1 and has alpha 0.
    EXPECT_EQ(fade.GetState(), 0u);
    EXPECT_TRUE(fade.IsFromColor());
    EXPECT_EQ(fade.GetSpeed(), 1.0f);
    EXPECT_EQ(fade.GetColor().a, 0.0f);
    EXPECT_TRUE(fade.PreRender());
    EXPECT_FALSE(fade.PostRender());  // no renderer

    fade.StartFade(true);
    EXPECT_EQ(fade.GetColor().a, 1.0f);
    // At speed 1, eight steps of 0.1 keep the fade running with alpha above 0, and the ninth step
    // finishes it at alpha 0.
    for (int step = 1; step <= 8; ++step) {
        fade.Update(0.1f);
        EXPECT_EQ(fade.GetState(), kQXRFadeRunning) << step;
    }
    EXPECT_GT(fade.GetColor().a, 0.0f);
    fade.Update(0.1f);
    EXPECT_EQ(fade.GetState(), kQXRFadeFinished);
    EXPECT_EQ(fade.GetColor().a, 0.0f);
    // One update after Finished returns the fade to Idle, and later updates keep it there.
    fade.Update(0.1f);
    EXPECT_EQ(fade.GetState(), kQXRFadeIdle);
    fade.Update(0.1f);
    EXPECT_EQ(fade.GetState(), kQXRFadeIdle);

    fade.StartFade(false);
    EXPECT_FALSE(fade.IsFromColor());
    EXPECT_EQ(fade.GetColor().a, 0.0f);
    // Fading toward the colour starts at alpha 0. A single step of 1.0 finishes at full alpha, and
    // the colour stays black.
    fade.Update(1.0f);
    EXPECT_EQ(fade.GetState(), kQXRFadeFinished);
    EXPECT_EQ(fade.GetColor().a, 1.0f);
    EXPECT_EQ(fade.GetColor().r + fade.GetColor().g + fade.GetColor().b, 0.0f);
}

TEST_F(FxTest, TheFadeDrawsBlackWithItsAlphaOverTheFrame) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    auto* fade = new CQXRFadePostEffect;
    fade->SetRenderer(m_r);
    // SetRenderer took a reference on the renderer. Releasing the fade at the end returns the
    // count to 1.
    EXPECT_EQ(m_r->GetRefCount(), 2);
    fade->StartFade(false);
    fade->Update(0.25f);  // half way to black
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    m_r->FillScreen(0xFFFFFFFFu);
    EXPECT_TRUE(fade->PostRender());
    m_r->EndScene();
    GfxSurface* back = nullptr;
    ASSERT_EQ(m_r->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    // The centre of the 1024 x 768 back buffer. White under black at about half alpha gives a red
    // channel near 255 × 0.5 = 127.5, hence 127 with a tolerance of 2.
    const uint32_t c = back->Image().ReadArgb(512, 384);
    back->Release();
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 127, 2);
    fade->Release();
    EXPECT_EQ(m_r->GetRefCount(), 1);
}

} // namespace
} // namespace rendertest
