#pragma once
// The lights-out board: columns x rows cells, each raised (1) or flat (0).
// The pointer highlights the cell under it and its four neighbours; a click
// inverts all of them. Solved when no cell is raised. A designer lays the
// start out in edit mode (a click inverts one cell) and saves it as the
// initial board, which every start and every load restores.
//
// The puzzle frame is the centre of the game rectangle for drawing and its
// left/top corner for the pointer: both agree for a rectangle centred on m_vPos.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CParticleSystem;

class CGXInvertPuzzleLevelObject : public CGCellPuzzleObject {
public:
    // The highlight's order: up, left, centre, right, down.
    enum { kSelUp, kSelLeft, kSelCentre, kSelRight, kSelDown, kSelCount };

    CGXInvertPuzzleLevelObject();
    ~CGXInvertPuzzleLevelObject() override;

    // Lets go of the boards, sounds, systems, pictures and devices, and the
    // base's links; counts, texts and flags stay.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // The highlight follows the pointer; true when it moved to another cell.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Acts on the last highlight, not on the click's point.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    // The initial board again; sound and flags untouched.
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    // The select effect advances only on a stamp the base had not seen.
    int Update(int32_t stamp, float dt) override;
    // A board whose byte count is not columns x rows fails the read.
    bool Serialize(CGRecord& r) override;
    // Every cell flat, the click sound, the solved signal; also when solved.
    void SkipGame() override;
    // While playing: the reset sound and the initial board.
    void ResetGame() override;

    // The pitch from the rectangle less its margins; kept for a count of 0.
    void UpdateCellSize();
    // Two zeroed boards of a new size (kept when the size is the same);
    // false, nothing changed, for a size a record may not hold.
    bool SetMatrixSize(uint32_t rows, uint32_t columns);
    void InitGame();
    void SaveInitData();

    // The cell under a point of the level and its value; -1 off the board.
    int32_t CellFromPoint(float x, float y, uint8_t* value) const;
    int32_t GetNeighbourCell(int32_t index, int32_t dx, int32_t dy) const;
    int32_t CellCount() const { return AllowedCellCount(m_dwNumColumns, m_dwNumRows); }
    // The centre of a cell in the puzzle frame.
    CGVector2 CellCentre(int32_t cell) const;

    bool HasBoard() const { return m_blHasCells; }
    const std::vector<uint8_t>& GetCells() const { return m_arrCells; }
    const std::vector<uint8_t>& GetInitCells() const { return m_arrInitCells; }
    // Both boards as a designer leaves them (tests and tools); false for a
    // count that is not columns x rows.
    bool SetBoards(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& initCells);
    const int32_t* GetSelCells() const { return m_nSelCells; }
    bool IsSolved() const { return m_blSolved; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    bool m_blDrawRect = false;
    bool m_blSolved = false;
    bool m_blEditMode = false;
    CGExpSimpleGeometryR* m_pGeomPopTile = nullptr;           // counted
    CGExpSimpleGeometryR* m_pGeomSelectedPopTile = nullptr;   // counted
    CGExpSimpleGeometryR* m_pGeomSelectedNormTile = nullptr;  // counted
    CParticleSystem* m_pPSEffect = nullptr;                   // counted; kept and saved, never drawn
    CParticleSystem* m_pPSSelectEffect = nullptr;             // counted; advanced, never drawn

private:
    CGBoardGrid Grid() const;
    void ClearSelection();

    std::vector<uint8_t> m_arrCells;
    std::vector<uint8_t> m_arrInitCells;
    bool m_blHasCells = false;
    bool m_blHasInitCells = false;
    int32_t m_nSelCells[kSelCount] = {-1, -1, -1, -1, -1};
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_sndEffect{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
