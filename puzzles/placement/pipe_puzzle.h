#pragma once
// The pipe puzzle: pieces with m_nSectorsCount orientations spread evenly
// over a full turn; a click turns the nearest piece under the pointer one
// sector on. A piece is solved in sector 0. The shuffle puts every piece
// off sector 0.
//
// Each piece keeps the angle of one step from the shuffle that last set it,
// so a sector count changed without a new shuffle turns the old steps while
// clicks already wrap at the new count. Sector counts below 2 are refused by
// the editor and by the reader: the shuffle divides by count - 1.
//
// The pieces come from the record only (and from AddSegment for tools); a
// piece stored without a drawable geometry is dropped when read.

#include <cstdint>
#include <vector>

#include "core/ref_counter.h"
#include "puzzles/placement/turned_pieces.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGamePipeLevelObject : public CGTurnedPiecePuzzle {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kClassID = 1036;
    // A full turn as the float the pieces were authored with.
    static constexpr float kFullTurn = 6.2831855f;
    static constexpr int32_t kMinSectors = 2;

    // One piece: not counted; the puzzle owns it.
    struct CPipeSegment {
        CRefPtr<CGExpSimpleGeometryR> pGeometry;
        float fAngleStep = 0.0f;
        uint32_t nSector = 0;
    };

    CGGamePipeLevelObject();
    ~CGGamePipeLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool Serialize(CGRecord& r) override;
    void Shuffle() override;

    // The step a shuffle gives each piece now: a full turn over the count.
    float SectorStep() const;
    // Appends a piece in sector 0 with the present step; false for no geometry.
    bool AddSegment(CGExpSimpleGeometryR* geometry);
    int32_t GetSegmentCount() const { return static_cast<int32_t>(m_arrSegments.size()); }
    // Null out of range.
    const CPipeSegment* GetSegment(int32_t i) const;
    // A piece's sector as a saved level holds it (tests and tools).
    bool SetSector(int32_t i, uint32_t sector);
    bool IsSegmentSolved(int32_t i) const { return i >= 0 && i < GetSegmentCount() && IsPieceSolved(i); }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nSectorsCount = 4;

protected:
    int32_t PieceCount() const override { return GetSegmentCount(); }
    CGExpSimpleGeometryR* PieceGeometry(int32_t i) const override;
    float PieceAngle(int32_t i) const override;
    bool IsPieceSolved(int32_t i) const override;
    void TurnPiece(int32_t i) override;
    void SolvePiece(int32_t i) override;
    void ShufflePiece(int32_t i) override;
    bool PicksNearest() const override { return true; }
    bool AppliesAlpha() const override { return true; }

private:
    std::vector<CPipeSegment> m_arrSegments;
};

} // namespace QX20
