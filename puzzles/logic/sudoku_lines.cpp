/*
 * Computes the rows, columns and boxes of a 4 x 4 or 9 x 9 sudoku board as lists of cell numbers,
 * maps a cell back to its line of each kind, and checks a whole board by walking every line with a
 * bitmask of the symbols already seen in it.
 */
#include "puzzles/logic/sudoku_lines.h"

namespace QX20 {

bool IsSudokuSide(int32_t side) { return side == 4 || side == 9; }

int32_t SudokuBoxSide(int32_t side)
{
    if (side == 4)
        return 2;
    return side == 9 ? 3 : 0;
}

CGSudokuLine SudokuLineCells(int32_t side, ESudokuLine kind, int32_t index)
{
    CGSudokuLine line;
    if (!IsSudokuSide(side) || index < 0 || index >= side)
        return line;
    const int32_t box = SudokuBoxSide(side);
    for (int32_t k = 0; k < side; ++k) {
        int32_t row = 0, column = 0;
        switch (kind) {
        case ESudokuLine::Row: row = index, column = k; break;
        case ESudokuLine::Column: row = k, column = index; break;
        case ESudokuLine::Box:
            // The box index picks the box's top-left cell and k walks inside it row by row; for
            // side 4, box 3 and k = 2: row 3 / 2 * 2 + 2 / 2 = 3, column 3 % 2 * 2 + 2 % 2 = 2, so
            // cell 3 * 4 + 2 = 14.
            row = index / box * box + k / box;
            column = index % box * box + k % box;
            break;
        }
        line.arrCells[line.nCount++] = row * side + column;
    }
    return line;
}

int32_t SudokuLineOf(int32_t side, ESudokuLine kind, int32_t cell)
{
    if (!IsSudokuSide(side) || cell < 0 || cell >= side * side)
        return -1;
    const int32_t row = cell / side, column = cell % side, box = SudokuBoxSide(side);
    switch (kind) {
    case ESudokuLine::Row: return row;
    case ESudokuLine::Column: return column;
    case ESudokuLine::Box: return row / box * box + column / box;
    }
    return -1;
}

bool SudokuBoardComplete(int32_t side, const std::vector<int32_t>& symbols)
{
    if (!IsSudokuSide(side) || symbols.size() != static_cast<size_t>(side * side))
        return false;
    // The range check runs before any line is walked, so the shift below is always by less than 9
    // bits.
    for (int32_t s : symbols)
        if (s < 0 || s >= side)
            return false;
    for (ESudokuLine kind : {ESudokuLine::Row, ESudokuLine::Column, ESudokuLine::Box})
        for (int32_t i = 0; i < side; ++i) {
            const CGSudokuLine line = SudokuLineCells(side, kind, i);
            uint32_t seen = 0;
            for (int32_t k = 0; k < line.nCount; ++k) {
                // Each symbol owns one bit; finding its bit already set means the symbol repeats
                // within this line.
                const uint32_t bit = 1u << symbols[static_cast<size_t>(line.arrCells[k])];
                if (seen & bit)
                    return false;
                seen |= bit;
            }
        }
    return true;
}

} // namespace QX20
