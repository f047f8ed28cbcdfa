#pragma once
// The about box over a faded screen; "btn_back" or Escape leaves it.

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndAbout : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndAbout(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_about.wnd";
    static constexpr int kResultBack = 1;
    static constexpr int kResultEscape = 8;

    // 0; at once when the layout cannot be opened.
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    int m_nResult = 0;

protected:
    IGameApp* m_pApp;
};
