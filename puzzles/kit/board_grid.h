#pragma once
// The boards of the cell puzzles: cells numbered row by row (index = row x
// columns + column), laid from a corner or around a centre, found from a
// point by truncation toward zero; the margin board whose cells share the
// rectangle less its margins; the copies of an arrangement (start, solution,
// the position to restore) with the authoring cycle of a cell's value; and the
// texture coordinates of one cell of a picture atlas.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "objects/mini_game_records.h"  // IsGridSizeAllowed
#include "puzzles/kit/grid_cells.h"     // GetNeighbourCell

namespace QX20 {

class CGExpSimpleGeometryR;
class CQXRenderer;

// A board of columns x rows cells of one size from its left/top corner.
struct CGBoardGrid {
    CGVector2 vCorner;
    float fCellWidth = 0.0f;
    float fCellHeight = 0.0f;
    int32_t nColumns = 0;
    int32_t nRows = 0;

    static CGBoardGrid FromCorner(const CGVector2& corner, float cellWidth, float cellHeight, int32_t columns,
                                  int32_t rows);
    // The board centred on a point.
    static CGBoardGrid FromCentre(const CGVector2& centre, float cellWidth, float cellHeight, int32_t columns,
                                  int32_t rows);
    // A rectangle of width x height from the corner, divided evenly.
    static CGBoardGrid FromExtent(const CGVector2& corner, float width, float height, int32_t columns, int32_t rows);

    int32_t CellCount() const;
    // Whether any cell can be found or placed: both counts above 0 and both
    // cell sizes finite and not 0.
    bool HasCells() const;
    bool IsCell(int32_t cell) const { return cell >= 0 && cell < CellCount(); }
    // The cell under the point, each axis (point - corner) / size cut toward
    // zero, so a point up to one cell before the first row or column still
    // lands on it (the puzzle's hit test keeps those away); -1 off the board,
    // at or past the far edges, or without cells.
    int32_t CellAt(float x, float y) const;
    // The centre of a cell; the corner for no cell.
    CGVector2 CellCentre(int32_t cell) const;
    // The cell's rectangle at depth z; an empty one at the corner for no cell.
    CGRect CellRect(int32_t cell, float z = 0.0f) const;
    int32_t Column(int32_t cell) const { return IsCell(cell) ? cell % nColumns : -1; }
    int32_t Row(int32_t cell) const { return IsCell(cell) ? cell / nColumns : -1; }
};

// The board of rows x columns cells of the tile size centred on a point; no
// cells for a size a record may not hold.
CGBoardGrid CentredGrid(int32_t rows, int32_t columns, const CGVector2& tile, const CGVector2& centre = {});

// The centre of cell (row, column) of that board centred on (0, 0); any row
// or column, so that -1 and rows (or columns) lie just outside it.
CGVector2 CentredCellCentre(int32_t row, int32_t column, int32_t rows, int32_t columns, const CGVector2& tile);

// The first of count cells whose rectangle rectOf(cell) holds the point,
// edges included; a rectangle without width or height holds none. -1 for none.
template <class RectOf>
int32_t CellUnder(int32_t count, float x, float y, RectOf rectOf)
{
    for (int32_t i = 0; i < count; ++i) {
        const CGRect rc = rectOf(i);
        if (rc.right > rc.left && rc.bottom > rc.top && x >= rc.left && x <= rc.right && y >= rc.top &&
            y <= rc.bottom)
            return i;
    }
    return -1;
}

// The cell pitch of a margin board: (extent - margin) / count on each axis
// when both counts are not 0; false, pitch untouched, otherwise.
bool MarginPitch(float width, float height, float marginH, float marginV, int32_t columns, int32_t rows,
                 float& pitchX, float& pitchY);
// Centre of a cell of a margin board from the rectangle's left/top corner
// (the margins left over at the right and bottom).
CGVector2 MarginCellCentreFromCorner(int32_t cell, int32_t columns, float pitchX, float pitchY);
// The same from the rectangle's centre, half of each margin on either side.
CGVector2 MarginCellCentreFromMiddle(int32_t cell, int32_t columns, float pitchX, float pitchY, float width,
                                     float height, float marginH, float marginV);
// The debug outline's colour: (world alpha x 255, cut) << 24 | 0xFF8040.
inline constexpr uint32_t kBoardOutlineRGB = 0xFF8040u;
uint32_t BoardOutlineColor(float worldAlpha);
// The outline of the rectangle in that colour; the caller's transforms apply.
void DrawBoardOutline(CQXRenderer* renderer, const CGRect& rect, float worldAlpha);
// A picture drawn moved to (x, y, 0) under the current world; what its Draw
// answers, false without a picture.
bool DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y);

