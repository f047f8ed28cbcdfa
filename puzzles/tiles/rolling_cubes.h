#pragma once
// The rolling cubes puzzle: eight cubes and a gap on a 3 x 3 board. A click
// on a cube beside the gap rolls it in: it moves one cell and turns a quarter
// turn the way it travels, so another face comes up. Every game starts with
// every cube showing face 5 and the gap in the centre; solved when the gap is
// back in the centre and every cube shows face 4.
//
// The cells share the game rectangle less its margins. They are drawn centred
// in it, half of each margin on either side, while the cell under a point is
// counted from the rectangle's left and top edges.

#include <cstdint>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEnvGeometry;
class CParticleSystem;

// The face that comes up: kRollFace[direction][face], the direction the cube
// travels (0 up, 1 down, 2 right, 3 left).
inline constexpr int32_t kRollFace[4][6] = {
    {4, 5, 2, 3, 1, 0},
    {5, 4, 2, 3, 0, 1},
    {0, 1, 4, 5, 3, 2},
    {0, 1, 5, 4, 2, 3},
};

class CGGameRollingCubesLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10007;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    static constexpr int32_t kSide = 3;
    static constexpr int32_t kGap = 6;
    static constexpr int32_t kStartFace = 5;
    static constexpr int32_t kSolvedFace = 4;
    enum : int32_t { kRollUp = 0, kRollDown = 1, kRollRight = 2, kRollLeft = 3 };

    CGGameRollingCubesLevelObject();
    ~CGGameRollingCubesLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseMove(float, float, uint32_t) override { return true; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The start: the gap in the centre, every cube on face 5. The solved
    // state stays as it is.
    void InitGame();
    // The reset sound and a new start, unless solved.
    void ResetGame() override;
    void UpdateCellSize();

    // The cell (row x 3 + column) under a point of the level; -1 for none.
    int32_t CellAt(float x, float y) const;
    // The face at (column, row), kGap for the gap; -1 off the board.
    int32_t FaceAt(int32_t column, int32_t row) const;
    // A board as a saved level holds it (faces row by row).
    void SetBoard(const int32_t (&faces)[9], int32_t gapColumn, int32_t gapRow);
    int32_t GetGapColumn() const { return m_nGapCol; }
    int32_t GetGapRow() const { return m_nGapRow; }
    bool IsSolved() const { return m_blSolved; }

    const CGSoundHolder& MoveSound() const { return m_snd; }
    const CGSoundHolder& ResetSound() const { return m_sndReset; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_dwNumColumns = kSide;
    int32_t m_dwNumRows = kSide;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    float m_fSpeed = 0.0f;
    bool m_blDrawRect = false;
    bool m_blEditMode = false;
    CParticleSystem* m_pPSEffect = nullptr;        // counted
    CParticleSystem* m_pPSSelectEffect = nullptr;  // counted
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    CGRefList<CGEnvGeometry> m_arrGeometry;

private:
    bool CheckSolved();
    void LayBoard(int32_t face);

    int32_t m_arrFaces[9] = {};
    int32_t m_nGapCol = 1;
    int32_t m_nGapRow = 1;
    bool m_blSolved = false;
    CGSoundHolder m_snd{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
