/*
 * Drives the frame window around a running level and relays its buttons to the application object.
 * Run opens the layout bound to the level's root frame, sets the skip and hint recharge times from
 * the profile's difficulty and starts the fill buttons. OnGUIMessage routes Escape, the button
 * commands and the end of the book-sheet animation. RunMenu and OnGUIMessage share the flags
 * m_blMenuPending, m_blDialogOpen and m_blMovieShown: while the pause window runs, the fill
 * buttons and level input stop, and the book, guide and achievements wait.
 */
#include "game/windows/gui_wnd_game_border.h"

#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/achievements.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_pause.h"
#include "game/windows/gui_wnd_story_book.h"
#include "game/windows/gui_wnd_strategy_guide.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_manager.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "hud/gui_fill_button.h"
#include "level/level.h"
#include "game/frame_timer.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

constexpr const char16_t* kSkipButton = u"fillbtn_skip";
constexpr const char16_t* kHintButton = u"fillbtn_hint";
constexpr const char16_t* kHintRingButton = u"fillbtn_hintring";
constexpr const char16_t* kAchievementPanel = u"hidepanel_achievements";
// PlayAddBookSheet fires this sender on, and the animation's end of cycle fires it off again.
constexpr const char16_t* kBookSheetAnim = u"anim_add_book_sheet";
constexpr const char16_t* kBookSheetSender = u"cmd_add_book_sheet";

// Recharge seconds by difficulty: casual, advanced, hard.
constexpr float kSkipTimes[] = {60.0f, 120.0f, 700.0f};
// Indexed by the same difficulty: difficulty 1 gives the skip 120 seconds and the hint 90.
constexpr float kHintTimes[] = {55.0f, 90.0f, 600.0f};

// The pause window's answer that leaves the level.
constexpr int kPauseLeaveLevel = 2;

constexpr int32_t kHintBoxFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost;

// Without an application or a loaded level this does nothing; callers switch input off and back on
// around a modal box.
void SetLevelInput(IGameApp* app, bool on)
{
    if (CGLevel* level = app ? app->PeekLevel() : nullptr)
        level->m_blEnabled = on;
}

void PutBackCursorObject(IGameApp* app)
{
    if (CGLevel* level = app ? app->PeekLevel() : nullptr)
        level->DetachCursorObject();
}

} // namespace

// Null when the window is not open.
CGUIControl3* CGUIWndGameBorder::FindControl(const char16_t* id) const
{
    CGUIControl3* window = PeekControl();
    return window ? window->FindChild(id) : nullptr;
}

int CGUIWndGameBorder::Run(CGLevelFrame* rootFrame, CGUIManager3* manager)
{
    // Without a root frame nothing changes, not even the flags.
    if (!rootFrame)
        return 0;
    m_blExitRequested = false;
    if (m_pApp)
        m_pApp->SetDataFolder();
    if (manager && manager->OpenWindow(0, this, kLayout)) {
        if (auto window = CRefPtr<CGUIWnd3>::Adopt(GetWnd())) {
            window->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
            window->BindLevelFrame(rootFrame);
            const CUserProfile* profile = m_pApp ? m_pApp->PeekProfile() : nullptr;
            const int difficulty = profile ? profile->m_nGameDifficulty : -1;
            // No profile gives -1, and any difficulty outside the table leaves both buttons
            // untouched.
            if (difficulty >= 0 && difficulty < static_cast<int>(std::size(kSkipTimes))) {
                // Both start empty: disabled until their first recharge.
                const std::pair<const char16_t*, float> times[] = {{kSkipButton, kSkipTimes[difficulty]},
                                                                   {kHintButton, kHintTimes[difficulty]}};
                for (const auto& [id, seconds] : times) {
                    auto found = CRefPtr<CGUIControl3>::Adopt(window->FindChild(id));
                    if (auto* button = dynamic_cast<CGUIFillButton3*>(found.Get()))
                        button->SetFillTime(0.0f, seconds);
                }
            }
        }
    }
    // Reset even when the layout failed to open, so a stale dialog or movie flag cannot block the
    // menu, book or guide in the next level.
    m_blMovieShown = false;
    m_blDialogOpen = false;
    m_blMenuPending = false;
    if (PeekControl())
        SetFillButtonsRunning(true);
    return 0;
}

void CGUIWndGameBorder::SetFillButtonsRunning(bool running)
{
    // The hint-ring button is switched too, though Run gives it no recharge time.
    for (const char16_t* id : {kSkipButton, kHintButton, kHintRingButton}) {
        if (auto button = CRefPtr<CGUIControl3>::Adopt(FindControl(id)))
            button->ModifyGUICtrlFlags(running ? 0 : kGUICtrl_WantTU, running ? kGUICtrl_WantTU : 0);
    }
}

void CGUIWndGameBorder::ShowAchievement(uint32_t mask)
{
    auto found = CRefPtr<CGUIControl3>::Adopt(FindControl(kAchievementPanel));
    if (!found)
        return;
    found->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
    auto tabs = CRefPtr<CGUIControl3>::Adopt(found->FindChild(u"tabctrl_items"));
    if (auto* tab = dynamic_cast<CGUITabControl3*>(tabs.Get())) {
        CGString sheet(u"container_");
        sheet.Append(GetAchievementVarName(mask));
        tab->SetActiveSheet(sheet.c_str());
        // The sound plays only when the tab control was found.
        if (m_pApp)
            m_pApp->PlayInterfaceSound(IGameApp::kSoundGetAchievement);
    }
    if (auto* panel = dynamic_cast<CGUIHidePanel3*>(found.Get()))
        panel->Show();
}

