// Container and parallax layers: the group's transform and alpha, the tree
// operations, bounds, clones and where the camera stands across the parallax;
// what a clone of every layer kind takes from its source.

#include <gtest/gtest.h>

#include "movie_fixture.h"

using namespace movietest;

namespace {

// A text layer stands in for a picture: its bounds are its text area, untransformed.
CRefPtr<CGTextMovieLayer> Area(const char16_t* id, float left, float right)
{
    auto layer = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
    layer->SetID(id);
    layer->m_rcTextArea.Set(left, -10, right, 10);
    return layer;
}

struct Chunk {
    Chunk() : chunk(CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk)) {}
    ~Chunk() { chunk->Clear(); }
    CRefPtr<CGMovieChunk> chunk;
};

} // namespace

TEST(MovieContainers, ChildrenTakeTheGroupsAlphaLinksAndNames)
{
    Chunk c;
    auto box = CRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer);
    box->SetID(u"box");
    box->m_fAlpha = 0.5f;
    c.chunk->AddChild(box.Get());
    auto star = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    star->SetID(u"star");
    star->m_fAlpha = 0.5f;
    EXPECT_FALSE(box->AddChild(nullptr));
    ASSERT_TRUE(box->AddChild(star.Get()));
    EXPECT_EQ(star->PeekChunk(), c.chunk.Get());
    EXPECT_EQ(star->PeekParentLayer(), box.Get());
    EXPECT_FLOAT_EQ(star->GetAlpha(), 0.25f);
    EXPECT_EQ(Text(star->GetControlName()), u"box\\star");
    // A clone shares the links and gets its own ID.
    CRefPtr<CGMovieLayer> clone = CRefPtr<CGMovieLayer>::Adopt(star->Clone());
    EXPECT_EQ(Text(clone->GetID()), u"star_clone");
    EXPECT_EQ(clone->PeekParentLayer(), box.Get());
    clone->Clear();
    // Removing a child drops its links; an index out of range changes nothing.
    EXPECT_FALSE(box->RemoveChildAt(3));
    EXPECT_TRUE(box->RemoveChild(star.Get()));
    EXPECT_EQ(star->PeekParentLayer(), nullptr);
    EXPECT_EQ(star->PeekChunk(), nullptr);
    EXPECT_EQ(Text(star->GetControlName()), u"star");
    CGRect empty;
    EXPECT_FALSE(box->GetBoundingRect(empty));
    EXPECT_EQ(empty, CGRect{});
}

TEST(MovieContainers, BoundsUniteTheChildrenAndAParallaxCloneIsAContainer)
{
    Chunk c;
    auto parallax = CRefPtr<CGParallaxMovieLayer>::Adopt(new CGParallaxMovieLayer);
    parallax->SetID(u"sky");
    c.chunk->AddChild(parallax.Get());
    parallax->AddChild(Area(u"far", -600, 600).Get());
    parallax->AddChild(Area(u"near", -900, 900).Get());
    CGRect bounds;
    ASSERT_TRUE(parallax->GetBoundingRect(bounds));
    EXPECT_EQ(bounds, (CGRect{-900, -10, 900, 10, 0}));
    CRefPtr<CGMovieLayer> clone = CRefPtr<CGMovieLayer>::Adopt(parallax->Clone());
    EXPECT_EQ(clone->GetKind(), nMLK_Container);
    EXPECT_EQ(clone->GetChildCount(), 2);
    clone->Clear();
}

// Every kind's clone: the base fields, "_clone" after the ID, and for the
// drawn kinds and the containers the transform block; a parallax layer's
// clone is a plain container.
TEST(MovieLayerClones, EveryKindCopiesItsBaseAndTransformBlock)
{
    struct Case {
        int kind, cloneKind;
        bool transform;
    } cases[] = {
        {nMLK_Simple, nMLK_Simple, true},       {nMLK_Text, nMLK_Text, true},
        {nMLK_Sound, nMLK_Sound, false},        {nMLK_ParticleSystem, nMLK_ParticleSystem, true},
        {nMLK_Anim, nMLK_Anim, true},           {nMLK_Parallax, nMLK_Container, true},
        {nMLK_Container, nMLK_Container, true}, {nMLK_Video, nMLK_Video, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto layer = CRefPtr<CGMovieLayer>::Adopt(CreateMovieLayer(c.kind));
        ASSERT_TRUE(layer);
        layer->SetID(u"src");
        layer->m_blViewportSpace = true;
        layer->m_vStaticPos = {1, 2, 3};
        auto* moved = dynamic_cast<CGTransformMovieLayer*>(layer.Get());
        ASSERT_EQ(moved != nullptr, c.transform);
        if (moved) {
            moved->m_vPos = {4, 5, 6};
            moved->m_vScale = {2, 3, 4};
            moved->m_fAngleZ = 0.5f;
            moved->m_nVisible = 0;
            moved->m_fAlpha = 0.25f;
        }
        auto clone = CRefPtr<CGMovieLayer>::Adopt(layer->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetKind(), c.cloneKind);
        EXPECT_EQ(Text(clone->GetID()), u"src_clone");
        EXPECT_TRUE(clone->m_blViewportSpace);
        EXPECT_EQ(clone->m_vStaticPos, (CGVector3{1, 2, 3}));
        if (const auto* copy = dynamic_cast<const CGTransformMovieLayer*>(clone.Get())) {
            EXPECT_EQ(copy->m_vPos, (CGVector3{4, 5, 6}));
            EXPECT_EQ(copy->m_vScale, (CGVector3{2, 3, 4}));
            EXPECT_EQ(copy->m_fAngleZ, 0.5f);
            EXPECT_EQ(copy->m_nVisible, 0);
            EXPECT_EQ(copy->m_fAlpha, 0.25f);
        } else {
            EXPECT_FALSE(c.transform);
        }
        clone->Clear();
        layer->Clear();
    }
}

TEST(MovieContainers, TheParallaxRatioFollowsTheCameraAcrossTheFirstChild)
{
    // Child 0 is 1200 wide, the camera 800: it can travel 400.
    struct Case {
        float childWidth, cameraX, ratio;
    } cases[] = {
        {1200, -200, 0.0f},  // the camera's left edge at child 0's left edge
        {1200, -500, 0.0f},  // left of it
        {1200, 0, 0.5f},
        {1200, 200, 1.0f},
        {1200, 900, 1.0f},   // beyond the far end
        {800, 100, 0.0f},    // no wider than the camera: nothing to travel
        {600, 100, 0.0f},
    };
    for (const Case& k : cases) {
        Chunk c;
        auto parallax = CRefPtr<CGParallaxMovieLayer>::Adopt(new CGParallaxMovieLayer);
        c.chunk->AddChild(parallax.Get());
        parallax->AddChild(Area(u"far", -k.childWidth / 2, k.childWidth / 2).Get());
        c.chunk->PeekViewport()->m_vCenterPoint.Set(k.cameraX, 0, 0);
        EXPECT_FLOAT_EQ(parallax->GetParallaxRatio(), k.ratio) << k.childWidth << " at " << k.cameraX;
    }
}
