#pragma once
// The frog-jump swap: three pieces of one kind, a gap, three of the other in
// seven cells the author places one by one. A piece one or two cells from the
// gap, either way, jumps into it; the row is solved when the two groups have
// changed sides. It stays playable after that, and has no sounds, skip or
// commands of its own.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/kit/jump_row_puzzle.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameTripletsLevelObject : public CGJumpRowPuzzleObject {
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
    // The start layout; offsets and the solved flags stay.
    void Reset() override { m_row.SetStart(); }
    bool Serialize(CGRecord& r) override;

    void ResetRow() { Reset(); }

    // Moves the piece on a cell by the jump rule, then runs the goal test.
    void ClickCell(int32_t cell) override;
    // Each cell's own rectangle.
    CGRect CellRect(int32_t cell) const override { return m_rcTile[cell]; }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcTile[kJumpRowCells];
};

} // namespace QX20
