#pragma once
// Stand-ins and record bytes for the container family's tests: a box that
// is hit inside a rectangle at a given depth, and the base record of a level
// object with its constructor's values, written by hand.

#include <cstdint>
#include <string>

#include "core/ref_counter.h"
#include "core/string.h"
#include "level/event_bytes.h"
#include "level/level_object.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "objects/object_bytes.h"
#include "support/white_quad.h"

namespace objtest {

using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

// Hit inside [left, right] x [top, bottom] around its position, at depth z.
class Box : public QX20::CGLevelObject {
public:
    Box(const char16_t* name, float left, float top, float right, float bottom, float z)
        : m_strName(name), m_rc{left, top, right, bottom, z}
    {
        m_nFlags = QX20::kFlagVisible;
    }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    float GetRealZ() const override { return m_rc.z; }
    bool HitTest(float x, float y, float* depth) override
    {
        m_fLastX = x;
        m_fLastY = y;
        if (x < m_rc.left || x > m_rc.right || y < m_rc.top || y > m_rc.bottom)
            return false;
        if (depth)
            *depth = m_rc.z;
        return true;
    }
    bool GetBoundingRect(QX20::CGRect& rect, bool world) override
    {
        rect = m_rc;
        if (world) {
            const QX20::CGVector3 p = GetWorldPos();
            rect.left += p.x;
            rect.right += p.x;
            rect.top += p.y;
            rect.bottom += p.y;
        }
        return true;
    }
    bool Draw(QX20::CQXRenderer* renderer) override
    {
        ++m_nDraws;
        m_DrawnAt = renderer->GetWorldMatrix();
        return true;
    }
    bool IsAlive() const override { return m_blAlive; }
    QX20::CGLevelObject* Clone() const override
    {
        auto* copy = new Box(m_strName.c_str(), m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, m_rc.z);
        copy->CopyCommonProperties(this);
        return copy;
    }

    QX20::CGString m_strName;
    QX20::CGRect m_rc;
    bool m_blAlive = true;
    int m_nDraws = 0;
    float m_fLastX = 0.0f, m_fLastY = 0.0f;
    QX20::CGMatrix m_DrawnAt;
};

// The white quad of the support folder at depth 2, offset by the geometry's
// own matrix; with a texture name, its material draws that picture.
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Quad(QX20::CQXRenderer* renderer, float l, float t, float r, float b,
                                                      const char16_t* name, QX20::CGVector3 offset = {},
                                                      const char16_t* texture = nullptr)
{
    return qxtest::WhiteQuad(renderer, l, t, r, b, {.name = name, .offset = offset, .z = 2.0f, .texture = texture});
}

} // namespace objtest
