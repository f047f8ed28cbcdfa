// The world stack, the vertex buffers and layouts, the state bundles and the
// immediate drawing operations of the renderer.

#include "renderer_fixture.h"

#include <cstring>

#include "platform/gfx/gfx_device.h"
#include "render/matrix_stack.h"

namespace rendertest {
namespace {

using namespace qxplat;

// Thirty-three pushes need two blocks and sixty-four pushes after freeing every node still need
// only two, so the freed nodes are reused rather than new blocks allocated. Pop on an empty stack
// returns null, and Empty drops both the depth and the blocks.
TEST(MatrixStack, GrowsByBlocksOf32AndReusesTheirNodes) {
    CQXRMatrixStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    for (int i = 0; i < 33; ++i)
        stack.Push(stack.NewNode());
    EXPECT_EQ(stack.GetDepth(), 33);
    EXPECT_EQ(stack.GetBlockCount(), 2);
    // Popping until null empties the stack and hands each node back through FreeNode, which is
    // what lets the later 64 pushes fit in the existing blocks.
    while (CQXRMatrixStack::Node* node = stack.Pop())
        stack.FreeNode(node);
    EXPECT_EQ(stack.GetDepth(), 0);
    for (int i = 0; i < 64; ++i)
        stack.Push(stack.NewNode());
    EXPECT_EQ(stack.GetBlockCount(), 2);
    stack.Empty();
    EXPECT_EQ(stack.GetDepth(), 0);
    EXPECT_EQ(stack.GetBlockCount(), 0);
}

TEST(RendererTransforms, PushAndPopSaveTheWorldMatrixAndKeepTheCombinedOne) {
    CQXRenderer* r = new CQXRenderer;
    CGMatrix proj, move;
    proj.SetScaling(2, 3, 1);
    move.SetTranslation(10, 20, 0);
    r->SetViewProjTransform(proj);
    r->SetWorldTransform(move);
    // The combined matrix is the world matrix times the view-projection, with the world on the
    // left.
    EXPECT_EQ(r->GetCombinedMatrix(), move * proj);

    EXPECT_EQ(r->PopTransform(), nullptr);  // empty: nothing changes
    EXPECT_EQ(r->GetWorldMatrix(), move);

    r->PushTransform();
    CGMatrix scale;
    scale.SetScaling(4, 4, 1);
    // The new matrix goes on the left of the current world, so the object is scaled by 4 first and
    // then moved by (10, 20).
    r->MultWorldTransform(scale);  // the object's matrix on the left
    EXPECT_EQ(r->GetWorldMatrix(), scale * move);
    EXPECT_EQ(r->GetCombinedMatrix(), scale * move * proj);

    // Popping restores the saved world and returns the combined matrix for that restored world
    // (move * proj), not the one in force before the pop.
    const CGMatrix* combined = r->PopTransform();
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(r->GetWorldMatrix(), move);
    EXPECT_EQ(*combined, move * proj);
    EXPECT_EQ(r->GetWorldStack().GetDepth(), 0);
    r->Release();
}

class RendererDrawTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);  // windowed, 1024 x 768
        m_dev = m_r->GetDevice();
    }
    // The vertices the last immediate draw wrote into the shared buffer.
    std::vector<CVertexCT1> Written(size_t count) {
        // Copies from the very start of the shared buffer, so this sees a draw's vertices only
        // because each draw in these tests writes from offset zero. Each GetSharedVB here is
        // paired with a Release, as in the triangle test.
        CQXRDynamicVB* vb = m_r->GetSharedVB();
        std::vector<CVertexCT1> v(count);
        std::memcpy(v.data(), vb->GetBuffer()->Data(), count * sizeof(CVertexCT1));
        vb->Release();
        return v;
    }
    DWORD State(DWORD rs) {
        // Stays 0 if the device getter writes nothing.
        DWORD v = 0;
        m_dev->GetRenderState(rs, &v);
        return v;
    }
    GfxDevice* m_dev = nullptr;
};

