// Sprite animations with drawable geometries: drawing the current frame
// (frame and layer placement, visibility, the tint set right before each
// layer), hit tests, bounds, device events and filtering, the placed list
// drawing each animation at its place, and the animation as a mouse cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "effects/sprite_anim.h"
#include "effects/sprite_anim_list.h"
#include "render/cursor.h"
#include "render/exp_geometry_r.h"
#include "render/renderer_fixture.h"
#include "support/current_folder.h"
#include "support/recording_material.h"

namespace {

using namespace QX20;
using qxtest::RecordingMaterial;

// Records, at every draw, the world translation and the forced tint; and
// whether filtering was asked for.
class TintRecorder : public RecordingMaterial {
public:
    // One draw as seen by the material: the world translation and the colour forced on it at
    // Begin.
    struct Draw {
        float x, y;
        CGColor tint;
    };
    TintRecorder(CQXRenderer* r, Log* log, std::vector<Draw>* draws) : RecordingMaterial(r, log), m_pDraws(draws) {}
    UINT Begin() override
    {
        // The matrix is read while drawing, so its row-3 translation is the sum of the layer,
        // frame and world placements.
        const CGMatrix& w = m_pRenderer->GetWorldMatrix();
        m_pDraws->push_back({w.m[3][0], w.m[3][1], GetForcedColor()});
        return RecordingMaterial::Begin();
    }
    // Only notes the request, so the test can check that the animation's SetDrawFiltered reaches
    // each material.
    void SetDrawFiltered(bool on) override { filtered = on; }
    bool filtered = false;

private:
    // Not owned: points at the fixture's m_draws.
    std::vector<Draw>* m_pDraws;
};

class SpriteAnimDrawTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // A 1920x1080 device is needed for the presented frame that Pixel reads.
        ASSERT_NE(Start(1920, 1080), nullptr);
    }

    // A square of side `size` at (x, y) in vertex colour argb, drawn by a recorder.
    CRefPtr<CGExpSimpleGeometryR> Square(const char16_t* id, float x, float y, float size, uint32_t argb)
    {
        auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
        const CVertexCT1 a{x, y, 0, argb, 0, 0}, b{x + size, y, 0, argb, 1, 0}, c{x + size, y + size, 0, argb, 1, 1},
            d{x, y + size, 0, argb, 0, 1};
        // The triangles a-b-c and a-c-d cover the square. Texture coordinates run 0..1 across the
        // corners.
        faces->AddFace(CGExpFace{{a, b, c}});
        faces->AddFace(CGExpFace{{a, c, d}});
        auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
        group->Init(faces.Get(), m_r, false);
        auto* material = new TintRecorder(m_r, &m_log, &m_draws);
        m_materials.push_back(material);
        group->SetMaterial(material);
        // The local reference is dropped once the group holds the material.
        material->Release();
        auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
        g->SetID(id);
        g->SetFaceGroupR(group.Get());
        return g;
    }

    // visible defaults to 1; a 0 hides the layer from drawing and from hit tests.
    static CRefPtr<CGSpriteAnimFrameLayer> Layer(CGExpSimpleGeometryR* g, CGVector3 pos, float alpha, uint32_t argb,
                                                 int visible = 1)
    {
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(g);
        layer->m_vPos = pos;
        layer->m_fAlpha = alpha;
        layer->m_dwColor = argb;
        layer->m_nVisible = visible;
        return layer;
    }

    // Frame 0 at (100, 50): red (0..10) moved by (10, 0) at alpha 0.8, blue
    // (20..40) hidden, red again moved by (0, 20) in half-transparent white.
    // Frame 1 shows blue alone.
    CRefPtr<CGSpriteAnimation> Animation()
    {
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        anim->AddGeometry(Square(u"red", 0, 0, 10, 0xFFFF0000u).Get());
        anim->AddGeometry(Square(u"blue", 20, 20, 20, 0xFF0000FFu).Get());
        auto f0 = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        f0->m_fDelay = 1.0f;
        f0->m_vPos = {100, 50, 0};
        f0->AddLayer(Layer(anim->FindGeometry(u"red"), {10, 0, 0}, 0.8f, 0xFFFF0000u).Get());
        f0->AddLayer(Layer(anim->FindGeometry(u"blue"), {0, 0, 0}, 1.0f, 0xFFFFFFFFu, 0).Get());
        f0->AddLayer(Layer(anim->FindGeometry(u"red"), {0, 20, 0}, 1.0f, 0x80FFFFFFu).Get());
        anim->AddFrame(f0.Get());
        auto f1 = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        f1->m_fDelay = 1.0f;
        f1->AddLayer(Layer(anim->FindGeometry(u"blue"), {0, 0, 0}, 1.0f, 0xFFFFFFFFu).Get());
        anim->AddFrame(f1.Get());
        anim->Restart();
        return anim;
    }

    uint32_t Pixel(int x, int y)
    {
        int w = 0, h = 0;
        const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
        // The pixel index is row-major. Masking off the alpha byte lets colours be compared as
        // 0xRRGGBB.
        return frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x00FFFFFFu;
    }

    template <class F>
    void Frame(const CGMatrix& world, F&& draw)
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        // The world transform is set before draw, so every recorded translation includes it.
        m_r->SetWorldTransform(world);
        draw();
        ASSERT_EQ(m_r->EndScene(), S_OK);
        ASSERT_EQ(m_r->Present(false), S_OK);
    }

    static CGMatrix Translation(float x, float y)
    {
        CGMatrix m;
        m.SetTranslation(x, y, 0);
        return m;
    }

    RecordingMaterial::Log m_log;
    std::vector<TintRecorder::Draw> m_draws;
    std::vector<TintRecorder*> m_materials;  // held by the geometries
};

