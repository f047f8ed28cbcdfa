#include "game/windows/gui_wnd_players.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>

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
#include "platform/time.h"

using namespace QX20;

namespace {

// The list is full, counting players whose files show no row.
constexpr const char16_t* kTooManyUnshown = u"TooManyUsersNotShown";

constexpr int32_t kPlayersFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

void PlayersWarning(IGameApp* app, const char16_t* key) {
    if (app)
        app->MessageBox(key, u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kPlayersFlags);
}

// When the player last played, language-neutral: "2026-12-16 14:03", with
// ":27" when asked; empty when the time is not known.
CGString PlayersLastPlayed(uint64_t fileTime, bool seconds) {
    qxplat::SYSTEMTIME t;
    CGString text;
    if (!fileTime || !qxplat::FileTimeToLocalTime(fileTime, &t))
        return text;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04u-%02u-%02u %02u:%02u", unsigned{t.wYear}, unsigned{t.wMonth},
                  unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute});
    text.AppendAnsi(digits);
    if (seconds) {
        std::snprintf(digits, sizeof digits, ":%02u", unsigned{t.wSecond});
        text.AppendAnsi(digits);
    }
    return text;
}

} // namespace

std::vector<CGString> CGUIWndPlayers::RowTexts() {
    const uint32_t count = g_arrUserProfiles.GetCount();
    auto entry = [](uint32_t i) { return g_arrUserProfiles.PtrAt(i); };
    std::vector<CGString> rows(count);
    for (uint32_t i = 0; i < count; ++i) {
        rows[i] = entry(i)->m_strName;
        bool namesake = false, sameMinute = false;
        const CGString minute = PlayersLastPlayed(entry(i)->m_nLastWrite, false);
        for (uint32_t j = 0; j < count; ++j) {
            if (j == i || !entry(j)->m_strName.Equals(entry(i)->m_strName.c_str()))
                continue;
            namesake = true;
            sameMinute = sameMinute || PlayersLastPlayed(entry(j)->m_nLastWrite, false).Equals(minute.c_str());
        }
        if (!namesake)
            continue;
        const CGString when = PlayersLastPlayed(entry(i)->m_nLastWrite, sameMinute);
        if (when.HasText()) {
            rows[i].Append(u" (");
            rows[i].Append(when.c_str());
            rows[i].AppendChar(u')');
        }
    }
    // Rows alike even so are numbered, each of them. A name may hold any
    // text (a file written by hand), " #1" too: a number that would give
    // another row's label is passed over, so every label stays unique.
    std::unordered_set<std::u16string> taken;
    std::vector<bool> alike(count, false);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < count && !alike[i]; ++j)
            alike[i] = j != i && rows[j].Equals(rows[i].c_str());
    for (uint32_t i = 0; i < count; ++i)
        if (!alike[i])
            taken.insert(rows[i].c_str());
    for (uint32_t i = 0; i < count; ++i) {
        if (!alike[i])
            continue;
        CGString label;
        for (int number = 1;; ++number) {
            label = rows[i];
            label.Append(u" #");
            label.AppendInt(number);
            if (!taken.contains(label.c_str()))
                break;
        }
        taken.insert(label.c_str());
        rows[i] = label;
    }
    return rows;
}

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
    // The current player's own row, whatever the other rows are called. A
    // player without a row (more files than rows, or none written) selects
    // none, so OK keeps her rather than taking whoever stands first.
    if (const CUserProfile* profile = m_pApp->PeekProfile()) {
        CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
        if (list)
            list->ResetCurSel();
        for (size_t row = 0; list && row < m_arrRowFiles.size(); ++row)
            if (m_arrRowFiles[row].Equals(profile->m_strProfileFile.c_str()))
                list->SetCurSel(static_cast<int32_t>(row));
    }
    // A first player must exist: cancelling the entry repeats it. One made
    // where nothing can be saved is on no list, but exists.
    while (FirstPlayerDue() && !m_pApp->IsQuitting()) {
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
    m_arrRowFiles.clear();
    ScanUserProfiles();
    if (!list)
        return;
    const std::vector<CGString> rows = RowTexts();
    for (uint32_t i = 0; i < g_arrUserProfiles.GetCount(); ++i)
        if (list->AddString(rows[i].c_str()))
            m_arrRowFiles.push_back(g_arrUserProfiles.PtrAt(i)->m_strFile);
    // No row selected stays so: a refill never picks a player by itself.
    if (selected < 0)
        list->ResetCurSel();
    else if (list->GetCount() > 0)
        list->SetCurSel(selected);
}

bool CGUIWndPlayers::FirstPlayerDue() const {
    return g_arrUserProfiles.GetCount() == 0 && m_pApp && !m_pApp->PeekProfile();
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

CGString CGUIWndPlayers::SelectedFile() const {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    const int32_t row = list && list->GetCurSelString() ? list->GetCurSel() : -1;
    return row >= 0 && static_cast<size_t>(row) < m_arrRowFiles.size() ? m_arrRowFiles[static_cast<size_t>(row)]
                                                                         : CGString();
}

void CGUIWndPlayers::OnOk() {
    // The row's own file: a namesake's is another.
    const CGString file = SelectedFile();
    // The player who plays on keeps what is in memory: the file may be older
    // when writes have failed. No row selected (the current player has none)
    // keeps her too.
    const CUserProfile* current = m_pApp->PeekProfile();
    if (!current || (file.HasText() && !current->m_strProfileFile.Equals(file.c_str()))) {
        CUserProfile* profile = nullptr;
        if (file.HasText()) {
            bool damaged = false;
            profile = LoadUserProfileFile(file.c_str(), &damaged);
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
    // The question names the row as it shows; the row's file alone goes.
    const CGString name = list ? list->GetCurSelString() : nullptr;
    const CGString file = SelectedFile();
    if (!name.HasText() || !file.HasText())
        return;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    const CGString text = DeleteQuestion(wnd.Get(), name.c_str());
    if (m_pApp->MessageBox(text.c_str(), u"MsgBoxCap_delete", CGUIWndMessageBox::kButtonsYesNo, kPlayersFlags) !=
        CGUIWndMessageBox::kResultYes)
        return;
    if (!DeleteUserProfileFile(file.c_str())) {
        PlayersWarning(m_pApp, u"CantDelUser");
        return;
    }
    const CUserProfile* current = m_pApp->PeekProfile();
    if (current && current->m_strProfileFile.Equals(file.c_str()))
        m_pApp->ForgetCurrentProfile();
    FillPlayerList();
    // No player is listed: the current one, who may play on without a file
    // of their own, is left too (and may stay), then a new one is asked for.
    if (g_arrUserProfiles.GetCount() == 0 && m_pApp->SetCurrentProfile(nullptr))
        PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
}

void CGUIWndPlayers::OnNew() {
    CRefPtr<CGUIStrList3> list = CRefPtr<CGUIStrList3>::Adopt(GetList());
    if (!list) {
        PlayersWarning(m_pApp, u"TooManyUsers");
        return;
    }
    // Every profile file counts, those that do not read just now too: once
    // they read again, a player beyond the rows would have none. The first
    // player is always made, so nobody is locked out.
    const int files = CountUserProfileFiles();
    if (!FirstPlayerDue() && (!list->CanAddString() || files >= list->m_nMaxStrCount)) {
        PlayersWarning(m_pApp, list->GetCount() < files ? kTooManyUnshown : u"TooManyUsers");
        return;
    }
    list.Reset();
    CreatePlayer();
    FillPlayerList();
    // Only while nobody plays: a current player who stays (or a cancel)
    // closes the entry for good.
    if (FirstPlayerDue())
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
