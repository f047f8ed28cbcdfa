/*
 * Implements the placement that the media objects share. The world position and world transform
 * are computed by the placement helpers, which receive the object itself. The local matrix is
 * built from the position, scale, angle, a pulse factor and the class's pulse axes. Bounds are the
 * given rectangle shifted by the position alone.
 */
#include "objects/placed_object.h"

#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

CGVector3 CGPlacedLevelObject::GetWorldPos() const { return PlacementWorldPos(this, m_vPos); }

void CGPlacedLevelObject::GetWorldTransform(CGMatrix& out) const
{
    PlacementWorldTransform(this, GetLocalMatrix(m_fCurScale), out);
}

CGMatrix CGPlacedLevelObject::GetLocalMatrix(float k) const
{
    return BuildPulsedLocalMatrix(m_vPos, m_vScale, m_fAngleZ, k, m_ePulseAxes);
}

CGRect CGPlacedLevelObject::MovedByPosition(const CGRect& rect, bool world) const
{
    const CGVector3 by = world ? GetWorldPos() : m_vPos;
    // Only x and y of the position are added and z is ignored; e.g. a rect with left 0, right 10,
    // top 0, bottom 4 at position (5, 3) becomes 5, 15, 3, 7.
    CGRect out = rect;
    out.left += by.x;
    out.right += by.x;
    out.top += by.y;
    out.bottom += by.y;
    return out;
}

void CGPlacedLevelObject::Clear()
{
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    // The base clear runs only after the placement fields are reset.
    CGLevelObject::Clear();
}

void CGPlacedLevelObject::SetPosition(float x, float y, float z) { m_vPos = PlacementFromSetPosition(this, x, y, z); }

void CGPlacedLevelObject::ClonePlacement(const CGPlacedLevelObject& source)
{
    CGString name(source.GetName());
    name.Append(u"_clone");
    SetName(name.c_str());
    m_vPos = source.m_vPos;
    m_vScale = source.m_vScale;
    m_fAngleZ = source.m_fAngleZ;
}

void CGPlacedLevelObject::SerializePlacement(CGRecord& r)
{
    // Reads and writes share this one sequence, so the field order is the record layout and cannot
    // change without changing the format.
    r.String(m_strID);
    Vector3As12ByteBlock(r, m_vPos);
    Vector3As12ByteBlock(r, m_vScale);
    r.Float(m_fAngleZ);
}

} // namespace QX20
