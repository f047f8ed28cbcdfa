// Placed particle systems: the end rule with the keep flag, the backward
// walk, names (an unnamed entry matches any), accessors out of range,
// drawing each system moved to its place with the list's alpha, and the
// record writer.

#include <gtest/gtest.h>

#include <vector>

#include "core/file.h"
#include "effects/particle_system_list.h"
#include "effects/particle_systems.h"
#include "render/exp_material.h"
#include "support/record_files.h"
#include "support/recording_material.h"
#include "render/renderer_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

// A general system that finishes in its first update (nothing was alive
// before the step) or one that keeps going.
CRefPtr<CParticleSystem> System(bool finishes)
{
    // With SetDeadIfNoAliveParticles, the system finishes on the first update because nothing was
    // alive before the step. Share returns a separate reference, so the caller ends up holding
    // one.
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->SetDeadIfNoAliveParticles(finishes);
    ps->Reset();
    return CRefPtr<CParticleSystem>::Share(ps.Get());
}

// One Update removes every finished entry that is not kept and keeps the order of the rest. A
// system that stays is held by both the test and the list, giving a count of 2; one that is
// dropped is back to 1.
TEST(ParticleList, FinishedEntriesGoInTheSameUpdateUnlessKept)
{
    struct Entry {
        bool finishes;
        bool keep;
        const char16_t* name;
    };
    // Finished entries sit between survivors and at both ends, so a walk
    // that skipped an entry after a removal would leave one behind.
    const std::vector<Entry> entries = {
        {true, false, u"a"}, {false, false, u"b"}, {true, true, u"c"},
        {true, false, u"d"}, {true, false, u"e"}, {false, true, u"f"}, {true, false, u"g"},
    };
    CGPSInstanceArray list;
    std::vector<CRefPtr<CParticleSystem>> systems;
    for (size_t i = 0; i < entries.size(); ++i) {
        systems.push_back(System(entries[i].finishes));
        // Each entry's x position is its index, so positions identify entries after removals. c
        // keeps x = 2.
        ASSERT_TRUE(list.Add(systems.back().Get(), {float(i), 0, 0}, entries[i].name, entries[i].keep));
    }
    list.Update(0.01f);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(std::u16string(list.GetName(0)), u"b");
    EXPECT_EQ(std::u16string(list.GetName(1)), u"c");
    EXPECT_EQ(std::u16string(list.GetName(2)), u"f");
    EXPECT_EQ(list.GetPosition(1).x, 2.0f);
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool stays = !entries[i].finishes || entries[i].keep;
        EXPECT_EQ(systems[i]->GetRefCount(), stays ? 2 : 1) << "entry " << i;
    }
    // A kept system can fire again.
    list.ResetAll();
    EXPECT_TRUE(systems[2]->IsAlive());
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Clear releases the list's references.
    EXPECT_EQ(systems[1]->GetRefCount(), 1);
}

// Names compare exactly, and a null name matches nothing. An unnamed entry matches any non-null
// name. Because it sits at index 2, it answers for "dust" (index 3) and for unknown names, while
// "sparks" at index 0 is still found first.
TEST(ParticleList, AnUnnamedEntryMatchesAnyName)
{
    auto ps = System(false);
    CGPSInstanceArray list;
    ASSERT_TRUE(list.Add(ps.Get(), {}, u"sparks", false));
    ASSERT_TRUE(list.Add(ps.Get(), {}, u"smoke", false));
    EXPECT_EQ(list.FindByName(u"smoke"), 1);
    EXPECT_EQ(list.FindByName(u"Smoke"), -1) << "names compare exactly";
    EXPECT_EQ(list.FindByName(nullptr), -1);
    ASSERT_TRUE(list.Add(ps.Get(), {}, nullptr, false));
    ASSERT_TRUE(list.Add(ps.Get(), {}, u"dust", false));
    EXPECT_EQ(list.GetName(2), nullptr);
    EXPECT_EQ(list.FindByName(u"sparks"), 0);
    EXPECT_EQ(list.FindByName(u"dust"), 2) << "the unnamed entry comes first";
    EXPECT_EQ(list.FindByName(u"anything"), 2);
    EXPECT_EQ(list.FindByName(nullptr), -1);
}

// Add refuses null. Indices −1 and count give false, a zero position, or null.
TEST(ParticleList, AccessorsAnswerNothingOutOfRange)
{
    auto ps = System(false);
    CGPSInstanceArray list;
    EXPECT_FALSE(list.Add(nullptr, {}, u"x", false));
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(list.Add(ps.Get(), {1, 2, 3}, u"x", false));
    for (int i : {-1, 1}) {
        EXPECT_FALSE(list.SetPosition(i, {5, 5, 5}));
        EXPECT_EQ(list.GetPosition(i).x, 0.0f);
        EXPECT_EQ(list.GetPS(i), nullptr);
        EXPECT_EQ(list.GetName(i), nullptr);
        EXPECT_FALSE(list.RemoveAt(i));
    }
    EXPECT_TRUE(list.SetPosition(0, {7, 8, 9}));
    EXPECT_EQ(list.GetPosition(0).y, 8.0f);
    CParticleSystem* got = list.GetPS(0);
    ASSERT_EQ(got, ps.Get());
    // The count is 3: the test, the list and the returned pointer. The caller must Release it, as
    // the next line does.
    EXPECT_EQ(ps->GetRefCount(), 3) << "a new reference for the caller";
    got->Release();
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(ps->GetRefCount(), 1);
}

