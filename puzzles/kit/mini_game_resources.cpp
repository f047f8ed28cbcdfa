/*
 * Holds a puzzle's device-bound pieces: textures and sounds it owns through holders, and pointers
 * to every other kind of resource it registered. SetDevices hands the renderer to every kept slot
 * and the sound manager to every sound. Visit walks everything in one fixed order and hands each
 * item to an Overloaded set of lambdas, one per kind, so create, release and rebuild each cover
 * the same items. When a texture renderer slot is kept, textures load through that renderer
 * instead of the one an event brings.
 */
#include "puzzles/kit/mini_game_resources.h"

#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/particle_system_list.h"
#include "effects/sprite_anim.h"
#include "effects/sprite_anim_list.h"
#include "level/level_object.h"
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
    // Releasing first means a failed load leaves no old texture and UV scales of 1.
    Release();
    // On failure the surface size keeps its last or default value.
    if (!renderer || !m_rName.HasText())
        return false;
    renderer->SetDataFolder();
    const uint32_t filter = renderer->GetDefaultTextureFilter();
    m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                 m_rName.c_str(), nullptr, filter, filter);
    if (!m_pTexture)
        return false;
    CQXRTextureDesc desc;
    // The size is taken only when the description was read and both sides are above zero;
    // otherwise the previous size stays.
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
    // Unlike Release, Clear also sets the size back to the defaults.
    m_fSurfaceWidth = m_fDefaultWidth;
    m_fSurfaceHeight = m_fDefaultHeight;
}

void CGTextureHolder::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Only managed-type events load or drop the texture; other types leave it alone.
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
    // An unchanged manager keeps the current sound instead of making it again.
    if (manager == m_pManager)
        return;
    AssignRef(m_pManager, manager);
    // A null manager leaves the holder with no sound after the remake.
    Remake();
}

void CGSoundHolder::Remake()
{
    // The old sound is stopped before its reference is dropped.
    Stop();
    AssignRef<CGBassSound>(m_pSound, nullptr);
    if (!m_pManager || !m_rName.HasText())
        return;
    // Every sound is made static and of FX type; only a looped holder adds the loop flag.
    m_pSound = m_pManager->CreateSound(m_rName.c_str(), SndPlay_Static | (m_blLooped ? SndPlay_Loop : 0u), SndType_FX);
    // The manager may answer a sound whose file did not load: hold none then.
    if (m_pSound && !m_pSound->GetHandle())
        AssignRef<CGBassSound>(m_pSound, nullptr);
}

void CGSoundHolder::Release()
{
    // Stop and drop the sound before the manager that made it.
    Stop();
    AssignRef<CGBassSound>(m_pSound, nullptr);
    AssignRef<CGSndManager>(m_pManager, nullptr);
}

// False when there is no sound or when its Play fails.
bool CGSoundHolder::Play() { return m_pSound && m_pSound->Play(false); }

void CGSoundHolder::Stop()
{
    if (m_pSound)
        m_pSound->StopNow();
}

// ---- the set

namespace {

template <class T, class F>
void EachInList(CGRefList<T>* list, const F& f)
{
    // A null list visits nothing; null items in a list are skipped.
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (T* item = list->GetAt(i))
            f(item);
}

// One call that takes each kind of resource its own way.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// The deduction guide lets Overloaded{...} take its lambdas' types directly.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A walk's visit that hands each resource it finds to one event's handling.
template <class V>
class CGResourceVisitOf final : public CGResourceVisit {
public:
    // Only a reference to v is held, so the visit must not outlive the call that made it; Visit
    // keeps it within its own scope.
    explicit CGResourceVisitOf(const V& v) : m_v(v) {}
    void operator()(CGExpSimpleGeometryR* geometry) const override { Pass(geometry); }
    void operator()(CParticleSystem* system) const override { Pass(system); }
    void operator()(CGSpriteAnimation* animation) const override { Pass(animation); }
    void operator()(CGButton* button) const override { Pass(button); }
    void operator()(CGPSInstanceArray* placed) const override { Pass(placed); }
    void operator()(CGSpriteAnimInstanceArray* placed) const override { Pass(placed); }
    void operator()(CGLevelObject* object) const override { Pass(object); }

private:
    template <class T>
    void Pass(T* item) const
    {
        if (item)
            m_v(item);
    }
    const V& m_v;
};

} // namespace

void CGDeviceResourceSet::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    // With a null manager under KeepWithoutManager, every device stays as it was, renderers
    // included.
    if (!soundManager && m_eSoundDevices == EGSoundDevices::KeepWithoutManager)
        return;
    // Each slot points at a renderer field in the puzzle, so the puzzle sees the new renderer
    // directly.
    for (CQXRenderer** slot : m_arrRenderers)
        AssignRef(*slot, renderer);
    for (CGSoundHolder* sound : m_arrSounds)
        sound->SetManager(soundManager);
    // Remake mode rebuilds every sound even when its manager did not change, which SetManager
    // alone would skip.
    if (m_eSoundDevices == EGSoundDevices::Remake)
        RemakeSounds();
}

void CGDeviceResourceSet::Release()
{
    for (CGSoundHolder* sound : m_arrSounds)
        sound->Release();
    for (CGTextureHolder* t : m_arrTextures)
        t->Release();
    for (CQXRenderer** slot : m_arrRenderers)
        AssignRef<CQXRenderer>(*slot, nullptr);
}

