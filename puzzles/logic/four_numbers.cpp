/*
 * Runs an edge-matching board whose tiles each carry four edge symbols. InitGame hands the tray
 * tiles the board's cells in tray order and draws symbols so that solved neighbours share facing
 * symbols. It then shuffles the tray and fixes the tile for kFixedCell on the board. A click on a
 * takeable tile carries it, moves drag it, and the next click drops it into the empty cell under
 * its centre when every placed neighbour matches; otherwise it returns to its tray place. Tiles
 * sit in the tray list m_arrPuzzle or in the cell list m_arrCells, and the puzzle is solved when
 * the tray empties.
 */
#include "puzzles/logic/four_numbers.h"

#include <algorithm>
#include <cmath>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "objects/text_object_common.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/pointer_tools.h"
#include "render/exp_geometry_r.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

// ---- the tile

namespace {

using T = CGFourNumbersPuzzleElement;
using F = CGFourNumbersPuzzleLevelObject;

// A tile that may not be taken has no tray place of its own.
bool SetDrag(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    // When the store fails nothing else changes. A tile made fixed loses its tray place, which
    // becomes the zero vector.
    if (!editparam_detail::SetMember<&T::m_blDrag>(self, d, in))
        return false;
    auto* t = static_cast<T*>(self);
    if (!t->m_blDrag)
        t->m_vDefaultPos = {};
    return true;
}

} // namespace

constinit const CEditParamDesc CGFourNumbersPuzzleElement::s_arrEditParams[] = {
    EditParam<&T::m_vDefaultPos>(u"m_vDefaultPos", u"Default Pos"),
    EditParam<&T::m_blDrag>(u"m_blDrag", u"Drag").WithSet(&SetDrag),
};
QX_DEFINE_EDIT_PARAMS(CGFourNumbersPuzzleElement, nullptr);

bool CGFourNumbersPuzzleElement::Serialize(CGRecord& r)
{
    // The order is cell index, current place, placed flag, the raw symbol array, tray place, then
    // the drag flag; both flags take four bytes each.
    r.Int32(m_nCellIndex);
    Vector3As12ByteBlock(r, m_vCurPos);
    r.Bool32(m_blPlaced);
    r.Bytes(m_nSymbols, sizeof m_nSymbols);
    Vector3As12ByteBlock(r, m_vDefaultPos);
    r.Bool32(m_blDrag);
    return r.Ok();
}

// ---- the puzzle: editor

namespace {

template <char16_t F::*M>
bool GetSymbol(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Shows the symbol as a text of one code unit.
    const char16_t text[2] = {static_cast<const F*>(self)->*M, 0};
    out.SetString(text);
    return true;
}

// The first code unit of the text; a value without text is refused.
template <char16_t F::*M>
bool SetSymbol(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (!in.m_strValue.HasText())
        return false;
    // Only the first code unit is kept; any further text is dropped.
    static_cast<F*>(self)->*M = in.m_strValue.c_str()[0];
    return true;
}

template <bool Columns>
bool SetCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* f = static_cast<F*>(self);
    const auto v = static_cast<uint32_t>(in.m_nValue);
    // A count whose board size gives no allowed cells is refused, unless it is zero, so either
    // count can be set to 0 to empty the board. Setting columns to 4 with 3 rows asks for 4 x 3.
    if (AllowedCellCount(Columns ? v : f->m_dwNumColumns, Columns ? f->m_dwNumRows : v) == 0 && v != 0)
        return false;
    // With force false, the rebuild is skipped when the counts are unchanged and a board exists.
    // Otherwise every tile goes back to the tray.
    f->SetMatrixSize(Columns ? v : f->m_dwNumColumns, Columns ? f->m_dwNumRows : v, false);
    return true;
}

// A margin gives its own axis a new pitch, where that axis has cells.
template <bool Horizontal>
bool SetMargin(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* f = static_cast<F*>(self);
    const CGRect& m = f->m_rcCellMatrix;
    if (Horizontal) {
        // With a matrix 400 wide, a margin of 20 and 4 columns, the new cell width is (400 - 20) /
        // 4 = 95.
        f->m_fMarginH = in.m_fValue;
        if (f->m_dwNumColumns != 0)
            f->m_fCellSizeX = (m.right - m.left - f->m_fMarginH) / static_cast<float>(f->m_dwNumColumns);
    } else {
        f->m_fMarginV = in.m_fValue;
        if (f->m_dwNumRows != 0)
            f->m_fCellSizeY = (m.bottom - m.top - f->m_fMarginV) / static_cast<float>(f->m_dwNumRows);
    }
    return true;
}

} // namespace

