/*
 * Particle pool shared by the three kinds: a vector of CGParticle records that Reset refills and
 * seeds, that UpdatePool moves through the waiting, alive and dead states, and that Draw turns
 * into textured quads. Births draw the tile, the position (from the born region when one is set,
 * else from the rectangle born area), the velocity, acceleration, spin and duration from the
 * random source. UpdatePool first runs any pre-warm steps the base left, then steps each particle,
 * counting bursts and calling StepAlive for alive ones. Drawing streams two faces for each alive
 * particle through CParticleFaces, which drops quads once the covered screen area passes a bound.
 * The kind record carries the texture rectangle, the tiles, the material and the parameters.
 */
#include <algorithm>
#include <cmath>

#include "core/crt.h"
#include "core/log.h"
#include "core/record.h"
#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/exp_material.h"
#include "render/face_stream.h"
#include "render/material.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The draw spread over [-1, 1).
float Spread()
{
    // A fraction of 0.75 gives 0.5.
    return 2.0f * RandomFraction() - 1.0f;
}

} // namespace

// The tiles flag decides whether particles use their own tile texture coordinates and how the
// texture rectangle is stored.
CGParticleSystemKind::CGParticleSystemKind(int32_t kind, CQXRenderer* renderer, int32_t kindVersion, bool tiles)
    : CParticleSystem(kind, renderer), m_nKindVersion(kindVersion), m_blTiles(tiles)
{
}

CGParticleSystemKind::~CGParticleSystemKind()
{
    AssignRef(m_pMaterial, nullptr);
}

void CGParticleSystemKind::Clear()
{
    AssignRef(m_pMaterial, nullptr);
    // Swapping with an empty vector frees the storage, not just the size.
    std::vector<CGParticle>().swap(m_arrParticles);
    CParticleSystem::Clear();
}

void CGParticleSystemKind::SetMaterial(CQXRMaterial* material)
{
    AssignRef(m_pMaterial, material);
}

void CGParticleSystemKind::CreateDeviceResources()
{
    if (m_pMaterial)
        m_pMaterial->RecreateResources();
}

void CGParticleSystemKind::OnCreateResources(EDXResourceType type)
{
    if (m_pMaterial)
        m_pMaterial->OnCreateResources(type);
}

void CGParticleSystemKind::OnReleaseResources(EDXResourceType type)
{
    if (m_pMaterial)
        m_pMaterial->OnReleaseResources(type);
}

void CGParticleSystemKind::SetImgTURect(float left, float right, float top, float bottom)
{
    m_fImgTURect[0] = left;
    m_fImgTURect[1] = right;
    m_fImgTURect[2] = top;
    m_fImgTURect[3] = bottom;
}

void CGParticleSystemKind::SetTiles(int32_t count, int32_t w, int32_t h)
{
    m_nTilesCount = count;
    // Width and height are at least 1 so that BornTile never divides by zero; the count is not
    // checked.
    m_nTilesW = std::max(w, 1);
    m_nTilesH = std::max(h, 1);
}

bool CGParticleSystemKind::SetParticlesCount(int n)
{
    // Any count is stored; Reset holds the pool to the range 0 to kMaxLiveParticles.
    m_nParticlesCount = n;
    Reset();
    return true;
}

void CGParticleSystemKind::Reset()
{
    // A count of -5 gives an empty pool, and a count above kMaxLiveParticles gives
    // kMaxLiveParticles records.
    const size_t count = static_cast<size_t>(std::clamp(m_nParticlesCount, 0, kMaxLiveParticles));
    // When the size is unchanged, the records are reseeded in place rather than reallocated.
    if (m_arrParticles.size() != count)
        m_arrParticles.assign(count, CGParticle{});
    for (CGParticle& p : m_arrParticles) {
        p.nLifeCycles = 0;
        // The state is set to waiting before BornParticle, so each particle is seeded as one that
        // waits for its first birth.
        p.nState = nEPS_Waiting;
        BornParticle(p);
    }
    // The base reset runs after the pool is rebuilt, so the pre-warm steps the new pool and
    // GetParticleCount reports it.
    CParticleSystem::Reset();
}

