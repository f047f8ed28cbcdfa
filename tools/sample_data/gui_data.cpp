// The sample windows, written with the GUI's own writers; each window's id is
// its file name, as the manager finds open windows by it. "wnd_sample.wnd" is
// a centred dialog whose panel holds a nested group and an empty sound
// palette. "wnd_gui_sample.wnd" shows a control of every kind built so far:
// a rectangle, a static picture, a file image whose click fires a command
// sender, a sliding panel (holding a container) that rises like a drawer
// from the bottom edge on a hover, a click or the sender's command, and the
// text controls: labels, a name field, a list of places to pick and a list
// of notes, which the --gui handler fills from the "gui_sample_" texts of
// "strings.loc". "wnd_border.wnd" is the in-game border window: a dark plate
// in the bottom left corner that holds an animated hand, a rectangle
// of sparks, the inventory strip with its sparkles and the hidden-object
// list, each flagged for the interface state blocks.

#include <initializer_list>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_container.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
#include "gui/gui_register.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"
#include "effects/effect.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_inventory.h"
#include "hud/gui_ispy_list.h"
#include "hud/hud_register.h"
#include "render/renderer.h"
#include "render/img_font_r.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

bool WriteSampleWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_sample.wnd");
    wnd->m_nGUIWndFlags = kGUIWnd_ScreenCentered | kGUIWnd_ShadeOther | kGUIWnd_Topmost | kGUIWnd_ModalMode;
    wnd->EnableSoundPalette(true);
    auto panel = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    panel->SetID(u"panel");
    panel->m_vPos = {40.0f, 30.0f, -1.0f};
    panel->ModifyMsgEventFlags(0, kGUIMsgEvent_NeedMouseClick);
    auto group = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    group->SetID(u"group");
    group->CreateMsgQueue();
    const bool ok = panel->AddChild(group.Get()) && wnd->AddChild(panel.Get());
    return WriteWindowFile(wnd.Get(), u"wnd_sample.wnd") && ok;
}

// The text controls of the sample window, left of the hiding panel and under the banner.
bool AddTextControls(CGUIWnd3* wnd)
{
    bool ok = wnd->AddChild(KeyText(u"stext_name", u"gui_sample_name_prompt", {0, 0, 300, 24, 0}, {100, 300, 1},
                                    TextPlace::Left, kWindowTextColor).Get());
    ok = wnd->AddChild(ColourRect(u"rc_name", {94, 324, 406, 356, 0}, 0xFF0E1530u, true, 2.0f).Get()) && ok;
    auto field = CRefPtr<CGUIEditString3>::Adopt(new CGUIEditString3());
    field->SetID(u"edit_name");
    field->m_vPos = {100, 330, 1};
    field->m_rcTextArea = {0, 0, 300, 22, 0};
    field->m_strFontName.Assign(u"default");
    field->m_nMaxChars = 20;
    ok = wnd->AddChild(field.Get()) && ok;

    ok = wnd->AddChild(KeyText(u"stext_places", u"gui_sample_places_prompt", {0, 0, 300, 24, 0}, {100, 380, 1},
                               TextPlace::Left, kWindowTextColor).Get()) && ok;
    auto places = CRefPtr<CGUIStrList3>::Adopt(new CGUIStrList3());
    places->SetID(u"strlist_places");
    places->m_vPos = {100, 410, 1};
    places->m_rcListArea = {0, 0, 300, 150, 0};
    places->m_strFontName.Assign(u"default");
    places->m_nMaxStrCount = 5;
    places->m_nFlags = kStrList_ShowNumbers | kStrList_OnClickCmd;
    places->m_dwFontColor = kWindowTextColor;
    places->m_dwSelStringColor = 0xFFF5CE27u;
    places->m_dwMouseOverStringColor = 0xFF9FD3FFu;
    ok = wnd->AddChild(places.Get()) && ok;

    auto notes = CRefPtr<CGUIMultiStrList3>::Adopt(new CGUIMultiStrList3());
    notes->SetID(u"multistrlist_notes");
    notes->m_vPos = {720, 300, 1};
    notes->m_rcListArea = {0, 0, 200, 360, 0};
    notes->m_strFontName.Assign(u"Font_system");
    notes->m_nMaxStrCount = 4;
    notes->m_nStringMarginV = 10;
    notes->m_dwFontColor = kWindowTextColor;
    ok = wnd->AddChild(notes.Get()) && ok;

    auto hint = KeyText(u"stext_hint", u"gui_sample_hint", {0, 0, 220, 44, 0}, {700, 600, 1}, TextPlace::Left,
                        kWindowTextColor);
    hint->m_blDrawBack = true;
    hint->m_dwBackColor = 0xFF416C9Fu;
    hint->m_dwFontTextParams = kFontDrawStroke4;
    hint->m_dwTextBoxAlignParams = kTextBlockVCenter;
    return wnd->AddChild(hint.Get()) && ok;
}

