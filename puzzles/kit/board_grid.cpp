/*
 * Builds a CGBoardGrid through FromCorner, to which FromCentre and FromExtent reduce their inputs;
 * its lookups then check the board or the cell index first (HasCells for CellAt, IsCell for
 * CellCentre and CellRect). The margin-board functions take a pitch from MarginPitch and place
 * cell centres from the corner or from the middle. The drawing helpers check for a null renderer
 * before calling it. The atlas helpers turn a cell into texture coordinates.
 */
#include "puzzles/kit/board_grid.h"

#include <cmath>

#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

CGBoardGrid CGBoardGrid::FromCorner(const CGVector2& corner, float cellWidth, float cellHeight, int32_t columns,
                                    int32_t rows)
{
    CGBoardGrid g;
    g.vCorner = corner;
    g.fCellWidth = cellWidth;
    g.fCellHeight = cellHeight;
    g.nColumns = columns;
    g.nRows = rows;
    return g;
}

CGBoardGrid CGBoardGrid::FromCentre(const CGVector2& centre, float cellWidth, float cellHeight, int32_t columns,
                                    int32_t rows)
{
    // Example: centre (0, 0), cells 10 x 20, 4 columns and 3 rows give the corner (-20, -30).
    const CGVector2 corner{centre.x - cellWidth * static_cast<float>(columns) / 2.0f,
                           centre.y - cellHeight * static_cast<float>(rows) / 2.0f};
    return FromCorner(corner, cellWidth, cellHeight, columns, rows);
}

CGBoardGrid CGBoardGrid::FromExtent(const CGVector2& corner, float width, float height, int32_t columns, int32_t rows)
{
    // A count of 0 gives no cell (and no division by it).
    const float w = columns > 0 ? width / static_cast<float>(columns) : 0.0f;
    const float h = rows > 0 ? height / static_cast<float>(rows) : 0.0f;
    return FromCorner(corner, w, h, columns, rows);
}

CGBoardGrid CentredGrid(int32_t rows, int32_t columns, const CGVector2& tile, const CGVector2& centre)
{
    // A size a record may not hold gives a 0 x 0 board, so HasCells is false and CellAt answers
    // -1.
    const bool cells = IsGridSizeAllowed(columns, rows);
    return CGBoardGrid::FromCentre(centre, tile.x, tile.y, cells ? columns : 0, cells ? rows : 0);
}

CGVector2 CentredCellCentre(int32_t row, int32_t column, int32_t rows, int32_t columns, const CGVector2& tile)
{
    // Example: 3 columns of width 10 put column 0 at 5 - 15 = -10 and column 2 at 10; column -1
    // lands at -20, just outside the board.
    return {(static_cast<float>(column) + 0.5f) * tile.x - tile.x * static_cast<float>(columns) / 2.0f,
            (static_cast<float>(row) + 0.5f) * tile.y - tile.y * static_cast<float>(rows) / 2.0f};
}

