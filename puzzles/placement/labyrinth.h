#pragma once
// The labyrinth: a grid of cells over a maze picture, some passable, and a
// token moved one cell at a time by the words "left", "right", "up" and
// "down". A move into a passable cell slides the token there over half a
// second; reaching the finish cell solves (at once, while it still slides).
// A refused move plays the wrong sound. In editing mode the grid shows and a
// click toggles the cell under it.
//
// The grid is centred on m_vPos. A stored cell list of another size than
// rows x columns is kept as it is; cells past it are closed.

#include <cstdint>
#include <vector>

#include "puzzles/kit/maze_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameLabyrinthLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kClassID = 1113;
    static constexpr uint32_t kFlags = kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantTU | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kSolvedStateBits |
                                                kFlagEnable | kFlagVisible;
    // How long one step's slide takes, in seconds.
    static constexpr float kSlideTime = 0.5f;

    CGGameLabyrinthLevelObject();
    ~CGGameLabyrinthLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Editing mode only: toggles the cell under the point.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_blEditingMode; }
    // The token back on the start cell, not solved; the flags stay.
    void Reset() override;
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // One step in a direction bit; false (with the wrong sound) when refused.
    bool MoveToken(int32_t dir);
    // Whether the cell is passable; cells outside the stored list are not.
    bool IsOpen(int32_t row, int32_t column) const;
    // The editor's new grid: rows x columns closed cells.
    void WipeCells();
    // The grid's extent and its top-left corner in the level.
    float GridWidth() const { return static_cast<float>(m_nCols) * m_fTileWidth; }
    float GridHeight() const { return static_cast<float>(m_nRows) * m_fTileHeight; }
    // The grid's rectangle about m_vPos.
    CGRect GridRect() const { return MazeGridRect(m_nRows, m_nCols, m_fTileWidth, m_fTileHeight); }

    bool IsSolved() const { return m_blSolved; }
    int32_t GetTokenRow() const { return m_nTokenRow; }
    int32_t GetTokenCol() const { return m_nTokenCol; }
    const CGVector2& GetSlideOffset() const { return m_vSlide; }
    float GetSlideTimer() const { return m_fSlideTimer; }
    const CGSoundHolder& WrongSound() const { return m_sndWrong; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strTexFilename;
    CGString m_strWrongSndFilename;
    float m_fFishkaWidth = 0.0f;
    float m_fFishkaHeight = 0.0f;
    float m_fTileWidth = 0.0f;
    float m_fTileHeight = 0.0f;
    int32_t m_nRows = 3;
    int32_t m_nCols = 3;
    int32_t m_nStartRow = 0;
    int32_t m_nStartCol = 0;
    int32_t m_nFinishRow = 0;
    int32_t m_nFinishCol = 0;
    bool m_blEditingMode = false;
    std::vector<int32_t> m_arrCells;

protected:
    void OnGameAction(int32_t action) override;

private:
    void Solve();

    int32_t m_nTokenRow = 0;
    int32_t m_nTokenCol = 0;
    bool m_blSolved = false;
    CGVector2 m_vSlide;
    float m_fSlideTimer = 0.0f;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
    CGSoundHolder m_sndWrong{m_strWrongSndFilename};
};

} // namespace QX20
