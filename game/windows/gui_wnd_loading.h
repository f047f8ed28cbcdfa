#pragma once
// The loading window: a progress bar shown while a level or a movie loads.
// Run opens it and returns at once; the loader reports through
// OnLoadProgress, which also keeps the program answering, and the caller
// closes the window when the load is done.

#include <cstdint>

#include "gui/gui_handlers.h"
#include "level/level_frame.h"
#include "movie/movie.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndLoading : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndLoading(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_loading.wnd";
    // The screen is redrawn each time the load moves on by this much.
    static constexpr float kRedrawStep = 0.05f;

    // Opens the layout with an empty bar; nothing without a manager or the
    // application object.
    void Run(QX20::CGUIManager3* manager);
    // The loaders' progress callback, `window` this window: the bar follows
    // the fraction, waiting messages are taken and a frame drawn every
    // twentieth of the load. 0 goes on, -1 when the program is quitting
    // (the loader aborts); 0 without a window.
    static int32_t OnLoadProgress(float fraction, void* window);
    // The callback in the forms the level and the movie loaders take.
    static QX20::PFNLevelProgress LevelProgress() { return &OnLoadProgress; }
    static QX20::MovieProgressFn MovieProgress() { return &OnLoadProgress; }

    float m_fNextRedraw = 0.0f;

protected:
    IGameApp* m_pApp;
};
