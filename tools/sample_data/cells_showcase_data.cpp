// The cell-matrix showcase: a 3 x 3 lights-out board, a 3 x 2 chain
// reaction whose cells bob in short animations and light up as the chain
// takes them, a 2 x 2 edge-matching board with digits of the default font,
// and a 2 x 2 number-pipes board with its fourteen pictures. A level started
// from the file deals the tiles' digits afresh, while the tray keeps its
// written order, so the same moves solve it on every start. Each puzzle
// shows a tick once solved; solving all four completes the level.

#include <cstdint>
#include <string>

#include "effects/sprite_anim.h"
#include "objects/env_geometry.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/logic/chain_reaction.h"
#include "puzzles/logic/four_numbers.h"
#include "puzzles/logic/number_pipes.h"
#include "puzzles/logic/x_invert.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kCellsSide = 64;

uint8_t CellsChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t CellsRgb(int r, int g, int b)
{
    return 0xFF000000u | (uint32_t{CellsChannel(r)} << 16) | (uint32_t{CellsChannel(g)} << 8) | CellsChannel(b);
}

// A square tile of one colour with a darker frame; dots across its top count `marks`.
bool WriteCellsTile(const char16_t* name, uint32_t argb, int marks)
{
    return WritePicture(name, kCellsSide, kCellsSide, [=](int x, int y) {
        const int r = static_cast<int>((argb >> 16) & 0xFF), g = static_cast<int>((argb >> 8) & 0xFF),
                  b = static_cast<int>(argb & 0xFF);
        const bool frame = x < 4 || y < 4 || x >= kCellsSide - 4 || y >= kCellsSide - 4;
        const bool dot = y >= 12 && y < 20 && x >= 10 && (x - 10) % 12 < 8 && (x - 10) / 12 < marks;
        if (frame)
            return CellsRgb(r / 2, g / 2, b / 2);
        if (dot)
            return CellsRgb(250, 250, 250);
        return argb;
    });
}

// A bar across (or down) a square picture, the rest transparent black.
bool WriteBar(const char16_t* name, uint32_t argb, bool horizontal, int thickness)
{
    return WritePicture(name, kCellsSide, kCellsSide, [=](int x, int y) {
        const int d = horizontal ? y : x;
        return d >= (kCellsSide - thickness) / 2 && d < (kCellsSide + thickness) / 2 ? argb : 0x00000000u;
    });
}

