#pragma once
// What the cell-matrix puzzles of this folder share: their flags, their two
// commands (command 13 and "skip_btn" skip, "reset" restarts), the cell
// centre of an inset margin board, a picture drawn at a point, their
// environment pictures and debug outline, and the board size a record may
// give.

#include <cstdint>

#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"

namespace QX20 {

class CGEnvGeometry;
class CGExpSimpleGeometryR;
class CGRecord;
class CQXRenderer;

class CGCellPuzzleObject : public CGMiniGameObject {
public:
    // Enable, Visible, WantTU and WantUI; the solved bits may be set too.
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    // The one version of every record here; a reader takes any word.
    static constexpr int32_t kVersion = 1;

protected:
    CGCellPuzzleObject(const char16_t* name, int32_t typeId);
};

// The centre of a cell of a board whose pitch is (extent - margin) / count:
// left + column x pitch + (pitch - margin) / 2 + margin, the same in y.
CGVector2 InsetCellCentre(int32_t cell, int32_t columns, float left, float top, float pitchX, float pitchY,
                          float marginH, float marginV);

// The inner cell size of a board that keeps a margin on both sides of every
// cell: (extent - count x margin x 2) / count; false, sizes untouched, for a
// count of 0.
bool PaddedCellSize(float width, float height, float marginH, float marginV, uint32_t columns, uint32_t rows,
                    float& cellX, float& cellY);

// The geometry under the renderer's world moved to pos; its alpha set first
// when alpha is not negative. False without a renderer or a geometry.
bool DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVector3& pos, float alpha);

// Each environment picture at its own position in the alpha given.
void DrawEnvGeometries(CQXRenderer* renderer, const CGRefList<CGEnvGeometry>& env, float alpha);

// When shown, the debug outline of the board's rectangle, after the
// transforms are applied (when there is a device).
void DrawBoardOutlineIfShown(CQXRenderer* renderer, bool shown, const CGRect& rect, float alpha);

// The column and row counts as two int32 words; a read fails the record for
// a board larger than a record may hold (IsGridSizeAllowed).
bool GridCounts(CGRecord& r, uint32_t& columns, uint32_t& rows);

// The counts' cells when both make a board a record may hold, else 0.
int32_t AllowedCellCount(uint32_t columns, uint32_t rows);

} // namespace QX20
