/*
 * Implements the anchored pieces puzzle. Each element has a drawable placed at home by its own
 * matrix and an offset from home. The level object keeps the pieces, one slot per movable piece
 * (built by ResetGame at the home anchor point), and a count of pieces still out of place. Presses
 * pick a piece up through PieceAt and PickUp or drop it through Drop, which snaps the piece to the
 * slot SlotNear finds, marks it placed when that slot is its own, and puts a displaced occupant on
 * the pointer. Serialize stores the settings, then the pieces, then their state, the slots and the
 * count.
 */
#include "puzzles/placement/anchored_puzzle.h"

#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using L = CGLogicPuzzleLevelObject;
using E = CGLogicPuzzleElement;

// These values are passed unchanged to the editor's object entries for a piece's geometry and for
// the effect.
constexpr int32_t kGeometryEditFlags = 0x300;
constexpr int32_t kEmitterEditFlags = 1;

// Names and values pair by position, and the table's count of 5 has to match both arrays.
constexpr const char16_t* kAnchorNames[] = {u"Center-Top", u"Left-Center", u"Center", u"Right-Center",
                                            u"Center-Bottom"};
constexpr int32_t kAnchorValues[] = {kAnchorCenterTop, kAnchorLeftCenter, kAnchorCenter, kAnchorRightCenter,
                                     kAnchorCenterBottom};
constexpr CEditEnumTable g_nAnchorType = {kAnchorNames, kAnchorValues, 5};

// The geometry record after a presence word already read: the drawable made
// on the record's renderer, or none when it cannot be made (the record goes
// on). False when the record itself cannot be read.
bool ReadPresentGeometry(CGRecord& r, CGExpSimpleGeometryR*& slot)
{
    // Adopt takes over the reference ReadExpGeometry returns; it is released when geometry goes
    // out of scope.
    CRefPtr<CGExpGeometry> geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
    // A geometry that cannot be read fails the whole record.
    if (!geometry)
        return r.Fail();
    CRefPtr<CGExpSimpleGeometryR> drawable =
        CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow()));
    AssignRef(slot, drawable.Get());
    return true;
}

// Not taking the drag flag away leaves the start where the editor put it.
bool SetDrag(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* e = static_cast<E*>(self);
    e->m_blDrag = in.m_blValue;
    // Zeroing the start puts a fixed piece's start at its home.
    if (!e->m_blDrag)
        e->m_vDefaultPos = {};
    return true;
}

} // namespace

// For example, with bounds 40 wide and 60 high, Center-Top gives -30, Left-Center gives -20,
// Right-Center gives 20, Center-Bottom gives 30, and Center or any other value gives 0.
float AnchorDrop(int32_t type, const CGRect& b)
{
    const float w = b.right - b.left, h = b.bottom - b.top;
    switch (type) {
    case kAnchorCenterTop: return -h / 2.0f;
    case kAnchorLeftCenter: return -w / 2.0f;
    case kAnchorRightCenter: return w / 2.0f;
    case kAnchorCenterBottom: return h / 2.0f;
    default: return 0.0f;
    }
}

// ---- the piece

E::~CGLogicPuzzleElement() { AssignRef(m_pGeometry, nullptr); }

