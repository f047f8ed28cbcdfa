#pragma once
// The placement the media objects share: a name, a position, a scale and a
// turn about z, the local matrix they make with the pulse scale, and the world
// transform through the parent. Each class keeps its own record order and its
// own editor table; the rows here are the ones those tables share.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "objects/pulse_matrix.h"

namespace QX20 {

class CGPlacedLevelObject : public CGLevelObject {
public:
    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    // The position plus the parent's world position.
    CGVector3 GetWorldPos() const override;
    // The local matrix under the current pulse, times the parent's world transform.
    void GetWorldTransform(CGMatrix& out) const override;
    // Resets the placement to the origin, unscaled and unturned, then the base.
    void Clear() override;
    // Adds the drag offset while the object hangs on the mouse cursor.
    void SetPosition(float x, float y, float z) override;
    CGVector3 GetPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float a) override { m_fAngleZ = a; }
    float GetAngleZ() const override { return m_fAngleZ; }

    // The local matrix with pulse factor k on the class's pulsed rows.
    CGMatrix GetLocalMatrix(float k) const;
    // The rectangle moved by the position, or with world by the world
    // position: bounds that scale and rotation never enter.
    CGRect MovedByPosition(const CGRect& rect, bool world) const;
    // What a hosted resource is drawn under, before the vibration: the local
    // matrix under the current pulse.
    virtual CGMatrix GetDrawMatrix() const { return GetLocalMatrix(m_fCurScale); }

    // The editor rows of the placement, for the classes' own tables, each in its own order.
    static constexpr CEditParamDesc IDRow() { return EditParam<&CGPlacedLevelObject::m_strID>(u"m_strID", u"ID"); }
    static constexpr CEditParamDesc PositionRow()
    {
        return EditParam<&CGPlacedLevelObject::m_vPos>(u"m_vPos", u"Position");
    }
    static constexpr CEditParamDesc ScaleRow()
    {
        return EditParam<&CGPlacedLevelObject::m_vScale>(u"m_vScale", u"Scale");
    }
    static constexpr CEditParamDesc AngleRow(const char16_t* caption = u"AngleZ")
    {
        return EditParamAngle<&CGPlacedLevelObject::m_fAngleZ>(u"m_fAngleZ", caption);
    }

    CGString m_strID;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;

protected:
    // id: the fresh object's name; axes: the rows the pulse scale enters.
    CGPlacedLevelObject(const char16_t* id, PulseAxes axes) : m_strID(id), m_ePulseAxes(axes) {}

    // A clone's placement: the source's name with "_clone", its position, scale and angle.
    void ClonePlacement(const CGPlacedLevelObject& source);
    // The name, position, scale and angle, in that order (the classes that store them so).
    void SerializePlacement(CGRecord& r);

private:
    const PulseAxes m_ePulseAxes;
};

} // namespace QX20
