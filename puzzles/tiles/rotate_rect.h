#pragma once
// The rotating 2 x 2 block puzzles: a picture cut into rows x columns tiles;
// a click turns the 2 x 2 block under the pointer a quarter turn clockwise,
// its four tiles sliding one cell along the block's edge over half a second.
// Solved when every tile stands on its home cell (tile t's home is cell t).
//
// Two classes on one body: the checkerboard puzzle, where only blocks whose
// top-left cell has a row and column of the same parity turn (neighbouring
// blocks share one tile), and the simple puzzle, where every block turns.
// A block is named by the index of its top-left cell.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameRotateRectBase : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kFlagScaleFadeOut |
                                                kFlagScaleFadeIn;
    // Seconds a turn's tiles take to slide into their new cells.
    static constexpr float kTurnTime = 0.5f;

    ~CGGameRotateRectBase() override;

    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // The block under the pointer is shown while unsolved and still.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Turns the block under the click; true when one turned.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nMisplacedCount != 0; }
    void Reset() override { Shuffle(); }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The solved board, then the class's random turns (not repeated when
    // they leave it solved).
    void Shuffle();
    // A board size as the editor stores it; the class's own size rule.
    virtual int32_t EditedSide(int32_t side) const = 0;
    // Whether a top-left cell names a block of this class that lies whole
    // on the board.
    virtual bool IsTurningBlock(int32_t block) const = 0;
    // The block a point of the level selects by the class's rule; -1 for none.
    virtual int32_t BlockAt(float x, float y) const = 0;

    // The block's four tiles one place round: clockwise TL to TR to BR to
    // BL to TL, or the other way. A cell the tile list does not hold is left
    // out. Each cell that receives a tile remembers where it came from.
    void TurnBlock(int32_t block, bool clockwise);

    // rows x columns when the size is one a record may hold, else 0.
    int32_t CellCount() const;
    // Cells of the board whose tile is not their own (cells the list lacks
    // are not counted).
    int32_t CountMisplaced() const;
    int32_t TileAt(int32_t cell) const;
    // The cell a tile on it slid from in the turn being shown; -1 for none.
    int32_t CameFrom(int32_t cell) const;
    CGBoardGrid Grid() const;

    int32_t GetHoverBlock() const { return m_nHoverBlock; }
    int32_t GetMisplacedCount() const { return m_nMisplacedCount; }
    float GetTurnTime() const { return m_fTurnTime; }
    const std::vector<int32_t>& GetTiles() const { return m_arrTiles; }
    // A board position as a saved level holds it (tests and tools).
    void SetBoard(const std::vector<int32_t>& tiles, int32_t misplaced);
    CQXRTexture* PeekGameTexture() const { return m_texGame.Peek(); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strGameTexFilename;
    CGString m_strOverRectTexFilename;
    CGString m_strSndFilename;
    int32_t m_nRows = 4;
    int32_t m_nCols = 4;
    int32_t m_nTexRows = 4;
    int32_t m_nTexCols = 4;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;
    int32_t m_nGenerateTurnCount = 5;

protected:
    CGGameRotateRectBase(int32_t typeID, const char16_t* name);
    // The class's count random turns of the shuffle.
    virtual void ShuffleTurns(int32_t count) = 0;
    // Whether (row, column) is on the board and a block from it lies whole on it.
    bool IsWholeBlock(int32_t row, int32_t column) const;

private:
    std::vector<int32_t> m_arrTiles;
    std::vector<int32_t> m_arrCameFrom;
    int32_t m_nMisplacedCount = 0;
    int32_t m_nHoverBlock = -1;
    float m_fTurnTime = 0.0f;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texGame{m_strGameTexFilename};
    CGTextureHolder m_texOver{m_strOverRectTexFilename};
    CGSoundHolder m_snd{m_strSndFilename};
};

// Only the checkerboard's blocks turn; a point picks one by the cell's diagonal.
class CGGameRotateRectLevelObject : public CGGameRotateRectBase {
public:
    static constexpr int32_t kClassID = 1116;
    CGGameRotateRectLevelObject();
    int GetClassID() const override { return kClassID; }
    // Odd sizes lowered by one, then at least 4.
    int32_t EditedSide(int32_t side) const override;
    bool IsTurningBlock(int32_t block) const override;
    int32_t BlockAt(float x, float y) const override;
    // The turning blocks in row order.
    std::vector<int32_t> TurningBlocks() const;

protected:
    void ShuffleTurns(int32_t count) override;
};

// Every block turns; a point picks one by the quadrant of its cell.
class CGGameSimpleRotateRectLevelObject : public CGGameRotateRectBase {
public:
    static constexpr int32_t kClassID = 1119;
    CGGameSimpleRotateRectLevelObject();
    int GetClassID() const override { return kClassID; }
    int32_t EditedSide(int32_t side) const override { return side; }
    bool IsTurningBlock(int32_t block) const override;
    int32_t BlockAt(float x, float y) const override;

protected:
    void ShuffleTurns(int32_t count) override;
};

} // namespace QX20
