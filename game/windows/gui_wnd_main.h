#pragma once
// The main menu window: one handler, a member of the application object,
// laid over an animated background level whose scripted objects may press
// the menu's buttons. Run opens it and returns at once (the menu stays open
// as the main-menu state); its texts are the version label and the welcome
// line with the current player's name (or the guest greeting).

#include <string>
#include <vector>

#include "gui/gui_handlers.h"
#include "level/user_handler.h"

#include "core/string.h"

namespace QX20 {
class CGUIControl3;
class CGUIManager3;
}

class IGameApp;

class CGUIWndMain : public QX20::CGUIWndHandler3, public QX20::IUserHandler {
public:
    static constexpr const char16_t* kLayout = u"wnd_mainmenu.wnd";
    static constexpr const char16_t* kVersion = u"v.1.35";
    static constexpr const char16_t* kBackgroundLevel = u"level_back_new";

    explicit CGUIWndMain(IGameApp* app) : m_pApp(app) {}

    // Opens the layout from the data folder, hooks the background level up,
    // sets the texts, reports a failed sound start, a per-user folder that
    // cannot be used and a settings file that does not read or open once
    // each, brings back the last player (or asks for one; a player that
    // cannot be brought back is reported with the file at fault), and fades
    // in when asked (messages held meanwhile). Answers 0.
    int Run(QX20::CGUIManager3* manager, bool fadeIn);
    // Nothing without the window.
    void UpdateTexts();
    // What the menu says of an unreadable settings file: the message in the
    // language of the control's manager, then the name the file was kept under.
    static QX20::CGString UnreadSettingsText(const QX20::CGUIControl3* control, const char16_t* kept);
    // The window's creation answers 1; the menu's buttons run their windows
    // (the play and bonus commands start the campaign state); the rest
    // answers 0, Escape too.
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // IUserHandler: a command string of the background level becomes a
    // posted command of that id; the rest is not the menu's.
    void HandleEvent(QX20::CGEvent* event) override;
    void OnHintInsideObject(QX20::CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(QX20::CGLogicPredicate*) override {}

    // The ids of the commands delivered to the menu, oldest first (kept for
    // the tests: a command may open a window that the test must answer).
    std::vector<std::u16string> m_arrCommands;

private:
    // Without a current player: the warning, and false.
    bool RequireProfile();
    // The commands that run more than one window.
    void Play();
    void About();
    void Extras();
    // The background level's sounds and input, off around a full-screen window.
    void PauseBackground(bool pause);

    IGameApp* m_pApp;  // the application that holds this window
};
