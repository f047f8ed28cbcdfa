// The turning showcase: the two-ring ball puzzle with four buttons that send
// its turn words, both rotating 2 x 2 block puzzles on 4 x 4 pictures, a
// hexagon of balls in three colours with its start and solution stored, the
// rotating groups with their five buttons and sixteen pieces, and a 4 x 4
// ring of eight whose four kinds sit in the quadrants. Every picture is drawn
// here. A level started from the file mixes the rings and both block
// pictures at random; the hexagon, the groups and the ring of eight start
// from written starts. Solving all of them completes it, and each shows a
// green tick once done.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/ref_counter.h"
#include "level/event.h"
#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/tiles/game_eight.h"
#include "puzzles/tiles/rotate_rect.h"
#include "puzzles/tiles/rotate_rect_ext.h"
#include "puzzles/tiles/rotta_balls.h"
#include "puzzles/tiles/triple_rect_rotate.h"
#include "render/exp_geometry_r.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

uint32_t TurningRgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A shaded disc of the colour on a clear ground, centred in a size x size square at (ox, 0).
uint32_t Ball(int x, int y, int ox, int size, int r, int g, int b)
{
    const float h = static_cast<float>(size) / 2.0f;
    const float dx = static_cast<float>(x - ox) + 0.5f - h, dy = static_cast<float>(y) + 0.5f - h;
    const float d = std::sqrt(dx * dx + dy * dy) / (h - 1.0f);
    if (d > 1.0f)
        return 0x00000000u;
    // Lit from the upper left.
    const float lit = 1.15f - 0.55f * std::sqrt((dx + h / 3) * (dx + h / 3) + (dy + h / 3) * (dy + h / 3)) / h;
    return TurningRgb(static_cast<int>(static_cast<float>(r) * lit), static_cast<int>(static_cast<float>(g) * lit),
               static_cast<int>(static_cast<float>(b) * lit));
}

// A 4 x 4 picture of 32-texel tiles: a blend across it, a dark frame round
// each tile and a bright mark that grows with the tile's number.
uint32_t Tile(int x, int y, int r0, int g0, int b0, int r1, int g1, int b1)
{
    const int t = (x + y) * 255 / 254;
    int r = r0 + (r1 - r0) * t / 255, g = g0 + (g1 - g0) * t / 255, b = b0 + (b1 - b0) * t / 255;
    const int tx = x % 32, ty = y % 32, n = (y / 32) * 4 + x / 32;
    if (tx < 2 || ty < 2 || tx >= 30 || ty >= 30)
        return TurningRgb(r / 3, g / 3, b / 3);
    if (ty >= 6 && ty < 9 && tx >= 6 && tx < 6 + (n + 1))
        return TurningRgb(250, 250, 250);
    if (tx >= 22 && tx < 26 && ty >= 12 && ty < 12 + (n % 4 + 1) * 4 && (ty - 12) % 4 < 3)
        return TurningRgb(250, 250, 250);
    return TurningRgb(r, g, b);
}

