#pragma once
// The seven-cell jump rows as puzzles (the frog-jump swap, frogs and toads):
// the row, the cell under the pointer, the piece atlas loaded through a kept
// renderer, the offsets' decay and the drawing of the pieces. Each puzzle
// says where its cells lie and what a click on one does.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGJumpRowPuzzleObject : public CGMiniGameObject {
public:
    ~CGJumpRowPuzzleObject() override;

    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // Always taken, also off every cell.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;

    // The cell's rectangle relative to m_vPos.
    virtual CGRect CellRect(int32_t cell) const = 0;
    // What a click does to the cell under it (-1 for none).
    virtual void ClickCell(int32_t cell) = 0;
    // The first cell, 0..6, whose rectangle holds the level point; -1 for none.
    int32_t CellAt(float x, float y) const;

    int32_t GetHoverCell() const { return m_nHoverCell; }
    CGJumpRow& Row() { return m_row; }
    const CGJumpRow& Row() const { return m_row; }

    CGString m_strTexFilename;
    float m_fSpeed = 50.0f;
    int32_t m_nTexType = kJumpRowTexSquare;

protected:
    // At its position's depth, the atlas registered with the kept renderer.
    CGJumpRowPuzzleObject(const char16_t* name, const CGMiniGameEventRules& rules = kSkipRules);

    // The part of the record from the devices on: on read the devices, the
    // atlas when the record loads now; the row; no cell hovered after a read.
    bool SerializeRow(CGRecord& r);

    CGJumpRow m_row;
    int32_t m_nHoverCell = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
};

} // namespace QX20