TEST_F(SpriteAnimDrawTest, CurrentFrameDrawsItsVisibleLayersPlacedAndTinted)
{
    auto anim = Animation();
    anim->SetAlpha(0.5f);
    bool drawn = false;
    Frame(Translation(5, 7), [&] { drawn = anim->Draw(m_r); });
    ASSERT_TRUE(drawn);
    ASSERT_EQ(m_draws.size(), 2u) << "the hidden layer is not drawn";
    // Layer, then frame, then world.
    EXPECT_EQ(m_draws[0].x, 115.0f);
    // First red layer: x is 10 + 100 + 5 = 115, and y is 0 + 50 + 7 = 57.
    EXPECT_EQ(m_draws[0].y, 57.0f);
    EXPECT_FLOAT_EQ(m_draws[0].tint.a, 0.4f) << "the layer's alpha times the animation's";
    EXPECT_EQ(m_draws[0].tint.r, 1.0f);
    EXPECT_EQ(m_draws[0].tint.g, 0.0f);
    // Second red layer: x is 0 + 100 + 5 = 105, and y is 20 + 50 + 7 = 77. Its tint alpha is the
    // layer's 1.0 times the animation's 0.5, without the colour's own alpha byte.
    EXPECT_EQ(m_draws[1].x, 105.0f);
    EXPECT_EQ(m_draws[1].y, 77.0f);
    EXPECT_FLOAT_EQ(m_draws[1].tint.a, 0.5f);
    EXPECT_EQ(m_draws[1].tint.g, 1.0f) << "the same geometry with the second layer's colour";
    EXPECT_EQ(m_r->GetWorldMatrix().m[3][0], 5.0f) << "the world transform is restored";
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
    // Red spans 115..125 × 57..67, and the second red 105..115 × 77..87. Blue would have covered
    // 125..145 × 77..97, so (135, 87) stays clear.
    EXPECT_EQ(Pixel(118, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(108, 80), 0xFF0000u);
    EXPECT_EQ(Pixel(135, 87), 0u) << "nothing blue";

    // The next frame shows blue alone.
    anim->Update(1.0f, nullptr, nullptr);
    // An update of 1.0 s uses up frame 0's delay, and frame 1 has no offset. Under an identity
    // world, blue lies on 20..40, which contains (30, 30).
    m_draws.clear();
    Frame(Translation(0, 0), [&] { anim->Draw(m_r); });
    ASSERT_EQ(m_draws.size(), 1u);
    EXPECT_EQ(Pixel(30, 30), 0x0000FFu);

    // Not drawable after a release, again after a creation; both reach the materials.
    anim->OnReleaseResources(m_r, nEDXRT_Pure);
    // Each of the two square geometries has one material, so release and create each log two
    // entries.
    EXPECT_FALSE(anim->IsDrawable());
    EXPECT_FALSE(anim->Draw(m_r));
    EXPECT_EQ(m_log.Count("Release 17"), 2);
    anim->OnCreateResources(m_r, nEDXRT_Pure);
    EXPECT_TRUE(anim->IsDrawable());
    EXPECT_EQ(m_log.Count("Create 17"), 2);
    // Drawing needs a renderer, so a null one fails even when the animation is drawable.
    EXPECT_FALSE(anim->Draw(nullptr));
    auto empty = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    EXPECT_FALSE(empty->Draw(m_r)) << "no current frame";

    anim->SetDrawFiltered(true);
    // Filtering reaches the material of every geometry, drawn or not.
    for (TintRecorder* m : m_materials)
        EXPECT_TRUE(m->filtered);
}

TEST_F(SpriteAnimDrawTest, HitTestsTryVisibleLayersOfTheCurrentFrame)
{
    auto anim = Animation();
    const CGMatrix at = Translation(100, 0);
    float depth = -1.0f;
    // Red's geometry spans 0..10, so under a translation of 100 it covers (105, 5). The hit is
    // expected there without frame 0's or the layer's offsets.
    EXPECT_TRUE(anim->HitTest(105, 5, &depth, at)) << "red under the given matrix";
    EXPECT_EQ(depth, 0.0f);
    EXPECT_FALSE(anim->HitTest(130, 30, nullptr, at)) << "blue is hidden in this frame";
    // Nothing lies at (5, 5) once the matrix has moved everything by 100.
    EXPECT_FALSE(anim->HitTest(5, 5, nullptr, at));
    anim->Update(1.0f, nullptr, nullptr);
    // In frame 1, blue at 120..140 is hit and red is no longer tried.
    EXPECT_TRUE(anim->HitTest(130, 30, nullptr, at));
    EXPECT_FALSE(anim->HitTest(105, 5, nullptr, at));
}

TEST_F(SpriteAnimDrawTest, BoundsUniteEveryLayersGeometryWhateverItsPlacement)
{
    auto anim = Animation();
    CGRect r;
    // The union covers red 0..10 and blue 20..40, including the hidden layer's geometry, with no
    // frame or layer offsets.
    ASSERT_TRUE(anim->GetBoundingRect(r));
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, 0.0f);
    EXPECT_EQ(r.right, 40.0f);
    EXPECT_EQ(r.bottom, 40.0f);
    // Translation (100, 10) moves the union: left becomes 0 + 100, and bottom becomes 40 + 10 =
    // 50.
    ASSERT_TRUE(anim->GetBoundingRectTransformed(r, Translation(100, 10)));
    EXPECT_EQ(r.left, 100.0f);
    EXPECT_EQ(r.bottom, 50.0f);
    ASSERT_TRUE(anim->GetFrameBoundingRect(1, r));
    EXPECT_EQ(r.left, 20.0f);
    EXPECT_EQ(r.right, 40.0f);
    // Frame 1 holds only blue, so its top is 20 + 2 = 22 under the translation.
    ASSERT_TRUE(anim->GetFrameBoundingRectTransformed(1, r, Translation(1, 2)));
    EXPECT_EQ(r.top, 22.0f);
    // Index 2 is past the two frames.
    EXPECT_FALSE(anim->GetFrameBoundingRect(2, r));
    auto bare = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
    frame->AddLayer(CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer).Get());
    bare->AddFrame(frame.Get());
    EXPECT_FALSE(bare->GetBoundingRect(r)) << "no layer has a geometry";
}

