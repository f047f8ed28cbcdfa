// Drawable geometry: hit tests, bounds and depth under the geometry's matrix,
// static buffers from 64 faces, chunked drawing through the shared buffer,
// the reveal brush, axis swaps, device events, writing back and the editor table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "exp_test_records.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/face_stream.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/vertex_buffer.h"
#include "renderer_fixture.h"
#include "support/recording_material.h"

using namespace QX20;
using qxtest::LeRecord;
using qxtest::RecordingMaterial;

namespace {

// Fills the matrix row by row, putting value i at row i / 4 and column i % 4. Values 12 to 14
// therefore become the translation, as in kPlaced's (100, 50, 5).
CGMatrix Matrix(std::initializer_list<float> values)
{
    CGMatrix m;
    int i = 0;
    for (float f : values) {
        m.m[i / 4][i % 4] = f;
        ++i;
    }
    return m;
}

// z defaults to 0, so a two-dimensional move leaves depth unchanged.
CGMatrix Translation(float x, float y, float z = 0.0f)
{
    CGMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// All three vertices share depth z and colour argb. The UVs (0,0), (1,0) and (0,1) tell the
// corners apart, so a reordering or swap of vertices shows in the bytes.
CGExpFace Face(float x0, float y0, float x1, float y1, float x2, float y2, float z, uint32_t argb = 0xFFFF0000u)
{
    return {{{x0, y0, z, argb, 0, 0}, {x1, y1, z, argb, 1, 0}, {x2, y2, z, argb, 0, 1}}};
}

// An empty face list leaves the geometry with no face group at all, which the nothing-to-measure
// cases rely on. dynamic sets the dynamic vertex-buffer flag, and with it set no static buffer is
// made, as the buffer test shows.
CRefPtr<CGExpSimpleGeometry> Geometry(const std::vector<CGExpFace>& faces, const CGMatrix& m, bool dynamic = false)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"pic");
    g->SetMatrix(m);
    g->SetDynamicVB(dynamic);
    if (!faces.empty()) {
        auto group = CRefPtr<TVFG>::Adopt(new TVFG);
        for (const CGExpFace& f : faces)
            group->AddFace(f);
        g->SetFaceGroup(group.Get());
    }
    return g;
}

// n small red faces laid out in rows of 50, 20 apart and 18 down.
std::vector<CGExpFace> Grid(int n)
{
    std::vector<CGExpFace> faces;
    for (int i = 0; i < n; ++i) {
        // Face i sits at column i % 50 and row i / 50. Face 1999, for example, is at column 49 and
        // row 39, with its corner at (980, 702), where the chunk test samples.
        const float x = static_cast<float>(i % 50) * 20.0f, y = static_cast<float>(i / 50) * 18.0f;
        faces.push_back(Face(x, y, x + 10, y, x, y + 10, 0.0f));
    }
    return faces;
}

// The geometry record a drawable writes of itself, over one record on the file.
bool AsGeometry(const CGExpSimpleGeometryR& d, CGFile& f)
{
    return qxtest::WriteOn(f, [&](CGRecord& r) { return d.SerializeAsGeometry(r); });
}

// Each test gets a 1920x1080 renderer. Drawable wraps a geometry in a renderable one and builds
// its buffers at once only when build is set.
class DrawableTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);
    }

    CRefPtr<CGExpSimpleGeometryR> Drawable(CGExpSimpleGeometry* g, bool build = false)
    {
        // CreateRenderableGeometry returns a new reference, which Adopt takes over without adding
        // one.
        return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g, m_r, build));
    }

    uint32_t Pixel(int x, int y)
    {
        int w = 0, h = 0;
        // Reads the last presented frame, which is stored row-major with width w.
        const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
        // The mask drops alpha, so the expected values are plain RGB such as 0xFF0000.
        return frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x00FFFFFFu;
    }

    // One frame with the world matrix at identity; draw runs inside the scene.
    template <class F>
    void Frame(F&& draw)
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        CGMatrix id;
        id.SetIdentity();
        // With an identity world matrix, only the drawable's own matrix places its faces on
        // screen.
        m_r->SetWorldTransform(id);
        draw();
        ASSERT_EQ(m_r->EndScene(), S_OK);
        // Present is needed before Pixel can see anything drawn in this frame.
        ASSERT_EQ(m_r->Present(false), S_OK);
    }

    // A temporary folder for the files the writing tests produce and read back.
    qxtest::TempDir m_files;
};

