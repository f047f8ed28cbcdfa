/*
 * Helpers several windows share: posting a level's command-string events to a window, opening a
 * layout and showing its window, and looking up localized text that falls back to the key.
 */
#include "game/windows/gui_wnd_shared.h"

#include "core/gui_message_array.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/event_kinds.h"

using namespace QX20;

void PostLevelCommandToWindow(CGUICtrlHandler3* window, CGEvent* event) {
    // The kind decides (the menu's background level, the achievements' and
    // the extras' send the same events).
    if (!window || !event || event->GetEventID() != EGLEID_CmdStringEvent)
        return;
    // The cast checks the type as well as the ID; an event whose type does not match is left
    // unprocessed.
    auto* command = dynamic_cast<CGCmdStringEvent*>(event);
    if (!command)
        return;
    window->PostMessage(command->m_strCmdID.c_str(), c_nGUIMsg3_Command, 0, nullptr, 0);
    // Only a posted command marks the event processed; every other event stays for other handlers.
    event->SetProcessed(true);
}

CRefPtr<CGUIWnd3> OpenShownWindow(CGUIManager3* manager, CGUIWndHandler3* handler, int32_t wndFlags,
                                  const char16_t* layout) {
    if (!manager->OpenWindow(wndFlags, handler, layout))
        return {};
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(handler->GetWnd());
    if (!wnd) {
        // Closing undoes the open, so a failed call leaves no handler open.
        handler->Close();
        return {};
    }
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    return wnd;
}

const char16_t* LocText(const CGUIControl3* control, const char16_t* key) {
    const char16_t* message = control ? control->GetLocString(key) : nullptr;
    return message ? message : key;
}

CGString LocTextWithQuotedName(const CGUIControl3* control, const char16_t* key, const char16_t* name,
                               const char16_t* end) {
    CGString text(LocText(control, key));
    text.Append(u" \"");
    // A null name gives empty quotes: the key's text, a blank, "" and then the ending.
    text.Append(name ? name : u"");
    text.AppendChar(u'"');
    text.Append(end);
    return text;
}
