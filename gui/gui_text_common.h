#pragma once
// What the text controls (label, string list, multi-line list, edit field)
// do alike: the font fetched by name up the parent chain and held counted,
// the text area as a hit box and as the control's rectangle, the area's five
// floats in the record.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"

namespace QX20 {

class CGImgFontR;
class CGUIControl3;

// The control's font of that name through its parent chain; when one comes
// back the slot holds it (counted) in place of the old one, otherwise the old
// font stays. Answers whether a font came back.
bool FetchControlFont(const CGUIControl3& control, const CGString& name, CGImgFontR*& slot);

// The point (in the parent's space) mapped into local space lies within the
// area, edges included; the depth is the control's own. Asked for visible
// controls only, an invisible one is never hit.
bool AreaHitTest(const CGUIControl3& control, const CGRect& area, float x, float y, float* depth,
                 bool visibleOnly);
// The area transformed by the local transform (bounding box, depth kept).
void AreaRect(const CGUIControl3& control, const CGRect& area, CGRect& out);

} // namespace QX20