void CGParticleSystemKind::CopyKindFields(const CGParticleSystemKind& o)
{
    m_nParticlesCount = o.m_nParticlesCount;
    m_vLifeTime = o.m_vLifeTime;
    m_vBornWaiting = o.m_vBornWaiting;
    m_nMaxLifeCycles = o.m_nMaxLifeCycles;
    m_fInitAngelVelocity = o.m_fInitAngelVelocity;
    m_vInitVelocity = o.m_vInitVelocity;
    m_vInitVelocityDisp = o.m_vInitVelocityDisp;
    m_vInitAccel = o.m_vInitAccel;
    m_vInitAccelDisp = o.m_vInitAccelDisp;
    m_rcBornArea = o.m_rcBornArea;
    m_nClipRectEnable = o.m_nClipRectEnable;
    m_rcClipRect = o.m_rcClipRect;
    m_vGlobalForce = o.m_vGlobalForce;
    std::copy(std::begin(o.m_fImgTURect), std::end(o.m_fImgTURect), m_fImgTURect);
    m_nTilesCount = o.m_nTilesCount;
    m_nTilesW = o.m_nTilesW;
    m_nTilesH = o.m_nTilesH;
    // A copy of its own: the drawing changes the material's forced colour.
    auto material = CRefPtr<CQXRMaterial>::Adopt(o.m_pMaterial ? o.m_pMaterial->Duplicate() : nullptr);
    SetMaterial(material.Get());
}

bool CGParticleSystemKind::CopyFrom(const CParticleSystem* other)
{
    // Only the base fields; the kind fields are copied by CopyKindFields.
    return CParticleSystem::CopyFrom(other);
}

// ---------------------------------------------------------------- birth

void CGParticleSystemKind::BornTile(CGParticle& p) const
{
    // With 8 tiles on a 4 by 2 grid and a fraction of 0.7, i is 5, so column 1 and row 1. For a
    // rectangle of 0 to 1 the tile spans u 0.25 to 0.5 and v 0.5 to 1.
    const auto i = static_cast<int32_t>(RandomFraction() * static_cast<float>(m_nTilesCount));
    const int32_t w = std::max(m_nTilesW, 1), h = std::max(m_nTilesH, 1);
    const int32_t c = i % w, row = i / w;
    const float L = m_fImgTURect[0], R = m_fImgTURect[1], T = m_fImgTURect[2], B = m_fImgTURect[3];
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float c0 = static_cast<float>(c) / fw, c1 = static_cast<float>(c + 1) / fw;
    const float r0 = static_cast<float>(row) / fh, r1 = static_cast<float>(row + 1) / fh;
    p.fTexLeft = (1.0f - c0) * L + c0 * R;
    p.fTexRight = (1.0f - c1) * L + c1 * R;
    p.fTexTop = (1.0f - r0) * T + r0 * B;
    p.fTexBottom = (1.0f - r1) * T + r1 * B;
}

void CGParticleSystemKind::BornPosition(CGParticle& p) const
{
    if (m_pBornRegion) {
        CGVector3 point;
        m_pBornRegion->GetRandomPoint(point);
        // The region's point is offset by the emitter position, just as the rectangle point is.
        p.vPos = m_vEmitterPos + point;
        return;
    }
    const float a = RandomFraction();
    const float b = RandomFraction();
    // a drives y and b drives x. For a rectangle from (0, 0) to (100, 50), b = 0.5 and a = 0.2
    // give (50, 10, 0) before the emitter offset.
    const CGVector3 local{m_rcBornArea.left + (m_rcBornArea.right - m_rcBornArea.left) * b,
                          m_rcBornArea.top + (m_rcBornArea.bottom - m_rcBornArea.top) * a, 0.0f};
    p.vPos = m_vEmitterPos + local;
}

