// The mazes showcase: a 4 x 4 sliding-marker maze with borders and a 5 x 4
// box-pushing board with two boxes, both played by pointing and clicking; a
// 5 x 5 labyrinth over its maze picture, played with four arrow buttons that
// send the direction words; and a 5 x 5 mouse hole with its own four buttons
// and a "reset" button, whose lose events set the variable "mouse_lost".

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "objects/env_geometry.h"
#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/placement/mouse_hole.h"
#include "puzzles/tiles/orbox.h"
#include "puzzles/tiles/sokoban.h"
#include "sample_data.h"
#include "showcase_goal.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kPic = 64;
constexpr float kMazeCell = 80.0f;
constexpr float kLabTile = 60.0f;
constexpr int kLabSide = 5;
// The labyrinth's open cells, row by row: a path from the top-left to the bottom-right.
constexpr int32_t kLabCells[kLabSide * kLabSide] = {
    1, 1, 1, 0, 0,  //
    0, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0,  //
    0, 1, 0, 1, 0,  //
    0, 1, 0, 1, 1,
};

constexpr float kBoxCell = 50.0f;
constexpr float kBoxX = 40.0f;
constexpr float kBoxY = 430.0f;
// The box-pushing board, row by row: walls, floor, two boxes on their starts
// and two targets; the figure starts on cell 2.
constexpr int32_t kBoxCells[20] = {
    1, 2,  2, 2,  1,  //
    2, 12, 2, 12, 2,  //
    2, 2,  1, 2,  2,  //
    1, 18, 2, 18, 1,
};
constexpr float kMouseTile = 40.0f;
constexpr int kMouseSide = 5;
constexpr float kMouseX = 480.0f;
constexpr float kMouseY = 530.0f;
// The mouse hole's open cells: a ring round two walls with a corridor across
// the middle, where the mouse's home, the hole and the cheese lie in a row.
constexpr int32_t kMouseCells[kMouseSide * kMouseSide] = {
    1, 1, 1, 1, 1,  //
    1, 0, 0, 0, 1,  //
    1, 1, 1, 1, 1,  //
    1, 0, 0, 0, 1,  //
    1, 1, 1, 1, 1,
};

