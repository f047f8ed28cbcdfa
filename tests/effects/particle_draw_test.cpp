// Particle systems drawn through the renderer's shared vertex buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "core/file.h"
#include "render/exp_material.h"
#include "render/face_stream.h"
#include "render/material.h"
#include "support/core_records.h"
#include "render/renderer_fixture.h"
#include "support/record_files.h"
#include "support/recording_material.h"

namespace {

using namespace QX20;

// Records the size of every chunk it is handed.
class ChunkedSystem : public CGeneralParticleSystem {
public:
    // Passes the renderer through; the recording happens only in DrawChunk.
    explicit ChunkedSystem(CQXRenderer* r) : CGeneralParticleSystem(r) {}
    // Particle count of each DrawChunk call, in call order.
    std::vector<int> chunks;
    bool raster = true;  // false: chunks are only counted

protected:
    // The size is recorded before the base draw runs, so a chunk is counted even when rasterizing
    // is turned off.
    void DrawChunk(int particles) override
    {
        chunks.push_back(particles);
        if (raster)
            CGeneralParticleSystem::DrawChunk(particles);
    }
};

// Every alive particle's quad as the system writes it, with no bound.
class EveryParticleFace final : public IQXRFaceSource {
public:
    explicit EveryParticleFace(const CGParticleSystemKind& ps) : m_ps(ps) {}
    // Counts two triangles for every particle not yet visited, dead or not, so this is an upper
    // bound. For example, 10 particles with m_nNext at 4 gives 12.
    uint32_t GetFacesLeft() const override
    {
        return static_cast<uint32_t>(2 * (m_ps.GetParticles().size() - m_nNext));
    }
    uint32_t FillFaces(CGExpFace* out, uint32_t maxFaces) override
    {
        uint32_t written = 0;
        // The loop stops before a quad that would not fit whole. Dead particles are skipped
        // without using space, and with an odd maxFaces the last slot is left unused.
        for (; m_nNext < m_ps.GetParticles().size() && written + 2 <= maxFaces; ++m_nNext) {
            const CGParticle& p = m_ps.GetParticles()[m_nNext];
            if (p.nState != nEPS_Alive)
                continue;
            // Uses the system's own vertex routine, so these quads match what Draw writes for the
            // same particle.
            m_ps.FillParticleVertices(p, out[written].v, out[written + 1].v);
            written += 2;
        }
        return written;
    }

private:
    // Held by reference: the system must outlive this source.
    const CGParticleSystemKind& m_ps;
    // The next particle to visit. It carries over between FillFaces calls so that each call
    // resumes where the last one stopped.
    size_t m_nNext = 0;
};

class ParticleDrawTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);
    }

    // Zeroes dispersion, acceleration, global force, spin and size change, so particles stay at
    // their birth place and size. Each system draws through a recording material that logs into
    // m_log.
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
        auto m = CRefPtr<qxtest::RecordingMaterial>::Adopt(new qxtest::RecordingMaterial(m_r, &m_log));
        ps->SetMaterial(m.Get());
        return ps;
    }

    qxtest::RecordingMaterial::Log m_log;
};

// One update after Reset births all 1000 particles. The test expects at most 910 quads per chunk,
// so the draw splits into 910 + 90.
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

// After Reset every particle is waiting. Draw still succeeds but hands over one empty chunk.
// Without a material, or without a renderer, Draw returns false and hands over no chunks.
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
    // A zero born area puts every particle at the emitter.
    ps->m_rcBornArea = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Size 8 gives the side-16 square noted below.
    ps->m_vStartSize = {8.0f, 8.0f};
    ps->m_vMaxSize = {8.0f, 8.0f};
    ps->m_vColorStart = {1.0f, 0.0f, 0.0f, 1.0f};
    ps->m_vColorEnd = {1.0f, 0.0f, 0.0f, 1.0f};
    ps->SetEmitterPos({200.0f, 100.0f, 0.0f});
    ps->Reset();
    // Two updates are made before the frame is drawn.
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

// Drawing returns false without geometry, and with geometry until it is enabled. A true draw must
// leave the world stack back at depth 0.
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