bool CGUIWndGameBorder::CanShowAchievement() const
{
    if (!PeekControl() || CoversLevel())
        return false;
    // Any of these panels that is visible blocks the achievement, unless it is a sliding panel in
    // its hidden state; a panel that is missing or invisible does not block.
    for (const char16_t* id : {kAchievementPanel, u"hidepanel_big_achievements", u"hidepanel_black_btm"}) {
        auto panel = CRefPtr<CGUIControl3>::Adopt(FindControl(id));
        if (!panel || !(panel->m_nGUICtrlFlags & kGUICtrl_Visible))
            continue;
        // A sliding panel that has slid back out shows nothing any more.
        auto* sliding = dynamic_cast<CGUIHidePanel3*>(panel.Get());
        if (!sliding || sliding->GetState() != nGUIHP_Hidden)
            return false;
    }
    return true;
}

void CGUIWndGameBorder::PlayAddBookSheet()
{
    auto found = CRefPtr<CGUIControl3>::Adopt(FindControl(kBookSheetSender));
    if (auto* sender = dynamic_cast<CGUICmdSender3*>(found.Get()))
        sender->FireCmdOn();
}

void CGUIWndGameBorder::ShowHintMessage(const char16_t* textId)
{
    if (!m_pApp || !PeekControl() || m_pApp->IsLevelEnding())
        return;
    // Level input is off while the box is open, so clicks meant for the box do not reach the
    // level.
    SetLevelInput(m_pApp, false);
    m_pApp->PlayInterfaceSound(IGameApp::kSoundHintFail);
    m_pApp->MessageBox(textId ? textId : u"msgNoHint", u"MsgBoxCap_Hint", 1, kHintBoxFlags);
    SetLevelInput(m_pApp, true);
}

int CGUIWndGameBorder::OnGUIMessage(const CGUIMsg3& msg)
{
    if (!m_pApp)
        return 0;
    IGameApp& logic = *m_pApp;
    const CGString& id = msg.m_strCtrlID;
    switch (msg.m_nMsgID) {
    case c_nGUIMsg3_KeyEsc:
        // One pause window per press run, however many Escapes a frame brings.
        if (!m_blMenuPending) {
            m_blMenuPending = true;
            // Posted rather than run here, so the flag stays set until RunMenu clears it. Escapes
            // that arrive meanwhile add nothing.
            PostMessage(u"btn_menu", c_nGUIMsg3_Command, 0, nullptr, 0);
        }
        return 1;
    case c_nGUIMsg3_Command:
        if (id.Equals(u"btn_menu")) {
            RunMenu();
            return 1;
        }
        if (id.Equals(kSkipButton)) {
            // Only a command whose m_nSysCmdID is 0 marks the level as skipped in the profile.
            if (msg.m_nSysCmdID == 0 && logic.PeekProfile())
                logic.PeekProfile()->m_blGameSkipped = true;
            return 0;
        }
        if (id.Equals(kHintButton)) {
            PutBackCursorObject(m_pApp);
            logic.UseHint();
            return 1;
        }
        if (id.Equals(u"btn_exit")) {
            RunExit();
            return 1;
        }
        if (id.Equals(u"btn_book") || id.Equals(u"btn_guide")) {
            PutBackCursorObject(m_pApp);
            // The book and guide stay shut while the pause window runs.
            if (logic.PeekProfile() && !m_blDialogOpen) {
                if (id.Equals(u"btn_book")) {
                    CGUIWndStoryBook book(m_pApp);
                    book.Run(logic.PeekGUIManager(), false);
                } else {
                    CGUIWndStrategyGuide guide(m_pApp);
                    guide.Run(logic.PeekGUIManager());
                }
            }
            return 1;
        }
        return 0;
    case c_nGUIMsg3_Anim3DEndCycle:
        if (id.Equals(kBookSheetAnim)) {
            auto found = CRefPtr<CGUIControl3>::Adopt(FindControl(kBookSheetSender));
            if (auto* sender = dynamic_cast<CGUICmdSender3*>(found.Get()))
                sender->FireCmdOff();
        }
        return 1;
    default:
        return 0;
    }
}

void CGUIWndGameBorder::TakeWaitingSkips()
{
    // Shared rather than adopted, since PeekControl's pointer does not carry its own reference.
    auto window = CRefPtr<CGUIControl3>::Share(PeekControl());
    if (!window)
        return;
    // The skip commands are handled here in queue order, before the level can finish on its own.
    for (const CGUIMsg3& msg : window->TakeQueuedMessages(kSkipButton, c_nGUIMsg3_Command))
        OnGUIMessage(msg);
}

void CGUIWndGameBorder::RunMenu()
{
    // The cursor object is detached even when the pause window cannot open.
    PutBackCursorObject(m_pApp);
    IGameApp* logic = m_pApp;
    if (logic && !logic->IsLevelEnding() && !m_blDialogOpen) {
        SetLevelInput(m_pApp, false);
        // Set before Run: the pause window runs its own loop, and meanwhile CoversLevel holds back
        // achievements and the book.
        m_blDialogOpen = true;
        SetFillButtonsRunning(false);
        CGUIWndPause pause(logic);
        pause.m_nResult = 0;
        pause.Run(logic->PeekGUIManager());
        const int result = pause.m_nResult;
        m_blDialogOpen = false;
        SetFillButtonsRunning(true);
        SetLevelInput(m_pApp, true);
        // The level is left only after the flags, buttons and input are restored.
        if (result == kPauseLeaveLevel) {
            logic->LeaveLevelToMenu();
        }
    }
    // Cleared on every path, so the next Escape posts the menu command again.
    m_blMenuPending = false;
}

void CGUIWndGameBorder::RunExit()
{
    IGameApp* logic = m_pApp;
    if (!logic)
        return;
    logic->ExitFromLevel();
}
