#pragma once
// The six renderer material kinds. Each keeps a counted reference to its
// description, its textures (through the texture cache) and one effect
// handle per parameter it sets.
//
//   kind        class id  type  description  effect file
//   simple      0x500     3     1            "one_tex_common.fxo"
//   particle    0x501     4     2            "one_tex_adv.fxo"
//   mask        0x502     5     3            "two_tex_mask_blend.fxo"
//   electric    0x503     6     4            "noise_lighting.fxo"
//   spot light  0x504     7     5            "spot_light.fxo"
//   wave        0x505     8     6            "one_tex_adv_waves.fxo"

#include "core/record.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/material_edit.h"

namespace QX20 {

// What every kind shares: a counted description of its own kind, one effect
// handle per parameter, and the members that only pass these two around.
// Kind (the class itself, for Duplicate) declares its parameter enum ending
// in kParamCount, the names s_arrParamNames, an Init taking
// (renderer, description, pool, createResources), and
// kWritesForcedColor: whether the record takes the forced colour when written.
template <class Kind, class Desc, int kHandleCount>
class CQXRKindMaterial : public CQXRFXMaterial {
public:
    CQXRMaterial* Duplicate() override {
        Kind* m = NewOfSameKind();
        m->Init(m_pRenderer, m_pMaterial, m_nTexturePool, true);
        return m;
    }
    // Lets go of the description and the handles; a kind with textures drops them first.
    void Clear() override {
        AssignRef(m_pMaterial, nullptr);
        ClearKindHandles();
        CQXRFXMaterial::Clear();
    }
    bool RecreateResources() override {
        OnReleaseResources(nEDXRT_Pure);
        OnReleaseResources(nEDXRT_Managed);
        OnCreateResources(nEDXRT_Pure);
        OnCreateResources(nEDXRT_Managed);
        return true;
    }
    CGExpMaterial* GetExpMaterial() override {
        if (m_pMaterial)
            m_pMaterial->AddRef();
        return m_pMaterial;
    }
    int32_t GetTextureWidth(int) override { return material_detail::TextureWidth(MainTexture()); }
    int32_t GetTextureHeight(int) override { return material_detail::TextureHeight(MainTexture()); }
    bool WriteExpMaterial(CGRecord& r) override {
        if (!r.IsWriting() || !m_pMaterial)
            return false;
        if constexpr (Kind::kWritesForcedColor)
            m_pMaterial->m_vColor = m_vForcedColor;
        return m_pMaterial->Serialize(r) && r.Ok();
    }
    // The effect and its handles belong to nEDXRT_Pure; a kind with textures drops them first.
    void OnReleaseResources(EDXResourceType type) override {
        if (type == nEDXRT_Pure) {
            ReleaseEffect();
            ClearKindHandles();
        }
    }

    Desc* GetDescription() const { return m_pMaterial; }
    // Editor access to the description.
    Desc* EditDescription() const { return m_pMaterial; }

protected:
    // A new material of this class, not initialised.
    virtual Kind* NewOfSameKind() const { return new Kind; }
    // The texture whose size the material answers; none by default.
    virtual CQXRTexture* MainTexture() const { return nullptr; }
    // Handles of the kind's parameters (a derived kind adds its own).
    virtual void LookUpKindHandles() {
        static_assert(Kind::kParamCount == kHandleCount);
        LookUpHandles(Kind::s_arrParamNames, m_arrHandles, kHandleCount);
    }
    virtual void ClearKindHandles() {
        for (auto& h : m_arrHandles)
            h = nullptr;
    }
    // Keeps the renderer, loads the effect, takes a reference to the description
    // (already checked to be of the kind) and keeps the pool; false without a renderer.
    bool Attach(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool) {
        if (!SetRenderer(renderer))
            return false;
        LoadEffect();
        AssignRef(m_pMaterial, static_cast<Desc*>(description));
        m_nTexturePool = pool;
        return true;
    }
    // The given description, or a default one that `own` keeps alive.
    static CGExpMaterial* OrDefaultDescription(CGExpMaterial* description, CRefPtr<CGExpMaterial>& own) {
        if (!description) {
            own = CRefPtr<CGExpMaterial>::Adopt(new Desc);
            description = own.Get();
        }
        return description;
    }
    // Loads the effect when none is held, then its handles and technique; false without one.
    bool LoadEffectAndHandles() {
        if (!LoadEffect())
            return false;
        LookUpKindHandles();
        SelectTechnique();
        return true;
    }

