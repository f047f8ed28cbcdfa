#include "puzzles/placement/pipe_ext_puzzle.h"

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/pointer_tools.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

namespace {

using X = CGGamePipeExtLevelObject;
using E = CGGamePipeExtLevelObject::CGPipeElement;

// Per piece at least a presence word, the rotation and the symmetry byte.
constexpr uint32_t kMinPieceBytes = 4 + 4 + 1;

} // namespace

// ---- the piece

E::~CGPipeElement() { AssignRef(m_pGeometry, nullptr); }

// Another object than a drawable geometry is refused (the set answers false).
constinit const CEditParamDesc E::s_arrEditParams[] = {
    EditParam<&E::m_blSymmetry>(u"m_blSymmetry", u"Symmetry"),
    EditParamObject<&E::m_pGeometry>(u"m_pGeometry", u"Geometry", CGExpSimpleGeometryR::kClassID),
};
QX_DEFINE_EDIT_PARAMS(E, nullptr);

// ---- the puzzle

constinit const CEditParamDesc CGGamePipeExtLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"PipeExt Level Object"),
    EditParam<&X::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&X::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamArray(u"m_arrPuzzle", u"Puzzle Array", &kElementListAccess<&X::m_arrPuzzle>),
    EditParamFileName<&X::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&X::m_strSndFilename, &X::ReloadSounds>),
    EditParamButton<&X::Shuffle>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&X::SkipGame>(u"m_btnSkip", u"Skip Game").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"PipeExt Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGamePipeExtLevelObject, &CGLevelObject::s_EditParams);

CGGamePipeExtLevelObject::CGGamePipeExtLevelObject() : CGTurnedPiecePuzzle(u"pipe_ext_")
{
    m_nCLSID = LOTID_GamePipeExt;
}

CGGamePipeExtLevelObject::~CGGamePipeExtLevelObject() { Clear(); }

void CGGamePipeExtLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    ClearBody();
    m_arrPuzzle.Clear();
}

float CGGamePipeExtLevelObject::PieceAngle(int32_t i) const
{
    return static_cast<float>(m_arrPuzzle.GetAt(i)->m_nRotation) * kQuarterTurn;
}

void CGGamePipeExtLevelObject::TurnPiece(int32_t i)
{
    // Past 3 it comes home; compared before the step so that any stored value is safe.
    E* e = m_arrPuzzle.GetAt(i);
    e->m_nRotation = e->m_nRotation >= 3 ? 0 : e->m_nRotation + 1;
}

void CGGamePipeExtLevelObject::ShufflePiece(int32_t i) { m_arrPuzzle.GetAt(i)->m_nRotation = Random() % 4; }

bool CGGamePipeExtLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.String(m_strSndFilename);
    r.Int32(m_nWrongCount);
    int32_t count = m_arrPuzzle.GetCount();
    if (!r.Count(count, kMinPieceBytes))
        return false;
    if (r.IsReading())
        m_arrPuzzle.Clear();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CRefPtr<E> e = r.IsReading() ? CRefPtr<E>::Adopt(new E()) : CRefPtr<E>::Share(m_arrPuzzle.GetAt(i));
        // A piece whose geometry cannot be drawn keeps its place without one.
        SerializeGeometrySlot(r, e->m_pGeometry);
        r.Int32(e->m_nRotation);
        r.Bool8(e->m_blSymmetry);
        if (r.IsReading() && r.Ok())
            m_arrPuzzle.Add(e.Get());
    }
    if (r.IsReading() && r.Ok()) {
        CheckStoredWrongCount();
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
