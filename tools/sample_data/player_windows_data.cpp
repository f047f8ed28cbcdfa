// The player windows of the main menu: the player list, the name entry, the
// language list, the difficulty choice and the about box, each a centred
// panel with its controls, and the texts of every message they show in both
// languages. The buttons reuse the GUI sample's button pictures.

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"
#include "render/img_font_r.h"
#include "render/text_layout.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

// The buttons share one size, and windows place them by it: in the 560-wide players window,
// buttons at x 44, 216 and 388 end at 172, 344 and 516, leaving equal gaps of 44 between them and
// at both edges.
constexpr float kPlayersBtnW = 128.0f;
constexpr float kPlayersBtnH = 32.0f;
// Depths within the window: a window that shades the others has the shade
// just one unit behind it, so its whole content stays within that unit.
constexpr float kPlayersBackZ = 0.9f;
// Labels and lists sit at 0.5. The back sits at 0.9, the frame at 0.8 and the name field's rect at
// 0.7, so every depth stays between 0.5 and 0.9, inside the one unit the shade allows.
constexpr float kPlayersFrontZ = 0.5f;

// A button whose click reaches the window's handler with its id.
bool AddPlayersButton(CGUIWnd3* wnd, const char16_t* id, const char16_t* key, float x, float y)
{
    // KeyButton reports through ok. Because of the short-circuit, the button is added only when it
    // was built, and a failure in either step makes the caller's chain stop.
    bool ok = true;
    auto b = KeyButton(id, key, {x, y, 0}, kPlayersBtnW, kPlayersBtnH, ButtonTextColors{}, ok, kWindowTextColor);
    return ok && wnd->AddChild(b.Get());
}

bool AddPlayersLabel(CGUIWnd3* wnd, const char16_t* id, const char16_t* key, CGRect area, float x, float y)
{
    // The text is laid out top-centred within area, and the area is moved to (x, y). For example,
    // a panel title uses 0..w by 0..30 at (0, 20), so it spans the panel's full width.
    return wnd->AddChild(KeyText(id, key, area, {x, y, kPlayersFrontZ}, TextPlace::TopCentred, kWindowTextColor).Get());
}

// The window of the given size: its id is its file name, its back a framed
// panel; posted commands wait in its queue for the next update.
CRefPtr<CGUIWnd3> PlayersPanel(const char16_t* file, float w, float h, const char16_t* titleKey)
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    // The id must equal the file name: the mode window's check boxes address their partners by
    // paths that start with "wnd_mode.wnd\\".
    wnd->SetID(file);
    wnd->CreateMsgQueue();
    // Opaque: the menu's labels must not show through.
    auto back = ColourRect(u"rc_back", {0, 0, w, h, 0}, 0xFF1C2A54u, true, kPlayersBackZ);
    back->ModifyGUICtrlFlags(0, kGUICtrl_WantUI);
    // The frame is inset 6 on every side, for example 6..554 by 6..354 in the 560 x 360 players
    // panel. It is unfilled and sits 0.1 nearer than the opaque back, so the back does not hide
    // it.
    auto frame = ColourRect(u"rc_frame", {6, 6, w - 6, h - 6, 0}, kWindowTextColor, false, kPlayersBackZ - 0.1f);
    // If any child fails to attach, an empty pointer is returned. Every caller tests for it before
    // adding controls.
    if (!wnd->AddChild(back.Get()) || !wnd->AddChild(frame.Get()) ||
        !AddPlayersLabel(wnd.Get(), u"stext_title", titleKey, {0, 0, w, 30, 0}, 0, 20))
        return {};
    return wnd;
}

bool WritePlayersWindowFile(CGUIWnd3* wnd, const char16_t* file)
{
    // The path is relative to the current folder; WritePlayerWindowsData creates Common\data
    // before any window is written.
    std::u16string path = u"Common\\data\\";
    path += file;
    return WriteWindowFile(wnd, path.c_str());
}

