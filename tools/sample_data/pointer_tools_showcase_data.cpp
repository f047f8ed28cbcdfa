// The pointer-tools showcase: a construction of two blocks carried from
// their sources to their slots under the drag cursor, a painting of a
// little house painted from two pots: the wall red, the roof and the door blue
// (a door the wall's colour would not show on it), with a brush picture that follows the pointer, and a dusty picture
// below them rubbed clean with a cloth, raising flecks of dust, to show the
// landscape below. All three lie clear of the in-game frame.
// Finishing all three completes the level.

#include <cmath>
#include <cstdint>

#include "core/ref_counter.h"
#include "effects/particle_systems.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/construct_puzzle.h"
#include "puzzles/placement/painting_puzzle.h"
#include "puzzles/placement/rub_clean.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr uint32_t kPaintRed = 0xFFD03828u;
constexpr uint32_t kPaintBlue = 0xFF3050C8u;

uint32_t ToolsArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A w x h picture around its own origin placed at home, showing a texture whole.
CRefPtr<CGExpSimpleGeometryR> ToolsPicture(CQXRenderer* holder, const char16_t* name, const char16_t* texture, float w,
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
        return ToolsArgb(255, 50, 40, 30);
    return y < 16 ? band : paint;
}

// The painting's goal in small, 64 x 64: the roof blue across the top, the
// wall red below it, the door blue in the wall's middle, in a light frame.
uint32_t GoalHouse(int x, int y)
{
    if (x < 2 || y < 2 || x >= 62 || y >= 62)
        return ToolsArgb(255, 230, 230, 230);
    if (y < 20)
        return kPaintBlue;
    if (x >= 9 && x < 55 && y < 56)
        return x >= 27 && x < 37 && y >= 36 ? kPaintBlue : kPaintRed;
    return ToolsArgb(255, 40, 40, 40);
}

// The brush: a handle and a tip, transparent around them.
uint32_t Brush(int x, int y)
{
    if (x >= 14 && x < 18 && y >= 10)
        return ToolsArgb(255, 120, 80, 40);
    if (x >= 11 && x < 21 && y < 10)
        return ToolsArgb(255, 235, 235, 235);
    return 0;
}

// A block with a dark rim.
uint32_t PointerBlock(int x, int y, uint32_t fill)
{
    const bool rim = x < 4 || x >= 60 || y < 4 || y >= 60;
    return rim ? ToolsArgb(255, 40, 40, 40) : fill;
}

// A slot: a dashed light outline round a faint fill, seen on the black
// background the showcase has.
uint32_t PointerSlot(int x, int y)
{
    const bool rim = x < 3 || x >= 61 || y < 3 || y >= 61;
    if (rim)
        return (x + y) / 6 % 2 == 0 ? ToolsArgb(255, 220, 220, 200) : ToolsArgb(255, 120, 120, 110);
    return ToolsArgb(48, 255, 255, 255);
}

// The construction's sources and slots, in its points.
constexpr float kSourceX = 80.0f, kSlotX = 260.0f, kSlotDrop = 60.0f;
constexpr float kSourceY[] = {150.0f, 300.0f};
constexpr CGVector3 kConstructionAt{20.0f, 100.0f, 10.0f};

// A slot's outline under the construction, which draws a slot only while a
// carried block is over it: the player sees where the blocks go.
CGLevelObject* SlotOutline(CQXRenderer* holder, int i)
{
    auto* s = new CGStaticLevelObject();
    s->SetGeometry(ToolsPicture(holder, u"slot_outline", u"pointer_slot.png", 64, 64, {}).Get());
    s->SetRawPosition(kConstructionAt.x + kSlotX, kConstructionAt.y + kSourceY[i] + kSlotDrop, 30.0f);
    s->m_nFlags = kFlagVisible;
    return s;
}

