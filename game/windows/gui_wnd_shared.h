#pragma once
// Helpers the game's windows share.

namespace QX20 {
class CGEvent;
class CGUICtrlHandler3;
}

// The answer of a window to its background level (the main menu's, the
// achievements' and the extras'): a command-string event becomes a command
// of the window named by the string, and is processed.
void PostLevelCommandToWindow(QX20::CGUICtrlHandler3* window, QX20::CGEvent* event);
