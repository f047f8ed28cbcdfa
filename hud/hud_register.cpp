#include "hud/hud_register.h"

#include <new>

#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_balon_container.h"
#include "hud/gui_balon_msg.h"
#include "hud/gui_base_inventory.h"
#include "hud/gui_black_bar.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_inventory.h"
#include "hud/gui_ispy_list.h"
#include "hud/gui_level.h"
#include "hud/gui_map.h"
#include "hud/gui_movie.h"
#include "hud/gui_target_list.h"

namespace QX20 {

namespace {

template <class T>
CGUIControlDataBlock* MakeHUDDataBlock()
{
    return new (std::nothrow) T();
}

} // namespace

void RegisterHUDControls()
{
    RegisterGUIControlClass(GUICLSID_Level, &MakeGUIControl<CGUILevel3>);
    RegisterGUIControlClass(GUICLSID_Anim, &MakeGUIControl<CGUIAnim3>);
    RegisterGUIControlClass(GUICLSID_PSRect, &MakeGUIControl<CGUIPSRect3>);
    RegisterGUIControlClass(GUICLSID_Movie, &MakeGUIControl<CGUIMovie3>);
    RegisterGUIControlClass(GUICLSID_FillButton, &MakeGUIControl<CGUIFillButton3>);
    RegisterGUIControlClass(GUICLSID_BalonMsg, &MakeGUIControl<CGUIBalonMsg3>);
    RegisterGUIControlClass(GUICLSID_Inventory, &MakeGUIControl<CGUIInventory3>);
    RegisterGUIControlClass(GUICLSID_TargetList, &MakeGUIControl<CGUITargetList3>);
    RegisterGUIControlClass(GUICLSID_ISpyList, &MakeGUIControl<CGUIISpyList3>);
    RegisterGUIControlClass(GUICLSID_Map, &MakeGUIControl<CGUIMap3>);
    RegisterGUIControlClass(GUICLSID_BalonContainer, &MakeGUIControl<CGUIBalonContainer3>);
    RegisterGUIControlClass(GUICLSID_BlackBar, &MakeGUIControl<CGUIBlackBar3>);
    RegisterGUIControlClass(GUICLSID_Effect, &MakeGUIControl<CGUIEffect3>);
    RegisterGUIDataBlockType(nGUIDB_FillButton, &MakeHUDDataBlock<CGUIFillButtonDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_Inventory, &MakeHUDDataBlock<CGUIInventoryDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_ISpyList, &MakeHUDDataBlock<CGUIISpyListDataBlock>);
    RegisterGUIDataBlockType(nGUIDB_TargetList, &MakeHUDDataBlock<CGUITargetListDataBlock>);
}

} // namespace QX20
