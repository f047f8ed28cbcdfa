/*
 * Shows the story book as a modal window. Run loads a fresh CGBook, gives it the player's reading
 * position from the profile, shows the current page and runs the nested loop. The page buttons
 * step the book and redraw the page. OK or Escape sets the result and zooms out with the closing
 * sound. Finish, handed to the loop, writes the entry and page back through the application.
 * m_pBook is owned here and released on Close, on destruction and before each new load.
 */
#include "game/windows/gui_wnd_story_book.h"

#include <string>
#include <string_view>

#include "core/book_progress.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/documents/story_book.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_manager.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "level/level.h"

using namespace QX20;

namespace {

constexpr int32_t kStoryBoxFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;
constexpr int32_t kStoryWndFlags = kStoryBoxFlags | kGUIWnd_SystemTopmost;

} // namespace

// ReleaseAndNull leaves the pointer null, so a destructor that follows Close releases nothing
// twice.
CGUIWndStoryBook::~CGUIWndStoryBook() { ReleaseAndNull(m_pBook); }

bool CGUIWndStoryBook::Close() {
    ReleaseAndNull(m_pBook);
    return CGUIWndHandler3::Close();
}

int CGUIWndStoryBook::Run(CGUIManager3* manager, bool fromMenu) {
    IGameApp* logic = m_pApp;
    if (!manager || !logic)
        return 0;
    logic->SetDataFolder();
    CUserProfile* profile = logic->PeekProfile();
    if (!profile) {
        // Without a player there is no progress to show, so only the box appears and the book is
        // never loaded.
        logic->MessageBox(u"BookStory_closed", u"MsgBoxCap_story", 1, kStoryBoxFlags);
        return 0;
    }
    // A second Run drops the book of the first before loading.
    ReleaseAndNull(m_pBook);
    m_pBook = new CGBook;
    m_pBook->Load();  // a missing book reads as empty: no sheet, both buttons off
    // A layout that does not open leaves no book behind.
    if (!manager->OpenWindow(kStoryWndFlags, this, kLayout)) {
        ReleaseAndNull(m_pBook);
        return 0;
    }
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd) {
        Close();
        return 0;
    }
    // Inside a level, and not from the menu, the window is bound to the level's root frame; from
    // the menu it is not bound.
    if (CGLevel* level = logic->PeekLevel(); level && !fromMenu)
        wnd->BindLevelFrame(level->PeekRootFrame());
    auto sender = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"cmd_show_from_menu"));
    // Tells the layout which way the book was opened; a missing control, or one of another type,
    // is skipped.
    if (auto* cmd = dynamic_cast<CGUICmdSender3*>(sender.Get())) {
        if (fromMenu)
            cmd->FireCmdOn();
        else
            cmd->FireCmdOff();
    }
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    // The position is set before the page is shown, since ShowChapterPages reads the page the book
    // now stands on.
    m_pBook->SetProgress(profile->m_book);
    ShowChapterPages();
    logic->PlayInterfaceSound(IGameApp::kSoundOpenBook);
    ZoomIn();
    RunModalWindow(this, [this] { Finish(); });
    // 1 once OK or Escape has answered.
    return m_nResult;
}

// The book's reading position goes back to the profile. The book clamps the
// opened chapters into what it holds; a shorter book (another language's, or
// a damaged one) must not erase the player's progress, so the profile's own
// list stays and only the entry and page come from the book.
void CGUIWndStoryBook::Finish() {
    IGameApp* logic = m_pApp;
    CUserProfile* profile = logic ? logic->PeekProfile() : nullptr;
    // Nothing is written without a book (a failed open) or without a player.
    if (!m_pBook || !profile)
        return;
    CGBookProgress progress;
    profile->m_book.CopyTo(progress);
    progress.m_nCurEntry = m_pBook->m_Progress.m_nCurEntry;
    progress.m_nCurPage = m_pBook->m_Progress.m_nCurPage;
    logic->SetBookPages(progress);
}

void CGUIWndStoryBook::ShowChapterPages() {
    if (!m_pBook || !m_pApp)
        return;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(kChapters, nullptr));
    auto* tabs = dynamic_cast<CGUITabControl3*>(found.Get());
    if (!tabs)
        return;
    // The page's "template" attribute names the sheet to show. A null or empty name still goes to
    // SetActiveSheet, but no sheet is filled; the buttons below are updated either way.
    const char16_t* sheetName = m_pBook->GetPageAttribute(u"template");
    tabs->SetActiveSheet(sheetName);
    if (sheetName && *sheetName) {
        // The sheet is found one level below the tab control, under its own name.
        const std::u16string path = std::u16string(kChapters) + u"\\" + sheetName;
        auto sheet = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(path.c_str(), nullptr));
        if (sheet) {
            const char16_t* title = m_pBook->GetPageAttribute(u"title");
            // A page without a title clears the label, so the previous page's title does not stay.
            sheet->SetChildText(u"stext_chapter", title ? title : u"");
            for (int i = 0; i < m_pBook->GetTextCount(); ++i) {
                const char16_t* id = m_pBook->GetTextCtrlID(i);
                // Texts with no control ID are skipped.
                if (id && *id)
                    sheet->SetChildText(id, m_pBook->GetText(i));  // a missing child is skipped
            }
        }
    }
    constexpr const char16_t* kLeft = u"wnd_story\\tabctrl_tabs\\container_story\\btn_left";
    constexpr const char16_t* kRight = u"wnd_story\\tabctrl_tabs\\container_story\\btn_right";
    const bool prev = m_pBook->HasPrev(), next = m_pBook->HasNext();
    // Each button is disabled when there is no page that way and enabled otherwise; on the first
    // page, the left one is greyed out.
    wnd->ModifyCtrlStateFlagsByPath(kLeft, prev ? 0 : kGUIState_Disabled, prev ? kGUIState_Disabled : 0);
    wnd->ModifyCtrlStateFlagsByPath(kRight, next ? 0 : kGUIState_Disabled, next ? kGUIState_Disabled : 0);
}

int CGUIWndStoryBook::OnGUIMessage(const CGUIMsg3& msg) {
    if (!m_pApp)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Only the first Escape closes; repeats during the zoom out neither restart it nor play
        // the sound again.
        if (m_nResult == 0) {
            m_nResult = 1;
            ZoomOut(true);
            m_pApp->PlayInterfaceSound(IGameApp::kSoundCloseBook);
        }
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    // Any of the three OK buttons closes with result 1, as Escape does.
    if (id == u"btn_right_ok" || id == u"btn_btm_ok" || id == u"btn_left_ok") {
        m_nResult = 1;
        ZoomOut(true);
        m_pApp->PlayInterfaceSound(IGameApp::kSoundCloseBook);
        return 1;
    }
    if (id == u"btn_left" || id == u"btn_right") {
        // Without a book the page buttons are taken but do nothing.
        if (m_pBook) {
            if (id == u"btn_left")
                m_pBook->PrevPage();
            else
                m_pBook->NextPage();
            ShowChapterPages();
        }
        return 1;
    }
    return 0;
}
