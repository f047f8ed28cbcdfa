// The sample windows of the HUD's own controls. "wnd_hud_sample.wnd" holds
// a level control running the small sample level as a background, the two
// recharging buttons "fillbtn_skip" and "fillbtn_hint" on a 2 x 2 quadrant
// picture (as the in-game border window holds them: a full button's click
// skips or hints in the hosted level), and a map of a few places whose
// locations answer a click (the --gui handler shows one and moves the camera
// along). "wnd_movie.wnd" plays the sample movie in "movie_2".

#include <cstdint>
#include <functional>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_container.h"
#include "gui/gui_pictures.h"
#include "gui/gui_register.h"
#include "gui/gui_wnd.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_level.h"
#include "hud/gui_map.h"
#include "hud/gui_movie.h"
#include "hud/hud_register.h"
#include "level/event_kinds.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

// Four round buttons in the quadrants: normal (top left), over (top right),
// pressed (bottom left), disabled (bottom right); a symbol in each.
std::function<uint32_t(int, int)> FillButtonQuadrants(bool skip)
{
    return [skip](int x, int y) {
        const int q = (y / 64) * 2 + x / 64;
        const int lx = x % 64 - 32;
        const int ly = y % 64 - 32;
        const int d2 = lx * lx + ly * ly;
        if (d2 > 30 * 30)
            return PackArgb(0, 0, 0, 0);
        if (d2 > 27 * 27)
            return PackArgb(255, 40, 30, 20);
        // A triangle pointing right for the skip, a dot over a bar for the hint.
        const bool symbol = skip ? (lx >= -10 && lx <= 12 && (ly < 0 ? -ly : ly) <= (12 - lx) / 2)
                                 : ((lx * lx + (ly + 12) * (ly + 12) <= 20) || (lx >= -3 && lx <= 3 && ly >= -4 && ly <= 14));
        if (symbol)
            return q == 3 ? PackArgb(255, 150, 150, 150) : PackArgb(255, 255, 245, 210);
        const uint32_t faces[4] = {skip ? PackArgb(255, 60, 120, 200) : PackArgb(255, 200, 140, 40),
                                   skip ? PackArgb(255, 90, 160, 240) : PackArgb(255, 240, 180, 70),
                                   skip ? PackArgb(255, 30, 70, 140) : PackArgb(255, 140, 90, 20),
                                   PackArgb(255, 90, 90, 90)};
        return faces[q];
    };
}

// Land and water with a road; the map's own space is 1024 x 768.
uint32_t HudMapShade(int x, int y)
{
    const int coast = 600 + (y * 3) % 40 - y / 8;
    if (x > coast)
        return PackArgb(255, 40, 90, 150);
    if ((x + 2 * y) % 160 < 6)
        return PackArgb(255, 150, 120, 80);
    return PackArgb(255, 90 + (x / 32 + y / 32) % 2 * 10, 140, 70);
}

uint32_t HudMarkerShade(int x, int y)
{
    const int lx = x - 16;
    const int ly = y - 16;
    const int d2 = lx * lx + ly * ly;
    if (d2 > 15 * 15)
        return PackArgb(0, 0, 0, 0);
    return d2 > 11 * 11 ? PackArgb(255, 60, 20, 10) : PackArgb(255, 230, 60, 40);
}

// A button on its quadrant picture whose click, once full, sends one command
// event (skip or hint) to the hosted level through an "LVM Events" channel.
CRefPtr<CGUIFillButton3> BorderFillButton(const char16_t* id, const char16_t* picture, CGVector2 centre,
                                          float halfSize, float fillTime, int32_t command)
{
    auto b = CRefPtr<CGUIFillButton3>::Adopt(new CGUIFillButton3());
    b->SetID(id);
    b->m_vPos = {centre.x, centre.y, -2.0f};
    b->m_rcButtonRect = {-halfSize, -halfSize, halfSize, halfSize, 0.0f};
    b->m_strTexFilename.Assign(picture);
    b->m_fDelayTime = fillTime;
    b->m_nFillMode = nGUIFill_BottomToTop;
    b->m_strUserCmdID.Assign(id);
    b->m_nGUICtrlFlags |= kGUICtrl_WantTU;
    auto chanel = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
    chanel->m_nMethod = nCDM_Send;
    chanel->m_nHdl = nCDH_ToSystem;
    auto event = CRefPtr<CGCmdEvent>::Adopt(new CGCmdEvent());
    event->m_nCmdID = command;
    chanel->AddEvent(event.Get());
    b->SetChanelData(chanel.Get());
    return b;
}

