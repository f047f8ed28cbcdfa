#pragma once
// One production rule: left letters that must all hold, right letters that
// are asserted when it runs, and the events it sends then. Rules live in
// their frame in file order; the frame owns and deletes them.

#include <cstdint>

#include "core/string.h"
#include "core/typed_array.h"
#include "level/event.h"

namespace QX20 {

class CGEvent;
class CGISpyLetter;
class CGLetter;
class CGLogicVM;
class CGRecord;

// The rule flags (m_nPredicateFlags).
enum EGPredicateFlags : int32_t {
    EGPF_Hint = 0x1,
    EGPF_Enable = 0x2,
    EGPF_OneTime = 0x4,
    // Left out of every search; with Enable it still runs as a sub-routine.
    EGPF_NoSearch = 0x8,
};

class CGLogicPredicate {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGLogicPredicate();
    ~CGLogicPredicate();
    CGLogicPredicate(const CGLogicPredicate&) = delete;
    CGLogicPredicate& operator=(const CGLogicPredicate&) = delete;

    // flags := (flags | set) & ~clear.
    void ModifyFlags(int32_t clear, int32_t set);
    void SetEnabled(bool on);
    void SetHint(bool on);
    bool IsEnabled() const { return (m_nPredicateFlags & EGPF_Enable) != 0; }
    // Enabled and not left out of the searches.
    bool IsSearchable() const { return (m_nPredicateFlags & (EGPF_Enable | EGPF_NoSearch)) == EGPF_Enable; }
    const char16_t* GetName() const { return m_strPredicateName.c_str(); }

    // Every left letter, then every right letter, loses its binding.
    void ResetLetters();
    // The first left letter that matches the object's name (a simple letter of
    // that name, a set letter whose set holds it).
    CGLetter* FindLeftLetterForObject(const char16_t* name) const;
    // The first left / right letter whose own name is the name exactly.
    CGLetter* FindLeftLetter(const char16_t* name) const;
    CGLetter* FindRightLetter(const char16_t* name) const;
    // Left letters marked as hint letters that are bound to an object.
    int CountHintObjects() const;
    // Every left letter, then every right letter, sees the event; false for a
    // null engine or event.
    bool OnISpyEvent(CGLogicVM* vm, CGEvent* event);
    // Draws an I-spy letter's set from its full set and builds the list the
    // player sees; defined with the letters.
    static bool MaterializeISpyList(CGLogicVM* vm, CGISpyLetter* letter, int32_t pickCount,
                                    const char16_t* containerId, const char16_t* templateName,
                                    const char16_t* numberObjectId);

    int GetLeftCount() const { return static_cast<int>(m_arrLeftLetters.GetCount()); }
    int GetRightCount() const { return static_cast<int>(m_arrRightLetters.GetCount()); }
    CGLetter* GetLeft(int i) const;
    CGLetter* GetRight(int i) const;
    // Take the letter over; false (and the letter deleted) when it cannot be kept.
    bool AddLeft(CGLetter* letter);
    bool AddRight(CGLetter* letter);

    // The record: version 3, name, flags (from 2), the left letters, the right
    // letters and the events, each list after its count. Versions 1 and 2 read
    // with Enable added. A letter or event of an unknown kind fails the read.
    bool Serialize(CGRecord& r);

    int32_t m_nPredicateFlags = EGPF_Enable;
    CGString m_strPredicateName;
    // The auto-hint round that offered the rule; 0 once shown.
    int32_t m_nHintRoundMark = -1;
    CGOwnedArray<CGLetter> m_arrLeftLetters;
    CGOwnedArray<CGLetter> m_arrRightLetters;
    CGEventList m_arrPredicateEvents;
};

} // namespace QX20