// Counts and margins recompute the cell sizes, which are read only here. A new shuffle count deals
// the game again at once, and a new font name or sound file reloads it.
constinit const CEditParamDesc CGFourNumbersPuzzleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Four Numbers Puzzle Level Object"),
    EditParam<&F::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParam<&F::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&F::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&F::m_rcCellMatrix>(u"m_rcCellMatrix", u"Cell Matrix Rect"),
    EditParam<&F::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix").WithSet(&SetCount<true>),
    EditParam<&F::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(&SetCount<false>),
    EditParam<&F::m_fMarginH>(u"m_fMarginH", u"Cell Margin H").WithSet(&SetMargin<true>),
    EditParam<&F::m_fMarginV>(u"m_fMarginV", u"Cell Margin V").WithSet(&SetMargin<false>),
    EditParam<&F::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&F::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&F::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&F::m_vGlyphPosLeft>(u"m_vGlyphPosLeft", u"Left Glyph Position"),
    EditParam<&F::m_vGlyphPosTop>(u"m_vGlyphPosTop", u"Top Glyph Position"),
    EditParam<&F::m_vGlyphPosRight>(u"m_vGlyphPosRight", u"Right Glyph Position"),
    EditParam<&F::m_vGlyphPosBottom>(u"m_vGlyphPosBottom", u"Bottom Glyph Position"),
    EditParamCustom(u"m_chStartSymbol", nEPT_String, u"Start Font Symbol", &GetSymbol<&F::m_chStartSymbol>,
                    &SetSymbol<&F::m_chStartSymbol>),
    EditParamCustom(u"m_chEndSymbol", nEPT_String, u"End Font Symbol", &GetSymbol<&F::m_chEndSymbol>,
                    &SetSymbol<&F::m_chEndSymbol>),
    EditParam<&F::m_strFontName>(u"m_strFontName", u"Font Name").WithSet(&SetMemberThen<&F::m_strFontName, &F::LoadFont>),
    EditParamColorWord<&F::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&F::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable),
    EditParam<&F::m_fPosEpsilon>(u"m_fPosEpsilon", u"Place Epsilon"),
    EditParam<&F::m_dwNumShuffleIterations>(u"m_dwNumShuffleIterations", u"Num Shuffle Iterations")
        .WithSet(&SetMemberThen<&F::m_dwNumShuffleIterations, &F::InitGame>),
    EditParamObject<&F::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamFileName<&F::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&F::m_strSndFilename, &F::ReloadSounds>),
    EditParamObject<&F::m_pTileGeometry>(u"m_pTileGeometry", u"Tile Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamArray(u"m_arrPuzzle", u"Puzzle's Array", &kElementListAccess<&F::m_arrPuzzle>),
    EditParamArray(u"m_arrEnvGeometry", u"Env Geometry Array", &kElementListAccess<&F::m_arrEnvGeometry>),
    EditParamButton<&F::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&F::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&F::ZeroDefaultPositions>(u"m_btnZeroDefPos", u"Zero Def Pos").WithGet(&GetEditorButton),
    EditParamButton<&F::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Four Numbers Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGFourNumbersPuzzleLevelObject, &CGLevelObject::s_EditParams);

// ---- the puzzle

CGFourNumbersPuzzleLevelObject::CGFourNumbersPuzzleLevelObject()
    : CGCellPuzzleObject(u"fournumbers_", LOTID_FourNumbersPuzzle)
{
    m_Resources.AddGeometry(&m_pTileGeometry);
    m_Resources.AddEnvGeometries(&m_arrEnvGeometry);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrPSInstances);
    m_Resources.AddSound(&m_snd);
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
}

CGFourNumbersPuzzleLevelObject::~CGFourNumbersPuzzleLevelObject() { Clear(); }

