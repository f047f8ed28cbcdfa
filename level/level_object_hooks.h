#pragma once
// Calls from the level objects' base into concrete classes that live above
// this layer. The layer that defines the class installs its hook when it
// registers its classes; without a hook the base does its own part only.

namespace QX20 {

class CGLevelObject;

// Runs the level's appear effect on an object (appearing or disappearing).
using PFNRunAppearEffect = void (*)(CGLevelObject* object, bool appear);

// Installs the hook; answers the one it replaces (null for none).
PFNRunAppearEffect SetAppearEffectHook(PFNRunAppearEffect hook);
PFNRunAppearEffect GetAppearEffectHook();

} // namespace QX20

namespace QX20 {

// Closes a modal balloon; whether it was open and closed.
using PFNCloseModalDialog = bool (*)(CGLevelObject* balloon);

// Installs the hook; answers the one it replaces (null for none).
PFNCloseModalDialog SetCloseModalDialogHook(PFNCloseModalDialog hook);
PFNCloseModalDialog GetCloseModalDialogHook();

} // namespace QX20
