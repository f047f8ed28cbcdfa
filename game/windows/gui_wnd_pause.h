#pragma once
// The pause dialog of a running level: continue, the achievements, the
// options and leaving the level (asked first while a level runs).

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndPause : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndPause(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_pause.wnd";
    static constexpr int kResultContinue = 1;
    static constexpr int kResultExit = 2;

    // Opens the layout and runs the nested frame loop until an answer; the
    // loop's result. 0 at once without a manager or the layout (m_nResult
    // then stays 0).
    int Run(QX20::CGUIManager3* manager);

    // Escape, the close message and "btn_continue" continue; "btn_exit"
    // leaves, asked first while a level runs; "btn_options" and
    // "btn_achievements" run their windows over this one.
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    int m_nResult = 0;

private:
    bool IsSettled() const;
    void Answer(int result);

protected:
    IGameApp* m_pApp;
};
