/*
 * Keeps the dependent rings puzzle's data: rings, each with two counted geometries, an angle and a
 * list of dependences that name another ring by index and give it a rotation factor. RingNormal,
 * RingOver and RingAngle are overrides that let the ring puzzle base reach each ring by index.
 * OnRingDragged is where a drag on one ring spreads to the rings it names. AddRing and
 * AddDependence build the lists in code. Serialize handles the settings, then the rings with their
 * dependences, then the collision rectangle and solved flag, and on read it clears the pointer
 * state.
 */
#include "puzzles/placement/dependent_rings.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

namespace {

using D = CGGameDependentRingsLevelObject;
using R = CGGameDependentRingsLevelObject::CGRingElement;
using P = CGGameDependentRingsLevelObject::CGDependentRingElementData;

// Passed as the edit flags of both geometry parameters of a ring, so the two are edited alike.
constexpr int32_t kGeometryEditFlags = 0x300;

} // namespace

// ---- a dependence

constinit const CEditParamDesc P::s_arrEditParams[] = {
    EditParam<&P::m_nRingIndex>(u"m_nRingIndex", u"Ring Index"),
    EditParam<&P::m_fRotationFactor>(u"m_fRotationFactor", u"Rotation Factor"),
};
// The puzzle's table chains to the level object's; this one chains to nothing, so only these two
// fields are edited.
QX_DEFINE_EDIT_PARAMS(P, nullptr);

// The same field calls both read and write, because CGRecord fields take references.
bool P::Serialize(CGRecord& r)
{
    r.Int32(m_nRingIndex);
    // Index then factor: the 8 bytes that kRecordBytes states.
    r.Float(m_fRotationFactor);
    // Ok reports whether both fields got through, so a short record fails here.
    return r.Ok();
}

// ---- a ring

constinit const CEditParamDesc R::s_arrEditParams[] = {
    EditParamObject<&R::m_pGeometryNorm>(u"m_pGeometryNorm", u"Norm Geometry", kGeometryEditFlags),
    EditParamObject<&R::m_pGeometryOver>(u"m_pGeometryOver", u"Over Geometry", kGeometryEditFlags),
    EditParamArray(u"m_arrDependences", u"Dependent Indexes", &kElementListAccess<&R::m_arrDependences>),
};
QX_DEFINE_EDIT_PARAMS(R, nullptr);

// Each AssignRef to nullptr gives up the counted reference the ring held on a geometry.
R::~CGRingElement()
{
    AssignRef(m_pGeometryNorm, nullptr);
    AssignRef(m_pGeometryOver, nullptr);
}

bool R::Serialize(CGRecord& r)
{
    r.Float(m_fAngle);
    // A scratch flag handed to both geometry calls; it is not kept on the ring.
    bool present = false;
    // A failure in the angle or in either geometry fails the record before the dependence list is
    // touched.
    if (!r.Ok() || !SerializePresentGeometry(r, m_pGeometryNorm, present) ||
        !SerializePresentGeometry(r, m_pGeometryOver, present))
        return r.Fail();
    // P::kRecordBytes is passed as the byte size of each element in the dependence list.
    return SerializeElementList(r, m_arrDependences, P::kRecordBytes);
}

// ---- the puzzle

constinit const CEditParamDesc D::s_arrEditParams[] = {
    EditParamGroup(u"Rings Level Object"),
    EditParam<&D::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&D::m_rcCollizion>(u"m_rcCollizion", u"Collizion Rect"),
    EditParam<&D::m_rcGame>(u"m_rcGame", u"Game Rect[Read only]").ReadOnly(),
    EditParam<&D::m_fRingAngleEpsilon>(u"m_fRingAngleEpsilon", u"Epsilon angle"),
    EditParam<&D::m_fClickAngle>(u"m_fClickAngle", u"Click angle"),
    EditParam<&D::m_blFixedZeroAngle>(u"m_blFixedZeroAngle", u"Fixed Zero angle"),
    EditParamArray(u"m_arrRings", u"Rings", &kElementListAccess<&D::m_arrRings>),
    EditParamButton<&D::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&D::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&D::SortRingsByName>(u"m_btnSortByName", u"Sort By Name").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Rings Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameDependentRingsLevelObject, &CGLevelObject::s_EditParams);

CGGameDependentRingsLevelObject::CGGameDependentRingsLevelObject() : CGRingPuzzleObject(u"deprings_")
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameDependentRings;
}

CGGameDependentRingsLevelObject::~CGGameDependentRingsLevelObject() = default;

void CGGameDependentRingsLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_vPos = {};
    m_arrRings.Clear();
    // The pointer state is reset last, after the rings it could refer to are gone.
    ResetPointer();
}

CGExpSimpleGeometryR* CGGameDependentRingsLevelObject::RingNormal(int32_t i) const
{
    // When GetAt finds no ring for the index, the caller gets null instead of a fault.
    const CGRingElement* ring = m_arrRings.GetAt(i);
    return ring ? ring->m_pGeometryNorm : nullptr;
}

CGExpSimpleGeometryR* CGGameDependentRingsLevelObject::RingOver(int32_t i) const
{
    const CGRingElement* ring = m_arrRings.GetAt(i);
    return ring ? ring->m_pGeometryOver : nullptr;
}

float* CGGameDependentRingsLevelObject::RingAngle(int32_t i)
{
    CGRingElement* ring = m_arrRings.GetAt(i);
    // Points into the ring so the caller can change its angle in place; the pointer is good only
    // while the ring stays in the list.
    return ring ? &ring->m_fAngle : nullptr;
}

CGGameDependentRingsLevelObject::CGRingElement* CGGameDependentRingsLevelObject::AddRing(CGExpSimpleGeometryR* normal,
                                                                                       CGExpSimpleGeometryR* over,
                                                                                       float angle)
{
    // With nothrow new, a failed allocation comes back as null instead of an exception.
    auto* ring = new (std::nothrow) CGRingElement();
    if (!ring)
        return nullptr;
    // Both geometries are counted before the list adopts the ring; the destructor gives them back.
    AssignRef(ring->m_pGeometryNorm, normal);
    AssignRef(ring->m_pGeometryOver, over);
    ring->m_fAngle = angle;
    // Adopt takes the reference that new created, so the caller must not release the pointer it
    // gets back.
    m_arrRings.Adopt(ring);
    return ring;
}

bool CGGameDependentRingsLevelObject::AddDependence(int32_t ring, int32_t other, float factor)
{
    CGRingElement* owner = m_arrRings.GetAt(ring);
    if (!owner)
        return false;
    auto* d = new (std::nothrow) CGDependentRingElementData();
    if (!d)
        return false;
    // `other` is stored as given, with no check that it names a ring.
    d->m_nRingIndex = other;
    d->m_fRotationFactor = factor;
    // False if the owner ring is missing, if allocation fails, or if Adopt refuses.
    return owner->m_arrDependences.Adopt(d);
}

void CGGameDependentRingsLevelObject::OnRingDragged(int32_t ring, float delta, float sign, float widthInverse360)
{
    const CGRingElement* owner = m_arrRings.GetAt(ring);
    if (!owner)
        return;
    // Only the dragged ring's own dependences turn, each by RingFollowTurn of the same drag values
    // and its own factor.
    for (int i = 0; i < owner->m_arrDependences.GetCount(); ++i) {
        const CGDependentRingElementData* d = owner->m_arrDependences.GetAt(i);
        // A dependence naming no ring is passed over (TurnRing finds none).
        TurnRing(d->m_nRingIndex, RingFollowTurn(delta, sign, d->m_fRotationFactor, widthInverse360));
    }
}

void CGGameDependentRingsLevelObject::SkipGame()
{
    // Zero is the common angle, so every ring is aligned before the solved signal.
    for (int i = 0; i < m_arrRings.GetCount(); ++i)
        m_arrRings.GetAt(i)->m_fAngle = 0.0f;
    SignalSolved();
}

bool CGGameDependentRingsLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.Float(m_fRingAngleEpsilon);
    r.Float(m_fClickAngle);
    r.Bool8(m_blFixedZeroAngle);
    // A failed settings field or ring list stops here, before RecalcGameRect could see a ring list
    // that was only partly read.
    if (!r.Ok() || !SerializeElementList(r, m_arrRings, CGRingElement::kMinRecordBytes))
        return r.Fail();
    // m_rcGame is not stored in the record; on read RecalcGameRect rebuilds it, which fits its
    // read-only edit parameter.
    if (r.IsReading())
        RecalcGameRect();
    RectAs20ByteBlock(r, m_rcCollizion);
    r.Bool8(m_blSolved);
    // On read the transient state is cleared, so a loaded puzzle starts with no ring hovered,
    // pressed or dragged.
    if (r.IsReading()) {
        m_nHoveredRing = -1;
        m_blPressed = m_blDragged = false;
    }
    return r.Ok();
}

} // namespace QX20
