#pragma once
// One task line of the level's target list: the text id the rules name it
// by, its localised text, and the state and counter that the HUD's target
// list keeps in it.

#include <cstdint>

#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

class CGTargetString : public CRefCounter {
public:
    static constexpr int32_t kRecordVersion = 2;

    // The HUD's states of a line.
    enum : int32_t {
        kTypeShown = 1,    // the line has appeared
        kTypeLeaving = 2,  // the line leaves
        kTypeAdded = 3,    // the level has just added it
    };

    // Stores the type; shown sets the value to 1, leaving to 0, others keep it.
    void SetType(int32_t type);

    // Both directions of the record.
    bool Serialize(CGRecord& r);

    int32_t m_nType = 0;
    int32_t m_nTargetCounter = 0;
    CGString m_strTextID;
    CGString m_strText;  // not stored: looked up from the id by the level
    float m_fValue = 0.0f;
};

} // namespace QX20
