/*
 * Caches textures in a sorted array of heap entries. Each entry is keyed by kind, format, pool,
 * file name and alpha file name. Each entry keeps the load parameters and one counted reference to
 * its texture. The create calls first search by a key that points at the caller's text. On a miss
 * they load through the renderer, then Insert copies the key and its names into a new entry.
 * ReleasePool, ReleaseUnused and CleanUp drop the cache's reference and then delete the entry
 * through Remove. ReloadTextures refills the existing objects in place, so references held
 * elsewhere remain valid.
 */
#include "render/texture_manager.h"

#include <new>

#include "core/log.h"
#include "core/string.h"
#include "render/img.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

using namespace qxplat;

namespace {

enum EntryKind : int32_t { kFromFile = 0, kFromImage = 1 };

// Only the ASCII letters A to Z are folded. Other characters compare by their code unit, so
// "Font.DDS" matches "font.dds".
char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// Case-blind order of the C locale; a missing name sorts first.
int CompareNames(const char16_t* a, const char16_t* b) {
    // When both names are null, the result is 0. When only a is null, the result is -1, which
    // sorts a file without an alpha file ahead of one with it.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (;; ++a, ++b) {
        const int ca = FoldCase(*a), cb = FoldCase(*b);
        if (ca != cb)
            return ca - cb;
        if (!ca)
            return 0;
    }
}

int CompareNumbers(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

struct CTextureManager::Entry {
    Entry(int32_t kind_, D3DFORMAT format_, D3DPOOL pool_, const char16_t* name_, const char16_t* alpha_)
        : kind(kind_), format(format_), pool(pool_), name(name_), alpha(alpha_) {}

    // The key. The names point at the copies below, or at the caller's text in a search key.
    int32_t kind = kFromFile;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    const char16_t* name = nullptr;
    const char16_t* alpha = nullptr;
    // How it was loaded, for a reload.
    uint32_t colorKey = 0;
    int32_t mipLevels = 1;
    // The filters are not part of the key, so a later request with other filters finds this entry.
    // They are kept only for ReloadTextures.
    uint32_t filter = D3DX_FILTER_NONE;
    uint32_t mipFilter = D3DX_FILTER_NONE;
    // Remove deletes the entry but never releases this reference. Every caller of Remove releases
    // it first.
    CQXRTexture* texture = nullptr;  // the cache's reference
    CGString ownName;
    CGString ownAlpha;

    // Copies the names so that the entry owns what its key points at.
    bool OwnNames() {
        // A key built in CreateTexture points at the caller's strings, which may not outlive the
        // call. The copies give the sorted array names it can compare for as long as the entry
        // lives.
        if (!ownName.Assign(name) || (alpha && !ownAlpha.Assign(alpha)))
            return false;
        name = ownName.c_str();
        alpha = alpha ? ownAlpha.c_str() : nullptr;
        return true;
    }
};

CTextureManager::CTextureManager() : m_arrEntries(CompareEntries) { m_arrEntries.SetGrowStep(16); }

CTextureManager::~CTextureManager() { CleanUp(); }

// Both arguments are slots of the pointer array, so each is dereferenced once to reach its Entry.
// Entries order by kind, then format, pool, name and alpha name.
int CTextureManager::CompareEntries(const void* keySlot, const void* itemSlot) {
    const Entry* a = *static_cast<const Entry* const*>(keySlot);
    const Entry* b = *static_cast<const Entry* const*>(itemSlot);
    if (int c = CompareNumbers(static_cast<uint32_t>(a->kind), static_cast<uint32_t>(b->kind)))
        return c;
    if (int c = CompareNumbers(a->format, b->format))
        return c;
    if (int c = CompareNumbers(a->pool, b->pool))
        return c;
    if (int c = CompareNames(a->name, b->name))
        return c;
    return CompareNames(a->alpha, b->alpha);
}

CQXRTexture* CTextureManager::Find(const Entry& key) const {
    const auto* entry = static_cast<const Entry*>(m_arrEntries.Find(&key));
    if (!entry || !entry->texture)
        return nullptr;
    // A hit returns a new reference for the caller, leaving the cache's own reference in place. An
    // entry with no texture counts as a miss.
    entry->texture->AddRef();
    return entry->texture;
}

CQXRTexture* CTextureManager::Insert(const Entry& loaded, CQXRTexture* texture) {
    // Copying the key also copies its pointers into the caller's text. OwnNames then points them
    // at the entry's own copies.
    auto* entry = new (std::nothrow) Entry(loaded);
    // Without an entry the texture is not cached, but the caller still gets its picture.
    if (!entry || !entry->OwnNames()) {
        delete entry;
        return texture;
    }
    entry->texture = texture;
    // This is the cache's reference. The caller's reference from the new texture is the one that
    // gets returned.
    texture->AddRef();
    const int at = m_arrEntries.Insert(entry);
    // If the array reports a failure, or the slot holds a different entry, this entry was not
    // stored. The cache's reference is dropped and the entry is deleted, and the caller still
    // receives the texture.
    if (at < 0 || m_arrEntries.GetAt(static_cast<uint32_t>(at)) != entry) {
        texture->Release();
        delete entry;
    }
    return texture;
}

void CTextureManager::Remove(uint32_t i) {
    delete m_arrEntries.PtrAt<Entry>(i);
    m_arrEntries.RemoveAt(i);
}

GfxTexture* CTextureManager::LoadFile(CQXRenderer* renderer, const Entry& e, CQXRImageSize* size, bool* local) {
    const auto mips = static_cast<UINT>(e.mipLevels);
    // A non-null alpha name selects the loader that merges a separate alpha file. The entry's mip
    // level count is passed on to either loader.
    return e.alpha ? renderer->LoadTextureFileWithAlpha(e.name, e.alpha, e.colorKey, mips, e.format, e.filter,
                                                        e.mipFilter, e.pool, size, local)
                   : renderer->LoadTextureFile(e.name, e.colorKey, mips, e.format, e.filter, e.mipFilter, e.pool, size,
                                               local);
}

CQXRTexture* CTextureManager::CreateTexture(CQXRenderer* renderer, const char16_t* file, const char16_t* alphaFile,
                                            D3DFORMAT format, D3DPOOL pool, uint32_t filter, uint32_t mipFilter) {
    if (!renderer || !file)
        return nullptr;
    // The search key only borrows file and alphaFile. Insert makes the copies once the load
    // succeeds.
    Entry key(kFromFile, format, pool, file, alphaFile);
    if (CQXRTexture* cached = Find(key))
        return cached;

    // The filters are set after the lookup because they do not affect matching. They must be in
    // the key before LoadFile and Insert store them.
    key.filter = filter;
    key.mipFilter = mipFilter;
    CQXRImageSize size;
    bool local = false;
    GfxTexture* d3d = LoadFile(renderer, key, &size, &local);
    if (!d3d) {
        if (alphaFile)
            WriteLogLine(nullptr, u"CTextureManager::CreateTexture() CAN NOT CREATE texture = [%s, %s]", file, alphaFile);
        else
            WriteLogLine(nullptr, u"CTextureManager::CreateTexture() CAN NOT CREATE texture = [%s]", file);
        return nullptr;
    }
    return Insert(key, new CQXRTexture(d3d, size.width, size.height, local));
}

CQXRTexture* CTextureManager::CreateTextureFromImage(const CGImg32* image, CQXRenderer* renderer, D3DFORMAT format) {
    if (!renderer || !image)
        return nullptr;
    // Image entries always use the managed pool in their key, and they carry no alpha name.
    Entry key(kFromImage, format, D3DPOOL_MANAGED, image->GetName().c_str(), nullptr);
    if (CQXRTexture* cached = Find(key))
        return cached;

    GfxTexture* d3d = renderer->LoadTextureImage(format, image);
    if (!d3d)
        return nullptr;
    // Only the stored record changes here. LoadTextureImage has already made the texture, and
    // ReloadTextures skips these entries, since their texture is not local.
    key.mipLevels = 0;
    return Insert(key, new CQXRTexture(d3d, static_cast<uint32_t>(image->GetWidth()),
                                        static_cast<uint32_t>(image->GetHeight()), false));
}

void CTextureManager::ReleasePool(EDXResourceType type) {
    // Walking from the end keeps the indices of unvisited entries stable while Remove shifts the
    // array.
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        CQXRTextureDesc desc;
        D3DPOOL pool = e->pool;
        // The pool the texture actually lives in overrides the requested one. For example, a
        // request for the default pool whose level 0 reports the managed pool is handled as
        // managed.
        if (e->texture && SUCCEEDED(e->texture->GetDesc(&desc)))
            pool = desc.Pool;
        // nEDXRT_Pure drops default-pool textures. nEDXRT_Managed drops managed and system-memory
        // textures. Any other type drops nothing.
        const bool drop = type == nEDXRT_Pure ? pool == D3DPOOL_DEFAULT
                                              : (type == nEDXRT_Managed &&
                                                 (pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM));
        if (!drop)
            continue;
        if (e->texture)
            e->texture->Release();
        Remove(i);
    }
}

