/*
 * Shows a progress bar while something loads. Run resets the redraw threshold, switches to the
 * data folder, opens the layout and puts "progress_bar" at zero. OnLoadProgress receives this
 * window as its context pointer, moves the bar, pumps messages and draws a frame whenever the
 * fraction reaches the next threshold.
 */
#include "game/windows/gui_wnd_loading.h"

#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kLoadingWndFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost;

void SetLoadingBar(CGUIControl3* wnd, float fraction) {
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"progress_bar"));
    if (auto* bar = dynamic_cast<CGUIProgressBar3*>(found.Get()))
        bar->SetPos(fraction);
}

} // namespace

void CGUIWndLoading::Run(CGUIManager3* manager) {
    m_fNextRedraw = 0.0f;
    IGameApp* logic = m_pApp;
    if (!manager || !logic)
        return;
    logic->SetDataFolder();
    if (!manager->OpenWindow(kLoadingWndFlags, this, kLayout) || !m_pControl)
        return;
    SetLoadingBar(m_pControl, 0.0f);
    m_pControl->m_nGUICtrlFlags |= kGUICtrl_Visible;
}

int32_t CGUIWndLoading::OnLoadProgress(float fraction, void* window) {
    auto* self = static_cast<CGUIWndLoading*>(window);
    if (!self || !self->m_pControl)
        return 0;
    SetLoadingBar(self->m_pControl, fraction);
    if (PumpMessages() < 0)
        return -1;
    // The threshold advances by one step per draw, not to the fraction. From 0.02 (threshold 0.05)
    // a jump to 0.30 draws and moves the threshold only to 0.10, so the following calls draw again
    // until it catches up.
    if (fraction >= self->m_fNextRedraw) {
        self->m_fNextRedraw += kRedrawStep;
        if (IGameApp* logic = self->m_pApp)
            logic->Draw();
    }
    return 0;
}
