/*
 * Implements the pipe puzzle's pieces as a vector of segments and hands them to the turned-piece
 * base through the protected hooks for count, geometry, angle, solved test, turn, solve and
 * shuffle. Each segment holds a counted geometry, the angle of one step and its current sector.
 * The angle the base gets is step times sector, so it follows the step the piece last received,
 * not the current count. The sector count is guarded in three places (the editor setter, Shuffle,
 * and Serialize when reading) because ShufflePiece takes a remainder by count - 1.
 */
#include "puzzles/placement/pipe_puzzle.h"

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

namespace {

using P = CGGamePipeLevelObject;

// The shuffle draws from count - 1 values: fewer than two sectors are refused.
bool SetSectorsCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Rejects 0, 1 and negatives. At the least value, 2, the shuffle's count - 1 is 1, so every
    // piece lands in sector 1.
    if (in.m_nValue < P::kMinSectors)
        return false;
    // The existing pieces keep their old steps; only a later shuffle gives them the step for the
    // new count.
    static_cast<P*>(self)->m_nSectorsCount = in.m_nValue;
    return true;
}

} // namespace

constinit const CEditParamDesc CGGamePipeLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Pipe Level Object"),
    EditParam<&P::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&P::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&P::m_nSectorsCount>(u"m_nSectorsCount", u"Sectors Count").WithSet(&SetSectorsCount),
    EditParamFileName<&P::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndFilename, &P::ReloadSounds>),
    EditParamButton<&P::Shuffle>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&P::SkipGame>(u"m_btnSkip", u"Skip Game").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Pipe Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGamePipeLevelObject, &CGLevelObject::s_EditParams);

CGGamePipeLevelObject::CGGamePipeLevelObject() : CGTurnedPiecePuzzle(u"pipe_") { m_nCLSID = LOTID_GamePipe; }

CGGamePipeLevelObject::~CGGamePipeLevelObject() { Clear(); }

void CGGamePipeLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    ClearBody();
    // The segments drop their geometry links with their CRefPtr members as the vector clears.
    m_arrSegments.clear();
}

float CGGamePipeLevelObject::SectorStep() const
{
    if (m_nSectorsCount < kMinSectors)
        return 0.0f;
    // Example: with 4 sectors the step is kFullTurn / 4, about 1.5708, a quarter turn. Below 2 the
    // method returns 0, so no piece takes a step from a refused count.
    return kFullTurn / static_cast<float>(static_cast<uint32_t>(m_nSectorsCount));
}

bool CGGamePipeLevelObject::AddSegment(CGExpSimpleGeometryR* geometry)
{
    if (!geometry)
        return false;
    // The new piece starts in sector 0, so it counts as solved until a shuffle moves it. The
    // geometry is shared, so the caller keeps its own reference.
    m_arrSegments.push_back({CRefPtr<CGExpSimpleGeometryR>::Share(geometry), SectorStep(), 0});
    return true;
}

const CGGamePipeLevelObject::CPipeSegment* CGGamePipeLevelObject::GetSegment(int32_t i) const
{
    // Both ends are checked, so a negative index also yields null.
    return i >= 0 && i < GetSegmentCount() ? &m_arrSegments[static_cast<size_t>(i)] : nullptr;
}

bool CGGamePipeLevelObject::SetSector(int32_t i, uint32_t sector)
{
    if (i < 0 || i >= GetSegmentCount())
        return false;
    // The sector is stored without a check against the count; a value at or past the count goes to
    // 0 on the next TurnPiece.
    m_arrSegments[static_cast<size_t>(i)].nSector = sector;
    return true;
}

CGExpSimpleGeometryR* CGGamePipeLevelObject::PieceGeometry(int32_t i) const
{
    // Unlike GetSegment, these hooks index without a range check, so i must lie in
    // 0..GetSegmentCount()-1.
    return m_arrSegments[static_cast<size_t>(i)].pGeometry.Get();
}

