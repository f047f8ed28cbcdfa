/*
 * Runs the modal options window. Run opens it, preloads the music and sound sliders and the
 * full-screen, wide-screen and cursor boxes from the application, zooms in and enters the nested
 * loop. OnGUIMessage sends slider moves to ChangeVolume, the check-box commands to the display
 * settings, and OK or Escape to Answer, which stores the result and zooms out. A close message
 * ends the loop at once with result 1. OnRestoreResources sets the full-screen box from the
 * renderer after a resource restore.
 */
#include "game/windows/gui_wnd_options.h"

#include <bit>
#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_wnd.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

constexpr int32_t kOptionsWndFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;

// Does nothing when the id is missing or is not a range control.
void SetOptionsSlider(CGUIControl3* wnd, const char16_t* id, float value) {
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(id));
    if (auto* slider = dynamic_cast<CGUIRangeCtrl3*>(found.Get()))
        slider->SetValue(value);
}

// The bit is set directly: the box's own setter would post its command and
// so switch the mode it only shows.
void SetOptionsCheck(CGUIControl3* wnd, const char16_t* id, bool checked) {
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(id));
    if (found)
        found->ModifyCtrlStateFlags(checked ? 0 : kGUIState_Checked, checked ? kGUIState_Checked : 0);
}

} // namespace

int CGUIWndOptions::Run(CGUIManager3* manager) {
    IGameApp* app = m_pApp;
    if (!manager || !app || !manager->OpenWindow(kOptionsWndFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIControl3> wnd = CRefPtr<CGUIControl3>::Share(m_pControl);
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    float music = 0.0f, effects = 0.0f;
    // When the application cannot report them, the sliders and boxes keep their layout values.
    if (app->GetSoundVolumes(&music, &effects)) {
        SetOptionsSlider(wnd.Get(), u"range_music", music);
        SetOptionsSlider(wnd.Get(), u"range_sound", effects);
    }
    bool windowed = false, wideScreen = false, customCursor = false;
    if (app->GetDisplayModes(&windowed, &wideScreen, &customCursor)) {
        // The box means full screen, the inverse of windowed.
        SetOptionsCheck(wnd.Get(), u"chkbox_fullscr", !windowed);
        SetOptionsCheck(wnd.Get(), u"chkbox_widescr", wideScreen);
        SetOptionsCheck(wnd.Get(), u"chkbox_cursor", customCursor);
    }
    ZoomIn();
    m_nResult = 0;
    return RunModalWindow(this);
}

// After a restore the renderer's mode can differ from what the box shows, so the box follows the
// renderer.
void CGUIWndOptions::OnRestoreResources(CQXRenderer* renderer, EDXResourceType) {
    if (m_pControl && renderer)
        SetOptionsCheck(m_pControl, u"chkbox_fullscr", !renderer->IsWindowed());
}

void CGUIWndOptions::Answer(int result) {
    m_nResult = result;
    ZoomOut(true);
}

void CGUIWndOptions::SwitchMode(bool windowed) {
    // A refused window leaves the renderer full screen: the box says so
    // before the refusal shows.
    if (windowed && !m_pApp->CanRunWindowed() && m_pControl)
        SetOptionsCheck(m_pControl, u"chkbox_fullscr", true);
    m_pApp->SwitchDisplayMode(windowed, kOptionsWndFlags);
}

int CGUIWndOptions::ChangeVolume(const CGUIMsg3& msg) {
    const std::u16string_view id = msg.GetCtrlID();
    if (id != u"range_music" && id != u"range_sound")
        return 0;
    // The slider's value arrives as the bit pattern of a float in m_nFlags; for example,
    // 0x3F000000 reads as 0.5.
    float volume = std::bit_cast<float>(msg.m_nFlags);
    // Anything at or below kSilentVolume becomes exactly 0.
    if (!(volume > kSilentVolume))  // a NaN from a damaged message is silence too
        volume = 0.0f;
    const bool music = id == u"range_music";
    // A refused volume answers 0 and plays no sample.
    if (!m_pApp->SetSoundVolume(music, volume))
        return 0;
    // The sample of the new level, once the drag ends: the interface sound
    // played as the application's own player does.
    if (!music && msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp)
        m_pApp->PlayInterfaceSound(kSampleSound);
    return 1;
}

int CGUIWndOptions::OnGUIMessage(const CGUIMsg3& msg) {
    IGameApp* app = m_pApp;
    if (!app)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Answers only while nothing has answered and no fade runs, so Escape during the zoom-in
        // or zoom-out is swallowed.
        if (m_nResult == 0 && m_pControl && m_pControl->GetFadeKind() == nGUIFade_None)
            Answer(1);
        return 1;
    }
    // A close ends the loop directly, without the zoom-out.
    if (msg.m_nMsgID == c_nGUIMsg3_CloseWnd) {
        m_nResult = 1;
        m_nModalLoop = 0;
        return 1;
    }
    if (msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePos || msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp)
        return ChangeVolume(msg);
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    // Once answered, further commands are ignored while the zoom-out runs.
    if (m_nResult != 0)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    // For a check box, a nonzero m_nFlags is its new checked state.
    const bool checked = msg.m_nFlags != 0;
    if (id == u"btn_ok") {
        Answer(1);
        return 1;
    }
    if (id == u"chkbox_fullscr") {
        // The box means full screen, so unchecked asks for a window.
        SwitchMode(!checked);
        return 1;
    }
    if (id == u"chkbox_widescr") {
        app->SetWideScreenCorrection(checked);
        return 1;
    }
    if (id == u"chkbox_cursor") {
        app->SetCustomCursor(checked);
        return 1;
    }
    return CGUIWndHandler3::OnGUIMessage(msg);
}
