#pragma once
// The hover-and-press behaviour of the controls a player presses: the push
// button, the check box, the lever and the slider. Every mouse operation runs
// the control's hit logic first; a hit goes to OnPointerHit, a miss (and a
// leave) to OnPointerMiss. By default a hit marks the hover and is consumed,
// and a miss clears the hover and sets Normal; each class adds what its press,
// release and move do, and keeps its own record and looks.

#include <cstdint>

#include "gui/gui_control.h"

namespace QX20 {

// The mouse operation a hook of the press controls answers.
enum EGUIPointer : int32_t {
    nGUIPointer_Press = 0,
    nGUIPointer_Release = 1,
    nGUIPointer_Move = 2,
    nGUIPointer_Leave = 3,  // misses only
};

class CGUIPressControl3 : public CGUIControl3 {
public:
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    // The control's leave (the tooltip), then OnPointerMiss of a leave.
    void OnMouseLeave(uint32_t keys) override;
    // A window that loses the focus drops every hover and press: a leave.
    void OnDeactivate() override;

protected:
    // A hit, with the result of the control's hit logic; answers the
    // operation's result.
    virtual int OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result);
    // A miss; a leave changes the look only while the control takes input.
    virtual void OnPointerMiss(EGUIPointer event);

    void ShowHover() { ModifyCtrlStateFlags(0, kGUIState_MouseOver); }
    void ShowNormal() { ModifyCtrlStateFlags(kGUIState_MouseOver, kGUIState_Normal); }

private:
    // The result of the control's hit logic for an operation handed on: a
    // hit to OnPointerHit, a miss to OnPointerMiss.
    int HandOn(EGUIPointer event, int result, float x, float y, uint32_t keys);
};

} // namespace QX20
