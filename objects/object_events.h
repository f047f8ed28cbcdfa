#pragma once
// The one event kind a scene object answers itself (animation or sound
// commands); every other kind is the level object's.

#include "level/event.h"
#include "level/level_object.h"

namespace QX20 {

// The event as Kind when its id is the kind's; any other id is handed to the
// level object's OnEvent. Null then, for no event, and for one of that id
// that is not a Kind.
template <class Kind>
Kind* OwnEventKind(CGLevelObject* self, CGEvent* event, int id)
{
    if (!event)
        return nullptr;
    if (event->GetEventID() != id) {
        self->CGLevelObject::OnEvent(event);
        return nullptr;
    }
    return dynamic_cast<Kind*>(event);
}

} // namespace QX20
