// Particle systems drawn through the renderer's shared vertex buffer.

#include <gtest/gtest.h>

#include <vector>

#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/exp_material.h"
#include "render/renderer_fixture.h"

namespace {

using namespace QX20;

// Records the size of every chunk it is handed.
class ChunkedSystem : public CGeneralParticleSystem {
public:
    explicit ChunkedSystem(CQXRenderer* r) : CGeneralParticleSystem(r) {}
    std::vector<int> chunks;

protected:
    void DrawChunk(CQXRDynamicVB* vb, int particles) override
    {
        chunks.push_back(particles);
        CGeneralParticleSystem::DrawChunk(vb, particles);
    }
};

class ParticleDrawTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);
    }

    CRefPtr<ChunkedSystem> Make(int count)
    {
        auto ps = CRefPtr<ChunkedSystem>::Adopt(new ChunkedSystem(m_r));
        ps->m_nParticlesCount = count;
        ps->m_vInitVelocityDisp = {};
        ps->m_vInitAccel = {};
        ps->m_vInitAccelDisp = {};
        ps->m_vGlobalForce = {};
        ps->m_fInitAngelVelocity = 0.0f;
        ps->m_fInitSizeVelocity = 0.0f;
        ps->m_fInitSizeVelocityDisp = 0.0f;
        ps->m_fInitSizeAccel = 0.0f;
        ps->m_fInitSizeAccelDisp = 0.0f;
        CGExpMaterial* m = CreateExpMaterial(nEMK_Particle);
        ps->SetMaterial(m);
        m->Release();
        return ps;
    }
};

TEST_F(ParticleDrawTest, AThousandParticlesGoInChunksOf910And90)
{
    auto ps = Make(1000);
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(ps->Draw());
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(ps->chunks, (std::vector<int>{910, 90}));
}

TEST_F(ParticleDrawTest, OnlyAliveParticlesAreWrittenAndNothingIsDrawnWithoutAMaterial)
{
    auto ps = Make(3);
    ps->Reset();  // all waiting
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(ps->Draw());
    EXPECT_EQ(ps->chunks, (std::vector<int>{0}));
    ps->SetMaterial(nullptr);
    ps->chunks.clear();
    EXPECT_FALSE(ps->Draw());
    EXPECT_TRUE(ps->chunks.empty());
    ASSERT_EQ(m_r->EndScene(), S_OK);
    auto none = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    EXPECT_FALSE(none->Draw());
}

TEST_F(ParticleDrawTest, AShortEmitterLeavesItsQuadsInTheFrame)
{
    auto ps = Make(4);
    ps->m_rcBornArea = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ps->m_vStartSize = {8.0f, 8.0f};
    ps->m_vMaxSize = {8.0f, 8.0f};
    ps->m_vColorStart = {1.0f, 0.0f, 0.0f, 1.0f};
    ps->m_vColorEnd = {1.0f, 0.0f, 0.0f, 1.0f};
    ps->SetEmitterPos({200.0f, 100.0f, 0.0f});
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    ps->Update(0.01f, nullptr, nullptr);
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    CGMatrix id;
    id.SetIdentity();
    m_r->SetWorldTransform(id);
    m_r->ApplyTransforms();
    EXPECT_TRUE(ps->Draw());
    ASSERT_EQ(m_r->EndScene(), S_OK);
    ASSERT_EQ(m_r->Present(false), S_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
    ASSERT_EQ(w, 1024);
    // The square of side 16 centred half a unit right of and below (200, 100).
    EXPECT_EQ(frame[static_cast<size_t>(100) * 1024 + 200] & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(frame[static_cast<size_t>(300) * 1024 + 600] & 0x00FFFFFFu, 0u);
}

TEST_F(ParticleDrawTest, TheRegionOutlineIsDrawnOnlyWhenEnabled)
{
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    EXPECT_FALSE(region->Draw(m_r));  // no geometry
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    auto group = CRefPtr<TVFG>::Adopt(new TVFG());
    CGExpFace f{};
    f.v[1].x = 10.0f;
    f.v[2].y = 10.0f;
    group->AddFace(f);
    g->SetFaceGroup(group.Get());
    region->SetGeometry(g.Get());
    EXPECT_FALSE(region->Draw(m_r));
    region->SetEnableDrawing(true);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(region->Draw(m_r));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
}

} // namespace
