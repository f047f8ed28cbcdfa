// The hover-and-press behaviour the pressed controls share.

#include "gui/gui_press_control.h"

#include "core/ref_counter.h"

namespace QX20 {

// Each operation holds the control: a message it posts may close its window.

int CGUIPressControl3::OnLButtonDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    // The control's own hit logic runs first, and its result decides which hook gets the
    // operation.
    return HandOn(nGUIPointer_Press, CGUIControl3::OnLButtonDown(x, y, keys), x, y, keys);
}

int CGUIPressControl3::OnLButtonUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    return HandOn(nGUIPointer_Release, CGUIControl3::OnLButtonUp(x, y, keys), x, y, keys);
}

int CGUIPressControl3::OnMouseMove(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    return HandOn(nGUIPointer_Move, CGUIControl3::OnMouseMove(x, y, keys), x, y, keys);
}

void CGUIPressControl3::OnMouseLeave(uint32_t keys)
{
    CRefPtr<CGUIPressControl3> self = CRefPtr<CGUIPressControl3>::Share(this);
    CGUIControl3::OnMouseLeave(keys);
    // The base's leave runs before the hook, which then sees an nGUIPointer_Leave miss.
    OnPointerMiss(nGUIPointer_Leave);
}

void CGUIPressControl3::OnDeactivate() { OnMouseLeave(0); }

int CGUIPressControl3::HandOn(EGUIPointer event, int result, float x, float y, uint32_t keys)
{
    // A hit passes on the result so the hook can add flags to it; a miss returns the result
    // unchanged.
    if (result & kGUIMouse_Hit)
        return OnPointerHit(event, x, y, keys, result);
    OnPointerMiss(event);
    return result;
}

int CGUIPressControl3::OnPointerHit(EGUIPointer, float, float, uint32_t, int result)
{
    ShowHover();
    // The hit is marked as consumed so that no control behind it answers the same operation.
    return result | kGUIMouse_Consumed;
}

void CGUIPressControl3::OnPointerMiss(EGUIPointer event)
{
    // A press, release or move that misses always resets the look. A leave does so only while
    // kGUICtrl_WantUI is set, so a control that takes no input keeps its state when the pointer
    // leaves.
    if (event != nGUIPointer_Leave || (m_nGUICtrlFlags & kGUICtrl_WantUI))
        ShowNormal();
}

} // namespace QX20
