// The graphs showcase: an Euler path over a five-node house (a square with a
// roof; its two odd nodes are the roof's feet), a Tower of Hanoi of three
// rings and three bottles of 8, 5 and 3 units, the first full, to be brought
// to 4. Solving all three completes the level.

#include <cstdint>
#include <string>

#include "effects/sprite_anim.h"
#include "level/level_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/logic/euler_graph.h"
#include "puzzles/logic/hanoi_tower.h"
#include "puzzles/logic/pour.h"
#include "render/exp_material.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

uint8_t GraphsChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t GraphsRgb(int r, int g, int b)
{
    return 0xFF000000u | (uint32_t{GraphsChannel(r)} << 16) | (uint32_t{GraphsChannel(g)} << 8) | GraphsChannel(b);
}

uint32_t Scaled(uint32_t argb, int percent)
{
    return GraphsRgb(static_cast<int>((argb >> 16) & 0xFF) * percent / 100,
                     static_cast<int>((argb >> 8) & 0xFF) * percent / 100,
                     static_cast<int>(argb & 0xFF) * percent / 100);
}

// A disc with a darker rim, transparent outside.
bool WriteDisc(const char16_t* name, uint32_t argb)
{
    return WritePicture(name, 48, 48, [=](int x, int y) {
        const int d2 = (x - 24) * (x - 24) + (y - 24) * (y - 24);
        if (d2 >= 23 * 23)
            return 0x00000000u;
        return d2 >= 18 * 18 ? Scaled(argb, 50) : argb;
    });
}

// A band along the picture (an edge's texture: u runs along the line).
bool WriteBand(const char16_t* name, uint32_t argb)
{
    return WritePicture(name, 32, 32, [=](int, int y) {
        if (y < 9 || y >= 23)
            return 0x00000000u;
        return y < 11 || y >= 21 ? Scaled(argb, 60) : argb;
    });
}

// A ring: a rounded bar with a lighter top.
bool WriteRing(const char16_t* name, uint32_t argb)
{
    return WritePicture(name, 64, 16, [=](int x, int y) {
        const bool corner = (x < 3 || x >= 61) && (y < 3 || y >= 13);
        if (corner)
            return 0x00000000u;
        if (y < 2 || y >= 14 || x < 2 || x >= 62)
            return Scaled(argb, 45);
        return y < 5 ? Scaled(argb, 130) : argb;
    });
}

// A glass: a frame and a base, clear inside, so the liquid shows through.
bool WriteGlass(const char16_t* name, uint32_t argb)
{
    return WritePicture(name, 32, 64, [=](int x, int y) {
        if (x < 3 || x >= 29 || y >= 60)
            return argb;
        return 0x30FFFFFFu;
    });
}

bool WriteGraphsPictures()
{
    return WriteDisc(u"graphs_node.png", 0xFF5070A0u) && WriteDisc(u"graphs_node_true.png", 0xFF40C060u) &&
           WriteDisc(u"graphs_node_false.png", 0xFFD04040u) && WriteDisc(u"graphs_node_sel.png", 0xFFF0C030u) &&
           WriteBand(u"graphs_edge_back.png", 0xFF8890A0u) && WriteBand(u"graphs_edge_true.png", 0xFF50D070u) &&
           WriteBand(u"graphs_edge_false.png", 0xFFE05050u) && WriteBand(u"graphs_edge_sel.png", 0xFFF0C030u) &&
           WriteRing(u"graphs_ring_a.png", 0xFFC04040u) && WriteRing(u"graphs_ring_a_over.png", 0xFFF07070u) &&
           WriteRing(u"graphs_ring_b.png", 0xFF40A050u) && WriteRing(u"graphs_ring_b_over.png", 0xFF70E080u) &&
           WriteRing(u"graphs_ring_c.png", 0xFF4060C0u) && WriteRing(u"graphs_ring_c_over.png", 0xFF80A0FFu) &&
           WriteGlass(u"graphs_glass.png", 0xFFD0D8E0u) && WriteGlass(u"graphs_glass_over.png", 0xFFFFFFA0u) &&
           WriteGlass(u"graphs_glass_sel.png", 0xFFFFC040u) &&
           WritePicture(u"graphs_peg.png", 32, 64, [](int x, int y) {
               // A post on a base plate, the rest clear.
               // The last row stays clear: filtering wraps it onto the first.
               if (y >= 59 && y < 63)
                   return 0xFF806040u;
               return x >= 14 && x < 18 && y >= 8 && y < 59 ? 0xFFA08060u : 0x00000000u;
           }) &&
           WritePicture(u"graphs_drop.png", 16, 16, [](int x, int y) {
               return (x - 8) * (x - 8) + (y - 8) * (y - 8) < 36 ? 0xFF60A0FFu : 0x00000000u;
           });
}

