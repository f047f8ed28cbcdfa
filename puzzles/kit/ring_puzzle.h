#pragma once
// The rules of the ring puzzles: a picture cut into rings turned about one
// centre until every ring stands at the same angle. A click turns the ring
// under the pointer one step; a drag turns it by how far the pointer went,
// and a puzzle may make other rings follow the drag (OnRingDragged).
//
// Angles are radians, a positive angle turning clockwise on the screen, and
// stay in [0, 2 pi] by WrapRingAngle after every change.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/mini_game.h"

namespace QX20 {

class CGExpSimpleGeometryR;

// 2 pi as the rules compare and wrap with it.
inline constexpr double kRingTwoPi = 6.2831854820251465;
// Pi as the drag step multiplies with it.
inline constexpr float kRingDragPi = 3.14159274f;
// Shuffle positions per ring at most, whatever click angle a record gives.
inline constexpr int32_t kMaxRingShufflePositions = 1 << 20;

// One step of the wrap: above 2 pi loses 2 pi, below 0 becomes 2 pi minus its magnitude.
float WrapRingAngle(float angle);
// The drag's turn: ((delta x sign x pi) / 360) x (360 / w), 360 / w kept as a float.
float RingDragTurn(float delta, float sign, float widthInverse360);
// A dependant's turn: (360 / w) x (delta x sign x factor x pi / 360).
float RingFollowTurn(float delta, float sign, float factor, float widthInverse360);
// Within epsilon of the reference either way round the circle (both ends included).
bool IsRingAligned(float angle, float reference, float epsilon);
// Shuffle positions for a click angle: trunc(2 pi / angle), 0 for an angle not above 0.
int32_t RingShufflePositions(float clickAngle);

class CGRingPuzzleObject : public CGMiniGameObject {
public:
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic | kFlagUILogicClick | kFlagUILogicDrag;

    // ---- the rings as the puzzle keeps them
    virtual int32_t GetRingCount() const = 0;
    virtual CGExpSimpleGeometryR* RingNormal(int32_t i) const = 0;
    virtual CGExpSimpleGeometryR* RingOver(int32_t i) const = 0;
    // Null for an index out of range.
    virtual float* RingAngle(int32_t i) = 0;
    virtual void SwapRings(int32_t i, int32_t j) = 0;

    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    // m_rcCollizion moved by m_vPos, edges included; the depth is GetRealZ.
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;

    // m_rcGame := the union of every ring's geometry bounds; kept without any.
    virtual void RecalcGameRect();
    // Every ring to a random step of the click angle, one draw per ring in order.
    void ResetGame() override;
    // The rings ordered by their normal geometry's id (ordinal, not stable).
    void SortRingsByName();
    // All rings within epsilon of the reference: hover gone and SkipGame.
    void CheckSolved();
    // The ring under a point (last ring first); -1 for none.
    int32_t RingAt(float x, float y) const;

    int32_t GetHoveredRing() const { return m_nHoveredRing; }
    bool IsPressed() const { return m_blPressed; }
    bool IsDragged() const { return m_blDragged; }
    bool IsSolved() const { return m_blSolved; }
    void SetSolved(bool solved) { m_blSolved = solved; }

    CGRect m_rcCollizion;
    float m_fRingAngleEpsilon = 0.15707964f;
    float m_fClickAngle = 0.31415927f;
    bool m_blFixedZeroAngle = true;

protected:
    CGRingPuzzleObject(const char16_t* name);

    // What follows a drag of a ring by delta x sign (the ring itself has turned).
    virtual void OnRingDragged(int32_t ring, float delta, float sign, float widthInverse360);
    // Hover, press, drag and solved back to their start.
    void ResetPointer();
    void TurnRing(int32_t i, float by);

    int32_t m_nHoveredRing = -1;
    bool m_blPressed = false;
    bool m_blDragged = false;
    bool m_blSolved = false;
    float m_fLastX = 0.0f;
    float m_fLastY = 0.0f;

private:
    void DragStep(float x, float y);
    void SortRange(int32_t lo, int32_t hi);
};

} // namespace QX20
