// The slides showcase: a 3 x 3 picture swap over a picture drawn here (with
// brighter copies for the tile under the pointer and the selected one), the
// frog-jump row on a "Square" piece atlas and the frogs-and-toads row on a
// "Horizontal Line" one. A level started from the file shuffles the picture
// and sets both rows out; solving all three completes it.

#include <cstdint>

#include "objects/jump_row.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/triplets.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kTile = 64;

uint32_t Rgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A warm-to-cool blend with a dark frame round each tile and a stripe count
// per tile, so a player can tell the nine pieces apart; lift brightens it.
uint32_t SwapPixel(int x, int y, int lift)
{
    const int tx = x % kTile, ty = y % kTile;
    const int tile = (y / kTile) * 3 + x / kTile;
    const int t = (x + y) * 255 / (6 * kTile);
    if (tx < 3 || ty < 3 || tx >= kTile - 3 || ty >= kTile - 3)
        return Rgb(30 + lift, 30 + lift, 40 + lift);
    if (ty >= 10 && ty < 16 && tx >= 10 && tx < 10 + 5 * (tile + 1))
        return Rgb(245, 245, 245);
    return Rgb(220 - t / 2 + lift, 90 + t / 3 + lift, 40 + t * 2 / 3 + lift);
}

// A round piece on a clear field: kind 1 green, kind 2 brown, brighter when
// highlighted. (cx, cy) is the piece's centre within its share of the atlas.
uint32_t PiecePixel(int x, int y, int cx, int cy, int radius, int kind, bool lit)
{
    const int dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy > radius * radius)
        return 0x00000000u;
    const int lift = lit ? 60 : 0;
    return kind == 1 ? Rgb(50 + lift, 170 + lift, 60 + lift) : Rgb(150 + lift, 100 + lift, 50 + lift);
}

CGGameSimple15LevelObject* PictureSwap()
{
    auto* g = new CGGameSimple15LevelObject();
    g->SetPosition(80.0f, 60.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 330.0f, 330.0f, 0.0f);
    g->m_strStateTexFilename.Assign(u"slides_swap.png");
    g->m_strOverTexFilename.Assign(u"slides_swap_over.png");
    g->m_strSelectTexFilename.Assign(u"slides_swap_select.png");
    g->m_nRows = g->m_nCols = 3;
    g->m_nTexRows = g->m_nTexCols = 3;
    g->m_fTileWidth = g->m_fTileHeight = static_cast<float>(kTile);
    // The file holds the solved picture; the level start shuffles it.
    g->SkipGame();
    g->m_nFlags &= ~kSolvedStateBits;
    return g;
}

CGGameTripletsLevelObject* FrogJump()
{
    auto* g = new CGGameTripletsLevelObject();
    g->SetPosition(80.0f, 440.0f, 10.0f);
    for (int i = 0; i < kJumpRowCells; ++i)
        g->m_rcTile[i].Set(100.0f * static_cast<float>(i), 0.0f, 100.0f * static_cast<float>(i) + 90.0f, 90.0f, 0.0f);
    g->m_strTexFilename.Assign(u"slides_square.png");
    g->m_nTexType = kJumpRowTexSquare;
    return g;
}

CGGameDirectTripletsLevelObject* FrogsAndToads()
{
    auto* g = new CGGameDirectTripletsLevelObject();
    g->SetPosition(80.0f, 580.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 760.0f, 100.0f, 0.0f);
    g->m_fTileMargin = 10.0f;
    g->m_fTileWidth = g->m_fTileHeight = 90.0f;
    g->m_strTexFilename.Assign(u"slides_line.png");
    g->m_nTexType = kJumpRowTexHorizontal;
    return g;
}

} // namespace

bool WriteSlidesShowcaseData()
{
    const int w = 3 * kTile;
    if (!WritePicture(u"slides_swap.png", w, w, [](int x, int y) { return SwapPixel(x, y, 0); }) ||
        !WritePicture(u"slides_swap_over.png", w, w, [](int x, int y) { return SwapPixel(x, y, 40); }) ||
        !WritePicture(u"slides_swap_select.png", w, w, [](int x, int y) { return SwapPixel(x, y, 80); }))
        return false;
    // 2 x 2: a row per kind, normal then highlighted.
    if (!WritePicture(u"slides_square.png", 128, 128, [](int x, int y) {
            return PiecePixel(x, y, (x / 64) * 64 + 32, (y / 64) * 64 + 32, 28, y / 64 + 1, x >= 64);
        }))
        return false;
    // 4 x 1: kind 1 normal, highlighted, kind 2 normal, highlighted.
    if (!WritePicture(u"slides_line.png", 256, 64, [](int x, int y) {
            return PiecePixel(x, y, (x / 64) * 64 + 32, 32, 28, x / 128 + 1, (x / 64) % 2 == 1);
        }))
        return false;
    return WritePuzzleShowcase(u"showcase_slides", [](PuzzleShowcase& s) {
        s.AddPuzzle(PictureSwap(), u"picture_swap");
        s.AddPuzzle(FrogJump(), u"frog_jump");
        s.AddPuzzle(FrogsAndToads(), u"frogs_toads");
    });
}

} // namespace sampledata
