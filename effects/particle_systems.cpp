/*
 * Births, steps, clones and records the parameters of three particle-system kinds built on the
 * shared kind base. The general and three-state kinds hand each update to the base's UpdatePool,
 * which calls back into their BornParticle and StepAlive. The extended kind runs its own loop over
 * the same pool. Each birth makes its random draws in a fixed order, so moving a step changes what
 * a given random sequence produces. Each SerializeParams both reads and writes through one
 * CGRecord, so a single field order serves both directions.
 */
#include "effects/particle_systems.h"

#include <algorithm>

#include "core/crt.h"
#include "core/record.h"

namespace QX20 {

namespace {

float Spread()
{
    // Twice a fraction less one: a draw of 0 gives -1, 0.5 gives 0 and 1 gives 1, so a dispersion
    // is added to or taken from its base value.
    return 2.0f * RandomFraction() - 1.0f;
}

CGColor Mul(const CGColor& a, const CGColor& b)
{
    // Component-wise product; births use it to tint the start colour by the system-wide m_vColor,
    // and white on one side leaves the other unchanged.
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The three-state and extended kinds share their mass, viscosity and
// three-key size fields; these draw them (in the kinds' draw order) and copy
// them in one place.
template <class Kind>
void BornThreeKeySizes(const Kind& k, CGParticle& p)
{
    p.fMass = RandomRange(k.m_vMass.x, k.m_vMass.y);
    p.fViscosity = RandomRange(k.m_vViscosity.x, k.m_vViscosity.y);
    p.fStartSize = RandomRange(k.m_vStartSize.x, k.m_vStartSize.y);
    p.fSize = p.fStartSize;
    p.fMidSize = RandomRange(k.m_vMidSize.x, k.m_vMidSize.y);
    p.fEndSize = RandomRange(k.m_vEndSize.x, k.m_vEndSize.y);
    p.fSizeMid = RandomRange(k.m_vSizeMidPercent.x, k.m_vSizeMidPercent.y);
}

template <class Kind>
void CopyThreeKeySizes(Kind& to, const Kind& from)
{
    to.m_vMass = from.m_vMass;
    to.m_vViscosity = from.m_vViscosity;
    to.m_vStartSize = from.m_vStartSize;
    to.m_vMidSize = from.m_vMidSize;
    to.m_vEndSize = from.m_vEndSize;
    to.m_vSizeMidPercent = from.m_vSizeMidPercent;
}

// Between start and end over [0, 1], through mid at q.
CGColor ThreeKeyColor(const CGColor& start, const CGColor& mid, const CGColor& end, float q, float t)
{
    // Up to q is the start-to-mid leg, rescaled to 0..1 by q; past q the rest is rescaled by 1 -
    // q. With q 0.25, t 0.125 gives s 0.5 (halfway from start to mid), and t 0.625 gives s 0.5
    // (halfway from mid to end).
    if (t <= q) {
        const float s = t / q;
        return start * (1.0f - s) + mid * s;
    }
    const float s = (t - q) / (1.0f - q);
    return mid * (1.0f - s) + end * s;
}

// Mid points of 0 or 1 would divide by zero; the editor keeps them inside.
float ClampMid(float m)
{
    // A stored 0 becomes 0.001 and 1.2 becomes 0.999; values already inside are kept.
    return std::clamp(m, 0.001f, 0.999f);
}

void ClampMidRange(CGVector2& v)
{
    v.x = ClampMid(v.x);
    v.y = ClampMid(v.y);
}

} // namespace

// ================================================================ general

CGeneralParticleSystem::CGeneralParticleSystem(CQXRenderer* renderer)
    : CGParticleSystemKind(nEPSK_General, renderer, kKindVersion, true)
{
}

void CGeneralParticleSystem::BornParticle(CGParticle& p)
{
    // The general and three-state kinds draw a tile first; the extended kind, built without tiles,
    // skips this draw.
    BornTile(p);
    BornPosition(p);
    BornVelocityAndAccel(p);
    BornSpin(p, false);
    // Base plus up to the dispersion either way: 48 and 16 give a size speed between 32 and 64.
    p.fSizeSpeed = m_fInitSizeVelocity + m_fInitSizeVelocityDisp * Spread();
    const float accel = m_fInitSizeAccel + m_fInitSizeAccelDisp * Spread();
    // The drawn acceleration is scaled once more by a fraction, so with 8 and 4 it lies between 0
    // and 12.
    p.fSizeAccel = accel * RandomFraction();
    p.fSizeDir = 1.0f;
    p.fStartSize = RandomRange(m_vStartSize.x, m_vStartSize.y);
    p.fSize = p.fStartSize;
    p.fMaxSize = RandomRange(m_vMaxSize.x, m_vMaxSize.y);
    // Only the birth colour is tinted by m_vColor; StepAlive replaces it with the untinted
    // start-to-end blend.
    p.dwColor = PackARGB(Mul(m_vColorStart, m_vColor));
    BornDuration(p);
}

bool CGeneralParticleSystem::StepAlive(CGParticle& p, float dt)
{
    MoveParticle(p, dt);
    // The size moves by direction times speed, while the speed keeps changing by the acceleration
    // whichever way the size moves.
    p.fSize += p.fSizeDir * p.fSizeSpeed * dt;
    p.fSizeSpeed += p.fSizeAccel * dt;
    // Example: size 30, speed 48 and dt 0.1 give 34.8, past a maximum of 32, so the size is held
    // at 32 and from then on shrinks.
    if (p.fSize > p.fMaxSize) {
        p.fSize = p.fMaxSize;
        p.fSizeDir = -1.0f;
    }
    // With small-size death off, the start size is a floor: a shrinking particle bounces back to
    // growing there and never dies by size.
    if (m_nEnableSmallSizeDead == 0 && p.fSize < p.fStartSize) {
        p.fSize = p.fStartSize;
        p.fSizeDir = 1.0f;
    }
    const float t = p.fAge / p.fDuration;
    p.dwColor = PackARGB(m_vColorStart * (1.0f - t) + m_vColorEnd * t);
    // Dies when its age reaches the duration, when small-size death is on and a shrinking particle
    // has reached size 0 or less, or when it leaves the clip rectangle.
    return p.fAge >= p.fDuration || (m_nEnableSmallSizeDead != 0 && p.fSize <= 0.0f && p.fSizeDir == -1.0f) ||
           IsClipped(p);
}

bool CGeneralParticleSystem::Update(float dt, PSBornDeadCallback callback, void* user)
{
    return UpdatePool(dt, callback, user);
}

CGeneralParticleSystem* CGeneralParticleSystem::Clone() const
{
    // CloneKind has already copied the base and common parameters; the lambda adds only this
    // kind's own fields, before the copy is reset.
    return CloneKind(*this, [this](CGeneralParticleSystem& copy) {
        copy.m_vStartSize = m_vStartSize;
        copy.m_vMaxSize = m_vMaxSize;
        copy.m_vColorStart = m_vColorStart;
        copy.m_vColorEnd = m_vColorEnd;
        copy.m_fInitSizeVelocity = m_fInitSizeVelocity;
        copy.m_fInitSizeVelocityDisp = m_fInitSizeVelocityDisp;
        copy.m_fInitSizeAccel = m_fInitSizeAccel;
        copy.m_fInitSizeAccelDisp = m_fInitSizeAccelDisp;
        copy.m_nEnableSmallSizeDead = m_nEnableSmallSizeDead;
    });
}

// Parameter record, version 1; its order is not the parameter block's: the
// waiting minimum and the zero-size switch come last.
bool CGeneralParticleSystem::SerializeParams(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kParamsVersion))
        return false;
    if (!SerializeParticlesCount(r))
        return false;
    // Field calls are not checked one by one; r.Ok() at the end answers for all of them.
    r.Float(m_vLifeTime.x);
    r.Float(m_vLifeTime.y);
    r.Float(m_vBornWaiting.y);
    r.Int32(m_nMaxLifeCycles);
    r.Bytes(&m_vStartSize, sizeof(CGVector2));
    r.Bytes(&m_vMaxSize, sizeof(CGVector2));
    r.Bytes(&m_vColorStart, sizeof(CGColor));
    r.Bytes(&m_vColorEnd, sizeof(CGColor));
    r.Float(m_fInitAngelVelocity);
    r.Float(m_fInitSizeVelocity);
    r.Float(m_fInitSizeVelocityDisp);
    r.Float(m_fInitSizeAccel);
    r.Float(m_fInitSizeAccelDisp);
    // Unpacked: the motion vectors move one call each, unlike in the other two kinds.
    SerializeMotionBlock(r, false);
    r.Float(m_vBornWaiting.x);
    r.Int32(m_nEnableSmallSizeDead);
    return r.Ok();
}

