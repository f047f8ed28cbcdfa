#include "gui/gui_register.h"

#include <new>

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_container.h"
#include "gui/gui_lever.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"

namespace QX20 {

namespace {

template <class T>
CGUIControl3* Make()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterGUIControls()
{
    RegisterGUIControlClass(GUICLSID_Container, &Make<CGUIContainer3>);
    RegisterGUIControlClass(GUICLSID_Wnd, &Make<CGUIWnd3>);
    RegisterGUIControlClass(GUICLSID_Button, &Make<CGUIButton3>);
    RegisterGUIControlClass(GUICLSID_CheckBox, &Make<CGUICheckBox3>);
    RegisterGUIControlClass(GUICLSID_RangeCtrl, &Make<CGUIRangeCtrl3>);
    RegisterGUIControlClass(GUICLSID_TabControl, &Make<CGUITabControl3>);
    RegisterGUIControlClass(GUICLSID_Lever, &Make<CGUILever3>);
    RegisterGUIControlClass(GUICLSID_ProgressBar, &Make<CGUIProgressBar3>);
}

} // namespace QX20
