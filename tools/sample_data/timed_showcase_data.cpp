// The timed games showcase: a picture to rub clean (a subdivided quad over a
// striped field, with a cursor picture of a sponge). Rubbing most of it away
// completes the level.

#include <cstdint>

#include "core/ref_counter.h"
#include "puzzle_showcase.h"
#include "puzzles/memory/vector_cleaning.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

// Cells a side of the rubbing mesh: fine enough that the pen's soft edge shows.
constexpr int kCells = 12;
constexpr float kSide = 240.0f;

// A kSide square cut into kCells x kCells cells, textured with the picture.
CRefPtr<CGExpSimpleGeometryR> Mesh(CQXRenderer* holder, const char16_t* picture)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"grime");
    g->SetColor(0xFFFFFFFFu);
    g->SetAlpha(1.0f);
    CGMatrix m;
    m.SetIdentity();
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    const float step = kSide / kCells;
    auto v = [&](int i, int j) {
        CVertexCT1 p{};
        p.x = step * static_cast<float>(i);
        p.y = step * static_cast<float>(j);
        p.color = 0xFFFFFFFFu;
        p.u = static_cast<float>(i) / kCells;
        p.v = static_cast<float>(j) / kCells;
        return p;
    };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            group->AddFace({{v(i, j), v(i + 1, j), v(i + 1, j + 1)}});
            group->AddFace({{v(i, j), v(i + 1, j + 1), v(i, j + 1)}});
        }
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

CGGameVectorCleaningLevelObject* Rubbing(CQXRenderer* holder)
{
    auto* g = new CGGameVectorCleaningLevelObject();
    g->SetPosition(100.0f, 180.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, kSide, kSide, 0.0f);
    g->m_fPenRadius = 40.0f;
    g->m_fPenAlphaValue = 0.5f;
    g->m_fCompleteValue = 0.8f;
    g->m_strCursorFilename.Assign(u"rub_sponge.png");
    g->m_vCursorHotPoint = {16.0f, 16.0f, 0.0f};
    AssignRef(g->m_pGeom, Mesh(holder, u"rub_grime.png").Get());
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

} // namespace

bool WriteTimedShowcaseData()
{
    // Brown grime with darker stripes; a yellow sponge with a dark rim.
    if (!WritePicture(u"rub_grime.png", 64, 64,
                      [](int x, int y) { return ((x + y) / 8) % 2 ? 0xFF6A4A2Au : 0xFF4A3018u; }) ||
        !WritePicture(u"rub_sponge.png", 32, 32, [](int x, int y) {
            const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30;
            return rim ? 0xFF806010u : 0xFFF0D040u;
        }))
        return false;
    return WritePuzzleShowcase(u"showcase_timed", [](PuzzleShowcase& s) {
        s.AddPuzzle(Rubbing(s.Holder()), u"rubbing");
    });
}

} // namespace sampledata
