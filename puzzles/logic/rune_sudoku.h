#pragma once
// The rune sudoku: nine by nine cells whose symbols are nine rune pictures,
// a runes palette and a markers (pencil-mark) palette of three by three slots
// each. Some cells are given. A click on a free cell selects it (on the
// selected cell, deselects it); with a cell selected, a runes slot puts its
// rune in the cell (the same rune again empties it) and a markers slot adds
// or takes away its mark while the cell holds no rune. The check command
// finds the board right when every cell holds a rune and every row, column
// and box holds nine different ones: it then sends "OnCheck TRUE" and reports
// solved, else it sends "OnCheck FALSE". Skip shows the stored solution.
//
// The board and both palettes are grids of cells of one size, each centred on
// its own rectangle; everything is relative to m_vPos.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEventArray;
class CGExpSimpleGeometryR;

class CGGameSudokuLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kSide = 9;
    static constexpr int32_t kCells = 81;
    static constexpr int32_t kPaletteSide = 3;
    enum : int32_t { kAreaNone = -1, kAreaBoard = 0, kAreaRunes = 1, kAreaMarkers = 2 };
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags =
        kFlagWantUI | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kFlagEnable | kFlagVisible | kSolvedStateBits;
    static constexpr uint32_t kClearedFlags = kFlags | kFlagWantTU;
    static constexpr uint32_t kClearedAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagAlphaFadeOut |
                                                       kFlagAlphaFadeIn | kFlagEnable | kFlagVisible;

    // One board cell: given or not, the rune shown, the solution's rune and
    // the pencil marks shown while there is no rune.
    class CCell {
    public:
        static constexpr int32_t kVersion = 1;
        // Version, the flag, two runes and an empty mark count.
        static constexpr uint32_t kMinRecordBytes = 17;
        bool Serialize(CGRecord& r);
        // Adds the mark, or takes it away when the cell has it.
        void ToggleMark(int32_t mark);
        bool HasMark(int32_t mark) const;

        bool m_blStatic = false;
        int32_t m_nRune = -1;
        int32_t m_nTrueRune = -1;
        std::vector<int32_t> m_arrMarks;
    };

    CGGameSudokuLevelObject();
    ~CGGameSudokuLevelObject() override;

    // The flags as cleared, the pictures, the event lists, the sound and the
    // manager let go; the cells stay.
    void Clear() override;
    // Command 13 skips; a command string runs skip, reset and check, each
    // when its words match, in that order (a string without text runs all three).
    void OnEvent(CGEvent* event) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    // Every cell shows its solution without marks; the solved signal. Also when solved.
    void SkipGame() override;

    // The solved bits taken back; every cell holding a rune becomes given.
    void ResetGame() override;
    // The verdict on the board, sent through the frame's rules; a right
    // board is reported solved. True when the board is right.
    bool CheckCorrect();
    void PressCheck() { CheckCorrect(); }
    // Whether every cell holds a rune and every line holds nine different ones.
    bool IsBoardRight() const;

    // The area under a point of the parent's space and the slot in it; the
    // board first, then the runes, then the markers. kAreaNone off all three.
    int32_t AreaFromPoint(float x, float y, int32_t& row, int32_t& column) const;
    // A slot's centre relative to m_vPos.
    CGVector2 SlotCentre(int32_t area, int32_t row, int32_t column) const;

    CCell& Cell(int32_t row, int32_t column) { return m_arrCells[row * kSide + column]; }
    const CCell& Cell(int32_t row, int32_t column) const { return m_arrCells[row * kSide + column]; }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetSelRow() const { return m_nSelRow; }
    int32_t GetSelCol() const { return m_nSelCol; }
    int32_t GetOverArea() const { return m_nOverArea; }
    int32_t GetOverRow() const { return m_nOverRow; }
    int32_t GetOverCol() const { return m_nOverCol; }

    QX_DECLARE_EDIT_PARAMS();

    bool m_blSolved = false;
    bool m_blDrawRects = false;
    CGString m_strSndFilename;
    CGEventArray* m_pOnCheckEventsOK = nullptr;    // counted
    CGEventArray* m_pOnCheckEventsFAIL = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomCellStatic = nullptr;    // counted
    CGExpSimpleGeometryR* m_pGeomCellOver = nullptr;      // counted
    CGExpSimpleGeometryR* m_pGeomCellSelected = nullptr;  // counted
    CGRefList<CGExpSimpleGeometryR> m_arrRunes;
    CGRefList<CGExpSimpleGeometryR> m_arrMarkers;
    CGVector2 m_vCellSize{60.0f, 60.0f};
    CGRect m_rcMainRect;
    CGRect m_rcRunesRect;
    CGRect m_rcMarkersRect;

private:
    CGBoardGrid AreaGrid(int32_t area) const;
    void ClearHover() { m_nOverArea = m_nOverRow = m_nOverCol = -1; }
    void ClearSelection() { m_nSelRow = m_nSelCol = -1; }
    bool HasSelection() const { return m_nSelRow >= 0 && m_nSelCol >= 0; }
    void Send(CGEventArray* events);

    CCell m_arrCells[kCells];
    int32_t m_nSelRow = -1;
    int32_t m_nSelCol = -1;
    int32_t m_nOverRow = -1;
    int32_t m_nOverCol = -1;
    int32_t m_nOverArea = -1;
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
