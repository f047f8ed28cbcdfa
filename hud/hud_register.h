#pragma once
// The HUD's registration with the window-file class table: called wherever
// the GUI's own classes are registered (program start, the sample builder,
// the window-file harness and test mains), after them.

namespace QX20 {

// Registers every control class of this layer with its class id, and the
// recharging button's state block.
void RegisterHUDControls();

} // namespace QX20
