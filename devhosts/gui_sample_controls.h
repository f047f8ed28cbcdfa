#pragma once
// What the --gui entry's handler does beyond logging what reaches it: the
// sample window's slider moves the sample window's progress bar.

namespace QX20 {
class CGUIControl3;
struct CGUIMsg3;
} // namespace QX20

// A change of "range_sample" sets "progress_sample" of the same window to
// the value the message carries; true when the bar was moved.
bool MoveSampleBar(QX20::CGUIControl3* window, const QX20::CGUIMsg3& msg);
