// The mask material: a top and a bottom picture blended through an alpha mask
// that the mask-cleaning puzzle rubs away.

#include <cstring>

#include "core/file.h"
#include "render/material_edit.h"
#include "render/material_kinds.h"

namespace QX20 {

using namespace material_detail;

// Runs the mask kind, which needs a mask description. The top and bottom pictures load with their
// alpha files on the texture event. The mask is loaded separately, or made blank at the bottom
// picture's size, and it stays until a nEDXRT_Pure release. After each effect load, the current
// technique is checked by name and validated to set the fallback flag. Begin binds the matrix, the
// three textures and the forced colour. The names are looked up by index, so their order must
// follow EParam.
const char* const CQXRMaskMaterial::s_arrParamNames[kParamCount] = {"g_mtrxWVP", "g_texTop", "g_texMask", "g_texBtm",
                                                                    "g_vForcedRGBA"};

namespace {

using M = CQXRMaskMaterial;
using D = CGMaskExpMaterial;

// The technique that blends by the mask; any other is a fallback.
constexpr const char* kMaskTechnique = "RenderScene_norm";

// Builds an editor file entry for description field Field whose texture lives in material slot
// Slot. The alpha entries below share the slot of the picture they belong to.
template <auto Field, auto Slot>
constexpr CEditParamDesc File(const char16_t* name, const char16_t* caption) {
    return EditParamCustom(name, nEPT_FileName, caption, &EditGetFile<M, Field, Slot>, &EditSetFile<M, Field, Slot>,
                           &kEditFilterImageAll);
}

} // namespace

// Top alpha and bottom alpha name m_pTexTop and m_pTexBtm as their slots, the same textures as
// their pictures, because each picture loads together with its alpha file.
constinit const CEditParamDesc CQXRMaskMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Material properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"Class ID", &EditGetTypeName<M>, nullptr),
    File<&D::m_pTexTop, &M::m_pTexTop>(u"m_pTexTop", u"Tex Top"),
    File<&D::m_pTexTop_mask, &M::m_pTexTop>(u"m_pTexTop_mask", u"Tex Top alpha"),
    File<&D::m_pTexMask, &M::m_pTexMask>(u"m_pTexMask", u"Tex Mask"),
    File<&D::m_pTexBtm, &M::m_pTexBtm>(u"m_pTexBtm", u"Tex Bottom"),
    File<&D::m_pTexBtm_mask, &M::m_pTexBtm>(u"m_pTexBtm_mask", u"Tex Bottom alpha"),
    EditParamCustom(u"m_vColor", nEPT_Color, u"Forced color", &EditGetColor<M>, &EditSetColor<M>),
    QX_MATERIAL_GROUP_END(u"Material properties"),
};
QX_DEFINE_EDIT_PARAMS(CQXRMaskMaterial, nullptr);

CQXRMaskMaterial::~CQXRMaskMaterial() { Clear(); }

// Makes an empty mask description when none is held, so the editor always has one to change; the
// result is always true.
bool CQXRMaskMaterial::EnsureEditDescription() {
    if (!m_pMaterial)
        m_pMaterial = new CGMaskExpMaterial;
    return true;
}

bool CQXRMaskMaterial::Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool,
                            bool createResources) {
    // Unlike the electric kind, a null description fails here and no default is made.
    if (!description || description->GetKind() != nEMK_Mask || !Attach(renderer, description, pool))
        return false;
    m_vForcedColor = m_pMaterial->m_vColor;
    if (createResources) {
        OnCreateResources(nEDXRT_Pure);
        OnCreateResources(nEDXRT_Managed);
    }
    return true;
}

void CQXRMaskMaterial::Clear() {
    ReleaseTexture(m_pTexTop);
    ReleaseTexture(m_pTexBtm);
    ReleaseTexture(m_pTexMask);
    CQXRKindMaterial::Clear();
}

// The caller receives its own reference and must release it. The result is null when no bottom
// picture is loaded.
CQXRTexture* CQXRMaskMaterial::GetBottomTexture() const {
    if (m_pTexBtm)
        m_pTexBtm->AddRef();
    return m_pTexBtm;
}

