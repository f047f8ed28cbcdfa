#pragma once
// What the pointer-driven puzzles share: a geometry placed for one hit test,
// bound or draw; the piece under a point; the piece carried by the pointer,
// the marks that show it carried, and a drag told from a click; bursts
// cloned from an emitter template; a cursor picture with its hot point; a
// rate limit on repeated actions; quarter turns of a piece; and the first
// slot near a point.

#include <cmath>
#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGPSInstanceArray;
class CParticleSystem;
class CQXRenderer;

// Replaces a geometry's world matrix for the scope's life and puts the saved
// one back at its end, whatever the scope did. Nothing without a geometry.
class CGScopedGeometryTransform {
public:
    CGScopedGeometryTransform(CGExpSimpleGeometryR* geometry, const CGMatrix& m);
    ~CGScopedGeometryTransform();
    CGScopedGeometryTransform(const CGScopedGeometryTransform&) = delete;
    CGScopedGeometryTransform& operator=(const CGScopedGeometryTransform&) = delete;

private:
    CGExpSimpleGeometryR* m_pGeometry;
    CGMatrix m_mtrxSaved;
};

// The depth a search for the nearest piece starts from.
inline constexpr float kNoPieceDepth = 1e38f;

// The index of the piece under a point with the smallest depth among count
// pieces; hit(i, &depth) answers whether piece i is hit and its depth. An
// earlier piece wins a tie. -1 when none is hit.
template <class Hit>
int32_t NearestPieceAt(int32_t count, Hit hit)
{
    int32_t best = -1;
    float bestDepth = kNoPieceDepth;
    for (int32_t i = 0; i < count; ++i) {
        float depth = kNoPieceDepth;
        if (hit(i, &depth) && depth < bestDepth) {
            best = i;
            bestDepth = depth;
        }
    }
    return best;
}

// The first piece in order that hit(i, &depth) says is hit; -1 when none.
template <class Hit>
int32_t FirstPieceAt(int32_t count, Hit hit)
{
    for (int32_t i = 0; i < count; ++i) {
        float depth = kNoPieceDepth;
        if (hit(i, &depth))
            return i;
    }
    return -1;
}

// The piece a pointer carries: which one, and where it was taken relative to
// the piece's own position, so that it does not jump to the pointer.
struct CGCarriedPiece {
    int32_t nIndex = -1;
    CGVector2 vGrabOffset;

    bool IsCarrying() const { return nIndex >= 0; }
    void Take(int32_t index, const CGVector2& pointer, const CGVector2& piecePos)
    {
        nIndex = index;
        vGrabOffset = {piecePos.x - pointer.x, piecePos.y - pointer.y};
    }
    // Where the carried piece stands for a pointer position.
    CGVector2 PlaceFor(const CGVector2& pointer) const { return {pointer.x + vGrabOffset.x, pointer.y + vGrabOffset.y}; }
    // The index let go, -1 when nothing was carried.
    int32_t Drop()
    {
        const int32_t was = nIndex;
        nIndex = -1;
        vGrabOffset = {};
        return was;
    }

    // Puzzles that move a piece by the pointer's steps rather than by where
    // it was taken keep the last point seen (z always 0); it outlives a drop.
    CGVector3 vLastPoint;
    void See(float x, float y) { vLastPoint = {x, y, 0.0f}; }
    // The step from the last point to this one, which becomes the last.
    CGVector3 Follow(float x, float y)
    {
        const CGVector3 step = CGVector3{x, y, 0.0f} - vLastPoint;
        See(x, y);
        return step;
    }
};

// Tells a drag from a click where a click picks a piece up and the next
// puts it down: the press that took the piece is remembered, and its
// release, once the pointer has gone further than kDistance from the press
// point, ends a drag, which puts the piece down where a second click would.
// A release in place (a click) leaves the piece carried.
struct CGPressDrag {
    // In level points: more than a hand's slip on a click.
    static constexpr float kDistance = 6.0f;

    bool blPressed = false;
    bool blMoved = false;
    CGVector2 vPress;

