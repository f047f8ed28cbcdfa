#pragma once
// The message box every warning and question of the game goes through: a
// caption, a text and up to three buttons ("btn_ok", "btn_yes", "btn_no" by
// bits 0, 1 and 2 of the buttons argument), run modally until a button or
// Escape answers.

#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class CGUIWndMessageBox : public QX20::CGUIWndHandler3 {
public:
    static constexpr const char16_t* kLayout = u"wnd_msgbox.wnd";
    // Results: the pressed button, or Escape; 0 when nothing answered.
    static constexpr int kResultOk = 1;
    static constexpr int kResultYes = 2;
    static constexpr int kResultNo = 4;
    static constexpr int kResultEscape = 8;
    // The buttons argument: the game asks with OK alone or Yes and No.
    static constexpr int kButtonsOk = 1;
    static constexpr int kButtonsYesNo = 6;

    // Opens the layout with `wndFlags`, fills it and runs the nested frame
    // loop until an answer; the loop's result. 0 at once without a manager,
    // a text key or the layout (m_nResult stays as preset).
    int Run(int32_t wndFlags, QX20::CGUIManager3* manager, const char16_t* captionKey, const char16_t* textKey,
            int buttons, bool smallFont);
    // Fills the opened layout as Run shows it: the caption, the text in the
    // small or the big font, the buttons the bits ask for; false without a
    // window.
    bool Fill(const char16_t* captionKey, const char16_t* textKey, int buttons, bool smallFont);

    // Escape or a button's command sets the result once; the box then zooms
    // out and closes (m_blZoomOut) or ends the loop at once.
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;
    // Return on the box: OK when the box shows it, no answer is given yet and
    // the box has the keys (no window above it); whether it answered.
    bool PressReturn(QX20::CGUIManager3* manager);

    int m_nResult = 0;
    bool m_blZoomIn = true;
    bool m_blZoomOut = true;

private:
    void Answer(int result);
    int m_nButtons = 0;
};
