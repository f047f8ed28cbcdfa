#pragma once
// Cells of the grid puzzles, numbered row by row (index = row x columns + column).

#include <cstdint>

namespace QX20 {

// The cell one step (dx, dy) away on a board of columns x rows; -1 when the
// cell is not on the board or the step leaves it (no wrap into the next row).
int GetNeighbourCell(int32_t columns, int32_t rows, int32_t cell, int32_t dx, int32_t dy);

// The index of cell (column, row) on a board of columns x rows; -1 when
// either lies off the board.
int64_t CellIndex(int64_t columns, int64_t rows, int64_t column, int64_t row);

} // namespace QX20
