#pragma once
// The saving window: a percent label shown while a level is saved. Run opens
// it and returns at once; the saver reports through OnSaveProgress, which
// keeps the program answering and the window's animations moving, and the
// caller closes the window when the save is done.

#include <cstdint>

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndSaving : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndSaving(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_saving.wnd";
    static constexpr const char16_t* kPercentPath = u"wnd_saving\\blcont_img\\stext_percent";
    static constexpr float kRedrawStep = 0.05f;
    // What the window's animations move on by at each redraw.
    static constexpr float kAnimationStep = 0.25f;

    // Opens the layout showing "0%"; nothing without a manager.
    void Run(QX20::CGUIManager3* manager);
    // The saver's progress callback, `window` this window: the label shows the
    // whole percent, waiting messages are taken and, every twentieth of the
    // save, the GUI moves on and a frame is drawn. 0 goes on, -1 when the
    // program is quitting; 0 without a window.
    static int32_t OnSaveProgress(float fraction, void* window);

    float m_fNextRedraw = 0.0f;

protected:
    IGameApp* m_pApp;
};
