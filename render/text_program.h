#pragma once
// The built-in program the text effect file ("text_render.fxo") names. The
// renderer registers it when it is created, beside the material programs.

namespace QX20 {

inline constexpr const char* kProgramText = "qx_text_render";

// Registers (or replaces) the program; safe to call again.
void RegisterTextProgram();

} // namespace QX20
