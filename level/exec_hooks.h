#pragma once
// Calls from the system executor into object classes that live above this
// layer: the particle-system host that the CreatePSLO command builds, and the
// black-bar sender whose channel-data event carries a dialog's text to the
// message bar. The layer that defines each class installs its hook when it
// registers its classes; without a hook the executor logs the failure and
// creates or sends nothing.

namespace QX20 {

class CGChanelDataEvent;
class CGLevelObject;
class CParticleSystem;

// ---- particle-system host
struct SParticleHostHooks {
    // A new particle-system object (count 1) that holds its own reference to
    // the system and has reset it; null for a null system or on failure.
    CGLevelObject* (*pfnCreate)(CParticleSystem* system) = nullptr;
    // Sets the object's paused switch (the emitter is not advanced while set).
    // Called only with objects that pfnCreate made.
    void (*pfnSetPaused)(CGLevelObject* object, bool paused) = nullptr;
};

// Installs the hooks; answers the ones they replace.
SParticleHostHooks SetParticleHostHooks(const SParticleHostHooks& hooks);
const SParticleHostHooks& GetParticleHostHooks();

// ---- black-bar sender
// The sender's channel-data event (counted), or null when the object is not a
// black-bar sender or holds no event. The executor marks it unprocessed, puts
// the text into a command-string channel's first string and sends it.
using PFNGetBlackBarEvent = CGChanelDataEvent* (*)(CGLevelObject* sender);

PFNGetBlackBarEvent SetBlackBarEventHook(PFNGetBlackBarEvent hook);
PFNGetBlackBarEvent GetBlackBarEventHook();

} // namespace QX20