// The translation row of the geometry's matrix is the piece's home centre. PutCentreAt subtracts
// it to turn a target point into an offset.
CGVector3 E::HomeCentre() const
{
    if (!m_pGeometry)
        return {};
    const CGMatrix& m = m_pGeometry->GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

CGRect E::HomeBounds() const
{
    CGRect b;
    // These are the bounds as the geometry lies at home, without m_vOffset; callers add the offset
    // themselves.
    if (m_pGeometry)
        m_pGeometry->GetBounds(&b);
    return b;
}

constinit const CEditParamDesc E::s_arrEditParams[] = {
    EditParam<&E::m_vDefaultPos>(u"m_vDefaultPos", u"Default Pos"),
    EditParam<&E::m_blDrag>(u"m_blDrag", u"Drag").WithSet(&SetDrag),
    EditParamObject<&E::m_pGeometry>(u"m_pGeometry", u"Geometry", kGeometryEditFlags),
};
QX_DEFINE_EDIT_PARAMS(E, nullptr);

// ---- the puzzle

constinit const CEditParamDesc L::s_arrEditParams[] = {
    EditParamGroup(u"Logic Puzzle Level Object"),
    EditParam<&L::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParam<&L::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&L::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamEnum<&L::m_nAnchorType>(u"m_nAnchorType", u"Anchor Type", &g_nAnchorType),
    EditParamColorWord<&L::m_dwWrongElementColor>(u"m_dwWrongElementColor", u"Color of wrong element"),
    EditParamColorWord<&L::m_dwOnOwnPlaceElementColor>(u"m_dwOnOwnPlaceElementColor", u"Color of right element"),
    EditParam<&L::m_fPosEpsilon>(u"m_fPosEpsilon", u"Place Epsilon"),
    EditParamObject<&L::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", kEmitterEditFlags),
    EditParamFileName<&L::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&L::m_strSndFilename, &L::ReloadSounds>),
    EditParamArray(u"m_arrPuzzle", u"Puzzle's Array", &kElementListAccess<&L::m_arrPuzzle>),
    EditParamButton<&L::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&L::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&L::ZeroDefaultPositions>(u"m_btnZoroDefPos", u"Zero Def Pos").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Logic Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGLogicPuzzleLevelObject, &CGLevelObject::s_EditParams);

CGLogicPuzzleLevelObject::CGLogicPuzzleLevelObject() : CGMiniGameObject(u"logicpuzzle_", {0.0f, 0.0f, 0.0f})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_LogicPuzzle;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrDropEffects);
    m_Resources.AddSound(&m_snd);
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
    // Pieces are not registered one by one. The walk visits each piece's geometry in the list as
    // it stands at the time of the visit, so pieces added or removed later are covered.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
            visit(m_arrPuzzle.GetAt(i)->m_pGeometry);
    });
}

CGLogicPuzzleLevelObject::~CGLogicPuzzleLevelObject() { Clear(); }

void CGLogicPuzzleLevelObject::Clear()
{
    // Clear restores the constructor's flag words rather than leaving the base's. It then empties
    // the pieces, effects and slots so that a remaining count of 0 matches them.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_snd.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    m_Held.Drop();
    m_arrPuzzle.Clear();
    m_arrDropEffects.Clear();
    m_arrSlots.clear();
    m_nRemaining = 0;
}

L::CGSlot* CGLogicPuzzleLevelObject::SlotAt(int32_t i)
{
    // Any index outside 0..size-1, including -1, gives null.
    return i >= 0 && static_cast<size_t>(i) < m_arrSlots.size() ? &m_arrSlots[static_cast<size_t>(i)] : nullptr;
}

void CGLogicPuzzleLevelObject::PutCentreAt(E& e, const CGVector3& at, bool keepZ) const
{
    // The offset is the target minus the home centre. For example, a home centre of (100,50,0) and
    // a target of (120,40,0) give an offset of (20,-10,0). With keepZ, the old depth offset is put
    // back.
    const CGVector3 home = e.HomeCentre();
    const float z = e.m_vOffset.z;
    e.m_vOffset = at - home;
    if (keepZ)
        e.m_vOffset.z = z;
}

CGVector2 CGLogicPuzzleLevelObject::AnchorPointOf(const E& e) const
{
    // Takes the home bounds' centre, moves it by the offset, then shifts it along y by AnchorDrop.
    // ResetGame uses the same formula with offset zero for the slot points, so a piece at home has
    // its anchor exactly on its own slot.
    const CGRect b = e.HomeBounds();
    return {(b.left + b.right) * 0.5f + e.m_vOffset.x, (b.top + b.bottom) * 0.5f + e.m_vOffset.y + AnchorDrop(m_nAnchorType, b)};
}

int32_t CGLogicPuzzleLevelObject::SlotNear(const E& e) const
{
    // The second callback accepts every slot, so occupied slots are found too and Drop can swap.
    return FirstSlotNear(
        static_cast<int32_t>(m_arrSlots.size()), AnchorPointOf(e), m_fPosEpsilon,
        [&](int32_t i) { return CGVector2{m_arrSlots[static_cast<size_t>(i)].x, m_arrSlots[static_cast<size_t>(i)].y}; },
        [](int32_t) { return true; });
}

