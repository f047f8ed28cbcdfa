#pragma once
// The frog-jump swap: three pieces of one kind, a gap, three of the other in
// seven cells the author places one by one. A piece one or two cells from the
// gap, either way, jumps into it; the row is solved when the two groups have
// changed sides. It stays playable after that, and has no sounds, skip or
// commands of its own.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameTripletsLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1041;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlagWantUI | kFlagUILogicDrag | kFlagUILogicClick | kFlagEnable | kFlagVisible | kFlagAutoLogic;

    CGGameTripletsLevelObject();
    ~CGGameTripletsLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Every event is the base's: no skip, no command words.
    void OnEvent(CGEvent* event) override { CGLevelObject::OnEvent(event); }
    bool HitTest(float x, float y, float* outZ) override;
    // The union of the seven cells, at the first cell's depth.
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // Always taken, also off every cell.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    // The start layout; offsets and the solved flags stay.
    void Reset() override { m_row.SetStart(); }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;

    void ResetRow() { Reset(); }

    // The first cell, 0..6, whose rectangle holds the level point; -1 for none.
    int32_t CellAt(float x, float y) const;
    // Moves the piece on a cell by the jump rule, then runs the goal test.
    void ClickCell(int32_t cell);

    int32_t GetHoverCell() const { return m_nHoverCell; }
    CGJumpRow& Row() { return m_row; }
    const CGJumpRow& Row() const { return m_row; }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcTile[kJumpRowCells];
    CGString m_strTexFilename;
    float m_fSpeed = 50.0f;
    int32_t m_nTexType = kJumpRowTexSquare;

private:
    CGJumpRow m_row;
    int32_t m_nHoverCell = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
};

} // namespace QX20