// The list's top left corner is at (x, y) and its area is w x h from there. maxCount caps how many
// strings it holds. The strings are centred across the width and use the "default" font.
CRefPtr<CGUIStrList3> PlayersStrList(const char16_t* id, int32_t maxCount, float x, float y, float w, float h)
{
    auto list = CRefPtr<CGUIStrList3>::Adopt(new CGUIStrList3());
    list->SetID(id);
    list->m_vPos = {x, y, kPlayersFrontZ};
    list->m_rcListArea = {0, 0, w, h, 0};
    list->m_strFontName.Assign(u"default");
    list->m_nMaxStrCount = maxCount;
    list->m_nFlags = kStrList_HCenter;
    list->m_dwFontColor = kWindowTextColor;
    // A selected string is drawn in yellow and one under the mouse in light blue; other strings
    // use the window's text colour.
    list->m_dwSelStringColor = 0xFFF5CE27u;
    list->m_dwMouseOverStringColor = 0xFF9FD3FFu;
    return list;
}

// The list spans 40..520 by 70..270. The buttons at y 300 with height 32 end at 332, inside the
// 360-high panel and its 6-unit frame.
bool WritePlayersWindow()
{
    // Wide enough for two players of the longest name told apart by when
    // each last played.
    CRefPtr<CGUIWnd3> wnd = PlayersPanel(u"wnd_players.wnd", 560, 360, u"guiplayers_title");
    // A small maximum, so a full list is met early.
    return wnd && wnd->AddChild(PlayersStrList(u"strlist_players", 5, 40, 70, 480, 200).Get()) &&
           AddPlayersButton(wnd.Get(), u"btn_new", u"guiplayers_btn_new", 44, 300) &&
           AddPlayersButton(wnd.Get(), u"btn_del", u"guiplayers_btn_del", 216, 300) &&
           AddPlayersButton(wnd.Get(), u"btn_ok", u"gui_btn_ok", 388, 300) &&
           WritePlayersWindowFile(wnd.Get(), u"wnd_players.wnd");
}

bool WriteEnterNameWindow()
{
    // An empty panel means a child failed; the window is not written.
    CRefPtr<CGUIWnd3> wnd = PlayersPanel(u"wnd_entername.wnd", 420, 200, u"guiname_title");
    if (!wnd)
        return false;
    // This dark rect frames the text field. The field's area is 60..360 by 80..102, and the rect,
    // at 54..366 by 74..106, overhangs it by 6 on the left, right and top and by 4 below. At depth
    // 0.7 it sits in front of the frame and behind the text.
    auto rc = ColourRect(u"rc_name", {54, 74, 366, 106, 0}, 0xFF0E1530u, true, kPlayersBackZ - 0.2f);
    auto field = CRefPtr<CGUIEditString3>::Adopt(new CGUIEditString3());
    field->SetID(u"edit_name");
    field->m_vPos = {60, 80, kPlayersFrontZ};
    field->m_rcTextArea = {0, 0, 300, 22, 0};
    field->m_strFontName.Assign(u"default");
    // Typing stops at 16 characters, which also bounds how wide a stored name can be.
    field->m_nMaxChars = 16;
    field->m_dwFontColor = kWindowTextColor;
    return wnd->AddChild(rc.Get()) && wnd->AddChild(field.Get()) &&
           AddPlayersButton(wnd.Get(), u"btn_yes", u"gui_btn_ok", 60, 140) &&
           AddPlayersButton(wnd.Get(), u"btn_no", u"gui_btn_cancel", 232, 140) &&
           WritePlayersWindowFile(wnd.Get(), u"wnd_entername.wnd");
}

bool WriteLanguageWindow()
{
    // The list, 280 wide at x 40, and the OK button, 128 wide at x 116, each leave equal margins
    // in the 360-wide panel: 40 and 116 on each side.
    CRefPtr<CGUIWnd3> wnd = PlayersPanel(u"wnd_language.wnd", 360, 300, u"guilang_title");
    return wnd && wnd->AddChild(PlayersStrList(u"strlist_lang", 8, 40, 70, 280, 160).Get()) &&
           AddPlayersButton(wnd.Get(), u"btn_ok", u"gui_btn_ok", 116, 246) &&
           WritePlayersWindowFile(wnd.Get(), u"wnd_language.wnd");
}

