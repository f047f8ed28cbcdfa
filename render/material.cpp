// The material base classes, the factory by description kind, the reader and
// the type names.

#include "render/material.h"

#include "core/record.h"
#include "render/exp_material.h"
#include "render/material_kinds.h"
#include "render/renderer.h"

namespace QX20 {

// ---- CQXRMaterial ----

CQXRMaterial::~CQXRMaterial() { AssignRef(m_pRenderer, nullptr); }

// The base class holds no description, so it answers null.
CGExpMaterial* CQXRMaterial::GetExpMaterial() { return nullptr; }

void CQXRMaterial::SetDrawFiltered(bool) {}

// Without a texture, both sizes answer 0 for every index.
int32_t CQXRMaterial::GetTextureWidth(int) { return 0; }

int32_t CQXRMaterial::GetTextureHeight(int) { return 0; }

bool CQXRMaterial::SetRenderer(CQXRenderer* renderer) {
    // The old renderer is dropped first, so a null argument leaves none held.
    AssignRef(m_pRenderer, nullptr);
    if (!renderer)
        return false;
    AssignRef(m_pRenderer, renderer);
    return true;
}

void CQXRMaterial::ReleaseRenderer() { AssignRef(m_pRenderer, nullptr); }

bool CQXRMaterial::SetParamValue(const char16_t* name, const CEditParamValue& value) {
    const CEditParamDesc* d = FindEditParam(name);
    // A plain string sent to a file-name parameter is rewrapped as a file name with no filter
    // before the base class stores it.
    if (d && d->nType == nEPT_FileName && value.m_nType == nEPT_String) {
        CEditParamValue asFile;
        asFile.SetFileName(value.m_strValue.c_str(), nullptr, 0);
        return CEditParams::SetParamValue(name, asFile);
    }
    return CEditParams::SetParamValue(name, value);
}

// ---- CQXRFXMaterial ----

CQXRFXMaterial::~CQXRFXMaterial() { ReleaseEffect(); }

void CQXRFXMaterial::Clear() {
    ReleaseEffect();
    // The effect is released before the renderer it was loaded through.
    ReleaseRenderer();
}

void CQXRFXMaterial::End() {
    if (m_pEffect)
        m_pEffect->End();
}

void CQXRFXMaterial::BeginPass(UINT pass) {
    if (m_pEffect)
        m_pEffect->BeginPass(pass);
}

void CQXRFXMaterial::EndPass() {
    if (m_pEffect)
        m_pEffect->EndPass();
}

bool CQXRFXMaterial::SelectTechnique() {
    if (!m_pEffect)
        return false;
    qxplat::D3DXHANDLE technique = nullptr;
    // A null start searches from the first technique; a null result means none validated, so
    // technique 0 is used instead.
    if (FAILED(m_pEffect->FindNextValidTechnique(nullptr, &technique)))
        return false;
    if (!technique)
        technique = m_pEffect->GetTechnique(0);
    return SUCCEEDED(m_pEffect->SetTechnique(technique));
}

bool CQXRFXMaterial::LoadEffect() {
    // The effect folder is made current before the load. Nothing is loaded when an effect is
    // already held or no renderer is set.
    if (!m_pEffect && m_pRenderer) {
        m_pRenderer->SetEffectFolder();
        m_pEffect = m_pRenderer->LoadEffect(GetEffectFile());
    }
    return m_pEffect != nullptr;
}

void CQXRFXMaterial::ReleaseEffect() {
    if (m_pEffect) {
        m_pEffect->Release();
        m_pEffect = nullptr;
    }
}

void CQXRFXMaterial::LookUpHandles(const char* const* names, qxplat::D3DXHANDLE* handles, int count) const {
    for (int i = 0; i < count; ++i)
        handles[i] = m_pEffect ? m_pEffect->GetParameterByName(nullptr, names[i]) : nullptr;
}

// ---- Factory, reader, names ----

namespace {

template <class T>
CQXRMaterial* Make(CGExpMaterial* description, CQXRenderer* renderer, bool create) {
    T* m = new T;
    // A failed initialisation still answers the material, as its description
    // asked for it; it draws nothing (Begin answers 0).
    m->Init(renderer, description, 1, create);
    return m;
}

} // namespace

CQXRMaterial* CreateRendererMaterial(CGExpMaterial* description, CQXRenderer* renderer, bool createResources) {
    if (!description || !renderer)
        return nullptr;
    // Each of the six description kinds maps to its material class; any other kind answers null
    // and creates nothing.
    switch (description->GetKind()) {
    case nEMK_Simple:
        return Make<CQXRSimpleMaterial>(description, renderer, createResources);
    case nEMK_Particle:
        return Make<CQXRParticleMaterial>(description, renderer, createResources);
    case nEMK_Mask:
        return Make<CQXRMaskMaterial>(description, renderer, createResources);
    case nEMK_Electric:
        return Make<CQXRElectricMaterial>(description, renderer, createResources);
    case nEMK_SpotLight:
        return Make<CQXRSpotLightMaterial>(description, renderer, createResources);
    case nEMK_Wave:
        return Make<CQXRWaveMaterial>(description, renderer, createResources);
    default:
        return nullptr;
    }
}

CQXRMaterial* ReadRendererMaterial(CGRecord& r) {
    if (!r.Renderer())
        return nullptr;
    CGExpMaterial* description = ReadExpMaterial(r);
    if (!description)
        return nullptr;
    // Resources are always created for read materials.
    CQXRMaterial* m = CreateRendererMaterial(description, r.Renderer(), true);
    // The material keeps its own reference, so the reader's reference is dropped here.
    description->Release();
    return m;
}

const char16_t* GetMaterialTypeName(int type) {
    static const char16_t* const kNames[] = {
        u"EQXM_QXRMaterial",      u"EQXM_QXRFontMaterial",     u"EQXM_QXRFXMaterial",
        u"EQXM_QXRSimpleMaterial", u"EQXM_QXRParticleMaterial", u"EQXM_QXRMaskMaterial",
        u"EQXM_QXRElectricMaterial", u"EQXM_QXRSpotLightMaterial", u"EQXM_QXRWaveMaterial",
    };
    // The index follows the EQXRMaterialType order from 0 to 8; a negative or larger type answers
    // null.
    return type >= 0 && type < static_cast<int>(std::size(kNames)) ? kNames[type] : nullptr;
}

} // namespace QX20