void CGParticleSystemKind::BornVelocityAndAccel(CGParticle& p) const
{
    // The components are drawn z first.
    p.vVelocity.z = m_vInitVelocity.z + m_vInitVelocityDisp.z * Spread();
    // A velocity of 10 with a spread of 4 and a draw of -0.5 gives 8.
    p.vVelocity.y = m_vInitVelocity.y + m_vInitVelocityDisp.y * Spread();
    p.vVelocity.x = m_vInitVelocity.x + m_vInitVelocityDisp.x * Spread();
    p.vAccel.z = m_vInitAccel.z + m_vInitAccelDisp.z * Spread();
    p.vAccel.y = m_vInitAccel.y + m_vInitAccelDisp.y * Spread();
    p.vAccel.x = m_vInitAccel.x + m_vInitAccelDisp.x * Spread();
}

void CGParticleSystemKind::BornSpin(CGParticle& p, bool oneDirection) const
{
    // A near-zero angular velocity gives no spin and an angle of 0, without drawing.
    if (m_fInitAngelVelocity >= 0.00001f || m_fInitAngelVelocity <= -0.00001f) {
        p.fAngle = RandomFraction() * 6.2831855f;
        // With oneDirection the spin lies in [0, v) and keeps the sign of v; otherwise it lies in
        // [-v, v).
        p.fSpin = m_fInitAngelVelocity * (oneDirection ? RandomFraction() : Spread());
    } else {
        p.fAngle = 0.0f;
        p.fSpin = 0.0f;
    }
}

void CGParticleSystemKind::BornDuration(CGParticle& p) const
{
    p.fAge = 0.0f;
    // The state chooses the range: alive particles draw a lifetime, waiting ones a waiting time.
    const CGVector2& range = p.nState == nEPS_Alive ? m_vLifeTime : m_vBornWaiting;
    p.fDuration = RandomRange(range.x, range.y);
}

// ---------------------------------------------------------------- update

void CGParticleSystemKind::MoveParticle(CGParticle& p, float dt) const
{
    p.fAngle += p.fSpin * dt;
    // Explicit steps in this order: the position uses the old velocity and the velocity the old
    // acceleration. A position of 0, velocity 10, acceleration 2 and dt 0.5 give a position of 5
    // and a velocity of 11. The global force builds acceleration, not velocity.
    p.vPos += p.vVelocity * dt;
    p.vVelocity += p.vAccel * dt;
    p.vAccel += m_vGlobalForce * dt;
}

bool CGParticleSystemKind::IsClipped(const CGParticle& p) const
{
    if (!m_nClipRectEnable)
        return false;
    const CGRect& rc = m_rcClipRect;
    // Bounds are inclusive, so a particle on the edge is kept.
    return !(rc.left <= p.vPos.x && p.vPos.x <= rc.right && rc.top <= p.vPos.y && p.vPos.y <= rc.bottom);
}

void CGParticleSystemKind::SizeByThreeKeys(CGParticle& p, float t)
{
    const float m = p.fSizeMid;
    if (t <= m) {
        // With a mid key of 0.25 and sizes 1, 4 and 0, t = 0.125 gives 2.5 and t = 0.625 gives 2.
        const float s = t / m;
        p.fSize = p.fStartSize * (1.0f - s) + p.fMidSize * s;
    } else {
        const float s = (t - m) / (1.0f - m);
        p.fSize = p.fMidSize * (1.0f - s) + p.fEndSize * s;
    }
}