TEST_F(SpriteAnimDrawTest, PlacedListDrawsEachAnimationAtItsPlace)
{
    CGSpriteAnimInstanceArray list;
    auto a = Animation();
    auto b = Animation();
    // Each entry stores its own place, which is added on top of the world transform.
    ASSERT_TRUE(list.Add(a.Get(), {200, 0, 0}, 1));
    ASSERT_TRUE(list.Add(b.Get(), {0, 300, 0}, 1));
    Frame(Translation(1, 1), [&] { list.Draw(m_r); });
    // Each animation draws two visible layers, in list order: draws 0 and 1 come from a, 2 and 3
    // from b.
    ASSERT_EQ(m_draws.size(), 4u);
    // x is 10 + 100 + 200 + 1 = 311, and y is 0 + 50 + 0 + 1 = 51.
    EXPECT_EQ(m_draws[0].x, 311.0f);
    EXPECT_EQ(m_draws[0].y, 51.0f);
    // For b, x is 10 + 100 + 0 + 1 = 111, and y is 0 + 50 + 300 + 1 = 351.
    EXPECT_EQ(m_draws[2].x, 111.0f);
    EXPECT_EQ(m_draws[2].y, 351.0f);
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
    // Release and create on the list reach every animation in it.
    list.OnReleaseResources(m_r, nEDXRT_Pure);
    EXPECT_FALSE(a->IsDrawable());
    EXPECT_FALSE(b->IsDrawable());
    list.OnCreateResources(m_r, nEDXRT_Pure);
    EXPECT_TRUE(b->IsDrawable());
}