// 1000 particles make two chunks, and each runs the material's full Begin, BeginPass 0, EndPass,
// End sequence. The material's forced colour ends up as the system colour.
TEST_F(ParticleDrawTest, EveryChunkRunsTheMaterialWithTheSystemColour)
{
    auto ps = Make(1000);
    ps->SetColor({0.5f, 1.0f, 0.25f, 0.75f});
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(ps->Draw());
    ASSERT_EQ(m_r->EndScene(), S_OK);
    const std::vector<std::string> chunk = {"Begin", "BeginPass 0", "EndPass", "End"};
    std::vector<std::string> twice = chunk;
    twice.insert(twice.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(m_log.calls, twice);
    EXPECT_EQ(ps->GetMaterial()->GetForcedColor(), (CGColor{0.5f, 1.0f, 0.25f, 0.75f}));
}

// Release and create events and CreateDeviceResources reach the material in the order shown. Once
// the material is removed, the same calls add nothing to the log.
TEST_F(ParticleDrawTest, DeviceEventsGoToTheMaterial)
{
    auto ps = Make(4);
    ps->OnReleaseResources(nEDXRT_Pure);
    ps->OnCreateResources(nEDXRT_Managed);
    ps->CreateDeviceResources();
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"Release 17", "Create 16", "RecreateResources"}));
    ps->SetMaterial(nullptr);
    ps->OnReleaseResources(nEDXRT_Pure);
    ps->CreateDeviceResources();
    EXPECT_EQ(m_log.calls.size(), 3u);
}

// Clone duplicates the material once, so the two systems hold separate materials. Each draw sets
// its own material's forced colour, and the original keeps white.
TEST_F(ParticleDrawTest, AClonedSystemDrawsWithADuplicateOfTheMaterial)
{
    auto ps = Make(4);
    auto clone = CRefPtr<CParticleSystem>::Adopt(ps->Clone());
    ASSERT_TRUE(clone);
    auto* kind = static_cast<CGParticleSystemKind*>(clone.Get());
    ASSERT_NE(kind->GetMaterial(), nullptr);
    EXPECT_NE(kind->GetMaterial(), ps->GetMaterial());
    EXPECT_EQ(m_log.Count("Duplicate"), 1);
    // Each draws with its own colour.
    clone->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    ps->Draw();
    clone->Draw();
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(ps->GetMaterial()->GetForcedColor(), (CGColor{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(kind->GetMaterial()->GetForcedColor(), (CGColor{0.0f, 0.0f, 1.0f, 1.0f}));

    ps->SetMaterial(nullptr);
    // A system with no material clones without one.
    auto bare = CRefPtr<CParticleSystem>::Adopt(ps->Clone());
    EXPECT_EQ(static_cast<CGParticleSystemKind*>(bare.Get())->GetMaterial(), nullptr);
}

// The editor creates a simple material that the m_pMaterial entry then exposes. The record carries
// that material's description, including the alpha 0.5 that drawing copied from the system colour,
// and rewriting the read-back system gives the same bytes.
TEST_F(ParticleDrawTest, TheEditorMakesARendererMaterialWhichTheRecordCarries)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(m_r));
    ASSERT_TRUE(ps->CreateParamObject(u"m_pMaterial", nEMK_Simple));
    ASSERT_NE(ps->GetMaterial(), nullptr);
    CEditParamValue v;
    ASSERT_TRUE(ps->GetParamValue(u"m_pMaterial", v));
    EXPECT_EQ(v.PeekObject(), ps->GetMaterial());
    // The simple material writes its forced colour, which drawing set from the system colour.
    ps->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    ps->Reset();
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    ps->Draw();
    ASSERT_EQ(m_r->EndScene(), S_OK);

    qxtest::TempDir dir;
    const std::string bytes = qxtest::Written(dir, [&](CGFile* f) { return WriteRecord(*ps, *f); });
    qxtest::FileWith in(dir, bytes);
    auto back = CRefPtr<CParticleSystem>::Adopt(qxtest::ReadOn(in.f, &ReadParticleSystem, {.pRenderer = m_r}));
    ASSERT_TRUE(back);
    CQXRMaterial* material = static_cast<CGParticleSystemKind*>(back.Get())->GetMaterial();
    ASSERT_NE(material, nullptr);
    auto description = CRefPtr<CGExpMaterial>::Adopt(material->GetExpMaterial());
    ASSERT_EQ(description->GetKind(), nEMK_Simple);
    EXPECT_FLOAT_EQ(static_cast<CGSimpleExpMaterial*>(description.Get())->m_vColor.a, 0.5f);
    EXPECT_EQ(qxtest::Written(dir, [&](CGFile* f) { return WriteRecord(*back, *f); }), bytes);

    // Read without a renderer, the description makes no material and the rest still reads.
    qxtest::FileWith again(dir, bytes);
    auto noRenderer = CRefPtr<CParticleSystem>::Adopt(qxtest::ReadOn(again.f, &ReadParticleSystem));
    ASSERT_TRUE(noRenderer);
    EXPECT_EQ(static_cast<CGParticleSystemKind*>(noRenderer.Get())->GetMaterial(), nullptr);
    // Without a renderer no material is made, yet the whole record is still consumed.
    EXPECT_EQ(again.f.GetPosition(), static_cast<int64_t>(bytes.size()));
}

} // namespace

