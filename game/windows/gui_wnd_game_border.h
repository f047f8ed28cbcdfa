#pragma once
// The in-game frame window around a running level: one handler, a member of
// the application object. So far it carries the flags the window procedure
// and the level's handlers guard with; the frame's buttons come with the
// game states.

#include "gui/gui_handlers.h"

class CGUIWndGameBorder : public QX20::CGUIWndHandler3 {
public:
    static constexpr const char16_t* kLayout = u"wnd_border.wnd";

    bool m_blMenuPending = false;    // Escape posted "btn_menu", not handled yet
    bool m_blDialogOpen = false;     // the pause window runs over the level
    bool m_blMovieShown = false;     // a movie plays over the running level
    bool m_blExitRequested = false;  // closing the program posted "btn_exit"
};
