#include "hud/hud_register.h"

#include <new>

#include "gui/gui_control.h"
#include "hud/gui_movie.h"

namespace QX20 {

namespace {

template <class T>
CGUIControl3* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterHUDControls() { RegisterGUIControlClass(GUICLSID_Movie, &Make<CGUIMovie3>); }

} // namespace QX20
