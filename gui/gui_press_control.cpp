// The hover-and-press behaviour the pressed controls share.

#include "gui/gui_press_control.h"

#include "core/ref_counter.h"

namespace QX20 {

// Each operation holds the control: a message it posts may close its window.

int CGUIPressControl3::OnLButtonDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    const int result = CGUIControl3::OnLButtonDown(x, y, keys);
    if (result & kGUIMouse_Hit)
        return OnPointerHit(nGUIPointer_Press, x, y, keys, result);
    OnPointerMiss(nGUIPointer_Press);
    return result;
}

int CGUIPressControl3::OnLButtonUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    const int result = CGUIControl3::OnLButtonUp(x, y, keys);
    if (result & kGUIMouse_Hit)
        return OnPointerHit(nGUIPointer_Release, x, y, keys, result);
    OnPointerMiss(nGUIPointer_Release);
    return result;
}

int CGUIPressControl3::OnMouseMove(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    const int result = CGUIControl3::OnMouseMove(x, y, keys);
    if (result & kGUIMouse_Hit)
        return OnPointerHit(nGUIPointer_Move, x, y, keys, result);
    OnPointerMiss(nGUIPointer_Move);
    return result;
}

void CGUIPressControl3::OnMouseLeave(uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    CGUIControl3::OnMouseLeave(keys);
    OnPointerMiss(nGUIPointer_Leave);
}

void CGUIPressControl3::OnDeactivate() { OnMouseLeave(0); }

int CGUIPressControl3::OnPointerHit(EGUIPointer, float, float, uint32_t, int result)
{
    ShowHover();
    return result | kGUIMouse_Consumed;
}

void CGUIPressControl3::OnPointerMiss(EGUIPointer event)
{
    if (event != nGUIPointer_Leave || (m_nGUICtrlFlags & kGUICtrl_WantUI))
        ShowNormal();
}

} // namespace QX20
