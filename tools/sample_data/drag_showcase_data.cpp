// The drag-and-drop showcase: a four-piece jigsaw with quarter turns cut
// from a picture drawn here, three anchored pieces of two sizes whose slots
// pair them by the middle of their top edges, and a gear chain of a fixed
// driver and two movable gears. A level started from the file lays the
// jigsaw's pieces and the gears out at their written starts; solving all
// three completes it, and a tick beside each solved puzzle shows it done.

#include <cmath>
#include <cstdint>

#include "core/ref_counter.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/anchored_puzzle.h"
#include "puzzles/placement/gear_chain.h"
#include "puzzles/placement/jigsaw_puzzle.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"
#include "solved_sign.h"

namespace sampledata {

namespace {

using namespace QX20;

// Pictures are powers of two on a side, so a texture's surface is the
// picture itself and texture coordinates 0..1 cover it whole.
constexpr int kJigsawSide = 256;
constexpr int kGearPicture = 128;
// The jigsaw's pieces on the screen: two by two of this side.
constexpr float kDragPieceSide = 120.0f;
constexpr float kDragPi = 3.14159265f;

uint8_t DragChannel(float v) { return static_cast<uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)); }

uint32_t DragArgb(float a, float r, float g, float b)
{
    return uint32_t{DragChannel(a)} << 24 | uint32_t{DragChannel(r)} << 16 | uint32_t{DragChannel(g)} << 8 |
           DragChannel(b);
}

// The jigsaw's picture: a sky over hills with a sun, so each quarter shows
// something of its own and a turned piece looks wrong.
uint32_t Landscape(int x, int y)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float hill = 160.0f + 32.0f * std::sin(fx / 40.0f);
    const float sun = std::hypot(fx - 75.0f, fy - 64.0f);
    if (sun < 34.0f)
        return DragArgb(255, 250, 210, 60);
    if (fy > hill)
        return DragArgb(255, 40 + fy * 0.2f, 140 - (fy - hill) * 0.5f, 50);
    const bool frame = x < 3 || y < 3 || x >= kJigsawSide - 3 || y >= kJigsawSide - 3;
    return frame ? DragArgb(255, 30, 30, 60) : DragArgb(255, 90 + fy * 0.3f, 150 + fy * 0.2f, 235);
}

// A block of a colour with a darker rim and a light band at its top, so the
// top edge the slots pair by can be seen.
uint32_t DragBlock(int x, int y, int w, int h, float r, float g, float b)
{
    const bool rim = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
    if (rim)
        return DragArgb(255, r * 0.4f, g * 0.4f, b * 0.4f);
    if (y < 14)
        return DragArgb(255, r * 0.6f + 100, g * 0.6f + 100, b * 0.6f + 100);
    return DragArgb(255, r, g, b);
}

// A gear of n teeth on a square picture of the given side: transparent
// outside, a tooth where the angle's share of the pitch is in its first half.
uint32_t Gear(int x, int y, int side, int teeth, float r, float g, float b)
{
    const float c = static_cast<float>(side) / 2.0f;
    const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
    const float d = std::hypot(dx, dy);
    const float outer = c - 1.0f, inner = c * 0.78f;
    float share = (std::atan2(dy, dx) + kDragPi) / (2.0f * kDragPi) * static_cast<float>(teeth);
    share -= std::floor(share);
    const bool body = d < inner || (d < outer && share < 0.5f);
    if (!body)
        return 0;
    if (d < c * 0.16f)
        return DragArgb(255, 40, 40, 40);
    const float shade = d < inner * 0.85f ? 1.0f : 0.75f;
    return DragArgb(255, r * shade, g * shade, b * shade);
}