bool CGParticleSystemKind::UpdatePool(float dt, PSBornDeadCallback callback, void* user)
{
    // Pre-warm steps left by a reset run first. Their own updates come back here with nothing
    // left, so this does not recurse.
    ContinuePrewarm();
    bool bornAllowed = true;
    if (m_fEmissionDelayLeft > 0.0f) {
        // While the delay counts down, no particle is born this step; the delay may end below
        // zero.
        m_fEmissionDelayLeft -= dt;
        bornAllowed = false;
    }
    bool allDead = true;
    int survivors = 0;
    for (CGParticle& p : m_arrParticles) {
        p.fAge += dt;
        if (p.nState == nEPS_Waiting) {
            allDead = false;
            // A maximum of 0 or less, as in the default -1, means births are not counted in
            // bursts.
            const bool burstLeft = m_nMaxBornParticlesCount <= 0 || m_nBornCount > 0;
            if (!m_blEnableParticleBorn || !bornAllowed || !burstLeft || p.fAge < p.fDuration)
                continue;
            // The state changes before BornParticle, so the particle is seeded as alive.
            p.nState = nEPS_Alive;
            BornParticle(p);
            if (callback)
                callback({nEPE_Born, p.vPos}, user);
            // Each birth spends one of the burst. The last one stops births for the rest of this
            // step and rolls a new delay and burst size: with a burst of 3, the third birth rolls.
            if (m_nMaxBornParticlesCount > 0 && --m_nBornCount <= 0) {
                bornAllowed = false;
                RollEmission();
            }
        } else if (p.nState == nEPS_Alive) {
            // A true answer from StepAlive means the particle has died this step.
            if (!StepAlive(p, dt)) {
                ++survivors;
                allDead = false;
                continue;
            }
            if (callback)
                callback({nEPE_Dead, p.vPos}, user);
            p.nState = nEPS_Dead;
            // With a maximum of 3 life cycles, the first two deaths send the particle back to
            // waiting and the third leaves it dead. With births disabled, a death is final.
            if (m_blEnableParticleBorn && ++p.nLifeCycles < m_nMaxLifeCycles) {
                p.nState = nEPS_Waiting;
                allDead = false;
                BornParticle(p);
            }
        }
    }
    // With deadIfNoAlive only living particles keep the flag; otherwise waiting ones count too.
    // The return value always follows allDead.
    SetAliveFlag(m_blDeadIfNoAliveParticles ? survivors > 0 : !allDead);
    return allDead;
}

// ---------------------------------------------------------------- drawing

void CGParticleSystemKind::FillParticleVertices(const CGParticle& p, CVertexCT1* first, CVertexCT1* second) const
{
    // The size is truncated: 3.7 gives corner offsets -2.5 and 3.5, a side of 6, with the quad
    // centred half a unit off the position before rotation.
    const float s = std::trunc(p.fSize);
    const float A = 0.5f - s, B = 0.5f + s;
    const float c = CosF(p.fAngle), n = SinF(p.fAngle);
    float uL = p.fTexLeft, uR = p.fTexRight, vT = p.fTexTop, vB = p.fTexBottom;
    // Without tiles, every particle takes the whole texture rectangle.
    if (!m_blTiles) {
        uL = m_fImgTURect[0];
        uR = m_fImgTURect[1];
        vT = m_fImgTURect[2];
        vB = m_fImgTURect[3];
    }
    auto corner = [&](float dx, float dy, float u, float v) {
        CVertexCT1 out;
        out.x = p.vPos.x + dx * c - dy * n;
        out.y = p.vPos.y + dx * n + dy * c;
        out.z = p.vPos.z;
        out.color = p.dwColor;
        out.u = u;
        out.v = v;
        return out;
    };
    // Both triangles share the diagonal from (A, A) to (B, B).
    first[0] = corner(A, B, uL, vB);
    first[1] = corner(A, A, uL, vT);
    first[2] = corner(B, B, uR, vB);
    second[0] = corner(A, A, uL, vT);
    second[1] = corner(B, A, uR, vT);
    second[2] = corner(B, B, uR, vB);
}

namespace {

// Pixels of the viewport that the bounding box of the quad's corners covers
// under the renderer's whole transform; the whole viewport for a corner that
// does not project (behind the eye, or not a number).
float CoveredPixels(const CVertexCT1* first, const CVertexCT1* second, const CGMatrix& m, float width, float height)
{
    // The four distinct corners of the quad: the first triangle plus the one corner only the
    // second has.
    const CVertexCT1* corners[4] = {&first[0], &first[1], &first[2], &second[1]};
    float left = width, right = 0.0f, top = height, bottom = 0.0f;
    for (const CVertexCT1* v : corners) {
        // Row vectors through the whole transform, with the fourth column giving w.
        const float x = v->x * m.m[0][0] + v->y * m.m[1][0] + v->z * m.m[2][0] + m.m[3][0];
        const float y = v->x * m.m[0][1] + v->y * m.m[1][1] + v->z * m.m[2][1] + m.m[3][1];
        const float w = v->x * m.m[0][3] + v->y * m.m[1][3] + v->z * m.m[2][3] + m.m[3][3];
        // The negated test also catches a w that is not a number.
        if (!(w > 1e-6f))
            return width * height;
        // Clip space to pixels, with y flipped so that it grows downwards: x/w = 0 lands at half
        // the width.
        const float px = (x / w + 1.0f) * 0.5f * width;
        const float py = (1.0f - y / w) * 0.5f * height;
        if (!std::isfinite(px) || !std::isfinite(py))
            return width * height;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
    }
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    // Held to the viewport, a quad wholly off screen covers nothing and costs nothing.
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0.0f;
}

// The quads of the alive particles, two faces each, walked from the first
// record not yet looked at, up to the system's bound on covered area.
class CParticleFaces final : public IQXRFaceSource {
public:
    CParticleFaces(const CGParticleSystemKind& ps, const CQXRenderer& renderer)
        : m_ps(ps), m_pool(ps.GetParticles()), m_matrix(renderer.GetCombinedMatrix()),
          m_fWidth(static_cast<float>(renderer.GetViewport().width)),
          m_fHeight(static_cast<float>(renderer.GetViewport().height)),
          m_fPixelsLeft(CGParticleSystemKind::kMaxCoveredViewports * m_fWidth * m_fHeight)
    {
    }

