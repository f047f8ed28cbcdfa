/*
 * Holds the jigsaw's play: ResetGame sets every piece's offset and turn, spreads the depths over
 * 0..1 and counts the pieces as remaining. After that, the mouse handlers pick the nearest loose
 * piece, drag it inside the game rectangle, and lock it when its offset and turn are back at zero.
 * Depth orders the list and the drawing. A press lowers the held piece's depth by 1, each release
 * maps every depth d to (d + 1) / 2, and a lock sets 2 and re-sorts. m_pDragged, m_pHover and
 * m_nRemaining are shared by the handlers, Serialize and Clear. A level read from before version 7
 * has a remaining count of 0 and ignores presses until ResetGame runs.
 */
#include "puzzles/placement/jigsaw_puzzle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using P = CGPuzzleLevelObject;
using E = CGPuzzleLevelObject::CGPuzzleElement;

constexpr int32_t kGeometryEditFlags = 0x300;
constexpr int32_t kEmitterEditFlags = 1;

} // namespace

// ---- the piece

E::~CGPuzzleElement()
{
    AssignRef(m_pGeometry, nullptr);
    AssignRef(m_pOverGeometry, nullptr);
}

// The translation row is where the geometry was authored, so it is the piece's home; HitsPiece,
// Draw and the lock all measure from it through m_vOffset.
CGVector3 E::HomeAnchor() const
{
    if (!m_pGeometry)
        return {};
    const CGMatrix& m = m_pGeometry->GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

float E::GetDepth() const { return m_pGeometry ? m_pGeometry->GetMatrix().m[3][2] : 0.0f; }

void E::SetDepth(float depth)
{
    if (!m_pGeometry)
        return;
    CGMatrix m = m_pGeometry->GetMatrix();
    m.m[3][2] = depth;
    m_pGeometry->SetMatrix(m);
}

constinit const CEditParamDesc E::s_arrEditParams[] = {
    EditParamObject<&E::m_pGeometry>(u"m_pGeometry", u"Normal Geometry", kGeometryEditFlags),
    EditParamObject<&E::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kGeometryEditFlags),
    EditParam<&E::m_vDefaultPos>(u"m_vDefaultPos", u"Default Pos"),
    EditParam<&E::m_nDefaultAngle>(u"m_nDefaultAngle", u"Default Angle"),
};
QX_DEFINE_EDIT_PARAMS(E, nullptr);

// ---- the puzzle

constinit const CEditParamDesc P::s_arrEditParams[] = {
    EditParamGroup(u"Puzzle Level Object"),
    EditParam<&P::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParam<&P::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&P::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&P::m_blRotate>(u"m_blRotate", u"Rotate"),
    EditParamColorWord<&P::m_dwWrongElementColor>(u"m_dwWrongElementColor", u"Color of wrong element"),
    EditParamColorWord<&P::m_dwOnOwnPlaceElementColor>(u"m_dwOnOwnPlaceElementColor", u"Color of right element"),
    EditParam<&P::m_fPlaceEpsilon>(u"m_fPlaceEpsilon", u"Place Epsilon"),
    EditParamFileName<&P::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndFilename, &P::ReloadSounds>),
    EditParamObject<&P::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", kEmitterEditFlags),
    EditParam<&P::m_blRandomPos>(u"m_blRandomPos", u"Random Position"),
    EditParamArray(u"m_arrPuzzle", u"Puzzle Elements", &kElementListAccess<&P::m_arrPuzzle>),
    EditParamButton<&P::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&P::SkipGame>(u"m_btnBuild", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&P::ZeroDefaultPositions>(u"m_btnZoroDefPos", u"Zero Def Pos").WithGet(&GetEditorButton),
    EditParamHelp(u"str_object_help", u"Minigame Help", u"Тут будут правила создания миниигры и все ее команды"),
    QX_EDIT_GROUP_END(u"Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGPuzzleLevelObject, &CGLevelObject::s_EditParams);

// The turned matrix is built even when no turn applies, so a missing geometry is checked first
// rather than dereferenced.
struct P::Turned {
    Turned(const E& e, bool turn)
        : scope(turn && e.m_nTurn != 0 ? e.m_pGeometry : nullptr,
                e.m_pGeometry ? QuarterTurnMatrix(e.m_nTurn) * e.m_pGeometry->GetMatrix() : CGMatrix{})
    {
    }
    CGScopedGeometryTransform scope;
};

CGPuzzleLevelObject::CGPuzzleLevelObject() : CGMiniGameObject(u"puzzle_", {0.0f, 0.0f, -1.0f})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_Puzzle;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrPlacedEffects);
    m_Resources.AddSound(&m_snd);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        // Both geometries of each piece go to the resource walk, so the hover geometry is visited
        // as well as the normal one.
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            visit(m_arrPuzzle.GetAt(i)->m_pGeometry);
            visit(m_arrPuzzle.GetAt(i)->m_pOverGeometry);
        }
    });
}