// A w x h picture around its own origin, placed by its matrix at home (its
// z the depth), showing the part u0..u1, v0..v1 of a texture.
CRefPtr<CGExpSimpleGeometryR> DragPicture(CQXRenderer* holder, const char16_t* texture, float w, float h,
                                      const CGVector3& home, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(texture);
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
    group->AddFace({{v(l, t, u0, v0), v(r, t, u1, v0), v(r, b, u1, v1)}});
    group->AddFace({{v(l, t, u0, v0), v(r, b, u1, v1), v(l, b, u0, v1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

CGPuzzleLevelObject* Jigsaw(CQXRenderer* holder)
{
    auto* j = new CGPuzzleLevelObject();
    j->SetPosition(20.0f, 90.0f, 10.0f);
    j->m_rcGame.Set(0.0f, 0.0f, 400.0f, 300.0f, 0.0f);
    j->m_blRotate = true;
    j->m_dwWrongElementColor = 0xFFE8E8E8u;
    // A fixed start a player reads at a glance: each piece in the corner
    // across from its home, the two with hills turned a quarter back.
    j->m_blRandomPos = false;
    const float half = kDragPieceSide;
    const CGVector3 starts[4] = {{200, 150, 0}, {-200, 150, 0}, {200, -150, 0}, {-200, -150, 0}};
    const int32_t turns[4] = {0, 0, 3, 3};
    for (int i = 0; i < 4; ++i) {
        const int column = i % 2, row = i / 2;
        const float u0 = 0.5f * static_cast<float>(column), v0 = 0.5f * static_cast<float>(row);
        // Homes in the rectangle's middle; depths apart so the order is clear.
        const CGVector3 home{80.0f + half * (static_cast<float>(column) + 0.5f),
                             30.0f + half * (static_cast<float>(row) + 0.5f), 0.1f * static_cast<float>(i + 1)};
        auto* e = new CGPuzzleLevelObject::CGPuzzleElement();
        AssignRef(e->m_pGeometry,
                  DragPicture(holder, u"drag_jigsaw.png", half, half, home, u0, v0, u0 + 0.5f, v0 + 0.5f).Get());
        e->m_vDefaultPos = starts[i];
        e->m_nDefaultAngle = turns[i];
        j->m_arrPuzzle.Adopt(e);
    }
    // The file holds the finished picture; the level start lays out the start.
    j->SkipGame();
    j->m_nFlags &= ~kSolvedStateBits;
    return j;
}

// The anchored pieces' homes, each w x h at (x, y) of the puzzle: the
// puzzle draws no slots, so each home shows as an outline under it.
struct AnchoredHome {
    const char16_t* texture;
    float w, h;
    CGVector3 home, start;
};
constexpr CGVector3 kAnchoredAt{460.0f, 150.0f, 10.0f};
const AnchoredHome kAnchoredHomes[] = {
    {u"drag_block_red.png", 64, 64, {80, 100, 0}, {0, 150, 0}},
    {u"drag_block_blue.png", 64, 64, {200, 100, 0}, {140, 150, 0}},
    {u"drag_block_tall.png", 64, 128, {340, 130, 0}, {-140, 106, 0}},
};

// Where the finished picture goes: an outline under the jigsaw's pieces.
CGLevelObject* JigsawFrame(CQXRenderer* holder)
{
    auto* s = new CGStaticLevelObject();
    s->SetGeometry(DragPicture(holder, u"drag_slot.png", 2 * kDragPieceSide + 8, 2 * kDragPieceSide + 8, {}).Get());
    s->SetRawPosition(20.0f + 80.0f + kDragPieceSide, 90.0f + 30.0f + kDragPieceSide, 30.0f);
    s->m_nFlags = kFlagVisible;
    return s;
}

CGLevelObject* AnchoredSlot(CQXRenderer* holder, const AnchoredHome& p)
{
    auto* s = new CGStaticLevelObject();
    s->SetGeometry(DragPicture(holder, u"drag_slot.png", p.w, p.h, {}).Get());
    s->SetRawPosition(kAnchoredAt.x + p.home.x, kAnchoredAt.y + p.home.y, 30.0f);
    s->m_nFlags = kFlagVisible;
    return s;
}

CGLogicPuzzleLevelObject* Anchored(CQXRenderer* holder)
{
    auto* l = new CGLogicPuzzleLevelObject();
    l->SetPosition(kAnchoredAt.x, kAnchoredAt.y, kAnchoredAt.z);
    l->m_rcGame.Set(0.0f, 0.0f, 440.0f, 310.0f, 0.0f);
    l->m_nAnchorType = kAnchorCenterTop;
    l->m_dwWrongElementColor = 0xFFB0B0B0u;
    for (const auto& p : kAnchoredHomes) {
        auto* e = new CGLogicPuzzleElement();
        AssignRef(e->m_pGeometry, DragPicture(holder, p.texture, p.w, p.h, p.home).Get());
        e->m_vDefaultPos = p.start;
        l->m_arrPuzzle.Adopt(e);
    }
    l->Reset();
    return l;
}

CGGameGearWheelLevelObject* Gears(CQXRenderer* holder)
{
    auto* g = new CGGameGearWheelLevelObject();
    g->SetPosition(20.0f, 392.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 400.0f, 240.0f, 0.0f);
    g->m_fModule = 5.0f;
    g->m_rcAxis.Set(-6.0f, -6.0f, 6.0f, 6.0f, 0.0f);
    g->m_strAxisTexFilename.Assign(u"drag_axis.png");
    const struct {
        const char16_t* texture;
        int teeth;
        bool drag;
        CGVector3 start;
    } wheels[] = {
        {u"drag_gear_12.png", 12, false, {}},
        {u"drag_gear_8.png", 8, true, {120, 190, 0}},
        {u"drag_gear_16.png", 16, true, {300, 180, 0}},
    };
    for (const auto& w : wheels) {
        auto* e = new CGGearWheel();
        // The picture's teeth reach to its edge: its side is teeth x module plus one module.
        const float side = (static_cast<float>(w.teeth) + 1.0f) * g->m_fModule;
        AssignRef(e->m_pGeometry, DragPicture(holder, w.texture, side, side, {}).Get());
        e->m_nTooth = w.teeth;
        e->m_blDrag = w.drag;
        e->m_vDefPos = w.start;
        g->m_arrWheels.Adopt(e);
    }
    g->GetGear(0)->m_vAxisPos = {90.0f, 60.0f, 0.0f};
    g->LayOutChain();
    g->Reset();
    return g;
}

bool WriteDragPictures()
{
    const int g = kGearPicture;
    return WritePicture(u"drag_jigsaw.png", kJigsawSide, kJigsawSide, Landscape) &&
           WritePicture(u"drag_block_red.png", 64, 64,
                        [](int x, int y) { return DragBlock(x, y, 64, 64, 210, 50, 40); }) &&
           WritePicture(u"drag_block_blue.png", 64, 64,
                        [](int x, int y) { return DragBlock(x, y, 64, 64, 50, 90, 210); }) &&
           WritePicture(u"drag_block_tall.png", 64, 128,
                        [](int x, int y) { return DragBlock(x, y, 64, 128, 60, 180, 70); }) &&
           WritePicture(u"drag_gear_12.png", g, g, [=](int x, int y) { return Gear(x, y, g, 12, 200, 170, 60); }) &&
           WritePicture(u"drag_gear_8.png", g, g, [=](int x, int y) { return Gear(x, y, g, 8, 170, 170, 190); }) &&
           WritePicture(u"drag_gear_16.png", g, g, [=](int x, int y) { return Gear(x, y, g, 16, 190, 110, 60); }) &&
           // A home's outline, dashed and light over a faint fill.
           WritePicture(u"drag_slot.png", 64, 64,
                        [](int x, int y) {
                            if (x < 3 || y < 3 || x >= 61 || y >= 61)
                                return (x + y) / 6 % 2 == 0 ? DragArgb(255, 220, 220, 200) : DragArgb(255, 120, 120, 110);
                            return DragArgb(40, 255, 255, 255);
                        }) &&
           WritePicture(u"drag_axis.png", 16, 16, [](int x, int y) {
               return std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f) < 6.5f
                          ? DragArgb(255, 60, 60, 70)
                          : 0u;
           });
}

} // namespace

bool WriteDragShowcaseData()
{
    if (!WriteDragPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_drag",
                               {u"Drag every piece home and set the gears turning",
                                u"Placez chaque pi\u00e8ce et faites tourner les engrenages"},
                               [](PuzzleShowcase& s) {
        s.AddScenery(JigsawFrame(s.Holder()), u"jigsaw_frame");
        s.AddPuzzle(Jigsaw(s.Holder()), u"jigsaw");
        // Each sign at its puzzle's top-right corner, clear of the pieces' homes.
        AddSolvedSign(s, u"jigsaw", 390.0f, 120.0f);
        const char16_t* slots[] = {u"anchored_slot_red", u"anchored_slot_blue", u"anchored_slot_tall"};
        for (int i = 0; i < 3; ++i)
            s.AddScenery(AnchoredSlot(s.Holder(), kAnchoredHomes[i]), slots[i]);
        s.AddPuzzle(Anchored(s.Holder()), u"anchored");
        AddSolvedSign(s, u"anchored", 870.0f, 180.0f);
        s.AddPuzzle(Gears(s.Holder()), u"gears");
        AddSolvedSign(s, u"gears", 390.0f, 422.0f);
        // The jigsaw's turn is the right button's, and a piece turned upright
        // where it belongs locks only on its next drop; the two square homes
        // of the blocks look alike.
        s.AddLabel(u"drag_jigsaw_rule",
                   {u"Jigsaw: right click turns a piece. Turned upright at its place, it locks when dropped there "
                    u"again.",
                    u"Puzzle : le clic droit tourne une pi\u00e8ce. Remise droite \u00e0 sa place, elle s'y fixe "
                    u"une fois repos\u00e9e."},
                   565.0f, 140.0f, 250.0f);
        s.AddLabel(u"drag_anchored_rule",
                   {u"Blocks: the red one to the left home, the blue one to the middle, the green one to the tall "
                    u"one.",
                    u"Blocs : le rouge \u00e0 gauche, le bleu au milieu, le vert dans la grande place."},
                   670.0f, 500.0f, 400.0f);
    });
}

} // namespace sampledata