// Scale 2 in x and y, then moved to (100, 50, 5).
const CGMatrix kPlaced = Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 100, 50, 5, 1});

// Face 0 covers (100, 50)-(120, 50)-(100, 70) at depth 6 after kPlaced; face 1
// (100, 50)-(120, 50)-(120, 70) at depth 8 overlaps it.
std::vector<CGExpFace> TwoFaces()
{
    // kPlaced adds 5 to z, so face 0's depth 1 becomes 6 and face 1's depth 3 becomes 8.
    return {Face(0, 0, 10, 0, 0, 10, 1.0f), Face(0, 0, 10, 0, 10, 10, 3.0f)};
}

TEST_F(DrawableTest, HitTestsFollowTheMatrixAndTheEarlierFaceWins)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    auto d = Drawable(g.Get());
    struct Case {
        float x, y;
        bool hit;
        float z;
    } cases[] = {
        {105, 55, true, 6.0f},   // inside both: the earlier face
        {110, 50, true, 6.0f},   // on the top edge of both
        {100, 60, true, 6.0f},   // on the left edge of face 0 only
        {118, 65, true, 8.0f},   // inside face 1 only
        {130, 60, false, 0.0f},  // right of both
        {99, 55, false, 0.0f},   // just left of both
        {5, 5, false, 0.0f},     // where the faces lie before the matrix
    };
    for (const Case& c : cases) {
        float z = -1.0f;
        // z is written only on a hit, so a miss leaves the -1 put there beforehand.
        EXPECT_EQ(d->HitTest(c.x, c.y, &z), c.hit) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(z, c.hit ? c.z : -1.0f) << c.x << ", " << c.y;
        // A null depth pointer is allowed and gives the same answer.
        EXPECT_EQ(d->HitTest(c.x, c.y, nullptr), c.hit);
    }
    // The transformed forms put m after the drawable's own matrix.
    float z = 0.0f;
    // Translation(-100, 0, 1) applied after kPlaced moves face 0 to x 0 to 20 at depth 6 + 1 = 7,
    // so (5, 55) hits with z 7.
    EXPECT_TRUE(d->HitTestTransformed(5, 55, &z, Translation(-100, 0, 1)));
    EXPECT_FLOAT_EQ(z, 7.0f);
    // The same move leaves nothing at x 105, since the faces now end at x 20.
    EXPECT_FALSE(d->HitTestTransformed(105, 55, &z, Translation(-100, 0)));
}