CQXRTexture* CQXRMaskMaterial::GetMaskTexture() const {
    if (m_pTexMask)
        m_pTexMask->AddRef();
    return m_pTexMask;
}

UINT CQXRMaskMaterial::Begin() {
    if (!m_pEffect || !m_pRenderer || !m_pMaterial)
        return 0;
    SetMatrix(m_pEffect, m_arrHandles[kWVP], m_pRenderer->GetCombinedMatrix());
    SetTexture(m_pEffect, m_arrHandles[kTexTop], m_pTexTop);
    SetTexture(m_pEffect, m_arrHandles[kTexMask], m_pTexMask);
    SetTexture(m_pEffect, m_arrHandles[kTexBtm], m_pTexBtm);
    SetColor(m_pEffect, m_arrHandles[kForcedRGBA], m_vForcedColor);
    return BeginEffect(m_pEffect);
}

void CQXRMaskMaterial::OnCreateResources(EDXResourceType type) {
    if (type == TextureEvent() && m_pMaterial && m_pRenderer) {
        if (!m_pTexTop)
            m_pTexTop = LoadTexture(m_pRenderer, m_pMaterial->m_pTexTop, &m_pMaterial->m_pTexTop_mask, 0,
                                    m_nTexturePool);
        if (!m_pTexBtm)
            m_pTexBtm = LoadTexture(m_pRenderer, m_pMaterial->m_pTexBtm, &m_pMaterial->m_pTexBtm_mask, 0,
                                    m_nTexturePool);
    }
    // This runs for either resource type, but only while no mask is held, so the mask is made once
    // and survives managed-only releases.
    if (!m_pTexMask && m_pMaterial && m_pRenderer) {
        // A mask of its own, outside the cache: the puzzle rubs it.
        m_pTexMask = LoadTexture(m_pRenderer, m_pMaterial->m_pTexMask, nullptr, qxplat::D3DFMT_A8, 0, false);
        // The mask takes the bottom picture's size; it is created only when both sizes are
        // positive, otherwise m_pTexMask stays null.
        const int32_t w = TextureWidth(m_pTexBtm), h = TextureHeight(m_pTexBtm);
        // Nothing rubbed yet: a clear mask of the bottom picture's size.
        if (!m_pTexMask && w > 0 && h > 0) {
            // Dynamic usage lets the mask be rewritten; filling it with 0 gives a fully clear
            // start.
            m_pTexMask = m_pRenderer->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                                    qxplat::D3DUSAGE_DYNAMIC, qxplat::D3DFMT_A8, 0);
            if (m_pTexMask)
                m_pRenderer->FillTexture(m_pTexMask, 0);
        }
    }
    // The flag is reset to true on every load. It clears only when the current technique is named
    // kMaskTechnique and that technique also validates.
    if (LoadEffectAndHandles()) {
        m_blFallback = true;
        qxplat::D3DXHANDLE current = m_pEffect->GetCurrentTechnique();
        qxplat::D3DXTECHNIQUE_DESC desc;
        if (SUCCEEDED(m_pEffect->GetTechniqueDesc(current, &desc)) && desc.Name &&
            std::strcmp(desc.Name, kMaskTechnique) == 0)
            m_blFallback = false;
        // A validation failure overrides a matching name, so a named but unsupported technique
        // still counts as the fallback.
        if (FAILED(m_pEffect->ValidateTechnique(current)))
            m_blFallback = true;
    }
}

// Top and bottom go on the texture event. The mask goes only on nEDXRT_Pure, so what has been
// rubbed survives other releases.
void CQXRMaskMaterial::OnReleaseResources(EDXResourceType type) {
    if (type == TextureEvent()) {
        ReleaseTexture(m_pTexTop);
        ReleaseTexture(m_pTexBtm);
    }
    if (type == nEDXRT_Pure)
        ReleaseTexture(m_pTexMask);
    CQXRKindMaterial::OnReleaseResources(type);
}

} // namespace QX20
