#include "hud/hud_register.h"

#include "gui/gui_control.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_movie.h"

namespace QX20 {

void RegisterHUDControls()
{
    RegisterGUIControlClass(GUICLSID_Anim, &MakeGUIControl<CGUIAnim3>);
    RegisterGUIControlClass(GUICLSID_PSRect, &MakeGUIControl<CGUIPSRect3>);
    RegisterGUIControlClass(GUICLSID_Movie, &MakeGUIControl<CGUIMovie3>);
    RegisterGUIControlClass(GUICLSID_Effect, &MakeGUIControl<CGUIEffect3>);
}

} // namespace QX20
