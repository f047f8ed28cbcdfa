/*
 * Implements the target line and the text-hint list, each moving through a CGRecord in either
 * direction and wrapped for an open file. Hints are owned by a pointer array sorted on the id, so
 * each id appears once and is found by binary search, while the current hint comes from a linear
 * scan of the orders.
 */
#include "level/targets.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

// ---------------------------------------------------------------- targets

void CGTargetString::SetType(int32_t type)
{
    m_nType = type;
    if (type == kTypeShown) {
        m_fValue = 1.0f;
    } else if (type == kTypeLeaving) {
        m_fValue = 0.0f;
    }
}

bool CGTargetString::Serialize(CGRecord& r)
{
    // Writing stores 2; reading overwrites it with the stored version, which decides whether the
    // counter follows.
    int32_t version = kRecordVersion;
    r.Int32(version);
    r.Int32(m_nType);
    r.Float(m_fValue);
    r.String(m_strTextID);
    if (version >= 2) {
        r.Int32(m_nTargetCounter);
    }
    return r.Ok();
}

bool CGTargetString::Write(CGFile* file) const { return file && file->IsOpen() && WriteRecord(*this, *file); }

bool CGTargetString::Read(CGFile* file) { return file && file->IsOpen() && ReadRecord(*this, *file); }

// ---------------------------------------------------------------- text hints

CTxtHelpArray::CTxtHelpArray() : m_arrHints(&CompareByNameKey) { m_arrHints.SetGrowStep(32); }

const CTxtHelpEntry* CTxtHelpArray::GetCurrent() const
{
    const CTxtHelpEntry* current = nullptr;
    for (uint32_t i = 0; i < m_arrHints.GetCount(); ++i) {
        const CTxtHelpEntry* entry = m_arrHints.PtrAt(i);
        // With <=, a later entry of equal order wins: orders 3, 1, 1 in id order pick the third
        // entry.
        if (current == nullptr || entry->m_nOrder <= current->m_nOrder) {
            current = entry;
        }
    }
    return current;
}

bool CTxtHelpArray::Delete(const char16_t* id)
{
    if (id == nullptr) {
        return false;
    }
    // A throwaway entry carrying only the id is the search key the comparator needs.
    CTxtHelpEntry key;
    key.m_strID.Assign(id);
    const int index = m_arrHints.FindIndex(&key);
    if (index < 0) {
        return false;
    }
    // Take's result is the removed entry, deleted here to free the hint.
    delete m_arrHints.Take(static_cast<uint32_t>(index));
    return true;
}

bool CTxtHelpArray::Insert(CTxtHelpEntry* entry)
{
    // Until the insert succeeds, the unique_ptr frees the entry on every early return, duplicates
    // included.
    std::unique_ptr<CTxtHelpEntry> owned(entry);
    if (m_arrHints.FindIndex(entry) >= 0) {
        return false;
    }
    if (m_arrHints.Insert(entry) < 0) {
        return false;
    }
    // Ownership has passed to the array.
    owned.release();
    return true;
}

bool CTxtHelpArray::Serialize(CGRecord& r)
{
    int32_t version = kRecordVersion;
    r.Int32(version);
    int32_t count = GetCount();
    // Order, and two empty strings at least.
    if (!r.Count(count, 12)) {
        return false;
    }
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_arrHints.GetCount(); ++i) {
            CTxtHelpEntry* entry = m_arrHints.PtrAt(i);
            r.Int32(entry->m_nOrder);
            r.String(entry->m_strID);
            r.String(entry->m_strText);
        }
        return r.Ok();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        auto* entry = new (std::nothrow) CTxtHelpEntry;
        if (entry == nullptr) {
            return r.Fail();
        }
        r.Int32(entry->m_nOrder);
        r.String(entry->m_strID);
        r.String(entry->m_strText);
        if (!r.Ok()) {
            delete entry;
            break;
        }
        // Keeps m_nNextOrder above every order read: orders 4 and 7 leave it at 8 when it was
        // lower.
        m_nNextOrder = std::max(m_nNextOrder, entry->m_nOrder + 1);
        // A duplicate id keeps the first entry; the later one is freed.
        Insert(entry);
    }
    return r.Ok();
}

bool CTxtHelpArray::Write(CGFile* file) const { return file && file->IsOpen() && WriteRecord(*this, *file); }

bool CTxtHelpArray::Read(CGFile* file) { return file && file->IsOpen() && ReadRecord(*this, *file); }

} // namespace QX20