bool WriteTurningPictures()
{
    const int kinds[4][3] = {{220, 60, 50}, {60, 170, 70}, {60, 100, 220}, {230, 200, 60}};
    bool ok = WritePicture(u"turn_balls.png", 64, 32, [](int x, int y) {
        return x < 32 ? Ball(x, y, 0, 32, 235, 185, 40) : Ball(x, y, 32, 32, 50, 110, 230);
    });
    ok = ok &&
         WritePicture(u"turn_rect_a.png", 128, 128, [](int x, int y) { return Tile(x, y, 40, 90, 200, 220, 170, 40); });
    ok = ok &&
         WritePicture(u"turn_rect_b.png", 128, 128, [](int x, int y) { return Tile(x, y, 30, 160, 90, 200, 50, 120); });
    // The block under the pointer: a bright frame, clear inside.
    ok = ok && WritePicture(u"turn_rect_over.png", 64, 64, [](int x, int y) {
        const bool frame = x < 3 || y < 3 || x >= 61 || y >= 61;
        return frame ? 0xFFFFF0A0u : 0x00000000u;
    });
    for (int k = 0; k < 4; ++k) {
        const int r = kinds[k][0], g = kinds[k][1], b = kinds[k][2];
        CGString name(u"turn_kind");
        name.AppendInt(k);
        name.Append(u".png");
        ok = ok && WritePicture(name.c_str(), 32, 32, [=](int x, int y) {
            const bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
            return frame ? TurningRgb(r / 3, g / 3, b / 3) : TurningRgb(r, g, b);
        });
    }
    ok = ok && WritePicture(u"turn_cursor.png", 32, 32, [](int x, int y) {
        const bool frame = x < 3 || y < 3 || x >= 29 || y >= 29;
        return frame ? 0xFFFFFFFFu : 0x00000000u;
    });
    // The hexagon's balls: each colour plain, lit under the pointer, dark when pressed.
    const int balls[3][3] = {{225, 70, 60}, {240, 205, 70}, {70, 120, 230}};
    const char16_t* looks[3] = {u"", u"_lit", u"_press"};
    const int gains[3] = {100, 135, 65};
    for (int c = 0; c < 3; ++c) {
        for (int l = 0; l < 3; ++l) {
            CGString name(u"turn_hex");
            name.AppendInt(c);
            name.Append(looks[l]);
            name.Append(u".png");
            const int r = balls[c][0] * gains[l] / 100, g = balls[c][1] * gains[l] / 100,
                      b = balls[c][2] * gains[l] / 100;
            ok = ok && WritePicture(name.c_str(), 32, 32, [=](int x, int y) { return Ball(x, y, 0, 32, r, g, b); });
        }
    }
    ok = ok && WritePicture(u"turn_hole.png", 32, 32, [](int x, int y) { return Ball(x, y, 0, 32, 60, 50, 45); });
    ok = ok && WritePicture(u"turn_button.png", 32, 32, [](int x, int y) {
        const bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
        return frame ? 0xFF202020u : TurningRgb(150 + y * 3, 150 + y * 3, 160 + y * 2);
    });
    // The two rings' buttons: the plain button with a dark arrow turning the
    // ring to the left or to the right.
    for (const bool left : {true, false})
        ok = ok && WritePicture(left ? u"turn_button_left.png" : u"turn_button_right.png", 32, 32, [=](int x, int y) {
                 const bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
                 const int along = left ? 16 - x : x - 16, across = std::abs(y - 16);
                 const bool arrow = (along >= 0 && along <= 10 && across * 10 <= (10 - along) * 9) ||
                                    (along >= -10 && along < 0 && across <= 2);
                 return frame ? 0xFF202020u : arrow ? 0xFF303040u : TurningRgb(150 + y * 3, 150 + y * 3, 160 + y * 2);
             });
    return ok;
}

// The goals in small, 64 x 64 on a dark square: what a solved puzzle shows.
uint32_t GoalGround(int x, int y)
{
    return x < 2 || y < 2 || x >= 62 || y >= 62 ? 0xFFD0D0D0u : 0xFF202428u;
}

// A ball of radius r at (cx, cy) in the colour, or the ground.
uint32_t GoalBall(int x, int y, float cx, float cy, float r, uint32_t colour, uint32_t ground)
{
    const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
    return dx * dx + dy * dy <= r * r ? colour : ground;
}