CGGameConstructLevelObject* Construction(CQXRenderer* holder)
{
    auto* c = new CGGameConstructLevelObject();
    c->SetPosition(kConstructionAt.x, kConstructionAt.y, kConstructionAt.z);
    c->m_rcGame.Set(0.0f, 0.0f, 360.0f, 430.0f, 0.0f);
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
        {u"pointer_block_green.png", u"pointer_block_green_over.png", kSourceY[0]},
        {u"pointer_block_yellow.png", u"pointer_block_yellow_over.png", kSourceY[1]},
    };
    for (const auto& p : pieces) {
        auto* e = new CGGameConstructLevelObject::CGConstructElement();
        const CGVector3 source{kSourceX, p.y, 0.2f}, slot{kSlotX, p.y + kSlotDrop, 0.3f};
        AssignRef(e->m_pSourceGeometry, ToolsPicture(holder, u"source", p.picture, 64, 64, source).Get());
        AssignRef(e->m_pCollisSourceGeometry, ToolsPicture(holder, u"collis", p.picture, 64, 64, source).Get());
        AssignRef(e->m_pOverSourceGeometry, ToolsPicture(holder, u"over", p.over, 64, 64, source).Get());
        AssignRef(e->m_pCursorGeometry, ToolsPicture(holder, u"cursor", p.picture, 64, 64, {}).Get());
        AssignRef(e->m_pSlotGeometry, ToolsPicture(holder, u"slot", u"pointer_slot.png", 64, 64, slot).Get());
        AssignRef(e->m_pDestGeometry, ToolsPicture(holder, u"dest", p.picture, 64, 64, slot).Get());
        c->m_arrPuzzle.Adopt(e);
    }
    c->Reset();
    return c;
}

CGGamePaintingLevelObject* Painting(CQXRenderer* holder)
{
    auto* p = new CGGamePaintingLevelObject();
    p->SetPosition(600.0f, 160.0f, 10.0f);
    p->m_rcGame.Set(0.0f, 0.0f, 360.0f, 390.0f, 0.0f);
    p->m_dwDefaultColor = 0xFFE6E6E6u;
    const struct {
        const char16_t* name;
        float w, h;
        CGVector3 at;
        int32_t paint;
    } areas[] = {
        {u"paint_red_elem_0", 300, 200, {180, 200, 0.3f}, 0},
        {u"paint_blue_elem_0", 360, 100, {180, 50, 0.3f}, 1},
        {u"paint_blue_elem_1", 60, 110, {180, 245, 0.2f}, 1},
    };
    for (const auto& a : areas) {
        auto* e = new CGPaintingElement();
        AssignRef(e->m_pGeometry, ToolsPicture(holder, a.name, u"pointer_white.png", a.w, a.h, a.at).Get());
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
        {u"paint_red", u"pointer_pot_red.png", u"pointer_pot_red_over.png", u"pointer_pot_red_sel.png", kPaintRed, 100},
        {u"paint_blue", u"pointer_pot_blue.png", u"pointer_pot_blue_over.png", u"pointer_pot_blue_sel.png", kPaintBlue,
         260},
    };
    for (int32_t k = 0; k < 2; ++k) {
        const auto& s = paints[k];
        auto* d = new CGPaintData();
        const CGVector3 at{s.x, 350.0f, 0.1f};
        AssignRef(d->m_pPaintNormalGeometry, ToolsPicture(holder, s.name, s.normal, 64, 64, at).Get());
        AssignRef(d->m_pPaintOverGeometry, ToolsPicture(holder, s.name, s.over, 64, 64, at).Get());
        AssignRef(d->m_pPaintSelectGeometry, ToolsPicture(holder, s.name, s.select, 64, 64, at).Get());
        d->m_nPaintIndex = k;
        d->m_dwColor = s.colour;
        d->m_strCursorFilename.Assign(u"pointer_brush.png");
        d->m_vCursorHotPoint = {16.0f, 2.0f, 0.0f};
        p->m_arrPaints.Adopt(d);
    }
    p->Reset();
    return p;
}

// The rub picture's two layers, 384 x 96: dust with darker flecks over a
// landscape of sky, sun and hills.
constexpr int kRubW = 384;
constexpr int kRubH = 96;

uint32_t RubDust(int x, int y)
{
    const bool fleck = (x * 7 + y * 13) % 31 == 0 || (x * 5 + y * 3) % 47 == 0;
    return fleck ? ToolsArgb(255, 96, 88, 74) : ToolsArgb(255, 138, 127, 106);
}