// ================================================================ three-state

C3StateParticleSystem::C3StateParticleSystem(CQXRenderer* renderer)
    : CGParticleSystemKind(nEPSK_3State, renderer, kKindVersion, true)
{
}

void C3StateParticleSystem::BornParticle(CGParticle& p)
{
    BornTile(p);
    BornPosition(p);
    BornVelocityAndAccel(p);
    BornSpin(p, m_blAngelVelocityOneDirection);
    BornThreeKeySizes(*this, p);
    // Each particle draws its own colour mid point from the range, which reading clamps inside (0,
    // 1).
    p.fColorMid = RandomRange(m_vColorMidPercent.x, m_vColorMidPercent.y);
    p.dwColor = PackARGB(Mul(m_vColorStart, m_vColor));
    BornDuration(p);
}

bool C3StateParticleSystem::StepAlive(CGParticle& p, float dt)
{
    const float t = p.fAge / p.fDuration;
    MoveParticle(p, dt);
    SizeByThreeKeys(p, t);
    // Colour follows start, mid and end around this particle's own mid point, with no tint by
    // m_vColor after birth.
    p.dwColor = PackARGB(ThreeKeyColor(m_vColorStart, m_vColorMid, m_vColorEnd, p.fColorMid, t));
    return p.fAge >= p.fDuration || IsClipped(p);
}

