#include "level/object_interfaces.h"

#include "level/level_object.h"

namespace QX20 {

IGHintTemplate* AsHintTemplate(CGLevelObject* object) { return dynamic_cast<IGHintTemplate*>(object); }
IGParticleHost* AsParticleHost(CGLevelObject* object) { return dynamic_cast<IGParticleHost*>(object); }
IGBlackBarSender* AsBlackBarSender(CGLevelObject* object) { return dynamic_cast<IGBlackBarSender*>(object); }
IGAppearEffect* AsAppearEffect(CGLevelObject* object) { return dynamic_cast<IGAppearEffect*>(object); }

} // namespace QX20