void CTextureManager::ReleaseUnused() {
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        // A count of 1 means the cache holds the only reference. Entries without a texture are
        // removed as well.
        if (e->texture && e->texture->GetRefCount() != 1)
            continue;
        if (e->texture)
            e->texture->Release();
        Remove(i);
    }
}

int CTextureManager::ReloadTextures(CQXRenderer* renderer) {
    WriteLogLine(nullptr, u"CTextureManager::ReloadTextures() started");
    LogIndent();
    int count = 0;
    // A null renderer skips the loop, but the start and end lines are still logged, with a count
    // of 0.
    for (uint32_t i = m_arrEntries.GetCount(); renderer && i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        if (!e->texture || !e->texture->IsLocal())
            continue;
        // Holders keep their object; only its device texture changes.
        e->texture->Replace(nullptr, 0, 0, false);
        renderer->SetDataFolder();
        if (e->alpha)
            WriteLogLine(nullptr, u"CTextureManager::ReloadTextures() LOCAL texture = [%s, %s]", e->name, e->alpha);
        else
            WriteLogLine(nullptr, u"CTextureManager::ReloadTextures() LOCAL texture = %s", e->name);
        CQXRImageSize size;
        bool local = false;
        if (GfxTexture* d3d = LoadFile(renderer, *e, &size, &local))
            e->texture->Replace(d3d, size.width, size.height, local);
        ++count;
    }
    LogUnindent();
    WriteLogLine(nullptr, u"CTextureManager::ReloadTextures() ended; total_count=%d\n", count);
    return count;
}

void CTextureManager::CleanUp() {
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        // The count left after the cache's release is the number of references other holders still
        // have. Those holders are logged by name.
        const int left = e->texture ? e->texture->Release() : 0;
        if (left > 0) {
            if (e->alpha)
                WriteLogLine(nullptr, u"CTextureManager::CleanUp() FREE texture = [%s, %s], n_refs = %d", e->name,
                             e->alpha, left);
            else
                WriteLogLine(nullptr, u"CTextureManager::CleanUp() FREE texture = %s, n_refs = %d", e->name, left);
        }
        Remove(i);
    }
    m_arrEntries.Free();
}

} // namespace QX20
