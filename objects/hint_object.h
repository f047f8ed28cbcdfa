#pragma once
// The hint object: a container that the hint system clones from a template and
// places over the object a hint points at. Two event lists run when the hint
// is shown (one can address the hinted object as "var_hint_obj"); the letter
// range and the automatic flag choose the template for a request.

#include <cstdint>

#include "core/event_base.h"
#include "core/typed_array.h"
#include "level/object_interfaces.h"
#include "objects/container.h"

namespace QX20 {

class CGHintLevelObject : public CGContainerLevelObject, public IGHintTemplate {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGHintLevelObject();
    ~CGHintLevelObject() override;

    int GetClassID() const override { return 1104; }
    // Alive while any child is: a hint with nothing left to show goes.
    bool IsAlive() const override { return AnyChildAlive(); }
    CGLevelObject* Clone() const override;
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    // Whether the template serves a request of this many letters.
    bool Matches(uint32_t letters, bool automatic) const;
    bool MatchesHintRequest(uint32_t letters, bool automatic) const override { return Matches(letters, automatic); }
    // The events for the hinted object: those addressed to "var_hint_obj" go
    // to it directly, the others through the rule engine. False without a
    // frame or rule engine.
    bool FireActivateEvents(CGLevelObject* hinted) override;
    bool FireCommonActivateEvents() override;

    bool m_blAutoHintObject = false;
    int32_t m_nMinLettersCount = 0;
    int32_t m_nMaxLettersCount = 10000;
    CGRefArray<CGEvent> m_arrOnActivateEvents;
    CGRefArray<CGEvent> m_arrOnActivateEventsCommon;

    QX_DECLARE_EDIT_PARAMS();

private:
    bool FireList(const CGRefArray<CGEvent>& list, CGLevelObject* hinted);
};

} // namespace QX20