int32_t CGBoardGrid::CellCount() const
{
    if (nColumns <= 0 || nRows <= 0)
        return 0;
    // Multiplied in 64 bits so that a product beyond int32 is clamped to INT32_MAX instead of
    // overflowing.
    const int64_t n = static_cast<int64_t>(nColumns) * nRows;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool CGBoardGrid::HasCells() const
{
    return nColumns > 0 && nRows > 0 && std::isfinite(fCellWidth) && std::isfinite(fCellHeight) &&
           fCellWidth != 0.0f && fCellHeight != 0.0f;
}

int32_t CGBoardGrid::CellAt(float x, float y) const
{
    if (!HasCells())
        return -1;
    // Example: with corner x 0 and width 10, x = -5 gives trunc(-0.5) = -0, which passes the >= 0
    // test and lands in column 0.
    const float qx = std::trunc((x - vCorner.x) / fCellWidth);
    const float qy = std::trunc((y - vCorner.y) / fCellHeight);
    // Compared as floats first: a quotient far off the board (or not a
    // number) must never be converted to an integer.
    if (!(qx >= 0.0f && qx < static_cast<float>(nColumns) && qy >= 0.0f && qy < static_cast<float>(nRows)))
        return -1;
    const auto column = static_cast<int32_t>(qx);
    const auto row = static_cast<int32_t>(qy);
    // Checked again as integers, because a large count compared as a float may have been rounded.
    if (column >= nColumns || row >= nRows)
        return -1;
    return row * nColumns + column;
}

CGVector2 CGBoardGrid::CellCentre(int32_t cell) const
{
    if (!IsCell(cell))
        return vCorner;
    // Example: with 3 columns, cell 4 is column 1, row 1.
    return {vCorner.x + (static_cast<float>(cell % nColumns) + 0.5f) * fCellWidth,
            vCorner.y + (static_cast<float>(cell / nColumns) + 0.5f) * fCellHeight};
}

CGRect CGBoardGrid::CellRect(int32_t cell, float z) const
{
    CGRect rc;
    if (!IsCell(cell)) {
        // A zero-size rectangle at the corner, so that drawing it shows nothing.
        rc.Set(vCorner.x, vCorner.y, vCorner.x, vCorner.y, z);
        return rc;
    }
    const CGVector2 c = CellCentre(cell);
    rc.Set(c.x - fCellWidth / 2.0f, c.y - fCellHeight / 2.0f, c.x + fCellWidth / 2.0f, c.y + fCellHeight / 2.0f, z);
    return rc;
}

bool MarginPitch(float width, float height, float marginH, float marginV, int32_t columns, int32_t rows,
                 float& pitchX, float& pitchY)
{
    // Only a count of 0 is refused here, which is enough to avoid dividing by it; the pitch
    // outputs keep the caller's values.
    if (columns == 0 || rows == 0)
        return false;
    pitchX = (width - marginH) / static_cast<float>(columns);
    pitchY = (height - marginV) / static_cast<float>(rows);
    return true;
}

CGVector2 MarginCellCentreFromCorner(int32_t cell, int32_t columns, float pitchX, float pitchY)
{
    if (columns <= 0 || cell < 0)
        return {};
    // Example: with 3 columns, cell 5 is column 2, row 1, so its centre is (2.5 x pitchX, 1.5 x
    // pitchY).
    return {(static_cast<float>(cell % columns) + 0.5f) * pitchX, (static_cast<float>(cell / columns) + 0.5f) * pitchY};
}

CGVector2 MarginCellCentreFromMiddle(int32_t cell, int32_t columns, float pitchX, float pitchY, float width,
                                     float height, float marginH, float marginV)
{
    const CGVector2 c = MarginCellCentreFromCorner(cell, columns, pitchX, pitchY);
    // Example: width 100 and marginH 20 give corner-based x values in 0..80; adding 10 - 50 shifts
    // them to -40..40, centred on the origin.
    return {c.x + marginH / 2.0f - width / 2.0f, c.y + marginV / 2.0f - height / 2.0f};
}

uint32_t BoardOutlineColor(float worldAlpha)
{
    // Clamped before the cut: an alpha out of 0..1 must not leave the byte.
    float a = worldAlpha * 255.0f;
    // The negated test also turns NaN into 0.
    if (!(a > 0.0f))
        a = 0.0f;
    if (a > 255.0f)
        a = 255.0f;
    // Example: an alpha of 0.5 gives 127.5, truncated to 127, so the colour is 0x7FFF8040.
    return (static_cast<uint32_t>(a) << 24) | kBoardOutlineRGB;
}

void DrawBoardOutline(CQXRenderer* renderer, const CGRect& rect, float worldAlpha)
{
    if (renderer)
        renderer->DrawRect(rect, BoardOutlineColor(worldAlpha));
}

bool DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y)
{
    if (!renderer || !geometry)
        return false;
    CGMatrix m;
    m.SetTranslation(x, y, 0.0f);
    // The push and pop keep the translation from reaching later draws.
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    const bool drawn = geometry->Draw(renderer);
    renderer->PopTransform();
    return drawn;
}

void DrawCentredBoardOutline(CQXRenderer* renderer, const CGRect& game, float worldAlpha)
{
    if (!renderer)
        return;
    CGRect outline = game;
    // Example: a game rectangle of 100..300 x 50..150 becomes -100..100 x -50..50.
    outline.Offset({-(game.left + game.right) / 2.0f, -(game.top + game.bottom) / 2.0f, 0.0f});
    renderer->ApplyTransforms();
    DrawBoardOutline(renderer, outline, worldAlpha);
}

int32_t NextAuthoringValue(int32_t value, int32_t count)
{
    // Example: with count 3, value 1 gives 2, while value 2 and value -1 both give 0.
    if (count <= 0 || value < 0 || value >= count - 1)
        return 0;
    return value + 1;
}

CGRect AtlasCellByTexels(int32_t column, int32_t row, float tileWidth, float tileHeight, float surfaceWidth,
                         float surfaceHeight)
{
    CGRect uv;
    if (!(surfaceWidth > 0.0f) || !(surfaceHeight > 0.0f))
        return uv;
    // Example: tiles of 32 texels on a surface 128 wide give du = 0.25, so column 2 spans u
    // 0.5..0.75.
    const float du = tileWidth / surfaceWidth;
    const float dv = tileHeight / surfaceHeight;
    const float u0 = static_cast<float>(column) * du;
    const float v0 = static_cast<float>(row) * dv;
    uv.Set(u0, v0, u0 + du, v0 + dv);
    return uv;
}

CGRect AtlasCellByShare(int32_t column, int32_t row, int32_t columns, int32_t rows, float uvScaleU, float uvScaleV)
{
    CGRect uv;
    if (columns <= 0 || rows <= 0)
        return uv;
    // Example: a UV scale of 0.5 over 4 columns gives du = 0.125, so column 3 spans 0.375..0.5.
    const float du = uvScaleU / static_cast<float>(columns);
    const float dv = uvScaleV / static_cast<float>(rows);
    const float u0 = static_cast<float>(column) * du;
    const float v0 = static_cast<float>(row) * dv;
    uv.Set(u0, v0, u0 + du, v0 + dv);
    return uv;
}

} // namespace QX20
