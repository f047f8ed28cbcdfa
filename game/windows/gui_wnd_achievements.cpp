/*
 * Shows the achievements window over a background level. Run opens the layout and finds the level
 * inside its "level_back" control. It makes this object the level's user handler, sets one
 * root-frame variable per achievement from the profile's earned mask, then runs the window
 * modally. OnGUIMessage ends the loop on Escape or btn_ok after FadeOutAndStayBlack, and commands
 * the level posts arrive through HandleEvent.
 */
#include "game/windows/gui_wnd_achievements.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/achievements.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "level/level.h"

using namespace QX20;

namespace {

constexpr int32_t kAchievementsWndFlags = kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ViewOnly | kGUIWnd_SystemTopmost;

} // namespace

int CGUIWndAchievements::Run(CGUIManager3* manager) {
    IGameApp* logic = m_pApp;
    if (!manager || !logic)
        return 0;
    logic->SetDataFolder();
    CRefPtr<CGUIWnd3> wnd = OpenShownWindow(manager, this, kAchievementsWndFlags, kLayout);
    if (!wnd)
        return 0;
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"level_back"));
    CRefPtr<CGLevel> level;
    // When the control is missing or is not a level control, level stays null and the window opens
    // with no handler set and no variables written.
    if (auto* back = dynamic_cast<CGUILevel3*>(found.Get()))
        level = CRefPtr<CGLevel>::Adopt(back->GetLevel());
    if (level) {
        level->SetUserHandler(this);
        const CUserProfile* profile = logic->PeekProfile();
        // Without a profile every variable is false. Bit i drives variable i: with earned 5
        // (binary 101), achievements 0 and 2 are true and achievement 1 is false.
        const uint32_t earned = profile ? profile->m_nAchievements : 0u;
        for (int i = 0; i < kAchievementCount; ++i)
            level->SetRootFrameVariable(g_szAchievementVarNames[i], (earned >> i & 1u) != 0);
    }
    logic->RunScreenFade(true, true);
    RunModalWindow(this, [&level] {
        // The level may outlive the window in a copy of its control: it must not call back here.
        if (level)
            level->SetUserHandler(nullptr);
    });
    return 0;
}

int CGUIWndAchievements::OnGUIMessage(const CGUIMsg3& msg) {
    IGameApp* logic = m_pApp;
    if (!logic)
        return 0;
    const bool command = msg.m_nMsgID == c_nGUIMsg3_Command;
    const std::u16string_view id = command ? msg.GetCtrlID() : std::u16string_view();
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc || id == u"btn_ok") {
        logic->FadeOutAndStayBlack();
        m_nModalLoop = 0;
        return 1;
    }
    // Any other command, the level's included, is swallowed here rather than passed on to the base
    // handler.
    if (command)
        return 0;
    return CGUIWndHandler3::OnGUIMessage(msg);
}
