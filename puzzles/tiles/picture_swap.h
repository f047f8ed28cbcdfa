#pragma once
// The picture-swap puzzle: a picture cut into rows x columns tiles, shown
// shuffled. A click selects a tile, a second click swaps it with the first and
// the two slide past each other for half a second. Solved when every tile is
// home; there is no empty cell.
//
// Tile t's home is cell t; its piece sits in the atlases at column
// t mod m_nTexCols, row t div m_nTexCols, so an atlas may be laid out wider or
// narrower than the board.

#include <cstdint>
#include <vector>

#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameSimple15LevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 5;
    static constexpr int32_t kClassID = 1033;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kFlagUILogicDrag |
                                                kFlagUILogicClick | kFlagEnable | kFlagVisible | kFlagAutoLogic;
    static constexpr float kSlideTime = 0.5f;

    CGGameSimple15LevelObject();
    ~CGGameSimple15LevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Selects a tile, or swaps it with the selected one; true when either happened.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nMisplacedCount != 0; }
    // The shuffle: a level started from its file starts shuffled.
    void Reset() override { Shuffle(); }
    bool Draw(CQXRenderer* renderer) override;
    // Runs the slide of the last swap.
    int Update(int32_t stamp, float dt) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // One pass of swaps from the solved board; a pass that happens to leave
    // every tile home is kept (nothing to do, no signal).
    void Shuffle();
    // The three atlases again from their names; true when all three are held.
    // Both sounds again from their names; true when either is held.

    // The cell under a point of the level; -1 for none (the right and bottom
    // edges are on none).
    int32_t CellAt(float x, float y) const;
    int32_t CellCount() const;
    // The tile on a cell; -1 for a cell the list does not hold.
    int32_t TileAt(int32_t cell) const { return m_board.At(cell, -1); }

    int32_t GetHoverCell() const { return m_nHoverCell; }
    int32_t GetSelectedCell() const { return m_nSelectedCell; }
    int32_t GetMisplacedCount() const { return m_nMisplacedCount; }
    float GetSwapTime() const { return m_fSwapTime; }
    CGVector2 GetSwapDelta() const { return m_vSwapDelta; }
    int32_t GetSwapCellA() const { return m_nSwapCellA; }
    int32_t GetSwapCellB() const { return m_nSwapCellB; }
    const std::vector<int32_t>& GetTiles() const { return m_board.arrNow; }
    // A board position as a saved level holds it (tests and tools).
    void SetBoard(const std::vector<int32_t>& tiles, int32_t selected, int32_t misplaced);
    float GetTexWidth() const { return m_texState.SurfaceWidth(); }
    float GetTexHeight() const { return m_texState.SurfaceHeight(); }
    CGSoundHolder& SelectSound() { return m_sndSelect; }
    CGSoundHolder& MoveSound() { return m_sndMove; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strStateTexFilename;
    CGString m_strOverTexFilename;
    CGString m_strSelectTexFilename;
    int32_t m_nRows = 3;
    int32_t m_nCols = 3;
    int32_t m_nTexRows = 3;
    int32_t m_nTexCols = 3;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;
    CGString m_strSelectSndFilename;
    CGString m_strMoveSndFilename;

private:
    CGBoardGrid Grid(const CGVector2& corner) const;
    // The cell rectangle of the sliding tile on a swap cell, moved by
    // sign x 2 x time left x the swap's offset.
    CGRect SlidingRect(const CGBoardGrid& grid, int32_t cell, float sign) const;

    CGArrangement<int32_t> m_board;
    int32_t m_nSelectedCell = -1;
    int32_t m_nMisplacedCount = 0;
    int32_t m_nHoverCell = -1;
    float m_fSwapTime = 0.0f;
    CGVector2 m_vSwapDelta;
    int32_t m_nSwapCellA = -1;
    int32_t m_nSwapCellB = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texState{m_strStateTexFilename};
    CGTextureHolder m_texOver{m_strOverTexFilename};
    CGTextureHolder m_texSelect{m_strSelectTexFilename};
    CGSoundHolder m_sndSelect{m_strSelectSndFilename};
    CGSoundHolder m_sndMove{m_strMoveSndFilename};
};

} // namespace QX20
