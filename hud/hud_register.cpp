#include "hud/hud_register.h"

#include <new>

#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "hud/gui_balon_container.h"
#include "hud/gui_balon_msg.h"
#include "hud/gui_black_bar.h"
#include "hud/gui_movie.h"
#include "hud/gui_target_list.h"

namespace QX20 {

void RegisterHUDControls()
{
    RegisterGUIControlClass(GUICLSID_Movie, &MakeGUIControl<CGUIMovie3>);
    RegisterGUIControlClass(GUICLSID_BalonMsg, &MakeGUIControl<CGUIBalonMsg3>);
    RegisterGUIControlClass(GUICLSID_TargetList, &MakeGUIControl<CGUITargetList3>);
    RegisterGUIControlClass(GUICLSID_BalonContainer, &MakeGUIControl<CGUIBalonContainer3>);
    RegisterGUIControlClass(GUICLSID_BlackBar, &MakeGUIControl<CGUIBlackBar3>);
    RegisterGUIDataBlockType(nGUIDB_TargetList, [] { return static_cast<CGUIControlDataBlock*>(new (std::nothrow) CGUITargetListDataBlock()); });
}

} // namespace QX20
