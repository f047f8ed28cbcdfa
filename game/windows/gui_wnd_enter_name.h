#pragma once
// The name entry of a new player: an edit field and Yes / No. Yes (or Enter
// in the field) takes the name when it is not blank and holds only letters
// and digits; a refused name is explained and the window stays open.

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndEnterName : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndEnterName(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_entername.wnd";
    static constexpr int kResultAccepted = 2;
    static constexpr int kResultNo = 4;
    static constexpr int kResultEscape = 8;

    // Opens the layout, empties the field and runs the nested loop until an
    // answer; 0 at once when the layout cannot be opened (the result stays).
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // The string-table key of the warning that refuses the name, or null for
    // a good one: blanks and tabs alone (or nothing) are empty, anything but
    // letters and digits is refused.
    static const char16_t* CheckName(const char16_t* name);

    int m_nResult = 0;
    QX20::CGString m_strName;

private:
    void Answer(int result);

protected:
    IGameApp* m_pApp;
};