bool C3StateParticleSystem::Update(float dt, PSBornDeadCallback callback, void* user)
{
    return UpdatePool(dt, callback, user);
}

C3StateParticleSystem* C3StateParticleSystem::Clone() const
{
    return CloneKind(*this, [this](C3StateParticleSystem& copy) {
        CopyThreeKeySizes(copy, *this);
        copy.m_vColorStart = m_vColorStart;
        copy.m_vColorMid = m_vColorMid;
        copy.m_vColorEnd = m_vColorEnd;
        copy.m_vColorMidPercent = m_vColorMidPercent;
        copy.m_blAngelVelocityOneDirection = m_blAngelVelocityOneDirection;
    });
}

// Parameter record, version 5: the middle colour has an alpha from version 4,
// mass from 2, viscosity from 3, the one-direction spin from 5.
bool C3StateParticleSystem::SerializeParams(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kParamsVersion))
        return false;
    if (!SerializeParticlesCount(r))
        return false;
    r.Bytes(&m_vLifeTime, sizeof(CGVector2));
    r.Float(m_vBornWaiting.y);
    r.Int32(m_nMaxLifeCycles);
    r.Bytes(&m_vStartSize, sizeof(CGVector2));
    r.Bytes(&m_vEndSize, sizeof(CGVector2));
    r.Bytes(&m_vColorStart, sizeof(CGColor));
    r.Bytes(&m_vColorEnd, sizeof(CGColor));
    r.Float(m_fInitAngelVelocity);
    SerializeMotionBlock(r, true);
    r.Float(m_vBornWaiting.x);
    // Records before version 4 hold only red, green and blue; the alpha is then set to 1.
    if (version >= 4) {
        r.Bytes(&m_vColorMid, sizeof(CGColor));
    } else {
        // Starts from the held colour, so the middle colour stays as it was if these bytes cannot
        // be read.
        float rgb[3] = {m_vColorMid.r, m_vColorMid.g, m_vColorMid.b};
        if (r.Bytes(rgb, sizeof(rgb)))
            m_vColorMid = {rgb[0], rgb[1], rgb[2], 1.0f};
    }
    r.Bytes(&m_vColorMidPercent, sizeof(CGVector2));
    r.Bytes(&m_vMidSize, sizeof(CGVector2));
    r.Bytes(&m_vSizeMidPercent, sizeof(CGVector2));
    // Fields missing from an older record keep the values they had before the read.
    if (version >= 2)
        r.Bytes(&m_vMass, sizeof(CGVector2));
    if (version >= 3)
        r.Bytes(&m_vViscosity, sizeof(CGVector2));
    if (version >= 5)
        r.Bool8(m_blAngelVelocityOneDirection);
    // Clamped only on reading, after every field is in; writing saves the held values.
    if (r.IsReading()) {
        ClampMidRange(m_vColorMidPercent);
        ClampMidRange(m_vSizeMidPercent);
    }
    return r.Ok();
}

// ================================================================ extended

CExtParticleSystem::CExtParticleSystem(CQXRenderer* renderer)
    : CGParticleSystemKind(nEPSK_Ext, renderer, kKindVersion, false)
{
}

