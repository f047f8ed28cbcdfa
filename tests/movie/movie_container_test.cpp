// Container and parallax layers: the group's transform and alpha, the tree
// operations, bounds, clones and where the camera stands across the parallax.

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
