/*
 * Geometry and editor drawing for a grid of rows x columns tiles centred on a point. MazeGridRect
 * gives the grid's bounds about the centre, MazeGridCellUnder maps a level point back to a
 * row-by-row index, and DrawMazeEditingGrid draws the lines and fills open cells from the grid's
 * top-left origin. The index and the drawing use the same layout: row r spans tiles r to r + 1
 * down from the top edge, and column c spans the same way from the left.
 */
#include "puzzles/kit/maze_grid.h"

#include "objects/mini_game_records.h"
#include "render/renderer.h"

namespace QX20 {

CGRect MazeGridRect(int32_t rows, int32_t columns, float tileWidth, float tileHeight)
{
    const float hw = static_cast<float>(columns) * tileWidth / 2.0f, hh = static_cast<float>(rows) * tileHeight / 2.0f;
    CGRect rect;
    rect.Set(-hw, -hh, hw, hh, 0.0f);
    return rect;
}

int64_t MazeGridCellUnder(const CGVector3& centre, int32_t rows, int32_t columns, float tileWidth, float tileHeight,
                          float x, float y)
{
    const float w = static_cast<float>(columns) * tileWidth, h = static_cast<float>(rows) * tileHeight;
    // Example: centre (0, 0), 2 rows and 3 columns of 10-unit tiles give w 30 and h 20. The point
    // (4, -3) gives fr = 0.7 and fc = 1.9, so the index is 3 x 0 + 1 = 1.
    const float fr = (h / 2.0f + y - centre.y) / tileHeight;
    const float fc = (w / 2.0f + x - centre.x) / tileWidth;
    // Huge or non-finite quotients are refused before the int64 cast; NaN fails every comparison
    // and is refused here too.
    if (!(fr > -1e9f && fr < 1e9f && fc > -1e9f && fc < 1e9f))
        return -1;
    // The casts cut toward zero, so -0.5 becomes 0; this is why a point just outside the top or
    // left edge still finds row or column 0.
    const int64_t i = int64_t{columns} * static_cast<int64_t>(fr) + static_cast<int64_t>(fc);
    return i < 0 ? -1 : i;
}

void DrawMazeEditingGrid(CQXRenderer* renderer, int32_t rows, int32_t columns, float tileWidth, float tileHeight,
                         const std::function<bool(int32_t row, int32_t column)>& isOpen)
{
    // The editor's view only: a grid that large is not drawn line by line.
    if (!renderer || !IsGridSizeAllowed(columns, rows))
        return;
    const float w = static_cast<float>(columns) * tileWidth, h = static_cast<float>(rows) * tileHeight;
    // rows + 1 horizontal lines and columns + 1 vertical lines close the grid on every side.
    for (int32_t i = 0; i <= rows; ++i) {
        const float y = static_cast<float>(i) * tileHeight;
        renderer->DrawLine({0.0f, y, 0.0f}, {w, y, 0.0f}, kMazeGridLineColor);
    }
    for (int32_t i = 0; i <= columns; ++i) {
        const float x = static_cast<float>(i) * tileWidth;
        renderer->DrawLine({x, 0.0f, 0.0f}, {x, h, 0.0f}, kMazeGridLineColor);
    }
    CGRect uv;
    uv.Set(0.0f, 0.0f, 1.0f, 1.0f);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            // isOpen is asked once per cell in row order, and the cells it reports closed are left
            // unfilled.
            if (!isOpen(r, c))
                continue;
            CGRect rc;
            rc.Set(static_cast<float>(c) * tileWidth, static_cast<float>(r) * tileHeight,
                   static_cast<float>(c + 1) * tileWidth, static_cast<float>(r + 1) * tileHeight, 0.0f);
            renderer->DrawTexturedRect(nullptr, rc, kMazeOpenCellColor, uv);
        }
}

} // namespace QX20