CGPuzzleLevelObject::~CGPuzzleLevelObject() { Clear(); }

void CGPuzzleLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The dragged and hover references go before the list is cleared, so neither keeps a piece the
    // list no longer holds.
    m_pDragged.Reset();
    m_pHover.Reset();
    m_snd.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    m_arrPlacedEffects.Clear();
    m_arrPuzzle.Clear();
    m_nRemaining = 0;
}

int32_t CGPuzzleLevelObject::GetDraggedIndex() const
{
    // The search compares pointers, so it stays correct after BringToTop and SortByDepth reorder
    // the list.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        if (m_arrPuzzle.GetAt(i) == m_pDragged.Get())
            return i;
    return -1;
}

bool CGPuzzleLevelObject::HitsPiece(const E& e, float px, float py, float* depth) const
{
    // Locked pieces can never be hit again, so a press or hover passes through them to loose
    // pieces beneath.
    if (e.m_blPlaced || !e.m_pGeometry)
        return false;
    CGMatrix t;
    t.SetTranslationVec(e.m_vOffset);
    Turned turned(e, true);
    return e.m_pGeometry->HitTestTransformed(px, py, depth, t);
}

int32_t CGPuzzleLevelObject::PieceAt(float x, float y) const
{
    const CGVector3 o = Origin();
    return NearestPieceAt(m_arrPuzzle.GetCount(), [&](int32_t i, float* depth) {
        return HitsPiece(*m_arrPuzzle.GetAt(i), x - o.x, y - o.y, depth);
    });
}

void CGPuzzleLevelObject::ReleaseDragged()
{
    // Depths are remapped only when a drag actually ends; a release with nothing held changes
    // nothing.
    if (!m_pDragged)
        return;
    m_pDragged.Reset();
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        // This mapping takes the held piece from -1..0 back into 0..1 and leaves loose pieces in
        // 0..1. A locked piece at 2 becomes 1.5, then 1.25, and so on toward 1, so it stays behind
        // the loose ones.
        e->SetDepth((e->GetDepth() + 1.0f) / 2.0f);
    }
}

void CGPuzzleLevelObject::BringToTop(E* e)
{
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        if (m_arrPuzzle.GetAt(i) != e)
            continue;
        // The extra reference keeps the piece alive between RemoveAt and Add, in case the list
        // held the only one.
        CRefPtr<E> keep = CRefPtr<E>::Share(e);
        m_arrPuzzle.RemoveAt(i);
        m_arrPuzzle.Add(e);
        return;
    }
}

void CGPuzzleLevelObject::SortByDepth()
{
    // The pieces are shared into the vector so that clearing the list below does not free them.
    std::vector<CRefPtr<E>> pieces;
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        pieces.push_back(CRefPtr<E>::Share(m_arrPuzzle.GetAt(i)));
    // Depths within a millionth count as equal and keep their order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const CRefPtr<E>& a, const CRefPtr<E>& b) {
        // The comparison puts a before b only when b is smaller by at least a millionth, so the
        // greatest depth comes first and is drawn first, farthest back.
        return std::trunc((b->GetDepth() - a->GetDepth()) * 1000000.0f) < 0.0f;
    });
    m_arrPuzzle.Clear();
    for (const CRefPtr<E>& e : pieces)
        m_arrPuzzle.Add(e.Get());
}

void CGPuzzleLevelObject::SetHover(E* e)
{
    // The old piece's flag is cleared before the new one is set, so at most one piece is marked as
    // hovered.
    if (m_pHover)
        m_pHover->m_blHover = false;
    m_pHover = CRefPtr<E>::Share(e);
    if (m_pHover)
        m_pHover->m_blHover = true;
}

