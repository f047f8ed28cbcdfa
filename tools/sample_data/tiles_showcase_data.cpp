// The tiles showcase: a memory game on four pictures, a groups game of three
// coins and two gems, a 2 x 4 catalogue shown 2 x 2 with buttons that scroll
// it, and a dice game with its start button, each over pictures drawn here.
// A level started from the file deals all four; finishing them completes it
// (the dice through its final variable, which carries the puzzle's name so
// that the puzzle's own rule reads it). The dice show pips (a font of die
// faces), lines say whose row is whose and what a throw decides, and a tick
// shows where the groups were and beside the won dice.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/logic/dice.h"
#include "puzzles/memory/catalog.h"
#include "puzzles/memory/memorizer.h"
#include "puzzles/memory/similarity.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/img_font.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "solved_sign.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kCatalogTile = 48;

// A quad over [l, r] x [t, b] with the picture, drawable on the holder.
CRefPtr<CGExpSimpleGeometryR> TilesQuad(CQXRenderer* holder, const char16_t* name, float l, float t, float r, float b,
                                   const char16_t* picture)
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
    group->AddFace({{v(l, t, 0, 0), v(r, t, 1, 0), v(r, b, 1, 1)}});
    group->AddFace({{v(l, t, 0, 0), v(r, b, 1, 1), v(l, b, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

uint32_t TilesRgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// A framed card in a colour with a mark: a disc, a bar or a cross, so that
// alike cards can be told from the others.
bool WriteCard(const char16_t* name, uint32_t colour, int mark)
{
    return WritePicture(name, 64, 64, [=](int x, int y) {
        const int r = static_cast<int>(colour >> 16 & 0xFF), g = static_cast<int>(colour >> 8 & 0xFF),
                  b = static_cast<int>(colour & 0xFF);
        if (x < 3 || y < 3 || x >= 61 || y >= 61)
            return TilesRgb(r / 3, g / 3, b / 3);
        const int dx = x - 32, dy = y - 32;
        // Marks 3 and 4: an arrow to the left and to the right; 5: a "play" triangle.
        const int along = mark == 3 ? -dx : dx;
        const bool arrow = (along >= 0 && along <= 18 && std::abs(dy) * 10 <= (18 - along) * 9) ||
                           (along >= -18 && along < 0 && std::abs(dy) <= 5);
        const bool inMark = mark == 0   ? dx * dx + dy * dy < 14 * 14
                            : mark == 1 ? (dy > -6 && dy < 6 && dx > -20 && dx < 20)
                            : mark == 2 ? (dx - dy < 5 && dy - dx < 5) || (dx + dy < 5 && -dx - dy < 5)
                            : mark == 5 ? dx >= -12 && dx <= 16 && std::abs(dy) * 14 <= (16 - dx) * 8
                                        : arrow;
        return inMark ? TilesRgb(250, 250, 240) : TilesRgb(r, g, b);
    });
}

// The catalogue: 4 x 2 tiles of 48 texels, each its own hue with a number of
// dots (192 x 96: no power of two), brighter when over.
bool WriteCatalogAtlases()
{
    auto pixel = [](int x, int y, bool over) {
        const int col = x / kCatalogTile, row = y / kCatalogTile, tile = row * 4 + col;
        const int tx = x % kCatalogTile, ty = y % kCatalogTile;
        if (tx < 2 || ty < 2 || tx >= kCatalogTile - 2 || ty >= kCatalogTile - 2)
            return TilesRgb(20, 20, 30);
        const int lift = over ? 60 : 0;
        for (int d = 0; d <= tile; ++d) {
            const int cx = 8 + (d % 4) * 10, cy = 14 + (d / 4) * 20;
            if ((tx - cx) * (tx - cx) + (ty - cy) * (ty - cy) < 12)
                return TilesRgb(250, 250, 250);
        }
        return TilesRgb(60 + tile * 22 + lift, 140 - tile * 10 + lift, 200 - tile * 20 + lift);
    };
    return WritePicture(u"catalog_tiles.png", 4 * kCatalogTile, 2 * kCatalogTile,
                        [=](int x, int y) { return pixel(x, y, false); }) &&
           WritePicture(u"catalog_tiles_over.png", 4 * kCatalogTile, 2 * kCatalogTile,
                        [=](int x, int y) { return pixel(x, y, true); }) &&
           // A green tick on the left half, a red cross on the right.
           WritePicture(u"catalog_check.png", 64, 32, [](int x, int y) {
               const int lx = x % 32;
               const bool tick = x < 32 && ((lx > 6 && lx < 14 && y - lx > 4 && y - lx < 10) ||
                                            (lx >= 12 && lx < 28 && y + lx > 34 && y + lx < 40));
               const bool cross = x >= 32 && (std::abs(lx - y) < 3 || std::abs(lx + y - 31) < 3) && lx > 4 &&
                                  lx < 28;
               return tick ? TilesRgb(40, 220, 60) : (cross ? TilesRgb(230, 40, 40) : 0x00000000u);
           });
}

// The die faces: a font whose digits 1 to 6 are ivory dice with their pips,
// so the game's numbers show as dice.
constexpr int kDieSide = 40;
bool WriteDiceFaces()
{
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    const int cell = kDieSide + 2;
    if (!atlas->Create(6 * cell, cell))
        return false;
    // Pip places on a 3 x 3 grid (0 1 2 / 3 4 5 / 6 7 8) per face.
    const std::initializer_list<int> pips[6] = {{4}, {2, 6}, {2, 4, 6}, {0, 2, 6, 8}, {0, 2, 4, 6, 8},
                                                {0, 2, 3, 5, 6, 8}};
    uint32_t* px = atlas->GetPixels();
    CFontSymbol glyphs[6];
    for (int face = 0; face < 6; ++face) {
        const int left = face * cell + 1, top = 1;
        for (int y = 0; y < kDieSide; ++y)
            for (int x = 0; x < kDieSide; ++x) {
                // A rounded square: corners of radius 6 left clear.
                const int cx = x < 6 ? 6 - x : (x >= kDieSide - 6 ? x - (kDieSide - 7) : 0);
                const int cy = y < 6 ? 6 - y : (y >= kDieSide - 6 ? y - (kDieSide - 7) : 0);
                if (cx * cx + cy * cy > 36)
                    continue;
                const bool rim = cx * cx + cy * cy > 20 || x < 2 || y < 2 || x >= kDieSide - 2 || y >= kDieSide - 2;
                uint32_t c = rim ? TilesRgb(120, 100, 70) : TilesRgb(245, 238, 220);
                for (int p : pips[face]) {
                    const int pxc = 10 + (p % 3) * 10, pyc = 10 + (p / 3) * 10;
                    if ((x - pxc) * (x - pxc) + (y - pyc) * (y - pyc) <= 12)
                        c = TilesRgb(30, 30, 40);
                }
                px[(top + y) * (6 * cell) + left + x] = c;
            }
        glyphs[face].m_nAtlasX = left;
        glyphs[face].m_nAtlasY = top;
        glyphs[face].m_nWidth = kDieSide;
        glyphs[face].m_nHeight = kDieSide;
    }
    if (!markup->AddGroup('1', '6', glyphs))
        return false;
    // Line height, top baseline, bottom baseline, spacing.
    font->SetMetrics({kDieSide, kDieSide, 0, 0});
    font->SetMarkup(markup.Get());
    font->SetAtlas(atlas.Get());
    return font->SaveToFile(u"Common\\data\\dice_faces.tf3") &&
           AddToTable(u"English\\fonts.loc", {{u"dice_faces", u"dice_faces.tf3"}}) &&
           AddToTable(u"French\\fonts.loc", {{u"dice_faces", u"dice_faces.tf3"}});
}

CGButtonLevelObject* TilesButton(CQXRenderer* holder, const char16_t* picture, float x, float y, const char16_t* target,
                            const char16_t* command)
{
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(x, y, 5.0f);
    for (int i = 0; i < 3; ++i)
        b->SetGeometry(i, TilesQuad(holder, picture, -30, -20, 30, 20, picture).Get());
    b->m_arrOnClickEvents.Adopt(CommandTo(target, command));
    return b;
}

CGGameMemorizerLevelObject* Memory(CQXRenderer* holder)
{
    auto* g = new CGGameMemorizerLevelObject();
    g->SetPosition(60.0f, 150.0f, 10.0f);
    const struct {
        const char16_t* name;
        const char16_t* picture;
    } tiles[] = {{u"a_1", u"card_a.png"}, {u"a_2", u"card_a.png"}, {u"b_1", u"card_b.png"}, {u"b_2", u"card_b.png"}};
    for (int i = 0; i < 4; ++i) {
        auto* t = new CGMemorizerTile();
        const float x = 100.0f * static_cast<float>(i);
        AssignRef(t->m_pGeom, TilesQuad(holder, tiles[i].name, x, 0, x + 90, 90, tiles[i].picture).Get());
        g->m_arrTiles.Adopt(t);
    }
    AssignRef(g->m_pShirtGeometry, TilesQuad(holder, u"shirt", -45, -45, 45, 45, u"card_shirt.png").Get());
    AssignRef(g->m_pOverGeometry, TilesQuad(holder, u"over", -45, -45, 45, 45, u"card_over.png").Get());
    g->m_dwOpenedTileColor = 0xFFC0FFC0u;
    g->m_fDelayAfterSecondSelect = 0.4f;
    return g;
}

CGGameSimilarityLevelObject* Groups(CQXRenderer* holder)
{
    auto* g = new CGGameSimilarityLevelObject();
    // Below the in-game frame's hidden-object list (top right, down to 136),
    // which would take the clicks meant for the tiles under it.
    g->SetPosition(560.0f, 150.0f, 10.0f);
    const struct {
        const char16_t* name;
        const char16_t* picture;
    } tiles[] = {{u"coin_1", u"coin.png"}, {u"gem_1", u"gem.png"}, {u"coin_2", u"coin.png"},
                 {u"coin_3", u"coin.png"}, {u"gem_2", u"gem.png"}};
    for (int i = 0; i < 5; ++i) {
        auto* t = new CGSimilarityTile();
        const float x = 85.0f * static_cast<float>(i);
        t->SetNormGeometry(TilesQuad(holder, tiles[i].name, x, 0, x + 75, 75, tiles[i].picture).Get());
        t->SetSelectGeometry(TilesQuad(holder, tiles[i].name, x, 0, x + 75, 75, u"card_over.png").Get());
        g->m_arrTiles.Adopt(t);
    }
    g->m_dwSelectedTileColor = 0xFFFFE080u;
    return g;
}

CGCatalogLevelObject* Catalog(PuzzleShowcase& s)
{
    auto* c = new CGCatalogLevelObject();
    c->SetPosition(60.0f, 320.0f, 10.0f);
    c->m_rcGame.Set(0, 0, 200, 200, 0);
    c->m_strStateTexFilename.Assign(u"catalog_tiles.png");
    c->m_strOverTexFilename.Assign(u"catalog_tiles_over.png");
    c->m_strCheckTexFilename.Assign(u"catalog_check.png");
    c->m_nRealRows = 2;
    c->m_nRealCols = 4;
    c->m_nShowRows = 2;
    c->m_nShowCols = 2;
    c->m_nDeltaColScroll = 2;
    c->m_fRealTileWidth = c->m_fRealTileHeight = 100.0f;
    c->m_fTexTileWidth = c->m_fTexTileHeight = static_cast<float>(kCatalogTile);
    // Every tile right, each with its variable: the level follows the finds.
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t col = 0; col < 4; ++col) {
            auto* t = new CGCatalogLevelObject::CGRightTile();
            t->m_nRow = row;
            t->m_nCol = col;
            CGString name(u"found_");
            name.AppendInt(row * 4 + col);
            t->m_strLogicVarName.Assign(name.c_str());
            s.AddVariable(name.c_str());
            c->m_arrRightTiles.Adopt(t);
        }
    }
    return c;
}

CGGameDiceLevelObject* DiceGame(PuzzleShowcase& s)
{
    auto* d = new CGGameDiceLevelObject();
    d->SetPosition(580.0f, 330.0f, 10.0f);
    d->m_strFontName.Assign(u"dice_faces");
    d->m_strTexFilename.Assign(u"dice_marks.png");
    d->m_rcUser.Set(0, 0, 200, 80, 0);
    d->m_rcComp.Set(0, 110, 200, 190, 0);
    // Each side's five marks in one line beside its dice.
    for (int i = 0; i < 5; ++i) {
        const float x = 220.0f + 30.0f * static_cast<float>(i);
        d->m_arrCheckRects[i].Set(x, 26, x + 28, 54, 0);
        d->m_arrCheckRects[i + 5].Set(x, 136, x + 28, 164, 0);
    }
    d->m_fDelayAfterFirstStep = 0.5f;
    // The puzzle's rule reads a variable of the puzzle's name when the object
    // itself never reports solved.
    d->m_strFinalVarName.Assign(u"dice");
    s.AddVariable(u"dice");
    d->m_strUserWinVarName.Assign(u"dice_user_won");
    d->m_strCompWinVarName.Assign(u"dice_comp_won");
    s.AddVariable(u"dice_user_won");
    s.AddVariable(u"dice_comp_won");
    return d;
}

} // namespace

bool WriteTilesShowcaseData()
{
    if (!WriteCard(u"card_a.png", 0xFFC03030u, 0) || !WriteCard(u"card_b.png", 0xFF3060C0u, 2) ||
        !WriteCard(u"card_shirt.png", 0xFF606070u, 1) || !WriteCard(u"card_over.png", 0xFFB0A040u, 1) ||
        !WriteCard(u"coin.png", 0xFFD0A020u, 0) || !WriteCard(u"gem.png", 0xFF20A070u, 2) ||
        !WriteCard(u"btn_left.png", 0xFF405080u, 3) || !WriteCard(u"btn_right.png", 0xFF408050u, 4) ||
        !WriteCard(u"btn_start.png", 0xFF804060u, 5) || !WriteCatalogAtlases())
        return false;
    // The marks: the loser's grey square with a dark cross in the upper half,
    // the winner's gold star in the lower half.
    if (!WritePicture(u"dice_marks.png", 32, 64,
                      [](int x, int y) {
                          const int ly = y % 32, dx = x - 16, dy = ly - 16;
                          if (y < 32) {
                              const bool cross =
                                  (std::abs(dx - dy) <= 2 || std::abs(dx + dy) <= 2) && std::abs(dx) <= 9;
                              return cross ? TilesRgb(40, 40, 50) : TilesRgb(110, 110, 120);
                          }
                          // A five-pointed star: the radius swings with the angle.
                          const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
                          const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                          const double edge = 7.0 + 7.0 * std::pow(std::fabs(std::cos(2.5 * (a + 1.5707963))), 3.0);
                          return r <= edge ? TilesRgb(250, 205, 40) : TilesRgb(120, 80, 20);
                      }) ||
        !WriteDiceFaces() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_tiles",
                               {u"Pair the cards, group alike tiles, tick every tile, throw the dice",
                                u"Associez les cartes, groupez, cochez chaque pi\u00e8ce, lancez les d\u00e9s"},
                               [](PuzzleShowcase& s) {
        CQXRenderer* holder = s.Holder();
        s.AddPuzzle(Memory(holder), u"memory");
        s.AddPuzzle(Groups(holder), u"groups");
        s.AddPuzzle(Catalog(s), u"catalog");
        s.AddPuzzle(DiceGame(s), u"dice");
        // "left" slides the tiles left, so the view goes right: the arrow shows where the view goes.
        s.AddScenery(TilesButton(holder, u"btn_right.png", 310, 370, u"catalog", u"left"), u"btn_catalog_left");
        s.AddScenery(TilesButton(holder, u"btn_left.png", 310, 450, u"catalog", u"right"), u"btn_catalog_right");
        s.AddScenery(TilesButton(holder, u"btn_start.png", 680, 570, u"dice", u"start"), u"btn_dice_start");
        AddSolvedSign(s, u"groups", 767.0f, 187.0f);
        AddSolvedSign(s, u"dice", 930.0f, 420.0f);
        // Whose dice are whose, and what a throw decides.
        s.AddLabel(u"tiles_dice_rule",
                   {u"Higher sum takes the turn, a tie is yours: win 3 turns",
                    u"La plus forte somme gagne le tour, l'\u00e9galit\u00e9 est \u00e0 vous : gagnez 3 tours"},
                   765.0f, 268.0f, 380.0f);
        s.AddLabel(u"tiles_dice_you", {u"Your dice", u"Vos d\u00e9s"}, 680.0f, 316.0f, 200.0f);
        s.AddLabel(u"tiles_dice_computer", {u"The computer's dice", u"Les d\u00e9s de l'ordinateur"}, 680.0f,
                   426.0f, 260.0f);
    });
}

} // namespace sampledata
