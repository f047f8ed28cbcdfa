// The grids and sudokus showcase: a 3 x 3 black-and-white matrix whose clues
// come from a saved pattern, a 3 x 3 path board with one static cell and a
// stored path, a 4 x 4 sudoku with its tile strips and digit dialog (its
// givens as written, the same on every start), and a rune sudoku with nine
// runes, two free cells and a button that asks for the check. Each puzzle
// shows a tick once solved; solving all four completes the level.

#include <cstdint>
#include <string>

#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/logic/fill_rect.h"
#include "puzzles/logic/jpn_matrix_bw.h"
#include "puzzles/logic/rune_sudoku.h"
#include "puzzles/logic/sudoku4x4.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

// Side in pixels of every square tile picture; the strips are whole multiples of it, and the
// one-tile frame and dot rows below are measured against it.
constexpr int kGridsSide = 48;

// Scales the red, green and blue channels by num/den and keeps alpha as it is; for example
// 0xFFE8E8E0 at 1/2 gives 0xFF747470.
uint32_t GridsShade(uint32_t argb, int num, int den)
{
    auto ch = [&](int shift) {
        // Multiplies before dividing so the integer division rounds only once per channel.
        return ((((argb >> shift) & 0xFFu) * static_cast<uint32_t>(num)) / static_cast<uint32_t>(den)) << shift;
    };
    return (argb & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// A square of one colour with a darker frame and `dots` light dots in a row.
uint32_t GridsTilePixel(int x, int y, uint32_t argb, int dots)
{
    // The outer three pixels on each side form the frame, drawn at half brightness.
    if (x < 3 || y < 3 || x >= kGridsSide - 3 || y >= kGridsSide - 3)
        return GridsShade(argb, 1, 2);
    // Dots fill rows 20 to 27 and are 6 pixels wide at a 10-pixel pitch from x = 4, counted up to
    // `dots`; with dots = 2 they cover x 4 to 9 and 14 to 19, and with dots = 0 none are drawn.
    const bool dot = y >= 20 && y < 28 && x >= 4 && (x - 4) % 10 < 6 && (x - 4) / 10 < dots;
    return dot ? 0xFFF8F8F8u : argb;
}

// Returns WritePicture's result so callers can stop at the first failed write.
bool WriteGridsTile(const char16_t* name, uint32_t argb, int dots = 0)
{
    return WritePicture(name, kGridsSide, kGridsSide, [=](int x, int y) { return GridsTilePixel(x, y, argb, dots); });
}

// A strip of `columns` digit tiles (0 to columns - 1 dots, or 1 to columns),
// normal above and highlighted below.
bool WriteStrip(const char16_t* name, int columns, int firstDots, uint32_t argb)
{
    // The strip is `columns` tiles wide and two tiles high; the lower row is brightened by 3/2,
    // and each column's dot count grows by one from firstDots, so "grids_s4_digits.png" (4 columns
    // from 1) shows 1 to 4 dots.
    return WritePicture(name, kGridsSide * columns, kGridsSide * 2, [=](int x, int y) {
        const uint32_t c = y >= kGridsSide ? GridsShade(argb, 3, 2) : argb;
        return GridsTilePixel(x % kGridsSide, y % kGridsSide, c, firstDots + x / kGridsSide);
    });
}

// Writes every picture of the showcase and returns false at the first failed write, leaving the
// later pictures unwritten.
bool WriteGridsPictures()
{
    const struct {
        const char16_t* name;
        uint32_t argb;
        int dots;
    } tiles[] = {
        {u"grids_white.png", 0xFFE8E8E0u, 0},     {u"grids_white_over.png", 0xFFF8F0A0u, 0},
        {u"grids_black.png", 0xFF202830u, 0},     {u"grids_black_over.png", 0xFF405060u, 0},
        {u"grids_true.png", 0xFF40B040u, 0},      {u"grids_false.png", 0xFFC04040u, 0},
        {u"grids_fill.png", 0xFF3C78C8u, 0},      {u"grids_static.png", 0xFF6E6458u, 0},
        {u"grids_over.png", 0xFF9CC8F0u, 0},      {u"grids_ball.png", 0xFFF0D040u, 0},
        {u"grids_start.png", 0xFF40D080u, 1},     {u"grids_end.png", 0xFFD08040u, 2},
        {u"grids_s4_dialog.png", 0xFF504878u, 0}, {u"grids_rune_given.png", 0xFF5A5046u, 0},
        {u"grids_rune_over.png", 0xFF80A0C0u, 0}, {u"grids_rune_sel.png", 0xFFE0C040u, 0},
    };
    for (const auto& t : tiles)
        if (!WriteGridsTile(t.name, t.argb, t.dots))
            return false;
    // Nine rune colours, one per rune index 0 to 8; the index also names the file,
    // grids_rune_0.png to grids_rune_8.png.
    const uint32_t runes[9] = {0xFFE04040u, 0xFF40A0E0u, 0xFF50C050u, 0xFFE0A030u, 0xFFA050D0u,
                               0xFF40C0B0u, 0xFFE070B0u, 0xFFA0A040u, 0xFF7080F0u};
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"grids_rune_" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".png";
        // The dot count i % 4 gives runes 0, 4 and 8 no dots and the others 1 to 3, so runes are
        // told apart by colour and dots together.
        if (!WriteGridsTile(name.c_str(), runes[i], i % 4))
            return false;
    }
    // The rune check's button: a white magnifier on an amber square, no tick,
    // so it is not taken for the green sign of a solved puzzle.
    if (!WritePicture(u"grids_check.png", kGridsSide, kGridsSide, [](int x, int y) {
            // A dark three-pixel frame, matching the width of the other tiles' frames.
            if (x < 3 || y < 3 || x >= kGridsSide - 3 || y >= kGridsSide - 3)
                return 0xFF603808u;
            // The lens is a ring around (20, 19) with squared distance from 49 up to but not
            // including 100, that is radius 7 to under 10.
            const int dx = x - 20, dy = y - 19, d2 = dx * dx + dy * dy;
            const bool lens = d2 >= 7 * 7 && d2 < 10 * 10;
            // The handle is a diagonal band where y - x runs from -4 to 1; at x = 30 it covers y
            // 26 to 31.
            const bool handle = x >= 27 && x < 40 && y - x >= -4 && y - x < 2;
            return lens || handle ? 0xFFFFFFFFu : 0xFFD08A20u;
        }))
        return false;
    // The && chain stops at the first failed write, so a later picture is written only if every
    // earlier one succeeded.
    return WriteStrip(u"grids_s4_tiles.png", 5, 0, 0xFFC8B898u) &&
           WriteStrip(u"grids_s4_digits.png", 4, 1, 0xFF9890C8u) &&
           // The path board's free cell, drawn under the board: a dim tile with a
           // light edge, so every cell of the path shows before the pointer is on it.
           WritePicture(u"grids_cell.png", kGridsSide, kGridsSide,
                        [](int x, int y) {
                            // A two-pixel light edge around a dark fill.
                            const bool edge = x < 2 || y < 2 || x >= kGridsSide - 2 || y >= kGridsSide - 2;
                            return edge ? 0xFF8C98A8u : 0xFF2A3442u;
                        }) &&
           WritePicture(u"grids_line.png", 32, 32,
                        [](int, int y) { return y >= 10 && y < 22 ? 0xFFF0F0F0u : 0x00000000u; });
}

// Builds the 3 x 3 black-and-white matrix and records its solution by replaying clicks in edit
// mode.
CGGameJpnMtrxBWLevelObject* Matrix(CQXRenderer* holder)
{
    auto* m = new CGGameJpnMtrxBWLevelObject();
    m->SetPosition(170.0f, 235.0f, 10.0f);
    // The game area of ±145 holds the 3 x 56 = 168-pixel grid with room around it.
    m->m_rcGame.Set(-145.0f, -145.0f, 145.0f, 145.0f, 0.0f);
    m->m_vTileSize = {56.0f, 56.0f};
    m->SetSize(3, 3);
    const struct {
        CGExpSimpleGeometryR** slot;
        const char16_t* picture;
        float half;
    } pictures[] = {
        {&m->m_pGeomCell, u"grids_white.png", 26},     {&m->m_pGeomCellOver, u"grids_white_over.png", 26},
        {&m->m_pGeomCellFull, u"grids_black.png", 26}, {&m->m_pGeomCellFullOver, u"grids_black_over.png", 26},
        {&m->m_pGeomMarkerTrue, u"grids_true.png", 12}, {&m->m_pGeomMarkerFalse, u"grids_false.png", 12},
    };
    // Each picture's reference is detached into the matrix's slot. Cells use half 26, a 52-pixel
    // square in a 56-pixel tile; markers use half 12.
    for (const auto& p : pictures)
        *p.slot = DrawableSquarePicture(holder, p.picture, p.half, p.picture).Detach();
    m->m_strFontName.Assign(u"default");
    m->m_dwFontColor = 0xFFF0E8C0u;
    // The designer's pattern, drawn in edit mode and saved: it gives the clues.
    m->m_blEditMode = true;
    // Each click lands one tile from the centre per step of row or column, so row 0, column 2 hits
    // (x + 56, y - 56).
    for (auto [row, column] : {std::pair{0, 0}, {0, 2}, {1, 1}, {2, 0}})
        m->OnMouseLBtnDown(m->m_vPos.x + 56.0f * static_cast<float>(column - 1),
                           m->m_vPos.y + 56.0f * static_cast<float>(row - 1), 1);
    // The pattern is saved while edit mode is still on; edit mode is switched off and the game
    // reset only afterwards.
    m->SaveTrueState();
    m->m_blEditMode = false;
    m->ResetGame();
    return m;
}

// Builds the 3 x 3 path board; the ±100 game area holds the 3 x 64 = 192-pixel grid.
CGGameFillRectLevelObject* Path(CQXRenderer* holder)
{
    auto* f = new CGGameFillRectLevelObject();
    f->SetPosition(500.0f, 200.0f, 10.0f);
    f->m_rcGame.Set(-100.0f, -100.0f, 100.0f, 100.0f, 0.0f);
    f->m_vTileSize = {64.0f, 64.0f};
    f->m_fPathLineWidth = 14.0f;
    f->m_strTexPathLineFilename.Assign(u"grids_line.png");
    f->SetSize(3, 3);
    const struct {
        CGExpSimpleGeometryR** slot;
        const char16_t* picture;
        float half;
    } pictures[] = {
        {&f->m_pGeomCellFill, u"grids_fill.png", 30},  {&f->m_pGeomCellStatic, u"grids_static.png", 30},
        {&f->m_pGeomCellOver, u"grids_over.png", 30},  {&f->m_pGeomPathBall, u"grids_ball.png", 10},
        {&f->m_pGeomPathStart, u"grids_start.png", 14}, {&f->m_pGeomPathEnd, u"grids_end.png", 14},
    };
    for (const auto& p : pictures)
        *p.slot = DrawableSquarePicture(holder, p.picture, p.half, p.picture).Detach();
    // The centre cell is static, so the path must go around it.
    f->SetState(1, 1, CGGameFillRectLevelObject::kStatic, CGGameFillRectLevelObject::kStatic);
    // The stored path runs from corner to corner, (0,0) to (0,2) to (2,2) to (2,0), then up to
    // (1,0), passing every one of the eight cells around the static centre.
    f->SetPaths({}, {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 0}});
    return f;
}