float CGGamePipeLevelObject::PieceAngle(int32_t i) const
{
    const CPipeSegment& s = m_arrSegments[static_cast<size_t>(i)];
    // Example: step 1.5708 and sector 3 give about 4.712, three quarter turns.
    return s.fAngleStep * static_cast<float>(s.nSector);
}

bool CGGamePipeLevelObject::IsPieceSolved(int32_t i) const
{
    // Only the sector decides; a stale step from an older count does not stop a piece in sector 0
    // from counting as solved.
    return m_arrSegments[static_cast<size_t>(i)].nSector == 0;
}

void CGGamePipeLevelObject::TurnPiece(int32_t i)
{
    // Example with count 4: sectors run 0, 1, 2, 3 and back to 0. A stored 7 steps to 8, which is
    // past 4, so it becomes 0.
    CPipeSegment& s = m_arrSegments[static_cast<size_t>(i)];
    // Wrapped at or past the count: a sector stored beyond it would
    // otherwise climb for ever and never come back to 0.
    if (++s.nSector >= static_cast<uint32_t>(m_nSectorsCount))
        s.nSector = 0;
}

void CGGamePipeLevelObject::SolvePiece(int32_t i) { m_arrSegments[static_cast<size_t>(i)].nSector = 0; }

void CGGamePipeLevelObject::ShufflePiece(int32_t i)
{
    CPipeSegment& s = m_arrSegments[static_cast<size_t>(i)];
    const auto count = static_cast<uint32_t>(m_nSectorsCount);
    // The step is refreshed here, and only here, which is how pieces pick up a changed count.
    s.fAngleStep = SectorStep();
    // Draws from 1..count-1 and never 0, so each piece starts unsolved. With count 4, Random() % 3
    // + 1 gives 1, 2 or 3.
    s.nSector = static_cast<uint32_t>(Random()) % (count - 1) + 1;
}

void CGGamePipeLevelObject::Shuffle()
{
    // A count the editor and the reader refuse cannot be shuffled (it would
    // divide by zero); the pieces stay as they are.
    if (m_nSectorsCount < kMinSectors) {
        // The wrong count is still brought up to date from the pieces as they stand.
        m_nWrongCount = CountWrong();
        return;
    }
    CGTurnedPiecePuzzle::Shuffle();
}

bool CGGamePipeLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Int32(m_nSectorsCount);
    // Checked right after the count is read, so a record with a refused count fails before any
    // piece is touched.
    if (r.IsReading() && r.Ok() && m_nSectorsCount < kMinSectors)
        return r.Fail();
    r.String(m_strSndFilename);
    r.Int32(m_nWrongCount);
    int32_t count = GetSegmentCount();
    // The least size of a piece is its presence word.
    if (!r.Count(count, sizeof(int32_t)))
        return false;
    if (r.IsReading())
        m_arrSegments.clear();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // When writing, the segment is copied out of the vector; when reading, it starts empty.
        CPipeSegment s = r.IsWriting() ? m_arrSegments[static_cast<size_t>(i)] : CPipeSegment{};
        CGExpSimpleGeometryR* slot = s.pGeometry.Get();
        bool present = false;
        if (!SerializePresentGeometry(r, slot, present))
            return false;
        // The segment adopts the geometry the reader filled in, taking over the reference that
        // came with it.
        if (r.IsReading())
            s.pGeometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(slot);
        // An absent piece has no sector or step in the record, so the loop moves on to the next
        // piece.
        if (!present)
            continue;
        r.UInt32(s.nSector);
        r.Float(s.fAngleStep);
        // A piece whose geometry cannot be drawn is dropped, its sector and step read past.
        if (r.IsReading() && r.Ok() && s.pGeometry)
            m_arrSegments.push_back(s);
    }
    if (r.IsReading() && r.Ok()) {
        CheckStoredWrongCount();
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