// The pictures every puzzle here draws with.
bool WriteCellsPictures()
{
    const struct {
        const char16_t* name;
        uint32_t argb;
        int marks;
    } tiles[] = {
        {u"cells_pop.png", 0xFFE0C040u, 0},     {u"cells_pop_sel.png", 0xFFFFF080u, 0},
        {u"cells_norm_sel.png", 0xFF405070u, 0}, {u"cells_marker.png", 0xFFF0F0F0u, 0},
        {u"cells_tile.png", 0xFFC8B898u, 0},     {u"cells_num_wrong.png", 0xFFB04040u, 0},
        {u"cells_num_right.png", 0xFF40A040u, 0},
    };
    for (const auto& t : tiles)
        if (!WriteCellsTile(t.name, t.argb, t.marks))
            return false;
    // The chain's cells: one colour per colour number, dots for the type; a
    // cell the chain has taken is lit, its colour paler in a white frame.
    const uint32_t colours[4] = {0xFFD04040u, 0xFF4070D0u, 0xFF40B060u, 0xFFB060C0u};
    for (int colour = 0; colour < 4; ++colour)
        for (int type = 0; type < 4; ++type) {
            const std::u16string base = u"cells_chain_" + std::u16string(1, static_cast<char16_t>(u'0' + colour)) +
                                        std::u16string(1, static_cast<char16_t>(u'0' + type));
            const uint32_t c = colours[colour];
            const auto lit = [c](int shift) { return (static_cast<int>((c >> shift) & 0xFF) + 255) / 2; };
            const uint32_t pale = CellsRgb(lit(16), lit(8), lit(0));
            if (!WriteCellsTile((base + u".png").c_str(), c, type + 1) ||
                !WritePicture((base + u"_on.png").c_str(), kCellsSide, kCellsSide, [=](int x, int y) {
                    const bool frame = x < 5 || y < 5 || x >= kCellsSide - 5 || y >= kCellsSide - 5;
                    const bool dot = y >= 12 && y < 20 && x >= 10 && (x - 10) % 12 < 8 && (x - 10) / 12 < type + 1;
                    return frame ? 0xFFFFFFFFu : (dot ? CellsRgb(40, 40, 40) : pale);
                }))
                return false;
        }
    // The edge tiles' board cells, under the tiles.
    if (!WritePicture(u"cells_slot.png", kCellsSide, kCellsSide, [](int x, int y) {
            return x < 2 || y < 2 || x >= kCellsSide - 2 || y >= kCellsSide - 2 ? CellsRgb(120, 110, 90)
                                                                                  : CellsRgb(34, 32, 28);
        }))
        return false;
    return WriteBar(u"cells_pipe_h.png", 0xFF3080F0u, true, 14) &&
           WriteBar(u"cells_pipe_v.png", 0xFF3080F0u, false, 14) &&
           WriteBar(u"cells_preview_h.png", 0x8080C0FFu, true, 8) &&
           WriteBar(u"cells_preview_v.png", 0x8080C0FFu, false, 8) &&
           WriteBar(u"cells_remove_h.png", 0xC0FF4040u, true, 18) &&
           WriteBar(u"cells_remove_v.png", 0xC0FF4040u, false, 18) &&
           WritePicture(u"cells_joint.png", kCellsSide, kCellsSide, [](int x, int y) {
               return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 100 ? 0xFF3080F0u : 0x00000000u;
           });
}

CGXInvertPuzzleLevelObject* LightsOut(CQXRenderer* holder)
{
    auto* x = new CGXInvertPuzzleLevelObject();
    x->SetPosition(190.0f, 220.0f, 10.0f);
    x->m_rcGame.Set(-120.0f, -120.0f, 120.0f, 120.0f, 0.0f);
    x->SetMatrixSize(3, 3);
    x->m_blDrawRect = true;
    x->m_pGeomPopTile = DrawableSquarePicture(holder, u"pop", 36.0f, u"cells_pop.png").Detach();
    x->m_pGeomSelectedPopTile = DrawableSquarePicture(holder, u"pop_sel", 38.0f, u"cells_pop_sel.png").Detach();
    x->m_pGeomSelectedNormTile = DrawableSquarePicture(holder, u"norm_sel", 34.0f, u"cells_norm_sel.png").Detach();
    // The start: the board after clicks on two corners.
    x->SetBoards({1, 1, 0, 1, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 0, 1, 0, 1, 1});
    return x;
}

// Two frames, the second a little higher: the cell bobs.
CGSpriteAnimation* Bobbing(CQXRenderer* holder, const std::u16string& picture, float half)
{
    auto* anim = new CGSpriteAnimation();
    auto body = DrawableSquarePicture(holder, picture.c_str(), half, picture.c_str());
    anim->AddGeometry(body.Get());
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.3f;
        frame->m_vPos = {0.0f, i == 0 ? 0.0f : -3.0f, 0.0f};
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(body.Get());
        frame->AddLayer(layer.Get());
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(SpriteAnim_PlayLooping);
    return anim;
}

