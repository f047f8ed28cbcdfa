/*
 * Opens the strategy guide as a modal window and shows either its table of contents or one page of
 * a chapter, paging the guide document in answer to button commands. Run takes the reading
 * position saved in the profile, or chapter -1 page 0 when there is none, sets it on the guide,
 * picks the view by the chapter index and runs the modal loop, whose callback writes the guide's
 * position back to the profile and saves it. ShowContents and ShowChapter fetch the guide from the
 * application on every call and swap the two containers. OnGUIMessage moves the guide's position
 * first, then redraws through ShowChapter. m_nResult stays 0 until CloseGuide sets it to 1.
 */
#include "game/windows/gui_wnd_strategy_guide.h"

#include <string>
#include <string_view>

#include "core/gui_message_array.h"
#include "core/guide_position.h"
#include "core/ref_counter.h"
#include "game/documents/strategy_guide.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_shared.h"
#include "gui/gui_manager.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kGuideWndFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;
// Picture slots per chapter page, named by the digits 0 to 5 both in the image "position"
// attribute and in the control names.
constexpr int kGuideSlots = 6;
// Every chapter-page control path starts with this prefix, which ends in a separator so a name can
// be appended directly.
constexpr const char16_t* kGuideChapter = u"wnd_strategyguide\\container_ch\\";

template <class T>
CRefPtr<T> GuideControl(CGUIWnd3* wnd, const std::u16string& path) {
    // A control of another type gives a null pointer from the cast, so every caller tests the
    // result before use.
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(path.c_str(), nullptr));
    return CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
}

void ShowGuideControl(CGUIControl3* control, bool show) {
    // Shown clears nothing and sets Visible; hidden clears Visible and sets nothing; a null
    // control is ignored.
    if (control)
        control->ModifyGUICtrlFlags(show ? 0 : kGUICtrl_Visible, show ? kGUICtrl_Visible : 0);
}

// The picture place and its big twin of one slot.
std::u16string GuidePlace(int slot) { return kGuideChapter + (u"file_img_place_" + std::u16string(1, char16_t(u'0' + slot))); }
// For slot 2 this gives the chapter prefix followed by
// "hidepanel_big_img\tabctrl_imgs\blcont_img_2\file_img_big".
std::u16string GuideBigPicture(int slot) {
    return kGuideChapter + (u"hidepanel_big_img\\tabctrl_imgs\\blcont_img_" + std::u16string(1, char16_t(u'0' + slot)) +
                            u"\\file_img_big");
}

// A slot number of one decimal digit, 0 to 5; -1 for anything else.
int GuideSlot(const char16_t* position) {
    // "3" gives 3; "6" gives -1 because it is past the last slot; "12" gives -1 because a second
    // character follows; an empty string gives -1 because its terminator is below '0'.
    if (!position || position[0] < u'0' || position[0] >= u'0' + kGuideSlots || position[1] != 0)
        return -1;
    return position[0] - u'0';
}

} // namespace

int CGUIWndStrategyGuide::Run(CGUIManager3* manager) {
    IGameApp* logic = m_pApp;
    // Nothing is opened and m_nResult is not consulted on these early returns.
    if (!manager || !logic)
        return 0;
    // Run gets the guide with GetStrategyGuide; the other methods only use PeekStrategyGuide and
    // do nothing when it yields null.
    CGStrategyGuideXML* guide = logic->GetStrategyGuide();
    if (!guide)
        return 0;
    CRefPtr<CGUIWnd3> wnd = OpenShownWindow(manager, this, kGuideWndFlags, kLayout);
    if (!wnd)
        return 0;
    // The default position means the table of contents, page 0; it is used only when there is no
    // profile.
    CGSGPosition position;
    position.m_nChapter = -1;
    position.m_nPage = 0;
    if (CUserProfile* profile = logic->PeekProfile())
        position = profile->m_guidePosition;
    // The position must be on the guide before either view is built, since both read chapter, page
    // and titles from it.
    guide->SetPosition(position);
    // Any negative chapter index shows the contents; zero and above show that chapter's current
    // page.
    if (position.m_nChapter < 0)
        ShowContents();
    else
        ShowChapter();
    logic->PlayInterfaceSound(IGameApp::kSoundOpenBook);
    ZoomIn();
    // The callback does nothing when the guide or the profile is gone; otherwise the whole
    // position, chapter and page, is stored and the profile saved.
    RunModalWindow(this, [this] {
        if (CGStrategyGuideXML* shown = m_pApp->PeekStrategyGuide()) {
            if (CUserProfile* profile = m_pApp->PeekProfile()) {
                profile->m_guidePosition = shown->GetPosition();
                m_pApp->SaveProfile();
            }
        }
    });
    // 1 after CloseGuide ran, otherwise the value preset before Run.
    return m_nResult;
}

