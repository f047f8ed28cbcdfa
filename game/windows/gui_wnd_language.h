#pragma once
// The language list: the titles of the language list's entries; OK hands the
// chosen language's folder back in m_strLangFolder, Escape leaves it as preset.

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndLanguage : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndLanguage(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_language.wnd";

    // 0; at once without the application object, its language list or the layout.
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    bool m_blClosed = false;
    QX20::CGString m_strLangFolder;  // preset by the caller with the current folder

protected:
    IGameApp* m_pApp;
};
