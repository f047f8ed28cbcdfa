/*
 * Builds one renderer material per sample kind and draws each at a fixed rectangle of a 1024x768
 * virtual screen. Create must run first: it drops any earlier set, makes the materials from their
 * descriptions into a counted array indexed by the class's enum, and reads the background's UV
 * scale. DrawBackground then draws the background slot with that scale and DrawOverlay draws the
 * rest, while device-resource notices go to every material that exists.
 */
#include "game/material_scene.h"

#include "core/log.h"
#include "core/ref_counter.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/material_kinds.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;

namespace {

// Where and in which colour one material is drawn; kPlaces is indexed by the same enum as the
// material slots, so its order must follow that enum.
struct Placed {
    CGRect place;
    uint32_t argb;
};

// Where each material draws on the virtual screen (the background and the
// spot light cover it all).
const Placed kPlaces[] = {
    {{0, 0, 1024, 768}, 0xFFFFFFFFu},      // background
    {{620, 240, 876, 496}, 0xFFFFFFFFu},   // mask
    {{880, 40, 1008, 168}, 0xFFFFFFFFu},   // glow, added on
    {{600, 520, 856, 648}, 0xFFFFFFFFu},   // wave
    {{40, 680, 984, 744}, 0xFFFFFFFFu},    // electric strip
    {{0, 0, 1024, 768}, 0xFFFFFFFFu},      // spot light
};

CGExpMaterial* Background() {
    auto* d = new CGSimpleExpMaterial;
    d->m_pTexDiffuse.Assign(u"banner.png");
    return d;
}

CGExpMaterial* Mask() {
    auto* d = new CGMaskExpMaterial;
    d->m_pTexTop.Assign(u"mask_top.png");
    d->m_pTexBtm.Assign(u"mask_bottom.png");
    d->m_pTexMask.Assign(u"mask.png");
    return d;
}

CGExpMaterial* Glow() {
    auto* d = new CGParticleExpMaterial;
    d->m_pTexDiffuse.Assign(u"glow.png");
    d->g_dwZEnable = 0;
    d->g_dwAlphaBlendDst = 2;  // one: the glow adds light
    return d;
}

CGExpMaterial* Wave() {
    auto* d = new CGWaveExpMaterial;
    d->m_pTexDiffuse.Assign(u"mask_bottom.png");
    d->g_dwZEnable = 0;
    d->m_vWaveSize = CGVector2{2.0f, 1.5f};
    return d;
}

CGExpMaterial* Electric() {
    auto* d = new CGElectricExpMaterial;
    d->m_pTexNoise.Assign(u"noise.png");
    d->m_vColor = CGColor{0.5f, 0.8f, 1.0f, 1.0f};
    return d;
}

CGExpMaterial* SpotLight() {
    auto* d = new CGSpotLightExpMaterial;
    d->m_vColorDark = CGColor{0.0f, 0.0f, 0.05f, 0.45f};
    d->m_vColorLight = CGColor{1.0f, 1.0f, 0.9f, 0.0f};
    d->m_fRadius = 160.0f;
    return d;
}

} // namespace

void CMaterialScene::Create(CQXRenderer* renderer) {
    Release();
    // The makers are listed in enum order, so makers[i] fills slot i; a new kind needs an entry
    // here, in kPlaces and in the enum.
    CGExpMaterial* (*const makers[kCount])() = {Background, Mask, Glow, Wave, Electric, SpotLight};
    for (int i = 0; i < kCount; ++i) {
        CGExpMaterial* d = makers[i]();
        m_arrMaterials[i] = CreateRendererMaterial(d, renderer, true);
        // Only the scene's own reference to the description is dropped here. A null result is
        // logged and its slot stays null, and every draw and resource loop skips null slots.
        d->Release();
        if (!m_arrMaterials[i])
            WriteLogLine(nullptr, u"The sample material %d could not be made", i);
    }
    // The banner's surface is rounded up to powers of two: draw its own part.
    m_fBackgroundU = m_fBackgroundV = 1.0f;
    // The cast relies on the background slot having been made from the simple description. With no
    // material or texture, the scale stays 1 and the whole texture is drawn.
    if (auto* bg = static_cast<CQXRSimpleMaterial*>(m_arrMaterials[kBackground]))
        if (CQXRTexture* t = bg->PeekDiffuseTexture())
            t->GetUVScale(&m_fBackgroundU, &m_fBackgroundV);
}

void CMaterialScene::DrawBackground(CQXRenderer* renderer) {
    if (CQXRMaterial* m = m_arrMaterials[kBackground])
        renderer->DrawMaterialRect(m, kPlaces[kBackground].place, kPlaces[kBackground].argb,
                                   CGRect{0, 0, m_fBackgroundU, m_fBackgroundV});
}

void CMaterialScene::DrawOverlay(CQXRenderer* renderer) {
    // Starting at kMask leaves the background out, and enum order puts the spot light last, over
    // everything else.
    for (int i = kMask; i < kCount; ++i)
        if (CQXRMaterial* m = m_arrMaterials[i])
            renderer->DrawMaterialRect(m, kPlaces[i].place, kPlaces[i].argb, CGRect{0, 0, 1, 1});
}

void CMaterialScene::OnReleaseResources(EDXResourceType type) {
    for (CQXRMaterial* m : m_arrMaterials)
        if (m)
            m->OnReleaseResources(type);
}

void CMaterialScene::OnCreateResources(EDXResourceType type) {
    for (CQXRMaterial* m : m_arrMaterials)
        if (m)
            m->OnCreateResources(type);
}

void CMaterialScene::Release() {
    // Create calls this first, so making the scene twice drops the earlier set before the new one
    // is made.
    for (CQXRMaterial*& m : m_arrMaterials)
        AssignRef(m, nullptr);
}
