#include "puzzles/kit/mini_game_resources.h"

#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/particle_system_list.h"
#include "effects/sprite_anim.h"
#include "effects/sprite_anim_list.h"
#include "objects/env_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "render/texture.h"

namespace QX20 {

// ---- texture

CGTextureHolder::~CGTextureHolder() { Release(); }

bool CGTextureHolder::Load(CQXRenderer* renderer)
{
    Release();
    if (!renderer || !m_rName.HasText())
        return false;
    renderer->SetDataFolder();
    const uint32_t filter = renderer->GetDefaultTextureFilter();
    m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                 m_rName.c_str(), nullptr, filter, filter);
    if (!m_pTexture)
        return false;
    CQXRTextureDesc desc;
    if (m_pTexture->GetDesc(&desc) >= 0 && desc.Width > 0 && desc.Height > 0) {
        m_fSurfaceWidth = static_cast<float>(desc.Width);
        m_fSurfaceHeight = static_cast<float>(desc.Height);
    }
    m_pTexture->GetUVScale(&m_fScaleU, &m_fScaleV);
    return true;
}

void CGTextureHolder::Release()
{
    AssignRef<CQXRTexture>(m_pTexture, nullptr);
    m_fScaleU = m_fScaleV = 1.0f;
}

void CGTextureHolder::Clear()
{
    Release();
    m_fSurfaceWidth = m_fDefaultWidth;
    m_fSurfaceHeight = m_fDefaultHeight;
}

void CGTextureHolder::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (type == nEDXRT_Managed)
        Load(renderer);
}

void CGTextureHolder::OnReleaseResources(EDXResourceType type)
{
    if (type == nEDXRT_Managed)
        Release();
}

// ---- sound

CGSoundHolder::~CGSoundHolder() { Release(); }

void CGSoundHolder::SetManager(CGSndManager* manager)
{
    if (manager == m_pManager)
        return;
    AssignRef(m_pManager, manager);
    Remake();
}

void CGSoundHolder::Remake()
{
    Stop();
    AssignRef<CGBassSound>(m_pSound, nullptr);
    if (!m_pManager || !m_rName.HasText())
        return;
    m_pSound = m_pManager->CreateSound(m_rName.c_str(), SndPlay_Static, SndType_FX);
    // The manager may answer a sound whose file did not load: hold none then.
    if (m_pSound && !m_pSound->GetHandle())
        AssignRef<CGBassSound>(m_pSound, nullptr);
}

void CGSoundHolder::Release()
{
    Stop();
    AssignRef<CGBassSound>(m_pSound, nullptr);
    AssignRef<CGSndManager>(m_pManager, nullptr);
}

bool CGSoundHolder::Play() { return m_pSound && m_pSound->Play(false); }

void CGSoundHolder::Stop()
{
    if (m_pSound)
        m_pSound->StopNow();
}

// ---- the set

namespace {

template <class T, class F>
void EachInList(CGRefList<T>* list, F f)
{
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (T* item = list->GetAt(i))
            f(item);
}

} // namespace

void CGDeviceResourceSet::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    for (CQXRenderer** slot : m_arrRenderers)
        AssignRef(*slot, renderer);
    for (CGSoundHolder* sound : m_arrSounds)
        sound->SetManager(soundManager);
}

