// The pointer-tools showcase: a construction of two blocks carried from
// their sources to their slots under the drag cursor, and a painting of a
// little house whose wall, roof and door are painted from two pots, red and
// blue, with a brush picture that follows the pointer. Finishing both
// completes the level.

#include <cstdint>

#include "core/ref_counter.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/construct_puzzle.h"
#include "puzzles/placement/painting_puzzle.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr uint32_t kPaintRed = 0xFFD03828u;
constexpr uint32_t kPaintBlue = 0xFF3050C8u;

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A w x h picture around its own origin placed at home, showing a texture whole.
CRefPtr<CGExpSimpleGeometryR> Picture(CQXRenderer* holder, const char16_t* name, const char16_t* texture, float w,
                                      float h, const CGVector3& home)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(home);
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y, float u, float t) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = t;
        return p;
    };
    const float l = -w / 2, t = -h / 2, r = w / 2, b = h / 2;
    group->AddFace({{v(l, t, 0, 0), v(r, t, 1, 0), v(r, b, 1, 1)}});
    group->AddFace({{v(l, t, 0, 0), v(r, b, 1, 1), v(l, b, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

// A pot of paint: a rim, the paint, and a band whose shade tells the state.
uint32_t Pot(int x, int y, uint32_t paint, uint32_t band)
{
    if (x < 3 || x >= 61 || y < 3 || y >= 61)
        return Argb(255, 50, 40, 30);
    return y < 16 ? band : paint;
}

// The brush: a handle and a tip, transparent around them.
uint32_t Brush(int x, int y)
{
    if (x >= 14 && x < 18 && y >= 10)
        return Argb(255, 120, 80, 40);
    if (x >= 11 && x < 21 && y < 10)
        return Argb(255, 235, 235, 235);
    return 0;
}

// A block with a rim; the slot picture is the rim alone.
uint32_t Block(int x, int y, uint32_t fill, bool rimOnly)
{
    const bool rim = x < 4 || x >= 60 || y < 4 || y >= 60;
    if (rim)
        return Argb(255, 40, 40, 40);
    return rimOnly ? 0u : fill;
}

CGGameConstructLevelObject* Construction(CQXRenderer* holder)
{
    auto* c = new CGGameConstructLevelObject();
    c->SetPosition(20.0f, 120.0f, 10.0f);
    c->m_rcGame.Set(0.0f, 0.0f, 360.0f, 520.0f, 0.0f);
    c->m_blShowSlot = true;
    // A carried block may move only while its anchor, in puzzle points,
    // lies within the puzzle's rectangle on the screen: the sources and slots
    // sit where both hold.
    // Named in the sample cursor table.
    c->m_strDragTileCursor.Assign(u"action");
    const struct {
        const char16_t* picture;
        const char16_t* over;
        float y;
    } pieces[] = {
        {u"pointer_block_green.png", u"pointer_block_green_over.png", 160},
        {u"pointer_block_yellow.png", u"pointer_block_yellow_over.png", 340},
    };
    for (const auto& p : pieces) {
        auto* e = new CGGameConstructLevelObject::CGConstructElement();
        const CGVector3 source{80, p.y, 0.2f}, slot{260, p.y + 60, 0.3f};
        AssignRef(e->m_pSourceGeometry, Picture(holder, u"source", p.picture, 64, 64, source).Get());
        AssignRef(e->m_pCollisSourceGeometry, Picture(holder, u"collis", p.picture, 64, 64, source).Get());
        AssignRef(e->m_pOverSourceGeometry, Picture(holder, u"over", p.over, 64, 64, source).Get());
        AssignRef(e->m_pCursorGeometry, Picture(holder, u"cursor", p.picture, 64, 64, {}).Get());
        AssignRef(e->m_pSlotGeometry, Picture(holder, u"slot", u"pointer_slot.png", 64, 64, slot).Get());
        AssignRef(e->m_pDestGeometry, Picture(holder, u"dest", p.picture, 64, 64, slot).Get());
        c->m_arrPuzzle.Adopt(e);
    }
    c->Reset();
    return c;
}

CGGamePaintingLevelObject* Painting(CQXRenderer* holder)
{
    auto* p = new CGGamePaintingLevelObject();
    p->SetPosition(400.0f, 120.0f, 10.0f);
    p->m_rcGame.Set(0.0f, 0.0f, 600.0f, 520.0f, 0.0f);
    p->m_dwDefaultColor = 0xFFE6E6E6u;
    const struct {
        const char16_t* name;
        float w, h;
        CGVector3 at;
        int32_t paint;
    } areas[] = {
        {u"paint_red_elem_0", 300, 200, {300, 300, 0.3f}, 0},
        {u"paint_blue_elem_0", 360, 100, {300, 150, 0.3f}, 1},
        {u"paint_red_elem_1", 60, 110, {300, 345, 0.2f}, 0},
    };
    for (const auto& a : areas) {
        auto* e = new CGPaintingElement();
        AssignRef(e->m_pGeometry, Picture(holder, a.name, u"pointer_white.png", a.w, a.h, a.at).Get());
        e->m_nPaintIndex = a.paint;
        p->m_arrElements.Adopt(e);
    }
    const struct {
        const char16_t* name;
        const char16_t* normal;
        const char16_t* over;
        const char16_t* select;
        uint32_t colour;
        float x;
    } paints[] = {
        {u"paint_red", u"pointer_pot_red.png", u"pointer_pot_red_over.png", u"pointer_pot_red_sel.png", kPaintRed, 220},
        {u"paint_blue", u"pointer_pot_blue.png", u"pointer_pot_blue_over.png", u"pointer_pot_blue_sel.png", kPaintBlue,
         380},
    };
    for (int32_t k = 0; k < 2; ++k) {
        const auto& s = paints[k];
        auto* d = new CGPaintData();
        const CGVector3 at{s.x, 460.0f, 0.1f};
        AssignRef(d->m_pPaintNormalGeometry, Picture(holder, s.name, s.normal, 64, 64, at).Get());
        AssignRef(d->m_pPaintOverGeometry, Picture(holder, s.name, s.over, 64, 64, at).Get());
        AssignRef(d->m_pPaintSelectGeometry, Picture(holder, s.name, s.select, 64, 64, at).Get());
        d->m_nPaintIndex = k;
        d->m_dwColor = s.colour;
        d->m_strCursorFilename.Assign(u"pointer_brush.png");
        d->m_vCursorHotPoint = {16.0f, 2.0f, 0.0f};
        p->m_arrPaints.Adopt(d);
    }
    p->Reset();
    return p;
}

bool WritePictures()
{
    auto pot = [](const char16_t* name, uint32_t paint, uint32_t band) {
        return WritePicture(name, 64, 64, [=](int x, int y) { return Pot(x, y, paint, band); });
    };
    auto block = [](const char16_t* name, uint32_t fill, bool rimOnly) {
        return WritePicture(name, 64, 64, [=](int x, int y) { return Block(x, y, fill, rimOnly); });
    };
    const uint32_t green = Argb(255, 60, 170, 70), yellow = Argb(255, 230, 200, 50);
    const uint32_t plain = Argb(255, 90, 80, 70), over = Argb(255, 240, 220, 120), pressed = Argb(255, 255, 255, 255);
    return WritePicture(u"pointer_white.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; }) &&
           WritePicture(u"pointer_brush.png", 32, 32, Brush) && pot(u"pointer_pot_red.png", kPaintRed, plain) &&
           pot(u"pointer_pot_red_over.png", kPaintRed, over) && pot(u"pointer_pot_red_sel.png", kPaintRed, pressed) &&
           pot(u"pointer_pot_blue.png", kPaintBlue, plain) && pot(u"pointer_pot_blue_over.png", kPaintBlue, over) &&
           pot(u"pointer_pot_blue_sel.png", kPaintBlue, pressed) && block(u"pointer_block_green.png", green, false) &&
           block(u"pointer_block_green_over.png", Argb(255, 140, 230, 140), false) &&
           block(u"pointer_block_yellow.png", yellow, false) &&
           block(u"pointer_block_yellow_over.png", Argb(255, 250, 240, 150), false) &&
           block(u"pointer_slot.png", 0, true);
}

} // namespace

bool WritePointerToolsShowcaseData()
{
    if (!WritePictures())
        return false;
    return WritePuzzleShowcase(u"showcase_pointer_tools", [](PuzzleShowcase& s) {
        s.AddPuzzle(Construction(s.Holder()), u"construction");
        s.AddPuzzle(Painting(s.Holder()), u"painting");
    });
}

} // namespace sampledata
