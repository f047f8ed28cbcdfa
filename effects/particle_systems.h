#pragma once
// The three particle-system kinds. They share one pool of particles, the
// motion, clipping, the quad of each particle, the chunked drawing through the
// renderer's shared vertex buffer and the kind record's common fields
// (CGParticleSystemKind); each kind gives its own birth, alive step and
// parameter record.
//
// Kind record (after the base record): int32 version (2; extended 1); texture
// rectangle as float32 left, top, right, bottom (four fields; the extended
// kind moves the four in one call); general and three-state from version 2:
// int32 tiles count, tiles per row, rows; int32 material presence, then the
// material description record when not 0; the parameter record of the kind
// (see each kind's SerializeParams).

#include <cstdint>
#include <vector>

#include "core/color_line.h"
#include "effects/particle_system.h"
#include "render/exp_geometry.h"

namespace QX20 {

class CQXRMaterial;

// One particle; the fields a kind does not use stay 0.
struct CGParticle {
    CGVector3 vPos;
    CGVector3 vVelocity;
    CGVector3 vAccel;
    float fMass = 0.0f;
    float fViscosity = 0.0f;
    float fAngle = 0.0f;
    float fSpin = 0.0f;
    float fSizeSpeed = 0.0f;
    float fSizeAccel = 0.0f;
    float fSizeDir = 1.0f;
    float fSize = 0.0f;
    float fMaxSize = 0.0f;
    float fStartSize = 0.0f;
    float fMidSize = 0.0f;
    float fEndSize = 0.0f;
    float fSizeMid = 0.0f;
    float fColorMid = 0.0f;
    float fAge = 0.0f;
    float fDuration = 0.0f;
    int32_t nLifeCycles = 0;
    EGParticleState nState = nEPS_Waiting;
    uint32_t dwColor = 0;
    float fTexLeft = 0.0f, fTexRight = 0.0f, fTexTop = 0.0f, fTexBottom = 0.0f;
};

class CGParticleSystemKind : public CParticleSystem {
public:
    // Bytes of one particle's six vertices.
    static constexpr int32_t kParticleBytes = 6 * static_cast<int32_t>(sizeof(CVertexCT1));
    // Pools larger than this are refused when read.
    static constexpr int32_t kMaxParticles = 1 << 20;
    // Particles live at once at most: every one is updated and drawn each
    // frame, and a pool of a million took half a minute a draw. A larger count
    // is kept as read (and written back) but the pool holds this many.
    static constexpr int32_t kMaxLiveParticles = 4096;
    // One draw covers at most this many times the viewport's area: quads are
    // measured on the target (clipped to it) in pool order, and those that
    // would pass the bound are left out. A pool of very large quads otherwise
    // fills the target thousands of times over and takes seconds a draw;
    // ordinary systems stay far below it and draw every quad.
    static constexpr float kMaxCoveredViewports = 32.0f;

    ~CGParticleSystemKind() override;

    void Clear() override;
    void Reset() override;
    bool Draw() override;
    bool GetBornArea(CGRect& out) const override { out = m_rcBornArea; return true; }
    bool GetClipRect(CGRect& out) const override { out = m_rcClipRect; return m_nClipRectEnable != 0; }
    int GetParticleCount() const override { return static_cast<int>(m_arrParticles.size()); }
    bool SetParticlesCount(int n) override;
    bool CopyFrom(const CParticleSystem* other) override;
    void CreateDeviceResources() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;

    // Gives the particle a new life or a new waiting time, by its state.
    virtual void BornParticle(CGParticle& p) = 0;
    // The particle's quad: two triangles, three vertices each.
    void FillParticleVertices(const CGParticle& p, CVertexCT1* first, CVertexCT1* second) const;