// The writer refuses null. It writes the kind before the record, so the reader rebuilds the
// 3-state system with its count and consumes the whole file.
TEST(ParticleList, WriterPutsTheKindBeforeTheRecord)
{
    qxtest::TempDir dir;
    const std::u16string path = qxplat::Utf8ToUtf16(dir.Path() + "/ps.bin");
    auto ps = CRefPtr<C3StateParticleSystem>::Adopt(new C3StateParticleSystem(nullptr));
    ps->m_nParticlesCount = 17;
    {
        CGFile f;
        ASSERT_TRUE(f.Create(path.c_str()));
        CGRecord r(f, CGRecord::Mode::Write);
        EXPECT_FALSE(WriteParticleSystem(r, nullptr));
        EXPECT_TRUE(WriteParticleSystem(r, ps.Get()));
    }
    CGFile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    auto back = CRefPtr<CParticleSystem>::Adopt(qxtest::ReadOn(f, &ReadParticleSystem));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetKind(), nEPSK_3State);
    EXPECT_EQ(static_cast<C3StateParticleSystem*>(back.Get())->m_nParticlesCount, 17);
    EXPECT_EQ(f.GetBytesLeft(), 0);
    CGFile closed;
    CGRecord r(closed, CGRecord::Mode::Write);
    // An unopened file makes the write fail.
    EXPECT_FALSE(WriteParticleSystem(r, ps.Get())) << "a write that fails answers false";
}

// Records where and with what alpha each chunk was drawn, and the device events.
class PlacedSystem : public CGeneralParticleSystem {
public:
    PlacedSystem(CQXRenderer* r, qxtest::RecordingMaterial::Log* log) : CGeneralParticleSystem(r)
    {
        auto m = CRefPtr<qxtest::RecordingMaterial>::Adopt(new qxtest::RecordingMaterial(r, log));
        SetMaterial(m.Get());
    }
    std::vector<CGVector3> drawnAt;
    std::vector<float> alphas;

protected:
    void DrawChunk(int particles) override
    {
        // The translation row of the world matrix gives the place where this chunk is drawn.
        const CGMatrix& w = GetRenderer()->GetWorldMatrix();
        drawnAt.push_back({w.m[3][0], w.m[3][1], w.m[3][2]});
        alphas.push_back(GetAlpha());
        CGeneralParticleSystem::DrawChunk(particles);
    }
};

class ParticleListDrawTest : public rendertest::RendererTest {};

// The list adds each place onto the current world transform, (100, 50), and sets the given alpha
// on every system, which keeps it. Afterwards the world transform and stack depth must be as they
// were.
TEST_F(ParticleListDrawTest, EachSystemIsDrawnAtItsPlaceWithTheListsAlpha)
{
    ASSERT_NE(Start(1920, 1080), nullptr);
    CGMatrix base;
    base.SetTranslation(100, 50, 0);
    m_r->SetWorldTransform(base);
    qxtest::RecordingMaterial::Log log;
    CGPSInstanceArray list;
    std::vector<CRefPtr<PlacedSystem>> systems;
    const CGVector3 places[] = {{10, 20, 0}, {300, 400, 1}};
    for (const CGVector3& p : places) {
        systems.push_back(CRefPtr<PlacedSystem>::Adopt(new PlacedSystem(m_r, &log)));
        systems.back()->Reset();
        systems.back()->Update(0.01f, nullptr, nullptr);  // particles born, so there is something to draw
        ASSERT_TRUE(list.Add(systems.back().Get(), p, nullptr, false));
    }
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    list.Draw(m_r, 0.5f);
    ASSERT_EQ(m_r->EndScene(), S_OK);
    for (size_t i = 0; i < systems.size(); ++i) {
        ASSERT_EQ(systems[i]->drawnAt.size(), 1u) << i;
        EXPECT_EQ(systems[i]->drawnAt[0].x, 100 + places[i].x) << i;
        EXPECT_EQ(systems[i]->drawnAt[0].y, 50 + places[i].y) << i;
        EXPECT_EQ(systems[i]->alphas[0], 0.5f);
        EXPECT_EQ(systems[i]->GetAlpha(), 0.5f) << "the system keeps the alpha";
    }
    EXPECT_EQ(m_r->GetWorldMatrix().m[3][0], 100.0f) << "the world transform is restored";
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);

    // Device events reach every system's material.
    log.calls.clear();
    list.OnReleaseResources(nEDXRT_Pure);
    list.OnCreateResources(nEDXRT_Managed);
    // Each of the two systems' materials got one release and one create.
    EXPECT_EQ(log.Count("Release 17"), 2);
    EXPECT_EQ(log.Count("Create 16"), 2);
}

} // namespace
