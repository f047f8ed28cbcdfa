// The clickable controls of "wnd_gui_sample.wnd" and the pictures they are
// drawn from: a button with four looks, a check box, a three-position lever
// whose ends empty and fill the progress bar, a tab control with two sheets
// and their tabs, a progress bar over a picture and a slider (the --gui
// entry's handler moves the bar with it).

#include <cstdint>
#include <functional>
#include <string>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_lever.h"
#include "gui/gui_pictures.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "render/exp_geometry_r.h"
#include "render/img_font_r.h"
#include "render/text_layout.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kBarPath = u"wnd_gui_sample.wnd\\progress_sample";

// A rounded slab of one colour, lighter at the top, with a dark rim.
std::function<uint32_t(int, int)> Slab(int w, int h, int r, int g, int b)
{
    return [=](int x, int y) {
        if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
            return PackArgb(255, r / 3, g / 3, b / 3);
        const int lift = 40 - 80 * y / h;
        auto c = [&](int v) { return v + lift < 0 ? 0 : (v + lift > 255 ? 255 : v + lift); };
        return PackArgb(255, c(r), c(g), c(b));
    };
}

// The lever: a slot with a handle at one of three angles.
std::function<uint32_t(int, int)> LeverPicture(int position, bool over)
{
    return [=](int x, int y) {
        const int cx = 32, cy = 80;
        const int tipX = cx + (position - 1) * 22, tipY = 16;
        // Distance of the point from the handle's segment, in whole pixels.
        const float dx = static_cast<float>(tipX - cx), dy = static_cast<float>(tipY - cy);
        float t = ((static_cast<float>(x - cx)) * dx + (static_cast<float>(y - cy)) * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float px = static_cast<float>(cx) + t * dx - static_cast<float>(x);
        const float py = static_cast<float>(cy) + t * dy - static_cast<float>(y);
        if (px * px + py * py <= 25.0f)
            return over ? PackArgb(255, 250, 220, 120) : PackArgb(255, 210, 170, 60);
        if ((x - tipX) * (x - tipX) + (y - tipY) * (y - tipY) <= 81)
            return PackArgb(255, 200, 40, 40);
        if (y >= 76 && x >= 6 && x < 58)
            return PackArgb(255, 70, 70, 80);
        return PackArgb(0, 0, 0, 0);
    };
}

bool WriteControlPictures()
{
    const int kBtnW = 128, kBtnH = 32;
    bool ok = WritePicture(u"gui_btn_normal.png", kBtnW, kBtnH, Slab(kBtnW, kBtnH, 60, 110, 190)) &&
              WritePicture(u"gui_btn_over.png", kBtnW, kBtnH, Slab(kBtnW, kBtnH, 90, 160, 240)) &&
              WritePicture(u"gui_btn_press.png", kBtnW, kBtnH, Slab(kBtnW, kBtnH, 30, 60, 120)) &&
              WritePicture(u"gui_btn_disabled.png", kBtnW, kBtnH, Slab(kBtnW, kBtnH, 120, 120, 120)) &&
              WritePicture(u"gui_tab_selected.png", kBtnW, kBtnH, Slab(kBtnW, kBtnH, 245, 206, 39));
    ok = ok && WritePicture(u"gui_check_box.png", 32, 32, Slab(32, 32, 230, 230, 220)) &&
         WritePicture(u"gui_check_over.png", 32, 32, Slab(32, 32, 255, 250, 190)) &&
         WritePicture(u"gui_check_mark.png", 32, 32, [](int x, int y) {
             const bool down = x >= 6 && x < 14 && y - x >= 6 && y - x <= 12;
             const bool up = x >= 12 && y + x >= 30 && y + x <= 36;
             const bool tick = down || up;
             return tick ? PackArgb(255, 30, 140, 40) : PackArgb(0, 0, 0, 0);
         });
    for (int i = 0; i < 3 && ok; ++i) {
        const std::u16string digit(1, static_cast<char16_t>(u'0' + i));
        ok = WritePicture((u"gui_lever_" + digit + u".png").c_str(), 64, 96, LeverPicture(i, false)) &&
             WritePicture((u"gui_lever_o" + digit + u".png").c_str(), 64, 96, LeverPicture(i, true));
    }
    // The bar's picture: green to yellow to red.
    ok = ok && WritePicture(u"gui_bar.png", 256, 16, [](int x, int y) {
        const int edge = (y == 0 || y == 15) ? 60 : 0;
        const int r = x < 128 ? x * 2 : 255, g = x < 128 ? 220 : 220 - (x - 128) * 220 / 128;
        return PackArgb(255, r > edge ? r - edge : 0, g > edge ? g - edge : 0, 40);
    });
    ok = ok && WritePicture(u"gui_slider_track.png", 256, 16, Slab(256, 16, 50, 60, 80)) &&
         WritePicture(u"gui_slider_track_over.png", 256, 16, Slab(256, 16, 80, 100, 140)) &&
         WritePicture(u"gui_slider_thumb.png", 16, 32, Slab(16, 32, 240, 200, 90));
    return ok;
}

CRefPtr<CGUIRect3> Sheet(const char16_t* id, uint32_t argb)
{
    auto sheet = CRefPtr<CGUIRect3>::Adopt(new CGUIRect3());
    sheet->SetID(id);
    sheet->m_rcArea = CGRect{0, 34, 240, 124, 0};
    sheet->m_dwColor = argb;
    sheet->m_blFillRect = true;
    sheet->ModifyGUICtrlFlags(0, kGUICtrl_Group);
    return sheet;
}

} // namespace

