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

// A drawable quad in its own space, offset by the geometry's own matrix, made
// without device resources (the renderer needs no device for that); with a
// texture name, its material draws that picture.
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Quad(QX20::CQXRenderer* renderer, float l, float t, float r, float b,
                                                      const char16_t* name, QX20::CGVector3 offset = {},
                                                      const char16_t* texture = nullptr)
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(offset);
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto vertex = [](float x, float y, float u, float v) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.z = 2.0f;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = v;
        return p;
    };
    group->AddFace({{vertex(l, t, 0, 0), vertex(r, t, 1, 0), vertex(r, b, 1, 1)}});
    group->AddFace({{vertex(l, t, 0, 0), vertex(r, b, 1, 1), vertex(l, b, 0, 1)}});
    if (texture) {
        auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
        material->m_pTexDiffuse.Assign(texture);
        group->SetMaterial(material.Get());
    }
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), renderer, false));
}

} // namespace objtest