uint32_t RubLandscape(int x, int y)
{
    const int sx = x - 300, sy = y - 26;
    if (sx * sx + sy * sy < 16 * 16)
        return ToolsArgb(255, 250, 210, 60);
    // Two hills, the nearer darker.
    const float near = 70.0f + 14.0f * std::sin(static_cast<float>(x) * 0.025f);
    const float far = 56.0f + 10.0f * std::sin(static_cast<float>(x) * 0.04f + 1.0f);
    if (static_cast<float>(y) > near)
        return ToolsArgb(255, 50, 140, 60);
    if (static_cast<float>(y) > far)
        return ToolsArgb(255, 110, 180, 90);
    const uint32_t blue = 255u - static_cast<uint32_t>(y);
    return ToolsArgb(255, 90, 160, blue);
}

// The pen: a disc whose luminance is the share it cleans, soft at its rim;
// nearly as wide as half the picture's height, so two strokes along it
// clean the most of it and one stroke less than half.
constexpr int kRubPen = 44;

uint32_t RubPen(int x, int y)
{
    const float mid = kRubPen / 2.0f - 0.5f;
    const float dx = static_cast<float>(x) - mid, dy = static_cast<float>(y) - mid;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float v = d < 18.0f ? 255.0f : (d < 22.0f ? 255.0f * (22.0f - d) / 4.0f : 0.0f);
    const auto c = static_cast<uint32_t>(v);
    return ToolsArgb(255, c, c, c);
}

// The cloth under the pointer: a yellow sponge with holes.
uint32_t RubCloth(int x, int y)
{
    if (x < 2 || x >= 22 || y < 4 || y >= 20)
        return 0;
    if ((x % 6 == 4 && y % 5 == 2) || x == 2 || x == 21 || y == 4 || y == 19)
        return ToolsArgb(255, 170, 130, 30);
    return ToolsArgb(255, 240, 200, 70);
}

// A fleck of dust: a soft dot.
uint32_t RubFleck(int x, int y)
{
    const float dx = static_cast<float>(x) - 3.5f, dy = static_cast<float>(y) - 3.5f;
    const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 4.0f);
    return static_cast<uint32_t>(a * 255.0f) << 24 | 0xB0A488u;
}

// Flecks that puff up from the cloth and fall once: each burst ends by itself.
CRefPtr<CParticleSystem> RubDustBurst(CQXRenderer* holder)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(holder));
    ps->m_nParticlesCount = 24;
    ps->m_nMaxLifeCycles = 1;
    ps->m_vLifeTime = {0.3f, 0.6f};
    ps->m_vInitVelocity = {0.0f, -40.0f, 0.0f};
    ps->m_vInitVelocityDisp = {70.0f, 40.0f, 0.0f};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {10.0f, 10.0f, 0.0f};
    ps->m_vGlobalForce = {0.0f, 160.0f, 0.0f};
    ps->m_vStartSize = {4.0f, 7.0f};
    ps->m_vMaxSize = {9.0f, 9.0f};
    ps->m_fInitSizeVelocity = 4.0f;
    ps->m_fInitSizeVelocityDisp = 2.0f;
    ps->m_fInitSizeAccel = 0.0f;
    ps->m_fInitSizeAccelDisp = 0.0f;
    ps->m_vColorStart = {1.0f, 1.0f, 1.0f, 1.0f};
    ps->m_vColorEnd = {1.0f, 1.0f, 1.0f, 0.0f};
    auto description = CRefPtr<CGParticleExpMaterial>::Adopt(new CGParticleExpMaterial);
    description->m_pTexDiffuse.Assign(u"pointer_rub_fleck.png");
    auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description.Get(), holder, false));
    ps->SetMaterial(material.Get());
    ps->Reset();
    return CRefPtr<CParticleSystem>::Adopt(ps.Detach());
}

CGGameCleaningLevelObject* RubPicture(CQXRenderer* holder)
{
    auto* c = new CGGameCleaningLevelObject();
    c->SetPosition(400.0f, 584.0f, 10.0f);
    c->m_fCompleteValue = 0.5f;
    c->m_strPenFilename.Assign(u"pointer_rub_pen.png");
    c->m_strCursorFilename.Assign(u"pointer_rub_cloth.png");
    c->m_vCursorHotPoint = {12.0f, 12.0f, 0.0f};
    auto d = CRefPtr<CGMaskExpMaterial>::Adopt(new CGMaskExpMaterial);
    d->m_pTexTop.Assign(u"pointer_rub_top.png");
    d->m_pTexBtm.Assign(u"pointer_rub_bottom.png");
    // Only the description is written: the picture is made on the game's device.
    c->m_pMaterial = CreateRendererMaterial(d.Get(), holder, false);
    c->m_pEffectPS = RubDustBurst(holder).Detach();
    return c;
}

