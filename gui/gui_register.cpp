/*
 * Fills the GUI's two factory tables. One maps each control class id to a creator of that control,
 * the other maps each state-block type to a creator of that block. Nothing here takes effect until
 * RegisterGUIControls is called.
 */
#include "gui/gui_register.h"

#include <new>

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_container.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_data_block.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_lever.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"

namespace QX20 {

namespace {

// Creator for state blocks. The nothrow new yields null instead of throwing when allocation fails,
// and the caller receives the block through its base pointer.
template <class T>
CGUIControlDataBlock* MakeBlock()
{
    return new (std::nothrow) T();
}

} // namespace

// Registers seventeen control classes and seven state-block types. A control class listed here
// without a matching block line gets no block creator from this call.
void RegisterGUIControls()
{
    RegisterGUIControlClass(GUICLSID_Container, &MakeGUIControl<CGUIContainer3>);
    RegisterGUIControlClass(GUICLSID_Wnd, &MakeGUIControl<CGUIWnd3>);
    RegisterGUIControlClass(GUICLSID_Button, &MakeGUIControl<CGUIButton3>);
    RegisterGUIControlClass(GUICLSID_CheckBox, &MakeGUIControl<CGUICheckBox3>);
    RegisterGUIControlClass(GUICLSID_RangeCtrl, &MakeGUIControl<CGUIRangeCtrl3>);
    RegisterGUIControlClass(GUICLSID_TabControl, &MakeGUIControl<CGUITabControl3>);
    RegisterGUIControlClass(GUICLSID_Lever, &MakeGUIControl<CGUILever3>);
    RegisterGUIControlClass(GUICLSID_ProgressBar, &MakeGUIControl<CGUIProgressBar3>);
    RegisterGUIControlClass(GUICLSID_StaticText, &MakeGUIControl<CGUIStaticText3>);
    RegisterGUIControlClass(GUICLSID_EditString, &MakeGUIControl<CGUIEditString3>);
    RegisterGUIControlClass(GUICLSID_StrList, &MakeGUIControl<CGUIStrList3>);
    RegisterGUIControlClass(GUICLSID_MultiStrList, &MakeGUIControl<CGUIMultiStrList3>);
    RegisterGUIControlClass(GUICLSID_Static, &MakeGUIControl<CGUIStatic3>);
    RegisterGUIControlClass(GUICLSID_HidePanel, &MakeGUIControl<CGUIHidePanel3>);
    RegisterGUIControlClass(GUICLSID_Rect, &MakeGUIControl<CGUIRect3>);
    RegisterGUIControlClass(GUICLSID_CmdSender, &MakeGUIControl<CGUICmdSender3>);
    RegisterGUIControlClass(GUICLSID_FileImage, &MakeGUIControl<CGUIFileImage3>);
    RegisterGUIDataBlockType(nGUIDB_Control, &MakeBlock<CGUIControlDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Container, &MakeBlock<CGUIContainerDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_HidePanel, &MakeBlock<CGUIHidePanelDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Button, &MakeBlock<CGUIButtonDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_TabControl, &MakeBlock<CGUITabControlDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Lever, &MakeBlock<CGUILeverDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_StaticText, &MakeBlock<CGUIStaticTextDataBlock>);
}

} // namespace QX20