TEST_F(DrawableTest, BoundsAndDepthUnderTheMatrix)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    auto d = Drawable(g.Get());
    CGRect rc;
    ASSERT_TRUE(d->GetBounds(&rc));
    // The depth is the mean of the vertices' own z: (3 x 1 + 3 x 3) / 6.
    EXPECT_EQ(rc, (CGRect{100, 50, 120, 70, 2.0f}));
    // Translation(10, -50) after kPlaced shifts the rectangle to (110, 0)-(130, 20). The depth
    // stays 2 because it averages the untransformed z values.
    ASSERT_TRUE(d->GetBoundsTransformed(&rc, Translation(10, -50)));
    EXPECT_EQ(rc, (CGRect{110, 0, 130, 20, 2.0f}));
    // The smallest transformed z: face 0's 1 + 5 = 6.
    EXPECT_FLOAT_EQ(d->GetMinZ(), 6.0f);
    // An extra z move of -10 gives 6 - 10 = -4.
    EXPECT_FLOAT_EQ(d->GetMinZTransformed(Translation(0, 0, -10)), -4.0f);
    EXPECT_FALSE(d->GetBounds(nullptr));

    // No group at all: nothing to measure.
    auto bare = Geometry({}, kPlaced);
    auto e = Drawable(bare.Get());
    CGRect untouched{1, 2, 3, 4, 5};
    // A failed GetBounds leaves the caller's rectangle as it was.
    EXPECT_FALSE(e->GetBounds(&untouched));
    EXPECT_EQ(untouched, (CGRect{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(e->GetMinZ(), kExpGeometryNoDepth);
    EXPECT_FALSE(e->HitTest(100, 50, nullptr));

    // Bounds overlap is tested with the drawable's own rectangles.
    auto other = Geometry(TwoFaces(), Translation(115, 65));
    auto o = Drawable(other.Get());
    EXPECT_TRUE(d->IntersectsObject(o.Get()));
    // Moving the other one 100 further right puts it at x 215 to 225, clear of d.
    EXPECT_FALSE(d->IntersectsObjectTransformed(Translation(0, 0), o.Get(), Translation(100, 0)));
    EXPECT_FALSE(d->IntersectsObject(nullptr));
}

TEST_F(DrawableTest, WithoutRendererOrSimpleGeometryThereIsNothingToDraw)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    // With a null renderer, an object is still returned, but it holds no face group and no depth.
    auto empty = CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), nullptr, true));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->Draw(m_r));
    EXPECT_FALSE(empty->HitTest(105, 55, nullptr));
    EXPECT_FLOAT_EQ(empty->GetMinZ(), kExpGeometryNoDepth);
    EXPECT_EQ(empty->GetFaceGroupR(), nullptr);
    EXPECT_EQ(CreateRenderableGeometry(nullptr, m_r, true), nullptr);
    // While empty is still alive, g's count stays at 1, so neither the renderer-less renderable
    // nor the null-geometry call keeps a reference to g.
    EXPECT_EQ(g->GetRefCount(), 1);
}

TEST_F(DrawableTest, GroupsOf64FacesAndMoreGetTheirOwnBuffer)
{
    struct Case {
        int faces;
        bool dynamic;
        bool buffer;
    } cases[] = {{63, false, false}, {64, false, true}, {64, true, false}, {200, false, true}};
    for (const Case& c : cases) {
        auto g = Geometry(Grid(c.faces), Translation(0, 0), c.dynamic);
        auto d = Drawable(g.Get(), true);
        // GetFaceGroupR hands back a reference, which is adopted so each call is paired with one
        // release.
        auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->GetStaticVB() != nullptr, c.buffer) << c.faces << (c.dynamic ? " dynamic" : "");
        if (c.buffer) {
            EXPECT_EQ(group->GetStaticFaceCount(), c.faces);
            // Each face takes 72 bytes (three vertices of six 4-byte fields), so 64 faces need at
            // least 4608 bytes.
            EXPECT_GE(group->GetStaticVB()->GetCapacity(), c.faces * 72);
            // Pool 0 is the default pool, which the device-reset test below depends on.
            EXPECT_EQ(group->GetPool(), 0);
        }
    }
    // Without the build flag no buffer is made until the owner asks for it.
    auto g = Geometry(Grid(64), Translation(0, 0));
    auto d = Drawable(g.Get(), false);
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    EXPECT_EQ(group->GetStaticVB(), nullptr);
    // RecreateBuffers builds the missing buffer for a group that qualifies.
    EXPECT_TRUE(d->RecreateBuffers(m_r));
    EXPECT_NE(group->GetStaticVB(), nullptr);
}

TEST_F(DrawableTest, ManyDynamicFacesAreDrawnInChunksEachThroughTheMaterial)
{
    // 2000 dynamic faces never get a static buffer, so Draw streams them through the shared
    // buffer.
    auto g = Geometry(Grid(2000), Translation(0, 0), true);
    auto d = Drawable(g.Get(), true);
    RecordingMaterial::Log log;
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log));
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    group->SetMaterial(material.Get());
    Frame([&] { EXPECT_TRUE(d->Draw(m_r)); });
    // 1820 faces fill the shared buffer; the other 180 make a second chunk.
    const std::vector<std::string> chunk = {"Begin", "BeginPass 0", "EndPass", "End"};
    std::vector<std::string> twice = chunk;
    twice.insert(twice.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(log.calls, twice);
    // Face 0 covers x 0 to 10 and y 0 to 10.
    EXPECT_EQ(Pixel(2, 2), 0xFF0000u);                   // face 0
    // Face 1999's corner is at (980, 702), and 2 pixels in lies inside it.
    EXPECT_EQ(Pixel(49 * 20 + 2, 39 * 18 + 2), 0xFF0000u);  // face 1999
    // x 15 falls in the gap between face 0 (ending at 10) and face 1 (starting at 20).
    EXPECT_EQ(Pixel(15, 2), 0u);                           // between faces
    // Draw leaves the world stack as deep as it found it.
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
}

