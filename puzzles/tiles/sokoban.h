#pragma once
// The box-pushing board: walls, floor, boxes and target cells; a figure that
// walks one cell at a time toward the direction the pointer shows from it,
// pushing a box ahead when the cell behind the box is floor. Solved when a
// move ends with every target holding a box. In authoring mode a click also
// cycles the kind of the cell under it.
//
// Cells share the game rectangle less its margins from the top-left corner.
// The stored cell list is kept at its stored length: a cell past it is no
// floor and holds no box, so it blocks.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEnvGeometry;
class CParticleSystem;

class CGSokobanPuzzleLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10008;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic | kFlagUILogicClick | kFlagUILogicDrag;

    // Cell bits, and the values the authoring cycle goes through.
    static constexpr int32_t kCellWall = 0x1;
    static constexpr int32_t kCellFloor = 0x2;
    static constexpr int32_t kCellBoxStart = 0x4;
    static constexpr int32_t kCellBox = 0x8;
    static constexpr int32_t kCellTarget = 0x10;
    static constexpr int32_t kBoxOnStart = kCellBox | kCellBoxStart;
    static constexpr int32_t kEmptyTarget = kCellTarget | kCellFloor;
    static constexpr int32_t kFilledTarget = kCellTarget | kCellBox;

    // Roles of m_arrGeometries: the box, the figure, then per direction
    // (left, right, up, down) four arrows.
    static constexpr int32_t kGeomBox = 0;
    static constexpr int32_t kGeomPlayer = 1;
    static constexpr int32_t kGeomArrowsLeft = 2;
    static constexpr int32_t kGeomArrowsRight = 6;
    static constexpr int32_t kGeomArrowsUp = 10;
    static constexpr int32_t kGeomArrowsDown = 14;
    static constexpr int32_t kArrowBlocked = 0;
    static constexpr int32_t kArrowPossible = 1;
    static constexpr int32_t kArrowPointed = 2;
    static constexpr int32_t kArrowPointedMoving = 3;
    static constexpr int32_t kGeometryRoles = 18;

    static constexpr uint32_t kTargetQuadRGB = 0x8080FFu;

    CGSokobanPuzzleLevelObject();
    ~CGSokobanPuzzleLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Follows the pointer while idle and not solved.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // A step (or push) in the pointed direction; in authoring mode the cell
    // under the point also cycles.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The figure on the start cell, the boxes on their start cells, no move;
    // the solved state stays.
    void InitGame();
    // The reset sound and a new start, unless solved.
    void ResetGame() override;
    // A new size wipes the board to walls; the cell size follows in any case.
    void SetBoardSize(int32_t rows, int32_t columns);
    void UpdateCellSize();
    void ComputeAllowedMoves();
    // Solved once no target lacks a box.
    void CheckSolved();

    // The cell's bits; 0 for no cell.
    int32_t CellBits(int32_t cell) const;
    int32_t Neighbour(int32_t cell, int32_t dx, int32_t dy) const;
    // The cell under a level point; -1 off the board.
    int32_t CellUnder(float x, float y) const;
    // A cell's centre from the top-left corner of the game rectangle.
    CGVector2 CellCentre(int32_t cell) const;

    bool IsSolved() const { return m_blSolved; }
    bool IsMoving() const { return m_blMoving; }
    int32_t GetCurCell() const { return m_nCurCell; }
    int32_t GetAllowedDirs() const { return m_nAllowedDirs; }
    int32_t GetPointedDir() const { return m_nPointedDir; }
    int32_t GetMovingBoxCell() const { return m_nMovingBoxCell; }
    const CGVector3& GetPlayer() const { return m_vPlayerPos; }
    const CGVector3& GetBoxPos() const { return m_vBoxPos; }
    // The geometry role each direction's arrow is drawn with now, in the
    // order left, right, up, down.
    int32_t ArrowRole(int32_t dir) const;
    const CGSoundHolder& StepSound() const { return m_sndStep; }
    const CGSoundHolder& ResetSound() const { return m_sndReset; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_dwNumColumns = 0;
    int32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    int32_t m_nStartPointID = 0;
    float m_fSpeed = 0.0f;
    bool m_blDrawRect = false;
    bool m_blEditMode = false;
    CParticleSystem* m_pPSEffect = nullptr;        // counted
    CParticleSystem* m_pPSSelectEffect = nullptr;  // counted
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    CGRefList<CGEnvGeometry> m_arrGeometries;
    std::vector<int32_t> m_arrCells;

private:
    void SetBits(int32_t cell, int32_t set, int32_t clear);
    void PlacePlayerOnStart();
    void Solve();
    void ReleaseHeld();
    void DrawAuthoringCells(CQXRenderer* renderer, float alpha, const CGVector2& origin);

    int32_t m_nCurCell = 0;
    CGVector3 m_vPlayerPos;
    CGVector3 m_vPlayerTarget;
    CGVector3 m_vBoxPos;
    CGVector3 m_vBoxTarget;
    int32_t m_nMovingBoxCell = -1;
    int32_t m_nAllowedDirs = 0;
    int32_t m_nPointedDir = -1;
    bool m_blMoving = false;
    bool m_blSolved = false;
    CGSoundHolder m_sndStep{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
