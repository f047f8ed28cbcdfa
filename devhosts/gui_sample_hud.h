#pragma once
// What the --gui entry's handler does with the HUD sample window's map: the
// first location shows when the window opens; the hint button's click flies
// the camera along the curved path to the next location (as near as keeps
// the view on the map's picture) and shows it, the skip button's click
// zooms in a step with the added zoom.

namespace QX20 {
class CGUIControl3;
struct CGUIMsg3;
} // namespace QX20

// The map whose id is kGUISampleMap in the window.
inline constexpr const char16_t* kGUISampleMap = u"map_world";

// Shows the map's first location; false without a map.
bool StartSampleMap(QX20::CGUIControl3* window);
// The map's answer to the two buttons' commands; true when the map moved.
bool DriveSampleMap(QX20::CGUIControl3* window, const QX20::CGUIMsg3& msg);
