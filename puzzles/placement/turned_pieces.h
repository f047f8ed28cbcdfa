#pragma once
// The body the two pipe puzzles share: pieces, each a drawable geometry
// placed by its own matrix in the puzzle's frame (the left/top corner of
// m_rcGame moved by m_vPos), that a click turns one step counter-clockwise
// on the screen about the piece's own origin. Solved when every piece is in
// a solved orientation.
//
// The wrong count is kept by steps: a turn that leaves a solved orientation
// raises it, one that enters one lowers it; only a shuffle or a skip sets it
// whole. A puzzle with a wrong count of 0 takes no click.
//
// Each class says what a step is, when a piece is solved, how it is
// shuffled, which of the pieces under the pointer turns and whether the
// object's alpha reaches the pieces.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGTurnedPiecePuzzle : public CGMiniGameObject {
public:
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic;

    ~CGTurnedPiecePuzzle() override;

    // The depth is m_vPos's alone, and so is the hit test's.
    // Turns the piece under the point; true when one turned.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nWrongCount != 0; }
    // A level started from its file starts shuffled.
    void Reset() override { Shuffle(); }
    bool Draw(CQXRenderer* renderer) override;
    // Every piece solved, the sound, the solved signal (also when it was given before).
    void SkipGame() override;

    // Each piece shuffled in order, the wrong count counted from them; the
    // logic flags are left alone.
    virtual void Shuffle();

    // The piece that a click at a point of the level turns; -1 for none.
    int32_t PieceAt(float x, float y) const;
    // The turn a piece is tested and drawn with, before its own matrix:
    // R(angle) with m01 = -sin, m10 = sin, counter-clockwise on the screen.
    static CGMatrix TurnMatrix(float angle);
    // Pieces not in a solved orientation, counted over the list.
    int32_t CountWrong() const;
    int32_t GetWrongCount() const { return m_nWrongCount; }
    // A count as a saved level holds it (tests and tools).
    void SetWrongCount(int32_t count) { m_nWrongCount = count; }
    CGBassSound* PeekSound() const { return m_snd.Peek(); }

    CGString m_strSndFilename;

protected:
    CGTurnedPiecePuzzle(const char16_t* name);

    // The pieces as the body sees them, by index.
    virtual int32_t PieceCount() const = 0;
    // Null for a piece without a picture: never hit nor drawn.
    virtual CGExpSimpleGeometryR* PieceGeometry(int32_t i) const = 0;
    virtual float PieceAngle(int32_t i) const = 0;
    virtual bool IsPieceSolved(int32_t i) const = 0;
    // One step on, wrapping after the last orientation.
    virtual void TurnPiece(int32_t i) = 0;
    virtual void SolvePiece(int32_t i) = 0;
    virtual void ShufflePiece(int32_t i) = 0;
    // Of the pieces under the pointer, the nearest turns (else the first in order).
    virtual bool PicksNearest() const = 0;
    virtual bool AppliesAlpha() const = 0;

    // Back to the body's defaults: the sound and its manager let go, no wrong pieces.
    void ClearBody();
    // A wrong count a record cannot hold (below 0, above the pieces) is
    // counted again, so that clicks can still bring it to 0.
    void CheckStoredWrongCount();

    int32_t m_nWrongCount = 0;
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
