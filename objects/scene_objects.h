#pragma once
// The scene objects' registration with the level-object factory.

namespace QX20 {

// Registers the base class and every scene class with its type id, and
// installs the hooks through which the level reaches them. Called once at
// program start, by the sample builder and by test mains.
void RegisterSceneObjects();

} // namespace QX20
