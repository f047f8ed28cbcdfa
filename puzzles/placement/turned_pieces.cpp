/*
 * The shared body of the turned-piece puzzles. Subclasses supply the pieces through the virtual
 * hooks, and this code hit-tests, turns, counts and draws them. For each hit test and each draw, a
 * piece's geometry is given its turn combined with its own matrix, only for the scope of that one
 * call. A press turns one piece and moves the wrong count by a step, while shuffling and skipping
 * set the count whole.
 */
#include "puzzles/placement/turned_pieces.h"

#include "puzzles/kit/pointer_tools.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

CGTurnedPiecePuzzle::CGTurnedPiecePuzzle(const char16_t* name) : CGMiniGameObject(name, {0.0f, 0.0f, 0.0f})
{
    TakeDepthFromPosition();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddSound(&m_snd);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < PieceCount(); ++i)
            visit(PieceGeometry(i));
    });
}

CGTurnedPiecePuzzle::~CGTurnedPiecePuzzle() { m_snd.Release(); }

void CGTurnedPiecePuzzle::ClearBody()
{
    m_snd.Release();
    m_nWrongCount = 0;
}

void CGTurnedPiecePuzzle::CheckStoredWrongCount()
{
    // For example, a stored count of 5 with 3 pieces is counted again from the pieces.
    if (m_nWrongCount < 0 || m_nWrongCount > PieceCount())
        m_nWrongCount = CountWrong();
}

CGMatrix CGTurnedPiecePuzzle::TurnMatrix(float angle)
{
    CGMatrix m;
    m.SetRotationZTransposed(angle);
    return m;
}

int32_t CGTurnedPiecePuzzle::CountWrong() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < PieceCount(); ++i)
        n += IsPieceSolved(i) ? 0 : 1;
    return n;
}

int32_t CGTurnedPiecePuzzle::PieceAt(float x, float y) const
{
    const CGVector2 corner = GameCorner();
    // Moves the level point into the frame's coordinates.
    const float lx = x - corner.x, ly = y - corner.y;
    auto hit = [&](int32_t i, float* depth) {
        CGExpSimpleGeometryR* g = PieceGeometry(i);
        if (!g)
            return false;
        // The piece's matrix is lent the turn for this one test.
        CGScopedGeometryTransform turned(g, TurnMatrix(PieceAngle(i)) * g->GetMatrix());
        return g->HitTest(lx, ly, depth);
    };
    return PicksNearest() ? NearestPieceAt(PieceCount(), hit) : FirstPieceAt(PieceCount(), hit);
}

bool CGTurnedPiecePuzzle::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_nWrongCount == 0)
        return false;
    const int32_t i = PieceAt(x, y);
    if (i < 0)
        return false;
    // A piece that leaves a solved orientation adds 1 and one that enters one subtracts 1. A piece
    // that stays unsolved leaves the count unchanged.
    if (IsPieceSolved(i))
        ++m_nWrongCount;
    TurnPiece(i);
    if (IsPieceSolved(i))
        --m_nWrongCount;
    m_snd.Play();
    // Solved is signalled on the press that brings the count to 0.
    if (m_nWrongCount == 0)
        SignalSolved();
    return true;
}

void CGTurnedPiecePuzzle::Shuffle()
{
    // The count is rebuilt from the pieces after each one is shuffled.
    m_nWrongCount = 0;
    for (int32_t i = 0; i < PieceCount(); ++i) {
        ShufflePiece(i);
        m_nWrongCount += IsPieceSolved(i) ? 0 : 1;
    }
}

void CGTurnedPiecePuzzle::SkipGame()
{
    for (int32_t i = 0; i < PieceCount(); ++i)
        SolvePiece(i);
    EndSkip(m_snd, m_nWrongCount);
}

bool CGTurnedPiecePuzzle::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    const float alpha = GetWorldAlpha();
    for (int32_t i = 0; i < PieceCount(); ++i) {
        CGExpSimpleGeometryR* g = PieceGeometry(i);
        if (!g)
            continue;
        CGScopedGeometryTransform turned(g, TurnMatrix(PieceAngle(i)) * g->GetMatrix());
        // Without alpha, each geometry keeps whatever alpha it already has.
        if (AppliesAlpha())
            g->SetAlpha(alpha);
        g->Draw(renderer);
    }
    return true;
}

} // namespace QX20