uint32_t MazesArgb(int a, int r, int g, int b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

bool WriteBoxAndMousePictures()
{
    const int c = kPic / 2;
    auto disc = [](int x, int y, int radius) { return (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius; };
    auto tile = [](uint32_t edge, uint32_t inside) {
        return [=](int x, int y) { return x < 2 || y < 2 || x >= kPic - 2 || y >= kPic - 2 ? edge : inside; };
    };
    // A triangle pointing right, in one colour per arrow state.
    auto arrow = [](uint32_t colour) {
        return [=](int x, int y) { return x >= 8 && std::abs(y - c) <= (kPic - x) / 2 - 4 ? colour : 0u; };
    };
    const struct {
        const char16_t* name;
        uint32_t colour;
    } arrows[] = {{u"sokoban_blocked.png", MazesArgb(255, 120, 40, 40)},
                  {u"sokoban_possible.png", MazesArgb(255, 210, 210, 220)},
                  {u"sokoban_pointed.png", MazesArgb(255, 250, 220, 60)},
                  {u"sokoban_moving.png", MazesArgb(255, 250, 140, 40)}};
    for (const auto& a : arrows)
        if (!WritePicture(a.name, kPic, kPic, arrow(a.colour)))
            return false;
    return WritePicture(u"sokoban_wall.png", kPic, kPic,
                        tile(MazesArgb(255, 60, 40, 30), MazesArgb(255, 110, 80, 60))) &&
           WritePicture(u"sokoban_floor.png", kPic, kPic,
                        tile(MazesArgb(255, 150, 150, 140), MazesArgb(255, 200, 200, 185))) &&
           WritePicture(u"sokoban_target.png", kPic, kPic,
                        [&](int x, int y) {
                            return disc(x, y, 14) ? MazesArgb(255, 60, 160, 70) : MazesArgb(255, 200, 200, 185);
                        }) &&
           WritePicture(u"sokoban_box.png", kPic, kPic,
                        [&](int x, int y) {
                            const bool edge = x < 6 || y < 6 || x >= kPic - 6 || y >= kPic - 6 || std::abs(x - y) < 3;
                            return edge ? MazesArgb(255, 120, 70, 20) : MazesArgb(255, 200, 140, 60);
                        }) &&
           WritePicture(u"sokoban_player.png", kPic, kPic,
                        [&](int x, int y) { return disc(x, y, 24) ? MazesArgb(255, 50, 90, 200) : 0u; }) &&
           // The mouse hole's picture: open cells light, walls dark, the hole a black disc.
           WritePicture(u"mouse_maze.png", 4 * kPic, 4 * kPic,
                        [&](int x, int y) {
                            const int col = x * kMouseSide / (4 * kPic), row = y * kMouseSide / (4 * kPic);
                            const int cx = (2 * col + 1) * 4 * kPic / (2 * kMouseSide) - x;
                            const int cy = (2 * row + 1) * 4 * kPic / (2 * kMouseSide) - y;
                            if (row == 2 && col == 2 && cx * cx + cy * cy <= 18 * 18)
                                return MazesArgb(255, 20, 15, 10);
                            return kMouseCells[row * kMouseSide + col] ? MazesArgb(255, 190, 220, 170)
                                                                       : MazesArgb(255, 50, 70, 40);
                        }) &&
           WritePicture(u"mouse_cheese.png", kPic, kPic,
                        [&](int x, int y) {
                            const bool hole = disc(x - 8, y + 6, 4) || disc(x + 6, y - 8, 5);
                            return y >= 16 && y < 48 && x >= 12 + (48 - y) / 2 && x < 54 && !hole
                                       ? MazesArgb(255, 250, 200, 40)
                                       : 0u;
                        }) &&
           // The mouse faces left: a grey body, a pink nose on the left.
           WritePicture(u"mouse_body.png", kPic, kPic,
                        [&](int x, int y) {
                            if (disc(x + 22, y, 4))
                                return MazesArgb(255, 240, 130, 150);
                            const int dx = x - c - 4, dy = y - c;
                            return dx * dx * 4 + dy * dy * 9 <= 26 * 26 * 4 ? MazesArgb(255, 130, 130, 140) : 0u;
                        }) &&
           true;
}

bool WriteMazesButton(const std::u16string& name, const std::u16string& word, uint32_t edge, uint32_t inside);

// The labyrinth's and the mouse's buttons, "lab_<word>.png" and
// "mouse_<word>.png", each with its direction's arrow.
bool WriteMazesButtons()
{
    bool ok = true;
    for (const char16_t* word : {u"up", u"down", u"left", u"right"}) {
        ok = ok &&
             WriteMazesButton(u"lab_" + std::u16string(word) + u".png", word, MazesArgb(255, 40, 60, 110),
                              MazesArgb(255, 90, 130, 210)) &&
             WriteMazesButton(u"mouse_" + std::u16string(word) + u".png", word, MazesArgb(255, 30, 90, 40),
                              MazesArgb(255, 80, 180, 90));
    }
    return ok && WriteMazesButton(u"mouse_reset.png", u"reset", MazesArgb(255, 110, 30, 30), MazesArgb(255, 210, 70, 60));
}

// A button's mark, white over its colours: an arrow along the direction word
// ("up", "down", "left", "right"), or a ring for "reset".
bool MazesButtonMark(int x, int y, const std::u16string& word)
{
    const int dx = x - kPic / 2, dy = y - kPic / 2;
    if (word == u"reset") {
        const int d2 = dx * dx + dy * dy;
        return d2 >= 10 * 10 && d2 <= 15 * 15 && !(dx > 0 && dy < 0 && dx > -dy / 2);
    }
    // Along the arrow and across it.
    const int along = word == u"up" ? -dy : word == u"down" ? dy : word == u"left" ? -dx : dx;
    const int across = word == u"up" || word == u"down" ? dx : dy;
    const bool head = along >= 0 && along <= 18 && std::abs(across) * 10 <= (18 - along) * 9;
    const bool shaft = along >= -16 && along < 0 && std::abs(across) <= 4;
    return head || shaft;
}

// A square button in two colours, its mark on it.
bool WriteMazesButton(const std::u16string& name, const std::u16string& word, uint32_t edge, uint32_t inside)
{
    return WritePicture(name.c_str(), kPic, kPic, [&](int x, int y) {
        if (x < 4 || y < 4 || x >= kPic - 4 || y >= kPic - 4)
            return edge;
        return MazesButtonMark(x, y, word) ? MazesArgb(255, 250, 250, 240) : inside;
    });
}

bool WriteMazesPictures()
{
    const int c = kPic / 2;
    auto disc = [](int x, int y, int radius) { return (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius; };
    return WritePicture(u"maze_marker.png", kPic, kPic,
                        [&](int x, int y) { return disc(x, y, 24) ? MazesArgb(255, 230, 190, 40) : 0u; }) &&
           // A triangle pointing right; the maze tints it.
           WritePicture(u"maze_arrow.png", kPic, kPic,
                        [&](int x, int y) {
                            const int half = (kPic - x) / 2;
                            return x >= 8 && std::abs(y - c) <= half - 4 ? MazesArgb(255, 255, 255, 255) : 0u;
                        }) &&
           // An upright bar across the full height.
           WritePicture(u"maze_bar.png", kPic, kPic,
                        [&](int x, int) { return std::abs(x - c) <= 3 ? MazesArgb(255, 200, 70, 50) : 0u; }) &&
           WritePicture(u"maze_corner.png", kPic, kPic, [&](int x, int y) {
               return disc(x, y, 30) ? MazesArgb(255, 150, 50, 40) : 0u;
           }) &&
           WritePicture(u"maze_floor.png", kPic, kPic, [&](int x, int y) {
               const bool edge = x < 2 || y < 2 || x >= kPic - 2 || y >= kPic - 2;
               return edge ? MazesArgb(255, 60, 70, 90) : MazesArgb(255, 110, 125, 150);
           }) &&
           WritePicture(u"lab_token.png", kPic, kPic,
                        [&](int x, int y) { return disc(x, y, 26) ? MazesArgb(255, 60, 200, 90) : 0u; }) &&
           // The labyrinth's picture: open cells light, walls dark; a side of a
           // power of two so that the picture fills its square.
           WritePicture(u"lab_maze.png", 4 * kPic, 4 * kPic,
                        [&](int x, int y) {
                            const int cell = (y * kLabSide / (4 * kPic)) * kLabSide + x * kLabSide / (4 * kPic);
                            return kLabCells[cell] ? MazesArgb(255, 220, 210, 180) : MazesArgb(255, 70, 60, 50);
                        }) &&
           WriteMazesButtons() && WriteBoxAndMousePictures();
}

CGLevelObject* MazesPicture(CQXRenderer* holder, const char16_t* name, float half, float x, float y, float z)
{
    auto* p = new CGStaticLevelObject();
    p->SetGeometry(DrawableSquarePicture(holder, name, half, name).Get());
    p->SetPosition(x, y, z);
    p->m_nFlags = kFlagVisible;
    return p;
}

// Marker starts top-left (0) and must stop on cell 10; the borders make the
// way down, right, up, left, down.
CGOrboxPuzzleLevelObject* Orbox(CQXRenderer* holder)
{
    auto* g = new CGOrboxPuzzleLevelObject();
    g->SetPosition(40.0f, 100.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 4 * kMazeCell, 4 * kMazeCell, 0.0f);
    g->m_fSpeed = 600.0f;
    g->m_blDrawRect = true;
    g->m_vColorArrowInactive = {0.6f, 0.6f, 0.7f, 0.8f};
    g->m_vColorArrowActive = {1.0f, 0.9f, 0.3f, 1.0f};
    for (int i = 0; i < 16; ++i)
        g->m_arrPuzzle.Adopt(new CGOrboxPuzzleElement());
    g->m_arrPuzzle.GetAt(1)->m_blRight = true;
    g->m_arrPuzzle.GetAt(6)->m_blLeft = true;
    g->m_arrPuzzle.GetAt(11)->m_blLeft = true;
    g->m_arrPuzzle.GetAt(14)->m_blUp = true;
    g->SetBoardSize(4, 4);
    g->m_nStartPointID = 0;
    g->m_nEndPointID = 10;
    AssignRef(g->m_pGeomMarker, DrawableSquarePicture(holder, u"maze_marker", 26.0f, u"maze_marker.png").Get());
    AssignRef(g->m_pGeomArrow, DrawableSquarePicture(holder, u"maze_arrow", 14.0f, u"maze_arrow.png").Get());
    AssignRef(g->m_pGeomBar, DrawableSquarePicture(holder, u"maze_bar", kMazeCell / 2, u"maze_bar.png").Get());
    AssignRef(g->m_pGeomCorner, DrawableSquarePicture(holder, u"maze_corner", 5.0f, u"maze_corner.png").Get());
    g->InitGame();
    return g;
}

CGGameLabyrinthLevelObject* Labyrinth()
{
    auto* g = new CGGameLabyrinthLevelObject();
    g->SetPosition(540.0f, 260.0f, 10.0f);
    g->m_fTileWidth = g->m_fTileHeight = kLabTile;
    g->m_fFishkaWidth = g->m_fFishkaHeight = 40.0f;
    g->m_nRows = g->m_nCols = kLabSide;
    g->m_arrCells.assign(std::begin(kLabCells), std::end(kLabCells));
    g->m_nFinishRow = g->m_nFinishCol = kLabSide - 1;
    g->m_strTexFilename.Assign(u"lab_token.png");
    g->Reset();
    return g;
}

CGButtonLevelObject* MazesArrow(CQXRenderer* holder, float x, float y, const char16_t* word,
                           const char16_t* target = u"labyrinth", const char16_t* prefix = u"lab_")
{
    const std::u16string name = prefix + std::u16string(word) + u".png";
    const char16_t* picture = name.c_str();
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(x, y, 5.0f);
    for (int s : {CGButtonLevelObject::kStateNormal, CGButtonLevelObject::kStateOver, CGButtonLevelObject::kStateClick})
        b->SetGeometry(s, DrawableSquarePicture(holder, picture, 22.0f, picture).Get());
    b->m_arrOnClickEvents.Adopt(CommandTo(target, word));
    return b;
}

// A geometry placed by its own matrix: turned about its centre, then moved.
CGEnvGeometry* Placed(CQXRenderer* holder, const char16_t* picture, float half, float turn, float x, float y)
{
    auto g = SquarePicture(picture, half, picture);
    CGMatrix r, t;
    r.SetRotationZ(turn);
    t.SetTranslation(x, y, 0.0f);
    g->SetMatrix(r * t);
    auto drawable = CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
    auto* e = new CGEnvGeometry();
    e->SetGeometry(drawable.Get());
    return e;
}

// The figure starts on cell 2; pushing both boxes down fills the targets.
CGSokobanPuzzleLevelObject* Sokoban(CQXRenderer* holder)
{
    auto* g = new CGSokobanPuzzleLevelObject();
    g->SetPosition(kBoxX, kBoxY, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 5 * kBoxCell, 4 * kBoxCell, 0.0f);
    g->SetBoardSize(4, 5);
    g->m_arrCells.assign(std::begin(kBoxCells), std::end(kBoxCells));
    g->m_nStartPointID = 2;
    g->m_fSpeed = 400.0f;
    g->m_blDrawRect = true;
    g->m_arrGeometries.Adopt(Placed(holder, u"sokoban_box.png", 22.0f, 0.0f, 0.0f, 0.0f));
    g->m_arrGeometries.Adopt(Placed(holder, u"sokoban_player.png", 18.0f, 0.0f, 0.0f, 0.0f));
    constexpr float kQuarter = 1.5707964f;
    // Left, right, up, down; each blocked, possible, pointed, pointed while moving.
    const struct {
        float turn, dx, dy;
    } sides[] = {{2 * kQuarter, -1, 0}, {0, 1, 0}, {-kQuarter, 0, -1}, {kQuarter, 0, 1}};
    const char16_t* states[] = {u"sokoban_blocked.png", u"sokoban_possible.png", u"sokoban_pointed.png",
                                u"sokoban_moving.png"};
    for (const auto& side : sides)
        for (const char16_t* state : states)
            g->m_arrGeometries.Adopt(Placed(holder, state, 7.0f, side.turn, side.dx * 20.0f, side.dy * 20.0f));
    g->InitGame();
    return g;
}

// Two frames of the mouse picture, the second a little higher.
CGSpriteAnimation* MouseAnim(CQXRenderer* holder, float delay, float lift)
{
    auto* anim = new CGSpriteAnimation();
    auto body = DrawableSquarePicture(holder, u"mouse_body", 18.0f, u"mouse_body.png");
    anim->AddGeometry(body.Get());
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = delay;
        frame->m_vPos = {0.0f, i == 0 ? 0.0f : -lift, 0.0f};
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(body.Get());
        frame->AddLayer(layer.Get());
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(SpriteAnim_PlayLooping);
    return anim;
}

// The mouse lives at the left end of the middle corridor, the hole is its
// middle and the cheese starts at its right end, just beyond the mouse's nose.
CGGameMouseHoleLevelObject* MouseHole(CQXRenderer* holder)
{
    auto* g = new CGGameMouseHoleLevelObject();
    g->SetPosition(kMouseX, kMouseY, 10.0f);
    g->m_fTileWidth = g->m_fTileHeight = kMouseTile;
    g->m_nRows = g->m_nCols = kMouseSide;
    for (int32_t open : kMouseCells)
        g->m_arrCells.push_back({open, -1});
    g->m_nStartMouseRow = 2;
    g->m_nStartMouseCol = 0;
    g->m_nStartCheeseRow = 2;
    g->m_nStartCheeseCol = 4;
    g->m_nFinishRow = g->m_nFinishCol = 2;
    g->m_nNorm = 3;
    g->m_fMouseSpeed = 4.0f;
    g->m_fMouseStandDelay = 0.5f;
    AssignRef(g->m_pCheeseGeometry, DrawableSquarePicture(holder, u"mouse_cheese", 16.0f, u"mouse_cheese.png").Get());
    g->m_pMouseRunAnim = MouseAnim(holder, 0.08f, 3.0f);
    g->m_pMouseStandAnim = MouseAnim(holder, 0.6f, 1.0f);
    auto lost = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_LogicVarEvent));
    lost->m_strLOID.Assign(u"mouse_lost");
    g->m_pOnLoseEvents->AddEvent(lost.Get());
    g->ResetGame();
    return g;
}

} // namespace

