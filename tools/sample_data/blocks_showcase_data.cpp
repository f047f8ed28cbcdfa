// The blocks showcase: a 4 x 4 brick board with three bricks (the red main
// brick is to reach the exit marked at the right edge of its row), the
// rolling cubes with a picture of the board they are to show, a 3 x 3
// line-shifting grid with its four arrows and the places its blocks are to
// reach, and a 4 x 4 number-jump grid on its cells. Every picture is drawn
// here. Each puzzle shows a tick once solved; solving all four completes the
// level.

#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "core/ref_counter.h"
#include "objects/env_geometry.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/tiles/digital_jump.h"
#include "puzzles/tiles/move_blocks.h"
#include "puzzles/tiles/release_brick.h"
#include "puzzles/tiles/rolling_cubes.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

uint32_t BlocksRgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A picture of w x h units drawn from a square texture (the square of side 1 scaled).
CRefPtr<CGExpSimpleGeometryR> Panel(CQXRenderer* holder, const char16_t* texture, float w, float h)
{
    auto g = SquarePicture(texture, 0.5f, texture);
    CGMatrix m;
    m.SetScaling(w, h, 1.0f);
    g->SetMatrix(m);
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

// A framed block with rounded-off corners in a colour, shaded from the top.
uint32_t Block(int x, int y, int w, int h, int r, int g, int b)
{
    const bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
    if (corner)
        return 0x00000000u;
    const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
    const int lit = 30 - y * 40 / h;
    return frame ? BlocksRgb(r / 3, g / 3, b / 3) : BlocksRgb(r + lit, g + lit, b + lit);
}

// n pips on a w-wide square (the dice layout of 1 to 6).
bool Pip(int x, int y, int size, int n)
{
    static const int kPips[6][6][2] = {
        {{2, 2}},
        {{1, 1}, {3, 3}},
        {{1, 1}, {2, 2}, {3, 3}},
        {{1, 1}, {3, 1}, {1, 3}, {3, 3}},
        {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {3, 3}},
        {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}},
    };
    const float step = static_cast<float>(size) / 4.0f, r = step / 2.8f;
    for (int i = 0; i < n && i < 6; ++i) {
        const float dx = static_cast<float>(x) + 0.5f - step * static_cast<float>(kPips[n - 1][i][0]);
        const float dy = static_cast<float>(y) + 0.5f - step * static_cast<float>(kPips[n - 1][i][1]);
        if (dx * dx + dy * dy < r * r)
            return true;
    }
    return false;
}

// A triangle pointing left, right, up or down on a square of side 32.
bool BlocksArrow(int x, int y, int side)
{
    const int along = side == 0 ? x : (side == 1 ? 31 - x : (side == 2 ? y : 31 - y));
    const int across = side <= 1 ? y : x;
    return along >= 6 && along < 26 && std::abs(across - 16) * 2 < (along - 6) * 2 + 2;
}

CGString Name(const char16_t* stem, int i)
{
    CGString s(stem);
    s.AppendInt(i);
    s.Append(u".png");
    return s;
}

