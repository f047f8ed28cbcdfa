#pragma once
// Frogs and toads: three pieces of one kind, a gap, three of the other in a
// row of seven laid across the game rectangle. Kind 1 moves only right, kind
// 2 only left, one step or a jump over one piece into the gap; the row is
// solved when the groups have changed sides, and stays playable after that.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/kit/jump_row_puzzle.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameDirectTripletsLevelObject : public CGJumpRowPuzzleObject {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kClassID = 1042;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlagWantUI | kFlagUILogicDrag | kFlagUILogicClick | kFlagEnable | kFlagVisible | kFlagAutoLogic;

    CGGameDirectTripletsLevelObject();
    ~CGGameDirectTripletsLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Within one of the seven cells, bounds included; the depth is m_vPos.z.
    bool HitTest(float x, float y, float* outZ) override;
    // The start layout; offsets and the solved flags stay.
    void ResetGame() override { m_row.SetStart(); }
    bool Serialize(CGRecord& r) override;
    // The goal layout and the solved signal; silent.
    void SkipGame() override;

    void ResetRow() { Reset(); }

    // Laid across the game rectangle.
    CGRect CellRect(int32_t cell) const override;
    // Moves the piece on a cell forward by its kind, or plays the wrong
    // sound; then the goal test.
    void ClickCell(int32_t cell) override;

    CGSoundHolder& MoveSound() { return m_sndMove; }
    CGSoundHolder& WrongSound() { return m_sndWrong; }

    QX_DECLARE_EDIT_PARAMS();

    float m_fTileWidth = 0.0f;
    float m_fTileHeight = 0.0f;
    float m_fTileMargin = 0.0f;
    CGString m_strSndFilename;
    CGString m_strWrongActionSndFilename;

private:
    CGSoundHolder m_sndMove{m_strSndFilename};
    CGSoundHolder m_sndWrong{m_strWrongActionSndFilename};
};

} // namespace QX20