TEST_F(DrawableTest, AStaticBufferIsDrawnOncePerPassAndTheWireframeNeedsNoMaterial)
{
    auto g = Geometry(Grid(100), Translation(0, 0));
    auto d = Drawable(g.Get(), true);
    RecordingMaterial::Log log;
    // The material reports two passes, and the static buffer is drawn once within each of them.
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log, 2));
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    group->SetMaterial(material.Get());
    // The wireframe overlay causes no material calls, as the log below shows.
    d->SetForceDrawWireframe(true);
    Frame([&] { EXPECT_TRUE(d->Draw(m_r)); });
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Begin", "BeginPass 0", "EndPass", "BeginPass 1", "EndPass", "End"}));
    // Face 3 spans x 60 to 70, and it is still filled red under the wireframe.
    EXPECT_EQ(Pixel(63, 3), 0xFF0000u);  // face 3, drawn filled
    DWORD fill = 0;
    m_r->GetDevice()->GetRenderState(qxplat::D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(qxplat::D3DFILL_SOLID));  // restored after the wireframe

    // A group without a material draws nothing but its highlight.
    group->SetMaterial(nullptr);
    log.calls.clear();
    // A highlight draws without any material and succeeds, while the group's own Draw without one
    // returns false.
    Frame([&] { EXPECT_TRUE(d->DrawHighlight(m_r, 0xFF00FF00u)); });
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(group->Draw(m_r));
}