void CGUIWndStrategyGuide::ShowContents() {
    CGStrategyGuideXML* guide = m_pApp ? m_pApp->PeekStrategyGuide() : nullptr;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!guide || !wnd)
        return;
    // Only one of the two containers is visible at a time; ShowChapter swaps them back.
    wnd->ShowChild(u"container_toc", true);
    wnd->ShowChild(u"container_ch", false);
    if (auto heading = GuideControl<CGUIControl3>(wnd.Get(), u"wnd_strategyguide\\container_toc\\stext_toc"))
        heading->SetText(guide->m_strTitle.c_str() ? guide->m_strTitle.c_str() : u"");
    if (auto list = GuideControl<CGUIStrList3>(wnd.Get(), u"wnd_strategyguide\\container_toc\\strlist_content")) {
        list->RemoveAllStrings();
        // One row per chapter in index order; a chapter without a title still gets an empty row,
        // so row count matches the chapter count.
        for (int i = 0; i < guide->GetChapterCount(); ++i) {
            const char16_t* title = guide->GetChapterTitle(i);
            list->AddString(title ? title : u"");
        }
        // Emptying the list selects its first row; the contents show none.
        list->ResetCurSel();
    }
}

// All picture controls are first hidden and emptied, then refilled from the current page's images,
// so nothing from the previous page is left. The text list is chosen by image count, and the page
// buttons and page number follow the guide's position.
void CGUIWndStrategyGuide::ShowChapter() {
    CGStrategyGuideXML* guide = m_pApp ? m_pApp->PeekStrategyGuide() : nullptr;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!guide || !wnd)
        return;
    wnd->ShowChild(u"container_ch", true);
    wnd->ShowChild(u"container_toc", false);
    if (auto heading = GuideControl<CGUIControl3>(wnd.Get(), std::u16string(kGuideChapter) + u"stext_chapter")) {
        const char16_t* title = guide->GetChapterTitle();
        heading->SetText(title ? title : u"");
    }
    // Both the small place and the big twin of each slot are cleared, whether or not the new page
    // uses that slot.
    for (int slot = 0; slot < kGuideSlots; ++slot) {
        for (const std::u16string& path : {GuidePlace(slot), GuideBigPicture(slot)}) {
            if (auto image = GuideControl<CGUIFileImage3>(wnd.Get(), path)) {
                ShowGuideControl(image.Get(), false);
                image->SetImageFile(nullptr);
            }
        }
    }
    const int images = guide->GetImageCount();
    for (int i = 0; i < images; ++i) {
        const char16_t* src = guide->GetImageAttribute(i, u"src");
        const int slot = GuideSlot(guide->GetImageAttribute(i, u"position"));
        // Images without a source or with a position outside 0 to 5 are skipped; two images naming
        // the same slot leave the later one shown.
        if (!src || slot < 0)
            continue;
        for (const std::u16string& path : {GuidePlace(slot), GuideBigPicture(slot)}) {
            if (auto image = GuideControl<CGUIFileImage3>(wnd.Get(), path)) {
                ShowGuideControl(image.Get(), true);
                image->SetImageFile(src);
            }
        }
    }
    // Beside up to three pictures the text has room for more lines.
    const bool six = images > 3;
    // The count includes skipped images, so four images of which two are invalid still choose the
    // six-line list.
    auto shown = GuideControl<CGUIMultiStrList3>(wnd.Get(), std::u16string(kGuideChapter) +
                                                                 (six ? u"multistrlist_text_6" : u"multistrlist_text_3"));
    auto hidden = GuideControl<CGUIMultiStrList3>(wnd.Get(), std::u16string(kGuideChapter) +
                                                                  (six ? u"multistrlist_text_3" : u"multistrlist_text_6"));
    ShowGuideControl(shown.Get(), true);
    ShowGuideControl(hidden.Get(), false);
    // Only the shown list is refilled; the hidden one keeps whatever text it had.
    if (shown) {
        shown->RemoveAllStrings();
        for (int i = 0; i < guide->GetTextCount(); ++i)
            shown->AddString(guide->GetText(i));
    }
    // Each button is disabled when there is no page in its direction and re-enabled otherwise, so
    // both states are set on every redraw.
    const bool prev = guide->HasPrev(), next = guide->HasNext();
    wnd->ModifyCtrlStateFlagsByPath(u"wnd_strategyguide\\container_ch\\btn_prev", prev ? 0 : kGUIState_Disabled,
                                    prev ? kGUIState_Disabled : 0);
    wnd->ModifyCtrlStateFlagsByPath(u"wnd_strategyguide\\container_ch\\btn_next", next ? 0 : kGUIState_Disabled,
                                    next ? kGUIState_Disabled : 0);
    if (auto number = GuideControl<CGUIControl3>(wnd.Get(), std::u16string(kGuideChapter) + u"stext_pagenum")) {
        // Shown one-based: page index 0 reads "1". The digits are plain ASCII, so widening each
        // char gives the UTF-16 text.
        const std::string digits = std::to_string(guide->GetPageNumber() + 1);
        number->SetText(std::u16string(digits.begin(), digits.end()).c_str());
    }
}

