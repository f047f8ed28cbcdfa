#pragma once
// The window that plays a timeline movie over everything: Escape moves to the
// next chunk, "btn_next" or a click on the movie to the next marker, "btn_x"
// ends it. The intro watched to its end without a skip earns an achievement.

#include "game/achievements.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndMovie : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndMovie(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_movie.wnd";
    static constexpr const char16_t* kIntroMovie = u"m0.vs";
    // The intro's achievement and the seconds before it shows.
    static constexpr int32_t kIntroAchievement = kAchievementVideo;
    static constexpr float kIntroAchievementDelay = 2.0f;

    // Loads `file` into "movie_2" (behind a loading window when asked) and,
    // when it loaded, plays it between a screen fade in and out. 0; at once
    // without a manager, a name, the application object or the layout. The
    // name reaches the movie loader, which refuses one that is not a plain
    // data file name: the window then closes at once.
    int Run(QX20::CGUIManager3* manager, const char16_t* file, bool withLoadingScreen);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    bool m_blSkipped = false;
    bool m_blIntro = false;

protected:
    IGameApp* m_pApp;
};
