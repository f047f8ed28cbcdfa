#pragma once
// What the seven-cell jump rows share (the frog-jump swap, frogs and toads)
// and the jump into a gap of the numbered row: the cells with their kinds and
// offsets, the start and the goal, the jump rule, and the two-kind piece
// atlas.

#include <array>
#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"

namespace QX20 {

inline constexpr int32_t kJumpRowCells = 7;

// One cell: kind 0 empty, 1 or 2 a piece; the offset is stored and decays,
// though nothing draws it.
struct CGJumpRowCell {
    int32_t nKind = 0;
    float fOffset = 0.0f;
};

struct CGJumpRow {
    std::array<CGJumpRowCell, kJumpRowCells> arrCells{};

    CGJumpRow() { SetStart(); }
    // Kinds 1, 1, 1, 0, 2, 2, 2; offsets untouched.
    void SetStart();
    // Cells 0-2 all kind 2 and cells 4-6 all kind 1.
    bool IsGoal() const;
    // Every offset towards 0 by speed x dt, stopping at 0.
    void DecayOffsets(float speed, float dt);
    // The kind on a cell; -1 off the row.
    int32_t Kind(int32_t cell) const;
    // Moves the piece of cell from into cell to (both offsets 0), leaving from empty.
    void Move(int32_t from, int32_t to);
    // Seven int32 kind and float offset pairs, 56 bytes.
    bool Serialize(CGRecord& r);
};

// The first empty cell among from + offsets[0], from + offsets[1], ... that
// lies on a row of count cells (isEmpty(cell) says which are); -1 for none.
template <class IsEmpty>
int32_t FirstEmptyInReach(int32_t from, const int32_t* offsets, int nOffsets, int32_t count, IsEmpty isEmpty)
{
    for (int k = 0; k < nOffsets; ++k) {
        const int64_t to = int64_t{from} + offsets[k];
        if (to >= 0 && to < count && isEmpty(static_cast<int32_t>(to)))
            return static_cast<int32_t>(to);
    }
    return -1;
}

// A cell of a row of seven laid across a width W and height H with a margin
// between neighbours: cell width g = (W - 6 x margin) / 7, centred on
// ((margin + g) x cell + g / 2, H / 2), the rectangle that centre plus or
// minus half the tile size, depth 0.
CGRect JumpRowCellRect(int32_t cell, float width, float height, float margin, float tileWidth, float tileHeight);

// The piece atlas layouts.
enum : int32_t {
    kJumpRowTexSquare = 1,      // 2 x 2: a row per kind, normal then highlighted
    kJumpRowTexHorizontal = 2,  // 4 x 1: kind 1 normal, highlighted, kind 2 normal, highlighted
};
inline constexpr const char16_t* kJumpRowTexNames[] = {u"Square", u"Horizontal Line"};
inline constexpr int32_t kJumpRowTexValues[] = {kJumpRowTexSquare, kJumpRowTexHorizontal};
inline constexpr CEditEnumTable kJumpRowTexTable{kJumpRowTexNames, kJumpRowTexValues, 2};

// Texture coordinates of a kind's piece within the texture extent (u, v);
// false for another layout or kind (nothing is drawn).
bool JumpRowPieceUV(int32_t texType, int32_t kind, bool highlighted, float u, float v, CGRect& uv);

class CGTextureHolder;
class CQXRenderer;

// Each cell's piece from the atlas in tex, drawn in rects[cell] at colour
// argb, the hovered cell's highlighted; nothing without a texture.
void DrawJumpRowPieces(CQXRenderer* renderer, const CGJumpRow& row, const CGTextureHolder& tex, int32_t texType,
                       int32_t hoverCell, uint32_t argb, const CGRect (&rects)[kJumpRowCells]);

} // namespace QX20