// The outline round a board drawn from the game rectangle's centre: the
// rectangle moved so that its centre is the origin, after the transforms are
// applied.
void DrawCentredBoardOutline(CQXRenderer* renderer, const CGRect& game, float worldAlpha);

// The arrangements of one board: what is on it now, the start an author
// saved, the solution an author saved. A restart copies the start back, a
// skip the solution.
template <class T>
struct CGArrangement {
    std::vector<T> arrNow;
    std::vector<T> arrStart;
    std::vector<T> arrSolution;

    void SaveStart() { arrStart = arrNow; }
    void SaveSolution() { arrSolution = arrNow; }
    void Restore() { arrNow = arrStart; }
    void ShowSolution() { arrNow = arrSolution; }
    bool IsSolved() const { return arrNow == arrSolution; }
    // The value at a cell through a checked index; fallback when it is not one.
    T At(int32_t cell, T fallback) const
    {
        return cell >= 0 && static_cast<size_t>(cell) < arrNow.size() ? arrNow[static_cast<size_t>(cell)] : fallback;
    }
    bool Set(int32_t cell, T value)
    {
        if (cell < 0 || static_cast<size_t>(cell) >= arrNow.size())
            return false;
        arrNow[static_cast<size_t>(cell)] = value;
        return true;
    }
};

// The authoring cycle of a cell's value: the next of count values, 0 after
// the last (and for a value outside them); 0 when count is not above 0.
int32_t NextAuthoringValue(int32_t value, int32_t count);

// Texture coordinates {u0, v0, u1, v1} of atlas cell (column, row) whose
// texel size is tileWidth x tileHeight on a surface of surfaceWidth x
// surfaceHeight; all 0 for a surface size not above 0.
CGRect AtlasCellByTexels(int32_t column, int32_t row, float tileWidth, float tileHeight, float surfaceWidth,
                         float surfaceHeight);
// The same for a picture cut into columns x rows equal shares of the part of
// the surface it fills (its UV scale); all 0 without shares.
CGRect AtlasCellByShare(int32_t column, int32_t row, int32_t columns, int32_t rows, float uvScaleU, float uvScaleV);

// The editor's setter of one side of a board (Side is Columns or Rows): the
// value is taken only when it is at least least and the board it makes is
// one a record may hold (IsGridSizeAllowed). Then After runs: a method of no
// arguments once the side is stored (empty cells, a new shuffle), or one
// given the new (rows, columns) that stores them itself.
template <auto Columns, auto Rows, auto Side, auto After, int32_t least = 0>
bool SetBoardSide(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    using C = editparam_detail::Owner<Side>;
    auto* g = static_cast<C*>(self);
    const int32_t columns = Side == Columns ? in.m_nValue : g->*Columns;
    const int32_t rows = Side == Rows ? in.m_nValue : g->*Rows;
    if (in.m_nValue < least || !IsGridSizeAllowed(columns, rows))
        return false;
    if constexpr (std::is_invocable_v<decltype(After), C&, int32_t, int32_t>) {
        (g->*After)(rows, columns);
    } else {
        g->*Side = in.m_nValue;
        (g->*After)();
    }
    return true;
}

} // namespace QX20
