/*
 * Base object for the jump-row puzzles. The pointer handlers map a level point to a cell through
 * the derived CellRect, and a left click passes that cell, or -1, to the derived ClickCell. Update
 * decays the row's offsets after the base update, and Draw lays the pieces into the same
 * rectangles. The renderer pointer is counted and is released in the destructor.
 */
#include "puzzles/kit/jump_row_puzzle.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "puzzles/kit/board_grid.h"
#include "render/renderer.h"

namespace QX20 {

CGJumpRowPuzzleObject::CGJumpRowPuzzleObject(const char16_t* name, const CGMiniGameEventRules& rules)
    : CGMiniGameObject(name, {100.0f, 100.0f, 100.0f}, rules)
{
    TakeDepthFromPosition();
    // m_tex is registered against the kept renderer slot, so later texture loads go through
    // m_pRenderer.
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_tex});
}

CGJumpRowPuzzleObject::~CGJumpRowPuzzleObject() { AssignRef<CQXRenderer>(m_pRenderer, nullptr); }

int32_t CGJumpRowPuzzleObject::CellAt(float x, float y) const
{
    // Subtracting m_vPos turns the level point into the object's own coordinates, the space
    // CellRect answers in.
    return CellUnder(kJumpRowCells, x - m_vPos.x, y - m_vPos.y, [&](int32_t i) { return CellRect(i); });
}

bool CGJumpRowPuzzleObject::OnMouseMove(float x, float y, uint32_t)
{
    m_nHoverCell = CellAt(x, y);
    return m_nHoverCell != -1;
}

bool CGJumpRowPuzzleObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverCell = -1;
    return true;
}

bool CGJumpRowPuzzleObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    ClickCell(CellAt(x, y));
    return true;
}

int CGJumpRowPuzzleObject::Update(int32_t stamp, float dt)
{
    // When the base update declines, the offsets stay as they are and 1 is returned.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    m_row.DecayOffsets(m_fSpeed, dt);
    return 0;
}

bool CGJumpRowPuzzleObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    CGRect rects[kJumpRowCells];
    for (int32_t i = 0; i < kJumpRowCells; ++i)
        rects[i] = CellRect(i);
    DrawJumpRowPieces(renderer, m_row, m_tex, m_nTexType, m_nHoverCell, WorldColor(0xFFFFFFFFu), rects);
    return true;
}

bool CGJumpRowPuzzleObject::SerializeRow(CGRecord& r)
{
    // Devices are taken only while the record is still good, so a record that has already failed
    // loads no textures.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    m_row.Serialize(r);
    // The hover is cleared after a read, so the highlight waits for the next pointer move.
    if (r.IsReading())
        m_nHoverCell = -1;
    return r.Ok();
}

} // namespace QX20
