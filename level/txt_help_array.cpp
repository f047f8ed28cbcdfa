/*
 * Keeps help hints owned by a pointer array sorted on their ids, so each id occurs once and
 * IndexOf finds it by binary search with a throwaway key entry. Add and the record reader both
 * raise m_nNextOrder past every order they see, and GetCurrent scans all entries for the lowest
 * order. Reading first clears the list, so the record's entries take the place of the old ones.
 */
#include "level/txt_help_array.h"

#include <new>

#include "core/record_fields.h"

namespace QX20 {

namespace {

// The smallest entry record: order and two empty strings.
constexpr uint32_t kMinEntryBytes = 12;

// Ordinal order of UTF-16 code units; an empty id sorts first and equals
// only another empty one.
int CompareIDs(const char16_t* a, const char16_t* b)
{
    a = a ? a : u"";
    b = b ? b : u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Example: comparing "ab" with "abc" stops at the terminator of a; 0 is below 'c', so the
    // result is -1.
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

int CompareEntries(const void* keySlot, const void* itemSlot)
{
    // Both arguments point at array slots that hold entry pointers, hence the double indirection.
    const auto* key = *static_cast<const CTxtHelpArray::CEntry* const*>(keySlot);
    const auto* item = *static_cast<const CTxtHelpArray::CEntry* const*>(itemSlot);
    return CompareIDs(key->m_strID.c_str(), item->m_strID.c_str());
}

} // namespace

CTxtHelpArray::CTxtHelpArray() : m_arrHints(&CompareEntries)
{
    m_arrHints.SetGrowStep(32);
}

CTxtHelpArray::~CTxtHelpArray()
{
    Clear();
}

bool CTxtHelpArray::Add(int32_t order, const char16_t* id, const char16_t* text)
{
    // Taken into the next order even when the id is there already, as a
    // reader counts every entry it reads.
    if (order >= m_nNextOrder)
        m_nNextOrder = order == INT32_MAX ? order : order + 1;
    if (IndexOf(id) >= 0)
        return false;
    auto* entry = new (std::nothrow) CEntry;
    if (!entry)
        return false;
    entry->m_nOrder = order;
    entry->m_strID.Assign(id);
    entry->m_strText.Assign(text);
    if (m_arrHints.Insert(entry) < 0) {
        delete entry;
        return false;
    }
    return true;
}

bool CTxtHelpArray::Remove(const char16_t* id)
{
    if (!id)
        return false;
    const int i = IndexOf(id);
    if (i < 0)
        return false;
    // The entry is freed before its slot goes, since the array holds only the pointer.
    delete m_arrHints.PtrAt<CEntry>(static_cast<uint32_t>(i));
    return m_arrHints.RemoveAt(static_cast<uint32_t>(i));
}

void CTxtHelpArray::Clear()
{
    m_arrHints.DeleteAll<CEntry>();
    m_arrHints.SetGrowStep(32);
    // The order counter restarts too, so a read rebuilds it from the orders it meets.
    m_nNextOrder = 0;
}

const CTxtHelpArray::CEntry* CTxtHelpArray::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_arrHints.PtrAt<CEntry>(static_cast<uint32_t>(index)) : nullptr;
}

const CTxtHelpArray::CEntry* CTxtHelpArray::Find(const char16_t* id) const
{
    return GetAt(IndexOf(id));
}

const CTxtHelpArray::CEntry* CTxtHelpArray::GetCurrent() const
{
    const CEntry* best = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const CEntry* e = GetAt(i);
        // With <=, the last entry of the lowest order in id order wins.
        if (!best || e->m_nOrder <= best->m_nOrder)
            best = e;
    }
    return best;
}

int CTxtHelpArray::IndexOf(const char16_t* id) const
{
    CEntry key;
    key.m_strID.Assign(id);
    return m_arrHints.FindIndex(&key);
}

bool CTxtHelpArray::Serialize(CGRecord& r)
{
    int32_t n = GetCount();
    if (!AnyVersionWord(r, 1) || !r.Count(n, kMinEntryBytes))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < n; ++i) {
            CEntry* e = m_arrHints.PtrAt<CEntry>(static_cast<uint32_t>(i));
            if (!r.Int32(e->m_nOrder) || !r.String(e->m_strID) || !r.String(e->m_strText))
                return false;
        }
        return true;
    }
    // The list is emptied before the first entry, so a read that fails midway leaves only the
    // entries read so far.
    Clear();
    for (int32_t i = 0; i < n; ++i) {
        CEntry e;
        if (!r.Int32(e.m_nOrder) || !r.String(e.m_strID) || !r.String(e.m_strText))
            return false;
        // A second entry of an id is dropped; the first one read stays.
        Add(e.m_nOrder, e.m_strID.c_str(), e.m_strText.c_str());
    }
    return true;
}

} // namespace QX20
