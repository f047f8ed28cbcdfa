#pragma once
// The sliding fifteen puzzle: a picture cut into rows x columns tiles with
// one cell left empty; a click on a tile beside the gap slides it in. Solved
// when every tile stands on its home cell. Tiles jump at once: there is no
// animation and no update of its own.
//
// Tile t shows the atlas piece at column t mod columns, row t div columns, and
// its home is cell t. The left-out tile E = empty row x columns + empty column
// stands on the empty cell while the puzzle is unsolved.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGame15LevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 7;
    static constexpr int32_t kClassID = 1033;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantUI | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kFlagEnable | kFlagVisible;
    // Shuffle passes tried before a board that keeps coming back solved is
    // left as it is (a pass of one move on a two-cell board, say).
    static constexpr int kMaxShufflePasses = 4096;
    // The moves of one pass at most, whatever count a record gives: a pass
    // of billions would hold the level start for minutes.
    static constexpr int32_t kMaxShuffleMoves = 1 << 16;

    CGGame15LevelObject();
    ~CGGame15LevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // The hover cell follows the pointer; answers false.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Slides the hovered tile; true when a tile moved.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nMisplacedCount != 0; }
    // The shuffle: a level started from its file starts shuffled.
    void Reset() override { Shuffle(); }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The solved board, then random slides from it until it is not solved.
    void Shuffle();
    // Both atlases again from their names; true when both are held.

    // The cell under a point of the level; -1 for none (the right and bottom
    // edges are on none).
    int32_t CellAt(float x, float y) const;
    // Whether the tile on the cell may slide: the empty cell is its right,
    // left, upper or lower neighbour.
    bool CanMove(int32_t cell) const;
    // The tile on a cell; -1 for a cell the list does not hold.
    int32_t TileAt(int32_t cell) const;
    int32_t CellCount() const;
    // E; -1 while the empty row or column lies off the board (a record or the
    // editor may give any; the next shuffle brings them onto it).
    int32_t LeftOutTile() const;
    // Cells whose tile is neither their own nor the left-out one.
    int32_t CountMisplaced() const;

    int32_t GetHoverCell() const { return m_nHoverCell; }
    int32_t GetEmptyCell() const { return m_nEmptyCell; }
    int32_t GetMisplacedCount() const { return m_nMisplacedCount; }
    const std::vector<int32_t>& GetTiles() const { return m_arrTiles; }
    // A board position as a saved level holds it (tests and tools).
    void SetBoard(const std::vector<int32_t>& tiles, int32_t emptyCell, int32_t misplaced);
    CQXRTexture* PeekStateTexture() const { return m_texState.Peek(); }
    float GetTexWidth() const { return m_texState.SurfaceWidth(); }
    float GetTexHeight() const { return m_texState.SurfaceHeight(); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strStateTexFilename;
    CGString m_strOverTexFilename;
    int32_t m_nRows = 0;
    int32_t m_nCols = 0;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;
    CGString m_strSndFilename;
    int32_t m_nEmptyRow = 0;
    int32_t m_nEmptyCol = 0;
    int32_t m_nReplacingCount = 20;
    bool m_blShowEmptyTile = true;

private:
    CGBoardGrid Grid(const CGVector2& corner) const;
    // One pass of random slides of the empty cell.
    void ShufflePass();
    bool SwapCells(int32_t a, int32_t b);

    std::vector<int32_t> m_arrTiles;
    int32_t m_nEmptyCell = -1;
    int32_t m_nMisplacedCount = 0;
    int32_t m_nHoverCell = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texState{m_strStateTexFilename};
    CGTextureHolder m_texOver{m_strOverTexFilename};
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