bool WriteGUISampleTexts()
{
    return AddToTable(u"English\\strings.loc",
                      {{u"gui_sample_name_prompt", u"Your name (Enter logs it):"},
                       {u"gui_sample_places_prompt", u"Pick a place:"},
                       {u"gui_sample_place_1", u"Harbour"},
                       {u"gui_sample_place_2", u"Lighthouse"},
                       {u"gui_sample_place_3", u"Caf\u00e9 du Port"},
                       {u"gui_sample_place_4", u"T\u00fcr am H\u00fcgel"},
                       {u"gui_sample_note_1", u"Click the name field and type; Backspace takes the last letter back."},
                       {u"gui_sample_note_2", u"A click or the Up and Down keys pick a place."},
                       {u"gui_sample_note_3", u"Each note wraps to the width of its list."},
                       {u"gui_sample_hint", u"Labels wrap, stroke and fill their back."}});
}

bool WriteGUISampleWindow()
{
    constexpr const char16_t* kPanelPath = u"wnd_gui_sample.wnd\\hidepanel_info";
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_gui_sample.wnd");
    bool ok = true;

    // The backdrop and its frame, far behind the rest, with a margin on every
    // side: below it the drawer's handle waits at the screen's bottom edge.
    ok = wnd->AddChild(ColourRect(u"rc_back", {60, 60, 964, 700, 0}, 0xFF1C2A54u, true, 5.0f).Get()) && ok;
    ok = wnd->AddChild(ColourRect(u"rc_frame", {70, 70, 954, 690, 0}, 0xFFE6E3CFu, false, 4.0f).Get()) && ok;

    auto sign = CRefPtr<CGUIStatic3>::Adopt(new CGUIStatic3());
    sign->SetID(u"static_sign");
    sign->SetGeometry(PictureLook(u"sign.png", 0, 0, 256, 128).Get());
    sign->m_vPos = {120, 120, 1};
    ok = wnd->AddChild(sign.Get()) && ok;

    // A click on the picture tells the handler and has the sender slide the panel.
    auto image = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
    image->SetID(u"file_img_banner");
    image->m_rcImgRect = {-160, -60, 160, 60, 0};
    image->m_vPos = {680, 190, 1};
    image->SetImageFile(u"banner.png");
    image->PeekOnCmdMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"image_clicked", 0);
    image->PeekOnCmdMessages()->AddMessage(u"wnd_gui_sample.wnd\\cmd_panel", c_nGUIMsg3_Command, 19, nullptr, 0);
    ok = wnd->AddChild(image.Get()) && ok;

    // The image's command reaches the sender by its path, and a routing by
    // path refuses another inside it: the sender queues its messages and
    // sends them on at its next updates.
    auto sender = CRefPtr<CGUICmdSender3>::Adopt(new CGUICmdSender3());
    sender->SetID(u"cmd_panel");
    sender->CreateMsgQueue();
    sender->ModifyGUICtrlFlags(0, kGUICtrl_WantTU);
    sender->PeekOnMessages()->AddMessage(kPanelPath, c_nGUIMsg3_Command, 11, nullptr, 0);  // "Invert Show//Hide"
    sender->PeekOnMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"panel_toggled", 0);
    sender->PeekOffMessages()->AddMessage(kPanelPath, c_nGUIMsg3_Command, 6, nullptr, 0);  // "Hide"
    ok = wnd->AddChild(sender.Get()) && ok;

    // Hidden, only the drawer's handle shows at the bottom edge; shown, the
    // drawer still covers the place of the handle, so a cursor that raised it
    // stays over it and keeps it up.
    auto panel = CRefPtr<CGUIHidePanel3>::Adopt(new CGUIHidePanel3());
    panel->SetID(u"hidepanel_info");
    panel->m_vPosActive = {372, 588, 0};
    panel->m_vPosHide = {372, 718, 0};
    panel->m_fAlphaHide = 0.6f;
    panel->m_fShowDelay = 1.5f;
    panel->m_blFirstHide = true;
    // A click raises it too: a click that lowered it would drop it under the
    // cursor, whose next move raises it again.
    panel->m_nUIMask = kGUIHidePanel_LBtnActivate | kGUIHidePanel_MoveActivate;
    panel->PeekOnShowMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"panel_shown", 0);
    panel->PeekOnHideMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"panel_hidden", 0);
    auto box = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    box->SetID(u"container_info");
    auto boxBack = ColourRect(u"rc_info", {0, 0, 280, 180, 0}, 0xFF416C9Fu, true, 1.0f);
    boxBack->ModifyGUICtrlFlags(0, kGUICtrl_WantUI);
    auto boxMark = ColourRect(u"rc_mark", {20, 12, 260, 38, 0}, 0xFFF5CE27u, true, 0.0f);
    ok = box->AddChild(boxBack.Get()) && box->AddChild(boxMark.Get()) && panel->AddChild(box.Get()) && ok;
    ok = wnd->AddChild(panel.Get()) && ok;
    ok = AddSampleControls(wnd.Get()) && ok;
    ok = AddTextControls(wnd.Get()) && ok;

    // Beside the pictures it shows, in the folder the manager reads from.
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_gui_sample.wnd") && ok;
}

