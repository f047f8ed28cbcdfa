#pragma once
// Edge-matching tiles: a board of columns x rows cells and a tray of tiles,
// each tile with a symbol (a character of an image font) on each edge. A
// click picks a tile up, the pointer carries it, the next click puts it down
// in the cell under its reference point when that cell is empty and every
// tile beside it shows the same symbol on the facing edge; otherwise it goes
// back to its tray place. Solved when the tray is empty. A deal draws the
// symbols so that tile i fits cell i, shuffles the tray places and fixes the
// tile of cell 5 on the board.
//
// Tile positions, the cell matrix and the decorations are relative to the
// puzzle origin, m_vPos + m_rcGame's left/top.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEnvGeometry;
class CGImgFontR;
class CParticleSystem;

class CGFourNumbersPuzzleElement : public CEditParams {
public:
    enum { kLeft, kTop, kRight, kBottom, kEdgeCount };
    // Cell index, position, placed, four symbols, tray place, takeable.
    static constexpr uint32_t kRecordBytes = 4 + 12 + 4 + 8 + 12 + 4;

    CGFourNumbersPuzzleElement() = default;
    CGFourNumbersPuzzleElement(const CGFourNumbersPuzzleElement&) = delete;
    CGFourNumbersPuzzleElement& operator=(const CGFourNumbersPuzzleElement&) = delete;

    int GetClassID() const override { return 0; }
    bool Serialize(CGRecord& r);

    QX_DECLARE_EDIT_PARAMS();

    int16_t m_nSymbols[kEdgeCount] = {0, 0, 0, 0};
    CGVector3 m_vCurPos;
    CGVector3 m_vDefaultPos;
    bool m_blPlaced = false;
    bool m_blDrag = true;
    int32_t m_nCellIndex = -1;
};

class CGFourNumbersPuzzleLevelObject : public CGCellPuzzleObject {
public:
    using Tile = CGFourNumbersPuzzleElement;
    // A fixed tile belongs to this cell of the solution.
    static constexpr int32_t kFixedCell = 5;
    // Tray swaps of one deal at most, whatever count a record gives.
    static constexpr uint32_t kMaxShuffleIterations = 1u << 16;
    // Draws of one symbol before the last is kept.
    static constexpr int kSymbolDraws = 50;

    CGFourNumbersPuzzleLevelObject();
    ~CGFourNumbersPuzzleLevelObject() override;

    // Lets go of the board, tray, carried tile, decorations, picture, font,
    // sound, effects and the base's links; counts, rectangles and texts stay.
    void Clear() override;
    bool OnMouseLeave(float, float, uint32_t) override { return true; }
    // Carries the held tile by the pointer's move.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Picks a tile up, or puts the carried one down.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    // Lets go of a tile moved in editing mode; play puts down on a press.
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Relocalise() override { LoadFont(); }
    // A level started from its file deals afresh.
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // The whole state, board included; a cell count that is not columns x
    // rows fails the read. A carried tile is written at its tray place.
    bool Serialize(CGRecord& r) override;
    // Every tile with a solution cell onto it, the solved signal.
    void SkipGame() override;
    // While playing: every takeable tile back to the tray.
    void ResetGame() override;

    // A new deal: tiles back from the board (takeable again), symbols,
    // shuffled tray places and the fixed tile.
    void InitGame();
    void GenerateSymbols();
    void ShuffleTiles();
    void PlaceFixedTile();
    // Tiles on the board return to the tray; a new empty board.
    void SetMatrixSize(uint32_t columns, uint32_t rows, bool force);
    void ZeroDefaultPositions();
    void LoadFont();

    // The pitch from the matrix rectangle less its margins; false, pitch
    // kept, without a board.
    bool UpdateCellSize();
    // The centre of a cell relative to the puzzle origin.
    CGVector2 CellCentre(int32_t cell) const;
    // The cell whose area holds a point relative to the puzzle origin; -1 off the board.
    int32_t CellAtPoint(float x, float y) const;
    bool MatchesNeighbours(const Tile* tile, int32_t cell) const;
    // The tile under a point relative to the origin: tray last to first,
    // then the cells; null when none. inCell tells where it was found.
    Tile* TileFromPoint(float x, float y, int32_t* index, bool* inCell) const;

    bool HasBoard() const { return m_blHasBoard; }
    int32_t CellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    // The tile on a cell, without a new reference; null when empty.
    Tile* TileInCell(int32_t cell) const;
    Tile* GetDragTile() const { return m_pDragTile.Get(); }
    int32_t GetDragTileIndex() const { return m_nDragTileIndex; }
    bool IsSolved() const { return m_blSolved; }
    int GetEffectCount() const { return m_arrPSInstances.GetCount(); }
    CGVector2 Origin() const { return GameCorner(); }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<Tile> m_arrPuzzle;
    CGString m_strSndFilename;
    CGVector3 m_vGlyphPosLeft;
    CGVector3 m_vGlyphPosTop;
    CGVector3 m_vGlyphPosRight;
    CGVector3 m_vGlyphPosBottom;
    CGRect m_rcCellMatrix;
    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    uint32_t m_dwNumShuffleIterations = 0;
    bool m_blDrawRect = false;
    CGExpSimpleGeometryR* m_pTileGeometry = nullptr;  // counted
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    char16_t m_chStartSymbol = 0;
    char16_t m_chEndSymbol = 0;
    bool m_blEditingMode = false;
    float m_fPosEpsilon = 10.0f;  // edited and stored; play does not use it
    CParticleSystem* m_pPSEffect = nullptr;  // counted: the template each placement copies
    CGRefList<CGEnvGeometry> m_arrEnvGeometry;

private:
    void RandomSymbol(Tile* tile, int edge);
    // A tile on a cell with a reference of the board's, at the cell's centre.
    void PutInCell(Tile* tile, int32_t cell);
    // Every tile of the board back to the tray list at its tray place.
    void ReturnBoardToTray(bool takeable);
    // The board's tiles let go and the board freed.
    void ReleaseBoard();
    bool DropHeldTile();
    void HoldTile(Tile* tile);
    void ReleaseHeldTile();
    // The carried tile back at its tray place, let go.
    void PutBackHeldTile();
    void DrawTile(CQXRenderer* renderer, Tile* tile, float alpha);
    void DrawGlyphs(CQXRenderer* renderer, const Tile* tile, float alpha);

    std::vector<CRefPtr<Tile>> m_arrCells;
    bool m_blHasBoard = false;
    bool m_blSolved = false;
    CRefPtr<Tile> m_pDragTile;
    int32_t m_nDragTileIndex = -1;
    CGVector3 m_vLastMousePos;
    CGImgFontR* m_pFont = nullptr;  // counted
    CGSoundHolder m_snd{m_strSndFilename};
    CGPSInstanceArray m_arrPSInstances;
};

} // namespace QX20