    // Counts every remaining record, alive or not, so it is an upper bound.
    uint32_t GetFacesLeft() const override { return static_cast<uint32_t>(2 * (m_pool.size() - m_nNext)); }
    uint32_t FillFaces(CGExpFace* out, uint32_t maxFaces) override
    {
        // Two faces make one quad; an odd maxFaces leaves one face unused.
        const uint32_t room = maxFaces / 2;
        uint32_t written = 0;
        for (; m_nNext < m_pool.size() && written < room; ++m_nNext) {
            const CGParticle& p = m_pool[m_nNext];
            if (p.nState != nEPS_Alive)
                continue;
            CVertexCT1* first = out[2 * written].v;
            CVertexCT1* second = out[2 * written + 1].v;
            m_ps.FillParticleVertices(p, first, second);
            // A viewport of zero size disables the area bound.
            if (m_fWidth > 0.0f && m_fHeight > 0.0f) {
                const float pixels = CoveredPixels(first, second, m_matrix, m_fWidth, m_fHeight);
                // A quad larger than what is left is dropped, but smaller quads after it may still
                // be drawn.
                if (pixels > m_fPixelsLeft)
                    continue;  // written over by the next quad
                m_fPixelsLeft -= pixels;
            }
            ++written;
        }
        return 2 * written;
    }

private:
    const CGParticleSystemKind& m_ps;
    const std::vector<CGParticle>& m_pool;
    const CGMatrix m_matrix;
    const float m_fWidth;
    const float m_fHeight;
    float m_fPixelsLeft;
    size_t m_nNext = 0;
};

} // namespace

void CGParticleSystemKind::DrawChunk(int particles)
{
    // The particle count comes from faces / 2 and is doubled back into triangles; a negative count
    // draws none.
    DrawTrianglesWithMaterial(m_pRenderer, m_pMaterial, static_cast<uint32_t>(2 * std::max(particles, 0)));
}

bool CGParticleSystemKind::Draw()
{
    // The outline is drawn before the checks, so it is drawn even when no particles can be.
    if (m_pBornRegion && m_pBornRegion->GetEnableDrawing())
        m_pBornRegion->Draw(m_pRenderer);
    if (!m_pRenderer || !m_pMaterial)
        return false;
    // The system colour (its alpha included) is applied by the material.
    m_pMaterial->SetForcedColor(m_vColor);
    m_pRenderer->SetVertexFmt();
    CParticleFaces faces(*this, *m_pRenderer);
    // The captureless lambda converts to a plain function and gets this back through the user
    // pointer.
    return DrawFacesChunked(
        m_pRenderer, faces,
        [](void* self, uint32_t count) { static_cast<CGParticleSystemKind*>(self)->DrawChunk(static_cast<int>(count / 2)); },
        this);
}

// ---------------------------------------------------------------- records

