// The simple material: one texture, point or linear, tinted by the forced colour.

#include "core/file.h"
#include "render/material_edit.h"
#include "render/material_kinds.h"

namespace QX20 {

using namespace material_detail;

// Binds a simple material's description to its effect. Init attaches the description and copies
// its colour. Resource events load the diffuse texture and the effect handles. Begin pushes the
// combined matrix, texture, forced colour and filter mode, then starts the effect. The editor rows
// below read and write the description, with the filter flag going through the two custom
// accessors. Begin indexes m_arrHandles with kWVP, kTexDiffuse, kForcedRGBA and kTexFilter,
// alongside these names.
const char* const CQXRSimpleMaterial::s_arrParamNames[kParamCount] = {"g_mtrxWVP", "g_texDiffuse", "g_vForcedRGBA",
                                                                      "g_dwTexFilter"};

namespace {

using M = CQXRSimpleMaterial;

// Reports success even without a description, leaving out unset.
bool GetFiltered(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    if (const CGSimpleExpMaterial* d = Self<M>(self).EditDescription())
        out.SetBool(d->m_blDrawFiltered);
    return true;
}

// Fails without a description; the new flag only reaches the effect at the next Begin.
bool SetFiltered(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    CGSimpleExpMaterial* d = Self<M>(self).EditDescription();
    if (!d)
        return false;
    d->m_blDrawFiltered = in.m_blValue;
    return true;
}

} // namespace

constinit const CEditParamDesc CQXRSimpleMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Material properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"Class ID", &EditGetTypeName<M>, nullptr),
    EditParamCustom(u"m_pTexDiffuse", nEPT_FileName, u"Diffuse map",
                    &EditGetFile<M, &CGSimpleExpMaterial::m_pTexDiffuse, &M::m_pTexDiffuse>,
                    &EditSetFile<M, &CGSimpleExpMaterial::m_pTexDiffuse, &M::m_pTexDiffuse>, &kEditFilterImageAll),
    EditParamCustom(u"m_pTexDiffuse_mask", nEPT_FileName, u"Diffuse alpha",
                    &EditGetFile<M, &CGSimpleExpMaterial::m_pTexDiffuse_mask, &M::m_pTexDiffuse>,
                    &EditSetFile<M, &CGSimpleExpMaterial::m_pTexDiffuse_mask, &M::m_pTexDiffuse>,
                    &kEditFilterImageAll),
    EditParamCustom(u"m_vColor", nEPT_Color, u"Forced color", &EditGetColor<M>, &EditSetColor<M>),
    EditParamCustom(u"m_pMaterial->m_blDrawFiltered", nEPT_Bool, u"Filter texture", &GetFiltered, &SetFiltered),
    QX_MATERIAL_GROUP_END(u"Material properties"),
};
QX_DEFINE_EDIT_PARAMS(CQXRSimpleMaterial, nullptr);

CQXRSimpleMaterial::~CQXRSimpleMaterial() { Clear(); }

bool CQXRSimpleMaterial::EnsureEditDescription() {
    // Makes an empty description once, so editing always has one to write to; never fails.
    if (!m_pMaterial)
        m_pMaterial = new CGSimpleExpMaterial;
    return true;
}

bool CQXRSimpleMaterial::Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool,
                              bool createResources) {
    // Rejects a null or non-simple description before Attach, so the colour copy below reads a
    // simple description.
    if (!description || description->GetKind() != nEMK_Simple || !Attach(renderer, description, pool))
        return false;
    m_vForcedColor = m_pMaterial->m_vColor;
    // Only the texture event is raised here; that handler also loads the effect.
    if (createResources)
        OnCreateResources(TextureEvent());
    return true;
}

void CQXRSimpleMaterial::Clear() {
    ReleaseTexture(m_pTexDiffuse);
    CQXRKindMaterial::Clear();
}

void CQXRSimpleMaterial::SetDrawFiltered(bool filtered) {
    if (m_pMaterial)
        m_pMaterial->m_blDrawFiltered = filtered;
}

UINT CQXRSimpleMaterial::Begin() {
    // Zero passes when the effect, renderer or description is missing.
    if (!m_pEffect || !m_pRenderer || !m_pMaterial)
        return 0;
    SetMatrix(m_pEffect, m_arrHandles[kWVP], m_pRenderer->GetCombinedMatrix());
    SetTexture(m_pEffect, m_arrHandles[kTexDiffuse], m_pTexDiffuse);
    SetColor(m_pEffect, m_arrHandles[kForcedRGBA], m_vForcedColor);
    // The simple program filters linearly for 2 and by point for any other value.
    SetInt(m_pEffect, m_arrHandles[kTexFilter], m_pMaterial->m_blDrawFiltered ? 2 : 1);
    return BeginEffect(m_pEffect);
}

void CQXRSimpleMaterial::OnCreateResources(EDXResourceType type) {
    // Loads the diffuse texture only when none is held, with the mask file supplying its alpha.
    if (type == TextureEvent() && m_pMaterial && m_pRenderer && !m_pTexDiffuse)
        m_pTexDiffuse = LoadTexture(m_pRenderer, m_pMaterial->m_pTexDiffuse, &m_pMaterial->m_pTexDiffuse_mask, 0,
                                    m_nTexturePool);
    // The effect and handles are loaded on every event type, not only the texture one.
    LoadEffectAndHandles();
}

void CQXRSimpleMaterial::OnReleaseResources(EDXResourceType type) {
    if (type == TextureEvent())
        ReleaseTexture(m_pTexDiffuse);
    CQXRKindMaterial::OnReleaseResources(type);
}

} // namespace QX20
