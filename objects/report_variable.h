#pragma once
// How scene objects report what happened to them to the rules: they set a
// frame variable whose name is the object's name followed by a fixed suffix
// (".OnDead", ".OnComplete", ".OnVideoEnd") and, for some, a tail (the
// marker or effect-variable name). Only the object's own frame is searched;
// a missing frame or variable makes the report silent, and nothing is created.

#include "core/string.h"

namespace QX20 {

class CGLevelObject;

// The suffixes in use, so every object spells them the same way.
inline constexpr char16_t kReportOnDead[] = u".OnDead";
inline constexpr char16_t kReportOnFrameMarker[] = u".OnFrameMarker.";
inline constexpr char16_t kReportOnComplete[] = u".OnComplete";
inline constexpr char16_t kReportOnExtVarChanged[] = u".OnExtVarChanged.";
inline constexpr char16_t kReportOnVideoEnd[] = u".OnVideoEnd";

// name + suffix + tail; a null part counts as empty.
CGString MakeReportVariableName(const char16_t* name, const char16_t* suffix, const char16_t* tail = nullptr);

// Sets the variable name + suffix + tail of the object's own frame to value.
// True when a variable was found and set; false without an object, a name,
// a frame or the variable. The name is built in a local string, so reports
// from several objects never share a buffer.
bool SetReportVariable(const CGLevelObject* object, const char16_t* name, const char16_t* suffix,
                       const char16_t* tail, bool value);

// The same with the object's own name (GetName).
inline bool SetReportVariable(const CGLevelObject* object, const char16_t* suffix, bool value)
{
    return SetReportVariable(object, nullptr, suffix, nullptr, value);
}

} // namespace QX20