void CExtParticleSystem::BornParticle(CGParticle& p)
{
    BornPosition(p);
    BornVelocityAndAccel(p);
    BornSpin(p, false);
    BornThreeKeySizes(*this, p);
    // Birth takes the colour line's key at age 0, tinted by m_vColor; later steps read the line
    // untinted.
    p.dwColor = PackARGB(Mul(m_vColorLine.GetColor(0.0f), m_vColor));
    BornDuration(p);
}

bool CExtParticleSystem::StepAlive(CGParticle& p, float dt)
{
    const float t = p.fAge / p.fDuration;
    MoveParticle(p, dt);
    SizeByThreeKeys(p, t);
    // The line is sampled at the age fraction, from 0 at birth to 1 at the end of the life.
    p.dwColor = PackARGB(m_vColorLine.GetColor(t));
    return p.fAge >= p.fDuration || IsClipped(p);
}

bool CExtParticleSystem::Update(float dt, PSBornDeadCallback callback, void* user)
{
    ContinuePrewarm();
    bool allDead = true;
    for (CGParticle& p : m_arrParticles) {
        // Every particle ages whatever its state; while it waits, fDuration serves as its waiting
        // time.
        p.fAge += dt;
        if (p.nState == nEPS_Waiting) {
            // Waiting particles keep the system alive even while births are off.
            allDead = false;
            if (m_blEnableParticleBorn && p.fAge >= p.fDuration) {
                p.nState = nEPS_Alive;
                BornParticle(p);
                if (callback)
                    callback({nEPE_Born, p.vPos}, user);
            }
        } else if (p.nState == nEPS_Alive) {
            if (!StepAlive(p, dt)) {
                allDead = false;
                continue;
            }
            // The dead event carries the position from before any rebirth.
            if (callback)
                callback({nEPE_Dead, p.vPos}, user);
            // Dead stays when births are off or the cycles are used up: with m_nMaxLifeCycles 3
            // the count rises to 1 and 2 with rebirths, and at 3 the particle stays dead.
            p.nState = nEPS_Dead;
            if (m_blEnableParticleBorn && ++p.nLifeCycles < m_nMaxLifeCycles) {
                p.nState = nEPS_Waiting;
                allDead = false;
                // Called in the waiting state, so it gives a waiting time rather than a life.
                BornParticle(p);
                // A waiting time of 0 or less skips the wait: the particle is born again in this
                // same step, with no born callback.
                if (p.fDuration <= 0.0f) {
                    p.nState = nEPS_Alive;
                    BornParticle(p);
                }
            }
        }
    }
    // The flag and the answer are opposites: true is returned only when no particle is waiting or
    // alive.
    SetAliveFlag(!allDead);
    return allDead;
}

CExtParticleSystem* CExtParticleSystem::Clone() const
{
    return CloneKind(*this, [this](CExtParticleSystem& copy) {
        CopyThreeKeySizes(copy, *this);
        copy.m_vColorLine.Assign(m_vColorLine);
    });
}

// Parameter record, version 1.
bool CExtParticleSystem::SerializeParams(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kParamsVersion))
        return false;
    if (!SerializeParticlesCount(r))
        return false;
    r.Bytes(&m_vLifeTime, sizeof(CGVector2));
    r.Bytes(&m_vBornWaiting, sizeof(CGVector2));
    r.Int32(m_nMaxLifeCycles);
    r.Bytes(&m_vStartSize, sizeof(CGVector2));
    r.Bytes(&m_vEndSize, sizeof(CGVector2));
    // The colour line has its own serializer; it is skipped once the record has failed, and a
    // failure inside it fails the record.
    if (!r.Ok() || !m_vColorLine.Serialize(r))
        return r.Fail();
    r.Float(m_fInitAngelVelocity);
    SerializeMotionBlock(r, true);
    r.Bytes(&m_vMidSize, sizeof(CGVector2));
    r.Bytes(&m_vSizeMidPercent, sizeof(CGVector2));
    r.Bytes(&m_vMass, sizeof(CGVector2));
    r.Bytes(&m_vViscosity, sizeof(CGVector2));
    // Only the size mid point is clamped, since the colour comes from the line rather than a
    // three-key blend.
    if (r.IsReading())
        ClampMidRange(m_vSizeMidPercent);
    return r.Ok();
}

} // namespace QX20