bool WriteMazesShowcaseData()
{
    if (!WriteMazesPictures() || !WriteSolvedSignPicture() || !WriteGoalMarkPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_mazes",
                               {u"Lead each marker, box, ball and mouse to its goal",
                                u"Menez chaque pion, caisse, bille et souris \u00e0 son but"},
                               [](PuzzleShowcase& s) {
        CQXRenderer* holder = s.Holder();
        for (int i = 0; i < 16; ++i)
            s.AddScenery(MazesPicture(holder, u"maze_floor.png", kMazeCell / 2, 40.0f + kMazeCell * (i % 4 + 0.5f),
                                 100.0f + kMazeCell * (i / 4 + 0.5f), 30.0f),
                         (u"maze_floor_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        // The marker's goal (cell 10) and the labyrinth's exit, marked on
        // their floors from the start: the puzzles show them only once solved.
        AddGoalMark(s, u"orbox_goal", 40.0f + 2.5f * kMazeCell, 100.0f + 2.5f * kMazeCell, kMazeCell * 0.45f, 20.0f);
        s.AddPuzzle(Orbox(holder), u"orbox");
        // Each sign lies on its board's top-right cell, where no piece's way leads.
        AddSolvedSign(s, u"orbox", 40.0f + 3.5f * kMazeCell, 100.0f + 0.5f * kMazeCell);
        s.AddScenery(MazesPicture(holder, u"lab_maze.png", kLabTile * kLabSide / 2, 540.0f, 260.0f, 30.0f),
                     u"lab_maze");
        AddGoalMark(s, u"labyrinth_goal", 540.0f + (kLabSide / 2) * kLabTile, 260.0f + (kLabSide / 2) * kLabTile,
                    kLabTile * 0.45f, 20.0f);
        s.AddPuzzle(Labyrinth(), u"labyrinth");
        AddSolvedSign(s, u"labyrinth", 540.0f + 2.0f * kLabTile, 260.0f - 2.0f * kLabTile);
        s.AddScenery(MazesArrow(holder, 860.0f, 230.0f, u"up"), u"lab_up");
        s.AddScenery(MazesArrow(holder, 860.0f, 330.0f, u"down"), u"lab_down");
        s.AddScenery(MazesArrow(holder, 800.0f, 280.0f, u"left"), u"lab_left");
        s.AddScenery(MazesArrow(holder, 920.0f, 280.0f, u"right"), u"lab_right");
        for (int i = 0; i < 20; ++i) {
            const int32_t v = kBoxCells[i];
            const char16_t* tile = v == 1    ? u"sokoban_wall.png"
                                   : v == 18 ? u"sokoban_target.png"
                                             : u"sokoban_floor.png";
            s.AddScenery(MazesPicture(holder, tile, kBoxCell / 2, kBoxX + kBoxCell * (i % 5 + 0.5f),
                                 kBoxY + kBoxCell * (i / 5 + 0.5f), 30.0f),
                         (u"sokoban_cell_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        }
        s.AddPuzzle(Sokoban(holder), u"sokoban");
        AddSolvedSign(s, u"sokoban", kBoxX + 4.5f * kBoxCell, kBoxY + 0.5f * kBoxCell);
        s.AddScenery(MazesPicture(holder, u"mouse_maze.png", kMouseTile * kMouseSide / 2, kMouseX, kMouseY, 30.0f),
                     u"mouse_maze");
        s.AddVariable(u"mouse_lost");
        s.AddPuzzle(MouseHole(holder), u"mouse_hole");
        AddSolvedSign(s, u"mouse_hole", kMouseX + 1.5f * kMouseTile, kMouseY - 1.5f * kMouseTile);
        const struct {
            const char16_t* name;
            const char16_t* word;
            float x, y;
        } mouseButtons[] = {{u"mouse_up", u"up", 700.0f, 470.0f},       {u"mouse_down", u"down", 700.0f, 570.0f},
                            {u"mouse_left", u"left", 640.0f, 520.0f},   {u"mouse_right", u"right", 760.0f, 520.0f},
                            {u"mouse_reset_btn", u"reset", 860.0f, 520.0f}};
        for (const auto& b : mouseButtons)
            s.AddScenery(MazesArrow(holder, b.x, b.y, b.word, u"mouse_hole", u"mouse_"), b.name);
        // The arrows move the cheese, not the mouse: what the player steers.
        s.AddLabel(u"mazes_mouse_rule",
                   {u"Mouse: green arrows move the cheese; the mouse follows it when near. Lead it into the hole.",
                    u"Souris : les fl\u00e8ches vertes bougent le fromage, que la souris suit de pr\u00e8s. "
                    u"Menez-la au trou."},
                   865.0f, 405.0f, 270.0f);
    });
}

} // namespace sampledata
