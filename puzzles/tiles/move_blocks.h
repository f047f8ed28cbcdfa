#pragma once
// The line-shifting blocks puzzle: a grid of empty cells, fixed blocks and
// movable blocks, centred on the puzzle's position, with an arrow button at
// each end of every row and column. An arrow pushes the movable blocks of its
// line one cell its way where there is room; fixed blocks and the edge stop
// them. Solved when the grid matches the stored solution. An authoring mode
// lets clicks cycle a cell's content; two buttons store the grid as the start
// or the solution.
//
// The arrow buttons are copies of four templates placed one step outside the
// grid: the left arrow right of each row, the right arrow left of it, the up
// arrow below each column and the down arrow above it.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGButton;
class CGExpSimpleGeometryR;

class CGGameMoveBlocksLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10018;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn;

    enum : int32_t { kEmpty = 0, kFixed = 1, kMovable = 2 };

    // One cell as the record stores it, 12 bytes.
    struct CCell {
        int32_t m_nType = kEmpty;
        int32_t m_nInitType = kEmpty;
        int32_t m_nTrueType = kEmpty;
    };
    static_assert(sizeof(CCell) == 12);

    CGGameMoveBlocksLevelObject();
    ~CGGameMoveBlocksLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The start again, with the solved bits taken back.
    void InitGame();
    // The reset command: InitGame, unless solved.
    void ResetGame() override
    {
        if (!m_blSolved)
            InitGame();
    }
    void SaveInitState() { m_Blocks.SaveStart(); }
    void SaveTrueState() { m_Blocks.SaveSolution(); }
    // rows x columns empty cells, then the arrow copies.
    void RebuildCells();
    // The arrow copies again from the templates.
    void BuildButtons();

    // Each answers whether the pass looked at a pair (an empty cell in front
    // of one that is not fixed), which is when the shift sound plays.
    bool ShiftRowLeft(int32_t row);
    bool ShiftRowRight(int32_t row);
    bool ShiftColumnUp(int32_t column);
    bool ShiftColumnDown(int32_t column);

    // The cell under a point of the level; -1 off the grid.
    int32_t CellAt(float x, float y) const;
    bool CheckSolved();

    bool IsSolved() const { return m_blSolved; }
    // The contents now, row by row.
    const std::vector<int32_t>& Contents() const { return m_Blocks.arrNow; }
    int32_t CellCount() const { return static_cast<int32_t>(m_Blocks.arrNow.size()); }
    // A grid as a saved level holds it.
    void SetCells(const std::vector<CCell>& cells);
    const CGRefList<CGButton>& Arrows(int32_t side) const { return *m_pArrows[side]; }
    CGButton* PeekTemplate(int32_t side) const { return *m_pTemplates[side]; }

    const CGSoundHolder& MoveSound() const { return m_snd; }

    QX_DECLARE_EDIT_PARAMS();

    enum : int32_t { kSideLeft = 0, kSideRight = 1, kSideUp = 2, kSideDown = 3 };

    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    CGButton* m_pBtnLeft = nullptr;   // counted; always held
    CGButton* m_pBtnRight = nullptr;  // counted; always held
    CGButton* m_pBtnUp = nullptr;     // counted; always held
    CGButton* m_pBtnDown = nullptr;   // counted; always held
    CGExpSimpleGeometryR* m_pGeomCellStatic = nullptr;   // counted
    CGExpSimpleGeometryR* m_pGeomCellMovable = nullptr;  // counted
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    CGVector2 m_vTileSize{50.0f, 50.0f};

private:
    CGBoardGrid Grid() const;
    // Moves the content of cell from into the empty cell to when that is the
    // move; answers whether the pair counted (to empty, from not fixed).
    bool ShiftPair(int32_t to, int32_t from);
    bool SerializeCells(CGRecord& r);

    // Contents now, at the start and solved, one per cell.
    CGArrangement<int32_t> m_Blocks;
    bool m_blSolved = false;
    CGRefList<CGButton> m_arrBtnsLeft;
    CGRefList<CGButton> m_arrBtnsRight;
    CGRefList<CGButton> m_arrBtnsUp;
    CGRefList<CGButton> m_arrBtnsDown;
    CGButton** const m_pTemplates[4] = {&m_pBtnLeft, &m_pBtnRight, &m_pBtnUp, &m_pBtnDown};
    CGRefList<CGButton>* const m_pArrows[4] = {&m_arrBtnsLeft, &m_arrBtnsRight, &m_arrBtnsUp, &m_arrBtnsDown};
    CGSoundHolder m_snd{m_strSndMoveFilename};
};

} // namespace QX20