bool WriteBlocksPictures()
{
    bool ok =
        WritePicture(u"blocks_brick_h.png", 64, 32, [](int x, int y) { return Block(x, y, 64, 32, 170, 120, 60); });
    ok = ok &&
         WritePicture(u"blocks_brick_v.png", 32, 64, [](int x, int y) { return Block(x, y, 32, 64, 170, 120, 60); });
    ok = ok &&
         WritePicture(u"blocks_brick_main.png", 64, 32, [](int x, int y) { return Block(x, y, 64, 32, 210, 40, 40); });
    const int faces[6][3] = {{70, 90, 200},  {60, 160, 80},   {200, 170, 50},
                             {170, 70, 170}, {230, 230, 220}, {200, 90, 40}};
    for (int f = 0; f < 6; ++f) {
        const int r = faces[f][0], g = faces[f][1], b = faces[f][2];
        ok = ok && WritePicture(Name(u"blocks_face", f).c_str(), 64, 64, [=](int x, int y) {
            return Pip(x, y, 64, f + 1) ? BlocksRgb(25, 25, 30) : Block(x, y, 64, 64, r, g, b);
        });
    }
    ok = ok && WritePicture(u"blocks_fixed.png", 32, 32, [](int x, int y) {
        return ((x + y) / 4) % 2 ? Block(x, y, 32, 32, 90, 90, 95) : Block(x, y, 32, 32, 60, 60, 65);
    });
    ok = ok &&
         WritePicture(u"blocks_movable.png", 32, 32, [](int x, int y) { return Block(x, y, 32, 32, 60, 170, 200); });
    for (int side = 0; side < 4; ++side)
        ok = ok && WritePicture(Name(u"blocks_arrow", side).c_str(), 32, 32, [=](int x, int y) {
                 return BlocksArrow(x, y, side)
                            ? BlocksRgb(240, 220, 90)
                            : (x < 2 || y < 2 || x >= 30 || y >= 30 ? BlocksRgb(40, 40, 40) : 0x60303030u);
             });
    // Number n in state s: n pips on its colour; brighter when over, a white
    // frame when selected, greyed once jumped.
    const int numbers[4][3] = {{200, 70, 60}, {60, 150, 210}, {90, 180, 80}, {210, 160, 50}};
    for (int n = 0; n < 4; ++n)
        for (int s = 0; s < 4; ++s) {
            int r = numbers[n][0], g = numbers[n][1], b = numbers[n][2];
            if (s == 1)
                r += 40, g += 40, b += 40;
            if (s == 3)
                r = g = b = (r + g + b) / 4;
            ok = ok && WritePicture(Name(u"blocks_number", n * 4 + s).c_str(), 64, 64, [=](int x, int y) {
                if (s == 2 && (x < 5 || y < 5 || x >= 59 || y >= 59))
                    return BlocksRgb(255, 255, 255);
                return Pip(x, y, 64, n + 1) ? BlocksRgb(20, 20, 20) : Block(x, y, 64, 64, r, g, b);
            });
        }
    // The brick board's exit: a dark red cell with an arrow to the right edge.
    ok = ok && WritePicture(u"blocks_exit.png", 64, 64, [](int x, int y) {
        if (x < 2 || y < 2 || x >= 62 || y >= 62)
            return BlocksRgb(150, 40, 40);
        const bool arrow = (x >= 14 && x < 36 && y >= 27 && y < 37) || (x >= 36 && x < 52 && std::abs(y - 32) < 52 - x);
        return arrow ? BlocksRgb(170, 60, 60) : BlocksRgb(55, 18, 18);
    });
    // A place a movable block is to reach: a dashed frame in its colour.
    ok = ok && WritePicture(u"blocks_target.png", 32, 32, [](int x, int y) {
        const bool edge = x < 3 || y < 3 || x >= 29 || y >= 29;
        return edge && ((x + y) / 4) % 2 == 0 ? BlocksRgb(60, 170, 200) : 0x00000000u;
    });
    // The number grid's cells, under its tiles: dim, with a light edge.
    ok = ok && WritePicture(u"blocks_cell.png", 32, 32, [](int x, int y) {
        return x < 1 || y < 1 || x >= 31 || y >= 31 ? BlocksRgb(90, 96, 110) : BlocksRgb(28, 30, 38);
    });
    // The cubes' goal: an arrow, then the board in small with every cube on
    // face 4 (five pips) and the gap in the middle.
    ok = ok && WritePicture(u"blocks_goal.png", 128, 96, [](int x, int y) {
        if (x < 28) {
            const bool arrow = (x >= 4 && x < 16 && y >= 44 && y < 52) || (x >= 16 && std::abs(y - 48) < 28 - x);
            return arrow ? BlocksRgb(240, 220, 90) : 0x00000000u;
        }
        const int bx = x - 32, by = y;
        if (bx < 0 || bx >= 96)
            return 0x00000000u;
        const int cx = bx / 32, cy = by / 32;
        if (cx == 1 && cy == 1)
            return BlocksRgb(20, 20, 24);
        const int lx = bx % 32, ly = by % 32;
        return Pip(lx, ly, 32, 5) ? BlocksRgb(25, 25, 30) : Block(lx, ly, 32, 32, 230, 230, 220);
    });
    for (int s = 0; s < 2; ++s)
        ok = ok && WritePicture(Name(u"blocks_place", s).c_str(), 64, 64, [=](int x, int y) {
            const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
            return d < 24 * 24 && d >= 18 * 18 ? (s ? BlocksRgb(255, 255, 160) : BlocksRgb(160, 160, 120))
                                               : 0x00000000u;
        });
    return ok;
}