TEST_F(DrawableTest, TheBrushCountsOnlyTheAlphaItChanges)
{
    // Vertex 0 lies under the brush's centre; vertices 1 and 2 on its rim (weight 0).
    struct Case {
        const char* what;
        bool raise;
        uint32_t alphaByte;
        float radius, amount;
        float total;
        uint32_t alphaAfter;
    } cases[] = {
        {"raise at full alpha", true, 255, 10, 0.5f, 0.0f, 255},
        {"raise past 1 is capped", true, 128, 10, 0.75f, 1.0f - 128.0f / 255.0f, 255},
        {"raise within range", true, 0, 10, 0.25f, 0.25f, 63},
        {"lower below 0 is capped", false, 64, 10, 1.0f, 64.0f / 255.0f, 0},
        {"lower at 0", false, 0, 10, 1.0f, 0.0f, 0},
        {"a zero radius does nothing", true, 0, 0, 1.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // The RGB part stays fixed, so only the alpha byte can differ.
        const uint32_t argb = (c.alphaByte << 24) | 0x00123456u;
        auto g = Geometry({Face(0, 0, 10, 0, 0, 10, 0, argb)}, Translation(100, 0));
        auto d = Drawable(g.Get());
        const float total = c.raise ? d->RaiseAlpha(100, 0, c.radius, c.amount) : d->LowerAlpha(100, 0, c.radius, c.amount);
        EXPECT_NEAR(total, c.total, 1e-5f) << c.what;
        auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
        const CGExpFace& f = group->GetFaceGroup()->GetFaces()[0];
        EXPECT_EQ(f.v[0].color, (c.alphaAfter << 24) | 0x00123456u) << c.what;
        // Rim vertices have weight 0 and keep their colour.
        EXPECT_EQ(f.v[1].color, argb) << c.what;
        EXPECT_EQ(f.v[2].color, argb) << c.what;
    }
    // The transformed form adds m after the own matrix: the brush must follow it.
    auto g = Geometry({Face(0, 0, 10, 0, 0, 10, 0, 0x00FFFFFFu)}, Translation(100, 0));
    auto d = Drawable(g.Get());
    // The extra move puts vertex 0 at (100, 50). A brush of radius 5 at (100, 0) misses it, while
    // one at (100, 50) raises alpha from 0 to 1.
    EXPECT_FLOAT_EQ(d->RaiseAlphaTransformed(100, 0, Translation(0, 50), 5, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(d->RaiseAlphaTransformed(100, 50, Translation(0, 50), 5, 1.0f), 1.0f);
}

TEST_F(DrawableTest, VertexColourEditsAndTheirAverage)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    auto d = Drawable(g.Get());
    // 0.5 x 255 = 127.5, which is stored as 127, that is 0x7F, on every vertex.
    d->SetVertexAlpha(0.5f);
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    EXPECT_EQ(group->GetFaceGroup()->GetFaces()[1].v[2].color, 0x7FFF0000u);
    EXPECT_FLOAT_EQ(d->GetAverageVertexAlpha(), 127.0f / 255.0f);
    d->SetVertexAlpha(7.0f);  // held at 1
    EXPECT_FLOAT_EQ(d->GetAverageVertexAlpha(), 1.0f);
    // SetVertexColor replaces the whole ARGB value, alpha included, so the average falls to 0.
    d->SetVertexColor(0x00010203u);
    EXPECT_EQ(group->GetFaceGroup()->GetFaces()[0].v[0].color, 0x00010203u);
    EXPECT_FLOAT_EQ(d->GetAverageVertexAlpha(), 0.0f);
}

TEST_F(DrawableTest, AxisSwapsKeepThePictureAndUndoThemselves)
{
    // The rotation, scale and translation make each axis map elsewhere, so a swap must change the
    // matrix to keep the picture in place.
    const CGMatrix m = Matrix({0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 3, 0, 7, 8, 9, 1});
    using Swap = bool (CGExpSimpleGeometryR::*)();
    const Swap swaps[] = {&CGExpSimpleGeometryR::SwapXY, &CGExpSimpleGeometryR::SwapXZ, &CGExpSimpleGeometryR::SwapYZ};
    for (Swap swap : swaps) {
        const CGExpFace before = Face(1, 2, 30, 4, 5, 60, 7.5f);
        auto g = Geometry({before}, m);
        auto d = Drawable(g.Get());
        auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
        const CGExpFace& now = group->GetFaceGroup()->GetFaces()[0];
        ASSERT_TRUE(((*d).*swap)());
        for (int i = 0; i < 3; ++i) {
            CGVector3 was, is;
            // Both world positions are compared: the stored vertices under m before, and under the
            // new matrix after.
            CGVector3{before.v[i].x, before.v[i].y, before.v[i].z}.TransformCoordTo(was, m);
            CGVector3{now.v[i].x, now.v[i].y, now.v[i].z}.TransformCoordTo(is, d->GetMatrix());
            EXPECT_FLOAT_EQ(is.x, was.x);
            EXPECT_FLOAT_EQ(is.y, was.y);
            EXPECT_FLOAT_EQ(is.z, was.z);
        }
        // The raw bytes must differ, proving the swap changed the stored vertices and not only the
        // matrix.
        EXPECT_NE(std::memcmp(&now, &before, sizeof(now)), 0);
        // A second swap of the same axes restores both the face bytes and the matrix exactly.
        ASSERT_TRUE(((*d).*swap)());
        EXPECT_EQ(std::memcmp(&now, &before, sizeof(now)), 0);
        EXPECT_EQ(d->GetMatrix(), m);
    }
    auto bare = Geometry({}, m);
    // Without a face group there is nothing to swap, and the call fails.
    EXPECT_FALSE(Drawable(bare.Get())->SwapXY());
}

TEST_F(DrawableTest, ADeviceResetRefillsTheBufferWithTheEditedFaces)
{
    auto g = Geometry(Grid(64), Translation(0, 0));
    auto d = Drawable(g.Get(), true);
    RecordingMaterial::Log log;
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log));
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    group->SetMaterial(material.Get());
    // The alpha edit comes after the buffer was built, so only a refill can bring it into the
    // buffer.
    d->SetVertexAlpha(0.25f);

    // The managed event leaves a default-pool buffer alone.
    d->OnReleaseResources(m_r, nEDXRT_Managed);
    EXPECT_NE(group->GetStaticVB(), nullptr);
    // The pure event frees the buffer and resets its face count.
    d->OnReleaseResources(m_r, nEDXRT_Pure);
    EXPECT_EQ(group->GetStaticVB(), nullptr);
    EXPECT_EQ(group->GetStaticFaceCount(), 0);
    d->OnCreateResources(m_r, nEDXRT_Pure);
    ASSERT_NE(group->GetStaticVB(), nullptr);
    // The material is told of both release kinds and of the create, each by its numeric kind.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Release 16", "Release 17", "Create 17"}));

    const void* bytes = group->GetStaticVB()->LockAll();
    ASSERT_NE(bytes, nullptr);
    // The refilled buffer matches the edited faces byte for byte.
    EXPECT_EQ(std::memcmp(bytes, group->GetFaceGroup()->GetFaces(), 64 * sizeof(CGExpFace)), 0);
    group->GetStaticVB()->Unlock();
    // 0.25 x 255 = 63.75, which is stored as 63.
    EXPECT_EQ(group->GetFaceGroup()->GetFaces()[63].v[0].color >> 24, 63u);
}