bool CGParticleSystemKind::SerializeParticlesCount(CGRecord& r)
{
    if (!r.Int32(m_nParticlesCount))
        return false;
    // A pool is allocated from this count on the next reset.
    if (r.IsReading() && (m_nParticlesCount < 0 || m_nParticlesCount > kMaxParticles))
        return r.Fail();
    if (r.IsReading() && m_nParticlesCount > kMaxLiveParticles)
        WriteLogLine(nullptr, u"Particle system asks for %d particles: %d live at most", m_nParticlesCount,
                     kMaxLiveParticles);
    return true;
}

bool CGParticleSystemKind::SerializeMotionBlock(CGRecord& r, bool packed)
{
    if (packed) {
        CGVector3 v[4] = {m_vInitVelocity, m_vInitVelocityDisp, m_vInitAccel, m_vInitAccelDisp};
        // Packed, the four vectors travel as one block and are stored only after a successful
        // read, so a short record leaves them unchanged.
        if (r.Bytes(v, sizeof(v)) && r.IsReading()) {
            m_vInitVelocity = v[0];
            m_vInitVelocityDisp = v[1];
            m_vInitAccel = v[2];
            m_vInitAccelDisp = v[3];
        }
    } else {
        // Unpacked, each vector is read straight into its member.
        r.Bytes(&m_vInitVelocity, sizeof(CGVector3));
        r.Bytes(&m_vInitVelocityDisp, sizeof(CGVector3));
        r.Bytes(&m_vInitAccel, sizeof(CGVector3));
        r.Bytes(&m_vInitAccelDisp, sizeof(CGVector3));
    }
    r.Bytes(&m_rcBornArea, sizeof(CGRect));
    r.Int32(m_nClipRectEnable);
    r.Bytes(&m_rcClipRect, sizeof(CGRect));
    r.Bytes(&m_vGlobalForce, sizeof(CGVector3));
    // The calls above are not checked one by one; Ok reports any failure among them.
    return r.Ok();
}

bool CGParticleSystemKind::SerializeMaterial(CGRecord& r)
{
    // Written by the material itself (some kinds put their forced colour
    // into the description first); a material without a description has no
    // record and is left out.
    auto description = CRefPtr<CGExpMaterial>::Adopt(m_pMaterial ? m_pMaterial->GetExpMaterial() : nullptr);
    int32_t present = description ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (r.IsWriting()) {
        // Without a description only the presence 0 is written; a failed material write fails the
        // record.
        return !present || m_pMaterial->WriteExpMaterial(r) || r.Fail();
    }
    // The current material is dropped before reading, so a failed read leaves the system without
    // one.
    SetMaterial(nullptr);
    if (present == 0)
        return true;
    CGExpMaterial* read = nullptr;
    if (!SerializeExpMaterial(r, read))
        return false;
    // A description without a renderer material (no renderer) leaves the system without one.
    auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(read, m_pRenderer, r.LoadNow()));
    // The reference from reading is given back.
    read->Release();
    SetMaterial(material.Get());
    return true;
}

bool CGParticleSystemKind::SerializeKind(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, m_nKindVersion))
        return false;
    // Stored left, top, right, bottom.
    float rect[4] = {m_fImgTURect[0], m_fImgTURect[2], m_fImgTURect[1], m_fImgTURect[3]};
    // Tiling kinds use one Float call per value; the others move the four values as one raw block.
    if (m_blTiles) {
        for (float& f : rect)
            r.Float(f);
    } else {
        r.Bytes(rect, sizeof(rect));
    }
    if (!r.Ok())
        return false;
    // Reading swaps the stored order back into the members.
    if (r.IsReading())
        SetImgTURect(rect[0], rect[2], rect[1], rect[3]);
    // Tile counts exist only in tiling records of kind version 2 or later; older ones keep the
    // current tiles.
    if (m_blTiles && version >= 2) {
        r.Int32(m_nTilesCount);
        r.Int32(m_nTilesW);
        r.Int32(m_nTilesH);
        // Goes through SetTiles so that a stored width or height below 1 becomes 1.
        if (r.IsReading())
            SetTiles(m_nTilesCount, m_nTilesW, m_nTilesH);
    }
    if (!SerializeMaterial(r))
        return false;
    // The remaining parameters follow through SerializeParams.
    return SerializeParams(r) && r.Ok();
}

} // namespace QX20
