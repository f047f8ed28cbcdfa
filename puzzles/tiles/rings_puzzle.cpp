/*
 * Stores the concentric rings and reads and writes them, while the base CGRingPuzzleObject runs
 * play through the count, geometry, angle and swap overrides. Each ring holds two counted geometry
 * links and an angle. Serialize writes a versioned head and the tuning values, then the rings,
 * then the collision rectangle (version 3 and later), then the angles and solved flag (version 2
 * and later). A per-ring "kept" list carries over from the ring pass to the angle pass, so angles
 * still land on the right rings when empty rings are dropped on reading.
 */
#include "puzzles/tiles/rings_puzzle.h"

#include <utility>

#include "core/record.h"
#include "core/record_fields.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"

namespace QX20 {

namespace {

using G = CGGameRingsLevelObject;

} // namespace

// The Init button is bound to ResetGame. The game rectangle is shown read-only, because reading
// recomputes it.
constinit const CEditParamDesc CGGameRingsLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Rings Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcCollizion>(u"m_rcCollizion", u"Collizion Rect"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect[Read only]").ReadOnly(),
    EditParam<&G::m_fRingAngleEpsilon>(u"m_fRingAngleEpsilon", u"Epsilon angle"),
    EditParam<&G::m_fClickAngle>(u"m_fClickAngle", u"Click angle"),
    EditParam<&G::m_blFixedZeroAngle>(u"m_blFixedZeroAngle", u"Fixed Zero angle"),
    EditParamButton<&G::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&G::SortRingsByName>(u"m_btnSortByName", u"Sort By Name").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Rings Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameRingsLevelObject, &CGLevelObject::s_EditParams);

// The base gets the "rings_" prefix.
CGGameRingsLevelObject::CGGameRingsLevelObject() : CGRingPuzzleObject(u"rings_") { m_nCLSID = LOTID_GameRings; }

CGGameRingsLevelObject::~CGGameRingsLevelObject() = default;

void CGGameRingsLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_vPos = {};
    m_arrRings.clear();
    ResetPointer();
}

CGExpSimpleGeometryR* CGGameRingsLevelObject::RingNormal(int32_t i) const
{
    // An index out of range gives nullptr. The ring keeps its own link to the geometry.
    return i >= 0 && i < GetRingCount() ? m_arrRings[static_cast<size_t>(i)].pNormal.Get() : nullptr;
}

CGExpSimpleGeometryR* CGGameRingsLevelObject::RingOver(int32_t i) const
{
    return i >= 0 && i < GetRingCount() ? m_arrRings[static_cast<size_t>(i)].pOver.Get() : nullptr;
}

float* CGGameRingsLevelObject::RingAngle(int32_t i)
{
    // The pointer points into the vector, so it becomes invalid once AddRing or reading changes
    // the vector.
    return i >= 0 && i < GetRingCount() ? &m_arrRings[static_cast<size_t>(i)].fAngle : nullptr;
}

void CGGameRingsLevelObject::SwapRings(int32_t i, int32_t j)
{
    // Swaps whole rings, angles included. A pair with any index out of range is ignored.
    if (i >= 0 && j >= 0 && i < GetRingCount() && j < GetRingCount())
        std::swap(m_arrRings[static_cast<size_t>(i)], m_arrRings[static_cast<size_t>(j)]);
}

void CGGameRingsLevelObject::AddRing(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, float angle)
{
    // Appended after the existing rings, holding its own links made with Share.
    m_arrRings.push_back({CRefPtr<CGExpSimpleGeometryR>::Share(normal), CRefPtr<CGExpSimpleGeometryR>::Share(over),
                          angle});
}

void CGGameRingsLevelObject::SkipGame()
{
    if (m_blSolved)
        return;
    // The flag is set before the signal, and every angle goes to 0.
    m_blSolved = true;
    for (CGRing& ring : m_arrRings)
        ring.fAngle = 0.0f;
    SignalSolved();
}

