/*
 * Adds the movie control's factory to the window-file class table under GUICLSID_Movie.
 */
#include "hud/hud_register.h"

#include "gui/gui_control.h"
#include "hud/gui_movie.h"

namespace QX20 {

void RegisterHUDControls() { RegisterGUIControlClass(GUICLSID_Movie, &MakeGUIControl<CGUIMovie3>); }

} // namespace QX20
