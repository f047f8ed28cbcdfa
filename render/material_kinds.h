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

#include "render/exp_material.h"
#include "render/material.h"

namespace QX20 {

// One texture, point or linear, tinted by the forced colour.
class CQXRSimpleMaterial : public CQXRFXMaterial {
public:
    enum EParam { kWVP, kTexDiffuse, kForcedRGBA, kTexFilter, kParamCount };
    static const char* const s_arrParamNames[kParamCount];

    CQXRSimpleMaterial() { m_nMaterialType = EQXM_QXRSimpleMaterial; }
    ~CQXRSimpleMaterial() override;

    // False without a description of kind 1 or without a renderer.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRSimpleMaterialClassID; }

    CQXRMaterial* Duplicate() override;
    void Clear() override;
    bool RecreateResources() override;
    CGExpMaterial* GetExpMaterial() override;
    void SetDrawFiltered(bool filtered) override;
    int32_t GetTextureWidth(int index) override;
    int32_t GetTextureHeight(int index) override;
    UINT Begin() override;
    bool WriteExpMaterial(CGFile* stream) override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"one_tex_common.fxo"; }

    CGSimpleExpMaterial* GetDescription() const { return m_pMaterial; }
    CQXRTexture* PeekDiffuseTexture() const { return m_pTexDiffuse; }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = true;
    CGSimpleExpMaterial* EditDescription() const { return m_pMaterial; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CGSimpleExpMaterial* m_pMaterial = nullptr;  // counted
    CQXRTexture* m_pTexDiffuse = nullptr;        // counted
    qxplat::D3DXHANDLE m_arrHandles[kParamCount] = {};
};

// One texture drawn with the description's twelve device states.
class CQXRParticleMaterial : public CQXRFXMaterial {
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

    CQXRParticleMaterial() { m_nMaterialType = EQXM_QXRParticleMaterial; }
    ~CQXRParticleMaterial() override;

    // False without a description of kind 2 (kind 6 for the wave) or without a renderer.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRParticleMaterialClassID; }

    CQXRMaterial* Duplicate() override;
    void Clear() override;
    bool RecreateResources() override;
    CGExpMaterial* GetExpMaterial() override;
    int32_t GetTextureWidth(int index) override;
    int32_t GetTextureHeight(int index) override;
    UINT Begin() override;
    bool WriteExpMaterial(CGFile* stream) override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"one_tex_adv.fxo"; }

    CGParticleExpMaterial* GetDescription() const { return m_pMaterial; }
    CQXRTexture* PeekDiffuseTexture() const { return m_pTexDiffuse; }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = true;
    CGParticleExpMaterial* EditDescription() const { return m_pMaterial; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

protected:
    // The description kind this class is made from.
    virtual int32_t DescriptionKind() const { return nEMK_Particle; }
    // A new material of this class, not initialised.
    virtual CQXRParticleMaterial* NewOfSameKind() const { return new CQXRParticleMaterial; }
    // Sets the particle parameters (after the wave's own) and begins the effect.
    UINT BeginParticle();
    // Handles of the particle parameters, then the kind's own.
    virtual void LookUpKindHandles();
    virtual void ClearKindHandles();

    CGParticleExpMaterial* m_pMaterial = nullptr;  // counted
    CQXRTexture* m_pTexDiffuse = nullptr;          // counted
    qxplat::D3DXHANDLE m_arrHandles[kParamCount] = {};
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
class CQXRMaskMaterial : public CQXRFXMaterial {
public:
    enum EParam { kWVP, kTexTop, kTexMask, kTexBtm, kForcedRGBA, kParamCount };
    static const char* const s_arrParamNames[kParamCount];

    CQXRMaskMaterial() { m_nMaterialType = EQXM_QXRMaskMaterial; }
    ~CQXRMaskMaterial() override;

    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRMaskMaterialClassID; }

    CQXRMaterial* Duplicate() override;
    void Clear() override;
    bool RecreateResources() override;
    CGExpMaterial* GetExpMaterial() override;
    int32_t GetTextureWidth(int index) override;
    int32_t GetTextureHeight(int index) override;
    UINT Begin() override;
    bool WriteExpMaterial(CGFile* stream) override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"two_tex_mask_blend.fxo"; }

    // With a new reference, or null.
    CQXRTexture* GetBottomTexture() const;
    CQXRTexture* GetMaskTexture() const;
    CQXRTexture* PeekTopTexture() const { return m_pTexTop; }
    // Set when the effect does not run its "RenderScene_norm" technique.
    bool UsesFallbackTechnique() const { return m_blFallback; }
    CGMaskExpMaterial* GetDescription() const { return m_pMaterial; }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = true;
    CGMaskExpMaterial* EditDescription() const { return m_pMaterial; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CGMaskExpMaterial* m_pMaterial = nullptr;  // counted
    CQXRTexture* m_pTexTop = nullptr;          // counted, each
    CQXRTexture* m_pTexBtm = nullptr;
    CQXRTexture* m_pTexMask = nullptr;
    qxplat::D3DXHANDLE m_arrHandles[kParamCount] = {};
    bool m_blFallback = true;
};

// A glow band over a scrolled noise texture.
class CQXRElectricMaterial : public CQXRFXMaterial {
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

    CQXRElectricMaterial() { m_nMaterialType = EQXM_QXRElectricMaterial; }
    ~CQXRElectricMaterial() override;

    // Without a description a default one is made.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRElectricMaterialClassID; }

    CQXRMaterial* Duplicate() override;
    void Clear() override;
    bool RecreateResources() override;
    CGExpMaterial* GetExpMaterial() override;
    UINT Begin() override;
    bool WriteExpMaterial(CGFile* stream) override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"noise_lighting.fxo"; }

    CGElectricExpMaterial* GetDescription() const { return m_pMaterial; }
    CQXRTexture* PeekNoiseTexture() const { return m_pTexNoise; }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = false;
    CGElectricExpMaterial* EditDescription() const { return m_pMaterial; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CGElectricExpMaterial* m_pMaterial = nullptr;  // counted
    CQXRTexture* m_pTexNoise = nullptr;            // counted
    qxplat::D3DXHANDLE m_arrHandles[kParamCount] = {};
};

// A light colour around the mouse over a plane colour; no texture.
class CQXRSpotLightMaterial : public CQXRFXMaterial {
public:
    enum EParam { kColorDark, kColorLight, kRadiusParams, kMouseCoords, kParamCount };
    static const char* const s_arrParamNames[kParamCount];

    CQXRSpotLightMaterial() { m_nMaterialType = EQXM_QXRSpotLightMaterial; }
    ~CQXRSpotLightMaterial() override;

    // Without a description a default one is made.
    bool Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool, bool createResources);

    int GetClassID() const override { return kQXRSpotLightMaterialClassID; }

    CQXRMaterial* Duplicate() override;
    void Clear() override;
    bool RecreateResources() override;
    CGExpMaterial* GetExpMaterial() override;
    UINT Begin() override;
    bool WriteExpMaterial(CGFile* stream) override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    const char16_t* GetEffectFile() override { return u"spot_light.fxo"; }

    CGSpotLightExpMaterial* GetDescription() const { return m_pMaterial; }

    // Editor access to the description.
    static constexpr bool kAnswersWithoutDescription = false;
    CGSpotLightExpMaterial* EditDescription() const { return m_pMaterial; }
    bool EnsureEditDescription();

    QX_DECLARE_EDIT_PARAMS();

private:
    CGSpotLightExpMaterial* m_pMaterial = nullptr;  // counted
    qxplat::D3DXHANDLE m_arrHandles[kParamCount] = {};
};

} // namespace QX20