CGChainReactionPuzzleLevelObject* Chain(CQXRenderer* holder)
{
    // One chain through every cell: 0, 3, 5, 2, 1, 4.
    constexpr int32_t kTypes[6] = {0, 3, 2, 0, 3, 2};
    constexpr int32_t kColours[6] = {0, 2, 2, 1, 0, 1};
    auto* c = new CGChainReactionPuzzleLevelObject();
    c->SetPosition(640.0f, 150.0f, 10.0f);
    c->m_rcGame.Set(0.0f, 0.0f, 360.0f, 240.0f, 0.0f);
    c->m_rcCellMatrix.Set(0.0f, 0.0f, 360.0f, 240.0f, 0.0f);
    c->m_dwNumColumns = 3;
    c->m_dwNumRows = 2;
    c->m_blDrawRect = true;
    for (int i = 0; i < 6; ++i) {
        auto* e = new CGChainReactionPuzzleElement();
        e->m_nCellType = kTypes[i];
        e->m_nCellColor = kColours[i];
        const std::u16string base = u"cells_chain_" + std::u16string(1, static_cast<char16_t>(u'0' + kColours[i])) +
                                    std::u16string(1, static_cast<char16_t>(u'0' + kTypes[i]));
        e->m_pUncheckedAnim = Bobbing(holder, base + u".png", 48.0f);
        e->m_pCheckedAnim = Bobbing(holder, base + u"_on.png", 48.0f);
        c->m_arrPuzzle.Adopt(e);
    }
    c->m_pMarkerGeometry = DrawableSquarePicture(holder, u"marker", 12.0f, u"cells_marker.png").Detach();
    c->InitGame();
    return c;
}

CGFourNumbersPuzzleLevelObject* Tiles(CQXRenderer* holder)
{
    auto* f = new CGFourNumbersPuzzleLevelObject();
    f->SetPosition(60.0f, 380.0f, 10.0f);
    f->m_rcGame.Set(0.0f, 0.0f, 440.0f, 240.0f, 0.0f);
    f->m_rcCellMatrix.Set(10.0f, 20.0f, 210.0f, 220.0f, 0.0f);
    f->SetMatrixSize(2, 2, false);
    f->m_blDrawRect = true;
    f->m_pTileGeometry = DrawableSquarePicture(holder, u"tile", 46.0f, u"cells_tile.png").Detach();
    f->m_strFontName.Assign(u"default");
    f->m_dwFontColor = 0xFF202020u;
    f->m_dwFontTextParams = 3;
    f->m_vGlyphPosLeft = {-32.0f, 0.0f, 0.0f};
    f->m_vGlyphPosTop = {0.0f, -30.0f, 0.0f};
    f->m_vGlyphPosRight = {32.0f, 0.0f, 0.0f};
    f->m_vGlyphPosBottom = {0.0f, 30.0f, 0.0f};
    f->m_chStartSymbol = u'1';
    f->m_chEndSymbol = u'6';
    // No shuffle: the tiles' digits are dealt at random on every start, but
    // the tray keeps the places written here, the tile of cell i at place
    // kTray[i] (the board turned about), so one sequence of moves always
    // solves it.
    f->m_dwNumShuffleIterations = 0;
    constexpr int kTray[4] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        auto* t = new CGFourNumbersPuzzleElement();
        const int place = kTray[i];
        t->m_vDefaultPos = t->m_vCurPos = {280.0f + 100.0f * static_cast<float>(place % 2),
                                           70.0f + 100.0f * static_cast<float>(place / 2), 0.0f};
        f->m_arrPuzzle.Adopt(t);
    }
    f->InitGame();
    return f;
}