TEST_F(RendererDrawTest, LockTakesTheWholeBufferForZeroOrTooMuch) {
    CQXRDynamicVB* vb = m_r->CreateDynamicVB();
    ASSERT_NE(vb, nullptr);
    const int32_t cap = vb->GetCapacity();
    EXPECT_EQ(cap, 0x20000);
    // Zero, one byte over capacity and a negative size all lock the whole 0x20000-byte buffer.
    for (int32_t asked : {0, cap + 1, -5}) {
        ASSERT_NE(vb->Lock(asked), nullptr);
        EXPECT_EQ(vb->GetLockedBytes(), cap) << asked;
        EXPECT_TRUE(vb->Unlock());
        EXPECT_EQ(vb->GetLockedBytes(), 0);
    }
    ASSERT_NE(vb->Lock(240), nullptr);
    EXPECT_EQ(vb->GetLockedBytes(), 240);
    // A second lock while locked fails and reports nothing locked.
    EXPECT_EQ(vb->Lock(24), nullptr);
    EXPECT_EQ(vb->GetLockedBytes(), 0);
    EXPECT_TRUE(vb->Unlock());
    vb->FreeBuffer();
    EXPECT_EQ(vb->GetCapacity(), 0);
    // Once FreeBuffer has set the capacity to 0, there is nothing to unlock.
    EXPECT_FALSE(vb->Unlock());
    vb->Release();

    // A static buffer of zero bytes is refused; a 480-byte one locks all 480 bytes through
    // LockAll.
    EXPECT_EQ(m_r->CreateStaticVB(0, D3DPOOL_MANAGED), nullptr);
    CQXRStaticVB* fixed = m_r->CreateStaticVB(480, D3DPOOL_MANAGED);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(fixed->LockAll(), nullptr);
    EXPECT_EQ(fixed->GetLockedBytes(), 480);
    EXPECT_TRUE(fixed->Unlock());
    fixed->Release();
}

TEST_F(RendererDrawTest, SetVertexFmtSelectsLayoutZeroOnceAndLogsOnlyWhenItCannot) {
    // Returns true only when the layout actually changes. Layout 0 has three elements, with color
    // at byte 12 after the three position floats and the texture coordinates at byte 16, matching
    // CVertexCT1's x, y, z, color, u, v order.
    ASSERT_TRUE(m_r->SetVertexFmt());
    EXPECT_EQ(m_r->GetVertexFmt(), 0);
    GfxVertexDeclaration* decl = nullptr;
    m_dev->GetVertexDeclaration(&decl);
    ASSERT_NE(decl, nullptr);
    ASSERT_EQ(decl->Elements().size(), 3u);
    EXPECT_EQ(decl->Elements()[1].Offset, 12);
    EXPECT_EQ(decl->Elements()[2].Offset, 16);
    decl->Release();

    Trace().clear();
    // Asking again for the layout already set returns false and logs nothing.
    EXPECT_FALSE(m_r->SetVertexFmt());
    EXPECT_TRUE(Trace().empty());

    // With the declarations released, the format reads kQXRNoVertexFmt, and the next call fails
    // and logs the n_fmt = 0 line.
    m_r->ReleaseVertexDecls();
    EXPECT_EQ(m_r->GetVertexFmt(), kQXRNoVertexFmt);
    EXPECT_FALSE(m_r->SetVertexFmt());
    EXPECT_TRUE(Logged("CQXRenderer::SetVertexFmt() ->> failed: n_fmt = 0"));
}