    Desc* m_pMaterial = nullptr;  // counted
    qxplat::D3DXHANDLE m_arrHandles[kHandleCount] = {};
};

// One texture, point or linear, tinted by the forced colour.
class CQXRSimpleMaterial : public CQXRKindMaterial<CQXRSimpleMaterial, CGSimpleExpMaterial, 4> {
public:
    enum EParam { kWVP, kTexDiffuse, kForcedRGBA, kTexFilter, kParamCount };
    static const char* const s_arrParamNames[kParamCount];
    static constexpr bool kWritesForcedColor = true;
    static constexpr bool kAnswersWithoutDescription = true;

    CQXRSimpleMaterial() { m_nMaterialType = EQXM_QXRSimpleMaterial; }
    ~CQXRSimpleMaterial() override;

    // False without a description of kind 1 or without a renderer.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRSimpleMaterialClassID; }

    void Clear() override;
    void SetDrawFiltered(bool filtered) override;
    UINT Begin() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"one_tex_common.fxo"; }

    CQXRTexture* PeekDiffuseTexture() const { return m_pTexDiffuse; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CQXRTexture* MainTexture() const override { return m_pTexDiffuse; }

    CQXRTexture* m_pTexDiffuse = nullptr;  // counted
};

// One texture drawn with the description's twelve device states.
class CQXRParticleMaterial : public CQXRKindMaterial<CQXRParticleMaterial, CGParticleExpMaterial, 15> {
public:
    enum EParam {
        kWVP,
        kTexDiffuse,
        kTexFilter,
        kZEnable,
        kZWriteEnable,
        kAlphaBlendEnable,
        kAlphaBlendSrc,
        kAlphaBlendDst,
        kColorOp,
        kColorArg1,
        kColorArg2,
        kAlphaOp,
        kAlphaArg1,
        kAlphaArg2,
        kForcedRGBA,
        kParamCount
    };
    static const char* const s_arrParamNames[kParamCount];
    static constexpr bool kWritesForcedColor = false;
    static constexpr bool kAnswersWithoutDescription = true;

    CQXRParticleMaterial() { m_nMaterialType = EQXM_QXRParticleMaterial; }
    ~CQXRParticleMaterial() override;

    // False without a description of kind 2 (kind 6 for the wave) or without a renderer.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRParticleMaterialClassID; }

    void Clear() override;
    UINT Begin() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"one_tex_adv.fxo"; }

    CQXRTexture* PeekDiffuseTexture() const { return m_pTexDiffuse; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

protected:
    // The description kind this class is made from.
    virtual int32_t DescriptionKind() const { return nEMK_Particle; }
    // Sets the particle parameters (after the wave's own) and begins the effect.
    UINT BeginParticle();
    CQXRTexture* MainTexture() const override { return m_pTexDiffuse; }

    CQXRTexture* m_pTexDiffuse = nullptr;  // counted
};

// The particle material with waved texture coordinates and a sine on the alpha.
class CQXRWaveMaterial : public CQXRParticleMaterial {
public:
    enum EWaveParam { kTime, kWaveSizeSpeed, kAlphaWave, kWaveParamCount };
    static const char* const s_arrWaveParamNames[kWaveParamCount];

    CQXRWaveMaterial() { m_nMaterialType = EQXM_QXRWaveMaterial; }

    int GetClassID() const override { return kQXRWaveMaterialClassID; }

    UINT Begin() override;
    const char16_t* GetEffectFile() override { return u"one_tex_adv_waves.fxo"; }

