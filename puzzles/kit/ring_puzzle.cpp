/*
 * Rings turn under the pointer until their angles line up. A hover picks the topmost ring hit, a
 * press starts a drag, each move turns that ring by pointer travel scaled to its width, and a
 * release without movement turns it one click step. Every release or leave checks whether all
 * angles lie within an epsilon of one reference, then skips the game and locks input. Reset
 * scatters rings to random multiples of the click angle. Rings can be reordered by id with an
 * in-place quicksort.
 */
#include "puzzles/kit/ring_puzzle.h"

#include <cmath>
#include <cstring>

#include "core/crt.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

float WrapRingAngle(float angle)
{
    // Removes at most one period. An angle 0.5 over kRingTwoPi becomes 0.5, and -0.5 becomes
    // kRingTwoPi - 0.5. An input must lie within one turn of the range.
    double a = angle;
    if (a > kRingTwoPi)
        a -= kRingTwoPi;
    else if (a < 0.0)
        a = kRingTwoPi - std::fabs(a);
    return static_cast<float>(a);
}

float RingDragTurn(float delta, float sign, float widthInverse360)
{
    // With widthInverse360 = 360 / width, the 360s cancel: a drag across the full ring width turns
    // it by kRingDragPi.
    const float turn = (delta * sign * kRingDragPi) / 360.0f;
    return turn * widthInverse360;
}

float RingFollowTurn(float delta, float sign, float factor, float widthInverse360)
{
    return widthInverse360 * (delta * sign * factor * kRingDragPi / 360.0f);
}

bool IsRingAligned(float angle, float reference, float epsilon)
{
    const float d = std::fabs(angle - reference);
    // The second test treats angles just below a full turn as equal to one near zero. With
    // reference 0, epsilon 0.05 and angle kRingTwoPi - 0.01, d is within 0.05 of a full turn, so
    // the ring is aligned.
    return d <= epsilon || static_cast<double>(d) >= kRingTwoPi - static_cast<double>(epsilon);
}

int32_t RingShufflePositions(float clickAngle)
{
    // Not above 0 (or not a number): 2 pi / angle has no count to take.
    if (!(clickAngle > 0.0f))
        return 0;
    // The count of whole click steps in a turn, capped. A click angle of a quarter of kRingTwoPi
    // gives 4 positions.
    const double n = std::trunc(kRingTwoPi / static_cast<double>(clickAngle));
    return n >= kMaxRingShufflePositions ? kMaxRingShufflePositions : static_cast<int32_t>(n);
}

CGRingPuzzleObject::CGRingPuzzleObject(const char16_t* name) : CGMiniGameObject(name, {})
{
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcCollizion.Set(-32.0f, -32.0f, 32.0f, 32.0f, 0.0f);
    // The walk reads the ring count at each device event, so rings added or removed later still
    // get their events.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < GetRingCount(); ++i) {
            visit(RingNormal(i));
            visit(RingOver(i));
        }
    });
}

void CGRingPuzzleObject::ResetPointer()
{
    m_nHoveredRing = -1;
    m_blPressed = m_blDragged = m_blSolved = false;
}

void CGRingPuzzleObject::TurnRing(int32_t i, float by)
{
    // A ring index with no angle slot is left as it is.
    if (float* a = RingAngle(i))
        *a = WrapRingAngle(*a + by);
}

int32_t CGRingPuzzleObject::RingAt(float x, float y) const
{
    // Searched from the last ring down, matching Draw, which paints later rings on top, so the
    // visible ring wins.
    for (int32_t i = GetRingCount() - 1; i >= 0; --i) {
        const CGExpSimpleGeometryR* g = RingNormal(i);
        float* angle = const_cast<CGRingPuzzleObject*>(this)->RingAngle(i);
        if (!g || !angle)
            continue;
        CGMatrix rotation, translation;
        rotation.SetRotationZ(*angle);
        translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
        float z = 1e38f;
        // Row-vector order: the ring is rotated about its own origin, then moved to the puzzle's
        // position.
        if (g->HitTestTransformed(x, y, &z, rotation * translation))
            return i;
    }
    return -1;
}