TEST_F(RendererDrawTest, LineDrawsTakeHalfPixelOffsets) {
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    CGRect rc;
    rc.Set(10, 20, 110, 70, 0.25f);
    ASSERT_EQ(m_r->DrawRect(rc, 0xFFFF0000u), S_OK);
    // Eight vertices are four segments: left, bottom, right and top edge. Every coordinate is
    // shifted by -0.5, for example left 10 to 9.5 and bottom 70 to 69.5. The rect's fifth value,
    // 0.25, becomes z.
    const std::vector<CVertexCT1> v = Written(8);
    const float expected[8][2] = {{9.5f, 19.5f},  {9.5f, 69.5f},   {9.5f, 69.5f},   {109.5f, 69.5f},
                                  {109.5f, 69.5f}, {109.5f, 19.5f}, {109.5f, 19.5f}, {9.5f, 19.5f}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.25f);
        EXPECT_EQ(v[i].color, 0xFFFF0000u);
    }
    DWORD fvf = 0;
    m_dev->GetFVF(&fvf);
    EXPECT_EQ(fvf, kFvfCT1);

    // Sixteen vertices: the second eight trace a rectangle one pixel outside, in the second color,
    // for example 10 - 1 - 0.5 = 8.5 and 70 + 1 - 0.5 = 70.5.
    ASSERT_EQ(m_r->DrawDoubleRect(rc, 0xFF00FF00u, 0xFF0000FFu), S_OK);
    const std::vector<CVertexCT1> d = Written(16);
    EXPECT_FLOAT_EQ(d[8].x, 8.5f);
    EXPECT_FLOAT_EQ(d[8].y, 18.5f);
    EXPECT_FLOAT_EQ(d[11].x, 110.5f);
    EXPECT_FLOAT_EQ(d[11].y, 70.5f);
    EXPECT_EQ(d[8].color, 0xFF0000FFu);

    // Triple rects take no half-pixel shift. The first eight vertices lie on the edges in the
    // middle color, the next eight one pixel out in the third color, and the last eight one pixel
    // in in the first color.
    ASSERT_EQ(m_r->DrawTripleRect(rc, 1u, 2u, 3u), S_OK);
    const std::vector<CVertexCT1> t = Written(24);
    EXPECT_FLOAT_EQ(t[0].x, 10.0f);   // middle: the edges themselves
    EXPECT_EQ(t[0].color, 2u);
    EXPECT_FLOAT_EQ(t[8].x, 9.0f);    // outer
    EXPECT_EQ(t[8].color, 3u);
    EXPECT_FLOAT_EQ(t[16].x, 11.0f);  // inner
    EXPECT_EQ(t[16].color, 1u);
    EXPECT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(RendererDrawTest, TexturedQuadsSnapTheirCornersAndCarryTheTextureRect) {
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    CGRect rc, uv;
    // Corners are truncated and then shifted by -0.5: 10.7 gives 9.5, 20.2 gives 19.5, 50.9 gives
    // 49.5 and 60.5 gives 59.5.
    rc.Set(10.7f, 20.2f, 50.9f, 60.5f);
    uv.Set(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(m_r->DrawTexturedRect(nullptr, rc, 0x80FFFFFFu, uv), S_OK);
    const std::vector<CVertexCT1> v = Written(4);
    // Order is bottom-left, top-left, bottom-right, top-right, with u from the rect's left and
    // right and v from its bottom and top. A null texture is accepted.
    const CVertexCT1 expected[4] = {{9.5f, 59.5f, 0, 0x80FFFFFFu, 0.25f, 1.0f},
                                    {9.5f, 19.5f, 0, 0x80FFFFFFu, 0.25f, 0.5f},
                                    {49.5f, 59.5f, 0, 0x80FFFFFFu, 0.75f, 1.0f},
                                    {49.5f, 19.5f, 0, 0x80FFFFFFu, 0.75f, 0.5f}};
    EXPECT_EQ(std::memcmp(v.data(), expected, sizeof expected), 0);
    // Textured quads leave alpha blending on, with source alpha over inverse source alpha.
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE_));
    EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);

    // A thick line (0, 0)-(30, 40), width 4: normal (-1.6, 1.2); u runs to the squared length / 32.
    ASSERT_EQ(m_r->DrawTexturedLine(nullptr, CGVector3{0, 0, 0}, CGVector3{30, 40, 0}, 0xFFFFFFFFu, 4.0f, 32.0f),
              S_OK);
    const std::vector<CVertexCT1> l = Written(4);
    // The half-width 2 along the unit normal gives offsets of ±(1.6, -1.2), truncated toward zero
    // and then shifted by -0.5. For example, (0 + 1.6, 0 - 1.2) = (1.6, -1.2) becomes (0.5, -1.5),
    // and (31.6, 38.8) becomes (30.5, 37.5). u at the end is 2500 / 32 = 78.125, and v is 1 on the
    // (+1.6, -1.2) side.
    const float corners[4][4] = {
        {0.5f, -1.5f, 0.0f, 1.0f}, {-1.5f, 0.5f, 0.0f, 0.0f}, {30.5f, 37.5f, 78.125f, 1.0f}, {27.5f, 40.5f, 78.125f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(l[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(l[i].u, corners[i][2]) << i;
        EXPECT_FLOAT_EQ(l[i].v, corners[i][3]) << i;
    }
    EXPECT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(RendererDrawTest, FillScreenCoversTheVirtualScreenAndLeavesZTestingOff) {
    CGMatrix shifted;
    shifted.SetTranslation(100, 0, 0);
    m_r->SetWorldTransform(shifted);
    // Clear comes before BeginScene, and z-testing is still on when the scene begins.
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_EQ(State(D3DRS_ZENABLE), D3DZB_TRUE);
    ASSERT_EQ(m_r->FillScreen(0xFF336699u), S_OK);
    // FillScreen turns z-testing off and does not turn it back on.
    EXPECT_EQ(State(D3DRS_ZENABLE), D3DZB_FALSE);
    // The shifted world is back in place, and nothing is left pushed on the world stack.
    EXPECT_EQ(m_r->GetWorldMatrix(), shifted);
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    ASSERT_EQ(m_r->Present(false), S_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_dev->PresentedFrame(&w, &h);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    // Drawn with an identity world: the corners are covered despite the shifted world.
    for (size_t at : {size_t{0}, size_t{1023}, size_t{767} * 1024, size_t{767} * 1024 + 1023})
        EXPECT_EQ(frame[at], 0xFF336699u) << at;
}

TEST_F(RendererDrawTest, StateBundlesAndTheClipPlane) {
    // The color goes into texture stage 0's constant and the fill mode becomes wireframe;
    // SetSolidFill turns only the fill mode back.
    m_r->SetConstantColorStates(0xFF00FF00u);
    EXPECT_EQ(State(D3DRS_FILLMODE), D3DFILL_WIREFRAME);
    DWORD constant = 0;
    m_dev->GetTextureStageState(0, D3DTSS_CONSTANT, &constant);
    EXPECT_EQ(constant, 0xFF00FF00u);
    m_r->SetSolidFill();
    EXPECT_EQ(State(D3DRS_FILLMODE), D3DFILL_SOLID);

    CGRect rc;
    rc.Set(0, 100, 200, 300);
    EXPECT_TRUE(m_r->SetClipPlane(&rc));
    // The plane through the bottom edge is stored as plane 0 but plane 1 is enabled.
    EXPECT_EQ(State(D3DRS_CLIPPLANEENABLE), 2u);
    float plane[4] = {};
    m_dev->GetClipPlane(0, plane);
    // The plane is -100 * y + 30000, zero at the rect's bottom edge y = 300 and positive above it.
    // Points where it is non-negative are the ones kept.
    EXPECT_FLOAT_EQ(plane[1], -100.0f);
    EXPECT_FLOAT_EQ(plane[3], 30000.0f);
    // A null rect switches every clip plane off.
    EXPECT_TRUE(m_r->SetClipPlane(nullptr));
    EXPECT_EQ(State(D3DRS_CLIPPLANEENABLE), 0u);
}

// The path of objects that fill the shared buffer themselves: their own
// vertices, the stream source, then a triangle list with depth testing off.
TEST_F(RendererDrawTest, TriangleListsFromTheStreamSourceWithDepthTestingOff) {
    ASSERT_EQ(m_r->Clear(0.0f), S_OK);  // a nearer depth than the triangles' z
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    CGMatrix identity;
    identity.SetIdentity();
    m_r->SetWorldTransform(identity);
    m_r->ApplyTransforms();
    // The triangles' z of 0.5 lies behind the cleared depth of 0, so they show only because depth
    // testing is off here.
    m_r->SetDepthTest(false);
    EXPECT_EQ(State(D3DRS_ZENABLE), D3DZB_FALSE);
    m_r->SetTextureStates(nullptr);
    m_r->SetVertexFmt();
    CQXRDynamicVB* vb = m_r->GetSharedVB();
    ASSERT_NE(vb, nullptr);
    // Size 0 locks the whole buffer, as the lock test showed; the six vertices go at its start.
    auto* out = static_cast<CVertexCT1*>(vb->Lock(0));
    ASSERT_NE(out, nullptr);
    // Two triangles over the left half of the 1024 x 768 client area.
    const uint32_t c = 0xFF336699u;
    const CVertexCT1 quad[6] = {{0, 0, 0.5f, c, 0, 0},   {512, 0, 0.5f, c, 0, 0}, {0, 768, 0.5f, c, 0, 0},
                                {512, 0, 0.5f, c, 0, 0}, {512, 768, 0.5f, c, 0, 0}, {0, 768, 0.5f, c, 0, 0}};
    std::memcpy(out, quad, sizeof quad);
    vb->Unlock();
    ASSERT_EQ(m_r->SetStreamSource(vb), S_OK);
    vb->Release();
    // Starts at vertex 0 and draws two triangles, that is, six list vertices.
    EXPECT_EQ(m_r->DrawTriangles(0, 2), S_OK);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    ASSERT_EQ(m_r->Present(false), S_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_dev->PresentedFrame(&w, &h);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    // Row 384 is filled at x = 100 in the left half and not at x = 900 in the right half.
    EXPECT_EQ(frame[size_t{384} * 1024 + 100], c);
    EXPECT_NE(frame[size_t{384} * 1024 + 900], c);

    m_r->SetDepthTest(true);
    EXPECT_EQ(State(D3DRS_ZENABLE), D3DZB_TRUE);
}

TEST(RendererWithoutDevice, DepthAndTriangleCallsDoNothing) {
    // No device is created on this renderer, so SetDepthTest has nothing to set and DrawTriangles
    // reports E_FAIL.
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    renderer->SetDepthTest(false);
    EXPECT_EQ(renderer->DrawTriangles(0, 2), E_FAIL);
}

TEST_F(RendererDrawTest, DrawsFailWithoutTheSharedBuffer) {
    // Releasing the Pure resources drops the shared buffer. Draws then fail with E_FAIL, and
    // FillScreen leaves no world-stack entry behind.
    m_r->OnReleaseResources(nEDXRT_Pure);
    EXPECT_EQ(m_r->GetSharedVB(), nullptr);
    CGRect rc;
    EXPECT_EQ(m_r->DrawRect(rc, 0), E_FAIL);
    EXPECT_EQ(m_r->FillScreen(0), E_FAIL);
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
    // Recreating the Pure resources brings the shared buffer back, and the same default rect draws
    // again.
    m_r->OnCreateResources(nEDXRT_Pure);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_EQ(m_r->DrawRect(rc, 0), S_OK);
    EXPECT_EQ(m_r->EndScene(), S_OK);
}

} // namespace
} // namespace rendertest