// Checking one box of the group unchecks the other two; a checked box stays
// checked under a click, so one box is always checked.
bool AddModeBox(CGUIWnd3* wnd, const char16_t* id, const char16_t* key, float y, const char16_t* other1,
                const char16_t* other2)
{
    // The box sits at x 80 and the given y within the window.
    auto box = SampleCheckBox(id, {80, y, 0});
    box->m_blEnableUncheckByUI = false;
    for (const char16_t* other : {other1, other2}) {
        // Each box gets one message per partner, addressed by window id and box id. Passing the
        // same two partners in a different order yields the same pair of messages.
        std::u16string path = u"wnd_mode.wnd\\";
        path += other;
        box->PeekOnCheckMsgArray()->AddMessage(path.c_str(), c_nGUIMsg3_Command, 20, nullptr, 0);  // "Off"
    }
    // The label is placed 44..280 across and 32 high, relative to the box, with its text centred.
    // If enabling or filling the label fails, the box is not added.
    return box->EnableLabel(true) && SetKeyLabel(box->PeekLabel(), key, {44, 0, 280, 32, 0}, TextPlace::Centred, kWindowTextColor) &&
           wnd->AddChild(box.Get());
}

bool WriteModeWindow()
{
    // The boxes sit 50 apart at y 80, 130 and 180, and each names the other two, so every pair is
    // linked both ways. The buttons at x 50 and 222 leave 50 on each side of the 400-wide panel.
    CRefPtr<CGUIWnd3> wnd = PlayersPanel(u"wnd_mode.wnd", 400, 300, u"guimode_title");
    return wnd && AddModeBox(wnd.Get(), u"chkbox_casual", u"guimode_casual", 80, u"chkbox_advanced", u"chkbox_hard") &&
           AddModeBox(wnd.Get(), u"chkbox_advanced", u"guimode_advanced", 130, u"chkbox_casual", u"chkbox_hard") &&
           AddModeBox(wnd.Get(), u"chkbox_hard", u"guimode_hard", 180, u"chkbox_casual", u"chkbox_advanced") &&
           AddPlayersButton(wnd.Get(), u"btn_ok", u"gui_btn_ok", 50, 240) &&
           AddPlayersButton(wnd.Get(), u"btn_cancel", u"gui_btn_cancel", 222, 240) &&
           WritePlayersWindowFile(wnd.Get(), u"wnd_mode.wnd");
}

// The whole screen: the about box is shown over a faded screen.
bool WriteAboutWindow()
{
    // The panel is the full 1024 x 768 screen. The text area spans 100..924, and the back button
    // at x 448 is centred, since (1024 - 128) / 2 = 448.
    CRefPtr<CGUIWnd3> wnd = PlayersPanel(u"wnd_about.wnd", 1024, 768, u"guiabout_title");
    return wnd && AddPlayersLabel(wnd.Get(), u"stext_about", u"guiabout_text", {0, 0, 824, 400, 0}, 100, 200) &&
           AddPlayersButton(wnd.Get(), u"btn_back", u"guiabout_btn_back", 448, 660) &&
           WritePlayersWindowFile(wnd.Get(), u"wnd_about.wnd");
}

