#pragma once
// The black-and-white matrix: rows x columns cells, each white or black. A
// clue above every column and left of every row counts the black cells of the
// designer's pattern there; a marker below every column and right of every
// row shows whether the line holds that many now. A click toggles a cell; the
// board is solved when every line's count meets its clue, whatever the
// pattern. The designer draws the pattern in edit mode and stores it, which
// gives the clues and the skip's solution.
//
// The grid is centred on m_vPos. Its entries are (rows + 1) x (columns + 1),
// index = row x (columns + 1) + column: the cells, then a count entry at the
// end of every row and below every column (the corner holds none). Each entry
// has its current value and its true value.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGImgFontR;

class CGGameJpnMtrxBWLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlagWantUI | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kFlagEnable | kFlagVisible | kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kAvailableFlags & ~kSolvedStateBits;

    CGGameJpnMtrxBWLevelObject();
    ~CGGameJpnMtrxBWLevelObject() override;

    // Back to the construction flags without the solved bits; lets go of the
    // pictures, the sound, the font and the entries.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Relocalise() override { LoadFont(); }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    // The true values on the board and the solved signal; nothing when solved.
    void SkipGame() override;

    // Every current value 0 (counts too), the solved bits taken back.
    void ResetGame() override;
    // The board's counts, then every current value becomes its true value.
    void SaveTrueState();
    // Each line's count of black cells into its count entry.
    void UpdateCounts();
    // Recounts; every line meeting its clue solves the board.
    void CheckSolved();
    // Zeroed entries for the counts.
    void ResizeCells();
    // A board size, refused (nothing changed) when negative or beyond what
    // a record may hold; the entries are rebuilt.
    bool SetSize(int32_t rows, int32_t columns);
    // The frame's font of the name; nothing outside a frame.
    void LoadFont();

    // The cell under a point of the parent's space, cut toward zero from the
    // grid's corner; false off the grid's cells.
    bool CellFromPoint(float x, float y, int32_t& row, int32_t& column) const;
    // The entry's index; -1 off 0..rows x 0..columns or past the entries.
    int32_t EntryIndex(int32_t row, int32_t column) const;
    // Current and true value of an entry; false for none.
    bool GetEntry(int32_t row, int32_t column, int32_t& now, int32_t& truth) const;
    bool SetEntry(int32_t row, int32_t column, int32_t now, int32_t truth);
    // The centre of a place of the grid (rows and columns -1 and past the end
    // included) relative to m_vPos.
    CGVector2 PlaceCentre(int32_t row, int32_t column) const;
    int32_t EntryCount() const { return static_cast<int32_t>(m_cells.arrNow.size()); }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetOverRow() const { return m_nOverRow; }
    int32_t GetOverCol() const { return m_nOverCol; }
    CGImgFontR* PeekFont() const { return m_pFont; }

    QX_DECLARE_EDIT_PARAMS();

    CGImgFontR* m_pFont = nullptr;  // counted
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0x43;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    bool m_blSolved = false;
    CGExpSimpleGeometryR* m_pGeomCellOver = nullptr;      // counted
    CGExpSimpleGeometryR* m_pGeomCell = nullptr;          // counted
    CGExpSimpleGeometryR* m_pGeomCellFullOver = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomCellFull = nullptr;      // counted
    CGExpSimpleGeometryR* m_pGeomMarkerTrue = nullptr;    // counted
    CGExpSimpleGeometryR* m_pGeomMarkerFalse = nullptr;   // counted
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    CGVector2 m_vTileSize{50.0f, 50.0f};

protected:
    void OnGameAction(int32_t action) override;

private:
    // The cells' board (without the count entries) around m_vPos.
    CGBoardGrid Grid() const;
    void ClearOver() { m_nOverRow = m_nOverCol = -1; }
    void DrawLineEnds(CQXRenderer* renderer, float alpha, int32_t markerRow, int32_t markerCol, int32_t clueRow,
                      int32_t clueCol, int32_t entryRow, int32_t entryCol);

    int32_t m_nOverRow = -1;
    int32_t m_nOverCol = -1;
    // Current values and the designer's true values.
    CGArrangement<int32_t> m_cells;
    CGSoundHolder m_snd{m_strSndMoveFilename};
};

} // namespace QX20
