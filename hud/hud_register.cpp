#include "hud/hud_register.h"

#include <new>

#include "gui/gui_control.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_movie.h"

namespace QX20 {

namespace {

template <class T>
CGUIControl3* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterHUDControls()
{
    RegisterGUIControlClass(GUICLSID_Anim, &Make<CGUIAnim3>);
    RegisterGUIControlClass(GUICLSID_PSRect, &Make<CGUIPSRect3>);
    RegisterGUIControlClass(GUICLSID_Movie, &Make<CGUIMovie3>);
    RegisterGUIControlClass(GUICLSID_Effect, &Make<CGUIEffect3>);
}

} // namespace QX20
