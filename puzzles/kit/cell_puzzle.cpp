/*
 * Shared helpers for the cell-matrix puzzles. The base constructor fixes the type id and the two
 * flag masks. Two pure functions turn a board's extent and margins into cell centres and cell
 * sizes. Three drawing helpers wrap a picture or the outline in the renderer's transform state.
 * Two record helpers read and bound the board's column and row counts. The drawing helpers keep no
 * state of their own, and DrawGeometryAt pushes and pops one transform around each draw, so the
 * helpers can be called in any order.
 */
#include "puzzles/kit/cell_puzzle.h"

#include "core/record.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

CGCellPuzzleObject::CGCellPuzzleObject(const char16_t* name, int32_t typeId)
    : CGMiniGameObject(name, {}, kSkipResetRules)
{
    m_nCLSID = typeId;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
}

CGVector2 InsetCellCentre(int32_t cell, int32_t columns, float left, float top, float pitchX, float pitchY,
                          float marginH, float marginV)
{
    // A column count of 0 or less would divide by zero below, so that call, or a negative cell,
    // gets the board's top-left corner instead.
    if (columns <= 0 || cell < 0)
        return {left, top};
    const auto column = static_cast<float>(cell % columns);
    const auto row = static_cast<float>(cell / columns);
    // Example: cell 5 with 3 columns gives column 2 and row 1. With left 0, pitchX 10 and marginH
    // 2, x = 0 + 20 + (10 - 2) x 0.5 + 2 = 26; the same numbers in y give 16.
    return {left + column * pitchX + (pitchX - marginH) * 0.5f + marginH,
            top + row * pitchY + (pitchY - marginV) * 0.5f + marginV};
}

bool PaddedCellSize(float width, float height, float marginH, float marginV, uint32_t columns, uint32_t rows,
                    float& cellX, float& cellY)
{
    if (columns == 0 || rows == 0)
        return false;
    const auto c = static_cast<float>(columns);
    const auto r = static_cast<float>(rows);
    // Example: width 100 over 4 columns with marginH 5 gives (100 - 40) / 4 = 15.
    cellX = (width - c * marginH * 2.0f) / c;
    cellY = (height - r * marginV * 2.0f) / r;
    return true;
}

bool DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVector3& pos, float alpha)
{
    if (!renderer || !geometry)
        return false;
    CGMatrix t;
    t.SetTranslationVec(pos);
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    // A negative alpha leaves the geometry's own alpha as it is.
    if (alpha >= 0.0f)
        geometry->SetAlpha(alpha);
    const bool drawn = geometry->Draw(renderer);
    // The pop runs whatever Draw answers, so the transform stack is balanced on return.
    renderer->PopTransform();
    return drawn;
}

void DrawEnvGeometries(CQXRenderer* renderer, const CGRefList<CGEnvGeometry>& env, float alpha)
{
    for (int32_t i = 0; i < env.GetCount(); ++i) {
        const CGEnvGeometry* e = env.GetAt(i);
        DrawGeometryAt(renderer, e->GetGeometry(), e->GetPos(), alpha);
    }
}

void DrawBoardOutlineIfShown(CQXRenderer* renderer, bool shown, const CGRect& rect, float alpha)
{
    if (!shown)
        return;
    // Transforms are applied only when the renderer has a device; the outline is drawn either way.
    if (renderer->GetDevice())
        renderer->ApplyTransforms();
    DrawBoardOutline(renderer, rect, alpha);
}

bool GridCounts(CGRecord& r, uint32_t& columns, uint32_t& rows)
{
    // The current counts go into signed words, so a write sends them and a read overwrites them.
    // The outputs change only after a read passes the size check.
    int32_t c = static_cast<int32_t>(columns);
    int32_t w = static_cast<int32_t>(rows);
    if (!r.Int32(c) || !r.Int32(w))
        return false;
    if (r.IsReading()) {
        // An oversized board fails the record and leaves columns and rows as they were.
        if (!IsGridSizeAllowed(c, w))
            return r.Fail();
        columns = static_cast<uint32_t>(c);
        rows = static_cast<uint32_t>(w);
    }
    return true;
}

int32_t AllowedCellCount(uint32_t columns, uint32_t rows)
{
    // Counts above kMaxGridSide are refused before the cast to int32, so a value past the signed
    // range is never cast into a negative count.
    if (columns > static_cast<uint32_t>(kMaxGridSide) || rows > static_cast<uint32_t>(kMaxGridSide))
        return 0;
    const auto c = static_cast<int32_t>(columns);
    const auto w = static_cast<int32_t>(rows);
    return IsGridSizeAllowed(c, w) ? c * w : 0;
}

} // namespace QX20
