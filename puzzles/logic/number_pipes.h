#pragma once
// Number pipes: pipes run along the edges of a board's cells, some cells
// show a number. The pointer offers the edge nearest to it (a free edge only
// where the pipes would not branch), a click lays a pipe there or takes it
// away. Solved when every number equals its cell's pipe count and all pipes
// make one closed loop. An author saves the solution ("Save True State"),
// which a skip shows.
//
// Every cell keeps a margin on each side: pitch = cell + 2 x margin. Cell
// centres are relative to the puzzle origin, m_vPos + m_rcGame's left/top.
// The class has no per-frame work: its Update does nothing at all.

#include <cstdint>

#include "core/edit_params.h"
#include "level/ref_list.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEnvGeometry;
class CGImgFontR;
class CParticleSystem;

// The edges of a cell, in the order the pointer names them.
enum EPipeEdge : int32_t { kPipeLeft = 0, kPipeUp = 1, kPipeRight = 2, kPipeDown = 3, kPipeEdgeCount = 4 };

class CGGameNumberPipesElement : public CEditParams {
public:
    // Number, count, four pipes and the centre.
    static constexpr uint32_t kRecordBytes = 4 + 4 + 16 + 12;

    CGGameNumberPipesElement() = default;
    CGGameNumberPipesElement(const CGGameNumberPipesElement&) = delete;
    CGGameNumberPipesElement& operator=(const CGGameNumberPipesElement&) = delete;

    int GetClassID() const override { return 0; }
    // A cell of its own with the same number, pipes and centre.
    CGGameNumberPipesElement* Clone() const override;
    bool Serialize(CGRecord& r);

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nCellMetric = -1;
    int32_t m_nLinkCount = 0;
    bool m_blLink[kPipeEdgeCount] = {};
    bool m_blWalked[kPipeEdgeCount] = {};
    CGVector3 m_vPos;
};

class CGGameNumberPipesLevelObject : public CGCellPuzzleObject {
public:
    using Cell = CGGameNumberPipesElement;
    // Pictures by role in m_arrPipesGeometry.
    enum {
        kPicPreviewH, kPicPreviewV, kPicPipeH, kPicPipeV, kPicJointH, kPicJointV, kPicCornerLeftUp,
        kPicCornerRightUp, kPicCornerLeftDown, kPicCornerRightDown, kPicNumberWrong, kPicNumberRight,
        kPicRemoveH, kPicRemoveV, kPicCount
    };
    // The reach of the hit test and bounds around the game rectangle, so
    // that the border's edges can be pointed at.
    static constexpr float kReach = 15.0f;

    CGGameNumberPipesLevelObject();
    ~CGGameNumberPipesLevelObject() override;

    // Lets go of the cells in play, pictures, sounds, font, system and
    // devices, and the base's links; the solution stays.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // Offers the nearest edge; true when one is offered.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Toggles the offered edge, whatever the solved state.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Relocalise() override { LoadFont(); }
    void Reset() override { LayoutCells(); }
    bool Draw(CQXRenderer* renderer) override;
    // Nothing: neither fades nor a vibration advance for this object.
    int Update(int32_t, float) override { return 0; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    // The pipes in play are kept: a saved game goes on where it was.
    bool Serialize(CGRecord& r) override;
    // Copies of the solution's cells in play, the solved signal.
    void SkipGame() override;
    // While playing: the reset sound and no pipe anywhere.
    void ResetGame() override;
    // Copies of the cells in play as the solution.
    void SaveTrueState();

    // The inner cell size and every cell's centre; nothing for a count of 0.
    void LayoutCells();
    void LoadFont();
    bool CanToggleEdge() const;
    // Pipes among the chosen edges of the cell at (column, row); 0 off the board.
    int CountLinks(int32_t column, int32_t row, bool left, bool up, bool right, bool down) const;
    bool CheckSolved();
    void ClearWalkMarks();

    float PitchX() const { return m_fCellSizeX + 2.0f * m_fMarginH; }
    float PitchY() const { return m_fCellSizeY + 2.0f * m_fMarginV; }
    // The midpoint of a cell's edge relative to the puzzle origin.
    CGVector3 EdgeMidpoint(const Cell* cell, int32_t edge) const;
    // The cell at (column, row), null off the board or missing.
    Cell* CellAt(int32_t column, int32_t row) const;
    Cell* GetCell(int32_t i) const { return m_arrPuzzle.GetAt(i); }
    int32_t GetOverCell() const { return m_nOverCell; }
    int32_t GetOverEdge() const { return m_nOverEdge; }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetTrueStateCount() const { return m_arrTrueState.GetCount(); }
    Cell* GetTrueStateCell(int32_t i) const { return m_arrTrueState.GetAt(i); }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<Cell> m_arrPuzzle;
    CGRefList<CGEnvGeometry> m_arrPipesGeometry;
    CGRefList<CGEnvGeometry> m_arrEnvGeometry;
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    bool m_blDrawRect = false;
    CGString m_strFontName;
    uint32_t m_dwFontColorCorrect = 0;
    uint32_t m_dwFontColorIncorrect = 0;
    uint32_t m_dwFontTextParams = 0;
    CParticleSystem* m_pPSEffect = nullptr;  // counted; kept and saved, never drawn

private:
    struct Walk;
    bool WalkStep(Walk& w, int32_t column, int32_t row, int32_t edge);
    // The same edge seen from the cell across it; null on the border.
    Cell* Across(int32_t column, int32_t row, int32_t edge, int32_t* otherEdge) const;
    void DrawPicture(CQXRenderer* renderer, int picture, const CGVector3& at, float alpha);

    CGRefList<Cell> m_arrTrueState;
    bool m_blSolved = false;
    CGImgFontR* m_pFont = nullptr;       // counted
    CQXRenderer* m_pRenderer = nullptr;  // counted
    int32_t m_nOverCell = -1;
    int32_t m_nOverEdge = kPipeLeft;
    CGVector3 m_vOverPos;
    CGSoundHolder m_sndEffect{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