CGGameNumberPipesLevelObject* CellsPipes(CQXRenderer* holder)
{
    auto* p = new CGGameNumberPipesLevelObject();
    p->SetPosition(355.0f, 115.0f, 10.0f);
    p->m_rcGame.Set(0.0f, 0.0f, 240.0f, 240.0f, 0.0f);
    p->m_dwNumColumns = 2;
    p->m_dwNumRows = 2;
    p->m_fMarginH = p->m_fMarginV = 10.0f;
    p->m_blDrawRect = true;
    p->m_strFontName.Assign(u"default");
    p->m_dwFontColorCorrect = 0xFFFFFFFFu;
    p->m_dwFontColorIncorrect = 0xFFFFE0A0u;
    p->m_dwFontTextParams = 3;
    const struct {
        const char16_t* picture;
        float half;
    } roles[CGGameNumberPipesLevelObject::kPicCount] = {
        {u"cells_preview_h.png", 60}, {u"cells_preview_v.png", 60}, {u"cells_pipe_h.png", 60},
        {u"cells_pipe_v.png", 60},    {u"cells_joint.png", 16},     {u"cells_joint.png", 16},
        {u"cells_joint.png", 16},     {u"cells_joint.png", 16},     {u"cells_joint.png", 16},
        {u"cells_joint.png", 16},     {u"cells_num_wrong.png", 30}, {u"cells_num_right.png", 30},
        {u"cells_remove_h.png", 60},  {u"cells_remove_v.png", 60},
    };
    int n = 0;
    for (const auto& r : roles) {
        const std::u16string id = u"pipe" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
        auto* e = new CGEnvGeometry();
        e->SetGeometry(DrawableSquarePicture(holder, id.c_str(), r.half, r.picture).Get());
        p->m_arrPipesGeometry.Adopt(e);
    }
    for (int i = 0; i < 4; ++i) {
        auto* c = new CGGameNumberPipesElement();
        c->m_nCellMetric = 2;
        p->m_arrPuzzle.Adopt(c);
    }
    p->LayoutCells();
    // The solution: the loop round the board, every cell on two of its edges.
    const int32_t loop[8][2] = {{0, kPipeUp},   {0, kPipeLeft}, {1, kPipeUp},   {1, kPipeRight},
                                {2, kPipeLeft}, {2, kPipeDown}, {3, kPipeRight}, {3, kPipeDown}};
    for (const auto& [cell, edge] : loop) {
        p->GetCell(cell)->m_blLink[edge] = true;
        ++p->GetCell(cell)->m_nLinkCount;
    }
    p->SaveTrueState();
    p->ResetGame();
    return p;
}

// A cell of the edge tiles' board, drawn under it (the puzzle draws only its
// tiles and the board's outline).
CGLevelObject* CellsSlot(CQXRenderer* holder, float x, float y)
{
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(DrawableSquarePicture(holder, u"slot", 48.0f, u"cells_slot.png").Get());
    o->SetRawPosition(x, y, 30.0f);
    o->m_nFlags = kFlagVisible;
    return o;
}

} // namespace

bool WriteCellsShowcaseData()
{
    if (!WriteCellsPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_cells",
                               {u"Put out every lamp, fire the chain, match and join",
                                u"\u00c9teignez les lampes, d\u00e9clenchez, assortissez et reliez"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(LightsOut(s.Holder()), u"lights_out");
        AddSolvedSign(s, u"lights_out", 292.0f, 82.0f);
        s.AddPuzzle(Chain(s.Holder()), u"chain");
        AddSolvedSign(s, u"chain", 982.0f, 408.0f);
        for (int i = 0; i < 4; ++i)
            s.AddScenery(CellsSlot(s.Holder(), 120.0f + 100.0f * static_cast<float>(i % 2),
                                   450.0f + 100.0f * static_cast<float>(i / 2)),
                         (u"edge_slot_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        s.AddPuzzle(Tiles(s.Holder()), u"edge_tiles");
        AddSolvedSign(s, u"edge_tiles", 518.0f, 398.0f);
        s.AddPuzzle(CellsPipes(s.Holder()), u"number_pipes");
        AddSolvedSign(s, u"number_pipes", 622.0f, 97.0f);
        // What makes a link of the chain, and what the pipes' numbers count.
        s.AddLabel(u"cells_chain_rule",
                   {u"Chain: from the marked cell, click one in its row or column with the same colour or the same "
                    u"number of squares, until every cell is lit.",
                    u"Cha\u00eene : depuis la case marqu\u00e9e, cliquez-en une de sa ligne ou colonne de m\u00eame "
                    u"couleur ou au m\u00eame nombre de carr\u00e9s, jusqu'\u00e0 tout allumer."},
                   750.0f, 440.0f, 370.0f);
        s.AddLabel(u"cells_pipes_rule",
                   {u"Pipes: click a cell's edge to lay or lift a pipe. Each number is the pipes round its cell; "
                    u"all pipes make one closed loop.",
                    u"Tuyaux : cliquez un bord pour poser ou \u00f4ter un tuyau. Chaque nombre compte les tuyaux de "
                    u"sa case ; tous forment une seule boucle."},
                   650.0f, 550.0f, 300.0f);
    });
}

} // namespace sampledata
