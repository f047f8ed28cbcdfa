#pragma once
// The two small lists a level keeps for the HUD: targets (task lines that the
// target list shows) and text hints (help texts; the one with the lowest order
// is current).

#include <cstdint>

#include "core/ptr_array.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {

class CGFile;
class CGRecord;

class CGTargetString : public CRefCounter {
public:
    static constexpr int32_t kRecordVersion = 2;
    // The HUD's states of the line.
    enum : int32_t { kTypeShown = 1, kTypeLeaving = 2, kTypeNew = 3 };

    // Type 1 sets the value to 1, type 2 to 0; others leave it.
    void SetType(int32_t type);

    // int32 version 2, type, float value, text id, counter (from version 2).
    bool Write(CGFile* file) const;
    bool Read(CGFile* file);
    bool Serialize(CGRecord& r);

    int32_t m_nType = 0;
    int32_t m_nTargetCounter = 0;
    CGString m_strTextID;
    CGString m_strText;
    float m_fValue = 0.0f;
};

// One text hint, owned by its array. The id comes first: the array sorts by it.
struct CTxtHelpEntry {
    CGString m_strID;
    int32_t m_nOrder = 0;
    CGString m_strText;
};

class CTxtHelpArray : public CRefCounter {
public:
    static constexpr int32_t kRecordVersion = 1;

    CTxtHelpArray();

    // The entry of the smallest order; among equals the last in id order.
    const CTxtHelpEntry* GetCurrent() const;
    // By binary search on the id; false without an id or such an entry.
    bool Delete(const char16_t* id);
    // At its sorted place; false (entry deleted) when the id is present already.
    bool Insert(CTxtHelpEntry* entry);
    int GetCount() const { return static_cast<int>(m_arrHints.GetCount()); }
    const CTxtHelpEntry* GetEntry(int index) const { return m_arrHints.PtrAt(static_cast<uint32_t>(index)); }

    // int32 version 1, count, then order, id and text per entry in id order.
    // Reading adds to the entries present; a duplicate id keeps the first.
    bool Write(CGFile* file) const;
    bool Read(CGFile* file);
    bool Serialize(CGRecord& r);

    int32_t m_nNextOrder = 0;

private:
    CGOwnedArray<CTxtHelpEntry, CGSortedPtrArray> m_arrHints;
};

} // namespace QX20
