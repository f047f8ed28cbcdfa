// The rings showcase: one picture (a sunburst with coloured bands, so a
// turned ring shows at once) cut into three concentric rings for each ring
// puzzle, the plain one on the left and the dependent one on the right,
// where dragging the middle ring takes the outer ring along. A brighter copy
// of the picture is the ring under the pointer. A click turns a ring half
// round, so the level start's shuffle leaves each ring upright or upside down
// (its white mark up or down) and a player sees at once which to turn; a
// drag turns it freely. Aligning both completes the level, and a tick beside
// each solved puzzle shows it done.

#include <cmath>
#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/dependent_rings.h"
#include "puzzles/tiles/rings_puzzle.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"
#include "solved_sign.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kPicture = 256;
constexpr float kOuter = 150.0f;
// Ring edges from the centre out: ring i spans kEdges[i] to kEdges[i + 1].
constexpr float kEdges[4] = {0.0f, 55.0f, 105.0f, kOuter};
constexpr int kSegments = 64;

uint8_t RingsChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Twelve wedges in turn warm and cool, a pointer wedge at the top in white,
// and dark circles on the ring edges.
uint32_t RingsPixel(int x, int y, bool over)
{
    const float dx = static_cast<float>(x) + 0.5f - kPicture / 2.0f,
                dy = static_cast<float>(y) + 0.5f - kPicture / 2.0f;
    const float radius = std::sqrt(dx * dx + dy * dy) * (2.0f * kOuter / kPicture);
    const float angle = std::atan2(dx, -dy);  // 0 up, clockwise
    const int wedge = static_cast<int>(std::floor((angle + 3.14159265f) / (2.0f * 3.14159265f) * 12.0f)) % 12;
    int r = wedge % 2 ? 230 : 40, g = 60 + wedge * 14, b = wedge % 2 ? 50 : 210;
    if (std::fabs(angle) < 0.12f) {
        r = g = b = 250;
    }
    for (float edge : kEdges)
        if (std::fabs(radius - edge) < 3.0f)
            r = g = b = 20;
    if (radius > kOuter)
        return 0;
    const int lift = over ? 50 : 0;
    return 0xFF000000u | (uint32_t{RingsChannel(r + lift)} << 16) | (uint32_t{RingsChannel(g + lift)} << 8) |
           RingsChannel(b + lift);
}

// The annulus from inner to outer radius around its own origin, its texture
// coordinates those of the whole picture, so the rings put together show it.
CGExpSimpleGeometryR* Ring(CQXRenderer* holder, const char16_t* id, float inner, float outer, const char16_t* texture)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(id);
    CGMatrix identity;
    identity.SetIdentity();
    g->SetMatrix(identity);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float radius, int step) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(step) / kSegments;
        CVertexCT1 p{};
        p.x = radius * std::sin(a);
        p.y = -radius * std::cos(a);
        p.color = 0xFFFFFFFFu;
        p.u = p.x / (2.0f * kOuter) + 0.5f;
        p.v = p.y / (2.0f * kOuter) + 0.5f;
        return p;
    };
    for (int s = 0; s < kSegments; ++s) {
        group->AddFace({{v(inner, s), v(outer, s), v(outer, s + 1)}});
        // The centre disc is a fan: its inner edge is one point.
        if (inner > 0.0f)
            group->AddFace({{v(inner, s), v(outer, s + 1), v(inner, s + 1)}});
    }
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    CGExpSimpleGeometryR* drawable = CreateRenderableGeometry(g.Get(), holder, false);
    if (drawable)
        drawable->SetID(id);
    return drawable;
}

template <class T>
T* Rings(CQXRenderer* holder, float x, float y)
{
    auto* p = new T();
    p->SetPosition(x, y, 10.0f);
    p->m_rcCollizion.Set(-kOuter, -kOuter, kOuter, kOuter, 0.0f);
    // Two places a turn: the start is one of few a player reads off the screen.
    p->m_fClickAngle = 3.14159265f;
    const char16_t* ids[3] = {u"ring_inner", u"ring_middle", u"ring_outer"};
    for (int i = 0; i < 3; ++i) {
        auto normal =
            CRefPtr<CGExpSimpleGeometryR>::Adopt(Ring(holder, ids[i], kEdges[i], kEdges[i + 1], u"rings.png"));
        auto over =
            CRefPtr<CGExpSimpleGeometryR>::Adopt(Ring(holder, ids[i], kEdges[i], kEdges[i + 1], u"rings_over.png"));
        p->AddRing(normal.Get(), over.Get());
    }
    p->RecalcGameRect();
    return p;
}

} // namespace

bool WriteRingsShowcaseData()
{
    if (!WritePicture(u"rings.png", kPicture, kPicture, [](int x, int y) { return RingsPixel(x, y, false); }) ||
        !WritePicture(u"rings_over.png", kPicture, kPicture, [](int x, int y) { return RingsPixel(x, y, true); }) ||
        !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_rings",
                               {u"Turn the rings until each picture is whole, its white mark up",
                                u"Tournez les anneaux : chaque image enti\u00e8re, rep\u00e8re blanc en haut"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(Rings<CGGameRingsLevelObject>(s.Holder(), 280.0f, 384.0f), u"rings");
        // Each tick at its picture's top-right corner, outside the rings.
        AddSolvedSign(s, u"rings", 280.0f + 125.0f, 384.0f - 125.0f);
        auto* dependent = Rings<CGGameDependentRingsLevelObject>(s.Holder(), 744.0f, 384.0f);
        // The middle ring takes the outer one along.
        dependent->AddDependence(1, 2, 1.0f);
        s.AddPuzzle(dependent, u"dependent_rings");
        AddSolvedSign(s, u"dependent_rings", 744.0f + 125.0f, 384.0f - 125.0f);
    });
}

} // namespace sampledata
