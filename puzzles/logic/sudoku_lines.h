#pragma once
// The lines of a square sudoku board of side 4 or 9: its rows, its columns
// and its boxes (squares of side 2 or 3), each numbered from 0. Boxes are
// numbered row by row like the cells, so on the 4 x 4 board box 0 holds
// cells 0, 1, 4, 5 and box 3 holds cells 10, 11, 14, 15. The four-by-four
// sudoku marks clashes along them and the rune sudoku checks its board by them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QX20 {

enum class ESudokuLine { Row, Column, Box };

// The cells of one line, in reading order.
struct CGSudokuLine {
    static constexpr int32_t kMaxCells = 9;
    int32_t nCount = 0;
    int32_t arrCells[kMaxCells] = {};
};

// Whether the board side is one the lines know (4 or 9).
bool IsSudokuSide(int32_t side);
// The side of a box: 2 for 4, 3 for 9, 0 for any other side.
int32_t SudokuBoxSide(int32_t side);
// Line `index` of that kind; empty for an unknown side or an index off 0..side-1.
CGSudokuLine SudokuLineCells(int32_t side, ESudokuLine kind, int32_t index);
// The line of that kind through a cell; -1 off the board.
int32_t SudokuLineOf(int32_t side, ESudokuLine kind, int32_t cell);
// Whether every cell holds one of the side's symbols 0..side-1 and no row,
// column or box holds one twice. False for a board of another size.
bool SudokuBoardComplete(int32_t side, const std::vector<int32_t>& symbols);

} // namespace QX20
