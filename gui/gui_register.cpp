#include "gui/gui_register.h"

#include <new>

#include "gui/gui_container.h"
#include "gui/gui_data_block.h"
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
    RegisterGUIDataBlockType(nGUIDB_Control, &MakeBlock<CGUIControlDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Container, &MakeBlock<CGUIContainerDataBlock>);
}

} // namespace QX20
