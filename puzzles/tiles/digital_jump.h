#pragma once
// The number jumps puzzle: a grid of number tiles 1 to 4 and empty cells,
// centred on the puzzle's position. The player selects a tile, then an empty
// cell exactly as many cells away as its number along its row, its column or
// a diagonal; the tile jumps there over whatever lies between and cannot move
// again. Solved when every tile has jumped once. An authoring mode lets
// clicks cycle a cell's number; a button stores the grid as the start.
//
// A tile looks like one of four buttons (one per number) in the state jumped
// (3), selected (2), hovered (1) or plain (0); a cell the selected tile can
// reach shows the place marker, hovered (1) or not (0).

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGButton;

class CGGameDigitalJumpLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10019;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn;

    // State bits of a cell.
    enum : int32_t { kCellJumped = 0x1, kCellReachable = 0x2 };
    static constexpr int32_t kLargestNumber = 4;

    // One cell as the record stores it, 12 bytes.
    struct CCell {
        int32_t m_nType = 0;
        int32_t m_nInitType = 0;
        int32_t m_nStateFlags = 0;
    };
    static_assert(sizeof(CCell) == 12);

    CGGameDigitalJumpLevelObject();
    ~CGGameDigitalJumpLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The start again, nothing jumped, with the solved bits taken back.
    void InitGame();
    // The reset command: InitGame, unless solved.
    void ResetGame() override
    {
        if (!m_blSolved)
            InitGame();
    }
    void SaveInitState() { m_Numbers.SaveStart(); }
    // rows x columns empty cells.
    void RebuildCells();

    // Marks the empty cells the selected tile can land on; answers how many.
    int32_t MarkReachableCells();
    bool CheckSolved();
    // The cell under a point of the level; -1 off the grid.
    int32_t CellAt(float x, float y) const;

    bool IsSolved() const { return m_blSolved; }
    int32_t GetSelectedCell() const { return m_nSelCell; }
    int32_t GetHoverCell() const { return m_nHoverCell; }
    // The numbers now, row by row.
    const std::vector<int32_t>& Numbers() const { return m_Numbers.arrNow; }
    int32_t StateAt(int32_t cell) const;
    int32_t CellCount() const { return static_cast<int32_t>(m_Numbers.arrNow.size()); }
    // A grid as a saved level holds it.
    void SetCells(const std::vector<CCell>& cells);
    // The look a cell shows now: the button and its state; false for none.
    bool LookAt(int32_t cell, const CGButton*& button, int32_t& state) const;

    const CGSoundHolder& MoveSound() const { return m_snd; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    CGButton* m_pBtn_1 = nullptr;      // counted; always held
    CGButton* m_pBtn_2 = nullptr;      // counted; always held
    CGButton* m_pBtn_3 = nullptr;      // counted; always held
    CGButton* m_pBtn_4 = nullptr;      // counted; always held
    CGButton* m_pBtn_place = nullptr;  // counted; always held
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    CGVector2 m_vTileSize{50.0f, 50.0f};

private:
    CGBoardGrid Grid() const;
    bool IsJumped(int32_t cell) const { return (StateAt(cell) & kCellJumped) != 0; }
    bool IsReachable(int32_t cell) const { return (StateAt(cell) & kCellReachable) != 0; }
    void ClearReachable();
    bool SerializeCells(CGRecord& r);

    // The numbers now and at the start, one per cell, and each cell's state bits.
    CGArrangement<int32_t> m_Numbers;
    std::vector<int32_t> m_arrStates;
    bool m_blSolved = false;
    int32_t m_nSelCell = -1;
    int32_t m_nHoverCell = -1;
    CGButton** const m_pButtons[5] = {&m_pBtn_1, &m_pBtn_2, &m_pBtn_3, &m_pBtn_4, &m_pBtn_place};
    CGSoundHolder m_snd{m_strSndMoveFilename};
};

} // namespace QX20
