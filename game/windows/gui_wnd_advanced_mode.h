#pragma once
// The difficulty choice before a campaign: three check boxes of one check
// group (casual, advanced, hard), OK and Cancel.

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndAdvancedMode : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndAdvancedMode(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_mode.wnd";
    static constexpr int kResultNone = -1;  // Escape
    static constexpr int kResultCancelled = 0;
    static constexpr int kResultAccepted = 1;

    // 0; at once when the layout cannot be opened (the presets stay).
    int Run(QX20::CGUIManager3* manager);
    // Nothing is taken while no profile is current.
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    int m_nResult = kResultNone;
    int m_nDifficulty = 0;  // 0 casual, 1 advanced, 2 hard

protected:
    IGameApp* m_pApp;
};