// A rectangle of half extents (hw, hh) round its origin, textured whole.
CRefPtr<CGExpSimpleGeometryR> RectPicture(CQXRenderer* holder, const char16_t* name, float hw, float hh,
                                          const char16_t* texture)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
    CGMatrix identity;
    identity.SetIdentity();
    g->SetMatrix(identity);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y, float u, float w) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = w;
        return p;
    };
    group->AddFace({{v(-hw, -hh, 0, 0), v(hw, -hh, 1, 0), v(hw, hh, 1, 1)}});
    group->AddFace({{v(-hw, -hh, 0, 0), v(hw, hh, 1, 1), v(-hw, hh, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

CGGameEulerGraphLevelObject* House(CQXRenderer* holder)
{
    auto* e = new CGGameEulerGraphLevelObject();
    e->SetPosition(150.0f, 230.0f, 10.0f);
    e->m_rcGame.Set(-110.0f, -130.0f, 110.0f, 180.0f, 0.0f);
    e->m_fNodeRadius = 22.0f;
    // Square 0-1-2-3, roof 4 over 0 and 1.
    const struct {
        float x, y;
        std::initializer_list<int32_t> neighbours;
    } nodes[] = {
        {-80, 0, {1, 3, 4}}, {80, 0, {2, 4}}, {80, 150, {3}}, {-80, 150, {}}, {0, -110, {}},
    };
    int32_t id = 0;
    for (const auto& n : nodes) {
        auto* node = new CGGameEulerGraphLevelObject::CGGraphNode();
        node->m_nID = id++;
        node->m_vPos = {n.x, n.y};
        node->m_arrNeighbours.assign(n.neighbours);
        e->m_arrNodes.Adopt(node);
    }
    e->m_pGeomVertNormal = DrawableSquarePicture(holder, u"node", 20.0f, u"graphs_node.png").Detach();
    e->m_pGeomVertOverTrue = DrawableSquarePicture(holder, u"node_true", 22.0f, u"graphs_node_true.png").Detach();
    e->m_pGeomVertOverFalse = DrawableSquarePicture(holder, u"node_false", 22.0f, u"graphs_node_false.png").Detach();
    e->m_pGeomVertSelected = DrawableSquarePicture(holder, u"node_sel", 22.0f, u"graphs_node_sel.png").Detach();
    e->m_strTexDisableFilename.Assign(u"graphs_edge_back.png");
    e->m_strTexTrueFilename.Assign(u"graphs_edge_true.png");
    e->m_strTexFalseFilename.Assign(u"graphs_edge_false.png");
    e->m_strTexSelectedFilename.Assign(u"graphs_edge_sel.png");
    e->ResetGame();
    return e;
}

CGGameHanoiTowerLevelObject* Towers(CQXRenderer* holder)
{
    auto* h = new CGGameHanoiTowerLevelObject();
    h->SetPosition(470.0f, 490.0f, 10.0f);
    // Centred on the origin, so the drawing and the input agree.
    h->m_rcGame.Set(-200.0f, -120.0f, 200.0f, 120.0f, 0.0f);
    h->m_blDrawTowersRects = true;
    const struct {
        float width;
        const char16_t* normal;
        const char16_t* over;
    } rings[] = {
        {112, u"graphs_ring_a.png", u"graphs_ring_a_over.png"},
        {84, u"graphs_ring_b.png", u"graphs_ring_b_over.png"},
        {56, u"graphs_ring_c.png", u"graphs_ring_c_over.png"},
    };
    for (const auto& r : rings) {
        auto* ring = new CGGameHanoiTowerLevelObject::CRing();
        ring->m_vRingSize = {r.width, 24.0f};
        ring->m_pNorm = RectPicture(holder, r.normal, r.width * 0.5f, 12.0f, r.normal).Detach();
        ring->m_pOver = RectPicture(holder, r.over, r.width * 0.5f, 12.0f, r.over).Detach();
        // Any order: the reset stacks them widest first.
        h->m_arrTowerTarget.Adopt(ring);
    }
    h->ResetGame();
    return h;
}

// A drop bobbing over a bottle.
CGSpriteAnimation* Drops(CQXRenderer* holder, const char16_t* id, float rise)
{
    auto* anim = new CGSpriteAnimation();
    auto body = DrawableSquarePicture(holder, id, 8.0f, u"graphs_drop.png");
    anim->AddGeometry(body.Get());
    for (int i = 0; i < 3; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.12f;
        frame->m_vPos = {0.0f, rise * static_cast<float>(i), 0.0f};
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(body.Get());
        frame->AddLayer(layer.Get());
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(SpriteAnim_PlayLooping);
    return anim;
}

CGGamePourLevelObject* Bottles(CQXRenderer* holder)
{
    auto* p = new CGGamePourLevelObject();
    p->SetPosition(480.0f, 190.0f, 10.0f);
    // Round the bottles and the drops over the tallest one, no wider.
    p->m_rcGame.Set(-190.0f, -130.0f, 190.0f, 170.0f, 0.0f);
    p->m_fPourSpeed = 6.0f;
    p->m_fTargetFirstBottleVolume = 4.0f;
    p->m_pAnimOuttake = Drops(holder, u"drop_out", -6.0f);
    p->m_pAnimIntake = Drops(holder, u"drop_in", 6.0f);
    const struct {
        float x, capacity, volume;
        uint32_t colour;
    } bottles[] = {
        {-140, 8, 8, 0xFF3080E0u},
        {0, 5, 0, 0xFF30B0C0u},
        {130, 3, 0, 0xFF50C070u},
    };
    for (const auto& b : bottles) {
        auto* bottle = new CGGamePourLevelObject::CBottle();
        const float hh = 15.0f * b.capacity + 6.0f;
        bottle->m_vPos = {b.x, 160.0f - hh};
        bottle->m_fMaxVolume = b.capacity;
        bottle->m_fCurVolume = b.volume;
        bottle->m_nColor = b.colour;
        // The liquid fills the glass inside its frame and above its base.
        bottle->m_rcFillRect.Set(-34.0f, -hh + 2.0f, 34.0f, hh - 6.0f, 0.0f);
        bottle->m_vCheckAnimPos = {b.x, 160.0f - 2.0f * hh - 24.0f};
        bottle->SetGeometry(0, RectPicture(holder, u"glass", 40.0f, hh, u"graphs_glass.png").Get());
        bottle->SetGeometry(1, RectPicture(holder, u"glass_over", 40.0f, hh, u"graphs_glass_over.png").Get());
        bottle->SetGeometry(2, RectPicture(holder, u"glass_sel", 40.0f, hh, u"graphs_glass_sel.png").Get());
        p->m_arrBottles.Adopt(bottle);
    }
    return p;
}

// A peg behind each tower, so a player sees where the rings may go.
CGLevelObject* Peg(CQXRenderer* holder, const CGGameHanoiTowerLevelObject& h, int32_t tower)
{
    const CGRect& rc = h.TowerRect(tower);
    auto* s = new CGStaticLevelObject();
    const float hw = (rc.right - rc.left) * 0.5f, hh = (rc.bottom - rc.top) * 0.5f;
    s->SetGeometry(RectPicture(holder, u"peg", hw, hh, u"graphs_peg.png").Get());
    s->SetRawPosition(h.m_vPos.x + rc.left + hw, h.m_vPos.y + rc.top + hh, 20.0f);
    s->m_nFlags = kFlagVisible;
    return s;
}

} // namespace

bool WriteGraphsShowcaseData()
{
    if (!WriteGraphsPictures())
        return false;
    if (!WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_graphs",
                               {u"Trace the house, move the tower, leave 4 units in the big bottle",
                                u"Tracez la maison, d\u00e9placez la tour, laissez 4 unit\u00e9s dans la grande bouteille"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(House(s.Holder()), u"euler_house");
        CGGameHanoiTowerLevelObject* towers = Towers(s.Holder());
        const char16_t* pegs[] = {u"peg_start", u"peg_middle", u"peg_target"};
        for (int32_t t = 0; t < CGGameHanoiTowerLevelObject::kTowerCount; ++t)
            s.AddScenery(Peg(s.Holder(), *towers, t), pegs[t]);
        s.AddPuzzle(towers, u"hanoi_three");
        s.AddPuzzle(Bottles(s.Holder()), u"pour_853");
        // The first bottle holding 4 is the whole end: the tick says so over it.
        AddSolvedSign(s, u"pour_853", 340.0f, 200.0f);
        // What each bottle holds, under it, and what the first is to keep.
        const struct {
            const char16_t* id;
            ShowcaseTask text;
            float x, width;
        } sizes[] = {{u"graphs_bottle_8", {u"8 units: leave 4", u"Gardez 4 sur 8"}, 330.0f, 220.0f},
                     {u"graphs_bottle_5", {u"5 units", u"5 unit\u00e9s"}, 480.0f, 110.0f},
                     {u"graphs_bottle_3", {u"3 units", u"3 unit\u00e9s"}, 610.0f, 110.0f}};
        for (const auto& b : sizes)
            s.AddLabel(b.id, b.text, b.x, 362.0f, b.width);
        // Which peg is the tower's goal, and what a ring may stand on.
        s.AddLabel(u"graphs_tower_rule",
                   {u"Tower: move all the rings onto the right peg, one at a time, never a ring on a smaller one.",
                    u"Tour : mettez tous les anneaux sur le piquet de droite, un \u00e0 la fois, jamais sur un plus "
                    u"petit."},
                   830.0f, 480.0f, 280.0f);
    });
}

} // namespace sampledata
