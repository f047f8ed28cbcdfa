// Damaged emitter files: every cut, flipped bytes and wild counts are read
// whole or refused, without a crash or a leak.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "support/recording_material.h"
#include "support/core_records.h"
#include "support/damaged_input.h"

namespace {

using namespace QX20;

class DamagedEmitterFile : public qxtest::FileLayerTest {
protected:
    std::string WrittenBy(const CParticleSystem& ps)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(ps, *f); });
    }

    void Sweep(const std::string& valid)
    {
        int accepted = 0;
        for (const auto& v : qxtest::Damaged(valid, {.maxCuts = 120, .denseInts = 40, .intPositions = 80, .itemSizes = {4, 20, 72}})) {
            Put("damaged.psf2", v.bytes);
            auto ps = CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"damaged.psf2", nullptr));
            if (!ps)
                continue;
            ++accepted;
            // What was read runs and writes back.
            auto* kind = static_cast<CGParticleSystemKind*>(ps.Get());
            EXPECT_GE(kind->m_nParticlesCount, 0) << v.what;
            // A damaged pre-warm may ask for its whole bound of steps: slow here.
            if (kind->m_nParticlesCount <= 256 && ps->GetOnResetForceTimeUpdateTime() <= 10.0f) {
                ps->Reset();
                ps->Update(0.05f, nullptr, nullptr);
            }
            EXPECT_FALSE(WrittenBy(*ps).empty()) << v.what;
        }
        EXPECT_GT(accepted, 0);
    }
};

TEST_F(DamagedEmitterFile, EveryKindIsReadWholeOrRefused)
{
    auto g = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion());
    auto geom = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    auto group = CRefPtr<TVFG>::Adopt(new TVFG());
    CGExpFace f{};
    f.v[1].x = 8.0f;
    f.v[2].y = 8.0f;
    group->AddFace(f);
    geom->SetFaceGroup(group.Get());
    region->SetGeometry(geom.Get());
    g->SetBornRegion(region.Get());
    // A material that writes a particle description, so its record is swept too.
    qxtest::RecordingMaterial::Log log;
    auto description = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Particle));
    auto m = CRefPtr<qxtest::RecordingMaterial>::Adopt(new qxtest::RecordingMaterial(nullptr, &log, 1, description.Get()));
    g->SetMaterial(m.Get());
    g->SetSaveDynamicParams(true);
    g->m_nParticlesCount = 8;
    Sweep(WrittenBy(*g));

    auto t = CRefPtr<C3StateParticleSystem>::Adopt(new C3StateParticleSystem(nullptr));
    t->m_nParticlesCount = 8;
    Sweep(WrittenBy(*t));

    auto e = CRefPtr<CExtParticleSystem>::Adopt(new CExtParticleSystem(nullptr));
    e->m_nParticlesCount = 8;
    e->m_vColorLine.AddKey(0.5f, {1, 1, 1, 1});
    Sweep(WrittenBy(*e));
}

} // namespace