void CGFourNumbersPuzzleLevelObject::Clear()
{
    CGLevelObject::Clear();
    // The board is released before the lists are emptied, so its tiles are dropped rather than
    // returned to the tray. The font colour and text anchors are set back to fixed values.
    ReleaseBoard();
    m_snd.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    ReleaseHeldTile();
    AssignRef<CGExpSimpleGeometryR>(m_pTileGeometry, nullptr);
    AssignRef<CGImgFontR>(m_pFont, nullptr);
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
    m_arrPuzzle.Clear();
    m_arrEnvGeometry.Clear();
    m_arrPSInstances.Clear();
}

void CGFourNumbersPuzzleLevelObject::LoadFont() { UpdateObjectFont(this, m_pFont, m_strFontName); }

CGFourNumbersPuzzleElement* CGFourNumbersPuzzleLevelObject::TileInCell(int32_t cell) const
{
    // Null for an index off the board and for an empty cell.
    return cell >= 0 && cell < CellCount() ? m_arrCells[static_cast<size_t>(cell)].Get() : nullptr;
}

bool CGFourNumbersPuzzleLevelObject::UpdateCellSize()
{
    return MarginPitch(m_rcCellMatrix.right - m_rcCellMatrix.left, m_rcCellMatrix.bottom - m_rcCellMatrix.top,
                       m_fMarginH, m_fMarginV, static_cast<int32_t>(m_dwNumColumns), static_cast<int32_t>(m_dwNumRows),
                       m_fCellSizeX, m_fCellSizeY);
}

CGVector2 CGFourNumbersPuzzleLevelObject::CellCentre(int32_t cell) const
{
    return InsetCellCentre(cell, static_cast<int32_t>(m_dwNumColumns), m_rcCellMatrix.left, m_rcCellMatrix.top,
                           m_fCellSizeX, m_fCellSizeY, m_fMarginH, m_fMarginV);
}

int32_t CGFourNumbersPuzzleLevelObject::CellAtPoint(float x, float y) const
{
    // Left of or above the board is off it, not the first column or row.
    if (!m_blHasBoard || x < m_rcCellMatrix.left || y < m_rcCellMatrix.top || CellCount() == 0)
        return -1;
    const CGBoardGrid grid =
        CGBoardGrid::FromCorner({m_rcCellMatrix.left, m_rcCellMatrix.top}, m_fCellSizeX, m_fCellSizeY,
                                static_cast<int32_t>(m_dwNumColumns), static_cast<int32_t>(m_dwNumRows));
    const int32_t cell = grid.CellAt(x, y);
    // An index at or past the end of the cell list counts as off the board.
    return cell < CellCount() ? cell : -1;
}

void CGFourNumbersPuzzleLevelObject::ReleaseBoard()
{
    // The cells' references are dropped without returning their tiles to the tray. With
    // m_blHasBoard false, the next SetMatrixSize rebuilds even for the same counts.
    m_arrCells.clear();
    m_arrCells.shrink_to_fit();
    m_blHasBoard = false;
}

void CGFourNumbersPuzzleLevelObject::ReturnBoardToTray(bool takeable)
{
    // Each tile on the board goes back to its tray place, unplaced, and is appended to the tray
    // before its cell is emptied. With takeable false, as SkipGame passes, a fixed tile stays
    // fixed.
    for (CRefPtr<Tile>& cell : m_arrCells) {
        if (!cell)
            continue;
        cell->m_vCurPos = cell->m_vDefaultPos;
        cell->m_blPlaced = false;
        if (takeable)
            cell->m_blDrag = true;
        m_arrPuzzle.Add(cell.Get());
        cell.Reset();
    }
}

void CGFourNumbersPuzzleLevelObject::SetMatrixSize(uint32_t columns, uint32_t rows, bool force)
{
    // Only an existing board with unchanged counts is kept; force rebuilds it anyway.
    if (!force && columns == m_dwNumColumns && rows == m_dwNumRows && m_blHasBoard)
        return;
    // The tiles of the old board keep their data: they go back to the tray.
    PutBackHeldTile();
    ReturnBoardToTray(true);
    m_dwNumColumns = columns;
    m_dwNumRows = rows;
    // The new cells are all empty. A size with no allowed cell count gives an empty board that
    // still counts as present.
    m_arrCells.assign(static_cast<size_t>(AllowedCellCount(columns, rows)), nullptr);
    m_blHasBoard = true;
    UpdateCellSize();
}

