// Drawing a movie into a rectangle on the software device: the device
// viewport, the camera stretched onto the rectangle, viewport space, and the
// renderer's projection stack.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "level/text_resources.h"
#include "movie_fixture.h"
#include "objects/sample_renderer.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "support/mono_font.h"

using namespace movietest;

namespace {

// A square of half side `half` around its origin with the sample floor picture
// (0x806040 inside a darker rim).
CRefPtr<CGExpSimpleGeometryR> Square(CQXRenderer* renderer, float half)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"square");
    CGMatrix identity;
    identity.SetIdentity();
    g->SetMatrix(identity);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y, float u, float w) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = w;
        return p;
    };
    group->AddFace({{v(-half, -half, 0, 0), v(half, -half, 1, 0), v(half, half, 1, 1)}});
    group->AddFace({{v(-half, -half, 0, 0), v(half, half, 1, 1), v(-half, half, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(u"showcase_floor.png");
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), renderer, true));
}

// Records the device viewport and the projection depth it is drawn with.
class ProbeLayer : public CGMovieLayer {
public:
    ProbeLayer() : CGMovieLayer(nMLK_Simple) {}
    int GetClassID() const override { return 0; }
    ProbeLayer* Clone() const override { return nullptr; }
    bool DrawInRect(CQXRenderer* renderer, const CGRect&) override
    {
        seen = renderer->GetViewport();
        depth = renderer->GetProjectionDepth();
        return true;
    }
    CQXRViewport seen;
    int depth = -1;
};

constexpr uint32_t kFloor = 0x806040u;
constexpr uint32_t kWhite = 0xFFFFFFu;

// Text resources that hand out the monospaced test font under its name.
class MonoTextResources : public CGTextResources {
public:
    explicit MonoTextResources(CQXRenderer* renderer) : m_font(qxtest::MakeMonoFont(renderer)) {}
    CGImgFontR* GetFont(const char16_t* name) override
    {
        return name && std::u16string(name) == u"mono" ? m_font.Get() : nullptr;
    }
    CRefPtr<CGImgFontR> m_font;
};

// The bounding box of some pixels, inclusive; empty while right < left.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

class MovieDrawing : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        objtest::SampleRendererTest::SetUp();
        ASSERT_NE(StartOnSampleData(), nullptr);
        m_r->SetDataFolder();
        m_movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
        m_movie->SetRenderer(m_r);
        m_chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        m_movie->AddChunk(m_chunk.Get());
    }
    void TearDown() override
    {
        m_chunk.Reset();
        m_movie.Reset();
        objtest::SampleRendererTest::TearDown();
    }

    CRefPtr<CGSimpleMovieLayer> AddSquare(float half, bool viewportSpace)
    {
        auto layer = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
        layer->SetGeometry(Square(m_r, half).Get());
        layer->m_blViewportSpace = viewportSpace;
        m_chunk->AddChild(layer.Get());
        return layer;
    }

    // One frame of the movie drawn into rect.
    void Frame(const CGRect& rect)
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        EXPECT_TRUE(m_movie->DrawInRect(m_r, rect));
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }
    uint32_t Rgb(int x, int y) const { return BackPixel(x, y) & 0x00FFFFFFu; }
    // Where the back buffer holds pixels of the colour, read in one pass.
    Box PixelsOf(uint32_t rgb) const
    {
        Box box;
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return box;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if ((back->Image().ReadArgb(static_cast<unsigned>(x), static_cast<unsigned>(y)) & 0x00FFFFFFu) == rgb) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        back->Release();
        return box;
    }

    CRefPtr<CGMovie> m_movie;
    CRefPtr<CGMovieChunk> m_chunk;
};

} // namespace

TEST_F(MovieDrawing, DrawingIntoARectangleSetsAndRestoresTheDeviceViewport)
{
    auto probe = CRefPtr<ProbeLayer>::Adopt(new ProbeLayer);
    m_chunk->AddChild(probe.Get());
    m_movie->SelectChunk(0);
    const CQXRViewport before = m_r->GetViewport();
    ASSERT_EQ(before.width, 1024);
    ASSERT_EQ(before.height, 768);
    const CGMatrix projection = m_r->GetViewProjMatrix();
    Frame(CGRect{0, 0, 512, 384});
    EXPECT_EQ(probe->seen.x, 0);
    EXPECT_EQ(probe->seen.y, 0);
    EXPECT_EQ(probe->seen.width, 512);
    EXPECT_EQ(probe->seen.height, 384);
    EXPECT_EQ(probe->depth, 1);
    const CQXRViewport after = m_r->GetViewport();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(m_r->GetProjectionDepth(), 0);
    EXPECT_TRUE(m_r->GetViewProjMatrix() == projection);
    Frame(CGRect{256, 192, 768, 576});
    EXPECT_EQ(probe->seen.x, 256);
    EXPECT_EQ(probe->seen.y, 192);
    EXPECT_EQ(probe->seen.width, 512);
}

TEST_F(MovieDrawing, TheCameraSquareIsStretchedOntoAWiderRectangle)
{
    // Width 800, aspect 1: the camera shows -400..400 in both axes, and a
    // square of 200 becomes 256 wide and 192 tall on the 4:3 screen.
    AddSquare(100.0f, false);
    m_movie->SelectChunk(0);
    Frame(CGRect{0, 0, 1024, 768});
    EXPECT_EQ(Rgb(512, 384), kFloor);
    struct Place {
        int x, y;
        bool inside;
    } places[] = {
        {410, 384, true}, {372, 384, false}, {614, 384, true}, {652, 384, false},
        {512, 310, true}, {512, 276, false}, {512, 458, true}, {512, 492, false},
    };
    for (const Place& p : places)
        EXPECT_EQ(Rgb(p.x, p.y) == kFloor, p.inside) << p.x << ", " << p.y;
}

