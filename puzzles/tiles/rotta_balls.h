#pragma once
// The hexagonal ball puzzle: n rows of balls laid as a hexagon (n odd, the
// middle row n balls long). A press and release on an inner ball turns the
// six balls around it one place clockwise; the ball pressed keeps its place.
// Solved when every ball shows the colour the stored solution holds for its
// cell. There is no random shuffle: a game starts from the stored start
// arrangement, which an author makes in the authoring mode by clicking
// colours onto the board and storing the board as the start or the
// solution.
//
// The cell table is n x n cells row by row; cells outside the hexagon are
// kept but never drawn, turned or tested. A saved table keeps its stored
// size, so every cell is reached through a checked index.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "level/ref_list.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGameRottaBallsLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 2;
    // No number of its own is known for this class: it answers its type id.
    static constexpr int32_t kClassID = 10003;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    // The smallest hexagon with a ring to turn, and the largest whose n x n
    // table a record may hold (both odd).
    static constexpr int32_t kMinSide = 5;
    static constexpr int32_t kMaxSide = 255;

    // The pictures of one colour, one per draw state.
    class CGBallStates : public CEditParams {
    public:
        CGBallStates() = default;
        ~CGBallStates() override;
        CGBallStates(const CGBallStates&) = delete;
        CGBallStates& operator=(const CGBallStates&) = delete;

        int GetClassID() const override { return 0; }
        // Without a new reference; null for a missing picture or a state outside 0..3.
        CGExpSimpleGeometryR* Picture(int32_t state) const;
        void SetPicture(int32_t state, CGExpSimpleGeometryR* picture);
        // Four presence words, each followed by its picture's geometry record.
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pNorm = nullptr;        // counted
        CGExpSimpleGeometryR* m_pOver = nullptr;        // counted
        CGExpSimpleGeometryR* m_pOverRotate = nullptr;  // counted
        CGExpSimpleGeometryR* m_pPress = nullptr;       // counted
    };

    enum : int32_t { kBallNorm = 0, kBallOver = 1, kBallOverRotate = 2, kBallPress = 3 };

    // One cell but for its colours (which the arrangement copies hold).
    struct CBallCell {
        bool m_blOnBoard = false;
        int32_t m_nDrawState = kBallNorm;
        CGVector2 m_vHomePos;
        CGVector2 m_vDrawPos;
        CGVector2 m_vFromPos;
        // -1 in a cell that never moved.
        float m_fMoveT = -1.0f;
        bool m_blAnimating = false;
    };

    // A cell as the record stores it (21 bytes there).
    struct CStoredCell {
        bool blOnBoard = false;
        int32_t nCurColor = 0;
        int32_t nInitColor = 0;
        int32_t nTrueColor = 0;
        CGVector2 vHomePos;
    };

    CGGameRottaBallsLevelObject();
    ~CGGameRottaBallsLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // m_rcGame moved by m_vPos, edges included; the depth is m_vPos.z.
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The start arrangement back on the board (the board kept as the start
    // in random-init mode), the solved state left; the table rebuilt with
    // fresh cells when it does not hold n x n.
    void ResetGame() override;
    // Home places of every cell and which belong to the hexagon.
    void LayoutBalls();
    // The shown colours of the hexagon's cells as the start or the solution.
    bool SaveInitMatrix();
    bool SaveTrueMatrix();
    // "Shuffle": the board as the start, when there is one.
    void StoreShuffle();
    bool CheckSolved();
    // The editor's buttons and setters, which answer nothing.
    void PressSaveInit() { SaveInitMatrix(); }
    void PressSaveTrue() { SaveTrueMatrix(); }
    // Leaving or entering the authoring mode forgets the solved state (the
    // flag bits stay as they are).
    void ForgetSolved() { m_blSolved = false; }

    // Whether all six places around (row, column) are cells of the hexagon;
    // marks them kBallOver when they are.
    bool CanRotateAround(int32_t row, int32_t column, bool mark = true);
    // The six around one place clockwise; false, nothing turned, when they
    // are not all on the hexagon.
    bool RotateAround(int32_t row, int32_t column);
    // The cells of the ring around (row, column) in turning order (left,
    // upper left, upper right, right, lower right, lower left); -1 for a
    // place off the table.
    void RingCells(int32_t row, int32_t column, int32_t out[6]) const;
    // The cell under a point of the level (the last in row order that is
    // hit), among the hexagon's cells or among all; -1 for none.
    int32_t CellAt(float x, float y, bool onBoardOnly) const;
    // The board origin in the level: the centre of m_rcGame moved by m_vPos.
    CGVector2 Origin() const;

    // n when a table of n x n may be held, else 0 (no cell is found).
    int32_t Side() const;
    int32_t CellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    const CBallCell* Cell(int32_t cell) const;
    bool IsOnBoard(int32_t cell) const;
    int32_t OnBoardCount() const;
    // The colours shown now, row by row.
    const std::vector<int32_t>& Colors() const { return m_Colors.arrNow; }
    int32_t DrawState(int32_t cell) const;
    bool IsSolved() const { return m_blSolved; }
    int32_t GetPressedRow() const { return m_nPressedRow; }
    int32_t GetPressedCol() const { return m_nPressedCol; }
    // A table as a record holds it.
    void SetCells(const std::vector<CStoredCell>& cells);
    std::vector<CStoredCell> StoredCells() const;

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strSndRotateFilename;
    int32_t m_nCenterRowBallsCount = 5;
    float m_fBallRadius = 32.0f;
    float m_fBallsMargin = 8.0f;
    float m_fRotationSpeed = 1.75f;
    bool m_blRandomInitMode = false;
    int32_t m_nShuffleTimes = 25;
    CGExpSimpleGeometryR* m_pHoleGeometry = nullptr;  // counted
    CGRefList<CGBallStates> m_arrBallPalette;
    bool m_blEditMode = false;

protected:
    void OnGameAction(int32_t action) override;

private:
    // The press of a button at a point (also a move with the button held).
    void Press(float x, float y);
    void SetAllDrawStates(int32_t state);
    CBallCell* CellPtr(int32_t cell);
    CBallCell* CellPtr(int32_t row, int32_t column);
    bool SerializeCells(CGRecord& r);

    std::vector<CBallCell> m_arrCells;
    // The colours shown, started from and solved, one per cell.
    CGArrangement<int32_t> m_Colors;
    bool m_blSolved = false;
    int32_t m_nPressedRow = -1;
    int32_t m_nPressedCol = -1;
    CGSoundHolder m_snd{m_strSndRotateFilename};
};

} // namespace QX20
