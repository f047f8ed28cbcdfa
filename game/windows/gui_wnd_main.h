#pragma once
// The main menu window: one handler, a member of the application object. So
// far its texts: the version label and the welcome line with the current
// player's name (or the guest greeting); the menu's commands come with the
// main menu.

#include "gui/gui_handlers.h"

class CMainLogic;

class CGUIWndMain : public QX20::CGUIWndHandler3 {
public:
    static constexpr const char16_t* kLayout = u"wnd_mainmenu.wnd";
    static constexpr const char16_t* kVersion = u"v.1.35";

    explicit CGUIWndMain(CMainLogic* owner) : m_pOwner(owner) {}

    // Nothing without the window.
    void UpdateTexts();

private:
    CMainLogic* m_pOwner;  // the application object that holds this window
};