// Setting m_nResult first also makes later Esc presses skip a second close.
void CGUIWndStrategyGuide::CloseGuide() {
    m_nResult = 1;
    ZoomOut(true);
    m_pApp->PlayInterfaceSound(IGameApp::kSoundCloseBook);
}

int CGUIWndStrategyGuide::OnGUIMessage(const CGUIMsg3& msg) {
    IGameApp* logic = m_pApp;
    if (!logic)
        return 0;
    // Esc closes only while m_nResult is still 0, but is consumed either way.
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (m_nResult == 0)
            CloseGuide();
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return 0;
    CGStrategyGuideXML* guide = logic->PeekStrategyGuide();
    const std::u16string_view id = msg.GetCtrlID();
    // Unlike Esc, the close button does not check m_nResult.
    if (id == u"btn_close") {
        CloseGuide();
        return 1;
    }
    // Both page buttons are consumed even when no guide is loaded.
    if (id == u"btn_prev" || id == u"btn_next") {
        if (guide) {
            if (id == u"btn_prev")
                guide->PrevPage();
            else
                guide->NextPage();
            ShowChapter();
        }
        return 1;
    }
    // The guide's chapter is left as it was, so the position saved on close still names that
    // chapter and the next opening shows it rather than the contents.
    if (id == u"btn_back_toc") {
        ShowContents();
        return 1;
    }
    if (id == u"strlist_content" && msg.m_strUserCmdID.HasText()) {
        if (guide) {
            // The clicked chapter, at the page index the reader was on.
            CGSGPosition position = guide->GetPosition();
            // Only the chapter is replaced: a reader on page 2 of chapter 0 who picks chapter 3
            // gets position chapter 3, page 2.
            position.m_nChapter = msg.m_nFlags;
            guide->SetPosition(position);
            ShowChapter();
        }
        return 1;
    }
    return 0;
}
