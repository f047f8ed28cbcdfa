#include "hud/hud_register.h"

#include <new>

#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_level.h"
#include "hud/gui_map.h"
#include "hud/gui_movie.h"

namespace QX20 {

void RegisterHUDControls()
{
    RegisterGUIControlClass(GUICLSID_Level, &MakeGUIControl<CGUILevel3>);
    RegisterGUIControlClass(GUICLSID_Movie, &MakeGUIControl<CGUIMovie3>);
    RegisterGUIControlClass(GUICLSID_FillButton, &MakeGUIControl<CGUIFillButton3>);
    RegisterGUIControlClass(GUICLSID_Map, &MakeGUIControl<CGUIMap3>);
    RegisterGUIDataBlockType(nGUIDB_FillButton, []() -> CGUIControlDataBlock* {
        return new (std::nothrow) CGUIFillButtonDataBlock();
    });
}

} // namespace QX20
