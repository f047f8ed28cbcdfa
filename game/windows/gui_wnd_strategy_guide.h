#pragma once
// The strategy guide: its table of contents or one page of a chapter, paged
// with the guide's reading position, which the player profile keeps from one
// opening to the next. The guide document is loaded once, on first use, and
// kept by the application object.

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndStrategyGuide : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndStrategyGuide(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_strategyguide.wnd";

    // `m_nResult`: 1 when the player closed the guide, else as preset; 0 at
    // once without a manager, the application object or the layout.
    int Run(QX20::CGUIManager3* manager);
    // Nothing without the application object, the window or a guide.
    void ShowContents();
    void ShowChapter();

    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    int m_nResult = 0;

private:
    void CloseGuide();

protected:
    IGameApp* m_pApp;
};
