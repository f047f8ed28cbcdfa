#include "gui/gui_register.h"

#include <new>

#include "gui/gui_container.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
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
    RegisterGUIControlClass(GUICLSID_StaticText, &Make<CGUIStaticText3>);
    RegisterGUIControlClass(GUICLSID_EditString, &Make<CGUIEditString3>);
    RegisterGUIControlClass(GUICLSID_StrList, &Make<CGUIStrList3>);
    RegisterGUIControlClass(GUICLSID_MultiStrList, &Make<CGUIMultiStrList3>);
}

} // namespace QX20