int32_t CGLogicPuzzleLevelObject::PieceAt(float x, float y) const
{
    // Hit tests run in puzzle coordinates: the point minus Origin, with each geometry moved by its
    // offset.
    const CGVector3 o = Origin();
    const int32_t n = m_arrPuzzle.GetCount();
    // The last drawn is on top.
    const int32_t fromTop = FirstPieceAt(n, [&](int32_t k, float* depth) {
        // k counts from the top, so k=0 tests the last piece. With 5 pieces, a hit at k=1 maps
        // back to index 3 below.
        const E& e = *m_arrPuzzle.GetAt(n - 1 - k);
        if (!e.m_pGeometry)
            return false;
        CGMatrix t;
        t.SetTranslationVec(e.m_vOffset);
        return e.m_pGeometry->HitTestTransformed(x - o.x, y - o.y, depth, t);
    });
    return fromTop < 0 ? -1 : n - 1 - fromTop;
}

void CGLogicPuzzleLevelObject::ResetGame()
{
    m_arrSlots.clear();
    m_arrSlots.reserve(static_cast<size_t>(m_arrPuzzle.GetCount()));
    m_nRemaining = 0;
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        // Fixed pieces get no slot and keep their offset, so they never count toward m_nRemaining.
        if (!e->m_blDrag)
            continue;
        e->m_blPlaced = false;
        e->m_vOffset = e->m_vDefaultPos;
        // A movable piece without geometry is sent back to its start but gets no slot, so it is
        // not counted.
        if (!e->m_pGeometry)
            continue;
        const CGRect b = e->HomeBounds();
        // The slot sits at the piece's home anchor point, with depth 0 and no occupant.
        m_arrSlots.push_back({(b.left + b.right) * 0.5f, (b.top + b.bottom) * 0.5f + AnchorDrop(m_nAnchorType, b), 0.0f, -1});
    }
    // One slot stands for each movable piece not yet placed. For example, 6 pieces of which 4 are
    // movable with geometry give a count of 4.
    m_nRemaining = static_cast<int32_t>(m_arrSlots.size());
}

// Start and current offset both go to zero, putting every piece at home. Placed flags and slots
// are not changed.
void CGLogicPuzzleLevelObject::ZeroDefaultPositions()
{
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        e->m_vDefaultPos = {};
        e->m_vOffset = {};
    }
}

void CGLogicPuzzleLevelObject::PickUp(int32_t index)
{
    E* e = m_arrPuzzle.GetAt(index);
    // An index of -1 (nothing under the pointer) or a fixed piece picks nothing up.
    if (!e || !e->m_blDrag)
        return;
    // The piece leaves its slot, so the slot reads as empty for the next drop.
    if (CGSlot* s = SlotAt(e->m_nSlot))
        s->nOccupant = -1;
    e->m_nSlot = -1;
    m_Held.nIndex = index;
    // A piece that was home counts as remaining again.
    if (e->m_blPlaced) {
        ++m_nRemaining;
        e->m_blPlaced = false;
    }
}

