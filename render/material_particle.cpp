// The particle material (one texture drawn with the description's twelve
// device states) and the wave material built on it.

#include "core/file.h"
#include "render/material_edit.h"
#include "render/material_kinds.h"

namespace QX20 {

using namespace material_detail;

// Runs the particle kind and the wave kind derived from it. The particle sends the matrix, the
// diffuse texture, twelve device-state integers from the description and the forced colour. The
// wave first sends its own three values through a second handle table, then calls BeginParticle.
// DescriptionKind decides which description kind Init accepts and EnsureEditDescription creates,
// so one Init serves both classes. The editor tables map Direct3D names to their values. The
// parameter names must follow EParam's order.
const char* const CQXRParticleMaterial::s_arrParamNames[kParamCount] = {
    "g_mtrxWVP",          "g_texDiffuse",         "g_dwTexFilter",    "g_dwZEnable",      "g_dwZWriteEnable",
    "g_dwAlphaBlendEnable", "g_dwAlphaBlendSrc", "g_dwAlphaBlendDst", "g_dwColorOp",      "g_dwColorArg1",
    "g_dwColorArg2",      "g_dwAlphaOp",          "g_dwAlphaArg1",    "g_dwAlphaArg2",    "g_vForcedRGBA",
};
// BeginParticle writes state i to handle kTexFilter + i, so the run kTexFilter..kAlphaArg2 must
// equal the description's state count: 13 - 2 + 1 = 12.
static_assert(CQXRParticleMaterial::kAlphaArg2 - CQXRParticleMaterial::kTexFilter + 1 ==
              CGParticleExpMaterial::kStateCount);

// These are looked up into m_arrWaveHandles, kept apart from the particle's fifteen handles, which
// the base's static_assert counts.
const char* const CQXRWaveMaterial::s_arrWaveParamNames[kWaveParamCount] = {"g_fTime", "g_vWaveSizeSpeed",
                                                                            "g_vAlphaWave"};

namespace {

using P = CQXRParticleMaterial;
using W = CQXRWaveMaterial;
using D = CGParticleExpMaterial;
using WD = CGWaveExpMaterial;

// The editor's enumerations, with the Direct3D values.
constexpr const char16_t* kFilterNames[] = {u"D3DTEXF_NONE", u"D3DTEXF_POINT", u"D3DTEXF_LINEAR"};
constexpr int32_t kFilterValues[] = {0, 1, 2};
// The count must match both arrays; the editor maps the chosen name's position to the value at the
// same position.
constexpr CEditEnumTable kFilterEnum{kFilterNames, kFilterValues, 3};

constexpr const char16_t* kBlendNames[] = {u"D3DBLEND_ZERO",        u"D3DBLEND_ONE",      u"D3DBLEND_SRCCOLOR",
                                           u"D3DBLEND_INVSRCCOLOR", u"D3DBLEND_SRCALPHA", u"D3DBLEND_INVSRCALPHA"};
// Direct3D blend values start at 1 (D3DBLEND_ZERO), so position 0 maps to 1.
constexpr int32_t kBlendValues[] = {1, 2, 3, 4, 5, 6};
constexpr CEditEnumTable kBlendEnum{kBlendNames, kBlendValues, 6};

constexpr const char16_t* kOpNames[] = {
    u"D3DTOP_DISABLE",  u"D3DTOP_SELECTARG1", u"D3DTOP_SELECTARG2",   u"D3DTOP_MODULATE",
    u"D3DTOP_MODULATE2X", u"D3DTOP_MODULATE4X", u"D3DTOP_ADD",         u"D3DTOP_ADDSIGNED",
    u"D3DTOP_ADDSIGNED2X", u"D3DTOP_SUBTRACT",  u"D3DTOP_ADDSMOOTH"};
// Direct3D texture ops start at 1 (D3DTOP_DISABLE), so position i maps to i + 1.
constexpr int32_t kOpValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr CEditEnumTable kOpEnum{kOpNames, kOpValues, 11};

constexpr const char16_t* kArgNames[] = {u"D3DTA_CURRENT", u"D3DTA_DIFFUSE", u"D3DTA_TEXTURE"};
// The order differs from the values: CURRENT is 1, DIFFUSE 0 and TEXTURE 2, so the editor must go
// through the table, not the position.
constexpr int32_t kArgValues[] = {1, 0, 2};
constexpr CEditEnumTable kArgEnum{kArgNames, kArgValues, 3};

// The particle material answers its own class name only while it is one;
// a wave material answers its type name.
bool GetParticleClassName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const P& m = Self<P>(self);
    // For example, a wave material's type is not EQXM_QXRParticleMaterial, so it shows
    // GetMaterialTypeName's answer for its own type.
    out.SetString(m.GetMaterialType() == EQXM_QXRParticleMaterial ? u"QXRParticleMaterial"
                                                                 : GetMaterialTypeName(m.GetMaterialType()));
    return true;
}

template <auto F>
constexpr CEditParamDesc EnumState(const char16_t* name, const char16_t* caption, const CEditEnumTable* table) {
    // An enum entry on a description state field, using the given name/value table.
    return EditParamCustom(name, nEPT_Enum, caption, &EditGetInt<P, F>, &EditSetInt<P, F>).EnumTable(table);
}
template <auto F>
constexpr CEditParamDesc SwitchState(const char16_t* name, const char16_t* caption) {
    // The device-state switches, read and written through EditGetSwitch and EditSetSwitch.
    return EditParamCustom(name, nEPT_Bool, caption, &EditGetSwitch<P, F>, &EditSetSwitch<P, F>);
}
template <auto F>
constexpr CEditParamDesc WaveField(const char16_t* name, const char16_t* caption) {
    using T = editparam_detail::Value<F>;
    // The editor type comes from the field's own type, so float and vector wave fields share this
    // one helper.
    return EditParamCustom(name, editparam_detail::TypeOf<T>(), caption, &EditGetField<W, F>, &EditSetField<W, F>);
}

} // namespace