void CGRingPuzzleObject::DragStep(float x, float y)
{
    const float dx = x - m_fLastX;
    const float dy = y - m_fLastY;
    CGRect game = m_rcGame;
    game.Offset(m_vPos);
    const CGVector2 c = RectCenter(game);
    float delta = 0.0f;
    float sign = 1.0f;
    // The larger axis of motion drives the turn. The sign flips when the pointer is below the
    // centre for horizontal moves, or left of it for vertical ones, so a circular drag turns one
    // way throughout.
    if (std::fabs(dx) >= std::fabs(dy)) {
        delta = dx;
        sign = c.y < y ? -1.0f : 1.0f;
    } else {
        delta = dy;
        sign = c.x > x ? -1.0f : 1.0f;
    }
    // A ring without a picture to measure, or one of no width, has no turn
    // per unit of pointer travel: it stays where it is.
    const CGExpSimpleGeometryR* g = RingNormal(m_nHoveredRing);
    if (!g)
        return;
    CGMatrix translation;
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    CGRect bounds;
    if (!g->GetBoundsTransformed(&bounds, translation))
        return;
    const float w = bounds.Width();
    if (!(w != 0.0f) || !std::isfinite(w))
        return;
    // The scale that makes RingDragTurn independent of ring size; the bounds are taken
    // untransformed by angle.
    const float inverse = 360.0f / w;
    TurnRing(m_nHoveredRing, RingDragTurn(delta, sign, inverse));
    // Gives derived puzzles the same turn inputs, for example to move other rings along.
    OnRingDragged(m_nHoveredRing, delta, sign, inverse);
}

void CGRingPuzzleObject::OnRingDragged(int32_t, float, float, float) {}

bool CGRingPuzzleObject::OnMouseMove(float x, float y, uint32_t)
{
    if (m_blSolved)
        return false;
    if (!m_blPressed) {
        m_nHoveredRing = RingAt(x, y);
        return false;
    }
    // Any move while pressed counts as a drag, which stops the release from also doing a click
    // step.
    m_blDragged = true;
    if (m_nHoveredRing >= 0 && m_nHoveredRing < GetRingCount()) {
        DragStep(x, y);
        // The last point updates only after the step, so the next step measures from here.
        m_fLastX = x;
        m_fLastY = y;
    }
    return true;
}

bool CGRingPuzzleObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_blSolved)
        return false;
    m_fLastX = x;
    m_fLastY = y;
    // A press counts only on a ring already hovered, which is why a hover must come from a move
    // first.
    if (m_nHoveredRing >= 0 && m_nHoveredRing < GetRingCount())
        m_blPressed = true;
    return m_blPressed;
}

bool CGRingPuzzleObject::OnMouseLBtnUp(float x, float y, uint32_t flags)
{
    if (m_blSolved)
        return false;
    m_blPressed = false;
    // A release where the press was, with no move between, is a click.
    if (!m_blDragged && x == m_fLastX && y == m_fLastY && m_nHoveredRing >= 0 && m_nHoveredRing < GetRingCount())
        TurnRing(m_nHoveredRing, m_fClickAngle);
    m_blDragged = false;
    // With the press cleared, this re-reads the hovered ring at the release point.
    OnMouseMove(x, y, flags);
    CheckSolved();
    return true;
}

bool CGRingPuzzleObject::OnMouseLeave(float, float, uint32_t)
{
    if (m_blSolved)
        return false;
    m_nHoveredRing = -1;
    m_blPressed = m_blDragged = false;
    CheckSolved();
    return true;
}

void CGRingPuzzleObject::CheckSolved()
{
    const int32_t n = GetRingCount();
    float reference = 0.0f;
    // The reference is 0 when m_blFixedZeroAngle is set, otherwise the first ring's angle. With no
    // rings the loop passes, and the puzzle counts as solved.
    if (!m_blFixedZeroAngle && n > 0)
        if (const float* first = RingAngle(0))
            reference = *first;
    for (int32_t i = 0; i < n; ++i) {
        const float* a = RingAngle(i);
        if (a && !IsRingAligned(*a, reference, m_fRingAngleEpsilon))
            return;
    }
    m_nHoveredRing = -1;
    // SkipGame runs before m_blSolved is set, then every pointer handler returns false from here
    // on.
    SkipGame();
    m_blSolved = true;
}

