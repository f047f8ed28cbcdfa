#pragma once
// The renderer's texture cache: one texture per file (with its alpha file,
// format and pool) or per image name, shared by every holder through counted
// references. It drops what only it still holds, lets go of textures by pool
// on device events and loads language-dependent pictures again in place.
// Main thread only.

#include <cstdint>

#include "core/ptr_array.h"
#include "platform/gfx/gfx_resources.h"
#include "render/render_callback.h"

namespace QX20 {

class CGImg32;
class CQXRenderer;
class CQXRTexture;
struct CQXRImageSize;

class CTextureManager {
public:
    CTextureManager();
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // With one more reference for the caller; null (and a log line) when the file cannot be loaded.
    // Names compare without regard to case; the filters of a later request do not matter.
    CQXRTexture* CreateTexture(CQXRenderer* renderer, const char16_t* file, const char16_t* alphaFile,
                               qxplat::D3DFORMAT format, qxplat::D3DPOOL pool, uint32_t filter, uint32_t mipFilter);
    // Cached under the image's name in the managed pool.
    CQXRTexture* CreateTextureFromImage(const CGImg32* image, CQXRenderer* renderer, qxplat::D3DFORMAT format);

    // Forgets the textures of the pools the type covers; holders keep working objects.
    void ReleasePool(EDXResourceType type);
    // Forgets the textures that only the cache still holds.
    void ReleaseUnused();
    // Loads every texture that came from a search folder again, in place; the number handled.
    int ReloadTextures(CQXRenderer* renderer);
    // Empties the cache, logging each texture that someone still holds.
    void CleanUp();

    int GetCount() const { return static_cast<int>(m_arrEntries.GetCount()); }

private:
    struct Entry;
    static int CompareEntries(const void* keySlot, const void* itemSlot);
    // The entry's file (with its alpha file) loaded with the entry's parameters.
    static qxplat::GfxTexture* LoadFile(CQXRenderer* renderer, const Entry& e, CQXRImageSize* size, bool* local);
    CQXRTexture* Find(const Entry& key) const;
    // Caches the new texture under a copy of the entry (names included) and
    // hands it back; a texture already cached under the key keeps its place.
    CQXRTexture* Insert(const Entry& loaded, CQXRTexture* texture);
    void Remove(uint32_t i);

    CGSortedPtrArray m_arrEntries;
};

} // namespace QX20