TEST_F(MovieDrawing, AViewportSpaceLayerStaysPutAsTheCameraMoves)
{
    // 100 virtual-screen units from the target's centre, whatever the camera does.
    CRefPtr<CGSimpleMovieLayer> fixed = AddSquare(20.0f, true);
    fixed->m_vPos.Set(100, 0, 0);
    CRefPtr<CGSimpleMovieLayer> scene = AddSquare(20.0f, false);
    m_movie->SelectChunk(0);
    const float centres[] = {0.0f, 200.0f};
    for (float cx : centres) {
        m_chunk->PeekViewport()->m_vCenterPoint.Set(cx, 0, 0);
        Frame(CGRect{0, 0, 1024, 768});
        EXPECT_EQ(Rgb(612, 384), kFloor) << "camera at " << cx;
        // The scene square moves left by 200 x 1024 / 800 pixels.
        const int sceneX = static_cast<int>(512 - cx * 1024.0f / 800.0f);
        EXPECT_EQ(Rgb(sceneX, 384), kFloor) << "camera at " << cx;
    }
    EXPECT_NE(Rgb(512, 384), kFloor);
}

TEST_F(MovieDrawing, ViewportSpaceTextStaysPutAsTheCameraMovesAndWorldSpaceTextDoesNot)
{
    auto fonts = CRefPtr<MonoTextResources>::Adopt(new MonoTextResources(m_r));
    m_movie->SetTextResources(fonts.Get());
    auto text = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
    text->SetID(u"caption");
    text->m_strFontName.Assign(u"mono");
    text->m_rcTextArea.Set(-100, -20, 100, 20);
    text->m_dwFontTextParams = 0x1 | 0x2;  // centred both ways on the text area
    text->m_arrStrIDList.Add(u"HI");
    text->m_vPos.Set(100, -100, 0);
    m_chunk->AddChild(text.Get());
    m_movie->SelectChunk(0);  // looks the font up and lays the text out
    ASSERT_EQ(text->PeekFont(), fonts->m_font.Get());

    struct Case {
        bool viewportSpace;
        int shiftX;          // of the text's pixels when the camera moves 200 units right
        int width, height;   // of the two glyphs' pixels
    };
    // Viewport space: virtual-screen units from the rectangle's centre, drawn
    // 1:1 on the 1024 x 768 target. World space: through the 800-unit camera,
    // which stretches x by 1024 / 800 and y by 768 / 800.
    for (const Case& c : {Case{true, 0, 18, 16}, Case{false, -256, 23, 15}}) {
        SCOPED_TRACE(c.viewportSpace);
        text->m_blViewportSpace = c.viewportSpace;
        m_chunk->PeekViewport()->m_vCenterPoint.Set(0, 0, 0);
        Frame(CGRect{0, 0, 1024, 768});
        const Box before = PixelsOf(kWhite);
        ASSERT_FALSE(before.Empty());
        EXPECT_NEAR(before.Width(), c.width, 1) << before;
        EXPECT_NEAR(before.Height(), c.height, 1) << before;
        m_chunk->PeekViewport()->m_vCenterPoint.Set(200, 0, 0);
        Frame(CGRect{0, 0, 1024, 768});
        const Box after = PixelsOf(kWhite);
        if (c.viewportSpace) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NEAR(after.left, before.left + c.shiftX, 1) << after;
            EXPECT_NEAR(after.right, before.right + c.shiftX, 1) << after;
            EXPECT_EQ(after.top, before.top);
            EXPECT_EQ(after.bottom, before.bottom);
        }
    }
}

TEST_F(MovieDrawing, TheProjectionStackRestoresWhatWasPushed)
{
    const CGMatrix original = m_r->GetViewProjMatrix();
    m_r->PopProjectionMatrix();  // nothing to pop
    EXPECT_TRUE(m_r->GetViewProjMatrix() == original);
    m_r->PushProjectionMatrix();
    CGMatrix other;
    other.SetScaling(2, 3, 4);
    m_r->SetViewProjTransform(other);
    m_r->PushProjectionMatrix();
    m_r->PushTransform();
    m_r->SetViewProjTransform(original);
    EXPECT_EQ(m_r->GetProjectionDepth(), 2);
    m_r->PopTransform();
    m_r->PopProjectionMatrix();
    EXPECT_TRUE(m_r->GetViewProjMatrix() == other);
    EXPECT_TRUE(m_r->GetCombinedMatrix() == m_r->GetWorldMatrix() * other);
    m_r->PopProjectionMatrix();
    EXPECT_TRUE(m_r->GetViewProjMatrix() == original);
    EXPECT_EQ(m_r->GetProjectionDepth(), 0);
}

TEST_F(MovieDrawing, TheSampleMoviePlaysAndDrawsItsPictures)
{
    CRefPtr<CGMovie> movie =
        CRefPtr<CGMovie>::Adopt(LoadMovieFile(u"sample_movie.vs", m_r, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(movie);
    movie->Play();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(movie->Update(0.25f), 1);
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(movie->DrawInRect(m_r, CGRect{0, 0, 1024, 768}));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // The floor fills the middle; the apple in its container has slid a
    // quarter of its way (one second of four, the skipped frames aside).
    EXPECT_EQ(Rgb(400, 300), kFloor);
    EXPECT_EQ(Rgb(608, 384), 0xD02020u);
    EXPECT_EQ(Rgb(20, 20), 0u);
    int status = 1;
    for (int i = 0; i < 40 && status == 1; ++i)
        status = movie->Update(0.25f);
    EXPECT_EQ(status, 0);
}