// The path board's cells under it: the board draws only filled, given and
// pointed-at cells.
CGLevelObject* PathCell(CQXRenderer* holder, const CGGameFillRectLevelObject& f, int32_t row, int32_t column)
{
    // Places a plain picture at the centre of one board cell, using the board's own cell centre so
    // it stays aligned if the board moves.
    auto* s = new CGStaticLevelObject();
    const CGVector2 c = f.CellCentre(row, column);
    s->SetGeometry(DrawableSquarePicture(holder, u"path_cell", 31.0f, u"grids_cell.png").Get());
    // Depth 30 against the board's 10 keeps these cells under the board. Half 31 gives a 62-pixel
    // square inside the 64-pixel tile.
    s->SetRawPosition(f.m_vPos.x + c.x, f.m_vPos.y + c.y, 30.0f);
    s->m_nFlags = kFlagVisible;
    return s;
}

// Builds the 4 x 4 sudoku from a fixed layout instead of a generated one.
CGGameSudoku4x4LevelObject* Sudoku4x4()
{
    // A valid solution; the given cells carry 10 more.
    constexpr int32_t kLayout[16] = {11, 3, 2, 4, 4, 2, 13, 1, 3, 11, 4, 2, 2, 14, 1, 13};
    auto* s = new CGGameSudoku4x4LevelObject();
    s->SetPosition(760.0f, 170.0f, 10.0f);
    // Box b sits at column b % 2 and row b / 2, each 90 pixels wide; box 3 spans (90, 90) to (180,
    // 180).
    for (int b = 0; b < 4; ++b)
        s->m_arrRects[b].Set(90.0f * static_cast<float>(b % 2), 90.0f * static_cast<float>(b / 2),
                             90.0f * static_cast<float>(b % 2 + 1), 90.0f * static_cast<float>(b / 2 + 1), 0.0f);
    s->m_dialog.m_rcDialog.Set(-72.0f, -26.0f, 72.0f, 26.0f, 0.0f);
    // Four digit slots, 30 pixels wide at a 33-pixel pitch from -66; slot 3 spans 33 to 63, inside
    // the dialog's ±72.
    for (int i = 0; i < 4; ++i)
        s->m_dialog.m_arrDialogRects[i].Set(-66.0f + 33.0f * static_cast<float>(i), -20.0f,
                                            -36.0f + 33.0f * static_cast<float>(i), 20.0f, 0.0f);
    for (int i = 0; i < 16; ++i)
        s->m_arrGameFields[i] = kLayout[i];
    s->m_strTilesTexFilename.Assign(u"grids_s4_tiles.png");
    s->m_strDialogTexFilename.Assign(u"grids_s4_dialog.png");
    s->m_strDialogTilesTexFilename.Assign(u"grids_s4_digits.png");
    s->m_dwFixedTileColor = 0xFFB0C8FFu;
    s->m_dwWrongTileColor = 0xFFFF6060u;
    // Left as written: a start that a fixed sequence of moves solves.
    s->m_blGenerateGame = false;
    // InitGame comes after the fields, pictures and flag are set, so it starts from this layout.
    s->InitGame();
    return s;
}

