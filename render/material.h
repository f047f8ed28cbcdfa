#pragma once
// Renderer materials: the live, device-bound form of a material description.
// A material holds the effect of its kind (shared through the renderer's
// effect cache), the textures its description names (shared through the
// texture cache) and the effect's parameter handles, and brackets every draw
// of its users:
//
//     UINT n = m->Begin();
//     for (UINT i = 0; i < n; ++i) { m->BeginPass(i); /* draw */ m->EndPass(); }
//     m->End();   // also when n is 0
//
// Resources follow the renderer's device-loss protocol: textures belong to
// the event of the material's pool (pool 0 to nEDXRT_Pure, pools 1 and 2 to
// nEDXRT_Managed); effects, their handles and the mask texture always belong
// to nEDXRT_Pure. Main thread only.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "platform/gfx/gfx_effect.h"
#include "render/render_callback.h"

namespace QX20 {

class CGExpMaterial;
class CGRecord;
class CQXRenderer;
class CQXRTexture;

enum EQXRMaterialType : int32_t {
    EQXM_QXRMaterial = 0,
    EQXM_QXRFontMaterial = 1,
    EQXM_QXRFXMaterial = 2,
    EQXM_QXRSimpleMaterial = 3,
    EQXM_QXRParticleMaterial = 4,
    EQXM_QXRMaskMaterial = 5,
    EQXM_QXRElectricMaterial = 6,
    EQXM_QXRSpotLightMaterial = 7,
    EQXM_QXRWaveMaterial = 8,
};

// Class ids the editor sees (CEditParams::GetClassID).
enum EQXRMaterialClassID : int32_t {
    kQXRSimpleMaterialClassID = 0x500,
    kQXRParticleMaterialClassID = 0x501,
    kQXRMaskMaterialClassID = 0x502,
    kQXRElectricMaterialClassID = 0x503,
    kQXRSpotLightMaterialClassID = 0x504,
    kQXRWaveMaterialClassID = 0x505,
};

// The image filter of the simple material's file parameters, "All files" included.
inline constexpr CEditFileFilter kEditFilterImageAll =
    MakeEditFileFilter(u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0");

class CQXRMaterial : public CEditParams {
public:
    ~CQXRMaterial() override;
    CQXRMaterial(const CQXRMaterial&) = delete;
    CQXRMaterial& operator=(const CQXRMaterial&) = delete;

    // A new material (count 1) of the same kind for the same renderer,
    // description (shared) and pool, resources created; null on failure.
    virtual CQXRMaterial* Duplicate() = 0;
    // Lets go of the description, the textures, the effect and the renderer.
    virtual void Clear() = 0;
    // Release for 17 and 16, then create for 17 and 16; true.
    virtual bool RecreateResources() = 0;
    // The description with a new reference; null when none.
    virtual CGExpMaterial* GetExpMaterial();
    virtual void SetDrawFiltered(bool filtered);
    // Size of the main texture in texels; 0 when there is none.
    virtual int32_t GetTextureWidth(int index);
    virtual int32_t GetTextureHeight(int index);
    // Sets the effect's parameters and begins it: the pass count, 0 for nothing to draw.
    virtual UINT Begin() = 0;
    virtual void End() = 0;
    virtual void BeginPass(UINT pass) = 0;
    virtual void EndPass() = 0;
    // The description's kind and record; false for a missing description or
    // a failed write.
    virtual bool WriteExpMaterial(CGRecord& r) = 0;
    virtual void OnCreateResources(EDXResourceType type) = 0;
    virtual void OnReleaseResources(EDXResourceType type) = 0;

    // A file name is also accepted as a plain string.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

    int32_t GetMaterialType() const { return m_nMaterialType; }
    // Drops the current renderer and keeps the new one; false (nothing kept) for null.
    bool SetRenderer(CQXRenderer* renderer);
    void ReleaseRenderer();
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    qxplat::D3DPOOL GetTexturePool() const { return m_nTexturePool; }

    // The colour the programs multiply in; the drawables set it at run time.
    const CGColor& GetForcedColor() const { return m_vForcedColor; }
    void SetForcedColor(const CGColor& c) { m_vForcedColor = c; }
    void SetForcedRGB(float r, float g, float b)
    {
        m_vForcedColor.r = r;
        m_vForcedColor.g = g;
        m_vForcedColor.b = b;
    }
    void SetForcedAlpha(float a) { m_vForcedColor.a = a; }
    float GetForcedAlpha() const { return m_vForcedColor.a; }

    // The resource event the textures of this material belong to.
    EDXResourceType TextureEvent() const { return m_nTexturePool == 0 ? nEDXRT_Pure : nEDXRT_Managed; }

protected:
    CQXRMaterial() = default;

    int32_t m_nMaterialType = EQXM_QXRMaterial;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    qxplat::D3DPOOL m_nTexturePool = 0;
    CGColor m_vForcedColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// A material drawn through one effect file.
class CQXRFXMaterial : public CQXRMaterial {
public:
    ~CQXRFXMaterial() override;

    void Clear() override;
    void End() override;
    void BeginPass(UINT pass) override;
    void EndPass() override;

    // The kind's effect file name.
    virtual const char16_t* GetEffectFile() = 0;
    // Makes the first valid technique current (technique 0 when none validates);
    // false without an effect or when the effect refuses.
    virtual bool SelectTechnique();

    // Without a new reference; null until loaded.
    qxplat::GfxEffect* GetEffect() const { return m_pEffect; }

protected:
    CQXRFXMaterial() { m_nMaterialType = EQXM_QXRFXMaterial; }
    // Loads the kind's effect through the renderer's cache when none is held.
    bool LoadEffect();
    void ReleaseEffect();
    // One handle per name, null for names the effect lacks.
    void LookUpHandles(const char* const* names, qxplat::D3DXHANDLE* handles, int count) const;

    qxplat::GfxEffect* m_pEffect = nullptr;  // counted
};

// A new material (count 1) for a description of kind 1-6, pool 1 (managed),
// resources created when asked; null for a null argument or another kind.
// The description stays the caller's; the material keeps its own reference.
CQXRMaterial* CreateRendererMaterial(CGExpMaterial* description, CQXRenderer* renderer, bool createResources);
// Reads a description (kind and record) and makes its material with
// resources on the record's renderer; null without a renderer or for an
// unreadable record.
CQXRMaterial* ReadRendererMaterial(CGRecord& r);
// "EQXM_QXRMaterial" ... "EQXM_QXRWaveMaterial" for types 0-8; null otherwise.
const char16_t* GetMaterialTypeName(int type);

} // namespace QX20
