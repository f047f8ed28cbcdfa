/*
 * Sorts an event a code device receives into a taken command. A command event may carry the skip
 * command; a command string lends its text. Either kind is marked processed first, and any other
 * event is left untouched.
 */
#include "objects/device_commands.h"

#include "level/event_kinds.h"

namespace QX20 {

CGDeviceCommand TakeDeviceCommand(CGEvent* event)
{
    CGDeviceCommand taken;
    if (!event)
        return taken;
    if (event->GetEventID() == EGLEID_CmdEvent) {
        event->SetProcessed(true);
        auto* cmd = dynamic_cast<CGCmdEvent*>(event);
        taken.blTaken = true;
        // If the cast fails, the event still counts as taken, just not as a skip.
        taken.blSkip = cmd && cmd->m_nCmdID == EGCEC_Skip;
    } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
        event->SetProcessed(true);
        auto* cmd = dynamic_cast<CGCmdStringEvent*>(event);
        taken.blTaken = true;
        taken.pText = cmd ? &cmd->m_strCmdID : nullptr;
    }
    return taken;
}

} // namespace QX20