void CGPuzzleLevelObject::ResetGame()
{
    // Every depth seen replaces these extremes; with no geometry at all they stay inverted and the
    // span below is negative.
    m_fDepthMin = 1e38f;
    m_fDepthMax = -1e38f;
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        CGRect b;
        if (e->m_pGeometry) {
            CGMatrix identity;
            identity.SetIdentity();
            e->m_pGeometry->GetBoundsTransformed(&b, identity);
            const float d = e->GetDepth();
            m_fDepthMin = std::min(m_fDepthMin, d);
            m_fDepthMax = std::max(m_fDepthMax, d);
        }
        if (m_blRandomPos) {
            const float w = b.right - b.left, h = b.bottom - b.top;
            // A range not above 0 still takes its draw, so the pieces after
            // it get the draws they would get otherwise; the piece stays at
            // home on that axis.
            auto scatter = [](float room, float size, float home) {
                const float span = room - size;
                // Example: room 800, piece width 100 gives span 700 and range 700. A NaN or a span
                // below 1 gives range 0, and spans past the int limit are clamped.
                const int range = !(span >= 1.0f) ? 0 : (span < 2147483647.0f ? static_cast<int>(span) : 2147483647);
                const int draw = Random();
                // The result is an offset from home, so the anchor lands at draw % range + size /
                // 2. Example: home.x 300 and draw 1234 give 534 + 50 - 300 = 284, so the anchor is
                // at 584.
                return range > 0 ? static_cast<float>(draw % range) + size * 0.5f - home : 0.0f;
            };
            const CGVector3 home = e->HomeAnchor();
            const float ox = scatter(m_rcGame.right - m_rcGame.left, w, home.x);
            const float oy = scatter(m_rcGame.bottom - m_rcGame.top, h, home.y);
            if (m_blRotate)
                e->m_nTurn = Random() % 4;
            e->m_vOffset = {ox, oy, 0.0f};
        } else {
            e->m_vOffset = e->m_vDefaultPos;
            if (m_blRotate)
                e->m_nTurn = e->m_nDefaultAngle;
        }
        // Depth lives in the geometry's translation row, so the offset's z is kept at zero.
        e->m_vOffset.z = 0.0f;
        e->m_blPlaced = false;
    }
    // All depths equal (or no geometry at all) leave nothing to spread.
    const float span = m_fDepthMax - m_fDepthMin;
    // The isfinite check skips spans that overflow to infinity.
    if (span > 0.0f && std::isfinite(span)) {
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            E* e = m_arrPuzzle.GetAt(i);
            if (e->m_pGeometry)
                e->SetDepth((e->GetDepth() - m_fDepthMin) / span);
        }
    }
    // Every piece counts, including those without geometry, which no press can ever reach.
    m_nRemaining = m_arrPuzzle.GetCount();
}

void CGPuzzleLevelObject::ZeroDefaultPositions()
{
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        e->m_vDefaultPos = {};
        e->m_vOffset = {};
        e->m_nTurn = 0;
    }
}

bool CGPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // Nothing is taken once the count is zero, which covers a solved game and a game not yet
    // reset.
    if (m_nRemaining == 0)
        return false;
    // The press point is recorded so that the next Follow in OnMouseMove measures the step from
    // here.
    m_Pointer.See(x, y);
    const int32_t i = PieceAt(x, y);
    if (i < 0)
        return false;
    CRefPtr<E> e = CRefPtr<E>::Share(m_arrPuzzle.GetAt(i));
    BringToTop(e.Get());
    // Any earlier drag ends first, with its depth remap, before the new piece is lowered by 1 to
    // the front.
    ReleaseDragged();
    m_pDragged = e;
    e->SetDepth(e->GetDepth() - 1.0f);
    return true;
}

