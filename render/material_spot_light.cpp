// The spot-light material: a light colour around the mouse over a plane colour.

#include "core/file.h"
#include "render/material_edit.h"
#include "render/material_kinds.h"

namespace QX20 {

using namespace material_detail;

// Drives the spot-light program, which uses no texture. Begin multiplies the description's plane
// and light colours by the forced colour, turns the pixel radius into fractions of the client size
// and passes the mouse position. Init accepts a null description, substitutes a default one and
// resets the forced colour to white.
const char* const CQXRSpotLightMaterial::s_arrParamNames[kParamCount] = {"g_vColorDark", "g_vColorLight",
                                                                         "g_vRadiusParams", "g_vMouseCoordsXY_NDC"};

namespace {

using M = CQXRSpotLightMaterial;
using D = CGSpotLightExpMaterial;

// The plane colour is also the material's forced colour.
bool SetPlaneColor(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    // Writes the plane colour and makes it the forced colour too, so Begin also tints the light
    // colour by it: a light channel of 1 with a plane channel of 0.5 reaches the effect as 0.5.
    M& m = Self<M>(self);
    if (!m.EditDescription())
        return false;
    m.EditDescription()->m_vColorDark = in.m_Color;
    m.SetForcedColor(in.m_Color);
    return true;
}

CGColor Times(const CGColor& a, const CGColor& b) { return CGColor{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace

constinit const CEditParamDesc CQXRSpotLightMaterial::s_arrEditParams[] = {
    EditParamGroup(u"Material properties"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"Class ID", &EditGetTypeName<M>, nullptr),
    EditParamCustom(u"m_vColorDark", nEPT_Color, u"Plane-Color ", &EditGetField<M, &D::m_vColorDark>, &SetPlaneColor),
    EditParamCustom(u"m_vColorLight", nEPT_Color, u"Light-Color", &EditGetField<M, &D::m_vColorLight>,
                    &EditSetField<M, &D::m_vColorLight>),
    EditParamCustom(u"m_fRadius", nEPT_Float, u"Radius", &EditGetField<M, &D::m_fRadius>,
                    &EditSetField<M, &D::m_fRadius>),
    QX_MATERIAL_GROUP_END(u"Material properties"),
};
QX_DEFINE_EDIT_PARAMS(CQXRSpotLightMaterial, nullptr);

CQXRSpotLightMaterial::~CQXRSpotLightMaterial() { Clear(); }

// Edits need an attached description; none is created here.
bool CQXRSpotLightMaterial::EnsureEditDescription() { return m_pMaterial != nullptr; }

bool CQXRSpotLightMaterial::Init(CQXRenderer* renderer, CGExpMaterial* description, qxplat::D3DPOOL pool,
                                 bool createResources) {
    // A null description passes and a default is used below; one of another kind fails.
    if (description && description->GetKind() != nEMK_SpotLight)
        return false;
    CRefPtr<CGExpMaterial> own;
    if (!Attach(renderer, OrDefaultDescription(description, own), pool))
        return false;
    // White leaves Begin's colour products equal to the description colours.
    m_vForcedColor = CGColor{1.0f, 1.0f, 1.0f, 1.0f};
    if (createResources)
        OnCreateResources(nEDXRT_Pure);
    return true;
}

UINT CQXRSpotLightMaterial::Begin() {
    if (!m_pEffect || !m_pRenderer || !m_pMaterial)
        return 0;
    SetColor(m_pEffect, m_arrHandles[kColorDark], Times(m_pMaterial->m_vColorDark, m_vForcedColor));
    SetColor(m_pEffect, m_arrHandles[kColorLight], Times(m_pMaterial->m_vColorLight, m_vForcedColor));
    // The radius is in client pixels and the program wants fractions of the size: a radius of 100
    // on an 800 x 600 client gives rx 0.125 and ry about 0.167, an ellipse on a non-square window.
    const CQXRSize& client = m_pRenderer->GetClientSize();
    // A zero client size (no window yet) would divide by zero: no radius then.
    const float rx = client.cx > 0 ? m_pMaterial->m_fRadius / static_cast<float>(client.cx) : 0.0f;
    const float ry = client.cy > 0 ? m_pMaterial->m_fRadius / static_cast<float>(client.cy) : 0.0f;
    SetVector(m_pEffect, m_arrHandles[kRadiusParams], rx, ry, 0.0f, 0.0f);
    // Only x and y reach the spot program, read there as fractions of the viewport.
    SetVector(m_pEffect, m_arrHandles[kMouseCoords], m_pRenderer->GetMouseRelX(), m_pRenderer->GetMouseRelY(), 0.0f,
              1.0f);
    return BeginEffect(m_pEffect);
}

// Only the effect: the spot light has no texture.
void CQXRSpotLightMaterial::OnCreateResources(EDXResourceType type) {
    // Texture events are ignored.
    if (type == nEDXRT_Pure)
        LoadEffectAndHandles();
}

} // namespace QX20
