// The slides showcase: a 3 x 3 picture swap over a picture drawn here (with
// brighter copies for the tile under the pointer and the selected one), a
// ring of five graph nodes on a numbered atlas, the frog-jump row on a
// "Square" piece atlas, the frogs-and-toads row on a "Horizontal Line" one
// and five numbered tiles in six slots, four jumps from home. A level
// started from the file shuffles the picture and sets the ring and the rows
// out as written; solving all five completes it, and each shows a green tick
// once done.

#include <cstdint>
#include <string>

#include "core/ref_counter.h"
#include "puzzle_showcase.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/placement/triplets_ext.h"
#include "puzzles/tiles/graph_sliding.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/triplets.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kSlidesTile = 64;

uint32_t SlidesRgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A warm-to-cool blend with a dark frame round each tile and a stripe count
// per tile, so a player can tell the nine pieces apart; lift brightens it.
uint32_t SwapPixel(int x, int y, int lift)
{
    const int tx = x % kSlidesTile, ty = y % kSlidesTile;
    const int tile = (y / kSlidesTile) * 3 + x / kSlidesTile;
    const int t = (x + y) * 255 / (6 * kSlidesTile);
    if (tx < 3 || ty < 3 || tx >= kSlidesTile - 3 || ty >= kSlidesTile - 3)
        return SlidesRgb(30 + lift, 30 + lift, 40 + lift);
    if (ty >= 10 && ty < 16 && tx >= 10 && tx < 10 + 5 * (tile + 1))
        return SlidesRgb(245, 245, 245);
    return SlidesRgb(220 - t / 2 + lift, 90 + t / 3 + lift, 40 + t * 2 / 3 + lift);
}

// A round piece on a clear field: kind 1 green, kind 2 brown, brighter when
// highlighted. (cx, cy) is the piece's centre within its share of the atlas.
uint32_t PiecePixel(int x, int y, int cx, int cy, int radius, int kind, bool lit)
{
    const int dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy > radius * radius)
        return 0x00000000u;
    const int lift = lit ? 60 : 0;
    return kind == 1 ? SlidesRgb(50 + lift, 170 + lift, 60 + lift) : SlidesRgb(150 + lift, 100 + lift, 50 + lift);
}

// A numbered tile: t + 1 white bars on a colour of its own, framed dark;
// lift brightens it.
uint32_t NumberPixel(int x, int y, int t, int lift)
{
    static constexpr int kColours[][3] = {{200, 70, 60}, {60, 150, 200}, {210, 170, 40}, {120, 80, 180}, {60, 160, 90}};
    const int* c = kColours[t % 5];
    if (x < 4 || y < 4 || x >= kSlidesTile - 4 || y >= kSlidesTile - 4)
        return SlidesRgb(25 + lift, 25 + lift, 30 + lift);
    const int bars = t + 1;
    const int bar = (x - 12) / 8;
    if (y >= 16 && y < 48 && x >= 12 && bar < bars && (x - 12) % 8 < 5)
        return SlidesRgb(245, 245, 245);
    return SlidesRgb(c[0] + lift, c[1] + lift, c[2] + lift);
}

// The graph's ring: nodes 0-3 hold tiles 0-3 when solved, node 4 is the gap;
// each lists its two ring neighbours. The start is written, not shuffled
// (no shift moves): every tile one node further round and the gap on node 0,
// so four slides the other way bring them home.
CGGameGraphLevelObject* GraphRing()
{
    auto* g = new CGGameGraphLevelObject();
    g->SetPosition(880.0f, 380.0f, 10.0f);
    g->m_fRadius = 95.0f;
    g->m_vRealTileSize = {64.0f, 64.0f};
    g->m_vTexTileSize = {static_cast<float>(kSlidesTile), static_cast<float>(kSlidesTile)};
    g->m_fStartAngel = -1.5707963f;
    g->m_nGenerateShift = 0;
    g->m_strTexFilename.Assign(u"slides_graph.png");
    static constexpr int32_t kStartTiles[] = {-1, 0, 1, 2, 3};
    for (int32_t i = 0; i < 5; ++i) {
        CGGameGraphLevelObject::CGGraphNode* node = g->AddNode(i == 4 ? -1 : i, {(i + 4) % 5, (i + 1) % 5});
        if (node)
            node->m_nCurID = kStartTiles[i];
    }
    g->Reset();
    // The saved board names its gap, as a shuffled one does.
    g->SetState(0, g->GetMisplacedCount());
    return g;
}

// Five numbered tiles in six slots: tile t belongs on slot t and starts
// four jumps away (2, 0, 1 and 3 on slots 0, 1, 3 and 5; the gap on 2).
CGGameTripletsExtLevelObject* GapRow(CQXRenderer* holder)
{
    auto* g = new CGGameTripletsExtLevelObject();
    g->SetPosition(370.0f, 150.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 540.0f, 100.0f, 0.0f);
    g->m_fTileMargin = 10.0f;
    static constexpr int32_t kStarts[] = {1, 3, 0, 5, 4};
    for (int32_t t = 0; t < 5; ++t) {
        const std::u16string normal = u"slides_num_" + std::u16string(1, static_cast<char16_t>(u'0' + t));
        const std::u16string over = normal + u"_over";
        auto geometry = DrawableSquarePicture(holder, normal.c_str(), 36.0f, (normal + u".png").c_str());
        auto lit = DrawableSquarePicture(holder, over.c_str(), 36.0f, (over + u".png").c_str());
        g->AddTile(geometry.Get(), lit.Get(), kStarts[t], t);
    }
    return g;
}