void CGLogicPuzzleLevelObject::Drop()
{
    const int32_t heldIndex = m_Held.nIndex;
    E* held = m_arrPuzzle.GetAt(heldIndex);
    // With no valid held piece, Drop just lets go.
    if (!held) {
        LetGo();
        return;
    }
    const int32_t s = SlotNear(*held);
    CGSlot* slot = SlotAt(s);
    // With no slot near the anchor, the piece returns to its start.
    if (!slot) {
        held->m_vOffset = held->m_vDefaultPos;
        LetGo();
        return;
    }
    const CGVector3 slotPoint{slot->x, slot->y, slot->z};
    // The target centre is the slot point minus the anchor drop, which undoes AnchorPointOf's
    // shift so that the held piece's anchor lands on the slot point.
    const CGVector3 target{slot->x, slot->y - AnchorDrop(m_nAnchorType, held->HomeBounds()), slot->z};
    // The occupant comes from data: only a piece the list holds, other than
    // the one dropped, is lifted.
    const int32_t q = slot->nOccupant;
    E* other = q != heldIndex ? m_arrPuzzle.GetAt(q) : nullptr;
    // With keepZ false, the depth offset becomes the slot's z minus the home depth.
    PutCentreAt(*held, target, false);
    slot->nOccupant = heldIndex;
    held->m_nSlot = s;
    // The piece counts as placed only when the snap leaves it within m_fPosEpsilon of home on both
    // axes, which means this is its own slot. In another piece's slot the offset stays large and
    // the piece lies there unplaced.
    if (std::fabs(held->m_vOffset.x) < m_fPosEpsilon && std::fabs(held->m_vOffset.y) < m_fPosEpsilon) {
        held->m_blPlaced = true;
        --m_nRemaining;
        // The puzzle is solved the moment the last piece goes home.
        if (m_nRemaining == 0)
            SignalSolved();
    }
    // The held piece is let go before the displaced one is taken up, and the displaced piece
    // becomes the held one.
    LetGo();
    if (other) {
        m_Held.nIndex = q;
        // The displaced piece is centred on the same target with its depth offset kept, so it
        // appears under the drop point. It leaves the slot unplaced.
        PutCentreAt(*other, target, true);
        other->m_nSlot = -1;
        if (other->m_blPlaced) {
            ++m_nRemaining;
            other->m_blPlaced = false;
        }
    }
    // The sound and a burst at the slot point play on every drop into a slot, right or wrong.
    m_snd.Play();
    AddBurst(m_arrDropEffects, m_pPSEffect, slotPoint);
}

bool CGLogicPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // Once no pieces remain, presses are refused except in editing mode.
    if (m_nRemaining == 0 && !m_blEditingMode)
        return false;
    // Any earlier press-drag is forgotten; a new one starts only when the press picked something
    // up.
    m_drag.Cancel();
    if (!m_Held.IsCarrying()) {
        m_Held.See(x, y);
        PickUp(PieceAt(x, y));
        if (m_Held.IsCarrying())
            m_drag.Press(x, y);
        return true;
    }
    // In editing mode a second press does not drop the piece; the release lets it go.
    if (!m_blEditingMode)
        Drop();
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Follow gives the pointer's step since the last point seen. In editing mode the start moves
    // with the step, so the editor moves starts rather than positions.
    const CGVector3 step = m_Held.Follow(x, y);
    m_drag.Move(x, y);
    if (E* e = PeekHeld()) {
        if (m_blEditingMode) {
            e->m_vDefaultPos += step;
            e->m_vOffset = e->m_vDefaultPos;
        } else {
            e->m_vOffset += step;
        }
    }
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseLBtnUp(float x, float y, uint32_t)
{
    if (!m_blEditingMode) {
        // The piece dragged off its press goes down as a second click would
        // put it; a piece taken by a click stays on the pointer.
        if (m_drag.Release(x, y) && m_Held.IsCarrying())
            Drop();
        return false;
    }
    // In editing mode the release lets go without snapping.
    LetGo();
    return true;
}

bool CGLogicPuzzleLevelObject::OnMouseLeave(float, float, uint32_t)
{
    E* e = PeekHeld();
    // A piece taken out of the game far from any slot goes back to its start. Near a slot it stays
    // where it is and is not dropped.
    if (e && !m_blEditingMode && SlotNear(*e) < 0)
        e->m_vOffset = e->m_vDefaultPos;
    LetGo();
    m_drag.Cancel();
    return true;
}

void CGLogicPuzzleLevelObject::SkipGame()
{
    PlaceEveryPieceHome(m_arrPuzzle);
    EndSkip(m_snd, m_nRemaining);
}

int CGLogicPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    // A failed base update ends the frame with 1 and skips the drop effects.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    m_arrDropEffects.Update(dt);
    return 0;
}

void CGLogicPuzzleLevelObject::DrawPiece(CQXRenderer* renderer, const E& e, float alpha) const
{
    if (!e.m_pGeometry)
        return;
    CGMatrix t;
    t.SetTranslationVec(e.m_vOffset);
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    e.m_pGeometry->SetAlpha(alpha);
    // Placed pieces, and every piece in editing mode, take the right-place colour; the rest take
    // the wrong colour.
    e.m_pGeometry->SetColor(e.m_blPlaced || m_blEditingMode ? m_dwOnOwnPlaceElementColor : m_dwWrongElementColor);
    e.m_pGeometry->Draw(renderer);
    renderer->PopTransform();
}