CRefPtr<CGUIMap3> HudSampleMap()
{
    auto map = CRefPtr<CGUIMap3>::Adopt(new CGUIMap3());
    map->SetID(u"map_world");
    map->m_vPos = {0.0f, 0.0f, -1.0f};
    map->m_rcInitViewport = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    map->m_rcMapDrawRect = {560.0f, 40.0f, 984.0f, 358.0f, 0.0f};
    auto land = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
    land->SetID(u"image_land");
    land->m_rcImgRect = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    land->SetImageFile(u"hud_map_land.png");
    map->PeekBack()->AddChild(land.Get());
    struct Place {
        const char16_t* id;
        float x;
        float y;
    };
    const Place places[] = {{u"loc_mill", 180, 200}, {u"loc_square", 420, 420}, {u"loc_harbour", 560, 640}};
    for (const Place& p : places) {
        auto marker = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
        marker->SetID(p.id);
        marker->m_vPos = {p.x, p.y, 0.0f};
        marker->m_rcImgRect = {-48.0f, -48.0f, 48.0f, 48.0f, 0.0f};
        marker->SetImageFile(u"hud_map_marker.png");
        marker->PeekOnCmdMessages()->AddMessage(u"", c_nGUIMsg3_Command, 0, p.id, 0);
        map->PeekLocations()->AddChild(marker.Get());
    }
    map->Reset();
    return map;
}

bool WriteHudSampleWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_hud_sample.wnd");
    auto level = CRefPtr<CGUILevel3>::Adopt(new CGUILevel3());
    level->SetID(u"level_back");
    // The level's whole screen, shown at 0.5 in the top-left corner.
    level->m_rcArea = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    level->m_vPos = {40.0f, 40.0f, 1.0f};
    level->m_vScale = {0.5f, 0.5f, 1.0f};
    level->m_strFileName.Assign(u"sample_level.dat");
    level->m_fForcedTime = 1.0f;
    level->m_blNeedMouseInput = true;
    level->m_nGUICtrlFlags |= kGUICtrl_WantUI;
    bool ok = wnd->AddChild(level.Get());
    auto frame = ColourRect(u"rect_map_frame", {556.0f, 36.0f, 988.0f, 362.0f, 0.0f}, PackArgb(255, 200, 180, 120),
                            false, 0.0f);
    ok = ok && wnd->AddChild(frame.Get()) && wnd->AddChild(HudSampleMap().Get());
    ok = ok && AddBorderFillButtons(wnd.Get(), {900.0f, 690.0f}, 32.0f, 8.0f, 5.0f);
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_hud_sample.wnd") && ok;
}

bool WriteMovieWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_movie.wnd");
    auto movie = CRefPtr<CGUIMovie3>::Adopt(new CGUIMovie3());
    movie->SetID(u"movie_2");
    movie->m_strFilename.Assign(u"sample_movie.vs");
    movie->m_rcArea = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    movie->m_dwMovieFlags = kGUIMovie_Loop;
    const bool ok = wnd->AddChild(movie.Get()) && AddMovieWindowControls(wnd.Get());
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_movie.wnd") && ok;
}

} // namespace

bool AddBorderFillButtons(CGUIWnd3* wnd, CGVector2 skipCentre, float halfSize, float skipTime, float hintTime)
{
    // The hint button sits right of the skip button, a small gap between them.
    const CGVector2 hintCentre{skipCentre.x + 2.0f * halfSize + 16.0f, skipCentre.y};
    return wnd &&
           wnd->AddChild(
               BorderFillButton(u"fillbtn_skip", u"hud_fill_skip.png", skipCentre, halfSize, skipTime, EGCEC_Skip)
                   .Get()) &&
           wnd->AddChild(
               BorderFillButton(u"fillbtn_hint", u"hud_fill_hint.png", hintCentre, halfSize, hintTime, EGCEC_Hint)
                   .Get());
}

bool WriteHUDControlsData()
{
    RegisterGUIControls();
    RegisterHUDControls();
    return WritePicture(u"hud_fill_skip.png", 128, 128, FillButtonQuadrants(true)) &&
           WritePicture(u"hud_fill_hint.png", 128, 128, FillButtonQuadrants(false)) &&
           WritePicture(u"hud_map_land.png", 256, 192,
                        [](int x, int y) { return HudMapShade(x * 4, y * 4); }) &&
           WritePicture(u"hud_map_marker.png", 32, 32, HudMarkerShade) && WriteHudSampleWindow() &&
           WriteMovieWindow();
}

} // namespace sampledata
