#pragma once
// What the level asks of the object classes of the layer above. Each interface
// is implemented by its class in objects/ and found from the level object by a
// cast: an object of another class answers null. An object the level makes
// itself (a particle host) comes from the type-id factory
// (level/level_object_factory.h) and is then set up through its interface.

#include <cstdint>

namespace QX20 {

class CGChanelDataEvent;
class CGLevelObject;
class CParticleSystem;

// ---- hint template (type 31)
// The template fits a request by its letter range and automatic flag, and
// runs its activation events when a highlight made from it is shown.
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

// ---- particle host (type 3), which the executor's CreatePSLO makes
class IGParticleHost {
public:
    // Keeps the system with a reference of its own and resets it; false (and
    // nothing kept) for null.
    virtual bool HostParticleSystem(CParticleSystem* system) = 0;
    // While paused the emitter is not advanced.
    virtual void SetPaused(bool paused) = 0;

protected:
    ~IGParticleHost() = default;
};

// ---- black-bar sender (type 50)
class IGBlackBarSender {
public:
    // The channel-data event (counted) that carries a dialog's text to the
    // message bar; null when it holds none. The executor marks it unprocessed,
    // puts the text into a command-string channel's first string and sends it.
    virtual CGChanelDataEvent* GetChanelData() const = 0;

protected:
    ~IGBlackBarSender() = default;
};

// ---- appear effect (type 39), found by name in the templates frame
class IGAppearEffect {
public:
    // Sends the template's on-appear (or on-disappear) events for the object;
    // false when the template hangs in no frame or its frame has no rule engine.
    virtual bool RunAppearEffect(CGLevelObject* object, bool appear) = 0;

protected:
    ~IGAppearEffect() = default;
};

// The interface of a level object; null for null or an object of another class.
IGHintTemplate* AsHintTemplate(CGLevelObject* object);
IGParticleHost* AsParticleHost(CGLevelObject* object);
IGBlackBarSender* AsBlackBarSender(CGLevelObject* object);
IGAppearEffect* AsAppearEffect(CGLevelObject* object);

} // namespace QX20
