#pragma once
// What the level asks of the object classes of the layer above. Each interface
// is implemented by its class in objects/ and found from the level object by a
// cast: an object of another class answers null, and the wrappers below answer
// false, 0 or null for it. An object the level makes itself (a particle host,
// the hidden-object test line) comes from the type-id factory
// (level/level_object_factory.h) and is then set up through its interface.
// No hook table is left between the level and the objects: the only
// process-wide tables are the factories (that one, and the event factory of
// core/event_base.h), because before an object is made there is none to call.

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

// ---- balloon (type 29)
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

class IGBalloonDialog {
public:
    // Text id and text; unless the balloon keeps its template's position,
    // placed at the point (by its tail or centred, z 0); the on-close variable;
    // made modal; Visible cleared and set again so the show notifications run.
    virtual void SetupDialog(const CGBalloonDialogSetup& setup) = 0;
    // Whether dialogs keep the template's own position.
    virtual bool IsPosByTemplate() const = 0;

protected:
    ~IGBalloonDialog() = default;
};

class IGModalDialog {
public:
    // Closes the dialog; whether it was open and closed.
    virtual bool CloseModal() = 0;

protected:
    ~IGModalDialog() = default;
};

// ---- counter (type 32)
class IGCounterValue {
public:
    virtual int32_t GetValue() const = 0;
    // Rebuilds the text (and hides a counter that hides itself at zero).
    virtual void SetValue(int32_t value) = 0;

protected:
    ~IGCounterValue() = default;
};

// ---- text line (type 8; the number and edit-string classes are others)
class IGTextLine {
public:
    // The number after the text; stored without a rebuild.
    virtual int32_t GetCounter() const = 0;
    virtual void SetCounter(int32_t counter) = 0;
    // A new name (which is its text id), then the text rebuilt (nothing is
    // laid out while the line has no frame).
    virtual void Rename(const char16_t* name) = 0;
    // The hidden-object test mode's line: 800 pixels wide, white, grey
    // 0xFF404040, text flags 1091, the system font, the name given. Its text is
    // laid out once it has a frame: add it, then rename it.
    virtual void SetUpHOTestLine(const char16_t* name) = 0;

protected:
    ~IGTextLine() = default;
};

// The interface of a level object; null for null or an object of another class.
IGHintTemplate* AsHintTemplate(CGLevelObject* object);
IGParticleHost* AsParticleHost(CGLevelObject* object);
IGBlackBarSender* AsBlackBarSender(CGLevelObject* object);
IGAppearEffect* AsAppearEffect(CGLevelObject* object);
IGBalloonDialog* AsBalloonDialog(CGLevelObject* object);
IGModalDialog* AsModalDialog(CGLevelObject* object);
IGCounterValue* AsCounterValue(CGLevelObject* object);
IGTextLine* AsTextLine(CGLevelObject* object);

// The wrappers the level code calls: false, 0 or null (doing nothing) for null
// or an object of another class, so callers need no checks of their own.
bool SetupBalloonDialog(CGLevelObject* balloon, const CGBalloonDialogSetup& setup);
bool IsBalloonPosByTemplate(const CGLevelObject* balloon);
int32_t GetCounterObjectValue(const CGLevelObject* counter);
bool SetCounterObjectValue(CGLevelObject* counter, int32_t value);
int32_t GetTextLineCounter(const CGLevelObject* line);
bool SetTextLineCounter(CGLevelObject* line, int32_t counter);
bool RenameTextLine(CGLevelObject* line, const char16_t* name);
// A new text line (count 1) from the type-id factory, set up for the
// hidden-object test mode; null when type 8 builds nothing or no text line.
CGLevelObject* CreateHOTestLine(const char16_t* name);

} // namespace QX20
