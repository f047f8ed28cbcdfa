#pragma once
// What the hint system needs of a hint template, a level object of the layer
// above: the template fits a request by its letter range and automatic flag,
// and runs its activation events when a highlight made from it is shown.

#include <cstdint>

namespace QX20 {

class CGLevelObject;

class IGHintTemplate {
public:
    // Whether the template serves a request of this many hint letters.
    virtual bool MatchesHintRequest(uint32_t letters, bool automatic) const = 0;
    // The events for the hinted object; false without a frame or rule engine.
    virtual bool FireActivateEvents(CGLevelObject* hinted) = 0;
    virtual bool FireCommonActivateEvents() = 0;

protected:
    ~IGHintTemplate() = default;
};

// The hint template of a level object; null when it is none.
IGHintTemplate* AsHintTemplate(CGLevelObject* object);

} // namespace QX20