    // The press that took a piece.
    void Press(float x, float y)
    {
        blPressed = true;
        blMoved = false;
        vPress = {x, y};
    }
    void Move(float x, float y)
    {
        const float dx = x - vPress.x, dy = y - vPress.y;
        if (blPressed && dx * dx + dy * dy > kDistance * kDistance)
            blMoved = true;
    }
    // Whether this release ends a drag; every release ends the press.
    bool Release(float x, float y)
    {
        Move(x, y);
        const bool drag = blPressed && blMoved;
        Cancel();
        return drag;
    }
    void Cancel()
    {
        blPressed = false;
        blMoved = false;
    }
};

// A carried piece is drawn over these marks, so that a player tells it from
// the lying ones: a shadow of its shape dropped down and right, seen on a
// light ground, and a light frame round its bounds with a dark edge, seen on
// a dark one. The shape stands at `at` in the current transform; its colour,
// alpha and material are left as they were.
inline constexpr float kCarryShadowDrop = 7.0f;
inline constexpr float kCarryShadowAlpha = 0.45f;
inline constexpr float kCarryFrameWidth = 3.0f;
inline constexpr uint32_t kCarryFrameArgb = 0xFFFFF0B4u;
inline constexpr uint32_t kCarryFrameEdgeArgb = 0xFF282018u;
void DrawCarriedMarks(CQXRenderer* renderer, CGExpSimpleGeometryR* shape, const CGVector3& at, float alpha);

// The skip of a puzzle whose pieces are carried home: each piece of the list
// (one with m_vOffset from home and m_blPlaced) lies home, placed.
template <class List>
void PlaceEveryPieceHome(List& pieces)
{
    for (int32_t i = 0; i < pieces.GetCount(); ++i) {
        auto* e = pieces.GetAt(i);
        e->m_vOffset = {};
        e->m_blPlaced = true;
    }
}

// A quarter turn as the float the pieces were authored with.
inline constexpr float kQuarterTurn = 1.5707964f;
// The rotation about z by turns quarter turns (row vectors: x goes towards
// +y, so on the screen, whose y grows downwards, a turn is clockwise).
CGMatrix QuarterTurnMatrix(int32_t turns);

// The first of count slots, in order, whose point lies within epsilon of the
// given one on x and on y (both strict) and that usable(i) allows; pos(i)
// answers slot i's point. -1 when none.
template <class Pos, class Usable>
int32_t FirstSlotNear(int32_t count, const CGVector2& point, float epsilon, Pos pos, Usable usable)
{
    for (int32_t i = 0; i < count; ++i) {
        const CGVector2 p = pos(i);
        if (std::fabs(point.x - p.x) < epsilon && std::fabs(point.y - p.y) < epsilon && usable(i))
            return i;
    }
    return -1;
}

// A clone of the template placed in the list at a point: its particle count
// scaled (at least 1 when the template has any), tinted when a colour is
// given. False, nothing added, without a template or when it cannot be cloned.
bool AddBurst(CGPSInstanceArray& list, const CParticleSystem* templateSystem, const CGVector3& pos,
              float countScale = 1.0f, const CGColor* tint = nullptr);

// A picture drawn in place of the cursor: the texture's picture of a size,
// its hot point on the pointer.
struct CGCursorPicture {
    CGString strName;
    CGTextureHolder texture{strName};
    CGVector2 vSize{32.0f, 32.0f};
    CGVector2 vHotPoint;

    // Where the picture is drawn for a pointer position, at depth z.
    CGRect RectFor(float x, float y, float z = 0.0f) const;
    // The picture at the pointer in a colour; false without a texture.
    bool Draw(CQXRenderer* renderer, float x, float y, uint32_t argb) const;
    // The image's own size in whole halves, so its middle falls on a texel;
    // the size is kept while there is no texture.
    void SizeFromTexture();
};

// At most one action per interval: Allow answers true and starts the wait
// when the wait is over; Update counts the wait down.
struct CGRateLimit {
    float fInterval = 0.0f;
    float fWait = 0.0f;

    bool Allow()
    {
        if (fWait > 0.0f)
            return false;
        fWait = fInterval;
        return true;
    }
    void Update(float dt)
    {
        if (fWait > 0.0f)
            fWait -= dt;
    }
};

} // namespace QX20
