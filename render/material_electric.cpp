// The electric material: a glow band over a noise texture scrolled by time.

#include "core/file.h"
#include "render/material_edit.h"
#include "render/material_kinds.h"

namespace QX20 {

using namespace material_detail;

// Binds the electric kind to its effect. Init accepts only an electric description or none, in
// which case a default is made. It attaches the description, copies the description's colour into
// the forced colour and may create resources for both resource types. OnCreateResources loads the
// noise texture on the texture event, then the effect and its handles; OnReleaseResources drops
// the texture before the base drops the effect. Begin pushes the matrix, forced colour, eight glow
// floats, noise texture and renderer time, then begins the effect. The names are looked up by
// index, so their order must follow EParam.
const char* const CQXRElectricMaterial::s_arrParamNames[kParamCount] = {
    "g_mtrxWVP", "g_vForcedRGBA",  "fGlowStrength", "fHeight",
    "fGlowFallOff", "fSpeed",       "fSampleDist",   "fAmbientGlow",
    "fAmbientGlowHeightScale", "fVertNoise", "g_texNoise", "fTime_0_X"};

namespace {

using M = CQXRElectricMaterial;
using D = CGElectricExpMaterial;

// Builds an editor float entry that reads and writes the description field F through the material;
// each of the eight glow values below uses it.
template <auto F>
constexpr CEditParamDesc Float(const char16_t* name, const char16_t* caption) {
    return EditParamCustom(name, nEPT_Float, caption, &EditGetField<M, F>, &EditSetField<M, F>);
}

// The eight glow values in the order the effect takes them.
constexpr float D::* kGlowFields[] = {&D::m_fGlowStrength, &D::m_fHeight,      &D::m_fGlowFallOff,
                                      &D::m_fSpeed,        &D::m_fSampleDist,  &D::m_fAmbientGlow,
                                      &D::m_fAmbientGlowHeightScale, &D::m_fVertNoise};
// Begin writes kGlowFields[i] to handle kGlowStrength + i, so the table must cover kGlowStrength
// through kVertNoise exactly: 9 - 2 + 1 = 8 fields.
static_assert(std::size(kGlowFields) == M::kVertNoise - M::kGlowStrength + 1);

} // namespace

constinit const CEditParamDesc CQXRElectricMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Material properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"Class ID", &EditGetTypeName<M>, nullptr),
    EditParamCustom(u"m_vColor", nEPT_Color, u"Color", &EditGetColor<M>, &EditSetColor<M>),
    Float<&D::m_fGlowStrength>(u"m_fGlowStrength", u"Glow Strength"),
    Float<&D::m_fHeight>(u"m_fHeight", u"Height"),
    Float<&D::m_fGlowFallOff>(u"m_fGlowFallOff", u"Glow FallOff"),
    Float<&D::m_fSpeed>(u"m_fSpeed", u"Speed"),
    Float<&D::m_fSampleDist>(u"m_fSampleDist", u"SampleDist"),
    Float<&D::m_fAmbientGlow>(u"m_fAmbientGlow", u"Ambient Glow"),
    Float<&D::m_fAmbientGlowHeightScale>(u"m_fAmbientGlowHeightScale", u"Ambient Glow Height Scale"),
    Float<&D::m_fVertNoise>(u"m_fVertNoise", u"Vertical Noise"),
    EditParamCustom(u"m_pTexNoise", nEPT_FileName, u"Noise texture", &EditGetFile<M, &D::m_pTexNoise, &M::m_pTexNoise>,
                    &EditSetFile<M, &D::m_pTexNoise, &M::m_pTexNoise>, &kEditFilterImageAll),
    QX_MATERIAL_GROUP_END(u"Material properties"),
};
QX_DEFINE_EDIT_PARAMS(CQXRElectricMaterial, nullptr);

CQXRElectricMaterial::~CQXRElectricMaterial() { Clear(); }

// The electric material edits only a description it already has.
bool CQXRElectricMaterial::EnsureEditDescription() { return m_pMaterial != nullptr; }

// A description of another kind fails. A null one is replaced by a default that `own` keeps alive
// until Attach has taken its reference.
bool CQXRElectricMaterial::Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool,
                                bool createResources) {
    if (description && description->GetKind() != nEMK_Electric)
        return false;
    CRefPtr<CGExpMaterial> own;
    if (!Attach(renderer, OrDefaultDescription(description, own), pool))
        return false;
    // The forced colour starts from the description's colour; because kWritesForcedColor is true,
    // WriteExpMaterial copies it back into the description.
    m_vForcedColor = m_pMaterial->m_vColor;
    if (createResources) {
        OnCreateResources(nEDXRT_Pure);
        OnCreateResources(nEDXRT_Managed);
    }
    return true;
}

void CQXRElectricMaterial::Clear() {
    ReleaseTexture(m_pTexNoise);
    CQXRKindMaterial::Clear();
}

// Returns 0 when the effect, renderer or description is missing; otherwise returns what
// BeginEffect returns.
UINT CQXRElectricMaterial::Begin() {
    if (!m_pEffect || !m_pRenderer || !m_pMaterial)
        return 0;
    SetMatrix(m_pEffect, m_arrHandles[kWVP], m_pRenderer->GetCombinedMatrix());
    SetColor(m_pEffect, m_arrHandles[kForcedRGBA], m_vForcedColor);
    for (size_t i = 0; i < std::size(kGlowFields); ++i)
        SetFloat(m_pEffect, m_arrHandles[kGlowStrength + i], m_pMaterial->*kGlowFields[i]);
    SetTexture(m_pEffect, m_arrHandles[kTexNoise], m_pTexNoise);
    // The renderer's total time goes in unscaled; fSpeed is sent separately among the glow floats.
    SetFloat(m_pEffect, m_arrHandles[kTime], m_pRenderer->GetTotalTime());
    return BeginEffect(m_pEffect);
}

void CQXRElectricMaterial::OnCreateResources(EDXResourceType type) {
    // The noise texture loads only on the texture event and only when none is held, so a repeated
    // create call does not load it twice.
    if (type == TextureEvent() && m_pMaterial && m_pRenderer && !m_pTexNoise)
        m_pTexNoise = LoadTexture(m_pRenderer, m_pMaterial->m_pTexNoise, nullptr, 0, m_nTexturePool);
    LoadEffectAndHandles();
}

// The texture goes on the texture event, before the base releases the effect and handles on
// nEDXRT_Pure.
void CQXRElectricMaterial::OnReleaseResources(EDXResourceType type) {
    if (type == TextureEvent())
        ReleaseTexture(m_pTexNoise);
    CQXRKindMaterial::OnReleaseResources(type);
}

} // namespace QX20