bool CGGameRingsLevelObject::SerializeRings(CGRecord& r, std::vector<bool>& kept)
{
    // The count is checked against at least 8 bytes per ring.
    int32_t n = GetRingCount();
    // Two presence words a ring at least.
    if (!r.Count(n, 2 * sizeof(int32_t)))
        return false;
    if (r.IsWriting()) {
        for (CGRing& ring : m_arrRings) {
            bool present = false;
            CGExpSimpleGeometryR* normal = ring.pNormal.Get();
            CGExpSimpleGeometryR* over = ring.pOver.Get();
            // Each ring writes its normal geometry and then its over geometry, each as a presence
            // word followed by the geometry.
            if (!SerializePresentGeometry(r, normal, present) || !SerializePresentGeometry(r, over, present))
                return false;
        }
        return r.Ok();
    }
    m_arrRings.clear();
    // Every stored ring starts as not kept, so an early failure leaves no stale marks.
    kept.assign(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i) {
        CGExpSimpleGeometryR* normal = nullptr;
        CGExpSimpleGeometryR* over = nullptr;
        bool present = false;
        const bool ok = SerializePresentGeometry(r, normal, present) && SerializePresentGeometry(r, over, present);
        // The read geometry is wrapped before the failure check, so a half-read ring's links are
        // still held by the CRefPtrs when the function returns early.
        CGRing ring{CRefPtr<CGExpSimpleGeometryR>::Adopt(normal), CRefPtr<CGExpSimpleGeometryR>::Adopt(over), 0.0f};
        if (!ok)
            return false;
        // A ring with nothing to draw is left out; the stream stays in step.
        if (!normal && !over)
            continue;
        // Example: with three stored rings where the middle one has neither geometry, kept is
        // {true, false, true} and two rings remain.
        kept[static_cast<size_t>(i)] = true;
        m_arrRings.push_back(std::move(ring));
    }
    return true;
}

bool CGGameRingsLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.Float(m_fRingAngleEpsilon);
    r.Float(m_fClickAngle);
    r.Bool8(m_blFixedZeroAngle);
    // Per ring as written: whether reading kept it, so the angles stay in step.
    std::vector<bool> kept(m_arrRings.size(), true);
    if (!r.Ok() || !SerializeRings(r, kept))
        return r.Fail();
    // The game rectangle is rebuilt from the rings just read.
    if (r.IsReading())
        RecalcGameRect();
    // Records before version 3 have no collision rectangle, so the game rectangle stands in for
    // it.
    if (version >= 3)
        RectAs20ByteBlock(r, m_rcCollizion);
    else if (r.IsReading())
        m_rcCollizion = m_rcGame;
    if (version >= 2) {
        if (r.IsWriting()) {
            for (CGRing& ring : m_arrRings)
                r.Float(ring.fAngle);
        } else {
            size_t next = 0;
            // One angle is read for each stored ring, and only kept rings take theirs, in order.
            // Example: kept {true, false, true} with angles a0, a1, a2 gives the two rings a0 and
            // a2.
            for (const bool keep : kept) {
                float angle = 0.0f;
                r.Float(angle);
                if (keep && next < m_arrRings.size())
                    m_arrRings[next++].fAngle = angle;
            }
        }
        // The solved flag is stored as a 32-bit word; any nonzero value reads as solved.
        int32_t solved = m_blSolved ? 1 : 0;
        r.Int32(solved);
        if (r.IsReading())
            m_blSolved = solved != 0;
    } else if (r.IsReading()) {
        // Version 1 records carry no angles or solved flag, so the rings keep the 0 they were
        // built with.
        m_blSolved = false;
    }
    if (r.IsReading()) {
        // Hover, press and drag state are cleared, so no stale pointer state carries into the
        // loaded rings.
        m_nHoveredRing = -1;
        m_blPressed = m_blDragged = false;
    }
    return r.Ok();
}

} // namespace QX20
