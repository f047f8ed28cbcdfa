#pragma once
// The handler of the --gui sample window: every message that reaches it goes
// to the log; when it is attached it fills the window's string list and
// multi-line list with texts of the string table, Enter in the edit field
// logs the typed text, and the slider moves the progress bar.

#include <cstdint>

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIControl3;
struct CGUIMsg3;
} // namespace QX20

// The controls of "wnd_gui_sample.wnd" the handler fills, and the keys of
// their texts (numbered from 1 until a key is missing).
inline constexpr const char16_t* kGUISamplePlaces = u"strlist_places";
inline constexpr const char16_t* kGUISampleNotes = u"multistrlist_notes";
inline constexpr const char16_t* kGUISamplePlaceKey = u"gui_sample_place_";
inline constexpr const char16_t* kGUISampleNoteKey = u"gui_sample_note_";

class CGUISampleHandler : public QX20::CGUIWndHandler3 {
public:
    // Attaches as a window handler does, then fills the lists.
    bool Attach(QX20::CGUIControl3* control) override;
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // How many Enter messages came, and the text the field held at the last.
    int GetReturnCount() const { return m_nReturns; }
    const char16_t* GetLastEnteredText() const { return m_strEntered.c_str(); }

private:
    void FillLists();

    int m_nReturns = 0;
    QX20::CGString m_strEntered;
};
