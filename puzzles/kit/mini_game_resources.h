#pragma once
// The device resources a puzzle keeps: a texture by file name (with its
// surface size and the part of the surface its picture fills), a sound by
// file name or alias, and one set that passes the device's events on to every
// geometry, decoration, emitter, animation, button and placed list a puzzle
// registers with it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/math.h"
#include "core/string.h"
#include "level/ref_list.h"
#include "render/render_callback.h"

namespace QX20 {

class CGBassSound;
class CGButton;
class CGEnvGeometry;
class CGExpSimpleGeometryR;
class CGLevelObject;
class CGPSInstanceArray;
class CGSndManager;
class CGSpriteAnimation;
class CGSpriteAnimInstanceArray;
class CParticleSystem;
class CQXRenderer;
class CQXRTexture;

// One texture of a puzzle: loaded from its file name through the data folder,
// cached, A8R8G8B8 (format 21) in the managed pool, without an alpha file;
// released and made again on the managed resource kind (16) only. The name is
// the owner's own member (the one its editor table and record name), read at
// every load.
class CGTextureHolder {
public:
    // The surface size kept while no texture is held.
    explicit CGTextureHolder(const CGString& name, float defaultWidth = 256.0f, float defaultHeight = 256.0f)
        : m_rName(name), m_fDefaultWidth(defaultWidth), m_fDefaultHeight(defaultHeight),
          m_fSurfaceWidth(defaultWidth), m_fSurfaceHeight(defaultHeight) {}
    ~CGTextureHolder();
    CGTextureHolder(const CGTextureHolder&) = delete;
    CGTextureHolder& operator=(const CGTextureHolder&) = delete;

    // Lets go of the texture, then loads the file's on the renderer; whether
    // one is held. Without a renderer or a name nothing is loaded. The
    // surface size becomes the texture's level 0 size; without a texture it
    // keeps its last value.
    bool Load(CQXRenderer* renderer);
    void Release();
    // Resets the surface size to its default too.
    void Clear();
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);
    void OnReleaseResources(EDXResourceType type);

    CQXRTexture* Peek() const { return m_pTexture; }
    // Level 0's width and height.
    float SurfaceWidth() const { return m_fSurfaceWidth; }
    float SurfaceHeight() const { return m_fSurfaceHeight; }
    // The part of the surface the picture fills; (1, 1) without a texture.
    float UVScaleU() const { return m_fScaleU; }
    float UVScaleV() const { return m_fScaleV; }

private:
    const CGString& m_rName;
    float m_fDefaultWidth;
    float m_fDefaultHeight;
    CQXRTexture* m_pTexture = nullptr;  // counted
    float m_fSurfaceWidth;
    float m_fSurfaceHeight;
    float m_fScaleU = 1.0f;
    float m_fScaleV = 1.0f;
};

// One sound of a puzzle: made through the manager as a static effect
// (SndPlay_Static, SndType_FX), looping where asked, made again when the name
// or the manager changes, stopped before it is let go. The name is the owner's
// own member; the owner calls Remake after changing it.
class CGSoundHolder {
public:
    explicit CGSoundHolder(const CGString& name, bool looped = false) : m_rName(name), m_blLooped(looped) {}
    ~CGSoundHolder();
    CGSoundHolder(const CGSoundHolder&) = delete;
    CGSoundHolder& operator=(const CGSoundHolder&) = delete;

    // A new manager (counted) remakes the sound; the same one changes nothing.
    void SetManager(CGSndManager* manager);
    // Stops and lets go of the sound, then makes it from the name.
    void Remake();
    // Stops and lets go of the sound and the manager; the name stays.
    void Release();
    // Starts the sound with fading allowed; false when none is held.
    bool Play();
    void Stop();

    CGSndManager* PeekManager() const { return m_pManager; }
    CGBassSound* Peek() const { return m_pSound; }

private:
    const CGString& m_rName;
    bool m_blLooped;
    CGSndManager* m_pManager = nullptr;  // counted
    CGBassSound* m_pSound = nullptr;     // counted
};

// What a puzzle's devices do to its sounds.
enum class EGSoundDevices {
    // Each sound takes the manager, made again when the manager changes.
    Follow,
    // As Follow, then every sound is made again, also for the same manager.
    Remake,
    // As Follow, but a call without a manager changes nothing at all.
    KeepWithoutManager,
};

// One device event handed to each resource a puzzle's own walk finds (the
// pictures inside its pieces, tiles or bottles, which come and go with its
// records); a null one is passed over.
class CGResourceVisit {
public:
    virtual void operator()(CGExpSimpleGeometryR* geometry) const = 0;
    virtual void operator()(CParticleSystem* system) const = 0;
    virtual void operator()(CGSpriteAnimation* animation) const = 0;
    virtual void operator()(CGButton* button) const = 0;
    virtual void operator()(CGPSInstanceArray* placed) const = 0;
    virtual void operator()(CGSpriteAnimInstanceArray* placed) const = 0;
    // A level object the puzzle owns (its own buttons): the event as the
    // object takes it.
    virtual void operator()(CGLevelObject* object) const = 0;

protected:
    ~CGResourceVisit() = default;
};

