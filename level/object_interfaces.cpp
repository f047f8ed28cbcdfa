/*
 * Finds the interface a level object's class implements by dynamic_cast and wraps the level's
 * calls on it. Null or an object of another class yields false, 0 or null and nothing is done.
 * Read-only wrappers cast the const object themselves, while setters go through the As functions.
 * CreateHOTestLine builds a text line from the type-id factory and sets it up through its
 * interface before handing it over.
 */
#include "level/object_interfaces.h"

#include "level/level_object.h"
#include "level/level_object_factory.h"

namespace QX20 {

// A dynamic_cast of a null pointer gives null, so every As function accepts null.
IGHintTemplate* AsHintTemplate(CGLevelObject* object) { return dynamic_cast<IGHintTemplate*>(object); }
IGParticleHost* AsParticleHost(CGLevelObject* object) { return dynamic_cast<IGParticleHost*>(object); }
IGBlackBarSender* AsBlackBarSender(CGLevelObject* object) { return dynamic_cast<IGBlackBarSender*>(object); }
IGAppearEffect* AsAppearEffect(CGLevelObject* object) { return dynamic_cast<IGAppearEffect*>(object); }
IGBalloonDialog* AsBalloonDialog(CGLevelObject* object) { return dynamic_cast<IGBalloonDialog*>(object); }
IGModalDialog* AsModalDialog(CGLevelObject* object) { return dynamic_cast<IGModalDialog*>(object); }
IGCounterValue* AsCounterValue(CGLevelObject* object) { return dynamic_cast<IGCounterValue*>(object); }
IGTextLine* AsTextLine(CGLevelObject* object) { return dynamic_cast<IGTextLine*>(object); }

bool SetupBalloonDialog(CGLevelObject* balloon, const CGBalloonDialogSetup& setup)
{
    IGBalloonDialog* dialog = AsBalloonDialog(balloon);
    if (!dialog)
        return false;
    dialog->SetupDialog(setup);
    return true;
}

bool IsBalloonPosByTemplate(const CGLevelObject* balloon)
{
    // This casts the const object directly, because the As functions take non-const pointers.
    const auto* dialog = dynamic_cast<const IGBalloonDialog*>(balloon);
    return dialog && dialog->IsPosByTemplate();
}

int32_t GetCounterObjectValue(const CGLevelObject* counter)
{
    const auto* value = dynamic_cast<const IGCounterValue*>(counter);
    // A missing counter reads as 0, the same value a real counter at zero reports.
    return value ? value->GetValue() : 0;
}

bool SetCounterObjectValue(CGLevelObject* counter, int32_t value)
{
    IGCounterValue* target = AsCounterValue(counter);
    if (!target)
        return false;
    target->SetValue(value);
    return true;
}

int32_t GetTextLineCounter(const CGLevelObject* line)
{
    const auto* text = dynamic_cast<const IGTextLine*>(line);
    return text ? text->GetCounter() : 0;
}

bool SetTextLineCounter(CGLevelObject* line, int32_t counter)
{
    IGTextLine* text = AsTextLine(line);
    if (!text)
        return false;
    text->SetCounter(counter);
    return true;
}

bool RenameTextLine(CGLevelObject* line, const char16_t* name)
{
    IGTextLine* text = AsTextLine(line);
    if (!text)
        return false;
    text->Rename(name);
    return true;
}

CGLevelObject* CreateHOTestLine(const char16_t* name)
{
    CGLevelObject* object = CreateLevelObject(LOTID_TextString);
    IGTextLine* line = AsTextLine(object);
    // An object that is not a text line is released here, so the caller gets either a set-up line
    // or nothing.
    if (!line) {
        if (object)
            object->Release();
        return nullptr;
    }
    line->SetUpHOTestLine(name);
    // The caller receives the factory's reference. The line's text is laid out only after it is
    // added to a frame and renamed.
    return object;
}

} // namespace QX20