CGReleaseBrickLevelObject* Bricks(CQXRenderer* holder)
{
    auto* g = new CGReleaseBrickLevelObject();
    g->SetPosition(40.0f, 100.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 240.0f, 240.0f, 0.0f);
    g->m_dwNumColumns = g->m_dwNumRows = 4;
    g->m_nFinishCellX = 3;
    g->m_nFinishCellY = 1;
    g->m_blDrawRect = true;
    const struct {
        const char16_t* picture;
        float w, h;
    } types[] = {
        {u"blocks_brick_h.png", 116, 56}, {u"blocks_brick_v.png", 56, 116}, {u"blocks_brick_main.png", 116, 56}};
    for (const auto& t : types) {
        auto* type = new CGReleaseBrickLevelObject::CBrickType();
        type->m_nLength = 2;
        AssignRef(type->m_pGeom, Panel(holder, t.picture, t.w, t.h).Get());
        g->m_arrBickPalette.Adopt(type);
    }
    // The main brick waits behind the upright one, which waits on the lower
    // lying one: three drags free the way.
    const struct {
        int32_t type;
        bool vertical;
        int32_t x, y, tx, ty;
    } bricks[] = {{2, false, 0, 1, 2, 1}, {1, true, 2, 0, 2, 2}, {0, false, 1, 2, 0, 2}};
    for (const auto& b : bricks) {
        auto* brick = new CGReleaseBrickLevelObject::CBrick();
        brick->m_nType = b.type;
        brick->m_blVertical = b.vertical;
        brick->m_nInitCellPosX = brick->m_nCellPosX = b.x;
        brick->m_nInitCellPosY = brick->m_nCellPosY = b.y;
        brick->m_nTrueCellPosX = b.tx;
        brick->m_nTrueCellPosY = b.ty;
        g->m_arrBicks.Adopt(brick);
    }
    g->InitGame();
    return g;
}

CGGameRollingCubesLevelObject* Cubes(CQXRenderer* holder)
{
    auto* g = new CGGameRollingCubesLevelObject();
    g->SetPosition(300.0f, 100.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 240.0f, 240.0f, 0.0f);
    g->m_fMarginH = g->m_fMarginV = 12.0f;
    g->m_blDrawRect = true;
    for (int f = 0; f < 6; ++f) {
        auto* e = new CGEnvGeometry();
        const CGString name = Name(u"blocks_face", f);
        e->SetGeometry(DrawableSquarePicture(holder, name.c_str(), 34.0f, name.c_str()).Get());
        g->m_arrGeometry.Adopt(e);
    }
    g->InitGame();
    return g;
}

CRefPtr<CGButton> PictureButton(CQXRenderer* holder, const char16_t* picture, float half)
{
    auto b = CRefPtr<CGButton>::Adopt(new CGButton());
    auto geometry = DrawableSquarePicture(holder, picture, half, picture);
    for (int s = nEGBS_Normal; s <= nEGBS_Click; ++s)
        b->SetGeometry(s, geometry.Get());
    return b;
}

CGGameMoveBlocksLevelObject* LineShift(CQXRenderer* holder)
{
    auto* g = new CGGameMoveBlocksLevelObject();
    g->SetPosition(840.0f, 300.0f, 10.0f);
    g->m_rcGame.Set(-150.0f, -150.0f, 150.0f, 150.0f, 0.0f);
    g->m_nRows = g->m_nCols = 3;
    g->m_vTileSize = {60.0f, 60.0f};
    AssignRef(g->m_pGeomCellStatic,
              DrawableSquarePicture(holder, u"blocks_fixed.png", 28.0f, u"blocks_fixed.png").Get());
    AssignRef(g->m_pGeomCellMovable,
              DrawableSquarePicture(holder, u"blocks_movable.png", 28.0f, u"blocks_movable.png").Get());
    CGButton** templates[] = {&g->m_pBtnLeft, &g->m_pBtnRight, &g->m_pBtnUp, &g->m_pBtnDown};
    for (int side = 0; side < 4; ++side)
        AssignRef(*templates[side], PictureButton(holder, Name(u"blocks_arrow", side).c_str(), 22.0f).Get());
    // Two movable blocks trade corners past a fixed centre: two pushes right
    // on the top row, two left on the bottom one.
    using C = CGGameMoveBlocksLevelObject;
    const int32_t start[9] = {C::kMovable, 0, 0, 0, C::kFixed, 0, 0, 0, C::kMovable};
    const int32_t solved[9] = {0, 0, C::kMovable, 0, C::kFixed, 0, C::kMovable, 0, 0};
    std::vector<C::CCell> cells;
    for (int i = 0; i < 9; ++i)
        cells.push_back({start[i], start[i], solved[i]});
    g->SetCells(cells);
    g->BuildButtons();
    return g;
}

