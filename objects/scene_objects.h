#pragma once
// The scene objects' registration with the level-object factory.

namespace QX20 {

// Registers the base class and every scene class with its type id (the level
// reaches them through the interfaces of level/object_interfaces.h). Called
// once at program start, by the sample builder and by test mains.
void RegisterSceneObjects();

// One registration per family of scene classes, each in its own file, called
// in this order by RegisterSceneObjects.
void RegisterTextObjects();
void RegisterContainerObjects();
void RegisterControlObjects();
void RegisterMediaObjects();
void RegisterMotionObjects();

} // namespace QX20
