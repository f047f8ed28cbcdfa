// The sliding showcase: a 2 x 3 fifteen puzzle and a 3 x 3 one, each over a
// picture drawn here (a colour field cut into numbered-looking tiles, with a
// brighter copy for the tile under the pointer). A level started from the
// file shuffles both; solving both completes it.

#include <cstdint>

#include "puzzle_showcase.h"
#include "puzzles/tiles/game15.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kSlidingTile = 64;

uint8_t SlidingChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The picture of a board of cols x rows tiles: a diagonal blend from one
// colour to another so every tile differs, a dark frame round each tile and
// a bar per column and a dot per row, so a player can tell the tiles apart.
// Brighter when over.
uint32_t SlidingPixel(int x, int y, int cols, int rows, uint32_t from, uint32_t to, bool over)
{
    const int w = cols * kSlidingTile, h = rows * kSlidingTile;
    const int t = (x * 255 / w + y * 255 / h) / 2;
    auto mix = [&](int shift) {
        const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
        return a + (b - a) * t / 255 + (over ? 48 : 0);
    };
    int r = mix(16), g = mix(8), b = mix(0);
    const int tx = x % kSlidingTile, ty = y % kSlidingTile;
    const int column = x / kSlidingTile, row = y / kSlidingTile;
    const bool frame = tx < 3 || ty < 3 || tx >= kSlidingTile - 3 || ty >= kSlidingTile - 3;
    const bool bar = ty >= 12 && ty < 18 && tx >= 12 && tx < 12 + 10 * (column + 1);
    const bool dot = tx >= 46 && tx < 52 && ty >= 26 && ty < 26 + 8 * (row + 1) && (ty - 26) % 8 < 6;
    if (frame) {
        r /= 3;
        g /= 3;
        b /= 3;
    } else if (bar || dot) {
        r = g = b = 250;
    }
    return 0xFF000000u | (uint32_t{SlidingChannel(r)} << 16) | (uint32_t{SlidingChannel(g)} << 8) | SlidingChannel(b);
}

bool WriteAtlases(const char16_t* state, const char16_t* over, int cols, int rows, uint32_t from, uint32_t to)
{
    const int w = cols * kSlidingTile, h = rows * kSlidingTile;
    return WritePicture(state, w, h, [=](int x, int y) { return SlidingPixel(x, y, cols, rows, from, to, false); }) &&
           WritePicture(over, w, h, [=](int x, int y) { return SlidingPixel(x, y, cols, rows, from, to, true); });
}

CGGame15LevelObject* Fifteen(const char16_t* state, const char16_t* over, int rows, int cols, float x, float y,
                             float cell)
{
    auto* g = new CGGame15LevelObject();
    g->SetPosition(x, y, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, cell * static_cast<float>(cols), cell * static_cast<float>(rows), 0.0f);
    g->m_strStateTexFilename.Assign(state);
    g->m_strOverTexFilename.Assign(over);
    g->m_nRows = rows;
    g->m_nCols = cols;
    g->m_fTileWidth = g->m_fTileHeight = static_cast<float>(kSlidingTile);
    g->m_nEmptyRow = rows - 1;
    g->m_nEmptyCol = cols - 1;
    g->m_nReplacingCount = 40;
    // The file holds the solved board; the level start shuffles it.
    g->SkipGame();
    g->m_nFlags &= ~kSolvedStateBits;
    return g;
}

} // namespace

bool WriteSlidingShowcaseData()
{
    if (!WriteAtlases(u"slide_2x3.png", u"slide_2x3_over.png", 3, 2, 0xFF2060C0u, 0xFFE0A020u) ||
        !WriteAtlases(u"slide_3x3.png", u"slide_3x3_over.png", 3, 3, 0xFF20A040u, 0xFFC02060u))
        return false;
    return WritePuzzleShowcase(u"showcase_sliding",
                               {u"Slide the tiles until both pictures are whole",
                                u"Faites glisser les pi\u00e8ces pour refaire les images"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(Fifteen(u"slide_2x3.png", u"slide_2x3_over.png", 2, 3, 110.0f, 250.0f, 100.0f), u"fifteen_2x3");
        s.AddPuzzle(Fifteen(u"slide_3x3.png", u"slide_3x3_over.png", 3, 3, 540.0f, 200.0f, 110.0f), u"fifteen_3x3");
    });
}

} // namespace sampledata
