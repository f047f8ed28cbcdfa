// Effect trees drawn through the renderer: transforms compose down the tree
// from the host's world matrix, pictures go through their material once per
// frame, and hidden or template nodes draw nothing.

#include <gtest/gtest.h>

#include <vector>

#include "effects/effect_anim.h"
#include "effects/sprite_anim.h"
#include "render/renderer_fixture.h"
#include "support/recording_material.h"
#include "tests/effects/tree_fixture.h"

namespace {

using namespace QX20;
using namespace efftest;
using qxtest::RecordingMaterial;

// Each test starts a 1920x1080 renderer. TearDown clears the root before dropping its reference,
// so the tree is taken apart before the renderer test ends.
class EffectDrawTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // An ASSERT here ends the test before its body runs when the renderer cannot start.
        ASSERT_NE(Start(1920, 1080), nullptr);
    }
    void TearDown() override
    {
        if (m_root)
            m_root->Clear();
        m_root.Reset();
        RendererTest::TearDown();
    }

    uint32_t Pixel(int x, int y)
    {
        int w = 0, h = 0;
        const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
        // The presented frame is row-major, so pixel (x, y) sits at y * w + x. The mask keeps only
        // the low 24 bits, so tests compare colours like 0xFFFFFF with the top byte ignored. x and
        // y must lie inside the frame because nothing checks them.
        return frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x00FFFFFFu;
    }

    // One frame: the host's world matrix, then the root's draw.
    void Frame(const CGMatrix& host)
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        // The host matrix goes in before Draw, so the root's transform composes onto it rather
        // than onto whatever the last frame left.
        m_r->SetWorldTransform(host);
        m_root->Draw();
        ASSERT_EQ(m_r->EndScene(), S_OK);
        ASSERT_EQ(m_r->Present(false), S_OK);
    }

    CRefPtr<CGEffectContainer> m_root;
};

TEST_F(EffectDrawTest, APictureIsDrawnWhereTheHostTheContainerAndItsNodePlaceIt)
{
    m_root = New<CGEffectContainer>(u"root");
    m_root->SetDevices(m_r, nullptr);
    m_root->m_vPos = {100.0f, 50.0f, 0.0f};
    m_root->m_vScale = {2.0f, 2.0f, 1.0f};
    auto* pic = Add<CGStaticEffect>(m_root.Get(), u"pic");
    pic->m_vPos = {10.0f, 5.0f, 0.0f};
    pic->AddGeometry(Quad(m_r, 0, 0, 10, 10).Get());
    RecordingMaterial::Log log;
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log));
    // GetFaceGroupR hands back a counted reference, which Adopt takes over and releases at the end
    // of the statement.
    CRefPtr<TVFGR>::Adopt(pic->GetGeometry(0)->GetFaceGroupR())->SetMaterial(material.Get());

    CGMatrix host;
    host.SetTranslation(200.0f, 100.0f, 0.0f);
    Frame(host);
    // Node (10, 5) to (20, 15), scaled by 2 into (20, 10) to (40, 30), moved
    // by the container and then the host: (320, 160) to (340, 180).
    EXPECT_EQ(Pixel(330, 170), 0xFFFFFFu);
    EXPECT_EQ(Pixel(318, 170), 0u);
    EXPECT_EQ(Pixel(330, 182), 0u);
    // One Begin means one material pass for the one frame drawn.
    EXPECT_EQ(log.Count("Begin"), 1);
    EXPECT_EQ(m_root->m_mtrxHost, host);
    // Depth 0 shows that every world matrix pushed during Draw was popped again.
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);

    // Hidden, or a template: nothing reaches the material.
    pic->SetFlags(0);
    Frame(host);
    EXPECT_EQ(Pixel(330, 170), 0u);
    pic->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagTemplate);
    Frame(host);
    EXPECT_EQ(Pixel(330, 170), 0u);
    // After two more frames Begin is still counted once, so neither the hidden node nor the
    // visible template reached the material.
    EXPECT_EQ(log.Count("Begin"), 1);
}

TEST_F(EffectDrawTest, AnAnimationDrawsItsFrameAndTakesItsBoundsAndHitsFromIt)
{
    m_root = New<CGEffectContainer>(u"root");
    m_root->SetDevices(m_r, nullptr);
    auto* walker = Add<CGAnimEffect>(m_root.Get(), u"walker");
    walker->m_vPos = {100.0f, 100.0f, 0.0f};
    auto picture = Quad(m_r, 0, 0, 20, 10);
    RecordingMaterial::Log log;
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log));
    CRefPtr<TVFGR>::Adopt(picture->GetFaceGroupR())->SetMaterial(material.Get());
    auto animation = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    ASSERT_TRUE(animation->AddGeometry(picture.Get()));
    auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
    auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
    layer->SetGeometry(picture.Get());
    frame->AddLayer(layer.Get());
    animation->AddFrame(frame.Get());
    walker->SetAnimation(animation.Get());

    CGMatrix host;
    host.SetIdentity();
    Frame(host);
    // The 20 by 10 quad sits at the node's (100, 100) under an identity host, covering (100, 100)
    // to (120, 110). (110, 105) lies inside it and (125, 105) lies past its right edge.
    EXPECT_EQ(Pixel(110, 105), 0xFFFFFFu);
    EXPECT_EQ(Pixel(125, 105), 0u);

    // The frames' union replaces the default square, in the node's place.
    CGRect bounds;
    ASSERT_TRUE(walker->GetBoundingRect(bounds, false));
    // top is left unchecked; only left, right and bottom are compared.
    EXPECT_FLOAT_EQ(bounds.left, 100.0f);
    EXPECT_FLOAT_EQ(bounds.right, 120.0f);
    EXPECT_FLOAT_EQ(bounds.bottom, 110.0f);
    EXPECT_TRUE(walker->HitTest(110.0f, 105.0f, nullptr));
    EXPECT_FALSE(walker->HitTest(125.0f, 105.0f, nullptr));
}

} // namespace