    CGWaveExpMaterial* GetWaveDescription() const { return static_cast<CGWaveExpMaterial*>(m_pMaterial); }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = true;
    CGWaveExpMaterial* EditDescription() const { return GetWaveDescription(); }

    QX_DECLARE_EDIT_PARAMS();

protected:
    int32_t DescriptionKind() const override { return nEMK_Wave; }
    CQXRParticleMaterial* NewOfSameKind() const override { return new CQXRWaveMaterial; }
    void LookUpKindHandles() override;
    void ClearKindHandles() override;

private:
    qxplat::D3DXHANDLE m_arrWaveHandles[kWaveParamCount] = {};
};

// A top and a bottom picture blended through an alpha mask.
class CQXRMaskMaterial : public CQXRKindMaterial<CQXRMaskMaterial, CGMaskExpMaterial, 5> {
public:
    enum EParam { kWVP, kTexTop, kTexMask, kTexBtm, kForcedRGBA, kParamCount };
    static const char* const s_arrParamNames[kParamCount];
    static constexpr bool kWritesForcedColor = true;
    static constexpr bool kAnswersWithoutDescription = true;

    CQXRMaskMaterial() { m_nMaterialType = EQXM_QXRMaskMaterial; }
    ~CQXRMaskMaterial() override;

    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRMaskMaterialClassID; }

    void Clear() override;
    UINT Begin() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"two_tex_mask_blend.fxo"; }

    // With a new reference, or null.
    CQXRTexture* GetBottomTexture() const;
    CQXRTexture* GetMaskTexture() const;
    CQXRTexture* PeekTopTexture() const { return m_pTexTop; }
    // Set when the effect does not run its "RenderScene_norm" technique.
    bool UsesFallbackTechnique() const { return m_blFallback; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    // The bottom picture gives the size.
    CQXRTexture* MainTexture() const override { return m_pTexBtm; }

    CQXRTexture* m_pTexTop = nullptr;  // counted, each
    CQXRTexture* m_pTexBtm = nullptr;
    CQXRTexture* m_pTexMask = nullptr;
    bool m_blFallback = true;
};

// A glow band over a scrolled noise texture.
class CQXRElectricMaterial : public CQXRKindMaterial<CQXRElectricMaterial, CGElectricExpMaterial, 12> {
public:
    enum EParam {
        kWVP,
        kForcedRGBA,
        kGlowStrength,
        kHeight,
        kGlowFallOff,
        kSpeed,
        kSampleDist,
        kAmbientGlow,
        kAmbientGlowHeightScale,
        kVertNoise,
        kTexNoise,
        kTime,
        kParamCount
    };
    static const char* const s_arrParamNames[kParamCount];
    static constexpr bool kWritesForcedColor = true;
    static constexpr bool kAnswersWithoutDescription = false;

    CQXRElectricMaterial() { m_nMaterialType = EQXM_QXRElectricMaterial; }
    ~CQXRElectricMaterial() override;

    // Without a description a default one is made.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRElectricMaterialClassID; }

    void Clear() override;
    UINT Begin() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"noise_lighting.fxo"; }

    CQXRTexture* PeekNoiseTexture() const { return m_pTexNoise; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CQXRTexture* m_pTexNoise = nullptr;  // counted
};

// A light colour around the mouse over a plane colour; no texture.
class CQXRSpotLightMaterial : public CQXRKindMaterial<CQXRSpotLightMaterial, CGSpotLightExpMaterial, 4> {
public:
    enum EParam { kColorDark, kColorLight, kRadiusParams, kMouseCoords, kParamCount };
    static const char* const s_arrParamNames[kParamCount];
    static constexpr bool kWritesForcedColor = false;
    static constexpr bool kAnswersWithoutDescription = false;

    CQXRSpotLightMaterial() { m_nMaterialType = EQXM_QXRSpotLightMaterial; }
    ~CQXRSpotLightMaterial() override;

    // Without a description a default one is made.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRSpotLightMaterialClassID; }

    UINT Begin() override;
    void OnCreateResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"spot_light.fxo"; }

    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