void CGFourNumbersPuzzleLevelObject::PutInCell(Tile* tile, int32_t cell)
{
    // There is no range check, so callers pass a cell on the board. Only x and y move; the tile's
    // z stays.
    const CGVector2 c = CellCentre(cell);
    tile->m_vCurPos.x = c.x;
    tile->m_vCurPos.y = c.y;
    m_arrCells[static_cast<size_t>(cell)] = CRefPtr<Tile>::Share(tile);
}

void CGFourNumbersPuzzleLevelObject::InitGame()
{
    PutBackHeldTile();
    // A tile fixed by an earlier deal is takeable again: otherwise a level
    // started afresh could keep it in the tray for good.
    ReturnBoardToTray(true);
    // Tray tiles that may be taken go back to their tray places; fixed ones keep theirs.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        Tile* t = m_arrPuzzle.GetAt(i);
        if (t->m_blDrag) {
            t->m_blPlaced = false;
            t->m_vCurPos = t->m_vDefaultPos;
        }
    }
    // Order matters here. Symbols are dealt in tray order, which also sets cell indexes; the
    // shuffle then moves tiles without changing them; the fixed tile is picked by its cell index
    // last.
    GenerateSymbols();
    ShuffleTiles();
    PlaceFixedTile();
}

void CGFourNumbersPuzzleLevelObject::RandomSymbol(Tile* tile, int edge)
{
    // Draws a symbol evenly from start to end inclusive, retrying up to kSymbolDraws times while
    // it equals a symbol already on the tile; the last draw stands even if it repeats. With start
    // 'A', end 'C' and a fraction of 0.5, the span is 3 and trunc(1.5 + 65) = 66, which is 'B'.
    const int span = static_cast<int>(m_chEndSymbol) - static_cast<int>(m_chStartSymbol) + 1;
    int32_t s = 0;
    for (int draw = 0; draw < kSymbolDraws; ++draw) {
        s = static_cast<int32_t>(std::trunc(RandomFraction() * static_cast<float>(span) +
                                            static_cast<float>(m_chStartSymbol)));
        if (std::find(std::begin(tile->m_nSymbols), std::end(tile->m_nSymbols), static_cast<int16_t>(s)) ==
            std::end(tile->m_nSymbols))
            break;
    }
    tile->m_nSymbols[edge] = static_cast<int16_t>(s);
}

void CGFourNumbersPuzzleLevelObject::GenerateSymbols()
{
    // Nothing happens for an empty symbol range or a board without cells.
    if (m_chEndSymbol < m_chStartSymbol || m_dwNumColumns == 0 || m_dwNumRows == 0)
        return;
    // Every tray tile first loses its symbols and its cell, so tiles past the board's cells keep
    // -1 and zeros.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        Tile* t = m_arrPuzzle.GetAt(i);
        std::fill(std::begin(t->m_nSymbols), std::end(t->m_nSymbols), int16_t{0});
        t->m_nCellIndex = -1;
    }
    const auto columns = static_cast<int64_t>(m_dwNumColumns);
    // Tile i takes cell i, row by row. Its left and top symbols are copied from the tiles to its
    // left and above, so neighbours on the solved board always share facing symbols. Only the
    // first row's tops, the first column's lefts and every right and bottom are drawn fresh. With
    // 3 columns, tile 4 sits at row 1, column 1 and copies tile 3's right and tile 1's bottom.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        const int64_t column = i % columns;
        const int64_t row = i / columns;
        if (row >= static_cast<int64_t>(m_dwNumRows))
            break;
        Tile* t = m_arrPuzzle.GetAt(i);
        t->m_nCellIndex = i;
        if (column > 0)
            t->m_nSymbols[Tile::kLeft] = m_arrPuzzle.GetAt(i - 1)->m_nSymbols[Tile::kRight];
        else
            RandomSymbol(t, Tile::kLeft);
        if (row > 0)
            t->m_nSymbols[Tile::kTop] = m_arrPuzzle.GetAt(i - static_cast<int32_t>(columns))->m_nSymbols[Tile::kBottom];
        else
            RandomSymbol(t, Tile::kTop);
        RandomSymbol(t, Tile::kRight);
        RandomSymbol(t, Tile::kBottom);
    }
}