bool CGPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    if (m_pDragged) {
        E& e = *m_pDragged;
        CGRect room;
        GetBoundingRect(room, false);
        const CGVector3 step = m_Pointer.Follow(x, y);
        // The step is applied and then taken back if the anchor leaves the room, so a blocked move
        // leaves the piece where it was.
        e.m_vOffset += step;
        const CGVector3 a = e.Anchor();
        // The anchor is compared in level coordinates because the bounding rectangle is in level
        // coordinates.
        const float ax = a.x + m_vPos.x + m_rcGame.left, ay = a.y + m_vPos.y + m_rcGame.top;
        CGRect b;
        if (e.m_pGeometry) {
            Turned turned(e, true);
            // Bounds are read with the turn applied, so a turned piece is held in by its turned
            // extent.
            e.m_pGeometry->GetBounds(&b);
        }
        // Example: a room from 0 to 800 and a piece 100 wide keep the anchor x within 50..750.
        const float hw = (b.right - b.left) * 0.5f, hh = (b.bottom - b.top) * 0.5f;
        // The border of the shrunk rectangle still counts as within.
        if (ax < room.left + hw || ax > room.right - hw || ay < room.top + hh || ay > room.bottom - hh)
            e.m_vOffset -= step;
        return true;
    }
    const int32_t i = PieceAt(x, y);
    SetHover(i >= 0 ? m_arrPuzzle.GetAt(i) : nullptr);
    m_Pointer.See(x, y);
    return true;
}

void CGPuzzleLevelObject::Lock(E* e)
{
    // The home point is read before the offset is cleared, because it places the burst.
    const CGVector3 home = e->HomeAnchor();
    e->m_vOffset = {};
    e->SetDepth(kLockedDepth);
    // Depth 2 sorts the locked piece to the front of the list, so it is drawn behind every loose
    // piece.
    SortByDepth();
    e->m_blPlaced = true;
    --m_nRemaining;
    // The burst is placed in level coordinates, because Draw renders the effects outside the
    // puzzle's origin scope.
    AddBurst(m_arrPlacedEffects, m_pPSEffect,
             {m_vPos.x + home.x + m_rcGame.left, m_vPos.y + home.y + m_rcGame.top, m_vPos.z + home.z});
    m_snd.Play();
    SetHover(nullptr);
    if (m_nRemaining == 0)
        SignalSolved();
}

bool CGPuzzleLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (!m_pDragged)
        return true;
    E* e = m_pDragged.Get();
    if (m_blEditingMode) {
        // In editing mode the release records the offset as the piece's start value and never
        // locks the piece.
        e->m_vDefaultPos = e->m_vOffset;
        ReleaseDragged();
        return true;
    }
    // Both axes must be strictly inside the tolerance. Example: epsilon 10 locks an offset of
    // (9.5, -3) but not (10, 0). The turn matters only with rotation on.
    if (std::fabs(e->m_vOffset.x) < m_fPlaceEpsilon && std::fabs(e->m_vOffset.y) < m_fPlaceEpsilon &&
        (!m_blRotate || e->m_nTurn == 0))
        Lock(e);
    // The release mapping runs after the lock as well, so a newly locked piece moves from 2 to
    // 1.5.
    ReleaseDragged();
    return true;
}

bool CGPuzzleLevelObject::OnMouseRBtnDown(float x, float y, uint32_t)
{
    if (m_nRemaining == 0)
        return false;
    m_Pointer.See(x, y);
    const int32_t i = PieceAt(x, y);
    if (i < 0)
        return false;
    E* e = m_arrPuzzle.GetAt(i);
    if (m_blRotate) {
        // A turn from a record may be any number; past the last quarter it starts over.
        e->m_nTurn = e->m_nTurn >= 0 && e->m_nTurn < 3 ? e->m_nTurn + 1 : 0;
        if (m_blEditingMode)
            e->m_nDefaultAngle = e->m_nTurn;
    }
    // The piece comes to the top even with rotation off, and neither the drag nor any depth
    // changes.
    BringToTop(e);
    return true;
}

bool CGPuzzleLevelObject::OnMouseLeave(float, float, uint32_t)
{
    SetHover(nullptr);
    return true;
}

void CGPuzzleLevelObject::SkipGame()
{
    PlaceEveryPieceHome(m_arrPuzzle);
    EndSkip(m_snd, m_nRemaining);
}

int CGPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update declines, the placed effects are not advanced this tick.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    m_arrPlacedEffects.Update(dt);
    return 0;
}