constinit const CEditParamDesc CQXRParticleMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Material properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"Class ID", &GetParticleClassName, nullptr),
    EditParamCustom(u"m_pTexDiffuse", nEPT_FileName, u"Diffuse map", &EditGetFile<P, &D::m_pTexDiffuse, &P::m_pTexDiffuse>,
                    &EditSetFile<P, &D::m_pTexDiffuse, &P::m_pTexDiffuse>, &kEditFilterImageAll),
    EditParamCustom(u"m_pTexDiffuse_mask", nEPT_FileName, u"Diffuse alpha",
                    &EditGetFile<P, &D::m_pTexDiffuse_mask, &P::m_pTexDiffuse>,
                    &EditSetFile<P, &D::m_pTexDiffuse_mask, &P::m_pTexDiffuse>, &kEditFilterImageAll),
    EnumState<&D::g_dwTexFilter>(u"g_dwTexFilter", u"Tex Filter", &kFilterEnum),
    SwitchState<&D::g_dwZEnable>(u"g_dwZEnable", u"Z-Enable"),
    SwitchState<&D::g_dwZWriteEnable>(u"g_dwZWriteEnable", u"Z-Write Enable"),
    SwitchState<&D::g_dwAlphaBlendEnable>(u"g_dwAlphaBlendEnable", u"Alpha Blend Enable"),
    EnumState<&D::g_dwAlphaBlendSrc>(u"g_dwAlphaBlendSrc", u"Alpha Blend Src", &kBlendEnum),
    EnumState<&D::g_dwAlphaBlendDst>(u"g_dwAlphaBlendDst", u"Alpha Blend Dst", &kBlendEnum),
    EnumState<&D::g_dwColorOp>(u"g_dwColorOp", u"Color Op.", &kOpEnum),
    EnumState<&D::g_dwColorArg1>(u"g_dwColorArg1", u"Color Arg1", &kArgEnum),
    EnumState<&D::g_dwColorArg2>(u"g_dwColorArg2", u"Color Arg2", &kArgEnum),
    EnumState<&D::g_dwAlphaOp>(u"g_dwAlphaOp", u"Alpha Op.", &kOpEnum),
    EnumState<&D::g_dwAlphaArg1>(u"g_dwAlphaArg1", u"Alpha Arg1", &kArgEnum),
    EnumState<&D::g_dwAlphaArg2>(u"g_dwAlphaArg2", u"Alpha Arg2", &kArgEnum),
    EditParamCustom(u"m_vColor", nEPT_Color, u"Forced color", &EditGetColor<P>, &EditSetColor<P>),
    QX_MATERIAL_GROUP_END(u"Material properties"),
};
QX_DEFINE_EDIT_PARAMS(CQXRParticleMaterial, nullptr);

constinit const CEditParamDesc CQXRWaveMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Wave Material properties"),
    WaveField<&WD::m_fCommonSpeed>(u"m_fCommonSpeed", u"Common Speed"),
    WaveField<&WD::m_vWaveSize>(u"m_vWaveSize", u"Wave Size"),
    WaveField<&WD::m_vWaveSpeed>(u"m_vWaveSpeed", u"Wave Speed"),
    WaveField<&WD::m_fAlphaBase>(u"m_fAlphaBase", u"Alpha Base"),
    WaveField<&WD::m_fSinAlphaFactor>(u"m_fSinAlphaFactor", u"SinAlpha Factor"),
    WaveField<&WD::m_fSinAlphaArg1>(u"m_fSinAlphaArg1", u"Sin Alpha Arg"),
    WaveField<&WD::m_fSinAlphaTimeSpeed>(u"m_fSinAlphaTimeSpeed", u"Sin Alpha Time Speed"),
    QX_MATERIAL_GROUP_END(u"Wave Material properties"),
};
// The particle's parameter table is passed as the wave's base, so a wave material also gets the
// particle's entries.
QX_DEFINE_EDIT_PARAMS(CQXRWaveMaterial, &CQXRParticleMaterial::s_EditParams);