bool CGDeviceResourceSet::RemakeSounds()
{
    bool all = true;
    // Remake runs for every holder even after one fails; once all is false, && stops calling Peek.
    for (CGSoundHolder* sound : m_arrSounds) {
        sound->Remake();
        all = all && sound->Peek();
    }
    return all;
}

// Everything registered, in one order for every event: textures, single
// geometries, geometry lists, decorations, emitters, emitter lists,
// animations, buttons, button lists, placed emitters, placed animations, the
// puzzle's walks.
template <class V>
void CGDeviceResourceSet::Visit(const V& v)
{
    // Texture holders are passed without a null check; the single-item slots below are checked.
    for (CGTextureHolder* t : m_arrTextures)
        v(t);
    for (CGExpSimpleGeometryR** slot : m_arrGeometries)
        if (*slot)
            v(*slot);
    for (auto* list : m_arrGeometryLists)
        EachInList(list, v);
    for (auto* list : m_arrEnvLists)
        EachInList(list, [&](CGEnvGeometry* e) {
            if (e->GetGeometry())
                v(e->GetGeometry());
        });
    for (CParticleSystem** slot : m_arrSystems)
        if (*slot)
            v(*slot);
    for (auto* list : m_arrSystemLists)
        EachInList(list, v);
    for (CGSpriteAnimation** slot : m_arrAnimations)
        if (*slot)
            v(*slot);
    for (CGButton** slot : m_arrButtons)
        if (*slot)
            v(*slot);
    for (auto* list : m_arrButtonLists)
        EachInList(list, v);
    // Placed lists are passed as registered, not through slots.
    for (CGPSInstanceArray* list : m_arrPlacedSystems)
        v(list);
    for (CGSpriteAnimInstanceArray* list : m_arrPlacedAnimations)
        v(list);
    // The walks get a visit that covers the kinds a walk can hand over; textures are not among
    // them.
    const CGResourceVisitOf<V> visit(v);
    for (const CGResourceWalk& walk : m_arrWalks)
        walk(visit);
}

bool CGDeviceResourceSet::LoadTextures()
{
    for (CGTextureHolder* t : m_arrTextures)
        t->Release();
    // With no kept slot, or an empty one, every texture is left released and the call answers
    // false.
    CQXRenderer* renderer = m_ppTextureRenderer ? *m_ppTextureRenderer : nullptr;
    if (!renderer)
        return false;
    bool all = true;
    // Load comes before && so each texture is tried even after an earlier one failed.
    for (CGTextureHolder* t : m_arrTextures)
        all = t->Load(renderer) && all;
    return all;
}

void CGDeviceResourceSet::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // With a kept slot, textures load through the puzzle's own renderer, and only for managed
    // events; the visit then skips them so they are not loaded twice.
    const bool kept = m_ppTextureRenderer != nullptr;
    if (kept && type == nEDXRT_Managed)
        LoadTextures();
    Visit(Overloaded{
        [&](CGTextureHolder* t) {
            if (!kept)
                t->OnCreateResources(renderer, type);
        },
        [&](CGExpSimpleGeometryR* g) { g->OnCreateResources(renderer, type); },
        [&](CParticleSystem* s) { s->OnCreateResources(type); },
        [&](CGSpriteAnimation* a) { a->OnCreateResources(renderer, type); },
        [&](CGButton* b) { b->OnCreateResources(renderer, type); },
        [&](CGPSInstanceArray* list) { list->OnCreateResources(type); },
        [&](CGSpriteAnimInstanceArray* list) { list->OnCreateResources(renderer, type); },
        [&](CGLevelObject* o) { o->OnCreateResources(renderer, type); },
    });
}

// Release has no kept-slot case: textures drop on any managed release, whichever renderer loaded
// them.
void CGDeviceResourceSet::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    Visit(Overloaded{
        [&](CGTextureHolder* t) { t->OnReleaseResources(type); },
        [&](CGExpSimpleGeometryR* g) { g->OnReleaseResources(renderer, type); },
        [&](CParticleSystem* s) { s->OnReleaseResources(type); },
        [&](CGSpriteAnimation* a) { a->OnReleaseResources(renderer, type); },
        [&](CGButton* b) { b->OnReleaseResources(renderer, type); },
        [&](CGPSInstanceArray* list) { list->OnReleaseResources(type); },
        [&](CGSpriteAnimInstanceArray* list) { list->OnReleaseResources(renderer, type); },
        [&](CGLevelObject* o) { o->OnReleaseResources(renderer, type); },
    });
}

void CGDeviceResourceSet::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    const bool kept = m_ppTextureRenderer != nullptr;
    // Here the kept slot's textures load whatever the event type, because this call has none.
    if (kept)
        LoadTextures();
    Visit(Overloaded{
        [&](CGTextureHolder* t) {
            // Without a kept slot, each texture loads through the renderer passed in.
            if (!kept)
                t->Load(renderer);
        },
        [&](CGExpSimpleGeometryR* g) { g->RecreateBuffers(renderer); },
        [&](CParticleSystem* s) { s->CreateDeviceResources(); },
        [&](CGSpriteAnimation* a) { a->CreateDeviceResources(renderer); },
        [&](CGButton* b) { b->RecreateBuffers(renderer); },
        [&](CGPSInstanceArray* list) { list->CreateDeviceResources(); },
        [&](CGSpriteAnimInstanceArray* list) { list->CreateDeviceResources(renderer); },
        [&](CGLevelObject* o) { o->CreateDeviceResources(renderer, soundManager); },
    });
}

} // namespace QX20
