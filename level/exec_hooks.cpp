// Storage of the executor's hooks into the object layer.

#include "level/exec_hooks.h"

namespace QX20 {

namespace {

// Until a layer installs hooks, both function pointers are null and the black-bar hook is null.
SParticleHostHooks g_ParticleHostHooks;
PFNGetBlackBarEvent g_pfnGetBlackBarEvent = nullptr;

} // namespace

// Each setter hands back the hooks it replaced, so an installer can put them back later.
SParticleHostHooks SetParticleHostHooks(const SParticleHostHooks& hooks)
{
    const SParticleHostHooks previous = g_ParticleHostHooks;
    g_ParticleHostHooks = hooks;
    return previous;
}

const SParticleHostHooks& GetParticleHostHooks() { return g_ParticleHostHooks; }

PFNGetBlackBarEvent SetBlackBarEventHook(PFNGetBlackBarEvent hook)
{
    const PFNGetBlackBarEvent previous = g_pfnGetBlackBarEvent;
    g_pfnGetBlackBarEvent = hook;
    return previous;
}

PFNGetBlackBarEvent GetBlackBarEventHook() { return g_pfnGetBlackBarEvent; }

} // namespace QX20
