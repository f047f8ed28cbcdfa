#pragma once
// An invisible device that checks a code entered step by step: command
// strings carry numbers, each compared with the next expected one. A right
// number sends the correct-events and advances, a wrong one sends the
// incorrect-events and starts over; after the last one the device reports
// itself solved and sends its complete-events. The skip command completes
// it, "reset" starts it over.

#include <cstdint>

#include "core/string.h"
#include "level/level_object.h"
#include "objects/lights_trigger.h"

namespace QX20 {

class CGEventArray;

class CGSequenceTriggerLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 1;

    CGSequenceTriggerLevelObject();
    ~CGSequenceTriggerLevelObject() override;

    int GetClassID() const override { return 1120; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    // Empties the sequence and lets go of the three event arrays (null after).
    void Clear() override;
    // Clears the solved bits and starts the code over.
    void Reset() override;
    bool Serialize(CGRecord& r) override;

    // The index to the end, then the solved test.
    void SkipGame();
    // At the end: the solved bits, then the complete-events.
    void CheckSolved();
    // One number of the code.
    void EnterNumber(int32_t n);

    // The editor's text form, "3-1-4".
    CGString GetSequenceText() const { return FormatNumberList(m_arrSequence, u'-'); }
    void SetSequenceText(const char16_t* text) { ParseNumberList(text, u'-', m_arrSequence); }
    int32_t GetLength() const { return static_cast<int32_t>(m_arrSequence.GetCount()); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName{u"sequence_trigger_"};
    CGEventArray* m_pOnCorrectEvents = nullptr;    // counted
    CGEventArray* m_pOnIncorrectEvents = nullptr;  // counted
    CGEventArray* m_pOnCompleteEvents = nullptr;   // counted
    CGIntList m_arrSequence;
    int32_t m_nCurIndex = 0;

private:
    void Send(CGEventArray* events);
};

} // namespace QX20
