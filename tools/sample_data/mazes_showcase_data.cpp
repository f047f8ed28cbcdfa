// The mazes showcase: a 4 x 4 sliding-marker maze with borders, played by
// pointing and clicking, and a 5 x 5 labyrinth over its maze picture, played
// with four arrow buttons that send the direction words.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/ref_counter.h"
#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/tiles/orbox.h"
#include "sample_data.h"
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

uint32_t Argb(int a, int r, int g, int b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

bool WritePictures()
{
    const int c = kPic / 2;
    auto disc = [c](int x, int y, int radius) { return (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius; };
    return WritePicture(u"maze_marker.png", kPic, kPic,
                        [&](int x, int y) { return disc(x, y, 24) ? Argb(255, 230, 190, 40) : 0u; }) &&
           // A triangle pointing right; the maze tints it.
           WritePicture(u"maze_arrow.png", kPic, kPic,
                        [&](int x, int y) {
                            const int half = (kPic - x) / 2;
                            return x >= 8 && std::abs(y - c) <= half - 4 ? Argb(255, 255, 255, 255) : 0u;
                        }) &&
           // An upright bar across the full height.
           WritePicture(u"maze_bar.png", kPic, kPic,
                        [&](int x, int) { return std::abs(x - c) <= 3 ? Argb(255, 200, 70, 50) : 0u; }) &&
           WritePicture(u"maze_corner.png", kPic, kPic, [&](int x, int y) {
               return disc(x, y, 30) ? Argb(255, 150, 50, 40) : 0u;
           }) &&
           WritePicture(u"maze_floor.png", kPic, kPic, [&](int x, int y) {
               const bool edge = x < 2 || y < 2 || x >= kPic - 2 || y >= kPic - 2;
               return edge ? Argb(255, 60, 70, 90) : Argb(255, 110, 125, 150);
           }) &&
           WritePicture(u"lab_token.png", kPic, kPic,
                        [&](int x, int y) { return disc(x, y, 26) ? Argb(255, 60, 200, 90) : 0u; }) &&
           // The labyrinth's picture: open cells light, walls dark; a side of a
           // power of two so that the picture fills its square.
           WritePicture(u"lab_maze.png", 4 * kPic, 4 * kPic,
                        [&](int x, int y) {
                            const int cell = (y * kLabSide / (4 * kPic)) * kLabSide + x * kLabSide / (4 * kPic);
                            return kLabCells[cell] ? Argb(255, 220, 210, 180) : Argb(255, 70, 60, 50);
                        }) &&
           WritePicture(u"lab_button.png", kPic, kPic, [&](int x, int y) {
               const bool edge = x < 4 || y < 4 || x >= kPic - 4 || y >= kPic - 4;
               return edge ? Argb(255, 40, 60, 110) : Argb(255, 90, 130, 210);
           });
}

CGLevelObject* Picture(CQXRenderer* holder, const char16_t* name, float half, float x, float y, float z)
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
    g->SetPosition(80.0f, 140.0f, 10.0f);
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
    g->SetPosition(720.0f, 300.0f, 10.0f);
    g->m_fTileWidth = g->m_fTileHeight = kLabTile;
    g->m_fFishkaWidth = g->m_fFishkaHeight = 40.0f;
    g->m_nRows = g->m_nCols = kLabSide;
    g->m_arrCells.assign(std::begin(kLabCells), std::end(kLabCells));
    g->m_nFinishRow = g->m_nFinishCol = kLabSide - 1;
    g->m_strTexFilename.Assign(u"lab_token.png");
    g->Reset();
    return g;
}

CGButtonLevelObject* Arrow(CQXRenderer* holder, float x, float y, const char16_t* word)
{
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(x, y, 5.0f);
    for (int s : {CGButtonLevelObject::kStateNormal, CGButtonLevelObject::kStateOver, CGButtonLevelObject::kStateClick})
        b->SetGeometry(s, DrawableSquarePicture(holder, u"lab_button", 22.0f, u"lab_button.png").Get());
    b->m_arrOnClickEvents.Adopt(CommandTo(u"labyrinth", word));
    return b;
}

} // namespace

bool WriteMazesShowcaseData()
{
    if (!WritePictures())
        return false;
    return WritePuzzleShowcase(u"showcase_mazes", [](PuzzleShowcase& s) {
        CQXRenderer* holder = s.Holder();
        for (int i = 0; i < 16; ++i)
            s.AddScenery(Picture(holder, u"maze_floor.png", kMazeCell / 2, 80.0f + kMazeCell * (i % 4 + 0.5f),
                                 140.0f + kMazeCell * (i / 4 + 0.5f), 30.0f),
                         (u"maze_floor_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        s.AddPuzzle(Orbox(holder), u"orbox");
        s.AddScenery(Picture(holder, u"lab_maze.png", kLabTile * kLabSide / 2, 720.0f, 300.0f, 30.0f), u"lab_maze");
        s.AddPuzzle(Labyrinth(), u"labyrinth");
        s.AddScenery(Arrow(holder, 720.0f, 520.0f, u"up"), u"lab_up");
        s.AddScenery(Arrow(holder, 720.0f, 620.0f, u"down"), u"lab_down");
        s.AddScenery(Arrow(holder, 660.0f, 570.0f, u"left"), u"lab_left");
        s.AddScenery(Arrow(holder, 780.0f, 570.0f, u"right"), u"lab_right");
    });
}

} // namespace sampledata
