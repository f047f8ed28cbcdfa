#pragma once
// The GUI's registration with the window-file class table and the state
// blocks' type table.

namespace QX20 {

// Registers every control class of this layer with its class id, and every
// state block kind with its block type (the tables
// are filled by explicit calls: static libraries drop files that only register
// themselves). Called once at program start, by the sample builder, the fuzz
// harness and test mains.
void RegisterGUIControls();

} // namespace QX20
