#pragma once
// How the rule engine's log lines name objects, letters and frames: an
// empty text for a missing one, so a line never prints a null.

#include "core/string.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/scene_node.h"

namespace QX20 {

inline const char16_t* NameOf(const CGLevelObject* object)
{
    const char16_t* name = object ? object->GetName() : nullptr;
    return name ? name : u"";
}

inline const char16_t* NameOf(const CGLetter* letter)
{
    const char16_t* name = letter ? letter->GetName() : nullptr;
    return name ? name : u"";
}

inline CGString PathOf(const IGLVCAPI* node)
{
    CGString path;
    if (node)
        node->GetPath(path);
    return path;
}

} // namespace QX20
