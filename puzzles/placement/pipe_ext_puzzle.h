#pragma once
// The extended pipe puzzle: pieces edited as the element array m_arrPuzzle,
// each turned a quarter turn per click; the first piece under the pointer in
// array order turns, whatever its depth. A piece is solved at rotation 0, and
// a symmetric one (it looks the same after a half turn) at any even rotation.
//
// The shuffle may leave pieces solved, even all of them: the puzzle then
// takes no click until "Init Game" or the skip. A piece without a geometry
// keeps its place (in the array and the record) and is never hit nor drawn;
// editor edits of the array leave the wrong count for the next shuffle or skip.

#include <cstdint>

#include "core/edit_params.h"
#include "level/ref_list.h"
#include "puzzles/placement/turned_pieces.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGamePipeExtLevelObject : public CGTurnedPiecePuzzle {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kClassID = 1037;

    // One piece.
    class CGPipeElement : public CEditParams {
    public:
        static constexpr int kClassID = 0;

        CGPipeElement() = default;
        ~CGPipeElement() override;
        CGPipeElement(const CGPipeElement&) = delete;
        CGPipeElement& operator=(const CGPipeElement&) = delete;

        int GetClassID() const override { return kClassID; }
        bool IsSolved() const { return m_nRotation == 0 || (m_blSymmetry && m_nRotation % 2 == 0); }

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
        bool m_blSymmetry = false;
        // Quarter turns applied, 0..3 once played (a record may hold any).
        int32_t m_nRotation = 0;
    };

    CGGamePipeExtLevelObject();
    ~CGGamePipeExtLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    int32_t GetPieceCount() const { return m_arrPuzzle.GetCount(); }
    // Null out of range.
    CGPipeElement* GetPiece(int32_t i) const { return m_arrPuzzle.GetAt(i); }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGPipeElement> m_arrPuzzle;

protected:
    int32_t PieceCount() const override { return m_arrPuzzle.GetCount(); }
    CGExpSimpleGeometryR* PieceGeometry(int32_t i) const override { return m_arrPuzzle.GetAt(i)->m_pGeometry; }
    float PieceAngle(int32_t i) const override;
    bool IsPieceSolved(int32_t i) const override { return m_arrPuzzle.GetAt(i)->IsSolved(); }
    void TurnPiece(int32_t i) override;
    void SolvePiece(int32_t i) override { m_arrPuzzle.GetAt(i)->m_nRotation = 0; }
    void ShufflePiece(int32_t i) override;
    bool PicksNearest() const override { return false; }
    // The pieces are drawn as they are, whatever the object's fade.
    bool AppliesAlpha() const override { return false; }
};

} // namespace QX20
