#pragma once
// The sliding marker maze: a marker on a board of cells whose sides may carry
// borders. The pointer chooses one of the four directions around the marker;
// a click sends it sliding that way until a border (on either side of a wall)
// or the edge stops it. Solved when a slide ends on the end cell; passing
// over it does not count.
//
// Cells share the game rectangle less its margins from the top-left corner.
// A cell whose index lies beyond the list is no cell: it blocks and stops.

#include <cstdint>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

class CGOrboxPuzzleElement : public CEditParams {
public:
    static constexpr int kClassID = 0;
    // Four flags and the mask.
    static constexpr uint32_t kRecordBytes = 20;

    CGOrboxPuzzleElement() = default;
    CGOrboxPuzzleElement(const CGOrboxPuzzleElement&) = delete;
    CGOrboxPuzzleElement& operator=(const CGOrboxPuzzleElement&) = delete;

    int GetClassID() const override { return kClassID; }
    bool Serialize(CGRecord& r);
    // The mask again from the four flags.
    void RebuildBorders();

    QX_DECLARE_EDIT_PARAMS();

    CGVector3 m_vCellPos;
    int32_t m_dwBorders = 0;
    bool m_blUp = false;
    bool m_blDown = false;
    bool m_blLeft = false;
    bool m_blRight = false;
};

class CGOrboxPuzzleLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10005;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic | kFlagUILogicClick | kFlagUILogicDrag;

    CGOrboxPuzzleLevelObject();
    ~CGOrboxPuzzleLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // The pointed direction follows the pointer, also while sliding or solved.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Starts a slide in the pointed direction; the click point is not used.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The marker on the start cell, no slide; the solved state stays.
    void InitGame();
    // The reset sound and a new start, unless solved or sliding.
    void ResetGame() override;
    void SetBoardSize(int32_t rows, int32_t columns);
    void UpdateCellLayout();
    void ComputeAllowedMoves();
    // Where a slide from the cell in the direction ends; the cell itself
    // when the first step is blocked.
    int32_t SlideMarker(int32_t cell, int32_t dir) const;
    // The cell's element; null for no cell.
    CGOrboxPuzzleElement* CellAt(int32_t cell) const;
    int32_t Neighbour(int32_t cell, int32_t dx, int32_t dy) const;

    bool IsSolved() const { return m_blSolved; }
    bool IsMoving() const { return m_blMoving; }
    int32_t GetCurCell() const { return m_nCurCell; }
    int32_t GetAllowedDirs() const { return m_nAllowedDirs; }
    int32_t GetPointedDir() const { return m_nPointedDir; }
    const CGVector3& GetMarker() const { return m_vMarkerCur; }
    CGBassSound* SlideSound() const { return m_sndSlide.Peek(); }
    const CGSoundHolder& ResetSound() const { return m_sndReset; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_dwNumColumns = 0;
    int32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    CGColor m_vColorArrowInactive{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorArrowActive{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_nStartPointID = 0;
    int32_t m_nEndPointID = -1;
    float m_fSpeed = 0.0f;
    bool m_blDrawRect = false;
    bool m_blEditMode = false;
    CParticleSystem* m_pPSEffect = nullptr;        // counted
    CParticleSystem* m_pPSSelectEffect = nullptr;  // counted
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    CGExpSimpleGeometryR* m_pGeomMarker = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomArrow = nullptr;   // counted
    CGExpSimpleGeometryR* m_pGeomBar = nullptr;     // counted
    CGExpSimpleGeometryR* m_pGeomCorner = nullptr;  // counted
    CGRefList<CGOrboxPuzzleElement> m_arrPuzzle;

private:
    void StopSlide();
    void ReleaseHeld();

    int32_t m_nCurCell = 0;
    CGVector3 m_vMarkerCur;
    CGVector3 m_vMarkerTarget;
    int32_t m_nAllowedDirs = 0;
    int32_t m_nPointedDir = 0;
    bool m_blMoving = false;
    bool m_blSolved = false;
    CGSoundHolder m_sndSlide{m_strSndFilename, true};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
