#pragma once
// The achievements window: the thirty-two achievements over a background
// level whose variables are set from the player's earned bits (the level's
// own rules decide what each shows). Its level may press the window's
// buttons with command strings, as the main menu's does.

#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_handlers.h"
#include "level/user_handler.h"

namespace QX20 {
class CGEvent;
class CGUIManager3;
}

class IGameApp;

class CGUIWndAchievements : public QX20::CGUIWndHandler3, public QX20::IUserHandler {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndAchievements(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_achievements.wnd";

    // 0 always; at once without a manager, the application object or the layout.
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // IUserHandler
    void HandleEvent(QX20::CGEvent* event) override { PostLevelCommandToWindow(this, event); }
    void OnHintInsideObject(QX20::CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(QX20::CGLogicPredicate*) override {}

protected:
    IGameApp* m_pApp;
};