bool WriteTurningGoals()
{
    constexpr float kPi = 3.14159265f;
    const uint32_t yellow = TurningRgb(235, 185, 40), blue = TurningRgb(50, 110, 230);
    // The two rings: the left one all yellow, the right one blue but for the
    // two balls it shares with the left.
    bool ok = WritePicture(u"turn_goal_rings.png", 64, 64, [=](int x, int y) {
        uint32_t c = GoalGround(x, y);
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * kPi / 3.0f;
            c = GoalBall(x, y, 37.0f + 15.0f * std::cos(a), 32.0f + 15.0f * std::sin(a), 4.5f, blue, c);
        }
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * kPi / 3.0f;
            c = GoalBall(x, y, 22.0f + 15.0f * std::cos(a), 32.0f + 15.0f * std::sin(a), 4.5f, yellow, c);
        }
        return c;
    });
    // The hexagon: rows of 3, 4, 5, 4 and 3 balls; two red, one yellow, two blue.
    const uint32_t rows[5] = {TurningRgb(225, 70, 60), TurningRgb(225, 70, 60), TurningRgb(240, 205, 70),
                              TurningRgb(70, 120, 230), TurningRgb(70, 120, 230)};
    ok = ok && WritePicture(u"turn_goal_hexagon.png", 64, 64, [=](int x, int y) {
        uint32_t c = GoalGround(x, y);
        for (int r = 0; r < 5; ++r) {
            const int count = 5 - std::abs(r - 2);
            for (int i = 0; i < count; ++i)
                c = GoalBall(x, y, 32.0f + (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * 11.0f,
                             10.0f + 11.0f * static_cast<float>(r), 4.5f, rows[r], c);
        }
        return c;
    });
    // The ring of eight: one kind per quadrant, in the kinds' colours.
    const int kinds[4][3] = {{220, 60, 50}, {60, 170, 70}, {60, 100, 220}, {230, 200, 60}};
    ok = ok && WritePicture(u"turn_goal_quadrants.png", 64, 64, [=](int x, int y) {
        if (x < 2 || y < 2 || x >= 62 || y >= 62)
            return 0xFFD0D0D0u;
        const int tx = (x - 2) % 15, ty = (y - 2) % 15;
        if (tx < 2 || ty < 2)
            return 0xFF202428u;
        const int* k = kinds[(y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0)];
        return TurningRgb(k[0], k[1], k[2]);
    });
    return ok;
}

CGLevelObject* TurningGoal(CQXRenderer* holder, const char16_t* picture, float x, float y)
{
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(DrawableSquarePicture(holder, picture, 26.0f, picture).Get());
    o->SetRawPosition(x, y, 5.0f);
    o->m_nFlags = kFlagVisible;
    return o;
}

CGButtonLevelObject* TurnButton(CQXRenderer* holder, const char16_t* target, const char16_t* word, float x, float y)
{
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(x, y, 5.0f);
    // "circle1_left" and the like: the arrow of the word's turn.
    const bool left = std::u16string(word).ends_with(u"left");
    auto picture = DrawableSquarePicture(holder, left ? u"turn_button_left" : u"turn_button_right", 18.0f,
                                         left ? u"turn_button_left.png" : u"turn_button_right.png");
    for (int s : {CGButtonLevelObject::kStateNormal, CGButtonLevelObject::kStateOver, CGButtonLevelObject::kStateClick})
        b->SetGeometry(s, picture.Get());
    b->m_arrOnClickEvents.Adopt(CommandTo(target, word));
    return b;
}

CGGameEightLevelObject* TwoRings()
{
    auto* g = new CGGameEightLevelObject();
    g->SetPosition(30.0f, 100.0f, 10.0f);
    g->m_strTexFilename.Assign(u"turn_balls.png");
    g->m_rcBall.Set(-16.0f, -16.0f, 16.0f, 16.0f, 0.0f);
    g->m_vCircle1Pos = {100.0f, 140.0f, 0.0f};
    g->m_nBallsCount = 6;
    g->m_fCircleRad = 70.0f;
    // At -60 and +60 degrees: ring 2's centre lies one radius to the right.
    g->m_nIntersectID1 = 1;
    g->m_nIntersectID2 = 5;
    // The file holds the solved rings; the level start mixes them.
    g->SkipGame();
    g->m_nFlags &= ~kSolvedStateBits;
    g->Shuffle();
    return g;
}

template <class T>
T* Blocks(const char16_t* picture, float x, float y)
{
    auto* g = new T();
    g->SetPosition(x, y, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 200.0f, 200.0f, 0.0f);
    g->m_strGameTexFilename.Assign(picture);
    g->m_strOverRectTexFilename.Assign(u"turn_rect_over.png");
    g->m_nRows = g->m_nCols = 4;
    g->m_nTexRows = g->m_nTexCols = 4;
    g->m_fTileWidth = g->m_fTileHeight = 32.0f;
    g->m_nGenerateTurnCount = 2;
    g->SkipGame();
    g->m_nFlags &= ~kSolvedStateBits;
    return g;
}