bool WriteBorderWindow()
{
    // Holds the drawables of what the controls show while they are written.
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_border.wnd");

    // A plate in the bottom left corner, left of the strip: what stands on it
    // belongs to the frame, not to the scene. It covers no more of the level
    // than that corner.
    auto band = ColourRect(u"rc_band", {0, 682, 152, 768, 0}, 0xE0141C2Cu, true, 2.0f);
    auto bandEdge = ColourRect(u"rc_band_edge", {0, 682, 152, 768, 0}, 0xFFB08A4Cu, false, 1.5f);

    // The hand sits on the plate, away from the scene and the cells.
    auto hand = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    hand->SetID(u"anim_hand");
    hand->m_vPos = {80, 726, 1};
    hand->m_nGUIMsgEventsMask = kGUIAnimEvent_EndOfCycle;
    hand->SetAnim(CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(holder.Get(), u"Common\\data\\hand.sat")).Get());

    CParticleSystem* sparks = nullptr;
    ReadRecordFile(u"Common\\data\\sparks.psf2", {.pRenderer = holder.Get()}, [&sparks](CGRecord& r) {
        sparks = ReadParticleSystem(r);
        return sparks != nullptr;
    });
    auto entry = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
    entry->m_vPos = {0.5f, 0.5f, 0.0f};
    entry->m_blImmortal = true;
    entry->m_pPS = sparks;
    auto rect = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
    rect->SetID(u"psrect_sparks");
    rect->m_rcArea.Set(824, 640, 1004, 748);
    rect->AddEntry(entry.Get());

    // The inventory strip along the bottom: a Default inventory of 64-pixel
    // cells with its own rectangle of sparks for the items the level unlocks.
    auto inventory = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
    inventory->SetID(u"inventory_border");
    inventory->m_rcArea.Set(160, 688, 760, 764);
    inventory->m_nItemW = inventory->m_nItemH = 64;
    inventory->m_nItemMargin = 4;
    inventory->m_blDrawInvBack = true;
    inventory->m_dwInvBackColor = 0x80302010u;
    inventory->m_strToolTipFontName.Assign(u"default");
    auto sparkle = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
    sparkle->m_pPS = sparks ? sparks->Clone() : nullptr;
    auto sparkles = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
    sparkles->SetID(u"psrect_sparkles");
    sparkles->m_blNeedInit = false;  // placed on the items by the level's unlock, not at once
    sparkles->AddEntry(sparkle.Get());
    inventory->SetPSRect(sparkles.Get());

    // The hidden-object list in the top right corner, two columns.
    auto ispy = CRefPtr<CGUIISpyList3>::Adopt(new CGUIISpyList3());
    ispy->SetID(u"ispylist_border");
    ispy->m_rcArea.Set(704, 16, 1008, 136);
    ispy->m_fTextWidth = 144;
    ispy->m_fTextMarginW = 16;

    bool ok = hand->PeekAnim() && sparks && sparkle->m_pPS;
    ok = wnd->AddChild(band.Get()) && wnd->AddChild(bandEdge.Get()) && ok;
    for (CGUIControl3* control :
         std::initializer_list<CGUIControl3*>{hand.Get(), rect.Get(), inventory.Get(), ispy.Get()}) {
        control->ModifyGUICtrlFlags(0, kGUICtrl_SaveDataBlock);
        ok = wnd->AddChild(control) && ok;
    }
    ok = AddBorderMessageControls(wnd.Get()) && ok;
    // The skip and hint buttons in the bottom right corner, below every place a
    // level shows an object at, the hint recharging in under a minute.
    ok = AddBorderFillButtons(wnd.Get(), {904.0f, 736.0f}, 28.0f, 60.0f, 55.0f) && ok;
    ok = AddBorderGameControls(wnd.Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_border.wnd") && ok;
}

} // namespace

bool WriteGUIData()
{
    RegisterGUIControls();
    RegisterHUDControls();
    return WriteSampleWindow() && WriteGUISampleTexts() && WriteGUISampleWindow() && WriteBorderWindow();
}

} // namespace sampledata
