#pragma once
// What the text controls (label, string list, multi-line list, edit field)
// do alike: the font fetched by name up the parent chain and held counted,
// the text area as a hit box and as the control's rectangle; the two string
// lists' record head and editor fill.

#include <cstdint>

#include "core/math.h"
#include "core/record_fields.h"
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

// What the string list and the multi-line list L hold alike: the head of
// their own record (font name, list area, font and stroke colours, text
// anchors) ...
template <class L>
void StrListRecordHead(CGRecord& r, L& list)
{
    r.String(list.m_strFontName);
    RectAsFiveFloats(r, list.m_rcListArea);
    r.UInt32(list.m_dwFontColor);
    r.UInt32(list.m_dwFontShadowColor);
    r.UInt32(list.m_dwFontTextParams);
}

// ... and the editor's fill: every entry dropped, then the test string added
// until the list is full.
template <class L>
void FillWithTestString(L& list)
{
    list.RemoveAllStrings();
    CGString text = list.m_strTestString;
    for (int32_t i = 0; i < list.m_nMaxStrCount; ++i)
        if (!list.AddString(text.c_str()))
            break;
}

} // namespace QX20