bool CGLogicPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, Origin());
    const float alpha = GetWorldAlpha();
    const E* held = PeekHeld();
    // The held piece is skipped here and drawn last with its carried marks, so it lies above the
    // other pieces and the effects.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        if (m_arrPuzzle.GetAt(i) != held)
            DrawPiece(renderer, *m_arrPuzzle.GetAt(i), alpha);
    m_arrDropEffects.Draw(renderer, 1.0f);
    if (held) {
        DrawCarriedMarks(renderer, held->m_pGeometry, held->m_vOffset, alpha);
        DrawPiece(renderer, *held, alpha);
    }
    return true;
}

bool CGLogicPuzzleLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.UInt32(m_dwOnOwnPlaceElementColor);
    r.UInt32(m_dwWrongElementColor);
    r.Float(m_fPosEpsilon);
    r.Int32(m_nAnchorType);
    // The effect entry does not stop the record, and an effect that was read is reset.
    if (SerializePresentParticleSystem(r, m_pPSEffect) && r.IsReading() && m_pPSEffect)
        m_pPSEffect->Reset();
    r.String(m_strSndFilename);
    if (!r.Ok())
        return false;
    // Every stored piece keeps its entry, so the state block below lines up
    // with the list: a piece without a geometry (or whose drawable cannot be
    // made) stays as an entry without one, never hit, drawn or given a slot.
    int32_t count = m_arrPuzzle.GetCount();
    if (!r.Count(count, 4))
        return false;
    if (r.IsReading()) {
        // Reading replaces the list. The held piece is dropped first, since its index refers to
        // the old list.
        m_Held.Drop();
        m_arrPuzzle.Clear();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Reading makes a new piece and writing shares the stored one, so one loop body serves
        // both directions.
        CRefPtr<E> e = r.IsReading() ? CRefPtr<E>::Adopt(new E()) : CRefPtr<E>::Share(m_arrPuzzle.GetAt(i));
        int32_t present = e->m_pGeometry ? 1 : 0;
        // A piece stored without geometry has nothing else stored for it. A read piece of that
        // kind keeps a zero start and drag true.
        r.Int32(present);
        if (present && r.Ok()) {
            if (r.IsWriting() ? !e->m_pGeometry->SerializeAsGeometry(r) : !ReadPresentGeometry(r, e->m_pGeometry))
                return r.Fail();
            Vector3As12ByteBlock(r, e->m_vDefaultPos);
            r.Bool32(e->m_blDrag);
        }
        if (r.IsReading() && r.Ok())
            m_arrPuzzle.Add(e.Get());
    }
    if (r.IsReading() && r.Ok())
        LoadSounds();
    // The state block follows all the geometries and covers every piece in list order.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount() && r.Ok(); ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        Vector3As12ByteBlock(r, e->m_vOffset);
        r.Bool32(e->m_blPlaced);
        r.Int32(e->m_nSlot);
    }
    int32_t slots = static_cast<int32_t>(m_arrSlots.size());
    if (!r.Count(slots, 16))
        return false;
    // Reading sizes the slot list from the count, and the loop then fills each slot.
    if (r.IsReading())
        m_arrSlots.assign(static_cast<size_t>(slots), CGSlot{});
    for (CGSlot& s : m_arrSlots) {
        r.Float(s.x);
        r.Float(s.y);
        r.Float(s.z);
        r.Int32(s.nOccupant);
    }
    r.Int32(m_nRemaining);
    // A count no game could reach is counted again from the pieces.
    if (r.IsReading() && (m_nRemaining < 0 || m_nRemaining > m_arrPuzzle.GetCount())) {
        m_nRemaining = 0;
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            const E* e = m_arrPuzzle.GetAt(i);
            // The recount takes movable pieces with geometry that are not placed, the same pieces
            // ResetGame gives slots to.
            m_nRemaining += e->m_blDrag && e->m_pGeometry && !e->m_blPlaced ? 1 : 0;
        }
    }
    return r.Ok();
}

} // namespace QX20
