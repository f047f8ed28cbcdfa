/*
 * Implements the shared base of one-line text objects. The constructor sets the class ID and the
 * visible and enable flags. Drawing, hit testing and bounds all use the measured box m_rcText
 * placed on m_vPos. A derived Serialize brackets its own fields with SerializeTextLineHead first
 * and EndTextLineRecord last; after a successful read, the end step rebuilds the text through the
 * derived RebuildText.
 */
#include "objects/text_line_object.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"

namespace QX20 {

CGTextLineObject::CGTextLineObject(int32_t clsid, const char16_t* name)
    : m_strName(name)
{
    m_nCLSID = clsid;
    m_nFlags |= kFlagVisible | kFlagEnable;
    m_nAvailableFlags |= kSolvedStateBits | kFlagVisible | kFlagEnable;
}

// Gives up the font reference this object holds.
CGTextLineObject::~CGTextLineObject() { AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr)); }

CEditParams* CGTextLineObject::QueryInterface(int id) { return QueryTextObjectInterface(this, id); }

bool CGTextLineObject::Draw(CQXRenderer* renderer)
{
    return DrawObjectTextLine(renderer, this, m_pFont, m_vPos, ShownText(), m_dwFontColor, m_fAlpha,
                              m_dwFontTextParams);
}

bool CGTextLineObject::HitTest(float x, float y, float* z)
{
    if (!TextBoxHolds(m_rcText, m_vPos, x, y))
        return false;
    // The reported depth is the position's z plus the box's own z.
    if (z)
        *z = m_vPos.z + m_rcText.z;
    return true;
}

bool CGTextLineObject::GetBoundingRect(CGRect& rect, bool world)
{
    rect = m_rcText;
    // GetWorldPos already adds m_vPos to the parent's world position, so the world rect is offset
    // once, not twice.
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
    // The copy shares the font and holds its own reference to it, rather than loading it again.
    AssignRef(copy->m_pFont, m_pFont);
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
}

bool CGTextLineObject::SerializeTextLineHead(CGRecord& r, int32_t classVersion, int32_t& version)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    version = classVersion;
    if (!r.Version(version, classVersion))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.Float(m_fAlpha);
    r.String(m_strFontName);
    r.String(m_strName);
    return true;
}

bool CGTextLineObject::EndTextLineRecord(CGRecord& r)
{
    // Only a read that has not failed rebuilds the text, so a broken record never lays out
    // half-read fields.
    if (r.Ok() && r.IsReading())
        RebuildText();
    return r.Ok();
}

void CGTextLineObject::ClearTextLine()
{
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
}

} // namespace QX20
