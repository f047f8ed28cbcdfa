#pragma once
// The extras window: the bonus campaign's sheet (locked until the main
// campaign offers it), concept art and wallpapers paged by the player's
// profile, a wallpaper made the desktop's, and the way to the strategy guide.
// The end of the main campaign opens it to offer the bonus campaign.

#include <cstdint>
#include <vector>

#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_handlers.h"
#include "level/user_handler.h"

namespace QX20 {
class CGUIManager3;
}

class IGameApp;

class CGUIWndExtras : public QX20::CGUIWndHandler3, public QX20::IUserHandler {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndExtras(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_extras.wnd";
    static constexpr const char16_t* kPages = u"wnd_extras\\tabctrl_pages";

    // 0 always; at once without a manager, the application object or the
    // layout. The caller starts the bonus campaign when `m_blPlayBonus` is set.
    int Run(QX20::CGUIManager3* manager, bool offerBonus);
    // Loads "a_<n>.jpg" / "w_<n>.jpg" into the page's picture: whether it loaded.
    // A page whose picture is not there is not tried (no load, no log line).
    bool ShowArtPage(int page);
    bool ShowWallpaperPage(int page);
    // The wallpaper file's ending that fits a desktop of that size best.
    static const char16_t* WallpaperSuffix(float width, float height);

    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // IUserHandler: the level's command strings press the window's buttons.
    void HandleEvent(QX20::CGEvent* event) override { PostLevelCommandToWindow(this, event); }
    void OnHintInsideObject(QX20::CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(QX20::CGLogicPredicate*) override {}

    bool m_blPlayBonus = false;

private:
    bool ShowPage(const char16_t* container, const char16_t* prefix, int page);
    // Whether page n's picture is there to show (the search folders, no load,
    // no log). Each page is looked for once while the window is open: the
    // pager asks for its neighbours and the count at every turn.
    bool PageExists(const char16_t* prefix, int page);
    // The page's buttons and number for the page shown: Previous and Next only
    // where there is a page to go to, "n / count" beside them.
    void UpdatePager(bool art, int page);
    // Pages the art (or wallpaper) by `step`; a page that does not load keeps the one shown.
    void TurnPage(bool art, int step);
    int PlayBonus();
    void SaveWallpaper();
    void Leave();

    // Per prefix (art, wallpaper), by page - 1: 0 not looked for yet, 1 there, -1 missing.
    std::vector<int8_t> m_arrPagesFound[2];

protected:
    IGameApp* m_pApp;
};
