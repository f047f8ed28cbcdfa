#pragma once
// The level's text hints: help texts by id, of which the one with the lowest
// order is the current one. Loaded with the level; afterwards the list only
// shrinks as rules fire and commands remove hints.

#include <cstdint>

#include "core/ptr_array.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

class CTxtHelpArray : public CRefCounter {
public:
    // One hint, owned by the array.
    struct CEntry {
        int32_t m_nOrder = 0;
        CGString m_strID;
        CGString m_strText;
    };

    CTxtHelpArray();
    ~CTxtHelpArray() override;
    CTxtHelpArray(const CTxtHelpArray&) = delete;
    CTxtHelpArray& operator=(const CTxtHelpArray&) = delete;

    // Inserts at the entry's sorted place; false (nothing stored) when the id
    // is there already or the entry cannot be kept.
    bool Add(int32_t order, const char16_t* id, const char16_t* text);
    // Removes and frees the entry of that id; false for no id or no such entry.
    bool Remove(const char16_t* id);
    void Clear();
    int GetCount() const { return static_cast<int>(m_arrHints.GetCount()); }
    // In id order; null out of range.
    const CEntry* GetAt(int index) const;
    const CEntry* Find(const char16_t* id) const;
    // The entry of the smallest order, the last in id order among equals; null when empty.
    const CEntry* GetCurrent() const;
    // One more than the largest order taken so far (0 when none).
    int32_t GetNextOrder() const { return m_nNextOrder; }

    // Both directions of the record. Reading replaces the entries with the
    // record's; of entries with one id the first stays.
    bool Serialize(CGRecord& r);

private:
    int IndexOf(const char16_t* id) const;

    int32_t m_nNextOrder = 0;
    CGSortedPtrArray m_arrHints;  // owned CEntry items, sorted by id, grow step 32
};

} // namespace QX20
