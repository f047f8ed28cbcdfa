/*
 * Shows save progress in a modal window that has no loop of its own. Run opens it showing "0%",
 * then the saver calls OnSaveProgress with the window as its context pointer. Each call relabels
 * the percent and takes waiting messages. Once the fraction reaches m_fNextRedraw, the call moves
 * that mark on by kRedrawStep and updates and draws one frame.
 */
#include "game/windows/gui_wnd_saving.h"

#include <cmath>
#include <string>

#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

constexpr int32_t kSavingWndFlags = kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_SystemTopmost;

void SetSavingPercent(CGUIManager3* manager, float fraction) {
    if (!manager)
        return;
    // Clamped first: a saver's stray fraction must not overflow the conversion.
    const float clamped = std::isnan(fraction) ? 0.0f : fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    const std::string digits = std::to_string(static_cast<int>(clamped * 100.0f));
    std::u16string text(digits.begin(), digits.end());
    text += u'%';
    CRefPtr<CGUIControl3> label =
        CRefPtr<CGUIControl3>::Adopt(manager->FindControl(CGUIWndSaving::kPercentPath, nullptr));
    if (label)
        label->SetText(text.c_str());
}

} // namespace

void CGUIWndSaving::Run(CGUIManager3* manager) {
    m_fNextRedraw = 0.0f;
    if (!manager)
        return;
    if (IGameApp* logic = m_pApp)
        logic->SetDataFolder();
    if (!manager->OpenWindow(kSavingWndFlags, this, kLayout) || !m_pControl)
        return;
    SetSavingPercent(manager, 0.0f);
    m_pControl->m_nGUICtrlFlags |= kGUICtrl_Visible;
}

int32_t CGUIWndSaving::OnSaveProgress(float fraction, void* window) {
    auto* self = static_cast<CGUIWndSaving*>(window);
    if (!self || !self->m_pControl)
        return 0;
    IGameApp* logic = self->m_pApp;
    CGUIManager3* manager = logic ? logic->PeekGUIManager() : nullptr;
    SetSavingPercent(manager, fraction);
    // A negative pump result stops the save before any drawing.
    if (PumpMessages() < 0)
        return -1;
    // One step per call: a jump from 0 to 0.5 draws once and moves the mark only to 0.05, so the
    // following calls each draw until the mark passes the fraction.
    if (fraction >= self->m_fNextRedraw) {
        self->m_fNextRedraw += kRedrawStep;
        if (manager)
            manager->Update(kAnimationStep);
        if (logic)
            logic->Draw();
    }
    return 0;
}
