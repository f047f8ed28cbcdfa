#pragma once
// The handler of the --gui sample window: every message that reaches it goes
// to the log; when it is attached it fills the window's string list and
// multi-line list with texts of the string table, Enter in the edit field
// logs the typed text, and the slider moves the progress bar. A place picked
// with the Up and Down keys is told as a click's pick is: the list's command
// with the place's text, so the log holds every choice alike. The drawer
// stays up while the pointer is on it and falls a moment after it has left.

#include <cstdint>

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIControl3;
class CGUIWnd3;
struct CGUIMsg3;
} // namespace QX20

// The controls of "wnd_gui_sample.wnd" the handler fills, and the keys of
// their texts (numbered from 1 until a key is missing).
inline constexpr const char16_t* kGUISamplePlaces = u"strlist_places";
inline constexpr const char16_t* kGUISampleNotes = u"multistrlist_notes";
inline constexpr const char16_t* kGUISampleDrawer = u"hidepanel_info";
// How long the drawer stays up once the pointer has left it, in seconds.
inline constexpr float kGUISampleDrawerLinger = 0.8f;
inline constexpr const char16_t* kGUISamplePlaceKey = u"gui_sample_place_";
inline constexpr const char16_t* kGUISampleNoteKey = u"gui_sample_note_";

class CGUISampleHandler : public QX20::CGUIWndHandler3 {
public:
    // Attaches as a window handler does, then fills the lists.
    bool Attach(QX20::CGUIControl3* control) override;
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;
    int OnUpdate(float dt) override;

    // How many Enter messages came, and the text the field held at the last.
    int GetReturnCount() const { return m_nReturns; }
    const char16_t* GetLastEnteredText() const { return m_strEntered.c_str(); }

private:
    void FillLists();
    void HoldDrawer(QX20::CGUIWnd3* wnd, float dt);

    int m_nReturns = 0;
    // The place whose choice was told last (a click's command or the keys').
    int32_t m_nToldPlace = -1;
    // The drawer is held up for the pointer on it; the time since the pointer left it.
    bool m_blDrawerHeld = false;
    float m_fDrawerLeft = 0.0f;
    QX20::CGString m_strEntered;
};