TEST_F(DrawableTest, WritesItselfBackAsTheGeometryRecord)
{
    auto g = Geometry({Face(1, 2, 3, 4, 5, 6, 7, 0x11223344u)}, Translation(10, 20), true);
    auto d = Drawable(g.Get());
    // The colour and alpha set on the drawable, not on the geometry, end up in the record's tail.
    d->SetColor(0xFF00FF00u);
    d->SetAlpha(0.5f);
    const std::string bytes = qxtest::Written(m_files, [&](CGFile* f) { return AsGeometry(*d, *f); });
    LeRecord want;
    // The expected bytes are little-endian, in write order. The closing byte is 1 here, for a
    // dynamic geometry, and 0 in the next test.
    want.I32(1).I32(1).Str(u"pic").I32(3);
    want.Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1});
    want.I32(1).I32(0).I32(1);  // a face group without material, one face
    want.Vertex(1, 2, 7, 0x11223344u, 0, 0).Vertex(3, 4, 7, 0x11223344u, 1, 0).Vertex(5, 6, 7, 0x11223344u, 0, 1);
    want.U32(0xFF00FF00u).F32(0.5f).U8(1);
    EXPECT_EQ(bytes, want.bytes);

    const std::string id = qxtest::Written(m_files, [&](CGFile* f) {
        return qxtest::WriteOn(*f, [&](CGRecord& r) { return d->WriteID(r); });
    });
    // WriteID writes only the name string.
    EXPECT_EQ(id, LeRecord().Str(u"pic").bytes);
    CGFile closed;
    // Writing to a file that was never opened fails.
    EXPECT_FALSE(AsGeometry(*d, closed));
}

TEST_F(DrawableTest, ARecordReadBackWritesTheSameColourAndAlpha)
{
    // A saved level writes its pictures back as they were read, before and
    // after anything was drawn with them.
    auto g = Geometry({Face(1, 2, 3, 4, 5, 6, 7, 0x11223344u)}, Translation(10, 20));
    g->SetColor(0x80102030u);
    g->SetAlpha(0.25f);
    const std::string original = qxtest::Written(m_files, [&](CGFile* f) {
        CGRecord r(*f, CGRecord::Mode::Write);
        // These bytes are the geometry's own record, which the drawable must reproduce exactly.
        return g->Serialize(r) && r.Ok();
    });
    auto d = Drawable(g.Get());
    const std::string again = qxtest::Written(m_files, [&](CGFile* f) { return AsGeometry(*d, *f); });
    EXPECT_EQ(again, original);
    // The tail holds the colour, alpha 0.25 and a closing 0 byte.
    const std::string tail = LeRecord().U32(0x80102030u).F32(0.25f).U8(0).bytes;
    ASSERT_GE(again.size(), tail.size());
    EXPECT_EQ(again.substr(again.size() - tail.size()), tail);
}