void CGRingPuzzleObject::ResetGame()
{
    const int32_t n = RingShufflePositions(m_fClickAngle);
    if (n > 0) {
        for (int32_t i = 0; i < GetRingCount(); ++i) {
            // Random() scaled by n / 32768 and truncated. With n = 4 and a value of 20000, 20000 /
            // 32768 × 4 = 2.44 gives step 2.
            const auto step = static_cast<int32_t>(std::trunc(static_cast<double>(Random()) / 32768.0 * n));
            if (float* a = RingAngle(i))
                *a = static_cast<float>(step) * m_fClickAngle;
        }
    }
    m_blSolved = false;
    // The click angle is 0 or not a number, so n = 0: the angles are kept but the puzzle is still
    // unlocked.
    RecalcGameRect();
}

void CGRingPuzzleObject::RecalcGameRect()
{
    bool any = false;
    CGRect all;
    for (int32_t i = 0; i < GetRingCount(); ++i) {
        for (const CGExpSimpleGeometryR* g : {RingNormal(i), RingOver(i)}) {
            CGRect b;
            // Bounds are local, not rotated, and both pictures of each ring widen the union.
            if (!g || !g->GetBounds(&b))
                continue;
            if (!any) {
                all = b;
                any = true;
                continue;
            }
            all.left = std::fmin(all.left, b.left);
            all.top = std::fmin(all.top, b.top);
            all.right = std::fmax(all.right, b.right);
            all.bottom = std::fmax(all.bottom, b.bottom);
        }
    }
    // With no measurable picture, the old game rect stays.
    if (any)
        m_rcGame = all;
}

namespace {

// Ordinal by UTF-16 units; a ring without an id is equal to any other.
int CompareRingIds(const CGExpSimpleGeometryR* a, const CGExpSimpleGeometryR* b)
{
    const char16_t* x = a ? a->GetID() : nullptr;
    const char16_t* y = b ? b->GetID() : nullptr;
    // Returning 0 makes a ring without an id never sort before the pivot, so such rings gather on
    // the pivot's right.
    if (!x || !y || !*x || !*y)
        return 0;
    for (; *x && *x == *y; ++x, ++y) {
    }
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

} // namespace

void CGRingPuzzleObject::SortRange(int32_t lo, int32_t hi)
{
    // A plain quicksort over indexes: each partition stays inside [lo, hi],
    // whatever the comparison answers for rings without ids.
    while (lo < hi) {
        // A Lomuto partition with ring hi as pivot; store ends at the pivot's final index.
        int32_t store = lo;
        for (int32_t i = lo; i < hi; ++i) {
            if (CompareRingIds(RingNormal(i), RingNormal(hi)) < 0) {
                if (i != store)
                    SwapRings(i, store);
                ++store;
            }
        }
        if (store != hi)
            SwapRings(store, hi);
        // The smaller side first keeps the depth of calls low.
        if (store - lo < hi - store) {
            SortRange(lo, store - 1);
            lo = store + 1;
        } else {
            SortRange(store + 1, hi);
            hi = store - 1;
        }
    }
}

void CGRingPuzzleObject::SortRingsByName()
{
    // An empty list gives hi = -1, and the loop does not run. The hover index is cleared because
    // indexes now name other rings.
    SortRange(0, GetRingCount() - 1);
    m_nHoveredRing = -1;
}

bool CGRingPuzzleObject::HitTest(float x, float y, float* outZ)
{
    // Hits use the fixed collision rect around the position, not the ring shapes; the z comes from
    // GetRealZ.
    if (!MiniGameHitTest(m_vPos, m_rcCollizion, x, y, nullptr))
        return false;
    if (outZ)
        *outZ = GetRealZ();
    return true;
}

bool CGRingPuzzleObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = MiniGameRectAt(m_rcCollizion, worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

bool CGRingPuzzleObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    for (int32_t i = 0; i < GetRingCount(); ++i) {
        const float* angle = RingAngle(i);
        // The hovered ring draws with its over picture; a ring missing either picture or its angle
        // is skipped.
        CGExpSimpleGeometryR* g = i == m_nHoveredRing ? RingOver(i) : RingNormal(i);
        if (!angle || !g)
            continue;
        CGMatrix rotation;
        rotation.SetRotationZ(*angle);
        renderer->PushTransform();
        renderer->MultWorldTransform(rotation);
        // The alpha is set on the geometry before each draw, so world fades reach every ring.
        g->SetAlpha(alpha);
        g->Draw(renderer);
        renderer->PopTransform();
    }
    return true;
}

} // namespace QX20
