// The HUD's message controls of the sample border window "wnd_border.wnd", as
// the in-game border shows them. A target list at the top left sized to its
// lines, the black message bar above the inventory strip over its full-width
// fill, a balloon container on the right holding a label and a button, and a
// tooltip balloon on that button. Open it with --gui wnd_border.wnd.

#include <cstdint>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "hud/gui_balon_container.h"
#include "hud/gui_balon_msg.h"
#include "hud/gui_black_bar.h"
#include "hud/gui_target_list.h"
#include "render/img_font_r.h"
#include "render/text_layout.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kBorderTiles = u"balloon_tiles.png";

CRefPtr<CGUITargetList3> BorderTargetList()
{
    auto list = CRefPtr<CGUITargetList3>::Adopt(new CGUITargetList3());
    list->SetID(u"targetlist_hunt");
    // The list keeps its rectangle's middle as its lines come and go, so the
    // rectangle is as wide and as tall as the lines may ever be: its lines
    // then always start at the screen's left edge plus the position, and the
    // list never grows past the screen's top. One width: every line wraps
    // the same in each language, and none moves sideways as targets change.
    list->m_vPos = {20, 16, 0};
    list->SetArea({0, 0, 300, 120, 0});
    list->m_blFixedRect = false;
    list->m_fMinWidth = 300;
    list->m_fMaxWidth = 300;
    list->m_nMaxStringCount = 6;  // 120 at the font's 20 a line
    list->m_strFontName.Assign(u"default");
    list->m_dwFontColor = 0xFFF5CE27u;
    list->m_dwFontTextParams = 0x100;  // "<draw_shadow>"
    list->m_nSysCmdID = 0;
    list->m_strUserCmdID.Assign(u"targets_changed");
    return list;
}

// Shown as loaded, so the window shows what a message looks like.
CRefPtr<CGUIBlackBar3> BorderBlackBar()
{
    auto bar = CRefPtr<CGUIBlackBar3>::Adopt(new CGUIBlackBar3());
    bar->SetID(u"blackbar_");
    bar->m_strFontName.Assign(u"default");
    bar->m_strTextID.Assign(u"border_bar_welcome");
    bar->m_nAnchor = CGUIBlackBar3::nAnchor_Bottom;
    // Down to the frame's plate and the inventory strip, which stay in view
    // under a message.
    bar->m_rcViewport = {0, 0, 1024, 682, 0};
    bar->m_blDrawBack = true;
    bar->m_dwBackColor = 0xC0303850u;
    bar->m_dwFontColor = 0xFFE6E3CFu;
    bar->m_dwTextBoxAlignParams = kTextBlockHCenter;
    bar->m_dwFontTextParams = kFontHCenter;
    bar->Refresh();
    return bar;
}

CRefPtr<CGUIBalonContainer3> BorderHintBox(bool& ok)
{
    auto box = CRefPtr<CGUIBalonContainer3>::Adopt(new CGUIBalonContainer3());
    box->SetID(u"blcont_hint");
    // Shown when the player asks for a hint: hidden at the start, so that it
    // does not cover the level the border window hosts.
    box->m_nGUICtrlFlags &= ~kGUICtrl_Visible;
    box->m_vPos = {780, 300, 0};
    box->m_blFullScreenRect = false;
    box->m_strTexName.Assign(kBorderTiles);
    box->m_fMinWidth = 200;
    box->m_fMinHeight = 90;
    box->m_fBorderMarginH = 8;
    box->m_fBorderMarginV = 6;
    box->m_dwBackColor = 0xFFF4EEDCu;
    box->m_dwBorderColor = 0xFFF4EEDCu;
    box->m_nAppendixType = nBalloonAppendix_LeftBottom;
    box->m_fAppendixPos = 0.7f;
    box->m_pOnCmdMsgArray->AddMessage(u"", c_nGUIMsg3_Command, 1, u"hint_clicked", 0);

    auto label = KeyText(u"stext_hint", u"border_hint_text", {-100, -45, 100, -5, 0}, {0, 0, 0}, TextPlace::Centred,
                         0xFF2A2A40u);
    ok = box->AddChild(label.Get()) && ok;

    auto button = KeyButton(u"btn_hint_ok", u"border_hint_ok", {-60, 5, 0}, 120, 36, kShellButtonText, ok);
    button->m_strUserCmdID.Assign(u"hint_ok");

    // The button's tooltip: a balloon of its own under the pointer after a rest.
    CEditParamValue on;
    on.SetBool(true);
    ok = button->SetParamValue(u"m_blSysToolTipEnable", on) && ok;
    if (auto* tip = dynamic_cast<CGUIBalonMsg3*>(button->PeekToolTipBalloon())) {
        tip->m_blFullScreenRect = false;
        tip->m_strFontName.Assign(u"default");
        tip->m_strLocID.Assign(u"border_hint_tip");
        tip->m_strTexName.Assign(kBorderTiles);
        tip->m_fTextWidth = 180;
        tip->m_dwFontColor = 0xFF2A2A40u;
        tip->m_dwBackColor = 0xFFFFF2A0u;
        tip->m_dwBorderColor = 0xFFFFF2A0u;
        tip->m_fBorderMarginH = 6;
        tip->m_fBorderMarginV = 4;
        tip->m_nAppendixType = nBalloonAppendix_TopLeft;
        tip->m_fAppendixPos = 0.2f;
    } else {
        ok = false;
    }
    button->m_fSysToolTipDelay = 0.5f;
    button->m_nGUICtrlFlags |= kGUICtrl_WantTU;  // the tooltip's delay runs in the update
    ok = box->AddChild(button.Get()) && ok;
    box->Refresh();
    return box;
}

} // namespace

bool AddBorderMessageControls(CGUIWnd3* wnd)
{
    if (!MakeFolder(u"Common\\data"))
        return false;
    bool ok = AddToTable(u"English\\strings.loc", {{u"border_bar_welcome", u"Find every object on the list"},
                                                  {u"border_hint_text", u"Stuck? Ask for a hint."},
                                                  {u"border_hint_ok", u"Show me"},
                                                  {u"border_hint_tip", u"Points at the next object to find"}}) &&
              AddToTable(u"French\\strings.loc", {{u"border_bar_welcome", u"Trouvez chaque objet de la liste"},
                                                  {u"border_hint_text", u"Bloqu\u00e9 ? Demandez un indice."},
                                                  {u"border_hint_ok", u"Montrer"},
                                                  {u"border_hint_tip", u"Montre le prochain objet \u00e0 trouver"}});
    ok = wnd->AddChild(BorderTargetList().Get()) && ok;
    ok = wnd->AddChild(BorderBlackBar().Get()) && ok;
    ok = wnd->AddChild(BorderHintBox(ok).Get()) && ok;
    return ok;
}

} // namespace sampledata