// A walk over what the puzzle holds at the time of the event.
using CGResourceWalk = std::function<void(const CGResourceVisit& visit)>;

// The device events of everything a puzzle holds, registered once by the
// puzzle's constructor as the addresses of its own members (slots and lists),
// so each event reaches whatever the members hold at that time; and the
// devices themselves: the renderer for a puzzle that keeps one, the sound
// manager for every sound it plays.
class CGDeviceResourceSet {
public:
    // What it holds are addresses inside one puzzle: a copy would reach the
    // members of the puzzle it was copied from.
    CGDeviceResourceSet() = default;
    CGDeviceResourceSet(const CGDeviceResourceSet&) = delete;
    CGDeviceResourceSet& operator=(const CGDeviceResourceSet&) = delete;

    // A counted renderer member, set by SetDevices.
    void KeepRenderer(CQXRenderer** slot) { m_arrRenderers.push_back(slot); }
    void SetSoundDevices(EGSoundDevices rule) { m_eSoundDevices = rule; }
    void AddSound(CGSoundHolder* sound) { m_arrSounds.push_back(sound); }
    void AddSounds(std::initializer_list<CGSoundHolder*> sounds) { m_arrSounds.insert(m_arrSounds.end(), sounds); }
    void AddGeometry(CGExpSimpleGeometryR** slot) { m_arrGeometries.push_back(slot); }
    void AddGeometries(CGRefList<CGExpSimpleGeometryR>* list) { m_arrGeometryLists.push_back(list); }
    void AddEnvGeometries(CGRefList<CGEnvGeometry>* list) { m_arrEnvLists.push_back(list); }
    void AddParticleSystem(CParticleSystem** slot) { m_arrSystems.push_back(slot); }
    void AddParticleSystems(CGRefList<CParticleSystem>* list) { m_arrSystemLists.push_back(list); }
    void AddAnimation(CGSpriteAnimation** slot) { m_arrAnimations.push_back(slot); }
    void AddButton(CGButton** slot) { m_arrButtons.push_back(slot); }
    void AddButtons(CGRefList<CGButton>* list) { m_arrButtonLists.push_back(list); }
    void AddPlacedSystems(CGPSInstanceArray* list) { m_arrPlacedSystems.push_back(list); }
    void AddPlacedAnimations(CGSpriteAnimInstanceArray* list) { m_arrPlacedAnimations.push_back(list); }
    void AddTexture(CGTextureHolder* texture) { m_arrTextures.push_back(texture); }
    // Reached after everything added by address, in the order walks were added.
    void AddWalk(CGResourceWalk walk) { m_arrWalks.push_back(std::move(walk)); }
    // The textures load through the renderer the puzzle keeps in slot, not
    // the one a device event names.
    void LoadTexturesThrough(CQXRenderer* const* slot) { m_ppTextureRenderer = slot; }
    // A kept renderer (KeepRenderer) that the textures load through.
    void KeepRendererForTextures(CQXRenderer** slot, std::initializer_list<CGTextureHolder*> textures)
    {
        KeepRenderer(slot);
        m_arrTextures.insert(m_arrTextures.end(), textures);
        LoadTexturesThrough(slot);
    }

    // The renderer into every kept slot, then the manager to every sound in
    // the order they were added, as the sound rule says.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager);
    // Every sound made again in the order they were added; whether every one
    // is held.
    bool RemakeSounds();
    // Every texture let go, then each loaded in the order they were added
    // through the kept renderer (LoadTexturesThrough); whether every one is
    // held. Without a kept renderer they stay let go.
    bool LoadTextures();
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type);
    // Lets go of every sound (and its manager), then every texture, then the
    // renderer in every kept slot, each in the order they were added.
    void Release();
    // The deferred loading of a puzzle read without its resources: the
    // textures loaded, the geometries' buffers built, the rest made ready.
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager = nullptr);

private:
    template <class V>
    void Visit(const V& v);

    EGSoundDevices m_eSoundDevices = EGSoundDevices::Follow;
    CQXRenderer* const* m_ppTextureRenderer = nullptr;
    std::vector<CQXRenderer**> m_arrRenderers;
    std::vector<CGSoundHolder*> m_arrSounds;
    std::vector<CGExpSimpleGeometryR**> m_arrGeometries;
    std::vector<CGRefList<CGExpSimpleGeometryR>*> m_arrGeometryLists;
    std::vector<CGRefList<CGEnvGeometry>*> m_arrEnvLists;
    std::vector<CParticleSystem**> m_arrSystems;
    std::vector<CGRefList<CParticleSystem>*> m_arrSystemLists;
    std::vector<CGSpriteAnimation**> m_arrAnimations;
    std::vector<CGButton**> m_arrButtons;
    std::vector<CGRefList<CGButton>*> m_arrButtonLists;
    std::vector<CGPSInstanceArray*> m_arrPlacedSystems;
    std::vector<CGSpriteAnimInstanceArray*> m_arrPlacedAnimations;
    std::vector<CGTextureHolder*> m_arrTextures;
    std::vector<CGResourceWalk> m_arrWalks;
};

} // namespace QX20
