#pragma once
// The in-game frame window around a running level: one handler, a member of
// the application object, opened for each level and closed with it. It hosts
// the level's root frame (the inventory and the HUD controls take it), turns
// the menu, book, guide, skip and hint buttons into calls on the application
// object, runs the pause window over the level, shows earned achievements,
// plays the sheet added to the book, and saves the level before the program
// closes during play.

#include <cstdint>

#include "gui/gui_handlers.h"

namespace QX20 {
class CGLevelFrame;
class CGUIManager3;
}

class IGameApp;

class CGUIWndGameBorder : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndGameBorder(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_border.wnd";

    // Opens the layout bound to the level's root frame, the recharge times
    // from the profile's difficulty, the buttons recharging. 0; nothing
    // without a root frame.
    int Run(QX20::CGLevelFrame* rootFrame, QX20::CGUIManager3* manager);
    // The skip, hint and hint-ring buttons recharge (true) or stand still.
    void SetFillButtonsRunning(bool running);
    // The achievement panel with the sheet of the mask's lowest bit, sliding in.
    void ShowAchievement(uint32_t mask);
    // Open, the level not covered and none of the panels showing.
    bool CanShowAchievement() const;
    // A dialog (the pause window) or a movie runs over the level: what would
    // show over the level waits for it.
    bool CoversLevel() const { return m_blDialogOpen || m_blMovieShown; }
    void PlayAddBookSheet();
    // The hint message box over the level (text null: "msgNoHint"); nothing
    // while the level ends.
    void ShowHintMessage(const char16_t* textId);

    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;
    // The skip button's clicks still waiting in the window's queue are taken
    // now (the other messages keep their places): the queue gives out one
    // message a frame, so a level may finish what the click skipped before
    // the click's own command comes out.
    void TakeWaitingSkips();
    // The exit sequence of "btn_exit": closing begins, the level is saved
    // with the saving window, the program quits.
    void RunExit();

    bool m_blMenuPending = false;    // Escape posted "btn_menu", not handled yet
    bool m_blDialogOpen = false;     // the pause window runs over the level
    bool m_blMovieShown = false;     // a movie plays over the running level
    bool m_blExitRequested = false;  // closing the program posted "btn_exit"

private:
    // With a new reference, or null.
    QX20::CGUIControl3* FindControl(const char16_t* id) const;
    void RunMenu();

protected:
    IGameApp* m_pApp;
};
