#pragma once
// The editing grid the command-driven mazes share: a grid of rows x columns
// tiles centred on the puzzle's position, whose cells an author opens and
// closes by clicking them while the grid shows.

#include <cstdint>
#include <functional>

#include "core/math.h"

namespace QX20 {

class CQXRenderer;

inline constexpr uint32_t kMazeGridLineColor = 0xFF00FF00u;
inline constexpr uint32_t kMazeOpenCellColor = 0x96FF0000u;

// The cell index under a level point: columns x row + column, each cut
// toward zero from the grid's top-left corner, so a point less than a tile
// left of or above the grid still finds column or row 0, and one right of it
// the next row's. -1 for a point that gives no number or one far off; the
// caller checks the index against its cell list.
int64_t MazeGridCellUnder(const CGVector3& centre, int32_t rows, int32_t columns, float tileWidth, float tileHeight,
                          float x, float y);

// The grid's rectangle about its centre: columns x tile width wide, rows x
// tile height high, depth 0.
CGRect MazeGridRect(int32_t rows, int32_t columns, float tileWidth, float tileHeight);

// The grid's lines and its open cells filled, from the current origin (the
// grid's top-left corner); nothing for a grid larger than a record may hold.
void DrawMazeEditingGrid(CQXRenderer* renderer, int32_t rows, int32_t columns, float tileWidth, float tileHeight,
                         const std::function<bool(int32_t row, int32_t column)>& isOpen);

} // namespace QX20