void CGDeviceResourceSet::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGTextureHolder* t : m_arrTextures)
        t->OnCreateResources(renderer, type);
    auto geometry = [&](CGExpSimpleGeometryR* g) { g->OnCreateResources(renderer, type); };
    for (CGExpSimpleGeometryR** slot : m_arrGeometries)
        if (*slot)
            geometry(*slot);
    for (auto* list : m_arrGeometryLists)
        EachInList(list, geometry);
    for (auto* list : m_arrEnvLists)
        EachInList(list, [&](CGEnvGeometry* e) {
            if (e->GetGeometry())
                geometry(e->GetGeometry());
        });
    auto system = [&](CParticleSystem* s) { s->OnCreateResources(type); };
    for (CParticleSystem** slot : m_arrSystems)
        if (*slot)
            system(*slot);
    for (auto* list : m_arrSystemLists)
        EachInList(list, system);
    for (CGSpriteAnimation** slot : m_arrAnimations)
        if (*slot)
            (*slot)->OnCreateResources(renderer, type);
    auto button = [&](CGButton* b) { b->OnCreateResources(renderer, type); };
    for (CGButton** slot : m_arrButtons)
        if (*slot)
            button(*slot);
    for (auto* list : m_arrButtonLists)
        EachInList(list, button);
    for (CGPSInstanceArray* list : m_arrPlacedSystems)
        list->OnCreateResources(type);
    for (CGSpriteAnimInstanceArray* list : m_arrPlacedAnimations)
        list->OnCreateResources(renderer, type);
}

void CGDeviceResourceSet::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGTextureHolder* t : m_arrTextures)
        t->OnReleaseResources(type);
    auto geometry = [&](CGExpSimpleGeometryR* g) { g->OnReleaseResources(renderer, type); };
    for (CGExpSimpleGeometryR** slot : m_arrGeometries)
        if (*slot)
            geometry(*slot);
    for (auto* list : m_arrGeometryLists)
        EachInList(list, geometry);
    for (auto* list : m_arrEnvLists)
        EachInList(list, [&](CGEnvGeometry* e) {
            if (e->GetGeometry())
                geometry(e->GetGeometry());
        });
    auto system = [&](CParticleSystem* s) { s->OnReleaseResources(type); };
    for (CParticleSystem** slot : m_arrSystems)
        if (*slot)
            system(*slot);
    for (auto* list : m_arrSystemLists)
        EachInList(list, system);
    for (CGSpriteAnimation** slot : m_arrAnimations)
        if (*slot)
            (*slot)->OnReleaseResources(renderer, type);
    auto button = [&](CGButton* b) { b->OnReleaseResources(renderer, type); };
    for (CGButton** slot : m_arrButtons)
        if (*slot)
            button(*slot);
    for (auto* list : m_arrButtonLists)
        EachInList(list, button);
    for (CGPSInstanceArray* list : m_arrPlacedSystems)
        list->OnReleaseResources(type);
    for (CGSpriteAnimInstanceArray* list : m_arrPlacedAnimations)
        list->OnReleaseResources(renderer, type);
}

void CGDeviceResourceSet::CreateDeviceResources(CQXRenderer* renderer)
{
    for (CGTextureHolder* t : m_arrTextures)
        t->Load(renderer);
    auto geometry = [&](CGExpSimpleGeometryR* g) { g->RecreateBuffers(renderer); };
    for (CGExpSimpleGeometryR** slot : m_arrGeometries)
        if (*slot)
            geometry(*slot);
    for (auto* list : m_arrGeometryLists)
        EachInList(list, geometry);
    for (auto* list : m_arrEnvLists)
        EachInList(list, [&](CGEnvGeometry* e) {
            if (e->GetGeometry())
                geometry(e->GetGeometry());
        });
    auto system = [&](CParticleSystem* s) { s->CreateDeviceResources(); };
    for (CParticleSystem** slot : m_arrSystems)
        if (*slot)
            system(*slot);
    for (auto* list : m_arrSystemLists)
        EachInList(list, system);
    for (CGSpriteAnimation** slot : m_arrAnimations)
        if (*slot)
            (*slot)->CreateDeviceResources(renderer);
    auto button = [&](CGButton* b) { b->RecreateBuffers(renderer); };
    for (CGButton** slot : m_arrButtons)
        if (*slot)
            button(*slot);
    for (auto* list : m_arrButtonLists)
        EachInList(list, button);
    for (CGPSInstanceArray* list : m_arrPlacedSystems)
        list->CreateDeviceResources();
    for (CGSpriteAnimInstanceArray* list : m_arrPlacedAnimations)
        list->CreateDeviceResources(renderer);
}

} // namespace QX20