CGGameTripleRectRotateLevelObject* RingOfEight(CQXRenderer* holder)
{
    auto* g = new CGGameTripleRectRotateLevelObject();
    g->SetPosition(890.0f, 270.0f, 10.0f);
    g->m_rcGame.Set(-130.0f, -130.0f, 130.0f, 130.0f, 0.0f);
    g->m_nRows = g->m_nCols = 4;
    g->m_vTileSize = {60.0f, 60.0f};
    g->m_fRotateTime = 0.4f;
    g->m_nGenerateTurnCount = 2;
    for (int k = 0; k < 4; ++k) {
        CGString name(u"turn_kind");
        name.AppendInt(k);
        name.Append(u".png");
        g->m_arrTileTypes.Add(DrawableSquarePicture(holder, name.c_str(), 28.0f, name.c_str()).Get());
    }
    AssignRef(g->m_pGeomCursor, DrawableSquarePicture(holder, u"turn_cursor", 30.0f, u"turn_cursor.png").Get());
    // Solved: one kind per quadrant.
    std::vector<CGGameTripleRectRotateLevelObject::CTile> tiles(16);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t kind = (i / 8) * 2 + (i % 4) / 2;
        tiles[static_cast<size_t>(i)] = {kind, kind, kind, {}};
    }
    g->SetTiles(tiles);
    // The written start: three turns the other way, around the top-left,
    // bottom-right and top-right inner cells; clicking those cells in the
    // reverse order solves it. No random turns: the level starts from it.
    for (auto [row, column] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 2}})
        g->RotateRing(row, column, false);
    g->SaveInitState();
    g->m_nGenerateTurnCount = 0;
    g->InitGame();
    return g;
}

CGGameRottaBallsLevelObject* Hexagon(CQXRenderer* holder)
{
    auto* g = new CGGameRottaBallsLevelObject();
    g->SetPosition(150.0f, 505.0f, 10.0f);
    g->m_rcGame.Set(-125.0f, -125.0f, 125.0f, 125.0f, 0.0f);
    g->m_fBallRadius = 20.0f;
    g->m_fBallsMargin = 4.0f;
    g->m_nCenterRowBallsCount = 5;
    AssignRef(g->m_pHoleGeometry, DrawableSquarePicture(holder, u"turn_hole", 21.0f, u"turn_hole.png").Get());
    for (int c = 0; c < 3; ++c) {
        auto* entry = new CGGameRottaBallsLevelObject::CGBallStates();
        const char16_t* looks[4] = {u".png", u"_lit.png", u"_lit.png", u"_press.png"};
        for (int32_t s = CGGameRottaBallsLevelObject::kBallNorm; s <= CGGameRottaBallsLevelObject::kBallPress; ++s) {
            CGString name(u"turn_hex");
            name.AppendInt(c);
            name.Append(looks[s]);
            entry->SetPicture(s, DrawableSquarePicture(holder, name.c_str(), 19.0f, name.c_str()).Get());
        }
        g->m_arrBallPalette.Adopt(entry);
    }
    g->ResetGame();
    // The solution: the two top rows red, the middle row yellow, the two
    // bottom rows blue.
    std::vector<CGGameRottaBallsLevelObject::CStoredCell> cells = g->StoredCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i) / 5;
        cells[i].nCurColor = cells[i].nTrueColor = row < 2 ? 0 : (row == 2 ? 1 : 2);
    }
    g->SetCells(cells);
    // The start: two turns the other way (five clockwise each), around the
    // centre and the ball above it, so two clicks solve it.
    for (auto [row, column] : {std::pair{2, 2}, std::pair{1, 2}})
        for (int k = 0; k < 5; ++k)
            g->RotateAround(row, column);
    g->SaveInitMatrix();
    g->ResetGame();
    return g;
}

