#include "game/windows/gui_wnd_shared.h"

#include "core/gui_message_array.h"
#include "gui/gui_handlers.h"
#include "level/event_kinds.h"

using namespace QX20;

void PostLevelCommandToWindow(CGUICtrlHandler3* window, CGEvent* event) {
    // The kind decides (the menu's background level, the achievements' and
    // the extras' send the same events).
    if (!window || !event || event->GetEventID() != EGLEID_CmdStringEvent)
        return;
    auto* command = dynamic_cast<CGCmdStringEvent*>(event);
    if (!command)
        return;
    window->PostMessage(command->m_strCmdID.c_str(), c_nGUIMsg3_Command, 0, nullptr, 0);
    event->SetProcessed(true);
}
