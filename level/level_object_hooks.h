#pragma once
// Calls from the level objects' base into concrete classes that live above
// this layer. The layer that defines the class installs its hook when it
// registers its classes; without a hook the base does its own part only.

namespace QX20 {

class CGLevelObject;

// Closes a modal balloon; whether it was open and closed.
using PFNCloseModalDialog = bool (*)(CGLevelObject* balloon);

// Installs the hook; answers the one it replaces (null for none).
PFNCloseModalDialog SetCloseModalDialogHook(PFNCloseModalDialog hook);
PFNCloseModalDialog GetCloseModalDialogHook();

} // namespace QX20