CGGameSimple15LevelObject* PictureSwap()
{
    auto* g = new CGGameSimple15LevelObject();
    g->SetPosition(30.0f, 100.0f, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, 330.0f, 330.0f, 0.0f);
    g->m_strStateTexFilename.Assign(u"slides_swap.png");
    g->m_strOverTexFilename.Assign(u"slides_swap_over.png");
    g->m_strSelectTexFilename.Assign(u"slides_swap_select.png");
    g->m_nRows = g->m_nCols = 3;
    g->m_nTexRows = g->m_nTexCols = 3;
    g->m_fTileWidth = g->m_fTileHeight = static_cast<float>(kSlidesTile);
    // The file holds the solved picture; the level start shuffles it.
    g->SkipGame();
    g->m_nFlags &= ~kSolvedStateBits;
    return g;
}

CGGameTripletsLevelObject* FrogJump()
{
    auto* g = new CGGameTripletsLevelObject();
    g->SetPosition(30.0f, 436.0f, 10.0f);
    for (int i = 0; i < kJumpRowCells; ++i)
        g->m_rcTile[i].Set(100.0f * static_cast<float>(i), 0.0f, 100.0f * static_cast<float>(i) + 90.0f, 90.0f, 0.0f);
    g->m_strTexFilename.Assign(u"slides_square.png");
    g->m_nTexType = kJumpRowTexSquare;
    return g;
}

CGGameDirectTripletsLevelObject* FrogsAndToads()
{
    auto* g = new CGGameDirectTripletsLevelObject();
    g->SetPosition(30.0f, 532.0f, 10.0f);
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
    const int w = 3 * kSlidesTile;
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
    // Tile t in column t, normal above highlighted.
    if (!WritePicture(u"slides_graph.png", 4 * kSlidesTile, 2 * kSlidesTile, [](int x, int y) {
            return NumberPixel(x % kSlidesTile, y % kSlidesTile, x / kSlidesTile, y >= kSlidesTile ? 50 : 0);
        }))
        return false;
    for (int t = 0; t < 5; ++t) {
        const std::u16string name = u"slides_num_" + std::u16string(1, static_cast<char16_t>(u'0' + t));
        if (!WritePicture((name + u".png").c_str(), kSlidesTile, kSlidesTile,
                          [t](int x, int y) { return NumberPixel(x, y, t, 0); }) ||
            !WritePicture((name + u"_over.png").c_str(), kSlidesTile, kSlidesTile,
                          [t](int x, int y) { return NumberPixel(x, y, t, 50); }))
            return false;
    }
    if (!WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_slides",
                               {u"Put the picture, ring, frogs and numbers in order",
                                u"Remettez en ordre image, anneau, grenouilles et nombres"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(PictureSwap(), u"picture_swap");
        s.AddPuzzle(GraphRing(), u"graph_ring");
        s.AddPuzzle(FrogJump(), u"frog_jump");
        s.AddPuzzle(FrogsAndToads(), u"frogs_toads");
        s.AddPuzzle(GapRow(s.Holder()), u"gap_row");
        // Each puzzle's sign: over the picture's corner, in the ring's middle,
        // after each row.
        AddSolvedSign(s, u"picture_swap", 360.0f, 100.0f);
        AddSolvedSign(s, u"graph_ring", 880.0f, 380.0f);
        AddSolvedSign(s, u"frog_jump", 750.0f, 481.0f);
        AddSolvedSign(s, u"frogs_toads", 815.0f, 560.0f);
        AddSolvedSign(s, u"gap_row", 935.0f, 200.0f);
        // The ring starts in its own order one node round: where the tiles
        // are to stand, and what the two rows of pieces may do.
        s.AddLabel(u"slides_ring_rule",
                   {u"Ring: slide the tiles until I is at the top, then II, III and IIII going clockwise.",
                    u"Anneau : glissez les tuiles jusqu'\u00e0 avoir I en haut, puis II, III et IIII dans le sens "
                    u"horaire."},
                   565.0f, 272.0f, 360.0f);
        s.AddLabel(u"slides_frogs_rule",
                   {u"Frogs: swap the greens and the browns. Upper row: a frog steps or jumps over one into the gap, "
                    u"either way. Lower row: greens go right only, browns left only.",
                    u"Grenouilles : \u00e9changez vertes et brunes. En haut, un pas ou un saut vers le trou, dans les "
                    u"deux sens. En bas, vertes vers la droite, brunes vers la gauche."},
                   565.0f, 377.0f, 360.0f);
    });
}

} // namespace sampledata
