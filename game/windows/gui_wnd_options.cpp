#include "game/windows/gui_wnd_options.h"

#include <bit>
#include <string_view>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/frame_loop.h"
#include "game/main_logic.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_wnd.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace QX20;

namespace {

constexpr int32_t kOptionsWndFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;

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

void StoreOptionsInt(CMainLogic* logic, const char16_t* key, int value) {
    if (CStrLocTable* settings = logic->GetSettings())
        settings->SetInt(key, value);
}

} // namespace

int CGUIWndOptions::Run(CGUIManager3* manager) {
    CMainLogic* logic = g_pMainLogic;
    if (!manager || !logic || !manager->OpenWindow(kOptionsWndFlags, this, kLayout))
        return 0;
    CRefPtr<CGUIControl3> wnd = CRefPtr<CGUIControl3>::Share(m_pControl);
    wnd->m_nGUICtrlFlags |= kGUICtrl_Visible;
    if (CGSndManager* sound = logic->PeekSoundManager()) {
        SetOptionsSlider(wnd.Get(), u"range_music", sound->GetGroupVolume(kMusicGroup));
        SetOptionsSlider(wnd.Get(), u"range_sound", sound->GetGroupVolume(kEffectsGroup));
    }
    if (CQXRenderer* renderer = logic->PeekRenderer()) {
        const CQXRInitParams settings = renderer->GetSettings();
        SetOptionsCheck(wnd.Get(), u"chkbox_fullscr", !settings.m_blWindowed);
        SetOptionsCheck(wnd.Get(), u"chkbox_widescr", settings.m_blWideScreenCorrection);
        SetOptionsCheck(wnd.Get(), u"chkbox_cursor", settings.m_blCustomMouseCursor);
    }
    ZoomIn();
    m_nResult = 0;
    return RunModalWindow(this);
}

void CGUIWndOptions::OnRestoreResources(CQXRenderer* renderer, EDXResourceType) {
    if (m_pControl && renderer)
        SetOptionsCheck(m_pControl, u"chkbox_fullscr", !renderer->IsWindowed());
}

void CGUIWndOptions::Answer(int result) {
    m_nResult = result;
    ZoomOut(true);
}

void CGUIWndOptions::SwitchMode(bool windowed) {
    CMainLogic* logic = g_pMainLogic;
    CQXRenderer* renderer = logic->PeekRenderer();
    if (!windowed) {
        if (renderer)
            renderer->SwitchToFullscreen();
        StoreOptionsInt(logic, u"WindowedScreenMode", 0);
    } else if (logic->CanRunWindowed()) {
        renderer->SwitchToWindowed();  // CanRunWindowed holds only with a renderer
        StoreOptionsInt(logic, u"WindowedScreenMode", 1);
    } else {
        // The renderer keeps running full screen: the box and the setting say so.
        if (m_pControl)
            SetOptionsCheck(m_pControl, u"chkbox_fullscr", true);
        logic->MessageBox(u"msgLowResError", u"MsgBoxCap_warning", CGUIWndMessageBox::kButtonsOk, kOptionsWndFlags);
        StoreOptionsInt(logic, u"WindowedScreenMode", 0);
    }
    logic->SaveSettings();
}

int CGUIWndOptions::ChangeVolume(const CGUIMsg3& msg) {
    CMainLogic* logic = g_pMainLogic;
    CGSndManager* sound = logic->PeekSoundManager();
    if (!sound)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    float volume = std::bit_cast<float>(msg.m_nFlags);
    if (!(volume > kSilentVolume))  // a NaN from a damaged message is silence too
        volume = 0.0f;
    CStrLocTable* settings = logic->GetSettings();
    if (id == u"range_music") {
        sound->SetGroupVolume(kMusicGroup, volume);
        if (settings)
            settings->SetFloat(u"SoundMusic", volume);
    } else if (id == u"range_sound") {
        sound->SetGroupVolume(kEffectsGroup, volume);
        if (settings)
            settings->SetFloat(u"SoundFX", volume);
        // The sample of the new level, once the drag ends: the interface
        // sound played as the application's own player does.
        if (msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp) {
            logic->PlayInterfaceSound(kSampleSound);
        }
    } else {
        return 0;
    }
    logic->SaveSettings();
    return 1;
}

int CGUIWndOptions::OnGUIMessage(const CGUIMsg3& msg) {
    CMainLogic* logic = g_pMainLogic;
    if (!logic)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (m_nResult == 0 && m_pControl && m_pControl->GetFadeKind() == nGUIFade_None)
            Answer(1);
        return 1;
    }
    if (msg.m_nMsgID == c_nGUIMsg3_CloseWnd) {
        m_nResult = 1;
        m_nModalLoop = 0;
        return 1;
    }
    if (msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePos || msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp)
        return ChangeVolume(msg);
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    if (m_nResult != 0)
        return 0;
    const std::u16string_view id = msg.GetCtrlID();
    const bool checked = msg.m_nFlags != 0;
    if (id == u"btn_ok") {
        Answer(1);
        return 1;
    }
    if (id == u"chkbox_fullscr") {
        SwitchMode(!checked);
        return 1;
    }
    if (id == u"chkbox_widescr") {
        StoreOptionsInt(logic, u"WideScreenCorrection", checked ? 1 : 0);
        if (CQXRenderer* renderer = logic->PeekRenderer())
            renderer->SetWideScreenCorrection(checked);
        logic->SaveSettings();
        return 1;
    }
    if (id == u"chkbox_cursor") {
        StoreOptionsInt(logic, u"CustomMouseCursor", checked ? 1 : 0);
        if (CQXRenderer* renderer = logic->PeekRenderer())
            renderer->SetCustomCursorMode(checked);
        logic->SaveSettings();
        return 1;
    }
    return CGUIWndHandler3::OnGUIMessage(msg);
}
