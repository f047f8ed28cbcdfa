/*
 * Helpers shared by the text controls. FetchControlFont looks a font up by name through the
 * control and puts it into a counted slot only when the lookup succeeds. AreaHitTest maps a
 * parent-space point into local space and tests it against a text area. AreaRect gives that area's
 * bounds through the control's local transform.
 */
#include "gui/gui_text_common.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

bool FetchControlFont(const CGUIControl3& control, const CGString& name, CGImgFontR*& slot)
{
    // Not counted for the caller: the manager's cache keeps it, the slot counts its own.
    CGImgFontR* font = control.GetFont(name.c_str());
    if (!font)
        return false;
    AssignRef(slot, font);
    return true;
}

bool AreaHitTest(const CGUIControl3& control, const CGRect& area, float x, float y, float* depth,
                 bool visibleOnly)
{
    if (visibleOnly && !(control.m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    // A point that cannot be mapped into local space counts as a miss.
    if (!control.ToLocalPoint(x, y))
        return false;
    if (x < area.left || x > area.right || y < area.top || y > area.bottom)
        return false;
    if (depth)
        *depth = control.m_vPos.z;
    return true;
}

void AreaRect(const CGUIControl3& control, const CGRect& area, CGRect& out)
{
    CGMatrix local;
    control.GetLocalTransform(local);
    out = area;
    out.Transform(local);
}

} // namespace QX20
