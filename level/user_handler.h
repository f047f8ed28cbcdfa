#pragma once
// The client interface: how a level reports to whoever hosts it (the
// application, a game window). The rule engine holds the handler without
// owning it.

#include <cstdint>

namespace QX20 {

class CGEvent;
class CGLevelObject;
class CGLogicPredicate;

class IUserHandler {
public:
    // Events addressed to the client, and every event nobody processed. The
    // handler may mark the event processed; the engine reads the flag after.
    virtual void HandleEvent(CGEvent* event) = 0;
    // A hint was shown through an object that carries a hidden hint spot.
    virtual void OnHintInsideObject(CGLevelObject* object, bool autoHint) = 0;
    // After every left-button press the engine handled, with its result bits.
    virtual void OnMouseClick(uint32_t result, float x, float y, uint32_t keyFlags) = 0;
    // After a rule's events were sent.
    virtual void OnPredicateExecuted(CGLogicPredicate* rule) = 0;

protected:
    ~IUserHandler() = default;
};

} // namespace QX20
