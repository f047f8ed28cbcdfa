#pragma once
// The renderer's cache of compiled shader effects: one effect per file name
// (compared exactly, letter case included), shared through counted
// references, dropped on a default-pool release and created again on demand.
// Main thread only.

#include "core/ptr_array.h"
#include "platform/gfx/gfx_effect.h"
#include "render/render_callback.h"

namespace QX20 {

class CQXRenderer;

class CFxManager {
public:
    CFxManager();
    ~CFxManager();
    CFxManager(const CFxManager&) = delete;
    CFxManager& operator=(const CFxManager&) = delete;

    // The effect of the file with a new reference for the caller; the file is
    // read and created once while the cache holds it. Null (and log lines) on failure.
    qxplat::GfxEffect* GetMaterialFx(const char16_t* file, CQXRenderer* renderer);

    // nEDXRT_Pure only: every cached effect hears of the reset.
    void OnCreateResources(EDXResourceType type);
    // nEDXRT_Pure only: every effect is told the device is lost and the cache empties.
    void OnReleaseResources(EDXResourceType type);
    // Drops the effects that only the cache still holds.
    void ReleaseUnused();
    void CleanUp();

    int GetCount() const { return static_cast<int>(m_arrEntries.GetCount()); }

private:
    struct Entry;
    static int CompareEntries(const void* keySlot, const void* itemSlot);
    void Remove(uint32_t i);

    CGSortedPtrArray m_arrEntries;
};

} // namespace QX20
