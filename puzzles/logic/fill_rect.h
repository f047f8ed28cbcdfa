#pragma once
// The one-line path fill: rows x columns cells, some static. The first click
// on a free cell starts the path there; every later click in the row or the
// column of the path's end runs the path from its end towards the clicked
// cell, cell after cell, until the next cell is off the grid, static or
// filled (the click gives only the direction: the path may stop short of the
// cell or run past it). Solved once no free cell is left. The designer marks
// static cells in edit mode, stores the cells as the start and the path as
// the solution that the skip shows.
//
// The grid is centred on m_vPos; cells are numbered row by row. Each cell has
// its current state and its start state; a path is its first point, then the
// end of every straight piece.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

// A place of the grid: row, then column.
struct CGGridPoint {
    int32_t nRow = -1;
    int32_t nCol = -1;
    bool operator==(const CGGridPoint&) const = default;
};

class CGGameFillRectLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    enum : int32_t { kFree = 0, kOver = 1, kFilled = 2, kStatic = 3 };
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kFlagEnable | kFlagVisible |
                                                kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kAvailableFlags & ~kSolvedStateBits;

    CGGameFillRectLevelObject();
    ~CGGameFillRectLevelObject() override;

    // Back to the construction flags without the solved bits; lets go of the
    // pictures, the texture, the sounds, the devices and the three lists.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    // Every free cell filled and the stored path shown; also when solved.
    void SkipGame() override;

    // The start cells back, the path emptied, the solved bits taken back.
    void ResetGame() override;
    // Solved once no cell is free or over.
    void CheckSolved();
    // Free cells for the counts; the paths stay.
    void ResizeCells();
    // A board size, refused (nothing changed) when negative or beyond what
    // a record may hold; the cells are rebuilt.
    bool SetSize(int32_t rows, int32_t columns);
    void SaveInitState() { m_cells.SaveStart(); }
    void SaveTruePath() { m_arrTruePath = m_arrPath; }
    void LoadPathLineTexture();

    // The cell under a point of the parent's space, cut toward zero from the
    // grid's corner; -1 off the grid's cells.
    int32_t CellFromPoint(float x, float y) const;
    // The cell's state; -1 for no cell.
    int32_t StateAt(int32_t row, int32_t column) const;
    bool SetState(int32_t row, int32_t column, int32_t state, int32_t start);
    CGVector2 CellCentre(int32_t row, int32_t column) const;
    int32_t CellCount() const { return static_cast<int32_t>(m_cells.arrNow.size()); }
    // The scene path of the object stays reachable beside the drawn path.
    using CGMiniGameObject::GetPath;
    const std::vector<CGGridPoint>& GetPath() const { return m_arrPath; }
    const std::vector<CGGridPoint>& GetTruePath() const { return m_arrTruePath; }
    void SetPaths(const std::vector<CGGridPoint>& path, const std::vector<CGGridPoint>& truePath)
    {
        m_arrPath = path;
        m_arrTruePath = truePath;
    }
    bool IsSolved() const { return m_blSolved; }
    CQXRTexture* PeekPathTexture() const { return m_texPathLine.Peek(); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strSndMoveFilename;
    CGString m_strCantMoveSndEffectFilename;
    bool m_blEditMode = false;
    bool m_blSolved = false;
    CGExpSimpleGeometryR* m_pGeomPathBall = nullptr;    // counted
    CGExpSimpleGeometryR* m_pGeomCellOver = nullptr;    // counted
    CGExpSimpleGeometryR* m_pGeomCellFill = nullptr;    // counted
    CGExpSimpleGeometryR* m_pGeomCellStatic = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomPathStart = nullptr;   // counted
    CGExpSimpleGeometryR* m_pGeomPathEnd = nullptr;     // counted
    CGString m_strTexPathLineFilename;
    int32_t m_nRows = 6;
    int32_t m_nCols = 6;
    CGVector2 m_vTileSize{80.0f, 80.0f};
    float m_fPathLineWidth = 32.0f;

private:
    CGBoardGrid Grid() const;
    int32_t Index(int32_t row, int32_t column) const;
    void ClearOver();
    // Plays the sound of the outcome, then the solved test.
    void Outcome(bool moved);

    CQXRenderer* m_pRenderer = nullptr;  // counted
    // Current states and the start the designer stored.
    CGArrangement<int32_t> m_cells;
    std::vector<CGGridPoint> m_arrPath;
    std::vector<CGGridPoint> m_arrTruePath;
    CGSoundHolder m_sndMove{m_strSndMoveFilename};
    CGSoundHolder m_sndCantMove{m_strCantMoveSndEffectFilename};
    CGTextureHolder m_texPathLine{m_strTexPathLineFilename};
};

} // namespace QX20