bool WriteToolsPictures()
{
    auto pot = [](const char16_t* name, uint32_t paint, uint32_t band) {
        return WritePicture(name, 64, 64, [=](int x, int y) { return Pot(x, y, paint, band); });
    };
    auto block = [](const char16_t* name, uint32_t fill) {
        return WritePicture(name, 64, 64, [=](int x, int y) { return PointerBlock(x, y, fill); });
    };
    const uint32_t green = ToolsArgb(255, 60, 170, 70), yellow = ToolsArgb(255, 230, 200, 50);
    const uint32_t plain = ToolsArgb(255, 90, 80, 70), over = ToolsArgb(255, 240, 220, 120),
                   pressed = ToolsArgb(255, 255, 255, 255);
    return WritePicture(u"pointer_white.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; }) &&
           WritePicture(u"pointer_brush.png", 32, 32, Brush) && pot(u"pointer_pot_red.png", kPaintRed, plain) &&
           pot(u"pointer_pot_red_over.png", kPaintRed, over) && pot(u"pointer_pot_red_sel.png", kPaintRed, pressed) &&
           pot(u"pointer_pot_blue.png", kPaintBlue, plain) && pot(u"pointer_pot_blue_over.png", kPaintBlue, over) &&
           pot(u"pointer_pot_blue_sel.png", kPaintBlue, pressed) && block(u"pointer_block_green.png", green) &&
           block(u"pointer_block_green_over.png", ToolsArgb(255, 140, 230, 140)) &&
           block(u"pointer_block_yellow.png", yellow) &&
           block(u"pointer_block_yellow_over.png", ToolsArgb(255, 250, 240, 150)) &&
           WritePicture(u"pointer_slot.png", 64, 64, PointerSlot) && WritePicture(u"pointer_rub_top.png", kRubW, kRubH, RubDust) &&
           WritePicture(u"pointer_rub_bottom.png", kRubW, kRubH, RubLandscape) &&
           WritePicture(u"pointer_rub_pen.png", kRubPen, kRubPen, RubPen) &&
           WritePicture(u"pointer_rub_cloth.png", 24, 24, RubCloth) &&
           WritePicture(u"pointer_rub_fleck.png", 8, 8, RubFleck) &&
           WritePicture(u"pointer_goal_house.png", 64, 64, GoalHouse);
}

} // namespace

bool WritePointerToolsShowcaseData()
{
    if (!WriteToolsPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_pointer_tools",
                               {u"Build with the blocks, paint the house, rub clean",
                                u"Posez les blocs, peignez la maison, nettoyez l'image"},
                               [](PuzzleShowcase& s) {
        s.AddScenery(SlotOutline(s.Holder(), 0), u"construction_slot_green");
        s.AddScenery(SlotOutline(s.Holder(), 1), u"construction_slot_yellow");
        s.AddPuzzle(Construction(s.Holder()), u"construction");
        // A tick beside each puzzle once it is done.
        AddSolvedSign(s, u"construction", 355.0f, 125.0f);
        s.AddPuzzle(Painting(s.Holder()), u"painting");
        AddSolvedSign(s, u"painting", 935.0f, 185.0f);
        // The house as it is to be painted, between the two pots.
        auto* goal = new CGStaticLevelObject();
        goal->SetGeometry(DrawableSquarePicture(s.Holder(), u"painting_goal", 30.0f, u"pointer_goal_house.png").Get());
        goal->SetRawPosition(780.0f, 510.0f, 5.0f);
        goal->m_nFlags = kFlagVisible;
        s.AddScenery(goal, u"painting_goal");
        s.AddPuzzle(RubPicture(s.Holder()), u"rub");
        AddSolvedSign(s, u"rub", 625.0f, 584.0f);
        // The two slots look alike: which block takes which.
        s.AddLabel(u"pointer_construction_rule",
                   {u"Blocks: the green one to the upper slot, the yellow one to the lower slot.",
                    u"Blocs : le vert dans la place du haut, le jaune dans celle du bas."},
                   490.0f, 380.0f, 190.0f);
    });
}

} // namespace sampledata