// Each row shifts the sequence by 3 and each band of three rows by 1 more, which gives a valid 9 x
// 9 solution; row 3, column 0 gives (9 + 1 + 0) % 9 = 1.
int32_t RuneOf(int32_t row, int32_t column) { return (row * 3 + row / 3 + column) % 9; }

CGGameSudokuLevelObject* Runes(CQXRenderer* holder)
{
    auto* s = new CGGameSudokuLevelObject();
    s->SetPosition(660.0f, 500.0f, 10.0f);
    // The game area reaches left to -340 to take in the rune and note palettes beside the grid.
    s->m_rcGame.Set(-340.0f, -125.0f, 125.0f, 125.0f, 0.0f);
    s->m_vCellSize = {26.0f, 26.0f};
    // The main grid spans 234 = 9 x 26 pixels; each palette spans 78 = 3 x 26, a 3 x 3 block of
    // runes.
    s->m_rcMainRect.Set(-117.0f, -117.0f, 117.0f, 117.0f, 0.0f);
    s->m_rcRunesRect.Set(-330.0f, -117.0f, -252.0f, -39.0f, 0.0f);
    s->m_rcMarkersRect.Set(-330.0f, 39.0f, -252.0f, 117.0f, 0.0f);
    s->m_pGeomCellStatic = DrawableSquarePicture(holder, u"rune_given", 12.5f, u"grids_rune_given.png").Detach();
    s->m_pGeomCellOver = DrawableSquarePicture(holder, u"rune_over", 13.0f, u"grids_rune_over.png").Detach();
    s->m_pGeomCellSelected = DrawableSquarePicture(holder, u"rune_sel", 13.0f, u"grids_rune_sel.png").Detach();
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"grids_rune_" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".png";
        // The same picture serves both palettes, at half 10 for a rune and half 5 for a note.
        s->m_arrRunes.Adopt(DrawableSquarePicture(holder, name.c_str(), 10.0f, name.c_str()).Detach());
        s->m_arrMarkers.Adopt(DrawableSquarePicture(holder, name.c_str(), 5.0f, name.c_str()).Detach());
    }
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 9; ++c) {
            auto& cell = s->Cell(r, c);
            cell.m_nTrueRune = RuneOf(r, c);
            // Only the centre cell and the bottom right cell are free: they start empty at -1 and
            // are not static, while every other cell starts at its true rune.
            const bool free = (r == 4 && c == 4) || (r == 8 && c == 8);
            cell.m_blStatic = !free;
            cell.m_nRune = free ? -1 : cell.m_nTrueRune;
        }
    return s;
}

