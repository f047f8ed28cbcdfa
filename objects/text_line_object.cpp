#include "objects/text_line_object.h"

#include "core/ref_counter.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"

namespace QX20 {

CGTextLineObject::~CGTextLineObject() { AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr)); }

bool CGTextLineObject::Draw(CQXRenderer* renderer)
{
    return DrawObjectTextLine(renderer, this, m_pFont, m_vPos, ShownText(), m_dwFontColor, m_fAlpha,
                              m_dwFontTextParams);
}

bool CGTextLineObject::HitTest(float x, float y, float* z)
{
    if (!TextBoxHolds(m_rcText, m_vPos, x, y))
        return false;
    if (z)
        *z = m_vPos.z + m_rcText.z;
    return true;
}

bool CGTextLineObject::GetBoundingRect(CGRect& rect, bool world)
{
    rect = m_rcText;
    rect.Offset(world ? GetWorldPos() : m_vPos);
    return true;
}

void CGTextLineObject::CopyTextLineTo(CGTextLineObject* copy) const
{
    copy->m_vPos = m_vPos;
    copy->m_fAlpha = m_fAlpha;
    copy->m_strFontName.Assign(m_strFontName.c_str());
    copy->m_rcText = m_rcText;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    AssignRef(copy->m_pFont, m_pFont);
}

void CGTextLineObject::ClearTextLine()
{
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
}

} // namespace QX20
