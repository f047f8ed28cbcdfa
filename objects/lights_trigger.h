#pragma once
// An invisible device for lights puzzles: a list of lights, each on or off
// with the value the puzzle wants, and numbered inputs, each naming the
// lights it toggles. Command strings carry an input number; the skip
// commands put every light right at once. When the lights are right the
// device sets AutoLogic so that rules naming it fire.

#include <cstdint>

#include "core/edit_params.h"
#include "core/ptr_array.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/ref_list.h"

namespace QX20 {

using CGIntList = CGValueArray8<int32_t>;

// Reads the numbers of a text split at every separator: each piece that
// starts with a decimal integer ("%d": leading blanks and a sign allowed)
// adds it, other pieces add nothing. The list is emptied first.
void ParseNumberList(const char16_t* text, char16_t separator, CGIntList& out);
// The numbers in decimal joined by the separator; empty for none.
CGString FormatNumberList(const CGIntList& list, char16_t separator);

// The lights one input number toggles.
class CGLeverInput : public CEditParams {
public:
    static constexpr int32_t kVersion = 1;

    CGLeverInput() = default;
    ~CGLeverInput() override = default;
    CGLeverInput(const CGLeverInput&) = delete;
    CGLeverInput& operator=(const CGLeverInput&) = delete;

    int GetClassID() const override { return 1085; }
    virtual void Clear() { m_arrIndexes.Free(); }
    bool Serialize(CGRecord& r);

    // The editor's text form, "1,3,5".
    CGString GetLightIndexes() const { return FormatNumberList(m_arrIndexes, u','); }
    void SetLightIndexes(const char16_t* text) { ParseNumberList(text, u',', m_arrIndexes); }
    QX_DECLARE_EDIT_PARAMS();

    CGIntList m_arrIndexes;
};

// One light.
class CGLightStateObject : public CEditParams {
public:
    static constexpr int32_t kVersion = 2;

    CGLightStateObject() = default;
    ~CGLightStateObject() override = default;
    CGLightStateObject(const CGLightStateObject&) = delete;
    CGLightStateObject& operator=(const CGLightStateObject&) = delete;

    int GetClassID() const override { return 1086; }
    // Light off, both event lists let go.
    virtual void Clear();
    bool Serialize(CGRecord& r);

    QX_DECLARE_EDIT_PARAMS();

    bool m_blLightOn = false;
    bool m_blTrueLightValue = true;
    CGEventList m_arrONEvents;
    CGEventList m_arrOFFEvents;
};

class CGLightsTriggerLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 1;

    CGLightsTriggerLevelObject();
    ~CGLightsTriggerLevelObject() override;

    int GetClassID() const override { return 1087; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    // Sends the array's events as stored (no object name filled in).
    bool FireEvents(CGEventArray* events) override;
    bool Serialize(CGRecord& r) override;

    // Toggles the input's lights, sends their events and runs the solved
    // test over the lights it toggled; always false.
    virtual bool ApplyInput(int32_t index);
    // Every light to its wanted value, each sending its matching events, then AutoLogic.
    void SkipGame();

    bool AddInput(CGLeverInput* input) { return m_arrLeverInput.Add(input); }
    bool AddLight(CGLightStateObject* light) { return m_arrLightStates.Add(light); }
    int GetInputCount() const { return m_arrLeverInput.GetCount(); }
    int GetLightCount() const { return m_arrLightStates.GetCount(); }
    CGLeverInput* GetInput(int i) const { return m_arrLeverInput.GetAt(i); }
    CGLightStateObject* GetLight(int i) const { return m_arrLightStates.GetAt(i); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName{u"lights_trigger_"};

private:
    void SetAutoLogic() { SetLogicFlags(this, kFlagAutoLogic, 0); }
    void SendLightEvents(const CGLightStateObject* light);

    CGRefList<CGLeverInput> m_arrLeverInput;
    CGRefList<CGLightStateObject> m_arrLightStates;
};

} // namespace QX20