void CGFourNumbersPuzzleLevelObject::ShuffleTiles()
{
    const int32_t n = m_arrPuzzle.GetCount();
    if (n <= 0)
        return;
    // At most kMaxShuffleIterations passes run, however large the setting.
    const uint32_t passes = std::min(m_dwNumShuffleIterations, kMaxShuffleIterations);
    for (uint32_t k = 0; k < passes; ++k) {
        // Each pass swaps two tiles' tray places and their tray order; the two may be the same
        // tile. Cell indexes and symbols stay with the tiles, so the solution is unchanged.
        const auto a = static_cast<int32_t>(RandomFraction() * static_cast<float>(n));
        const auto b = static_cast<int32_t>(RandomFraction() * static_cast<float>(n));
        Tile* ta = m_arrPuzzle.GetAt(a);
        Tile* tb = m_arrPuzzle.GetAt(b);
        std::swap(ta->m_vDefaultPos, tb->m_vDefaultPos);
        ta->m_vCurPos = ta->m_vDefaultPos;
        tb->m_vCurPos = tb->m_vDefaultPos;
        m_arrPuzzle.Swap(a, b);
    }
}

void CGFourNumbersPuzzleLevelObject::PlaceFixedTile()
{
    // Nothing is fixed when kFixedCell lies beyond the board's rows or its cell list.
    if (m_dwNumColumns == 0 || kFixedCell / m_dwNumColumns >= m_dwNumRows || kFixedCell >= CellCount())
        return;
    // The loop runs backwards so RemoveAt does not skip the next tile. The first tile found for
    // kFixedCell fills it, and the now occupied cell turns away any other; the fixed tile can no
    // longer be taken.
    for (int32_t i = m_arrPuzzle.GetCount() - 1; i >= 0; --i) {
        Tile* t = m_arrPuzzle.GetAt(i);
        if (t->m_nCellIndex != kFixedCell || TileInCell(kFixedCell))
            continue;
        PutInCell(t, kFixedCell);
        t->m_blPlaced = true;
        t->m_blDrag = false;
        m_arrPuzzle.RemoveAt(i);
    }
}

void CGFourNumbersPuzzleLevelObject::ZeroDefaultPositions()
{
    // Only tray tiles change; tiles on the board keep their places.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        Tile* t = m_arrPuzzle.GetAt(i);
        t->m_vDefaultPos = t->m_vCurPos = {};
    }
}

CGFourNumbersPuzzleElement* CGFourNumbersPuzzleLevelObject::TileFromPoint(float x, float y, int32_t* index,
                                                                          bool* inCell) const
{
    // Without tile geometry, no tile can be hit.
    if (!m_pTileGeometry)
        return nullptr;
    auto hits = [&](const Tile* t) {
        CGMatrix at;
        at.SetTranslationVec(t->m_vCurPos);
        return m_pTileGeometry->HitTestTransformed(x, y, nullptr, at);
    };
    // The tray is searched last to first, the reverse of Draw's order, so the topmost drawn tray
    // tile wins. Board tiles are drawn below the tray and are searched after it. index is a tray
    // index or a cell index, as inCell tells.
    for (int32_t i = m_arrPuzzle.GetCount() - 1; i >= 0; --i) {
        if (hits(m_arrPuzzle.GetAt(i))) {
            *index = i;
            *inCell = false;
            return m_arrPuzzle.GetAt(i);
        }
    }
    for (int32_t c = 0; c < CellCount(); ++c) {
        Tile* t = TileInCell(c);
        if (t && hits(t)) {
            *index = c;
            *inCell = true;
            return t;
        }
    }
    return nullptr;
}

bool CGFourNumbersPuzzleLevelObject::MatchesNeighbours(const Tile* tile, int32_t cell) const
{
    // False for no board, an empty size, or a cell off the board.
    if (!m_blHasBoard || m_dwNumColumns == 0 || m_dwNumRows == 0 || cell < 0 || cell >= CellCount())
        return false;
    const auto columns = static_cast<int32_t>(m_dwNumColumns);
    const auto rows = static_cast<int32_t>(m_dwNumRows);
    const struct {
        int dx, dy, mine, theirs;
    } sides[] = {{-1, 0, Tile::kLeft, Tile::kRight},
                 {0, -1, Tile::kTop, Tile::kBottom},
                 {1, 0, Tile::kRight, Tile::kLeft},
                 {0, 1, Tile::kBottom, Tile::kTop}};
    // Every side whose cell holds a tile must show the same symbol as this tile's facing side; an
    // empty cell imposes nothing. Dropping into cell 4 of a 3 x 3 board compares the tile's left
    // with cell 3's right, its top with cell 1's bottom, and likewise its right and bottom with
    // cells 5 and 7.
    for (const auto& s : sides) {
        const Tile* n = TileInCell(QX20::GetNeighbourCell(columns, rows, cell, s.dx, s.dy));
        if (n && n->m_nSymbols[s.theirs] != tile->m_nSymbols[s.mine])
            return false;
    }
    return true;
}

