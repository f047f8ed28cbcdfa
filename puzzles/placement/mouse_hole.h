#pragma once
// The mouse hole: a grid of open and closed cells over a maze picture. The
// player moves a piece of cheese one cell at a time with the words "left",
// "right", "up" and "down". A mouse that finds the cheese within m_nNorm
// steps walks toward it by the shortest way, one cell per step; otherwise it
// walks back home. A chasing step that ends on the hole wins; reaching the
// cheese eats it, sends the lose events and ends the game until a reset. In
// editing mode the grid shows and a click toggles the cell under it.
//
// The grid is centred on m_vPos. Cells past the stored list are closed.

#include <cstdint>
#include <vector>

#include "puzzles/kit/maze_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEventArray;
class CGExpSimpleGeometryR;
class CGSpriteAnimation;

class CGGameMouseHoleLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kClassID = 1127;
    static constexpr uint32_t kFlags = kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantTU | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kSolvedStateBits |
                                                kFlagEnable | kFlagVisible;
    // Per cell in the record: open, then the search's distance.
    static constexpr uint32_t kCellBytes = 8;

    enum : int32_t { kMouseStand = 0, kMouseChase = 1, kMouseHome = 2 };
    // Directions of a step, as the mouse is turned for it.
    enum : int32_t { kFaceLeft = 0, kFaceUp = 1, kFaceRight = 2, kFaceDown = 3 };

    struct CCell {
        int32_t nOpen = 0;
        int32_t nDistance = -1;
    };

    CGGameMouseHoleLevelObject();
    ~CGGameMouseHoleLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Editing mode only: toggles the cell under the point.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_blEditingMode; }
    // A copy of the design: same name, grid, cells, starts, animations and
    // lose events; the play starts afresh.
    CGLevelObject* Clone() const override;
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // Mouse and cheese on their starts, the game on again; the flags stay.
    void ResetGame() override;
    // The cheese one cell in a direction bit, as the words ask.
    void MoveCheese(int32_t dir);
    // Breadth-first from the source toward the target, at most limit steps
    // (a limit below 0: any). The target's distance, or -1; with a path, the
    // way from the target's first step back to the source.
    int32_t FindPath(int32_t targetRow, int32_t targetCol, int32_t sourceRow, int32_t sourceCol, int32_t limit,
                     std::vector<int32_t>* path);
    // One step of the mouse toward the cheese; false when it cannot smell it
    // (or cannot step at all).
    bool ChaseStep();
    void SetMouseState(int32_t mode);
    // Eats the cheese when the mouse stands on it and the game is on.
    bool CheckCheeseEaten();
    // The editor's new grid: rows x columns closed cells.
    void RebuildCells();

    bool IsOpen(int32_t row, int32_t column) const;
    int32_t CellIndex(int32_t row, int32_t column) const;
    float GridWidth() const { return static_cast<float>(m_nCols) * m_fTileWidth; }
    float GridHeight() const { return static_cast<float>(m_nRows) * m_fTileHeight; }
    // The grid's rectangle about m_vPos.
    CGRect GridRect() const { return MazeGridRect(m_nRows, m_nCols, m_fTileWidth, m_fTileHeight); }

    int32_t GetCheeseRow() const { return m_nCheeseRow; }
    int32_t GetCheeseCol() const { return m_nCheeseCol; }
    int32_t GetMouseRow() const { return m_nMouseRow; }
    int32_t GetMouseCol() const { return m_nMouseCol; }
    int32_t GetMouseState() const { return m_nMouseState; }
    int32_t GetDirection() const { return m_nDirection; }
    float GetTimer() const { return m_fTimer; }
    bool IsWon() const { return m_blWon; }
    bool IsGameOver() const { return m_blGameOver; }
    bool IsCheeseCaught() const { return m_blCheeseCaught; }
    const CGVector2& GetStepOffset() const { return m_vStepOffset; }
    // The scene path of the object stays reachable beside the mouse's path.
    using CGMiniGameObject::GetPath;
    const std::vector<int32_t>& GetPath() const { return m_arrPath; }
    const CGSoundHolder& WrongSound() const { return m_sndWrong; }
    const CGSoundHolder& EatenSound() const { return m_sndEaten; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strWrongSndFilename;
    CGString m_strCheeseEatenSndFilename;
    CGExpSimpleGeometryR* m_pCheeseGeometry = nullptr;  // counted
    float m_fTileWidth = 30.0f;
    float m_fTileHeight = 30.0f;
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    int32_t m_nStartCheeseRow = 0;
    int32_t m_nStartCheeseCol = 0;
    CGSpriteAnimation* m_pMouseRunAnim = nullptr;    // counted
    CGSpriteAnimation* m_pMouseStandAnim = nullptr;  // counted
    float m_fMouseSpeed = 1.0f;
    float m_fMouseStandDelay = 2.0f;
    int32_t m_nStartMouseRow = 0;
    int32_t m_nStartMouseCol = 0;
    int32_t m_nFinishRow = 1;
    int32_t m_nFinishCol = 1;
    int32_t m_nNorm = 7;
    CGEventArray* m_pOnLoseEvents = nullptr;  // counted, never null after construction
    bool m_blEditingMode = false;
    std::vector<CCell> m_arrCells;

protected:
    void OnGameAction(int32_t action) override;

private:
    void MoveMouseTo(int32_t row, int32_t col);
    // Steps the mouse to a neighbour cell: its facing, the step time and the move.
    bool StepMouseTo(int32_t cell);
    int32_t DistanceAt(int32_t cell) const;
    void ReleaseHeld();

    int32_t m_nCheeseRow = 0;
    int32_t m_nCheeseCol = 0;
    int32_t m_nMouseState = kMouseStand;
    int32_t m_nDirection = kFaceLeft;
    int32_t m_nMouseRow = 0;
    int32_t m_nMouseCol = 0;
    bool m_blWon = false;
    bool m_blGameOver = false;
    bool m_blCheeseCaught = false;
    CGVector2 m_vStepOffset;
    float m_fTimer = 0.0f;
    std::vector<int32_t> m_arrPath;
    int32_t m_nPathIndex = 0;
    // The search's two frontiers, kept between searches so that a search
    // allocates nothing once they are large enough.
    std::vector<int32_t> m_arrFrontier;
    std::vector<int32_t> m_arrNextFrontier;
    CGSoundHolder m_sndWrong{m_strWrongSndFilename};
    CGSoundHolder m_sndEaten{m_strCheeseEatenSndFilename};
};

} // namespace QX20