CGGameDigitalJumpLevelObject* NumberJumps(CQXRenderer* holder)
{
    auto* g = new CGGameDigitalJumpLevelObject();
    g->SetPosition(420.0f, 490.0f, 10.0f);
    g->m_rcGame.Set(-130.0f, -130.0f, 130.0f, 130.0f, 0.0f);
    g->m_nRows = g->m_nCols = 4;
    g->m_vTileSize = {60.0f, 60.0f};
    CGButton* looks[4] = {g->m_pBtn_1, g->m_pBtn_2, g->m_pBtn_3, g->m_pBtn_4};
    for (int n = 0; n < 4; ++n)
        for (int s = 0; s < 4; ++s) {
            const CGString name = Name(u"blocks_number", n * 4 + s);
            looks[n]->SetGeometry(s, DrawableSquarePicture(holder, name.c_str(), 26.0f, name.c_str()).Get());
        }
    for (int s = 0; s < 2; ++s) {
        const CGString name = Name(u"blocks_place", s);
        g->m_pBtn_place->SetGeometry(s, DrawableSquarePicture(holder, name.c_str(), 26.0f, name.c_str()).Get());
    }
    // A 1, a 2 and a 3 in three corners; each has somewhere to jump.
    const int32_t start[16] = {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    std::vector<CGGameDigitalJumpLevelObject::CCell> cells;
    for (int32_t n : start)
        cells.push_back({n, n, 0});
    g->SetCells(cells);
    return g;
}

// A picture that is only looked at, centred on (x, y); z 30 lies under the
// puzzles (they stand at 10).
CGLevelObject* BlocksScenery(CRefPtr<CGExpSimpleGeometryR> picture, float x, float y, float z)
{
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(picture.Get());
    o->SetRawPosition(x, y, z);
    o->m_nFlags = kFlagVisible;
    return o;
}

} // namespace

bool WriteBlocksShowcaseData()
{
    if (!WriteBlocksPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_blocks",
                               {u"Free the red brick, roll, shift and jump the numbers",
                                u"Lib\u00e9rez la brique rouge, roulez, d\u00e9calez, sautez"},
                               [](PuzzleShowcase& s) {
        CQXRenderer* h = s.Holder();
        // The finish cell (3, 1) of the brick board, under the bricks.
        s.AddScenery(BlocksScenery(DrawableSquarePicture(h, u"exit", 28.0f, u"blocks_exit.png"), 250.0f, 190.0f, 30.0f),
                     u"bricks_exit");
        s.AddPuzzle(Bricks(h), u"bricks");
        AddSolvedSign(s, u"bricks", 262.0f, 82.0f);
        s.AddPuzzle(Cubes(h), u"cubes");
        s.AddScenery(BlocksScenery(Panel(h, u"blocks_goal.png", 120.0f, 90.0f), 617.0f, 220.0f, 10.0f), u"cubes_goal");
        AddSolvedSign(s, u"cubes", 522.0f, 82.0f);
        // The two places of the line-shift grid that its blocks are to reach.
        const std::tuple<float, float, const char16_t*> targets[] = {{900.0f, 240.0f, u"line_shift_target_a"},
                                                                     {780.0f, 360.0f, u"line_shift_target_b"}};
        for (auto [x, y, name] : targets)
            s.AddScenery(BlocksScenery(DrawableSquarePicture(h, u"target", 30.0f, u"blocks_target.png"), x, y, 30.0f),
                         name);
        s.AddPuzzle(LineShift(h), u"line_shift");
        AddSolvedSign(s, u"line_shift", 960.0f, 180.0f);
        for (int i = 0; i < 16; ++i) {
            CGString name(u"number_cell_");
            name.AppendInt(i);
            s.AddScenery(BlocksScenery(DrawableSquarePicture(h, u"cell", 29.0f, u"blocks_cell.png"),
                                       420.0f + 60.0f * (static_cast<float>(i % 4) - 1.5f),
                                       490.0f + 60.0f * (static_cast<float>(i / 4) - 1.5f), 30.0f),
                         name.c_str());
        }
        s.AddPuzzle(NumberJumps(h), u"number_jumps");
        AddSolvedSign(s, u"number_jumps", 575.0f, 380.0f);
        // The cubes roll by their own table, not as a real die does: the
        // turns a player meets, and how long the way is.
        s.AddLabel(u"blocks_cubes_rule",
                   {u"Cubes: roll each into the gap until all show 5 and the gap is in the middle. Not real dice: "
                    u"rolling up turns 6-1-5-2, rolling right 6-3-5-4. 36 rolls at the fewest.",
                    u"Cubes : roulez-les dans le trou jusqu'\u00e0 ce que tous montrent 5, trou au centre. Pas de "
                    u"vrais d\u00e9s : vers le haut 6-1-5-2, vers la droite 6-3-5-4. 36 coups au moins."},
                   680.0f, 525.0f, 240.0f);
    });
}

} // namespace sampledata
