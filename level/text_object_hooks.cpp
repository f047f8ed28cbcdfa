/*
 * Keeps one process-wide table of hook functions and forwards the level's text-object calls
 * through it. Each wrapper reads its hook and checks the object's type id, and it calls the hook
 * only when both pass. The table is replaced as a whole by copy, and the old one is handed back so
 * the caller can put it back later.
 */
#include "level/text_object_hooks.h"

#include "level/level_object.h"
#include "level/level_object_factory.h"

namespace QX20 {

namespace {

// Every hook starts null until a table is installed.
CGTextObjectHooks g_TextObjectHooks;

bool IsOfType(const CGLevelObject* object, int32_t id) { return object != nullptr && object->GetTypeID() == id; }

} // namespace

CGTextObjectHooks SetTextObjectHooks(const CGTextObjectHooks& hooks)
{
    // The old table is copied before the overwrite so it can be returned.
    const CGTextObjectHooks previous = g_TextObjectHooks;
    g_TextObjectHooks = hooks;
    return previous;
}

const CGTextObjectHooks& GetTextObjectHooks() { return g_TextObjectHooks; }

bool SetupBalloonDialog(CGLevelObject* balloon, const CGBalloonDialogSetup& setup)
{
    const auto hook = g_TextObjectHooks.pfnSetupBalloonDialog;
    return hook != nullptr && IsOfType(balloon, LOTID_BalonMsg) && hook(balloon, setup);
}

bool IsBalloonPosByTemplate(const CGLevelObject* balloon)
{
    const auto hook = g_TextObjectHooks.pfnIsBalloonPosByTemplate;
    return hook != nullptr && IsOfType(balloon, LOTID_BalonMsg) && hook(balloon);
}

int32_t GetCounterObjectValue(const CGLevelObject* counter)
{
    const auto hook = g_TextObjectHooks.pfnGetCounterValue;
    // The conditional binds after the &&: a missing hook or another type answers 0 without a call.
    return hook != nullptr && IsOfType(counter, LOTID_Counter) ? hook(counter) : 0;
}

bool SetCounterObjectValue(CGLevelObject* counter, int32_t value)
{
    const auto hook = g_TextObjectHooks.pfnSetCounterValue;
    return hook != nullptr && IsOfType(counter, LOTID_Counter) && hook(counter, value);
}

int32_t GetTextLineCounter(const CGLevelObject* line)
{
    const auto hook = g_TextObjectHooks.pfnGetTextLineCounter;
    return hook != nullptr && IsOfType(line, LOTID_TextString) ? hook(line) : 0;
}

bool SetTextLineCounter(CGLevelObject* line, int32_t counter)
{
    const auto hook = g_TextObjectHooks.pfnSetTextLineCounter;
    return hook != nullptr && IsOfType(line, LOTID_TextString) && hook(line, counter);
}

bool RenameTextLine(CGLevelObject* line, const char16_t* name)
{
    const auto hook = g_TextObjectHooks.pfnRenameTextLine;
    return hook != nullptr && IsOfType(line, LOTID_TextString) && hook(line, name);
}

CGLevelObject* CreateHOTestLine(const char16_t* name)
{
    const auto hook = g_TextObjectHooks.pfnCreateHOTestLine;
    // There is no object to check the type of, so only the hook's presence decides.
    return hook != nullptr ? hook(name) : nullptr;
}

} // namespace QX20