namespace {

// Particles of one size spread over a born area (which may reach past the
// screen), all alive, turned by the angle velocity given.
struct SpreadCase {
    const char* what;
    int count;
    float size;
    // Particles are born inside this rectangle.
    CGRect area;
    // Initial angle velocity, so quads turn between the two updates.
    float spin;
};

} // namespace

// Draws the same particles twice, once through Draw and once through an unbounded face source, and
// expects identical frames. This shows that chunking and any bounds drop no quad in ordinary
// scenes.
TEST_F(ParticleDrawTest, OrdinarySystemsDrawEveryQuadAsAnUnboundedDrawWould)
{
    const SpreadCase cases[] = {
        {"many small", 4096, 3.0f, {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f}, 0.0f},
        {"large smoke, turning", 200, 90.0f, {-100.0f, -100.0f, 1100.0f, 850.0f, 0.0f}, 2.0f},
        {"a few past the edges", 16, 700.0f, {-600.0f, -600.0f, 1600.0f, 1400.0f, 0.0f}, 0.0f},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto ps = Make(c.count);
        ps->m_rcBornArea = c.area;
        ps->m_vStartSize = {c.size, c.size};
        ps->m_vMaxSize = {c.size, c.size};
        ps->m_fInitAngelVelocity = c.spin;
        ps->m_vColorStart = {0.2f, 0.4f, 0.9f, 0.25f};
        ps->m_vColorEnd = {0.2f, 0.4f, 0.9f, 0.25f};
        ps->Reset();
        ps->Update(0.01f, nullptr, nullptr);
        ps->Update(0.3f, nullptr, nullptr);
        // Each frame clears, sets an identity world transform, draws, presents, and returns a copy
        // of the presented pixels.
        auto frame = [&](const std::function<void()>& draw) {
            EXPECT_EQ(m_r->Clear(1.0f), S_OK);
            EXPECT_EQ(m_r->BeginScene(), S_OK);
            CGMatrix id;
            id.SetIdentity();
            m_r->SetWorldTransform(id);
            m_r->ApplyTransforms();
            draw();
            EXPECT_EQ(m_r->EndScene(), S_OK);
            EXPECT_EQ(m_r->Present(false), S_OK);
            int w = 0, h = 0;
            return m_r->GetDevice()->PresentedFrame(&w, &h);
        };
        const std::vector<uint32_t> drawn = frame([&] { EXPECT_TRUE(ps->Draw()); });
        const std::vector<uint32_t> every = frame([&] {
            // The reference path sets the vertex format itself before handing faces over.
            m_r->SetVertexFmt();
            EveryParticleFace faces(*ps);
            EXPECT_TRUE(DrawFacesChunked(m_r, ps->GetMaterial(), faces));
        });
        ASSERT_EQ(drawn.size(), every.size());
        EXPECT_TRUE(drawn == every);
        // Not one colour all over: something was drawn.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn[0]), static_cast<long>(drawn.size()));
    }
}

// Quads are counted but not rasterized. Each quad covers 4·size² pixels, capped at the target
// area. The total coverage must stay within kMaxCoveredViewports targets plus 1%. With size 5000
// each quad counts as one full target, so at most about kMaxCoveredViewports quads may be drawn.
TEST_F(ParticleDrawTest, ADrawOfHugeQuadsCoversTheTargetABoundedNumberOfTimes)
{
    const SpreadCase cases[] = {
        {"each quad covers the target", 4096, 5000.0f, {400.0f, 300.0f, 600.0f, 400.0f, 0.0f}, 0.0f},
        {"each quad covers a third, inside the target", 4096, 256.0f, {256.0f, 256.0f, 768.0f, 512.0f, 0.0f}, 0.0f},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto ps = Make(c.count);
        ps->raster = false;
        ps->m_rcBornArea = c.area;
        ps->m_vStartSize = {c.size, c.size};
        ps->m_vMaxSize = {c.size, c.size};
        ps->Reset();
        ps->Update(0.01f, nullptr, nullptr);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        CGMatrix id;
        id.SetIdentity();
        m_r->SetWorldTransform(id);
        m_r->ApplyTransforms();
        EXPECT_TRUE(ps->Draw());
        ASSERT_EQ(m_r->EndScene(), S_OK);
        int drawn = 0;
        for (int n : ps->chunks)
            drawn += n;
        const CQXRViewport& vp = m_r->GetViewport();
        const double target = static_cast<double>(vp.width) * vp.height;
        const double quad = std::min(target, 4.0 * c.size * c.size);
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn * quad, CGParticleSystemKind::kMaxCoveredViewports * target * 1.01);
    }
}
