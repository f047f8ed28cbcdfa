#pragma once
// The one test quad: a drawable of one axis-aligned rectangle (two faces,
// opaque white, texture corners 0..1) in its own space, made without device
// resources on the renderer (which needs no device for that). It hit-tests
// and has bounds, so the control, effect and scene tests use it for looks
// and hit areas.

#include "core/math.h"
#include "core/ref_counter.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"

namespace qxtest {

struct WhiteQuadLooks {
    const char16_t* name = u"quad";
    // The geometry's own matrix: the identity moved by this.
    QX20::CGVector3 offset{};
    // The depth of every vertex.
    float z = 0.0f;
    // With a texture name, a material that draws that picture; none otherwise.
    const char16_t* texture = nullptr;
};

inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> WhiteQuad(QX20::CQXRenderer* renderer, float l, float t, float r,
                                                           float b, const WhiteQuadLooks& looks = {})
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(looks.name);
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(looks.offset);
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto vertex = [&looks](float x, float y, float u, float v) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.z = looks.z;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = v;
        return p;
    };
    group->AddFace({{vertex(l, t, 0, 0), vertex(r, t, 1, 0), vertex(r, b, 1, 1)}});
    group->AddFace({{vertex(l, t, 0, 0), vertex(r, b, 1, 1), vertex(l, b, 0, 1)}});
    if (looks.texture) {
        auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
        material->m_pTexDiffuse.Assign(looks.texture);
        group->SetMaterial(material.Get());
    }
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), renderer, false));
}

} // namespace qxtest
