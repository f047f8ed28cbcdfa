/*
 * Converts between row-by-row cell indices and (column, row) positions, refusing anything off the
 * board rather than wrapping.
 */
#include "puzzles/kit/grid_cells.h"

namespace QX20 {

int GetNeighbourCell(int32_t columns, int32_t rows, int32_t cell, int32_t dx, int32_t dy)
{
    // Wide arithmetic: a board read from a file may carry any counts.
    const int64_t c = columns;
    const int64_t r = rows;
    if (c <= 0 || r <= 0 || cell < 0 || cell >= c * r)
        return -1;
    const int64_t row = cell / c;
    // Example: with 4 columns, cell 9 is row 2, column 1. A step of dx = 3 gives column 4, which
    // is off the board, so the answer is -1 rather than a cell of the next row.
    const int64_t column = cell - c * row;
    const int64_t column2 = column + dx;
    const int64_t row2 = row + dy;
    if (column2 < 0 || column2 >= c || row2 < 0 || row2 >= r)
        return -1;
    return static_cast<int>(c * row2 + column2);
}

int64_t CellIndex(int64_t columns, int64_t rows, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return -1;
    return row * columns + column;
}

} // namespace QX20