// ---- Particle ----

CQXRParticleMaterial::~CQXRParticleMaterial() { Clear(); }

// Makes a description of DescriptionKind() when none is held, so a wave material gets a wave
// description; the result is false if none could be made.
bool CQXRParticleMaterial::EnsureEditDescription() {
    if (!m_pMaterial)
        m_pMaterial = static_cast<CGParticleExpMaterial*>(CreateExpMaterial(DescriptionKind()));
    return m_pMaterial != nullptr;
}

bool CQXRParticleMaterial::Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool,
                                bool createResources) {
    // Only DescriptionKind() is accepted: nEMK_Particle here, nEMK_Wave for the wave. A null
    // description fails.
    if (!description || description->GetKind() != DescriptionKind() || !Attach(renderer, description, pool))
        return false;
    m_vForcedColor = m_pMaterial->m_vColor;
    // Only the texture event is sent. It loads the diffuse texture and also the effect and
    // handles, since OnCreateResources always calls LoadEffectAndHandles.
    if (createResources)
        OnCreateResources(TextureEvent());
    return true;
}

void CQXRParticleMaterial::Clear() {
    ReleaseTexture(m_pTexDiffuse);
    CQXRKindMaterial::Clear();
}

UINT CQXRParticleMaterial::Begin() {
    // Unlike the other kinds, a missing description does not stop Begin; BeginParticle then skips
    // the states and the colour.
    if (!m_pEffect || !m_pRenderer)
        return 0;
    return BeginParticle();
}

UINT CQXRParticleMaterial::BeginParticle() {
    SetMatrix(m_pEffect, m_arrHandles[kWVP], m_pRenderer->GetCombinedMatrix());
    SetTexture(m_pEffect, m_arrHandles[kTexDiffuse], m_pTexDiffuse);
    if (m_pMaterial) {
        // Entry i of s_arrStates pairs with handle kTexFilter + i, as the static_assert above
        // checks.
        for (int i = 0; i < CGParticleExpMaterial::kStateCount; ++i)
            SetInt(m_pEffect, m_arrHandles[kTexFilter + i],
                   m_pMaterial->*CGParticleExpMaterial::s_arrStates[i].pMember);
        SetColor(m_pEffect, m_arrHandles[kForcedRGBA], m_vForcedColor);
    }
    return BeginEffect(m_pEffect);
}

void CQXRParticleMaterial::OnCreateResources(EDXResourceType type) {
    // The diffuse texture and its alpha file load only on the texture event and only when none is
    // held.
    if (type == TextureEvent() && m_pMaterial && m_pRenderer && !m_pTexDiffuse)
        m_pTexDiffuse = LoadTexture(m_pRenderer, m_pMaterial->m_pTexDiffuse, &m_pMaterial->m_pTexDiffuse_mask, 0,
                                    m_nTexturePool);
    LoadEffectAndHandles();
}

void CQXRParticleMaterial::OnReleaseResources(EDXResourceType type) {
    if (type == TextureEvent())
        ReleaseTexture(m_pTexDiffuse);
    CQXRKindMaterial::OnReleaseResources(type);
}

// ---- Wave ----

void CQXRWaveMaterial::LookUpKindHandles() {
    // The particle's fifteen handles are looked up first, then the wave's three into their own
    // table.
    CQXRKindMaterial::LookUpKindHandles();
    LookUpHandles(s_arrWaveParamNames, m_arrWaveHandles, kWaveParamCount);
}

// Both tables are nulled, so the base's release on nEDXRT_Pure leaves no stale wave handle behind.
void CQXRWaveMaterial::ClearKindHandles() {
    CQXRKindMaterial::ClearKindHandles();
    for (auto& h : m_arrWaveHandles)
        h = nullptr;
}

UINT CQXRWaveMaterial::Begin() {
    // The wave description is m_pMaterial cast down; Init accepted only nEMK_Wave for this class.
    const CGWaveExpMaterial* d = GetWaveDescription();
    if (!m_pEffect || !m_pRenderer || !d)
        return 0;
    SetVector(m_pEffect, m_arrWaveHandles[kWaveSizeSpeed], d->m_vWaveSize.x, d->m_vWaveSize.y, d->m_vWaveSpeed.x,
              d->m_vWaveSpeed.y);
    SetVector(m_pEffect, m_arrWaveHandles[kAlphaWave], d->m_fAlphaBase, d->m_fSinAlphaFactor, d->m_fSinAlphaArg1,
              d->m_fSinAlphaTimeSpeed);
    // Time is scaled by m_fCommonSpeed: a speed of 0.5 at a total time of 10 sends 5.
    SetFloat(m_pEffect, m_arrWaveHandles[kTime], d->m_fCommonSpeed * m_pRenderer->GetTotalTime());
    // The particle values follow the wave's, then the effect begins. BeginParticle relies on the
    // effect and renderer checks made above.
    return BeginParticle();
}

} // namespace QX20