TEST_F(SpriteAnimDrawTest, InstalledLoaderMakesSpriteAnimationsCursors)
{
    auto anim = Animation();
    // Cursor files are named by data: relative to the current folder.
    qxtest::InFolder inDir(m_dir.Path());
    ASSERT_TRUE(inDir.Ok());
    const std::u16string path = u"cursor.sat";
    {
        // The inner scope ends the file object before the loader reads the path.
        CGFile f;
        ASSERT_TRUE(f.Create(path.c_str()));
        ASSERT_TRUE(WriteRecord(*anim, f));
    }
    // Clearing first means the check that follows can only see the loader that
    // InstallCursorAnimationLoader put in place.
    SetCursorAnimationLoader(nullptr);
    InstallCursorAnimationLoader();
    ASSERT_NE(GetCursorAnimationLoader(), nullptr);
    IQXRCursorAnimation* cursor = GetCursorAnimationLoader()(m_r, path.c_str());
    ASSERT_NE(cursor, nullptr);
    // The cursor is the animation itself, so GetCounted gives the same object as the cast.
    auto* loaded = static_cast<CGSpriteAnimation*>(cursor);
    EXPECT_EQ(cursor->GetCounted(), static_cast<CRefCounter*>(loaded));
    EXPECT_EQ(loaded->GetFrameCount(), 2);
    CGRect r;
    ASSERT_TRUE(cursor->GetBoundingRect(r));
    EXPECT_EQ(r.right, 40.0f);
    // 1.5 s passes frame 0's 1 s delay and lands in frame 1.
    cursor->AdvanceCursor(1.5f);
    EXPECT_EQ(loaded->GetCurrentFrame(), 1);
    EXPECT_EQ(GetCursorAnimationLoader()(m_r, u"missing.sat"), nullptr);
    // The loader is removed so later tests start without one.
    SetCursorAnimationLoader(nullptr);
    // The reference the loader handed back is given up through the counted object.
    cursor->GetCounted()->Release();
}

} // namespace