    const std::vector<CGParticle>& GetParticles() const { return m_arrParticles; }
    std::vector<CGParticle>& GetParticles() { return m_arrParticles; }
    // Without a new reference.
    CQXRMaterial* GetMaterial() const { return m_pMaterial; }
    // Keeps the material with a reference (null: none).
    void SetMaterial(CQXRMaterial* material);
    // Left, right (u), top, bottom (v).
    void SetImgTURect(float left, float right, float top, float bottom);
    const float* GetImgTURect() const { return m_fImgTURect; }
    // Widths and heights below 1 are taken as 1 (tiles divide by them).
    void SetTiles(int32_t count, int32_t w, int32_t h);
    int32_t GetTilesCount() const { return m_nTilesCount; }
    int32_t GetTilesW() const { return m_nTilesW; }
    int32_t GetTilesH() const { return m_nTilesH; }
    // "m_pMaterial": a renderer material of the description kind replaces the
    // material; true when made.
    bool CreateParamObject(const char16_t* name, int kind) override;

    // The parameters every kind has.
    int32_t m_nParticlesCount = 32;
    CGVector2 m_vLifeTime{7.0f, 16.0f};
    CGVector2 m_vBornWaiting{0.0f, 0.0f};
    int32_t m_nMaxLifeCycles = 100000;
    float m_fInitAngelVelocity = 12.0f;
    CGVector3 m_vInitVelocity{0.0f, 0.0f, 0.0f};
    CGVector3 m_vInitVelocityDisp{80.0f, 80.0f, 0.0f};
    CGVector3 m_vInitAccel{16.0f, 16.0f, 0.0f};
    CGVector3 m_vInitAccelDisp{8.0f, 8.0f, 0.0f};
    CGRect m_rcBornArea{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    int32_t m_nClipRectEnable = 0;
    CGRect m_rcClipRect{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    CGVector3 m_vGlobalForce{0.0f, 80.0f, 0.0f};

protected:
    CGParticleSystemKind(int32_t kind, CQXRenderer* renderer, int32_t kindVersion, bool tiles);

    // Draws the first `particles` quads of the filled shared buffer through
    // the material (every chunk of a draw comes here).
    virtual void DrawChunk(int particles);

    // The general and three-state update: emission gate, bursts, births,
    // the kind's alive step, deaths and rebirths, the alive flag.
    bool UpdatePool(float dt, PSBornDeadCallback callback, void* user);
    // Moves an alive particle one step and answers whether it dies.
    virtual bool StepAlive(CGParticle& p, float dt) = 0;

    // Birth steps shared by the kinds, each with its draws in order.
    void BornTile(CGParticle& p) const;
    void BornPosition(CGParticle& p) const;
    void BornVelocityAndAccel(CGParticle& p) const;
    void BornSpin(CGParticle& p, bool oneDirection) const;
    void BornDuration(CGParticle& p) const;
    // Angle, position, velocity, acceleration.
    void MoveParticle(CGParticle& p, float dt) const;
    // Edges count as inside.
    bool IsClipped(const CGParticle& p) const;
    // The three-key size of the three-state and extended kinds at fraction t.
    static void SizeByThreeKeys(CGParticle& p, float t);

    bool SerializeKind(CGRecord& r) override;
    virtual bool SerializeParams(CGRecord& r) = 0;
    // Velocity and acceleration with their spreads, born area, clipping,
    // global force: packed moves the four vectors in one call.
    bool SerializeMotionBlock(CGRecord& r, bool packed);
    bool SerializeParticlesCount(CGRecord& r);
    // The material presence word and the material's description record.
    bool SerializeMaterial(CGRecord& r);
    // Copies the common parameters, texture rectangle and tiles; the
    // material is duplicated.
    void CopyKindFields(const CGParticleSystemKind& other);
    // A clone of from: a new system of its kind on the same renderer with the
    // base's and the common parameters copied, the kind's own by copyOwn,
    // then reset.
    template <class Kind, class CopyOwn>
    static Kind* CloneKind(const Kind& from, CopyOwn copyOwn)
    {
        auto* copy = new Kind(from.GetRenderer());
        copy->CopyFrom(&from);
        copy->CopyKindFields(from);
        copyOwn(*copy);
        copy->Reset();
        return copy;
    }

    std::vector<CGParticle> m_arrParticles;
    CQXRMaterial* m_pMaterial = nullptr;  // counted
    int32_t m_nTilesCount = 1;
    int32_t m_nTilesW = 1;
    int32_t m_nTilesH = 1;
    float m_fImgTURect[4] = {0.0f, 1.0f, 0.0f, 1.0f};  // left, right, top, bottom

private:
    int32_t m_nKindVersion;
    bool m_blTiles;
};

class CGeneralParticleSystem : public CGParticleSystemKind {
public:
    static constexpr int32_t kKindVersion = 2;
    static constexpr int32_t kParamsVersion = 1;

    explicit CGeneralParticleSystem(CQXRenderer* renderer);

    int GetClassID() const override { return 1; }
    bool Update(float dt, PSBornDeadCallback callback, void* user) override;
    CGeneralParticleSystem* Clone() const override;
    void BornParticle(CGParticle& p) override;
    QX_DECLARE_EDIT_PARAMS();

    CGVector2 m_vStartSize{10.0f, 12.0f};
    CGVector2 m_vMaxSize{32.0f, 32.0f};
    CGColor m_vColorStart{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fInitSizeVelocity = 48.0f;
    float m_fInitSizeVelocityDisp = 16.0f;
    float m_fInitSizeAccel = 8.0f;
    float m_fInitSizeAccelDisp = 4.0f;
    int32_t m_nEnableSmallSizeDead = 1;

protected:
    bool StepAlive(CGParticle& p, float dt) override;
    bool SerializeParams(CGRecord& r) override;
};

class C3StateParticleSystem : public CGParticleSystemKind {
public:
    static constexpr int32_t kKindVersion = 2;
    static constexpr int32_t kParamsVersion = 5;

    explicit C3StateParticleSystem(CQXRenderer* renderer);

    int GetClassID() const override { return 2; }
    bool Update(float dt, PSBornDeadCallback callback, void* user) override;
    C3StateParticleSystem* Clone() const override;
    void BornParticle(CGParticle& p) override;
    QX_DECLARE_EDIT_PARAMS();

    CGVector2 m_vMass{1.0f, 1.0f};
    CGVector2 m_vViscosity{0.0f, 0.0f};
    CGVector2 m_vStartSize{10.0f, 12.0f};
    CGVector2 m_vMidSize{24.0f, 24.0f};
    CGVector2 m_vEndSize{32.0f, 32.0f};
    CGVector2 m_vSizeMidPercent{0.5f, 0.5f};
    CGColor m_vColorStart{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorMid{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    CGVector2 m_vColorMidPercent{0.5f, 0.5f};
    bool m_blAngelVelocityOneDirection = false;

protected:
    bool StepAlive(CGParticle& p, float dt) override;
    bool SerializeParams(CGRecord& r) override;
};

class CExtParticleSystem : public CGParticleSystemKind {
public:
    static constexpr int32_t kKindVersion = 1;
    static constexpr int32_t kParamsVersion = 1;

    explicit CExtParticleSystem(CQXRenderer* renderer);

    int GetClassID() const override { return 3; }
    // No emission gate or bursts; a particle whose new waiting time is 0 or
    // less is born again in the step it died in.
    bool Update(float dt, PSBornDeadCallback callback, void* user) override;
    CExtParticleSystem* Clone() const override;
    void BornParticle(CGParticle& p) override;
    QX_DECLARE_EDIT_PARAMS();

    CGVector2 m_vMass{1.0f, 1.0f};
    CGVector2 m_vViscosity{0.0f, 0.0f};
    CGVector2 m_vStartSize{10.0f, 12.0f};
    CGVector2 m_vMidSize{24.0f, 24.0f};
    CGVector2 m_vEndSize{32.0f, 32.0f};
    CGVector2 m_vSizeMidPercent{0.5f, 0.5f};
    CGColorLine m_vColorLine;

protected:
    bool StepAlive(CGParticle& p, float dt) override;
    bool SerializeParams(CGRecord& r) override;
};

} // namespace QX20
