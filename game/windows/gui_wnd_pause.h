#pragma once
// The pause dialog of a running level: continue, the achievements, the
// options and leaving the level (asked first while a level runs).

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIControl3;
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

    // The Leave question as the box shows it: the question's key alone, or
    // with a note its text and the note's after it.
    static QX20::CGString LeaveQuestionText(const QX20::CGUIControl3* control, const char16_t* question,
                                            const char16_t* note);

    int m_nResult = 0;

private:
    bool IsSettled() const;
    void Answer(int result);

protected:
    IGameApp* m_pApp;
};
