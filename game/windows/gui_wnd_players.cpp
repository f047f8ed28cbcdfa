#include "game/windows/gui_wnd_players.h"

#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_enter_name.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_manager.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kPlayersFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

void PlayersWarning(IGameApp* app, const char16_t* key) {
    if (app)
        app->MessageBox(key, u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kPlayersFlags);
}

} // namespace

CGUIStrList3* CGUIWndPlayers::GetList() const {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(u"strlist_players") : nullptr);
    auto* list = dynamic_cast<CGUIStrList3*>(found.Get());
    if (list)
        list->AddRef();
    return list;
}

int CGUIWndPlayers::Run(CGUIManager3* manager) {
    if (!manager || !m_pApp || !manager->OpenWindow(kPlayersFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return 0;
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    m_blClosed = false;
    FillPlayerList();
    if (const CUserProfile* profile = m_pApp->PeekProfile()) {
        CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
        if (list)
            list->SelectString(profile->m_strPlayerName.c_str());
    }
    // A first player must exist: cancelling the entry repeats it. One made
    // where nothing can be saved is on no list, but exists.
    while (g_arrUserProfiles.GetCount() == 0 && !m_pApp->PeekProfile() && !m_pApp->IsQuitting()) {
        wnd->m_nGUICtrlFlags &= ~kGUICtrl_Visible;
        CreatePlayer();
    }
    if (m_blClosed) {
        Close();
        return 0;
    }
    ZoomIn();
    RunModalWindow(this);
    return 0;
}

void CGUIWndPlayers::FillPlayerList() {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    const int32_t selected = list ? list->GetCurSel() : -1;
    if (list)
        list->RemoveAllStrings();
    ScanUserProfiles();
    if (!list)
        return;
    for (uint32_t i = 0; i < g_arrUserProfiles.GetCount(); ++i)
        list->AddString(g_arrUserProfiles.PtrAt(i)->m_strName.c_str());
    if (list->GetCount() > 0)
        list->SetCurSel(selected);
}

void CGUIWndPlayers::CreatePlayer() {
    IGameApp* logic = m_pApp;
    if (!logic)
        return;
    CGUIWndEnterName entry(logic);
    entry.Run(logic->PeekGUIManager());
    if (entry.m_nResult == CGUIWndEnterName::kResultAccepted) {
        // The duplicate check reads the list as the folder holds it now.
        ScanUserProfiles();
        const CGString name = entry.m_strName;
        if (!name.HasText()) {
            PlayersWarning(m_pApp, u"UserNotCreated");
        } else if (IsUserProfileNameFree(name.c_str())) {
            bool written = false;
            // The player who goes is written before the new file takes room
            // on the disk; a player who stays leaves nothing made.
            if (!logic->LeaveCurrentProfile()) {
                // Stays: the list is as it was.
            } else if (CUserProfile* profile = CreateUserProfile(name.c_str(), &written)) {
                logic->TakeProfile(profile);
                // The new player plays on in memory; a second try that fails
                // too is said on screen.
                if (!written)
                    logic->SaveProfile();
                PostMessage(u"cmd_exit", c_nGUIMsg3_Command, 0, nullptr, 0);
            } else {
                PlayersWarning(m_pApp, u"UserNotCreated");
            }
        } else {
            PlayersWarning(m_pApp, u"guiplayers_msg_DuplicatedName");
            PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
        }
    }
    // No player on disk and none made: the list has nothing to offer. A player
    // made where nothing can be saved is on no disk, and plays on all the same.
    if (ScanUserProfiles() == 0 && !logic->PeekProfile()) {
        logic->SetCurrentProfile(nullptr);
        PostMessage(u"cmd_exit", c_nGUIMsg3_Command, 0, nullptr, 0);
    }
}

void CGUIWndPlayers::OnOk() {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    // The name is copied: the load rescans, and the list may be refilled meanwhile.
    const CGString name = list ? list->GetCurSelString() : nullptr;
    // The player who plays on keeps what is in memory: the file may be older
    // when writes have failed.
    const CUserProfile* current = m_pApp->PeekProfile();
    if (!current || !name.HasText() || !current->m_strPlayerName.Equals(name.c_str())) {
        CUserProfile* profile = nullptr;
        if (name.HasText()) {
            bool damaged = false;
            profile = LoadUserProfile(name.c_str(), &damaged);
            if (!profile) {
                PlayersWarning(m_pApp, u"CorruptUserFile");
                return;
            }
        }
        // The player who goes chose to stay: the list stays open to choose again.
        if (!m_pApp->SetCurrentProfile(profile))
            return;
    } else {
        // Stored and written again: a settings write that failed (a switch
        // on a full disk) names the player who plays once it works.
        m_pApp->SetCurrentProfile(m_pApp->PeekProfile());
    }
    m_blClosed = true;
    ZoomOut(true);
}

CGString CGUIWndPlayers::DeleteQuestion(const CGUIControl3* control, const char16_t* name) {
    return LocTextWithQuotedName(control, u"DelUserConfirmation", name, u"?");
}

void CGUIWndPlayers::OnDelete() {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    const CGString name = list ? list->GetCurSelString() : nullptr;
    if (!name.HasText())
        return;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    const CGString text = DeleteQuestion(wnd.Get(), name.c_str());
    if (m_pApp->MessageBox(text.c_str(), u"MsgBoxCap_delete", CGUIWndMessageBox::kButtonsYesNo, kPlayersFlags) !=
        CGUIWndMessageBox::kResultYes)
        return;
    if (!DeleteUserProfile(name.c_str())) {
        PlayersWarning(m_pApp, u"CantDelUser");
        return;
    }
    const CUserProfile* current = m_pApp->PeekProfile();
    if (current && current->m_strPlayerName.Equals(name.c_str()))
        m_pApp->ForgetCurrentProfile();
    FillPlayerList();
    // No player is listed: the current one, who may play on without a file
    // of their own, is left too (and may stay), then a new one is asked for.
    if (g_arrUserProfiles.GetCount() == 0 && m_pApp->SetCurrentProfile(nullptr))
        PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
}

void CGUIWndPlayers::OnNew() {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    if (!list || !list->CanAddString()) {
        PlayersWarning(m_pApp, u"TooManyUsers");
        return;
    }
    list.Reset();
    CreatePlayer();
    FillPlayerList();
    if (g_arrUserProfiles.GetCount() == 0)
        PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
}

int CGUIWndPlayers::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pApp || !m_pControl)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (!m_blClosed) {
            ZoomOut(true);
            m_blClosed = true;
        }
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    if (m_blClosed)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    if (id == u"cmd_exit") {
        m_nModalLoop = 0;
        m_blClosed = true;
    } else if (id == u"btn_ok") {
        OnOk();
    } else if (id == u"btn_del") {
        OnDelete();
    } else if (id == u"btn_new") {
        OnNew();
    } else {
        return 0;
    }
    return 1;
}
