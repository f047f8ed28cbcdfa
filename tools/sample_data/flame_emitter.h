#pragma once
// The sample flame's emitter ("flame.psf2"): how its particles live, move,
// grow and change colour. The particle benchmarks read and update trees of
// this flame, so they take its settings from here, not a copy; the pool size,
// the material and any pre-warm are each user's own.

#include "core/math.h"
#include "effects/particle_systems.h"

namespace sampledata {

inline void SetFlameEmitter(QX20::CExtParticleSystem& ps)
{
    ps.m_vLifeTime = {0.6f, 1.0f};
    ps.m_vInitVelocity = {0.0f, -70.0f, 0.0f};
    ps.m_vInitVelocityDisp = {20.0f, 20.0f, 0.0f};
    ps.m_vGlobalForce = {0.0f, -30.0f, 0.0f};
    ps.m_rcBornArea = {-10.0f, -2.0f, 10.0f, 2.0f, 0.0f};
    ps.m_vStartSize = {14.0f, 18.0f};
    ps.m_vMidSize = {22.0f, 26.0f};
    ps.m_vEndSize = {6.0f, 8.0f};
    ps.m_vColorLine.AddKey(0.0f, QX20::CGColor{1.0f, 1.0f, 0.7f, 0.9f});
    ps.m_vColorLine.AddKey(0.4f, QX20::CGColor{1.0f, 0.6f, 0.1f, 0.8f});
    ps.m_vColorLine.AddKey(1.0f, QX20::CGColor{0.4f, 0.1f, 0.1f, 0.0f});
}

} // namespace sampledata
