#pragma once
// The scene objects' registration with the level-object factory.

namespace QX20 {

// Registers the base class and every scene class with its type id, and
// installs the hooks through which the level reaches them. Called once at
// program start, by the sample builder and by test mains.
void RegisterSceneObjects();

// One registration per family of scene classes, each in its own file, called
// in this order by RegisterSceneObjects.
void RegisterTextObjects();
void RegisterContainerObjects();
void RegisterControlObjects();
void RegisterMediaObjects();
void RegisterMotionObjects();

} // namespace QX20
