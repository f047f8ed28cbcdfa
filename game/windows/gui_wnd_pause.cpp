/*
 * Runs the pause dialog as a nested modal loop. Run opens the layout, zooms it in and runs the
 * loop. OnGUIMessage turns Escape and the buttons into an answer, and Answer stores it in
 * m_nResult and zooms the window out. m_nResult is the state the steps share: it is 0 while
 * unanswered, and once it is set, later Escapes and commands no longer answer. The achievements
 * and options windows run their own loops from inside a command, over this one.
 */
#include "game/windows/gui_wnd_pause.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/windows/gui_wnd_achievements.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_options.h"
#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

// A level runs.
constexpr int32_t kPauseQuestionFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;

} // namespace

int CGUIWndPause::Run(CGUIManager3* manager) {
    if (!manager || !manager->OpenWindow(kPauseQuestionFlags, this, kLayout) || !m_pControl)
        return 0;
    m_pControl->m_nGUICtrlFlags |= kGUICtrl_Visible;
    ZoomIn();
    // Cleared before the loop because commands are ignored while m_nResult is nonzero, so a result
    // left from an earlier Run would block every button.
    m_nResult = 0;
    return RunModalWindow(this);
}

// A fade or zoom still running would be cut short by a second close.
bool CGUIWndPause::IsSettled() const { return m_pControl && m_pControl->GetFadeKind() == nGUIFade_None; }

void CGUIWndPause::Answer(int result) {
    m_nResult = result;
    ZoomOut(true);
}

int CGUIWndPause::OnGUIMessage(const CGUIMsg3& msg) {
    IGameApp* logic = m_pApp;
    if (!logic || !m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Only the first Escape answers, and only once any fade is over; an early or repeated
        // Escape is still taken, so it goes no further.
        if (m_nResult == 0 && IsSettled())
            Answer(kResultContinue);
        return 1;
    }
    // Ends the loop at once by clearing m_nModalLoop, with no zoom out, and counts as continue.
    if (msg.m_nMsgID == c_nGUIMsg3_CloseWnd) {
        m_nResult = kResultContinue;
        m_nModalLoop = 0;
        return 1;
    }
    // Once answered, further commands fall through unhandled, so a second click during the zoom
    // out cannot answer again or open a window.
    if (msg.m_nMsgID != c_nGUIMsg3_Command || m_nResult != 0)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    if (id == u"btn_continue") {
        Answer(kResultContinue);
        return 1;
    }
    if (id == u"btn_achievements") {
        logic->RunScreenFade(false, true);
        CGUIWndAchievements achievements(logic);
        achievements.Run(logic->PeekGUIManager());
        logic->RunScreenFade(true, true);
        return 1;
    }
    if (id == u"btn_options") {
        // Held across the options' nested loop.
        CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(m_pControl);
        // Hidden while the options window runs over it and shown again when that loop returns.
        self->m_nGUICtrlFlags &= ~kGUICtrl_Visible;
        CGUIWndOptions options(logic);
        options.Run(logic->PeekGUIManager());
        self->m_nGUICtrlFlags |= kGUICtrl_Visible;
        return 1;
    }
    if (id == u"btn_exit") {
        // Only a running level asks first; in any other state exit answers at once. Any reply but
        // Yes leaves the dialog open and unanswered.
        if (logic->GetGameState() == c_nGameState_Level) {
            const CGString question =
                LeaveQuestionText(m_pControl, logic->LeaveLevelQuestion(), logic->LeaveLevelNote());
            if (logic->MessageBox(question.c_str(), u"MsgBoxCap_Exit", CGUIWndMessageBox::kButtonsYesNo,
                                  kPauseQuestionFlags) != CGUIWndMessageBox::kResultYes)
                return 1;
        }
        Answer(kResultExit);
        return 1;
    }
    return 0;
}

CGString CGUIWndPause::LeaveQuestionText(const CGUIControl3* control, const char16_t* question, const char16_t* note) {
    // Without a note the key goes out as it stands. With one, both keys are looked up here and
    // joined by a blank, since the joined text is no longer a key.
    if (!note)
        return CGString(question);
    CGString text(LocText(control, question));
    text.AppendChar(u' ');
    text.Append(LocText(control, note));
    return text;
}