CGButtonLevelObject* CheckButton(CQXRenderer* holder)
{
    // Its three looks share one picture, growing on hover (half 30) and shrinking on a click (half
    // 26) from a normal half of 28.
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(260.0f, 560.0f, 10.0f);
    b->SetGeometry(CGButtonLevelObject::kStateNormal,
                   DrawableSquarePicture(holder, u"check", 28, u"grids_check.png").Get());
    b->SetGeometry(CGButtonLevelObject::kStateOver,
                   DrawableSquarePicture(holder, u"check_over", 30, u"grids_check.png").Get());
    b->SetGeometry(CGButtonLevelObject::kStateClick,
                   DrawableSquarePicture(holder, u"check_down", 26, u"grids_check.png").Get());
    // The click sends "check_correct" to the object named "rune_sudoku", so that name must stay
    // the same as the one the rune sudoku is added under.
    b->m_arrOnClickEvents.Adopt(CommandTo(u"rune_sudoku", u"check_correct"));
    return b;
}

} // namespace

bool WriteGridsShowcaseData()
{
    // Pictures are written before the level, and the level is not written if any picture fails.
    if (!WriteGridsPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_grids",
                               {u"Fill the grid, draw the path, solve both sudokus",
                                u"Remplissez la grille, tracez le chemin, r\u00e9solvez les sudokus"},
                               [](PuzzleShowcase& s) {
        // Each solved sign is attached by the same name its puzzle was added under.
        s.AddPuzzle(Matrix(s.Holder()), u"bw_matrix");
        AddSolvedSign(s, u"bw_matrix", 297.0f, 108.0f);
        // The board is built first because each scenery cell reads its position and cell centres.
        CGGameFillRectLevelObject* path = Path(s.Holder());
        // Index i gives row i / 3 and column i % 3, named path_cell_a to path_cell_i.
        for (int32_t i = 0; i < 9; ++i)
            s.AddScenery(PathCell(s.Holder(), *path, i / 3, i % 3),
                         (u"path_cell_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        s.AddPuzzle(path, u"path_fill");
        AddSolvedSign(s, u"path_fill", 618.0f, 118.0f);
        s.AddPuzzle(Sudoku4x4(), u"sudoku4x4");
        AddSolvedSign(s, u"sudoku4x4", 960.0f, 372.0f);
        s.AddPuzzle(Runes(s.Holder()), u"rune_sudoku");
        AddSolvedSign(s, u"rune_sudoku", 795.0f, 400.0f);
        // The check button is added as scenery, not as a puzzle, under its own name.
        s.AddScenery(CheckButton(s.Holder()), u"rune_check");
        // Which palette is which, and what the button does.
        s.AddLabel(u"grids_rune_palette", {u"Runes", u"Runes"}, 369.0f, 370.0f, 100.0f);
        s.AddLabel(u"grids_mark_palette", {u"Notes", u"Notes"}, 369.0f, 526.0f, 100.0f);
        s.AddLabel(u"grids_rune_check", {u"Check", u"V\u00e9rifier"}, 260.0f, 604.0f, 100.0f);
        // The path's clicks give a direction, not an end; the rune sudoku
        // takes a cell first, then a rune.
        s.AddLabel(u"grids_path_rule",
                   {u"Path: click a cell to start, then one in line: the path runs that way until blocked. Fill "
                    u"every cell.",
                    u"Chemin : cliquez une case pour partir, puis une autre en ligne : il file jusqu'\u00e0 un "
                    u"obstacle. Remplissez tout."},
                   580.0f, 337.0f, 300.0f);
        s.AddLabel(u"grids_rune_rule",
                   {u"Runes: click an empty cell, then a rune to put in it, or a note to mark it. Then Check.",
                    u"Runes : cliquez une case vide, puis une rune \u00e0 y mettre ou une note pour la marquer. "
                    u"Puis V\u00e9rifier."},
                   160.0f, 450.0f, 260.0f);
    });
}

} // namespace sampledata
