#pragma once
// Calls from the level runtime into the text classes (text line, counter,
// balloon), which live above this layer. The text family installs them when
// it registers its classes. Every wrapper below checks the object's type id
// and answers false, 0 or null (doing nothing) when the object is not of the
// class or no hook is installed, so callers need no checks of their own.

#include <cstdint>

namespace QX20 {

class CGLevelObject;

// What the rule engine's dialog code does to a clone of a balloon template.
struct CGBalloonDialogSetup {
    const char16_t* pszTextID = nullptr;       // kept as the balloon's text id
    const char16_t* pszText = nullptr;         // laid out as given (no lookup)
    float x = 0.0f;
    float y = 0.0f;
    const char16_t* pszOnCloseVarName = nullptr;  // null or empty: none
    // Place the balloon by its tail (next to the point, opening towards the
    // screen centre) instead of centring it on the point.
    bool blPosByAppendix = false;
};

struct CGTextObjectHooks {
    // Balloon (type 29): text id and text; unless the balloon keeps its
    // template's position, placed at the point (by its tail or centred, z 0);
    // the on-close variable; made modal; Visible cleared and set again so the
    // show notifications run. False for another class.
    bool (*pfnSetupBalloonDialog)(CGLevelObject* balloon, const CGBalloonDialogSetup& setup) = nullptr;
    // Balloon: whether dialogs keep the template's own position.
    bool (*pfnIsBalloonPosByTemplate)(const CGLevelObject* balloon) = nullptr;
    // Counter (type 32): the value, and the value setter that rebuilds the text
    // (and hides a counter that hides itself at zero).
    int32_t (*pfnGetCounterValue)(const CGLevelObject* counter) = nullptr;
    bool (*pfnSetCounterValue)(CGLevelObject* counter, int32_t value) = nullptr;
    // Text line (type 8): its counter, stored without a rebuild.
    int32_t (*pfnGetTextLineCounter)(const CGLevelObject* line) = nullptr;
    bool (*pfnSetTextLineCounter)(CGLevelObject* line, int32_t counter) = nullptr;
    // Text line: a new name (which is its text id), then the text rebuilt
    // (nothing is laid out while the line has no frame).
    bool (*pfnRenameTextLine)(CGLevelObject* line, const char16_t* name) = nullptr;
    // A new text line (count 1) for the hidden-object test mode: 800 pixels
    // wide, white, grey 0xFF404040, text flags 1091, the system font, the name
    // given. Its text is laid out once it has a frame: add it, then rename it.
    CGLevelObject* (*pfnCreateHOTestLine)(const char16_t* name) = nullptr;
};

// Installs the hooks (a copy); answers the ones they replace.
CGTextObjectHooks SetTextObjectHooks(const CGTextObjectHooks& hooks);
const CGTextObjectHooks& GetTextObjectHooks();

// The wrappers the level code calls.
bool SetupBalloonDialog(CGLevelObject* balloon, const CGBalloonDialogSetup& setup);
bool IsBalloonPosByTemplate(const CGLevelObject* balloon);
int32_t GetCounterObjectValue(const CGLevelObject* counter);
bool SetCounterObjectValue(CGLevelObject* counter, int32_t value);
int32_t GetTextLineCounter(const CGLevelObject* line);
bool SetTextLineCounter(CGLevelObject* line, int32_t counter);
bool RenameTextLine(CGLevelObject* line, const char16_t* name);
CGLevelObject* CreateHOTestLine(const char16_t* name);

} // namespace QX20