bool CGFourNumbersPuzzleLevelObject::DropHeldTile()
{
    Tile* t = m_pDragTile.Get();
    // The cell is found from the tile's centre, not the mouse position, and must be empty with
    // every placed neighbour matching.
    const int32_t cell = t ? CellAtPoint(t->m_vCurPos.x, t->m_vCurPos.y) : -1;
    if (cell < 0 || TileInCell(cell) || !MatchesNeighbours(t, cell))
        return false;
    PutInCell(t, cell);
    t->m_blPlaced = true;
    return true;
}

void CGFourNumbersPuzzleLevelObject::HoldTile(Tile* tile)
{
    // The index is reset as well, so callers set m_nDragTileIndex after this call.
    ReleaseHeldTile();
    m_pDragTile = CRefPtr<Tile>::Share(tile);
}

void CGFourNumbersPuzzleLevelObject::ReleaseHeldTile()
{
    m_pDragTile.Reset();
    m_nDragTileIndex = -1;
}

void CGFourNumbersPuzzleLevelObject::PutBackHeldTile()
{
    // The tile goes back to its tray place but stays in whichever list holds it.
    if (m_pDragTile)
        m_pDragTile->m_vCurPos = m_pDragTile->m_vDefaultPos;
    ReleaseHeldTile();
}

bool CGFourNumbersPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // The pointer's step since the last event moves the carried tile. In editing mode it moves the
    // tray place, with the current place following; otherwise only the current place moves.
    const CGVector3 delta{x - m_vLastMousePos.x, y - m_vLastMousePos.y, 0.0f - m_vLastMousePos.z};
    m_vLastMousePos = {x, y, 0.0f};
    if (Tile* t = m_pDragTile.Get()) {
        if (m_blEditingMode) {
            t->m_vDefaultPos = t->m_vDefaultPos + delta;
            t->m_vCurPos = t->m_vDefaultPos;
        } else {
            t->m_vCurPos = t->m_vCurPos + delta;
        }
    }
    return true;
}

bool CGFourNumbersPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // A solved puzzle takes no clicks.
    if (m_blSolved)
        return false;
    if (m_pDragTile) {
        // In editing mode the button release lets the tile go, so a press while carrying does
        // nothing.
        if (m_blEditingMode)
            return true;
        if (DropHeldTile()) {
            const CGVector3 at = m_pDragTile->m_vCurPos;
            // m_nDragTileIndex is the tile's tray index, set when it was taken; a tile taken from
            // a cell was appended to the tray for this.
            m_arrPuzzle.RemoveAt(m_nDragTileIndex);
            m_snd.Play();
            AddBurst(m_arrPSInstances, m_pPSEffect, at);
            // The tray holds every tile not on the board, so an empty tray means a full board.
            if (m_arrPuzzle.GetCount() == 0) {
                m_blSolved = true;
                SignalSolved();
            }
        } else {
            // A refused drop sends the tile back to its tray place, and it stays in the tray list.
            m_pDragTile->m_vCurPos = m_pDragTile->m_vDefaultPos;
        }
        ReleaseHeldTile();
        return true;
    }
    // The drag starts from this point, so the first move gives no jump.
    m_vLastMousePos = {x, y, 0.0f};
    const CGVector2 origin = Origin();
    int32_t index = -1;
    bool inCell = false;
    // The click is shifted by Origin into the frame the tile positions use.
    Tile* t = TileFromPoint(x - origin.x, y - origin.y, &index, &inCell);
    if (!t || !t->m_blDrag)
        return true;
    HoldTile(t);
    m_nDragTileIndex = index;
    t->m_blPlaced = false;
    // A tile taken from the board joins the end of the tray and its cell is emptied, so a refused
    // drop leaves it in the tray.
    if (inCell) {
        m_arrPuzzle.Add(t);
        m_arrCells[static_cast<size_t>(index)].Reset();
        m_nDragTileIndex = m_arrPuzzle.GetCount() - 1;
    }
    return true;
}

bool CGFourNumbersPuzzleLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    // Outside editing mode a release changes nothing and reports so.
    if (!m_blEditingMode)
        return false;
    ReleaseHeldTile();
    return true;
}

void CGFourNumbersPuzzleLevelObject::SkipGame()
{
    PutBackHeldTile();
    if (m_dwNumColumns != 0 && m_dwNumRows != 0) {
        // Board tiles return to the tray keeping their drag flags. Then each tray tile with a
        // valid cell index and a free cell goes there, backwards so removal skips none. Tiles
        // without a cell stay in the tray, yet the puzzle is marked solved either way.
        ReturnBoardToTray(false);
        for (int32_t i = m_arrPuzzle.GetCount() - 1; i >= 0; --i) {
            Tile* t = m_arrPuzzle.GetAt(i);
            if (t->m_nCellIndex < 0 || t->m_nCellIndex >= CellCount() || TileInCell(t->m_nCellIndex))
                continue;
            PutInCell(t, t->m_nCellIndex);
            t->m_blPlaced = true;
            m_arrPuzzle.RemoveAt(i);
        }
        m_snd.Play();
    }
    m_blSolved = true;
    SignalSolved();
}

void CGFourNumbersPuzzleLevelObject::ResetGame()
{
    // A solved puzzle is not reset; the sound plays even when there is no board size.
    if (m_blSolved)
        return;
    m_snd.Play();
    PutBackHeldTile();
    if (m_dwNumColumns == 0 || m_dwNumRows == 0)
        return;
    // Only takeable tiles return to the tray; the fixed tile stays in its cell.
    for (CRefPtr<Tile>& cell : m_arrCells) {
        if (!cell || !cell->m_blDrag)
            continue;
        cell->m_vCurPos = cell->m_vDefaultPos;
        cell->m_blPlaced = false;
        m_arrPuzzle.Add(cell.Get());
        cell.Reset();
    }
}

int CGFourNumbersPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    const int done = CGLevelObject::Update(stamp, dt);
    // The bursts advance only when the base update returns zero.
    if (done == 0)
        m_arrPSInstances.Update(dt);
    return done;
}

void CGFourNumbersPuzzleLevelObject::DrawGlyphs(CQXRenderer* renderer, const Tile* tile, float alpha)
{
    if (!m_pFont)
        return;
    // Glyph offsets are listed left, top, right, bottom and indexed by edge number. Each glyph is
    // pushed and popped around its own offset inside the tile's transform.
    const CGVector3* at[Tile::kEdgeCount] = {&m_vGlyphPosLeft, &m_vGlyphPosTop, &m_vGlyphPosRight,
                                             &m_vGlyphPosBottom};
    for (int edge = 0; edge < Tile::kEdgeCount; ++edge) {
        const char16_t text[2] = {static_cast<char16_t>(tile->m_nSymbols[edge]), 0};
        CGMatrix m;
        m.SetTranslationVec(*at[edge]);
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        renderer->ApplyTransforms();
        m_pFont->DrawText(renderer, text, -1, 0.0f, 0.0f, 0.0f, ScaleColorAlpha(m_dwFontColor, alpha),
                          m_dwFontTextParams);
        renderer->PopTransform();
    }
    // Applied again so the tile's transform, without a glyph offset, is current for what follows.
    renderer->ApplyTransforms();
}

void CGFourNumbersPuzzleLevelObject::DrawTile(CQXRenderer* renderer, Tile* tile, float alpha)
{
    // Callers make sure m_pTileGeometry is set; Draw returns before drawing tiles without it.
    CGMatrix m;
    m.SetTranslationVec(tile->m_vCurPos);
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    m_pTileGeometry->SetAlpha(alpha);
    m_pTileGeometry->Draw(renderer);
    DrawGlyphs(renderer, tile, alpha);
    renderer->PopTransform();
}

