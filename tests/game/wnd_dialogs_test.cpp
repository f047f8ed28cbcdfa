// The game's dialogs driven through the application object on the sample
// data: the pause dialog's answers, the options' settings, the loading and
// saving windows' progress and the movie window's skips and achievement.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/windows/gui_wnd_loading.h"
#include "game/windows/gui_wnd_movie.h"
#include "game/windows/gui_wnd_options.h"
#include "game/windows/gui_wnd_pause.h"
#include "game/windows/gui_wnd_saving.h"
#include "gui/gui_check_box.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "render/sound/snd_manager.h"

#include "wnd_dialogs_support.h"

namespace dialogstest {
namespace {

using namespace QX20;
using namespace qxplat;

// A dialog's zoom-in (0.25 s, 15 frames) has ended by then.
constexpr int kDialogsSettled = 20;

// ---------------------------------------------------------------- pause

enum class PauseInput { Escape, Continue, CloseMessage, Exit };

struct PauseCase {
    const char* name;
    int gameState;
    int boxAnswer;
    PauseInput input;
    int result;
    std::vector<std::string> asked;
};

class PauseResults : public DialogsWindow, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseResults, EachWayOutAnswersItsResult) {
    const PauseCase& c = GetParam();
    m_app.m_nGameState = c.gameState;
    m_app.m_nBoxAnswer = c.boxAnswer;
    CGUIWndPause pause;
    bool stayedOpen = false;
    Script([&](int turn) {
        if (turn == kDialogsSettled) {
            switch (c.input) {
            case PauseInput::Escape: Key(VK_ESCAPE); break;
            case PauseInput::Continue: ClickIn(u"wnd_pause.wnd", u"btn_continue"); break;
            case PauseInput::CloseMessage: pause.PostMessage(nullptr, c_nGUIMsg3_CloseWnd, 0, nullptr, 0); break;
            case PauseInput::Exit: ClickIn(u"wnd_pause.wnd", u"btn_exit"); break;
            }
        }
        // A question answered other than Yes keeps the dialog: Escape then closes it.
        if (turn == 3 * kDialogsSettled && pause.m_nResult == 0) {
            stayedOpen = true;
            Key(VK_ESCAPE);
        }
    });
    pause.Run(Manager());
    EXPECT_EQ(pause.m_nResult, c.result);
    EXPECT_EQ(m_app.m_asked, c.asked);
    EXPECT_EQ(stayedOpen, c.input == PauseInput::Exit && c.result == CGUIWndPause::kResultContinue);
    EXPECT_FALSE(Control(u"wnd_pause.wnd")) << "closed";
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseResults,
    ::testing::Values(PauseCase{"Escape", 12, 0, PauseInput::Escape, 1, {}},
                      PauseCase{"ContinueButton", 12, 0, PauseInput::Continue, 1, {}},
                      PauseCase{"CloseMessage", 12, 0, PauseInput::CloseMessage, 1, {}},
                      PauseCase{"ExitInALevelYes", 12, 2, PauseInput::Exit, 2, {"msgQuitLevel"}},
                      PauseCase{"ExitInALevelNo", 12, 4, PauseInput::Exit, 1, {"msgQuitLevel"}},
                      PauseCase{"ExitInALevelEscape", 12, 8, PauseInput::Exit, 1, {"msgQuitLevel"}},
                      PauseCase{"ExitElsewhereUnasked", 1, 0, PauseInput::Exit, 2, {}}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(DialogsWindow, PauseHidesItselfWhileTheOptionsRun) {
    CGUIWndPause pause;
    bool hiddenUnderOptions = false, optionsOpen = false, shownAfter = false;
    auto pauseVisible = [&] {
        CRefPtr<CGUIControl3> wnd = Control(u"wnd_pause.wnd");
        return wnd && (wnd->m_nGUICtrlFlags & kGUICtrl_Visible) != 0;
    };
    Script([&](int turn) {
        if (turn == kDialogsSettled)
            ClickIn(u"wnd_pause.wnd", u"btn_options");
        if (turn == 3 * kDialogsSettled) {
            optionsOpen = static_cast<bool>(Control(u"wnd_options.wnd"));
            hiddenUnderOptions = !pauseVisible();
            Key(VK_ESCAPE);  // closes the options
        }
        if (turn == 5 * kDialogsSettled) {
            shownAfter = pauseVisible() && !Control(u"wnd_options.wnd");
            Key(VK_ESCAPE);  // now the pause dialog
        }
    });
    pause.Run(Manager());
    EXPECT_TRUE(optionsOpen);
    EXPECT_TRUE(hiddenUnderOptions);
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(pause.m_nResult, CGUIWndPause::kResultContinue);
}

TEST_F(DialogsWindow, PauseWithoutItsLayoutOrTheApplicationAnswersNothing) {
    CGUIWndPause pause;
    EXPECT_EQ(pause.Run(nullptr), 0);
    EXPECT_EQ(pause.m_nResult, 0);
    CGUIMsg3 esc;
    esc.m_nMsgID = c_nGUIMsg3_KeyEsc;
    EXPECT_EQ(pause.OnGUIMessage(esc), 0) << "no window";
}

} // namespace
} // namespace dialogstest
