#include "gui/gui_register.h"

#include <new>

#include "gui/gui_container.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_data_block.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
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

template <class T>
CGUIControlDataBlock* MakeBlock()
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
    RegisterGUIControlClass(GUICLSID_Static, &Make<CGUIStatic3>);
    RegisterGUIControlClass(GUICLSID_HidePanel, &Make<CGUIHidePanel3>);
    RegisterGUIControlClass(GUICLSID_Rect, &Make<CGUIRect3>);
    RegisterGUIControlClass(GUICLSID_CmdSender, &Make<CGUICmdSender3>);
    RegisterGUIControlClass(GUICLSID_FileImage, &Make<CGUIFileImage3>);
    RegisterGUIDataBlockType(nGUIDB_Control, &MakeBlock<CGUIControlDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Container, &MakeBlock<CGUIContainerDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_HidePanel, &MakeBlock<CGUIHidePanelDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_StaticText, &MakeBlock<CGUIStaticTextDataBlock>);
}

} // namespace QX20
