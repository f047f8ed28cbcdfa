// The --gui sample window's handler: the log of its messages, the lists it
// fills, the name typed into its edit field and the bar its slider moves.

#include "devhosts/gui_sample_handler.h"

#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "devhosts/gui_sample_controls.h"
#include "devhosts/gui_sample_hud.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

// The system command a list's click posts its row's text with ("UserCommand").
constexpr int32_t kUserCommand = 1;

// The texts of key1, key2, ... as far as the string table has them.
template <class Add>
void ForEachNumberedText(const CGUIControl3& control, const char16_t* keyPrefix, Add add)
{
    for (int i = 1;; ++i) {
        CGString key(keyPrefix);
        key.AppendInt(i);
        const char16_t* text = control.GetLocString(key.c_str());
        // A missing key comes back as itself.
        if (!text || key.Equals(text) || !add(text))
            return;
    }
}

} // namespace

bool CGUISampleHandler::Attach(CGUIControl3* control)
{
    if (!CGUIWndHandler3::Attach(control))
        return false;
    FillLists();
    StartSampleMap(control);
    // The keys move the list's selection without a message: the update watches it.
    control->SetHandlerMask(control->GetHandlerMask() | kGUIHandler_Update);
    return true;
}

void CGUISampleHandler::FillLists()
{
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    CRefPtr<CGUIControl3> places = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kGUISamplePlaces));
    if (auto* list = dynamic_cast<CGUIStrList3*>(places.Get())) {
        list->RemoveAllStrings();
        ForEachNumberedText(*list, kGUISamplePlaceKey, [&](const char16_t* t) { return list->AddString(t); });
        // The selection a filled list starts with was chosen by nobody.
        m_nToldPlace = list->GetCurSel();
    }
    CRefPtr<CGUIControl3> notes = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kGUISampleNotes));
    if (auto* list = dynamic_cast<CGUIMultiStrList3*>(notes.Get())) {
        list->RemoveAllStrings();
        ForEachNumberedText(*list, kGUISampleNoteKey, [&](const char16_t* t) { return list->AddString(t); });
    }
}

void CGUISampleHandler::HoldDrawer(CGUIWnd3* wnd, float dt)
{
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kGUISampleDrawer));
    auto* drawer = dynamic_cast<CGUIHidePanel3*>(found.Get());
    if (!drawer)
        return;
    // The panel falls by its own timer even under a still pointer: fixed, it
    // stays up while the pointer rests on it.
    const bool over = wnd->PeekHotChild() == drawer;
    const bool up = drawer->GetState() == nGUIHP_Showing || drawer->GetState() == nGUIHP_Shown;
    if (over) {
        m_fDrawerLeft = 0.0f;
        if (up && !m_blDrawerHeld) {
            m_blDrawerHeld = true;
            drawer->m_blFixed = true;
        }
        return;
    }
    if (!m_blDrawerHeld)
        return;
    m_fDrawerLeft += dt;
    if (m_fDrawerLeft < kGUISampleDrawerLinger)
        return;
    m_blDrawerHeld = false;
    m_fDrawerLeft = 0.0f;
    drawer->m_blFixed = false;
    drawer->StartSlide(false);
}

int CGUISampleHandler::OnUpdate(float dt)
{
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (wnd)
        HoldDrawer(wnd.Get(), dt);
    CRefPtr<CGUIControl3> places =
        wnd ? CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(kGUISamplePlaces)) : CRefPtr<CGUIControl3>();
    auto* list = dynamic_cast<CGUIStrList3*>(places.Get());
    if (!list || list->GetCurSel() == m_nToldPlace)
        return 0;
    m_nToldPlace = list->GetCurSel();
    // A click's command already told its row; what is left was picked with the keys.
    if (const char16_t* text = list->GetCurSelString())
        list->PostMessage(kGUISamplePlaces, c_nGUIMsg3_Command, kUserCommand, text, m_nToldPlace);
    return 0;
}

int CGUISampleHandler::OnGUIMessage(const CGUIMsg3& msg)
{
    WriteLogLine(nullptr, u"GUI message %d, command %d, control <%s>, user command <%s>, flags %d", msg.m_nMsgID,
                 msg.m_nSysCmdID, msg.m_strCtrlID.c_str(), msg.m_strUserCmdID.c_str(), msg.m_nFlags);
    if (msg.m_nMsgID == c_nGUIMsg3_Command && msg.m_strCtrlID.Equals(kGUISamplePlaces))
        m_nToldPlace = msg.m_nFlags;
    MoveSampleBar(m_pControl, msg);
    DriveSampleMap(m_pControl, msg);
    if (msg.m_nMsgID != c_nGUIMsg3_KeyReturn)
        return 0;
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    CRefPtr<CGUIControl3> field =
        wnd ? CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(msg.m_strCtrlID.c_str())) : CRefPtr<CGUIControl3>();
    const char16_t* text = field ? field->GetText() : nullptr;
    ++m_nReturns;
    m_strEntered.Assign(text ? text : u"");
    WriteLogLine(nullptr, u"Entered text <%s>", m_strEntered.c_str());
    return 0;
}