TEST_F(DrawableTest, TheEditorTableListsFifteenEntries)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    auto d = Drawable(g.Get());
    struct Entry {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } entries[] = {
        {u"Common properties", nEPT_GroupBegin, u"Common properties"},
        {u"m_nCLSID", nEPT_String, u"Geometry class"},
        {u"m_strID", nEPT_String, u"Geometry ID"},
        {u"__Common properties", nEPT_GroupEnd, u"__Common properties"},
        {u"GExpSimpleGeometryR", nEPT_GroupBegin, u"GExpSimpleGeometryR"},
        {u"m_blDynamicVB", nEPT_Bool, u"Dynamic VB"},
        {u"cmd_delete_material", nEPT_Button, u"DELETE Material"},
        {u"m_pVFGR->m_pMaterial", nEPT_Object, u"Material"},
        {u"m_mtrxWorld", nEPT_Matrix, u"World matrix"},
        {u"m_pVFGR->m_pVFG->m_arrayFaces", nEPT_Array, u"Faces"},
        {u"cmd_swap_XY", nEPT_Button, u"Swap vertex X <-> Y"},
        {u"cmd_swap_XZ", nEPT_Button, u"Swap vertex X <-> Z"},
        {u"cmd_swap_YZ", nEPT_Button, u"Swap vertex Y <-> Z"},
        {u"m_blForceDrawWireframe", nEPT_Bool, u"Draw Wireframe"},
        {u"__GExpSimpleGeometryR", nEPT_GroupEnd, u"__GExpSimpleGeometryR"},
    };
    // The entries come in order: the common group first, then the class's own group, each opened
    // and closed by a group entry.
    ASSERT_EQ(d->GetParamCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(std::u16string(d->GetParamName(i)), entries[i].name) << i;
        // Type and caption are looked up by name, not by index.
        EXPECT_EQ(d->GetParamType(entries[i].name), entries[i].type) << i;
        EXPECT_EQ(std::u16string(d->GetParamCaption(entries[i].name)), entries[i].caption) << i;
    }
    EXPECT_EQ(d->GetClassID(), 0x300);

    CEditParamValue v;
    ASSERT_TRUE(d->GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"GExpSimpleGeometry");
    ASSERT_TRUE(d->GetParamValue(u"m_strID", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"pic");
    // The ID can be read but not set.
    EXPECT_FALSE(d->SetParamValue(u"m_strID", v));
    ASSERT_TRUE(d->GetParamValue(u"cmd_swap_XY", v));
    // Reading a swap button gives a Bool that is true.
    EXPECT_EQ(v.m_nType, nEPT_Bool);
    EXPECT_TRUE(v.m_blValue);

    // Wrong value types and unknown names are refused.
    CEditParamValue i;
    i.SetInt(1);
    EXPECT_FALSE(d->SetParamValue(u"m_blDynamicVB", i));
    EXPECT_FALSE(d->SetParamValue(u"m_mtrxWorld", i));
    EXPECT_FALSE(d->SetParamValue(u"m_nNoSuchName", i));
    CEditParamValue b;
    b.SetBool(true);
    EXPECT_TRUE(d->SetParamValue(u"m_blForceDrawWireframe", b));
    EXPECT_TRUE(d->GetForceDrawWireframe());

    // The swap buttons act; the matrix reads back changed.
    EXPECT_TRUE(d->SetParamValue(u"cmd_swap_XY", b));
    ASSERT_TRUE(d->GetParamValue(u"m_mtrxWorld", v));
    EXPECT_EQ(v.m_mtrxValue, Matrix({0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 100, 50, 5, 1}));

    // Faces are read and written in place, none added.
    EXPECT_EQ(d->GetArrayElementType(u"m_pVFGR->m_pVFG->m_arrayFaces"), nEPT_Triangle);
    EXPECT_EQ(d->GetArraySize(u"m_pVFGR->m_pVFG->m_arrayFaces"), 2);
    ASSERT_TRUE(d->GetArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 1, v));
    EXPECT_FLOAT_EQ(v.m_Triangle.v[2].x, 10.0f);  // after the swap, x holds the old y
    v.m_Triangle.v[0].color = 0x01020304u;
    EXPECT_TRUE(d->SetArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 1, v));
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    EXPECT_EQ(group->GetFaceGroup()->GetFaces()[1].v[0].color, 0x01020304u);
    // Index 2 is past the two faces and is refused.
    EXPECT_FALSE(d->SetArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 2, v));
    // The face count is fixed, so adding returns -1 and removing fails.
    EXPECT_EQ(d->AddArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces"), -1);
    EXPECT_FALSE(d->RemoveArrayElement(u"m_pVFGR->m_pVFG->m_arrayFaces", 0));
}