bool CGFourNumbersPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Tile positions are taken from the game rectangle's top-left corner.
    const CGMiniGameDrawScope frame(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    const float alpha = GetWorldAlpha();
    if (!m_pTileGeometry)
        return true;
    // Drawing order sets what lies on top: board tiles, then the env geometry and outline, the
    // tray tiles, the carried tile with its marks, and last the bursts.
    for (const CRefPtr<Tile>& cell : m_arrCells)
        if (cell)
            DrawTile(renderer, cell.Get(), alpha);
    DrawEnvGeometries(renderer, m_arrEnvGeometry, alpha);
    DrawBoardOutlineIfShown(renderer, m_blDrawRect, m_rcCellMatrix, alpha);
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        if (m_arrPuzzle.GetAt(i) != m_pDragTile.Get())
            DrawTile(renderer, m_arrPuzzle.GetAt(i), alpha);
    if (m_pDragTile) {
        DrawCarriedMarks(renderer, m_pTileGeometry, m_pDragTile->m_vCurPos, alpha);
        DrawTile(renderer, m_pDragTile.Get(), alpha);
    }
    m_arrPSInstances.Draw(renderer, 1.0f);
    return true;
}

bool CGFourNumbersPuzzleLevelObject::Serialize(CGRecord& r)
{
    // A tile in the hand is saved where it was taken from.
    if (r.IsWriting())
        PutBackHeldTile();
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Float(m_fPosEpsilon);
    r.Bool32(m_blDrawRect);
    for (CGVector3* v : {&m_vGlyphPosLeft, &m_vGlyphPosTop, &m_vGlyphPosRight, &m_vGlyphPosBottom})
        Vector3As12ByteBlock(r, *v);
    RectAs20ByteBlock(r, m_rcCellMatrix);
    GridCounts(r, m_dwNumColumns, m_dwNumRows);
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    r.UInt32(m_dwNumShuffleIterations);
    if (r.Ok())
        SerializeGeometrySlot(r, m_pTileGeometry);
    r.String(m_strFontName);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    // Both symbols pass through a 16-bit temporary, and the members change only when the transfer
    // succeeds.
    uint16_t symbols[2] = {m_chStartSymbol, m_chEndSymbol};
    if (r.Bytes(symbols, sizeof symbols)) {
        m_chStartSymbol = symbols[0];
        m_chEndSymbol = symbols[1];
    }
    // A particle system replaced by the read is reset.
    const CParticleSystem* before = m_pPSEffect;
    if (r.Ok() && SerializePresentParticleSystem(r, m_pPSEffect) && r.IsReading() && m_pPSEffect != before)
        m_pPSEffect->Reset();
    r.String(m_strSndFilename);
    if (r.Ok())
        SerializeElementList(r, m_arrPuzzle, Tile::kRecordBytes);

    // The board: its cell count and size, then per cell a presence word and a tile.
    int32_t cells = m_blHasBoard ? CellCount() : 0;
    // Without a board, the count and both sizes are written as zero.
    uint32_t columns = m_blHasBoard ? m_dwNumColumns : 0;
    uint32_t rows = m_blHasBoard ? m_dwNumRows : 0;
    r.Int32(cells);
    GridCounts(r, columns, rows);
    if (r.IsReading() && r.Ok()) {
        // Each cell is at least its presence word.
        if (cells != AllowedCellCount(columns, rows) || static_cast<int64_t>(cells) * 4 > r.BytesLeft())
            return r.Fail();
        // Releasing first drops the old board's tiles instead of moving them to the tray. The
        // forced rebuild then makes empty cells of the read size.
        ReleaseBoard();
        SetMatrixSize(columns, rows, true);
    }
    // The loop also stops at the end of the cell list; a cell whose presence word is zero stays
    // empty.
    for (int32_t i = 0; r.Ok() && i < cells && i < CellCount(); ++i) {
        CRefPtr<Tile>& cell = m_arrCells[static_cast<size_t>(i)];
        int32_t present = cell ? 1 : 0;
        if (!r.Int32(present) || present == 0)
            continue;
        if (r.IsReading())
            cell = CRefPtr<Tile>::Adopt(new (std::nothrow) Tile());
        if (!cell)
            return r.Fail();
        cell->Serialize(r);
    }
    if (r.Ok())
        SerializeEnvGeometryList(r, m_arrEnvGeometry);
    if (r.IsReading() && r.Ok()) {
        // The solved flag is not stored, so a loaded puzzle starts unsolved with the mouse
        // position zeroed.
        m_blSolved = false;
        m_vLastMousePos = {};
        LoadSounds();
        LoadFont();
    }
    return r.Ok();
}

} // namespace QX20
