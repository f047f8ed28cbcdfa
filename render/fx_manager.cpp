/*
 * Caches compiled shader effects by file name in a sorted array of heap entries, each holding one
 * reference of its effect. GetMaterialFx answers a cached effect with a new reference, or reads
 * the file, compiles it with D3DX, inserts an entry and hands the caller a second reference.
 * ReleaseUnused drops the entries whose effect only the cache still holds. OnReleaseResources
 * tells each effect the device is lost, releases it and empties the cache; OnCreateResources
 * resets whatever entries remain.
 */
#include "render/fx_manager.h"

#include <new>
#include <string>

#include "core/log.h"
#include "core/string.h"
#include "platform/gfx/gfx_errors.h"
#include "platform/text_convert.h"
#include "render/data_file.h"
#include "render/renderer.h"

namespace QX20 {

using namespace qxplat;

// Heap-allocated so that the sorted array only stores and moves pointers; the search key in
// GetMaterialFx is a stack Entry that never enters the array.
struct CFxManager::Entry {
    // Points at the copy below, or at the caller's text in a search key.
    const char16_t* name = nullptr;
    GfxEffect* effect = nullptr;  // the cache's reference
    CGString ownName;
};

CFxManager::CFxManager() : m_arrEntries(CompareEntries) { m_arrEntries.SetGrowStep(16); }

CFxManager::~CFxManager() { CleanUp(); }

// Both slots hold Entry pointers. Names are compared by char16_t unit, so letter case counts:
// "a.fx" against "b.fx" answers -1. An entry with a null name compares equal to any other.
int CFxManager::CompareEntries(const void* keySlot, const void* itemSlot) {
    const char16_t* a = (*static_cast<const Entry* const*>(keySlot))->name;
    const char16_t* b = (*static_cast<const Entry* const*>(itemSlot))->name;
    if (!a || !b)
        return 0;
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

// Deletes the entry only; callers release its effect first.
void CFxManager::Remove(uint32_t i) {
    delete m_arrEntries.PtrAt<Entry>(i);
    m_arrEntries.RemoveAt(i);
}

GfxEffect* CFxManager::GetMaterialFx(const char16_t* file, CQXRenderer* renderer) {
    if (!file)
        return nullptr;
    Entry key;
    key.name = file;
    // A hit answers the cached effect with one more reference; the cache keeps its own.
    if (const auto* found = static_cast<const Entry*>(m_arrEntries.Find(&key)); found && found->effect) {
        found->effect->AddRef();
        return found->effect;
    }

    CGMemBuffer bytes;
    if (!ReadDataFile(file, bytes, nullptr)) {
        WriteLogLine(nullptr, u"CFxManager::GetMaterialFx() ->> FAILED: [%s]", file);
        return nullptr;
    }
    GfxEffect* effect = nullptr;
    GfxBuffer* errors = nullptr;
    // With no renderer the device passed is null.
    const HRESULT hr = D3DXCreateEffect(renderer ? renderer->GetDevice() : nullptr, bytes.GetData(), bytes.GetSize(),
                                        nullptr, nullptr, 0, nullptr, &effect, &errors);
    if (errors) {
        // Warnings come this way too, also when the effect was made.
        const auto* text = static_cast<const char*>(errors->GetBufferPointer());
        if (text && *text)
            WriteLogLine(nullptr, u"CFxManager::GetMaterialFx() ->> failed: %s", Utf8ToUtf16(std::string(text)).c_str());
        errors->Release();
    }
    if (SUCCEEDED(hr) && effect) {
        auto* entry = new (std::nothrow) Entry;
        if (entry && entry->ownName.Assign(file)) {
            entry->name = entry->ownName.c_str();
            entry->effect = effect;  // the creation reference becomes the cache's
            // The pointer at the returned index is compared with the new entry to confirm that
            // this entry was stored; only then does the cache keep the creation reference.
            const int at = m_arrEntries.Insert(entry);
            if (at >= 0 && m_arrEntries.GetAt(static_cast<uint32_t>(at)) == entry) {
                // The count goes from 1 (the cache's) to 2, one for the caller.
                effect->AddRef();
                return effect;
            }
            entry->effect = nullptr;
        }
        // Not cached: the caller keeps the creation reference.
        delete entry;
        return effect;
    }
    WriteLogLine(nullptr, u"CFxManager::GetMaterialFx() ->> failed: hr = %s", GfxErrorString(hr));
    WriteLogLine(nullptr, u"CFxManager::GetMaterialFx() ->> hr = %s", GfxErrorDescription(hr));
    return nullptr;
}

void CFxManager::OnCreateResources(EDXResourceType type) {
    if (type != nEDXRT_Pure)
        return;
    // Entries stay in the cache; the effects only hear of the reset.
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;)
        if (GfxEffect* effect = m_arrEntries.PtrAt<Entry>(i)->effect)
            effect->OnResetDevice();
}

void CFxManager::OnReleaseResources(EDXResourceType type) {
    if (type != nEDXRT_Pure)
        return;
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        if (e->effect) {
            e->effect->OnLostDevice();
            e->effect->Release();
            e->effect = nullptr;
        }
    }
    CleanUp();
}

void CFxManager::ReleaseUnused() {
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        Entry* e = m_arrEntries.PtrAt<Entry>(i);
        // A count of 2 or more means someone besides the cache holds the effect. A count of 1 is
        // the cache's alone, so it is released and the entry removed.
        if (e->effect && e->effect->RefCount() >= 2)
            continue;
        if (e->effect)
            e->effect->Release();
        Remove(i);
    }
}

void CFxManager::CleanUp() {
    // Walks backwards so that removing slot i does not shift the slots still to be visited.
    for (uint32_t i = m_arrEntries.GetCount(); i-- > 0;) {
        if (GfxEffect* effect = m_arrEntries.PtrAt<Entry>(i)->effect)
            effect->Release();
        Remove(i);
    }
    // Gives back the array's storage as well as its entries.
    m_arrEntries.Free();
}

} // namespace QX20
