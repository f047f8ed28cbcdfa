// Grid neighbours.

#include <gtest/gtest.h>

#include <climits>

#include "puzzles/kit/grid_cells.h"

using namespace QX20;

TEST(GridCells, NeighboursStayOnTheBoardWithoutWrapping)
{
    struct Row {
        int columns, rows, cell, dx, dy, result;
    } rows[] = {
        {3, 3, 4, 1, 0, 5},
        {3, 3, 4, 0, -1, 1},
        {3, 3, 4, -1, 1, 6},
        {3, 3, 0, 2, 2, 8},
        {3, 3, 5, 1, 0, -1},   // off the right edge, not into the next row
        {3, 3, 3, -1, 0, -1},  // off the left edge, not into the previous row
        {3, 3, 0, -1, 0, -1},
        {3, 3, 8, 0, 1, -1},
        {3, 3, 1, 0, -1, -1},
        {3, 3, -1, 0, 0, -1},
        {3, 3, 9, 0, 0, -1},
        {3, 3, 4, 0, 0, 4},
        {4, 2, 3, 0, 1, 7},  // not square
        {0, 3, 0, 0, 0, -1},  // an empty board has no cells
        {3, -3, 0, 0, 0, -1},
        {INT_MAX, 2, 0, INT_MAX, 0, -1},
        {70000, 70000, 0, 1, 1, 70001},  // more cells than an int holds
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetNeighbourCell(r.columns, r.rows, r.cell, r.dx, r.dy), r.result)
            << r.columns << "x" << r.rows << " cell " << r.cell << " step " << r.dx << "," << r.dy;
}
