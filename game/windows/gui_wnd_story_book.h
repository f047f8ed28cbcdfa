#pragma once
// The story book: the player's diary, one page at a time in the tab sheet the
// page names, turned within the chapters the profile has opened. The reading
// progress comes from the profile when the book opens and goes back to it
// (and its file) when it closes.

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class CGBook;

class IGameApp;

class CGUIWndStoryBook : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndStoryBook(IGameApp* app) : m_pApp(app) {}
    // Opened by the ".gui3" name: the file layer's extension table finds the ".wnd".
    static constexpr const char16_t* kLayout = u"wnd_story.gui3";
    static constexpr const char16_t* kChapters = u"wnd_story\\tabctrl_tabs\\container_story\\tabctrl_chapters";

    ~CGUIWndStoryBook() override;

    // `m_nResult`: 1 when the player closed the book, else as preset. 0 at
    // once without a manager or the application object; without a profile
    // the "closed" message instead of the book.
    int Run(QX20::CGUIManager3* manager, bool fromMenu);
    // The current page in its sheet and the page buttons' states; nothing
    // without a book or the window.
    void ShowChapterPages();

    // Lets go of the book first.
    bool Close() override;
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    CGBook* PeekBook() const { return m_pBook; }

    int m_nResult = 0;

private:
    void Finish();

    CGBook* m_pBook = nullptr;  // counted, only while the window runs

protected:
    IGameApp* m_pApp;
};