bool AddSampleControls(CGUIWnd3* wnd)
{
    if (!MakeFolder(u"Common\\data"))
        return false;
    bool ok = WriteControlPictures() && AddToTable(u"English\\strings.loc", {{u"gui_sample_button", u"Press me"},
                                                                             {u"gui_sample_check", u"Tick"},
                                                                             {u"gui_sample_tab_blue", u"Blue"},
                                                                             {u"gui_sample_tab_green", u"Green"}}) &&
              AddToTable(u"French\\strings.loc", {{u"gui_sample_tab_blue", u"Bleu"}, {u"gui_sample_tab_green", u"Vert"}});

    // The button: a click goes to the handler with its command; a rest and a
    // leave tell it too.
    auto button = KeyButton(u"btn_sample", u"gui_sample_button", {425, 405, 0}, 200, 44, kDialogButtonText, ok);
    button->m_strUserCmdID.Assign(u"sample_button");
    button->PeekOnMouseOverCmdMsgArray()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"button_rest", 0);
    button->m_nGUICtrlFlags |= kGUICtrl_WantTU;  // the rest is timed in the update
    ok = wnd->AddChild(button.Get()) && ok;

    // The check box: its state goes to the handler as the message's flags.
    auto box = SampleCheckBox(u"chkbox_sample", {110, 600, 0});
    box->m_strUserCmdID.Assign(u"sample_check");
    ok = box->EnableLabel(true) && SetKeyLabel(box->PeekLabel(), u"gui_sample_check", {-10, 36, 52, 56, 0}) && ok;
    ok = wnd->AddChild(box.Get()) && ok;

    // The lever: three positions; the first empties the bar, the last fills it.
    auto lever = CRefPtr<CGUILever3>::Adopt(new CGUILever3());
    lever->SetID(u"lever_sample");
    lever->m_vPos = {200, 575, 0};
    lever->m_rcActiveArea = CGRect{0, 0, 64, 96, 0};
    lever->m_nGUICtrlFlags |= kGUICtrl_SaveDataBlock;
    const char16_t* positions[] = {u"lever_0", u"lever_1", u"lever_2"};
    const char16_t* normals[] = {u"gui_lever_0.png", u"gui_lever_1.png", u"gui_lever_2.png"};
    const char16_t* overs[] = {u"gui_lever_o0.png", u"gui_lever_o1.png", u"gui_lever_o2.png"};
    for (int i = 0; i < 3; ++i) {
        auto state = CRefPtr<CGUILever3::CGUILeverState>::Adopt(new CGUILever3::CGUILeverState());
        AssignRef(state->m_pNormGeometry, PictureLook(normals[i], 0, 0, 64, 96).Get());
        AssignRef(state->m_pOverGeometry, PictureLook(overs[i], 0, 0, 64, 96).Get());
        state->m_pOnCmdMsgArray->AddMessage(u"", c_nGUIMsg3_Command, 1, positions[i], 0);
        if (i == 0)
            state->m_pOnCmdMsgArray->AddMessage(kBarPath, c_nGUIMsg3_Command, 12, nullptr, 0);  // "Reset"
        if (i == 2)
            state->m_pOnCmdMsgArray->AddMessage(kBarPath, c_nGUIMsg3_Command, 4, nullptr, 0);  // "DoFill"
        ok = lever->AddState(state.Get()) && ok;
    }
    ok = wnd->AddChild(lever.Get()) && ok;

    // The tab control: two labelled tabs over two sheets; a tab's click makes
    // its sheet active. The active sheet's tab takes no click (it is the
    // disabled one): its look is a bright selected tab, not the grey of a
    // button that cannot be used.
    auto tabs = CRefPtr<CGUITabControl3>::Adopt(new CGUITabControl3());
    tabs->SetID(u"tabctrl_sample");
    tabs->m_vPos = {425, 265, 0};
    tabs->m_strActiveSheetName.Assign(u"sheet_blue");
    tabs->m_nGUICtrlFlags |= kGUICtrl_SaveDataBlock;
    ok = tabs->AddChild(Sheet(u"sheet_blue", 0xFF3A6FB0u).Get()) && ok;
    ok = tabs->AddChild(Sheet(u"sheet_green", 0xFF3F9A52u).Get()) && ok;
    const struct {
        const char16_t* id;
        const char16_t* sheet;
        float x;
        const char16_t* label;
    } tabButtons[] = {{u"btn_tab_blue", u"sheet_blue", 0, u"gui_sample_tab_blue"},
                      {u"btn_tab_green", u"sheet_green", 120, u"gui_sample_tab_green"}};
    for (const auto& t : tabButtons) {
        auto tab = KeyButton(t.id, t.label, {t.x, 0, 0}, 110, 28, kDialogButtonText, ok);
        tab->m_strUserCmdID.Assign(t.sheet);
        tab->SetLook(3, PictureLook(u"gui_tab_selected.png", 0, 0, 110, 28).Get());
        tab->PeekOnCmdMsgArray()->AddMessage(u"tabctrl_sample", c_nGUIMsg3_Command, 3, t.sheet, 0);
        ok = tabs->AddChild(tab.Get()) && ok;
    }
    tabs->ShowActiveSheet();
    ok = wnd->AddChild(tabs.Get()) && ok;

    // The progress bar over its picture, and the slider that moves it.
    auto bar = SampleProgressBar(u"progress_sample", {545, 480, 0}, 120, 10);
    ok = wnd->AddChild(bar.Get()) && ok;

    auto slider = SampleSlider(u"range_sample", {545, 525, 0});
    ok = wnd->AddChild(slider.Get()) && ok;
    return ok;
}

} // namespace sampledata
