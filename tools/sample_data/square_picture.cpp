/*
 * Builds a flat square of textured geometry centred on its own origin: two triangles over white
 * vertices, an identity matrix, and a material that takes the diffuse texture plus an optional
 * mask. The drawable variant builds the same square without a mask and hands it to
 * CreateRenderableGeometry on the given renderer.
 */
#include "square_picture.h"

#include "core/math.h"
#include "render/exp_material.h"
#include "render/renderer.h"

namespace sampledata {

using namespace QX20;

CRefPtr<CGExpSimpleGeometry> SquarePicture(const char16_t* name, float half, const char16_t* texture,
                                           const char16_t* alpha)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
    CGMatrix identity;
    identity.SetIdentity();
    g->SetMatrix(identity);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    // The fourth parameter becomes the vertex's v texture coordinate.
    auto v = [](float x, float y, float u, float w) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = w;
        return p;
    };
    // The two triangles share the diagonal from (-half, -half) to (half, half), so half 20 gives a
    // 40-unit square with texture coordinates running 0 to 1 across it.
    group->AddFace({{v(-half, -half, 0, 0), v(half, -half, 1, 0), v(half, half, 1, 1)}});
    group->AddFace({{v(-half, -half, 0, 0), v(half, half, 1, 1), v(-half, half, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    // The mask texture is set only when an alpha name is passed.
    if (alpha)
        material->m_pTexDiffuse_mask.Assign(alpha);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return g;
}

CRefPtr<CGExpSimpleGeometryR> DrawableSquarePicture(CQXRenderer* holder, const char16_t* name, float half,
                                                    const char16_t* texture)
{
    // SquarePicture gets no alpha here, so the drawable square never carries a mask texture.
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(
        CreateRenderableGeometry(SquarePicture(name, half, texture).Get(), holder, false));
}

} // namespace sampledata
