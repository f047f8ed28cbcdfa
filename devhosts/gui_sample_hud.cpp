// The --gui handler's part for the HUD sample window's map.

#include "devhosts/gui_sample_hud.h"

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_container.h"
#include "hud/gui_map.h"

using namespace QX20;

namespace {

// The added zoom of one press of the skip button, and its early message's share.
constexpr float kSampleZoomStep = 0.5f;
constexpr float kSampleZoomSpeed = 1.2f;
constexpr float kSampleZoomEarly = 0.5f;

CRefPtr<CGUIControl3> FindSampleMap(CGUIControl3* window)
{
    return window ? CRefPtr<CGUIControl3>::Adopt(window->FindChild(kGUISampleMap)) : CRefPtr<CGUIControl3>();
}

} // namespace

bool StartSampleMap(CGUIControl3* window)
{
    CRefPtr<CGUIControl3> found = FindSampleMap(window);
    auto* map = dynamic_cast<CGUIMap3*>(found.Get());
    if (!map)
        return false;
    map->SetCurrentLocation(0);
    return true;
}

bool DriveSampleMap(CGUIControl3* window, const CGUIMsg3& msg)
{
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return false;
    CRefPtr<CGUIControl3> found = FindSampleMap(window);
    auto* map = dynamic_cast<CGUIMap3*>(found.Get());
    if (!map || !map->PeekLocations())
        return false;
    if (msg.m_strCtrlID.Equals(u"fillbtn_skip")) {
        map->StartAddedZoom(kSampleZoomStep, kSampleZoomSpeed, kSampleZoomEarly);
        return true;
    }
    const int count = map->PeekLocations()->GetChildCount();
    if (!msg.m_strCtrlID.Equals(u"fillbtn_hint") || count == 0)
        return false;
    const int next = (map->GetCurrentLocation() + 1) % count;
    const CGUIControl3* place = map->PeekLocations()->PeekChild(next);
    if (!place)
        return false;
    // The camera stops short of a place near the picture's edge: its view stays on the picture.
    const CGVector3 to = map->ViewCenterInside(CGVector3{place->m_vPos.x, place->m_vPos.y, 0.0f}, map->m_fLocationZoom);
    map->StartPath(nGUIMapPath_ThreePoint, map->GetViewCenter(), map->GetZoom(), to, map->m_fLocationZoom);
    map->SetCurrentLocation(next);
    return true;
}