bool WritePlayerWindowTexts()
{
    // Both tables hold the same 24 keys in the same order, so a key added to one list needs its
    // counterpart in the other. The button keys gui_btn_ok and gui_btn_cancel are shared by
    // several windows.
    return AddToTable(u"English\\strings.loc",
                      {{u"guiplayers_title", u"Players"},
                       {u"guiplayers_btn_new", u"New"},
                       {u"guiplayers_btn_del", u"Delete"},
                       {u"gui_btn_ok", u"OK"},
                       {u"gui_btn_cancel", u"Cancel"},
                       {u"guiname_title", u"Your name:"},
                       {u"guilang_title", u"Language"},
                       {u"guimode_title", u"Difficulty"},
                       {u"guimode_casual", u"Casual"},
                       {u"guimode_advanced", u"Advanced"},
                       {u"guimode_hard", u"Hard"},
                       {u"guiabout_title", u"About Vesk Brimmel"},
                       {u"guiabout_text", u"A sample adventure built on our own engine. Every picture, sound and "
                                          u"level here is made by the sample-data builder."},
                       {u"guiabout_btn_back", u"Back"},
                       {u"MsgBoxCap_delete", u"Delete"},
                       {u"DelUserConfirmation", u"Delete the player"},
                       {u"guiname_msg_EmptyName", u"Please type a name."},
                       {u"guiname_msg_NonAlphanumChars", u"A name holds letters and digits only."},
                       {u"guiplayers_msg_DuplicatedName", u"A player of this name exists already."},
                       {u"UserNotCreated", u"The player could not be created."},
                       {u"CantDelUser", u"The player could not be deleted."},
                       {u"TooManyUsers", u"The list is full: delete a player first."},
                       {u"TooManyUsersNotShown", u"The list is full: some players' files are not shown "
                                                 u"(one may not read just now). Delete a player first."},
                       {u"CorruptUserFile", u"This player's file is damaged and cannot be read."}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"guiplayers_title", u"Joueurs"},
                       {u"guiplayers_btn_new", u"Nouveau"},
                       {u"guiplayers_btn_del", u"Supprimer"},
                       {u"gui_btn_ok", u"OK"},
                       {u"gui_btn_cancel", u"Annuler"},
                       {u"guiname_title", u"Votre nom :"},
                       {u"guilang_title", u"Langue"},
                       {u"guimode_title", u"Difficult\u00E9"},
                       {u"guimode_casual", u"D\u00E9tente"},
                       {u"guimode_advanced", u"Avanc\u00E9"},
                       {u"guimode_hard", u"Difficile"},
                       {u"guiabout_title", u"\u00C0 propos de Vesk Brimmel"},
                       {u"guiabout_text", u"Une aventure d'exemple b\u00E2tie sur notre propre moteur. Chaque image, "
                                          u"chaque son et chaque niveau est fait par le g\u00E9n\u00E9rateur de "
                                          u"donn\u00E9es."},
                       {u"guiabout_btn_back", u"Retour"},
                       {u"MsgBoxCap_delete", u"Supprimer"},
                       {u"DelUserConfirmation", u"Supprimer le joueur"},
                       {u"guiname_msg_EmptyName", u"Veuillez saisir un nom."},
                       {u"guiname_msg_NonAlphanumChars", u"Un nom ne contient que des lettres et des chiffres."},
                       {u"guiplayers_msg_DuplicatedName", u"Un joueur porte d\u00E9j\u00E0 ce nom."},
                       {u"UserNotCreated", u"Le joueur n'a pas pu \u00EAtre cr\u00E9\u00E9."},
                       {u"CantDelUser", u"Le joueur n'a pas pu \u00EAtre supprim\u00E9."},
                       {u"TooManyUsers", u"La liste est pleine : supprimez d'abord un joueur."},
                       {u"TooManyUsersNotShown", u"La liste est pleine : des joueurs n'y figurent pas (un "
                                                 u"fichier est peut-\u00EAtre illisible). Supprimez d'abord un "
                                                 u"joueur."},
                       {u"CorruptUserFile", u"Le fichier de ce joueur est endommag\u00E9 et illisible."}});
}

} // namespace

bool WritePlayerWindowsData()
{
    // The folder comes first, then the five windows, then the texts. The && chain stops at the
    // first failure, so files after it are not written.
    return MakeFolder(u"Common\\data") && WritePlayersWindow() && WriteEnterNameWindow() && WriteLanguageWindow() &&
           WriteModeWindow() && WriteAboutWindow() && WritePlayerWindowTexts();
}

} // namespace sampledata