bool CGPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    {
        CGMiniGameDrawScope scope(renderer, this, Origin());
        const float alpha = GetWorldAlpha();
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            const E& e = *m_arrPuzzle.GetAt(i);
            // The over geometry is used only for the hovered piece and only when one is set;
            // otherwise the normal geometry is drawn.
            CGExpSimpleGeometryR* g = m_pHover.Get() == &e && e.m_pOverGeometry ? e.m_pOverGeometry : e.m_pGeometry;
            if (!g)
                continue;
            CGMatrix t;
            t.SetTranslationVec(e.m_vOffset);
            renderer->PushTransform();
            renderer->MultWorldTransform(t);
            g->SetAlpha(alpha);
            // In editing mode every piece shows the right-place color, so the colors give no hint
            // of correct placement.
            g->SetColor(e.m_blPlaced || m_blEditingMode ? m_dwOnOwnPlaceElementColor : m_dwWrongElementColor);
            {
                // Unlike hit-testing, drawing applies the turn only with rotation on.
                CGScopedGeometryTransform turned(m_blRotate && e.m_nTurn != 0 ? g : nullptr,
                                                 QuarterTurnMatrix(e.m_nTurn) * g->GetMatrix());
                g->Draw(renderer);
            }
            renderer->PopTransform();
        }
    }
    m_arrPlacedEffects.Draw(renderer, 1.0f);
    return true;
}

bool CGPuzzleLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // The version actually read comes back in version, and every later block is gated on it.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::First, &version))
        return false;
    SerializeFrame(r);
    // The pieces: the presence word of the geometry is the least each takes.
    int32_t count = m_arrPuzzle.GetCount();
    if (!r.Count(count, 4))
        return false;
    if (r.IsReading()) {
        // The references are dropped before the list is cleared, so they cannot outlive the pieces
        // they point to.
        m_pDragged.Reset();
        m_pHover.Reset();
        m_arrPuzzle.Clear();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // When reading, a fresh piece is made; when writing, the listed piece is shared.
        CRefPtr<E> e = r.IsReading() ? CRefPtr<E>::Adopt(new E()) : CRefPtr<E>::Share(m_arrPuzzle.GetAt(i));
        SerializeGeometrySlot(r, e->m_pGeometry);
        if (version >= 6) {
            Vector3As12ByteBlock(r, e->m_vDefaultPos);
            r.Int32(e->m_nDefaultAngle);
        }
        if (version >= 8)
            SerializeGeometrySlot(r, e->m_pOverGeometry);
        // A piece is added only when the record is still good, so a truncated piece is dropped
        // rather than half-filled.
        if (r.IsReading() && r.Ok())
            m_arrPuzzle.Add(e.Get());
    }
    if (version >= 2) {
        r.UInt32(m_dwOnOwnPlaceElementColor);
        r.UInt32(m_dwWrongElementColor);
    }
    if (version >= 3)
        r.Float(m_fPlaceEpsilon);
    if (version >= 4)
        r.String(m_strSndFilename);
    if (version >= 5)
        r.Bool32(m_blRotate);
    if (version >= 6)
        r.Bool32(m_blRandomPos);
    if (version >= 8)
        SerializePresentParticleSystem(r, m_pPSEffect);
    // Sounds are reloaded only after a good read, once m_strSndFilename may have changed.
    if (r.IsReading() && r.Ok())
        LoadSounds();
    // Game state (offsets, turns, placed flags, the count) exists only from version 7; older
    // levels start with a count of 0.
    if (version >= 7) {
        for (int32_t i = 0; i < m_arrPuzzle.GetCount() && r.Ok(); ++i) {
            E* e = m_arrPuzzle.GetAt(i);
            Vector3As12ByteBlock(r, e->m_vOffset);
            r.Int32(e->m_nTurn);
            r.Bool32(e->m_blPlaced);
        }
        r.Int32(m_nRemaining);
        // A count no game could reach is counted again from the pieces.
        if (r.IsReading() && (m_nRemaining < 0 || m_nRemaining > m_arrPuzzle.GetCount())) {
            m_nRemaining = 0;
            for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
                m_nRemaining += m_arrPuzzle.GetAt(i)->m_blPlaced ? 0 : 1;
        }
    } else if (r.IsReading()) {
        m_nRemaining = 0;
    }
    return r.Ok();
}

} // namespace QX20
