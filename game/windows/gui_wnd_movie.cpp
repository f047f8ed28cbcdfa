/*
 * Plays a movie modally. Run opens the layout and, when asked, shows a loading window whose
 * progress callback the movie control's loader calls, then closes it. It then plays the movie in a
 * nested loop, fading in before and fading out through the loop's callback. OnGUIMessage ends the
 * loop on the control's end message, queueing the intro achievement when nothing was skipped, and
 * handles Escape, "btn_x", "btn_next" and clicks on "movie_scr". Run resets m_blSkipped and
 * m_blIntro each time.
 */
#include "game/windows/gui_wnd_movie.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/windows/gui_wnd_loading.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_movie.h"

using namespace QX20;

namespace {

constexpr int32_t kMovieWndFlags = kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ViewOnly;

CRefPtr<CGUIMovie3> FindMovieControl(CGUIControl3* wnd) {
    if (!wnd)
        return {};
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"movie_2"));
    return CRefPtr<CGUIMovie3>::Share(dynamic_cast<CGUIMovie3*>(found.Get()));
}

// Lowers ASCII capitals in the name only, so the constant must stay lower case. "M0.VS" matches,
// while "m0.vs " fails on its length.
bool IsIntroMovie(const char16_t* file) {
    const std::u16string_view name = file;
    const std::u16string_view intro = CGUIWndMovie::kIntroMovie;
    if (name.size() != intro.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t a = name[i], b = intro[i];
        a = a >= u'A' && a <= u'Z' ? static_cast<char16_t>(a - u'A' + u'a') : a;
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

int CGUIWndMovie::Run(CGUIManager3* manager, const char16_t* file, bool withLoadingScreen) {
    IGameApp* logic = m_pApp;
    if (!manager || !file || !*file || !logic)
        return 0;
    if (!manager->OpenWindow(kMovieWndFlags, this, kLayout) || !m_pControl)
        return 0;
    m_blSkipped = false;
    m_blIntro = false;
    logic->SetDataFolder();
    CRefPtr<CGUIControl3> wnd = CRefPtr<CGUIControl3>::Share(m_pControl);

    // Lives on the stack and its address goes to the loader as the callback context, so it must
    // outlive LoadMovie.
    CGUIWndLoading loading(logic);
    if (withLoadingScreen) {
        loading.Run(manager);
        logic->DrawUnfaded();
    }
    bool loaded = false;
    if (CRefPtr<CGUIMovie3> movie = FindMovieControl(wnd.Get())) {
        loaded = withLoadingScreen ? movie->LoadMovie(file, CGUIWndLoading::MovieProgress(), &loading)
                                   : movie->LoadMovie(file, nullptr, nullptr);
    }
    // Closed before the result is checked, so a failed load does not leave it on screen.
    if (withLoadingScreen)
        loading.Close();
    m_blIntro = IsIntroMovie(file);

    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    // A failed load, including a layout without "movie_2", closes the window without a fade or the
    // loop.
    if (!loaded) {
        Close();
        return 0;
    }
    logic->RunScreenFade(true, true);
    RunModalWindow(this, [logic] { logic->RunScreenFade(false, true); });
    return 0;
}

int CGUIWndMovie::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pApp || !m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_MovieCtrlPlayEnd) {
        // Ends the nested loop on every end, whether natural, skipped or forced.
        m_nModalLoop = 0;
        if (m_blIntro && !m_blSkipped)
            m_pApp->QueueAchievement(kIntroAchievement, kIntroAchievementDelay);
        return 1;
    }
    CRefPtr<CGUIMovie3> movie = FindMovieControl(m_pControl);
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (!movie)
            return 0;
        m_blSkipped = true;
        // The last chunk's next one is the end: the control posts the end
        // message, which ends the loop.
        if (!movie->NextChunk())
            m_nModalLoop = 0;
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command || !movie)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    if (id == u"btn_x") {
        m_nModalLoop = 0;
        m_blSkipped = true;
        return 1;
    }
    if (id == u"btn_next" || id == u"movie_scr") {
        m_blSkipped = true;
        // When Skip reports false, the loop ends at once.
        if (!movie->Skip())
            m_nModalLoop = 0;
        return 1;
    }
    return 0;
}
