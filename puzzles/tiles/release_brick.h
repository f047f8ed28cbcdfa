#pragma once
// The brick release puzzle: bricks one cell thick and several long lie along
// the rows and columns of a board; the player drags each along its own axis,
// cell by cell, as far as the other bricks and the edge allow. Solved when
// the main brick (the first of the list) covers the finish cell. The cells
// share the game rectangle evenly. Bricks take their length and picture from
// a palette of brick types.
//
// A brick moves one cell each time its drag offset passes half a cell and
// keeps the rest as its drawn offset; a release, or the pointer leaving the
// board, snaps it to the cell it has reached. A brick longer than its line
// never moves.

#include <cstdint>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGReleaseBrickLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 10006;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;

    // A kind of brick: its length in cells and its picture, drawn as it is
    // (each kind carries a picture for its own orientation).
    class CBrickType : public CEditParams {
    public:
        static constexpr int kClassID = 0;
        // Length word and presence word.
        static constexpr uint32_t kMinRecordBytes = 8;

        CBrickType() = default;
        ~CBrickType() override;
        CBrickType(const CBrickType&) = delete;
        CBrickType& operator=(const CBrickType&) = delete;

        int GetClassID() const override { return kClassID; }
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nLength = 0;
        CGExpSimpleGeometryR* m_pGeom = nullptr;  // counted
    };

    // One brick: its kind, its axis and where its top or left end stands now,
    // at the start and in the solution.
    class CBrick : public CEditParams {
    public:
        static constexpr int kClassID = 0;
        static constexpr uint32_t kRecordBytes = 34;

        CBrick() = default;
        CBrick(const CBrick&) = delete;
        CBrick& operator=(const CBrick&) = delete;

        int GetClassID() const override { return kClassID; }
        bool Serialize(CGRecord& r);
        // The end cell along the brick's axis.
        int32_t& AxisPos() { return m_blVertical ? m_nCellPosY : m_nCellPosX; }

        QX_DECLARE_EDIT_PARAMS();

        bool m_blVisible = true;
        int32_t m_nType = 0;
        bool m_blVertical = false;
        int32_t m_nCellPosX = 0;
        int32_t m_nCellPosY = 0;
        float m_fCellPosDelta = 0.0f;
        int32_t m_nInitCellPosX = 0;
        int32_t m_nInitCellPosY = 0;
        int32_t m_nTrueCellPosX = 0;
        int32_t m_nTrueCellPosY = 0;
    };

    CGReleaseBrickLevelObject();
    ~CGReleaseBrickLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float, float, uint32_t) override { return EndDrag(); }
    bool OnMouseLeave(float, float, uint32_t) override { return EndDrag(); }
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The bricks at their start, not solved; the object's flags stay as they are.
    void InitGame();
    // The reset sound and a new start, unless solved.
    void ResetGame() override;
    void SaveInitData();
    void SaveTrueData();
    void UpdateCellSize();

    // The type's length; -1 for a type the palette lacks.
    int32_t GetBrickLength(int32_t type) const;
    // The first brick that covers the cell; -1 for none. Hidden bricks count.
    int32_t BrickAtCell(int64_t column, int64_t row) const;
    // The brick under a point of the level; -1 for none.
    int32_t BrickAtPoint(float x, float y) const;
    // Moves the dragged brick one cell each time its offset passes half a cell.
    void SettleDragBrick();
    // Settles the dragged brick, snaps it to its cell and lets it go.
    void DropDragBrick();
    bool CheckSolved();

    bool IsSolved() const { return m_blSolved; }
    int32_t GetDragBrick() const { return m_Drag.nIndex; }
    CBrick* PeekBrick(int32_t i) const { return m_arrBicks.GetAt(i); }
    const CGVector3& GetLastMouse() const { return m_Drag.vLastPoint; }

    const CGSoundHolder& MoveSound() const { return m_snd; }
    const CGSoundHolder& ResetSound() const { return m_sndReset; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_dwNumColumns = 6;
    int32_t m_dwNumRows = 6;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    int32_t m_nFinishCellX = 0;
    int32_t m_nFinishCellY = 0;
    bool m_blDrawRect = false;
    bool m_blEditMode = false;
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    CGRefList<CBrickType> m_arrBickPalette;
    CGRefList<CBrick> m_arrBicks;

protected:
    void OnGameAction(int32_t action) override;

private:
    // The dragged brick's axis: length, line size, cell size.
    struct CAxis {
        int32_t nLength;
        int32_t nLine;
        float fCell;
    };
    CAxis AxisOf(const CBrick& b) const;
    // Whether a brick covers the cell at position along the brick's line.
    bool Blocked(const CBrick& b, int64_t along) const;
    bool EndDrag();

    bool m_blSolved = false;
    // The dragged brick (its index) and the last pointer point.
    CGCarriedPiece m_Drag;
    CGSoundHolder m_snd{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