TEST_F(DrawableTest, TheEditorMakesAndDeletesTheMaterial)
{
    auto g = Geometry(TwoFaces(), kPlaced);
    auto d = Drawable(g.Get());
    // Six material kinds are offered: index 0 is the simple one and index 5 the wave one.
    ASSERT_EQ(d->GetObjectKindCount(u"m_pVFGR->m_pMaterial"), 6);
    EXPECT_EQ(d->GetObjectKindID(u"m_pVFGR->m_pMaterial", 5), nEMK_Wave);
    EXPECT_EQ(std::u16string(d->GetObjectKindName(u"m_pVFGR->m_pMaterial", 0)), u"GSimpleExpMaterial");

    CEditParamValue v;
    ASSERT_TRUE(d->GetParamValue(u"m_pVFGR->m_pMaterial", v));
    // The geometry starts with no material.
    EXPECT_EQ(v.PeekObject(), nullptr);
    ASSERT_TRUE(d->CreateParamObject(u"m_pVFGR->m_pMaterial", nEMK_Simple));
    auto group = CRefPtr<TVFGR>::Adopt(d->GetFaceGroupR());
    ASSERT_NE(group->GetMaterial(), nullptr);
    // The face group carries the new material's own description.
    auto description = CRefPtr<CGExpMaterial>::Adopt(group->GetMaterial()->GetExpMaterial());
    // The face group holds the very description the new material hands back.
    EXPECT_EQ(group->GetFaceGroup()->GetMaterial(), description.Get());
    ASSERT_TRUE(d->GetParamValue(u"m_pVFGR->m_pMaterial", v));
    EXPECT_EQ(v.PeekObject(), group->GetMaterial());

    CEditParamValue press;
    press.SetButton();
    // The delete button clears both the drawable's material and the group's description.
    EXPECT_TRUE(d->SetParamValue(u"cmd_delete_material", press));
    EXPECT_EQ(group->GetMaterial(), nullptr);
    EXPECT_EQ(group->GetFaceGroup()->GetMaterial(), nullptr);
    // An unknown kind is refused.
    EXPECT_FALSE(d->CreateParamObject(u"m_pVFGR->m_pMaterial", 99));
}

// A source that claims faces but never writes or moves on.
class StuckSource final : public IQXRFaceSource {
public:
    // It reports five faces left but fills none, so a loop that waited for progress would never
    // end.
    uint32_t GetFacesLeft() const override { return 5; }
    uint32_t FillFaces(CGExpFace*, uint32_t maxFaces) override
    {
        rooms.push_back(maxFaces);
        return 0;
    }
    std::vector<uint32_t> rooms;
};

TEST_F(DrawableTest, AChunkedDrawAsksForWholeFacesAndStopsWhenTheSourceCannotMoveOn)
{
    RecordingMaterial::Log log;
    auto material = CRefPtr<RecordingMaterial>::Adopt(new RecordingMaterial(m_r, &log));
    StuckSource stuck;
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(DrawFacesChunked(m_r, material.Get(), stuck));
    // The source was asked once, for exactly five faces, and the draw then stopped.
    EXPECT_EQ(stuck.rooms, (std::vector<uint32_t>{5}));  // the lock held exactly what was asked
    // Nothing was filled, so the material was never begun.
    EXPECT_TRUE(log.calls.empty());

    // An array source hands out the buffer's worth at a time.
    const std::vector<CGExpFace> faces = Grid(1821);
    CQXRFaceArraySource all(faces.data(), 1821);
    EXPECT_TRUE(DrawFacesChunked(m_r, material.Get(), all));
    EXPECT_EQ(all.GetFacesLeft(), 0u);
    EXPECT_EQ(log.Count("Begin"), 2);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // A null renderer makes the draw fail.
    EXPECT_FALSE(DrawFacesChunked(nullptr, material.Get(), all));
}

} // namespace