CGGameRotateRectExtLevelObject* TurningGroups(CQXRenderer* holder)
{
    auto* g = new CGGameRotateRectExtLevelObject();
    g->SetPosition(640.0f, 480.0f, 10.0f);
    g->m_rcCenter.Set(-40.0f, -40.0f, 40.0f, 40.0f, 0.0f);
    g->m_rcSmall.Set(-32.0f, -32.0f, 32.0f, 32.0f, 0.0f);
    auto centre = DrawableSquarePicture(holder, u"turn_centre_button", 40.0f, u"turn_button.png");
    auto small = DrawableSquarePicture(holder, u"turn_small_button", 32.0f, u"turn_button.png");
    for (int s :
         {CGButtonLevelObject::kStateNormal, CGButtonLevelObject::kStateOver, CGButtonLevelObject::kStateClick}) {
        g->m_pCenterBtn->SetGeometry(s, centre.Get());
        g->m_pSmallBtn->SetGeometry(s, small.Get());
    }
    // Four pieces of each group's kind, in group order.
    for (int k = 0; k < 4; ++k) {
        CGString name(u"turn_kind");
        name.AppendInt(k);
        name.Append(u".png");
        auto piece = DrawableSquarePicture(holder, name.c_str(), 13.0f, name.c_str());
        for (int i = 0; i < 4; ++i)
            g->m_arrElements.Add(piece.Get());
    }
    // No random presses: the start is the solved groups with one centre
    // pass, every group holding its neighbour's inner piece.
    g->m_nGenerateTurnCount = 0;
    g->RebuildButtons();
    return g;
}

} // namespace

bool WriteTurningShowcaseData()
{
    if (!WriteTurningPictures() || !WriteTurningGoals())
        return false;
    if (!WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_turning",
                               {u"Turn every ring, block and group back in place",
                                u"Tournez anneaux, blocs et groupes \u00e0 leur place"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(TwoRings(), u"two_rings");
        const struct {
            const char16_t* name;
            const char16_t* word;
            float x;
        } buttons[] = {
            {u"btn_circle1_left", u"circle1_left", 60.0f},
            {u"btn_circle1_right", u"circle1_right", 110.0f},
            {u"btn_circle2_left", u"circle2_left", 200.0f},
            {u"btn_circle2_right", u"circle2_right", 250.0f},
        };
        for (const auto& b : buttons)
            s.AddScenery(TurnButton(s.Holder(), u"two_rings", b.word, b.x, 360.0f), b.name);
        s.AddPuzzle(Blocks<CGGameRotateRectLevelObject>(u"turn_rect_a.png", 320.0f, 60.0f), u"blocks_checker");
        s.AddPuzzle(Blocks<CGGameSimpleRotateRectLevelObject>(u"turn_rect_b.png", 320.0f, 400.0f), u"blocks_simple");
        s.AddPuzzle(Hexagon(s.Holder()), u"hexagon");
        s.AddPuzzle(TurningGroups(s.Holder()), u"groups");
        s.AddPuzzle(RingOfEight(s.Holder()), u"ring_of_eight");
        // Each puzzle's sign: above the rings, beside each block picture, at
        // the hexagon's corner, on the groups' centre button, under the ring
        // of eight.
        AddSolvedSign(s, u"two_rings", 165.0f, 125.0f);
        AddSolvedSign(s, u"blocks_checker", 545.0f, 75.0f);
        AddSolvedSign(s, u"blocks_simple", 295.0f, 415.0f);
        AddSolvedSign(s, u"hexagon", 40.0f, 400.0f);
        AddSolvedSign(s, u"groups", 640.0f, 480.0f);
        AddSolvedSign(s, u"ring_of_eight", 890.0f, 420.0f);
        // The goals the puzzles' own pictures do not show: where the yellow
        // balls go, the hexagon's rows, the ring of eight's quadrants.
        const struct {
            const char16_t* name;
            const char16_t* picture;
            float x, y;
            const char16_t* label;
            float labelX, labelY;
        } goals[] = {
            {u"two_rings_goal", u"turn_goal_rings.png", 60.0f, 120.0f, u"two_rings_goal_label", 60.0f, 160.0f},
            {u"hexagon_goal", u"turn_goal_hexagon.png", 250.0f, 598.0f, u"hexagon_goal_label", 250.0f, 556.0f},
            {u"ring_of_eight_goal", u"turn_goal_quadrants.png", 965.0f, 450.0f, u"ring_of_eight_goal_label", 965.0f,
             410.0f},
        };
        for (const auto& g : goals) {
            s.AddScenery(TurningGoal(s.Holder(), g.picture, g.x, g.y), g.name);
            s.AddLabel(g.label, {u"Goal", u"But"}, g.labelX, g.labelY, 60.0f);
        }
    });
}

} // namespace sampledata
