#pragma once
// Helpers the game's windows share.

#include <cstdint>

#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {
class CGEvent;
class CGUIControl3;
class CGUICtrlHandler3;
class CGUIManager3;
class CGUIWnd3;
class CGUIWndHandler3;
}

// The answer of a window to its background level (the main menu's, the
// achievements' and the extras'): a command-string event becomes a command
// of the window named by the string, and is processed.
void PostLevelCommandToWindow(QX20::CGUICtrlHandler3* window, QX20::CGEvent* event);

// Opens the layout for the handler and shows its window: the window, or null
// when the layout does not open or (closed again) holds no window on top.
QX20::CRefPtr<QX20::CGUIWnd3> OpenShownWindow(QX20::CGUIManager3* manager, QX20::CGUIWndHandler3* handler,
                                              int32_t wndFlags, const char16_t* layout);

// The key's text in the language of the control's manager; the key itself
// without one (the label that shows it looks it up as it stands).
const char16_t* LocText(const QX20::CGUIControl3* control, const char16_t* key);

// A message built around a name: the key's text in the language of the
// control's manager (the key itself without one), a blank, the name in
// double quotes, then `end` (a question mark or a full stop).
QX20::CGString LocTextWithQuotedName(const QX20::CGUIControl3* control, const char16_t* key, const char16_t* name,
                                     const char16_t* end);
