/*
 * State and drawing of a seven-cell row holding two kinds of piece around one gap. The row is set
 * to its start, checked against the goal with the kinds swapped, changed one piece at a time, and
 * its offsets are decayed each frame. Serialize writes or reads the kind and offset of each cell
 * in order. The layout and atlas helpers give each cell's screen rectangle and each piece's
 * texture rectangle, and DrawJumpRowPieces combines the two per cell.
 */
#include "puzzles/kit/jump_row.h"

#include "puzzles/kit/mini_game_resources.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

void CGJumpRow::SetStart()
{
    static constexpr int32_t kStart[kJumpRowCells] = {1, 1, 1, 0, 2, 2, 2};
    for (int32_t i = 0; i < kJumpRowCells; ++i)
        arrCells[static_cast<size_t>(i)].nKind = kStart[i];
}

bool CGJumpRow::IsGoal() const
{
    // Cell 3 is not checked.
    for (int32_t i = 0; i < 3; ++i)
        if (arrCells[static_cast<size_t>(i)].nKind != 2 || arrCells[static_cast<size_t>(i + 4)].nKind != 1)
            return false;
    return true;
}

void CGJumpRow::DecayOffsets(float speed, float dt)
{
    const float step = speed * dt;
    for (CGJumpRowCell& c : arrCells) {
        if (c.fOffset > 0.0f)
            c.fOffset = c.fOffset > step ? c.fOffset - step : 0.0f;
        else if (c.fOffset < 0.0f)
            c.fOffset = -c.fOffset > step ? c.fOffset + step : 0.0f;
    }
}

int32_t CGJumpRow::Kind(int32_t cell) const
{
    return cell >= 0 && cell < kJumpRowCells ? arrCells[static_cast<size_t>(cell)].nKind : -1;
}

void CGJumpRow::Move(int32_t from, int32_t to)
{
    // Only the bounds of both cells are checked; the target's kind is not, so a piece already on
    // it is overwritten.
    if (Kind(from) < 0 || Kind(to) < 0)
        return;
    const int32_t kind = arrCells[static_cast<size_t>(from)].nKind;
    arrCells[static_cast<size_t>(from)] = {};
    arrCells[static_cast<size_t>(to)] = {kind, 0.0f};
}

bool CGJumpRow::Serialize(CGRecord& r)
{
    for (CGJumpRowCell& c : arrCells) {
        // Results are not checked field by field; r.Ok() at the end reports on the whole sequence.
        r.Int32(c.nKind);
        r.Float(c.fOffset);
    }
    return r.Ok();
}

CGRect JumpRowCellRect(int32_t cell, float width, float height, float margin, float tileWidth, float tileHeight)
{
    // Example: width 82 and margin 2 give g = (82 - 12) / 7 = 10. Cell 3 is then centred at 12 x 3
    // + 5 = 41, the row's middle.
    const float g = (width - 6.0f * margin) / 7.0f;
    const float cx = (margin + g) * static_cast<float>(cell) + g / 2.0f;
    const float cy = height / 2.0f;
    CGRect rc;
    rc.Set(cx - tileWidth / 2.0f, cy - tileHeight / 2.0f, cx + tileWidth / 2.0f, cy + tileHeight / 2.0f);
    return rc;
}

bool JumpRowPieceUV(int32_t texType, int32_t kind, bool highlighted, float u, float v, CGRect& uv)
{
    if (kind != 1 && kind != 2)
        return false;
    // k picks the kind's row or pair and h picks the normal or highlighted half. Example with u =
    // v = 1: in the square layout, kind 2 highlighted gives (0.5, 0.5)-(1, 1); in the horizontal
    // layout it is column 3, giving (0.75, 0)-(1, 1).
    const float k = static_cast<float>(kind - 1);
    const float h = highlighted ? 1.0f : 0.0f;
    if (texType == kJumpRowTexSquare) {
        uv.Set(h * u / 2, k * v / 2, (h + 1) * u / 2, (k + 1) * v / 2);
        return true;
    }
    if (texType == kJumpRowTexHorizontal) {
        const float col = 2 * k + h;
        uv.Set(col * u / 4, 0, (col + 1) * u / 4, v);
        return true;
    }
    return false;
}

void DrawJumpRowPieces(CQXRenderer* renderer, const CGJumpRow& row, const CGTextureHolder& tex, int32_t texType,
                       int32_t hoverCell, uint32_t argb, const CGRect (&rects)[kJumpRowCells])
{
    CQXRTexture* texture = tex.Peek();
    if (!renderer || !texture)
        return;
    for (int32_t i = 0; i < kJumpRowCells; ++i) {
        CGRect uv;
        // Empty cells and unknown layouts get no texture rectangle and are skipped.
        if (JumpRowPieceUV(texType, row.Kind(i), i == hoverCell, tex.UVScaleU(), tex.UVScaleV(), uv))
            renderer->DrawTexturedRect(texture->GetD3DTexture(), rects[i], argb, uv);
    }
}

} // namespace QX20
